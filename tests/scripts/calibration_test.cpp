#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <iostream>

#include "machine/homing.h"
#include "machine/moves.h"
#include "scripts/calibrate_form.h"
#include "scripts/calibration.h"
#include "scripts/script_rig.h"
#include "services/basic.h"
#include "shell/parameter_files.h"

namespace {

// The message box of a screen that is not there.
struct NoMessage : CalibrationMessage {
  void showMessage(bool) override {}
  void setMessage(const QString&) override {}
};

TEST(Calibration, AScaleComesFromTheCountsLessTheKerfOverTheLengthMeasured) {
  EXPECT_NEAR(Scale_From_Cut(11600, 0.125f, 576.5f, 20.0f), 576.40, 0.005);
  // An axis that counts downward moved as far: its kerf is taken off as well.
  EXPECT_NEAR(Scale_From_Cut(-11600, 0.125f, 576.5f, 20.0f), 576.40, 0.005);
}

// A notcher on the simulated serial network: its cut scripts move the stop to the cut's
// position, the homing and eject scripts switch the clamp.
struct NotcherRig : ::testing::Test, ScriptRig {
  void SetUp() override {
    setUpRig();
    st.shell.machineRecord.Fabricate = 1;
    Parameters& p = st.shell.params;
    p.MINDIM[0] = 0;
    p.MAT_SAW_KERF[0] = 0.125f;
    p.MAT_TRIM[0] = 0.5f;
    p.EYE_TO_NOTCH_1 = 2.5f;
    p.EYE_TO_SAW_2 = 4.735f;
    p.SAW1_TO_SAW2 = 9.532f;
    for (const char* name : {"cut1.scr", "cut2.scr", "notch.scr"})
      script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    script("HOME0.scr", {"TURN ON BOARD 1 CLAMP"});
    script("EJECT.scr", {"TURN OFF BOARD 1 CLAMP"});
  }
  // The spacing stage up to its questions.
  void expectSpacingStart() {
    t.dialogs->expect("PLEASE LOAD MACHINE WITH STICK LONGER THAN 12 INCHES.", msgbox::Ok)
        .expect("PRESS ENTER TO CLEAR MACHINE OF ALL STICKS", msgbox::Ok)
        .expect("STICKS CLEARED, NOW MOVING ON WITH CALIBRATION", msgbox::Ok);
  }
  NoMessage message;
  bool flag = false;
};

TEST_F(NotcherRig, AMeasuringCutOffersTheLengthItCountedAndScalesByTheLengthTyped) {
  const struct {
    bool metric;
    const char* answer;
    double measured;  // inches
  } cases[] = {{false, "20 1/16", 20.0625}, {true, "509.6", 509.6 / 25.4}, {false, "", 20}};
  for (const auto& c : cases) {
    Parameters& p = st.shell.params;
    p.METRIC = c.metric ? -1 : 0;
    p.UNIT_FACTOR = c.metric ? 25.4f : 1;
    p.LENGTH_FORMAT = c.metric ? "###0.0" : "###0.0##";
    t.dialogs->expect("ENTER THE PIECE LENGTH.", c.answer[0] ? msgbox::Ok : msgbox::Cancel,
                      c.answer);
    const float scale = Measuring_Cut(st, 20, 1000).value();
    const qint32 counts = count();  // the stop is still where the cut left it
    EXPECT_GT(std::abs(counts), 20000) << "the stop moved 20 inches and the kerf";
    EXPECT_EQ(t.dialogs->seen().back().title, "PART LENGTH");
    EXPECT_EQ(t.dialogs->seen().back().defaultText,
              Format((std::abs(counts) / 1000.0 - 0.125) * p.UNIT_FACTOR, p.LENGTH_FORMAT));
    EXPECT_NEAR(scale, (std::abs(counts) - 125.0) / c.measured, 0.01) << c.answer;
  }
}

TEST_F(NotcherRig, NoStickAtTheEyeStopsBeforeAnythingMoves) {
  describe("input 0.5 EYE idle 0\n");
  t.dialogs->expect("PLEASE LOAD MACHINE WITH STICK LONGER THAN 12 INCHES.", msgbox::Ok)
      .expect("NO MATERIAL", msgbox::Ok);
  const qint32 before = count();
  EXPECT_EQ(Calibrate_Notcher(st, message, flag), CalibrationEnd::NoMaterial);
  EXPECT_EQ(count(), before);
  EXPECT_FALSE(output(0)) << "not homed";
  EXPECT_EQ(st.shell.params.EYE_TO_SAW_2, 4.735f);
}

// A cut or notch script that is missing ends quietly, as if the cut were made: the sticks
// would be measured for cuts never made and the scales saved from them. CALIBRATE names the
// script and moves nothing.
TEST_F(NotcherRig, AMissingCutOrNotchScriptStopsBeforeAnythingMoves) {
  st.shell.params.STEPINCH[0] = 1000;
  for (const char* missing : {"notch.scr", "cut2.scr", "cut1.scr"}) {
    SCOPED_TRACE(missing);
    ASSERT_TRUE(QFile::rename(t.path(QString("CUEPLAN/") + missing), t.path("aside.scr")));
    t.dialogs->expect(QString("NO SCRIPT ") + missing, msgbox::Ok);
    const qint32 before = count();
    EXPECT_EQ(Calibrate_Notcher(st, message, flag), CalibrationEnd::NoScript);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.dialogs->seen().back().title, missing);
    EXPECT_EQ(count(), before);
    EXPECT_FALSE(output(0)) << "not homed";
    const Parameters& p = st.shell.params;
    EXPECT_EQ(p.STEPINCH[0], 1000.0f);
    EXPECT_EQ(p.EYE_TO_SAW_2, 4.735f);
    EXPECT_TRUE(t.read("NOTCHER.ini").isEmpty() && t.read("ini/NOTCHER.ini").isEmpty())
        << "nothing saved";
    ASSERT_TRUE(QFile::rename(t.path("aside.scr"), t.path(QString("CUEPLAN/") + missing)));
  }
}

