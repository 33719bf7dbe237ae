/*
 * Checks how the operator's buttons and hot keys start and stop the run, put rails on and off
 * line, and handle missing scripts, lock-outs and new stock lengths. A typical test sets station
 * fields, calls a handler directly as a click or key release would, then reads back flags,
 * captions, dialogs and files. The handlers share the station's on-line flags, steps, halt flags
 * and run timer, so a second click depends on what the first one left. Dialog answers have to be
 * scripted before the handler that asks for them is called. Table-driven tests either build a new
 * station for each case or reset the shared one by hand.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "optimizer/rack_fixture.h"
#include "records/records_fixture.h"
#include "records/report_store.h"
#include "run/run_controls.h"
#include "run/run_fixture.h"
#include "services/dialogs.h"
#include "services/station.h"

namespace {

// A two-rail DUAL station in demonstration mode with a plan of two patterns on each rail.
struct ControlStation : Racks {
  // Kept apart from the gtest SetUp so that a test can also build extra ControlStation objects
  // inside a loop and prepare each one the same way.
  void setUp() {
    t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
    // On/off fields such as DEMO and RAIL_ONLINE use -1 for on and 0 for off, while AXIS_HALT uses
    // 1 for halted.
    st.shell.DEMO = -1;
    runSettings(st);
    MACHINE_RECORD& m = st.shell.machineRecord;
    m.Max_Axis = 2;
    m.DUAL = 1;
    // The entries 40 and 30 share pattern 1 and 50 is alone in pattern 2, which is why two stocks
    // of 144 are shown for each rail below.
    writePlan(st, "FINAL_LIST0", {{1, 40}, {1, 30}, {2, 50}});
    writePlan(st, "FINAL_LIST1", {{1, 40}, {1, 30}, {2, 50}});
    showPlan(st, 0, {"144", "144"});
    showPlan(st, 1, {"144", "144"});
    for (int a = 0; a < 4; ++a) st.machine.AXIS_HALT[a] = 0;
  }
  RailWork& w(int rail) { return st.run.rail[rail]; }
};

// Adds the gtest hooks to ControlStation; gtest makes a new object for each test, so changes to st
// do not carry over to the next one.
struct Controls : ::testing::Test, ControlStation {
  void SetUp() override { setUp(); }
};

TEST_F(Controls, StartStopsARunningRunWithoutTakingRailsOffLine) {
  st.run.RAIL_ONLINE[0] = -1;
  st.run.RAIL_STEP[0] = STEP_CUT;
  // Raised beforehand so that the 0 expected after the click proves the start cleared it.
  st.machine.AXIS_HALT[0] = 1;
  sscmdStartEngine_Click(st);
  EXPECT_TRUE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_EQ(st.run.sscmdStartEngine_BackColor, 0xFF00u);

  // The same button stops the run because the timer is now on. Unlike SSCommand8_Click, this stop
  // keeps the rail on line and at its step, so the run can resume where it was.
  sscmdStartEngine_Click(st);
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << "the on-line rail is halted";
  EXPECT_EQ(st.machine.AXIS_HALT[1], 0) << "the off-line rail is not";
  EXPECT_EQ(st.run.RAIL_ONLINE[0], -1);
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_CUT);
  EXPECT_EQ(st.run.sscmdStartEngine_BackColor, 0xFFu);

  // Only rail 2 on line: START clears the flags of rails 1 and 2.
  st.run.RAIL_ONLINE[0] = 0;
  st.run.RAIL_ONLINE[1] = -1;
  // Both flags are raised although rail index 0 is off line. A start that cleared only on-line
  // rails would leave AXIS_HALT[0] at 1; the stop above, in contrast, halts on-line rails only.
  st.machine.AXIS_HALT[0] = st.machine.AXIS_HALT[1] = 1;
  sscmdStartEngine_Click(st);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_EQ(st.machine.AXIS_HALT[1], 0);
}

TEST_F(Controls, StartOnAListRunMachineNeverTouchesTheRunsTimer) {
  // Clearing DUAL is the only change from the common setup, so it alone sends the click down the
  // path that leaves the timer off.
  st.shell.machineRecord.DUAL = 0;
  sscmdStartEngine_Click(st);
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.run.sscmdStartEngine_BackColor, 0xFFu);
}

// The stop text goes to one place per machine: the first rail's status on a DUAL station, the
// status bar otherwise, and neither on build 21.
TEST_F(Controls, StopTakesEveryRailOffLineAtItsLoadStep) {
  struct Case {
    qint16 dual, build;
    QString status0, statusBar;
  } cases[] = {
      {1, 0, "PATTERN STOPPED", ""},
      {0, 0, "", "PATTERN STOPPED"},
      {1, 21, "", "BUSY"},
  };
  for (const Case& c : cases) {
    // A new station per case, since the stop changes steps, captions and halt flags that would
    // otherwise leak into the next case.
    ControlStation f;
    f.setUp();
    Station& s = f.st;
    s.shell.machineRecord.DUAL = c.dual;
    s.shell.machineRecord.Mfg_Number = c.build;
    // The common setup leaves two axes; four are needed here for the check of all four halt flags.
    s.shell.machineRecord.Max_Axis = 4;
    // A visible starting text tells a cleared bar from an untouched one: the DUAL case ends with
    // an empty bar, while build 21 still shows BUSY.
    s.run.StatusBar = "BUSY";
    f.w(0).txtSTATUS.clear();
    s.run.tmrProcessEngineOPT = true;
    for (int r : {0, 1}) {
      s.run.RAIL_ONLINE[r] = -1;
      s.run.RAIL_STEP[r] = STEP_CUT;
    }
    f.w(1).sscmdDriveReady = "LOCKOUT";
    SSCommand8_Click(s);
    EXPECT_FALSE(s.run.tmrProcessEngineOPT);
    for (int a = 0; a < 4; ++a) EXPECT_EQ(s.machine.AXIS_HALT[a], 1) << "every axis halts";
    for (int r : {0, 1}) {
      EXPECT_EQ(s.run.RAIL_ONLINE[r], 0);
      EXPECT_EQ(s.run.RAIL_STEP[r], STEP_LOAD);
      EXPECT_EQ(f.w(r).sscmdDriveReady_BackColor, 0xFFu);
    }
    EXPECT_EQ(f.w(0).sscmdDriveReady, "START");
    EXPECT_EQ(f.w(1).sscmdDriveReady, "LOCKOUT") << "a lock-out survives the stop";
    EXPECT_EQ(f.w(0).txtSTATUS, c.status0) << "build " << c.build;
    EXPECT_EQ(s.run.StatusBar, c.statusBar) << "build " << c.build;
  }
}

TEST_F(Controls, OnLineTogglesARailWithAPieceToCut) {
  // Both axes start halted, so the zeros below show that putting the second rail on line releases
  // the first axis too.
  st.machine.AXIS_HALT[0] = st.machine.AXIS_HALT[1] = 1;
  st.run.picLAST_BIN = true;
  sscmdDriveReady_Click(st, 1);
  EXPECT_EQ(st.run.RAIL_ONLINE[1], -1);
  EXPECT_EQ(w(1).sscmdDriveReady, "ON LINE");
  EXPECT_EQ(w(1).sscmdDriveReady_BackColor, 0xFF00u);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_EQ(st.machine.AXIS_HALT[1], 0);
  EXPECT_FALSE(st.run.picLAST_BIN);
  EXPECT_FALSE(st.run.tmrProcessEngineOPT) << "only a one-rail pusher starts here";
  sscmdDriveReady_Click(st, 1);
  EXPECT_EQ(st.run.RAIL_ONLINE[1], 0);
  EXPECT_EQ(w(1).sscmdDriveReady, "START");

  // No piece, or a piece of length 0: only the last-bin picture is cleared.
  w(0).LST_OPT.fill({"0"});
  // The selected piece has length 0, so the click must leave the rail off line.
  w(0).LST_OPT.select(0);
  st.run.picLAST_BIN = true;
  sscmdDriveReady_Click(st, 0);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_FALSE(st.run.picLAST_BIN);

  // Controller type 99 runs the list run instead, even on a DUAL machine.
  st.shell.CONTROLLER_TYPE = 99;
  sscmdDriveReady_Click(st, 1);
  EXPECT_EQ(st.run.RAIL_ONLINE[1], 0);
  EXPECT_EQ(st.run.sscmdStartEngine_BackColor, 0xFFu);
}

// A step whose machine script the station lacks ends quietly, as if done: on line, the run
// would book pieces the stop never positioned and the saw never cut (a new station has no
// CUEPLAN folder). ON LINE refuses the rail and names the first missing script.
TEST_F(Controls, OnLineRefusesARailWhoseScriptsAreMissing) {
  MACHINE_RECORD& m = st.shell.machineRecord;
  // Demonstration mode is switched off because it skips the script check, as the last block of
  // this test shows.
  st.shell.DEMO = 0;
  m.DUAL = 0;
  m.Max_Axis = 1;
  m.Pusher = 1;
  // With AUTOMATIC 1 and a saw, both move0.scr and Saw_Continue.scr are needed. With AUTOMATIC 0
  // and no saw, Continue.scr takes the second place; with a saw, Saw_Continue.scr is enough. If
  // several are missing, move0.scr is named first.
  const struct {
    QStringList present;
    qint16 automatic;
    bool noSaw;
    QString missing;  // empty: the rail goes on line
  } cases[] = {
      {{}, 1, false, "move0.scr"},
      {{"move0.scr"}, 1, false, "Saw_Continue.scr"},
      {{"move0.scr"}, 1, true, ""},              // a line without a saw
      {{"move0.scr"}, 0, true, "Continue.scr"},  // the operator's cut
      {{"move0.scr", "Continue.scr"}, 0, true, ""},
      {{"move0.scr", "Saw_Continue.scr"}, 1, false, ""},
      {{"move0.scr", "Saw_Continue.scr"}, 0, false, ""},  // the operator's cut is the stroke
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present.join(',').toStdString() + " " + c.missing.toStdString());
    // The cases share one station folder, so scripts and the NO_SAW.txt marker from the previous
    // case must go first or they would satisfy this one.
    QDir(t.path("CUEPLAN")).removeRecursively();
    QFile::remove(t.path("NO_SAW.txt"));
    // Empty files are enough, because the check is about a script being present and not about its
    // content.
    for (const QString& name : c.present) t.write("CUEPLAN/" + name, "");
    if (c.noSaw) t.write("NO_SAW.txt", "");
    m.AUTOMATIC = c.automatic;
    // The button toggles, so a rail left on line by a successful case would be taken off line by
    // the next click instead of being checked.
    st.run.RAIL_ONLINE[0] = 0;
    st.run.tmrProcessEngineOPT = false;
    w(0).sscmdDriveReady = "START";
    if (!c.missing.isEmpty()) t.dialogs->expect("NO SCRIPT " + c.missing, msgbox::Ok);
    sscmdDriveReady_Click(st, 0);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.run.RAIL_ONLINE[0], c.missing.isEmpty() ? -1 : 0);
    EXPECT_EQ(st.run.tmrProcessEngineOPT, c.missing.isEmpty());
    EXPECT_EQ(w(0).sscmdDriveReady, c.missing.isEmpty() ? "ON LINE" : "START");
    if (!c.missing.isEmpty()) EXPECT_EQ(t.dialogs->seen().back().title, c.missing);
  }

  // Demonstration mode runs no script: nothing is needed.
  QDir(t.path("CUEPLAN")).removeRecursively();
  st.shell.DEMO = -1;
  st.run.RAIL_ONLINE[0] = 0;
  sscmdDriveReady_Click(st, 0);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], -1);
}

// A part is locked when its name ends an entry: B matches in both A,B and XB, while BX finds
// nothing in A,B. The names of both rails are looked up, as the case with A in the second one
// shows.
TEST_F(Controls, TheLockOutListNamesWholePartsFollowedByAComma) {
  struct Case {
    QByteArray line;
    QString part0, part1;
    bool locked;
  } cases[] = {
      {"A,B\r\nX\r\n", "B", "", true}, {"XB\r\n", "B", "", true},  {"A,B\r\n", "BX", "", false},
      {"A,B", "", "A", true},          {"A,B\r\n", "", "", false},  // an empty part name names
                                                                    // nothing
  };
  for (const Case& c : cases) {
    t.write("LOCKOUT.txt", c.line);
    st.shell.params.CUR_PART_NAME[0] = c.part0;
    st.shell.params.CUR_PART_NAME[1] = c.part1;
    EXPECT_EQ(Lockout_Applies(st), c.locked)
        << c.line.constData() << " / " << c.part0.toStdString();
  }
  QFile::remove(t.path("LOCKOUT.txt"));
  EXPECT_FALSE(Lockout_Applies(st));
}

TEST_F(Controls, ALockedOutSecondRailIsParkedAndStaysOffLine) {
  t.write("LOCKOUT.txt", "P1,P9\r\n");
  // The rail starts on line, so a plain toggle would also end at 0. The LOCKOUT caption and the
  // parking target are what prove the lock-out path ran.
  st.run.RAIL_ONLINE[1] = -1;
  sscmdDriveReady_Click(st, 1);
  EXPECT_EQ(st.machine.AXIS_TARGET[1], 145) << "MAXDIM - 5";
  EXPECT_EQ(st.run.RAIL_ONLINE[1], 0);
  EXPECT_EQ(w(1).sscmdDriveReady, "LOCKOUT");

  sscmdDriveReady_Click(st, 0);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], -1) << "rail 1 goes on line as usual";
  EXPECT_EQ(w(1).sscmdDriveReady, "LOCKOUT");
}

TEST_F(Controls, ChangeLengthOfMillStockAsksNothingAndRecordsNothing) {
  // The plan's stock is 144 and the STOCK rack lists 144, so the loaded length counts as mill
  // stock and not as a drop.
  makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK"});
  // Reporting is on, so the absence of the report database below means nothing was recorded, not
  // that recording was disabled.
  st.shell.params.ENABLE_REPORTING = -1;
  st.run.RAIL_ONLINE[0] = -1;
  st.run.SIZE_FROM_RUN = -1;
  sscmdSKIP_Click(st, 0);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(w(0).sscmdDriveReady, "START!");
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.manual.RESTART_RUN, -1);
  EXPECT_EQ(st.run.SIZE_FROM_RUN, 0);
  EXPECT_TRUE(t.dialogs->seen().empty()) << "no keypad";
  EXPECT_FALSE(QFile::exists(t.path("VRO_REPORT.MDB"))) << "mill stock is not discarded";
}

TEST_F(Controls, ChangeLengthOfADropDiscardsItRecordsItOnceAndAsksForTheNewLength) {
  struct Case {
    QByteArray yieldFile;
    // 87.5 is taken from the file, while 250, text that is no number and a file that does not
    // exist each give 99.999.
    QString yield;
  } cases[] = {{"87.5\r\n", "87.5"}, {"250\r\n", "99.999"}, {"abc", "99.999"}, {{}, "99.999"}};
  for (const Case& c : cases) {
    ControlStation f;
    f.setUp();
    Station& s = f.st;
    s.shell.params.ENABLE_REPORTING = -1;
    Make_Record_Databases(f.t);
    // The last case holds a null byte array, which means the file is not written at all.
    if (!c.yieldFile.isNull()) f.t.write("ini/REMOVAL_YIELD.ini", c.yieldFile);
    f.w(0).lstStartSize.items[0] = "96";
    // The rack holds a single 96 piece and the pattern names the same rack and length, so the
    // discard has exactly one slot to empty.
    f.makeRack("RACK1", {{1, 1, "P1", "WHITE", 1, 96}});
    f.w(0).lst_BinName.items[0] = "RACK1";
    f.t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Ok, "130");
    sscmdSKIP_Click(s, 0);
    EXPECT_EQ(f.contents("RACK1")[0], "1/1    0 0 0") << "the drop left its rack";
    EXPECT_EQ(f.t.dialogs->seen().back().defaultText, "96") << "preset: the pattern's stock";
    EXPECT_EQ(f.w(0).lstStartSize.items[0], "130.0") << "the entry is the pattern's stock";
    EXPECT_EQ(f.w(0).txtNewSize, "130.0");

    Database db;
    ASSERT_TRUE(db.open(f.t.path("VRO_REPORT.MDB")));
    // ORDER is an SQL keyword, so the column name has to stay in quotes.
    auto q = db.select("SELECT LENGTH, \"ORDER\", YIELD FROM OPTIMIZATION");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toDouble(), 96);
    EXPECT_EQ(q->value(1).toString(), "DISCARD");
    EXPECT_EQ(q->value(2).toString(), c.yield);
    EXPECT_FALSE(q->next()) << "one record";
  }
}

TEST_F(Controls, ChangeLengthComparesMillLengthsAsWholeNumbers) {
  // 44 in. is a drop even though "144.0" is a listed mill length.
  makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK"});
  // The text 44 occurs inside 144.0, so a plain substring search of the mill lengths would mistake
  // this drop for mill stock and skip the keypad.
  w(0).lstStartSize.items[0] = "44";
  t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Cancel);
  sscmdSKIP_Click(st, 0);
  ASSERT_FALSE(t.dialogs->seen().empty());
  EXPECT_EQ(t.dialogs->seen().back().defaultText, "44") << "asked for the new length";
}

// An entry that is no length (letters, zero, negative) leaves the pattern's stock, its rack and its
// figures as they were: the run would otherwise load a stock of no length.
TEST_F(Controls, ChangeLengthIgnoresAnEntryThatIsNoLength) {
  for (const char* typed : {"abc", "0", "-12"}) {
    SCOPED_TRACE(typed);
    ControlStation f;
    f.setUp();
    // Read before the click, so the comparison below shows that a rejected entry recalculates
    // neither figure.
    const QString drop = f.w(0).txtDROP, yield = f.w(0).txtYIELD;
    f.t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Ok, typed);
    sscmdSKIP_Click(f.st, 0);
    ASSERT_FALSE(f.t.dialogs->seen().empty());
    EXPECT_EQ(f.w(0).lstStartSize.items[0], "144");
    EXPECT_NE(f.w(0).lstStartLocation.items[0], "MANUAL ENTRY");
    EXPECT_EQ(f.w(0).txtDROP, drop);
    EXPECT_EQ(f.w(0).txtYIELD, yield);
  }
}

TEST_F(Controls, ChangeLengthWithoutAPlanOffersTheMillLength) {
  w(1).clearPullLists();
  // 192 differs from the 144 of the cleared plan, so the preset can only have come from this
  // parameter. The rail returns to its load step even though the keypad is cancelled.
  st.shell.params.MAT_STOCK_SIZE[1] = 192;
  t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Cancel);
  sscmdSKIP_Click(st, 1);
  EXPECT_EQ(t.dialogs->seen().back().defaultText, "192");
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_LOAD);
}

TEST_F(Controls, AltMTogglesAutoAndSemiOncePerHalfSecond) {
  st.shell.machineRecord.AUTOMATIC = 1;
  // Puts the last key press far enough back that the first Alt+M is not swallowed by the
  // half-second limit.
  st.run.LAST_KEY_TIME = -1000;
  EXPECT_TRUE(Form_KeyUp(st, 'M', 4));
  EXPECT_EQ(st.shell.machineRecord.AUTOMATIC, 0);
  EXPECT_EQ(st.run.txtAUTO, "SEMI");
  t.clock->advance(400);
  EXPECT_FALSE(Form_KeyUp(st, 'M', 4));
  EXPECT_EQ(st.shell.machineRecord.AUTOMATIC, 0) << "within half a second: once";
  // 400 + 200 makes 600 ms since the accepted key but only 200 since the refused one, so a refused
  // key must not restart the wait.
  t.clock->advance(200);
  EXPECT_TRUE(Form_KeyUp(st, 'M', 4));
  EXPECT_EQ(st.run.txtAUTO, "AUTO");
  EXPECT_FALSE(Form_KeyUp(st, 'M', 6)) << "Ctrl+Alt+M is no toggle";
}

TEST_F(Controls, CtrlAltTStopsARunningRun) {
  EXPECT_FALSE(Form_KeyUp(st, 'T', 6));
  EXPECT_FALSE(st.run.tmrProcessEngineOPT) << "does not start one";
  st.run.tmrProcessEngineOPT = true;
  Form_KeyUp(st, 'T', 6);
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
}

TEST_F(Controls, CalibrationHotKeyBehindThePasskeyWhenTheStationSaysSo) {
  Form_KeyUp(st, 'D', 4);
  EXPECT_TRUE(st.run.debugVisible);

  t.dialogs->expect("PHOTO EYE CALIBRATION ACTIVE", msgbox::Ok);
  Form_KeyUp(st, 'C', 4);
  EXPECT_TRUE(st.run.PHOTO_EYE_CALIBRATION) << "no passkey by default";

  // Cleared again so that a wrong passkey leaving it false can be told apart from the earlier
  // success.
  st.run.PHOTO_EYE_CALIBRATION = false;
  st.settings.setValue(kHotkeyPasskeySetting, true);
  st.shell.params.USER_PASSKEY = 4321;
  // The answers are chained in the order the boxes appear: 1234 does not match 4321, so the locked
  // message follows and calibration stays off.
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "1234").expect("SETTINGS are Locked!", msgbox::Ok);
  Form_KeyUp(st, 'C', 4);
  EXPECT_FALSE(st.run.PHOTO_EYE_CALIBRATION);

  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321")
      .expect("PHOTO EYE CALIBRATION ACTIVE", msgbox::Ok);
  Form_KeyUp(st, 'C', 4);
  EXPECT_TRUE(st.run.PHOTO_EYE_CALIBRATION);
}

TEST_F(Controls, PartOffsetHotKeyBehindThePasskeyWhenTheStationSaysSo) {
  st.shell.machineRecord.Max_Axis = 1;
  st.settings.setValue(kHotkeyPasskeySetting, true);
  st.shell.params.USER_PASSKEY = 4321;
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "1234").expect("SETTINGS are Locked!", msgbox::Ok);
  EXPECT_TRUE(Form_KeyUp(st, 'O', 4)) << "the key is consumed";
  EXPECT_EQ(st.run.StatusBar, "") << "no offset asked for, none adjusted";

  // The correction itself is cancelled, so the offset stays 0, yet the status bar still reports
  // the adjustment. That text shows the right passkey got through, whereas the wrong one left the
  // bar empty.
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321")
      .expect("ENTER OFFSET CORRECTION", msgbox::Cancel);
  EXPECT_TRUE(Form_KeyUp(st, 'O', 4));
  EXPECT_EQ(st.run.StatusBar, "OFFSET ADJUSTED FROM 0 TO 0");
}

}  // namespace
