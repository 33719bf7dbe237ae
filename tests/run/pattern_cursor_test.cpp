#include <gtest/gtest.h>

#include "optimizer/rack_fixture.h"
#include "run/pattern_cursor.h"
#include "run/run_fixture.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/station.h"

namespace {

// A plan of three patterns: 40, 30 and 20 in. on 144 in. stock (one of each), two 50 in.
// pieces on 144 in. stock, and one 100 in. piece on 120 in. stock (two of each).
struct PlanStation : Racks {
  void setUp() {
    // The first pattern of a plan announces its quantity (the lists held none before).
    t.dialogs->always("QUANTITY CHANGE TO 1", msgbox::Ok);
    st.shell.DEMO = -1;
    runSettings(st);
    writePlan(st, "FINAL_LIST0",
              {{1, 40, 1, "B1"},
               {1, 30, 1, "B2"},
               {1, 20, 1, "B3"},
               {2, 50, 2, "B4"},
               {2, 50, 2, "B5"},
               {3, 100, 2, "B6", {}, 120}});
  }
  RailWork& w0() { return st.run.rail[0]; }
  // Stock lengths in a STOCK rack, `qty` sticks each (more than 25: by the bundle).
  void stockRack(const std::vector<double>& lengths, int qty = 30) {
    std::vector<SlotRow> rows;
    int slot = 1;
    for (double length : lengths) rows.push_back({1, slot++, "P1", "WHITE", qty, length});
    makeRack("STOCK", rows, {"STOCK"});
    st.cutlists.CUR_FINISH = "WHITE";
  }
};

struct Cursor : ::testing::Test, PlanStation {
  void SetUp() override { setUp(); }
};

TEST_F(Cursor, NextAndPreviousWalkThePlanAndWrapAround) {
  showPlan(st, 0, {"144", "144", "120"});
  EXPECT_EQ(w0().Text9, "1");
  EXPECT_EQ(pieces(st, 0), (QStringList{"40", "30", "20"}));
  EXPECT_EQ(currentPiece(st, 0), "40");
  EXPECT_EQ(w0().lst_Tag_ID.selected(), "B1");
  EXPECT_EQ(w0().pos, "40");
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  t.dialogs->expect("QUANTITY CHANGE TO 2 !", msgbox::Ok);
  SSCommand1_Click(st, 0);
  EXPECT_EQ(w0().Text9, "2");
  EXPECT_EQ(pieces(st, 0), (QStringList{"50", "50"}));
  EXPECT_EQ(st.run.txtLastBin, "LAST BIN - B1");
  EXPECT_EQ(w0().lstStartSize.index, 1);
  EXPECT_EQ(w0().lst_Qty_BackColor, 0xFFFFu) << "a quantity above 1 shows yellow";

  SSCommand1_Click(st, 0);  // the same quantity: no notice
  EXPECT_EQ(w0().Text9, "3");
  EXPECT_EQ(pieces(st, 0), QStringList{"100"});

  t.dialogs->expect("QUANTITY CHANGE TO 1 !", msgbox::Ok);
  SSCommand1_Click(st, 0);
  EXPECT_EQ(w0().Text9, "1") << "NEXT on the last pattern loads pattern 1";
  EXPECT_EQ(w0().lst_Qty_BackColor, 0xE0E0E0u);

  SSCommand4_Click(st, 0);
  EXPECT_EQ(w0().Text9, "1") << "PREV on the first pattern reloads it";
  EXPECT_EQ(pieces(st, 0), (QStringList{"40", "30", "20"}));
}

TEST_F(Cursor, NextPatternStopsAOneRailRun) {
  showPlan(st, 0, {"144", "144", "120"});
  st.run.tmrProcessEngineOPT = true;
  st.run.RAIL_ONLINE[0] = -1;
  t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
  SSCommand1_Click(st, 0);
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.sscmdStartEngine_BackColor, 0xFF00u) << "START waits green";

  st.shell.machineRecord.Mfg_Number = 2;  // build 2 keeps running
  st.run.tmrProcessEngineOPT = true;
  st.machine.AXIS_HALT[0] = 0;
  SSCommand1_Click(st, 0);
  EXPECT_TRUE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
}

