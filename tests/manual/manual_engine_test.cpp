#include <gtest/gtest.h>

#include <vector>

#include "common/recording_front_screen.h"
#include "manual/manual_rig.h"
#include "services/basic.h"
#include "services/dialogs.h"

namespace {

struct MoveRig : ManualRig {
  // The targets of the scripted moves, in order (one per move, however often the move
  // refreshed the screen).
  std::vector<float> moves;
  std::unique_ptr<RecordingFrontScreen> front;
  void recordMoves() {
    front = std::make_unique<RecordingFrontScreen>(st);
    front->onRefresh = [this] {
      if (moves.empty() || moves.back() != target()) moves.push_back(target());
    };
  }
};

struct ManualEngineTest : ::testing::Test, MoveRig {};

TEST_F(ManualEngineTest, OneStockOnAOneHeadPusherIsTrimmedAndCutPieceByPiece) {
  machine(1, 0, 1);
  online(0, STEP_LOAD);
  struct Tick {
    qint16 step;
    QStringList scripts;
  } ticks[] = {
      {STEP_CHECK_LOAD, {}},
      {STEP_WAIT_LOAD, {}},
      {STEP_TRIM_POSITION, {"PIVOT_off.scr", "CONTINUE.SCR"}},
      {STEP_TRIM_CUT, {"move0.scr"}},
      {STEP_NEXT_PART, {"saw.scr"}},
      {STEP_CUT_POSITION, {}},
      {STEP_CUT, {"move0.scr"}},
      {STEP_NEXT_PART, {"saw.scr"}},
      {STEP_CUT_POSITION, {}},
      {STEP_CUT, {"move0.scr"}},
      {STEP_NEXT_PART, {"saw.scr"}},
  };
  int n = 0;
  for (const Tick& t : ticks) {
    tick();
    ++n;
    EXPECT_EQ(step(), t.step) << "tick " << n;
    EXPECT_EQ(scripts(), t.scripts) << "tick " << n;
    if (n == 1) EXPECT_NEAR(position(), 144, 0.01) << "the load move: start size";
    if (n == 3) EXPECT_FLOAT_EQ(target(), 143.25f) << "trim: start size - 0.75 x trim";
    if (n == 5) EXPECT_EQ(step(1), STEP_NEXT_PART) << "every stroke moves head 1 on";
    if (n == 7) {
      EXPECT_FLOAT_EQ(target(), 103.125f) << "cut end - piece - offset - kerf";
      EXPECT_NEAR(position(), 103.125, 0.01);
    }
    if (n == 8) {
      EXPECT_EQ(st.manual.head[0].Text7, "1");
      EXPECT_EQ(st.manual.head[0].Text2, "103.125") << "the stock left";
      EXPECT_EQ(st.run.RAIL_ONLINE[0], -1);
    }
  }
  EXPECT_FLOAT_EQ(target(), 63.0f);
  const ManualHead& h = st.manual.head[0];
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0) << "the last piece takes the head off line";
  EXPECT_EQ(h.sscmdDriveReady, "START");
  EXPECT_EQ(h.txtSTATUS, "RUN Complete");
  EXPECT_EQ(h.Text7, "1");
  EXPECT_EQ(h.Text2, "63.00");
  tick();
  EXPECT_EQ(step(), STEP_NEXT_PART) << "an off-line head is not served";
  EXPECT_TRUE(scripts().isEmpty());
}

// On a metric station the piece length and the start size are typed in millimetres, as the
// keypads write them: 1016 mm is cut as 40 in. from a stock of 3657.6 mm (144 in.), and the
// stock left is shown in millimetres again.
TEST_F(ManualEngineTest, OnAMetricStationLengthsAreTypedAndShownInMillimetres) {
  machine(1, 0, 1);
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  st.manual.head[0].Pos = "1016";
  st.manual.head[0].Text2 = "3657.6 mm.";
  online(0, STEP_LOAD);
  tick();
  EXPECT_NEAR(position(), 144, 0.01) << "the load move: the start size in inches";
  for (int n = 0; n < 7 && step() != STEP_CUT; ++n) tick();
  ASSERT_EQ(step(), STEP_CUT);
  EXPECT_FLOAT_EQ(target(), 103.125f) << "143.25 trimmed - 40 in. - kerf";
  EXPECT_NEAR(position(), 103.125, 0.01);
  tick();
  EXPECT_NEAR(Val(st.manual.head[0].Text2), 103.125 * 25.4, 0.01) << "the stock left, in mm";

  // Used-up stock: the start size is the mill length again, in millimetres.
  online(0, STEP_CUT_POSITION);
  st.manual.Cut_End[0] = 30;
  tick();
  EXPECT_EQ(step(), STEP_LOAD);
  EXPECT_NEAR(Val(st.manual.head[0].Text2), 3657.6, 0.01);
}

