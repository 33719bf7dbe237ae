#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>

#include "common/unchangeable_file.h"
#include "cutlists/cutlist_go.h"
#include "optimizer/list_select.h"
#include "optimizer/plan_fixture.h"
#include "optimizer/pull_report.h"
#include "platform/report/report_output.h"
#include "records/report_viewer.h"
#include "services/codepage.h"
#include "shell/builds.h"

namespace {

const QString kMark(cp1252Char(250));

CUTLIST_RECORD row(const QString& name, const QString& finish, int qty, double length,
                   const QString& batch = "0", int cut = 0) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.FINISH = finish;
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  r.LENGTH = float(length);
  r.BATCH = batch;
  return r;
}

// lenfit.cut's lines joined as the list manager's report joins them.
QString cutText(const QList<std::pair<int, int>>& patterns) {
  QString text = QString::number(patterns.size()) + kMark;
  for (const auto& [repeat, stock] : patterns)
    text += QString("%1\\%2\\1\\2\\").arg(repeat).arg(stock) + kMark;
  return text + "END OF RUN\\" + kMark;
}

TEST(SumStockRuns, ConsecutivePatternsOnOneStockLengthMakeOneRun) {
  struct Case {
    const char* what;
    QList<std::pair<int, int>> patterns;
    QString entries;
  };
  const Case cases[] = {
      {"runs", {{1, 240}, {2, 240}, {3, 180}, {1, 180}, {2, 240}}, "3\\240\\|4\\180\\|2\\240\\|"},
      // The first two patterns are no run unless they share their length: the operator is
      // told to pull one stick of 180 and two of 240, not three of 240.
      {"two lengths", {{1, 180}, {2, 240}}, "1\\180\\|2\\240\\|"},
      {"no pattern", {}, "0\\0\\|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString text = cutText(c.patterns);
    int count = -1;
    SUM_STOCK_RUNS(text, count);
    EXPECT_EQ(text, QString(c.entries).replace('|', kMark));
    EXPECT_EQ(count, c.entries.count('|'));
  }
  // A count line that names more patterns than there are reads no further than the text.
  QString lying = "9" + kMark + "2\\144\\1\\" + kMark;
  int count = 0;
  SUM_STOCK_RUNS(lying, count);
  EXPECT_EQ(lying, "2\\144\\" + kMark + "0\\0\\" + kMark);
}

TEST(PullGroups, ARunOfOnePartFinishAndBatchIsAGroupOfItsOpenPieces) {
  const std::vector<PullGroup> groups =
      Pull_Groups({row("P2", "WHITE", 3, 50), row("P2", "WHITE", 2, 40, "0", 5),
                   row("P2", "BROWN", 1, 30), row("P1", "WHITE", 4, 20, "B7", 1)});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name + groups[0].finish + groups[0].batch, "P2WHITE0");
  // The row cut beyond its quantity has nothing to pull.
  ASSERT_EQ(groups[0].pieces.size(), 1u);
  EXPECT_EQ(groups[0].pieces[0].quantity, 3);
  EXPECT_EQ(groups[1].finish, "BROWN");
  EXPECT_EQ(groups[2].batch, "B7");
  EXPECT_EQ(groups[2].pieces[0].quantity, 3);

  EXPECT_EQ(Pull_Progress_Caption(groups[0]), "OPTIMIZING - P2 -WHITE");
  EXPECT_EQ(Pull_Progress_Caption(groups[2]), "OPTIMIZING - P1 -WHITE - Batch B7");
}

TEST(PullYield, TheMeanOfThePatternYields) {
  EXPECT_DOUBLE_EQ(*Mean_Pattern_Yield({"0.9", "0.8", ""}), 0.85);
  EXPECT_FALSE(Mean_Pattern_Yield({}));
  EXPECT_FALSE(Mean_Pattern_Yield({"", " "}));
}

