#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/road_steps.h"
#include "common/demo_station.h"
#include "common/epl2_checker.h"
#include "optimizer/frm_material.h"
#include "optimizer/material_grid.h"
#include "records/records_fixture.h"
#include "run/production_screen.h"
#include "shell/frm_options.h"
#include "shell/frm_settings.h"
#include "shell/parameter_files.h"

namespace {

// A line set up from nothing, as its engineer does it: an empty station folder with the
// line's own passkey and a label folder in cutline.ini, the machine record made a pusher, the
// settings, profiles, options and import format through the screens, the plant's own order
// file imported and cut, its tags in the label folder and its counters on the report screen.
struct NewLine : ::testing::Test {
  TestStation t;
  Main_menu* menu = nullptr;

  // The windows left open go with the station, so that no later test finds them (or the
  // kiosk guard's shell window) working on a station that is gone.
  void TearDown() override { CloseWindows(); }

  // Starts the program: the first start of the empty folder, or (again) the next one.
  void start(bool again = true) {
    if (again)
      restart(t);
    else
      t.dialogs->expect("Unable to LOAD INITIIALIZE DATA", msgbox::Ok);
    // The scripts' input waits run out on the boards; their pictures are passed over.
    for (const char* picture : {"SAWUP.txt", "SAW.txt", "CLAMP.txt"})
      t.dialogs->always(picture, msgbox::Ignore);
    menu = StartTheProgram(t);
    ASSERT_TRUE(menu);
  }

  void passkey() { t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "2468"); }