TEST_F(Cursor, FiguresOfAnOptimizedPattern) {
  struct Case {
    const char* what;
    qint16 pusher, dual;
    std::vector<double> rack;  // stock lengths in a STOCK rack
    int rackQty;               // sticks per length in that rack
    bool dropRack;             // a storage rack takes the drop
    const char* slot;          // the rack slot the plan pulls the stock from; none: mill stock
    QStringList stock;
    QString drop, minimum, yield;
    quint32 colour;
  } cases[] = {
      // Mill stock: 144 - 90 - 3 kerfs - the trim, though no rack holds the length.
      {"no racks", 0, 0, {}, 30, false, nullptr, {"144"}, "52.6", "90.4", "62.5%", 0xFFFF},
      // A stick from a drop slot is trimmed only when the stock racks hold its length by the
      // bundle.
      {"a drop from a slot", 0, 0, {}, 30, false, "A1", {"144"}, "53.6", "90.4", "62.5%", 0xFFFF},
      // A stock slot holding fewer than a bundle: still mill stock, trimmed.
      {"stock slot",
       0,
       0,
       {144},
       10,
       false,
       "BIN 1 --  Slot 1",
       {"144"},
       "52.6",
       "90.4",
       "62.5%",
       0xFFFF},
      {"first rack length",
       0,
       0,
       {144},
       30,
       false,
       "A1",
       {"144"},
       "52.6",
       "90.4",
       "62.5%",
       0xC0C0C0},
      {"second rack length",
       0,
       0,
       {120, 144},
       30,
       false,
       "A1",
       {"144"},
       "52.6",
       "90.4",
       "62.5%",
       0xFFFF80},
      {"a 44 in. drop is no 144",
       0,
       0,
       {144},
       30,
       false,
       "A1",
       {"44"},
       "0",
       "44.0",
       "204.5%",
       0xFFFF},
      // Pusher: trim always; minimum S - D + (MINDIM - trim).
      {"pusher", 1, 0, {}, 30, false, "A1", {"144"}, "52.6", "100.4", "62.5%", 0xC0C0C0},
      // The drop finds a slot: (D + L - t - (n + 1) kerfs) / (D + L).
      {"drop kept", 0, 0, {}, 30, true, nullptr, {"144"}, "52.6", "90.4", "99.0%", 0xFFFF},
  };
  for (const Case& c : cases) {
    PlanStation f;
    f.setUp();
    Station& s = f.st;
    s.shell.machineRecord.Pusher = c.pusher;
    s.shell.machineRecord.DUAL = c.dual;
    if (!c.rack.empty()) f.stockRack(c.rack, c.rackQty);
    if (c.dropRack) {
      f.makeRack("MAIN", {{1, 1}}, {"ALL"});
      f.rail(0).List2.fill({"MAIN"});
    }
    planPullLists(s, 0, c.stock);
    if (c.slot) {
      s.run.rail[0].lstStartLocation.fill(QStringList(c.stock.size(), c.slot));
      s.run.rail[0].lst_BinName.fill(QStringList(c.stock.size(), "STOCK"));
    }
    s.run.rail[0].setText9("1");
    SSCommand4_Click(s, 0);
    const RailWork& w = s.run.rail[0];
    EXPECT_EQ(w.txtDROP, c.drop) << c.what;
    EXPECT_EQ(w.Text10, c.minimum) << c.what;
    EXPECT_EQ(w.txtYIELD, c.yield) << c.what;
    EXPECT_EQ(w.txtSTATUS_BackColor, c.colour) << c.what;
    EXPECT_EQ(s.run.DROP_STORED, c.dropRack ? -1 : 0) << c.what;
  }
}

