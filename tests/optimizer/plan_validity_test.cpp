// Every plan the OPTIMIZE command makes, checked against what was asked for over a seeded
// table of random stations (plan_checker.h), and the faults the table found.

#include <gtest/gtest.h>

#include <QDir>

#include "cutlists/cutlist_go.h"
#include "optimizer/part_selection.h"
#include "optimizer/plan_checker.h"
#include "services/text.h"

namespace {

using namespace plancheck;
// The optimizer program's side: started by OPTIMIZE in a station folder that holds it.
TEST(PlanValidityProgram, OptimizesTheExchangeFilesOfItsFolder) {
  if (qgetenv(kProgramVariable).isEmpty()) GTEST_SKIP() << "runs only as a station's optimizer";
  cutopt::RunOptions options;
  options.timeBudgetMs = 100;
  cutopt::optimizeFolder(QDir::currentPath(), options);
}

TEST(PlanValidity, EveryPlanOfTheRandomTableIsCompleteAndCutsFromStockThatIsThere) {
  int planned = 0, refused = 0;
  QStringList failed;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    const Case c = makeCase(seed);
    PlanStation f;
    f.t.dialogs->always("", msgbox::Ok);
    setUp(f, c);
    const auto before = readRacks(f, c.racks);
    bool first = false, second = false;
    QStringList faults = optimizeAndCheck(f, c, c.rail, c.pieces, before, first);
    if (!c.otherPieces.empty()) {
      const int other = 1 - c.rail;
      // The other rail's plan leaves this rail's as it was.
      const std::vector<CUTLIST_RECORD> kept = f.plan(c.rail);
      const QStringList pulls = f.pull(c.rail);
      // Its plan may take the drops this rail's has reserved: reservations are not
      // subtracted from the stock offered.
      faults << optimizeAndCheck(f, c, other, c.otherPieces, readRacks(f, c.racks), second);
      if (f.plan(c.rail).size() != kept.size() || f.pull(c.rail) != pulls)
        faults << QStringLiteral("rail %1's plan changed with rail %2's").arg(c.rail).arg(other);
    }
    (first ? planned : refused)++;
    if (!faults.isEmpty()) failed << c.text() + "\n    " + faults.join("\n    ");
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.size() << " bad plans:\n"
                                << failed.join("\n").toStdString();
  // The table reaches both roads.
  EXPECT_GT(planned, 50);
  EXPECT_GT(refused, 5);
}

// A list's rows, cut to different degrees, through GO, the part selection and OPTIMIZE: every
// piece left to cut of the group is planned once, under its own bin, in inches and millimetres.
TEST(PlanValidity, EveryPieceLeftOfARandomListIsPlannedOnceUnderItsBin) {
  QStringList failed;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const bool metric = between(0, 2) == 0;
    const double U = metric ? 25.4 : 1;
    PlanStation f;
    Station& st = f.st;
    f.t.dialogs->always("", msgbox::Ok);
    for (int a = 0; a < 4; ++a) st.shell.params.CUR_PART_NAME[a].clear();
    st.shell.params.METRIC = metric;
    st.shell.params.UNIT_FACTOR = metric ? 25.4f : 1;
    addPart(f.t, "P1",
            {{"STOCK_SIZE", 192 * U},
             {"SAW_kerf", 0.125 * U},
             {"TRIM", between(0, 1) * 0.5 * U},
             {"MAX_MULTIPLES", between(1, 3)},
             {"QUANTITY", 9999},
             {"Stock_Weight", 1},
             {"GROUP", 1}});
    std::vector<CUTLIST_RECORD> rows;
    // By length to a thousandth: the rail's lists hold a length as a single's text of seven
    // digits, so 105 13/32 is planned as 105.4062.
    auto key = [](double length, const QString& bin) {
      return std::pair{std::lround(length * 1000), bin};
    };
    std::map<std::pair<long, QString>, int> want, planned;
    const int n = between(1, 12);
    for (int i = 0; i < n; ++i) {
      CUTLIST_RECORD r;
      r.NAME = between(0, 4) ? "P1" : "P2";
      // Lengths as orders give them: 32nds of an inch, tenths of a millimetre.
      r.LENGTH = metric ? float(between(1500, 45000) / 10.0) : float(between(300, 5800) / 32.0);
      if (i > 0 && between(0, 3) == 0) r.LENGTH = rows[size_t(between(0, i - 1))].LENGTH;
      r.QTY = qint16(between(0, 6));
      r.QTY_CUT = qint16(between(0, 2) ? 0 : between(0, r.QTY + 1));
      r.BIN_INFO = QStringLiteral("B%1").arg(between(1, 4));
      r.BATCH = "1";
      r.REMARKS = "R";
      rows.push_back(r);
      if (r.NAME == "P1" && r.QTY > r.QTY_CUT) want[key(r.LENGTH, r.BIN_INFO)] += r.QTY - r.QTY_CUT;
    }
    if (want.empty()) continue;
    f.makeList("ORDERS", rows);
    ASSERT_TRUE(NGO(st, "ORDERS"));
    PartSelectionFill& entries = st.cutlists.partSelection;
    for (int i = 0; i < entries.lstRUN_NAME.size(); ++i)
      if (entries.lstRUN_NAME[i] == "P1") entries.index = i;
    ASSERT_TRUE(SELECT_PART(st, {false, false}));
    Optimize_Selected_Part(st);
    QString rowsText;
    for (const CUTLIST_RECORD& r : rows)
      rowsText += QStringLiteral(" %1:%2x%3-%4/%5")
                      .arg(r.NAME)
                      .arg(r.LENGTH)
                      .arg(r.QTY)
                      .arg(r.QTY_CUT)
                      .arg(r.BIN_INFO);
    for (const auto& [k, q] : f.planPieces()) planned[key(k.first, k.second)] += q;
    if (planned != want) {
      QString got, asked;
      for (const auto& [k, q] : planned)
        got += QStringLiteral(" %1/%2x%3").arg(k.first / 1000.0).arg(k.second).arg(q);
      for (const auto& [k, q] : want)
        asked += QStringLiteral(" %1/%2x%3").arg(k.first / 1000.0).arg(k.second).arg(q);
      failed << QStringLiteral("seed %1%2:%3\n    left%4\n    planned%5")
                    .arg(seed)
                    .arg(metric ? " metric" : "", rowsText, asked, got);
    }
    delete st.optimizer.materialScreen.data();
    delete st.optimizer.partSelectionScreen.data();
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.join("\n").toStdString();
}

// A pattern moves onto another stock length of the stock racks only where its pieces fit that
// length with a kerf each and the trim: two pieces of 71 5/16 in. fill 143 1/8 in. of a stick
// of 144 with the kerf between them, a yield under 99.5 %, but take 143 5/8 in. with their
// kerfs, where a stick of 144 trimmed by 1/2 in. gives 143 1/2.
TEST(PlanValidity, APatternMovesOnlyOntoAStockLengthItFits) {
  Case c;
  c.kerf = 0.5;
  c.trim = 0.5;
  c.drops = true;
  c.racks = {{"STOCK", true, 12, 288, {{1, 1, 30, 144}, {1, 2, 30, 150}}}};
  c.pieces = {{71.3125, 2}};
  PlanStation f;
  setUp(f, c);
  bool planned = false;
  EXPECT_EQ(optimizeAndCheck(f, c, 0, c.pieces, readRacks(f, c.racks), planned), QStringList());
  EXPECT_TRUE(planned);
  EXPECT_EQ(f.pull(), QStringList({"150 BIN 1 --  Slot 2 STOCK"}));
}

// OPTIMIZE pressed for new pieces of the rail, and no plan can be made for them: the rail is
// left without a plan, not with the one before, whose pieces were other ones (another part,
// maybe with another material) and may have been cut already.
TEST(PlanValidity, ARunThatMakesNoPlanLeavesTheRailWithoutTheOneBefore) {
  struct Case {
    const char* what;
    std::vector<PlanStation::Piece> pieces;
    qint16 millSticks;
    QString message;
  };
  const Case cases[] = {
      {"a piece longer than the stock", {{150, 1}}, 9999, "TOTAL CUT LENGTH EXCEEDS"},
      {"more sticks than the mill stock holds", {{100, 2}}, 1, "Optimization Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanStation f;
    f.t.dialogs->always("", msgbox::Ok);
    f.railPieces(0, {{50, 2}});
    SSCommand5_Click(f.st, 0);
    ASSERT_EQ(f.planText(), QStringList({"1:50x1", "1:50x1"}));
    f.st.shell.params.MAT_QUANTITY[0] = c.millSticks;
    f.railPieces(0, c.pieces);
    SSCommand5_Click(f.st, 0);
    delete f.st.optimizer.drops.screen.data();
    EXPECT_TRUE(f.t.dialogs->seenTexts().last().contains(c.message));
    EXPECT_TRUE(f.plan().empty());
    const RailWork& w = f.st.run.rail[0];
    EXPECT_TRUE(f.pull().isEmpty());
    EXPECT_EQ(w.Text12, "0");
    EXPECT_TRUE(w.Text9.text().isEmpty());
  }
}

// A line of a stacked pattern stands for a piece of each stick, and each piece is booked to
// the bin its line names for it: every bin goes into the line, however many sticks (the bins
// past 255 characters were cut off, and the pieces cut for them were never booked).
TEST(PlanValidity, AStackedLineNamesTheBinOfEveryPiece) {
  PlanStation f;
  f.st.shell.params.MAT_MAX_MULTIPLES[0] = 99;
  std::vector<PlanStation::Piece> pieces;
  for (int i = 1; i <= 40; ++i)
    pieces.push_back({40, 1, QString("CRT 1 - A-%1").arg(i, 2, 10, QChar('0'))});
  f.railPieces(0, pieces);
  Determine_Uniques(f.st, 0);
  f.t.write("lenfit.cut", "1\r\n40\\144\\1\\\r\nEND OF RUN\\\r\n");
  READ_OPTIMIZED_FILE(f.st, 0, true);
  ASSERT_EQ(f.planText(), QStringList({"1:40x40"}));
  const QString bins = f.plan().front().BIN_INFO;
  EXPECT_EQ(BinCount(bins), 40);
  for (int i = 1; i <= 40; ++i)
    EXPECT_EQ(BinElement(bins, i).toStdString(),
              QString("CRT 1 - A-%1").arg(i, 2, 10, QChar('0')).toStdString());
}

// A pusher's rails reach differently far: each rail's drops are offered less its own reach,
// so that the stick the optimizer plans is found again in its slot.
TEST(PlanValidity, APusherRailPullsItsDropsFromTheirSlots) {
  for (const int rail : {0, 1}) {
    SCOPED_TRACE(rail);
    PlanStation f;
    f.setMachine(1, 0);  // the rails reach 10 and 12 in.
    f.st.optimizer.USE_DROPS = true;
    f.makeRack("RACK1", {{1, 1, "P1", "WHITE", 1, 60}, {1, 2, "P1", "WHITE", 1, 90}});
    f.railPieces(rail, {{30, 1}});
    SSCommand5_Click(f.st, rail);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    EXPECT_EQ(f.pull(rail), QStringList({"60 BIN 1 --  Slot 1 RACK1"}));
    EXPECT_EQ(f.contents("RACK1")[0], "1/1 P1 WHITE 1 60 1");  // reserved
  }
}

}  // namespace
