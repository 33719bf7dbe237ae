/*
 * Runs the automatic engine on a simulated serial machine, mostly one timer tick at a time, and
 * checks the step each rail stands at afterwards. Each test puts the rails on line at a chosen
 * step, calls the tick and reads the result back from the station, which the engine, the button
 * handlers and the tests share. A tick lasts as long as its moves and waits, so stops and second
 * ticks are planted beforehand and strike while it is waiting. The later tests call the bounded
 * waits and the coordination rules directly, and the last one plays a whole plan from its start
 * button to its last cut.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "run/pattern_cursor.h"
#include "run/rail_coordination.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/run_fixture.h"
#include "run/run_tick.h"
#include "services/dialogs.h"

namespace {

// The automatic run on the simulated serial machine: rails from 10 to 150 in. at 1000 counts
// an inch, standing at their home end, and a plan of two patterns on 144 in. stock: 40 and
// 30 in., then 50 in.
struct RunRig : SerialRig {
  // Null until start() has run, so start() must come before tick().
  std::unique_ptr<RunEngine> engine;

  // Rails are 0-based here, while messages to the operator count from 1. Only the first two rails
  // get a plan, even on a three-axis machine. The halts are cleared and the timer flag is set
  // last, because a halt on rail 0 stops the run at the next tick and a tick does nothing while
  // the flag is false.
  void start(int axes, qint16 dual, qint16 pusher) {
    homedSerial(axes);
    runMachine(st, axes, dual, pusher);
    st.shell.machineRecord.AUTOMATIC = 1;
    t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
    writePlan(st, "FINAL_LIST0", {{1, 40}, {1, 30}, {2, 50}});
    writePlan(st, "FINAL_LIST1", {{1, 40}, {1, 30}, {2, 50}});
    for (int r = 0; r < qMin(axes, 2); ++r) showPlan(st, r, {"144", "144"});
    for (int a = 0; a < 4; ++a) st.machine.AXIS_HALT[a] = 0;
    engine = std::make_unique<RunEngine>(st);
    st.run.tmrProcessEngineOPT = true;
  }
  // On line is -1 and off line is 0. The step is written directly, so a test can begin in the
  // middle of a cycle without playing the steps before it.
  void online(int rail, qint16 step) {
    st.run.RAIL_ONLINE[rail] = -1;
    st.run.RAIL_STEP[rail] = step;
  }
  // Calls the timer's handler directly. It returns only when the tick is over, including the moves
  // and waits inside it.
  void tick() { engine->tmrProcessEngineOPT_Timer(); }
  // The position of rail 0 in inches.
  double position() { return 10 + std::abs(count()) / 1000.0; }
};

// The rig is kept apart from the gtest fixture so that a table-driven test can build a new one for
// each case.
struct Engine : ::testing::Test, RunRig {};

// A halted run sends rail 0 back to STEP_LOAD and reports the stop, even when that rail was
// already off line. In demonstration mode (DEMO -1) the rail keeps its step and the status bar
// stays empty.
TEST_F(Engine, AHaltOfRailZeroStopsTheRunAtTheNextTick) {
  struct Case {
    qint16 demo;
    qint16 online0;  // rail 0 on line (-1) or off line (0) when the stop comes
    qint16 stepAfter;
    QString statusBar;
  } cases[] = {{0, -1, STEP_LOAD, "PATTERN STOPPED."},
               {-1, -1, STEP_CUT, ""},
               {0, 0, STEP_LOAD, "PATTERN STOPPED."}};
  for (const Case& c : cases) {
    // A rig of its own for each case: the stop clears the timer flag and the on-line flag, which
    // would spoil the next case.
    RunRig f;
    f.start(2, 1, 0);
    Station& s = f.st;
    s.shell.DEMO = c.demo;
    f.online(0, STEP_CUT);
    s.run.RAIL_ONLINE[0] = c.online0;
    f.online(1, STEP_NEXT_PART);
    // Starts false, so that finding it true afterwards shows that the stop itself set it.
    s.run.OStatus = false;
    s.machine.AXIS_HALT[0] = 1;
    f.tick();
    EXPECT_FALSE(s.run.tmrProcessEngineOPT);
    EXPECT_TRUE(s.run.OStatus) << "the status timer runs again";
    EXPECT_EQ(s.run.RAIL_ONLINE[0], 0);
    EXPECT_EQ(s.run.rail[0].sscmdDriveReady, "START");
    EXPECT_EQ(s.run.RAIL_STEP[0], c.stepAfter);
    EXPECT_EQ(s.run.StatusBar, c.statusBar);
    EXPECT_EQ(s.run.RAIL_STEP[1], STEP_NEXT_PART) << "rail 2 keeps its step";
    EXPECT_EQ(s.run.RAIL_ONLINE[1], -1);
  }
}

TEST_F(Engine, ATwoAxisMachineStepsRailOneAloneUnlessItIsDual) {
  struct Case {
    int axes;
    qint16 dual;
    std::array<qint16, 3> after;  // steps of rails 0 to 2, all started at STEP_TRIM_POSITION
  } cases[] = {
      {2, 0, {STEP_TRIM_CUT, STEP_TRIM_POSITION, STEP_TRIM_POSITION}},
      {2, 1, {STEP_TRIM_CUT, STEP_TRIM_CUT, STEP_TRIM_POSITION}},
      {3, 1, {STEP_TRIM_CUT, STEP_TRIM_CUT, STEP_TRIM_POSITION}},  // rail controls end at 2
  };
  for (const Case& c : cases) {
    RunRig f;
    f.start(c.axes, c.dual, 0);
    // All three rails are on line at the same step, so a rail that stays behind was left out by
    // the engine's choice of rails and not by its own state.
    for (int r = 0; r < 3; ++r) f.online(r, STEP_TRIM_POSITION);
    f.tick();
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(f.st.run.RAIL_STEP[r], c.after[r]) << c.axes << " axes, dual " << c.dual;
    EXPECT_TRUE(f.st.run.tmrProcessEngineOPT);
  }
}

TEST_F(Engine, OffLineAndIdleRailsKeepTheirSteps) {
  start(2, 1, 0);
  online(0, STEP_IDLE);
  st.run.RAIL_STEP[1] = STEP_TRIM_POSITION;
  st.run.rail[1].sscmdDriveReady = "ON LINE";
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_IDLE);
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_TRIM_POSITION);
  EXPECT_EQ(st.run.rail[1].sscmdDriveReady, "START") << "an off-line rail's button is repainted";
  EXPECT_EQ(st.run.rail[1].txtMDR, "FALSE");

  // The rail is on line now and would step to STEP_TRIM_CUT, so only the timer flag holds it back.
  st.run.tmrProcessEngineOPT = false;  // no tick while the timer is off
  online(1, STEP_TRIM_POSITION);
  tick();
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_TRIM_POSITION);
}

// The marker wait delays each tick, so it may cost time only while txtLINE is visible. The clock
// must not advance at all when it is hidden.
TEST_F(Engine, TheDebugMarkersWaitOnlyWhileShown) {
  start(1, 0, 1);
  online(0, STEP_IDLE);
  const qint64 before = now();
  tick();
  EXPECT_EQ(now(), before) << "hidden: no marker, no wait";
  EXPECT_EQ(st.run.txtLINE, "");
  st.run.txtLINE_Visible = true;
  tick();
  EXPECT_EQ(st.run.txtLINE, "ST");
  EXPECT_GE(now() - before, 10);
}

TEST_F(Engine, ATickFiredWhileAnotherWaitsInAMoveIsSkipped) {
  start(1, 0, 1);
  online(0, STEP_LOAD);
  qint16 stepSeen = -1;
  // A zero timer fires only when events are processed, which first happens inside the waits of the
  // tick below. Its nested tick() must return without stepping the rail; otherwise the load step
  // would run twice at once.
  QTimer::singleShot(0, [&] {
    stepSeen = st.run.RAIL_STEP[0];
    tick();
  });
  const qint64 before = now();
  tick();
  EXPECT_EQ(engine->skippedTicks(), 1);
  EXPECT_EQ(stepSeen, STEP_LOAD) << "the second event came while the load step ran";
  EXPECT_GT(now() - before, 1000) << "the load move took its time";
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_CHECK_LOAD);
  // The target is 144 in. of stock plus 0.125 in. of kerf, 144.125 in. in all.
  EXPECT_NEAR(position(), 144 + 0.125, 0.1) << "stock, kerf and no back-up distance";
  EXPECT_FALSE(engine->ticking());
}

// The stop strikes at 40 in. on the way to about 144 in. A final position below 140 in. shows that
// the move itself was cut short, not just the steps after it.
TEST_F(Engine, AStopDuringTheLoadMoveStopsTheRunAtTheHaltCheck) {
  start(1, 0, 1);
  online(0, STEP_LOAD);
  // The operator presses STOP once the rail is on its way.
  const StopWhen stop(st, [&] { return position() >= 40; });
  tick();
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_LT(position(), 140) << "the move was stopped on its way";
}

TEST_F(Engine, AStopWhileTheLoadStepWaitsForStandStillKeepsTheRailWhereItIs) {
  start(1, 0, 1);
  online(0, STEP_LOAD);
  // The click is handled during the wait for standstill, before the load move is ordered. The rail
  // therefore stays near its home end at 10 in.
  QTimer::singleShot(0, [&] { SSCommand8_Click(st); });
  tick();
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_LT(position(), 11) << "no load move after the stop";
}

TEST_F(Engine, ARailStillMovingEndsTheTickAtItsLoadStep) {
  start(2, 1, 0);
  online(0, STEP_LOAD);
  online(1, STEP_TRIM_POSITION);
  // Starts a long move behind the engine's back, to 110 in. on the scale of position(), so the
  // rail is still under way when the load step looks at it. Counts run negative away from home.
  sim().axis(0).servoOn();
  sim().axis(0).moveTo(-100000, SimAxis::kOne / 4, SimAxis::kOne / 64);
  tick();
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  // Rail 2 would have stepped to STEP_TRIM_CUT had its turn come.
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_TRIM_POSITION) << "the tick ended before rail 2";
  EXPECT_EQ(st.run.SIZE_FROM_RUN, -1);
  EXPECT_EQ(st.run.rail[0].txtNewSize, "144") << "the run writes the stock length";
}

// Both waits depend on something that may never happen, so they give up, halt the rail and tell
// the operator why. They are called on a RunTick of their own, without the engine.
TEST_F(Engine, TheBoundedWaitsStopTheRunAndSayWhy) {
  start(1, 0, 1);
  online(0, STEP_CUT);
  RunTick tickOf(st);
  // On the last piece the next piece never comes.
  for (int i = 0; i < 2; ++i) SSCommand6_Click(st, 0);
  // The answer must be queued before the call, because the message comes up inside it.
  t.dialogs->expect("RAIL 1 FOUND NO NEXT PIECE - RUN STOPPED", msgbox::Ok);
  EXPECT_FALSE(tickOf.advanceToNextPiece(0));
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.run.RUN_ADVANCING, 0);

  // A rail that keeps moving never comes to rest.
  st.machine.AXIS_HALT[0] = 0;
  // The halt left by the first wait has been cleared, so the 1 checked at the end comes from this
  // one. The move has to outlast kStandStillMs.
  sim().axis(0).servoOn();
  sim().axis(0).moveTo(-140000, SimAxis::kOne / 4, SimAxis::kOne / 64);
  t.dialogs->expect("RAIL 1 DID NOT COME TO REST - RUN STOPPED", msgbox::Ok);
  const qint64 before = now();
  EXPECT_FALSE(tickOf.waitStandStill(0));
  EXPECT_GE(now() - before, RunTick::kStandStillMs);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(Engine, FailuresEndTheTickOrArePassedOverByTheModeSetLast) {
  start(1, 0, 1);
  // Switches the error log on; the last two checks read it.
  t.write("DEBUG.txt", "");
  RunTick tickOf(st);
  EXPECT_TRUE(tickOf.check(true, "tag"));
  EXPECT_FALSE(tickOf.ended());
  // Under GoOn a failed check is logged but still returns true, so the caller carries on. Under
  // EndTick the same failure returns false and marks the tick as ended. The mode holds until it is
  // set again.
  tickOf.onFailure(OnFailure::GoOn);
  EXPECT_TRUE(tickOf.check(false, "record"));
  EXPECT_FALSE(tickOf.ended());
  tickOf.onFailure(OnFailure::EndTick);
  EXPECT_FALSE(tickOf.check(false, "tag"));
  EXPECT_TRUE(tickOf.ended());
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("passed over: record"));
  EXPECT_TRUE(log.contains("tick ended: tag"));
}

TEST_F(Engine, TwoRailsWaitForEachOtherAtTheStroke) {
  start(2, 1, 0);
  online(0, STEP_CUT);
  online(1, STEP_NEXT_PART);
  // Two different targets show who moved: rail 1 must keep its 103.125, while rail 2 records its
  // 80 as LAST_CUT_POS on leaving STEP_NEXT_PART.
  st.machine.AXIS_TARGET[0] = 103.125f;
  st.machine.AXIS_TARGET[1] = 80;
  tick();
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_CUT) << "rail 1 waits for rail 2's stroke";
  EXPECT_EQ(st.machine.AXIS_TARGET[0], 103.125f);
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_CUT_POSITION);
  EXPECT_EQ(st.run.rail[1].LAST_CUT_POS, 80);
}

TEST_F(Engine, ADrillingSequenceRunsToItsEndWithinOneTick) {
  start(2, 1, 0);
  online(0, STEP_EARLY_DRILL);
  online(1, STEP_TRIM_POSITION);
  tick();
  // Early drill, drill position and drill in one tick. Rail 2 steps in every pass: to its
  // trim cut, where it then waits for rail 1's stroke.
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_CUT_POSITION);
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_TRIM_CUT);
  tick();
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_IN_POSITION) << "the next tick steps once";
}

// Each rule asks whether a rail may go on, given the other rail's step. An off-line partner does
// not hold a rail back in the cases listed for it. The cut position rule is one-sided: with the
// partner at STEP_NEXT_PART, rail 2 waits but rail 1 goes.
TEST_F(Engine, CoordinationRules) {
  start(2, 1, 0);
  struct Case {
    const char* rule;
    bool (*mayGo)(const Station&, int);
    int rail;
    qint16 otherStep;
    qint16 otherOnline;
    bool go;
  } cases[] = {
      {"drill", Drill_May_Go, 0, STEP_NEXT_PART, -1, false},
      {"drill", Drill_May_Go, 0, STEP_DRILL_POSITION, -1, false},
      {"drill", Drill_May_Go, 0, STEP_NEXT_PART, 0, true},
      {"drill", Drill_May_Go, 0, STEP_DRILL, -1, true},
      {"stroke", Stroke_May_Go, 0, STEP_NEXT_PART, -1, false},
      {"stroke", Stroke_May_Go, 0, STEP_TRIM_CUT, -1, true},
      {"stroke", Stroke_May_Go, 0, STEP_LOAD, -1, true},
      {"stroke", Stroke_May_Go, 0, STEP_NEXT_PART, 0, true},
      {"in position", In_Position_May_Go, 0, STEP_NEXT_PART, -1, false},
      {"in position", In_Position_May_Go, 0, STEP_CUT_POSITION, -1, true},
      {"in position", In_Position_May_Go, 0, STEP_NEXT_PART, 0, true},
      // Rail 2 waits for rail 1 while it has pieces after its current one.
      {"cut position", Cut_Position_May_Go, 1, STEP_NEXT_PART, -1, false},
      {"cut position", Cut_Position_May_Go, 1, STEP_IN_POSITION, -1, true},
      {"cut position", Cut_Position_May_Go, 0, STEP_NEXT_PART, -1, true},
  };
  for (const Case& c : cases) {
    // Maps 0 to 1 and 1 to 0. The asking rail always stands at STEP_CUT, so only the other rail's
    // state decides the answer.
    const int other = 1 - c.rail;
    st.run.RAIL_ONLINE[c.rail] = -1;
    st.run.RAIL_STEP[c.rail] = STEP_CUT;
    st.run.RAIL_ONLINE[other] = c.otherOnline;
    st.run.RAIL_STEP[other] = c.otherStep;
    EXPECT_EQ(c.mayGo(st, c.rail), c.go) << c.rule << ", other at " << c.otherStep;
  }
  // On its last piece rail 1 no longer holds rail 2 back.
  st.run.RAIL_STEP[0] = STEP_NEXT_PART;
  // The first pattern holds 40 and 30, so index 1 is its last piece.
  st.run.rail[0].LST_OPT.select(1);
  EXPECT_TRUE(Cut_Position_May_Go(st, 1));
}

TEST_F(Engine, ADemonstrationRunCutsThePlanPatternByPattern) {
  start(1, 0, 1);
  st.shell.DEMO = -1;
  // start() has set the flag; it is cleared so that the button must set it again.
  st.run.tmrProcessEngineOPT = false;
  sscmdDriveReady_Click(st, 0);  // ON LINE starts a one-rail pusher
  ASSERT_TRUE(st.run.tmrProcessEngineOPT);
  ASSERT_EQ(st.run.RAIL_ONLINE[0], -1);

  QList<qint16> steps;
  QStringList cut;
  // A full run ends by taking the rail off line. The limit of 40 ticks keeps a run that never
  // finishes from hanging the test.
  for (int i = 0; i < 40 && st.run.RAIL_ONLINE[0] == -1; ++i) {
    // Noted before the tick, because the tick moves the rail on from STEP_CUT. Entries read
    // pattern:piece, so 1:30 is the 30 in. piece of pattern 1.
    if (st.run.RAIL_STEP[0] == STEP_CUT) cut << st.run.rail[0].Text9 + ":" + currentPiece(st, 0);
    tick();
    steps << st.run.RAIL_STEP[0];
  }
  EXPECT_EQ(cut, (QStringList{"1:40", "1:30", "2:50"}));
  // The load and trim steps come once for the stock; from STEP_NEXT_PART on, the cycle repeats for
  // each piece.
  EXPECT_EQ(steps.mid(0, 8),
            (QList<qint16>{STEP_CHECK_LOAD, STEP_WAIT_LOAD, STEP_TRIM_CUT, STEP_NEXT_PART,
                           STEP_CUT_POSITION, STEP_IN_POSITION, STEP_CUT, STEP_NEXT_PART}));
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0) << "off line after the last pattern";
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(engine->skippedTicks(), 0);
}

}  // namespace
