#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPushButton>

#include "app/main_menu.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "machine/homing.h"
#include "machine/motion_fixture.h"
#include "machine/moves.h"
#include "platform/desktop/kiosk.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/vromsg.h"
#include "shell/builds.h"
#include "shell/frm_options.h"
#include "shell/options_row.h"
#include "shell/schema.h"

namespace {

// Every window but the main menu goes, before the station it shows does.
void CloseAll() {
  CloseWindows("Main_menu");
}

// The program's wiring on a test station, with its main menu.
struct Wired : ::testing::Test {
  TestStation t;
  std::unique_ptr<Main_menu> menu;
  void SetUp() override {
    Wire_Station(*t);
    menu = std::make_unique<Main_menu>(*t);
  }
  void TearDown() override {
    CloseAll();
    menu.reset();
    KioskGuard::instance().setShellWindow(nullptr);
  }
};

}  // namespace

TEST_F(Wired, BuiltScreensOpenFromTheirEntries) {
  // The label designer's entry (hidden on the menu) opens the designer, modeless; without
  // OPTIONS.MDB it says so and shows no label.
  t.dialogs->expect("The label names cannot be read", msgbox::Ok);
  menu->mnuLabelSetup->trigger();
  QWidget* designer = OpenWindow("frmLABEL_DESIGN");
  ASSERT_TRUE(designer);
  EXPECT_FALSE(designer->isModal());

  // The serial settings entry (hidden and disabled on the menu) opens its screen.
  menu->mnuSerial->setEnabled(true);
  menu->mnuSerial->trigger();
  QWidget* serial = OpenWindow("frmSERIAL");
  ASSERT_TRUE(serial);
  EXPECT_TRUE(serial->isModal());
  CloseAll();

  // The production screen opens at its list menu; MERGE CUTLIST opens the import screen.
  t->shell.MENU_BUSY = 0;
  menu->OPTIMIZER_Click();
  QWidget* production = OpenWindow("frmOPTIMIZE");
  ASSERT_TRUE(production);
  EXPECT_EQ(production->windowTitle(), "OPTIMIZATION");
  production->findChild<QPushButton*>("sscmdMERGE")->click();
  EXPECT_TRUE(OpenWindow("Frm_FILELIST"));
  EXPECT_TRUE(OpenWindow("frmCUTLIST"));
}

// On build 25 an operator below level 5 who leaves the schedule chooser with CANCEL is back at
// the main menu (it left the production screen in front); other builds stay there.
TEST_F(Wired, TheScheduleChoosersCancelOnBuild25GoesBackToTheMainMenu) {
  for (const qint16 build : {Build::Site25, Build::Site0}) {
    SCOPED_TRACE(build);
    t->shell.machineRecord.Mfg_Number = build;
    t->shell.MENU_BUSY = 0;
    menu->show();
    menu->OPTIMIZER_Click();
    QWidget* production = OpenWindow("frmOPTIMIZE");
    ASSERT_TRUE(production);
    production->findChild<QPushButton*>("sscmdSELECT_LIST")->click();
    QWidget* chooser = OpenWindow("Load_Cutlist");
    ASSERT_TRUE(chooser);
    chooser->findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(OpenWindow("Load_Cutlist"));
    EXPECT_EQ(production->isVisible(), build != Build::Site25);
    EXPECT_TRUE(menu->isVisible());
    CloseAll();
  }
}

TEST_F(Wired, MaterialScreenOpensFromTheMachineSetupMenuForTheCurrentAxis) {
  Install_Databases(*t);
  t->machine.CURRENT_AXIS = 1;
  t->machine.AXIS_NAME[1] = "RAIL2";
  Open_Screen(*t, screen::kMachineSetup, menu.get());
  QWidget* setup = OpenWindow("Machine_setup");
  ASSERT_TRUE(setup);
  EXPECT_TRUE(setup->isEnabled());
  setup->findChild<QPushButton*>("SSCommand1")->click();  // MATERIAL PARAMETERS
  QWidget* material = OpenWindow("frmMATERIAL");
  ASSERT_TRUE(material);
  EXPECT_EQ(t->optimizer.MATERIAL_AXIS, 1);
  EXPECT_EQ(material->windowTitle(), "Select Material for RAIL2");
}

// The program's wiring leaves no seam empty: every hook the lower code calls upward is
// filled and every screen that is built opens through the registry, not its placeholder.
TEST_F(Wired, NoSeamIsLeftEmpty) {
  const ServicesState& s = t->services;
  const struct {
    const char* seam;
    bool filled;
  } seams[] = {
      {"showErrorPicture", bool(s.showErrorPicture)},
      {"makeDrawingViewer", bool(s.makeDrawingViewer)},
      {"homeMachine", bool(t->machine.motion.homeMachine)},
      {"pressStart", bool(t->optimizer.pressStart)},
  };
  for (const auto& seam : seams) EXPECT_TRUE(seam.filled) << seam.seam;
  for (const QString& name :
       {screen::kImport,           screen::kDropBins,         screen::kMergeFormat,
        screen::kSerialParameters, screen::kMaterial,         screen::kMachineSetup,
        screen::kProduction,       screen::kBackupParameters, screen::kRestoreParameters,
        screen::kBackupDatabase,   screen::kRestoreDatabase,  screen::kEmergencyDisk,
        screen::kOptions,          screen::kPasskey,          screen::kPattern,
        screen::kSystemSettings,   screen::kWorkbench,        screen::kAxisDiagnostics,
        screen::kAxisInit,         screen::kIoDiagnostics,    screen::kMotionDiagnostics,
        screen::kServoSettings,    screen::kTimers,           screen::kCalibration,
        screen::kManualPosition,   screen::kLabelSetup,       screen::kPullSheet,
        screen::kMainMenu})
    EXPECT_TRUE(t->screens.find(name)) << name.toStdString();
}

