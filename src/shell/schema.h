#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The start-up's check and upgrade of the databases, and the small database and folder
// helpers beside it.

// Brings the databases of the program folder to the current layout: the material
// master's later columns, the log tables of OPTIONS.MDB, the cut-list columns of two
// builds and the networked builds' status columns of the OPTIONS row. Every change runs
// on its own; a missing database or table skips only the change concerned. Existing
// columns and their values are never touched. Needs the machine record (build code).
void UPGRADE_DATABASES(Station& st);

// First start on a fresh station folder: creates every database the station needs that
// is missing (from its template copy when there is one), and the tables that come with
// them that are missing, then the template
// copies that the start-up restores from (VRO_REPORT.mak, VRORPT.mak, OPTIONS.mak) when
// they are missing. Existing tables and rows are left alone.
void Install_Databases(Station& st);

// Creates table DECEL with its one row in OPTIONS.MDB; does nothing when the database is
// missing or the table exists.
void Create_DECEL_TABLE(Station& st);

// Creates table REASON_CODES in the database at `databasePath`; returns "REASON_CODES"
// (also when the table existed and nothing was added).
QString Create_REASON_CODES_TABLE(const QString& databasePath);

// Kept for its callers; there is nothing to create.
void CREATE_OPTLIST_TABLE(const QString& New_Name);

// Appends one column to an existing table. `typeCode` is the engine's type number
// (1 yes/no, 2 byte, 3 integer, 4 long, 5 currency, 6 single, 7 double, 8 date, 10 text,
// 12 memo). False on any failure (database or table missing, column present).
bool Append_Field(const QString& databasePath, const QString& tableName, const QString& fieldName,
                  int typeCode, int size);

// Links `sourceTable` of CUTTER.MDB on the server drive into the database at
// `databasePath` as `linkName`; the link name, or empty text on failure.
QString Create_Cutter_Link(Station& st, const QString& databasePath, const QString& linkName,
                           const QString& sourceTable);

// The user tables of a database, each preceded by "\" and one "\" at the end; the cut
// lists' work tables and system tables are left out. `index` plays no part.
QString Get_Database_Tables(const QString& DAtabaseNAME, int index = 0);

// Makes a folder (one level) and leaves it writable; failures are ignored.
void New_Folder(const QString& path);

// The machine number of this station: the first line of ini\MACH_NO.ini as a whole
// number (halves to even; 0 without a leading number), or the machine record's
// Machine_TYPE without that file.
qint16 Get_Machine_No(Station& st);
