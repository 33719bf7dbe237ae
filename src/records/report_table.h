#pragma once

#include <QDate>
#include <QString>

#include "platform/db/database.h"

class Station;

// The production-record tables: OPTIMIZATION and one table per part and finish in
// VRO_REPORT.MDB, and their server and archive copies, all in the one report-table layout
// (ReportTableColumns of the shell's schema).

inline const QString kOptimizationTable = QStringLiteral("OPTIMIZATION");

// The part table of a part and finish: blanks removed and "-" made "_" in each, joined by
// "~" (SASH-FRAME 2 in BRONZE TONE gives SASH_FRAME2~BRONZETONE).
QString Part_Report_Table_Name(const QString& NAME, const QString& FINISH);

// Makes table New_Name (with "-" made "_") in the report-table layout in the database at
// `databasePath` (a path, or a name of the system's texts such as "G:\VRO_REPORT.MDB").
// An existing table is left exactly as it is. Returns New_Name when the table is there
// afterwards, empty text when the database does not open or the table cannot be made
// (logged).
QString CREATE_REPORT_TABLE(Station& st, const QString& New_Name, const QString& databasePath);

// Inside a caller's connection (and transaction): the report table `name` of the database
// reached under `schema` (empty: the connection's own database). Ensure makes a missing
// table; Repair also completes an existing one with every report column it lacks, so a
// table of an older layout takes rows again without losing any.
DbError Ensure_Report_Table(Database& db, const QString& schema, const QString& name,
                            const QDate& today);
DbError Repair_Report_Table(Database& db, const QString& schema, const QString& name,
                            const QDate& today);

// True when every column of `table` is a column of `into` (names without regard to case,
// in any order), so that its rows copy across by column name without losing a value.
bool Report_Columns_Fit(const QList<ColumnDef>& table, const QList<ColumnDef>& into);

// The width of a text column of the report-table layout; 0 for other columns and names
// outside the layout.
int Report_Column_Width(const QString& column);
