#include "optimizer/drop_racks.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "optimizer/drop_tags.h"
#include "optimizer/material.h"
#include "platform/db/station_db.h"
#include "records/label_customer.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}

int railIndex(int rail) {
  return qBound(0, rail, 1);
}

// The condition of a slot that holds nothing: no part, or no pieces.
const QString kEmptySlot = QStringLiteral("(NAME = '_' OR NAME = '' OR QTY = 0 OR QTY IS NULL)");

// A row of a rack that holds a length (within the tolerance), a part and a finish.
QString lengthPartFinish(double tolerance = kLengthTolerance) {
  return QStringLiteral("ABS(LENGTH - ?) < %1 AND NAME = ? AND FINISH = ?").arg(tolerance);
}

// The pull list shows a stick's length to the tenth; a slot holds that stick when its own
// length (a stock rack uploaded at 143.25) shows as that tenth.
constexpr double kTenthTolerance = 0.05 + kLengthTolerance;

QString stamp(Station& st) {
  const QDateTime now = st.clock().now();
  return ShortDateText(now) + '-' + LongTimeText(now);
}

// Appends lines (CR LF) to a text file of the program folder, all of them or none: a full
// disk leaves no half line for the next one to run on from. A file that cannot be written is
// passed over.
void appendLines(Station& st, const QString& name, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& l : lines) bytes += toCp1252(l) + "\r\n";
  appendFileWhole(st.files.path(name), bytes);
}

bool dropLogOn(Station& st) {
  return st.files.exists(QStringLiteral("DROP.log"));
}

// Creates the rack table and its rows in one transaction; `rows` adds the rows.
bool makeRack(Station& st, Database& db, const QString& name,
              const std::function<bool(Database&, const QString&)>& rows) {
  if (!db.transaction()) return false;
  if (!db.createTable(name, DROPBIN_RECORD(st)) || (rows && !rows(db, name))) {
    db.rollback();
    return false;
  }
  return db.commit();
}

bool insertSlot(Database& db, const QString& rack, qint16 bin, qint16 slot, double minSize,
                double maxSize, const QString& products) {
  return db.exec(QStringLiteral("INSERT INTO %1 (BIN_NUMBER, NAME, FINISH, QTY, LENGTH, SLOT, "
                                "Acceptable_Products, Min_Size, Max_Size) "
                                "VALUES (?, '', '', 0, 0, ?, ?, ?, ?)")
                     .arg(quoteIdentifier(rack)),
                 {bin, slot, products, minSize, maxSize});
}

// The stock slots of a new STOCK rack: bins 1 to 20, two slots each.
bool addStockSlots(Database& db, const QString& rack) {
  for (qint16 bin = 1; bin <= 20; ++bin)
    for (qint16 slot = 1; slot <= 2; ++slot)
      if (!insertSlot(db, rack, bin, slot, 12, 288, QStringLiteral("STOCK"))) return false;
  return true;
}

// The creators' name dialogue: a name that is taken or unusable asks for another.
QString createAsking(Station& st, QString& name,
                     const std::function<bool(Database&, const QString&)>& rows) {
  for (;;) {
    Database db;
    if (!openDropBinsDatabase(st, db)) return {};
    if (isSafeRackName(name) && !db.tableExists(name)) {
      if (makeRack(st, db, name, rows)) return name;
      Write_Error_Log(
          st, QStringLiteral("Create_DROPBIN %1: %2").arg(name, db.lastError().description));
      return {};
    }
    if (name == QLatin1String("BIN_SUM")) return {};
    db.close();
    MsgBox(
        st.dialogs(),
        QStringLiteral("That name already exists or is Invalid, Please enter a different name."));
    name = InputBox(st.dialogs(), QStringLiteral("Enter the list name")).trimmed();
    if (name.isEmpty()) return {};
  }
}

// One tag per piece cut in a stroke, to the rail's printer.
void printTags(Station& st, const QString& record, int rail, const QString& message) {
  const auto& m = st.shell.machineRecord;
  const QString port = rail != 0 && m.DUAL != 0 ? QStringLiteral("LPT2") : QStringLiteral("LPT1");
  const bool dnl = m.Mfg_Number == Build::Site10;
  for (int g = 0; g < st.optimizer.GROUP[rail]; ++g) {
    Print_Drop_Tag(st, record, port, dnl ? DropTagLayout::DNL : DropTagLayout::KX);
    if (dnl) {
      Delay(st.clock(), 0.2);
      st.run.rail[rail].txtSTATUS = message;
    }
  }
}

}  // namespace

