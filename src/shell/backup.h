#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Station;

// The file work of the main menu's backups and restores and of the emergency disk. The
// menu actions (questions, passkeys, the exit afterwards) sit on top of these.

// The working databases and their copies, in the order they are backed up and restored.
struct DatabaseCopy {
  QString database;  // "cutlist.mdb"
  QString copy;      // "cutlist.mak"
};
const QList<DatabaseCopy>& Working_Database_Copies();

// The folder of vro2.ini and its backup vro2.bak: the ini folder when ini\vro2.ini exists,
// else the program folder.
QString Parameter_File_Folder(Station& st);

// The station's folder on the server drive: "G:\" STATION_NAME "\" `subfolder`, mapped to
// the local folder of the drive. Nothing while the drive is unavailable or the station
// name is not a plain folder name.
std::optional<QString> Server_Station_Folder(Station& st, const QString& subfolder);

// Copies vro2.ini to vro2.bak beside it. False when vro2.ini cannot be read or the copy
// cannot be written (the old backup then stays).
bool Backup_Parameters_Local(Station& st);

enum class RestoreOutcome { Restored, NoBackup, Failed };
// Puts vro2.bak back in place of the vro2.ini beside it, whole or not at all.
RestoreOutcome Restore_Parameters(Station& st);

// Copies each working database that the station has to its copy, in order, each as one
// consistent state that replaces the old copy only when complete. A database the station
// does not have is passed over. Stops at the first copy that fails: empty text when all
// went well, otherwise the failing database, its copy and the reason.
QString Backup_Databases_Local(Station& st);

// What a database restore did: the databases put back, and for each copy that is there
// but could not be put back (damaged, its database in use, no room), the database, the copy
// and why; such a database is kept as it was.
struct DatabaseRestore {
  QStringList restored;
  QStringList refused;
};

// Puts the copies back over the working databases, all together: every copy is first
// made in full beside its database, and only then are they swapped in, under a journal
// that the next start completes (Finish_Pending_Restore) when the swap was cut short. A
// missing copy is passed over; one that cannot be read whole, or whose database is in use,
// is refused.
DatabaseRestore Restore_Databases(Station& st);

// At start, before any database is opened: completes a restore that was cut short while
// its copies were swapped in, and clears what a restore cut short before that left.
void Finish_Pending_Restore(Station& st);

// The files of the emergency disk: every database of the program folder (*.MDB) and every
// parameter file of the ini folder (ini\*.ini), by path.
QStringList Emergency_Disk_Files(Station& st);

// Packs the emergency-disk files into vro.zip in `targetFolder`, each database as one
// consistent state (a damaged one as it stands). Empty text on success, otherwise what went wrong
// (nothing is left half written: an old vro.zip stays as it was).
QString Make_Emergency_Zip(Station& st, const QString& targetFolder);

// The folder-argument routines. `FIlePath` may start with a drive letter of the station
// settings.
// Copies every parameter file of the ini folder into the folder, making it first.
bool BACKUP_SYSTEM_PARAMETERS(Station& st, const QString& FIlePath);
// Copies cutlist.mdb, options.mdb, MATERIAL.mdb and dropbins.mdb into the folder, making
// it first; a copy that fails is passed over.
bool BACKUP_DATABASE(Station& st, const QString& FIlePath);
// Copies every parameter file of the folder into the ini folder; nothing when the folder
// does not exist.
void RESTORE_System_Settings(Station& st, const QString& FIlePath);
