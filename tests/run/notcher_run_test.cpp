#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "records/records_fixture.h"
#include "run/notcher_run.h"
#include "run/run_controls.h"
#include "run/run_fixture.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

// The notcher's machine actions as text ("notch 13.000"), with the rail's status line at each.
struct RecordingNotcher : NotcherMachine {
  using NotcherMachine::NotcherMachine;
  QStringList actions;
  QStringList statuses;
  std::function<void(const QString&)> during;  // runs inside an action (a button pressed)

  void note(const QString& action) {
    actions << action;
    statuses << st_.run.rail[0].txtSTATUS;
    if (during) during(action);
  }
  static QString at(float x) { return QString::number(x, 'f', 3); }
  void home() override { note("home"); }
  void cut2(float x) override { note("cut2 " + at(x)); }
  void notch(float x) override { note("notch " + at(x)); }
  void eject() override { note("eject"); }
  void resetCounter() override { note("reset"); }
  void outputsOff() override { note("outputs off"); }
  void sawOff() override { note("saw off"); }
  QStringList missing;  // scripts the station lacks
  bool hasScript(const QString& name) override { return !missing.contains(name); }
};

// A notcher line (no DUAL, no Pusher) with the photo eye 5 in. before the notch head and 2 in.
// before saw 2, saws 10 in. apart, and a plan of two patterns: 40 in. notched at 10 and 30,
// 30 in. notched at 5, 5 (a 0 distance) and 25, then 50 in. without notches.
class NotcherRun : public RecordsFixture {
 protected:
  NotcherRun() {
    runSettings(st);
    st.shell.DEMO = -1;  // the machine scripts are the recorder's
    t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
    Parameters& p = st.shell.params;
    p.EYE_TO_NOTCH_1 = 5;
    p.EYE_TO_SAW_2 = 2;
    p.SAW1_TO_SAW2 = 10;
    writePlan(st, "FINAL_LIST0",
              {{1, 40, 1, "B1", "N\\10\\20\\"},
               {1, 30, 1, "B2", "N\\5\\0\\20\\"},
               {2, 50, 1, "B3", "\\"}});
    showPlan(st, 0, {"144", "144"});
    st.cutlists.LIST_COMPLETED = -1;
  }
  QVariantMap counters() { return Rows("VRORPT.MDB", "CURRENT").value(0); }
  // START again after a stop at pattern 2, nothing pressed meanwhile: pattern 2 is trimmed and
  // cut, and the list ends.
  void startToTheListEnd() {
    machine.during = nullptr;
    machine.actions.clear();
    t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    Run_Optimize_List(st, machine);
    EXPECT_EQ(machine.actions, QStringList({"home", "cut2 3.000", "reset", "cut2 50.000", "saw off",
                                            "reset", "eject"}));
    EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
  }

  Station& st = *t;
  RecordingNotcher machine{st};
};