// A station whose list JOB holds two parts of different mill lengths.
struct PullStation : PlanStation {
  CapturingReportViewer* shown = nullptr;
  PullStation() {
    auto viewer = std::make_unique<CapturingReportViewer>();
    shown = viewer.get();
    st.records.reportViewer = std::move(viewer);
    Database report;
    EXPECT_TRUE(report.create(t.path("VRO_REPORT.MDB")));
    addPart(t, "P1", {{"STOCK_SIZE", 144}, {"SAW_kerf", 0.125}, {"QUANTITY", 9999}});
    addPart(t, "P2", {{"STOCK_SIZE", 192}, {"SAW_kerf", 0.125}, {"QUANTITY", 9999}});
  }

  // A metric station: its materials' lengths in millimetres.
  void makeMetric() {
    st.shell.params.METRIC = 1;
    st.shell.params.UNIT_FACTOR = 25.4f;
    Database db;
    ASSERT_TRUE(openStationDatabase(db, st, "MATERIAL.MDB"));
    ASSERT_TRUE(
        db.exec("UPDATE EXTRUSION SET STOCK_SIZE = STOCK_SIZE * 25.4, SAW_kerf = SAW_kerf * 25.4"));
  }

  // SUMMARY, one text per row: "NAME FINISH|LOADS|Yield|DROPS|STICKS|strTEMP|TOTAL_DROP_USED".
  QStringList summary() {
    Database db;
    openStationDatabase(db, st, "VRO_REPORT.MDB");
    QStringList out;
    auto q = db.select(
        "SELECT NAME, FINISH, LOADS, Yield, DROPS, STICKS, strTEMP, TOTAL_DROP_USED FROM SUMMARY "
        "ORDER BY rowid");
    while (q && q->next())
      out << QString("%1 %2|%3|%4|%5|%6|%7|%8")
                 .arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                      q->value(3).toString(),
                      q->value(4).isNull() ? "null" : q->value(4).toString(),
                      q->value(5).toString(), q->value(6).toString(), q->value(7).toString());
    return out;
  }
};

struct PullReport : ::testing::Test, PullStation {};

TEST_F(PullReport, EveryGroupIsOptimizedOnItsOwnMillStockAndThePlanIsTheLastGroups) {
  makeList("JOB", {row("P1", "WHITE", 4, 50, "LONGBATCHNAME1"),
                   row("P1", "WHITE", 2, 40, "LONGBATCHNAME1"), row("P2", "WHITE", 3, 90, "B1"),
                   row("P2", "WHITE", 1, 60, "B1", 1), row("P2", "BROWN", 2, 70, "B1"),
                   row("P1", "WHITE", 2, 20, "B1", 2)});
  // Rail 0 holds another part's material before the report.
  st.shell.params.MAT_STOCK_SIZE[0] = 100;
  PRINT_PULL_REPORT(st, "JOB");

  const QStringList rows = summary();
  ASSERT_EQ(rows.size(), 3) << rows.join("\n").toStdString();
  // Batch B1 first, parts and finishes descending; a batch too long for DROPS is left out.
  // Three pieces of 90 in. on sticks of 192: two patterns.
  EXPECT_TRUE(rows[0].startsWith("P2 WHITE|2|")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].endsWith("|B1|192|" + rows[0].section('|', 2, 2) + "|99999"))
      << rows[0].toStdString();
  EXPECT_TRUE(rows[1].startsWith("P2 BROWN|1|"));
  EXPECT_TRUE(rows[2].startsWith("P1 WHITE|"));
  EXPECT_TRUE(rows[2].contains("|null|144|"));
  for (const QString& r : rows) EXPECT_TRUE(r.section('|', 2, 2).endsWith('%')) << r.toStdString();

  // The plan left behind is the last group's: P1's pieces of 50 and 40 in.
  std::map<double, int> pieces;
  for (const CUTLIST_RECORD& r : plan(0)) {
    if (r.BIN_INFO == "DROP") continue;
    pieces[r.LENGTH] += r.QTY;
    EXPECT_EQ(r.NAME, "P1");
  }
  EXPECT_EQ(pieces, (std::map<double, int>{{40, 2}, {50, 4}}));
  // The last group's stock file: P1's mill stick.
  EXPECT_TRUE(t.read("lenfit.stk").startsWith("1\\ 1 \\144.\\ 9999 \\"))
      << t.read("lenfit.stk").data();

  // The batch summary, then the plan by pattern.
  ASSERT_EQ(shown->shown.size(), 2u);
  EXPECT_TRUE(shown->shown[0].modal);
  EXPECT_TRUE(shown->shown[0].report->texts().contains("BATCH SUMMARY REPORT"));
  EXPECT_TRUE(shown->shown[0].report->texts().contains("P2"));
  // Printed without a printer: the summary as a PDF file.
  EXPECT_TRUE(report::Export_Pdf(*shown->shown[0].report, t.path("Export/pull.pdf")));
  EXPECT_TRUE(t.read("Export/pull.pdf").startsWith("%PDF"));
  const QStringList planTexts = shown->shown[1].report->texts();
  EXPECT_EQ(shown->shown[1].report->caption, "CUTLIST BY LINE");
  EXPECT_TRUE(planTexts.contains("Pattern - 1")) << planTexts.join(" | ").toStdString();
  EXPECT_FALSE(planTexts.contains("in.")) << planTexts.join(" | ").toStdString();
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(PullReport, AGroupTheOptimizerCannotCutGivesARowOfNoYieldAndTheReportGoesOn) {
  makeList("JOB", {row("P2", "WHITE", 1, 300), row("P1", "WHITE", 2, 50)});
  t.dialogs->always("OUT OF STOCK", msgbox::Ok);
  PRINT_PULL_REPORT(st, "JOB");
  const QStringList rows = summary();
  ASSERT_EQ(rows.size(), 2) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows[0].startsWith("P2 WHITE||.0%|")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].startsWith("P1 WHITE|1|")) << rows[1].toStdString();
}

