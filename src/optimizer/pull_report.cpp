#include "optimizer/pull_report.h"

#include <QDateTime>
#include <cmath>

#include "cutlists/cutlist_store.h"
#include "optimizer/drop_stock.h"
#include "optimizer/exchange_files.h"
#include "optimizer/material.h"
#include "optimizer/optimize_run.h"
#include "optimizer/part_selection.h"
#include "optimizer/plan_tables.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "records/report_layouts.h"
#include "records/report_viewer.h"
#include "records/summary_tables.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const QString kReportDatabase = QStringLiteral("VRO_REPORT.MDB");
// The open rows by batch, part and finish (both descending) and length, as the groups
// are formed; equal rows keep their stored order.
const QString kPullOrder = QStringLiteral("BATCH ASC, NAME DESC, FINISH DESC, LENGTH ASC, rowid");
// The longest text the DROPS column of SUMMARY holds.
constexpr int kDropsWidth = 10;
// How often lenfit.yld is read for a mean above 0 before the group is taken as yielding 0.
constexpr int kYieldReads = 10;

QString mark() {
  return QString(cp1252Char(250));
}

// The stock text without its count field.
QString entriesOf(const QString& stockText) {
  const qsizetype at = stockText.indexOf('\\');
  return at < 0 ? QString() : stockText.mid(at + 1);
}

QString yieldText(double fraction) {
  return Format(fraction, QStringLiteral("##.0%"));
}

// The mean yield of the group just optimized. The optimizer has finished when its run
// returns, so the file is read a few times only: a group whose yields stay at 0 (or are
// missing) counts as yielding 0 and the report goes on.
double waitForYield(Station& st, const PullGroup& g) {
  for (int i = 0; i < kYieldReads; ++i) {
    if (const auto lines = Read_Exchange_Lines(st.files.path(QStringLiteral("lenfit.yld"))))
      if (const auto mean = Mean_Pattern_Yield(*lines); mean && *mean > 0) return *mean;
    Delay(st.clock(), 0.2);
  }
  Write_Error_Log(st, "PRINT_PULL_REPORT - no yield for " + g.name + " " + g.finish);
  return 0;
}

// FINAL_LIST0 emptied before the groups are read.
void emptyRailPlan(Station& st) {
  Database db;
  const QString table = Plan_Table_Name(0);
  if (!openCutlistDatabase(st, db) || !db.tableExists(table)) return;
  if (!db.exec("DELETE FROM " + quoteIdentifier(table)))
    Write_Error_Log(st, "PRINT_PULL_REPORT - " + table + " - " + db.lastError().description);
}

// Rail 0 takes the group's own material, so that its mill stock and the stock size of its
// row are the group's and not those of whatever part the rail held before.
void loadGroupMaterial(Station& st, const PullGroup& g) {
  Parameters& p = st.shell.params;
  st.optimizer.MATERIAL_AXIS = 0;
  LOAD_PART_MATERIAL(st, g.name);
  if (p.CUR_PART_NAME[0].isEmpty()) p.CUR_PART_NAME[0] = g.name;
}