TEST_F(NotcherRun, RunsTheListNotchingHoldingTheFinalNotchAndEjectingEachPattern) {
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  QList<double> yields;  // each pattern's yield as the rail shows it at its eject
  // The stick is counted with its last piece: an eject or held notch whose error picture
  // waits for the operator finds the pattern and stick counters even.
  QStringList countedAt;
  machine.during = [&](const QString& action) {
    if (action == "eject") yields << Val(st.run.rail[0].txtYIELD) / 100;
    if (action == "eject" || action == "notch 28.000")
      countedAt << action + " " + counters().value("PATTERNS").toString() + "/" +
                       counters().value("NO_STICKS").toString();
  };
  Run_Optimize_List(st, machine);

  EXPECT_EQ(machine.actions,
            QStringList({"home",         "cut2 3.000",   "reset",        // trim on saw 2
                         "notch 13.000", "notch 33.000", "cut2 40.125",  // saw 2, with kerf
                         "saw off",      "reset",        "notch 8.000",  // 0 makes no notch
                         "cut2 30.000",  "notch 28.000",                 // held until saw 1 cut
                         "saw off",      "reset",        "eject",        // end of pattern 1
                         "home",         "cut2 3.000",   "reset",       "cut2 50.000",
                         "saw off",      "reset",        "eject"}));
  EXPECT_EQ(countedAt, QStringList({"notch 28.000 1/1", "eject 1/1", "eject 2/2"}));
  EXPECT_EQ(machine.statuses[9], "CUTTING LAST PART ON SAW 1 -- Place Part in B2");
  EXPECT_EQ(machine.statuses[5], "CUTTING PART ON SAW 2 -- Place Part in B1");
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_FALSE(st.run.NOTCHER_RUNNING);
  EXPECT_TRUE(t.dialogs->allAnswered()) << "the part selection says the list is done";

  const QVariantMap c = counters();
  EXPECT_EQ(c.value("FLIPS").toInt(), 5) << "one per distance field, zeros included";
  EXPECT_EQ(c.value("CUTS").toInt(), 3);
  EXPECT_EQ(c.value("PIECES").toInt(), 3);
  EXPECT_EQ(c.value("PATTERNS").toInt(), 2) << "the last pieces cut on saw 1";
  EXPECT_EQ(c.value("NO_STICKS").toInt(), 2);
  ASSERT_EQ(yields.size(), 2);
  EXPECT_GT(yields[0], 0);
  EXPECT_NEAR(c.value("YIELD").toDouble(), (yields[0] + yields[1]) / 2, 1e-4)
      << "the mean yield of the two sticks";
}

TEST_F(NotcherRun, ASecondStartStopsTheRunAndTheNextResumesAtTheSamePiece) {
  machine.during = [&](const QString& action) {
    if (action == "cut2 40.125") Run_Optimize_List(st, machine);
  };
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions.mid(machine.actions.size() - 2),
            QStringList({"cut2 40.125", "outputs off"}))
      << "nothing runs after the stop but the outputs off";
  EXPECT_EQ(st.run.StatusBar, "PATTERN STOPPED.");
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_FALSE(st.run.NOTCHER_RUNNING);
  EXPECT_EQ(counters().value("CUTS").toInt(), 0) << "a cut that was stopped is not booked";
  EXPECT_EQ(st.run.rail[0].LST_OPT.index, 0);

  // The next START runs again from the same piece, homing first.
  machine.during = nullptr;
  machine.actions.clear();
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions.mid(0, 5),
            QStringList({"home", "cut2 3.000", "reset", "notch 13.000", "notch 33.000"}));
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
}

// After LIST COMPLETE the plan stays on the screen, but START cuts nothing of it again: it
// says the list is complete and offers the next part, until a new plan comes.
TEST_F(NotcherRun, StartAfterTheListEndCutsNothingUntilANewPlan) {
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  const QVariantMap counted = counters();
  machine.actions.clear();
  st.run.rail[0].txtSTATUS.clear();

  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions, QStringList()) << "no homing, no trim cut";
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(counters(), counted);
  EXPECT_TRUE(t.dialogs->allAnswered());

  showPlan(st, 0, {"144", "144"});
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions.mid(0, 2), QStringList({"home", "cut2 3.000"}));
  EXPECT_EQ(counters().value("PIECES").toInt(), counted.value("PIECES").toInt() + 3);
}

// An unattended station's part selection hands the next part over from the list end and,
// once it is optimized, presses START for it: the new plan is cut after the list end has
// returned, and the station stops when the selection has nothing left. (The press came while
// the run was still ending its list: it only stopped it, "PATTERN STOPPED.", the part uncut.)
TEST_F(NotcherRun, AnUnattendedStationCutsThePartTheListEndHandsOver) {
  st.shell.CONTROLLER_TYPE = 99;
  st.cutlists.LIST_COMPLETED = 0;
  int handedOver = 0;
  st.screens.add(screen::kPartSelection, [&](Station& s, QWidget*) {
    ++handedOver;
    writePlan(s, "FINAL_LIST0", {{1, 20, 1, "B9", "\\"}});
    showPlan(s, 0, {"144"});
    s.cutlists.LIST_COMPLETED = 1;  // that was the last entry
    Start_After_Selection(s);
  });
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(handedOver, 1);
  ASSERT_EQ(machine.actions.size(), 28);
  EXPECT_EQ(machine.actions.mid(21), QStringList({"home", "cut2 3.000", "reset", "cut2 20.000",
                                                  "saw off", "reset", "eject"}))
      << "the next part, from its homing on";
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
  EXPECT_EQ(counters().value("PIECES").toInt(), 4);
  EXPECT_FALSE(st.run.NOTCHER_RUNNING);
  EXPECT_FALSE(st.run.START_AFTER_RUN);
  EXPECT_TRUE(t.dialogs->allAnswered()) << "the list ends once the selection is empty";
}

