#include "shell/schema_tables.h"

#include "shell/log_tables.h"

namespace {

ColumnDef Text(const QString& name, int size = 0, const QVariant& def = {}) {
  return {name, ColumnType::Text, size, def};
}
ColumnDef Col(const QString& name, ColumnType type, const QVariant& def = {}) {
  return {name, type, 0, def};
}

TableDef FromLayout(const LogTableLayout& layout) {
  return {layout.name, layout.columns, {}};
}

// A cut-list table of cutlist.mdb.
QList<ColumnDef> CutlistColumns() {
  return {Text("NAME", 50, "PART"),
          Text("FINISH", 25, "WHITE"),
          Col("QTY", ColumnType::Integer, 1),
          Col("LENGTH", ColumnType::Single, 0),
          Text("BIN_INFO", 255, "NONE"),
          CutlistOrderColumn(),
          Col("MACHINE", ColumnType::Integer, 1),
          CutlistRemarksColumn(ColumnType::Text),
          Col("PATTERN", ColumnType::Integer, 1),
          Col("PATTERN_LENGTH", ColumnType::Single, 0),
          Col("QTY_CUT", ColumnType::Integer, 0),
          CutlistBatchColumn(255),
          Col("Sort_Order", ColumnType::Long, 0)};
}

// The production counters: one row each, all zero.
TableDef CounterTable(const QString& name, const QDate& today) {
  QList<ColumnDef> columns{Col("DATE", ColumnType::DateTime)};
  for (const char* c : {"PIECES", "CUTS", "PATTERNS", "FLIPS", "NO_STICKS", "YIELD"})
    columns.append(Col(c, ColumnType::Double, 0));
  return {name, columns, {{toDbDateTime(QDateTime(today, QTime(0, 0))), 0, 0, 0, 0, 0, 0}}};
}

TableDef PatternListTable() {
  QList<ColumnDef> columns{Col("PATTERN_NO", ColumnType::Integer),
                           Text("pattern_name", 50),
                           Text("PART_NAME", 50),
                           Text("Part_Desc", 255),
                           Col("Repeat", ColumnType::Integer, 1),
                           Col("Weight", ColumnType::Single),
                           Col("Stock_length", ColumnType::Single)};
  for (int i = 1; i <= 25; ++i) columns.append(Col(QString("L%1").arg(i), ColumnType::Single, 0));
  for (int i = 1; i <= 25; ++i) columns.append(Col(QString("Q%1").arg(i), ColumnType::Integer, 0));
  columns.append({Text("Process_Number", 50), Text("Order", 50), Text("Item", 50)});
  return {"PATTERN_LIST", columns, {}};
}

TableDef ExtrusionTable() {
  QList<ColumnDef> columns = ExtrusionBaseColumns();
  columns.append(ExtrusionUpgradeColumns());
  return {"EXTRUSION", columns, {}};
}

}  // namespace

const QList<ColumnDef>& ExtrusionBaseColumns() {
  static const QList<ColumnDef> columns{Text("PART_NAME", 50),
                                        Col("STOCK_SIZE", ColumnType::Single, 0),
                                        Col("QUANTITY", ColumnType::Integer, 0),
                                        Col("SAW_kerf", ColumnType::Single, 0),
                                        Col("OFFSET", ColumnType::Single, 0),
                                        Col("TOLERANCE", ColumnType::Single, 0),
                                        Col("TRIM", ColumnType::Single, 0),
                                        Col("MAX_MULTIPLES", ColumnType::Integer, 0),
                                        Text("REMARKS", 255),
                                        Col("GROUP", ColumnType::Integer, 1),
                                        Col("Stock_Weight", ColumnType::Integer, 0)};
  return columns;
}

