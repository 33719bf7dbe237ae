/*
 * Builds the table and column definitions of the station's databases as plain data; nothing here
 * opens a database or runs SQL. InstallationDatabases gathers the other builders' results into one
 * list, file by file. Lists that never change are kept in function-local statics and handed out by
 * reference, while those that carry a date are built anew from the caller's day. Column order
 * matters throughout, because starting rows are matched to columns by position.
 */
#include "shell/schema_tables.h"

#include "shell/log_tables.h"

namespace {

// Takes name and columns from the log table's own layout, so the definition here cannot drift from
// it. The table starts without rows.
TableDef FromLayout(const LogTableLayout& layout) {
  return {layout.name, layout.columns, {}};
}

// A cut-list table of cutlist.mdb.
QList<ColumnDef> CutlistColumns() {
  // QTY defaults to 1 and QTY_CUT to 0, so a row that sets neither counts as one piece still to
  // cut. ORDER, REMARKS and BATCH come from the shared column functions, which keeps a new table
  // in step with an upgraded one.
  return {textColumn("NAME", 50, "PART"),
          textColumn("FINISH", 25, "WHITE"),
          typedColumn("QTY", ColumnType::Integer, 1),
          typedColumn("LENGTH", ColumnType::Single, 0),
          textColumn("BIN_INFO", 255, "NONE"),
          CutlistOrderColumn(),
          typedColumn("MACHINE", ColumnType::Integer, 1),
          CutlistRemarksColumn(ColumnType::Text),
          typedColumn("PATTERN", ColumnType::Integer, 1),
          typedColumn("PATTERN_LENGTH", ColumnType::Single, 0),
          typedColumn("QTY_CUT", ColumnType::Integer, 0),
          CutlistBatchColumn(255),
          typedColumn("Sort_Order", ColumnType::Long, 0)};
}

// The production counters: one row each, all zero.
TableDef CounterTable(const QString& name, const QDate& today) {
  QList<ColumnDef> columns{typedColumn("DATE", ColumnType::DateTime)};
  // The order of these names fixes the table's column order after DATE.
  for (const char* c : {"PIECES", "CUTS", "PATTERNS", "FLIPS", "NO_STICKS", "YIELD"})
    columns.append(typedColumn(c, ColumnType::Double, 0));
  // One value per column: midnight of the given day for DATE, then six zeros for the six counters
  // named in the loop. A counter added there needs another zero here.
  return {name, columns, {{toDbDateTime(today, QTime(0, 0)), 0, 0, 0, 0, 0, 0}}};
}

TableDef PatternListTable() {
  QList<ColumnDef> columns{typedColumn("PATTERN_NO", ColumnType::Integer),
                           textColumn("pattern_name", 50),
                           textColumn("PART_NAME", 50),
                           textColumn("Part_Desc", 255),
                           typedColumn("Repeat", ColumnType::Integer, 1),
                           typedColumn("Weight", ColumnType::Single),
                           typedColumn("Stock_length", ColumnType::Single)};
  // Names run from L1 to L25, without a zero in front. All the L columns come before the first Q
  // column, so L3 and Q3 lie 25 columns apart.
  for (int i = 1; i <= 25; ++i)
    columns.append(typedColumn(QString("L%1").arg(i), ColumnType::Single, 0));
  for (int i = 1; i <= 25; ++i)
    columns.append(typedColumn(QString("Q%1").arg(i), ColumnType::Integer, 0));
  // These go in after the loops to stay at the table's end, as columns 58 to 60: 7 fixed ones, 25
  // L and 25 Q come first.
  columns.append(
      {textColumn("Process_Number", 50), textColumn("Order", 50), textColumn("Item", 50)});
  return {"PATTERN_LIST", columns, {}};
}

TableDef ExtrusionTable() {
  // Works on a copy, so the append leaves the shared static list as it was. A new table thus gets
  // the 11 base columns followed by the 9 upgrade columns, in the order an upgraded table has
  // them.
  QList<ColumnDef> columns = ExtrusionBaseColumns();
  columns.append(ExtrusionUpgradeColumns());
  return {"EXTRUSION", columns, {}};
}

}  // namespace

