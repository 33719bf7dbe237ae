#include <gtest/gtest.h>

#include <functional>

#include "manual/pattern_fixture.h"
#include "manual/pattern_run.h"
#include "records/counters.h"

namespace {

// The run's machine actions as text ("MOVE.scr 0 at 40.000"), each with the repeat field
// and the status line as they stood; `during` runs inside an action (a button pressed).
struct RecordingMachine : PatternMachine {
  RecordingMachine(Station& st, PatternPanel& panel) : PatternMachine(st), panel(panel) {}
  PatternPanel& panel;
  QStringList actions, repeats, statuses;
  std::function<void(const QString&)> during;
  qint32 count = 0;
  bool fault = false;

  void note(const QString& action) {
    actions << action;
    repeats << panel.repeat();
    statuses << panel.status;
    if (during) during(action);
  }
  void script(const QString& name, qint16 rail) override {
    const int axis = name == "MOVE.scr" ? st_.machine.CURRENT_AXIS : rail;
    note(QString("%1 %2 at %3").arg(name).arg(rail).arg(st_.machine.AXIS_TARGET[axis], 0, 'f', 3));
  }
  void home(qint16 axis) override { note(QString("home %1").arg(axis)); }
  void axisOff() override {}
  qint32 encoder(qint16) override { return count; }
  void readInputs() override {}
  bool emergencyStop() override { return fault; }
  void resetOverCurrent(qint16 axis) override { note(QString("reset %1").arg(axis)); }
};

class PatternRunTest : public PatternFixture {
 protected:
  PatternRunTest() {
    st.shell.DEMO = -1;  // the live display stops at once; the scripts are the recorder's
    st.machine.AXIS_HALT = {1, 1, 1, 1};
    st.shell.params.MAT_OFFSET[0] = 0.5f;
  }
  void load(const QStringList& lines, int repeat = 1) {
    panel.lines = lines;
    panel.selected = lines.isEmpty() ? -1 : 0;
    panel.setRepeat(QString::number(repeat));
  }
  QVariantMap counters() { return Rows("VRORPT.MDB", "CURRENT").value(0); }
  QStringList moves() { return machine.actions.filter("MOVE.scr"); }

  PatternPanel panel;
  RecordingMachine machine{st, panel};
};

TEST_F(PatternRunTest, StopListRunsEveryRepetitionCountingDownAndRestoresTheRepeat) {
  load({"40", "20.5"}, 3);
  Pattern_Start(st, panel, machine);

  // Each length plus the material offset, the operator's cut after each move.
  EXPECT_EQ(machine.actions.mid(0, 4),
            QStringList({"MOVE.scr 0 at 40.500", "Continue.scr 0 at 40.500", "MOVE.scr 0 at 21.000",
                         "Continue.scr 0 at 21.000"}));
  EXPECT_EQ(moves().size(), 6);
  EXPECT_EQ(machine.statuses[0], "Moving to Position -- 40.5");
  EXPECT_EQ(machine.statuses[1], "Cut Part -- Press CONTINUE Button!");
  // The repeat field counts down and never shows 0; the finish gives back the 3.
  EXPECT_EQ(machine.repeats.filter("").join(","), "3,3,3,3,2,2,2,2,1,1,1,1");
  EXPECT_EQ(panel.repeat(), "3");
  EXPECT_EQ(panel.status, "PATTERN COMPLETE");
  EXPECT_FALSE(panel.running);
  EXPECT_TRUE(panel.statusTimer);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(counters()["CUTS"].toInt(), 6);
  EXPECT_EQ(counters()["PIECES"].toInt(), 3);
}

TEST_F(PatternRunTest, NoticeCodesShowTheirNoticeAndTakeTheNextLineAsItStands) {
  load({"40", "999", "60"}, 1);
  QStringList notices;
  machine.during = [&](const QString&) { notices << panel.notice; };
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves(), QStringList({"MOVE.scr 0 at 40.500", "MOVE.scr 0 at 60.000"}))
      << "no material offset after a code";
  EXPECT_EQ(counters()["FLIPS"].toInt(), 1);
  EXPECT_EQ(counters()["CUTS"].toInt(), 2);
  EXPECT_EQ(counters()["PIECES"].toInt(), 1);
  EXPECT_TRUE(t.dialogs->seen().empty()) << "the flip notice does not wait for the operator";

