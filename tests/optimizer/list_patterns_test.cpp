#include <gtest/gtest.h>

#include "optimizer/list_patterns.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"

namespace {

struct ListPatterns : ::testing::Test, PlanStation {
  ListPatterns() { st.shell.params.OPTIMIZE = 0; }
  void build() {
    Determine_Uniques(st, 0);
    int rail = 0;
    READ_PREOPTIMIZED_FILE(st, rail);
  }
  QStringList patternLengths() {
    QStringList out;
    for (const CUTLIST_RECORD& r : plan()) out << QString::number(r.PATTERN_LENGTH);
    return out;
  }
};

TEST_F(ListPatterns, APatternEndsWhereTheStockLengthIsFull) {
  railPieces(0, {{50, 3}, {30, 1, "B1", "O1", "R", 2}});
  build();
  // Two pieces of 50 and their kerfs fill 144; the third starts a pattern of its own.
  EXPECT_EQ(planText(), QStringList({"1:50x1", "1:50x1", "2:50x1", "3:30x1"}));
  EXPECT_EQ(patternLengths(), QStringList({"144", "144", "144", "144"}));
  EXPECT_EQ(pull(), QStringList({"144 STOCK  ", "144 STOCK  ", "144 STOCK  "}));
  const RailWork& w = st.run.rail[0];
  EXPECT_EQ(w.Text12, "3");
  EXPECT_EQ(w.lst_NAME.items, QStringList({"P1", "P1"}));  // pattern 1 shown, with names
  EXPECT_EQ(w.lstStartSize.index, 0);
}

// Rows of a list without remarks (none stored) are the rail's pieces as any others: every
// one was passed over, and the rail was left with an empty plan and not a word.
TEST_F(ListPatterns, PiecesWithoutRemarksArePlanned) {
  railPieces(0, {{50, 3, "B1", "O1", QString()}, {30, 1, "B1", "O1", QString(), 2}});
  build();
  EXPECT_EQ(planText(), QStringList({"1:50x1", "1:50x1", "2:50x1", "3:30x1"}));
  for (const CUTLIST_RECORD& r : plan()) EXPECT_EQ(r.REMARKS, " ");
  EXPECT_EQ(st.run.rail[0].Text12, "3");
}

// The list holds millimetres, the mill length is kept in inches: the pieces fill the stick as
// they do in inches, and the plan's stock lengths are millimetres as in an optimized plan.
TEST_F(ListPatterns, OnAMetricStationMillimetrePiecesFillTheStockLength) {
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  railPieces(0, {{1270, 3}});  // 50 in. each
  build();
  EXPECT_EQ(planText(), QStringList({"1:1270x1", "1:1270x1", "2:1270x1"}));
  EXPECT_EQ(patternLengths(), QStringList({"3657.6", "3657.6", "3657.6"}));
  EXPECT_EQ(pull(), QStringList({"3657.6 STOCK  ", "3657.6 STOCK  "}));
}

TEST_F(ListPatterns, AWindowListKeepsItsPatternsAndTheirStockLengths) {
  st.shell.machineRecord.WND_LIST_MODE = 1;
  railPieces(0, {{50, 1, "B1", "O1", "X^Y^96^", 1},
                 {60, 3, "B2", "O1", "X^Y^120^", 2},
                 {40, 1, "B3", "O1", "X^Y^96^", 1}});
  build();
  // However long, a window list's pattern stays one; shortest piece first.
  EXPECT_EQ(planText(), QStringList({"1:40x1", "1:50x1", "2:60x1", "2:60x1", "2:60x1"}));
  EXPECT_EQ(patternLengths(), QStringList({"96", "96", "120", "120", "120"}));
  EXPECT_EQ(pull(), QStringList({"96 DROP  ", "120 DROP  "}));
  EXPECT_EQ(st.shell.params.MAT_STOCK_SIZE[0], 96);  // the stock of the pattern shown
}

TEST_F(ListPatterns, Build16CutsRowsInStacksOfSix) {
  // The rail's part and finish as the list writes them, or in another letter case (the
  // material master's name found for the list's "p1"): the same rows.
  for (const auto& [part, finish] : {std::pair{"P1", "WHITE"}, std::pair{"p1", "White"}}) {
    SCOPED_TRACE(part);
    PlanStation f;
    f.st.shell.params.OPTIMIZE = 0;
    f.st.shell.machineRecord.Mfg_Number = 16;
    f.st.shell.params.CUR_PART_NAME[0] = part;
    f.st.cutlists.CUR_FINISH = finish;
    f.railPieces(0, {{50, 13, "A"}, {40, 4, "B"}, {30, 2, "C", "O1", "R", 2}});
    Determine_Uniques(f.st, 0);
    int rail = 0;
    READ_PREOPTIMIZED_FILE(f.st, rail);
    // In name, pattern and length order; the rows of one list pattern share their stacks'
    // patterns.
    EXPECT_EQ(f.planText(), QStringList({"1:40x4", "1:50x6", "2:50x6", "3:50x1", "4:30x2"}));
    EXPECT_EQ(f.pull().size(), 4);
    EXPECT_EQ(f.st.run.rail[0].Text12, "4");
  }
}

// A list whose own patterns number more than a plan's 16-bit pattern column holds (every
// stick of one piece) is refused as an optimized plan of that size is, and the rail keeps no
// plan: the numbers wrapped round to negative patterns, and the rail was handed a pattern
// count below zero with tens of thousands of pieces it could never show or cut.
TEST_F(ListPatterns, MorePatternsThanThePlanHoldsAreRefusedAndLeaveNoPlan) {
  struct Case {
    const char* what;
    int build;
    std::vector<Piece> pieces;
    int patterns = 0;  // 0: refused
  };
  for (const Case& c :
       {Case{"a stick a piece, as many as it holds", 0, {{100, 30000}, {100, 2767, "B2"}}, 32767},
        Case{"a stick a piece", 0, {{100, 30000}, {100, 2768, "B2"}}},
        Case{"build 16's stacks of six",
             16,
             {{50, 30000},
              {50, 30000, "B2", "O1", "R", 2},
              {50, 30000, "B3", "O1", "R", 3},
              {50, 30000, "B4", "O1", "R", 4},
              {50, 30000, "B5", "O1", "R", 5},
              {50, 30000, "B6", "O1", "R", 6},
              {50, 30000, "B7", "O1", "R", 7}}}}) {
    SCOPED_TRACE(c.what);
    PlanStation f;
    f.st.shell.params.OPTIMIZE = 0;
    f.st.shell.machineRecord.Mfg_Number = qint16(c.build);
    f.railPieces(0, {{40, 1}});
    Determine_Uniques(f.st, 0);
    int rail = 0;
    READ_PREOPTIMIZED_FILE(f.st, rail);
    ASSERT_EQ(f.st.run.rail[0].PATTERN_COUNT, 1);

    if (c.patterns == 0) f.t.dialogs->expect("Optimization Error --6", msgbox::Ok);
    f.railPieces(0, c.pieces);
    Determine_Uniques(f.st, 0);
    READ_PREOPTIMIZED_FILE(f.st, rail);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    if (c.patterns != 0) {
      EXPECT_EQ(f.st.run.rail[0].PATTERN_COUNT, c.patterns);
      EXPECT_EQ(f.plan().back().PATTERN, c.patterns);
      continue;
    }
    EXPECT_TRUE(f.plan().empty());
    const RailWork& w = f.st.run.rail[0];
    EXPECT_EQ(w.PATTERN_COUNT, 0);
    EXPECT_EQ(w.Text12, "0");
    EXPECT_TRUE(w.lstStartSize.items.isEmpty());
    EXPECT_EQ(w.LST_OPT.count(), 0);
  }
}

}  // namespace