QList<ColumnDef> DROPBIN_RECORD(Station& st) {
  const float uf = unitFactor(st);
  const int axis = qBound(0, int(st.optimizer.MATERIAL_AXIS), 3);
  const double mill = Round_Tenth(double(st.shell.params.MAT_STOCK_SIZE[axis]) * uf);
  ColumnDef key{kRowKeyColumn, ColumnType::Long, 0, {}};
  key.rowKey = true;
  return {
      {QStringLiteral("BIN_NUMBER"), ColumnType::Integer, 0, {}},
      {QStringLiteral("NAME"), ColumnType::Text, 50, QStringLiteral("_")},
      {QStringLiteral("FINISH"), ColumnType::Text, 25, QStringLiteral("WHITE")},
      {QStringLiteral("QTY"), ColumnType::Integer, 0, 1},
      {QStringLiteral("LENGTH"), ColumnType::Single, 0, 0},
      {QStringLiteral("SLOT"), ColumnType::Integer, 0, 1},
      {QStringLiteral("Acceptable_Products"), ColumnType::Text, 250, QStringLiteral("1")},
      {QStringLiteral("Preference"), ColumnType::Integer, 0, 1},
      {QStringLiteral("Delta_Height"), ColumnType::Single, 0, 0},
      {QStringLiteral("Max_Size"), ColumnType::Single, 0, mill},
      {QStringLiteral("Min_Size"), ColumnType::Single, 0, Round_Tenth(12.0 * uf)},
      {QStringLiteral("BIN_NAME"), ColumnType::Text, 0, {}},
      key,
  };
}

QStringList DropbinColumnNames() {
  return {QStringLiteral("BIN_NUMBER"),
          QStringLiteral("NAME"),
          QStringLiteral("FINISH"),
          QStringLiteral("QTY"),
          QStringLiteral("LENGTH"),
          QStringLiteral("SLOT"),
          QStringLiteral("Acceptable_Products"),
          QStringLiteral("Preference"),
          QStringLiteral("Delta_Height"),
          QStringLiteral("Max_Size"),
          QStringLiteral("Min_Size"),
          QStringLiteral("BIN_NAME")};
}

bool isRackName(const QString& name) {
  // BIN_SUM is the inventory report's copy of every occupied slot; one left behind by a
  // program stopped while the report showed would offer every drop twice.
  static const QStringList fixed{"DEFAULT",     "Sortlist",    "CUTLIST", "Final_List",
                                 "Final_List0", "Final_List1", "BIN_SUM"};
  if (name.isEmpty() || fixed.contains(name, Qt::CaseInsensitive)) return false;
  return !name.toUpper().contains(QLatin1String("MSYS"));
}

QStringList List_Racks(Database& db) {
  QStringList racks;
  for (const QString& t : db.tables())
    if (isRackName(t)) racks << t;
  return racks;  // tables() lists by name, without regard to case
}

bool openDropBinsDatabase(Station& st, Database& db) {
  const QString path = stationDatabasePath(st, kDropBinsDatabase);
  if (path.isEmpty()) return false;
  if (QFileInfo::exists(path)) return db.open(path, stationPathMapper(st));
  return db.create(path, stationPathMapper(st));
}

bool rackExists(Database& db, const QString& rack) {
  return List_Racks(db).contains(rack, Qt::CaseInsensitive);
}

std::optional<RackSettings> Read_Rack_Settings(Database& db, const QString& rack) {
  if (!rackExists(db, rack)) return std::nullopt;
  auto q = db.select(QStringLiteral("SELECT Acceptable_Products, Preference, Min_Size, Max_Size "
                                    "FROM %1 ORDER BY rowid LIMIT 1")
                         .arg(quoteIdentifier(rack)));
  if (!q || !q->next()) return std::nullopt;
  RackSettings s;
  s.Acceptable_Products = q->value(0).toString();
  s.preferenceSet = !q->value(1).isNull();
  s.Preference = qint16(q->value(1).toInt());
  s.Min_Size = q->value(2).toDouble();
  s.Max_Size = q->value(3).toDouble();
  return s;
}

