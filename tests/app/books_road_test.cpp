#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <cmath>
#include <deque>
#include <functional>
#include <map>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/frm_recut.h"
#include "cutlists/merge_files.h"
#include "optimizer/drop_racks.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"
#include "services/dialogs.h"
#include "shell/builds.h"

namespace {

// The demo station's sample orders, both files into one list, cut to the end on the
// simulated machine through the program's own screens; afterwards every book the run keeps
// must tell the same story.
struct BooksRoad : DemoStationTest {
  void start() {
    ASSERT_TRUE(StartTheProgram(t));
    Station& st = *t;
    t.dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
    t.dialogs->always("Place ", msgbox::Ok);  // where a drop goes
    t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  }

  // Imports both order files into a new list and cuts every part of it. The list's name.
  QString cutBothOrders() {
    const MergeOutcome merged = MERGE_FILES(
        *t, {t.path("orders"), {"ORDER1001.csv", "ORDER1002.csv"}, {0, 1}, std::nullopt});
    EXPECT_FALSE(merged.listName.isEmpty());
    if (merged.listName.isEmpty() || !cutList(merged.listName)) return {};
    return merged.listName;
  }

  // What happens to the run once the counters have counted `pieces` pieces: false when the
  // program goes down there.
  struct Interruption {
    int pieces;
    std::function<bool(frmOPTIMIZE&)> act;
  };
  std::deque<Interruption> interruptions;

  // GO on the list, then one SELECT PART and ON LINE after the other until the list is
  // complete; false when that did not come to pass.
  bool cutList(const QString& list) {
    Station& st = *t;
    if (!NGO(st, list)) return false;
    for (int part = 0; part < 20 && OpenWindow("LIST_SELECT"); ++part) {
      OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdSELECT_PART")->click();
      auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
      const RailWork& w = st.run.rail[0];
      if (!screen || w.LST_OPT.count() == 0) {
        ADD_FAILURE() << "no plan for " << st.shell.params.CUR_PART_NAME[0].toStdString();
        return false;
      }
      screen->rail(0).sscmdDriveReady->click();
      bool done = false;
      for (int tick = 0; tick < 3000 && !done; ++tick) {
        screen->engine().tmrProcessEngineOPT_Timer();
        t.clock->advance(200);
        if (!interruptions.empty() &&
            number("VRORPT.MDB", "SELECT PIECES FROM CURRENT") >= interruptions.front().pieces) {
          const Interruption now = interruptions.front();
          interruptions.pop_front();
          if (!now.act(*screen)) return false;
        }
        done = st.run.RAIL_ONLINE[0] == 0 && w.txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
      }
      if (!done) {
        ADD_FAILURE() << st.shell.params.CUR_PART_NAME[0].toStdString() << " "
                      << st.cutlists.CUR_FINISH.toStdString()
                      << " stopped at: " << w.txtSTATUS.toStdString();
        return false;
      }
    }
    return t.dialogs->seenTexts().contains("LIST COMPLETED");
  }

  QStringList q(const QString& db, const QString& sql) { return Query_Texts(t.path(db), sql); }
  int number(const QString& db, const QString& sql) { return q(db, sql).value(0).toInt(); }