// The File items back up and restore behind the menu's passkey; a refused restore does
// not end the run.
TEST_F(Wired, FileItemsAskTheMenuPasskey) {
  const auto item = [this](const QString& caption) -> QAction* {
    for (QAction* a : menu->menuBar()->findChildren<QAction*>())
      if (a->text() == caption) return a;
    return nullptr;
  };
  t->shell.machineRecord.MyKey = "4321";
  t.write("vro2.ini", "LIVE,\r\n");
  t.write("vro2.bak", "SAVED,\r\n");
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321")
      .expect("BACKUP the system parameters", msgbox::No);
  ASSERT_TRUE(item("BACKUP System Parameters"));
  item("BACKUP System Parameters")->trigger();
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "99");
  item("RESTORE System Parameters")->trigger();
  EXPECT_EQ(t.read("vro2.ini"), "LIVE,\r\n");
  EXPECT_FALSE(menu->exitAllowed());
}

TEST_F(Wired, OptionsOpenBehindTheMenuPasskey) {
  t->shell.machineRecord.MyKey = "4321";
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
  menu->mnuOptions_Click();
  QWidget* options = OpenWindow("frmOPTIONS");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->windowTitle(), "VRO OPTIONS");
}

// The main menu is the screen in front while it is shown: the serial network's fall-back
// to demonstration mode reaches it; once it is gone nothing is told.
TEST_F(Wired, TheMainMenuShownIsTheScreenInFront) {
  menu->show();
  t->front().showDemoMode(true);
  EXPECT_EQ(menu->windowTitle(), "DEMO MODE");
  EXPECT_FALSE(menu->MANUAL->isEnabled());
  EXPECT_FALSE(menu->OPTIMIZER->isEnabled());
  menu.reset();
  t->front().showDemoMode(true);  // the null screen
}

// A move that finds the machine not homed homes it as HOME MACHINE does, through the
// program's wiring and no screen; the main menu in front keeps its idle poll off.
TEST(WiredHoming, AMoveHomesTheMachineAndTheMainMenuKeepsItsIdlePollOff) {
  MotionRig rig;
  Station& st = rig.st;
  rig.isa(1);
  Wire_Station(st);
  Main_menu menu(st);
  menu.show();
  menu.Timer1->start();
  st.machine.MACHINE_HOMED = 0;
  st.shell.params.SETTLE_LIMIT = 500;
  rig.t.dialogs->expect("MACHINE NEEDS TO BE HOMED!", msgbox::Ok);
  float target = 30.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_LT(std::abs(Read_ENCODER(st, 0).value_or(0) - 20000), 300) << "counted from home";
  EXPECT_FALSE(menu.Timer1->isActive());
  EXPECT_FALSE(OPTMSG_Loaded(st));
  KioskGuard::instance().setShellWindow(nullptr);
}

// A serial station started in demonstration mode never opened its network. Switched to normal
// mode, by Ctrl+Alt+D or by the options screen's DEMO box, it starts and validates it then,
// and the machine homes. Every read used to fail: "Error reading I/O on DRIVE1." and the
// emergency-stop box for a stop nobody pressed, and nothing moved until the next start.
TEST(WiredSerialNetwork, LeavingDemonstrationModeStartsTheNetwork) {
  for (const bool byOptions : {false, true}) {
    SCOPED_TRACE(byOptions ? "options screen" : "Ctrl+Alt+D");
    MotionRig rig;
    Station& st = rig.st;
    st.shell.DEMO = 1;
    rig.serial(1);
    Check_Options_DB(st);
    Wire_Station(st);
    Main_menu menu(st);
    st.shell.machineRecord.MyKey = "4321";
    ASSERT_FALSE(rig.network().isOpen());

    rig.t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321");
    if (byOptions) {
      menu.mnuOptions_Click();
      auto* options = qobject_cast<frmOPTIONS*>(OpenWindow("frmOPTIONS"));
      ASSERT_TRUE(options);
      options->chkOPTIONS[0]->setChecked(false);
      options->sscmdDONE->click();
    } else {
      rig.t.dialogs->expect("System is now in NORMAL mode!", msgbox::Ok);
      menu.Form_KeyUp(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    }
    EXPECT_EQ(st.shell.DEMO, 0);
    EXPECT_TRUE(rig.network().isOpen());

    rig.sim().setRail(0, 142000, false, 50000);
    st.machine.MACHINE_HOMED = 0;
    Home_Axis(st, 0);
    EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
    EXPECT_EQ(rig.sim().distanceFromHome(0), 0);
    EXPECT_TRUE(rig.t.dialogs->allAnswered());
    EXPECT_EQ(rig.t.dialogs->seen().size(), byOptions ? 1u : 2u)
        << rig.t.dialogs->seenTexts().join('|').toStdString();
    CloseAll();
    KioskGuard::instance().setShellWindow(nullptr);
  }
}
