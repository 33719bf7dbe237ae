/*
 * Feeds single script lines to the interpreter on a simulated machine. Script_Status turns a line
 * into the text shown to the operator and notes the axis it concerns, without switching or moving
 * anything. Script_Decrypt carries the line out and returns 0 when the step fails, leaving the
 * reason in SCRIPT_ERROR_TEXT and the picture in ERROR_PICTURE. Both work on the shared state st,
 * so the tests set flags, targets and old error texts there first and read the outcome back from
 * it, from the outputs and from the axis position.
 */
#include <gtest/gtest.h>

#include "common/recording_front_screen.h"
#include "scripts/interpreter.h"
#include "scripts/script_rig.h"
#include "services/dialogs.h"

namespace {

struct Interpreter : ::testing::Test, ScriptRig {
  void SetUp() override {
    setUpRig();
    // Two axes share one name on purpose, so that the tests can tell which of them a lookup by
    // name picks.
    st.machine.AXIS_NAME[1] = "PUSHER ARM";
    st.machine.AXIS_NAME[2] = "PUSHER ARM";
    // The second index is the board counted from 0: these two points belong to the lines that say
    // BOARD 2.
    st.machine.IO_MAP.INPUT_NAME[5][1] = "HOME SWITCH";
    st.machine.IO_MAP.OUTPUT_NAME[4][1] = "CLAMP";
  }
};

}  // namespace

TEST_F(Interpreter, StatusTextsAndTheAxisEachLineNames) {
  Parameters& p = st.shell.params;
  // Variables in a script count from 1, the array from 0: del_var3 reads TIMER_VALUE[2], hence 1.5
  // seconds.
  p.TIMER_VALUE[2] = 1.5f;
  // move_var3 takes this offset off the target: 50 - 0.5 gives the 49.500 expected below.
  p.MAT_OFFSET[0] = 0.5f;
  st.machine.AXIS_TARGET[0] = 50;
  struct Case {
    const char* line;
    const char* status;
    qint16 axis;  // CURRENT_AXIS afterwards (starting from 3)
  } cases[] = {
      {"001: DELAY SEC: 2", "DELAY FOR  2 SECONDS.", 3},
      {"001: DELAY VAR: del_var3", "DELAY FOR  1.5 SECONDS.", 3},
      {"001: HOME PUSHER ARM", "HOMING PUSHER ARM", 2},  // the last axis of that name
      {"001: RESET NOBODY", "NOBODY RESET", 3},          // no such axis: unchanged
      {"001: JOG STOP FORWARD 500 FOR 2 S", "MOVING FOR 2 SECONDS", 0},
      {"001: JOG STOP REVERSE 500 WHILE BOARD 2 HOME SWITCH (NORMAL)", "MOVING WHILE HOME SWITCH",
       0},
      {"001: MOVE ABSOLUTE STOP TO POSITION: 12.5 INCHES", "ABSOLUTE MOVE STOP TO 12.500 in.", 0},
      {"001: MOVE ABSOLUTE STOP TO VARIABLE: move_var3", "ABSOLUTE MOVE STOP TO 49.500 in.", 0},
      {"001: MOVE ABSOLUTE STOP TO VARIABLE: other", "ABSOLUTE MOVE STOP TO .000 in.", 0},
      {"001: WAIT SEC1: 5 BOARD 2 HOME SWITCH NOR ERR CODE: *12*", "WAITING FOR HOME SWITCH", 1},
      {"001: TURN OFF BOARD 2 CLAMP", "DE-ACTIVATING CLAMP", 1},
      {"001: TURN ON BOARD 1 SAW", "ACTIVATING SAW", 0},
  };
  for (const Case& c : cases) {
    // No line here names axis 3, so a 3 left afterwards means the line did not set the axis. A
    // line with just a board sets board minus 1, BOARD 2 giving 1; a JOG keeps the axis it names
    // even if it also names a board.
    st.machine.CURRENT_AXIS = 3;
    st.scripts.SCRIPT_STATUS = "before";
    EXPECT_EQ(Script_Status(st, c.line, 0), c.status) << c.line;
    EXPECT_EQ(st.machine.CURRENT_AXIS, c.axis) << c.line;
  }
  // The last case is TURN ON BOARD 1 SAW, whose output is number 1. That case must stay last,
  // since the lines below expect its text to remain.
  EXPECT_FALSE(output(1)) << "nothing executed";
  // Lines without a status text keep the last one.
  for (const char* line : {"001: MOTOR OFF", "001: LOOP TO LINE NUM: 1 LOOP CNT: 2"})
    EXPECT_EQ(Script_Status(st, line, 0), "ACTIVATING SAW");

  // Metric changes the display and not the script, whose positions stay in inches: 50 * 25.4 is
  // shown as 1270.0 mm, with one decimal instead of three.
  p.METRIC = -1;
  p.UNIT_FACTOR = 25.4f;
  EXPECT_EQ(Script_Status(st, "001: MOVE ABSOLUTE STOP TO POSITION: 50 INCHES", 0),
            "ABSOLUTE MOVE STOP TO 1270.0 mm.");
}

