/*
 * Copies files between a station's folder and a simulated network share, then checks contents,
 * progress reports and the network flag. Drive G is mapped to a folder inside the test directory,
 * so pointing it at a folder that does not exist plays a share that is away. APIFileCopy reports
 * its attempts and files through a callback and waits between attempts on the test clock, so
 * retries cost no real time. CopyFilesOnce and ExpandCopySource are tested without the retries.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/test_station.h"
#include "platform/desktop/file_copy.h"

namespace {

struct CopyFixture : ::testing::Test {
  TestStation t;
  void SetUp() override {
    // The two .mdb files differ in the case of their extension, so "*.mdb" has to match both and
    // leave notes.txt behind.
    t.write("cutlist.mdb", "lists");
    t.write("Pattern.MDB", "patterns");
    t.write("notes.txt", "notes");
    QDir(t.dir.path()).mkpath("server/LINE2/DATABASE");
    t->settings.setDriveFolder('G', t.path("server"));
  }
};

}  // namespace

TEST_F(CopyFixture, WildcardsCopyEveryMatchingFileWhateverItsCase) {
  std::vector<CopyStep> steps;
  ASSERT_TRUE(APIFileCopy(*t, t.path("*.mdb"), "G:\\LINE2\\DATABASE", "BACKUP",
                          [&](const CopyStep& s) { steps.push_back(s); }));
  EXPECT_EQ(t.read("server/LINE2/DATABASE/cutlist.mdb"), "lists");
  EXPECT_EQ(t.read("server/LINE2/DATABASE/Pattern.MDB"), "patterns");
  EXPECT_FALSE(QFile::exists(t.path("server/LINE2/DATABASE/notes.txt")));
  EXPECT_EQ(t->shell.NETWORK_DOWN, 0);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().fileCount, 2);
  EXPECT_EQ(steps.back().fileIndex, 2);
  EXPECT_EQ(t.clock->elapsedMs(), 0);  // no waiting when the first attempt works
}

TEST_F(CopyFixture, ReplacesExistingFilesAndCopiesOneFileToAName) {
  t.write("server/LINE2/DATABASE/cutlist.mdb", "old and longer");
  // The name is found although its case differs from the file on disk. The old target is longer
  // than the five bytes of "lists", so any leftover tail would show in the comparison.
  ASSERT_TRUE(APIFileCopy(*t, "CUTLIST.MDB", "G:\\LINE2\\DATABASE\\", "Backup"));
  EXPECT_EQ(t.read("server/LINE2/DATABASE/cutlist.mdb"), "lists");
  ASSERT_TRUE(APIFileCopy(*t, "notes.txt", "notes.bak", ""));
  EXPECT_EQ(t.read("notes.bak"), "notes");
  // A wildcard copy into a folder that does not exist yet makes it.
  ASSERT_TRUE(APIFileCopy(*t, "*.txt", "G:\\LINE2\\ini", ""));
  EXPECT_EQ(t.read("server/LINE2/ini/notes.txt"), "notes");
  EXPECT_TRUE(QDir(t.path("server/LINE2/DATABASE")).entryList({"*.copying"}).isEmpty());
}

TEST_F(CopyFixture, UnreachableShareIsTriedFourTimesThenMarkedDown) {
  t->settings.setDriveFolder('G', t.path("unplugged"));
  std::vector<int> attempts;
  EXPECT_FALSE(APIFileCopy(*t, "*.mdb", "G:\\LINE2\\DATABASE", "BACKUP", [&](const CopyStep& s) {
    // A step with fileCount 0 is reported once at the start of an attempt, before any file is
    // counted.
    if (s.fileCount == 0) attempts.push_back(s.attempt);
  }));
  EXPECT_EQ(attempts, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(t->shell.NETWORK_DOWN, -1);
  // Three waits of 0 to 9 whole seconds, in virtual time.
  EXPECT_LE(t.clock->elapsedMs(), 27000);
  EXPECT_EQ(t.clock->elapsedMs() % 1000, 0);
}

TEST_F(CopyFixture, ARetryThatWorksLeavesTheNetworkUp) {
  t->settings.setDriveFolder('G', t.path("later"));
  ASSERT_TRUE(APIFileCopy(*t, "cutlist.mdb", "G:\\", "", [&](const CopyStep& s) {
    // The callback runs before attempt 3 copies anything, so that attempt already finds the
    // folder.
    if (s.attempt == 3 && s.fileCount == 0) QDir(t.dir.path()).mkpath("later");  // share back
  }));
  EXPECT_EQ(t.read("later/cutlist.mdb"), "lists");
  EXPECT_EQ(t->shell.NETWORK_DOWN, 0);
}

TEST_F(CopyFixture, ASourceThatNamesNothingFails) {
  EXPECT_FALSE(CopyFilesOnce(*t, "*.zip", "G:\\LINE2"));
  EXPECT_FALSE(CopyFilesOnce(*t, "missing.mdb", "G:\\LINE2"));
  EXPECT_TRUE(ExpandCopySource(*t, "G:\\*.mdb").isEmpty());
  // The result carries the spelling on disk, not that of the pattern.
  EXPECT_EQ(ExpandCopySource(*t, "?attern.mdb"), QStringList{t.path("Pattern.MDB")});
}

TEST(CopyTitles, OnlyBackupAndRestoreShowProgress) {
  // The titles are compared with their case: "BACKUP" gives 340, "Backup" 84.
  const struct {
    const char* title;
    int flags;
  } cases[] = {{"BACKUP", 340}, {"RESTORE", 340}, {"Backup", 84}, {"restore", 84}, {"", 84}};
  for (const auto& c : cases) {
    EXPECT_EQ(CopyFlags(c.title), c.flags) << c.title;
    EXPECT_EQ(ShowsCopyProgress(c.title), c.flags == 340) << c.title;
  }
}
