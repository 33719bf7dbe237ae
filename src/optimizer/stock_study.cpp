/*
 * Finds the stock length that cuts the current part with the best yield, by running the optimizer
 * once for each candidate length and scoring its patterns. Each trial writes the stock file, runs
 * the optimizer, reads the patterns and yields back and logs a line. A first pass tries single
 * lengths; a second pairs each candidate with the strongest length of the first. The winners of
 * both passes go into one database row and one summary line. A failed trial ends its pass, but
 * what was found until then is still recorded.
 */
#include "optimizer/stock_study.h"

#include <QDateTime>
#include <cmath>
#include <optional>

#include "optimizer/drop_stock.h"
#include "optimizer/exchange_files.h"
#include "optimizer/optimize_command.h"
#include "optimizer/optimize_run.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kStudyTable = QStringLiteral("STOCK_OPT");
const QString kRunsFile = QStringLiteral("YIELD_REPORT.DAT");
const QString kSummaryFile = QStringLiteral("YIELD_REPORT_SUM.DAT");

// The mean yield as the reports write it: "95.125".
QString percent(double fraction) {
  return Format(fraction * 100, "##.###");
}

// Appends one line (CR LF) whole or not at all.
bool appendLine(Station& st, const QString& name, const QString& line) {
  // A failure is only logged. The study ignores the result, so a report file that cannot be
  // written does not stop the runs.
  if (appendFileWhole(st.files.path(name), toCp1252(line) + "\r\n")) return true;
  Write_Error_Log(st, name + ": cannot be written");
  return false;
}

// lenfit.stk of one study run: the stock entries (lengths in inches, trim taken off) and
// rail 0's distinct pieces. False when it could not be written (the operator was told).
bool writeStockFile(Station& st, const QList<float>& stickLengths) {
  const Parameters& p = st.shell.params;
  const OptimizerState& o = st.optimizer;
  // Held to 0..3 before it indexes MAT_OFFSET; trim, quantity, weight and kerf are taken from axis
  // 0.
  const int current = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const float uf = p.unitFactor();
  QString text = PrintForm(p.MAT_MAX_MULTIPLES[0]) + '\\' + PrintForm(stickLengths.size()) + '\\';
  // Every entry has the same quantity, weight and kerf and differs only in its length: 240 with a
  // trim of 2 goes out as 238.
  for (const float length : stickLengths)
    text += Format(length - p.MAT_TRIM[0], "##.###") + '\\' + PrintForm(p.MAT_QUANTITY[0]) + '\\' +
            PrintForm(p.MAT_STOCK_WEIGHT[0]) + '\\' +
            Format(p.MAT_SAW_KERF[0] + p.MAT_OFFSET[current], "##.###") + '\\';
  // Entry 0 of the unique lists is not a piece, so a list of size 6 holds 5 pieces, at 1 to 5.
  const int n = int(o.UNIQUE_LENGTH.size()) - 1;
  text += PrintForm(n) + '\\';
  for (int i = 1; i <= n; ++i) {
    // On a metric station the piece lengths are divided by the unit factor, to match the inches of
    // the stock entries.
    const float length = p.METRIC != 0 ? o.UNIQUE_LENGTH[i] / uf : o.UNIQUE_LENGTH[i];
    text += PrintForm(o.UNIQUE_QTY[i]) + '\\' + PrintForm(length) + '\\';
  }
  return Write_Stock_File(st, text, "STOCK_STUDY");
}

// The patterns of the last run with their yields (lenfit.cut and lenfit.yld).
struct RunResult {
  QList<CutPattern> patterns;
  QList<StudyPattern> scored;
};
std::optional<RunResult> readRun(Station& st) {
  const auto cut = Read_Cut_File(st);
  if (!cut) return std::nullopt;
  Delay(st.clock(), 0.01);
  const QStringList yields =
      Read_Exchange_Lines(st.files.path("lenfit.yld")).value_or(QStringList());
  RunResult r;
  r.patterns = cut->patterns;
  // Line i of the yield file belongs to pattern i. A pattern without a line counts as yield 0,
  // which lowers the run's mean instead of failing the run.
  for (int i = 0; i < r.patterns.size(); ++i)
    r.scored.append(
        {r.patterns[i].repeat, i < yields.size() ? Val(Exchange_Fields(yields[i]).value(0)) : 0});
  return r;
}

