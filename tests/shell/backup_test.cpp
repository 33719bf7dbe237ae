#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>

#include "backup_fixture.h"
#include "platform/zip/zip_archive.h"
#include "shell/backup.h"
#include "shell/backup_actions.h"
#include "shell_test_support.h"

namespace {

const PasskeyQuestion kAccepted = [] { return true; };
const PasskeyQuestion kRefused = [] { return false; };

TEST(ParameterBackup, BackupThenRestoreWhereverVro2Lives) {
  for (const bool iniFolder : {true, false}) {
    SCOPED_TRACE(iniFolder);
    TestStation t;
    const QString file = iniFolder ? "ini/vro2.ini" : "vro2.ini";
    const QString backup = iniFolder ? "ini/vro2.bak" : "vro2.bak";
    t.write(file, "SAVED,\r\n");
    (*t).shell.NETWORK_DOWN = -1;
    t.dialogs->expect("BACKUP the system parameters", msgbox::Yes)
        .expect("SYSTEM PARAMETERS SAVED.", msgbox::Ok);
    BACKUP_System_Parameters(*t, kAccepted);
    EXPECT_EQ(t.read(backup), "SAVED,\r\n");

    t.write(file, "CHANGED,\r\n");
    t.dialogs->expect("RESTORE the system parameters", msgbox::Yes);
    EXPECT_TRUE(RESTORE_System_Parameters(*t, kAccepted));
    EXPECT_EQ(t.read(file), "SAVED,\r\n");
  }
}

TEST(ParameterBackup, PasskeyAnswersAndMissingBackup) {
  TestStation t;
  t.write("vro2.ini", "LIVE,\r\n");
  // A refused passkey ends the backup before its question, and the restore without exit.
  BACKUP_System_Parameters(*t, kRefused);
  EXPECT_FALSE(RESTORE_System_Parameters(*t, kRefused));
  // Build 25 backs up without a passkey; restores always ask.
  (*t).shell.machineRecord.Mfg_Number = Build::Site25;
  t.dialogs->expect("BACKUP the system parameters", msgbox::No);
  BACKUP_System_Parameters(*t, kRefused);
  // No: nothing copied, but the exit still follows.
  t.dialogs->expect("RESTORE the system parameters", msgbox::No);
  EXPECT_TRUE(RESTORE_System_Parameters(*t, kAccepted));
  t.dialogs->expect("RESTORE the system parameters", msgbox::Yes)
      .expect("No Backup Files Found.", msgbox::Ok);
  EXPECT_TRUE(RESTORE_System_Parameters(*t, kAccepted));
  EXPECT_EQ(t.read("vro2.ini"), "LIVE,\r\n");
}

TEST(ParameterBackup, NetworkedStationStoresEveryParameterFileOnTheServer) {
  TestStation t;
  QTemporaryDir server;
  Station& st = *t;
  st.settings.setDriveFolder('G', server.path());
  st.shell.STATION_NAME = "LINE2";
  ASSERT_TRUE(QDir(server.path()).mkdir("LINE2"));  // the station's folder, without ini yet
  t.write("ini/vro2.ini", "A,\r\n");
  t.write("ini/timer.ini", "B,");
  t.dialogs->expect("BACKUP the system parameters", msgbox::Yes)
      .expect("STORED ON SERVER.", msgbox::Ok);
  BACKUP_System_Parameters(st, kAccepted);
  EXPECT_TRUE(QFile::exists(server.filePath("LINE2/ini/vro2.ini")));
  EXPECT_TRUE(QFile::exists(server.filePath("LINE2/ini/timer.ini")));
  EXPECT_FALSE(QFile::exists(t.path("ini/vro2.bak")));

  // A copy that fails every attempt is not reported as stored; the next backup of the
  // run is made locally.
  ASSERT_TRUE(QFile::remove(server.filePath("LINE2/ini/vro2.ini")));
  ASSERT_TRUE(QDir(server.path()).mkpath("LINE2/ini/vro2.ini"));  // a folder in the way
  t.dialogs->expect("BACKUP the system parameters", msgbox::Yes)
      .expect("NOT STORED ON SERVER", msgbox::Ok);
  BACKUP_System_Parameters(st, kAccepted);
  EXPECT_EQ(st.shell.NETWORK_DOWN, -1);
  t.dialogs->expect("BACKUP the system parameters", msgbox::Yes)
      .expect("SYSTEM PARAMETERS SAVED.", msgbox::Ok);
  BACKUP_System_Parameters(st, kAccepted);
  EXPECT_EQ(t.read("ini/vro2.bak"), "A,\r\n");
}

// Five of the six working databases, all marked "live", and copies marked "saved".
void makeDatabases(TestStation& t, const QString& marker, bool copies) {
  for (const DatabaseCopy& pair : Working_Database_Copies()) {
    if (pair.database == "Notlist.mdb") continue;
    ASSERT_TRUE(Make_Marked_Database(t.path(pair.database), marker));
    if (copies) ASSERT_TRUE(Make_Marked_Database(t.path(pair.copy), "saved"));
  }
}

TEST(DatabaseBackup, CopiesEveryDatabaseTheStationHasAndStopsAtOneInUse) {
  TestStation t;
  ASSERT_NO_FATAL_FAILURE(makeDatabases(t, "live", true));
  (*t).shell.NETWORK_DOWN = -1;
  // A station without Notlist.mdb still saves the databases after it.
  t.dialogs->expect("BACKUP the Database", msgbox::Yes).expect("DATABASES SAVED", msgbox::Ok);
  BACKUP_Database(*t, kAccepted);
  for (const char* copy :
       {"cutlist.mak", "Pattern.mak", "Material.mak", "Vrorpt.mak", "DROPBINS.mak"})
    EXPECT_EQ(Database_Marker(t.path(copy)), "live") << copy;
  EXPECT_FALSE(QFile::exists(t.path("Notlist.mak")));

  // A database held exclusively stops the backup there: no saved message, and the copies
  // after it keep what they had.
  for (const char* db : {"cutlist.mdb", "Pattern.mdb", "Material.mdb"})
    ASSERT_TRUE(Set_Marker(t.path(db), "newer"));
  DbError lockError;
  const int lock = lockDatabaseFile(t.path("Pattern.mdb"), true, lockError);
  ASSERT_GE(lock, 0);
  t.dialogs->expect("BACKUP the Database", msgbox::Yes)
      .expect("Pattern.mdb COULD NOT BE SAVED AS Pattern.mak:\n", msgbox::Ok);
  BACKUP_Database(*t, kAccepted);
  ::close(lock);
  EXPECT_EQ(Database_Marker(t.path("cutlist.mak")), "newer");
  EXPECT_EQ(Database_Marker(t.path("Pattern.mak")), "live");
  EXPECT_EQ(Database_Marker(t.path("Material.mak")), "live");
}

TEST(DatabaseRestore, PutsTheCopiesBackExceptThoseInUseOrMissing) {
  TestStation t;
  ASSERT_NO_FATAL_FAILURE(makeDatabases(t, "live", true));
  QFile::remove(t.path("Vrorpt.mak"));
  Database inUse;
  ASSERT_TRUE(inUse.open(t.path("Material.mdb")));
  // The operator is told what was not restored before the exit; a missing copy is no news.
  t.dialogs->expect("Overwriting Database", msgbox::Ok)
      .expect(
          "NOT RESTORED; THEY ARE KEPT AS THEY WERE:\n"
          "Material.mdb (FROM Material.mak): THE DATABASE IS IN USE.",
          msgbox::Ok);
  EXPECT_TRUE(RESTORE_Database(*t, kAccepted));
  inUse.close();
  EXPECT_FALSE(t.dialogs->seenTexts().join(' ').contains("Vrorpt"));
  EXPECT_EQ(Database_Marker(t.path("cutlist.mdb")), "saved");
  EXPECT_EQ(Database_Marker(t.path("DROPBINS.mdb")), "saved");
  EXPECT_EQ(Database_Marker(t.path("Material.mdb")), "live");
  EXPECT_EQ(Database_Marker(t.path("Vrorpt.mdb")), "live");
  // No copy of a missing database is made up, and nothing is left beside the databases.
  EXPECT_FALSE(QFile::exists(t.path("Notlist.mdb")));
  EXPECT_EQ(QDir(t.dir.path()).entryList({"~restore*", "restore.pending"}), QStringList());

  // Cancel restores nothing; the exit follows all the same.
  ASSERT_TRUE(Set_Marker(t.path("cutlist.mdb"), "live"));
  t.dialogs->expect("Overwriting Database", msgbox::Cancel);
  EXPECT_TRUE(RESTORE_Database(*t, kAccepted));
  EXPECT_EQ(Database_Marker(t.path("cutlist.mdb")), "live");
  EXPECT_FALSE(RESTORE_Database(*t, kRefused));
}

TEST(DatabaseRestore, StartCompletesASwapThatWasCutShort) {
  TestStation t;
  ASSERT_TRUE(Make_Marked_Database(t.path("cutlist.mdb"), "saved"));  // swapped already
  ASSERT_TRUE(Make_Marked_Database(t.path("Pattern.mdb"), "live"));
  ASSERT_TRUE(Make_Marked_Database(t.path("~restore.Pattern.mdb"), "saved"));
  t.write("Pattern.mdb-journal", "stale journal of the replaced file");
  t.write("restore.pending",
          "~restore.cutlist.mdb\tcutlist.mdb\r\n"
          "~restore.Pattern.mdb\tPattern.mdb\r\n");
  Finish_Pending_Restore(*t);
  EXPECT_EQ(Database_Marker(t.path("cutlist.mdb")), "saved");
  EXPECT_EQ(Database_Marker(t.path("Pattern.mdb")), "saved");
  EXPECT_FALSE(QFile::exists(t.path("Pattern.mdb-journal")));
  EXPECT_FALSE(QFile::exists(t.path("restore.pending")));

  // Without a journal the swap never began: a staged copy is dropped, the database kept.
  ASSERT_TRUE(Make_Marked_Database(t.path("~restore.cutlist.mdb"), "other"));
  Finish_Pending_Restore(*t);
  EXPECT_EQ(Database_Marker(t.path("cutlist.mdb")), "saved");
  EXPECT_FALSE(QFile::exists(t.path("~restore.cutlist.mdb")));
}

// The ways a database file is found spoilt: cut to nothing, or a page overwritten.
enum class Spoil { Emptied, PageOverwritten };

void spoil(const QString& path, Spoil how) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  if (how == Spoil::Emptied) {
    ASSERT_TRUE(file.resize(0));
    return;
  }
  ASSERT_TRUE(file.seek(2 * 4096 + 16));
  file.write(QByteArray(3000, char(0x7f)));
}

