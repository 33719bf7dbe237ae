#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "machine/isa_board.h"
#include "platform/ports/sim_machine.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"

namespace {

// The demo station set up for the ISA motion boards (controller type 0, board 0 at the
// default port base), its one axis counting either way from its home stop.
struct IsaRoad : DemoStationTest, ::testing::WithParamInterface<bool /* forward */> {
  void SetUp() override {
    DemoStationTest::SetUp();
    QByteArray params = t.read("ini/vro2.ini");
    params.replace(" 4 , 0 , 3 , 0 ,0,50", " 4 , 0 , 0 , 0 ,0,50");
    if (!GetParam()) params.replace(" 0 , 0 , 1 , 0 , 0 , 2000", " 0 , 0 , 0 , 0 , 0 , 2000");
    t.write("ini/vro2.ini", params);
    // On the boards a FORWARD axis counts up away from a home stop at the low end. The
    // carriage stands 50 in. out when the program starts.
    QByteArray sim = t.read("machine.sim");
    if (GetParam()) sim.replace("home high", "home low");
    sim.replace("start 0", "start 50000");
    t.write("machine.sim", sim);
    t.write("MOTION.LOG", "");
    // The boards' scripts read no inputs: every WAIT runs out and its picture is passed over.
    for (const char* picture : {"SAWUP.txt", "SAW.txt", "CLAMP.txt"})
      t.dialogs->always(picture, msgbox::Ignore);
  }
};

// Start-up and homing, the import, GO and SELECT PART, then ON LINE runs the plan on the
// boards: every piece is booked, and HOME MACHINE brings the carriage back to count 0.
TEST_P(IsaRoad, TheStationStartsHomesAndCutsItsPlan) {
  Station& st = *t;
  Wire_Station(st);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(st, instance), StartupEnd::Continue);
  ASSERT_EQ(st.shell.CONTROLLER_TYPE, 0);
  st.records.labelSink.reset(new CapturingPrintSink);
  auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(st));
  ASSERT_TRUE(menu);
  ASSERT_TRUE(st.machine.simulation);
  SimMachine& machine = *st.machine.simulation;
  menu->Timer2_Timer();  // the start-up script and the homing
  menu->Timer1_Timer();
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_EQ(machine.distanceFromHome(0), 0);
  EXPECT_EQ(Read_ENCODER(st, 0), 0);

  QString list;
  ASSERT_NO_FATAL_FAILURE(ImportEveryOrderAndGo(menu, list));
  click(OpenWindow("LIST_SELECT"), "sscmdSELECT_PART");
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  const QString part = st.shell.params.CUR_PART_NAME[0];
  const RailWork& w = st.run.rail[0];
  ASSERT_GT(w.LST_OPT.count(), 0);
  click(screen->rail(0).panel, "sscmdDriveReady");
  const bool done = RunRailToEmptyMachine(screen, t.clock, st, 2000);
  ASSERT_TRUE(done) << w.txtSTATUS.toStdString() << t.read("MOTION.LOG").toStdString();
  const QStringList booked = Query_Texts(
      t.path("cutlist.mdb"),
      QString("SELECT sum(QTY), sum(QTY_CUT) FROM \"%1\" WHERE NAME = '%2' AND FINISH = '%3'")
          .arg(list, part, st.cutlists.CUR_FINISH));
  ASSERT_EQ(booked.size(), 1);
  const int pieces = booked[0].section(' ', 0, 0).toInt();
  EXPECT_GT(pieces, 0);
  EXPECT_EQ(booked[0], QString("%1 %1").arg(pieces));

  ASSERT_GT(machine.distanceFromHome(0), 10000);
  click(OpenWindow("LIST_SELECT"), "sscmdCANCEL");
  click(screen, "Return_to_main");
  click(menu, "home");
  EXPECT_EQ(machine.distanceFromHome(0), 0);
  EXPECT_EQ(Read_ENCODER(st, 0), 0);
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Axis, IsaRoad, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Forward" : "Reverse"; });

}  // namespace
