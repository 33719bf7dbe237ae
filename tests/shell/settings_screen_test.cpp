#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "services/codepage.h"
#include "services/text.h"
#include "shell/frm_settings.h"
#include "shell/options_row.h"
#include "shell/parameter_files.h"
#include "shell_test_support.h"

namespace {

TEST(SystemSettings, CalibrationTakenAtOnceWithinItsLimits) {
  const struct {
    const char* text;
    qint16 build;
    float stepinch;
  } cases[] = {
      {"50", 0, 100}, {"9000", 0, 7000}, {"576.5", 0, 576.5f},
      {"0", 0, 800},  {"", 0, 800},      {"50", 90, 800},  // build 90 takes nothing before UPDATE
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TestStation t;
    t->shell.params.STEPINCH[1] = 800;
    t->shell.machineRecord.Mfg_Number = c.build;
    Settings_Take_Stepinch(*t, 1, c.text);
    EXPECT_FLOAT_EQ(t->shell.params.STEPINCH[1], c.stepinch);
  }
}

// A station with one axis of a saw machine, on the system settings screen.
struct SettingsScreen : ::testing::Test {
  TestStation t;
  QWidget setupMenu;
  QPointer<settings> screen;
  void SetUp() override {
    Parameters& p = t->shell.params;
    t->shell.machineRecord.Max_Axis = 1;
    t->shell.machineRecord.MyKey = "517";
    t->shell.NOTCHER_BUILD = -1;
    t->machine.AXIS_NAME = {"RAIL1", "RAIL2", "RAIL3", ""};
    for (int a = 0; a < 4; ++a) {
      p.STEPINCH[a] = 800.12312f;
      p.MINDIM[a] = 10 + a;
      p.MAXDIM[a] = 100 + a;
      p.SAW_TO_SAW[a] = 4 + a;
    }
    Check_Options_DB(*t);
  }
  void open() {
    screen = new settings(*t, &setupMenu);
    screen->show();
  }
  void TearDown() override { delete screen.data(); }
};

TEST_F(SettingsScreen, OpeningShowsTheAxisAndTakesItsCalibrationRounded) {
  t->shell.params.STEPINCH[0] = 50;
  open();
  EXPECT_EQ(screen->SSPanel1Caption->text(), "Controller Axis RAIL1");
  EXPECT_FALSE(screen->SSCommand6->isEnabled());
  EXPECT_FALSE(screen->units1->isVisible());
  EXPECT_EQ(screen->Text2->text(), "10.0");
  EXPECT_EQ(screen->Text3->text(), "100.");
  EXPECT_EQ(screen->Label3->text(), "4.0");           // the saw distance of the axis
  EXPECT_FLOAT_EQ(t->shell.params.STEPINCH[0], 100);  // in memory, before any UPDATE
  delete screen.data();
  t->shell.params.STEPINCH[0] = 800.12312f;
  open();
  EXPECT_EQ(screen->Text1->text(), "800.123");
  EXPECT_FLOAT_EQ(t->shell.params.STEPINCH[0], 800.123f);
}

TEST_F(SettingsScreen, MetricUpdateStoresInchesAndWritesTheFiles) {
  Parameters& p = t->shell.params;
  p.METRIC = 1;
  p.UNIT_FACTOR = 25.4f;
  open();
  EXPECT_EQ(screen->Text2->text(), "254.0");
  EXPECT_EQ(screen->lblunits[0]->text(), "mm");
  screen->Text2->setText("508");
  screen->Text3->setText("2540");
  screen->Label3->setText("127");
  screen->Text4->setText("580.5");
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(p.MINDIM[0], 20);
  EXPECT_FLOAT_EQ(p.MAXDIM[0], 100);
  EXPECT_FLOAT_EQ(p.SAW_TO_SAW[0], 5);
  EXPECT_FLOAT_EQ(p.MIN_CUT_LENGTH[0], 5);
  EXPECT_FLOAT_EQ(p.SAW1_TO_SAW2, 5);
  EXPECT_FLOAT_EQ(p.CALIBRATION_20_40, 580.5f);
  const auto vro2 = readTextFile(t.path("vro2.ini"));
  ASSERT_TRUE(vro2);
  EXPECT_EQ(EXTRACT(vro2->section("\r\n", 0, 0), 6, ","), "20");
  EXPECT_FALSE(screen->isVisible());
}

// A calibration of 0 would put every position of the axis at infinity: UPDATE keeps the
// calibration the axis has.
TEST_F(SettingsScreen, UpdateNeverStoresACalibrationOfNothing) {
  open();
  screen->Text1->setText("0");
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(t->shell.params.STEPINCH[0], 800.123f);
}

// A minimum position or calibration typed with a comma for the point, a word or nothing:
// UPDATE and CHANGE AXIS name the box and store nothing, and the screen stays on the axis.
// Read by its leading digits, a minimum of 12,5 was stored as 12 and one of ABC as 0, and
// every position of the axis was off by the difference. A fraction is its decimal.
TEST_F(SettingsScreen, UpdateAndChangeAxisRefuseABoxThatHoldsNoNumber) {
  struct Case {
    QLineEdit* settings::*box;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {&settings::Text2, "12,5", "THE MINIMUM POSITION \"12,5\" IS NOT A NUMBER."},
      {&settings::Text2, "ABC", "THE MINIMUM POSITION \"ABC\" IS NOT A NUMBER."},
      {&settings::Text2, "", "THE MINIMUM POSITION \"\" IS NOT A NUMBER."},
      {&settings::Text1, "900,5", "THE CALIBRATION 0-20 \"900,5\" IS NOT A NUMBER."},
  };
  t->shell.machineRecord.DUAL = 1;
  t->shell.machineRecord.Max_Axis = 2;
  for (QPushButton* settings::*button : {&settings::SSCommand1, &settings::SSCommand6}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      open();
      screen->Label3->setText("9");
      (screen->*c.box)->setText(c.typed);
      t.dialogs->expect(c.message, msgbox::Ok);
      (screen->*button)->click();
      ASSERT_TRUE(screen);
      EXPECT_TRUE(screen->isVisible());
      EXPECT_EQ(t->machine.CURRENT_AXIS, 0);
      EXPECT_FLOAT_EQ(t->shell.params.MINDIM[0], 10);
      EXPECT_FLOAT_EQ(t->shell.params.SAW_TO_SAW[0], 4);
      EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
      delete screen.data();
    }
  }
  open();
  screen->Text2->setText("12 3/4");
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(t->shell.params.MINDIM[0], 12.75f);
}

