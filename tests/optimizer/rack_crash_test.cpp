#include <gtest/gtest.h>

#include "common/kill_child.h"
#include "optimizer/drop_racks.h"
#include "optimizer/stock_upload.h"
#include "rack_fixture.h"

namespace {

const char* kFolderVariable = "CUTLINE_RACK_WRITER";
const char* kWorkVariable = "CUTLINE_RACK_WORK";
constexpr int kOldSlots = 40, kNewSlots = 20000, kBigRack = 5000;

// The child's side of the test below: writes to the racks of the folder it is given, again
// and again, and is killed while it does. Only runs as that child.
TEST(RackWriter, WritesUntilKilled) {
  const auto st = Test_Child_Station(kFolderVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of RackCrash";
  st->shell.params.MAT_STOCK_SIZE[0] = 144;
  if (qgetenv(kWorkVariable) == "import") {
    for (;;) Import_Stock_Inventory(*st);
  }
  QList<NewSlot> rows;
  for (int i = 1; i <= kBigRack; ++i) rows.push_back({qint16(i), 1});
  for (;;) {
    Database db;
    if (openDropBinsDatabase(*st, db)) db.exec("DROP TABLE IF EXISTS BIG");
    db.close();
    QString name = "BIG";
    Create_Rack_With_Slots(*st, name, rows, "ALL");
  }
}

struct RackCrash : RackFixture {
  QRandomGenerator random{19};

  // Starts the writer on this station's folder and kills it within `maxMs` milliseconds of
  // writing.
  void runAndKill(const char* work, int maxMs) {
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"RackWriter.WritesUntilKilled", kFolderVariable, t.dir.path(), {{kWorkVariable, work}}},
        random, maxMs * 1000));
  }
};

TEST_F(RackCrash, AKilledWriterLeavesTheRacksWholeOrUnchanged) {
  QByteArray file;
  for (int i = 1; i <= kNewSlots; ++i) file += QByteArray::number(i) + ",NEW,WHITE,144,1,\r\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<SlotRow> old;
    for (int i = 1; i <= kOldSlots; ++i) old.push_back({i, 1, "OLD", "WHITE", 1, 96});
    exec("DROP TABLE IF EXISTS STOCK");
    makeRack("STOCK", old, {"STOCK"});
    t.write("UPLOAD.CSV", file);
    ASSERT_NO_FATAL_FAILURE(runAndKill("import", 400));
    const int total = scalar("SELECT COUNT(*) FROM STOCK").toInt();
    const int fresh = scalar("SELECT COUNT(*) FROM STOCK WHERE NAME = 'NEW'").toInt();
    EXPECT_TRUE((total == kOldSlots && fresh == 0) || (total == kNewSlots && fresh == kNewSlots))
        << total << " slots, " << fresh << " imported";

    exec("DROP TABLE IF EXISTS BIG");
    ASSERT_NO_FATAL_FAILURE(runAndKill("create", 150));
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    if (db.tableExists("BIG")) EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM BIG").toInt(), kBigRack);
  }
}

}  // namespace
