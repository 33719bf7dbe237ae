#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "machine/moves.h"
#include "run/auto_run_rig.h"
#include "scripts/runners.h"

namespace {

struct CutRig : AutoRunRig {
  // One pusher rail with a one-pattern plan of 40 and 30 in. on 144 in. stock, on line.
  void onePattern(qint16 automatic = 1) {
    setUpRun(1, 0, 1);
    st.shell.machineRecord.AUTOMATIC = automatic;
    writePlan(st, "FINAL_LIST0", {{1, 40, 1, "B1"}, {1, 30, 1, "B2"}});
    writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}});
    showPlan(st, 0, {"144"});
    startRun(1);
  }
  void tick() {
    engine->tmrProcessEngineOPT_Timer();
    Delay(st.clock(), 0.2);
  }
};
struct CutStep : ::testing::Test, CutRig {};

}  // namespace

// A rail standing within MIN_CUT_LENGTH 12 of the saw (at 11 in.) is moved out to
// MIN_CUT_LENGTH + back-up 2 = 14 in. before the stroke.
TEST_F(CutStep, ARailInTheSawZoneIsMovedOutBeforeTheStroke) {
  onePattern();
  st.machine.AXIS_TARGET[0] = 11;
  READ_SCRIPT(st, "move0.scr", 0);
  ASSERT_NEAR(position(), 11, 0.05);
  st.run.RAIL_STEP[0] = STEP_CUT;
  tick();
  EXPECT_NEAR(position(), 14, 0.05);
  EXPECT_TRUE(logTexts("MOTION.LOG").contains("EXIT_CLAMP.SCR"));
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_NEXT_PART) << "then the stroke and the booking";
  EXPECT_EQ(texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid"),
            (QStringList{"1", "0"}));
}

// STOP pressed while that rail moves out of the saw zone stops the run with the rail off line
// and its button START, nothing cut or booked; ON LINE then puts it on line again (it was left
// on line behind its START button, so ON LINE took it off).
TEST_F(CutStep, AStopWhileTheRailMovesOutOfTheSawZoneLeavesItOffLine) {
  onePattern();
  st.machine.AXIS_TARGET[0] = 11;
  READ_SCRIPT(st, "move0.scr", 0);
  st.run.RAIL_STEP[0] = STEP_CUT;
  const StopWhen stop(st, [&] { return position() >= 12.5; });
  tick();
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.rail[0].sscmdDriveReady, "START");
  EXPECT_FALSE(logTexts("MOTION.LOG").contains("Saw_Continue.scr"));
  EXPECT_EQ(texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid"),
            (QStringList{"0", "0"}));
  sscmdDriveReady_Click(st, 0);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], -1);
}

// STOP pressed while rail 1's position is verified after its move out of the saw zone, rail 2
// in the zone too: the halts cleared for rail 2's move out took the STOP with them. Before a cut
// the saw stroked and booked the piece; before a trim rail 2 moved and the trim completed, rail 1
// back on line behind its START button. The run stops there, nothing cut, rail 2 where it stood.
TEST(CutStepStop, AStopWhileThePositionIsVerifiedGoesNoFurther) {
  struct Case {
    qint16 step;
    const char* notLogged;
  } cases[] = {{STEP_CUT, "Saw_Continue.scr"}, {STEP_TRIM_CUT, "TRIM COMPLETE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    CutRig f;
    Station& st = f.st;
    f.setUpRun(2, 1, 0);
    writePlan(st, "FINAL_LIST0", {{1, 40, 1, "B1"}, {1, 30, 1, "B2"}});
    writePlan(st, "FINAL_LIST1", {{1, 50, 1, "B3"}});
    f.writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}, {"P1", 50, "B3"}});
    showPlan(st, 0, {"144"});
    showPlan(st, 1, {"144"});
    f.startRun(2);
    for (qint16 rail : {0, 1}) {
      st.machine.AXIS_TARGET[size_t(rail)] = 11;
      READ_SCRIPT(st, rail == 0 ? "move0.scr" : "move1.scr", rail);
    }
    st.run.RAIL_STEP[0] = c.step;
    st.run.RAIL_STEP[1] = STEP_WAIT_LOAD;
    st.run.RAIL_ONLINE[1] = 0;
    const StopWhen stop(st, [&] { return st.machine.motion.VERIFY_MOVE_FLAG == -1; });
    f.tick();
    EXPECT_TRUE(stop.pressed()) << "the position was verified";
    EXPECT_FALSE(f.logTexts("MOTION.LOG").contains(c.notLogged));
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid"),
              (QStringList{"0", "0", "0"}));
    EXPECT_NEAR(10 + std::abs(f.count(1)) / 1000.0, 11, 0.05) << "rail 2 stays where it stood";
    EXPECT_FALSE(st.run.tmrProcessEngineOPT);
    EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
    EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
    EXPECT_EQ(st.run.RAIL_ONLINE[1], 0);
  }
}