  // The part tables of the production records (one per part and finish).
  QStringList partTables() {
    return q("VRO_REPORT.MDB",
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%~%'");
  }
  // Rows of every part table with that BATCH: 0 a cut piece, 1 a stock loaded.
  QStringList partRows(int batch, const QString& columns) {
    QStringList rows;
    for (const QString& table : partTables())
      rows << q("VRO_REPORT.MDB",
                QString("SELECT %1 FROM \"%2\" WHERE BATCH = %3").arg(columns, table).arg(batch));
    rows.sort();
    return rows;
  }
  // One text per piece of the list: part, finish, length and bin.
  QStringList listPieces(const QString& list) {
    QStringList pieces;
    for (const QString& row : q("cutlist.mdb", QString("SELECT QTY, NAME, FINISH, LENGTH, BIN_INFO "
                                                       "FROM \"%1\"")
                                                   .arg(list)))
      for (int i = 0; i < row.section(' ', 0, 0).toInt(); ++i) pieces << row.section(' ', 1);
    pieces.sort();
    return pieces;
  }
  int labelFiles() { return QDir(t.path("labels")).entryList({"*.prn"}, QDir::Files).size(); }

  // Every piece of the list is cut once: booked in its row, recorded, counted and tagged.
  void expectEveryPieceOnce(const QString& list) {
    const QStringList pieces = listPieces(list);
    EXPECT_EQ(pieces.size(), 25) << "the quantities of both order files";
    EXPECT_EQ(number("cutlist.mdb",
                     QString("SELECT count(*) FROM \"%1\" WHERE QTY_CUT <> QTY").arg(list)),
              0);
    EXPECT_EQ(partRows(0, "NAME, FINISH, LENGTH, BIN_INFO"), pieces);
    for (const char* counters : {"CURRENT", "TOTAL"})
      EXPECT_EQ(q("VRORPT.MDB", QString("SELECT PIECES, CUTS FROM %1").arg(counters)),
                QStringList{"25 25"})
          << counters;
    EXPECT_EQ(labelFiles(), 25) << "a tag for every piece";
  }
};

// The demo station as it comes: the list's own patterns on mill stock, no drop racks. Every
// piece of both orders is booked in its list row, has its production record and its tag; the
// counters count the same pieces and cuts, and one stick per pattern record.
TEST_F(BooksRoad, TheOrdersCutToTheEndAgreeInListRecordsCountersAndTags) {
  ASSERT_NO_FATAL_FAILURE(start());
  const QString list = cutBothOrders();
  ASSERT_FALSE(list.isEmpty());

  expectEveryPieceOnce(list);
  const int sticks = number("VRO_REPORT.MDB", "SELECT count(*) FROM OPTIMIZATION");
  EXPECT_GT(sticks, 0);
  EXPECT_EQ(partRows(1, "NAME").size(), sticks) << "a stock record for every pattern";
  for (const char* counters : {"CURRENT", "TOTAL"})
    EXPECT_EQ(q("VRORPT.MDB", QString("SELECT PATTERNS, NO_STICKS FROM %1").arg(counters)),
              QStringList{QString("%1 %1").arg(sticks)})
        << counters;
}

// The same orders, with the run stopped by STOP in the middle of a pattern and put on line
// again, and later the program going down in the middle of a part and started anew, where
// GO on the list brings what is left to cut. Every piece is still cut, booked, recorded,
// counted and tagged once. (A stick loaded again after a stop, or after the new start, has
// its stock record each time: those records count loads.)
TEST_F(BooksRoad, AStopAndANewStartOfTheProgramMidListLoseAndDoubleNoPiece) {
  ASSERT_NO_FATAL_FAILURE(start());
  const auto tick = [this](frmOPTIMIZE& screen) {
    screen.engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
  };
  interruptions = {{4,  // in the second pattern of the first part
                    [&](frmOPTIMIZE& screen) {
                      screen.findChild<QPushButton*>("SSCommand8")->click();  // STOP
                      for (int i = 0; i < 5; ++i) tick(screen);
                      EXPECT_EQ(t->run.RAIL_ONLINE[0], 0);
                      screen.rail(0).sscmdDriveReady->click();
                      return true;
                    }},
                   {14, [](frmOPTIMIZE&) { return false; }}};
  const MergeOutcome merged =
      MERGE_FILES(*t, {t.path("orders"), {"ORDER1001.csv", "ORDER1002.csv"}, {0, 1}, std::nullopt});
  ASSERT_FALSE(merged.listName.isEmpty());
  ASSERT_FALSE(cutList(merged.listName));
  ASSERT_TRUE(interruptions.empty());
  EXPECT_GT(
      number("cutlist.mdb", QString("SELECT sum(QTY - QTY_CUT) FROM \"%1\"").arg(merged.listName)),
      0);

  CloseWindows();
  restart(t);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(cutList(merged.listName));
  expectEveryPieceOnce(merged.listName);
}

// With drop tracking and the optimizer on, a rack of drops and a stock rack of every part's
// mill length: the list is cut twice. Each pattern takes its stick out of the rack it was
// planned from; each offcut of a keepable size is filed and tagged; the second time round the
// drops of the first are planned and cut, and are gone from their slots afterwards.
TEST_F(BooksRoad, StockAndDropsPlannedFromTheRacksLeaveTheRacksAndTheNewDropsAreFiled) {
  ASSERT_NO_FATAL_FAILURE(start());
  Station& st = *t;
  st.shell.params.OPTIMIZE = -1;
  ASSERT_NO_FATAL_FAILURE(MakeDemoRacks(st));
  // Drops as "part finish length", lengths to the tenth as the records show them.
  const auto drop = [](const QString& part, const QString& finish, double length) {
    return part + ' ' + finish + ' ' + QString::number(std::round(length * 10) / 10, 'f', 1);
  };
  std::multiset<QString> expected;  // what RACK1 should hold
  int stockLeft = 250, pieces = 0, filed = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {
      t.dialogs->expect("The name already exists", msgbox::Yes);
      t.dialogs->expect("Enter the list name", msgbox::Ok, "AGAIN");
    }
    const int before = number("VRO_REPORT.MDB", "SELECT count(*) FROM OPTIMIZATION");
    const QString list = cutBothOrders();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(number("cutlist.mdb",
                     QString("SELECT count(*) FROM \"%1\" WHERE QTY_CUT <> QTY").arg(list)),
              0);
    pieces += listPieces(list).size();

    // Every pattern of this round: where its stick came from, and the offcut it left.
    for (const QString& row :
         q("VRO_REPORT.MDB",
           QString("SELECT NAME, FINISH, LENGTH, \"ORDER\", \"DROP\" FROM OPTIMIZATION "
                   "WHERE rowid > %1")
               .arg(before))) {
      const QStringList f = row.split(' ');
      ASSERT_EQ(f.size(), 5) << row.toStdString();
      if (f[3] == "STOCK") {
        --stockLeft;
      } else {
        EXPECT_EQ(f[3], "RACK1") << row.toStdString();
        const auto it = expected.find(drop(f[0], f[1], f[2].toDouble()));
        ASSERT_NE(it, expected.end()) << "a drop the racks held: " << row.toStdString();
        expected.erase(it);
      }
      if (f[4].toDouble() >= 12) {
        expected.insert(drop(f[0], f[1], f[4].toDouble()));
        ++filed;
      }
    }
    std::multiset<QString> held;
    for (const QString& row :
         q("dropbins.mdb", "SELECT NAME, FINISH, LENGTH FROM RACK1 WHERE QTY > 0"))
      held.insert(
          drop(row.section(' ', 0, 0), row.section(' ', 1, 1), row.section(' ', 2, 2).toDouble()));
    EXPECT_EQ(held, expected);
    EXPECT_EQ(number("dropbins.mdb", "SELECT sum(QTY) FROM RACK1"), int(held.size()));
    EXPECT_EQ(number("dropbins.mdb", "SELECT sum(QTY) FROM STOCK"), stockLeft);
    EXPECT_EQ(labelFiles(), pieces + filed) << "a tag for every piece and every drop filed";
  }
  EXPECT_LT(stockLeft + int(expected.size()), 250) << "drops of the first round were cut";
}

}  // namespace

