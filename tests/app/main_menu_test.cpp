#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

#include "app/main_menu.h"
#include "app/startup.h"
#include "common/machine_script.h"
#include "common/press_button.h"
#include "common/test_station.h"
#include "machine/hardware.h"
#include "machine/io_map.h"
#include "machine/machine_fixture.h"
#include "machine/serial_network.h"
#include "manual/manual_position.h"
#include "platform/desktop/kiosk.h"
#include "platform/ports/sim_machine.h"
#include "platform/servonet/simulated_network.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/vromsg.h"
#include "shell/backup.h"
#include "shell/parameter_files.h"

namespace {

// The start-up script of the tests: it switches the blow-off on, which only rail 0 with
// its stop flag clear and the menu not busy can do; `homes` adds the homing of the stop.
QByteArray StartupScript(bool homes) {
  QStringList steps = {"TURN ON BOARD 1 BLOW OFF"};
  if (homes) steps << "HOME STOP";
  return MachineScript("STARTUP.SCR", steps);
}

// A main menu on a fresh station, on the simulated machine once a test starts it.
struct MenuFixture : ::testing::Test {
  TestStation t;
  std::unique_ptr<Main_menu> menu;

  void SetUp() override {
    Station& st = *t;
    st.shell.options.HIDDEN_MENU = 0;
    st.shell.machineRecord.MyKey = "4321";
    st.shell.params.USER_PASSKEY = 1234;
    menu = std::make_unique<Main_menu>(st);
  }
  // The machine behind the controller, every carriage away from its home stop.
  void startMachine(qint16 controller = 0, qint16 axes = 1) {
    Station& st = *t;
    Parameters& p = st.shell.params;
    const float stepinch = p.STEPINCH[0];  // a test's own resolution of axis 0 stays
    for (int a = 0; a < 4; ++a) TypicalAxis(p, a, true);
    if (stepinch != 0) p.STEPINCH[0] = stepinch;
    st.shell.CONTROLLER_TYPE = controller;
    st.shell.machineRecord.Max_Axis = axes;
    if (controller == 3) t.write("SERIAL.ini", "1,NONE,38400,NONE,8,1,\r\n");
    computeIsaImages(p);
    Start_Hardware(st);
    if (controller == 3) NMC_INIT_COMM_PORT(st);
    t.write("CUEPLAN/cp.scr", MachineScript("cp.scr", {}));
    Load_IO_Map(st);
    if (controller == 3)  // the ISA carriages start midway already
      for (int a = 0; a < axes; ++a) sim().setRail(a, 142000, false, 20000);
  }
  SimMachine& sim() { return *t->machine.simulation; }
  bool blowOff() { return sim().output(0, 2); }
  void TearDownPlaceholders() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "placeholder") delete w;
  }
  void TearDown() override {
    TearDownPlaceholders();
    menu.reset();
    KioskGuard::instance().setShellWindow(nullptr);
    AllowKeys(true);
    ShowTaskBar(true);
  }

  QStringList placeholders() const {
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "placeholder" && w->isVisible()) titles << w->windowTitle();
    return titles;
  }
  // Load and start-up as the program runs them, ending with the menu idle.
  void start() {
    menu->Form_Load("CUTTER01");
    menu->Timer2_Timer();
    menu->Timer1_Timer();
  }
};

using MainMenu = MenuFixture;

