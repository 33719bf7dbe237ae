#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include "common/recording_front_screen.h"
#include "scripts/home_machine.h"
#include "scripts/runners.h"
#include "scripts/script_rig.h"
#include "services/dialogs.h"

namespace {

struct Runners : ::testing::Test, ScriptRig {
  void SetUp() override {
    setUpRig();
    script("saw_OFF.scr", {"TURN OFF BOARD 1 SAW"});
    st.run.RAIL_ONLINE[0] = -1;
  }
  // Every scripted move reports its status line, in running order. The screen in front is
  // refreshed as a serial move starts and again when the script's move has ended: one entry
  // per move.
  QStringList recordMoves() {
    front = std::make_unique<RecordingFrontScreen>(st);
    front->onRefresh = [this] {
      if (moves.isEmpty() || moves.last() != st.scripts.SCRIPT_STATUS)
        moves << st.scripts.SCRIPT_STATUS;
    };
    return {};
  }
  QStringList moves;
  std::unique_ptr<RecordingFrontScreen> front;
};

}  // namespace

TEST_F(Runners, MoveScriptTakesTheAxisToItsTarget) {
  script("MOVE0.SCR", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});  // found whatever its case
  st.machine.AXIS_TARGET[0] = 50;
  READ_SCRIPT(st, "move0.scr", 0);
  EXPECT_NEAR(position(), 50, 0.03);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
}

TEST_F(Runners, LoopRepeatsItsRangeInPlaceOfItself) {
  recordMoves();
  script("loop.scr",
         {"MOVE ABSOLUTE STOP TO POSITION: 11 INCHES", "MOVE ABSOLUTE STOP TO POSITION: 12 INCHES",
          "MOVE ABSOLUTE STOP TO POSITION: 13 INCHES", "LOOP TO LINE NUM: 2 LOOP CNT: 2",
          "MOVE ABSOLUTE STOP TO POSITION: 15 INCHES", "", "TURN ON BOARD 1 CLAMP"});
  READ_SCRIPT(st, "loop.scr", 0);
  QStringList targets;
  for (const QString& m : moves) targets << m.section(' ', 4, 4);
  EXPECT_EQ(targets, QStringList({"11.000", "12.000", "13.000", "12.000", "13.000", "12.000",
                                  "13.000", "15.000"}));
  EXPECT_FALSE(output(0)) << "the empty line ends the script";
}

TEST_F(Runners, FailedWaitAsksWithTheCodeText) {
  struct Case {
    std::vector<int> answers;
    bool sawOn, online, halted;
    qint64 minMs;  // the wait ran once per answer
  } cases[] = {
      {{msgbox::Abort}, false, false, true, 2000},
      {{msgbox::Cancel}, true, true, false, 2000},
      {{msgbox::Retry, msgbox::Cancel}, true, true, false, 4000},
  };
  t.write("ERROR/12.txt", "CLAMP DID NOT CLOSE\r\n");
  script("saw.scr", {"TURN ON BOARD 1 SAW", "WAIT SEC1: 2 BOARD 1 CLAMPED NOR ERR CODE: *12*",
                     "TURN ON BOARD 1 CLAMP"});
  for (const Case& c : cases) {
    st.machine.AXIS_HALT[0] = 0;
    st.run.RAIL_ONLINE[0] = -1;
    for (int a : c.answers) t.dialogs->expect("/ERROR/12.txt", a);
    const qint64 start = now();
    READ_SCRIPT(st, "saw.scr", 0);
    EXPECT_EQ(t.dialogs->seen().back().kind, "ERROR_MSGBOX");
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_GE(now() - start, c.minMs);
    EXPECT_EQ(output(1), c.sawOn);
    EXPECT_FALSE(output(0)) << "no line after the failed one";
    EXPECT_EQ(st.run.RAIL_ONLINE[0] != 0, c.online);
    EXPECT_EQ(st.machine.AXIS_HALT[0] != 0, c.halted);
  }
}

