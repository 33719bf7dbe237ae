/*
 * Describes the dated log tables as column lists with a retention period, and makes or trims them
 * in OPTIONS.MDB. The creators at the end pass a layout, a table name and a layout-test choice to
 * one shared routine, which opens the database for that call alone and either defines the table or
 * purges it. Old rows therefore go only when a creator runs on a table that already exists. Each
 * layout must have an xDATE column, because the purge filters on that name.
 */
#include "shell/log_tables.h"

#include "services/station.h"

namespace {

ColumnDef Date(const QString& name) {
  return typedColumn(name, ColumnType::DateTime);
}
ColumnDef Long(const QString& name) {
  return typedColumn(name, ColumnType::Long);
}

// Opens OPTIONS.MDB of the program folder; false when it is missing or will not open.
bool OpenOptions(Station& st, Database& db) {
  if (!st.files.exists("OPTIONS.MDB")) return false;
  return db.open(st.files.path("OPTIONS.MDB"));
}

// The cut-off is midnight at the start of the day `retentionDays` back, and the comparison is
// strict. With 90 days on 1 April of a non-leap year it is 1 January 00:00, so a row of 1 January
// stays and one of 31 December goes. A row whose xDATE is null matches no comparison and stays.
void Purge(Station& st, Database& db, const QString& table, int retentionDays) {
  const QString cutOff = toDbDateTime(st.clock().now().date().addDays(-retentionDays), QTime(0, 0));
  db.exec("DELETE FROM " + quoteIdentifier(table) + " WHERE xDATE < ?", {cutOff});
}

}  // namespace

QString Create_Dated_Options_Table(Station& st, const LogTableLayout& layout,
                                   const QString& tableName, bool layoutTest) {
  Database db;
  if (!OpenOptions(st, db)) return {};
  if (db.tableExists(tableName)) {
    // Only the number of columns is compared, not their names or types, so a layout change that
    // keeps the count leaves the old table in place. For MAN_LOG, with six columns, a table of
    // five is dropped with its rows and made again.
    if (!layoutTest || db.columnCount(tableName) == layout.columns.size()) {
      Purge(st, db, tableName, layout.retentionDays);
      return tableName;
    }
    db.dropTable(tableName);
  }
  db.createTable(tableName, layout.columns);
  return tableName;
}

const LogTableLayout& ManLogLayout() {
  static const LogTableLayout layout{
      "MAN_LOG",
      {textColumn("Linear_FT", 255), Long("CUTS"), Date("xDATE"), textColumn("xTIME", 12),
       textColumn("xSHIFT", 12), textColumn("Remarks", 50)},
      365};
  return layout;
}

// Here xTIME is a date-time column, whereas MAN_LOG holds it as text of 12, so a writer cannot
// share one value format between the two.
const LogTableLayout& FullManLogLayout() {
  static const LogTableLayout layout{
      "FULL_MAN_LOG",
      {textColumn("Linear_FT", 255), Long("CUTS"), Date("xDATE"), Date("xTIME"),
       textColumn("xSHIFT", 12), textColumn("Cutter", 50), textColumn("Remarks", 50)},
      90};
  return layout;
}

const LogTableLayout& PerformanceLogLayout() {
  // The lambda runs once, on the first call, and later calls return the same object. It yields 25
  // columns in table order: xDATE, 13 texts, CURRENT_TIME, then str1 to str10.
  static const LogTableLayout layout = [] {
    LogTableLayout l{"Performance_LOG", {Date("xDATE")}, 365};
    for (const char* name : {"Batches_HR", "Parts_HR", "Recuts", "RecutCost", "DropsUsed",
                             "AbandonedDrop", "AbandonedDropCost", "YIELD", "CostSavings",
                             "Man_Len_Cut", "Manual_Time", "Opt_Time", "Idle_Time"})
      l.columns.append(textColumn(name, 10));
    l.columns.append(Date("CURRENT_TIME"));
    // str1 to str5 are 20 wide, str6 to str10 are 50.
    for (int i = 1; i <= 10; ++i)
      l.columns.append(textColumn(QString("str%1").arg(i), i <= 5 ? 20 : 50));
    return l;
  }();
  return layout;
}

const LogTableLayout& BatchLogLayout() {
  static const LogTableLayout layout{
      "BATCH_LOG",
      {textColumn("BATCH", 255), Date("xDATE"), textColumn("xTIME", 12), textColumn("Remarks")},
      365};
  return layout;
}

const LogTableLayout& UserLogLayout() {
  static const LogTableLayout layout{"USER_LOG",
                                     {textColumn("NAME", 50),
                                      textColumn("ID", 25),
                                      {"Security", ColumnType::Integer, 0, {}},
                                      textColumn("EMail", 50),
                                      {"SendMail", ColumnType::YesNo, 0, {}},
                                      Date("xDATE"),
                                      textColumn("xTIME", 12),
                                      Date("stDATE")},
                                     365};
  return layout;
}

const LogTableLayout& AbandonDropLayout() {
  static const LogTableLayout layout{
      "ABANDON_DROP",
      {textColumn("PART_NAME", 255), textColumn("FINISH", 50), Long("QTY"), Date("xDATE"),
       textColumn("xSHIFT", 12), textColumn("CUTTER", 100), textColumn("Remarks", 50)},
      180};
  return layout;
}

QString Create_MAN_LOG_TABLE(Station& st, const QString& tableName) {
  return Create_Dated_Options_Table(st, ManLogLayout(), tableName, true);
}
QString Create_FULL_MAN_LOG_TABLE(Station& st, const QString& tableName) {
  return Create_Dated_Options_Table(st, FullManLogLayout(), tableName, true);
}
QString Create_ABANDON_DROP_TABLE(Station& st) {
  return Create_Dated_Options_Table(st, AbandonDropLayout(), AbandonDropLayout().name, true);
}
// Without the layout test, a table of another column count keeps its rows and old columns and is
// only purged.
QString Create_USER_TABLE(Station& st, const QString& New_Name) {
  return Create_Dated_Options_Table(st, UserLogLayout(), New_Name, false);
}
QString Create_BATCH_TABLE(Station& st, const QString& New_Name) {
  return Create_Dated_Options_Table(st, BatchLogLayout(), New_Name, false);
}
QString Create_Performance_TABLE(Station& st, const QString& New_Name) {
  return Create_Dated_Options_Table(st, PerformanceLogLayout(), New_Name, false);
}