TEST_F(SettingsScreen, CalibrationLocksFollowThePasskeys) {
  Parameters& p = t->shell.params;
  // No operator passkey: CALIBRATION 0-20 does nothing at all.
  p.USER_PASSKEY = 0;
  open();
  screen->SSCommand5->click();
  EXPECT_TRUE(t.dialogs->seen().empty());

  // An operator passkey other than the master's: 0-20 opens, the upper two stay locked.
  p.USER_PASSKEY = 1200;
  t.dialogs->expect("ENTER NEW CALIBRATION VALUE.", msgbox::Ok)
      .expect("", msgbox::Ok, "812.5");  // the keypad, pre-filled with the box
  screen->SSCommand5->click();
  EXPECT_EQ(screen->Text1->text(), "812.5");
  EXPECT_FLOAT_EQ(p.STEPINCH[0], 812.5f);
  EXPECT_EQ(screen->txtPKEY7->text(), "0");
  t.dialogs->expect("Calibration is Locked!", msgbox::Ok)
      .expect("Calibration is Locked!", msgbox::Ok);
  screen->SSCommand7->click();
  screen->SSCommand11->click();

  // The two passkeys the same: 40-72 opens too.
  p.USER_PASSKEY = 517;
  t.dialogs->expect("ENTER NEW CALIBRATION VALUE.", msgbox::Cancel).expect("", msgbox::Ok, "590");
  screen->SSCommand11->click();
  EXPECT_EQ(screen->Text5->text(), "590.");
}

