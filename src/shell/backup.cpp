/*
 * Saves the station's parameter files and databases, puts them back, and packs both into an
 * emergency zip. A database restore runs in stages: lock the database, copy its backup to a staged
 * file, write a journal, rename the staged files over the databases, delete the journal. Up to the
 * journal nothing has been replaced; from then on Finish_Pending_Restore can complete the work
 * from the journal and the staged files still there. Both paths swap through swapJournalled, so
 * its steps must stay repeatable. The functions return results or texts and leave the messages to
 * the operator to their callers.
 */
#include "shell/backup.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/db/database.h"
#include "platform/db/database_backup.h"
#include "platform/desktop/file_copy.h"
#include "platform/desktop/local_paths.h"
#include "platform/zip/zip_archive.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/schema.h"

namespace {

// The journal of a restore being swapped in: one line per database, the staged copy and
// the database it replaces (file names in the program folder), tab-separated.
const QString kRestoreJournal = QStringLiteral("restore.pending");
// Staged copies lie in the program folder itself, so the swap is a rename inside one folder:
// cutlist.mdb is staged as ~restore.cutlist.mdb.
const QString kStagedPrefix = QStringLiteral("~restore.");

// The engine's side files of a database belong to the file being replaced; left beside
// the restored one they would be played into it.
void removeSideFiles(const QString& database) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(database + suffix);
}