TEST_F(Interpreter, WorkbenchAsksForTheDistanceOfAVariableMove) {
  // In this mode the variable's name does not matter: "anything" leads to the question, while
  // outside it an unknown name reads as .000.
  st.machine.motion.CUEPLAN_MODE = -1;
  st.machine.AXIS_TARGET[0] = 20;
  // The answer is queued before the call, because the dialog opens while Script_Status runs. The
  // entry becomes the axis target as well as the text.
  t.dialogs->expect("Enter the distance to move", msgbox::Ok, "31.25");
  EXPECT_EQ(Script_Status(st, "001: MOVE ABSOLUTE STOP TO VARIABLE: anything", 0),
            "ABSOLUTE MOVE STOP TO 31.250 in.");
  EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], 31.25f);
  // Written with a fraction, as a tape reads.
  t.dialogs->expect("Enter the distance to move", msgbox::Ok, "12 1/2");
  EXPECT_EQ(Script_Status(st, "001: MOVE ABSOLUTE STOP TO VARIABLE: anything", 0),
            "ABSOLUTE MOVE STOP TO 12.500 in.");
  t.dialogs->expect("Enter the distance to move", msgbox::Ok, "31.25");
  Script_Status(st, "001: MOVE ABSOLUTE STOP TO VARIABLE: anything", 0);
  // Cancel gives an empty status and leaves the target at the last accepted entry, 31.25.
  t.dialogs->expect("Enter the distance to move", msgbox::Cancel, "");
  EXPECT_EQ(Script_Status(st, "001: MOVE ABSOLUTE STOP TO VARIABLE: anything", 0), "");
  EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], 31.25f);
}

