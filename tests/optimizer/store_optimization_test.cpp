/*
 * Checks that an optimizer result is recorded in OPTLIST.mdb: one OPTIMIZATION row per pattern and
 * one STOCK_REPORT row per stock size. Most tests write lenfit.cut and lenfit.yld by hand, call
 * Store_Optimization and read the tables back as joined text. A crash test kills a child process
 * while it records and looks for half-written results. The last tests go through the optimize
 * command and the plan reader, where STORE_OPT_MODE decides between loading and recording or
 * printing.
 */
#include "optimizer/store_optimization.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRandomGenerator>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"
#include "optimizer/qt_print.h"
#include "platform/db/database.h"
#include "records/report_viewer.h"

namespace {

// Used both to create the tables and to read them, so the order matters: rows() takes the columns
// by position and strips the folder from the last one, which has to stay the image path.
const QStringList kColumns{"PART", "Finish", "Quantity", "Stock_Size", "YIELD", "Drop", "Image"};

// OPTLIST.mdb as an installation brings it: the two tables, every column a text.
void makeOptList(const QString& folder) {
  Database db;
  ASSERT_TRUE(db.create(folder + "/OPTLIST.mdb"));
  QList<ColumnDef> columns;
  for (const QString& c : kColumns) columns << ColumnDef{c, ColumnType::Text, 0, {}};
  for (const char* table : {"OPTIMIZATION", "STOCK_REPORT"})
    ASSERT_TRUE(db.createTable(table, columns));
}

// A table's rows, "|" between the columns; the image path's folder left out.
QStringList rows(const QString& folder, const QString& table) {
  Database db;
  // A marker row is returned instead of an empty list, so a missing database cannot pass for an
  // empty table.
  if (!db.open(folder + "/OPTLIST.mdb")) return {"no OPTLIST.mdb"};
  QStringList out;
  auto q = db.select("SELECT * FROM " + table + " ORDER BY rowid");
  while (q && q->next()) {
    QStringList f;
    for (int i = 0; i < kColumns.size(); ++i) f << q->value(i).toString();
    f.last().remove(folder);
    out << f.join('|');
  }
  return out;
}

TEST(StoreOptimization, RecordsEachPatternAndTheMeanYieldOfEachStockSize) {
  TestStation t;
  makeOptList(t.dir.path());
  t->shell.params.CUR_PART_NAME[0] = "P1";
  t->optimizer.drops.PLAN_FINISH = "WHITE";
  // A line holds the repeat count, the stock length and then the piece numbers; the yields follow
  // in the same order. The 96 stick stands between the two 144 patterns, so the summary has to
  // gather by stock size, not by neighbouring lines.
  t.write("lenfit.cut", "3\r\n2\\144\\1\\1\\\r\n1\\96.\\2\\\r\n1\\144\\1\\2\\\r\nEND OF RUN\\\r\n");
  t.write("lenfit.yld", "0.9\r\n0.75\r\n0.8\r\n");
  Store_Optimization(*t);
  // The drop is the unused length divided by 12: 144 * 0.10 = 14.4 gives 1.20, 96 * 0.25 = 24
  // gives 2.00 and 144 * 0.20 = 28.8 gives 2.40.
  EXPECT_EQ(rows(t.dir.path(), "OPTIMIZATION"),
            QStringList({"P1|WHITE|2|144.00|90.|1.20|/IMAGES/P1.BMP",
                         "P1|WHITE|1|96.00|75.|2.00|/IMAGES/P1.BMP",
                         "P1|WHITE|1|144.00|80.|2.40|/IMAGES/P1.BMP"}));
  // 2 sticks at 90 % and 1 at 80 %: 86.667 %, 19.2 in. of each 144 in. left.
  EXPECT_EQ(rows(t.dir.path(), "STOCK_REPORT"),
            QStringList({"P1|WHITE|3|144.00|86.667|1.60|/IMAGES/P1.BMP",
                         "P1|WHITE|1|96.00|75.|2.00|/IMAGES/P1.BMP"}));
  EXPECT_EQ(t->run.rail[0].PATTERN_COUNT, 3);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST(StoreOptimization, RecordsNothingWithoutItsDatabaseOrAPattern) {
  TestStation t;
  t.write("lenfit.cut", "1\r\n2\\144\\1\\1\\\r\nEND OF RUN\\\r\n");
  t.write("lenfit.yld", "0.9\r\n");
  Store_Optimization(*t);
  EXPECT_FALSE(QFileInfo::exists(t.path("OPTLIST.mdb")));  // never created

  makeOptList(t.dir.path());
  // Now the database exists but the result has no pattern, so both tables must stay empty.
  t.write("lenfit.cut", "0\r\nEND OF RUN\\\r\n");
  t.write("lenfit.yld", "");
  Store_Optimization(*t);
  EXPECT_EQ(rows(t.dir.path(), "OPTIMIZATION"), QStringList());
  EXPECT_EQ(rows(t.dir.path(), "STOCK_REPORT"), QStringList());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// Shared by both sides of the crash test: the parent pairs it with its folder, and the child gets
// its station through it.
const char* kWriterFolder = "CUTLINE_OPTLIST_WRITER";
// Rows in one whole result. A row count that is not a multiple of it shows a result that was cut
// off.
constexpr int kPatterns = 400;

// The child's side of the crash test below: records one result after another into the
// folder it is given until it is killed. Only runs as that child.
TEST(StoreOptimizationWriter, RecordsUntilKilled) {
  const auto st = Test_Child_Station(kWriterFolder);
  if (!st)
    GTEST_SKIP() << "runs only as the child of StoreOptimization.AKilledWriterLeavesWholeResults";
  st->shell.params.CUR_PART_NAME[0] = "P1";
  for (;;) Store_Optimization(*st);
}

TEST(StoreOptimization, AKilledWriterLeavesWholeResults) {
  TestStation t;
  makeOptList(t.dir.path());
  QByteArray cut = QByteArray::number(kPatterns) + "\r\n", yld;
  // Both files grow in the same step, so every pattern has its yield. Each pattern is a single
  // stick, which lets the row count be compared with the summary's quantity below.
  for (int i = 0; i < kPatterns; ++i) cut += "1\\144\\1\\\r\n", yld += "0.5\r\n";
  t.write("lenfit.cut", cut + "END OF RUN\\\r\n");
  t.write("lenfit.yld", yld);
  // The fixed seed repeats the same sequence of draws on every run of the test.
  QRandomGenerator random(7);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"StoreOptimizationWriter.RecordsUntilKilled", kWriterFolder, t.dir.path()},
        random, 400000));
    const int patterns = int(rows(t.dir.path(), "OPTIMIZATION").size());
    EXPECT_EQ(patterns % kPatterns, 0);
    const QStringList summary = rows(t.dir.path(), "STOCK_REPORT");
    // The kill may come before the first result is complete; then neither table may hold anything.
    if (patterns == 0) {
      EXPECT_TRUE(summary.isEmpty());
    } else {
      ASSERT_EQ(summary.size(), 1);
      // Section 2 counts from zero and is the Quantity column. It equals the number of pattern
      // rows only if both tables were saved together.
      EXPECT_EQ(summary[0].section('|', 2, 2), QString::number(patterns));
    }
  }
}

