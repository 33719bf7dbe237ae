#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <tuple>

#include "common/file_size_limit.h"
#include "optimizer/drop_bin_report.h"
#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "platform/db/station_db.h"
#include "rack_fixture.h"
#include "services/dialogs.h"

namespace {

using DropRacks = RackFixture;

TEST_F(DropRacks, AStockRackIsMadeWithItsFortySlotsInOrder) {
  QString name = "STOCK";
  ASSERT_EQ(Create_DROPBIN(st, name), "STOCK");
  const QStringList rows = contents("STOCK");
  ASSERT_EQ(rows.size(), 40);
  EXPECT_EQ(rows[0], "1/1   0 0 0");
  EXPECT_EQ(rows[1], "1/2   0 0 0");
  EXPECT_EQ(rows[39], "20/2   0 0 0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM STOCK WHERE Acceptable_Products = 'STOCK' AND "
                   "Min_Size = 12 AND Max_Size = 288")
                .toInt(),
            40);
  // Another rack starts empty, with the column defaults of the station's material.
  name = "R1";
  ASSERT_EQ(Create_DROPBIN(st, name), "R1");
  EXPECT_TRUE(contents("R1").isEmpty());
  exec("INSERT INTO R1 (BIN_NUMBER) VALUES (1)");
  EXPECT_EQ(contents("R1"), QStringList{"1/1 _ WHITE 1 0 0"});
  EXPECT_EQ(scalar("SELECT Max_Size FROM R1").toDouble(), 144);
}