TEST_F(MainMenu, DemoStartReachesAReadyMainMenu) {
  Station& st = *t;
  st.shell.DEMO = 1;
  st.shell.CONTROLLER_TYPE = 3;
  t.write("CUEPLAN/STARTUP.SCR", "");
  menu->Form_Load("CUTTER01");
  EXPECT_EQ(menu->windowTitle(), "DEMO MODE");
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(menu->Timer2->isActive());
  EXPECT_EQ(st.shell.MENU_BUSY, -1);
  EXPECT_EQ(st.shell.STATION_NAME, "CUTTER01");
  // The hardware is chosen; the serial network is not started in demonstration mode.
  auto* network = dynamic_cast<SimulatedNetwork*>(st.machine.network.get());
  ASSERT_TRUE(network);
  EXPECT_FALSE(network->isOpen());
  EXPECT_TRUE(menu->EXIT->isVisibleTo(menu.get()));

  menu->Timer2_Timer();  // demo: no start-up script, the home button still runs
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_TRUE(menu->startHomingDone());
  EXPECT_FALSE(menu->Timer2->isActive());
  EXPECT_TRUE(menu->Timer1->isActive());
  menu->Timer1_Timer();
  EXPECT_EQ(st.shell.MENU_BUSY, 0);
  EXPECT_FALSE(menu->Timer1->isActive());

  menu->MANUAL->click();
  EXPECT_EQ(placeholders(), QStringList{Placeholder_Caption("MANUAL POSITION")});
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 1);
  EXPECT_EQ(st.machine.AXIS_HALT, (std::array<qint16, 4>{1, 1, 1, 1}));
}

TEST_F(MainMenu, TheSinglePositionScreenLoadsAsTheScreenInFront) {
  Station& st = *t;
  qint16 screenAtOpening = -1;
  st.screens.add(screen::kManualPosition,
                 [&](Station& s, QWidget*) { screenAtOpening = s.shell.CURRENT_SCREEN; });
  menu->MANUAL->click();
  EXPECT_EQ(screenAtOpening, 1);
}

// MANUAL POSITION tapped twice (a bounce of the touch screen) leaves one single-position screen,
// loaded afresh, whose keypad entries reach it; leaving it leaves none behind. (Each tap opened
// a screen of its own: the operator left one and found the other, and when the first went it
// took the keypad's way into the boxes with it.)
TEST_F(MainMenu, ManualPositionTappedTwiceOpensOneScreen) {
  Station& st = *t;
  st.screens.add(screen::kManualPosition,
                 [](Station& s, QWidget* opener) { Open_Manual_Position(s, opener); });
  menu->show();
  pressThroughEvents(menu->MANUAL);
  pressThroughEvents(menu->MANUAL);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<Manual_Position*> screens;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<Manual_Position*>(w); s && s->isVisible()) screens << s;
  ASSERT_EQ(screens.size(), 1);
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 1);
  EXPECT_TRUE(st.services.KEYPAD_TARGETS.contains(1)) << "the piece-length box takes no entry";

  screens[0]->Return_to_main_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<Manual_Position*>(w) && w->isVisible());
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  EXPECT_TRUE(menu->isVisible());
}