// A marked database of several pages, so that one of them can be spoilt.
void makeLargeDatabase(const QString& path, const QString& marker) {
  ASSERT_TRUE(Make_Marked_Database(path, marker));
  Database db;
  ASSERT_TRUE(db.open(path));
  ASSERT_TRUE(db.createTable("FILL", {{"X", ColumnType::Memo, 0, {}}}));
  ASSERT_TRUE(db.exec("INSERT INTO FILL (X) VALUES (?)", {QString(16000, 'x')}));
}

// A spoilt file never replaces a sound one: neither a spoilt copy the working database
// on a restore, nor a spoilt database the last good copy on a backup.
TEST(DatabaseRestore, ASpoiltCopyOrDatabaseNeverReplacesASoundOne) {
  for (const Spoil how : {Spoil::Emptied, Spoil::PageOverwritten}) {
    SCOPED_TRACE(int(how));
    TestStation t;
    ASSERT_NO_FATAL_FAILURE(makeLargeDatabase(t.path("cutlist.mdb"), "live"));
    ASSERT_NO_FATAL_FAILURE(makeLargeDatabase(t.path("cutlist.mak"), "saved"));
    ASSERT_NO_FATAL_FAILURE(makeLargeDatabase(t.path("Pattern.mak"), "saved"));
    ASSERT_TRUE(Make_Marked_Database(t.path("Pattern.mdb"), "live"));
    ASSERT_NO_FATAL_FAILURE(spoil(t.path("cutlist.mak"), how));
    t.dialogs->expect("Overwriting Database", msgbox::Ok)
        .expect("cutlist.mdb (FROM cutlist.mak): THE COPY IS DAMAGED", msgbox::Ok);
    EXPECT_TRUE(RESTORE_Database(*t, kAccepted));
    EXPECT_EQ(Database_Marker(t.path("cutlist.mdb")), "live");
    EXPECT_EQ(Database_Marker(t.path("Pattern.mdb")), "saved");  // the sound copy still goes

    ASSERT_NO_FATAL_FAILURE(makeLargeDatabase(t.path("cutlist.mak"), "saved"));
    ASSERT_NO_FATAL_FAILURE(spoil(t.path("cutlist.mdb"), how));
    (*t).shell.NETWORK_DOWN = -1;
    t.dialogs->expect("BACKUP the Database", msgbox::Yes)
        .expect("cutlist.mdb COULD NOT BE SAVED AS cutlist.mak:\n", msgbox::Ok);
    BACKUP_Database(*t, kAccepted);
    EXPECT_EQ(Database_Marker(t.path("cutlist.mak")), "saved");
  }
}

