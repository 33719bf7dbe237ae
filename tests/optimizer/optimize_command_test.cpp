#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "common/unchangeable_file.h"
#include "optimizer/material.h"
#include "optimizer/material_screen.h"
#include "optimizer/optimize_command.h"
#include "optimizer/optimize_run.h"
#include "optimizer/plan_fixture.h"
#include "services/vromsg.h"

namespace {

struct OptimizeCommand : ::testing::Test, PlanStation {};

TEST_F(OptimizeCommand, MillStockFileThePlanAndTheStatusLine) {
  struct Case {
    const char* what;
    float trim;
    qint16 build;
    QByteArray stock;  // lenfit.stk
    std::vector<SlotRow> stockRack;
    QString status;
    quint32 colour;
  };
  const Case cases[] = {
      {"mill stock",
       0,
       0,
       " 2 \\ 1 \\144.\\ 9999 \\ 1 \\.125\\ 2 \\ 2 \\ 50 \\ 3 \\ 40 \\",
       {},
       "PULL  144\"-P1--Rack PULL FROM-STOCK",
       0xC0C0C0},
      {"build 9 cuts a longer trim",
       0.5f,
       9,
       " 2 \\ 1 \\142.3\\ 9999 \\ 1 \\.125\\ 2 \\ 2 \\ 50 \\ 3 \\ 40 \\",
       {{1, 1, "P1", "WHITE", 30, 120}, {1, 2, "P1", "WHITE", 30, 144}},
       "PULL  144\"-P1--Rack PULL FROM-STOCK",
       0xFFFF80},  // 144 is the second stock length of the racks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanStation f;
    Station& s = f.st;
    s.shell.params.MAT_TRIM[0] = c.trim;
    s.shell.machineRecord.Mfg_Number = c.build;
    if (!c.stockRack.empty()) f.makeRack("STOCK", c.stockRack, {"STOCK", 1, 12, 288});
    // A row with nothing left to cut is not offered.
    f.railPieces(0, {{50, 2, "B1"}, {40, 3, "B2"}, {30, 0, "B3"}});
    SSCommand5_Click(s, 0);
    EXPECT_EQ(f.t.read("lenfit.stk"), c.stock);
    EXPECT_FLOAT_EQ(s.shell.params.MAT_TRIM[0], c.trim);
    const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}, {{40, "B2"}, 3}};
    EXPECT_EQ(f.planPieces(), want);
    const RailWork& w = s.run.rail[0];
    EXPECT_EQ(w.txtSTATUS, c.status);
    EXPECT_EQ(w.txtSTATUS_BackColor, c.colour);
    EXPECT_EQ(w.Text9, "1");
    EXPECT_FALSE(w.LST_OPT.isEmpty());
    EXPECT_FALSE(OPTMSG_Loaded(s));  // the progress window closed
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

TEST_F(OptimizeCommand, ListsThatKeepTheirOwnPatternsRunNoOptimizer) {
  st.shell.params.OPTIMIZE = 0;
  railPieces(0, {{50, 2}, {40, 1, "B1", "O1", "R", 2}});
  SSCommand5_Click(st, 0);
  EXPECT_FALSE(t.read("lenfit.stk").size());
  EXPECT_EQ(planText(), QStringList({"1:50x1", "1:50x1", "2:40x1"}));
}

// A row of a negative length (mistyped) is no piece: the optimizer is offered the others,
// as the pull report's piece table is. It was offered -20 and failed the part OUT OF STOCK.
TEST_F(OptimizeCommand, ARowOfANegativeLengthIsNoPiece) {
  t.dialogs->always("", msgbox::Ok);
  railPieces(0, {{50, 2}, {-20, 2, "B2"}, {30, 1, "B3"}});
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.read("lenfit.stk").endsWith(" 2 \\ 2 \\ 50 \\ 1 \\ 30 \\"))
      << t.read("lenfit.stk").data();
  const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}, {{30, "B3"}, 1}};
  EXPECT_EQ(planPieces(), want);
  EXPECT_TRUE(t.dialogs->seen().empty());

  const std::vector<UniqueRecord> u =
      WRITE_PIECE_TABLE(st, {{"P1", "WHITE", 2, -20}, {"P1", "WHITE", 1, 40}});
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[1].length, 40);
  EXPECT_TRUE(t.read("UNiQUE.txt").startsWith(" 1 \r\n40,1,\r\n"));
}

