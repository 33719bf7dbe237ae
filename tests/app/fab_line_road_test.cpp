#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

#include "app/road_steps.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/merge_files.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "services/dialogs.h"

namespace {

// The demo station made over into a fabrication-sequence line as a plant sets one up: build
// code 12, Fabricate 5 without pusher, and "*.saw" order files whose remarks carry each
// piece's hole distances ("A\5\20\": holes 5 and 20 in. from the piece's leading end).
struct FabLineRoad : DemoStationTest {
  void SetUp() override {
    DemoStationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(SetMachineRecordWords(t, {{4, 0} /* DUAL */,
                                                      {12, 0} /* Pusher */,
                                                      {14, 5} /* Fabricate */,
                                                      {16, 1} /* AUTOMATIC */,
                                                      {38, 12} /* build code */}));
    t.write("ini/merge.ini", "1~*.saw~1~2~3~4~5~6~7~8~,~0~0~0~0~0~0~0~0~9~0\r\n");
    t.write("orders/F1.saw",
            "*PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS,BATCH\r\n"
            "SASH-100,WHITE,35 1/2,2,1001-1,1,B1,A\\5\\20\\,1\r\n"
            "SASH-100,WHITE,40,1,1001-2,1,B2,,1\r\n"
            "SASH-100,WHITE,20,1,1001-3,1,B3,NO HOLES,1\r\n"
            "FRAME-200,WHITE,50,3,1001-4,1,B4,A\\10\\,1\r\n");
  }
  QStringList q(const QString& db, const QString& sql) { return Query_Texts(t.path(db), sql); }
};

// Import, GO and SELECT PART, then ON LINE and START for every stock, as the operator of a
// fabrication-sequence line works (each START works one stock), part after part until the list
// is complete: every piece is cut once and booked once in its list row, its production record,
// the counters and its tag, and every hole is made by both heads.
TEST_F(FabLineRoad, EveryStockIsDrilledCutAndBookedOncePerStart) {
  Main_menu* menu = StartTheProgram(t);
  ASSERT_TRUE(menu);
  Station& st = *t;
  t.write("MOTION.LOG", "");
  t.dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
  t.dialogs->always("Place ", msgbox::Ok);  // where a drop goes
  t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  const QString list = MERGE_FILES(st, {t.path("orders"), {"F1.saw"}, {0}, std::nullopt}).listName;
  ASSERT_FALSE(list.isEmpty());
  ASSERT_TRUE(NGO(st, list));

  const RailWork& w = st.run.rail[0];
  int starts = 0;
  for (int part = 0; part < 5 && OpenWindow("LIST_SELECT"); ++part) {
    OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdSELECT_PART")->click();
    auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
    ASSERT_TRUE(screen);
    ASSERT_GT(w.LST_OPT.count(), 0) << st.shell.params.CUR_PART_NAME[0].toStdString();
    for (int stock = 0; stock < 10 && !OpenWindow("LIST_SELECT") &&
                        !t.dialogs->seenTexts().contains("LIST COMPLETED");
         ++stock) {
      screen->rail(0).sscmdDriveReady->click();
      screen->findChild<QPushButton*>("sscmdStartEngine")->click();
      ++starts;
      for (int tick = 0; tick < 5 && st.run.tmrProcessEngineOPT; ++tick) {
        screen->engine().tmrProcessEngineOPT_Timer();
        t.clock->advance(200);
      }
      EXPECT_FALSE(st.run.tmrProcessEngineOPT) << "one stock per START";
      EXPECT_EQ(st.run.RAIL_ONLINE[0], 0) << "the rail is left off line";
    }
  }
  ASSERT_TRUE(t.dialogs->seenTexts().contains("LIST COMPLETED"))
      << t.dialogs->seenTexts().join('|').toStdString();

  EXPECT_EQ(
      q("cutlist.mdb", QString("SELECT NAME, LENGTH FROM \"%1\" WHERE QTY_CUT <> QTY").arg(list)),
      QStringList());
  const int pieces = 7;
  int recorded = 0;
  for (const QString& table : q("VRO_REPORT.MDB",
                                "SELECT name FROM sqlite_master WHERE type = "
                                "'table' AND name LIKE '%~%'"))
    recorded +=
        q("VRO_REPORT.MDB", QString("SELECT count(*) FROM \"%1\" WHERE BATCH = 0").arg(table))
            .value(0)
            .toInt();
  EXPECT_EQ(recorded, pieces);
  const int sticks = q("VRO_REPORT.MDB", "SELECT count(*) FROM OPTIMIZATION").value(0).toInt();
  EXPECT_EQ(sticks, starts) << "a stock record for every stock worked";
  for (const char* counters : {"CURRENT", "TOTAL"})
    EXPECT_EQ(q("VRORPT.MDB", QString("SELECT PIECES, CUTS, NO_STICKS FROM %1").arg(counters)),
              QStringList{QString("%1 %1 %2").arg(pieces).arg(starts)})
        << counters;
  EXPECT_EQ(QDir(t.path("labels")).entryList({"*.prn"}, QDir::Files).size(), pieces)
      << "a tag for every piece";
  // Two holes in each sash of 35 1/2 and one in each frame of 50, each made by both heads.
  const QString motion = QString::fromLatin1(t.read("MOTION.LOG"));
  EXPECT_EQ(motion.count("->FAB1.scr") + motion.count("->FAB1FAB2.scr"), 2 * 2 + 3);
  EXPECT_EQ(motion.count("->FAB2.scr") + motion.count("->FAB1FAB2.scr"), 2 * 2 + 3);
  EXPECT_EQ(motion.count("->saw.scr"), pieces + starts) << "a trim cut per stock and the pieces";
}

}  // namespace