// A step that fails for a reason of its own shows that reason, not the error text left by
// an earlier WAIT.
TEST_F(Interpreter, StepsThatFail) {
  // The leading blank is what a WAIT leaves when it cuts the text out after "ERR CODE:".
  const QString earlier = " CLAMP NOT DOWN";
  struct Case {
    const char* line;
    qint16 demo, halt0;
    const char* error;  // nullptr: the earlier text stays
  } cases[] = {
      {"001: TURN ON BOARD 1 SAW", -1, 0, nullptr},  // demonstration mode
      {"", 0, 0, nullptr},
      // rail 0 stopped, whatever the line's board
      {"002: TURN ON BOARD 2 SAW", 0, 1, "RAIL 1 IS STOPPED"},
      {"001: LOOP TO LINE NUM: 1 LOOP CNT: 2", 0, 0,
       "LOOPS DO NOT NEST: 001: LOOP TO LINE NUM: 1 LOOP CNT: 2"},
      {"001: SPIN STOP", 0, 0, "UNKNOWN COMMAND: 001: SPIN STOP"},
      {"001: DELAY VAR: del_var11", 0, 0,
       "DELAY WITHOUT A NUMBER OF SECONDS: 001: DELAY VAR: del_var11"},
      {"001: DELAY SEC: soon", 0, 0, "DELAY WITHOUT A NUMBER OF SECONDS: 001: DELAY SEC: soon"},
      {"001: TURN ON BOARD 7 SAW", 0, 0, "NO SUCH BOARD: 001: TURN ON BOARD 7 SAW"},
      // the stars of a code are no part of the text shown
      {"001: WAIT SEC1: 1 BOARD 9 SAW DOWN NOR ERR CODE: *5*", 0, 0,
       "NO SUCH BOARD: 001: WAIT SEC1: 1 BOARD 9 SAW DOWN NOR ERR CODE: 5"},
      {"001: JOG STOP SIDEWAYS 500 FOR 2 S", 0, 0,
       "JOG WITHOUT FORWARD OR REVERSE: 001: JOG STOP SIDEWAYS 500 FOR 2 S"},
      // the clamp is open: its input never comes
      {"001: JOG STOP FORWARD 5 UNTIL BOARD 1 CLAMPED (NORMAL)", 0, 0,
       "JOG TIMED OUT WAITING FOR CLAMPED ON BOARD 1"},
  };
  for (const Case& c : cases) {
    // Each case sets all four values afresh, since a failing step overwrites the text and picture
    // and the next case would start from those.
    st.shell.DEMO = c.demo;
    st.machine.AXIS_HALT[0] = c.halt0;
    st.services.SCRIPT_ERROR_TEXT = earlier;
    st.services.ERROR_PICTURE = "clamp.jpg";
    // The rail passed is 1, yet the stop flag of rail 0 refuses the step. The message counts rails
    // from 1, so rail 0 reads as RAIL 1.
    EXPECT_EQ(Script_Decrypt(st, c.line, 1), 0) << c.line;
    EXPECT_EQ(st.services.SCRIPT_ERROR_TEXT, c.error ? QString(c.error) : earlier) << c.line;
    // Text and picture change together: a step with a reason of its own must not appear beside the
    // earlier step's clamp.jpg.
    EXPECT_EQ(st.services.ERROR_PICTURE, c.error ? "NONE" : "clamp.jpg") << c.line;
  }
  st.shell.DEMO = 0;
  st.machine.AXIS_HALT[0] = 0;
  EXPECT_FALSE(output(1));
}

TEST_F(Interpreter, OutputsMovesAndWaitsOnTheMachine) {
  EXPECT_EQ(Script_Decrypt(st, "001: TURN ON BOARD 1 SAW", 0), 1);
  EXPECT_TRUE(output(1));
  // The saw-down input follows 0.2 s later.
  const qint64 start = now();
  // The wait ends as soon as its input comes, so the step takes about 0.2 s and not the 3 s
  // allowed.
  EXPECT_NE(Script_Decrypt(st, "002: WAIT SEC1: 3 BOARD 1 SAW DOWN NOR ERR CODE: *7*", 0), 0);
  EXPECT_LT(now() - start, 1000);

  // A time-out fails the step and leaves its error text and picture.
  EXPECT_EQ(Script_Decrypt(st,
                           "003: WAIT SEC1: 2 BOARD 1 CLAMPED NOR ERR CODE: CLAMP NOT DOWN "
                           ":ERR PICT: clamp.jpg",
                           0),
            0);
  EXPECT_GE(now() - start, 2000);
  EXPECT_EQ(st.services.SCRIPT_ERROR_TEXT, " CLAMP NOT DOWN");
  EXPECT_EQ(st.services.ERROR_PICTURE, "clamp.jpg");
  // With 0 seconds and the input off the step fails too. The line names no picture, so the
  // clamp.jpg of step 003 gives way to NONE.
  EXPECT_EQ(Script_Decrypt(st, "004: WAIT SEC1: 0 BOARD 1 CLAMPED NOR", 0), 0);
  EXPECT_EQ(st.services.ERROR_PICTURE, "NONE");

  EXPECT_EQ(Script_Decrypt(st, "005: MOVE ABSOLUTE STOP TO POSITION: 42 INCHES", 0), 1);
  // The axis goes from 42 by +3 to 45, then by -5 to 40; a relative step read as absolute would
  // miss these places by far.
  EXPECT_NEAR(position(), 42, 0.03);
  // Relative moves go from where the axis stands, either way.
  EXPECT_EQ(Script_Decrypt(st, "006: MOVE RELATIVE STOP TO POSITION: 3 INCHES", 0), 1);
  EXPECT_NEAR(position(), 45, 0.03);
  EXPECT_EQ(Script_Decrypt(st, "007: MOVE RELATIVE STOP TO POSITION: -5 INCHES", 0), 1);
  EXPECT_NEAR(position(), 40, 0.03);
}