// The drop-first improvement adds sticks from a stock rack under the rack's own name: mill
// stock, trimmed, whatever the rack is called; a drop rack's stick is not.
TEST_F(Cursor, AStickAddedFromARackIsTrimmedWhenTheRackHoldsStock) {
  struct Case {
    const char* rack;
    const char* products;
    QString drop;
  } cases[] = {{"BARS", "STOCK", "52.6"}, {"MAIN", "ALL", "53.6"}};
  for (const Case& c : cases) {
    PlanStation f;
    f.setUp();
    Station& s = f.st;
    f.makeRack(c.rack, {{1, 1, "P1", "WHITE", 10, 144}}, {c.products});
    s.cutlists.CUR_FINISH = "WHITE";
    planPullLists(s, 0, {"144"});
    s.run.rail[0].lstStartLocation.fill({c.rack});
    s.run.rail[0].lst_BinName.fill({c.rack});
    s.run.rail[0].setText9("1");
    SSCommand4_Click(s, 0);
    EXPECT_EQ(s.run.rail[0].txtDROP, c.drop) << c.rack;
  }
}

TEST_F(Cursor, PullTextNamesTheStockAndItsRack) {
  showPlan(st, 0, {"144.04", "144", "120"});
  EXPECT_EQ(w0().txtSTATUS, "PULL  144\" - P1 -- Rack PULL FROM - STOCK");
  // A piece of 2 in. or less: the status bar says which stock to use.
  showPlan(st, 0, {"2", "144", "120"});
  EXPECT_EQ(st.run.StatusBar, "USE 144 in. STOCK PIECE");
}

TEST_F(Cursor, ListPatternPlansSkipEmptyRowsAndShowNamesAndMachines) {
  st.shell.params.OPTIMIZE = 0;
  writePlan(st, "FINAL_LIST0",
            {{1, 40, 1, "B1", {}, 144, "PA", "WHITE", 3},
             {1, 0, 1, "B0"},
             {1, 50, 1, "B2", {}, 144, "PB", "WHITE", 4}});
  showPlan(st, 0, {"144"});
  const RailWork& w = w0();
  EXPECT_EQ(pieces(st, 0), (QStringList{"40", "50"}));
  EXPECT_EQ(w.lst_NAME.items, (QStringList{"PA", "PB"}));
  EXPECT_EQ(w.lst_Machine.items, (QStringList{"3", "4"}));
  // Drop 144 - 90 - 2 kerfs - trim; yield (S - D) / S; minimum (S - trim - D).
  EXPECT_EQ(w.txtDROP, "52.8");
  EXPECT_EQ(w.txtYIELD, "63.3%");
  EXPECT_EQ(w.Text10, "90.2");
  EXPECT_EQ(w.txtSTATUS_BackColor, 0xC0C0C0u);
}

TEST_F(Cursor, WindowListsTakeTheStockFromTheRemarks) {
  st.shell.params.OPTIMIZE = 0;
  st.shell.machineRecord.WND_LIST_MODE = -1;
  writePlan(st, "FINAL_LIST0", {{1, 60, 1, "B1", "A^B^120^"}, {1, 40, 1, "B2", "A^B^120^"}});
  showPlan(st, 0, {"120"});
  EXPECT_EQ(st.shell.params.MAT_STOCK_SIZE[0], 120);
  EXPECT_EQ(w0().txtYIELD, "83.3%") << "100 of 120";
}

TEST_F(Cursor, FiguresOfAListPatternPlan) {
  struct Case {
    const char* what;
    qint16 pusher, windowList;
    QString stock;
    QString drop, minimum, yield;
  } cases[] = {
      // Drop S - P - n kerfs - trim; minimum (S + trim - D + MINDIM) - trim; yield (S - D) / S.
      {"pusher", 1, 0, "144", "52.8", "101.2", "63.3%"},
      // Window lists: the stock from the remarks, yield P / S; minimum S - trim - D.
      {"window list", 0, -1, "120", "18.8", "100.2", "83.3%"},
      {"window list, pusher", 1, -1, "120", "18.8", "111.2", "83.3%"},
  };
  for (const Case& c : cases) {
    PlanStation f;
    f.setUp();
    Station& s = f.st;
    s.shell.params.OPTIMIZE = 0;
    s.shell.machineRecord.Pusher = c.pusher;
    s.shell.machineRecord.WND_LIST_MODE = c.windowList;
    const QString remarks = c.windowList ? "A^B^120^" : "";
    const float first = c.windowList ? 60 : 40, second = c.windowList ? 40 : 50;
    writePlan(s, "FINAL_LIST0", {{1, first, 1, "B1", remarks}, {1, second, 1, "B2", remarks}});
    showPlan(s, 0, {c.stock});
    const RailWork& w = s.run.rail[0];
    EXPECT_EQ(w.txtDROP, c.drop) << c.what;
    EXPECT_EQ(w.Text10, c.minimum) << c.what;
    EXPECT_EQ(w.txtYIELD, c.yield) << c.what;
  }
}

