#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <tuple>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/merge_files.h"
#include "optimizer/drop_racks.h"
#include "platform/db/database.h"
#include "platform/printer/raw_print.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "services/basic.h"

namespace {

// The demo station made over into a two-rail machine as a plant sets one up: the machine
// record says DUAL with two axes and no pusher, the simulated machine has the second rail, and
// the second rail has its own move script (its axis is "AXIS 2" of the station's I/O map).
// The rail that takes the first part, the number of pieces cut when the operator presses
// STOP and then ON LINE and START again (0: no stop), and whether the plans are optimized
// (SHOW PATTERNS) or the list's own patterns.
struct RoadCase {
  int firstRail;
  int stopAfterPieces;
  bool optimized = true;
};

struct TwoRailRoad : DemoStationTest, ::testing::WithParamInterface<RoadCase> {
  void SetUp() override {
    DemoStationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(MakeTwoRailStation(t));
    t.write("MOTION.LOG", "");
  }

  // SHOW PATTERNS on: each rail's pieces are optimized into the rail's own plan; off: the
  // list's own patterns are the plan of the rail.
  void showPatterns(bool on) {
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.mak")));
    ASSERT_TRUE(db.exec(QString("UPDATE OPTIONS SET OPTIMIZE = %1").arg(on ? -1 : 0)));
  }

  // The pieces the counters have counted on both rails.
  int piecesCounted() {
    int n = 0;
    for (const char* row : {"CURRENT", "TOTAL"})
      n += Query_Texts(t.path("VRORPT.MDB"), QString("SELECT PIECES FROM %1").arg(row))
               .value(0)
               .toInt();
    return n;
  }