// The calibrations take a value only through their locks: typed straight into the box, a
// value went past a closed lock and UPDATE stored it (the 0-20 one took it at once, and with
// no operator passkey set its lock never opens).
TEST_F(SettingsScreen, TypingIntoALockedCalibrationChangesNothing) {
  Parameters& p = t->shell.params;
  p.USER_PASSKEY = 0;  // every lock stays closed
  p.CALIBRATION_20_40 = 580;
  p.CALIBRATION_40_72 = 590;
  open();
  for (QLineEdit* box : {screen->Text1, screen->Text4, screen->Text5}) {
    box->setFocus();
    box->selectAll();
    for (const char* key : {"1", "2"}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_1 + (key[0] - '1'), Qt::NoModifier, key);
      QCoreApplication::sendEvent(box, &press);
    }
  }
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(p.STEPINCH[0], 800.123f);
  EXPECT_FLOAT_EQ(p.CALIBRATION_20_40, 580);
  EXPECT_FLOAT_EQ(p.CALIBRATION_40_72, 590);
}

TEST_F(SettingsScreen, ChangeAxisCyclesTheAxesOfADualMachine) {
  t->shell.machineRecord.DUAL = 1;
  t->shell.machineRecord.Max_Axis = 3;
  open();
  ASSERT_TRUE(screen->SSCommand6->isEnabled());
  screen->Text2->setText("9.5");
  std::vector<int> seen;
  QStringList sawToSaw;
  for (int i = 0; i < 3; ++i) {
    screen->SSCommand6->click();
    seen.push_back(t->machine.CURRENT_AXIS);
    sawToSaw << screen->Label3->text();
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(sawToSaw.mid(0, 2), QStringList({"5", "6"}));
  EXPECT_FLOAT_EQ(t->shell.params.MINDIM[0], 9.5f);
  EXPECT_EQ(screen->SSPanel1Caption->text(), "Controller Axis RAIL1");
  EXPECT_EQ(screen->Text2->text(), "9.500");
}

TEST_F(SettingsScreen, MaximumKeyTakesOnlyANumber) {
  open();
  for (const QString answer : {"", "ABC", "12,5", "1E40"}) {
    SCOPED_TRACE(answer.toStdString());
    t.dialogs->expect("Enter the new MAXIMUM Position.", msgbox::Ok, answer);
    screen->Set_Maximum_Key();
    EXPECT_FLOAT_EQ(t->shell.params.MAXDIM[0], 100);
    EXPECT_EQ(screen->Text3->text(), "100");
  }
  t.dialogs->expect("Enter the new MAXIMUM Position.", msgbox::Ok, "120.5");
  screen->Set_Maximum_Key();
  EXPECT_FLOAT_EQ(t->shell.params.MAXDIM[0], 120.5f);
  EXPECT_EQ(screen->Text3->text(), "120.5");
  // A fraction is a number too; the box shows its decimal, which UPDATE reads back.
  t.dialogs->expect("Enter the new MAXIMUM Position.", msgbox::Ok, "130 1/4");
  screen->Set_Maximum_Key();
  EXPECT_FLOAT_EQ(t->shell.params.MAXDIM[0], 130.25f);
  EXPECT_EQ(screen->Text3->text(), "130.25");
}

// A metric screen reads the maximum box in millimetres: the stored maximum put back after
// an empty answer must be millimetres too, or UPDATE shrinks it by 25.4.
TEST_F(SettingsScreen, MetricMaximumKeptByAnEmptyAnswerSurvivesUpdate) {
  Parameters& p = t->shell.params;
  p.METRIC = 1;
  p.UNIT_FACTOR = 25.4f;
  open();
  t.dialogs->expect("Enter the new MAXIMUM Position.", msgbox::Ok, "");
  screen->Set_Maximum_Key();
  EXPECT_EQ(screen->Text3->text(), "2540");
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(p.MAXDIM[0], 100);
}

// On a saw machine the dimensions shown are the axis' own, so an UPDATE without entries
// keeps them; a notcher shows its photo-eye distances.
TEST_F(SettingsScreen, UpdateWithoutEntriesKeepsEveryDimension) {
  Parameters& p = t->shell.params;
  p.JIG_TOOL_BY_AXIS[0] = 1.5f;
  p.BACKUP_BY_AXIS[0] = 0.25f;
  p.BACKUP_DISTANCE[0] = 0.25f;
  open();
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(p.BACKUP_DISTANCE[0], 0.25f);
  EXPECT_FLOAT_EQ(p.JIG_TOOL_LENGTH, 1.5f);
  EXPECT_FLOAT_EQ(p.SAW_TO_SAW[0], 4);
  EXPECT_FLOAT_EQ(p.MINDIM[0], 10);
  EXPECT_FLOAT_EQ(p.MAXDIM[0], 100);

  t->shell.machineRecord.Fabricate = 1;
  p.EYE_TO_NOTCH_1 = 2.5f;
  open();
  EXPECT_EQ(screen->Label1->text(), "2.5");
  screen->Label1->setText("3");
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(p.EYE_TO_NOTCH[0], 3);
  EXPECT_FLOAT_EQ(p.EYE_TO_NOTCH_1, 3);
  EXPECT_FLOAT_EQ(p.BACKUP_DISTANCE[0], 0.25f);
}

// The machine dimensions an engineer stores are the ones the next start reads from
// NOTCHER.ini and vro2.ini, on every kind of machine: a fabricating machine keeps the
// notcher's distances there, and a dual machine's axes keep their own.
TEST_F(SettingsScreen, StoredDimensionsAreTheOnesTheNextStartReads) {
  struct Entry {
    bool changeAxis;                 // CHANGE AXIS after the entry, else UPDATE
    QString label1, label2, label3;  // empty: as shown
  };
  struct Case {
    const char* name;
    qint16 fabricate, dual, maxAxis;
    std::vector<Entry> entries;
    std::array<float, 2> eyeToNotch, eyeToSaw, sawToSaw, backup;
    float jigTool;
  };
  const Case cases[] = {
      {"fabricating pusher, UPDATE without entries",
       5,
       0,
       1,
       {{false, {}, {}, {}}},
       {2.375f, 2.375f},
       {4.735f, 0},
       {9.5f, 5},
       {3, 3},
       4},
      {"dual saw machine, an entry on each axis",
       0,
       1,
       2,
       {{true, {}, {}, "4.5"}, {false, {}, "0.5", "7"}},
       {0, 0},
       {0, 0},
       {4.5f, 7},
       {3, 0.5f},
       1},
      {"dual notcher, an entry on each axis",
       1,
       1,
       2,
       {{true, "2.5", "5", {}}, {false, {}, "6", "8"}},
       {2.5f, 2.5f},
       {5, 6},
       {9.5f, 8},
       {3, 3},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    restart(t);
    SetUp();
    MACHINE_RECORD& record = t->shell.machineRecord;
    record.Fabricate = c.fabricate;
    record.DUAL = c.dual;
    record.Max_Axis = c.maxAxis;
    Parameters& p = t->shell.params;
    // A started station: its files hold these values and the start has read them.
    p.EYE_TO_NOTCH_1 = 2.375f;
    p.EYE_TO_SAW_2 = 4.735f;
    p.SAW1_TO_SAW2 = 9.5f;
    p.SAW_TO_SAW[1] = 5;
    p.EYE_TO_SAW[1] = 0;
    p.JIG_TOOL_BY_AXIS = {1, 1, 1, 1};
    p.BACKUP_BY_AXIS = {3, 3, 3, 3};
    p.BACKUP_DISTANCE = {3, 3, 3, 3};
    p.JIG_TOOL_LENGTH = c.fabricate != 0 ? 4 : 1;
    if (c.fabricate == 0) p.SAW_TO_SAW[0] = 4;
    ASSERT_TRUE(Update_defaults(*t));
    const auto startAgain = [&] {
      const MACHINE_RECORD kept = t->shell.machineRecord;
      delete screen.data();
      restart(t);
      t->shell.machineRecord = kept;
      t->shell.NOTCHER_BUILD = -1;
      t->machine.AXIS_NAME = {"RAIL1", "RAIL2", "RAIL3", ""};
      Load_Defaults(*t);
    };
    startAgain();

    open();
    for (const Entry& e : c.entries) {
      if (!e.label1.isEmpty()) screen->Label1->setText(e.label1);
      if (!e.label2.isEmpty()) screen->Label2->setText(e.label2);
      if (!e.label3.isEmpty()) screen->Label3->setText(e.label3);
      (e.changeAxis ? screen->SSCommand6 : screen->SSCommand1)->click();
    }
    startAgain();
    const Parameters& r = t->shell.params;
    for (int a = 0; a < c.maxAxis; ++a) {
      SCOPED_TRACE(a);
      const size_t i = size_t(a);
      if (c.fabricate != 0) {
        EXPECT_FLOAT_EQ(r.EYE_TO_NOTCH[i], c.eyeToNotch[i]);
        EXPECT_FLOAT_EQ(r.EYE_TO_SAW[i], c.eyeToSaw[i]);
      }
      EXPECT_FLOAT_EQ(r.SAW_TO_SAW[i], c.sawToSaw[i]);
      EXPECT_FLOAT_EQ(r.MIN_CUT_LENGTH[i], c.sawToSaw[i]);
      EXPECT_FLOAT_EQ(r.BACKUP_DISTANCE[i], c.backup[i]);
    }
    EXPECT_FLOAT_EQ(r.JIG_TOOL_LENGTH, c.jigTool);
  }
}

// The keypad of a machine dimension starts from the dimension shown, so ENTER on it untouched
// (its only way out) keeps the dimension, and a fraction typed is taken as its decimal.
TEST_F(SettingsScreen, DimensionKeypadsStartFromTheDimensionShown) {
  Parameters& p = t->shell.params;
  p.EYE_TO_NOTCH_1 = 2.5f;
  p.EYE_TO_SAW_2 = 30.25f;
  p.SAW1_TO_SAW2 = 12;
  t->shell.machineRecord.Fabricate = 1;
  open();
  const struct {
    const char* button;
    QLabel* label;
    QString typed, shown;
  } cases[] = {
      {"SSCommand10", screen->Label1, "", "2.5"},
      {"SSCommand9", screen->Label2, "", "30.25"},
      {"SSCommand8", screen->Label3, "", "12"},
      {"SSCommand10", screen->Label1, "3 1/2", "3.5"},
      {"SSCommand8", screen->Label3, "12-3/4", "12.75"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const QString before = c.label->text();
    t.dialogs->expect("", msgbox::Ok, c.typed);
    screen->findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(t.dialogs->seen().back().defaultText, before);
    EXPECT_EQ(c.label->text(), c.shown);
  }
  screen->SSCommand1->click();
  EXPECT_FLOAT_EQ(p.EYE_TO_NOTCH_1, 3.5f);
  EXPECT_FLOAT_EQ(p.EYE_TO_SAW_2, 30.25f);
  EXPECT_FLOAT_EQ(p.SAW1_TO_SAW2, 12.75f);
}

// SYSTEM SETTINGS tapped twice (a bounce of the touch screen), or Ctrl+Alt+S pressed again,
// brings the open screen to the front. Each opened a screen of its own: the first to close took
// the keypad's way into the boxes with it, and the one left behind stored its older values over
// what the other had stored.
TEST_F(SettingsScreen, OpenedAgainItIsTheOneScreen) {
  const auto openScreens = [] {
    QList<settings*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<settings*>(w); s && s->isVisible()) found << s;
    return found;
  };
  Open_System_Settings(*t, &setupMenu);
  Open_System_Settings(*t, &setupMenu);
  ASSERT_EQ(openScreens().size(), 1);
  screen = openScreens().first();
  screen->SSCommand2->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(openScreens().isEmpty());
  Open_System_Settings(*t, &setupMenu);
  EXPECT_EQ(openScreens().size(), 1);
  screen = openScreens().value(0);
}

TEST_F(SettingsScreen, CancelStoresNothingAndEnablesTheOpener) {
  setupMenu.setEnabled(false);
  open();
  screen->Text2->setText("1");
  screen->SSCommand2->click();
  EXPECT_FLOAT_EQ(t->shell.params.MINDIM[0], 10);
  EXPECT_TRUE(setupMenu.isEnabled());
  EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
}

}  // namespace