  void copyDemoScripts(const QString& except = {}) {
    const QDir demo(QDir(fixturePath("")).filePath("../../demo/CUEPLAN"));
    for (const QString& name : demo.entryList(QDir::Files))
      if (name != except) {
        QFile in(demo.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        t.write("CUEPLAN/" + name, in.readAll());
      }
  }
};

TEST_F(NewLine, FromAnEmptyFolderToTagsAndCounters) {
  t.write("cutline.ini", "[security]\nmaster_passkey=2468\n[printer]\nfolder=labels\n");
  ASSERT_NO_FATAL_FAILURE(start(false));
  EXPECT_EQ(t->shell.machineRecord.MyKey, "2468");
  EXPECT_FALSE(menu->MACHINE_SETUP->isVisible()) << "a new station is in high security";
  CloseWindows();

  // What no screen sets, written while the program is not running: a pusher, and the
  // machine's scripts without the stop's move.
  ASSERT_NO_FATAL_FAILURE(SetMachineRecordWords(t, {{12, 1} /* Pusher */}));
  ASSERT_NO_FATAL_FAILURE(copyDemoScripts("move0.scr"));
  ASSERT_NO_FATAL_FAILURE(start());
  Station* st = t.station.get();

  passkey();
  menu->MACHINE_SETUP_Click();
  QWidget* setup = OpenWindow("Machine_setup");
  ASSERT_TRUE(setup);

  // SECURITY: the operator passkey, the master's number, opens every calibration.
  click(setup, "SSCommand11");
  t.dialogs->expect("PLEASE ENTER THE CURRENT PASSKEY.", msgbox::Ok);
  passkey();
  t.dialogs->expect("ENTER NEW PASSKEY", msgbox::Ok);
  passkey();
  t.dialogs->expect("PLEASE ENTER THE NEW PASSKEY FOR VERIFICATION.", msgbox::Ok);
  passkey();
  t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
  click(OpenWindow("frmPASSKEY"), "SSCommand1");
  t.dialogs->expect("PASSKEY HAS BEEN CHANGED", msgbox::Ok);
  click(OpenWindow("frmPASSKEY"), "SSCommand2");
  EXPECT_EQ(st->shell.params.USER_PASSKEY, 2468);

  // SYSTEM SETINGS: 1000 counts an inch and the stop's range, 10 to 150 in.
  click(setup, "SSCommand9");
  auto* settingsScreen = qobject_cast<settings*>(OpenWindow("settings"));
  ASSERT_TRUE(settingsScreen);
  for (QPushButton* calibration :
       {settingsScreen->SSCommand5, settingsScreen->SSCommand7, settingsScreen->SSCommand11}) {
    t.dialogs->expect("ENTER NEW CALIBRATION VALUE.", msgbox::Ok);
    t.dialogs->expect("", msgbox::Ok, "1000");
    click(calibration);
  }
  t.dialogs->expect("", msgbox::Ok, "10");
  click(settingsScreen->SSCommand3);
  t.dialogs->expect("Enter the new MAXIMUM Position.", msgbox::Ok, "150");
  QTest::keyClick(settingsScreen, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
  click(settingsScreen->SSCommand1);
  EXPECT_FLOAT_EQ(st->shell.params.STEPINCH[0], 1000);
  EXPECT_FLOAT_EQ(st->shell.params.MINDIM[0], 10);
  EXPECT_FLOAT_EQ(st->shell.params.MAXDIM[0], 150);

  // MATERIAL PARAMETERS: two profiles of the line.
  click(setup, "SSCommand1");
  auto* material = qobject_cast<frmMATERIAL*>(OpenWindow("frmMATERIAL"));
  ASSERT_TRUE(material);
  const auto column = [&](const QString& field) {
    const auto& columns = material->model()->columns();
    for (int c = 0; c < columns.size(); ++c)
      if (columns[c].field == field) return c;
    return -1;
  };
  for (const char* part : {"FRM-3000", "SSH-410"}) {
    click(material, "ADD");
    const int row = material->currentRow();
    for (const auto& [field, value] : {std::pair{"PART_NAME", part},
                                       {"STOCK_SIZE", "144"},
                                       {"SAW_kerf", "0.125"},
                                       {"TRIM", "0.5"}})
      EXPECT_TRUE(material->model()->setData(material->model()->index(row, column(field)), value));
  }
  click(material, "SELECT");
  click(setup, "SSCommand7");  // MAIN MENU

  // OPTIONS: optimized plans, records and tags.
  passkey();
  menu->mnuOptions_Click();
  auto* options = qobject_cast<frmOPTIONS*>(OpenWindow("frmOPTIONS"));
  ASSERT_TRUE(options);
  for (const char* box : {"chkOPTIONS(2)", "chkOPTIONS(3)", "chkOPTIONS(5)"}) {
    auto* check = options->findChild<QCheckBox*>(box);
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isChecked()) << box << " is off on a new station";
    check->click();
  }
  click(options->DONT_OPTIMIZE);
  click(options->sscmdDONE);

  // Set Merge Format: the plant's order file, order, part, colour, quantity, length, bin and
  // note, comma-separated.
  passkey();
  menu->mnuMergeFormat_Click();
  QWidget* format = OpenWindow("Frm_Merge_Format");
  ASSERT_TRUE(format);
  const auto combo = [&](const QString& name) { return format->findChild<QComboBox*>(name); };
  combo("Combo2")->setCurrentText("Delimited Fields");
  combo("Combo1")->setCurrentText(",");
  const char* fields[9] = {"2", "3", "5", "4", "1", "0", "6", "7", "0"};
  for (int c = 0; c < 9; ++c) combo(QString("Combo6(%1)").arg(c))->setCurrentText(fields[c]);
  combo("Combo5")->setCurrentText("*.csv");
  click(format, "NGO");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The move parameters and the settle limit of positioned moves, as the engineer writes them.
  Parameters* p = &st->shell.params;
  p->HOME_VELOCITY[0] = 20000;
  p->MOVE_VELOCITY[0] = 50;
  p->MOVE_ACCEL[0] = 100;
  p->SETTLE_LIMIT = 2000;
  ASSERT_TRUE(Update_defaults(*st));
  CloseWindows();
  ASSERT_NO_FATAL_FAILURE(start());
  st = t.station.get();

  t.write("orders/plant-0001.csv",
          "7701,FRM-3000,WHITE,4,50 1/4,A1,HEAD\r\n"
          "7701,SSH-410,WHITE,8,33 3/8,A2,SASH\r\n"
          "7702,FRM-3000,WHITE,2,71 5/8,B1,SILL\r\n");
  QString list;
  ASSERT_NO_FATAL_FAILURE(ImportEveryOrderAndGo(menu, list));
  QWidget* selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  // No racks yet: the profile's mill length.
  child<QCheckBox>(selection, "UseDrops")->setChecked(false);
  click(selection, "sscmdSELECT_PART");
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  const QString part = st->shell.params.CUR_PART_NAME[0];
  const RailWork& w = st->run.rail[0];
  ASSERT_GT(w.LST_OPT.count(), 0);
  const QString booked =
      QString("SELECT sum(QTY_CUT) FROM \"%1\" WHERE NAME = '%2'").arg(list, part);

  // Without the stop's move script the rail does not go on line.
  t.dialogs->expect("NO SCRIPT move0.scr", msgbox::Ok);
  click(screen->rail(0).panel, "sscmdDriveReady");
  EXPECT_EQ(st->run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(Query_Texts(t.path("cutlist.mdb"), booked), QStringList{"0"});

  ASSERT_NO_FATAL_FAILURE(copyDemoScripts());
  click(screen->rail(0).panel, "sscmdDriveReady");
  ASSERT_TRUE(RunRailToEmptyMachine(screen, t.clock, *st, 3000)) << w.txtSTATUS.toStdString();
  const QStringList pieces =
      Query_Texts(t.path("cutlist.mdb"),
                  QString("SELECT sum(QTY) FROM \"%1\" WHERE NAME = '%2'").arg(list, part));
  EXPECT_EQ(Query_Texts(t.path("cutlist.mdb"), booked), pieces);

  // A tag for every piece in the label folder.
  const QStringList tags = QDir(t.path("labels")).entryList({"*.prn"}, QDir::Files);
  EXPECT_EQ(QString::number(tags.size()), pieces.value(0));
  for (const QString& tag : tags) {
    const QByteArray job = t.read("labels/" + tag);
    EXPECT_TRUE(job.contains(part.toLatin1()));
    EXPECT_EQ(Epl2Faults(job), QStringList());
  }

  // REPORTS: the counters of the run.
  click(OpenWindow("LIST_SELECT"), "sscmdCANCEL");
  click(screen, "Return_to_main");
  t.dialogs->expect("PLEASE ENTER PASSKEY", msgbox::Ok);
  passkey();
  menu->REPORTS_Click();
  QWidget* report = OpenWindow("frmVRORPT");
  ASSERT_TRUE(report);
  EXPECT_EQ(child<QLineEdit>(report, "txtPIECES_0")->text(), pieces.value(0));
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();
}

}  // namespace