TEST_F(MainMenu, LoadCaptionsAndHighSecurity) {
  Station& st = *t;
  st.shell.machineRecord.Fabricate = 1;
  st.shell.options.HIDDEN_MENU = -1;
  st.shell.CONTROLLER_TYPE = 99;
  menu->Form_Load("CUTTER01");
  EXPECT_EQ(menu->windowTitle(), "Dornsby AUTONOTCHER - VRO3 CONTROLLER");
  EXPECT_EQ(menu->home->text(), "LOAD MACHINE");
  EXPECT_FALSE(st.machine.simulation);  // controller 99: no hardware set-up
  EXPECT_FALSE(menu->MACHINE_SETUP->isVisibleTo(menu.get()));
  // The task bar hidden: the menu covers the whole screen, in the normal layer of windows
  // so that the screens it opens come in front of it.
  EXPECT_TRUE(menu->isFullScreen());
  EXPECT_FALSE(menu->windowFlags() & Qt::WindowStaysOnTopHint);
  menu->Form_KeyUp(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(menu->MACHINE_SETUP->isVisibleTo(menu.get()));
  EXPECT_TRUE(menu->REPORTS->isVisibleTo(menu.get()));
  menu->Form_KeyUp(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(menu->EXIT->isVisibleTo(menu.get()));
}

TEST_F(MainMenu, StartupTimerRunsTheScriptOnceAndHomesByTheMachineKind) {
  struct Case {
    const char* name;
    bool script;
    bool scriptHomes;
    float stepinch;
    qint16 fabricate, dual, maxAxis, controller;
    bool axesHomed;  // by the start-up's homing, or by the script
  };
  const Case cases[] = {
      {"no script, low resolution", false, false, 700, 0, 0, 1, 0, false},
      {"script, high resolution", true, false, 700.5f, 0, 0, 1, 0, true},
      {"dual machine", true, false, 800, 0, 1, 2, 3, true},
      {"notcher", true, false, 800, 1, 0, 1, 0, false},
      {"the script homed", true, true, 800, 0, 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    restart(t);
    SetUp();
    if (c.script) t.write("CUEPLAN/STARTUP.SCR", StartupScript(c.scriptHomes));
    Station& st = *t;
    st.shell.params.STEPINCH[0] = c.stepinch;
    st.shell.machineRecord.Fabricate = c.fabricate;
    st.shell.machineRecord.DUAL = c.dual;
    startMachine(c.controller, c.maxAxis);
    st.shell.MENU_BUSY = -1;
    menu->Timer2_Timer();
    menu->Timer2_Timer();  // a second tick must not start anything again
    EXPECT_EQ(blowOff(), c.script);
    for (int a = 0; a < c.maxAxis; ++a)
      EXPECT_EQ(sim().distanceFromHome(a) == 0, c.axesHomed) << "axis " << a;
    EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
    EXPECT_TRUE(menu->startHomingDone());
    EXPECT_TRUE(menu->Timer1->isActive());
    EXPECT_EQ(st.shell.MENU_BUSY, -1);
    EXPECT_EQ(st.machine.AXIS_HALT[0], c.script ? 1 : 0);
    EXPECT_TRUE(t.dialogs->seen().empty()) << t.dialogs->seenTexts().join('|').toStdString();
  }
}

// HOME MACHINE homes the axes of a saw build as the start does, and the operator sees the
// message window while it runs and how it ended.
TEST_F(MainMenu, HomeMachineShowsTheHomingAndItsEnd) {
  Station& st = *t;
  startMachine();
  menu->show();
  st.machine.MACHINE_HOMED = 0;
  const qint64 before = t.clock->elapsedMs();
  menu->home_Click();
  EXPECT_EQ(sim().distanceFromHome(0), 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_GE(t.clock->elapsedMs() - before, 1500) << "the end is shown for a moment";
  EXPECT_FALSE(OPTMSG_Loaded(st)) << "and then the window goes";
}

// HOME MACHINE pressed again while the homing runs (a bounce of the touch screen, an operator
// who sees nothing move yet) starts nothing: a notcher's homing script runs once, so its
// relative move takes the carriage the distance it names and not twice as far.
TEST_F(MainMenu, HomeMachinePressedAgainWhileTheHomingRunsStartsNothing) {
  Station& st = *t;
  startMachine(3);
  st.shell.machineRecord.Fabricate = 1;
  st.machine.MACHINE_HOMED = -1;
  t.write("CUEPLAN/HOME0.scr",
          MachineScript("HOME0.scr", {"MOVE RELATIVE STOP TO POSITION: 3 INCHES"}));
  menu->show();
  const qint64 before = sim().distanceFromHome(0);
  int pressed = 0;
  QTimer::singleShot(0, menu.get(), [&] {
    ++pressed;
    pressThroughEvents(menu->home);
  });
  menu->home_Click();
  EXPECT_EQ(pressed, 1);
  const double inches = double(sim().distanceFromHome(0) - before) / st.shell.params.STEPINCH[0];
  EXPECT_NEAR(std::abs(inches), 3, 0.05);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_FALSE(OPTMSG_Loaded(st));
}

// The menu is not ready while HOME MACHINE runs: EXIT, MANUAL POSITION or OPTIMIZER pressed
// meanwhile does nothing and the homing ends as it began. (EXIT ran the exit under the homing,
// which then went on with the machine shut down and the menu deleted under it; the others
// opened their screen over a machine still homing.)
TEST_F(MainMenu, ButtonsPressedWhileTheHomingRunsDoNothing) {
  Station& st = *t;
  startMachine(3);
  st.shell.machineRecord.Fabricate = 1;
  t.write("CUEPLAN/HOME0.scr", MachineScript("HOME0.scr", {"DELAY SEC: 1"}));
  t.write("CUEPLAN/EXIT.scr", MachineScript("EXIT.scr", {"TURN ON BOARD 1 BLOW OFF"}));
  menu->show();
  for (QPushButton* button : {menu->EXIT, menu->MANUAL, menu->OPTIMIZER}) {
    SCOPED_TRACE(button->objectName().toStdString());
    st.machine.MACHINE_HOMED = 0;
    QTimer::singleShot(0, menu.get(), [&] { pressThroughEvents(button); });
    menu->home_Click();
    EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
    EXPECT_FALSE(blowOff()) << "the exit ran";
    EXPECT_FALSE(menu->exitRunning());
    EXPECT_TRUE(placeholders().isEmpty());
    EXPECT_TRUE(t.dialogs->seen().empty()) << t.dialogs->seenTexts().join('|').toStdString();
  }
}

// On the serial network the emergency stop is read before the start-up script: Retry reads
// it again, Cancel puts the station in demonstration mode and the script does not run.
TEST_F(MainMenu, EmergencyStopAtStartRetriesOrFallsBackToDemo) {
  t.write("CUEPLAN/STARTUP.SCR", StartupScript(false));
  startMachine(3);
  menu->Timer2_Timer();
  EXPECT_EQ(t->shell.DEMO, 0);
  EXPECT_TRUE(blowOff());

  TearDown();
  restart(t);
  SetUp();
  t.write("CUEPLAN/STARTUP.SCR", StartupScript(false));
  startMachine(3);
  sim().setEstop(true);
  t.dialogs->expect("Emergency Stop Pressed!", msgbox::Retry);
  t.dialogs->expect("Check Controller Power and E-STOP Switch.", msgbox::Cancel);
  t.dialogs->expect("Placing the system in DEMO mode!", msgbox::Ok);
  menu->Timer2_Timer();
  EXPECT_EQ(t->shell.DEMO, 1);
  EXPECT_FALSE(blowOff());
  EXPECT_FALSE(menu->MANUAL->isEnabled());
  EXPECT_FALSE(menu->OPTIMIZER->isEnabled());
}

TEST_F(MainMenu, MachineSetupAndReportsPasskeys) {
  start();
  Station& st = *t;
  // Wrong, master and operator passkeys through the keypad.
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "999");
  t.dialogs->expect("MACHINE SETUP is Locked!", msgbox::Ok);
  menu->MACHINE_SETUP_Click();
  EXPECT_TRUE(placeholders().isEmpty());
  EXPECT_EQ(t.dialogs->seen().back().title, "PASSKEY FAILED");
  EXPECT_EQ(menu->txtPKEY3->text(), "0");

  for (const QString key : {"4321", "1234"}) {
    t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, key);
    menu->MACHINE_SETUP_Click();
    EXPECT_EQ(placeholders(), QStringList{Placeholder_Caption("MACHINE SETUP")});
    EXPECT_EQ(st.shell.CURRENT_SCREEN, 6);
    TearDownPlaceholders();
  }

  menu->txtPKEY3->setText("0");  // a zero entry does nothing
  EXPECT_TRUE(placeholders().isEmpty());

  t.dialogs->expect("PLEASE ENTER PASSKEY", msgbox::Ok);
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "77");
  t.dialogs->expect("REPORTS are Locked!", msgbox::Ok);
  menu->REPORTS_Click();
  EXPECT_TRUE(placeholders().isEmpty());
}

TEST_F(MainMenu, BuildCode25OpensSetupAndReportsWithoutAPasskey) {
  t->shell.machineRecord.Mfg_Number = 25;
  start();
  menu->MACHINE_SETUP_Click();
  menu->REPORTS_Click();
  EXPECT_EQ(placeholders().size(), 2);
}

TEST_F(MainMenu, BusyMenuAndScannedCodesBlockTheButtons) {
  Station& st = *t;
  st.shell.MENU_BUSY = -1;
  menu->MANUAL_POSITION_Click();
  EXPECT_TRUE(placeholders().isEmpty());
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);

  st.shell.MENU_BUSY = 0;
  st.shell.machineRecord.Mfg_Number = 25;
  st.shell.BARCODE_BUFFER = "A123";
  menu->OPTIMIZER_Click();
  EXPECT_TRUE(placeholders().isEmpty());
  EXPECT_TRUE(st.shell.BARCODE_BUFFER.isEmpty());

  // Without a scanned code the button opens the production screen (its placeholder).
  menu->OPTIMIZER_Click();
  EXPECT_EQ(placeholders(), QStringList{Placeholder_Caption("OPTIMIZER")});
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 3);
}