bool Products_Hold(const QString& products, const QString& entry) {
  const QString wanted = entry.trimmed();
  if (wanted.isEmpty()) return false;
  for (const QString& e : products.split(','))
    if (e.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool isStockProducts(const QString& products) {
  return Products_Hold(products, QStringLiteral("STOCK"));
}

bool isStockRackName(const QString& rack) {
  return rack.contains(QLatin1String("STOCK"), Qt::CaseInsensitive);
}

bool isStockRack(Database& db, const QString& rack) {
  if (isStockRackName(rack)) return true;
  const auto settings = Read_Rack_Settings(db, rack);
  return settings && isStockProducts(settings->Acceptable_Products);
}

bool isSafeRackName(const QString& name) {
  static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
  return safe.match(name).hasMatch() && isRackName(name);
}

QString Create_DROPBIN(Station& st, QString& name) {
  return createAsking(st, name, [](Database& db, const QString& made) {
    return made.toUpper() != QLatin1String("STOCK") || addStockSlots(db, made);
  });
}

QString Copy_DROPBIN(Station& st, QString& name, const QString& source) {
  return createAsking(st, name, [&source](Database& db, const QString& made) {
    if (made.toUpper() == QLatin1String("STOCK") && !addStockSlots(db, made)) return false;
    if (!rackExists(db, source)) return false;
    const QString columns =
        QStringLiteral("BIN_NUMBER, FINISH, LENGTH, Acceptable_Products, QTY, SLOT, NAME");
    return db.exec(
        QStringLiteral("INSERT INTO %1 (%2, Preference) SELECT %2, Preference + 1 "
                       "FROM %3 ORDER BY %4")
            .arg(quoteIdentifier(made), columns, quoteIdentifier(source),
                 db.hasColumn(source, kRowKeyColumn) ? kRowKeyColumn : QStringLiteral("rowid")));
  });
}

QString Create_Bin_Table(Station& st, const QString& name) {
  Database db;
  if (!openDropBinsDatabase(st, db) || !db.createTable(name, DROPBIN_RECORD(st))) return {};
  return name;
}

QString Create_Rack_With_Slots(Station& st, QString& name, const QList<NewSlot>& newSlots,
                               const QString& acceptableProducts) {
  const float uf = unitFactor(st);
  const int axis = qBound(0, int(st.optimizer.MATERIAL_AXIS), 3);
  // Sizes in the display unit, as the drops they are compared with.
  const double minSize = Round_Tenth(12.0 * uf);
  const double maxSize = Round_Tenth(double(st.shell.params.MAT_STOCK_SIZE[axis]) * uf);
  return createAsking(st, name, [&](Database& db, const QString& made) {
    // The rack named STOCK holds mill stock, as Create_DROPBIN makes it: slots accepting ALL
    // made it a rack every drop was filed into, whose products the screen then refuses to
    // change for its name.
    const QString products =
        made.toUpper() == QLatin1String("STOCK") ? QStringLiteral("STOCK") : acceptableProducts;
    for (const NewSlot& s : newSlots)
      if (!insertSlot(db, made, s.bin, s.slot, minSize, maxSize, products)) return false;
    return true;
  });
}

double Round_Tenth(double value) {
  return RoundHalfEven(value * 10.0) / 10.0;
}

double Floor_Tenth(double value) {
  return std::floor(value * 10 + 1e-6) / 10;
}

namespace {

// Prints the tags and shows the notice of each drop held back, in the order they were filed.
void Release_Drop_Notice(Station& st) {
  std::vector<HeldDropNotice> notices;
  notices.swap(st.optimizer.drops.held);
  for (HeldDropNotice& notice : notices) {
    if (!notice.record.isEmpty()) printTags(st, notice.record, notice.rail, notice.message);
    if (notice.show) VROMSG(st, notice.message, wincolor::Yellow);
  }
}

}  // namespace

Hold_Drop_Notice::Hold_Drop_Notice(Station& st) : st_(st) {
  ++st_.optimizer.drops.holdNotice;
}

Hold_Drop_Notice::~Hold_Drop_Notice() {
  if (--st_.optimizer.drops.holdNotice <= 0) {
    st_.optimizer.drops.holdNotice = 0;
    Release_Drop_Notice(st_);
  }
}

namespace {

// Store_DROP in `shared`, a connection whose transaction the caller holds, or in a
// connection of its own. `error` (when given) tells a failure from a drop discarded.
qint16 storeDrop(Station& st, Database* shared, const QString& length, const QString& quantity,
                 const QString& part, const QString& finish, int rail, int check,
                 bool* error = nullptr) {
  if (quantity.isEmpty()) return 0;
  rail = railIndex(rail);
  DropRackState& drops = st.optimizer.drops;
  DropRail& r = drops.rail[rail];
  RailWork& work = st.run.rail[rail];
  const auto& m = st.shell.machineRecord;
  qint16& group = st.optimizer.GROUP[rail];
  if (group < 1) group = 1;
  double pieces = Val(quantity);
  if (m.Mfg_Number != Build::Site2) pieces /= group;
  double dropLength = Val(length);
  if (m.Mfg_Number == Build::Site9)
    dropLength -= 0.25;
  else if (m.Mfg_Number == Build::Site10)
    dropLength -= GET_DROP_ADJUST(st, part);

  if (r.List2.items.isEmpty() || (st.shell.params.DROP_TRACKING == 0 && check == 0)) {
    if (check == 0) work.txtSTATUS = QStringLiteral("Discard Drop");
    return 0;
  }

  auto failed = [&](const DbError& e) {
    Write_Error_Log(st, QStringLiteral("STORE DROP Err %1-%2,%3,%4,%5,%6,%7")
                            .arg(e.number)
                            .arg(length, quantity, part, finish)
                            .arg(rail)
                            .arg(check));
    if (error) *error = true;
    return qint16(0);
  };
  Database own;
  if (!shared && !openDropBinsDatabase(st, own)) return failed(own.lastError());
  Database& db = shared ? *shared : own;

  const double stored = Floor_Tenth(dropLength);
  enum class Miss { Size, Full } last = Miss::Size;
  for (int i = 0; i < r.List2.items.size(); ++i) {
    const QString rack = r.List2.items[i];
    r.List2.index = i;
    r.DataDrop = rack;
    const auto settings = Read_Rack_Settings(db, rack);
    // No rack takes a drop of no length in tenths, whatever its least size: a rack set to keep
    // every drop (a least size of 0) filed a stick cut to the end as a drop of 0, with its tag.
    if (!settings ||
        !(stored > 0 && settings->Max_Size >= dropLength && settings->Min_Size <= dropLength)) {
      last = Miss::Size;
      continue;
    }
    auto q = db.select(QStringLiteral("SELECT rowid, BIN_NUMBER, SLOT FROM %1 WHERE %2 "
                                      "ORDER BY rowid LIMIT 1")
                           .arg(quoteIdentifier(rack), kEmptySlot));
    if (!q) return failed(db.lastError());
    if (!q->next()) {
      last = Miss::Full;
      continue;
    }
    if (check != 0) return -1;

    const qint64 row = q->value(0).toLongLong();
    const QString bin = q->value(1).toString();
    const QString slot = q->value(2).toString();
    q.reset();
    const qint16 slotQty = pieces < 1 ? 1 : qint16(RoundHalfEven(pieces));
    if (!db.exec(QStringLiteral("UPDATE %1 SET NAME = ?, FINISH = ?, QTY = ?, LENGTH = ? "
                                "WHERE rowid = ?")
                     .arg(quoteIdentifier(rack)),
                 {part, finish, slotQty, stored, row}))
      return failed(db.lastError());
    if (!shared) db.close();

    const QString storedText = SingleText(float(stored));
    QString message = QStringLiteral("Place ") + storedText + QStringLiteral(" in Drop in Rack ") +
                      rack + QStringLiteral(" --BIN ") + bin + QStringLiteral(" SLOT ") + slot;
    const qint16 labels = st.shell.params.PRINT_LABELS;
    HeldDropNotice notice{rail, {}, message, false};
    if (labels != 0) {
      if (m.DUAL == 0) st.run.StatusBar = message;
      notice.record = PieceLabelFields{st.shell.params.CUR_PART_NAME[rail],
                                       QString::number(slotQty),
                                       QStringLiteral("DROP - ") + rack,
                                       slot,
                                       bin,
                                       storedText,
                                       work.lst_FINISH.selected()}
                          .record();
    }
    if (labels != 1) {
      if (m.DUAL != 0) {
        work.txtSTATUS = message;
      } else {
        st.run.StatusBar = message;
        notice.show = st.shell.CONTROLLER_TYPE != 99;
      }
    }
    drops.held.push_back(notice);
    if (drops.holdNotice <= 0) Release_Drop_Notice(st);
    return -1;
  }

  if (last == Miss::Size) {
    work.txtSTATUS = QStringLiteral(" Discard Drop");
    st.run.StatusBar = QStringLiteral("...Discard Drop");
  } else if (check == 0) {
    work.txtSTATUS = QStringLiteral("BINS FULL -- DISCARD DROP");
  }
  return 0;
}

// Remove_Drop in `shared`, a connection whose transaction the caller holds (false when a
// statement failed there; the caller rolls back), or in a transaction of its own.
bool removeDrop(Station& st, int rail, float length, Database* shared) {
  rail = railIndex(rail);
  DropRail& r = st.optimizer.drops.rail[rail];
  const RailWork& work = st.run.rail[rail];
  const QString part = st.shell.params.CUR_PART_NAME[rail];
  const QString finish = work.lst_FINISH.selected();
  const QString lengthText = SingleText(length);
  const bool logging = dropLogOn(st);
  if (logging)
    appendLines(st, QStringLiteral("DROP.log"),
                {stamp(st) + '-' + lengthText + ',' + part + ',' + finish + ',' +
                 st.optimizer.drops.PLAN_FINISH});

  const QString rack = work.lst_BinName.selected();
  r.DataDrop = rack;
  bool found = false, ok = true;
  Database own;
  Database& db = shared ? *shared : own;
  if ((shared || openDropBinsDatabase(st, own)) && rackExists(db, rack)) {
    const QString table = quoteIdentifier(rack);
    const qint16 group = qMax<qint16>(1, st.optimizer.GROUP[rail]);
    const qint32 wanted = RoundHalfEven(Val(work.lst_Qty.selected()) / group);
    // The slot the operator was sent to ("BIN b --  Slot s") gives its pieces first while it
    // still holds the stick: a slot of the same length that an earlier plan had promised was
    // emptied in the racks in its place, and the next plan sent the operator to a bare slot.
    static const QRegularExpression slotText(QStringLiteral("^BIN (.*) --  Slot (.*)$"));
    const QRegularExpressionMatch pulled = slotText.match(work.lstStartLocation.selected());
    const QVariantList args{
        double(length), part, finish,
        pulled.hasMatch() ? QVariant(pulled.captured(1).trimmed()) : QVariant(),
        pulled.hasMatch() ? QVariant(pulled.captured(2).trimmed()) : QVariant()};
    // A drop leaves once: only slots that still hold pieces are taken from, and all pieces
    // of the stroke leave together.
    const auto nextSlot = [&](double tolerance) {
      return QStringLiteral(
                 "SELECT rowid, QTY FROM %1 WHERE %2 AND QTY > 0 ORDER BY "
                 "COALESCE(CAST(BIN_NUMBER AS TEXT) = ? AND CAST(SLOT AS TEXT) = ?, 0) "
                 "DESC, rowid LIMIT 1")
          .arg(table, lengthPartFinish(tolerance));
    };
    // The length given is the pull list's, in tenths: when no slot holds it exactly, the
    // slot whose length shows as it (the stick was planned from there).
    QString next = nextSlot(kLengthTolerance);
    if (auto exact = db.select(next, args); exact && !exact->next())
      next = nextSlot(kTenthTolerance);
    if (shared || db.transaction()) {
      for (qint32 taken = 0;; ++taken) {
        auto q = db.select(next, args);
        if (!q) {
          ok = false;
          break;
        }
        if (!q->next()) break;
        found = true;
        if (taken >= wanted) break;
        const qint64 row = q->value(0).toLongLong();
        const int qty = q->value(1).toInt();
        q.reset();
        const QString take =
            qty <= 1 ? QStringLiteral(
                           "UPDATE %1 SET NAME = ' ', LENGTH = 0, FINISH = '', QTY = 0, "
                           "Delta_Height = 0 WHERE rowid = ?")
                     // The piece taken was the one promised: a slot whose pieces were all
                     // promised kept one promised for good and was passed over by every plan.
                     : QStringLiteral(
                           "UPDATE %1 SET QTY = QTY - 1, Delta_Height = "
                           "MAX(COALESCE(Delta_Height, 0) - 1, 0) WHERE rowid = ?");
        if (!(ok = db.exec(take.arg(table), {row}))) break;
      }
      // A commit refused (another program reading the racks) leaves the drop on its rack:
      // it is noted like a refused update, not passed over.
      if (!shared && ok && !db.commit()) ok = false;
      if (!shared && !ok) {
        db.rollback();
        Write_Error_Log(st,
                        QStringLiteral("Remove_Drop %1: %2").arg(rack, db.lastError().description));
      }
    }
  }
  if (!found && logging)
    appendLines(st, QStringLiteral("DROP_DATA.log"),
                {QStringLiteral("Drop_SIZE= ") +
                     SingleText(float(Round_Tenth(Val(work.lstStartSize.selected())))) +
                     QStringLiteral("  - ") + stamp(st),
                 QStringLiteral("    LENGTH = ") + lengthText + QStringLiteral(" AND NAME = '") +
                     part + QStringLiteral("' AND FINISH = '") + finish + '\''});
  return ok;
}

}  // namespace

qint16 Store_DROP(Station& st, const QString& length, const QString& quantity, const QString& part,
                  const QString& finish, int rail, int check) {
  return storeDrop(st, nullptr, length, quantity, part, finish, rail, check);
}

void Remove_Drop(Station& st, int rail, float length) {
  removeDrop(st, rail, length, nullptr);
}

void Refile_Measured_Stock(Station& st, float measured, const QString& part, int axis) {
  const Parameters& p = st.shell.params;
  axis = qBound(0, axis, 3);
  const RailWork& r = st.run.rail[0];
  const float start = float(Val(r.lstStartSize.items.value(0)));
  // Both drops are filed before the operator is told where to put either: a placing notice
  // waiting for OK when the power went lost the second drop, its stick already taken out.
  Hold_Drop_Notice hold(st);
  std::vector<HeldDropNotice>& held = st.optimizer.drops.held;
  const size_t told = held.size();
  const QString quantity = r.lst_Qty.items.value(0);
  const QString finish = r.lst_FINISH.items.value(0);
  // The stick's lengths are display units, the trim and the kerf inches.
  const float rest = start - measured - (p.MAT_TRIM[axis] + p.MAT_SAW_KERF[axis]) * unitFactor(st);
  // The stick leaves its slot and both drops go in together, or nothing changes: a power cut
  // in between took the stick out of the racks with neither drop filed.
  Database db;
  bool ok = openDropBinsDatabase(st, db) && db.transaction();
  if (ok) ok = removeDrop(st, 0, start, &db);
  for (float length : {measured, rest}) {
    bool error = false;
    if (ok) storeDrop(st, &db, SingleText(length), quantity, part, finish, axis, 0, &error);
    ok = ok && !error;
  }
  if (ok && db.commit()) return;
  const QString why = db.lastError().description;
  db.rollback();
  held.resize(told);  // nothing was filed: nothing to tell
  Write_Error_Log(st, QStringLiteral("Refile_Measured_Stock: ") + why);
}

bool Slot_Holds_Stock(Station& st, const QString& rack, const QString& location) {
  static const QRegularExpression slotText(QStringLiteral("^BIN (.*) --  Slot (.*)$"));
  const QRegularExpressionMatch slot = slotText.match(location);
  const bool wholeRack = !rack.isEmpty() && location == rack;
  if (!slot.hasMatch() && !wholeRack) return false;
  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, rack)) return false;
  // The sticks the drop-first improvement adds from a stock rack name the rack itself.
  if (wholeRack) return isStockRack(db, rack);
  auto q = db.select(QStringLiteral("SELECT Acceptable_Products FROM %1 "
                                    "WHERE BIN_NUMBER = ? AND SLOT = ? ORDER BY rowid LIMIT 1")
                         .arg(quoteIdentifier(rack)),
                     {slot.captured(1), slot.captured(2)});
  return q && q->next() && isStockProducts(q->value(0).toString());
}

