#include <gtest/gtest.h>

#include "common/test_station.h"
#include "run/pattern_cursor.h"
#include "run/pattern_display.h"
#include "run/run_fixture.h"
#include "services/basic.h"
#include "services/dialogs.h"

namespace {

struct Display : ::testing::Test {
  TestStation t;
  Station& st = *t;
  RailWork& w = st.run.rail[0];

  void SetUp() override {
    t.dialogs->always("QUANTITY CHANGE TO 1", msgbox::Ok);
    st.shell.DEMO = -1;
    runSettings(st);
    writePlan(st, "FINAL_LIST0",
              {{1, 40}, {1, 30}, {1, 20}, {2, 50}, {2, 50}, {3, 100, 1, "B6", {}, 120}});
  }
};

TEST_F(Display, SegmentListDrawsTheDropThenThePiecesLeftFromTheLast) {
  showPlan(st, 0, {"144", "144", "120"});  // drop 52.6 on 144 in. of mill stock
  // Drop (red: no slot), then kerf and piece from the last to the current one (blue), and the
  // trim at the first piece of a full stock: the shares fill the bar, no more.
  EXPECT_EQ(w.graph.segments,
            ".365,255,.001,255,.139,65280,.001,255,.208,65280,.001,255,.278,16711680,.007,255,");
  EXPECT_TRUE(w.graph.drawn);
  EXPECT_EQ(w.graph.quantity, 1);

  st.run.RUN_ADVANCING = -1;
  SSCommand6_Click(st, 0);
  EXPECT_EQ(w.graph.segments, ".365,255,.001,255,.139,65280,.001,255,.208,16711680,");
  EXPECT_EQ(Pattern_Segment_List(st, 0, w.txtDROP, -1).left(11), ".365,65535,")
      << "a drop that finds a slot is yellow";
}

TEST_F(Display, AShortStockIsABarOfItsShareOfTheMillLength) {
  w.lstStartSize.fill({"72"});
  w.lstStartSize.select(0);
  w.LST_OPT.fill({"36"});
  w.LST_OPT.select(0);
  // 72 of 144: half the width; a piece of 36 fills a quarter, and no trim is drawn.
  EXPECT_EQ(Pattern_Segment_List(st, 0, "0", 0), ".0,255,.001,255,.25,16711680,");
}

// A metric station's bar is the inch station's: the stock, drop and pieces in millimetres
// against the mill length, kerf and trim in inches.
TEST_F(Display, AMetricStationDrawsTheBarOfTheSameStockInInches) {
  struct Case {
    const char* what;
    double stock, drop;
    QStringList pieces;
    QString segments;
  } cases[] = {
      {"a drop of half the mill length", 72, 0, {"36"}, ".0,255,.001,255,.25,16711680,"},
      {"full stock, with its trim",
       144,
       53.6,
       {"40", "50"},
       ".372,255,.001,255,.347,65280,.001,255,.278,16711680,.007,255,"},
  };
  for (const Case& c : cases) {
    for (const float uf : {1.0f, 25.4f}) {
      st.shell.params.METRIC = uf == 1 ? 0 : 1;
      st.shell.params.UNIT_FACTOR = uf;
      w.lstStartSize.fill({PlainForm(c.stock * uf)});
      w.lstStartSize.select(0);
      QStringList pieces;
      for (const QString& piece : c.pieces) pieces << PlainForm(Val(piece) * uf);
      w.LST_OPT.fill(pieces);
      w.LST_OPT.select(0);
      EXPECT_EQ(Pattern_Segment_List(st, 0, PlainForm(c.drop * uf), 0), c.segments)
          << c.what << ", unit factor " << uf;
    }
  }
}

TEST_F(Display, FieldRulesRunOnEveryNewText) {
  w.Text12 = "3";
  struct Case {
    QString text, shown;
  } pattern[] = {{"2", "2"}, {"1.5", "1"}, {"2^", "1"}, {"4", "1"}, {"3", "3"}, {"", ""}};
  for (const Case& c : pattern) {
    w.setText9(c.text);
    EXPECT_EQ(w.Text9, c.shown) << c.text.toStdString();
  }
  w.setTxtDROP("-2.5");
  EXPECT_EQ(w.txtDROP, "0");
  w.setTxtDROP("2.5");
  EXPECT_EQ(w.txtDROP, "2.5");
  w.txtSTATUS = "READY";
  w.setTxtPartName("P7");
  w.setTxtPartName("P7");
  EXPECT_EQ(w.txtSTATUS, "READY--P7") << "only a change of the text appends";
}

TEST_F(Display, ATypedStockSizeBecomesThePatternsStock) {
  showPlan(st, 0, {"144", "144", "120"});
  ASSERT_EQ(w.Text10, "90.4");

  Set_txtNewSize(st, 0, "0");
  EXPECT_EQ(w.lstStartSize.items[0], "144") << "0 is no size";

  st.run.SIZE_FROM_RUN = -1;
  Set_txtNewSize(st, 0, "130");
  EXPECT_EQ(w.lstStartSize.items[0], "144") << "the run's own size is no operator's";
  st.run.SIZE_FROM_RUN = 0;

  // Shorter than the pattern needs: taken, but the pattern is not reloaded.
  Set_txtNewSize(st, 0, "0");
  Set_txtNewSize(st, 0, "80");
  EXPECT_EQ(w.lstStartSize.items[0], "80");
  EXPECT_EQ(w.lstStartLocation.items[0], "MANUAL ENTRY");
  EXPECT_EQ(w.lst_BinName.items[0], "DROP");
  EXPECT_EQ(w.txtDROP, "0");
  EXPECT_EQ(w.txtYIELD, "100.0%");
  EXPECT_EQ(w.Text10, "90.4");
  EXPECT_EQ(st.run.StatusBar, "PART  80\" - P1 -- Rack DROP - ");
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  // Long enough: the pattern is reloaded on it.
  Set_txtNewSize(st, 0, "0");
  Set_txtNewSize(st, 0, "130");
  EXPECT_EQ(w.txtDROP, "39.6");
  EXPECT_EQ(w.txtYIELD, "69.2%");
  EXPECT_EQ(w.Text9, "1");
  EXPECT_EQ(w.txtNewSize, "130") << "kept while the pattern stays";
  EXPECT_EQ(st.run.APPLYING_NEW_SIZE, 0);
}

TEST_F(Display, ATypedSizeOnALaterPatternReloadsThatPattern) {
  showPlan(st, 0, {"144", "144", "120"});
  t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
  SSCommand1_Click(st, 0);
  Set_txtNewSize(st, 0, "110");
  EXPECT_EQ(w.Text9, "2");
  EXPECT_EQ(pieces(st, 0), (QStringList{"50", "50"}));
  EXPECT_EQ(w.lstStartSize.items[1], "110");
  EXPECT_EQ(w.txtDROP, "9.8");  // 110 - 100 - 2 kerfs
}

}  // namespace