namespace {

// A part of one order's list is on the rail when the operator looks at the other order's
// list (GO, then CANCEL in its part selection) and comes back to cut the plan: its pieces
// are booked in the list they were selected from, not in the list looked at last (there
// they matched no row, and the list they came from offered them for cutting again).
TEST_F(BooksRoad, APlanIsBookedInItsOwnListAfterAGoOnAnother) {
  ASSERT_NO_FATAL_FAILURE(start());
  Station& st = *t;
  const QString first =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt}).listName;
  const QString other =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1002.csv"}, {0}, std::nullopt}).listName;
  ASSERT_TRUE(NGO(st, first));
  OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdSELECT_PART")->click();
  ASSERT_EQ(st.shell.params.CUR_PART_NAME[0], "SASH-100");
  ASSERT_TRUE(NGO(st, other));
  OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdCANCEL")->click();

  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  const RailWork& w = st.run.rail[0];
  ASSERT_EQ(w.lst_NAME.first(), "SASH-100");
  screen->rail(0).sscmdDriveReady->click();
  const bool done = RunRailToEmptyMachine(screen, t.clock, st, 3000);
  ASSERT_TRUE(done) << w.txtSTATUS.toStdString();
  EXPECT_EQ(q("cutlist.mdb", QString("SELECT BIN_INFO, QTY_CUT FROM \"%1\" WHERE NAME = "
                                     "'SASH-100' AND FINISH = 'WHITE'")
                                 .arg(first)),
            (QStringList{"B1 4", "B2 4"}));
  EXPECT_EQ(number("cutlist.mdb", QString("SELECT sum(QTY_CUT) FROM \"%1\"").arg(other)), 0);
  EXPECT_EQ(partRows(0, "NAME").size(), 8);
  // The records of the pieces and of the stock they came from name the list cut, not the one
  // only looked at.
  const QStringList jobs = partRows(0, "JOB_NAME") + partRows(1, "JOB_NAME");
  EXPECT_GT(jobs.size(), 8);
  EXPECT_EQ(jobs, QStringList(jobs.size(), first));
}

}  // namespace

namespace {

// An order cut to the end has two of its pieces marked on the re-cut screen; DONE hands them
// to the part selection, and they are cut again. Each is recorded, counted and tagged once
// more, the re-cut list is complete and offers nothing again, and the order's list stays
// complete (on build 25 the end of the re-cut list folds its counts and reason back into it).
struct RecutRoad : BooksRoad, ::testing::WithParamInterface<qint16> {};
INSTANTIATE_TEST_SUITE_P(Builds, RecutRoad, ::testing::Values(Build::Site0, Build::Site25));

TEST_P(RecutRoad, AReCutOfAnOrderLeavesTheReCutListAndTheOrdersListComplete) {
  {
    const qint16 build = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    Station& st = *t;
    const QString list =
        MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt}).listName;
    ASSERT_TRUE(cutList(list));
    const int pieces = number("VRORPT.MDB", "SELECT PIECES FROM CURRENT");
    const int tags = labelFiles();

