/*
 * Exercises the machine setup menu at two levels. The first tests ask plain functions which
 * buttons a machine record or an operator level allows; the SetupMenu tests open the real menu on
 * a LabelRig station and click, type or send keys. Each screen the menu could open is registered
 * as a recorder that adds its name to a list, so a test reads the list to see what happened.
 * Message boxes are announced to the dialogs object before the action that raises them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/db/database.h"
#include "records/label_rig.h"
#include "records/machine_setup.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "shell/kelvane.h"

namespace {

// Results are collected in this order, so the expected lists in the tests must name their buttons
// in it too.
const QStringList kAllButtons{"SSCommand1", "SSCommand6",  "SSCommand3", "SSCommand9",
                              "SSCommand2", "SSCommand10", "SSCommand4", "SSCommand5",
                              "SSCommand8", "SSCommand11", "sscmdFab",   "SSCommand12",
                              "SSCommand7"};

QStringList Enabled(const MACHINE_RECORD& rec) {
  QStringList on;
  for (const QString& b : kAllButtons)
    if (Setup_Button_Enabled_At_Load(rec, b)) on << b;
  return on;
}

TEST(MachineSetupMenu, ButtonsABuildOrMachineKindSwitchesOff) {
  MACHINE_RECORD rec;
  // With DUAL set the fabrication button stays on, which is why sscmdFab is still among the four
  // buttons left for the two builds below.
  rec.DUAL = 1;
  EXPECT_EQ(Enabled(rec), kAllButtons);
  for (const qint16 build : {Build::Site6, Build::Site100}) {
    rec.Mfg_Number = build;
    EXPECT_EQ(Enabled(rec), QStringList({"SSCommand1", "SSCommand11", "sscmdFab", "SSCommand7"}));
  }
  // FABRICATION: off on single machines except build 10, on again for a fabricating
  // pusher.
  const struct {
    qint16 dual, build, fabricate, pusher;
    bool on;
  } fab[] = {{0, Build::Site10, 0, 0, true},
             {0, Build::Site0, 1, 1, true},
             {0, Build::Site0, 1, 0, false},
             {0, Build::Site0, 0, 1, false},
             {1, Build::Site0, 0, 0, true}};
  // On a single machine of build Site0 both Fabricate and Pusher are needed; either one alone
  // leaves the button off. Build Site10 and a dual machine need neither.
  for (const auto& c : fab) {
    rec.DUAL = c.dual, rec.Mfg_Number = c.build, rec.Fabricate = c.fabricate, rec.Pusher = c.pusher;
    EXPECT_EQ(Setup_Button_Enabled_At_Load(rec, "sscmdFab"), c.on)
        << c.dual << " " << c.build << " " << c.fabricate << " " << c.pusher;
  }
}

TEST(MachineSetupMenu, TheOperatorsLevelChoosesTheButtons) {
  // The function answers on, off or nothing at all, and this helper counts nothing as off. The
  // checks at the end of the test tell the two apart.
  const auto at = [](const QString& level) {
    QStringList on;
    for (const QString& b : kAllButtons)
      if (Setup_Button_At_Level(level, b).value_or(false)) on << b;
    return on;
  };
  EXPECT_EQ(at("1"), QStringList({"SSCommand9", "SSCommand11"}));
  EXPECT_EQ(at("3"), QStringList({"SSCommand9", "SSCommand2", "SSCommand5", "SSCommand11"}));
  // Levels do not simply add up: 4 gains SSCommand6, SSCommand3 and SSCommand10 but loses
  // SSCommand5, which 3 has.
  EXPECT_EQ(at("4"), QStringList({"SSCommand6", "SSCommand3", "SSCommand9", "SSCommand2",
                                  "SSCommand10", "SSCommand11"}));
  EXPECT_EQ(at("5"), QStringList({"SSCommand1", "SSCommand6", "SSCommand3", "SSCommand9",
                                  "SSCommand2", "SSCommand10", "SSCommand4", "SSCommand5",
                                  "SSCommand8", "SSCommand11", "SSCommand12"}));
  // SSCommand11 is on at each of the levels tried above, so a missing answer here comes from the
  // level text. It is compared as it stands: 5 with a blank in front is no level.
  for (const QString& level : {"", "0", "6", " 5"})
    EXPECT_FALSE(Setup_Button_At_Level(level, "SSCommand11")) << level.toStdString();
  EXPECT_FALSE(Setup_Button_At_Level("5", "SSCommand7"));  // MAIN MENU never changes
}

// A station with operators and the ID tag's layout in OPTIONS.MDB, and every screen the
// menu opens recorded instead of shown.
struct SetupMenu : ::testing::Test {
  LabelRig t;
  Station& st = *t;
  // Becomes null by itself when the menu is deleted, so tests can check that it is gone and
  // TearDown can delete it without freeing it twice.
  QPointer<Machine_setup> menu;
  QStringList opened;

  void SetUp() override {
    Default_Kelvane(st);
    st.shell.machineRecord.DUAL = 1;
    st.shell.machineRecord.MyKey = "517";
    st.shell.params.USER_PASSKEY = 42;
    Database db;
    ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
    ASSERT_TRUE(db.createTable("CUTTER", {{"CUTTERID", ColumnType::Long}, {"Password"}}));
    // Operator 13 exists with a NULL password, which lets a test compare that case with a number
    // that is not in the table.
    ASSERT_TRUE(db.exec("INSERT INTO CUTTER VALUES (12, 'PW12'), (13, NULL)"));
    QList<ColumnDef> eltron{{"name"}, {"TYPE"}};
    for (int i = 1; i <= 8; ++i) eltron.append({QString("p%1").arg(i)});
    eltron.append({"Data"});
    ASSERT_TRUE(db.createTable("Eltron2642_DATA", eltron));
    ASSERT_TRUE(db.createTable(
        "labelparams",
        {{"Name"}, {"formlength"}, {"formwidth"}, {"SPEED"}, {"density"}, {"Direction"}}));
    ASSERT_TRUE(db.exec("INSERT INTO labelparams VALUES ('CART', '400', '800', '2', '7', 'T')"));
    // Both rows share the name CART with the form's row in labelparams. The text row needs seven
    // parameters and leaves p8 NULL; the bar code row fills all eight.
    ASSERT_TRUE(
        db.exec("INSERT INTO Eltron2642_DATA VALUES "
                "('CART','TEXT','25','10','0','3','1','1','N',NULL,'D'),"
                "('CART','BARCODE','350','10','0','1','2','4','50','N','BC')"));
    // The lambda copies the name because the loop variable is gone by the time a button is
    // clicked.
    for (const QString& name :
         {screen::kMaterial, screen::kAxisInit, screen::kIoDiagnostics, screen::kSystemSettings,
          screen::kCalibration, screen::kAxisDiagnostics, screen::kServoSettings, screen::kDropBins,
          screen::kTimers, screen::kPasskey, screen::kFabrication, screen::kReports,
          screen::kWorkbench})
      st.screens.add(name, [this, name](Station&, QWidget*) { opened << name; });
  }
  // The menu refers to the station, so it is deleted here, before the fixture's members are
  // destroyed.
  void TearDown() override { delete menu.data(); }

  Machine_setup& show() {
    menu = Show_Machine_Setup(st);
    return *menu;
  }
  void click(const QString& button) { menu->button(button)->click(); }
};

TEST_F(SetupMenu, EachButtonOpensItsScreenAndSomeDisableTheMenuMeanwhile) {
  Machine_setup& m = show();
  EXPECT_TRUE(m.isEnabled());
  EXPECT_EQ(m.windowTitle(), "Machine Setup");
  const struct {
    const char* button;
    QString screen;
    bool disables;
  } cases[] = {
      {"SSCommand6", screen::kAxisInit, false},
      {"SSCommand3", screen::kIoDiagnostics, false},
      {"SSCommand9", screen::kSystemSettings, false},
      {"SSCommand2", screen::kCalibration, true},
      {"SSCommand10", screen::kAxisDiagnostics, true},
      {"SSCommand4", screen::kServoSettings, false},
      {"SSCommand8", screen::kTimers, false},
      {"SSCommand11", screen::kPasskey, true},  // not build 25
      {"sscmdFab", screen::kFabrication, false},
      {"SSCommand12", screen::kReports, false},
  };
  for (const auto& c : cases) {
    opened.clear();
    // A disabled menu disables its buttons too, and click does nothing on a disabled button.
    // Without this line, the cases after SSCommand2 would open no screen.
    m.setEnabled(true);
    click(c.button);
    EXPECT_EQ(opened, QStringList{c.screen}) << c.button;
    EXPECT_EQ(m.isEnabled(), !c.disables) << c.button;
  }
  m.setEnabled(true);
  st.machine.CURRENT_AXIS = 1;
  click("SSCommand1");
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 1);
  st.shell.CURRENT_SCREEN = 0;
  click("SSCommand5");
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 6);
  // The list still begins with the reports screen from the last pass of the loop, so only its last
  // two entries are compared.
  EXPECT_EQ(opened.mid(opened.size() - 2), QStringList({screen::kMaterial, screen::kDropBins}));

  // Opening the menu again brings the loaded one back, enabled.
  m.setEnabled(false);
  EXPECT_EQ(Show_Machine_Setup(st), &m);
  EXPECT_TRUE(m.isEnabled());
  click("SSCommand7");                                                  // MAIN MENU unloads it
  // No event loop runs in the test, so the pending deletion has to be delivered by hand. The
  // reference m is dead after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(menu);
}

TEST_F(SetupMenu, ThePasskeyBoxesOpenTheirScreensOnlyForAPasskey) {
  Machine_setup& m = show();
  m.txtPKEY1->setText("0");  // what the buttons write: inert
  m.txtPKEY2->setText("0");
  EXPECT_TRUE(opened.isEmpty());

  // Setting the text runs the passkey check at once, so the expected box has to be announced
  // first. A refused entry stays in its box.
  t.dialogs->expect("MOVE PARAMETERS is Locked!", msgbox::Ok);
  m.txtPKEY1->setText("99");
  EXPECT_EQ(m.txtPKEY1->text(), "99");
  t.dialogs->expect("Calibrate Machine is Locked!", msgbox::Ok);
  // Starting with the right digits is not enough: 5170 is refused although MyKey is 517.
  m.txtPKEY2->setText("5170");
  EXPECT_EQ(t.dialogs->seen().back().title, "PASSKEY FAILED");

  // MyKey opens the first screen and USER_PASSKEY the second, where 42.0 matches 42 because the
  // values are compared as numbers. Each box then returns to 0, which opens nothing and raises no
  // message.
  m.txtPKEY1->setText("517");
  m.txtPKEY2->setText("42.0");
  EXPECT_EQ(opened, QStringList({screen::kServoSettings, screen::kCalibration}));
  EXPECT_EQ(m.txtPKEY1->text(), "0");
  EXPECT_EQ(m.txtPKEY2->text(), "0");
}

TEST_F(SetupMenu, TheWorkbenchNeedsTheStationsAccessCode) {
  Machine_setup& m = show();
  // A station that sets an empty code keeps the workbench shut.
  st.settings.setValue("security/workbench_code", "");
  t.dialogs->expect("PLEASE ENTER PASSWORD", msgbox::Ok, "brightwolf");
  t.dialogs->expect("CUEPLAN IS UNAVAILABLE!", msgbox::Cancel);
  m.Form_KeyUp(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);

  st.settings.setValue("security/workbench_code", "OpenSesame");
  // Cancelling the password box ends in the same refusal as a wrong entry, and the menu stays
  // enabled.
  t.dialogs->expect("PLEASE ENTER PASSWORD", msgbox::Cancel, "");
  t.dialogs->expect("CUEPLAN IS UNAVAILABLE!", msgbox::Ok);
  m.Form_KeyUp(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(t.dialogs->seen().back().title, "PASSWORD FAILED");
  m.Form_KeyUp(Qt::Key_S, Qt::ControlModifier);  // other keys do nothing
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(m.isEnabled());

  // Case does not matter in the entry. Once accepted, the workbench opens and the menu is both
  // disabled and hidden.
  t.dialogs->expect("PLEASE ENTER PASSWORD", msgbox::Ok, "opensesame");
  m.Form_KeyUp(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  // The code is asked for masked: onlookers do not read it off the screen.
  for (const DialogRequest& r : t.dialogs->seen())
    if (r.text == "PLEASE ENTER PASSWORD") EXPECT_TRUE(r.secret);
  EXPECT_EQ(opened, QStringList{screen::kWorkbench});
  EXPECT_FALSE(m.isEnabled());
  EXPECT_TRUE(m.isHidden());
}

TEST_F(SetupMenu, Build25FollowsTheOperatorsLevelAndPrintsTheIdTag) {
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  // No level: nothing changes, and without an operator SECURITY is the passkey screen.
  Machine_setup& m = show();
  EXPECT_TRUE(m.button("SSCommand8")->isEnabled());
  EXPECT_EQ(m.button("SSCommand11")->text(), "SECURITY");
  click("SSCommand11");
  EXPECT_EQ(opened, QStringList{screen::kPasskey});
  // Show_Machine_Setup brings back a loaded menu instead of building one, so the first is deleted
  // to let the next start afresh with the operator's level.
  delete menu.data();

  st.shell.OPERATOR_LEVEL = "3";
  st.records.CUTTER_ID = "12";
  st.records.CUTTER_NAME = "SMITHSONIAN-WELLINGTON";
  st.records.CUTTER_NAME2 = "JO";
  Machine_setup& m3 = show();
  EXPECT_FALSE(m3.button("SSCommand8")->isEnabled());
  EXPECT_TRUE(m3.button("SSCommand5")->isEnabled());
  EXPECT_EQ(m3.button("SSCommand11")->text(), "PRINT ID TAG");
  click("SSCommand11");
  EXPECT_EQ(opened, QStringList{screen::kPasskey});  // nothing more opened
  EXPECT_TRUE(m3.isEnabled());
  ASSERT_EQ(t.count(), 1);
  EXPECT_EQ(t.title(0), "ID");
  // The name is cut to 18 characters, which the closing quote after WELLIN proves. The other field
  // joins the operator's number and password from CUTTER with a caret.
  EXPECT_TRUE(t.text(0).contains("\"SMITHSONIAN-WELLIN\"")) << t.text(0).toStdString();
  EXPECT_TRUE(t.text(0).contains("\"12^PW12\"")) << t.text(0).toStdString();
}

TEST_F(SetupMenu, AnOperatorsPasswordIsFoundByNumberOnly) {
  const struct {
    const char* id;
    const char* password;
  } cases[] = {{"12", "PW12"}, {" 12 ", "PW12"}, {"12.0", "PW12"},  {"13", ""},
               {"99", ""},     {"", ""},         {"12 OR 1=1", ""}, {"0 OR CUTTERID=12", ""}};
  // The id is read as a number, so 12 with blanks around it and 12.0 both find operator 12. Text
  // that is not a number, an unknown number and a NULL password all give an empty result.
  for (const auto& c : cases) EXPECT_EQ(GET_Password(st, c.id), c.password) << c.id;
}

}  // namespace

TEST_F(SetupMenu, TheWorkbenchCodeDefaultsToTheBuiltInOne) {
  // Unset: the built-in code.
  EXPECT_TRUE(Workbench_Code_Accepted(st, "BrightWolf"));
  EXPECT_FALSE(Workbench_Code_Accepted(st, "OpenSesame"));
  // The station's own code replaces it.
  st.settings.setValue("security/workbench_code", "OpenSesame");
  // The station's own code is compared without regard to case, just like the built-in one.
  EXPECT_TRUE(Workbench_Code_Accepted(st, "opensesame"));
  EXPECT_FALSE(Workbench_Code_Accepted(st, "BRIGHTWOLF"));
  // An empty one keeps the workbench shut.
  st.settings.setValue("security/workbench_code", "");
  EXPECT_FALSE(Workbench_Code_Accepted(st, ""));
  EXPECT_FALSE(Workbench_Code_Accepted(st, "brightwolf"));
}