// One optimizer run of the study; nothing when it failed (the operator was told).
std::optional<RunResult> run(Station& st, const QString& caption, const QString& part) {
  // The caller must have written the stock file for this trial first; the run takes no lengths as
  // arguments.
  Show_Optimizer_Progress(st, caption);
  Delay(st.clock(), 0.01);
  if (OPTIMIZE_RUN(st, Get_MinDropSize(st, part, 0), 0) == 0) return std::nullopt;
  return readRun(st);
}

// Gives two comma-separated fields, which fill the Date and Time columns of the report lines.
QString stamp(const QDateTime& now) {
  return ShortDateText(now) + "," + LongTimeText(now);
}

}  // namespace

// A remainder longer than the smallest drop is not counted as waste, so the pattern is rated
// 0.9891. At yield 0.90 on a 240 stick the remainder is 24: with a smallest drop of 20 the result
// is 0.9891, with 30 it stays 0.90.
double Study_Adjusted_Yield(double yield, double stickLength, double minDrop) {
  return (1 - yield) * stickLength > minDrop ? 0.9891 : yield;
}

// Weights each pattern by its repeat count. Three sticks at 0.96 and one at 0.80, neither
// adjusted, give 4 sticks, a mean of 3.68 / 4 = 0.92 and a goodYieldSum of 2.88, since only yields
// from 0.95 up enter that sum.
StudyScore Score_Study_Run(const QList<StudyPattern>& patterns, double stickLength,
                           double minDrop) {
  StudyScore s;
  double weighted = 0;
  for (const StudyPattern& p : patterns) {
    const double y = Study_Adjusted_Yield(p.yield, stickLength, minDrop);
    s.sticks += p.repeat;
    weighted += y * p.repeat;
    if (y >= 0.95) s.goodYieldSum += y * p.repeat;
  }
  // A run without sticks scores 0 instead of dividing by zero, and so can never become the best.
  s.meanYield = s.sticks > 0 ? weighted / s.sticks : 0;
  return s;
}

void Ask_Study_Limits(Station& st) {
  CutlistsState& c = st.cutlists;
  // Set before the questions, so the limits count as asked whatever the answers are.
  c.DUAL_LIMITS_ASKED = true;
  // Lengths, so a fraction (190 1/2) is read as its decimal, not as 1901.
  const auto length = [&](const char* prompt, const char* title, const char* proposed) {
    return float(Typed_Length(InputBox(st.dialogs(), prompt, title, proposed)));
  };
  c.DUAL_MIN_LENGTH = length("Enter the MINIMUM Length.", "Minimum Distance", "190");
  // The limits are clamped without a message: a minimum below 100 becomes 100, and a maximum above
  // 300 becomes 300.
  if (c.DUAL_MIN_LENGTH < 100) c.DUAL_MIN_LENGTH = 100;
  c.DUAL_MAX_LENGTH = length("Enter the MAXIMUM Length.", "MAXIMUM Distance", "240");
  if (c.DUAL_MAX_LENGTH > 300) c.DUAL_MAX_LENGTH = 300;
  c.SKIP_DUAL_EXTRUSIONS =
      MsgBox(st.dialogs(), "Do you want to Optimize DUAL Extrusions?", msgbox::YesNo) == msgbox::No;
  if (MsgBox(st.dialogs(), "Do you want to RESET DATABASE?", msgbox::YesNo) != msgbox::Yes) return;
  Database db;
  // A reset deletes the rows and keeps the table. A table that does not exist counts as emptied,
  // since the study creates it when it runs.
  const bool emptied =
      openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB")) &&
      (!db.tableExists(kStudyTable) || db.exec("DELETE FROM " + quoteIdentifier(kStudyTable)));
  if (!emptied) Write_Error_Log(st, kStudyTable + ": " + db.lastError().description);
}