// A stock file that cannot be replaced is told; the group is not planned on the stock file an
// earlier group left.
TEST_F(PullReport, AStockFileThatCannotBeWrittenGivesTheGroupNoYield) {
  t.write("lenfit.stk", " 2 \\ 1 \\144.\\ 9999 \\ 1 \\.125\\ 1 \\ 3 \\ 20 \\");
  const UnchangeableFile old(t.path("lenfit.stk"));
  if (!old.held()) GTEST_SKIP() << "files cannot be made unchangeable here";
  makeList("JOB", {row("P1", "WHITE", 2, 50)});
  t.dialogs->expect("lenfit.stk COULD NOT BE WRITTEN", msgbox::Ok);
  PRINT_PULL_REPORT(st, "JOB");
  EXPECT_TRUE(t.dialogs->allAnswered());
  const QStringList rows = summary();
  ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows[0].startsWith("P1 WHITE||.0%|")) << rows[0].toStdString();
}

// An optimizer program whose answer is no plan for the group: the report does not read it
// into the first rail's plan.
TEST_F(PullReport, AnAnswerThatIsNoPlanIsNotReadAsTheGroupsPlan) {
  struct Case {
    const char* what;
    QByteArray cut;  // as printf writes it
    const char* message;
  };
  const Case cases[] = {
      {"one of the two pieces lost", "1\\r\\n1\\\\144\\\\1\\\\\\r\\nEND OF RUN\\\\\\r\\n",
       "DOES NOT MATCH"},
      {"stopped without its end line", "2\\r\\n1\\\\144\\\\1\\\\\\r\\n",
       "STOPPED WITHOUT A RESULT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PullStation f;
    f.t.write("lenfit16.exe", "#!/bin/sh\nprintf '" + c.cut + "' > lenfit.cut\n");
    QFile::setPermissions(f.t.path("lenfit16.exe"),
                          QFile::permissions(f.t.path("lenfit16.exe")) | QFileDevice::ExeOwner);
    f.makeList("JOB", {row("P1", "WHITE", 2, 50)});
    f.t.dialogs->always(c.message, msgbox::Ok);
    PRINT_PULL_REPORT(f.st, "JOB");
    EXPECT_TRUE(f.plan(0).empty()) << f.planText(0).join(" ").toStdString();
    const QStringList rows = f.summary();
    ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
    EXPECT_TRUE(rows[0].startsWith("P1 WHITE||.0%|")) << rows[0].toStdString();
  }
}

TEST_F(PullReport, YieldsThatStayAtZeroGiveARowOfNoYieldAndTheReportGoesOn) {
  // An optimizer program whose result has a pattern on the stick offered but whose yields are
  // 0 or missing.
  t.write("lenfit16.exe",
          "#!/bin/sh\nif [ -f once ]; then : > lenfit.yld; else printf '0\\r\\n' > lenfit.yld; "
          "touch once; fi\nprintf '1\\r\\n2\\\\%s\\\\1\\\\\\r\\nEND OF RUN\\\\\\r\\n' "
          "\"$(cut -d'\\' -f3 lenfit.stk)\" > lenfit.cut\n");
  QFile::setPermissions(t.path("lenfit16.exe"),
                        QFile::permissions(t.path("lenfit16.exe")) | QFileDevice::ExeOwner);
  makeList("JOB", {row("P2", "WHITE", 2, 50), row("P1", "WHITE", 2, 50)});
  PRINT_PULL_REPORT2(st, "JOB");
  EXPECT_EQ(summary(), QStringList({"P2 WHITE|1|.0%|STOCK ONLY|192|.0%|99999",
                                    "P1 WHITE|1|.0%|STOCK ONLY|144|.0%|99999"}));
}

// The list orders its rows without regard to case, so rows of one part written p1 and P1
// follow each other in length order: they are one group, cut from the same sticks (each run
// of one spelling was optimized alone, and the report called for a stick per run).
TEST_F(PullReport, RowsOfAPartWrittenInAnotherCaseAreOneGroup) {
  makeList("JOB",
           {row("P1", "WHITE", 1, 50), row("p1", "White", 1, 40), row("P1", "WHITE", 1, 30)});
  PRINT_PULL_REPORT2(st, "JOB");
  const QStringList rows = summary();
  ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows[0].startsWith("P1 WHITE|1|")) << rows[0].toStdString();
  EXPECT_TRUE(t.read("lenfit.stk").endsWith(" 3 \\ 1 \\ 50 \\ 1 \\ 40 \\ 1 \\ 30 \\"))
      << t.read("lenfit.stk").data();
}

