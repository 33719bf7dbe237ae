#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <set>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/epl2_checker.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/merge_files.h"
#include "machine/hardware.h"
#include "machine/io_map.h"
#include "machine/isa_board.h"
#include "machine/serial_network.h"
#include "optimizer/material.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "platform/printer/raw_print.h"
#include "platform/servonet/simulated_network.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/production_screen.h"
#include "run/run_engine.h"
#include "services/basic.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

struct DemoRoad : DemoStationTest {};

// The demo station: its order files import, its material master knows their parts, GO lists
// them, SELECT PART hands one to rail 1 and the production screen shows the plan the rail was
// given.
TEST_F(DemoRoad, AnOrderFileBecomesAPlanOnTheRail) {
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(*t, instance, {}), StartupEnd::Continue);
  Wire_Station(*t);
  Station& st = *t;
  // The machine as the main menu starts it: the production screen's status tick reads the
  // e-stop from it.
  Start_Hardware(st);
  NMC_INIT_COMM_PORT(st);
  const MergeOutcome merged =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt});
  ASSERT_FALSE(merged.listName.isEmpty());
  // The demo's material master holds every part its orders name.
  std::set<QString> parts;
  for (const CUTLIST_RECORD& row : readCutlistRows(st, merged.listName)) parts.insert(row.NAME);
  ASSERT_FALSE(parts.empty());
  for (const QString& part : parts) {
    LOAD_PART_MATERIAL(st, part);
    EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], part) << part.toStdString();
  }
  ASSERT_TRUE(NGO(st, merged.listName));
  QWidget* selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  selection->findChild<QCheckBox*>("UseDrops")->setChecked(false);
  selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();

  auto* production = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(production);
  production->refresh();
  const RailWork& w = st.run.rail[0];
  ASSERT_FALSE(w.Text9.isEmpty());
  EXPECT_EQ(production->findChild<QLineEdit*>("Text9")->text(), w.Text9.text());
  EXPECT_GT(w.LST_OPT.count(), 0);
  EXPECT_EQ(production->findChild<QListWidget*>("LST_OPT")->count(), w.LST_OPT.count());
  st.machine.AXIS_HALT[0] = 0;
  OStatus_Timer(st);  // the screen's status tick, which comes each second, finds no fault
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

}  // namespace

// The whole road on the demo station, through the program's own screens, as an operator takes
// it: the program starts and homes, OPTIMIZER, MERGE CUTLIST, the orders folder, Select All,
// GO on the new list, SELECT PART, then ON LINE runs the plan on the simulated machine. Every
// piece is booked in the list, recorded and tagged.
TEST_F(DemoRoad, FromTheMainMenuToTagsAndRecords) {
  Station& st = *t;
  t.write("MOTION.LOG", "");  // the motion log, shown when the run does not end
  Wire_Station(st);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(st, instance), StartupEnd::Continue);
  auto* labels = new CapturingPrintSink;
  st.records.labelSink.reset(labels);
  auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(st));
  ASSERT_TRUE(menu);
  menu->Timer2_Timer();  // the start-up script and the homing
  menu->Timer1_Timer();
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);

  click(menu, "OPTIMIZER");
  QWidget* production = OpenWindow("frmOPTIMIZE");
  ASSERT_TRUE(production);
  click(production, "sscmdMERGE");

  // The import opens in the station folder: into orders, and every order file.
  QWidget* import = OpenWindow("Frm_FILELIST");
  ASSERT_NO_FATAL_FAILURE(OpenOrdersFolder(import));
  EXPECT_EQ(child<QListWidget>(import, "File1")->count(), 2);
  click(import, "cmdSelectAll");

  // The cut-list screen shows the new list; GO lists its parts.
  auto* cutlist = qobject_cast<frmCUTLIST*>(OpenWindow("frmCUTLIST"));
  ASSERT_TRUE(cutlist);
  const QString list = cutlist->caption();
  ASSERT_FALSE(list.isEmpty());
  click(cutlist, "NGO");
  QWidget* selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  click(selection, "sscmdSELECT_PART");

  // The plan on rail 1 of the production screen; ON LINE runs it.
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  const QString part = st.shell.params.CUR_PART_NAME[0];
  const RailWork& w = st.run.rail[0];
  ASSERT_GT(w.LST_OPT.count(), 0);
  const int patterns = int(Val(w.Text12));
  ASSERT_GT(patterns, 0);
  click(screen->rail(0).panel, "sscmdDriveReady");
  const bool done = RunRailToEmptyMachine(screen, t.clock, st, 2000);
  ASSERT_TRUE(done) << w.txtSTATUS.toStdString() << t.read("MOTION.LOG").toStdString();
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();

  // Every piece of the part in its finish is booked, recorded and tagged.
  const QString finish = st.cutlists.CUR_FINISH;
  const QStringList booked = Query_Texts(
      t.path("cutlist.mdb"),
      QString("SELECT sum(QTY), sum(QTY_CUT) FROM \"%1\" WHERE NAME = '%2' AND FINISH = '%3'")
          .arg(list, part, finish));
  ASSERT_EQ(booked.size(), 1);
  const int pieces = booked[0].section(' ', 0, 0).toInt();
  EXPECT_GT(pieces, 0);
  EXPECT_EQ(booked[0], QString("%1 %1").arg(pieces));
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"),
                        QString("SELECT count(*) FROM OPTIMIZATION WHERE PATTERN > 0")),
            QStringList{QString::number(patterns)});
  int tags = 0;
  for (const RawPrintJob& job : labels->jobs) tags += job.bytes.contains(part.toLatin1());
  EXPECT_GE(tags, pieces) << "a tag for every piece";
  for (const RawPrintJob& job : labels->jobs)
    EXPECT_EQ(Epl2Faults(job.bytes), QStringList()) << job.bytes.toStdString();

  // Back to the main menu, where HOME MACHINE brings the carriage home from where the run left
  // it: the homing move runs on the demo's axis settings.
  auto* network = dynamic_cast<SimulatedNetwork*>(st.machine.network.get());
  ASSERT_TRUE(network);
  ASSERT_GT(network->machine().distanceFromHome(0), 10000);
  click(OpenWindow("LIST_SELECT"), "sscmdCANCEL");
  click(screen, "Return_to_main");
  click(menu, "home");
  EXPECT_EQ(network->machine().distanceFromHome(0), 0);
  EXPECT_EQ(Read_ENCODER(st, 0), 0);
}