// A metric station's pieces go to the optimizer in inches, printed as singles are.
TEST_F(OptimizeCommand, MillimetrePiecesArePrintedInInchesAsSingles) {
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  st.shell.params.MAT_STOCK_SIZE[0] = 236.2205f;  // 6000 mm
  railPieces(0, {{1200, 3}, {254, 1, "B2"}});
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.read("lenfit.stk").endsWith(" 2 \\ 3 \\ 47.24409 \\ 1 \\ 10 \\"))
      << t.read("lenfit.stk").data();
  EXPECT_EQ(planText(), QStringList({"1:1200x1", "1:1200x1", "1:1200x1", "1:254x1"}));
}

TEST_F(OptimizeCommand, StockThatCannotCoverThePiecesOpensTheDropBins) {
  st.optimizer.USE_DROPS = true;  // and no rack holds the part
  railPieces(0, {{50, 2}});
  t.dialogs->expect("TOTAL CUT LENGTH EXCEEDS AVAILABLE MATERIAL.", msgbox::Ok);
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen().back().title, "NOT ENOUGH STOCK MATERIAL");
  EXPECT_TRUE(st.optimizer.drops.screen);
  EXPECT_TRUE(st.run.rail[0].LST_OPT.isEmpty());
  EXPECT_TRUE(plan().empty());
  delete st.optimizer.drops.screen.data();
}

// A stock file that cannot be replaced must not let the optimizer plan this part on the
// stock file an earlier run left.
TEST_F(OptimizeCommand, AStockFileThatCannotBeWrittenMakesNoPlan) {
  t.write("lenfit.stk", " 2 \\ 1 \\144.\\ 9999 \\ 1 \\.125\\ 1 \\ 3 \\ 20 \\");
  // The old file made unchangeable, as a file held open by another program is.
  const UnchangeableFile old(t.path("lenfit.stk"));
  if (!old.held()) GTEST_SKIP() << "files cannot be made unchangeable here";
  railPieces(0, {{50, 2}});
  t.dialogs->expect("lenfit.stk COULD NOT BE WRITTEN", msgbox::Ok);
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(plan().empty());
}