// The rows of one group. `withDrops`: the other racks' drops are stock too (the list
// manager's report).
QList<PullSummaryRow> pullGroup(Station& st, const PullGroup& g, bool withDrops) {
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  if (!withDrops) {
    o.MATERIAL_AXIS = 0;
    LOAD_OPT_FIELDS(st, g.finish);
  }
  loadGroupMaterial(st, g);
  st.cutlists.CUR_FINISH = g.finish;

  // Rail 0's piece lists are done with; the work table and the distinct lengths are then
  // the group's, which the optimizer cuts and its plan names.
  Determine_Uniques(st, 0);
  const std::vector<UniqueRecord> uniques = WRITE_PIECE_TABLE(st, g.pieces);
  o.UNIQUE_LENGTH.assign(1, 0);
  o.UNIQUE_QTY.assign(1, 0);
  o.TOTAL_PIECES = 0;
  for (size_t i = 1; i < uniques.size(); ++i) {
    o.UNIQUE_LENGTH.push_back(uniques[i].length);
    o.UNIQUE_QTY.push_back(uniques[i].quantity);
    o.TOTAL_PIECES += uniques[i].quantity;
  }

  int rail = 0;
  // The optimizer plans on usable lengths; the operator pulls the sticks the racks hold.
  std::vector<StockStick> rackSticks;
  QString racks =
      Get_Available_Drops(st, g.name, g.finish, rail, dropmode::StockRacks, &rackSticks);
  if (racks.isEmpty()) racks = QStringLiteral("0\\");
  QString drops;
  if (withDrops) {
    rail = 0;
    drops = Get_Drops_For(st, g.name, g.finish, rail, &rackSticks);
    if (Stock_Text_Count(drops) <= 0) drops.clear();
  }
  QString stock = drops.isEmpty() ? racks : Merge_Stock_Texts(drops, racks);
  if (Stock_Text_Count(stock) <= 0) stock = Mill_Stock_Text(st);
  const bool stockWritten =
      Write_Stock_File(st, Pull_Stock_File(st, stock, uniques), QStringLiteral("PULL_REPORT"));

  Delay(st.clock(), 0.1);
  Show_Optimizer_Progress(st, Pull_Progress_Caption(g));
  Advance_Optimizer_Progress(st, 5);
  Delay(st.clock(), 0.2);
  // A failed run was told to the operator; its group gets no loads and no yield.
  const bool optimized = stockWritten && OPTIMIZE_RUN(st, 0, 0) != 0;

  const QStringList cut =
      optimized
          ? Read_Exchange_Lines(st.files.path(QStringLiteral("lenfit.cut"))).value_or(QStringList())
          : QStringList();
  const QVariant loads = cut.isEmpty() ? QVariant() : QVariant(cut[0].trimmed());
  const QString yield = yieldText(optimized ? waitForYield(st, g) : 0);
  const QString millSize = SingleText(float(p.MAT_STOCK_SIZE[0] * p.UNIT_FACTOR));

  QList<PullSummaryRow> rows;
  if (!withDrops) {
    rows.append({g.name, g.finish, loads, g.batch, yield, yield, millSize});
    // Without this group's plan nothing is read: the file on disk is another group's result,
    // or this group's answer, cut short or refused.
    if (optimized) READ_OPTIMIZED_FILE(st, 0, false);
  } else if (drops.isEmpty()) {
    rows.append({g.name, g.finish, loads, QStringLiteral("STOCK ONLY"), yield, yield, millSize});
  } else if (cut.isEmpty()) {
    // No plan, so no sticks to pull are known: the row has no loads and no stock size, as a
    // stock-only group's has no loads, and does not read as 0 sticks of length 0.
    rows.append(
        {g.name, g.finish, QVariant(), QStringLiteral("DROPS USED"), yield, QString(), QString()});
  } else {
    QString runs;
    for (const QString& line : cut) runs += line + mark();
    int count = 0;
    SUM_STOCK_RUNS(runs, count);
    const QStringList entries = runs.split(mark());
    for (int i = 0; i < count; ++i) {
      const QString sum = EXTRACT(entries.value(i), 1, QStringLiteral("\\"));
      rows.append(
          {g.name, g.finish, sum, QStringLiteral("DROPS USED"), yield, sum,
           Pull_Stick_Length(st, EXTRACT(entries.value(i), 2, QStringLiteral("\\")), rackSticks)});
    }
  }
  Close_Optimizer_Progress(st);
  return rows;
}

// The plan of the last group, by pattern ("CUTLIST BY LINE").
void showPlanReport(Station& st) {
  ReportPtr r = rptStock_Usage2(st);
  r->databasePath = cutlistDatabasePath(st);
  r->recordSource = "SELECT * FROM " + quoteIdentifier(Plan_Table_Name(0));
  r->groupHeader(0).groupBy = QStringLiteral("PATTERN");
  r->at(QStringLiteral("txtMachine")).dataField = QStringLiteral("PATTERN");
  // The plan rows carry no drop length, so its unit stays off too.
  r->at(QStringLiteral("lblUnit")).visible = false;
  const QDate today = st.clock().now().date();
  r->at(QStringLiteral("txtStartDate")).value = today;
  r->at(QStringLiteral("txtEndDate")).value = today;
  auto layoutFormat = r->onFormat;
  r->onFormat = [layoutFormat](report::Report& rep, report::Section& s) {
    if (layoutFormat) layoutFormat(rep, s);
    if (s.name == QStringLiteral("ghMachine"))
      rep.at(QStringLiteral("txtMachine")).value =
          "Pattern - " + rep.value(QStringLiteral("PATTERN")).toString();
  };
  Show_Report(st, std::move(r), true);
}