// ABORT on a failed step stops the rail whose script failed: the engine's next script for
// that rail (its move, its cut) runs no line.
TEST_F(Runners, AbortStopsTheRailSoItsNextScriptRunsNoLine) {
  script("load.scr", {"WAIT SEC1: 1 BOARD 1 CLAMPED NOR ERR CODE: NO STOCK"});
  script("next.scr", {"TURN ON BOARD 1 CLAMP"});
  for (const qint16 rail : {0, 1}) {
    SCOPED_TRACE(rail);
    st.machine.AXIS_HALT = {};
    st.run.RAIL_ONLINE[size_t(rail)] = -1;
    t.dialogs->expect("NO STOCK", msgbox::Abort);
    READ_SCRIPT(st, "load.scr", rail);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.run.RAIL_ONLINE[size_t(rail)], 0);
    EXPECT_EQ(st.machine.AXIS_HALT[size_t(rail)], 1);
    READ_SCRIPT(st, "next.scr", rail);
    EXPECT_FALSE(output(0));
  }
}

TEST_F(Runners, AbortInTheSawOffScriptEndsWithoutRunningItAgain) {
  script("saw_OFF.scr", {"WAIT SEC1: 1 BOARD 1 CLAMPED NOR ERR CODE: SAW STUCK"});
  t.dialogs->expect("SAW STUCK", msgbox::Abort);
  READ_SCRIPT(st, "saw_OFF.scr", 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(st.run.RAIL_ONLINE[0], -1);
}

TEST_F(Runners, StopFlagOrEmergencyStopEndsTheRunBeforeTheNextLine) {
  script("cut.scr", {"TURN ON BOARD 1 SAW", "DELAY SEC: 1", "TURN ON BOARD 1 CLAMP"});
  // A STOP button pressed while the delay runs (after the first line).
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, [&] {
    if (output(1)) st.machine.AXIS_HALT[0] = 1;
  });
  stop.start(0);
  READ_SCRIPT(st, "cut.scr", 0);
  stop.stop();
  EXPECT_FALSE(output(0));
  EXPECT_FALSE(output(1)) << "switched off by saw_OFF.scr";
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  // The emergency stop: nothing runs at all.
  st.machine.AXIS_HALT[0] = 0;
  sim().setEstop(true);
  READ_SCRIPT(st, "cut.scr", 0);
  EXPECT_FALSE(output(1));
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

// STOP or the emergency stop, pressed once the saw runs, ends the script soon: also a loop
// of steps that never wait, and a delay of any length. The saw-off script switches the saw
// off in either case (under the emergency stop it used to run no line, and the saw came back
// on with the release).
TEST_F(Runners, StopOrEmergencyStopEndsLoopsThatNeverWaitAndLongDelays) {
  struct Case {
    const char* what;
    QStringList commands;
    bool estop;
  } cases[] = {
      {"loop without a wait",
       {"TURN ON BOARD 1 SAW", "TURN ON BOARD 1 CLAMP", "TURN OFF BOARD 1 CLAMP",
        "LOOP TO LINE NUM: 2 LOOP CNT: 30000"},
       false},
      {"an hour's delay",
       {"TURN ON BOARD 1 SAW", "DELAY SEC: 3600", "TURN ON BOARD 1 CLAMP"},
       false},
      {"an hour's delay, emergency stop",
       {"TURN ON BOARD 1 SAW", "DELAY SEC: 3600", "TURN ON BOARD 1 CLAMP"},
       true},
      {"a delay beyond any time",
       {"TURN ON BOARD 1 SAW", "DELAY SEC: 1e300", "TURN ON BOARD 1 CLAMP"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim().setEstop(false);
    sim().setOutput(0, 0, false);
    st.machine.AXIS_HALT[0] = 0;
    script("cut.scr", c.commands);
    bool pressed = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (pressed || !output(1)) return;
      pressed = true;
      if (c.estop)
        sim().setEstop(true);
      else
        st.machine.AXIS_HALT[0] = 1;
    });
    press.start(0);
    const qint64 start = now();
    READ_SCRIPT(st, "cut.scr", 0);
    EXPECT_TRUE(pressed);
    EXPECT_LT(now() - start, 1000);
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_FALSE(output(1)) << "switched off by saw_OFF.scr";
    EXPECT_FALSE(output(0));
  }
  sim().setEstop(false);
}

// A STOP pressed again while the saw-off script runs does not cut it short: everything it
// switches off is off.
TEST_F(Runners, AStopPressedDuringTheSawOffScriptLetsItRunToItsEnd) {
  script("saw_OFF.scr", {"TURN OFF BOARD 1 SAW", "TURN OFF BOARD 1 CLAMP"});
  sim().setOutput(0, 0, true);
  sim().setOutput(0, 1, true);
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, [&] { st.machine.AXIS_HALT[0] = 1; });
  stop.start(0);
  Saw_Off(st);
  stop.stop();
  EXPECT_FALSE(output(1));
  EXPECT_FALSE(output(0));
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(Runners, UnrunnableScriptsStopTheRailWithAMessage) {
  QStringList tooLong;
  for (int i = 0; i < 52; ++i) tooLong << "TURN ON BOARD 1 CLAMP";
  struct Case {
    const char* name;
    QStringList commands;
    const char* message;
  } cases[] = {
      {"long.scr", tooLong, "MORE THAN 51"},
      {"loop1.scr", {"TURN ON BOARD 1 CLAMP", "LOOP TO LINE NUM: X LOOP CNT: 2"}, "LOOP"},
      {"loop2.scr", {"TURN ON BOARD 1 CLAMP", "LOOP TO LINE NUM: 1 LOOP CNT: many"}, "LOOP"},
      {"loop3.scr", {"TURN ON BOARD 1 CLAMP", "LOOP TO LINE NUM: 5 LOOP CNT: 1"}, "LOOP"},
  };
  for (const Case& c : cases) {
    st.machine.AXIS_HALT[0] = 0;
    script(c.name, c.commands);
    t.dialogs->expect(c.message, msgbox::Ok);
    READ_SCRIPT(st, c.name, 0);
    EXPECT_TRUE(t.dialogs->allAnswered()) << c.name;
    EXPECT_FALSE(output(0)) << c.name;
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << c.name;
  }
  t.write("CUEPLAN/nomark.scr", "001: TURN ON BOARD 1 CLAMP\r\n");
  t.dialogs->expect("Start CuePlan", msgbox::Ok);
  READ_SCRIPT(st, "nomark.scr", 0);
  EXPECT_FALSE(output(0));

  // A script that is there but cannot be read (every read of this file fails): its message,
  // and the rail stops as for a script that cannot be run.
  st.machine.AXIS_HALT[0] = 0;
  ASSERT_TRUE(QFile::link("/proc/self/mem", t.path("CUEPLAN/saw.scr")));
  t.dialogs->expect("NO SCRIPT LOADED!!!", msgbox::Ok);
  READ_SCRIPT(st, "saw.scr", 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen().back().title, "saw.scr");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(Runners, NothingRunsInDemonstrationModeOrWhileTheMenuIsBusy) {
  script("clamp.scr", {"TURN ON BOARD 1 CLAMP"});
  st.shell.MENU_BUSY = -1;
  READ_SCRIPT(st, "clamp.scr", 0);
  EXPECT_FALSE(output(0));
  st.shell.MENU_BUSY = 0;
  READ_SCRIPT(st, "missing.scr", 0);  // no file: no word
  READ_SCRIPT(st, "../clamp.scr", 0);
  READ_SCRIPT(st, "clamp.scr", 0);
  EXPECT_TRUE(output(0));
}

TEST_F(Runners, WrappersRunTheirScripts) {
  recordMoves();
  script("notch.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var2"});
  Run_Notch_Script(st, 30);
  EXPECT_NEAR(position(), 30, 0.03);

  // The start-up script's way of running while the rail is stopped.
  st.machine.AXIS_HALT[0] = 1;
  script("saw_OFF.scr", {"TURN OFF BOARD 1 SAW", "TURN ON BOARD 1 CLAMP"});
  Saw_Off(st);
  EXPECT_TRUE(output(0));
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  st.machine.AXIS_HALT[0] = 0;
  t.write("MOTION.LOG", "");
  st.machine.AXIS_TARGET[0] = 40;
  script("move0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"}, "");  // program folder
  VErify_Position(st, 0);
  EXPECT_EQ(st.machine.motion.VERIFY_MOVE_FLAG, -1);
  EXPECT_NEAR(position(), 40, 0.03);
  EXPECT_TRUE(motionLog().contains("VERIFY MOVE0"));
}