float Slot_Search_Allowance(Station& st, int rail) {
  const auto& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  if (m.DUAL == 1)
    return qMax(p.MINDIM[0] + p.MAT_SAW_KERF[0] + p.MAT_OFFSET[0], p.MINDIM[1]) +
           p.MAT_SAW_KERF[1] + p.MAT_OFFSET[1];
  if (m.Pusher == 1) return p.MINDIM[rail] + p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail];
  return 0;
}

QString Find_Drop_Location(Station& st, QString& length, int rail, int count,
                           const QString& finish) {
  rail = railIndex(rail);
  DropRail& r = st.optimizer.drops.rail[rail];
  const auto& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  const float uf = unitFactor(st);
  const double trim = p.MAT_TRIM[rail];
  const double kerf = p.MAT_SAW_KERF[rail];
  const double extra = m.Mfg_Number == Build::Site9 ? 1.2 : 0;
  const bool pusherOrDual = m.Pusher == 1 || m.DUAL == 1;
  const double allowance = Slot_Search_Allowance(st, rail);
  const QString given = length;
  double s = Val(length);

  if (r.List1.items.isEmpty()) return {};
  Database db;
  if (!openDropBinsDatabase(st, db)) return {};
  const QString part = p.CUR_PART_NAME[rail];

  for (int pass = 0; pass < 2; ++pass) {
    double dropSearch, stockSearch;
    if (!pusherOrDual && kerf > 0.5) {
      dropSearch = stockSearch = s + 2 * trim + extra;
    } else {
      dropSearch = s + allowance + extra;
      stockSearch = s + allowance + trim + extra;
    }
    // The optimizer gives the length back as the stock text wrote it, in thousandths of an
    // inch: a slot whose length is not in tenths (a stock rack uploaded at 143.25) is the
    // one the search length matches before it is rounded.
    const double dropExact = dropSearch * uf, stockExact = stockSearch * uf;
    const double textRounding = 0.0005 * uf + 0.0001;
    dropSearch = Round_Tenth(dropExact);
    stockSearch = Round_Tenth(stockExact);

    // The slot of a rack, with whether it still has pieces not yet promised.
    struct Found {
      int rackIndex = -1;
      QVariantList row;
    };
    std::optional<Found> promised;
    auto reserve = [&](const Found& f) {
      const QString rack = r.List1.items[f.rackIndex];
      r.List1.index = f.rackIndex;
      r.DataDrop = rack;
      db.exec(QStringLiteral("UPDATE %1 SET Delta_Height = COALESCE(Delta_Height, 0) + ? "
                             "WHERE rowid = ?")
                  .arg(quoteIdentifier(rack)),
              {count, f.row[0]});
      length = SingleText(f.row[5].toFloat() - float(trim) * uf);
      return QStringLiteral("BIN ") + f.row[3].toString() + QStringLiteral(" -- ") +
             QStringLiteral(" Slot ") + f.row[4].toString();
    };
    for (int i = 0; i < r.List1.items.size(); ++i) {
      const QString rack = r.List1.items[i];
      r.List1.index = i;
      r.DataDrop = rack;
      const auto settings = Read_Rack_Settings(db, rack);
      if (!settings) continue;
      const bool stockLength = isStockProducts(settings->Acceptable_Products) || pusherOrDual;
      auto q = db.select(QStringLiteral("SELECT rowid, QTY, Delta_Height, BIN_NUMBER, SLOT, LENGTH "
                                        "FROM %1 WHERE (ABS(LENGTH - ?) < %2 OR "
                                        "ABS(LENGTH - ?) < %3) AND NAME = ? AND FINISH = ? "
                                        "ORDER BY rowid")
                             .arg(quoteIdentifier(rack))
                             .arg(kLengthTolerance)
                             .arg(textRounding),
                         {stockLength ? stockSearch : dropSearch,
                          stockLength ? stockExact : dropExact, part, finish});
      if (!q) continue;
      // The first slot with pieces not yet promised; when all are, the last one.
      std::optional<QVariantList> pick;
      bool free = false;
      while (q->next()) {
        const QVariantList row{q->value(0), q->value(1), q->value(2),
                               q->value(3), q->value(4), q->value(5)};
        pick = row;
        if ((free = row[1].toDouble() > row[2].toDouble())) break;
      }
      q.reset();
      if (!pick) continue;
      if (free) return reserve({i, *pick});
      // Every piece of this rack's slots is promised: a later rack may still hold one.
      if (!promised) promised = Found{i, *pick};
    }
    if (promised) return reserve(*promised);
    if (pass == 0) {
      s -= 2 * trim;
      length = SingleText(float(s));
    }
  }
  // No slot holds it: the caller keeps the length it gave, not one short by twice the trim.
  length = given;
  return QStringLiteral("UNKNOWN");
}