// The wildcard after the prefix also catches side files left next to a staged copy, such as
// ~restore.cutlist.mdb-journal.
QStringList stagedLeftovers(Station& st) {
  return QDir(st.files.root())
      .entryList({kStagedPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
}

// Swaps in the staged copies the journal names; entries whose copy is gone were swapped
// in already. Returns the databases that could not be replaced.
QStringList swapJournalled(Station& st, const QString& journalText) {
  QStringList failed;
  const QDir root(st.files.root());
  for (const QString& line : splitLines(journalText)) {
    const QStringList names = line.split('\t');
    // Lines that are not exactly two plain file names are skipped, which keeps the rename inside
    // the program folder even when the journal is damaged.
    if (names.size() != 2 || !StationFolder::isPlainFileName(names[0]) ||
        !StationFolder::isPlainFileName(names[1]))
      continue;
    const QString staged = root.filePath(names[0]);
    // The staged file itself marks the progress, because the rename uses it up. If three databases
    // were journalled and the swap stopped after the first, a second run skips that line and does
    // the other two.
    if (!QFileInfo(staged).isFile()) continue;
    const QString target = root.filePath(names[1]);
    // This has to come before the rename: once the staged copy is gone, a repeated run skips the
    // line and would not come back to remove them.
    removeSideFiles(target);
    if (!renameOver(staged, target)) {
      Write_Error_Log(st, QStringLiteral("RESTORE: cannot replace ") + names[1]);
      failed << names[1];
    }
  }
  return failed;
}

QString withSlash(QString folder) {
  // Without the slash, adding *.ini to /data/set would give /data/set*.ini, which searches the
  // parent folder.
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

// A folder of the system's texts made level by level; false when it cannot be made.
bool makeFolder(Station& st, const QString& FIlePath, QString* local) {
  *local = LocalPath(st, FIlePath);
  if (local->isEmpty()) return false;
  if (!QFileInfo(*local).isDir()) {
    QDir().mkpath(*local);
    New_Folder(*local);
  }
  // The folder's presence decides, not the answers of the calls above, so one that already existed
  // or was made by either call counts alike.
  return QFileInfo(*local).isDir();
}

}  // namespace

const QList<DatabaseCopy>& Working_Database_Copies() {
  static const QList<DatabaseCopy> copies = {
      {"cutlist.mdb", "cutlist.mak"}, {"Pattern.mdb", "Pattern.mak"},
      {"Notlist.mdb", "Notlist.mak"}, {"Material.mdb", "Material.mak"},
      {"Vrorpt.mdb", "Vrorpt.mak"},   {"DROPBINS.mdb", "DROPBINS.mak"}};
  return copies;
}

QString Parameter_File_Folder(Station& st) {
  // Backup and restore both ask here, which keeps vro2.ini and vro2.bak paired in one folder.
  return st.files.exists(QStringLiteral("ini/vro2.ini")) ? st.files.path(QStringLiteral("ini"))
                                                         : st.files.root();
}

std::optional<QString> Server_Station_Folder(Station& st, const QString& subfolder) {
  const QString name = st.shell.STATION_NAME.trimmed();
  // The name becomes one level of the path, so it is checked first. Station SAW1 with subfolder
  // ini asks for G:\SAW1\ini.
  if (!StationFolder::isPlainFileName(name)) return std::nullopt;
  const QString local = LocalPath(st, QStringLiteral("G:\\") + name + '\\' + subfolder);
  if (local.isEmpty()) return std::nullopt;
  return local;
}

bool Backup_Parameters_Local(Station& st) {
  const QString folder = Parameter_File_Folder(st);
  return copyFileAtomic(StationFolder::resolveIn(folder, QStringLiteral("vro2.ini")),
                        StationFolder::resolveIn(folder, QStringLiteral("vro2.bak")));
}

RestoreOutcome Restore_Parameters(Station& st) {
  const QString folder = Parameter_File_Folder(st);
  const QString backup = StationFolder::resolveIn(folder, QStringLiteral("vro2.bak"));
  if (!QFileInfo(backup).isFile()) return RestoreOutcome::NoBackup;
  if (!copyFileAtomic(backup, StationFolder::resolveIn(folder, QStringLiteral("vro2.ini")))) {
    Write_Error_Log(st, QStringLiteral("RESTORE System Parameters: cannot replace vro2.ini"));
    return RestoreOutcome::Failed;
  }
  return RestoreOutcome::Restored;
}

QString Backup_Databases_Local(Station& st) {
  for (const DatabaseCopy& pair : Working_Database_Copies()) {
    if (!st.files.exists(pair.database)) continue;
    // Copies finished before a failure stay. If Notlist.mdb fails, the cutlist and Pattern copies
    // are new while the later ones are still from an earlier backup.
    const DbError error = backupDatabase(st.files.path(pair.database), st.files.path(pair.copy));
    // Named with its copy: the engine's text alone ("unable to open database file" for a
    // folder that cannot be written) reads as if the database itself were lost.
    if (error)
      return QStringLiteral("%1 COULD NOT BE SAVED AS %2:\n%3")
          .arg(pair.database, pair.copy, error.description);
  }
  return {};
}

DatabaseRestore Restore_Databases(Station& st) {
  // An earlier journal and its staged files are dealt with first; this run uses the same names and
  // would overwrite them.
  Finish_Pending_Restore(st);
  struct Staged {
    QString staged, target, copy;
    // Stays -1 when the database does not exist yet; its copy is then restored without a lock.
    int lock = -1;
  };
  DatabaseRestore result;
  const auto refuse = [&](const QString& database, const QString& copy, const QString& why) {
    result.refused << QStringLiteral("%1 (FROM %2): %3").arg(database, copy, why);
  };
  QList<Staged> staged;
  for (const DatabaseCopy& pair : Working_Database_Copies()) {
    if (!st.files.exists(pair.copy)) continue;
    const QString target = st.files.path(pair.database);
    const QString copy = st.files.path(pair.copy);
    Staged s{st.files.root() + '/' + kStagedPrefix + QFileInfo(target).fileName(), target,
             QFileInfo(copy).fileName()};
    // A database in use keeps what it has: the lock is held until the swap is done.
    if (QFileInfo(target).exists()) {
      DbError lockError;
      s.lock = lockDatabaseFile(target, true, lockError);
      if (s.lock < 0) {
        refuse(QFileInfo(target).fileName(), s.copy,
               lockError.number == dberr::OpenedExclusively
                   ? QStringLiteral("THE DATABASE IS IN USE.")
                   : lockError.description);
        continue;
      }
    }
    // A file of this name may still be there, and the copy has to start from nothing.
    QFile::remove(s.staged);
    // Going through the engine also tests the copy: one it does not recognise is refused here,
    // while the working database is still untouched.
    if (const DbError error = backupDatabase(copy, s.staged)) {
      // A refused entry never joins the staged list, so the closing loop at the end would not
      // release its lock.
      if (s.lock >= 0) ::close(s.lock);
      refuse(QFileInfo(target).fileName(), s.copy,
             error.number == dberr::UnrecognizedFormat
                 ? QStringLiteral("THE COPY IS DAMAGED OR NO DATABASE.")
                 : error.description);
      continue;
    }
    staged << s;
  }
  QString journal;
  for (const Staged& s : staged)
    journal += QFileInfo(s.staged).fileName() + '\t' + QFileInfo(s.target).fileName() + "\r\n";
  const QString journalPath = st.files.root() + '/' + kRestoreJournal;
  // The journal must be written before the first rename. Otherwise a stop halfway would leave old
  // and restored databases side by side with nothing to tell which are which. A line reads
  // ~restore.cutlist.mdb, tab, cutlist.mdb.
  if (!staged.isEmpty() && writeTextFileAtomic(journalPath, journal)) {
    const QStringList failed = swapJournalled(st, journal);
    // Removed even when a rename failed: that database is reported as kept, so the next start must
    // not swap it in after all.
    QFile::remove(journalPath);
    for (const Staged& s : staged) {
      const QString name = QFileInfo(s.target).fileName();
      if (failed.contains(name))
        refuse(name, s.copy, QStringLiteral("THE DATABASE CANNOT BE REPLACED."));
      else
        result.restored << name;
    }
  } else {
    // No journal, no swap: nothing is replaced.
    for (const Staged& s : staged)
      refuse(QFileInfo(s.target).fileName(), s.copy,
             QStringLiteral("THE PROGRAM FOLDER CANNOT BE WRITTEN."));
  }
  // Only the staged files of failed swaps still exist here. The locks are held up to this point so
  // that nobody opens a database between its staging and its swap.
  for (const Staged& s : staged) {
    QFile::remove(s.staged);
    if (s.lock >= 0) ::close(s.lock);
  }
  return result;
}

void Finish_Pending_Restore(Station& st) {
  const QString journalPath = st.files.root() + '/' + kRestoreJournal;
  // The swap comes before the clean-up below, which would delete the staged files it needs.
  if (const auto journal = readTextFile(journalPath)) {
    swapJournalled(st, *journal);
    Write_Error_Log(st, QStringLiteral("RESTORE Database: completed the restore cut short"));
  }
  QFile::remove(journalPath);
  // Staged files without a journal may be half-written copies, so they are thrown away and not
  // swapped in.
  for (const QString& name : stagedLeftovers(st)) QFile::remove(st.files.root() + '/' + name);
}

QStringList Emergency_Disk_Files(Station& st) {
  QStringList files;
  const QDir root(st.files.root());
  // The name filter ignores case, so CUTLIST.MDB is found as well.
  for (const QString& name : root.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name))
    files << root.filePath(name);
  const QString ini = st.files.path(QStringLiteral("ini"));
  if (QFileInfo(ini).isDir()) {
    const QDir folder(ini);
    for (const QString& name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
      files << folder.filePath(name);
  }
  return files;
}

QString Make_Emergency_Zip(Station& st, const QString& targetFolder) {
  if (!Zip_Available()) return QStringLiteral("The zip library is not available.");
  if (!QFileInfo(targetFolder).isDir())
    return QStringLiteral("The folder %1 does not exist.").arg(targetFolder);
  // Databases go in as a consistent copy each, taken beside the archive's work.
  QTemporaryDir snapshots;
  if (!snapshots.isValid()) return QStringLiteral("No room for the database copies.");
  QList<ZipEntry> entries;
  for (const QString& file : Emergency_Disk_Files(st)) {
    const QString name = QFileInfo(file).fileName();
    if (name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
      const QString copy = snapshots.filePath(name);
      const DbError error = backupDatabase(file, copy);
      // A damaged database goes in as it stands: it is what the technician needs most.
      if (error && error.number != dberr::UnrecognizedFormat)
        return name + QStringLiteral(": ") + error.description;
      // Entries carry the bare file name, so databases and parameter files lie side by side in the
      // zip.
      entries << ZipEntry{name, error ? file : copy};
    } else {
      entries << ZipEntry{name, file};
    }
  }
  // The zip has to be written before this function returns, because the temporary folder deletes
  // the database copies when it goes out of scope.
  return Write_Zip(StationFolder::resolveIn(targetFolder, QStringLiteral("vro.zip")), entries);
}

bool BACKUP_SYSTEM_PARAMETERS(Station& st, const QString& FIlePath) {
  QString folder;
  if (!makeFolder(st, FIlePath, &folder)) return false;
  return APIFileCopy(st, st.files.path(QStringLiteral("ini")) + QStringLiteral("/*.ini"),
                     withSlash(folder), QStringLiteral("BACKUP"));
}

bool BACKUP_DATABASE(Station& st, const QString& FIlePath) {
  QString folder;
  if (!makeFolder(st, FIlePath, &folder)) return false;
  bool all = true;
  // This is a different set from Working_Database_Copies: it includes options.mdb and leaves out
  // Pattern, Notlist and Vrorpt.
  for (const char* name : {"cutlist.mdb", "options.mdb", "MATERIAL.mdb", "dropbins.mdb"}) {
    const QString database = QString::fromLatin1(name);
    // A missing database counts as a failure here, while Backup_Databases_Local passes over it.
    // The loop goes on either way, so false can still mean that some copies were made.
    if (!st.files.exists(database) ||
        backupDatabase(
            st.files.path(database),
            StationFolder::resolveIn(folder, QFileInfo(st.files.path(database)).fileName())))
      all = false;
  }
  return all;
}

void RESTORE_System_Settings(Station& st, const QString& FIlePath) {
  const QString folder = LocalPath(st, FIlePath);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  CopyFilesOnce(st, withSlash(folder) + QStringLiteral("*.ini"),
                st.files.path(QStringLiteral("ini")));
}