void runPullReport(Station& st, const QString& TblName, bool withDrops) {
  const ExchangeFilesGuard guard(st);
  if (!guard) return;
  const auto rows = Pull_Report_Rows(st, TblName);
  if (!rows) Write_Error_Log(st, "PRINT_PULL_REPORT - the list " + TblName + " cannot be read");
  emptyRailPlan(st);

  QList<PullSummaryRow> summary;
  for (const PullGroup& g : Pull_Groups(rows.value_or(std::vector<CUTLIST_RECORD>{})))
    summary += pullGroup(st, g, withDrops);
  Write_Pull_Summary(st, summary);

  Show_Report(st, rptSUMMARY(st), true);
  if (!withDrops) showPlanReport(st);
  if (!withDrops && st.optimizer.partSelectionScreen) {
    st.optimizer.partSelectionScreen->raise();
    st.optimizer.partSelectionScreen->activateWindow();
  }
}

}  // namespace

std::optional<std::vector<CUTLIST_RECORD>> Pull_Report_Rows(Station& st, const QString& TblName) {
  Database db;
  if (TblName.isEmpty() || !openCutlistDatabase(st, db) || !db.tableExists(TblName))
    return std::nullopt;
  std::vector<CUTLIST_RECORD> open;
  for (CUTLIST_RECORD& r : readCutlistRows(db, TblName, kPullOrder))
    if (r.QTY != r.QTY_CUT) open.push_back(std::move(r));
  return open;
}

std::vector<PullGroup> Pull_Groups(const std::vector<CUTLIST_RECORD>& rows) {
  // Texts compare as the list's query orders them, without regard to case: rows of one part
  // written p1 and P1 come interleaved by length, and each run of one spelling was a group.
  const auto other = [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) != 0;
  };
  std::vector<PullGroup> groups;
  for (const CUTLIST_RECORD& r : rows) {
    if (groups.empty() || other(groups.back().name, r.NAME) ||
        other(groups.back().finish, r.FINISH) || other(groups.back().batch, r.BATCH))
      groups.push_back({r.NAME, r.FINISH, r.BATCH, {}});
    // A row cut beyond its quantity has nothing left to pull.
    const qint32 open = qint32(r.QTY) - qint32(r.QTY_CUT);
    if (open > 0) groups.back().pieces.push_back({r.NAME, r.FINISH, open, r.LENGTH});
  }
  return groups;
}

QString Pull_Stick_Length(Station& st, const QString& runLength,
                          const std::vector<StockStick>& sticks) {
  const double usable = Val(runLength);
  // The stick of the slot the entry came from: its usable length is less the machine's
  // allowance and the trim (on a pusher line a 144 in. stick was listed as 133.375).
  for (const StockStick& s : sticks)
    if (std::fabs(s.usable - usable) < 0.0005) return SingleText(float(s.length));
  // No rack entry: the optimizer's length (inches) in the display unit, as the mill stock's.
  const Parameters& p = st.shell.params;
  return p.METRIC != 0 ? SingleText(float(usable * p.unitFactor())) : runLength;
}

int Stock_Text_Count(const QString& stockText) {
  return int(Val(EXTRACT(stockText, 1, QStringLiteral("\\"))));
}

QString Mill_Stock_Text(Station& st) {
  const Parameters& p = st.shell.params;
  return PrintForm(1) + '\\' + Format(p.MAT_STOCK_SIZE[0] - p.MAT_TRIM[0], "##.###") + '\\' +
         PrintForm(p.MAT_QUANTITY[0]) + '\\' + PrintForm(p.MAT_STOCK_WEIGHT[0]) + '\\' +
         Format(p.MAT_SAW_KERF[0] + p.MAT_OFFSET[0], "##.###") + '\\';
}