TEST(EmergencyDisk, PacksTheDatabasesAndParameterFilesIntoTheChosenFolder) {
  TestStation t;
  QTemporaryDir target;
  ASSERT_TRUE(Make_Marked_Database(t.path("cutlist.mdb"), "live"));
  ASSERT_TRUE(Make_Marked_Database(t.path("OPTIONS.MDB"), "opts"));
  t.write("ini/vro2.ini", "V,\r\n");
  t.write("ini/notes.txt", "not packed");
  t.write("cutlist.mak", "not packed");
  t.dialogs->expect("Where do you want the files stored?", msgbox::Ok, target.path())
      .expect("EMERGENCY FILE CREATED", msgbox::Ok);
  MAKE_EMERGENCY_DISK(*t);
  const auto names = Zip_Entry_Names(target.filePath("vro.zip"));
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, QStringList({"OPTIONS.MDB", "cutlist.mdb", "vro2.ini"}));
  EXPECT_EQ(Zip_Read_Entry(target.filePath("vro.zip"), "vro2.ini"), QByteArray("V,\r\n"));
}

TEST(EmergencyDisk, ADamagedDatabaseIsPackedAsItStands) {
  TestStation t;
  QTemporaryDir target;
  ASSERT_NO_FATAL_FAILURE(makeLargeDatabase(t.path("cutlist.mdb"), "live"));
  ASSERT_NO_FATAL_FAILURE(spoil(t.path("cutlist.mdb"), Spoil::PageOverwritten));
  t.write("MATERIAL.MDB", "not a database at all");
  ASSERT_TRUE(Make_Marked_Database(t.path("OPTIONS.MDB"), "opts"));
  EXPECT_EQ(Make_Emergency_Zip(*t, target.path()), QString());
  QFile damaged(t.path("cutlist.mdb"));
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  EXPECT_EQ(Zip_Read_Entry(target.filePath("vro.zip"), "cutlist.mdb"), damaged.readAll());
  EXPECT_EQ(Zip_Read_Entry(target.filePath("vro.zip"), "MATERIAL.MDB"),
            QByteArray("not a database at all"));
}

