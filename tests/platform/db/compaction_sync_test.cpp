#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/db/database.h"

// The files and folders this test binary's own code forced onto the disk, by the name
// their descriptor had when it was synced. The definition takes the place of the C
// library's for every call made from this executable (the platform layers are linked
// into it); the sync itself is still done.
namespace {
QStringList gSynced;
}

extern "C" int fsync(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n > 0) gSynced << QString::fromLocal8Bit(target, int(n));
  return int(syscall(SYS_fsync, fd));
}

namespace {

// A power loss after a compaction must find the old database or the whole compacted one:
// the copy is on the disk before it takes the database's name, and the folder entry after.
TEST(CompactionSync, TheCopyIsOnTheDiskBeforeItReplacesTheDatabaseAndTheFolderAfter) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mdb");
  {
    Database db;
    ASSERT_TRUE(db.create(path));
    ASSERT_TRUE(db.createTable("T", {{"NAME", ColumnType::Text, 50, {}}}));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(db.exec("INSERT INTO T (NAME) VALUES (?)", {i}));
    ASSERT_TRUE(db.exec("DELETE FROM T WHERE NAME > '1'"));
  }
  gSynced.clear();
  ASSERT_FALSE(compactDatabase(path));

  const QString folder = QFileInfo(path).canonicalPath();
  qsizetype copy = -1, dirSync = -1;
  for (qsizetype i = 0; i < gSynced.size(); ++i) {
    const QFileInfo synced(gSynced[i]);
    if (synced.fileName().startsWith("~t.mdb.") && synced.fileName().endsWith(".compact")) copy = i;
    if (gSynced[i] == folder) dirSync = i;
  }
  EXPECT_GE(copy, 0) << gSynced.join(", ").toStdString();
  EXPECT_GT(dirSync, copy) << gSynced.join(", ").toStdString();

  Database db;
  ASSERT_TRUE(db.open(path));
}

}  // namespace