// A metric station's plan holds millimetres and the material inches (kerf, trim, offset,
// MINDIM): its figures are those of the same plan in inches, in millimetres.
TEST_F(Cursor, AMetricStationShowsTheInchFiguresInMillimetres) {
  struct Case {
    const char* what;
    qint16 optimize, pusher, windowList;
    bool dropRack;
  } cases[] = {
      {"optimized", -1, 0, 0, false},           {"optimized, pusher", -1, 1, 0, false},
      {"optimized, drop kept", -1, 0, 0, true}, {"list pattern", 0, 0, 0, false},
      {"list pattern, pusher", 0, 1, 0, false}, {"window list", 0, 0, -1, false},
      {"window list, pusher", 0, 1, -1, false},
  };
  struct Figures {
    double drop, minimum, yield, left;
  };
  auto figures = [](const Case& c, float uf) {
    PlanStation f;
    f.setUp();
    Station& s = f.st;
    Parameters& p = s.shell.params;
    p.METRIC = uf == 1 ? 0 : 1;
    p.UNIT_FACTOR = uf;
    p.MAT_OFFSET[0] = 0.125f;
    p.OPTIMIZE = c.optimize;
    s.shell.machineRecord.Pusher = c.pusher;
    s.shell.machineRecord.WND_LIST_MODE = c.windowList;
    if (c.dropRack) {
      f.makeRack("MAIN", {{1, 1}}, {"ALL", 1, 12 * uf, 288 * uf});  // sizes in the unit
      f.rail(0).List2.fill({"MAIN"});
    }
    const float stock = c.windowList ? 120 : 144;  // a window list's remarks hold inches
    writePlan(s, "FINAL_LIST0",
              {{1, 40 * uf, 1, "B1", "A^B^120^", stock * uf},
               {1, 50 * uf, 1, "B2", "A^B^120^", stock * uf}});
    showPlan(s, 0, {PlainForm(stock * uf)});
    const RailWork& w = s.run.rail[0];
    Figures out{Val(w.txtDROP) / uf, Val(w.Text10) / uf, Val(w.txtYIELD), 0};
    SSCommand6_Click(s, 0);
    out.left = Val(w.Text10) / uf;
    return out;
  };
  for (const Case& c : cases) {
    const Figures inches = figures(c, 1), metric = figures(c, 25.4f);
    EXPECT_GT(inches.drop, 10) << c.what;
    EXPECT_NEAR(metric.drop, inches.drop, 0.06) << c.what;
    EXPECT_NEAR(metric.minimum, inches.minimum, 0.06) << c.what;
    EXPECT_NEAR(metric.yield, inches.yield, 0.15) << c.what;
    EXPECT_NEAR(metric.left, inches.left, 0.06) << c.what << ": the pusher's length left";
  }
}

TEST_F(Cursor, APatternWithoutStockShowsNoYieldRatherThanADivisionByZero) {
  struct Case {
    const char* what;
    qint16 optimize, windowList;
  } cases[] = {{"optimized", -1, 0}, {"list pattern", 0, 0}, {"window list", 0, -1}};
  for (const Case& c : cases) {
    PlanStation f;
    f.setUp();
    Station& s = f.st;
    s.shell.params.OPTIMIZE = c.optimize;
    s.shell.machineRecord.WND_LIST_MODE = c.windowList;
    s.shell.params.MAT_STOCK_SIZE[0] = 0;
    writePlan(s, "FINAL_LIST0", {{1, 40, 1, "B1", "A^B^0^", 0}, {1, 50, 1, "B2", "A^B^0^", 0}});
    showPlan(s, 0, {"0"});
    const RailWork& w = s.run.rail[0];
    EXPECT_EQ(w.txtYIELD, "0.0%") << c.what;
    for (const QString& shown : {w.txtDROP.text(), w.Text10, w.graph.segments}) {
      EXPECT_FALSE(shown.contains("inf", Qt::CaseInsensitive))
          << c.what << ": " << shown.toStdString();
      EXPECT_FALSE(shown.contains("nan", Qt::CaseInsensitive))
          << c.what << ": " << shown.toStdString();
    }
  }
}