TEST_F(PullReport, AListWithNothingLeftToCutGivesAnEmptySummary) {
  makeList("JOB", {row("P1", "WHITE", 2, 50, "0", 2)});
  PRINT_PULL_REPORT2(st, "JOB");
  EXPECT_TRUE(summary().isEmpty());
  ASSERT_EQ(shown->shown.size(), 1u);
  // A list that is not there either.
  PRINT_PULL_REPORT2(st, "NOSUCHLIST");
  EXPECT_TRUE(summary().isEmpty());
}

TEST_F(PullReport, TheListManagersReportCountsTheSticksOfEachLengthWhereDropsAreUsed) {
  makeRack("DROPS", {{1, 1, "P1", "WHITE", 2, 110}});
  makeList("JOB", {row("P1", "WHITE", 4, 50), row("P2", "WHITE", 2, 60)});
  makeList("PLANNED", {});
  PRINT_PULL_REPORT2(st, "JOB");

  const QStringList rows = summary();
  ASSERT_GE(rows.size(), 2) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows[0].startsWith("P2 WHITE|1|")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].contains("|STOCK ONLY|192|"));
  // P1: its drops of 110 in. and mill sticks, each run a row of its sticks.
  int sticks = 0;
  QStringList lengths;
  for (int i = 1; i < rows.size(); ++i) {
    const QStringList f = rows[i].split('|');
    EXPECT_EQ(f[0], "P1 WHITE");
    EXPECT_EQ(f[3], "DROPS USED");
    EXPECT_EQ(f[1], f[5]);  // loads and strTEMP both the run's sticks
    sticks += f[1].toInt();
    lengths << f[4];
  }
  EXPECT_TRUE(lengths.contains("110")) << lengths.join(",").toStdString();
  EXPECT_GE(sticks, 2);
  // No plan is left, and the summary alone is shown.
  EXPECT_TRUE(plan(0).empty());
  ASSERT_EQ(shown->shown.size(), 1u);
  EXPECT_TRUE(t.read("lenfit.stk").startsWith("1\\ 1 \\110")) << t.read("lenfit.stk").data();
}