// Makes sure the report table exists and returns its name; an empty result means that it could not
// be opened or made. An existing table is taken as it is, without a check of its columns.
QString CREATE_YIELD_REPORT(Station& st, const QString& New_Name) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB"))) {
    reportUnreadableDatabase(st, stationDatabasePath(st, QStringLiteral("VRO_REPORT.MDB")),
                             db.lastError());
    return {};
  }
  if (db.tableExists(New_Name)) return New_Name;
  using T = ColumnType;
  const QList<ColumnDef> columns{textColumn("NAME", 50),
                                 textColumn("FINISH", 25),
                                 textColumn("LENGTH1_DATA", 250),
                                 textColumn("LENGTH2_DATA", 250),
                                 textColumn("LENGTH3_DATA", 250),
                                 textColumn("Overall_Yield", 10),
                                 typedColumn("TOTAL_LENGTH_USED", T::Single),
                                 typedColumn("TOTAL_STOCK_USED", T::Single),
                                 typedColumn("xDATE", T::DateTime),
                                 textColumn("strTEMP1", 50),
                                 textColumn("strTEMP2", 50)};
  if (!db.createTable(New_Name, columns)) {
    Write_Error_Log(st, New_Name + ": " + db.lastError().description);
    return {};
  }
  return New_Name;
}