// The next pattern cannot be read (its plan table is gone empty): the cursor shows a "0"
// piece, and the run stops there instead of loading, trimming and cutting a piece of nothing.
TEST_F(NotcherRun, APatternThatCannotBeReadIsNotRun) {
  machine.during = [&](const QString& action) {
    if (action == "eject") writePlan(st, "FINAL_LIST0", {});
  };
  Run_Optimize_List(st, machine);
  ASSERT_EQ(st.run.rail[0].LST_OPT.items, QStringList{"0"});
  EXPECT_EQ(machine.actions.mid(machine.actions.size() - 2), QStringList({"eject", "outputs off"}));
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);

  machine.actions.clear();
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions, QStringList{"outputs off"}) << "START again moves nothing";
  EXPECT_EQ(counters().value("CUTS").toInt(), 2);
}

// A line of quantity 2 is two pieces: the cut, piece and pattern counters count them as the
// list booking and the stick counter do.
TEST_F(NotcherRun, CountersCountTheLinesQuantity) {
  writePlan(st, "FINAL_LIST0", {{1, 40, 2, "B1", "N\\10\\"}, {1, 30, 2, "B2", "\\"}});
  showPlan(st, 0, {"144"});
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  const QVariantMap c = counters();
  EXPECT_EQ(c.value("PIECES").toInt(), 4);
  EXPECT_EQ(c.value("CUTS").toInt(), 4);
  EXPECT_EQ(c.value("PATTERNS").toInt(), 2) << "the last piece cut on saw 1, twice over";
  EXPECT_EQ(c.value("NO_STICKS").toInt(), 2);
  EXPECT_EQ(c.value("FLIPS").toInt(), 1) << "one per notch distance";
}

TEST_F(NotcherRun, AnEmptyPlanOrAStoppedHomingEndsTheRun) {
  st.run.rail[0].LST_OPT.fill({" "});
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions, QStringList({"home", "cut2 3.000", "reset", "outputs off"}));
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");

  machine.actions.clear();
  machine.during = [&](const QString& action) {
    if (action == "home") st.machine.AXIS_HALT[0] = 1;
  };
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions, QStringList({"home"})) << "quietly, without outputs off";
  EXPECT_TRUE(st.run.screenEnabled);
}