// The photo eye (build 10) finds stock shorter than the piece: the message names the piece
// in inches, as it says, on a metric station too (it named the typed millimetres as inches).
TEST_F(ManualEngineTest, ShortStockIsReportedInInches) {
  const struct {
    bool metric;
    QString piece, stock, required;
  } cases[] = {{false, "40.00", "39", "40.00 inches required."},
               {true, "1016", "990.6", "40 inches required."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metric ? "metric" : "inches");
    ManualRig f;
    f.machine(1, 0, 1);
    f.st.shell.machineRecord.Mfg_Number = Build::Site10;
    if (c.metric) {
      f.st.shell.params.METRIC = 1;
      f.st.shell.params.UNIT_FACTOR = 25.4f;
    }
    f.st.manual.head[0].Pos = c.piece;
    f.st.manual.head[0].Text2 = c.stock;
    f.online(0, STEP_LOAD);
    f.t.dialogs->expect("Not Enough Material.\r\n" + c.required, msgbox::Ok);
    for (int n = 0; n < 3; ++n) f.tick();
    EXPECT_EQ(f.step(), STEP_LOAD);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

TEST_F(ManualEngineTest, TicksDoNothingWithoutDualOrPusherAndOnlySawOffWhileBothHeadsHalt) {
  struct Case {
    qint16 dual, pusher, fabricate;
    std::array<qint16, 2> halt;
    qint16 stepAfter;
    QStringList scripts;
  } cases[] = {
      {0, 0, 0, {0, 0}, STEP_TRIM_POSITION, {}},
      {0, 1, 0, {1, 1}, STEP_TRIM_POSITION, {"saw_OFF.scr"}},
      // Not the pusher's manual-cut machine: the head is served, its stopped move script
      // switches the saw off.
      {0, 1, 5, {1, 1}, STEP_TRIM_CUT, {"move0.scr", "saw_OFF.scr"}},
      {0, 1, 0, {0, 1}, STEP_TRIM_CUT, {"move0.scr"}},
  };
  for (const Case& c : cases) {
    ManualRig f;
    f.machine(2, c.dual, c.pusher);
    f.st.shell.machineRecord.Fabricate = c.fabricate;
    f.online(0, STEP_TRIM_POSITION);
    f.st.machine.AXIS_TARGET[0] = 100;
    f.st.machine.AXIS_HALT = {c.halt[0], c.halt[1], 0, 0};
    f.tick();
    EXPECT_EQ(f.step(), c.stepAfter) << c.dual << c.pusher << c.fabricate;
    EXPECT_EQ(f.scripts(), c.scripts) << c.dual << c.pusher << c.fabricate;
  }
}

TEST_F(ManualEngineTest, ARestartRequestSendsHeadZeroBackToItsLoad) {
  machine(1, 0, 1);
  online(0, STEP_CUT_POSITION);
  st.manual.RESTART_RUN = -1;
  tick();
  EXPECT_EQ(st.manual.RESTART_RUN, 0);
  EXPECT_EQ(step(), STEP_CHECK_LOAD) << "the same tick does the load";
  EXPECT_EQ(st.manual.StatusBar1, "LOAD MACHINE >");
}

TEST_F(ManualEngineTest, AHaltAtTheLoadChecksTakesTheHeadOffLine) {
  // At STEP_LOAD the head stays; at STEP_CHECK_LOAD it goes on to wait for the load, where it
  // resumes when it is put on line again.
  machine(1, 0, 1);
  online(0, STEP_LOAD);
  st.machine.AXIS_HALT[0] = 1;
  tick();
  EXPECT_EQ(step(), STEP_LOAD);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);

  online(0, STEP_CHECK_LOAD);
  st.machine.AXIS_HALT[0] = 1;
  tick();
  EXPECT_EQ(step(), STEP_WAIT_LOAD);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.manual.head[0].sscmdDriveReady, "START");
}

