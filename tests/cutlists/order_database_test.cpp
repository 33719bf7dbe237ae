#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/kill_child.h"
#include "common/recording_front_screen.h"
#include "common/test_station.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/order_database.h"
#include "merge_fixtures.h"
#include "platform/db/database.h"

TEST(OrderDatabase, WithoutACommandTheFunctionIsNotAvailable) {
  TestStation t;
  t.dialogs->expect("\"CreateBatchID\" DID NOT RUN.\nTHE ORDER DATABASE IS NOT AVAILABLE",
                    msgbox::Ok);
  EXPECT_FALSE(CALL_ACCESS_FUNCTION(*t, "CreateBatchID", {}, "7"));
}

TEST(OrderDatabase, RunsTheCommandWithItsArgumentsAndNoShell) {
  TestStation t;
  const QString calls = orderDatabaseCommand(t);
  EXPECT_TRUE(CALL_ACCESS_FUNCTION(*t, "CreateBatchID", {}, "7"));
  EXPECT_TRUE(CALL_ACCESS_FUNCTION(*t, "ORDER", t.path("MERGE.MDB"), "1234"));
  EXPECT_TRUE(CALL_ACCESS_FUNCTION(*t, "UpdateBinLocation", {}, {}));
  EXPECT_EQ(QString(t.read(calls)), t.path("Corlath.mdb") + " CreateBatchID 7\n" +
                                        t.path("MERGE.MDB") + " ORDER 1234\n" +
                                        t.path("Corlath.mdb") + " UpdateBinLocation\n");

  // An order number that is not a number is never handed on.
  t.dialogs->expect("\"12; rm x\" IS NOT A NUMBER", msgbox::Ok);
  EXPECT_FALSE(CALL_ACCESS_FUNCTION(*t, "ORDER", {}, "12; rm x"));
  EXPECT_EQ(t.read(calls).count('\n'), 3);

  orderDatabaseCommand(t, 3);
  t.dialogs->expect("ENDED WITH CODE 3", msgbox::Ok);
  EXPECT_FALSE(CALL_ACCESS_FUNCTION(*t, "ORDER", {}, "5"));
}

// Build code 10, machine type 2: the operator's order number goes to the order database.
TEST(OrderDatabase, ImportButtonLooksUpTheTypedOrder) {
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 10;
  t->shell.machineRecord.Machine_TYPE = 2;
  const QString calls = orderDatabaseCommand(t);
  RecordingFrontScreen production(*t);
  t.dialogs->expect("ENTER ORDER NUMBER", msgbox::Ok, "4711");
  MergeCutlist_Click(*t);
  EXPECT_EQ(QString(t.read(calls)), t.path("MERGE.MDB") + " ORDER 4711\n");
  // The status bar says what the station waits for while the order database works.
  EXPECT_EQ(production.told,
            QStringList({"status bar:LOOKING UP ORDER - 4711 .....Please Wait...", "status bar:"}));
  // It is asked on the on-screen keypad, which the touch screen and the wedge type into (a
  // plain input box took only a keyboard's keys).
  ASSERT_FALSE(t.dialogs->seen().empty());
  EXPECT_EQ(t.dialogs->seen().front().kind.toStdString(), "KEYPAD");
}

// Build code 10, the other machine types with an unattended merge: the batch is made by the
// order database, under its own status text; a failed run clears it too.
TEST(OrderDatabase, ImportButtonGeneratesTheBatchUnderItsStatusText) {
  for (const int exitCode : {0, 3}) {
    TestStation t;
    t->shell.machineRecord.Mfg_Number = 10;
    t->shell.machineRecord.Machine_TYPE = 0;
    t->cutlists.AUTO_MERGE = true;
    const QString calls = orderDatabaseCommand(t, exitCode);
    RecordingFrontScreen production(*t);
    t.dialogs->always("", msgbox::Ok);
    MergeCutlist_Click(*t);
    EXPECT_TRUE(QString(t.read(calls)).endsWith(" CreateBatchID 0\n")) << t.read(calls).data();
    EXPECT_EQ(production.told,
              QStringList({"status bar:GENERATING CUTLIST......Please Wait...", "status bar:"}))
        << exitCode;
  }
}

namespace {

const char* kBinFolder = "CUTLINE_BIN_LOCATION_WRITER";

// The child's side of the test below: each round tells the order database the bins of an
// import of 50 rows, orders N-1 to N-50 for round N (on from the last round stored), until
// it is killed.
TEST(BinLocationWriter, WritesBinsUntilKilled) {
  const auto st = Test_Child_Station(kBinFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of BinLocationCrash";
  int first = 1;  // after the rounds of the children killed before
  {
    Database db;
    ASSERT_TRUE(db.open(st->files.path("Corlath.mdb")));
    first += db.scalar("SELECT max(CAST(\"Order\" AS INTEGER)) FROM tblBinLocation").toInt();
  }
  for (int round = first;; ++round) {
    std::vector<BinLocationUpdate> bins;
    for (int row = 1; row <= 50; ++row)
      bins.push_back({QStringLiteral("%1-%2").arg(round).arg(row), QStringLiteral("1 - A-1")});
    ASSERT_TRUE(Update_Bin_Locations(*st, bins));
  }
}

// Killed anywhere: an import's bins are in the order database all or not at all, and a long
// import's bins go in without a disk write for each.
TEST(BinLocationCrash, AKilledImportLeavesNoBinsHalfTold) {
  TestStation t;
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("Corlath.mdb")));
    ASSERT_TRUE(db.createTable("tblBinLocation", {{"Order", ColumnType::Text, 50, {}},
                                                  {"WINDOW", ColumnType::Text, 50, {}},
                                                  {"Bin", ColumnType::Text, 50, {}}}));
  }
  QRandomGenerator random(20261217);
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"BinLocationWriter.WritesBinsUntilKilled", kBinFolder, t.dir.path()}, random,
        300000));
    Database db;
    ASSERT_TRUE(db.open(t.path("Corlath.mdb")));
    auto q = db.select(
        "SELECT \"Order\", count(*), count(DISTINCT WINDOW) FROM tblBinLocation GROUP BY 1");
    ASSERT_TRUE(q);
    while (q->next())
      EXPECT_EQ((q->value(1).toString() + " " + q->value(2).toString()).toStdString(), "50 50")
          << "order " << q->value(0).toString().toStdString();
  }
  Database db;
  ASSERT_TRUE(db.open(t.path("Corlath.mdb")));
  EXPECT_GT(db.scalar("SELECT count(*) FROM tblBinLocation").toInt(), 0);
}

}  // namespace