TEST_F(Interpreter, ANameTheIoMapDoesNotHaveFailsTheStepAndActsOnNothing) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"001: TURN ON BOARD 1 SAWW", "NO OUTPUT NAMED SAWW ON BOARD 1"},
      {"001: TURN ON BOARD 2 SAW", "NO OUTPUT NAMED SAW ON BOARD 2"},
      {"001: WAIT SEC1: 3 BOARD 1 CLAMP DOWN NOR ERR CODE: *7*",
       "NO INPUT NAMED CLAMP DOWN ON BOARD 1"},
      {"001: JOG STOP FORWARD 50 UNTIL BOARD 1 EYE (NORMAL)", "NO INPUT NAMED EYE ON BOARD 1"},
      {"001: JOG STOPP FORWARD 50 FOR 2 S", "NO AXIS NAMED STOPP"},
      {"001: MOVE ABSOLUTE STOPP TO POSITION: 42 INCHES", "NO AXIS NAMED STOPP"},
      {"001: HOME NOBODY", "NO AXIS NAMED NOBODY"},
      {"001: RESET NOBODY", "NO AXIS NAMED NOBODY"},
      // A line that leaves the name out does not take the last point left unnamed.
      {"001: HOME", "NO AXIS NAME GIVEN: 001: HOME"},
      {"001: RESET ", "NO AXIS NAME GIVEN: 001: RESET"},
      {"001: MOVE ABSOLUTE TO POSITION: 20 INCHES",
       "NO AXIS NAME GIVEN: 001: MOVE ABSOLUTE TO POSITION: 20 INCHES"},
      {"001: JOG FORWARD 50 FOR 2 S", "NO AXIS NAME GIVEN: 001: JOG FORWARD 50 FOR 2 S"},
      {"001: TURN ON BOARD 1 ", "NO OUTPUT NAME GIVEN: 001: TURN ON BOARD 1"},
      {"001: WAIT SEC1: 3 BOARD 1 NOR ERR CODE: 7",
       "NO INPUT NAME GIVEN: 001: WAIT SEC1: 3 BOARD 1 NOR ERR CODE: 7"},
      {"001: JOG STOP FORWARD 50 UNTIL BOARD 1 (NORMAL)",
       "NO INPUT NAME GIVEN: 001: JOG STOP FORWARD 50 UNTIL BOARD 1 (NORMAL)"},
  };
  for (const Case& c : cases) {
    // The refusal must come before any waiting or jogging starts: the WAIT lines allow 3 s and the
    // jogs run for 2 s or until an input, so a step that began would exceed 100 ms.
    const qint64 start = now();
    EXPECT_EQ(Script_Decrypt(st, c.line, 0), 0) << c.line;
    EXPECT_EQ(st.services.SCRIPT_ERROR_TEXT, c.error) << c.line;
    EXPECT_EQ(st.services.ERROR_PICTURE, "NONE") << c.line;
    EXPECT_LT(now() - start, 100) << c.line;
  }
  // All eight outputs are looked at, as a wrong lookup could switch a point other than the one
  // meant.
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(output(k)) << "output " << k;
  EXPECT_TRUE(recorder->trajectories.empty());
  // HOME and RESET with an unknown name must leave the homed flag alone, or a misspelt line would
  // cost the machine its reference.
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);

  // A blank left at the end of a line is no part of the name.
  EXPECT_EQ(Script_Decrypt(st, "002: TURN ON BOARD 1 SAW ", 0), 1);
  EXPECT_TRUE(output(1));
}

