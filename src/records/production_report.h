#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Station;

// What the production report screen shows and changes: the counter rows CURRENT and TOTAL
// of VRORPT.MDB and the maintenance intervals.

inline const QString kCurrentCounters = QStringLiteral("CURRENT");
inline const QString kTotalCounters = QStringLiteral("TOTAL");

// The first row of a counter table, as the screen shows it.
struct CounterRow {
  QString PIECES, CUTS, PATTERNS, FLIPS;
  double YIELD = 0;  // a fraction
  QDate DATE;        // the day of the row's last reset
};
// Nothing when VRORPT.MDB, the table or its row cannot be read.
std::optional<CounterRow> Read_Counter_Row(Station& st, const QString& table);

// Sets the row's date to today and its counters (pieces, cuts, stock lengths, flips,
// sticks, yield) to 0. The other table is left as it is. False when nothing was reset.
bool Reset_Counter_Row(Station& st, const QString& table);

// A yield fraction as the screen shows it: 0.875 gives "87.50%", 0.05 "05.00%".
QString Counter_Yield_Text(double yield);

// The maintenance intervals typed into the panel: each field's leading number (0 when it
// has none), rounded and held within its range; then every parameter file is written.
void Set_Maintenance_Intervals(Station& st, const QString& hours, const QString& cuts,
                               const QString& cycles);
