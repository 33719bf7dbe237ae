#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "common/press_button.h"
#include "manual/manual_engine.h"
#include "manual/manual_position.h"
#include "manual/manual_rig.h"
#include "records/records_fixture.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

// The single-position screen opened from a main menu on the simulated machine.
struct ScreenRig : ManualRig {
  QWidget menu;
  QPointer<Manual_Position> screen;

  void open(int heads, qint16 dual, qint16 pusher, qint16 currentScreen = 1) {
    machine(heads, dual, pusher);
    st.manual.tmrProcessEngine = false;
    menu.setObjectName("Main_menu");
    st.shell.CURRENT_SCREEN = currentScreen;
    Open_Manual_Position(st, &menu);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<Manual_Position*>(w)) screen = s;
    ASSERT_TRUE(screen);
  }
  ~ScreenRig() { delete screen.data(); }

  bool shown(QWidget* w) { return w->isVisibleTo(screen); }
  void key(QEvent::Type type, int key, const QString& text = {}) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(screen, &event);
  }
  QPushButton* button(const QString& name) { return screen->findChild<QPushButton*>(name); }
};

struct ManualScreen : ::testing::Test, ScreenRig {};

// The screen covers the main menu by its own size: where no window manager applies the
// full-screen state (a kiosk display, the VNC desktop) it stays at the size it is shown at.
TEST_F(ManualScreen, FillsTheScreenWithoutAWindowManager) {
  open(1, 0, 1);
  EXPECT_EQ(screen->normalGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

// Every box of a head, the part name's included, is tall enough to tap and read in the same
// large print.
TEST_F(ManualScreen, EveryBoxOfAHeadReadsAlike) {
  open(1, 0, 1);
  QApplication::processEvents();
  for (QLineEdit* box : screen->head(0).SSPanel1->findChildren<QLineEdit*>()) {
    if (!box->isVisible()) continue;
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_GE(box->height(), 40);
    EXPECT_EQ(box->font().pointSize(), 14);
  }
}

TEST_F(ManualScreen, TheLayoutFollowsTheMachineKind) {
  struct Case {
    int heads;
    qint16 dual, pusher, currentScreen;
    bool start, onLine, secondHead, autoBox;
  } cases[] = {
      {1, 0, 1, 1, false, true, false, true},  // one-head pusher: ON LINE runs it, no START
      {2, 1, 0, 1, true, true, true, true},
      {1, 0, 0, 1, true, false, false, false},  // no AUTO box, and AUTOMATIC is 0
      {1, 0, 1, 0, true, false, true, true},    // loaded for its procedures: nothing laid out
  };
  for (const Case& c : cases) {
    ScreenRig f;
    f.open(c.heads, c.dual, c.pusher, c.currentScreen);
    const std::string what =
        std::to_string(c.heads) + std::to_string(c.pusher) + std::to_string(c.currentScreen);
    EXPECT_EQ(f.shown(f.button("sscmdManualStart")), c.start) << what;
    EXPECT_EQ(f.shown(f.screen->head(0).sscmdDriveReady), c.onLine) << what;
    EXPECT_EQ(f.shown(f.screen->head(1).SSPanel1), c.secondHead) << what;
    EXPECT_EQ(f.shown(f.screen->findChild<QLineEdit*>("txtAUTO")), c.autoBox) << what;
    if (!c.autoBox) EXPECT_EQ(f.st.shell.machineRecord.AUTOMATIC, 0);
  }
}

TEST_F(ManualScreen, AOneHeadPusherCutsTheEnteredSizeByOnLineAndTheEngine) {
  open(1, 0, 1);
  ManualHeadPanel& h = screen->head(0);
  t.dialogs->expect("ENTER CUT SIZE", msgbox::Ok, "40");
  h.cmd1->click();
  EXPECT_EQ(h.Pos->text(), "40.00");
  t.dialogs->expect("ENTER NUMBER OF PIECES", msgbox::Ok, "2");
  h.SSCommand5->click();
  EXPECT_EQ(h.Text7->text(), "2");
  EXPECT_EQ(h.Text2->text(), "144");

  h.sscmdDriveReady->click();
  EXPECT_EQ(h.sscmdDriveReady->text(), "ON LINE");
  EXPECT_TRUE(st.manual.tmrProcessEngine);
  for (int n = 0; n < 20 && st.run.RAIL_ONLINE[0] == -1; ++n) {
    screen->engine().tmrProcessEngine_Timer();
    screen->refresh();
  }
  EXPECT_EQ(h.txtSTATUS->text(), "RUN Complete");
  EXPECT_EQ(h.sscmdDriveReady->text(), "START");
  EXPECT_EQ(h.Text7->text(), "1");
  EXPECT_EQ(h.Text2->text(), "63.00") << "144 trimmed to 143.25, two pieces of 40 with kerf";
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A metric pusher: the mill length and the cut size are typed in millimetres and the start
// size is shown in millimetres, from the screen's load to the stock left after the run.
TEST_F(ManualScreen, AMetricPusherTakesAndShowsItsSizesInMillimetres) {
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  open(1, 0, 1);
  ManualHeadPanel& h = screen->head(0);
  EXPECT_NEAR(Val(h.Text2->text()), 144 * 25.4, 0.01) << "the mill length of the material";
  t.dialogs->expect("ENTER MILL SIZE", msgbox::Ok, "3000");
  h.SSCommand12->click();
  EXPECT_EQ(h.Text2->text(), "3000.0 mm.");
  t.dialogs->expect("ENTER CUT SIZE", msgbox::Ok, "1016");
  h.cmd1->click();
  t.dialogs->expect("ENTER NUMBER OF PIECES", msgbox::Ok, "2");
  h.SSCommand5->click();

  h.sscmdDriveReady->click();
  std::vector<double> loads;
  for (int n = 0; n < 20 && st.run.RAIL_ONLINE[0] == -1; ++n) {
    screen->engine().tmrProcessEngine_Timer();
    screen->refresh();
    if (st.run.RAIL_STEP[0] == STEP_CHECK_LOAD) loads.push_back(position());
  }
  ASSERT_FALSE(loads.empty());
  EXPECT_NEAR(loads.front(), 3000 / 25.4, 0.01) << "the stock is loaded at 3000 mm";
  EXPECT_EQ(h.txtSTATUS->text(), "RUN Complete");
  // 3000 mm less 0.75 in. of trim and two pieces of 40 in. with their kerf.
  EXPECT_NEAR(Val(h.Text2->text()), 3000 - 0.75 * 25.4 - 2 * 40.125 * 25.4, 0.01);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(ManualScreen, AMetricTwoRailMachineShowsItsMillLengthsInMillimetres) {
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  open(2, 1, 0);
  for (int h : {0, 1}) EXPECT_EQ(screen->head(h).Text2->text(), "3657.6 mm.") << h;
}

TEST_F(ManualScreen, KeysGoToTheBarCodeBufferAndTheMKeyTogglesAutoOncePerHalfSecond) {
  open(1, 0, 1);
  key(QEvent::KeyPress, Qt::Key_1, "1");
  key(QEvent::KeyPress, Qt::Key_2, "2");
  EXPECT_EQ(st.shell.BARCODE_BUFFER, "12");
  EXPECT_EQ(screen->head(0).Pos->text(), "40") << "no box takes the keys";
  key(QEvent::KeyPress, Qt::Key_Return, "\r");
  EXPECT_EQ(st.shell.BARCODE_BUFFER, "");

  auto* autoBox = screen->findChild<QLineEdit*>("txtAUTO");
  EXPECT_EQ(autoBox->text(), "AUTO");
  t.clock->advance(1000);
  key(QEvent::KeyRelease, Qt::Key_M, "m");
  key(QEvent::KeyRelease, Qt::Key_M, "m");
  EXPECT_EQ(autoBox->text(), "SEMI") << "the second M came within half a second";
  EXPECT_EQ(st.shell.machineRecord.AUTOMATIC, 0);
}

TEST_F(ManualScreen, MainMenuStopsEverythingAndShowsTheMenuAgain) {
  open(1, 0, 1);
  screen->head(0).Pos->setText("40");
  st.manual.head[0].Pos = "40";
  st.manual.head[0].Text7 = "2";
  screen->head(0).sscmdDriveReady->click();
  ASSERT_TRUE(st.manual.tmrProcessEngine);
  button("Return_to_main")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen) << "the screen is gone";
  EXPECT_FALSE(st.manual.tmrProcessEngine);
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  EXPECT_EQ(st.machine.AXIS_HALT, (std::array<qint16, 4>{1, 1, 1, 1}));
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
}

// Main Menu pressed while a cycle waits (here at its cut prompt) ends the cycle; the screen
// goes after the cycle has returned. It had been deleted while its START handler still ran,
// which went on with the deleted screen.
TEST_F(ManualScreen, MainMenuDuringACycleClosesTheScreenOnlyAfterTheCycle) {
  open(1, 0, 0);
  st.shell.NOTCHER_BUILD = -1;
  st.shell.machineRecord.Mfg_Number = Build::Site4;
  for (const char* name : {"saw_OFF.scr", "sawadj.scr"})
    script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  st.manual.head[0].Pos = "40";
  st.manual.head[0].Text7 = "2";
  st.machine.AXIS_HALT[0] = 1;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (r.text.startsWith("LOAD PRODUCT") && screen) button("Return_to_main")->click();
  };
  t.dialogs->expect("LOAD PRODUCT", msgbox::Ok);
  button("sscmdManualStart")->click();
  ASSERT_TRUE(screen) << "not deleted under its own handler";
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  EXPECT_EQ(scripts().count("sawadj.scr"), 1) << "no second piece";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen) << "the screen is gone once the cycle has returned";
  t.dialogs->onAsk = nullptr;
}

// MAIN MENU pressed twice in a row: the second press, taken while the first stops the
// heads, leaves the screen; the first then ends without touching it.
TEST_F(ManualScreen, MainMenuPressedTwiceLeavesTheScreenOnce) {
  open(2, 1, 0);
  const auto press = [this] { pressThroughEvents(button("Return_to_main")); };
  QEventLoop running;  // the program's event loop, which deletes a closed screen
  QTimer::singleShot(0, [&] {
    press();
    running.quit();
  });
  QTimer::singleShot(0, screen, press);
  running.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen) << "the screen is gone";
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  EXPECT_TRUE(menu.isVisible());
}