// A word beyond the last reads as the whole line: a line that ends early must not take its
// own line number for the position or the seconds it leaves out.
TEST_F(Interpreter, ALineThatEndsEarlyMovesNothing) {
  // Taken from its own line number, the first line would be a move to 35 inches and the last a jog
  // of 12 seconds.
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"035: MOVE ABSOLUTE STOP TO POSITION:",
       "MOVE WITHOUT A POSITION OR VARIABLE: 035: MOVE ABSOLUTE STOP TO POSITION:"},
      {"003: MOVE RELATIVE STOP TO",
       "MOVE WITHOUT A POSITION OR VARIABLE: 003: MOVE RELATIVE STOP TO"},
      {"037: MOVE ABSOLUTE STOP TO VARIABLE:",
       "MOVE WITHOUT A POSITION OR VARIABLE: 037: MOVE ABSOLUTE STOP TO VARIABLE:"},
      {"012: JOG STOP FORWARD 25 FOR", "JOG FOR WITHOUT SECONDS: 012: JOG STOP FORWARD 25 FOR"},
  };
  for (const Case& c : cases) {
    const qint64 start = now();
    EXPECT_EQ(Script_Decrypt(st, c.line, 0), 0) << c.line;
    EXPECT_EQ(st.services.SCRIPT_ERROR_TEXT, c.error) << c.line;
    EXPECT_LT(now() - start, 100) << c.line;
  }
  EXPECT_TRUE(recorder->trajectories.empty());
  // The axis stands at 10 inches when the test begins, and must still be there.
  EXPECT_NEAR(position(), 10, 0.001);
}

TEST_F(Interpreter, AScriptedMoveRefreshesTheScreenInFrontExceptWhileHoming) {
  RecordingFrontScreen front(st);
  EXPECT_EQ(Script_Decrypt(st, "001: MOVE ABSOLUTE STOP TO POSITION: 42 INCHES", 0), 1);
  EXPECT_TRUE(front.told.contains("refresh"));
  // Emptied so that the second check sees just what the move under HOMING_FLAG reports.
  front.told.clear();
  st.machine.motion.HOMING_FLAG = -1;
  EXPECT_EQ(Script_Decrypt(st, "002: MOVE ABSOLUTE STOP TO POSITION: 40 INCHES", 0), 1);
  EXPECT_FALSE(front.told.contains("refresh"));
}

// A timed jog runs until the emergency stop, also one whose time is beyond any sense.
TEST_F(Interpreter, ATimedJogEndsAtTheEmergencyStop) {
  // The second time is far too large for a count of milliseconds, so it shows that the jog neither
  // ends at once nor outlasts the stop.
  for (const char* line :
       {"001: JOG STOP FORWARD 50 FOR 5 S", "001: JOG STOP FORWARD 50 FOR 1e300 S"}) {
    SCOPED_TRACE(line);
    // The first jog ends with the stop pressed and the servo off; the stop is released and the
    // rail put back so that the second starts under the same conditions.
    net->machine().setEstop(false);
    net->machine().setRail(0, 142000, false, 100000);
    const qint64 start = now();
    net->machine().pressEstopAt(start + 500);
    // A jog cut short still returns 1, so the caller learns of the emergency stop from the machine
    // and not from this result.
    EXPECT_EQ(Script_Decrypt(st, line, 0), 1);
    EXPECT_GE(now() - start, 500);
    // The stop comes at 500 ms, leaving the jog another 500 ms to notice it, well before its own 5
    // s are over.
    EXPECT_LT(now() - start, 1000);
    EXPECT_FALSE(net->machine().axis(0).servoIsOn());
  }
}