const QList<ColumnDef>& ExtrusionBaseColumns() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const QList<ColumnDef> columns{textColumn("PART_NAME", 50),
                                        typedColumn("STOCK_SIZE", ColumnType::Single, 0),
                                        typedColumn("QUANTITY", ColumnType::Integer, 0),
                                        typedColumn("SAW_kerf", ColumnType::Single, 0),
                                        typedColumn("OFFSET", ColumnType::Single, 0),
                                        typedColumn("TOLERANCE", ColumnType::Single, 0),
                                        typedColumn("TRIM", ColumnType::Single, 0),
                                        typedColumn("MAX_MULTIPLES", ColumnType::Integer, 0),
                                        textColumn("REMARKS", 255),
                                        typedColumn("GROUP", ColumnType::Integer, 1),
                                        typedColumn("Stock_Weight", ColumnType::Integer, 0)};
  return columns;
}

QList<ColumnDef> ReportTableColumns(const QDate& today) {
  // Not a static list: that would keep the date of the first call as the xDATE default for the
  // rest of the run. BATCH is an integer here, unlike the text BATCH of a cut list; the records
  // use it to tell a cut piece (0) from a loaded stock (1). ORDER and DROP are SQL keywords and
  // must be quoted in queries.
  return {textColumn("JOB_NAME", 50, "JOB"),
          textColumn("NAME", 50, "PART"),
          textColumn("FINISH", 25, "WHITE"),
          typedColumn("QTY", ColumnType::Integer, 1),
          typedColumn("LENGTH", ColumnType::Single, 0),
          textColumn("BIN_INFO", 250, "NONE"),
          textColumn("Yield", 10),
          textColumn("DROP", 10),
          textColumn("ORDER", 250, "NONE"),
          typedColumn("PATTERN", ColumnType::Integer, 1),
          textColumn("REMARKS", 250, "_"),
          typedColumn("PATTERN_LENGTH", ColumnType::Single, 0),
          typedColumn("BATCH", ColumnType::Integer, 0),
          typedColumn("xDATE", ColumnType::DateTime, toDbDateTime(today, QTime(0, 0))),
          typedColumn("xTIME", ColumnType::DateTime),
          textColumn("USER_ID", 25),
          textColumn("USER_NAME", 50),
          textColumn("Machine_No", 25),
          textColumn("strTEMP", 50)};
}

const QList<ColumnDef>& ExtrusionUpgradeColumns() {
  static const QList<ColumnDef> columns{
      typedColumn("OPTIMIZE", ColumnType::YesNo),
      textColumn("strTEMP", 50),
      typedColumn("MIN_OPT_LENGTH", ColumnType::Single, 30),
      typedColumn("MAX_OPT_LENGTH", ColumnType::Single, 50),
      textColumn("COMMON_SIZE_LIST", 250),
      typedColumn("CUT_DROP", ColumnType::YesNo, toDbYesNo(false)),
      textColumn("INFO", 50),
      textColumn("DROP_ADJUST"),
      textColumn("SWAP_NAME")};
  return columns;
}

const TableDef& DecelTable() {
  // The row's seven values follow the columns: USE_Decel off, Decel_Dist 3, Use_DECEL_DIST 80,
  // DECEL_RATE 100, and null for the three text columns. Use_DECEL_DIST holds a number, not a
  // yes/no flag.
  static const TableDef table{
      "DECEL",
      {typedColumn("USE_Decel", ColumnType::YesNo), typedColumn("Decel_Dist", ColumnType::Single),
       typedColumn("Use_DECEL_DIST", ColumnType::Single),
       typedColumn("DECEL_RATE", ColumnType::Single), textColumn("strTMP1", 255),
       textColumn("strTMP2", 255), textColumn("strTMP3", 255)},
      {{toDbYesNo(false), 3, 80, 100, QVariant(), QVariant(), QVariant()}}};
  return table;
}