  const struct {
    const char* line;
    qint16 build;
    const char* text;
    bool modal;
  } cases[] = {
      {"999", 0, "FLIP BOARD!", false},
      {"999", 10, "FLIP BOARD!\nVOLTEAR TABLA!", false},
      {"888", 0, "VERTICAL DADO!", false},
      {"912.5", 0, "STOP DADO -- 12.5", true},
      {"912.3", 0, "STOP DADO -- 12.3", true},
      {"912.5", 10, "STOP DADO -- 12.5\"\n\"DADO\" PARTIAL -- 12.5\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const PatternNotice n = Pattern_Notice(c.line, c.build);
    EXPECT_EQ(n.text, c.text);
    EXPECT_EQ(n.modal, c.modal);
  }
}

// A code on the last line (the board flipped for the next repetition) ends the repetition with
// its notice: the stop was sent to the code itself as a length (999.5 in.) and the operator
// asked for one more cut there, counted as a cut.
TEST_F(PatternRunTest, ANoticeOnTheLastLineAsksForNoFurtherCut) {
  load({"40", "999"}, 2);
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves(), QStringList({"MOVE.scr 0 at 40.500", "MOVE.scr 0 at 40.500"}));
  EXPECT_EQ(machine.actions.filter("Continue.scr").size(), 2);
  EXPECT_EQ(counters()["FLIPS"].toInt(), 2);
  EXPECT_EQ(counters()["CUTS"].toInt(), 2);
  EXPECT_EQ(counters()["PIECES"].toInt(), 2);
  EXPECT_EQ(panel.status, "PATTERN COMPLETE");
}

TEST_F(PatternRunTest, ADadoNoticeWaitsForTheOperator) {
  load({"912.5", "30"});
  t.dialogs->expect("STOP DADO -- 12.5", msgbox::Ok);
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves(), QStringList({"MOVE.scr 0 at 30.000"}));
  EXPECT_EQ(t.dialogs->seen().back().title, "FLIP ") << "the notice window's caption";
}

TEST_F(PatternRunTest, MetricLengthsAreNeverNoticeCodes) {
  st.shell.params.UNIT_FACTOR = 25.4f;
  st.shell.params.MAT_OFFSET[0] = 0;
  load({"999"});
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves(), QStringList({"MOVE.scr 0 at 39.331"}));
  EXPECT_EQ(counters()["FLIPS"].toInt(), 0);
}

TEST_F(PatternRunTest, AnEmptyPatternMovesNothingAndLeavesStartReady) {
  load({});
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(panel.status, "Pattern has no Lengths..");
  EXPECT_TRUE(machine.actions.isEmpty());
  EXPECT_FALSE(panel.running);
  // The next START (after another pattern was chosen) runs.
  load({"10"});
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves().size(), 1);
}

TEST_F(PatternRunTest, StartDuringARunAndStopDuringTheCutWait) {
  load({"10", "20"}, 5);
  machine.during = [&](const QString& action) {
    if (action.startsWith("MOVE.scr 0 at 10.500")) Pattern_Start(st, panel, machine);  // ignored
    if (action.startsWith("Continue.scr")) Pattern_Stop(st, panel, machine);
  };
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves(), QStringList({"MOVE.scr 0 at 10.500"}));
  EXPECT_EQ(panel.status, "PATTERN STOPPED");
  EXPECT_FALSE(panel.running);
  EXPECT_EQ(counters()["CUTS"].toInt(), 0) << "a cut wait ended by STOP counts no cut";
  EXPECT_EQ(panel.repeat(), "5");
}

