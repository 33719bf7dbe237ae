#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "platform/db/database.h"
#include "platform/db/db_error.h"

class Station;

// The copies a networked station keeps on the server: its production records in the
// server report database (shared by every station; see server_connection.h for where it
// lives), and in its own folder G:\<station>\database a mirror of its cut lists
// (Cutlist.MDB), a copy of its drop racks (DROPBINS.MDB) and a copy of its report database
// (VRO_REPORT.MDB), from which a damaged local one is restored.
//
// None of them shows anything to the operator: what goes wrong is written to the error
// log, and a step that cannot be done whole is not done at all. A database that stays busy
// is tried again a few times, then the update is left for the next one. A server that is the
// station itself (the server drive, or the station's folder on it, being the program folder)
// takes nothing.

// Sends the production records not yet on the server: the rows of the part table
// ReportTable into the server table of the same name, then the rows of OPTIMIZATION into
// the station's server table OPTIMIZATION_<station> ("-" made "_"), in which ReportTable
// ends. Each row is marked "SENT" once the server holds it, and goes once. Afterwards the
// report database is copied into the station's server folder when that folder exists.
// With ini\SUMMARY_ONLY.ini only the OPTIMIZATION rows are sent. The message window, when
// loaded, shows the progress.
void UPDATE_NETWORK_REPORT_DATABASE(Station& st, QString& ReportTable);

// Mirrors the cut-list table CutlistTable of the local CUTLIST.MDB into the station's
// server Cutlist.MDB (its table of that name replaced in one transaction, so a failure
// leaves the previous mirror), after copying DROPBINS.MDB there. Nothing at all when the
// server Cutlist.MDB is missing.
void UPDATE_NETWORK_DATABASE(Station& st, const QString& CutlistTable);

// The report update for one table (no screen calls it): ProdTable's unsent rows into the
// server table of that name, made in the production-table layout when missing; a name
// that begins with OPTIMIZATION sends the local OPTIMIZATION rows. Ends silently when the
// server cannot be used; a failure before the rows go is returned, a later one logged.
DbError UPDATE_NETWORK_PRODUCTION_DATABASE(Station& st, const QString& ProdTable);

// The report-table layout with xTIME as a text of 12 characters.
QList<ColumnDef> Production_Table_Columns(const QDate& today);

// Makes table New_Name ("-" made "_") in the production-table layout in the database at
// databasePath (a path of the system's texts); an existing table is left as it is. New_Name,
// or empty text when the database does not open or the table cannot be made.
QString CREATE_PRODUCTION_TABLE(Station& st, const QString& New_Name, const QString& databasePath);

// The server copies at the end of a rail's list, on a networked station with reporting on
// and the network up: "Updating Network.." and the cut-list mirror of CURRENT_LIST, then
// "Updating Reports.." and the records of the part and finish just finished (the finish
// its records carry).
void Server_Copies_At_List_End(Station& st, const QString& CURRENT_LIST, const QString& partName,
                               const QString& finish);
