#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <optional>

class Station;

// What the drop-bin screen does to a rack, without the window: the checks of an edited slot,
// creating a rack, clearing a slot, its tag, and the rack's settings and accepted products.

// The check of one edited value of a slot before it is saved: NAME and FINISH trimmed and in
// upper case,
// BIN_NUMBER and SLOT as numbers, LENGTH to the racks' precision (a tenth of an inch, a whole
// millimetre), QTY as a whole number (a fraction such as 2 3/4 allowed). Nothing, after the
// message "Invalid Quantity!", for a quantity below 0 or beyond the column; the value is then
// not saved. Other columns pass unchanged.
std::optional<QVariant> Check_Slot_Value(Station& st, const QString& column, const QString& text);

// CREATE RACK: asks for the rack's name (blanks, "_" and "-" left out), the number of bins and
// the parts per bin, and creates the rack with its empty slots accepting ALL. Cancel, an empty
// name or a count of 0 ends it. Returns the rack made, empty when none.
QString CREATE_RACK(Station& st);

// DEL: the slot (its row key) becomes empty.
bool Clear_Slot(Station& st, const QString& rack, qint64 row);

// PRINT TAG: the drop tag of a slot, when labels are on.
void Print_Slot_Tag(Station& st, const QString& rack, qint64 row);

// The products the panel offers: STOCK, ALL, then every part of the material master.
QStringList Available_Products(Station& st);
// The entries of an accepted-products text, trimmed, in order.
QStringList Selected_Products(const QString& products);
// The accepted-products text of the chosen entries: exactly "ALL" when ALL is among them,
// otherwise each entry followed by ",".
QString Accepted_Products_Text(const QStringList& selected);
// The rack holds drops of parts that the accepted products leave out: asks whether to add
// them and returns the text with them added (Yes) or unchanged.
QString CHECK_FOR_DROPS_NOT_IN_LIST(Station& st, const QString& rack, const QString& products);
// A rack whose products cannot be changed: a stock rack (by its products or its name). Says so.
bool Products_Locked(Station& st, const QString& rack, const QString& products);

// The settings the screen's boxes hold for the whole rack.
struct RackSettingsEdit {
  QString products;
  QString preference, minSize, maxSize;  // as typed; taken as whole numbers
};
enum class SettingsWrite { NoRows, Unchanged, Written, Refused };
// Writes the settings into every slot of the rack and clears its reservations, unless every
// slot holds them already with nothing reserved. Refused, writing nothing, when a drop size
// is empty or no number, or the preference is no number or lies beyond a 16-bit number.
SettingsWrite Write_Rack_Settings(Station& st, const QString& rack, const RackSettingsEdit& edit);