// The parameter file with the operator passkey and the options database with the operators'
// passwords are for the station's owner only; every copy the station makes of them is too.
TEST(Backups, CopiesOfFilesKeptFromOtherUsersAreKeptFromThemToo) {
  TestStation t;
  QTemporaryDir target;
  constexpr QFileDevice::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
  constexpr QFileDevice::Permissions kOthers =
      QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  t.write("ini/vro2.ini", "V,\r\n");
  ASSERT_TRUE(Make_Marked_Database(t.path("OPTIONS.MDB"), "opts"));
  ASSERT_TRUE(Make_Marked_Database(t.path("cutlist.mdb"), "live"));
  for (const char* f : {"ini/vro2.ini", "OPTIONS.MDB"})
    ASSERT_TRUE(QFile::setPermissions(t.path(f), kOwnerOnly));

  (*t).shell.NETWORK_DOWN = -1;
  t.dialogs->expect("BACKUP the system parameters", msgbox::Yes)
      .expect("SYSTEM PARAMETERS SAVED.", msgbox::Ok);
  BACKUP_System_Parameters(*t, kAccepted);
  BACKUP_DATABASE(*t, target.filePath("db"));  // false: the station has no material database
  ASSERT_EQ(Make_Emergency_Zip(*t, target.path()), QString());

  for (const QString& copy :
       {t.path("ini/vro2.bak"), target.filePath("db/OPTIONS.MDB"), target.filePath("vro.zip")}) {
    ASSERT_TRUE(QFile::exists(copy)) << copy.toStdString();
    EXPECT_EQ(QFile::permissions(copy) & kOthers, 0) << copy.toStdString();
  }
  EXPECT_EQ(Database_Marker(target.filePath("db/OPTIONS.MDB")), "opts");
  EXPECT_EQ(t.read("ini/vro2.bak"), "V,\r\n");
}

