#include <gtest/gtest.h>

#include "common/kill_child.h"
#include "manual/pattern_files.h"
#include "manual/pattern_fixture.h"

namespace {

const char* kFolderVariable = "CUTLINE_PATTERN_MERGER";
constexpr int kOldPatterns = 20, kNewPatterns = 20000;

// The child's side of the test below: merges a large PATTERN.CSV into the store of the folder
// it is given, again and again, and is killed while it does. Only runs as that child.
TEST(PatternMerger, MergesUntilKilled) {
  const auto st = Test_Child_Station(kFolderVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of PatternMergeCrash";
  for (;;) Merge_Pattern_Csv(*st, st->files.root() + "/PATTERN.CSV", false);
}

// The editor's merge killed at any moment leaves the whole old store or the whole new one.
TEST(PatternMergeCrash, AKilledMergeLeavesTheStoreWholeOrUnchanged) {
  QRandomGenerator random(5);
  QByteArray file;
  for (int i = 1; i <= kNewPatterns; ++i) file += "NEW" + QByteArray::number(i) + ",10,20 1/2\r\n";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    Make_Pattern_Db(t);
    for (int i = 1; i <= kOldPatterns; ++i) Add_Pattern_Row(t, QString("OLD%1").arg(i), {10});
    t.write("PATTERN.CSV", file);

    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"PatternMerger.MergesUntilKilled", kFolderVariable, t.dir.path()}, random, 400000));

    Expect_Old_Or_New_Patterns(t, kOldPatterns, kNewPatterns);
  }
}

}  // namespace