// On a DUAL machine one stroke cuts both rails' pieces. STOP pressed in the wait for the
// cutting rail's next piece, after the stroke: the other rail's piece was cut all the same and
// is booked (the stop had set its step back to the load, so it was left cut but unbooked, to be
// cut again at the restart).
TEST_F(CutStep, AStopAfterTheStrokeStillBooksTheOtherRailsPiece) {
  setUpRun(2, 1, 0);
  writePlan(st, "FINAL_LIST0", {{1, 40, 1, "B1"}, {1, 30, 1, "B2"}});
  writePlan(st, "FINAL_LIST1", {{1, 50, 1, "B3"}, {1, 20, 1, "B4"}});
  writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}, {"P1", 50, "B3"}, {"P1", 20, "B4"}});
  showPlan(st, 0, {"144"});
  showPlan(st, 1, {"144"});
  startRun(2);
  st.machine.AXIS_TARGET[0] = 80;
  Load_Machine(st, 80, 0);
  Load_Machine(st, 90, 1);  // both clear of the saw
  Delay(st.clock(), 10);
  st.run.RAIL_STEP[0] = STEP_CUT;
  st.run.RAIL_STEP[1] = STEP_CUT;
  st.machine.AXIS_TARGET[1] = 90;
  const StopWhen stop(st, [&] { return st.run.RUN_ADVANCING == -1; });
  tick();
  EXPECT_TRUE(stop.pressed()) << "the rail went on to its next piece";
  EXPECT_TRUE(logTexts("MOTION.LOG").contains("Saw_Continue.scr"));
  EXPECT_EQ(texts("cutlist.mdb", "SELECT BIN_INFO || ' ' || QTY_CUT FROM JOB1 ORDER BY rowid"),
            (QStringList{"B1 1", "B2 0", "B3 1", "B4 0"}));
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
}

// The end of the list: the waste bin reminder only while the list goes on; records only with
// reporting on, the counters always.
TEST_F(CutStep, EndOfTheListWasteMessageAndReporting) {
  struct Case {
    bool wasteFile;
    qint16 listCompleted, reporting;
    bool message;
    int pieceRows;
  } cases[] = {{true, 0, -1, true, 2}, {true, 1, -1, false, 2}, {false, 0, 0, false, 0}};
  for (const Case& c : cases) {
    CutRig f;
    f.onePattern();
    if (c.wasteFile) f.t.write("Waste_Msg.txt", "");
    f.st.cutlists.LIST_COMPLETED = c.listCompleted;
    f.st.shell.params.ENABLE_REPORTING = c.reporting;
    if (c.message) f.t.dialogs->expect("CHECK WASTE BIN!", msgbox::Ok);
    if (c.listCompleted) f.t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    ASSERT_GT(f.runToEnd(1), 0);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    EXPECT_EQ(f.texts("VRO_REPORT.MDB", "SELECT count(*) FROM \"P1~WHITE\" WHERE BATCH = 0"),
              c.pieceRows ? QStringList{QString::number(c.pieceRows)} : QStringList{});
    EXPECT_EQ(f.texts("VRORPT.MDB", "SELECT PIECES, PATTERNS FROM CURRENT"), QStringList{"2 1"});
  }
}

// The semi-automatic pusher: the operator trims and presses CONTINUE, and the trim completes.
TEST_F(CutStep, SemiAutomaticTrimWaitsForContinueThenCompletes) {
  onePattern(0);
  // Without the saw's stroke script the operator's CONTINUE is Continue.scr.
  QFile::remove(t.path("CUEPLAN/Saw_Continue.scr"));
  st.run.RAIL_STEP[0] = STEP_TRIM_CUT;
  st.machine.AXIS_TARGET[0] = 143.25f;
  tick();
  EXPECT_TRUE(logTexts("MOTION.LOG").contains("Continue.scr"));
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_NEXT_PART);
  EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], 143.125f);
  EXPECT_TRUE(st.run.rail[0].txtSTATUS.endsWith(" --  TRIM Part. -- Press CONTINUE!"));
}