TEST_F(Runners, HomingScriptOfANotcherBuild) {
  st.shell.machineRecord.Fabricate = 1;
  // A homing script that is missing or cannot be run has homed nothing.
  struct Case {
    const char* file;  // nullptr: none
    const char* message;
  } cases[] = {
      {nullptr, "NO SCRIPT LOADED!!!"},
      {"001: TURN ON BOARD 1 CLAMP\r\n", "NO START LINE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.file) t.write("CUEPLAN/HOME0.scr", c.file);
    st.machine.MACHINE_HOMED = -1;
    t.dialogs->expect(c.message, msgbox::Ok);
    EXPECT_FALSE(READ_HOME(st, 0));
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_EQ(st.machine.motion.HOMING_FLAG, 0) << "the position display is not held";
  }
  EXPECT_FALSE(output(0));

  script("HOME0.scr",
         {"TURN ON BOARD 1 CLAMP", "WAIT SEC1: 1 BOARD 1 SAW DOWN NOR ERR CODE: NO SAW",
          "TURN ON BOARD 1 SAW"});
  t.dialogs->expect("NO SAW", msgbox::Retry).expect("NO SAW", msgbox::Ignore);
  READ_HOME(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(output(1)) << "any other answer goes on";
  EXPECT_EQ(st.machine.motion.HOMING_FLAG, 0);

  st.machine.motion.HOMING_FLAG = 0;
  st.shell.machineRecord.Fabricate = 0;
  script("HOME0.scr", {"TURN OFF BOARD 1 SAW"});
  READ_HOME(st, 0);
  EXPECT_TRUE(output(1)) << "only notcher builds";
}

// A homing script holds the position display only while it runs: one that is missing,
// cannot be run or is stopped part way leaves the display of later moves working.
TEST_F(Runners, AHomingScriptThatEndsEarlyLetsLaterMovesShowTheirPosition) {
  recordMoves();
  script("move0.scr", {"MOVE ABSOLUTE STOP TO POSITION: 20 INCHES"});
  struct Case {
    const char* what;
    const char* home;  // nullptr: no home.scr
    bool stopped;
  } cases[] = {
      {"missing", nullptr, false},
      {"no start line", "001: RESET STOP\r\n", false},
      {"stopped", "CuePlan\r\n--- Start CuePlan ---\r\n001: RESET STOP\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(t.path("CUEPLAN/home.scr"));
    if (c.home) t.write("CUEPLAN/home.scr", c.home);
    if (c.home && !c.stopped) t.dialogs->expect("Start CuePlan", msgbox::Ok);
    st.machine.AXIS_HALT[0] = c.stopped ? 1 : 0;
    READ_SCRIPT(st, "home.scr", 0);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.machine.motion.HOMING_FLAG, 0);
    st.machine.AXIS_HALT[0] = 0;
    moves.clear();
    READ_SCRIPT(st, "move0.scr", 0);
    EXPECT_EQ(moves, QStringList({"ABSOLUTE MOVE STOP TO 20.000 in."}));
  }
}

// A notcher whose homing velocity is 0: the HOME step of its homing script homes nothing, so
// HOME MACHINE leaves the machine unhomed and the rest of the script does not run.
TEST_F(Runners, AHomingStepThatCannotHomeLeavesTheMachineUnhomed) {
  st.shell.machineRecord.Fabricate = 1;
  st.shell.params.HOME_VELOCITY[0] = 0;
  script("HOME0.scr", {"HOME STOP", "TURN ON BOARD 1 CLAMP"});
  st.machine.MACHINE_HOMED = -1;
  t.dialogs->expect("HOME VELOCITY is 0.", msgbox::Ok);
  Home_Machine(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_FALSE(output(0));
}

// The emergency stop ends a notcher's homing script before its next step, also when it cuts
// the last step short: the machine is not homed. The delays it cut short hurried the script on,
// the saw was switched on under the stop and the machine declared homed.
TEST_F(Runners, TheEmergencyStopEndsAHomingScriptUnhomed) {
  st.shell.machineRecord.Fabricate = 1;
  const QStringList scripts[] = {
      {"TURN ON BOARD 1 CLAMP", "DELAY SEC: 5", "TURN ON BOARD 1 SAW", "DELAY SEC: 5"},
      {"TURN ON BOARD 1 CLAMP", "DELAY SEC: 5"},
  };
  for (const QStringList& commands : scripts) {
    SCOPED_TRACE(commands.size());
    script("HOME0.scr", commands);
    st.machine.MACHINE_HOMED = -1;
    st.machine.AXIS_HALT[0] = 0;
    QTimer::singleShot(0, [&] {
      t.clock->advance(1000);
      sim().setEstop(true);
    });
    EXPECT_FALSE(READ_HOME(st, 0));
    sim().setEstop(false);
    EXPECT_FALSE(output(1));
    EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  }
}

// A notcher's homing script that does not run to its end has not homed the machine: HOME
// MACHINE must leave it unhomed so that the next positioned move homes again, and a run
// that homes through the script stops.
TEST_F(Runners, HomingScriptCancelledOrStoppedLeavesTheMachineUnhomed) {
  st.shell.machineRecord.Fabricate = 1;
  script("HOME0.scr", {"WAIT SEC1: 1 BOARD 1 SAW DOWN NOR ERR CODE: NO SAW",
                       "TURN ON BOARD 1 CLAMP", "MOVE ABSOLUTE STOP TO POSITION: 5 INCHES"});
  struct Case {
    const char* what;
    int answer;    // to the failed WAIT
    bool homed;    // READ_HOME's word and MACHINE_HOMED afterwards
    bool clampOn;  // the script went on
  } cases[] = {
      {"cancelled", msgbox::Cancel, false, false},
      {"went on, then a move below the minimum stops the axis", msgbox::Ignore, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim().setOutput(0, 0, false);
    st.machine.MACHINE_HOMED = -1;
    st.machine.AXIS_HALT[0] = 0;
    t.dialogs->expect("NO SAW", c.answer);
    if (c.clampOn) t.dialogs->expect("Length is too small!", msgbox::Ok);
    EXPECT_EQ(READ_HOME(st, 0), c.homed);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(output(0), c.clampOn);
    EXPECT_EQ(st.machine.MACHINE_HOMED, c.homed ? -1 : 0);
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_EQ(st.machine.motion.HOMING_FLAG, 0);
  }

  // HOME MACHINE does not declare the machine homed after a cancelled script, and does
  // after one that ran to its end.
  st.machine.MACHINE_HOMED = 0;
  t.dialogs->expect("NO SAW", msgbox::Cancel);
  Home_Machine(st);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  script("HOME0.scr", {"TURN ON BOARD 1 CLAMP"});
  Home_Machine(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
}

// A homing step that stops the axis (a move below the minimum) ends the homing at the LOOP line
// that follows it: the loop's repetitions ran on, each line refused and put to the operator as
// RAIL 1 IS STOPPED with Retry and Cancel.
TEST_F(Runners, AHomingStoppedBeforeItsLoopRepeatsNothing) {
  st.shell.machineRecord.Fabricate = 1;
  script("HOME0.scr", {"TURN ON BOARD 1 CLAMP", "MOVE ABSOLUTE STOP TO POSITION: 5 INCHES",
                       "LOOP TO LINE NUM: 1 LOOP CNT: 2", "TURN ON BOARD 1 SAW"});
  st.machine.MACHINE_HOMED = -1;
  t.dialogs->expect("Length is too small!", msgbox::Ok);
  EXPECT_FALSE(READ_HOME(st, 0));
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen().size(), 1u);
  EXPECT_FALSE(output(1));
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
}