TEST_F(MainMenu, ScannedBarCodeIsDiscardedOnEnter) {
  start();
  for (const QChar c : QString("0042-17")) menu->Form_KeyPress(c, 0);
  EXPECT_EQ(t->shell.BARCODE_BUFFER, "0042-17");
  menu->Form_KeyPress("\r", Qt::Key_Return);
  EXPECT_TRUE(t->shell.BARCODE_BUFFER.isEmpty());
  EXPECT_TRUE(menu->txtBCODE->text().isEmpty());
}

TEST_F(MainMenu, HotKeysThatChangeTheSystemAskThePasskeyFirst) {
  Station& st = *t;
  start();
  const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  st.shell.CONTROLLER_TYPE = 3;

  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "5");
  menu->Form_KeyUp(Qt::Key_T, ctrlAlt);  // refused: no question
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
  t.dialogs->expect("Select the controller type.", msgbox::Cancel);
  menu->Form_KeyUp(Qt::Key_T, ctrlAlt);
  EXPECT_EQ(st.shell.CONTROLLER_TYPE, 3);
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
  t.dialogs->expect("Select the controller type.", msgbox::Ok, "0");
  menu->Form_KeyUp(Qt::Key_T, ctrlAlt);
  EXPECT_EQ(st.shell.CONTROLLER_TYPE, 0);
  EXPECT_TRUE(QFile::exists(t.path("vro2.ini")) || QFile::exists(t.path("ini/vro2.ini")));
  // A type too long for its 16 bits is refused, not stored as its lower bits.
  for (const char* typed : {"99999", "1e10"}) {
    t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
    t.dialogs->expect("Select the controller type.", msgbox::Ok, typed);
    t.dialogs->expect("THE CONTROLLER TYPE MUST BE", msgbox::Ok);
    menu->Form_KeyUp(Qt::Key_T, ctrlAlt);
    EXPECT_EQ(st.shell.CONTROLLER_TYPE, 0) << typed;
  }

  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "1");
  menu->Form_KeyUp(Qt::Key_D, ctrlAlt);
  EXPECT_EQ(st.shell.DEMO, 0);
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "1234");
  t.dialogs->expect("Placing the system in DEMO mode!", msgbox::Ok);
  menu->Form_KeyUp(Qt::Key_D, ctrlAlt);
  EXPECT_EQ(st.shell.DEMO, 1);
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "1234");
  t.dialogs->expect("System is now in NORMAL mode!", msgbox::Ok);
  menu->Form_KeyUp(Qt::Key_D, ctrlAlt);
  EXPECT_EQ(st.shell.DEMO, 0);

  t.dialogs->expect("MOTION TESTING ON", msgbox::Ok);
  menu->Form_KeyUp(Qt::Key_P, ctrlAlt);
  EXPECT_EQ(st.machine.motion.MOTION_TESTING, -1);
  menu->Form_KeyUp(Qt::Key_P, Qt::NoModifier);  // ignored without a modifier
  t.dialogs->expect("enter", msgbox::Ok);
  menu->Form_KeyUp(Qt::Key_Return, Qt::ShiftModifier);
}

