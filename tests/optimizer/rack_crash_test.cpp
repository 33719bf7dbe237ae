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
  if (qgetenv(kWorkVariable) == "refile") {
    // A stick of 144 measured at 100: it leaves its slot for two drops, again and again.
    Parameters& p = st->shell.params;
    p.CUR_PART_NAME[0] = "P1";
    p.MAT_TRIM[0] = 0.5f;
    p.MAT_SAW_KERF[0] = 0.125f;
    p.DROP_TRACKING = -1;
    p.PRINT_LABELS = 0;
    st->shell.CONTROLLER_TYPE = 99;  // no placing message to wait on
    st->optimizer.GROUP[0] = 1;
    RailWork& w = st->run.rail[0];
    for (auto [list, item] : {std::pair{&w.lstStartSize, "144"},
                              {&w.lst_BinName, "RACK"},
                              {&w.lst_Qty, "1"},
                              {&w.lst_FINISH, "WHITE"}}) {
      list->fill({item});
      list->index = 0;
    }
    st->optimizer.drops.rail[0].List2.fill({"RACK"});
    for (;;) {
      Database db;
      if (openDropBinsDatabase(*st, db) && db.transaction() &&
          db.exec("UPDATE RACK SET NAME = '', FINISH = '', QTY = 0, LENGTH = 0") &&
          db.exec("UPDATE RACK SET NAME = 'P1', FINISH = 'WHITE', QTY = 1, LENGTH = 144 "
                  "WHERE SLOT = 1"))
        db.commit();
      db.close();
      Refile_Measured_Stock(*st, 100, "P1", 0);
    }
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

// A stick re-filed as two drops after a measured-length correction: a kill leaves the stick
// in its slot, or both drops filed in its place; never the stick gone with no drop or one.
TEST_F(RackCrash, AKilledMeasuredLengthCorrectionLeavesTheStickOrBothDrops) {
  makeRack("RACK", {{1, 1, "P1", "WHITE", 1, 144}, {1, 2}, {1, 3}});
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(runAndKill("refile", 60));
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    QStringList held;
    auto q = db.select("SELECT LENGTH FROM RACK WHERE QTY > 0 AND NAME = 'P1' ORDER BY LENGTH");
    while (q && q->next()) held << QString::number(q->value(0).toDouble());
    EXPECT_TRUE(held == QStringList{"144"} || held == (QStringList{"43.3", "100"}))
        << held.join(", ").toStdString();
  }
}

}  // namespace