// A group the drops and stock offered cannot cut has no sticks to pull: its row has no loads
// and no stock size, as a stock-only group's has no loads (it read as 0 sticks of length 0).
TEST_F(PullReport, TheListManagersReportGivesAGroupItsDropsCannotCutNoSticks) {
  makeRack("DROPS", {{1, 1, "P1", "WHITE", 1, 110}});
  makeList("JOB", {row("P1", "WHITE", 4, 50), row("P2", "WHITE", 1, 300)});
  makeList("PLANNED", {});
  t.dialogs->always("OUT OF STOCK", msgbox::Ok);
  PRINT_PULL_REPORT2(st, "JOB");
  EXPECT_EQ(summary(), QStringList({"P2 WHITE||.0%|STOCK ONLY|192|.0%|99999",
                                    "P1 WHITE||.0%|DROPS USED|||99999"}));
}

// A metric station's racks, lists and materials hold millimetres: the sticks to pull are
// shown in millimetres, those cut from drops as those of mill stock.
TEST_F(PullReport, TheListManagersReportShowsAMetricStationsSticksInMillimetres) {
  ASSERT_NO_FATAL_FAILURE(makeMetric());
  makeRack("DROPS", {{1, 1, "P1", "WHITE", 2, 2794}});
  makeList("JOB", {row("P1", "WHITE", 4, 1270), row("P2", "WHITE", 2, 1524)});
  makeList("PLANNED", {});
  PRINT_PULL_REPORT2(st, "JOB");

  const QStringList rows = summary();
  ASSERT_GE(rows.size(), 2) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows[0].contains("|STOCK ONLY|4876.8|")) << rows[0].toStdString();
  QStringList lengths;
  for (int i = 1; i < rows.size(); ++i) lengths << rows[i].split('|')[4];
  EXPECT_TRUE(lengths.contains("2794")) << lengths.join(",").toStdString();
  EXPECT_FALSE(lengths.contains("110")) << lengths.join(",").toStdString();
}

// A metric material's mill length, kept in inches, is shown in millimetres as the material
// holds it: 3657.6, not the inches' float tail (3657.59985351562).
TEST_F(PullReport, AMetricStationsMillStockSizeReadsAsTheMaterialHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(makeMetric());
  makeList("JOB", {row("P1", "WHITE", 2, 1270)});
  for (const bool listManager : {false, true}) {
    SCOPED_TRACE(listManager ? "list manager" : "part selection");
    listManager ? PRINT_PULL_REPORT2(st, "JOB") : PRINT_PULL_REPORT(st, "JOB");
    const QStringList rows = summary();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].section('|', 4, 4), "3657.6") << rows[0].toStdString();
  }
}

// Sticks of a second stock rack are offered once: the stock racks come in by name, and the
// drops of the other racks beside them (STOCK2's sticks came in both ways, twice over).
TEST_F(PullReport, TheListManagersReportOffersEachStockRacksSticksOnce) {
  makeRack("DROPS", {{1, 1, "P1", "WHITE", 2, 110}});
  makeRack("STOCK2", {{1, 1, "P1", "WHITE", 3, 144}}, {"STOCK", 1, 12, 288});
  makeList("JOB", {row("P1", "WHITE", 4, 50)});
  makeList("PLANNED", {});
  PRINT_PULL_REPORT2(st, "JOB");
  const QString stock = QString::fromLatin1(t.read("lenfit.stk"));
  EXPECT_TRUE(stock.startsWith("1\\ 2 \\110.\\2\\1\\.125\\144.\\3\\99\\.125\\ 1 \\"))
      << stock.toStdString();
}

