/*
 * Reads and resets the first row of a counter table in VRORPT.MDB, and stores the maintenance
 * intervals typed by the operator. Reading and resetting each open the database anew and share no
 * state, so neither depends on the other having run; the intervals go into the station's
 * parameters instead.
 */
#include "records/production_report.h"

#include <cmath>
#include <limits>

#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/parameter_files.h"

namespace {

const QString kCounterDatabase = QStringLiteral("VRORPT.MDB");

template <typename T>
T Rounded(double value) {
  const double r = std::nearbyint(value);  // halves to even, as the engine rounded
  // Negated so that a NaN, which fails every ordered comparison, takes the minimum here and never
  // reaches the cast. With qint16, 40000 gives 32767.
  if (!(r >= double(std::numeric_limits<T>::min()))) return std::numeric_limits<T>::min();
  if (r > double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(r);
}

// A null counter gives an empty text, not "0".
QString Counter_Text(const QVariant& v) {
  return v.isNull() ? QString() : PlainForm(v.toDouble());
}

}  // namespace

std::optional<CounterRow> Read_Counter_Row(Station& st, const QString& table) {
  if (!st.files.exists(kCounterDatabase)) return std::nullopt;
  Database db;
  if (!openStationDatabase(db, st, kCounterDatabase)) return std::nullopt;
  auto q = db.select("SELECT PIECES, CUTS, PATTERNS, FLIPS, YIELD, \"DATE\" FROM " +
                     quoteIdentifier(table) + " ORDER BY rowid LIMIT 1");
  if (!q || !q->next()) return std::nullopt;
  CounterRow row;
  row.PIECES = Counter_Text(q->value(0));
  row.CUTS = Counter_Text(q->value(1));
  row.PATTERNS = Counter_Text(q->value(2));
  row.FLIPS = Counter_Text(q->value(3));
  row.YIELD = q->value(4).toDouble();
  row.DATE = fromDbDateTime(q->value(5)).date();
  return row;
}

bool Reset_Counter_Row(Station& st, const QString& table) {
  if (!st.files.exists(kCounterDatabase)) return false;
  Database db;
  if (!openStationDatabase(db, st, kCounterDatabase)) return false;
  const QString t = quoteIdentifier(table);
  // The lowest rowid is the row that Read_Counter_Row returns, so the reset hits the row the
  // screen shows. In an empty table min(rowid) is null and no row matches: the statement succeeds,
  // nothing is logged, and the row count below makes the result false.
  const bool ok = db.exec(
      "UPDATE " + t +
          " SET \"DATE\" = ?, PIECES = 0, CUTS = 0, PATTERNS = 0, FLIPS = 0, NO_STICKS = 0, "
          "YIELD = 0 WHERE rowid = (SELECT min(rowid) FROM " +
          t + ")",
      {toDbDateTime(st.clock().now().date(), QTime(0, 0))});
  if (!ok) Write_Error_Log(st, "RESET " + table + " - " + db.lastError().description);
  return ok && db.rowsAffected() > 0;
}

QString Counter_Yield_Text(double yield) {
  return Format(yield, QStringLiteral("00.00%"));
}

void Set_Maintenance_Intervals(Station& st, const QString& hours, const QString& cuts,
                               const QString& cycles) {
  MaintenanceIntervals& m = st.shell.params.MAINTENANCE_INTERVALS;
  m.HOURS = Rounded<qint16>(Val(hours));
  m.CUTS = Rounded<qint32>(Val(cuts));
  m.CYCLES = Rounded<qint32>(Val(cycles));
  Update_defaults(st);
}