TEST_F(MainMenu, NetworkPathTakesNoneOrAnExistingFolder) {
  start();
  QString& path = t->shell.params.NETWORK_PATH;
  path = "NONE";
  const QString orders = t.path("orders");
  QDir().mkpath(orders);

  const auto ask = [&](const QString& answer) {
    t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
    t.dialogs->expect("Enter the New Merge File Path.", msgbox::Ok, answer);
  };
  ask(orders);
  menu->mnuNetworkPath_Click();
  EXPECT_EQ(path, orders);

  ask("ORDERS");
  t.dialogs->expect("Invalid Path", msgbox::Retry);
  t.dialogs->expect("Enter the New Merge File Path.", msgbox::Ok, t.path("missing"));
  t.dialogs->expect("Invalid Path", msgbox::Cancel);
  menu->mnuNetworkPath_Click();
  EXPECT_EQ(path, orders);

  ask("none");
  menu->mnuNetworkPath_Click();
  EXPECT_EQ(path, "NONE");
}

TEST_F(MainMenu, ClosingIsRefusedUntilTheExitAllowsIt) {
  start();
  EXPECT_FALSE(menu->close());
  EXPECT_TRUE(menu->isVisible());

  // High security: the menu item and the exit each ask the passkey.
  t->shell.options.HIDDEN_MENU = -1;
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
  menu->mnuExit_Click();
  EXPECT_TRUE(menu->exitAllowed());
  EXPECT_FALSE(menu->isVisible()) << "the exit closed every screen";
  EXPECT_TRUE(menu->close());
}