TEST_F(ManualEngineTest, DrillPatternsAreWorkedThroughBeforeTheCutPosition) {
  // Cut end 100, piece 80, MIN_CUT_LENGTH 12: hole k lies at 100 - 80 x fraction + offset + 12.
  struct Case {
    QString fabNo;
    QString drill;
    std::vector<qint16> stepsPerTick;  // the head's step after each tick
    std::vector<float> moveTargets;
    bool drilled = false;  // every hole drilled: the head is back at the cut end
  } cases[] = {
      {"0", "1,0.25,1,", {STEP_CUT_POSITION}, {}},
      {"7", "0,0,0,", {STEP_CUT_POSITION}, {}},
      {"7", "", {STEP_CUT_POSITION}, {}},
      {"7", "1,0.25,1,", {STEP_DRILL_POSITION, STEP_DRILL, STEP_CUT_POSITION}, {93}, true},
      {"7", "3,0.25,1,0.5,0,0.75,-1,", {STEP_CUT_POSITION}, {93, 72, 51}, true},
      // The second hole lies beyond MAXDIM (150): the rest of the piece's holes are given up.
      {"7", "2,0.25,1,0.1,60,", {STEP_CUT_POSITION}, {93}},
  };
  for (const Case& c : cases) {
    MoveRig f;
    f.machine(1, 0, 1);
    f.recordMoves();
    f.online(0, STEP_NEXT_PART);
    f.st.machine.AXIS_TARGET[0] = 100;
    f.st.manual.head[0].Pos = "80";
    f.st.manual.head[0].txtFabNo = c.fabNo;
    f.st.manual.Drill_String[0] = c.drill;
    for (size_t k = 0; k < c.stepsPerTick.size(); ++k) {
      f.tick();
      EXPECT_EQ(f.step(), c.stepsPerTick[k]) << c.drill.toStdString() << " tick " << k + 1;
    }
    EXPECT_EQ(f.moves, c.moveTargets) << c.drill.toStdString();
    EXPECT_FLOAT_EQ(f.st.manual.Cut_End[0], 100) << c.drill.toStdString();
    if (c.drilled) EXPECT_FLOAT_EQ(f.target(), 100) << "drilled: back to the cut end";
  }
}

