#include <gtest/gtest.h>

#include "common/kill_child.h"
#include "optimizer/material.h"
#include "optimizer/material_fixture.h"

namespace {

const char* kFolderVariable = "CUTLINE_MATERIAL_MERGER";
// Small enough that the child merges several times within the longest wait before the
// kill, so kills fall in the writing too, not only in the reading of the file.
constexpr int kOldParts = 30, kNewParts = 2000;

// The child's side of the test below: merges a large file into the master of the folder it
// is given, emptying it first, again and again, and is killed while it does. Only runs as that
// child.
TEST(MaterialMerger, MergesUntilKilled) {
  const auto st = Test_Child_Station(kFolderVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of MaterialCrash";
  for (;;) MERGE_MATERIAL(*st, st->files.root() + "/parts.csv", msgbox::Yes);
}

// A merge killed at any moment leaves the whole old master or the whole new one.
TEST(MaterialCrash, AKilledMergeLeavesTheMasterWholeOrUnchanged) {
  QRandomGenerator random(7);
  QByteArray file;
  for (int i = 1; i <= kNewParts; ++i) file += "NEW" + QByteArray::number(i) + ",,20,.125,.5,3\r\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    makeMaterialDb(t);
    for (int i = 1; i <= kOldParts; ++i) addPart(t, QString("OLD%1").arg(i), {});
    t.write("parts.csv", file);

    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"MaterialMerger.MergesUntilKilled", kFolderVariable, t.dir.path()}, random, 400000));

    Database db;
    ASSERT_TRUE(openStationDatabase(db, *t.station, "MATERIAL.MDB"));
    const int total = db.scalar("SELECT COUNT(*) FROM EXTRUSION").toInt();
    const int old = db.scalar("SELECT COUNT(*) FROM EXTRUSION WHERE PART_NAME LIKE 'OLD%'").toInt();
    EXPECT_TRUE((total == kOldParts && old == kOldParts) || (total == kNewParts && old == 0))
        << total << " parts, " << old << " old";
  }
}

}  // namespace