const TableDef& ReasonCodesTable() {
  static const TableDef table{
      "REASON_CODES",
      {typedColumn("ID", ColumnType::Long), textColumn("REASON", 255),
       textColumn("STATION_LIST", 255), typedColumn("bolTEMP1", ColumnType::YesNo),
       textColumn("strTEMP1", 255)},
      {}};
  return table;
}

const QList<ColumnDef>& OptionsNetworkColumns() {
  static const QList<ColumnDef> columns{textColumn("STATUS", 100), textColumn("SYSTEM_INFO", 255)};
  return columns;
}

ColumnDef CutlistBatchColumn(int batchSize) {
  // The default is the text "0", since the column is text whatever its size.
  return textColumn("BATCH", batchSize, "0");
}
ColumnDef CutlistOrderColumn() {
  return textColumn("ORDER", 255, "NONE");
}
ColumnDef CutlistRemarksColumn(ColumnType type) {
  // Only a Text column gets a size, 255; other types pass 0. The default is a single backslash,
  // escaped in the source.
  return {"REMARKS", type, type == ColumnType::Text ? 255 : 0, "\\"};
}

QList<DatabaseDef> InstallationDatabases(const QDate& today) {
  const TableDef cutter{
      "CUTTER", {typedColumn("CUTTERID", ColumnType::Long), textColumn("Password", 50)}, {}};
  const TableDef labelNames{"label_names", {textColumn("Name", 50)}, {}};
  const TableDef labelParams{
      "labelparams",
      {textColumn("Name", 50), textColumn("formlength", 10), textColumn("formwidth", 10),
       textColumn("SPEED", 10), textColumn("density", 10), textColumn("Direction", 10)},
      {}};
  QList<ColumnDef> eltron{textColumn("name", 50), textColumn("TYPE", 10)};
  // Adds p1 to p8 between TYPE and Data, which makes 11 columns in all.
  for (int i = 1; i <= 8; ++i) eltron.append(textColumn(QString("p%1").arg(i), 50));
  eltron.append(textColumn("Data", 255));
  const TableDef drill{
      "DRILL",
      {typedColumn("FabNumber", ColumnType::Integer), textColumn("HolePercent", 255),
       textColumn("HoleOffset0", 255), textColumn("HoleOffset1", 255), textColumn("PartName", 50),
       textColumn("PartNumber", 50)},
      {}};
  const TableDef cost{
      "COST",
      {textColumn("NAME", 50), textColumn("FINISH", 25),
       typedColumn("COST_PER_FT", ColumnType::Single), typedColumn("WT_PER_FT", ColumnType::Single),
       typedColumn("COST_PER_LB", ColumnType::Single), textColumn("HISTORICAL_YIELD", 10),
       typedColumn("USABLE_DROP", ColumnType::Single)},
      {}};

  // Entries that leave out the last member keep createFile at true; only OPTIONS.MDB sets it to
  // false, as its own creator makes the file. An empty third member means no template copy.
  // dropbins.mdb lists no tables, so only the file itself is asked for. Starting rows come with
  // DECEL, CURRENT and TOTAL alone.
  return {
      {"OPTIONS.MDB",
       {DecelTable(),
        ReasonCodesTable(),
        cutter,
        labelNames,
        labelParams,
        {"Eltron2642_DATA", eltron, {}},
        FromLayout(UserLogLayout()),
        FromLayout(BatchLogLayout()),
        FromLayout(PerformanceLogLayout())},
       "OPTIONS.mak",
       false},
      {"VRO_REPORT.MDB", {{"OPTIMIZATION", ReportTableColumns(today), {}}, cost}, "VRO_REPORT.mak"},
      {"VRORPT.MDB", {CounterTable("CURRENT", today), CounterTable("TOTAL", today)}, "VRORPT.mak"},
      {"MATERIAL.MDB", {ExtrusionTable()}, {}},
      {"cutlist.mdb", {{"FINAL_LIST", CutlistColumns(), {}}}, {}},
      {"pattern.mdb", {PatternListTable()}, {}},
      {"Fabrication.mdb", {drill}, {}},
      {"dropbins.mdb", {}, {}},
  };
}