QString Merge_Stock_Texts(const QString& drops, const QString& racks) {
  const int count = qMax(0, Stock_Text_Count(drops)) + qMax(0, Stock_Text_Count(racks));
  QString out = PrintForm(count) + '\\' + entriesOf(drops);
  if (Stock_Text_Count(racks) > 0) out += entriesOf(racks);
  return out;
}

QString Pull_Stock_File(Station& st, const QString& stockText,
                        const std::vector<UniqueRecord>& uniques) {
  const Parameters& p = st.shell.params;
  const float uf = p.unitFactor();
  const int n = uniques.empty() ? 0 : int(uniques.size()) - 1;
  QString text = QStringLiteral("1\\") + stockText + PrintForm(n) + '\\';
  for (int i = 1; i <= n; ++i) {
    const float length = p.METRIC != 0 ? uniques[i].length / uf : uniques[i].length;
    text += PrintForm(uniques[i].quantity) + '\\' + PrintForm(length) + '\\';
  }
  return text;
}

QString Pull_Progress_Caption(const PullGroup& group) {
  QString caption = "OPTIMIZING - " + group.name + " -" + group.finish;
  if (group.batch != QStringLiteral("0")) caption += " - Batch " + group.batch;
  return caption;
}

std::optional<double> Mean_Pattern_Yield(const QStringList& lines) {
  double sum = 0;
  int n = 0;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    sum += Val(Exchange_Fields(line).value(0));
    ++n;
  }
  if (n == 0) return std::nullopt;
  return sum / n;
}

void SUM_STOCK_RUNS(QString& text, int& count) {
  const QStringList lines = text.split(mark());
  const int patterns = Exchange_Count(lines.value(0), lines.size() - 1);
  QString out;
  count = 0;
  qint64 sum = 0;
  double length = 0;
  const auto close = [&] {
    out += QString::number(sum) + '\\' + PlainForm(length) + '\\' + mark();
    ++count;
  };
  for (int i = 1; i <= patterns; ++i) {
    const QStringList f = Exchange_Fields(lines[i]);
    const qint64 repeat = qint64(Val(f.value(0)));
    const double stock = Val(f.value(1));
    // A pattern on another stock length than the one before starts a run of its own.
    if (i > 1 && stock != length) {
      close();
      sum = 0;
    }
    sum += repeat;
    length = stock;
  }
  close();
  text = out;
}

bool Write_Pull_Summary(Station& st, const QList<PullSummaryRow>& rows) {
  Database db;
  if (!openStationDatabase(db, st, kReportDatabase)) {
    Write_Error_Log(st, "PRINT_PULL_REPORT - " + db.lastError().description);
    return false;
  }
  const QDateTime now = st.clock().now();
  const QString time = now.time().toString(QStringLiteral("h:mm:ss AP"));
  const QString insert = "INSERT INTO " + quoteIdentifier(kSummaryTable) +
                         " (NAME, FINISH, LOADS, Yield, DROPS, STICKS, TOTAL_DROP_USED, xDATE,"
                         " xTIME, strTEMP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  bool ok = db.transaction();
  // The table is made anew, so that it has the columns the report reads.
  if (ok && db.tableExists(kSummaryTable)) ok = db.dropTable(kSummaryTable);
  ok = ok && db.createTable(kSummaryTable, SummaryColumns());
  for (const PullSummaryRow& r : rows) {
    if (!ok) break;
    const QVariant drops = r.drops.size() > kDropsWidth ? QVariant() : QVariant(r.drops);
    ok = db.exec(insert, {r.name, r.finish, r.loads, r.yield, drops, r.sticks, 99999,
                          toDbDateTime(now), time, r.strTemp});
  }
  if (ok && db.commit()) return true;
  Write_Error_Log(st, "PRINT_PULL_REPORT - SUMMARY - " + db.lastError().description);
  db.rollback();
  return false;
}

void PRINT_PULL_REPORT(Station& st, const QString& TblName) {
  runPullReport(st, TblName, false);
}

void PRINT_PULL_REPORT2(Station& st, const QString& TblName) {
  runPullReport(st, TblName, true);
}