// On a pusher line the optimizer plans on each stick less the machine's allowance and the
// trim; the operator is told to pull the sticks as the racks hold them, as the plan does.
TEST_F(PullReport, TheListManagersReportNamesTheSticksAsTheRacksHoldThem) {
  st.shell.machineRecord.Pusher = 1;
  st.shell.params.MINDIM[0] = 10;
  addPart(t, "P3", {{"STOCK_SIZE", 144}, {"SAW_kerf", 0.125}, {"TRIM", 0.5}, {"QUANTITY", 9999}});
  makeRack("DROPS", {{1, 1, "P3", "WHITE", 1, 72}});
  makeRack("STOCK2", {{1, 1, "P3", "WHITE", 5, 144}}, {"STOCK", 1, 12, 288});
  makeList("JOB", {row("P3", "WHITE", 5, 50)});
  makeList("PLANNED", {});
  PRINT_PULL_REPORT2(st, "JOB");

  const QString stock = QString::fromLatin1(t.read("lenfit.stk"));
  ASSERT_TRUE(stock.startsWith("1\\ 2 \\71.5\\1\\1\\.125\\133.375\\5\\99\\.125\\"))
      << stock.toStdString();
  QStringList sticks;
  int loads = 0;
  for (const QString& r : summary()) {
    const QStringList f = r.split('|');
    EXPECT_EQ(f[3], "DROPS USED") << r.toStdString();
    sticks << f[4];
    loads += f[1].toInt();
  }
  sticks.removeDuplicates();
  sticks.sort();
  EXPECT_EQ(sticks, (QStringList{"144", "72"}));
  EXPECT_EQ(loads, 3);
}

TEST_F(PullReport, StockTextsAndTheStockFile) {
  Parameters& p = st.shell.params;
  p.MAT_STOCK_SIZE[0] = 144;
  p.MAT_TRIM[0] = 0.5f;
  p.MAT_SAW_KERF[0] = 0.125f;
  p.MAT_OFFSET[0] = 0.25f;
  EXPECT_EQ(Mill_Stock_Text(st), " 1 \\143.5\\ 9999 \\ 1 \\.375\\");
  EXPECT_EQ(Merge_Stock_Texts(" 1 \\96\\ 2 \\ 99 \\.125\\", " 1 \\144\\ 3 \\ 1 \\.125\\"),
            " 2 \\96\\ 2 \\ 99 \\.125\\144\\ 3 \\ 1 \\.125\\");
  EXPECT_EQ(Merge_Stock_Texts(" 1 \\96\\ 2 \\ 99 \\.125\\", "0\\"), " 1 \\96\\ 2 \\ 99 \\.125\\");
  EXPECT_EQ(Stock_Text_Count(""), 0);

  // Metric lengths go to the optimizer in inches.
  p.METRIC = -1;
  p.UNIT_FACTOR = 25.4f;
  const std::vector<UniqueRecord> uniques{{}, {508, 3, 1}};
  EXPECT_EQ(Pull_Stock_File(st, "0\\", uniques), "1\\0\\ 1 \\ 3 \\ 20 \\");
}

TEST_F(PullReport, ThePullSheetButtonPrintsTheListsReportAndReturnsToTheRails) {
  makeList("JOB", {row("P1", "WHITE", 2, 50)});
  ASSERT_TRUE(NGO(st, "JOB"));
  st.shell.machineRecord.Mfg_Number = Build::Site100;
  LIST_SELECT& screen = Show_Part_Selection(st);
  auto* button = screen.findChild<QPushButton*>("sscmdPRINT_TAGS");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), "PULL SHEET");
  button->click();
  ASSERT_EQ(shown->shown.size(), 2u);
  EXPECT_EQ(summary().size(), 1);
  EXPECT_FALSE(screen.isVisible());
}

}  // namespace