// A cancelled question leaves the spacing as it was (it is not taken as 0).
TEST_F(NotcherRig, SpacingIsKeptWhenAQuestionIsCancelled) {
  expectSpacingStart();
  t.dialogs->expect("PLEASE INPUT THE DISTANCE", msgbox::Ok, "1.919")
      .expect("PLEASE ENTER THE NOTCH WIDTH.", msgbox::Ok, ".632")
      .expect("PLEASE INPUT THE PIECE LENGTH.", msgbox::Cancel, "");
  EXPECT_EQ(Calibrate_Notcher(st, message, flag), CalibrationEnd::Cancelled);
  const Parameters& p = st.shell.params;
  EXPECT_EQ(p.SAW1_TO_SAW2, 9.532f);
  EXPECT_EQ(p.EYE_TO_SAW_2, 4.735f);
  EXPECT_EQ(p.EYE_TO_NOTCH_1, 2.5f);
  EXPECT_TRUE(t.read("NOTCHER.ini").isEmpty() && t.read("ini/NOTCHER.ini").isEmpty())
      << "nothing saved";
}

// The whole calibration from the screen: the spacing with the offered answers, then the
// three scales; UPDATE ends it and hands the machine-setup menu back.
TEST_F(NotcherRig, CalibrateRunsBothStagesAndUpdateSavesThem) {
  QWidget menu;
  menu.setEnabled(false);
  QPointer<Calibrate_Form> screen = Show_Calibration(st, &menu);
  EXPECT_EQ(screen->windowTitle(), "NOTCHER CALIBRATION");
  st.shell.params.STEPINCH[0] = 1000;

  expectSpacingStart();
  t.dialogs->expect("PLEASE INPUT THE DISTANCE", msgbox::Ok, "1.919")
      .expect("PLEASE ENTER THE NOTCH WIDTH.", msgbox::Ok, ".632")
      .expect("PLEASE INPUT THE PIECE LENGTH.", msgbox::Ok, "9 1/2")
      .expect("DO YOU WANT TO RECALIBRATE THE MACHINE?", msgbox::Yes)
      .expect("LOAD MACHINE WITH STICK LONGER THAN 65 INCHES.", msgbox::Ok)
      .expect("ENTER THE PIECE LENGTH.", msgbox::Ok, "20.02")
      .expect("ENTER THE PIECE LENGTH.", msgbox::Ok, "39.96")
      .expect("CLEAR MACHINE OF ALL STICKS", msgbox::Ok)
      .expect("LOAD MACHINE WITH STICK LONGER THAN 65 INCHES.", msgbox::Ok)
      .expect("ENTER THE PIECE LENGTH.", msgbox::Ok, "60")
      .expect("Calibration Complete", msgbox::Ok);
  screen->Calibrate->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen()[3].defaultText, "1.919");                 // 4.735 - 2.5 - 0.316
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(screen);
  EXPECT_TRUE(menu.isEnabled());
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  // The lengths the counts gave, as the measuring cuts offered them.
  QList<double> counted;
  for (const DialogRequest& r : t.dialogs->seen())
    if (r.text == "ENTER THE PIECE LENGTH.") counted << r.defaultText.toDouble();
  const MACHINE_RECORD notcher = st.shell.machineRecord;
  restart(t);
  t.dialogs->always("", msgbox::Ok);
  (*t).shell.machineRecord = notcher;
  Load_Defaults(*t);
  const Parameters& p = (*t).shell.params;
  EXPECT_EQ(p.EYE_TO_NOTCH_1, 2.375f);
  EXPECT_NEAR(p.EYE_TO_SAW_2, 4.735 + 2.375 - 2.5, 1e-5);
  EXPECT_EQ(p.SAW1_TO_SAW2, 9.5f);
  // Each scale (1000 counts an inch before) grows by the length the counts gave over the
  // length measured (this axis counts downward; the kerf is the same either way).
  ASSERT_EQ(counted.size(), 3);
  EXPECT_NEAR(counted[0], 20, 0.01);
  EXPECT_NEAR(p.STEPINCH[0], 1000 * counted[0] / 20.02, 0.05);
  EXPECT_NEAR(p.CALIBRATION_20_40, 1000 * counted[1] / 39.96, 0.05);
  EXPECT_NEAR(p.CALIBRATION_40_72, 1000 * counted[2] / 60, 0.05);
  EXPECT_EQ(p.MINDIM[0], 0.0f);
  EXPECT_EQ(p.MAXDIM[0], 300.0f);
}

