#include <gtest/gtest.h>

#include "common/recording_front_screen.h"
#include "manual/manual_actions.h"
#include "manual/manual_cycles.h"
#include "manual/manual_rig.h"
#include "platform/db/database.h"
#include "records/records_fixture.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "shell/log_tables.h"

namespace {

struct ActionRig : ManualRig {
  // One head, or two (DUAL) when `twoRails`.
  void stopPosition(bool twoRails = false) {
    machine(twoRails ? 2 : 1, twoRails ? 1 : 0, 0);
    Make_Record_Databases(t);
    st.shell.params.MAT_TOLERANCE[0] = 0.02f;
  }
};

struct ManualActions : ::testing::Test, ActionRig {};

TEST_F(ManualActions, TheStopPositionCycleMovesOnlyWhenTheHeadIsNotAtTheSize) {
  struct Case {
    QString shownPosition;
    QStringList scripts;
  } cases[] = {{"40.01", {"Continue.scr"}}, {"12.000", {"move0.scr", "Continue.scr"}}};
  for (const Case& c : cases) {
    ActionRig f;
    f.stopPosition();
    f.st.manual.head[0].Pos = "40";
    f.st.manual.head[0].Text7 = "1";
    f.st.manual.head[0].Text8 = c.shownPosition;
    Manual_Position_Head(f.st);
    EXPECT_EQ(f.scripts(), c.scripts) << c.shownPosition.toStdString();
    EXPECT_EQ(f.st.manual.StatusBar1, "CYCLE COMPLETE");
    EXPECT_EQ(f.st.manual.head[0].Text7, "1");
    EXPECT_EQ(f.st.machine.AXIS_HALT[0], 1);
    EXPECT_EQ(Query_Texts(f.t.path("VRORPT.MDB"), "SELECT CUTS FROM CURRENT"), QStringList{"1"});
  }
}

TEST_F(ManualActions, OnBuild25EveryStopPositionCutIsLoggedWithItsTime) {
  stopPosition();
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  t.write("DEBUG.txt", "");
  st.manual.Last_Cut_Time = st.clock().now().time();  // the screen opened
  st.manual.LAST_CUT_MS = st.clock().elapsedMs();
  st.manual.head[0].Pos = "40";
  st.manual.head[0].Text7 = "2";
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
  }
  const auto minutes = [&] {
    return Query_Texts(t.path("OPTIONS.MDB"), "SELECT xTIME FROM MAN_LOG").value(0).toDouble();
  };
  const auto cuts = [&] {
    return Query_Texts(t.path("OPTIONS.MDB"), "SELECT COUNT(*) FROM FULL_MAN_LOG").value(0);
  };
  t.clock->advance(90'000);
  Manual_Position_Head(st);
  EXPECT_EQ(cuts(), "2");
  // The first cut counts from the screen's opening (90 s, and the move to the size).
  const double first = minutes();
  EXPECT_GE(first, 1.5);
  EXPECT_LT(first, 1.6);

  // A cut more than 1500 s after the last is still logged, and noted in the error log.
  st.manual.head[0].Text7 = "1";
  t.clock->advance(1600'000);
  Manual_Position_Head(st);
  EXPECT_EQ(cuts(), "3");
  EXPECT_NEAR(minutes(), first + 1600 / 60.0, 0.02);
  EXPECT_TRUE(QString::fromLatin1(t.read("error.log")).contains("MAN TIME ERROR - 1600-Start "));
}

// A manual cut is logged with the time its cycle took, whatever the time of day did in the
// meantime: midnight, the computer's clock set back an hour (as when the clocks go back) or
// set forward. Timed on the time of day, the night shift's row lost an hour of minutes, the
// day shift's gained two hours, and the first cut after midnight counted nothing.
TEST_F(ManualActions, OnBuild25ACutIsTimedAsItLastedWhateverTheClockDid) {
  struct Case {
    const char* what;
    QDateTime first, second;  // the time of day at the two cuts, 40 s apart
    QList<double> minutes;    // MAN_LOG's minutes, row by row
  } cases[] = {
      {"clock set back",
       {QDate(2026, 11, 1), QTime(3, 30)},
       {QDate(2026, 11, 1), QTime(2, 30, 40)},
       {40 / 60.0}},
      {"clock set forward",
       {QDate(2026, 12, 14), QTime(9, 0)},
       {QDate(2026, 12, 14), QTime(11, 0, 40)},
       {40 / 60.0}},
      {"midnight",
       {QDate(2026, 12, 31), QTime(23, 59, 40)},
       {QDate(2027, 1, 1), QTime(0, 0, 20)},
       {0, 40 / 60.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActionRig f;
    f.stopPosition();
    f.st.shell.machineRecord.Mfg_Number = Build::Site25;
    f.t.write("DEBUG.txt", "");
    {
      Database db;
      ASSERT_TRUE(db.create(f.t.path("OPTIONS.MDB")));
    }
    Create_Performance_TABLE(f.st);  // made at the start
    f.t.clock->setNow(c.first);
    f.st.manual.Last_Cut_Time = c.first.time();  // the screen opened
    f.st.manual.LAST_CUT_MS = f.st.clock().elapsedMs();
    f.st.manual.head[0].Pos = "40";
    f.st.manual.head[0].Text7 = "1";
    Manual_Position_Head(f.st);
    f.t.clock->advance(40'000);
    f.t.clock->setNow(c.second);
    f.st.manual.head[0].Text7 = "1";
    Manual_Position_Head(f.st);

    const QStringList rows =
        Query_Texts(f.t.path("OPTIONS.MDB"), "SELECT xTIME FROM MAN_LOG ORDER BY rowid");
    ASSERT_EQ(rows.size(), c.minutes.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
      EXPECT_NEAR(rows[i].toDouble(), c.minutes[i], 0.05) << "row " << i;
    const QStringList day = Query_Texts(f.t.path("OPTIONS.MDB"),
                                        "SELECT Manual_Time FROM Performance_LOG ORDER BY rowid");
    ASSERT_FALSE(day.isEmpty());
    EXPECT_NEAR(day.last().toDouble(), c.minutes.last(), 0.05);
    EXPECT_FALSE(QString::fromLatin1(f.t.read("error.log")).contains("MAN TIME ERROR"));
  }
}

// The logs count inches and feet: a metric station's 1016 mm cut is 40 in. there (it went in
// as 1016 in., over the logs' limits, and was counted as a cut of nothing or of 150 in.).
TEST_F(ManualActions, OnBuild25AMetricCutIsLoggedInInches) {
  stopPosition();
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  st.manual.Last_Cut_Time = st.clock().now().time();
  st.manual.LAST_CUT_MS = st.clock().elapsedMs();
  st.manual.head[0].Pos = "1016";
  st.manual.head[0].Text7 = "1";
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
  }
  Manual_Position_Head(st);
  EXPECT_EQ(Query_Texts(t.path("OPTIONS.MDB"), "SELECT Linear_FT FROM FULL_MAN_LOG"),
            QStringList{"40.0"});
  EXPECT_EQ(Query_Texts(t.path("OPTIONS.MDB"), "SELECT Linear_FT FROM MAN_LOG"),
            QStringList{"3.3"});
}

TEST_F(ManualActions, ManualCutSawsOnlyAfterContinueWithoutAStop) {
  stopPosition();
  st.manual.head[0].Pos = "8";
  t.dialogs->expect("Length too small.", msgbox::Ok);
  sscmdMANUAL_CUT_Click(st);
  EXPECT_FLOAT_EQ(target(), 12) << "the target is left at the minimum cut";
  EXPECT_TRUE(scripts().isEmpty());

  st.manual.head[0].Pos = "40";
  st.manual.head[0].Text7 = "3";
  sscmdMANUAL_CUT_Click(st);
  EXPECT_EQ(scripts(), (QStringList{"move0.scr", "Continue.scr", "saw.scr"}));
  EXPECT_EQ(st.manual.head[0].Text7, "2");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0) << "the halt flag stays clear";

  // START right after it begins no notch cycle.
  st.shell.NOTCHER_BUILD = -1;
  sscmdManualStart_Click(st);
  EXPECT_TRUE(scripts().isEmpty());
  EXPECT_EQ(st.manual.sscmdManualStart, "Press to Start");
}

// STOP pressed while the saw strokes: the stroke may not have cut, so it counts no cut and
// nothing more moves; a stroke that ran to its end is counted.
TEST_F(ManualActions, AManualCutCountsOnlyAStrokeTheStopLeftWhole) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "STOP during the stroke" : "stroke whole");
    ActionRig f;
    f.stopPosition();
    f.st.shell.params.BACKUP_DISTANCE[0] = 2;
    f.script("saw.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    f.st.manual.head[0].Pos = "40";
    f.st.manual.head[0].Text7 = "3";
    f.st.manual.head[0].Text8 = "40";  // the stop stands at the size: the saw is next
    RecordingFrontScreen front(f.st);
    bool pressed = false;
    front.onRefresh = [&] {
      if (!stop || pressed || !f.t.read("MOTION.LOG").contains("saw.scr")) return;
      pressed = true;
      SSCommand7_Click(f.st);
    };
    sscmdMANUAL_CUT_Click(f.st);
    EXPECT_EQ(pressed, stop);
    EXPECT_EQ(Query_Texts(f.t.path("VRORPT.MDB"), "SELECT CUTS FROM CURRENT"),
              QStringList{stop ? "0" : "1"});
    EXPECT_EQ(f.st.manual.head[0].Text7, stop ? "3" : "2");
    EXPECT_EQ(f.scripts().contains("backup.scr"), !stop);
  }
}

// After a cut the stop backs up its back-up distance (inches, as vro2.ini keeps it) from
// where it stood, at most to its own rail's end: on a metric station the position and the
// distance had been taken as millimetres and the stop sent toward the saw, and on two rails
// (rail 1 ending at 100 in., which a STOP leaves current) a stop at 120 went back to 100.
TEST_F(ManualActions, EveryCycleBacksUpFromWhereTheStopStands) {
  enum Cycle { StopPosition, ManualCut, NotchLength };
  struct Case {
    Cycle cycle;
    bool metric, twoRails;
  } cases[] = {
      {StopPosition, false, false}, {StopPosition, true, false}, {StopPosition, false, true},
      {ManualCut, false, false},    {ManualCut, true, false},    {ManualCut, false, true},
      {NotchLength, false, false},  {NotchLength, true, false},  {NotchLength, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "cycle " << c.cycle << " metric " << c.metric << " two rails " << c.twoRails);
    ActionRig f;
    f.stopPosition(c.twoRails);
    Parameters& p = f.st.shell.params;
    p.METRIC = c.metric ? 1 : 0;
    p.UNIT_FACTOR = c.metric ? 25.4f : 1.0f;
    p.BACKUP_DISTANCE[0] = 2;
    p.MAXDIM[1] = 100;
    for (const char* name : {"move.scr", "backup.scr"})
      f.script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    const float piece = c.twoRails ? 120 : 40;
    f.st.manual.head[0].Pos = QString::number(c.metric ? piece * 25.4 : piece);
    f.st.manual.head[0].Text7 = "1";
    if (c.twoRails) SSCommand7_Click(f.st);
    switch (c.cycle) {
      case StopPosition:
        Manual_Position_Head(f.st);
        break;
      case ManualCut:
        sscmdMANUAL_CUT_Click(f.st);
        break;
      case NotchLength:
        f.st.shell.NOTCHER_BUILD = -1;
        f.st.shell.CURRENT_SCREEN = 1;
        f.st.machine.AXIS_HALT[0] = 1;
        GO_MANUAL_NOTCH(f.st);
        break;
    }
    Delay(f.st.clock(), 10);  // a two-rail machine's moves are not waited for
    EXPECT_TRUE(f.scripts().contains("backup.scr"));
    EXPECT_NEAR(f.position(), piece + 2, 0.01) << "the piece cut, then 2 in. back";
    EXPECT_FLOAT_EQ(f.target(), piece) << "the target is the piece again";
  }
}

TEST_F(ManualActions, ManualTestMovesToTheTypedPositionOrRunsTheSaw) {
  struct Case {
    QString answer;
    bool metric;
    int sawAnswer;  // 0: not asked
    QStringList scripts;
    float target;  // inches; 7 is the target left untouched
  } cases[] = {
      {"saw", false, msgbox::Ok, {"saw.scr"}, 7},
      {"Saw", false, msgbox::Cancel, {}, 7},
      {"42.5", false, 0, {"move1.scr"}, 42.5f},
      {"42 1/2", false, 0, {"move1.scr"}, 42.5f},  // not 421
      {"1016", true, 0, {"move1.scr"}, 40},        // millimetres on a metric station
      {"", false, 0, {}, 7},                       // a cancelled entry moves nothing
      {"  ", true, 0, {}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.toStdString() + (c.metric ? " metric" : ""));
    ManualRig f;
    f.machine(2, 1, 0);
    if (c.metric) {
      f.st.shell.params.METRIC = 1;
      f.st.shell.params.UNIT_FACTOR = 25.4f;
    }
    f.st.machine.AXIS_TARGET[1] = 7;
    f.t.dialogs->expect("Enter the position", msgbox::Ok, c.answer);
    if (c.sawAnswer != 0) f.t.dialogs->expect("Ready for Saw.", c.sawAnswer);
    sscmdManTEST_Click(f.st, 1);
    EXPECT_EQ(f.scripts(), c.scripts);
    EXPECT_FLOAT_EQ(f.target(1), c.target);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

TEST_F(ManualActions, EjectAndThePivotSwitch) {
  machine(1, 0, 0);
  st.manual.New_Stick = false;
  EJECT_Click(st, 0);
  EXPECT_EQ(scripts(), QStringList{"eject.scr"});
  EXPECT_TRUE(st.manual.New_Stick) << "the next grid piece starts with a new bar";
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  struct Case {
    QString part;
    qint16 dual;
    QStringList scripts;
  } cases[] = {{"FR-6X", 0, {"PIVOT_ON.scr"}}, {"6", 0, {"PIVOT_off.scr"}}, {"FR-6X", 1, {}}};
  for (const Case& c : cases) {
    st.shell.machineRecord.DUAL = c.dual;
    st.shell.params.CUR_PART_NAME[0] = c.part;
    txtPartName_Change(st, 0);
    EXPECT_EQ(scripts(), c.scripts) << c.part.toStdString() << c.dual;
  }
}

}  // namespace