// SELECT PART puts the rows of the part on the rail, and its plan follows; when it does not (the
// part's material still to be entered on the material screen), START used to cut the rows as
// one pattern from one stock and book each row's whole quantity, or, after a plan stopped part
// way, the rows in place of its pattern and then the old plan's next pattern under the new part.
// Rows that are no pattern of a plan are not run.
TEST_F(NotcherRun, TheRowsOfAPartWithoutItsPlanAreNotCut) {
  const struct {
    const char* what;
    bool planBefore;  // a plan stopped at its first pattern was on the rail
  } cases[] = {{"a fresh screen", false}, {"a plan stopped part way", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RailWork& w = st.run.rail[0];
    if (!c.planBefore) {
      w.dropPlan();
      w.Text12.clear();
    }
    w.clearPieceLists();
    w.LST_OPT.fill({"60", "25"});
    w.lst_Qty.fill({"4", "2"});
    w.lst_Tag_ID.fill({"B7", "B8"});
    w.lst_FINISH.fill({"WHITE", "WHITE"});
    w.lst_REMARKS.fill({"\\", "\\"});
    machine.actions.clear();
    Run_Optimize_List(st, machine);
    EXPECT_EQ(machine.actions.join(", ").toStdString(), "outputs off");
    EXPECT_EQ(w.txtSTATUS, "PATTERN STOPPED.");
    EXPECT_EQ(counters().value("PIECES").toInt(), 0);
    showPlan(st, 0, {"144", "144"});
  }
}

// Once a pattern's last piece is booked, a stop (during its held notch or its eject) still
// moves the cursor on and counts the stick: START then resumes at the next pattern and does not
// cut and book that piece again. A stop in the last pattern's eject ends the list as usual.
struct StopAfterBooking {
  const char* stopAt;
  int occurrence;  // of the action in the run
  const char* status;
  const char* patternAfter;
  int piecesAtStop;
};
class NotcherStop : public NotcherRun, public ::testing::WithParamInterface<StopAfterBooking> {};

TEST_P(NotcherStop, ResumesAtTheNextPatternWithEveryPieceBookedOnce) {
  const StopAfterBooking& c = GetParam();
  const bool listEnds = QString(c.status) == "LIST COMPLETE";
  int seen = 0;
  machine.during = [&](const QString& action) {
    if (action == c.stopAt && ++seen == c.occurrence) Run_Optimize_List(st, machine);
  };
  if (listEnds) t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, c.status);
  EXPECT_EQ(st.run.rail[0].Text9.text(), c.patternAfter);
  EXPECT_EQ(counters().value("PIECES").toInt(), c.piecesAtStop);
  EXPECT_EQ(counters().value("NO_STICKS").toInt(), c.occurrence);
  if (listEnds) return;

  startToTheListEnd();
  EXPECT_EQ(counters().value("PIECES").toInt(), 3) << "every piece booked once";
  EXPECT_EQ(counters().value("NO_STICKS").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(AfterALastPiece, NotcherStop,
                         ::testing::Values(StopAfterBooking{"notch 28.000", 1, "PATTERN STOPPED.",
                                                            "2", 2},
                                           StopAfterBooking{"eject", 1, "PATTERN STOPPED.", "2", 2},
                                           StopAfterBooking{"eject", 2, "LIST COMPLETE", "1", 3}));

// A missing cut or notch script ends quietly, as if its work were done: the run would book
// pieces never cut or notched. The pattern that needs it is refused before anything moves.
TEST_F(NotcherRun, APatternWhoseScriptIsMissingIsRefusedBeforeAnythingMoves) {
  const struct {
    const char* missing;
    std::vector<PlanPiece> plan;
    int patternsRun;  // before the refused one, of one piece each
  } cases[] = {
      {"cut2.scr", {{1, 40, 1, "B1", "\\"}}, 0},
      {"notch.scr", {{1, 40, 1, "B1", "N\\0\\10\\"}}, 0},
      // The first pattern has no notch; the second's notches stop the run before its homing.
      {"notch.scr", {{1, 40, 1, "B1", "\\"}, {2, 30, 1, "B2", "N\\12\\"}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    writePlan(st, "FINAL_LIST0", c.plan);
    showPlan(st, 0, c.plan.size() == 1 ? QStringList{"144"} : QStringList{"144", "144"});
    const int before = counters().value("PIECES").toInt();
    machine.actions.clear();
    machine.missing = QStringList{c.missing};
    t.dialogs->expect(QString("NO SCRIPT ") + c.missing, msgbox::Ok);
    Run_Optimize_List(st, machine);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(machine.actions.last(), "outputs off");
    EXPECT_EQ(machine.actions.count("home"), c.patternsRun) << "no homing for the refused pattern";
    EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_EQ(counters().value("PIECES").toInt() - before, c.patternsRun);
  }

  // Without notches the notch script is not needed.
  writePlan(st, "FINAL_LIST0", {{1, 40, 1, "B1", "\\"}});
  showPlan(st, 0, {"144"});
  machine.missing = QStringList{"notch.scr"};
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
}

TEST(NotchDistances, AreTheFieldsBetweenTheFirstAndTheLastBackslash) {
  const struct {
    const char* remarks;
    std::vector<double> distances;
  } cases[] = {{"N\\10\\20\\", {10, 20}}, {"\\", {}}, {"no notches", {}},
               {"N\\5\\0\\", {5, 0}},     {"", {}},   {"N\\7\\x", {7}}};
  for (const auto& c : cases) EXPECT_EQ(Notch_Distances(c.remarks), c.distances) << c.remarks;
}

}  // namespace
namespace {

// On build 2 NEXT stops nothing. Pressed while the notcher works a piece of pattern 1, the run
// used to go on with the lists of pattern 2: it cut 40 in. and booked the 50 in. piece, cut
// at a length it read past the end of the lists, and then cut pattern 1 a second time. Now the
// run stops there; START cuts the pattern the operator chose, and every piece is booked once.
// A cut the saw was making when NEXT was pressed is booked (it used to be left out of the list,
// which then offered the piece for cutting again).
TEST_F(NotcherRun, APatternChosenDuringTheRunStopsItAndStartCutsThatPattern) {
  st.shell.machineRecord.Mfg_Number = Build::Site2;
  const struct {
    const char* during;
    int bookedBefore;                 // pieces booked when the run stops
  } cases[] = {{"notch 13.000", 0},   // 40 in.'s first notch
               {"cut2 40.125", 1},    // its cut, which is made and booked
               {"notch 28.000", 2}};  // the held notch
  for (const auto& c : cases) {
    SCOPED_TRACE(c.during);
    showPlan(st, 0, {"144", "144"});
    machine.actions.clear();
    const int cutsBefore = counters().value("CUTS").toInt();
    bool pressed = false;
    machine.during = [&](const QString& action) {
      if (!pressed && action == c.during) {
        pressed = true;
        SSCommand1_Click(st, 0);
      }
    };
    Run_Optimize_List(st, machine);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(machine.actions.last(), "outputs off");
    EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
    EXPECT_EQ(st.run.rail[0].Text9.text(), "2");
    EXPECT_EQ(counters().value("CUTS").toInt() - cutsBefore, c.bookedBefore);

    startToTheListEnd();
    EXPECT_EQ(counters().value("CUTS").toInt() - cutsBefore, c.bookedBefore + 1);
  }
}

// On a notcher line (Fabricate 1) the piece buttons stop nothing, and the run goes on with its
// own piece. After a NEXT piece pressed while the first piece was notched, the run's next piece
// used to step on from the piece pressed to, and only the lengths followed the run: the bins,
// quantities and finishes showed the piece after the one cut, and the last bin the one after
// the piece left.
TEST_F(NotcherRun, EveryPieceListShowsThePieceCutAfterAPieceButtonPressedDuringTheRun) {
  st.shell.machineRecord.Fabricate = 1;
  writePlan(st, "FINAL_LIST0",
            {{1, 40, 1, "B1", "N\\10\\"}, {1, 30, 1, "B2", "\\"}, {1, 20, 1, "B3", "\\"}});
  showPlan(st, 0, {"144"});
  QStringList shown;  // at each cut after the first: the length, the bin and the last bin
  machine.during = [&](const QString& action) {
    const RailWork& w = st.run.rail[0];
    if (action == "notch 13.000") SSCommand6_Click(st, 0);
    if (action == "cut2 30.125" || action == "cut2 20.000")
      shown << w.LST_OPT.selected() + " " + w.lst_Tag_ID.selected() + " " + st.run.txtLastBin;
  };
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  Run_Optimize_List(st, machine);
  EXPECT_EQ(shown.join(", ").toStdString(), "30 B2 B1, 20 B3 B2");
  EXPECT_EQ(counters().value("PIECES").toInt(), 3);
  EXPECT_EQ(machine.actions.count("saw off"), 0) << "a notcher's saw runs on between pieces";
}

// Between pieces the saw goes off, as the next-piece button switches it off on a line without
// fabrication; a STOP pressed during the saw-off stops the run there, with the piece cut booked
// and the next one current. The flag the button clears for its script was cleared again for
// the next piece, and the run went on.
TEST_F(NotcherRun, AStopWhileTheSawGoesOffBetweenPiecesStopsTheRun) {
  machine.during = [&](const QString& action) {
    if (action == "saw off") Run_Optimize_List(st, machine);  // STOP
  };
  Run_Optimize_List(st, machine);
  EXPECT_EQ(machine.actions.mid(machine.actions.indexOf("saw off")),
            QStringList({"saw off", "outputs off"}));
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
  EXPECT_EQ(counters().value("CUTS").toInt(), 1);
  EXPECT_EQ(st.run.rail[0].LST_OPT.index, 1);
}

// On build 2 NEXT stops nothing. Pressed while pattern 1 is ejected, or while the run's own
// NEXT loads pattern 2, the run used to go on counting patterns on its own: it cut the pattern
// after the one chosen, then wrapped round to pattern 1 and cut and booked it a second time,
// and pattern 2 was never cut. Now it stops there, and START cuts the pattern shown.
TEST_F(NotcherRun, APatternChosenAtAPatternsEndStopsTheRunAndStartCutsThatPattern) {
  st.shell.machineRecord.Mfg_Number = Build::Site2;
  const struct {
    bool whileLoading;  // pressed during the run's own step to the next pattern
    const char* shown;  // the pattern START goes on with
    const char* cutAfterStart;
  } cases[] = {{false, "2", "cut2 30.000, cut2 50.000"}, {true, "3", "cut2 50.000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    writePlan(st, "FINAL_LIST0",
              {{1, 40, 1, "B1", "\\"}, {2, 30, 1, "B2", "\\"}, {3, 50, 1, "B3", "\\"}});
    showPlan(st, 0, {"144", "144", "144"});
    machine.actions.clear();
    bool pressed = false;
    machine.during = [&](const QString& action) {
      if (pressed || action != "eject") return;
      pressed = true;
      if (c.whileLoading)
        QTimer::singleShot(0, [&] { SSCommand1_Click(st, 0); });
      else
        SSCommand1_Click(st, 0);
    };
    Run_Optimize_List(st, machine);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(machine.actions.filter("cut2 ").mid(1).join(", ").toStdString(), "cut2 40.000");
    EXPECT_EQ(machine.actions.last(), "outputs off");
    EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
    EXPECT_EQ(st.run.rail[0].Text9.text(), c.shown);

    machine.during = nullptr;
    machine.actions.clear();
    t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    Run_Optimize_List(st, machine);
    EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
    QStringList cuts = machine.actions.filter("cut2 ");
    cuts.removeAll("cut2 3.000");  // the trim cuts
    EXPECT_EQ(cuts.join(", ").toStdString(), c.cutAfterStart) << "pattern 1 is not cut again";
  }
}

// A STOP pressed during the run's own step to the next pattern (here in the pause after it) was
// cleared by the next pattern's start, and the run went on to cut pattern 2: on builds 2, 10
// and 25, where that step halts nothing, and on the others, where it halts the rail itself and
// the run clears that halt to go on. It stops there now, and START cuts pattern 2.
TEST_F(NotcherRun, AStopDuringTheStepToTheNextPatternStopsTheRun) {
  for (const qint16 build : {Build::Site2, Build::Site10, Build::Site25, qint16(0)}) {
    SCOPED_TRACE(build);
    st.shell.machineRecord.Mfg_Number = build;
    showPlan(st, 0, {"144", "144"});
    machine.actions.clear();
    bool pressed = false;
    machine.during = [&](const QString& action) {
      if (pressed || action != "eject") return;
      pressed = true;
      QTimer::singleShot(0, [&] { Run_Optimize_List(st, machine); });  // STOP
    };
    Run_Optimize_List(st, machine);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(machine.actions.filter("cut2 50").join(", ").toStdString(), "") << "pattern 2 waits";
    EXPECT_EQ(st.run.rail[0].Text9.text(), "2");
    EXPECT_EQ(st.run.rail[0].txtSTATUS, "PATTERN STOPPED.");
    startToTheListEnd();
  }
}

}  // namespace
