#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "platform/db/database.h"

class Station;

// The drop racks: reusable offcuts ("drops") kept in numbered bins and slots. Each rack is
// one table of dropbins.mdb, each row one slot (DROPBIN_RECORD). Racks that accept "STOCK"
// hold mill lengths. The slot routines work on a rail's lists (DropRail) and leave the rail's
// `DataDrop` on the rack they used.
//
// Rows keep the order in which they were added through a hidden key column (ROW_KEY); every
// "first" and "next" below means that order. Lengths are display units, stored to one
// decimal (a stock rack uploaded from a file keeps the file's) and compared with a small
// tolerance.

inline const QString kDropBinsDatabase = QStringLiteral("dropbins.mdb");
inline const QString kRowKeyColumn = QStringLiteral("ROW_KEY");
// Lengths closer than this are the same length.
inline constexpr double kLengthTolerance = 0.005;

// The columns of a rack table in order (BIN_NUMBER ... BIN_NAME, then the hidden key), with
// their defaults for the station's material and unit.
QList<ColumnDef> DROPBIN_RECORD(Station& st);
// The twelve visible columns of DROPBIN_RECORD, for copying rows between racks.
QStringList DropbinColumnNames();

// False for the tables of dropbins.mdb that are never racks (RACK_EXCLUDED_NAMES): DEFAULT,
// Sortlist, CUTLIST, Final_List, Final_List0, Final_List1, the inventory report's BIN_SUM,
// and every name holding "MSYS".
bool isRackName(const QString& name);
// The racks of an open dropbins.mdb in table-list order: name order, without regard to case.
QStringList List_Racks(Database& db);
// Opens the station's dropbins.mdb, creating an empty one when it is missing.
bool openDropBinsDatabase(Station& st, Database& db);
// True when the rack exists in the list of racks; the one test before a rack name goes into
// SQL text (always through quoteIdentifier).
bool rackExists(Database& db, const QString& rack);

// A rack's settings as its first row holds them; nothing for a rack without rows.
struct RackSettings {
  QString Acceptable_Products;
  qint16 Preference = 0;
  bool preferenceSet = false;  // false: the first row's Preference is empty
  double Min_Size = 0;
  double Max_Size = 0;
};
std::optional<RackSettings> Read_Rack_Settings(Database& db, const QString& rack);

// A rack's accepted products: "ALL", "STOCK" (or "STOCK,"), or part names each followed by a
// comma. True when one whole entry equals `entry` (letter case aside); an empty entry is
// never held, and "XP1," does not hold P1.
bool Products_Hold(const QString& products, const QString& entry);
// A stock row or rack: its accepted products hold "STOCK".
bool isStockProducts(const QString& products);
// A stock rack by name: the name holds "STOCK" (letter case aside).
bool isStockRackName(const QString& rack);
// A rack of mill lengths: a stock rack by name, or one whose first row accepts STOCK.
bool isStockRack(Database& db, const QString& rack);
// A name a new rack may take: letters and digits only, at most 64 of them, not a table of
// fixed purpose.
bool isSafeRackName(const QString& name);

// Creates a rack table; a taken or unusable name asks for another ("Enter the list name"),
// and Cancel or an empty answer ends it. A rack named STOCK gets its 40 stock slots. Returns
// the name the rack was made under (also written to `name`), empty when none was made.
QString Create_DROPBIN(Station& st, QString& name);
// Creates a rack as Create_DROPBIN does and fills it with a copy of every slot of rack
// `source` (bin, slot, part, finish, length, quantity and accepted products; the preference
// one higher), the table and its rows in one step. Returns the name made, empty when none.
QString Copy_DROPBIN(Station& st, QString& name, const QString& source);
// Creates a table of the rack layout without asking and without rows (the reports' BIN_SUM);
// empty when it could not be made.
QString Create_Bin_Table(Station& st, const QString& name);

// One slot of a new rack.
struct NewSlot {
  qint16 bin = 1;
  qint16 slot = 1;
};
// Creates a rack with its empty slots in one step: the table and every row, or nothing (a
// taken name asks as Create_DROPBIN does). The slots of a rack named STOCK accept STOCK.
// Returns the name made, empty when none.
QString Create_Rack_With_Slots(Station& st, QString& name, const QList<NewSlot>& newSlots,
                               const QString& acceptableProducts);

// The run files a pattern's drop before it books the pattern's last cut (the booking counts
// the yield the filing gives). While a Hold_Drop_Notice lives, a drop filed keeps its tags and
// its notice to the operator back; they are printed and shown when it ends, the run's scope
// ending once the cut is booked: a notice left on the screen, or a printer that does not
// answer, must not keep a cut that was made from its cut list, records and counters when the
// power goes. Every drop filed within the outermost scope is held, and told in filing order.
class Hold_Drop_Notice {
 public:
  explicit Hold_Drop_Notice(Station& st);
  ~Hold_Drop_Notice();
  Hold_Drop_Notice(const Hold_Drop_Notice&) = delete;
  Hold_Drop_Notice& operator=(const Hold_Drop_Notice&) = delete;

 private:
  Station& st_;
};

// Files the drop of a finished stock length in the first storage rack of the rail (List2) that
// takes its length and has an empty slot, prints its tags and tells the operator where to put
// it. With `check` not 0 only tells whether it would be filed. -1 when filed (or it would be),
// 0 when the drop is discarded.
qint16 Store_DROP(Station& st, const QString& length, const QString& quantity, const QString& part,
                  const QString& finish, int rail, int check);

// Takes the rail's current stock out of its slot: the pieces of the current pattern row,
// one slot after another. A drop that is no longer there changes nothing and is noted in the
// drop log.
void Remove_Drop(Station& st, int rail, float length);

// After a measured-length correction: rail 0's stock (the first length of its pull list) leaves
// its slot, and two drops take its place: the measured length, and what is left of the stock
// after it, the trim and the kerf of axis `axis`. Filed for `part` with the quantity and
// finish of rail 0's first pattern row. Both are filed before either is told.
void Refile_Measured_Stock(Station& st, float measured, const QString& part, int axis);

// Finds and reserves the slot that holds a pattern's stock of `length` (inches, as the
// optimizer wrote it) among the rail's drop-source racks, first at that length, then at it
// less twice the trim. Returns "BIN b --  Slot s" and makes `length` the slot's length less
// the trim; "UNKNOWN" (length as given) when no slot holds it; "" when the rail has no racks.
QString Find_Drop_Location(Station& st, QString& length, int rail, int count,
                           const QString& finish);

// Whether the slot a plan pulls its stick from (`location` "BIN b --  Slot s" of rack `rack`,
// as Find_Drop_Location names it) holds mill stock: its row accepts STOCK. A location that is
// the rack's own name (a stick the drop-first improvement adds) holds mill stock when the rack
// is a stock rack. False for any other location, a rack or slot that is gone, or a database
// that cannot be read.
bool Slot_Holds_Stock(Station& st, const QString& rack, const QString& location);

// The machine allowance of the slot search, inches: on a two-rail machine the larger of
// MINDIM(0) + kerf(0) + offset(0) and MINDIM(1), plus kerf(1) + offset(1); on a pusher machine
// MINDIM(rail) + kerf(rail) + offset(rail); otherwise 0.
float Slot_Search_Allowance(Station& st, int rail);

// A length rounded to one decimal, halves to the even tenth, as the racks store it.
double Round_Tenth(double value);
// A length cut down to the tenth the racks hold: never longer than it is, and a length already
// in tenths as it is (rounding a half to even lost half of them a tenth).
double Floor_Tenth(double value);