// A STOP counts only what was cut: a repetition whose last cut wait the stop ended is no
// piece (the piece counter took it as cut, ahead of the cuts), one stopped in the back-up after
// its last cut is; in grid mode a saw-2 cut the stop ended counts neither cut nor piece, and a
// notch it ended is no notch.
TEST_F(PatternRunTest, AStopCountsOnlyTheCutsAndPiecesMade) {
  struct Case {
    const char* name;
    bool grid;
    float backup;
    QString stopAt;  // the action during which STOP is pressed
    int nth;         // its occurrence, from 1
    int cuts, pieces, flips;
  } cases[] = {
      {"last cut wait", false, 0, "Continue.scr", 2, 1, 0, 0},
      {"back-up after the last cut", false, 5, "Continue.scr", 4, 2, 1, 0},
      {"first cut wait", false, 0, "Continue.scr", 1, 0, 0, 0},
      {"grid cut", true, 0, "cut2.scr", 2, 0, 0, 1},
      {"grid notch", true, 0, "notch.scr", 2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatternPanel pn;
    RecordingMachine m{st, pn};
    const QVariantMap before = counters();
    st.machine.AXIS_HALT = {1, 1, 1, 1};
    st.shell.machineRecord.Fabricate = c.grid ? 1 : 0;
    st.shell.params.BACKUP_DISTANCE[0] = c.backup;
    st.shell.params.MAXDIM[0] = 100;
    pn.lines = c.grid ? QStringList{"48", "10"} : QStringList{"10", "20"};
    pn.selected = 0;
    pn.setRepeat("3");
    int seen = 0;
    m.during = [&](const QString& action) {
      if (action.startsWith(c.stopAt) && ++seen == c.nth) Pattern_Stop(st, pn, m);
    };
    Pattern_Start(st, pn, m);
    EXPECT_FALSE(pn.running);
    EXPECT_EQ(counters()["CUTS"].toInt() - before["CUTS"].toInt(), c.cuts);
    EXPECT_EQ(counters()["PIECES"].toInt() - before["PIECES"].toInt(), c.pieces);
    EXPECT_EQ(counters()["FLIPS"].toInt() - before["FLIPS"].toInt(), c.flips);
  }
}

// A part chosen for the second rail makes it the run's rail, while the stop's moves leave
// axis 0 current: STOP and the emergency stop still end the run there (it had gone on to
// "PATTERN COMPLETE", asking for every cut).
TEST_F(PatternRunTest, StopAndTheEmergencyStopEndARunOnTheSecondRail) {
  for (const bool estop : {false, true}) {
    SCOPED_TRACE(estop ? "emergency stop" : "STOP");
    RecordingMachine m{st, panel};
    st.machine.AXIS_HALT = {1, 1, 1, 1};
    st.optimizer.MATERIAL_AXIS = 1;
    st.machine.CURRENT_AXIS = 0;
    st.shell.DEMO = estop ? 0 : -1;
    load({"10", "20"}, 5);
    m.during = [&](const QString& action) {
      if (!action.startsWith("Continue.scr")) return;
      if (estop)
        m.fault = true;
      else
        Pattern_Stop(st, panel, m);
    };
    Pattern_Start(st, panel, m);
    EXPECT_EQ(m.actions.filter("MOVE.scr").size(), 1) << "no further move";
    EXPECT_NE(panel.status, "PATTERN COMPLETE");
    EXPECT_EQ(st.machine.AXIS_HALT[1], 1) << "the run's rail is stopped";
  }
}

// A run ended by a stop that did not come from STOP, an emergency stop pressed while the
// stop moved (the move layer halts every axis) or a move the machine refused (beyond the
// rail's end: it halts that axis), leaves the screen idle: START red and the live display
// running again. START stayed green as if the run went on, and the length field stood still.
TEST_F(PatternRunTest, ARunEndedByTheMachineLeavesTheScreenIdle) {
  for (const bool estop : {true, false}) {
    SCOPED_TRACE(estop ? "emergency stop" : "move refused");
    RecordingMachine m{st, panel};
    st.machine.AXIS_HALT = {1, 1, 1, 1};
    load({"300", "20"}, 3);
    const int cuts = counters()["CUTS"].toInt();
    m.during = [&](const QString& action) {
      if (!action.startsWith("MOVE.scr")) return;
      if (estop)
        st.machine.AXIS_HALT = {1, 1, 1, 1};
      else
        st.machine.AXIS_HALT[0] = 1;
    };
    Pattern_Start(st, panel, m);
    EXPECT_EQ(m.actions, QStringList{"MOVE.scr 0 at 300.500"}) << "nothing after the move";
    EXPECT_FALSE(panel.running) << "START red";
    EXPECT_TRUE(panel.statusTimer) << "the live display runs";
    EXPECT_EQ(panel.repeat(), "3");
    EXPECT_EQ(counters()["CUTS"].toInt(), cuts);
    // The next START runs the pattern again.
    m.during = nullptr;
    Pattern_Start(st, panel, m);
    EXPECT_EQ(panel.status, "PATTERN COMPLETE");
  }
}

TEST_F(PatternRunTest, BackupDistanceBacksUpFromTheEncoderPosition) {
  Parameters& p = st.shell.params;
  p.STEPINCH[0] = 100;
  p.MINDIM[0] = 2;
  p.MAXDIM[0] = 45;
  p.BACKUP_DISTANCE[0] = 5;
  machine.count = 3850;  // 38.5 + 2 = 40.5 in.
  load({"40"});
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(machine.actions, QStringList({"MOVE.scr 0 at 40.500", "Continue.scr 0 at 40.500",
                                          "backup.scr 0 at 45.000", "Continue.scr 0 at 45.000"}))
      << "held at MAXDIM";
  EXPECT_EQ(machine.statuses[2], "Backing Up -- Press Continue Button");
}

// The back-up starts where the stop stands. The serial drives count a FORWARD axis's
// positions downward from its home (its move targets are negative counts), so either sign of
// count is the same place, and not below the rail's minimum. A rail without counts per inch
// (STEPINCH 0 from a damaged vro2.ini) stands at its minimum: the target stayed NaN (encoder 0)
// or ran to MAXDIM (any other count) instead of a number within the rail.
TEST_F(PatternRunTest, ABackUpStartsWhereTheStopStands) {
  struct Case {
    float stepinch, maxdim, backup;
    qint32 count;
    const char* action;
  };
  const Case cases[] = {
      {100, 60, 2, 3800, "backup.scr 0 at 42.000"},  // 38 in. from the minimum of 2 in.
      {100, 60, 2, -3800, "backup.scr 0 at 42.000"},
      {0, 45, 5, 0, "backup.scr 0 at 7.000"},
      {0, 45, 5, 3850, "backup.scr 0 at 7.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "STEPINCH " << c.stepinch << ", count " << c.count);
    Parameters& p = st.shell.params;
    p.STEPINCH[0] = c.stepinch;
    p.MINDIM[0] = 2;
    p.MAXDIM[0] = c.maxdim;
    p.BACKUP_DISTANCE[0] = c.backup;
    machine.count = c.count;
    machine.actions.clear();
    load({"40"});
    Pattern_Start(st, panel, machine);
    ASSERT_EQ(machine.actions.size(), 4);
    EXPECT_EQ(machine.actions[2], c.action);
  }
}

// A metric station types and shows millimetres, but the encoder position, the back-up
// distance and the limit are inches: both back-ups start where the stop stands.
TEST_F(PatternRunTest, OnAMetricStationTheBackUpsStartWhereTheStopStands) {
  Parameters& p = st.shell.params;
  p.METRIC = 1;
  p.UNIT_FACTOR = 25.4f;
  p.MAT_OFFSET[0] = 0;
  p.STEPINCH[0] = 100;
  p.MINDIM[0] = 2;
  p.MAXDIM[0] = 60;
  p.BACKUP_DISTANCE[0] = 2;
  machine.count = 3800;  // 38 + 2 = 40 in.
  load({"1016"});
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(machine.actions, QStringList({"MOVE.scr 0 at 40.000", "Continue.scr 0 at 40.000",
                                          "backup.scr 0 at 42.000", "Continue.scr 0 at 42.000"}));

  // BACKUP (process layout): 10 in. beyond the position box's 1016 mm.
  machine.actions.clear();
  panel.setPos("1016");
  Pattern_Backup(st, panel, machine);
  EXPECT_EQ(machine.actions, QStringList({"MOVE.scr 0 at 50.000"}));
}

TEST_F(PatternRunTest, TheProcessLayoutRunsOncePerStart) {
  t.write(kProcessLayoutMarker, "");
  load({"10"}, 4);
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(moves().size(), 1);
}

// The notcher: each repetition notches at the spacings added up from the eye-to-notch
// distance and cuts the piece length beyond the eye-to-saw-2 distance plus the kerf.
TEST_F(PatternRunTest, GridModeNotchesAtTheAddedSpacingsAndCutsOnSawTwo) {
  st.shell.machineRecord.Fabricate = 1;
  Parameters& p = st.shell.params;
  p.EYE_TO_NOTCH[0] = 5;
  p.EYE_TO_SAW[0] = 2;
  p.MAT_SAW_KERF[0] = 0.125f;
  load({"48", "10", "12"}, 2);
  Pattern_Start(st, panel, machine);
  const QStringList once{"home 0", "notch.scr 0 at 15.000", "notch.scr 0 at 27.000",
                         "cut2.scr 0 at 50.125"};
  EXPECT_EQ(machine.actions, QStringList({"home 0", "cut2.scr 0 at 2.250"}) + once + once);
  EXPECT_EQ(machine.statuses[4], "NOTCH AT 22.0 in.");
  EXPECT_EQ(counters()["FLIPS"].toInt(), 4);
  EXPECT_EQ(counters()["CUTS"].toInt(), 2);
  EXPECT_EQ(counters()["PIECES"].toInt(), 2);
  EXPECT_EQ(panel.status, "PATTERN COMPLETE");
  EXPECT_EQ(panel.repeat(), "2");

  machine.actions.clear();
  load({"30"});
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(machine.actions.filter("notch").size(), 0) << "one line: cut without notches";
}

// Another pattern chosen while the notcher notches (a name-list click, which stops the run)
// may have no lengths: the run ends there, cutting nothing (it read line 0 of the emptied
// list and crashed).
TEST_F(PatternRunTest, GridModeEndsWhenAPatternWithoutLengthsIsChosenMidNotch) {
  st.shell.machineRecord.Fabricate = 1;
  load({"48", "10", "12"}, 2);
  machine.during = [&](const QString& action) {
    if (!action.startsWith("notch.scr")) return;
    Halt_Pattern_Run(st, panel);
    Load_Pattern_List(panel, PatternRow{});
  };
  Pattern_Start(st, panel, machine);
  EXPECT_EQ(machine.actions.filter("notch.scr").size(), 1);
  EXPECT_EQ(machine.actions.filter("cut2.scr").size(), 1) << "the front trim only";
  EXPECT_EQ(counters()["CUTS"].toInt(), 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(PatternRunTest, LiveDisplayShowsTheLengthAgainstThePositionBox) {
  st.shell.DEMO = 0;
  Parameters& p = st.shell.params;
  p.STEPINCH[0] = 100;
  p.MINDIM[0] = 2;
  p.MAT_OFFSET[0] = 0;
  p.MAT_TOLERANCE[0] = 0.05f;
  p.AXIS_DIRECTION[0] = 1;
  panel.setPos("40");
  machine.count = 3800;  // 38 + 2 = 40 in.
  screen_UPDATE2(st, panel, machine);
  EXPECT_EQ(panel.lengthText, "Length= 40.000 in.");
  EXPECT_EQ(panel.lengthColour, wincolor::Green);

  machine.count = 3900;
  screen_UPDATE2(st, panel, machine);
  EXPECT_EQ(panel.lengthText, "Length= 41.000 in.");
  EXPECT_EQ(panel.lengthColour, wincolor::Red);

  p.METRIC = 1;
  p.UNIT_FACTOR = 25.4f;
  machine.count = 3800;
  machine.fault = true;
  screen_UPDATE2(st, panel, machine);
  EXPECT_EQ(panel.lengthText, "Length=1016.0mm.");
  EXPECT_EQ(panel.status, "EMERGENCY STOP PRESSED");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST(PatternFields, RepeatAndPositionRules) {
  const struct {
    const char* typed;
    const char* repeat;
    const char* position;
  } cases[] = {{"", "1", ".00"},           {"0", "1", ".00"},
               {"1000", "999", "1000.00"}, {"12", "12", "12.00"},
               {"-3", "1", ".00"},         {"12.6", "12.6", "12.60"},
               {"abc", "1", ".00"},        {"10.1234", "10.1234", "10.123"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Repeat_Field_Text(c.typed), c.repeat);
    EXPECT_EQ(Position_Box_Text(c.typed), c.position);
  }
}

}  // namespace