  // QTY and QTY_CUT summed over the rows of a part in a finish and batch of the list.
  QString booked(const QString& list, const QString& part, const QString& finish,
                 const QString& batch) {
    return Query_Texts(t.path("cutlist.mdb"),
                       QString("SELECT sum(QTY), sum(QTY_CUT) FROM \"%1\" WHERE NAME = '%2' AND "
                               "FINISH = '%3' AND BATCH = '%4'")
                           .arg(list, part, finish, batch))
        .value(0);
  }
};

// Both rails through the program's own screens: the orders are imported, GO lists the parts,
// the first part goes to the rail of the case (GO's own selection for rail 1, rail 2's SELECT
// PART button for rail 2) and the next part to the other rail through its SELECT PART button;
// each rail is optimized into its own plan, and ON LINE of both runs the two plans on the one
// saw until both rails have emptied the machine, every piece of both parts booked and tagged.
TEST_P(TwoRailRoad, EachRailCutsItsOwnPartToTheEnd) {
  const int firstRail = GetParam().firstRail;
  int stopAfter = GetParam().stopAfterPieces;
  ASSERT_NO_FATAL_FAILURE(showPatterns(GetParam().optimized));
  const int secondRail = 1 - firstRail;
  Station& st = *t;
  Wire_Station(st);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(st, instance), StartupEnd::Continue);
  ASSERT_EQ(st.shell.machineRecord.DUAL, 1);
  ASSERT_EQ(st.shell.machineRecord.Max_Axis, 2);
  auto* labels = new CapturingPrintSink;
  st.records.labelSink.reset(labels);
  auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(st));
  ASSERT_TRUE(menu);
  menu->Timer2_Timer();
  menu->Timer1_Timer();
  ASSERT_EQ(st.machine.MACHINE_HOMED, -1);

  click(menu, "OPTIMIZER");
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  click(screen, "sscmdMERGE");
  QWidget* import = OpenWindow("Frm_FILELIST");
  ASSERT_NO_FATAL_FAILURE(OpenOrdersFolder(import));
  auto* files = child<QListWidget>(import, "File1");
  const auto first = files->findItems("ORDER1001.csv", Qt::MatchExactly);
  ASSERT_EQ(first.size(), 1);
  files->clearSelection();
  first[0]->setSelected(true);
  click(import, "cmdSelect");

  auto* cutlist = qobject_cast<frmCUTLIST*>(OpenWindow("frmCUTLIST"));
  ASSERT_TRUE(cutlist);
  const QString list = cutlist->caption();
  ASSERT_FALSE(list.isEmpty());
  click(cutlist, "NGO");
  QWidget* selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  child<QCheckBox>(selection, "UseDrops")->setChecked(false);

  // Each part in turn to its rail; the rail's SELECT PART opens the selection for it.
  QString part[2], finish[2], batch[2];
  for (const int rail : {firstRail, secondRail}) {
    if (rail != 0 || OpenWindow("LIST_SELECT") == nullptr) {
      if (OpenWindow("LIST_SELECT")) click(OpenWindow("LIST_SELECT"), "sscmdCANCEL");
      screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
      ASSERT_TRUE(screen);
      screen->refresh();
      // Cancelled before any part was handed over, the screen shows its list menu.
      if (!screen->rail(rail).SSCommand3->isVisible()) click(screen, "sscmdCANCEL");
      click(screen->rail(rail).SSCommand3);
    }
    selection = OpenWindow("LIST_SELECT");
    ASSERT_TRUE(selection);
    click(selection, "sscmdSELECT_PART");
    part[rail] = st.shell.params.CUR_PART_NAME[rail];
    finish[rail] = st.cutlists.CUR_FINISH;
    batch[rail] = st.cutlists.CUR_BATCH;
    ASSERT_FALSE(part[rail].isEmpty());
  }
  EXPECT_NE(part[0], part[1]);
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[firstRail], part[firstRail]) << "the rail keeps its part";
  const RailWork& w0 = st.run.rail[0];
  const RailWork& w1 = st.run.rail[1];
  ASSERT_GT(st.run.rail[firstRail].LST_OPT.count(), 0) << "the rail keeps the pattern it shows";
  ASSERT_GT(st.run.rail[secondRail].LST_OPT.count(), 0);
  for (int rail = 0; rail < 2; ++rail)
    EXPECT_EQ(
        Query_Texts(t.path("cutlist.mdb"),
                    QString("SELECT DISTINCT NAME FROM FINAL_LIST%1 WHERE NAME <> ''").arg(rail)),
        QStringList{part[rail]});

  // Both rails on line; after each load move the operator presses the rail's ON LINE again.
  screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  screen->refresh();
  click(screen->rail(0).sscmdDriveReady);
  click(screen->rail(1).sscmdDriveReady);
  click(screen, "sscmdStartEngine");
  bool done = false;
  bool emptied[2] = {false, false};
  for (int tick = 0; tick < 4000 && !done; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
    for (int r = 0; r < 2; ++r)
      if (st.run.RAIL_ONLINE[size_t(r)] == 0 && st.run.RAIL_STEP[size_t(r)] == STEP_CHECK_LOAD)
        sscmdDriveReady_Click(st, r);
    if (stopAfter > 0 && piecesCounted() >= stopAfter) {
      stopAfter = 0;
      click(screen, "SSCommand8");
      ASSERT_FALSE(st.run.tmrProcessEngineOPT);
      screen->refresh();
      for (int r = 0; r < 2; ++r)
        if (!emptied[r]) click(screen->rail(r).sscmdDriveReady);
      click(screen, "sscmdStartEngine");
    }
    // A rail that has emptied the machine says so until the other rail's next stroke shows
    // its position on it.
    done = true;
    for (int r = 0; r < 2; ++r) {
      emptied[r] =
          emptied[r] || st.run.rail[size_t(r)].txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
      done = done && emptied[r] && st.run.RAIL_ONLINE[size_t(r)] == 0;
    }
  }
  ASSERT_TRUE(done) << st.run.RAIL_STEP[0] << "/" << st.run.RAIL_ONLINE[0] << " "
                    << st.run.RAIL_STEP[1] << "/" << st.run.RAIL_ONLINE[1] << " "
                    << w0.txtSTATUS.toStdString() << " | " << w1.txtSTATUS.toStdString() << "\n"
                    << t.read("MOTION.LOG").toStdString();
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();

  for (int rail = 0; rail < 2; ++rail) {
    const QString b = booked(list, part[rail], finish[rail], batch[rail]);
    const int pieces = b.section(' ', 0, 0).toInt();
    EXPECT_GT(pieces, 0) << part[rail].toStdString();
    EXPECT_EQ(b, QString("%1 %1").arg(pieces)) << part[rail].toStdString();
    int tags = 0;
    for (const RawPrintJob& job : labels->jobs) tags += job.bytes.contains(part[rail].toLatin1());
    EXPECT_EQ(tags, pieces) << "a tag for every piece of " << part[rail].toStdString();
    // A two-rail machine counts each rail on its own: rail 1 in CURRENT, rail 2 in TOTAL.
    EXPECT_EQ(Query_Texts(t.path("VRORPT.MDB"),
                          QString("SELECT PIECES FROM %1").arg(rail == 0 ? "CURRENT" : "TOTAL")),
              QStringList{QString::number(pieces)})
        << part[rail].toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoRailRoad,
                         ::testing::Values(RoadCase{0, 0}, RoadCase{1, 0}, RoadCase{0, 3},
                                           RoadCase{1, 5}, RoadCase{0, 0, false},
                                           RoadCase{1, 0, false}));

}  // namespace

namespace {

struct TwoRailList : TwoRailRoad {
  // The whole list of ORDER1001 on both rails: when a rail has cut its part, the selection
  // opens for it and the operator hands it the next part while the other rail goes on cutting,
  // until every row of the list is cut. With `drops` the parts are planned with the racks'
  // drops (the demo's stock in a STOCK rack, the drops filed into RACK1).
  void cutWholeList(bool drops) {
    ASSERT_NO_FATAL_FAILURE(showPatterns(true));
    ASSERT_TRUE(StartTheProgram(t));
    Station& st = *t;
    t.dialogs->always("Place ", msgbox::Ok);  // where a drop goes
    if (drops) ASSERT_NO_FATAL_FAILURE(racks());
    const MergeOutcome merged =
        MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt});
    const QString list = merged.listName;
    ASSERT_FALSE(list.isEmpty());
    ASSERT_TRUE(NGO(st, list));
    QWidget* selection = OpenWindow("LIST_SELECT");
    ASSERT_TRUE(selection);
    child<QCheckBox>(selection, "UseDrops")->setChecked(drops);
    click(selection, "sscmdSELECT_PART");
    auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
    ASSERT_TRUE(screen);
    screen->refresh();
    click(screen->rail(1).SSCommand3);
    click(OpenWindow("LIST_SELECT"), "sscmdSELECT_PART");
    screen->refresh();
    click(screen->rail(0).sscmdDriveReady);
    click(screen->rail(1).sscmdDriveReady);
    click(screen, "sscmdStartEngine");