TEST(StationName, OneRuleForTheWholeSystem) {
  struct Case {
    const char* host;
    qint16 networked;
    QByteArray file;
    const char* expected;
  };
  const Case cases[] = {
      {"SAW-LINE-2", -1, "OTHER\r\n", "SAW-LINE-2"},
      {"AB", -1, "BENCH7\r\nx\r\n", "BENCH7"},
      {"AB", 0, "BENCH7\r\n", "AB"},
      {"AB", -1, {}, "VRO3"},
      {"", 0, {}, "VRO3"},
  };
  for (const Case& c : cases) {
    TestStation t;
    t->shell.NETWORKED_STATION = c.networked;
    if (!c.file.isEmpty()) t.write("ini/STATION_NAME.ini", c.file);
    EXPECT_EQ(Station_Name(*t, c.host), c.expected) << c.host;
  }
}

// Copies the demo station folder demo/ into a test station.
void CopyDemo(TestStation& t) {
  const QDir demo(QDir(fixturePath("")).filePath("../../demo"));
  QDirIterator files(demo.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    t.write(demo.relativeFilePath(file), in.readAll());
  }
}

}  // namespace

// The README names the demo station's passkey; a station made from demo/ accepts it at its
// locks, so a new user can leave the program and reach the settings.
TEST(DemoStation, ThePasskeyTheReadmeNamesOpensTheLocks) {
  const QDir source(QDir(fixturePath("")).filePath("../.."));
  QFile readme(source.filePath("README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const auto named = QRegularExpression("demo\\s+station's\\s+passkey\\s+is\\s+(\\d+)")
                         .match(QString::fromUtf8(readme.readAll()));
  ASSERT_TRUE(named.hasMatch()) << "the README does not name the demo station's passkey";

  TestStation t;
  CopyDemo(t);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(*t, instance, {}), StartupEnd::Continue);
  EXPECT_TRUE(Passkey_Accepted(*t, named.captured(1)));
  EXPECT_FALSE(Passkey_Accepted(*t, named.captured(1) + "1"));
}

// A station made from demo/ keeps every parameter file in its ini folder, so the first
// start and every save leave none in the program folder, where the emergency disk and
// the server's parameter backup (ini\*.ini) would miss it: the machine's dimensions
// (NOTCHER.ini) among them.
TEST(DemoStation, EveryParameterFileLivesInTheIniFolder) {
  TestStation t;
  CopyDemo(t);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(*t, instance, {}), StartupEnd::Continue);
  ASSERT_TRUE(Update_defaults(*t));
  const QStringList packed = Emergency_Disk_Files(*t);
  for (const char* name :
       {"vro2.ini", "timer.ini", "NOTCHER.ini", "merge.ini", "LIMITS.ini", "FAB.ini"}) {
    EXPECT_FALSE(QFileInfo::exists(t.dir.filePath(name))) << name << " in the program folder";
    EXPECT_TRUE(packed.contains(t.dir.filePath(QStringLiteral("ini/") + name), Qt::CaseInsensitive))
        << name << " not on the emergency disk";
  }
}