TEST(StoreOptimization, TheOptimizeCommandRecordsInsteadOfLoading) {
  PlanStation f;
  Station& st = f.st;
  makeOptList(f.t.dir.path());
  st.optimizer.STORE_OPT_MODE = true;
  // The pieces take 2 * 40 + 30 = 110 before kerf and fit one stick of 144, so a single row is
  // expected.
  f.railPieces(0, {{40, 2}, {30, 1}});
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(f.t.dialogs->allAnswered());
  const QStringList recorded = rows(f.t.dir.path(), "OPTIMIZATION");
  ASSERT_EQ(recorded.size(), 1);
  EXPECT_TRUE(recorded[0].startsWith("P1||1|144.00|")) << recorded[0].toStdString();
  // In this mode the result goes to the database alone: neither the rail's plan nor the pull list
  // is filled.
  EXPECT_TRUE(f.plan().empty());
  EXPECT_TRUE(f.pull().isEmpty());
}

TEST(StoreOptimization, ThePlanReaderPrintsALinePerPattern) {
  EXPECT_EQ(Optimization_Print_Line("PULL FROM", "144", "2\\144\\1\\", "STOCK"),
            "    PULL FROM      144       2         STOCK");
  EXPECT_EQ(Optimization_Print_Line("A RACK NAME THAT RUNS ON", "96.5", "1\\96.\\", "ROW 1"),
            "    A RACK NAME THAT RUNS ON 96.5 1    ROW 1");

  PlanStation f;
  Station& st = f.st;
  auto* viewer = new CapturingReportViewer;
  // The station takes ownership; the raw pointer is kept for the checks and is valid as long as
  // the station keeps this viewer.
  st.records.reportViewer.reset(viewer);
  f.railPieces(0, {{40, 2}, {30, 1}});
  // This ordinary run comes first because it leaves the result that READ_OPTIMIZED_FILE reads once
  // the mode is on.
  SSCommand5_Click(st, 0);
  EXPECT_EQ(viewer->last(), nullptr);  // nothing printed outside the mode
  st.optimizer.STORE_OPT_MODE = true;
  READ_OPTIMIZED_FILE(st, 0, false);
  ASSERT_NE(viewer->last(), nullptr);
  EXPECT_EQ(viewer->last()->texts(), QStringList({"    PULL FROM      144       1         STOCK"}));
}

}  // namespace