TEST(EmergencyDisk, FloppyDriveMustBeSetAndBlank) {
  TestStation t;
  Station& st = *t;
  // No A: folder in the station settings: a clear message, nothing written.
  t.dialogs->expect("Where do you want", msgbox::Ok, "A:\\")
      .expect("Insert a BLANK floppy", msgbox::Ok)
      .expect("DRIVE A: IS NOT AVAILABLE", msgbox::Ok);
  MAKE_EMERGENCY_DISK(st);

  // A disk that holds a file: the question comes back; Cancel there ends.
  QTemporaryDir floppy;
  st.settings.setDriveFolder('A', floppy.path());
  QFile used(floppy.filePath("old.txt"));
  ASSERT_TRUE(used.open(QIODevice::WriteOnly));
  used.close();
  t.dialogs->expect("Where do you want", msgbox::Ok, "A:\\")
      .expect("Insert a BLANK floppy", msgbox::Ok)
      .expect("Where do you want", msgbox::Cancel);
  MAKE_EMERGENCY_DISK(st);
  EXPECT_FALSE(QFile::exists(floppy.filePath("vro.zip")));

  QFile::remove(floppy.filePath("old.txt"));
  t.dialogs->expect("Where do you want", msgbox::Ok, "A:\\")
      .expect("Insert a BLANK floppy", msgbox::Ok)
      .expect("EMERGENCY FILE CREATED", msgbox::Ok);
  MAKE_EMERGENCY_DISK(st);
  EXPECT_TRUE(QFile::exists(floppy.filePath("vro.zip")));
}

}  // namespace

#include <QRandomGenerator>

#include "common/kill_child.h"

namespace {

// A restore killed at any point leaves every working database whole and, once the next
// start has finished what was begun, all from the same round: never some old and some
// new.
TEST(DatabaseRestore, KilledAnywhereLeavesOneWholeSetAfterTheNextStart) {
  QRandomGenerator random(QRandomGenerator::global()->generate());
  for (int kill = 0; kill < 10; ++kill) {
    SCOPED_TRACE(kill);
    TestStation t;
    ASSERT_NO_FATAL_FAILURE(makeDatabases(t, "0", true));
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(SHELL_RESTORE_CHILD, {t.dir.path()}, random, 150000));
    restart(t);
    Finish_Pending_Restore(*t);
    QString round;
    for (const DatabaseCopy& pair : Working_Database_Copies()) {
      if (pair.database == "Notlist.mdb") continue;
      const QString marker = Database_Marker(t.path(pair.database));
      ASSERT_FALSE(marker.isEmpty()) << pair.database.toStdString();
      if (round.isEmpty()) round = marker;
      EXPECT_EQ(marker, round) << pair.database.toStdString();
    }
    EXPECT_EQ(QDir(t.dir.path()).entryList({"~restore*", "restore.pending"}, QDir::Files),
              QStringList());
  }
}

}  // namespace