// A stick that the spacing stage did not notch and cut (the emergency stop in its first
// move, a cut's step aborted) has nothing to measure: no length is asked and nothing saved.
TEST_F(NotcherRig, ASpacingCutStoppedAsksNothingAndSavesNothing) {
  script("cut1.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1",
                      "WAIT SEC1: 1 BOARD 1 SAW DOWN NOR ERR CODE: *SAW* :ERR PICT: SAW.jpg"});
  const struct {
    bool estop;            // else the saw's wait of cut 1 runs out and is aborted
    const char* stopText;  // what the stop says first
  } cases[] = {{true, "STOP PRESSED"}, {false, "SAW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopText);
    sim().setEstop(false);
    st.machine.AXIS_HALT = {0, 0, 0, 0};
    t.dialogs->onAsk = [&](const DialogRequest& r) {
      if (c.estop && r.text.startsWith("PLEASE LOAD")) sim().pressEstopAt(now() + 200);
    };
    t.dialogs->expect("PLEASE LOAD MACHINE WITH STICK LONGER THAN 12 INCHES.", msgbox::Ok)
        .always(c.stopText, c.estop ? msgbox::Cancel : msgbox::Abort)
        .expect("CALIBRATION STOPPED. THE SPACING WAS NOT CHANGED.", msgbox::Ok);
    EXPECT_EQ(Calibrate_Notcher(st, message, flag), CalibrationEnd::Stopped);
    EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();
    for (const DialogRequest& r : t.dialogs->seen())
      EXPECT_FALSE(r.text.contains("INPUT") || r.text.contains("STICKS CLEARED"))
          << r.text.toStdString();
    const Parameters& p = st.shell.params;
    EXPECT_EQ(p.EYE_TO_SAW_2, 4.735f);
    EXPECT_EQ(p.EYE_TO_NOTCH_1, 2.5f);
    EXPECT_EQ(p.SAW1_TO_SAW2, 9.532f);
    EXPECT_TRUE(t.read("NOTCHER.ini").isEmpty() && t.read("ini/NOTCHER.ini").isEmpty())
        << "nothing saved";
  }
}

// The measuring cuts count from where the stop stood before each of them: once the scales
// are taken the machine homes before its next move, which then lands where it is sent (it
// landed off by the stop's place before the last cut).
TEST_F(NotcherRig, TheMoveAfterTheScalesHomesFirst) {
  st.shell.params.STEPINCH[0] = 1000;
  st.machine.motion.homeMachine = [](Station& s) { Home_Axis(s, 0); };
  expectSpacingStart();
  t.dialogs->expect("PLEASE INPUT THE DISTANCE", msgbox::Ok, "1.919")
      .expect("PLEASE ENTER THE NOTCH WIDTH.", msgbox::Ok, ".632")
      .expect("PLEASE INPUT THE PIECE LENGTH.", msgbox::Ok, "9 1/2")
      .expect("DO YOU WANT TO RECALIBRATE THE MACHINE?", msgbox::Yes)
      .expect("LOAD MACHINE WITH STICK LONGER THAN 65 INCHES.", msgbox::Ok)
      .expect("ENTER THE PIECE LENGTH.", msgbox::Ok, "20")
      .expect("ENTER THE PIECE LENGTH.", msgbox::Ok, "40")
      .expect("CLEAR MACHINE OF ALL STICKS", msgbox::Ok)
      .expect("LOAD MACHINE WITH STICK LONGER THAN 65 INCHES.", msgbox::Ok)
      .expect("ENTER THE PIECE LENGTH.", msgbox::Ok, "60");
  ASSERT_EQ(Calibrate_Notcher(st, message, flag), CalibrationEnd::Complete);
  ASSERT_GT(std::abs(sim().distanceFromHome(0) - std::abs(count())), 1000)
      << "the counter's zero is the stop's place before the last cut, not home";
  Calibration_Update(st);

  t.dialogs->expect("MACHINE NEEDS TO BE HOMED!", msgbox::Ok);
  st.machine.AXIS_HALT[0] = 0;
  float target = 30;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_NEAR(double(sim().distanceFromHome(0)), 30.0 * st.shell.params.STEPINCH[0], 30);
}

