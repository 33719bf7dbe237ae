#include <gtest/gtest.h>

#include <QPushButton>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/merge_files.h"
#include "platform/db/database.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "services/basic.h"

namespace {

// The demo station made over into a muntin notcher as a plant sets one up: the machine record
// says notcher (Fabricate 1) without pusher, the rail starts at 0, the import reads notch order
// files (format 7), and the orders folder holds one file of windows with muntin grids.
struct NotcherRoad : DemoStationTest {
  void SetUp() override {
    DemoStationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(SetMachineRecordWords(t, {{4, 0} /* DUAL */,
                                                      {10, 1} /* Max_Axis */,
                                                      {12, 0} /* Pusher */,
                                                      {14, 1} /* Fabricate: notcher */,
                                                      {16, 1} /* AUTOMATIC */}));
    QByteArray axes = t.read("ini/vro2.ini");
    axes.replace(", 1000 , 10 , 150 ,", ", 1000 , 0 , 140 ,");
    t.write("ini/vro2.ini", axes);
    t.write("MOTION.LOG", "");
    // The plant's own geometry: the rail is calibrated at its 1000 counts an inch throughout.
    t.write("ini/NOTCHER.ini", "2.375,4.735,9.532,0.354,1000,1000,0.72,\r\n");
    t.write("ini/merge.ini", "7~*.csv~2~3~4~5~1~0~0~6~,~8~2~8~6~0~0~6~5~0~0~\r\n");
    t.write("notch/GRIDS.csv",
            "# windows\r\n"
            "W,2,,,30,40,,,,MULLION-50,2XX1C,,,,,,ORD012345678901234\r\n"
            "W,1,,,36,48,,,,MULLION-50,1XX2C,,,,,,ORD112345678901234\r\n");
  }
};

// Import, GO, SELECT PART and START on the notcher, part after part until the list is
// complete: every bar of the list is notched, cut and booked in the notcher's own list
// database, and the counters count each piece once.
TEST_F(NotcherRoad, TheGridsAreNotchedCutAndBookedToTheListEnd) {
  Station& st = *t;
  Wire_Station(st);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(st, instance), StartupEnd::Continue);
  ASSERT_EQ(st.shell.machineRecord.Fabricate, 1);
  auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(st));
  ASSERT_TRUE(menu);
  menu->Timer2_Timer();
  menu->Timer1_Timer();
  t.dialogs->always("LIST COMPLETED", msgbox::Ok);

  const MergeOutcome merged =
      MERGE_FILES(st, {t.path("notch"), {"GRIDS.csv"}, {0}, QStringLiteral("0")});
  ASSERT_FALSE(merged.listName.isEmpty());
  const QString list = merged.listName;
  const QStringList rows = Query_Texts(
      t.path("notlist.mdb"), QString("SELECT NAME, LENGTH, QTY, REMARKS FROM \"%1\"").arg(list));
  ASSERT_FALSE(rows.isEmpty());
  int pieces = 0;
  for (const QString& row :
       Query_Texts(t.path("notlist.mdb"), QString("SELECT sum(QTY) FROM \"%1\"").arg(list)))
    pieces += row.toInt();
  ASSERT_GT(pieces, 0) << rows.join('|').toStdString();

  ASSERT_TRUE(NGO(st, list));
  for (int part = 0; part < 10 && OpenWindow("LIST_SELECT"); ++part) {
    OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdSELECT_PART")->click();
    auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
    ASSERT_TRUE(screen);
    ASSERT_GT(st.run.rail[0].LST_OPT.count(), 0) << rows.join('|').toStdString();
    screen->findChild<QPushButton*>("sscmdStartEngine")->click();
  }
  EXPECT_TRUE(t.dialogs->seenTexts().contains("LIST COMPLETED"))
      << t.dialogs->seenTexts().join('|').toStdString();
  EXPECT_EQ(Query_Texts(
                t.path("notlist.mdb"),
                QString("SELECT NAME, LENGTH, QTY_CUT FROM \"%1\" WHERE QTY_CUT <> QTY").arg(list)),
            QStringList{})
      << rows.join('|').toStdString();
  EXPECT_EQ(Query_Texts(t.path("VRORPT.MDB"), "SELECT PIECES FROM CURRENT"),
            QStringList{QString::number(pieces)});
  // One notch for every distance of every piece.
  int notches = 0;
  for (const QString& row : rows)
    notches += row.section(' ', 2, 2).toInt() * (row.section(' ', 3).count('\\') - 1);
  EXPECT_EQ(QString::fromLatin1(t.read("MOTION.LOG")).count("->notch.scr"), notches);
}

}  // namespace