QList<ColumnDef> ReportTableColumns(const QDate& today) {
  return {Text("JOB_NAME", 50, "JOB"),
          Text("NAME", 50, "PART"),
          Text("FINISH", 25, "WHITE"),
          Col("QTY", ColumnType::Integer, 1),
          Col("LENGTH", ColumnType::Single, 0),
          Text("BIN_INFO", 250, "NONE"),
          Text("Yield", 10),
          Text("DROP", 10),
          Text("ORDER", 250, "NONE"),
          Col("PATTERN", ColumnType::Integer, 1),
          Text("REMARKS", 250, "_"),
          Col("PATTERN_LENGTH", ColumnType::Single, 0),
          Col("BATCH", ColumnType::Integer, 0),
          Col("xDATE", ColumnType::DateTime, toDbDateTime(QDateTime(today, QTime(0, 0)))),
          Col("xTIME", ColumnType::DateTime),
          Text("USER_ID", 25),
          Text("USER_NAME", 50),
          Text("Machine_No", 25),
          Text("strTEMP", 50)};
}

const QList<ColumnDef>& ExtrusionUpgradeColumns() {
  static const QList<ColumnDef> columns{Col("OPTIMIZE", ColumnType::YesNo),
                                        Text("strTEMP", 50),
                                        Col("MIN_OPT_LENGTH", ColumnType::Single, 30),
                                        Col("MAX_OPT_LENGTH", ColumnType::Single, 50),
                                        Text("COMMON_SIZE_LIST", 250),
                                        Col("CUT_DROP", ColumnType::YesNo, toDbYesNo(false)),
                                        Text("INFO", 50),
                                        Text("DROP_ADJUST"),
                                        Text("SWAP_NAME")};
  return columns;
}

const TableDef& DecelTable() {
  static const TableDef table{
      "DECEL",
      {Col("USE_Decel", ColumnType::YesNo), Col("Decel_Dist", ColumnType::Single),
       Col("Use_DECEL_DIST", ColumnType::Single), Col("DECEL_RATE", ColumnType::Single),
       Text("strTMP1", 255), Text("strTMP2", 255), Text("strTMP3", 255)},
      {{toDbYesNo(false), 3, 80, 100, QVariant(), QVariant(), QVariant()}}};
  return table;
}

const TableDef& ReasonCodesTable() {
  static const TableDef table{
      "REASON_CODES",
      {Col("ID", ColumnType::Long), Text("REASON", 255), Text("STATION_LIST", 255),
       Col("bolTEMP1", ColumnType::YesNo), Text("strTEMP1", 255)},
      {}};
  return table;
}

const QList<ColumnDef>& OptionsNetworkColumns() {
  static const QList<ColumnDef> columns{Text("STATUS", 100), Text("SYSTEM_INFO", 255)};
  return columns;
}

ColumnDef CutlistBatchColumn(int batchSize) {
  return Text("BATCH", batchSize, "0");
}
ColumnDef CutlistOrderColumn() {
  return Text("ORDER", 255, "NONE");
}
ColumnDef CutlistRemarksColumn(ColumnType type) {
  return {"REMARKS", type, type == ColumnType::Text ? 255 : 0, "\\"};
}

QList<DatabaseDef> InstallationDatabases(const QDate& today) {
  const TableDef cutter{"CUTTER", {Col("CUTTERID", ColumnType::Long), Text("Password", 50)}, {}};
  const TableDef labelNames{"label_names", {Text("Name", 50)}, {}};
  const TableDef labelParams{"labelparams",
                             {Text("Name", 50), Text("formlength", 10), Text("formwidth", 10),
                              Text("SPEED", 10), Text("density", 10), Text("Direction", 10)},
                             {}};
  QList<ColumnDef> eltron{Text("name", 50), Text("TYPE", 10)};
  for (int i = 1; i <= 8; ++i) eltron.append(Text(QString("p%1").arg(i), 50));
  eltron.append(Text("Data", 255));
  const TableDef drill{
      "DRILL",
      {Col("FabNumber", ColumnType::Integer), Text("HolePercent", 255), Text("HoleOffset0", 255),
       Text("HoleOffset1", 255), Text("PartName", 50), Text("PartNumber", 50)},
      {}};
  const TableDef cost{"COST",
                      {Text("NAME", 50), Text("FINISH", 25), Col("COST_PER_FT", ColumnType::Single),
                       Col("WT_PER_FT", ColumnType::Single), Col("COST_PER_LB", ColumnType::Single),
                       Text("HISTORICAL_YIELD", 10), Col("USABLE_DROP", ColumnType::Single)},
                      {}};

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
