#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "backup_fixture.h"
#include "common/kill_child.h"
#include "common/test_station.h"
#include "platform/desktop/file_copy.h"
#include "platform/zip/zip_archive.h"
#include "services/codepage.h"
#include "shell/backup.h"

namespace {

const char* kFolderVariable = "CUTLINE_BACKUP_WRITER";

// The emergency disk's folder and the folder the databases are copied into, both kept in
// the program folder (neither is packed or backed up itself).
QString diskFolder(const QString& root) {
  return root + "/disk";
}
QString serverFolder(const QString& root) {
  return root + "/server";
}

QByteArray parameterLine(int round) {
  return "ROUND " + QByteArray::number(round) + ",\r\n";
}

// Working databases of a few hundred kilobytes each, so that every copy takes a while.
void makeStation(TestStation& t) {
  for (const DatabaseCopy& pair : Working_Database_Copies()) {
    if (pair.database == "Notlist.mdb") continue;
    ASSERT_TRUE(Make_Marked_Database(t.path(pair.database), "0"));
    Database db;
    ASSERT_TRUE(db.open(t.path(pair.database)));
    ASSERT_TRUE(db.createTable("FILL", {{"X", ColumnType::Memo, 0, {}}}));
    QByteArray noise(150000, '\0');
    for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));
    ASSERT_TRUE(db.exec("INSERT INTO FILL (X) VALUES (?)", {QString::fromLatin1(noise.toHex())}));
  }
  t.write("ini/vro2.ini", parameterLine(0));
  t.write("ini/timer.ini", "T,\r\n");
  ASSERT_TRUE(QDir().mkpath(diskFolder(t.dir.path())));
  ASSERT_TRUE(QDir().mkpath(serverFolder(t.dir.path())));
}

// The child's side of the test below: marks the databases and the parameter file with the
// round's number, then backs them up, packs the emergency disk, copies them to the server's
// folders and restores the parameters, round after round, until it is killed.
TEST(BackupWriter, BacksUpUntilKilled) {
  const auto st = Test_Child_Station(kFolderVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of BackupCrash";
  const QString root = st->files.root();
  for (int round = 1;; ++round) {
    for (const DatabaseCopy& pair : Working_Database_Copies())
      if (st->files.exists(pair.database))
        ASSERT_TRUE(Set_Marker(st->files.path(pair.database), QString::number(round)));
    ASSERT_TRUE(writeFileAtomic(st->files.path("ini/vro2.ini"), parameterLine(round)));
    ASSERT_EQ(Backup_Databases_Local(*st), QString());
    ASSERT_TRUE(Backup_Parameters_Local(*st));
    ASSERT_EQ(Make_Emergency_Zip(*st, diskFolder(root)), QString());
    BACKUP_DATABASE(*st, serverFolder(root));
    ASSERT_TRUE(CopyFilesOnce(*st, root + "/*.mdb", serverFolder(root) + "/DATABASE"));
    ASSERT_TRUE(writeFileAtomic(st->files.path("ini/vro2.ini"), "CHANGED,\r\n"));
    ASSERT_EQ(Restore_Parameters(*st), RestoreOutcome::Restored);
  }
}

// A database file that opens, reads through and holds a round's number.
void expectWholeDatabase(const QString& path) {
  SCOPED_TRACE(path.toStdString());
  bool number = false;
  Database_Marker(path).toInt(&number);
  EXPECT_TRUE(number) << "not a whole database";
}

// vro2.ini itself is CHANGED between a round's backup and its restore.
void expectWholeParameterFile(const QByteArray& bytes, bool working = false) {
  static const QRegularExpression whole("^ROUND \\d+,\r\n$");
  if (working && bytes == "CHANGED,\r\n") return;
  EXPECT_TRUE(whole.match(QString::fromLatin1(bytes)).hasMatch()) << bytes.toStdString();
}

// A backup, the emergency disk or a parameter restore killed at any moment leaves every
// working database and parameter file, every copy and the archive whole: the one before
// or the new one, never a part of it. The next backup goes through.
TEST(BackupCrash, KilledAnywhereLeavesEveryFileAndCopyWhole) {
  QRandomGenerator random(QRandomGenerator::global()->generate());
  for (int kill = 0; kill < 12; ++kill) {
    SCOPED_TRACE(kill);
    TestStation t;
    ASSERT_NO_FATAL_FAILURE(makeStation(t));
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"BackupWriter.BacksUpUntilKilled", kFolderVariable, t.dir.path()}, random, 400000));
    restart(t);

    for (const DatabaseCopy& pair : Working_Database_Copies()) {
      if (pair.database == "Notlist.mdb") continue;
      expectWholeDatabase(t.path(pair.database));
      if (QFile::exists(t.path(pair.copy))) expectWholeDatabase(t.path(pair.copy));
    }
    expectWholeParameterFile(t.read("ini/vro2.ini"), true);
    if (QFile::exists(t.path("ini/vro2.bak"))) expectWholeParameterFile(t.read("ini/vro2.bak"));

    const QString root = t.dir.path();
    for (const char* name : {"cutlist.mdb", "MATERIAL.mdb", "dropbins.mdb"}) {
      const QString copy = StationFolder::resolveIn(serverFolder(root), name);
      if (QFile::exists(copy)) expectWholeDatabase(copy);
    }
    for (const QFileInfo& copy :
         QDir(serverFolder(root) + "/DATABASE").entryInfoList({"*.mdb"}, QDir::Files))
      expectWholeDatabase(copy.filePath());
    const QString archive = diskFolder(root) + "/vro.zip";
    if (QFile::exists(archive)) {
      const auto names = Zip_Entry_Names(archive);
      ASSERT_TRUE(names) << "the archive cannot be read";
      EXPECT_EQ(names->size(), 7) << names->join(',').toStdString();
      QTemporaryDir unpacked;
      for (const QString& name : *names) {
        const auto bytes = Zip_Read_Entry(archive, name);
        ASSERT_TRUE(bytes) << name.toStdString();
        if (name.endsWith(".ini") && name != "vro2.ini") continue;
        if (name == "vro2.ini") {
          expectWholeParameterFile(*bytes);
          continue;
        }
        ASSERT_TRUE(writeFileAtomic(unpacked.filePath(name), *bytes));
        expectWholeDatabase(unpacked.filePath(name));
      }
    }

    // What the killed round left in the way does not stop the next one, and a part-made
    // archive is cleared from the disk.
    EXPECT_EQ(Backup_Databases_Local(*t), QString());
    EXPECT_EQ(Make_Emergency_Zip(*t, diskFolder(root)), QString());
    EXPECT_EQ(QDir(diskFolder(root))
                  .entryList(QDir::Files | QDir::Hidden | QDir::System)
                  .join(',')
                  .toStdString(),
              "vro.zip");
    EXPECT_TRUE(Backup_Parameters_Local(*t));
  }
}

}  // namespace
