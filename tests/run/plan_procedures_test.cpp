#include <gtest/gtest.h>

#include "optimizer/plan_fixture.h"
#include "run/plan_procedures.h"

namespace {

CUTLIST_RECORD row(const QString& name, const QString& finish, const QString& batch, double length,
                   int qty, int cut, const QString& bin) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.FINISH = finish;
  r.BATCH = batch;
  r.LENGTH = float(length);
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  r.BIN_INFO = bin;
  r.ORDER = "O1";
  r.REMARKS = "R";
  return r;
}

// The list ORDERS in work: part P1 in WHITE over batches 1 and 2, beside other finishes and
// parts, one row partly cut and one cut more often than wanted.
struct ListStation : ::testing::Test, PlanStation {
  ListStation() {
    addPart(t, "P1", {{"STOCK_SIZE", 144}, {"SAW_kerf", 0.125}, {"QUANTITY", 9999}});
    makeList("ORDERS",
             {row("P1", "WHITE", "1", 50, 3, 1, "B1"),  // 2 left
              row("P2", "WHITE", "1", 45, 2, 0, "B2"), row("P1", "BROWN", "1", 40, 2, 0, "B3"),
              row("P1", "WHITE", "2", 30, 1, 0, "B4"),
              row("P1", "WHITE", "1", 20, 1, 3, "B5"),  // over-cut: nothing left
              row("P1", "WHITE", "1", 25, 4, 0, "B6")});
    st.cutlists.CURRENT_LIST = "ORDERS";
    st.shell.params.CUR_PART_NAME[0] = "P1";
    st.shell.machineRecord.DUAL = 0;
    // The rails optimize with drops: mill stock lies in a stock rack.
    makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  }
  QStringList railText(int rail = 0) {
    const RailWork& w = st.run.rail[rail];
    QStringList out;
    for (int i = 0; i < w.LST_OPT.count(); ++i)
      out << w.LST_OPT.items[i] + "x" + w.lst_Qty.items.value(i) + " " +
                 w.lst_Tag_ID.items.value(i);
    return out;
  }
};

TEST_F(ListStation, FillOptimizedListTakesEveryBatchOfThePartInThePlansFinish) {
  st.optimizer.drops.PLAN_FINISH = "WHITE";
  st.cutlists.CUR_FINISH = "BROWN";
  st.cutlists.LAST_BATCH = "2";
  st.run.rail[0].LST_OPT.add("99");  // what the rail held before goes
  ASSERT_TRUE(FILL_OPTIMIZED_LIST(st));
  EXPECT_EQ(railText(), QStringList({"50x2 B1", "30x1 B4", "20x0 B5", "25x4 B6"}));
  EXPECT_EQ(st.cutlists.CUR_FINISH, "WHITE");
  EXPECT_EQ(st.cutlists.CUR_BATCH, "2");
  EXPECT_TRUE(st.run.rail[1].LST_OPT.isEmpty());

  // A part name holding a quote is looked for as it stands, and finds nothing.
  st.shell.params.CUR_PART_NAME[0] = "P1' OR '1'='1";
  ASSERT_TRUE(FILL_OPTIMIZED_LIST(st));
  EXPECT_TRUE(railText().isEmpty());

  st.cutlists.CURRENT_LIST = "GONE";
  EXPECT_FALSE(FILL_OPTIMIZED_LIST(st));
  EXPECT_TRUE(railText().isEmpty());
}

// The rail's pieces of the part, finish and batch are optimized at once.
TEST_F(ListStation, OptimizeAndStartOptimizesTheBatchOnTheRailView) {
  st.cutlists.CUR_FINISH = "WHITE";
  st.cutlists.CUR_BATCH = "1";
  st.optimizer.OPTIMIZE_AFTER_SELECT = -1;
  st.optimizer.USE_DROPS = false;
  st.optimizer.MATERIAL_AXIS = 1;  // a one-rail machine optimizes rail 0
  st.run.listMenuShown = true;
  st.run.screenEnabled = false;
  OPTIMIZE_AND_START(st);
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 0);
  EXPECT_TRUE(st.optimizer.USE_DROPS);
  EXPECT_EQ(st.cutlists.LIST_COMPLETED, 1);
  EXPECT_EQ(st.optimizer.OPTIMIZE_AFTER_SELECT, 0);
  EXPECT_FALSE(st.run.listMenuShown);
  EXPECT_TRUE(st.run.screenEnabled);
  const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}, {{25, "B6"}, 4}};
  EXPECT_EQ(planPieces(), want);
  EXPECT_EQ(st.run.rail[0].Text9, "1");
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);  // started only on build 25
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(ListStation, OptimizeAndStartWithoutPiecesSaysTheOptimizationIsComplete) {
  st.cutlists.CUR_FINISH = "WHITE";
  st.cutlists.CUR_BATCH = "7";
  t.dialogs->expect("OPTIMIZATION COMPLETE", msgbox::Ok);
  OPTIMIZE_AND_START(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(st.run.rail[0].LST_OPT.isEmpty());
  EXPECT_TRUE(plan().empty());
  EXPECT_EQ(st.cutlists.LIST_COMPLETED, 1);
}

TEST_F(ListStation, OnBuild25APendingScanDoesNothingElseWhileWithoutOneTheRunStarts) {
  Station& s = st;
  s.shell.machineRecord.Mfg_Number = Build::Site25;
  s.shell.machineRecord.Pusher = 1;  // an automatic-run machine: START starts its timer
  s.shell.DEMO = 0;
  s.cutlists.CUR_FINISH = "WHITE";
  s.cutlists.CUR_BATCH = "1";
  s.shell.params.CANNIBALIZE = 0;
  s.shell.BARCODE_BUFFER = "A100";
  s.run.rail[0].LST_OPT.add("99");
  OPTIMIZE_AND_START(s);
  EXPECT_EQ(railText(), QStringList({"99x "}));
  EXPECT_EQ(s.shell.params.CANNIBALIZE, 0);
  EXPECT_EQ(s.cutlists.LIST_COMPLETED, 0);
  EXPECT_FALSE(s.run.tmrProcessEngineOPT);
  EXPECT_EQ(s.shell.BARCODE_BUFFER, "A100");

  s.shell.BARCODE_BUFFER.clear();
  OPTIMIZE_AND_START(s);
  EXPECT_EQ(s.shell.params.CANNIBALIZE, -1);
  EXPECT_FALSE(plan().empty());
  EXPECT_TRUE(s.run.tmrProcessEngineOPT);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

}  // namespace