TEST_F(DropRacks, ATakenOrUnusableRackNameAsksForAnotherAndCancelEndsIt) {
  makeRack("TAKEN", {});
  struct Case {
    QString name;
    QString answer;  // to "Enter the list name"; null: not asked
    QString made;
  };
  const std::vector<Case> cases{
      {"TAKEN", "R2", "R2"},       {"taken", "R3", "R3"}, {"A'B", "", ""},
      {"CUTLIST", "R4", "R4"},     {"MSysRacks", "", ""}, {"BIN_SUM", QString(), ""},
      {"RACK 1", "RACK1", "RACK1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    if (!c.answer.isNull())
      t.dialogs->expect("That name already exists or is Invalid", msgbox::Ok)
          .expect("Enter the list name", c.answer.isEmpty() ? msgbox::Cancel : msgbox::Ok,
                  c.answer);
    QString name = c.name;
    EXPECT_EQ(Create_DROPBIN(st, name), c.made);
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  EXPECT_EQ(List_Racks(db), (QStringList{"R2", "R3", "R4", "RACK1", "TAKEN"}));
}

TEST_F(DropRacks, RackListIsInNameOrderWithoutTablesOfFixedPurpose) {
  for (const char* name : {"b2", "A1", "Sortlist", "FINAL_LIST0", "Default", "C3"})
    makeRack(name, {});
  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  ASSERT_TRUE(db.createTable("MSysListDates", {{"NAME", ColumnType::Text, 0, {}}}));
  EXPECT_EQ(List_Racks(db), (QStringList{"A1", "b2", "C3"}));
}

// The inventory report's working copy of every occupied slot is no rack: left behind by a
// program stopped while the report showed, its copies were offered to the optimizer beside
// the drops themselves, and a plan pulled (and the load took) a drop from a rack that is not
// in the plant.
TEST_F(DropRacks, TheInventoryReportsCopyOfTheSlotsIsNoRack) {
  makeRack("MAIN", {{1, 1, "P1", "WHITE", 2, 48.5}});
  st.shell.params.CUR_PART_NAME[0] = "P1";
  int r = 0;
  const QString stock = Get_Available_Drops(st, "P1", "WHITE", r, dropmode::AllRacks);
  ASSERT_TRUE(Gather_Bin_Sum(st));
  ASSERT_EQ(scalar("SELECT COUNT(*) FROM BIN_SUM").toInt(), 1);

  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  EXPECT_EQ(List_Racks(db), QStringList{"MAIN"});
  db.close();
  EXPECT_EQ(Get_Available_Drops(st, "P1", "WHITE", r, dropmode::AllRacks), stock);
  QString length = "48.5";
  EXPECT_EQ(Find_Drop_Location(st, length, 0, 1, "WHITE"), "BIN 1 --  Slot 1");
  EXPECT_EQ(rail(0).DataDrop, "MAIN");
}

// The storing fixture: rail 0 files into SHORT (60 to 144) and then MAIN (12 to 144); MAIN's
// second slot is empty though it still names a part.
struct StoreDropRacks : Racks {
  StoreDropRacks() {
    makeRack("SHORT", {{1, 1}}, {"ALL", 1, 60, 144});
    makeRack("MAIN", {{1, 1, "P1", "WHITE", 2, 50}, {1, 2, "P9", "WHITE", 0, 20}, {2, 1}});
    makeRack("FULL", {{1, 1, "P1", "WHITE", 1, 50}});
    st.shell.params.DROP_TRACKING = -1;
    st.shell.params.PRINT_LABELS = 1;
    st.shell.params.CUR_PART_NAME[0] = "P1";
    rail(0).List2.fill({"SHORT", "MAIN"});
  }
};
struct StoreDrop : ::testing::Test, StoreDropRacks {};

TEST_F(StoreDrop, FilesTheDropInTheFirstEmptySlotOfTheFirstRackThatTakesItsLength) {
  EXPECT_EQ(Store_DROP(st, "36.27", "1", "P1", "WHITE", 0, 0), -1);
  EXPECT_EQ(contents("MAIN")[1], "1/2 P1 WHITE 1 36.2 0");
  EXPECT_EQ(rail(0).DataDrop, "MAIN");
  EXPECT_EQ(rail(0).List2.selected(), "MAIN");
  EXPECT_EQ(st.run.StatusBar, "Place 36.2 in Drop in Rack MAIN --BIN 1 SLOT 2");

  // The next drop takes the next empty slot; the stored length is found again whatever
  // single-precision rounding did on the way.
  EXPECT_EQ(Store_DROP(st, "40", "1", "P1", "WHITE", 0, 0), -1);
  EXPECT_EQ(contents("MAIN")[2], "2/1 P1 WHITE 1 40 0");
  work(0).lst_BinName.fill({"MAIN"});
  work(0).lst_BinName.index = 0;
  work(0).lst_Qty.fill({"1"});
  work(0).lst_Qty.index = 0;
  work(0).lst_FINISH.fill({"WHITE"});
  work(0).lst_FINISH.index = 0;
  Remove_Drop(st, 0, 36.2f);
  EXPECT_EQ(contents("MAIN")[1], "1/2    0 0 0");
}

// The drop is filed at its length cut down to a tenth: a length in tenths, as the run
// gives it, keeps it whether its last digit is odd or even.
TEST_F(StoreDrop, FilesTheLengthCutDownToATenth) {
  const std::pair<const char*, const char*> cases[] = {
      {"30.3", "30.3"}, {"30.4", "30.4"}, {"48.5", "48.5"}, {"30.35", "30.3"}, {"36.27", "36.2"}};
  for (const auto& [length, stored] : cases) {
    SCOPED_TRACE(length);
    exec("UPDATE MAIN SET QTY = 0 WHERE BIN_NUMBER = 1 AND SLOT = 2");
    EXPECT_EQ(Store_DROP(st, length, "1", "P1", "WHITE", 0, 0), -1);
    EXPECT_EQ(contents("MAIN")[1], QString("1/2 P1 WHITE 1 %1 0").arg(stored));
  }
}

// A rack set to keep every drop (least size 0) still takes no drop of no length: a stick cut
// to its end was filed as a drop of 0, told to the operator and tagged, and held a slot.
TEST_F(StoreDrop, NoRackTakesADropOfNoLength) {
  makeRack("EVERY", {{1, 1}}, {"ALL", 1, 0, 144});
  rail(0).List2.fill({"EVERY"});
  for (const char* length : {"0", "", "-3", "0.04"}) {
    SCOPED_TRACE(length);
    for (int check : {1, 0}) {
      work(0).txtSTATUS.clear();
      EXPECT_EQ(Store_DROP(st, length, "1", "P1", "WHITE", 0, check), 0);
      EXPECT_EQ(work(0).txtSTATUS, " Discard Drop");
      EXPECT_EQ(st.run.StatusBar, "...Discard Drop");
    }
    EXPECT_EQ(contents("EVERY"), QStringList{"1/1   0 0 0"});
  }
  EXPECT_TRUE(labels->jobs.empty());
  EXPECT_EQ(Store_DROP(st, "0.4", "1", "P1", "WHITE", 0, 0), -1);
  EXPECT_EQ(contents("EVERY"), QStringList{"1/1 P1 WHITE 1 0.4 0"});
}

TEST_F(StoreDrop, OutcomesOfTheSettingsAndTheRacks) {
  struct Case {
    const char* what;
    QString length = "36.27", quantity = "2";
    int check = 0;
    QStringList racks{"SHORT", "MAIN"};
    qint16 group = 1, labels = 1, tracking = -1, build = 0, dual = 0, controller = 0;
    qint16 result = -1;
    QString slot = "1/2 P1 WHITE 2 36.2 0";  // MAIN's second slot afterwards
    QString status, statusBar;
    bool message = false;  // the placing message in the operator window
    size_t tags = 0;
  };
  const QString placing = "Place 36.2 in Drop in Rack MAIN --BIN 1 SLOT 2";
  const QString untouched = "1/2 P9 WHITE 0 20 0";
  std::vector<Case> cases(12);
  cases[0] = {.what = "only tags", .statusBar = placing, .tags = 1};
  cases[1] = {.what = "check only", .check = 1, .slot = untouched};
  cases[2] = {.what = "too short for every rack",
              .length = "10",
              .result = 0,
              .slot = untouched,
              .status = " Discard Drop",
              .statusBar = "...Discard Drop"};
  cases[3] = {.what = "too short, checked",
              .length = "10",
              .check = 1,
              .result = 0,
              .slot = untouched,
              .status = " Discard Drop",
              .statusBar = "...Discard Drop"};
  cases[4] = {.what = "last rack full",
              .racks = {"SHORT", "FULL"},
              .result = 0,
              .slot = untouched,
              .status = "BINS FULL -- DISCARD DROP"};
  cases[5] = {.what = "last rack full, checked",
              .check = 1,
              .racks = {"SHORT", "FULL"},
              .result = 0,
              .slot = untouched};
  cases[6] = {.what = "three per stroke",
              .group = 3,
              .slot = "1/2 P1 WHITE 1 36.2 0",
              .statusBar = placing,
              .tags = 3};
  cases[7] = {
      .what = "tags and message", .labels = -1, .statusBar = placing, .message = true, .tags = 1};
  cases[8] = {.what = "no labels, unattended", .labels = 0, .controller = 99, .statusBar = placing};
  cases[9] = {.what = "two rails", .labels = 0, .dual = 1, .status = placing};
  cases[10] = {.what = "not tracking",
               .tracking = 0,
               .result = 0,
               .slot = untouched,
               .status = "Discard Drop"};
  cases[11] = {.what = "build 9",
               .build = 9,
               .slot = "1/2 P1 WHITE 2 36 0",
               .statusBar = "Place 36 in Drop in Rack MAIN --BIN 1 SLOT 2",
               .tags = 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreDropRacks f;  // a fresh station per case
    Station& s = f.st;
    f.rail(0).List2.fill(c.racks);
    s.optimizer.GROUP[0] = c.group;
    s.shell.params.PRINT_LABELS = c.labels;
    s.shell.params.DROP_TRACKING = c.tracking;
    s.shell.machineRecord.Mfg_Number = c.build;
    s.shell.machineRecord.DUAL = c.dual;
    s.shell.CONTROLLER_TYPE = c.controller;
    if (c.message) f.t.dialogs->expect("Place 36.2 in Drop in Rack MAIN", msgbox::Ok);
    EXPECT_EQ(Store_DROP(s, c.length, c.quantity, "P1", "WHITE", 0, c.check), c.result);
    EXPECT_EQ(f.contents("MAIN")[1], c.slot);
    EXPECT_EQ(f.work(0).txtSTATUS, c.status);
    EXPECT_EQ(s.run.StatusBar, c.statusBar);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    ASSERT_EQ(f.labels->jobs.size(), c.tags);
    for (const RawPrintJob& job : f.labels->jobs) {
      EXPECT_EQ(job.queue, "VRO1");
      EXPECT_TRUE(job.bytes.contains("DROP - MAIN")) << job.bytes.toStdString();
      EXPECT_TRUE(job.bytes.contains("BIN:1  SLOT:2")) << job.bytes.toStdString();
    }
  }
}

TEST_F(StoreDrop, ASecondRailOfATwoRailMachineTagsOnTheSecondPrinter) {
  st.shell.machineRecord.DUAL = 1;
  st.shell.params.CUR_PART_NAME[1] = "P1";
  rail(1).List2.fill({"MAIN"});
  EXPECT_EQ(Store_DROP(st, "50", "1", "P1", "WHITE", 1, 0), -1);
  ASSERT_EQ(labels->jobs.size(), 1u);
  EXPECT_EQ(labels->jobs[0].queue, "VRO2");
  EXPECT_EQ(rail(1).DataDrop, "MAIN");
}

TEST_F(StoreDrop, AnEmptyQuantityOrNoStorageRackFilesNothing) {
  EXPECT_EQ(Store_DROP(st, "36", "", "P1", "WHITE", 0, 0), 0);
  EXPECT_EQ(work(0).txtSTATUS, "");
  rail(0).List2.clear();
  EXPECT_EQ(Store_DROP(st, "36", "1", "P1", "WHITE", 0, 1), 0);
  EXPECT_EQ(work(0).txtSTATUS, "");
  EXPECT_EQ(Store_DROP(st, "36", "1", "P1", "WHITE", 0, 0), 0);
  EXPECT_EQ(work(0).txtSTATUS, "Discard Drop");
  EXPECT_EQ(contents("MAIN")[1], "1/2 P9 WHITE 0 20 0");
}

// Rail 0 takes the stock of a pattern from MAIN: four pieces cut two at a time.
struct RemoveDropRacks : Racks {
  RemoveDropRacks() {
    makeRack("MAIN", {{1, 1, "P1", "WHITE", 1, 48.5, 1},
                      {1, 2, "P1", "WHITE", 3, 48.5},
                      {2, 1, "P1", "RED", 1, 48.5},
                      {2, 2, "P1", "WHITE", 1, 60}});
    st.shell.params.CUR_PART_NAME[0] = "P1";
    st.optimizer.GROUP[0] = 2;
    st.optimizer.drops.PLAN_FINISH = "WHITE";
    RailWork& r = work(0);
    r.lst_BinName.fill({"MAIN"});
    r.lstStartSize.fill({"48.5"});
    r.lst_FINISH.fill({"WHITE"});
    for (RailList* l : {&r.lst_BinName, &r.lstStartSize, &r.lst_FINISH}) l->index = 0;
    setPieces("4");
  }
  void setPieces(const QString& qty) {
    work(0).lst_Qty.fill({qty});
    work(0).lst_Qty.index = 0;
  }
};
struct RemoveDrop : ::testing::Test, RemoveDropRacks {};

TEST_F(RemoveDrop, TakesThePiecesSlotBySlotAndEmptiesASlotWithItsLastPiece) {
  t.write("DROP.log", "");
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(contents("MAIN"), (QStringList{"1/1    0 0 0", "1/2 P1 WHITE 2 48.5 0",
                                           "2/1 P1 RED 1 48.5 0", "2/2 P1 WHITE 1 60 0"}));
  EXPECT_EQ(t.read("DROP.log"), "12/14/2026-9:00:00 AM-48.5,P1,WHITE,WHITE\r\n");
  EXPECT_EQ(rail(0).DataDrop, "MAIN");

  // More pieces than the slots hold: the taking stops with the last matching piece.
  setPieces("10");
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(contents("MAIN")[1], "1/2    0 0 0");
  EXPECT_FALSE(QFile::exists(t.path("DROP_DATA.log")));
}

// The drop log is written in the code page, as every file of the station: an en dash that a
// spreadsheet put into a part name became "?".
TEST_F(RemoveDrop, TheDropLogKeepsNamesInTheCodePage) {
  const QString part = QString::fromUtf8("P\u20131"), finish = QString::fromUtf8("WHIT\u00C9");
  makeRack("EN", {{1, 1, part, finish, 4, 48.5}});
  st.shell.params.CUR_PART_NAME[0] = part;
  st.optimizer.drops.PLAN_FINISH = finish;
  work(0).lst_BinName.fill({"EN"});
  work(0).lst_FINISH.fill({finish});
  work(0).lst_FINISH.index = 0;
  t.write("DROP.log", "");
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(t.read("DROP.log"),
            "12/14/2026-9:00:00 AM-48.5,P\x96"
            "1,WHIT\xC9,WHIT\xC9\r\n");
}

// The stick leaves the slot the pull list sent the operator to, while that slot still holds
// it; a slot changed meanwhile (another station filed something else there) gives way to the
// first slot that holds the stick.
TEST_F(RemoveDrop, TakesFromTheSlotThePullListNames) {
  makeRack("TWO", {{1, 1, "P1", "WHITE", 1, 48.5, 1}, {1, 2, "P1", "WHITE", 1, 48.5}});
  work(0).lst_BinName.fill({"TWO"});
  work(0).lst_BinName.index = 0;
  work(0).lstStartLocation.fill({"BIN 1 --  Slot 2"});
  work(0).lstStartLocation.index = 0;
  setPieces("2");
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(contents("TWO"), (QStringList{"1/1 P1 WHITE 1 48.5 1", "1/2    0 0 0"}));

  makeRack("CHANGED", {{1, 1, "P1", "WHITE", 1, 48.5}, {1, 2, "P2", "WHITE", 1, 48.5}});
  work(0).lst_BinName.fill({"CHANGED"});
  work(0).lst_BinName.index = 0;
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(contents("CHANGED"), (QStringList{"1/1    0 0 0", "1/2 P2 WHITE 1 48.5 0"}));
}

// A piece taken from a slot is no longer promised: the slot keeps its other pieces free for
// the next plan, and a promise never falls below none.
TEST_F(RemoveDrop, APieceTakenIsNoLongerPromised) {
  makeRack("HELD", {{1, 1, "P1", "WHITE", 3, 48.5, 2}, {1, 2, "P1", "WHITE", 3, 60, 0}});
  work(0).lst_BinName.fill({"HELD"});
  work(0).lst_BinName.index = 0;
  setPieces("2");
  Remove_Drop(st, 0, 48.5f);
  Remove_Drop(st, 0, 60.0f);
  EXPECT_EQ(contents("HELD"), (QStringList{"1/1 P1 WHITE 2 48.5 1", "1/2 P1 WHITE 2 60 0"}));
}

TEST_F(RemoveDrop, ADropThatIsGoneLeavesTheRackAsItIsAndIsNoted) {
  t.write("DROP.log", "");
  setPieces("8");
  Remove_Drop(st, 0, 48.5f);
  const QStringList after = contents("MAIN");
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(contents("MAIN"), after);
  EXPECT_EQ(t.read("DROP_DATA.log"),
            "Drop_SIZE= 48.5  - 12/14/2026-9:00:00 AM\r\n"
            "    LENGTH = 48.5 AND NAME = 'P1' AND FINISH = 'WHITE'\r\n");
  // Without the switch file nothing is noted.
  QFile::remove(t.path("DROP.log"));
  QFile::remove(t.path("DROP_DATA.log"));
  Remove_Drop(st, 0, 48.5f);
  EXPECT_FALSE(QFile::exists(t.path("DROP_DATA.log")));
}

// Drop-log lines the disk has no room for are left out whole: the first part of a line stayed,
// and the next one ran on from it.
TEST_F(RemoveDrop, DropLogLinesWithoutRoomLeaveNoHalfLine) {
  t.write("DROP.log", "");
  setPieces("8");
  Remove_Drop(st, 0, 48.5f);
  const QByteArray log = t.read("DROP.log");
  t.write("DROP_DATA.log", "");
  // The slots are empty now: each removal notes its drop in both logs.
  EXPECT_EQ(Run_With_File_Limit(rlim_t(log.size() + 10),
                                [&] {
                                  Remove_Drop(st, 0, 48.5f);
                                  return true;
                                }),
            true);
  EXPECT_EQ(t.read("DROP.log").toStdString(), log.toStdString());
  EXPECT_EQ(t.read("DROP_DATA.log").toStdString(), "");
  Remove_Drop(st, 0, 48.5f);
  EXPECT_EQ(t.read("DROP.log").toStdString(), (log + log).toStdString());
  EXPECT_EQ(t.read("DROP_DATA.log").toStdString(),
            "Drop_SIZE= 48.5  - 12/14/2026-9:00:00 AM\r\n"
            "    LENGTH = 48.5 AND NAME = 'P1' AND FINISH = 'WHITE'\r\n");
}

TEST_F(RemoveDrop, ACommitRefusedWhileAnotherProgramReadsLeavesTheDropAndIsNoted) {
  t.write("DEBUG.txt", "");
  const QStringList before = contents("MAIN");
  {
    // Another program in the middle of reading the racks: the taking's commit is refused.
    QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
    reader.setDatabaseName(stationDatabasePath(st, kDropBinsDatabase));
    ASSERT_TRUE(reader.open());
    QSqlQuery read(reader);
    ASSERT_TRUE(read.exec("BEGIN"));
    ASSERT_TRUE(read.exec("SELECT COUNT(*) FROM MAIN") && read.next());
    Remove_Drop(st, 0, 48.5f);
    read.finish();
    read.exec("ROLLBACK");
  }
  QSqlDatabase::removeDatabase("reader");
  EXPECT_EQ(contents("MAIN"), before);
  EXPECT_TRUE(t.read("error.log").contains("Remove_Drop MAIN"))
      << t.read("error.log").toStdString();
}

// The rest of the stick after the measured length, the trim and the kerf: on a metric station
// in millimetres (the trim and kerf went off as if they were millimetres, and the rest was
// filed 15 mm longer than it is).
TEST(RefileMeasuredStock, RefilesTheStockAsTwoDrops) {
  struct Case {
    const char* what;
    bool metric;
    const char* start;
    float measured;
    QStringList filed;
  };
  const Case cases[] = {
      // 60 - 40 - trim - kerf leaves 19.375, filed as 19.3.
      {"inches", false, "60", 40, {"1/1 P1 WHITE 1 40 0", "1/2 P1 WHITE 1 19.3 0"}},
      // 1524 - 1016 - 12.7 - 3.175 leaves 492.125.
      {"millimetres", true, "1524", 1016, {"1/1 P1 WHITE 1 1016 0", "1/2 P1 WHITE 1 492.1 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveDropRacks f;
    Station& st = f.st;
    Parameters& p = st.shell.params;
    if (c.metric) {
      p.METRIC = -1;
      p.UNIT_FACTOR = 25.4f;
    }
    p.MAT_TRIM[0] = 0.5f;
    p.MAT_SAW_KERF[0] = 0.125f;
    p.DROP_TRACKING = -1;
    p.PRINT_LABELS = 1;
    st.optimizer.GROUP[0] = 1;
    f.setPieces("1");
    f.work(0).lstStartSize.fill({c.start});
    f.exec(QString("UPDATE MAIN SET LENGTH = %1 WHERE BIN_NUMBER = 2 AND SLOT = 2").arg(c.start));
    f.makeRack("SPARE", {{1, 1}, {1, 2}}, {"ALL", 1, 12, 5000});
    f.rail(0).List2.fill({"SPARE"});
    Refile_Measured_Stock(st, c.measured, "P1", 0);
    EXPECT_EQ(f.contents("MAIN")[3], "2/2    0 0 0");
    EXPECT_EQ(f.contents("SPARE"), c.filed);
  }
}

// The operator is told where each drop goes only once both are filed: a placing notice
// waiting for OK when the power went lost the second drop, its stick already taken out.
TEST(RefileMeasuredStock, BothDropsAreFiledBeforeEitherIsTold) {
  RemoveDropRacks f;
  Station& st = f.st;
  st.shell.params.DROP_TRACKING = -1;
  st.shell.params.PRINT_LABELS = -1;  // tags and the placing message
  st.optimizer.GROUP[0] = 1;
  f.setPieces("1");
  f.work(0).lstStartSize.fill({"60"});
  f.makeRack("SPARE", {{1, 1}, {1, 2}});
  f.rail(0).List2.fill({"SPARE"});
  QStringList filedWhenTold;
  f.t.dialogs->onAsk = [&](const DialogRequest&) {
    filedWhenTold << QString::number(
        f.scalar("SELECT COUNT(*) FROM SPARE WHERE NAME = 'P1'").toInt());
  };
  f.t.dialogs->expect("Place 40 in Drop in Rack SPARE --BIN 1 SLOT 1", msgbox::Ok)
      .expect("Place 20 in Drop in Rack SPARE --BIN 1 SLOT 2", msgbox::Ok);
  Refile_Measured_Stock(st, 40, "P1", 0);
  EXPECT_EQ(filedWhenTold, (QStringList{"2", "2"}));
  EXPECT_TRUE(f.t.dialogs->allAnswered());
  EXPECT_EQ(f.labels->jobs.size(), 2u);
}

// Rail 0's drop-source racks: a drop rack and a stock rack, trim 0.5 in.
struct FindDropRacks : Racks {
  FindDropRacks() {
    makeRack("DROPS", {{1, 1, "P1", "WHITE", 1, 48.5},
                       {1, 2, "P1", "WHITE", 1, 60},
                       {2, 1, "P1", "WHITE", 2, 60},
                       {2, 2, "P2", "WHITE", 1, 60}});
    makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
    st.shell.params.CUR_PART_NAME[0] = "P1";
    st.shell.params.MAT_TRIM[0] = 0.5f;
    st.shell.params.MAT_SAW_KERF[0] = 0.125f;
    rail(0).List1.fill({"DROPS", "STOCK"});
  }
  // The location found for `length` and the length text it leaves.
  QString find(const QString& length, QString* left = nullptr) {
    QString text = length;
    const QString location = Find_Drop_Location(st, text, 0, 1, "WHITE");
    if (left) *left = text;
    return location;
  }
};
struct FindDrop : ::testing::Test, FindDropRacks {};

TEST_F(FindDrop, ReservesTheFirstSlotWithPiecesNotYetPromised) {
  QString left;
  EXPECT_EQ(find("60", &left), "BIN 1 --  Slot 2");
  EXPECT_EQ(left, "59.5");
  EXPECT_EQ(rail(0).DataDrop, "DROPS");
  EXPECT_EQ(find("60"), "BIN 2 --  Slot 1");
  EXPECT_EQ(find("60"), "BIN 2 --  Slot 1");
  // Every matching slot promised: the last one is promised again.
  EXPECT_EQ(find("60"), "BIN 2 --  Slot 1");
  EXPECT_EQ(contents("DROPS")[1], "1/2 P1 WHITE 1 60 1");
  EXPECT_EQ(contents("DROPS")[2], "2/1 P1 WHITE 2 60 3");
  EXPECT_EQ(find("48.5"), "BIN 1 --  Slot 1");
  EXPECT_EQ(find("48.5"), "BIN 1 --  Slot 1");
  EXPECT_EQ(contents("DROPS")[0], "1/1 P1 WHITE 1 48.5 2");
}

// A drop of the same length in a later rack is promised before a slot already promised:
// the operator is not sent to an empty slot, and the drop taken leaves its own slot.
TEST_F(FindDrop, APromisedSlotGivesWayToAFreeOneInALaterRack) {
  makeRack("SPARE", {{3, 1, "P1", "WHITE", 1, 48.5}});
  rail(0).List1.fill({"DROPS", "SPARE", "STOCK"});
  EXPECT_EQ(find("48.5"), "BIN 1 --  Slot 1");
  EXPECT_EQ(find("48.5"), "BIN 3 --  Slot 1");
  EXPECT_EQ(rail(0).DataDrop, "SPARE");
  EXPECT_EQ(rail(0).List1.selected(), "SPARE");
  // Every one promised: the first rack's last match, as within one rack.
  EXPECT_EQ(find("48.5"), "BIN 1 --  Slot 1");
  EXPECT_EQ(rail(0).DataDrop, "DROPS");
  EXPECT_EQ(contents("DROPS")[0], "1/1 P1 WHITE 1 48.5 2");
  EXPECT_EQ(contents("SPARE"), QStringList({"3/1 P1 WHITE 1 48.5 1"}));
}

TEST_F(FindDrop, SearchesStockRacksWithTheTrimAndRetriesOnceTwoTrimsShorter) {
  QString left;
  EXPECT_EQ(find("143.5", &left), "BIN 1 --  Slot 1");  // 143.5 + trim
  EXPECT_EQ(left, "143.5");
  EXPECT_EQ(rail(0).DataDrop, "STOCK");
  EXPECT_EQ(rail(0).List1.selected(), "STOCK");
  EXPECT_EQ(find("49.5", &left), "BIN 1 --  Slot 1");  // found as 48.5 on the second search
  EXPECT_EQ(left, "48");
  EXPECT_EQ(find("70", &left), "UNKNOWN");
  EXPECT_EQ(left, "70");  // not found: the length as given, not two trims short
  rail(0).List1.clear();
  EXPECT_EQ(find("60", &left), "");
  EXPECT_EQ(left, "60");
}

// What a rack row's usable length becomes in the stock text and what the slot search makes
// of it again, on each kind of machine: a drop of 60 and a mill length of 144, trim 0.5.
TEST_F(FindDrop, UsableLengthsRoundTripThroughTheStockTextAndTheSlotSearch) {
  struct Case {
    const char* machine;
    qint16 pusher, dual;
    float kerf;
    int rail;
    QString dropText, dropLocation, dropLeft;
    QString stockText, stockLocation, stockLeft;
  };
  const std::vector<Case> cases{
      {"plain", 0, 0, 0.125f, 0, "60.", "BIN 1 --  Slot 2", "59.5", "143.5", "BIN 1 --  Slot 1",
       "143.5"},
      // Wide kerf: drops are offered whole but searched two trims longer, so they are found
      // only on the second search.
      {"plain, wide kerf", 0, 0, 0.75f, 0, "60.", "BIN 1 --  Slot 2", "59.5", "143.",
       "BIN 1 --  Slot 1", "143.5"},
      {"pusher", 1, 0, 0.125f, 0, "49.375", "BIN 1 --  Slot 2", "59.5", "133.375",
       "BIN 1 --  Slot 1", "143.5"},
      // Rail 2 reaches 12 in.: the stock text and the slot search both take the rail's own.
      {"pusher, rail 1", 1, 0, 0.125f, 1, "47.375", "BIN 1 --  Slot 2", "59.5", "131.375",
       "BIN 1 --  Slot 1", "143.5"},
      {"two rails", 0, 1, 0.125f, 0, "47.375", "BIN 1 --  Slot 2", "59.5", "131.375",
       "BIN 1 --  Slot 1", "143.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    FindDropRacks f;
    Parameters& p = f.st.shell.params;
    f.setMachine(c.pusher, c.dual);
    for (int r = 0; r < 2; ++r) {
      p.MAT_SAW_KERF[r] = c.kerf;
      p.MAT_TRIM[r] = 0.5f;
      p.CUR_PART_NAME[r] = "P1";
    }
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(f.st, db));
    ASSERT_TRUE(db.exec("DELETE FROM DROPS WHERE LENGTH <> 60 OR BIN_NUMBER <> 1"));
    db.close();
    int railIndex = c.rail;
    const QStringList text =
        Get_Available_Drops(f.st, "P1", "WHITE", railIndex, dropmode::AllRacks).split('\\');
    ASSERT_EQ(text.value(0), "2");
    EXPECT_EQ(text.value(1), c.dropText);
    EXPECT_EQ(text.value(5), c.stockText);
    for (auto [usable, location, left] : {std::tuple{c.dropText, c.dropLocation, c.dropLeft},
                                          std::tuple{c.stockText, c.stockLocation, c.stockLeft}}) {
      QString length = usable;
      EXPECT_EQ(Find_Drop_Location(f.st, length, c.rail, 1, "WHITE"), location)
          << usable.toStdString();
      EXPECT_EQ(length, left);
    }
  }
}

// A stock rack uploaded from a file keeps the file's lengths (143.75), and a slot edited by
// hand may hold 39.37: the optimizer is offered their usable lengths to the thousandth, and
// the plan must find the slot again, or the operator is sent to pull a stick of no slot at a
// length short by the machine allowance, and the load leaves the stick in the rack.
TEST_F(FindDrop, SlotsNotInTenthsAreFoundFromTheirStockTextAndLeaveTheRackWhenLoaded) {
  struct Case {
    const char* machine;
    qint16 pusher, dual;
    float unit;
    double drop, stock;  // rack lengths, display units
  };
  const std::vector<Case> cases{
      {"plain", 0, 0, 1, 39.37, 143.75},
      {"pusher", 1, 0, 1, 39.37, 143.75},
      {"two rails", 0, 1, 1, 39.37, 143.75},
      {"pusher, metric", 1, 0, 25.4f, 1000.37, 3651.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    FindDropRacks f;
    Parameters& p = f.st.shell.params;
    f.setMachine(c.pusher, c.dual);
    p.UNIT_FACTOR = c.unit;
    for (int r = 0; r < 2; ++r) {
      p.MAT_SAW_KERF[r] = 0.125f;
      p.MAT_TRIM[r] = 0.5f;
      p.CUR_PART_NAME[r] = "P1";
    }
    f.exec("DELETE FROM DROPS WHERE BIN_NUMBER <> 1 OR SLOT <> 2");
    f.exec(QString("UPDATE DROPS SET LENGTH = %1").arg(c.drop));
    f.exec(QString("UPDATE STOCK SET LENGTH = %1").arg(c.stock));
    int railIndex = 0;
    const QStringList text =
        Get_Available_Drops(f.st, "P1", "WHITE", railIndex, dropmode::AllRacks).split('\\');
    ASSERT_EQ(text.value(0), "2");
    for (const auto& [usable, rack, location, before] :
         {std::tuple{text.value(1), "DROPS", "BIN 1 --  Slot 2", 1},
          std::tuple{text.value(5), "STOCK", "BIN 1 --  Slot 1", 30}}) {
      SCOPED_TRACE(rack);
      QString length = usable;
      ASSERT_EQ(Find_Drop_Location(f.st, length, 0, 1, "WHITE"), location) << usable.toStdString();
      EXPECT_EQ(f.rail(0).DataDrop, rack);
      // The load takes the stick out of its slot at the pull list's length, in tenths.
      RailWork& w = f.work(0);
      w.lstStartSize.fill({QString::number(Round_Tenth(Val(length) + p.MAT_TRIM[0] * c.unit))});
      w.lst_BinName.fill({rack});
      w.lst_Qty.fill({"1"});
      w.lst_FINISH.fill({"WHITE"});
      for (RailList* l : {&w.lstStartSize, &w.lst_BinName, &w.lst_Qty, &w.lst_FINISH}) l->index = 0;
      Remove_Drop(f.st, 0, float(Round_Tenth(Val(w.lstStartSize.selected()))));
      EXPECT_EQ(f.scalar(QString("SELECT sum(QTY) FROM %1").arg(rack)).toInt(), before - 1);
    }
  }
}

}  // namespace