// Tries every whole step from firstLength to lastLength, alone and then in pairs. It works on rail
// 0 and leaves MATERIAL_AXIS at 0.
void STOCK_LENGTH_OPTIMIZE(Station& st, float firstLength, float lastLength) {
  Parameters& p = st.shell.params;
  st.optimizer.MATERIAL_AXIS = 0;
  // writeStockFile reads the distinct pieces from the optimizer state, so they must be worked out
  // before the first trial.
  Determine_Uniques(st, 0);
  const QString part = p.CUR_PART_NAME[0];
  const QString batch = st.cutlists.CUR_BATCH;
  if (!st.files.exists(kRunsFile))
    appendLine(st, kRunsFile, "Date,Time,NAME,Mill LENGTH,YIELD,PIECES,LOADS,");
  const double minDrop = Get_MinDropSize(st, part, 0);
  // Checked before the first run, so that no time goes into trials whose result has no table to go
  // to.
  if (CREATE_YIELD_REPORT(st, kStudyTable).isEmpty()) return;

  // Single lengths.
  struct Tried {
    float length;
    double goodYieldSum;
  };
  QList<Tried> tried;
  float bestLength = 0;
  double bestYield = 0;
  int bestPatterns = 0;
  bool onePattern = false;
  // Both ends are included: 190 to 240 gives 51 steps. The small addition keeps a difference that
  // falls just short of a whole number from losing the last step. With the last length below the
  // first there are no steps, and neither pass runs.
  const int steps = int(std::floor(lastLength - firstLength + 1e-4)) + 1;
  for (int i = 0; i < steps; ++i) {
    const float L = firstLength + i;
    if (!writeStockFile(st, {L})) break;
    const auto result =
        run(st, "OPTIMIZING - " + part + "-" + PlainForm(L) + "in." + "-" + batch, part);
    if (!result) break;
    const StudyScore s = Score_Study_Run(result->scored, L, minDrop);
    const int n = int(result->patterns.size());
    // Only a higher mean replaces the best, so of two equal lengths the earlier, shorter one
    // stays.
    if (s.meanYield > bestYield) {
      bestYield = s.meanYield;
      bestLength = L;
      bestPatterns = n;
    }
    tried.append({L, s.goodYieldSum});
    Show_Optimizer_Progress(st, "CALCULATING  - " + part + "-" + PlainForm(L) + "in.");
    const QDateTime now = st.clock().now();
    appendLine(st, kRunsFile,
               QStringList{stamp(now), part, PlainForm(L), percent(s.meanYield) + "% ",
                           QString::number(s.sticks), QString::number(n), PlainForm(s.goodYieldSum)}
                   .join(','));
    // A length that needs just one pattern ends the study: no longer length is tried and the pairs
    // are skipped. The best length is still the one with the highest mean so far, which need not
    // be this one.
    if (n == 1) {
      onePattern = true;
      break;
    }
  }

  // Pairs with the length of the most good sticks.
  float pairLength = 0, firstOfPair = 0;
  int pairSticks = 0, firstSticks = 0;
  double pairYield = 0;
  if (!onePattern && !st.cutlists.SKIP_DUAL_EXTRUSIONS && !tried.isEmpty()) {
    // With no pattern of 95 % anywhere, the best single length starts the pairs.
    firstOfPair = bestLength > 0 ? bestLength : tried.first().length;
    double most = 0;
    // goodYieldSum grows with the number of good sticks, not only with their yield: ten sticks at
    // 0.96 (9.6) beat five at 0.98 (4.9). On a tie the shorter length stays.
    for (const Tried& t : tried)
      if (t.goodYieldSum > most) most = t.goodYieldSum, firstOfPair = t.length;
    const float F = firstOfPair;
    for (int i = 0; i < steps; ++i) {
      const float L = firstLength + i;
      if (!writeStockFile(st, {L, F})) break;
      const auto result = run(
          st,
          "OPTIMIZING - " + part + "-" + PlainForm(L) + "," + PlainForm(F) + "in." + "-" + batch,
          part);
      if (!result) break;
      // Rounded through the same format as the stock file, so that it can be compared with the
      // stock length the optimizer hands back.
      const double lStock = Val(Format(L - p.MAT_TRIM[0], "##.###"));
      int fromL = 0, fromF = 0;
      // Counts the sticks taken from each of the two lengths. When L and F are the same length,
      // all matching sticks count for L.
      for (const CutPattern& c : result->patterns)
        (std::abs(c.stock() - lStock) < 0.0005 ? fromL : fromF) += c.repeat;
      const StudyScore s = Score_Study_Run(result->scored, L, minDrop);
      // The stick counts are kept together with the yield, so that the recorded numbers belong to
      // the winning pair and not to the last one tried.
      if (s.meanYield > pairYield) {
        pairYield = s.meanYield;
        pairLength = L;
        pairSticks = fromL;
        firstSticks = fromF;
      }
      Show_Optimizer_Progress(st, "CALCULATING  - " + part + "-" + PlainForm(L) + "in.");
      const QDateTime now = st.clock().now();
      // A pair's line carries both lengths, so its yield stands one field further right than in
      // the line of a single length.
      appendLine(st, kRunsFile,
                 QStringList{stamp(now), part, PlainForm(L), PlainForm(F),
                             percent(s.meanYield) + "% ", QString::number(s.sticks),
                             QString::number(result->patterns.size()), QString()}
                     .join(','));
    }
  }
  // Both passes leave by break on a failure and arrive here, so the progress window is closed
  // however they ended.
  Close_Optimizer_Progress(st);

  // The study's result.
  const QDateTime now = st.clock().now();
  Database db;
  if (openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB"))) {
    // The row is added even when a pass was skipped or broke off; values not found stay 0. In
    // LENGTH1_DATA the number after the slash counts patterns, in LENGTH2_DATA it counts sticks.
    // The date is stored with the time at midnight.
    const bool added = db.exec(
        "INSERT INTO " + quoteIdentifier(kStudyTable) +
            " (NAME, FINISH, LENGTH1_DATA, LENGTH2_DATA, LENGTH3_DATA, Overall_Yield, xDATE, "
            "strTEMP1, strTEMP2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {part, st.cutlists.CUR_FINISH,
         PlainForm(bestLength) + " / " + QString::number(bestPatterns),
         PlainForm(pairLength) + " / " + QString::number(pairSticks) + " , " +
             PlainForm(firstOfPair) + " / " + QString::number(firstSticks),
         " ", Format(bestYield * 100, "#0.0##") + "%", toDbDateTime(now.date(), QTime(0, 0)),
         percent(pairYield) + "% ", st.cutlists.CUR_BATCH});
    if (!added) Write_Error_Log(st, kStudyTable + ": " + db.lastError().description);
  }
  // Written whether or not the database row could be added.
  appendLine(st, kSummaryFile,
             QStringList{stamp(now), part, st.cutlists.CUR_FINISH, "SINGLE ", PlainForm(bestLength),
                         percent(bestYield) + "% ", "DOUBLE ", PlainForm(pairLength),
                         PlainForm(firstOfPair), percent(pairYield) + "% "}
                 .join(','));
}