    st.shell.machineRecord.Mfg_Number = build;
    st.services.DIALOG_RESULT = "1001-2";
    t.dialogs->expect("ENTER REASON CODE", msgbox::Ok, "7");
    auto* recut = new frmRECUT(st);
    ASSERT_TRUE(recut->Form_Load());
    recut->RedoOne_Click();
    recut->RedoOne_Click();
    recut->Done_Click();
    ASSERT_EQ(st.cutlists.CURRENT_LIST, "RECUTS");
    for (int part = 0; part < 5 && OpenWindow("LIST_SELECT"); ++part) {
      OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdSELECT_PART")->click();
      auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
      ASSERT_TRUE(screen);
      ASSERT_GT(st.run.rail[0].LST_OPT.count(), 0);
      screen->rail(0).sscmdDriveReady->click();
      ASSERT_TRUE(RunRailToEmptyMachine(screen, t.clock, st, 3000));
    }

    EXPECT_EQ(number("VRORPT.MDB", "SELECT PIECES FROM CURRENT"), pieces + 2);
    // (Build 25 prints the tags its plant designed, and the demo has none.)
    if (build != Build::Site25) EXPECT_EQ(labelFiles(), tags + 2);
    EXPECT_EQ(partRows(0, "BIN_INFO").count("B2"), 4 + 2);
    EXPECT_EQ(q("cutlist.mdb", "SELECT QTY, QTY_CUT FROM RECUTS"), QStringList{"4 4"});
    EXPECT_EQ(number("cutlist.mdb",
                     QString("SELECT count(*) FROM \"%1\" WHERE QTY_CUT <> QTY").arg(list)),
              0);
    if (build == Build::Site25)
      EXPECT_EQ(q("cutlist.mdb", QString("SELECT PATTERN_LENGTH FROM \"%1\" WHERE "
                                         "\"ORDER\" = '1001-2'")
                                     .arg(list)),
                QStringList{"7"});
    ASSERT_TRUE(NGO(st, "RECUTS"));
    EXPECT_EQ(st.cutlists.partSelection.lstRUN_NAME, QStringList());
  }
}

}  // namespace

namespace {

// An order file with the same piece in the same bin for two batches, the later batch first:
// the batch selected and cut is the one booked, and GO then offers only the other, whether
// the plan is the list's own patterns or the optimizer's.
TEST_F(BooksRoad, APieceOfTwoBatchesIsBookedInTheBatchCut) {
  t.write("orders/BATCHES.csv",
          "*PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS,BATCH\n"
          "SASH-100,WHITE,35 1/2,2,2001-1,1,B1,LEFT SASH,2\n"
          "SASH-100,WHITE,35 1/2,2,1001-1,1,B1,LEFT SASH,1\n");
  ASSERT_NO_FATAL_FAILURE(start());
  Station& st = *t;
  for (const qint16 optimize : {0, -1}) {
    SCOPED_TRACE(optimize);
    st.shell.params.OPTIMIZE = optimize;
    if (optimize) {
      t.dialogs->expect("The name already exists", msgbox::Yes);
      t.dialogs->expect("Enter the list name", msgbox::Ok, "AGAIN");
    }
    const QString list =
        MERGE_FILES(st, {t.path("orders"), {"BATCHES.csv"}, {0}, std::nullopt}).listName;
    ASSERT_TRUE(NGO(st, list));
    ASSERT_EQ(st.cutlists.partSelection.lstBATCH, (QStringList{"1", "2"}));
    QWidget* selection = OpenWindow("LIST_SELECT");
    selection->findChild<QCheckBox*>("UseDrops")->setChecked(false);
    selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();
    auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
    ASSERT_TRUE(screen);
    screen->rail(0).sscmdDriveReady->click();
    ASSERT_TRUE(RunRailToEmptyMachine(screen, t.clock, st, 3000));
    EXPECT_EQ(q("cutlist.mdb", QString("SELECT BATCH, QTY_CUT FROM \"%1\"").arg(list)),
              (QStringList{"2 0", "1 2"}));
    ASSERT_TRUE(NGO(st, list));
    EXPECT_EQ(st.cutlists.partSelection.lstBATCH, QStringList{"2"});
    CloseWindows();
  }
}

}  // namespace