TEST_F(Cursor, BothRailsReadOnePlanAndRailTwoStaysAtItsFirstPattern) {
  st.run.BOTH_RAILS = -1;
  st.shell.machineRecord.DUAL = 1;
  st.shell.machineRecord.Max_Axis = 2;
  t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
  showPlan(st, 0, {"144", "144", "120"}, 1, 2);
  showPlan(st, 1, {"144", "144", "120"}, 3, 3);
  EXPECT_EQ(st.run.rail[1].Text9, "3");
  EXPECT_EQ(pieces(st, 1), QStringList{"100"});
  SSCommand4_Click(st, 1);
  EXPECT_EQ(st.run.rail[1].Text9, "3") << "not below FIRST_PATTERN";

  st.run.CLEAR_LISTS();
  EXPECT_TRUE(pieces(st, 0).isEmpty());
  EXPECT_TRUE(pieces(st, 1).isEmpty());
  EXPECT_EQ(st.run.rail[1].lstStartSize.count(), 3) << "pull lists stay";
  EXPECT_EQ(st.run.rail[1].Text9, "3");
}

TEST_F(Cursor, AnEmptyPlanLeavesOneZeroPiece) {
  showPlan(st, 0, {"144", "144", "120"});
  writePlan(st, "FINAL_LIST0", {});
  SSCommand1_Click(st, 0);
  EXPECT_EQ(pieces(st, 0), QStringList{"0"});
  EXPECT_EQ(currentPiece(st, 0), "0");
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
}

TEST_F(Cursor, PieceStepsMoveWithinThePattern) {
  showPlan(st, 0, {"144", "144", "120"});
  st.machine.AXIS_HALT[0] = 0;
  st.run.RUN_ADVANCING = -1;
  SSCommand6_Click(st, 0);
  EXPECT_EQ(currentPiece(st, 0), "30");
  EXPECT_EQ(w0().lst_Tag_ID.selected(), "B2");
  EXPECT_EQ(st.run.txtLastBin, "B1");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0) << "the run's own press leaves the rail running";

  st.run.RUN_ADVANCING = 0;
  SSCommand6_Click(st, 0);
  SSCommand6_Click(st, 0);
  EXPECT_EQ(currentPiece(st, 0), "20") << "stays on the last piece";
  EXPECT_EQ(w0().pos, "20");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);

  Previous_Piece(st, 0);
  Previous_Piece(st, 0);
  Previous_Piece(st, 0);
  EXPECT_EQ(currentPiece(st, 0), "40") << "stays on the first piece";
  EXPECT_EQ(w0().lst_ORDER.index, 0);
}

TEST_F(Cursor, APusherShowsTheLengthLeftToCut) {
  st.shell.machineRecord.Pusher = 1;
  showPlan(st, 0, {"144", "144", "120"});
  SSCommand6_Click(st, 0);
  // trim 1 + MINDIM 10 + (30 + kerf) + (20 + kerf)
  EXPECT_EQ(w0().Text10, "61.3");
}

TEST_F(Cursor, TheQuantityNoticeOfATwoAxisMachineNamesTheRail) {
  st.shell.machineRecord.Max_Axis = 2;
  showPlan(st, 0, {"144", "144", "120"});
  t.dialogs->expect("QUANTITY CHANGE TO 2\r\n            ON RAIL 1", msgbox::Ok);
  SSCommand1_Click(st, 0);
  EXPECT_EQ(t.dialogs->seen().back().kind, "message");
}

}  // namespace
