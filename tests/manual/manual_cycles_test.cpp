#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "common/recording_front_screen.h"
#include "manual/manual_cycles.h"
#include "manual/manual_rig.h"
#include "optimizer/list_select.h"
#include "platform/db/database.h"
#include "records/records_fixture.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"

namespace {

struct CycleRig : ManualRig {
  // The counters PIECES, CUTS and FLIPS of the CURRENT row.
  QString counters() {
    const QStringList rows =
        Query_Texts(t.path("VRORPT.MDB"), "SELECT PIECES, CUTS, FLIPS FROM CURRENT");
    return rows.value(0);
  }
  void drillTable() {
    Database db;
    ASSERT_TRUE(db.create(t.path("Fabrication.mdb")));
    ASSERT_TRUE(
        db.exec("CREATE TABLE DRILL (FabNumber TEXT, holepercent TEXT, holeoffset0 TEXT, "
                "holeoffset1 TEXT)"));
    ASSERT_TRUE(
        db.exec("INSERT INTO DRILL VALUES ('7', '25,75', '1.5,-2', '3,4'), "
                "('8', '10,20,30,', '1', ''), ('9', '50', NULL, NULL)"));
  }
};

struct ManualCycles : ::testing::Test, CycleRig {};

TEST_F(ManualCycles, TheDrillPatternOfAFabricationNumber) {
  machine(2, 1, 0);
  drillTable();
  struct Case {
    qint16 fabricate, number, head;
    QString pattern;
  } cases[] = {
      {0, 7, 0, ""},  // only a Fabricate 5 machine drills
      {5, 0, 0, "0,0,0,"},
      {5, 42, 0, "0,0,0,"},  // no row
      {5, 7, 0, "2,0.25,1.5,0.75,-2,"},
      {5, 7, 1, "2,0.25,3,0.75,4,"},
      {5, 8, 0, "3,0.1,1,0.2,1,0.3,1,"},  // one offset serves every hole
      {5, 8, 1, "3,0.1,0,0.2,0,0.3,0,"},
      {5, 9, 0, "1,0.5,0,"},
  };
  for (const Case& c : cases) {
    st.shell.machineRecord.Fabricate = c.fabricate;
    EXPECT_EQ(manpos::Get_DRILL_Info(st, c.number, c.head), c.pattern)
        << c.fabricate << " " << c.number << " head " << c.head;
  }
}

TEST_F(ManualCycles, OnLineSwitchesTheHeadByMachineKind) {
  struct Case {
    int heads;
    qint16 dual, pusher, fabricate;
    bool engine;   // the engine's timer is on afterwards
    bool toggles;  // the press puts the head on line
  } cases[] = {
      {1, 0, 1, 0, true, true},    // one-head pusher: ON LINE runs the engine
      {2, 1, 0, 0, false, true},   // two heads: the head alone
      {1, 0, 1, 1, false, false},  // a notcher pusher: nothing
      {1, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    ManualRig f;
    f.machine(c.heads, c.dual, c.pusher);
    f.st.shell.machineRecord.Fabricate = c.fabricate;
    f.st.manual.tmrProcessEngine = false;
    f.st.machine.AXIS_HALT[0] = 1;
    manpos::sscmdDriveReady_Click(f.st, 0);
    EXPECT_EQ(f.st.manual.tmrProcessEngine, c.engine) << c.heads << c.pusher << c.fabricate;
    EXPECT_EQ(f.st.run.RAIL_ONLINE[0], c.toggles ? -1 : 0) << c.heads << c.pusher << c.fabricate;
    if (!c.toggles) continue;
    EXPECT_EQ(f.st.machine.AXIS_HALT[0], 0);
    EXPECT_EQ(f.st.manual.head[0].sscmdDriveReady, "ON LINE");
    manpos::sscmdDriveReady_Click(f.st, 0);
    EXPECT_EQ(f.st.run.RAIL_ONLINE[0], 0) << "a second press takes it off line";
    EXPECT_EQ(f.st.manual.head[0].sscmdDriveReady, "START");
  }
}

TEST_F(ManualCycles, OnLineWithoutALengthOrQuantityAsksForItAndStillBuildsTheDrillPattern) {
  machine(1, 0, 1);
  drillTable();
  st.shell.machineRecord.Fabricate = 5;
  st.shell.machineRecord.DUAL = 1;
  st.manual.head[0].txtFabNo = "7";
  st.shell.params.CUR_PART_NAME[0] = "FRAME";
  struct Case {
    QString pos, count, message;
  } cases[] = {{"0", "3", "Please Enter a Length to cut for FRAME"},
               {"12", "0", "Please Enter a Quantity to cut."},
               {"", "", "Please Enter a Quantity to cut."}};
  for (const Case& c : cases) {
    st.manual.head[0].Pos = c.pos;
    st.manual.head[0].Text7 = c.count;
    st.manual.Drill_String[0].clear();
    t.dialogs->expect(c.message, msgbox::Ok);
    manpos::sscmdDriveReady_Click(st, 0);
    EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
    EXPECT_EQ(st.manual.Drill_String[0], "2,0.25,1.5,0.75,-2,");
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(ManualCycles, ALockedOutPartParksHeadOne) {
  struct Case {
    QString part0, part1;
    int pressed;
    bool parked;
    qint16 online0;  // head 0 after the press
  } cases[] = {
      {"FRAME", "SASH", 0, true, -1},  // head 0's part locks head 1 out; head 0 goes on line
      {"SASH", "FRAME", 1, true, 0},   // head 1's press only parks it
      {"", "SASH", 1, true, 0},        // an empty name matches any list
      {"RAIL", "SASH", 0, false, -1}, {"FRAM", "SASH", 0, false, -1},  // whole names only
  };
  for (const Case& c : cases) {
    ManualRig f;
    f.machine(2, 1, 0);
    f.t.write("LOCKOUT.txt", "MULLION,FRAME\r\nSASH\r\n");
    f.st.shell.params.CUR_PART_NAME[0] = c.part0;
    f.st.shell.params.CUR_PART_NAME[1] = c.part1;
    f.st.run.RAIL_ONLINE[1] = -1;
    manpos::sscmdDriveReady_Click(f.st, c.pressed);
    const QString what = c.part0 + "/" + c.part1;
    EXPECT_EQ(f.st.manual.head[1].sscmdDriveReady == "LOCKOUT", c.parked) << what.toStdString();
    EXPECT_EQ(f.st.run.RAIL_ONLINE[0], c.online0) << what.toStdString();
    if (c.parked) {
      EXPECT_EQ(f.st.run.RAIL_ONLINE[1], 0);
      Delay(f.st.clock(), 10);  // the parking move is not waited for
      EXPECT_NEAR(f.position(1), 145, 0.01) << "head 1 parks 5 in. before its far end";
    }
  }
}

TEST_F(ManualCycles, StopTakesEveryHeadOffLineAndEndsTheEngine) {
  machine(2, 1, 0);
  online(0, STEP_CUT);
  online(1, STEP_CUT);
  st.manual.Engine_Trace = true;
  st.manual.MStatus = true;
  SSCommand7_Click(st);
  for (int h : {0, 1}) {
    EXPECT_EQ(st.run.RAIL_ONLINE[size_t(h)], 0);
    EXPECT_EQ(st.machine.AXIS_HALT[size_t(h)], 1);
    EXPECT_EQ(st.manual.head[size_t(h)].sscmdDriveReady, "START");
  }
  EXPECT_FALSE(st.manual.tmrProcessEngine);
  EXPECT_EQ(st.manual.RESTART_RUN, -1);
  EXPECT_EQ(st.manual.head[0].txtSTATUS, "Engine Off");
  EXPECT_EQ(st.manual.head[1].txtSTATUS, "PATTERN STOPPED");
  EXPECT_TRUE(st.manual.MStatus) << "the engine was running: the status timer is left alone";
  EXPECT_EQ(scripts().count("saw_OFF.scr"), 2);

  SSCommand7_Click(st);
  EXPECT_FALSE(st.manual.MStatus) << "without the engine STOP ends the status timer";
}

TEST_F(ManualCycles, StartOnATwoHeadMachineSwitchesTheEngine) {
  machine(2, 1, 0);
  st.manual.tmrProcessEngine = false;
  online(0, STEP_CUT);
  st.machine.AXIS_HALT = {1, 1, 0, 0};
  sscmdManualStart_Click(st);
  EXPECT_TRUE(st.manual.tmrProcessEngine);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0) << "the on-line head runs";
  EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
  sscmdManualStart_Click(st);
  EXPECT_FALSE(st.manual.tmrProcessEngine);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(ManualCycles, ABarCodeInTheBufferIsAllAButtonPressDoesOnBuild25) {
  machine(1, 0, 1);
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  st.shell.BARCODE_BUFFER = "12345";
  st.manual.tmrProcessEngine = false;
  manpos::sscmdDriveReady_Click(st, 0);
  EXPECT_FALSE(st.manual.tmrProcessEngine);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.shell.BARCODE_BUFFER, "") << "the bar-code box took the code";
  manpos::sscmdDriveReady_Click(st, 0);
  EXPECT_TRUE(st.manual.tmrProcessEngine) << "the next press acts";
}

// A scan on the part selection ends with its Enter there: its code goes into the order box
// and waits for no button of another screen. It stayed in the shared buffer, so on build 25
// the next STOP on the single-position screen only took it and stopped nothing.
TEST_F(ManualCycles, AScanOnThePartSelectionLeavesNoStopToBeEaten) {
  machine(2, 1, 0);
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  LIST_SELECT& selection = Show_Part_Selection(st);
  for (const QChar c : QString("4711\r")) {
    const int key = c == '\r' ? int(Qt::Key_Return) : int(c.unicode());
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&selection, &e);
  }
  EXPECT_EQ(selection.findChild<QLineEdit*>("txtORDER")->text().toStdString(), "4711");
  delete &selection;
  online(0, STEP_CUT);
  st.machine.AXIS_HALT[0] = 0;
  SSCommand7_Click(st);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << "STOP stopped";
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
}

struct NotchRig : CycleRig {
  void notcher(qint16 fabricate, int heads = 1, qint16 dual = 0, qint16 pusher = 0) {
    machine(heads, dual, pusher);
    st.shell.NOTCHER_BUILD = -1;
    st.shell.CURRENT_SCREEN = 1;
    st.shell.machineRecord.Fabricate = fabricate;
    Make_Record_Databases(t);
    st.machine.AXIS_HALT[0] = 1;  // the screen is idle
  }
};

struct NotchCycle : ::testing::Test, NotchRig {
  // GO_MANUAL_NOTCH with STOP pressed at the screen's first refresh, as the operator stops
  // the cycle part way; true when the stop was pressed.
  bool notchStoppedAtFirstRefresh() {
    RecordingFrontScreen front(st);
    bool stopped = false;
    front.onRefresh = [&] {
      if (!stopped) SSCommand7_Click(st);
      stopped = true;
    };
    GO_MANUAL_NOTCH(st);
    return stopped;
  }
};

TEST_F(NotchCycle, DoesNotBeginWhileACycleRunsOrInDemonstrationMode) {
  struct Case {
    qint16 demo, halt;
  } cases[] = {{0, 0}, {-1, 1}};
  for (const Case& c : cases) {
    NotchRig f;
    f.notcher(0);
    f.st.shell.DEMO = c.demo;
    f.st.machine.AXIS_HALT[0] = c.halt;
    f.st.manual.head[0].Text7 = "3";
    sscmdManualStart_Click(f.st);
    EXPECT_EQ(f.st.manual.sscmdManualStart, "Press to Start");
    EXPECT_TRUE(f.st.manual.MStatus);
    EXPECT_EQ(f.st.manual.head[0].Text7, "3");
    EXPECT_TRUE(f.scripts().isEmpty());
    EXPECT_TRUE(f.t.dialogs->seen().empty());
  }
}

// A length below 0 (typed with the keypad's minus key) is no length to cut either: the
// pusher moved back past the stock's end for it and showed more stock left than it had.
TEST_F(NotchCycle, MissingEntriesBeginNoCycle) {
  struct Case {
    qint16 fabricate, pusher;
    QString length, message;
  } cases[] = {{0, 0, "", "Please Enter a Length to Cut."},
               {0, 0, "-40.00", "Please Enter a Length to Cut."},
               {0, 1, "-40.00", "Please Enter a Length to Cut."},
               {5, 0, "", "Please Enter a Grid to Cut."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length.toStdString());
    NotchRig f;
    f.notcher(c.fabricate, 1, 0, c.pusher);
    f.script("move.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    f.st.manual.head[0].Pos = c.length;
    f.st.manual.head[0].txtSTATUS = "";
    f.t.dialogs->expect(c.message, msgbox::Ok);
    GO_MANUAL_NOTCH(f.st);
    EXPECT_EQ(f.st.machine.AXIS_HALT[0], 1) << "still idle";
    EXPECT_TRUE(f.scripts().isEmpty());
    EXPECT_EQ(f.st.manual.head[0].Text2, "144") << "the stock is as it was";
  }
}

TEST_F(NotchCycle, LengthModeCutsTheRepeatCountWithBackUps) {
  notcher(0);
  script("backup.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  st.shell.params.BACKUP_DISTANCE[0] = 3;
  st.manual.head[0].Pos = "148";
  st.manual.head[0].Text7 = "3";
  GO_MANUAL_NOTCH(st);
  const QStringList piece{"move.scr", "Continue.scr", "backup.scr", "Continue.scr"};
  EXPECT_EQ(scripts(), piece + piece + piece);
  EXPECT_NEAR(position(), 150, 0.01) << "148 + 3 is held at MAXDIM";
  EXPECT_FLOAT_EQ(target(), 148) << "after the back-up the target is the piece again";
  EXPECT_EQ(st.manual.head[0].txtSTATUS, "CYCLE COMPLETE");
  EXPECT_EQ(st.manual.head[0].Text7, "3") << "the repeat count is shown again";
  EXPECT_EQ(st.manual.sscmdManualStart, "Press to Start");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << "idle again";
  EXPECT_EQ(counters(), "0 3 0");
}

// The pusher's length cycle on a metric station: the start size is typed in millimetres like
// the piece; a stock shorter than the piece is refused, and the stock left is shown in mm.
TEST_F(NotchCycle, AMetricPusherMeasuresItsStockInMillimetres) {
  struct Case {
    QString startSize;
    bool tooShort;
  } cases[] = {{"3657.6 mm.", false}, {"1000.0 mm.", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startSize.toStdString());
    NotchRig f;
    f.notcher(0, 1, 0, 1);
    f.st.shell.params.METRIC = 1;
    f.st.shell.params.UNIT_FACTOR = 25.4f;
    f.script("move.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    f.st.manual.head[0].Text2 = c.startSize;
    f.st.manual.head[0].Pos = "1016";
    f.st.manual.head[0].Text7 = "1";
    if (c.tooShort) f.t.dialogs->expect("Drop Length is too small!!!", msgbox::Ok);
    GO_MANUAL_NOTCH(f.st);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    if (c.tooShort) {
      EXPECT_TRUE(f.scripts().isEmpty());
      continue;
    }
    EXPECT_NEAR(f.position(), 144 - 40.125, 0.01) << "the stock's end, less the piece and kerf";
    EXPECT_NEAR(Val(f.st.manual.head[0].Text2), (144 - 40.125) * 25.4, 0.01);
  }
}

// On two rails STOP leaves axis 1 current; head 0's pusher cycle still takes head 0's
// material offset (0 here, 5 on head 1) for the stock left.
TEST_F(NotchCycle, OnTwoRailsThePusherCycleTakesHeadZerosOffset) {
  notcher(0, 2, 1, 1);
  st.shell.params.MAT_OFFSET = {0, 5, 0, 0};
  st.manual.head[0].Text2 = "144";
  st.manual.head[0].Pos = "100";
  st.manual.head[0].Text7 = "1";
  SSCommand7_Click(st);
  ASSERT_EQ(st.machine.CURRENT_AXIS, 1);
  GO_MANUAL_NOTCH(st);
  EXPECT_EQ(st.manual.head[0].Text2, "43.88") << "144 - 100 - kerf";
}

TEST_F(NotchCycle, AStopDuringAPieceEndsTheLengthCycleUncounted) {
  notcher(0);
  script("move.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  st.manual.head[0].Pos = "40";
  st.manual.head[0].Text7 = "3";
  EXPECT_TRUE(notchStoppedAtFirstRefresh());
  EXPECT_EQ(scripts().filter("move.scr").size(), 1) << "no further piece";
  EXPECT_EQ(counters(), "0 0 0");
  EXPECT_EQ(st.manual.head[0].Text7, "3");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << "the screen is idle: the next START begins a cycle";
}

// The notches lie beyond the start 20 - 4, one spacing after another or, with absolute
// fabrication values, each at its distance from the start (those were taken as spacings too,
// so 10 and 25 were notched at 10 and 35, past the piece's end); the piece box shows each
// notch's distance from the start; saw 2 cuts at the overall length plus the kerf. A metric
// station's grid is typed and shown in millimetres.
TEST_F(NotchCycle, GridModeNotchesEverySpacingAndCutsWithSawTwo) {
  struct Case {
    const char* what;
    qint16 absolute, metric;
    QString grid;
    std::vector<float> moves;
    QStringList shown;
  } cases[] = {
      {"spacings", 0, 0, "30 / 10/10/", {26, 36, 30.125f}, {"10.0 in", "20.0 in", "30.0 in"}},
      {"distances", -1, 0, "30 / 10/25/", {26, 41, 30.125f}, {"10.0 in", "25.0 in", "30.0 in"}},
      {"millimetres",
       0,
       1,
       "762 / 254/254/",
       {26, 36, 30.125f},
       {"254.0 mm", "508.0 mm", "762.0 mm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotchRig f;
    f.notcher(5);
    Parameters& p = f.st.shell.params;
    p.EYE_TO_NOTCH_1 = 20;
    p.EYE_TO_SAW_2 = 4;
    p.ABSOLUTE_FAB = c.absolute;
    p.METRIC = c.metric;
    p.UNIT_FACTOR = c.metric != 0 ? 25.4f : 1;
    for (const char* name : {"notch.scr", "cut2.scr"})
      f.script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    f.st.manual.New_Stick = false;
    f.st.manual.head[0].txtSTATUS = c.grid;
    f.st.manual.head[0].Text7 = "1";
    RecordingFrontScreen front(f.st);
    std::vector<float> moves;
    QStringList shown;
    front.onRefresh = [&] {
      if (moves.empty() || moves.back() != f.target()) {
        moves.push_back(f.target());
        shown << f.st.manual.head[0].Pos;
      }
    };
    GO_MANUAL_NOTCH(f.st);
    EXPECT_EQ(f.scripts(), (QStringList{"notch.scr", "notch.scr", "cut2.scr"}));
    ASSERT_EQ(moves.size(), c.moves.size());
    for (size_t i = 0; i < moves.size(); ++i) EXPECT_NEAR(moves[i], c.moves[i], 1e-4) << i;
    EXPECT_EQ(shown.join('|').toStdString(), c.shown.join('|').toStdString());
    EXPECT_EQ(f.counters(), "1 1 2");
    EXPECT_EQ(f.st.machine.AXIS_HALT[0], 1);
  }
}

// A new bar is homed and squared before its first piece. A STOP during that homing leaves
// the bar new: the next START homes and squares it (it was taken as squared, so the next
// piece was notched and cut from the raw mill end).
TEST_F(NotchCycle, AStopWhileANewBarIsHomedLeavesItToBeSquared) {
  notcher(1);
  script("HOME0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  for (const char* name : {"notch.scr", "cut2.scr"})
    script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  st.shell.params.EYE_TO_NOTCH_1 = 30;
  st.shell.params.EYE_TO_SAW_2 = 20;
  st.manual.New_Stick = true;
  st.manual.head[0].txtSTATUS = "30 / 10/";
  st.manual.head[0].Pos = "30";
  st.manual.head[0].Text7 = "1";
  ASSERT_TRUE(notchStoppedAtFirstRefresh());
  EXPECT_TRUE(st.manual.New_Stick) << "the bar was not squared";
  EXPECT_EQ(counters(), "0 0 0");

  scripts();
  GO_MANUAL_NOTCH(st);
  EXPECT_EQ(scripts().filter(QRegularExpression("notch|cut")),
            (QStringList{"cut2.scr", "notch.scr", "cut2.scr"}))
      << "the squaring cut comes first";
  EXPECT_FALSE(st.manual.New_Stick);
}

TEST_F(NotchCycle, GridTextsWithoutSpacingsNotchNothing) {
  struct Case {
    QString grid;
    int notches;
  } cases[] = {{"30 / ", 0}, {"30 / 10/5", 1}, {"30", 0}};
  for (const Case& c : cases) {
    NotchRig f;
    f.notcher(5);
    f.st.manual.New_Stick = false;
    f.st.manual.head[0].txtSTATUS = c.grid;
    f.st.manual.head[0].Text7 = "1";
    GO_MANUAL_NOTCH(f.st);
    EXPECT_EQ(f.scripts().count("notch.scr"), c.notches) << c.grid.toStdString();
  }
}

// The grid lives in head 0's status box, which also shows other texts: a tap on the head
// panel puts the kerf there, a stop its status. Such a text is no grid: START cuts nothing
// (it cut a sliver at the kerf and booked it as a piece).
TEST_F(NotchCycle, AStatusTextInPlaceOfTheGridCutsNothing) {
  for (const QString text : {"SAW KERF =0.125", "PATTERN STOPPED", "0 / 10/"}) {
    NotchRig f;
    f.notcher(1);
    f.st.manual.New_Stick = false;
    f.st.manual.head[0].txtSTATUS = text;
    f.st.manual.head[0].Text7 = "2";
    f.t.dialogs->expect("NO LENGTHS ENTERED", msgbox::Ok);
    GO_MANUAL_NOTCH(f.st);
    EXPECT_TRUE(f.scripts().filter(QRegularExpression("notch|cut")).isEmpty())
        << text.toStdString();
    EXPECT_EQ(f.counters(), "0 0 0") << text.toStdString();
    EXPECT_EQ(f.st.machine.AXIS_HALT[0], 1) << "idle again";
  }
}

// The notcher's out-of-material input (input 5) at a piece: the screen stops, says OUT OF
// MATERIAL! and notches nothing; the next bar is homed and squared before its first piece.
TEST_F(NotchCycle, OutOfMaterialStopsTheGridUntilANewBarIsSquared) {
  notcher(1);
  script("HOME0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  for (const char* name : {"notch.scr", "cut2.scr"})
    script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  st.shell.params.EYE_TO_NOTCH_1 = 30;
  st.shell.params.EYE_TO_SAW_2 = 20;
  st.manual.New_Stick = false;
  st.manual.head[0].txtSTATUS = "30 / 10/";
  st.manual.head[0].Text7 = "2";
  sim().stickInput(0, 5, false);
  t.dialogs->expect("OUT OF MATERIAL!", msgbox::Ok);
  GO_MANUAL_NOTCH(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(scripts().filter(QRegularExpression("notch|cut")).isEmpty());
  EXPECT_TRUE(st.manual.New_Stick);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << "stopped: the next START begins a cycle";
  EXPECT_EQ(st.manual.head[0].Text7, "2");
  EXPECT_EQ(counters(), "0 0 0");

  sim().freeInput(0, 5);
  GO_MANUAL_NOTCH(st);
  EXPECT_EQ(scripts().filter(QRegularExpression("notch|cut")).join(' ').toStdString(),
            "cut2.scr notch.scr cut2.scr notch.scr cut2.scr");
  EXPECT_EQ(counters(), "2 2 2");
}

// A STOP or an emergency stop while a grid is notched leaves a piece notched part way on the
// bar, whose end is no longer at the saw: the next START homes and squares the bar first (it
// counted from wherever the bar stood and notched the next piece from there), and a notch
// that the stop cut short is not counted.
TEST_F(NotchCycle, AStopWhileAGridIsNotchedLeavesTheBarToBeSquared) {
  struct Case {
    const char* what;
    bool estop;
    QString counters;  // PIECES CUTS FLIPS after the stopped cycle
  } cases[] = {{"STOP after the first notch", false, "0 0 1"},
               {"emergency stop in the first notch", true, "0 0 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotchRig f;
    f.notcher(1);
    f.script("HOME0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    for (const char* name : {"notch.scr", "cut2.scr"})
      f.script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1", "DELAY SEC: 1"});
    f.st.shell.params.EYE_TO_NOTCH_1 = 30;
    f.st.shell.params.EYE_TO_SAW_2 = 20;
    f.st.manual.New_Stick = false;
    f.st.manual.head[0].txtSTATUS = "30 / 10/10/";
    f.st.manual.head[0].Text7 = "2";
    f.t.dialogs->always("EMEGENCY STOP PRESSED", msgbox::Cancel);
    {
      RecordingFrontScreen front(f.st);
      int refreshes = 0;
      front.onRefresh = [&] {
        ++refreshes;
        if (c.estop && refreshes == 1) f.sim().pressEstopAt(f.t.clock->elapsedMs() + 200);
        if (!c.estop && refreshes == 3) SSCommand7_Click(f.st);
      };
      GO_MANUAL_NOTCH(f.st);
    }
    EXPECT_EQ(f.counters().toStdString(), c.counters.toStdString());
    EXPECT_EQ(f.scripts().filter(QRegularExpression("notch|cut")).count("cut2.scr"), 0)
        << "no piece was cut off";
    EXPECT_TRUE(f.st.manual.New_Stick) << "the bar is to be squared";
    f.sim().setEstop(false);
    SSCommand7_Click(f.st);

    GO_MANUAL_NOTCH(f.st);
    EXPECT_EQ(f.scripts().filter(QRegularExpression("notch|cut")).join(' ').toStdString(),
              "cut2.scr notch.scr notch.scr cut2.scr notch.scr notch.scr cut2.scr")
        << "homed and squared before the two pieces";
  }
}

}  // namespace