// A part entered on the material screen and never chosen there is loaded by the part
// selection as its row stands: its mill stock must be there for the optimizer.
TEST_F(OptimizeCommand, APartAddedOnTheMaterialScreenIsOptimizedOnMillStock) {
  struct Case {
    const char* what;
    std::function<void(Station&)> add;
    QString part;
  };
  const Case cases[] = {
      {"ADD", [](Station& s) { ASSERT_TRUE(Add_Material(s)); }, "PART"},
      {"a row for a part the screen did not find",
       [](Station& s) {
         s.shell.params.CUR_PART_NAME[0] = "MULLION";
         ASSERT_TRUE(Material_Lookup(s).added);
       },
       "MULLION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanStation f;
    Station& s = f.st;
    f.t.dialogs->always("PART NOT FOUND", msgbox::Ok);
    c.add(s);
    s.optimizer.MATERIAL_AXIS = 0;
    LOAD_PART_MATERIAL(s, c.part);
    ASSERT_EQ(s.shell.params.CUR_PART_NAME[0], c.part);
    s.shell.params.MAT_STOCK_SIZE[0] = 144;  // the length the operator typed in the grid
    f.railPieces(0, {{50, 2}});
    SSCommand5_Click(s, 0);
    EXPECT_EQ(f.planText(), QStringList({"1:50x1", "1:50x1"}));
    EXPECT_TRUE(f.t.read("lenfit.stk").startsWith(" 0 \\ 1 \\144.\\ 9999 \\"))
        << f.t.read("lenfit.stk").data();
  }
}

TEST_F(OptimizeCommand, StockCheck) {
  struct Case {
    const char* what;
    QString text;
    qint16 inventory;
    bool out;
  };
  const Case cases[] = {
      {"no stock at all", "1\\0\\1\\2\\50\\", 0, true},
      {"a piece longer than any stock", "2\\1\\143.5\\9999\\1\\.125\\1\\1\\150\\", 0, true},
      {"mill stock covers it", "2\\1\\143.5\\9999\\1\\.125\\1\\1\\143.5\\", 0, false},
      // Inventory control on is -1, as the parameter file and the options screen set it.
      {"drops short of 110 %", "1\\2\\60\\1\\1\\0\\60\\1\\1\\0\\1\\2\\55\\", -1, true},
      {"drops with over 10 % to spare", "1\\2\\60\\1\\1\\0\\62\\1\\1\\0\\1\\2\\55\\", -1, false},
      {"the same drops without inventory control", "1\\2\\60\\1\\1\\0\\60\\1\\1\\0\\1\\2\\55\\", 0,
       false},
      // Fifty drops shorter than the machine's allowance: no stock, and none taken away.
      {"drops too short to use beside ones that cover it",
       "1\\2\\-5.125\\50\\1\\.125\\62\\1\\1\\.125\\1\\2\\25\\", -1, false},
      {"only drops too short to use", "1\\1\\-5.125\\50\\1\\.125\\1\\2\\25\\", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.params.INVENTORY_CONTROL = c.inventory;
    EXPECT_EQ(OUT_OF_MATERIAL(st, c.text), c.out);
  }
}

TEST_F(OptimizeCommand, ASecondRunWhileOneWaitsIsRefused) {
  railPieces(0, {{50, 2}});
  railPieces(1, {{40, 2}});
  // Rail 2's OPTIMIZE pressed while rail 1's run waits for the optimizer.
  QTimer::singleShot(0, [&] { SSCommand5_Click(st, 1); });
  t.dialogs->expect("THE OPTIMIZER IS BUSY", msgbox::Ok);
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(planText(0), QStringList({"1:50x1", "1:50x1"}));
  EXPECT_TRUE(plan(1).empty());
  EXPECT_EQ(st.run.rail[1].LST_OPT.count(), 1);  // its pieces wait for another press
  EXPECT_FALSE(st.optimizer.EXCHANGE_FILES_BUSY);
}

TEST_F(OptimizeCommand, UsageSummaryAndTheDistinctLengthsFile) {
  t.write("lenfit.cut", "3\r\n3\\144\\1\\\r\n2\\144.\\1\\\r\n1\\96\\1\\\r\nEND OF RUN\\\r\n");
  EXPECT_EQ(STOCK_USAGE_SUMMARY(st), "Stock 144  -  QTY  5\r\nStock 96  -  QTY  1\r\n");
  // A metric station names its stock in millimetres.
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  EXPECT_EQ(STOCK_USAGE_SUMMARY(st), "Stock 3657.6  -  QTY  5\r\nStock 2438.4  -  QTY  1\r\n");
  st.shell.params.METRIC = 0;
  st.shell.params.UNIT_FACTOR = 1;
  t.write("lenfit.cut", "0\r\nEND OF RUN\\\r\n");
  EXPECT_EQ(STOCK_USAGE_SUMMARY(st), " ");

  const std::vector<UniqueRecord> u = WRITE_PIECE_TABLE(st, {{"P1", "WHITE", 2, 30},
                                                             {"P1", "WHITE", 1, 50.5f},
                                                             {"P1", "WHITE", 1, 30},
                                                             {"P1", "WHITE", 4, 12},
                                                             {"P1", "WHITE", 1, 70},
                                                             {"P1", "WHITE", 1, 20}});
  ASSERT_EQ(u.size(), 6u);
  EXPECT_EQ(u[1].length, 70);
  EXPECT_EQ(u[3].quantity, 3);  // the two rows of 30
  EXPECT_EQ(u[5].count, 5);
  EXPECT_TRUE(t.read("UNiQUE.txt").startsWith(" 5 \r\n70,1,\r\n50.5,1,\r\n"));
  Fill_Uniques(st);
  EXPECT_EQ(st.optimizer.UNIQUE_LENGTH, std::vector<float>({0, 70, 50.5f, 30, 20, 12}));
  EXPECT_EQ(st.optimizer.UNIQUE_QTY, std::vector<qint32>({0, 1, 1, 3, 1, 4}));
}

}  // namespace

// A fabricated finish ending in TO or MG keeps three inches beyond the jig; the mill length
// is kept in inches on a metric station too, so the allowance is the same there (it took
// 76.2 in. off every stick).
TEST_F(OptimizeCommand, FabricatedFinishAllowanceIsThreeInchesOnEveryStation) {
  for (const float unitFactor : {1.0f, 25.4f}) {
    SCOPED_TRACE(unitFactor);
    PlanStation f;
    Station& s = f.st;
    s.shell.machineRecord.Pusher = 1;
    s.shell.machineRecord.Fabricate = 1;
    s.shell.params.MINDIM[0] = 10;
    s.shell.params.UNIT_FACTOR = unitFactor;
    s.cutlists.CUR_FINISH = "WHITE-TO";
    EXPECT_FLOAT_EQ(Optimize_Machine_Allowance(s, 0), 13);
  }
}
