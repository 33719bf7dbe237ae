#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Station;

// The grid's columns, by index, and the table columns behind them.
inline constexpr int kGridColumns = 8;
QString gridColumnField(int gridColumn);  // "NAME", "FINISH", "QTY", "QTY_CUT", ...
QString gridColumnCaption(Station& st, int gridColumn);

// The part names the NAME column's drop-down offers: PART_NAME of every row of the material
// master, in the table's order (rows without a name left out). Empty when the master cannot
// be read; the cell still takes any typed or scanned name.
QStringList cutlistPartNames(Station& st);

// The row check: the text a grid cell is saved with. `rowQty` is the row's QTY and
// `storedName` its stored NAME. Nothing when the text cannot be saved (a length or a
// count that is not a number).
std::optional<QString> TDBGridS1_BeforeUpdate(Station& st, int gridColumn, const QString& text,
                                              qint16 rowQty, const QString& storedName);

// The last row of a list copied into a new row (the down arrow at the end, Insert): the row
// `lastRow` (the rowid of the grid's last row), else the last row stored. Gives the new
// row's rowid, nothing when no row was copied.
std::optional<qint64> copyLastCutlistRow(Station& st, const QString& list,
                                         std::optional<qint64> lastRow = std::nullopt);
// Every CUT of a list back to 0 (the double-click reset); a refusal is told.
bool resetCutlist(Station& st, const QString& list);
// Column widths in twips for the current row's cell texts.
int gridColumnWidth(int gridColumn, const QString& cellText);