    const QString open =
        QString("SELECT NAME, FINISH, LENGTH, QTY, QTY_CUT FROM \"%1\" WHERE QTY_CUT <> QTY")
            .arg(list);
    int handedOver = 2;
    bool done = false;
    for (int tick = 0; tick < 8000 && !done; ++tick) {
      screen->engine().tmrProcessEngineOPT_Timer();
      t.clock->advance(200);
      for (int r = 0; r < 2; ++r)
        if (st.run.RAIL_ONLINE[size_t(r)] == 0 && st.run.RAIL_STEP[size_t(r)] == STEP_CHECK_LOAD)
          sscmdDriveReady_Click(st, r);
      // A rail at the end of its part: the selection is open for it.
      if (QWidget* next = OpenWindow("LIST_SELECT")) {
        const int rail = next->findChild<QCheckBox*>("chkRAIL1")->isChecked() ? 0 : 1;
        click(next, "sscmdSELECT_PART");
        ++handedOver;
        ASSERT_GT(st.run.rail[size_t(rail)].LST_OPT.count(), 0);
        ASSERT_GT(st.run.rail[size_t(1 - rail)].LST_OPT.count(), 0)
            << "the other rail keeps its pattern";
        sscmdDriveReady_Click(st, rail);
        ASSERT_EQ(st.run.RAIL_ONLINE[size_t(rail)], -1);
        // Rail 1's new pattern sets its stop flag, which stops the run at the next tick; the
        // operator starts it again.
        if (!st.run.tmrProcessEngineOPT) sscmdStartEngine_Click(st);
        ASSERT_TRUE(st.run.tmrProcessEngineOPT);
      }
      if (tick % 50 == 0)
        done = st.cutlists.LIST_COMPLETED != 0 && st.run.RAIL_ONLINE[0] == 0 &&
               st.run.RAIL_ONLINE[1] == 0 && Query_Texts(t.path("cutlist.mdb"), open).isEmpty();
    }
    EXPECT_EQ(handedOver, 4) << "the four parts, finishes and batches of the list";
    EXPECT_EQ(Query_Texts(t.path("cutlist.mdb"), open), QStringList{});
  }

  // A rack RACK1 that takes every drop, and a STOCK rack with 50 sticks of each part's mill
  // length.
  void racks() {
    Station& st = *t;
    ASSERT_NO_FATAL_FAILURE(MakeDropAndStockRacks(st, {{"SASH-100", "WHITE", 144},
                                                       {"FRAME-200", "WHITE", 192},
                                                       {"FRAME-200", "TAN", 192},
                                                       {"MULLION-50", "WHITE", 144}}));
  }
};

TEST_F(TwoRailList, EveryPartOfTheListIsCutOnOneRailOrTheOther) {
  cutWholeList(false);
}

// The drops each rail leaves are filed in the racks: what RACK1 holds at the end is every
// pattern's drop of 12 in. or more, and the STOCK rack gave one stick per pattern cut from
// stock.
TEST_F(TwoRailList, EachRailsDropsAreFiledAndItsSticksLeaveTheStockRack) {
  ASSERT_NO_FATAL_FAILURE(cutWholeList(true));
  const QStringList patterns = Query_Texts(
      t.path("VRO_REPORT.MDB"), "SELECT NAME, FINISH, \"ORDER\", \"DROP\" FROM OPTIMIZATION");
  int fromStock = 0;
  QStringList expected;
  for (const QString& row : patterns) {
    const QStringList f = row.split(' ');
    ASSERT_EQ(f.size(), 4) << row.toStdString();
    fromStock += f[2] == "STOCK";
    if (f[3].toDouble() >= 12)
      expected << f[0] + ' ' + f[1] + ' ' + QString::number(f[3].toDouble(), 'f', 1);
  }
  QStringList held;
  for (const QString& row :
       Query_Texts(t.path("dropbins.mdb"), "SELECT NAME, FINISH, LENGTH FROM RACK1 WHERE QTY > 0"))
    held << row.section(' ', 0, 1) + ' ' + QString::number(row.section(' ', 2).toDouble(), 'f', 1);
  expected.sort();
  held.sort();
  EXPECT_EQ(held, expected) << patterns.join('|').toStdString();
  EXPECT_EQ(Query_Texts(t.path("dropbins.mdb"), "SELECT sum(QTY) FROM STOCK"),
            QStringList{QString::number(200 - fromStock)});
}

}  // namespace