TEST_F(ManualEngineTest, AHoleBeyondTheCutEndAsksForThePartAgainstTheStop) {
  machine(1, 0, 1);
  online(0, STEP_NEXT_PART);
  st.machine.AXIS_TARGET[0] = 100;
  st.manual.head[0].Pos = "10";
  st.manual.head[0].txtFabNo = "3";
  st.manual.Drill_String[0] = "1,0.5,0,";  // 100 - 5 + 12 = 107
  t.dialogs->expect("MOVE PART AGAINST STOP", msgbox::Ok);
  tick();
  EXPECT_EQ(step(), STEP_DRILL_POSITION) << "the hole is drilled all the same";
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(ManualEngineTest, ACutTargetAtOrBelowZeroReloadsTheStock) {
  struct Case {
    float cutEnd;
    qint16 stepAfter;
  } cases[] = {{40.125f, STEP_LOAD}, {39, STEP_LOAD}, {60, STEP_CUT}};
  for (const Case& c : cases) {
    ManualRig f;
    f.machine(1, 0, 1);
    f.script("unload0.scr", {});
    f.online(0, STEP_CUT_POSITION);
    f.st.manual.Cut_End[0] = c.cutEnd;
    f.st.manual.head[0].Text2 = "5";
    f.tick();
    EXPECT_EQ(f.step(), c.stepAfter) << c.cutEnd;
    if (c.stepAfter == STEP_LOAD) {
      EXPECT_EQ(f.st.manual.StatusBar1, " RELOAD Stock ");
      EXPECT_EQ(f.st.manual.head[0].Text2, "144.00") << "the start size is the mill length again";
      EXPECT_EQ(f.scripts(), QStringList{"unload0.scr"});
    }
  }
}

TEST_F(ManualEngineTest, TheFirstCutAdjustmentCorrectsOnlyTheFirstCutOfAStock) {
  machine(1, 0, 1);
  t.write("MAN_First_Cut_Adjust.txt", "0.5\r\n");
  online(0, STEP_WAIT_LOAD);
  std::vector<float> cutTargets;
  for (int k = 0; k < 8; ++k) {
    tick();
    if (step() == STEP_CUT) cutTargets.push_back(target());
  }
  ASSERT_EQ(cutTargets.size(), 2u);
  EXPECT_FLOAT_EQ(cutTargets[0], 143.25f - 40.125f - 0.5f);
  EXPECT_FLOAT_EQ(cutTargets[1], cutTargets[0] - 40.125f);
}

TEST_F(ManualEngineTest, SemiAutomaticCutsWaitForTheOperatorInsteadOfTheSaw) {
  machine(1, 0, 1);
  st.shell.machineRecord.AUTOMATIC = 0;
  online(0, STEP_TRIM_CUT);
  tick();
  EXPECT_EQ(scripts(), QStringList{"Continue.scr"});
  EXPECT_EQ(st.manual.StatusBar1, "Cut Part. -- Press CONTINUE");
  online(0, STEP_CUT);
  tick();
  EXPECT_EQ(scripts(), QStringList{"Continue.scr"});
  EXPECT_EQ(st.manual.head[0].Text7, "1") << "the piece is counted";
}

TEST_F(ManualEngineTest, OneStrokeOfTwoHeadsServesBoth) {
  struct Case {
    qint16 otherStep;
    QString otherCount;  // head 1's repeat count after the stroke
  } cases[] = {{STEP_CUT, "1"}, {STEP_TRIM_CUT, "2"}};
  for (const Case& c : cases) {
    ManualRig f;
    f.machine(2, 1, 0);
    f.st.shell.params.MIN_CUT_LENGTH = {0, 0, 0, 0};  // no head needs clearing first
    f.online(0, STEP_CUT);
    f.online(1, c.otherStep);
    f.st.machine.AXIS_TARGET = {100, 90, 0, 0};
    f.tick();
    EXPECT_EQ(f.scripts(), QStringList{"saw.scr"}) << "one stroke";
    EXPECT_EQ(f.step(0), STEP_NEXT_PART);
    EXPECT_EQ(f.step(1), STEP_NEXT_PART) << c.otherStep;
    EXPECT_EQ(f.st.manual.head[0].Text7, "1");
    EXPECT_EQ(f.st.manual.head[1].Text7, c.otherCount) << c.otherStep;
    EXPECT_EQ(f.st.manual.head[0].txtSTATUS, "Position = 100.  Cutting Part.");
  }
}

TEST_F(ManualEngineTest, TwoHeadsWaitForEachOtherAtTheCut) {
  machine(2, 1, 0);
  online(0, STEP_CUT);
  online(1, STEP_CUT_POSITION);
  st.manual.Cut_End[1] = 100;
  tick();
  EXPECT_EQ(step(0), STEP_CUT) << "head 0 waits for head 1";
  EXPECT_EQ(step(1), STEP_IN_POSITION);
  tick();
  EXPECT_EQ(step(0), STEP_CUT);
  EXPECT_EQ(step(1), STEP_CUT) << "head 1 verified its position";
  EXPECT_TRUE(scripts().filter("saw").isEmpty());
  tick();
  EXPECT_EQ(scripts().filter("saw.scr"), QStringList{"saw.scr"});
  EXPECT_EQ(step(1), STEP_NEXT_PART) << "head 0's stroke cut head 1's piece too";
  EXPECT_EQ(step(0), STEP_NEXT_PART);
}

}  // namespace

// An emergency stop in the middle of a one-head run stops the engine: no piece is counted
// while the saw cannot cut, neither while the stop is held nor after the operator gave up
// the stopped move and released it.
TEST_F(ManualEngineTest, AnEmergencyStopMidRunCountsNoPieceThatWasNotCut) {
  for (const bool cancelMove : {false, true}) {
    SCOPED_TRACE(cancelMove ? "pressed during the cut move, move cancelled" : "held");
    ManualRig f;
    f.machine(1, 0, 1);
    f.st.manual.head[0].Text7 = "3";
    f.online(0, STEP_LOAD);
    for (int n = 0; n < 5; ++n) f.tick();
    ASSERT_EQ(f.step(), STEP_NEXT_PART) << "trimmed";
    f.tick();
    ASSERT_EQ(f.step(), STEP_CUT_POSITION);
    f.scripts();
    if (cancelMove) {
      f.sim().pressEstopAt(f.now() + 300);
      f.t.dialogs->expect("EMEGENCY STOP PRESSED", msgbox::Cancel);
    } else {
      f.sim().setEstop(true);
    }
    const QString stockBefore = f.st.manual.head[0].Text2;
    f.tick();
    EXPECT_GT(f.position(), 104) << "the cut move (to 103.125) had not arrived";
    f.scripts();
    if (cancelMove) f.sim().setEstop(false);
    for (int n = 0; n < 4; ++n) {
      f.tick();
      EXPECT_EQ(f.scripts(), QStringList{"saw_OFF.scr"}) << "tick " << n;
    }
    EXPECT_EQ(f.st.manual.head[0].Text7, "3");
    EXPECT_EQ(f.st.manual.head[0].Text2, stockBefore) << "no stock used";
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}
