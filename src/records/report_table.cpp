/*
 * Names, creates and completes the tables that hold production records, and answers questions
 * about their layout. The column list comes from ReportTableColumns alone, so a new table, a
 * repaired one and the width lookup agree. Ensure_Report_Table and Repair_Report_Table work on a
 * connection the caller has opened and hand back the error, while CREATE_REPORT_TABLE opens its
 * own and logs a table it could not make.
 */
#include "records/report_table.h"

#include <algorithm>

#include "platform/db/station_db.h"
#include "records/booking_result.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/schema_tables.h"

QString Part_Report_Table_Name(const QString& NAME, const QString& FINISH) {
  const auto tidy = [](QString text) { return text.remove(' ').replace('-', '_'); };
  return tidy(NAME) + '~' + tidy(FINISH);
}

DbError Ensure_Report_Table(Database& db, const QString& schema, const QString& name,
                            const QDate& today) {
  if (db.tableExists(name, schema)) return {};
  if (db.createTable(name, ReportTableColumns(today), schema)) return {};
  return db.lastError();
}

DbError Repair_Report_Table(Database& db, const QString& schema, const QString& name,
                            const QDate& today) {
  if (!db.tableExists(name, schema)) return Ensure_Report_Table(db, schema, name, today);
  for (const ColumnDef& column : ReportTableColumns(today)) {
    if (db.hasColumn(name, column.name, schema)) continue;
    // The first refusal ends the repair; columns added before it are left to the caller's
    // transaction.
    if (!db.addColumn(name, column, schema)) return db.lastError();
  }
  return {};
}

QString CREATE_REPORT_TABLE(Station& st, const QString& New_Name, const QString& databasePath) {
  Database db;
  if (!openStationDatabase(db, st, databasePath)) return {};
  const QString table = QString(New_Name).replace('-', '_');
  const QDate today = st.clock().now().date();
  DbError error = Ensure_Report_Table(db, {}, table, today);
  // A design change refused while another connection holds the file: once more, after the
  // engine's wait for the lock.
  if (error.number == dberr::DesignRefused) error = Ensure_Report_Table(db, {}, table, today);
  if (error) {
    Write_Error_Log(st, "CREATE_REPORT_TABLE " + table + " -- " + Error_Text(error));
    return {};
  }
  // The name goes back as it was passed in: for A-1 the caller gets A-1, though the table is A_1.
  return New_Name;
}

bool Report_Columns_Fit(const QList<ColumnDef>& table, const QList<ColumnDef>& into) {
  // Without this test a table with no columns would pass as fitting.
  if (table.isEmpty()) return false;
  for (const ColumnDef& c : table) {
    const bool placed = std::any_of(into.begin(), into.end(), [&](const ColumnDef& i) {
      return i.name.compare(c.name, Qt::CaseInsensitive) == 0;
    });
    if (!placed) return false;
  }
  return true;
}

int Report_Column_Width(const QString& column) {
  // Built once; a fixed date serves, since only names, types and sizes are read.
  static const QList<ColumnDef> layout = ReportTableColumns(QDate(2000, 1, 1));
  for (const ColumnDef& c : layout) {
    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
      return c.type == ColumnType::Text ? (c.size > 0 ? c.size : 255) : 0;
  }
  return 0;
}
