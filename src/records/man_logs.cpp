#include "records/man_logs.h"

#include "platform/db/database.h"
#include "records/booking_result.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/log_tables.h"

namespace {

QString Feet(double feet) {
  return Format(feet, QStringLiteral("#######.0"));
}
QString Minutes(double minutes) {
  return Format(minutes, QStringLiteral("####.00"));
}

// A text cut to the width of its column in the log table's layout.
QString Fit(const LogTableLayout& layout, const QString& column, const QString& text) {
  for (const ColumnDef& c : layout.columns) {
    if (c.name.compare(column, Qt::CaseInsensitive) == 0 && c.type == ColumnType::Text)
      return text.left(c.size > 0 ? c.size : 255);
  }
  return text;
}

// One write, tried once more when it fails; a failure that remains is logged.
void Write(Station& st, Database& db, const QString& sql, const QVariantList& values,
           const QString& what) {
  if (db.exec(sql, values) || db.exec(sql, values)) return;
  Write_Error_Log(st, what + " -- " + Error_Text(db.lastError()));
}

// The rowid of the first row of `table` dated today (and of the shift, when given).
std::optional<qint64> Today_Row(Database& db, const QString& table, const QDate& today,
                                const QString& shift = {}) {
  QString sql = "SELECT rowid FROM " + quoteIdentifier(table) + " WHERE xDATE >= ? AND xDATE < ?";
  QVariantList values{toDbDateTime(today, QTime(0, 0)),
                      toDbDateTime(today.addDays(1), QTime(0, 0))};
  if (!shift.isEmpty()) {
    sql += " AND xSHIFT = ?";
    values << shift;
  }
  const QVariant id = db.scalar(sql + " ORDER BY rowid LIMIT 1", values);
  if (id.isNull()) return std::nullopt;
  return id.toLongLong();
}

// The guards of a new row: no negative duration, no length beyond 288 inches.
void Guard_New_Row(QString& length, QString& seconds) {
  if (Val(seconds) < 0) seconds = QStringLiteral("0");
  if (Val(length) > 288) length = QStringLiteral("0");
}

bool Open_Options(Station& st, Database& db) {
  return st.files.exists("OPTIONS.MDB") && db.open(st.files.path("OPTIONS.MDB"));
}

}  // namespace

qint16 Shift_Number(const QTime& time) {
  if (time >= QTime(6, 0) && time < QTime(16, 0)) return 1;
  if (time >= QTime(16, 0)) return 2;
  return 3;
}

void UPDATE_MAN_LOG(Station& st, QString& length, QString& seconds) {
  const QDateTime now = st.clock().now();
  const QString shift = QString::number(Shift_Number(now.time()));
  Database db;
  if (!Open_Options(st, db)) return;
  // The day's shift row and the day's performance row take the cut together: a cut counted
  // in one and not the other (the program killed or the power lost in between) would leave
  // the two logs of manual cutting disagreeing for good. A transaction that cannot begin
  // leaves each write on its own, as before.
  const bool together = db.transaction();
  const LogTableLayout& man = ManLogLayout();
  const QString station = Fit(man, "Remarks", st.shell.STATION_NAME);

  if (const auto id = Today_Row(db, man.name, now.date(), shift)) {
    auto q = db.select(
        "SELECT Linear_FT, xTIME FROM " + quoteIdentifier(man.name) + " WHERE rowid = ?", {*id});
    if (q && q->next()) {
      const QString feet = Feet(Val(q->value(0).toString()) + Val(length) / 12);
      const QString minutes = Minutes(Val(q->value(1).toString()) + Val(seconds) / 60);
      q.reset();
      Write(st, db,
            "UPDATE " + quoteIdentifier(man.name) +
                " SET Linear_FT = ?, CUTS = coalesce(CUTS, 0) + 1, xTIME = ?, Remarks = ? "
                "WHERE rowid = ?",
            {feet, minutes, station, *id}, "UPDATE_MAN_LOG MAN_LOG");
    }
  } else {
    Guard_New_Row(length, seconds);
    Write(st, db,
          "INSERT INTO " + quoteIdentifier(man.name) +
              " (Linear_FT, CUTS, xDATE, xTIME, Remarks, xSHIFT) VALUES (?, 1, ?, ?, ?, ?)",
          {Feet(Val(length) / 12), toDbDateTime(now), Minutes(Val(seconds) / 60), station, shift},
          "UPDATE_MAN_LOG MAN_LOG");
  }

  const QString perf = PerformanceLogLayout().name;
  if (const auto id = Today_Row(db, perf, now.date())) {
    auto q = db.select(
        "SELECT Man_Len_Cut, Manual_Time FROM " + quoteIdentifier(perf) + " WHERE rowid = ?",
        {*id});
    if (q && q->next()) {
      const QString feet = Feet(Val(q->value(0).toString()) + Val(length) / 12);
      const QString minutes = Minutes(Val(q->value(1).toString()) + Val(seconds) / 60);
      q.reset();
      Write(st, db,
            "UPDATE " + quoteIdentifier(perf) +
                " SET Man_Len_Cut = ?, Manual_Time = ? WHERE rowid = ?",
            {feet, minutes, *id}, "UPDATE_MAN_LOG Performance_LOG");
    }
  } else {
    Guard_New_Row(length, seconds);
    Write(st, db,
          "INSERT INTO " + quoteIdentifier(perf) +
              " (Man_Len_Cut, xDATE, Manual_Time) VALUES (?, ?, ?)",
          {Feet(Val(length) / 12), toDbDateTime(now), Minutes(Val(seconds) / 60)},
          "UPDATE_MAN_LOG Performance_LOG");
  }
  if (together && !db.commit()) {
    Write_Error_Log(st, "UPDATE_MAN_LOG -- " + Error_Text(db.lastError()));
    db.rollback();
  }
}

void ADD_FULL_MAN_LOG(Station& st, QString& length, const QString&) {
  const QDateTime now = st.clock().now();
  Database db;
  if (!Open_Options(st, db)) return;
  if (Val(length) > 150) length = QStringLiteral("150");
  const LogTableLayout& full = FullManLogLayout();
  const RecordsState& r = st.records;
  const int axis = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const QString part = st.shell.params.CUR_PART_NAME[axis].left(50);
  Write(
      st, db,
      "INSERT INTO " + quoteIdentifier(full.name) +
          " (Linear_FT, CUTS, xDATE, xTIME, xSHIFT, Cutter, Remarks) VALUES (?, 1, ?, ?, ?, ?, ?)",
      {Feet(Val(length)), toDbDateTime(now), toDbTime(now.time()),
       QString::number(Shift_Number(now.time())),
       Fit(full, "Cutter", r.CUTTER_NAME2 + "." + r.CUTTER_NAME),
       Fit(full, "Remarks", part + "," + st.shell.STATION_NAME)},
      "ADD_FULL_MAN_LOG");
}