// An emergency stop during the scale stage: the cut it stops measured nothing, so no length
// is asked for it, every scale goes back to what it was (the 20-inch scale measured before
// included), nothing more is saved and the machine must home again.
TEST_F(NotcherRig, ACutStoppedInTheScaleStageKeepsTheScales) {
  Parameters& p = st.shell.params;
  p.STEPINCH[0] = 1000;
  p.CALIBRATION_20_40 = 1001;
  p.CALIBRATION_40_72 = 1002;
  const struct {
    int pressedAtAnswer;  // the stop is pressed as this length is asked (from 1)
    QStringList after;    // the boxes between that answer and the stopped cut
  } cases[] = {
      {1, {}},  // the 40-inch cut is stopped
      {2, {"CLEAR MACHINE OF ALL STICKS", "LOAD MACHINE WITH STICK LONGER THAN 65 INCHES."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressedAtAnswer);
    sim().setEstop(false);
    st.machine.MACHINE_HOMED = -1;
    int asked = 0;
    t.dialogs->onAsk = [&](const DialogRequest& r) {
      if (r.text == "ENTER THE PIECE LENGTH." && ++asked == c.pressedAtAnswer) sim().setEstop(true);
    };
    expectSpacingStart();
    t.dialogs->expect("PLEASE INPUT THE DISTANCE", msgbox::Ok, "1.919")
        .expect("PLEASE ENTER THE NOTCH WIDTH.", msgbox::Ok, ".632")
        .expect("PLEASE INPUT THE PIECE LENGTH.", msgbox::Ok, "9 1/2")
        .expect("DO YOU WANT TO RECALIBRATE THE MACHINE?", msgbox::Yes)
        .expect("LOAD MACHINE WITH STICK LONGER THAN 65 INCHES.", msgbox::Ok);
    for (int k = 1; k <= c.pressedAtAnswer; ++k)
      t.dialogs->expect("ENTER THE PIECE LENGTH.", msgbox::Ok, k == 1 ? "20.02" : "39.96");
    for (const QString& box : c.after) t.dialogs->expect(box, msgbox::Ok);
    t.dialogs->expect("CALIBRATION STOPPED. THE SCALES WERE NOT CHANGED.", msgbox::Ok);
    EXPECT_EQ(Calibrate_Notcher(st, message, flag), CalibrationEnd::Stopped);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(p.STEPINCH[0], 1000.0f);
    EXPECT_EQ(p.CALIBRATION_20_40, 1001.0f);
    EXPECT_EQ(p.CALIBRATION_40_72, 1002.0f);
    EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
    // The files hold what the spacing stage saved: the scales as they were.
    Load_Defaults(st);
    EXPECT_EQ(p.STEPINCH[0], 1000.0f);
    EXPECT_EQ(p.CALIBRATION_20_40, 1001.0f);
    EXPECT_EQ(p.CALIBRATION_40_72, 1002.0f);
  }
}

TEST_F(NotcherRig, UpdateKeepsTheScaleWithinItsRange) {
  const struct { float stepinch, kept; } cases[] = {{50, 100}, {9000, 7000}, {576.5f, 576.5f}};
  for (const auto& c : cases) {
    st.shell.params.STEPINCH[0] = c.stepinch;
    st.shell.params.MINDIM[0] = 10;
    Calibration_Update(st);
    EXPECT_EQ(st.shell.params.STEPINCH[0], c.kept);
    EXPECT_EQ(st.shell.params.MINDIM[0], 0.0f);
  }
}

// The script waits write into the message box only while the sticks are cleared.
TEST_F(NotcherRig, ScriptNoticesReachTheMessageBoxOnlyWhileTheFlagIsOn) {
  QPointer<Calibrate_Form> screen = Show_Calibration(st, nullptr);
  st.front().calibrationWaitNotice();
  EXPECT_EQ(screen->calmessage->text(), "Clear machine of stock");
  screen->cal_msg_box = true;
  st.front().calibrationWaitNotice();
  EXPECT_EQ(screen->calmessage->text(), " eyes are still blocked...");
  st.front().calibrationMessage(" Remove all Parts...");
  EXPECT_EQ(screen->calmessage->text(), " Remove all Parts...");
  screen->SSCommand2->click();                                          // CANCEL
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(screen);
  st.front().calibrationWaitNotice();  // no screen in front any more
}

}  // namespace