// MILL LENGTH, then Main Menu at once: Main Menu, taken while MILL LENGTH stops the heads,
// leaves the screen after the press has ended, not under it.
TEST_F(ManualScreen, MainMenuRightAfterMillLengthLeavesTheScreenAfterThePress) {
  open(1, 0, 1);
  t.dialogs->always("ENTER MILL SIZE", msgbox::Cancel);
  t.dialogs->onAsk = [](const DialogRequest&) {  // the keypad's own event loop
    QEventLoop keypad;
    QTimer::singleShot(0, &keypad, &QEventLoop::quit);
    keypad.exec();
  };
  const auto press = [this](const char* name) {
    pressThroughEvents(name ? button(name) : screen->head(0).SSCommand12);
  };
  QEventLoop running;  // the program's event loop, which deletes a closed screen
  QTimer::singleShot(0, [&] {
    press(nullptr);
    running.quit();
  });
  QTimer::singleShot(0, screen, [&] { press("Return_to_main"); });
  running.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen) << "the screen is gone";
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  t.dialogs->onAsk = nullptr;
}

// A notcher's grid from the screen on: PART LENGTH opens the grid keypad, whose grid goes into
// head 0's status box and its overall length into the piece box; START notches and cuts it
// on the simulated machine as often as REPEAT says, squaring the new bar first.
TEST_F(ManualScreen, ANotcherNotchesAndCutsTheGridTypedOnTheGridKeypad) {
  open(1, 0, 0);
  st.shell.NOTCHER_BUILD = -1;
  st.shell.machineRecord.Fabricate = 1;
  st.shell.params.EYE_TO_NOTCH_1 = 30;
  st.shell.params.EYE_TO_SAW_2 = 20;
  for (const char* name : {"HOME0.scr", "notch.scr", "cut2.scr"})
    script(name, {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  Make_Record_Databases(t);
  ManualHeadPanel& h = screen->head(0);
  t.dialogs->expect("Enter Overall Grid Length.", msgbox::Ok, "30\n10\n10");
  h.cmd1->click();
  EXPECT_EQ(h.txtSTATUS->text(), "30 / 10/10/");
  EXPECT_EQ(h.Pos->text(), "30");
  t.dialogs->expect("ENTER NUMBER OF PIECES", msgbox::Ok, "2");
  h.SSCommand5->click();
  scripts();
  button("sscmdManualStart")->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(scripts().filter(QRegularExpression("notch|cut")).join(' ').toStdString(),
            "cut2.scr notch.scr notch.scr cut2.scr notch.scr notch.scr cut2.scr");
  EXPECT_EQ(Query_Texts(t.path("VRORPT.MDB"), "SELECT PIECES, CUTS, FLIPS FROM CURRENT"),
            QStringList{"2 2 4"});
  EXPECT_EQ(h.Text7->text(), "2");
  EXPECT_EQ(button("sscmdManualStart")->text(), "Press to Start");
}

}  // namespace

// The hot keys open the move settings (the engine stopped), the I/O diagnostics and the
// system settings.
TEST_F(ManualScreen, HotKeysOpenTheSetupScreens) {
  open(1, 0, 1);
  QStringList opened;
  for (const QString& name :
       {screen::kServoSettings, screen::kIoDiagnostics, screen::kSystemSettings})
    st.screens.add(name, [&opened, name](Station&, QWidget*) { opened << name; });
  for (const int key : {Qt::Key_T, Qt::Key_I, Qt::Key_S}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(screen, &event);
  }
  EXPECT_EQ(opened,
            QStringList({screen::kServoSettings, screen::kIoDiagnostics, screen::kSystemSettings}));
}

// CHANGE PART: the part chosen on the material screen shows in the head's part box once the
// single-position screen is in front again, and the pivot follows the new part.
TEST_F(ManualScreen, ThePartChosenOnTheMaterialScreenShowsWhenTheScreenIsBack) {
  open(1, 0, 0);
  QWidget picker;
  st.screens.add(screen::kMaterial, [&](Station& s, QWidget*) {
    picker.show();
    picker.activateWindow();
    s.shell.params.CUR_PART_NAME[0] = "SASH-6";  // the part chosen there
  });
  screen->activateWindow();
  QApplication::processEvents();
  scripts();
  screen->head(0).sscmdChgPart->click();
  picker.close();
  screen->activateWindow();
  for (int i = 0; i < 20 && screen->head(0).txtPartName->text() != "SASH-6"; ++i) {
    QEventLoop wait;
    QTimer::singleShot(20, &wait, &QEventLoop::quit);
    wait.exec();
  }
  EXPECT_EQ(screen->head(0).txtPartName->text(), "SASH-6");
  EXPECT_EQ(scripts(), QStringList{"PIVOT_ON.scr"});
}
