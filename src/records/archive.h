#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class Station;

// The monthly archive of the report database and the restore of a database file from the
// station's server copy.

// Moves the old rows of every report table of the report database `Dbase` (a full path)
// into the month's archive database ARCHIVE\ARCHIVE<MMYY>.mdb of the program folder (made
// with the folder when missing): the rows dated on or before today minus NumDays days.
// Today's rows and rows dated later stay, and so do the rows of OPTIMIZATION and of the part
// tables that a station sending its records has not yet sent to the server (they would never
// be sent from the archive). Per table the rows are copied and deleted in one
// transaction, so a failing copy deletes nothing; the rows go across by column name, and a
// table with a column its archive table lacks is skipped and logged. COST, SUMMARY and ARCHIVELINK
// are never archived, nor the tables the table list leaves out. Shows its progress in the message
// window.
void Remove_Old_REPORT_Data(Station& st, const QString& Dbase, qint16 NumDays);

// The same without a window: `progress` gets each table's caption ("ARCHIVE.." and the
// table) and the progress value from 0 to 100.
void Archive_Report_Rows(Station& st, const QString& Dbase, qint16 NumDays,
                         const std::function<void(const QString&, int)>& progress = {});

// Makes the folder ARCHIVE of the program folder when missing and the empty database
// ARCHIVE\<ArchiveDB>.mdb in it. Returns ArchiveDB when the database is there afterwards,
// empty text on failure (logged).
QString CREATE_ARCHIVE_DATABASE(Station& st, const QString& ArchiveDB);

// Copies a database file from a folder of the system's texts ("G:\LINE2\database") into
// the program folder. Nothing when the folder or the file is missing. The file is copied
// beside the local one first; only a complete copy replaces it, in one step, so the local
// file is there at every moment, and the replaced file is kept beside it with a time stamp
// ("VRO_REPORT.MDB.20261214-093000.damaged"), so rows not yet sent to the server are not
// lost. A copy that does not pass the engine's check replaces nothing. With an empty file
// name every "*.mdb" of the folder is copied, with the "BACKUP" progress window.
void RESTORE_DATABASE(Station& st, const QString& FIlePath, const QString& fileName);
