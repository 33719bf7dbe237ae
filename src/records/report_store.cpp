#include "records/report_store.h"

#include "platform/db/station_db.h"
#include "records/booking.h"
#include "records/report_table.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// The yield of a pattern is never 100 % or more.
void Guard_Yield(QString& yield) {
  if (Val(Remove_BYTE(yield, "%")) >= 100) yield = QStringLiteral("99.99%");
}

// A station name shorter than 3 characters on a networked station is replaced by the first
// line of ini\STATION_NAME.ini, and StationName.Log says so. An empty line keeps the name.
void Check_Station_Name(Station& st) {
  ShellState& sh = st.shell;
  if (sh.NETWORKED_STATION == 0 || sh.STATION_NAME.trimmed().size() >= 3) return;
  QString read;
  if (const auto text = readTextFile(st.files.path("ini\\STATION_NAME.ini")))
    read = text->section('\n', 0, 0).remove('\r').trimmed();
  const QDateTime now = st.clock().now();
  writeTextFileAtomic(
      st.files.path("StationName.Log"),
      ShortDateText(now) + "-" + LongTimeText(now) + "-" + read + "-" + sh.STATION_NAME + "\r\n");
  if (!read.isEmpty()) sh.STATION_NAME = read;
}

// The alias names of build 25: the remarks of rail 1's material, one alias when they hold
// no comma, else every field that a comma ends. The walk stops at the last comma: past it
// EXTRACT gives the whole remarks, which are no alias (remarks ending in a tab or a carriage
// return were taken for one, and again and again, without end, when they began with a blank).
QStringList Alias_Names(Station& st, const QString& NAME) {
  QStringList aliases;
  if (st.shell.machineRecord.Mfg_Number != Build::Site25) return aliases;
  const QString remarks = st.shell.params.MAT_REMARKS[0];
  if (remarks.trimmed().isEmpty() || remarks == NAME) return aliases;
  if (!remarks.contains(',')) return {remarks};
  const int fields = int(remarks.count(','));
  for (int k = 1; k <= fields; ++k) aliases << EXTRACT(remarks, k, ",");
  return aliases;
}

struct Operator {
  QString id, name;
};

Operator Current_Operator(Station& st) {
  if (st.shell.machineRecord.Mfg_Number != Build::Site25) return {"STD CUTTER", "STD CUTTER"};
  const RecordsState& r = st.records;
  if (r.CUTTER_ID.isEmpty()) return {"_", "USER"};
  return {r.CUTTER_ID, r.CUTTER_NAME2 + "." + r.CUTTER_NAME};
}

QVariant Fit(const QString& column, const QVariant& value) {
  const int width = Report_Column_Width(column);
  if (width > 0 && value.typeId() == QMetaType::QString) return value.toString().left(width);
  return value;
}

ReportRow Make_Row(Station& st, const QString& table, const ReportRecord& r, const QString& name,
                   bool withBatch, const Operator& op, const QDateTime& now) {
  ReportRow row{table, {}, {}};
  const auto put = [&](const QString& column, const QVariant& value) {
    row.columns << column;
    row.values << Fit(column, value);
  };
  put("JOB_NAME", r.JOB_NAME);
  put("Name", name);
  put("Finish", r.FINISH);
  put("Qty", r.QTY);
  put("Length", r.LENGTH);
  put("Bin_INFO", r.BIN_INFO);
  put("Order", r.ORDER);
  put("PATTERN", r.PATTERN);
  put("PATTERN_LENGTH", r.PATTERN_LENGTH);
  if (withBatch) put("Batch", r.BATCH);
  put("xdate", toDbDateTime(now));
  put("xtime", toDbTime(now.time()));
  put("YIELD", r.YIELD);
  put("Drop", r.DROP);
  put("User_id", op.id);
  put("USER_NAME", op.name);
  Check_Station_Name(st);
  put("Machine_No", st.shell.STATION_NAME);
  return row;
}

}  // namespace

QString ReportRow::text() const {
  QStringList parts;
  for (int i = 0; i < columns.size() && i < values.size(); ++i)
    parts << columns[i] + "=" + values[i].toString();
  return table + ": " + parts.join(", ");
}

QString Rows_Text(const QList<ReportRow>& rows) {
  QStringList texts;
  for (const ReportRow& row : rows) texts << row.text();
  return texts.join(QStringLiteral("; "));
}

QList<ReportRow> Report_Rows(Station& st, ReportRecord& record) {
  Guard_Yield(record.YIELD);
  const QString partTable = Part_Report_Table_Name(record.NAME, record.FINISH);
  const Operator op = Current_Operator(st);
  const QDateTime now = st.clock().now();
  QList<ReportRow> rows;
  // The record's own name keeps to its kind; the aliases always get a part-table row.
  if (record.BATCH < 2) rows << Make_Row(st, partTable, record, record.NAME, true, op, now);
  if (record.BATCH > 0)
    rows << Make_Row(st, kOptimizationTable, record, record.NAME, false, op, now);
  for (const QString& alias : Alias_Names(st, record.NAME)) {
    rows << Make_Row(st, partTable, record, alias, true, op, now);
    if (record.BATCH > 0) rows << Make_Row(st, kOptimizationTable, record, alias, false, op, now);
  }
  return rows;
}

BookingResult Write_Report_Rows(Database& db, const QString& schema, const QString& partTable,
                                const QList<ReportRow>& rows, const QDate& today) {
  const auto stageOf = [](const QString& table) {
    return table == kOptimizationTable ? BookingStage::OptimizationTable : BookingStage::PartTable;
  };
  for (const QString& table : {partTable, kOptimizationTable}) {
    if (const DbError e = Ensure_Report_Table(db, schema, table, today))
      return BookingResult::Failed(stageOf(table), e, table + ": " + Rows_Text(rows));
  }
  for (const ReportRow& row : rows) {
    const BookingStage stage = stageOf(row.table);
    QStringList names, marks;
    for (const QString& column : row.columns) {
      names << quoteIdentifier(column);
      marks << QStringLiteral("?");
    }
    if (!db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(qualifiedTable(schema, row.table), names.join(", "), marks.join(", ")),
                 row.values)) {
      return BookingResult::Failed(stage, db.lastError(), row.text());
    }
  }
  return {};
}

BookingResult ADD_REPORT_DATA(Station& st, ReportRecord& record) {
  return Book_Twice(st, QStringLiteral("ADD_REPORT_DATA"), [&]() -> BookingResult {
    const QList<ReportRow> rows = Report_Rows(st, record);
    const auto failed = [&](const DbError& e) {
      return BookingResult::Failed(BookingStage::ReportDatabase, e, Rows_Text(rows));
    };
    Database db;
    if (!openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB")))
      return failed(db.lastError());
    BookingResult result = Write_In_Transaction(db, BookingStage::ReportDatabase, [&] {
      return Write_Report_Rows(db, {}, Part_Report_Table_Name(record.NAME, record.FINISH), rows,
                               st.clock().now().date());
    });
    if (!result.written() && result.row.isEmpty()) result.row = Rows_Text(rows);
    return result;
  });
}
