#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "cutlists/cutlist_record.h"
#include "platform/db/station_db.h"

class Station;
class Database;

// The cut-list databases: one table of CUTLIST_RECORD rows per list.

// "notlist.mdb" in notch-list mode (Fabricate 1), else "cutlist.mdb".
QString cutlistDatabaseName(Station& st);
// The path of the station's list database (created empty when missing).
QString cutlistDatabasePath(Station& st);

// Opens the station's list database, made empty when it is missing. A file that is there
// but cannot be opened is reported to the operator and logged, and left as it is.
bool openCutlistDatabase(Station& st, Database& db);

// Tables of fixed purpose that are not offered as lists.
bool isReservedListName(const QString& name);
// The names of those tables, compared exactly (the work table, the plans, the re-cut list...).
bool isFixedPurposeName(const QString& name);

// A list name as a table may carry it: "." and every character outside letters, digits
// and "_#$+=!%~" become "_", at most 64 characters.
QString cleanListName(const QString& name);

// The creators. Each returns the name the table was made under, or empty text when it
// was not made.
QString CREATE_CUTLIST_TABLE(Station& st, QString& New_Name);

// CREATE_CUTLIST_TABLE in two steps, so that a list can be made and filled in one
// transaction: the name settled with the operator (nothing is written), then the table
// made in an open list database. For lists named after order files and list copies: the name
// of a table the system keeps beside the lists (CUTLIST, the plans, RECUTS, the list dates, in any
// letter case) is treated as taken, so that no list becomes one of them.
struct CutlistPlan {
  QString name;
  bool replace = false;  // the list of that name goes first
};
std::optional<CutlistPlan> planCutlistTable(Station& st, QString& New_Name);
bool makeCutlistTable(Station& st, Database& db, const CutlistPlan& plan);
// Gives a table the system empties and fills again on every use (the optimizer's work table,
// a rail's plan) the list columns it lacks, so that rows keep every value on their way
// through a table of an older layout. A column that cannot be added is passed over.
void completeListColumns(Station& st, Database& db, const QString& table);
QString CREATE_DB_CUTLIST_TABLE(Station& st, const QString& tableName, const QString& databasePath);
QString CREATE_ARCHIVE_CUTLIST_TABLE(Station& st, const QString& tableName);
QString CREATE_NET_CUTLIST_TABLE(Station& st, QString& New_Name);

// A linked table in `databasePath` named `linkName` over `sourceTable` of the station's
// cutlist.mdb; empty text when anything fails.
QString Create_Cutlist_Link(Station& st, const QString& databasePath, const QString& linkName,
                            const QString& sourceTable);
bool Check_Database_Opens(const QString& databasePath);
// True when the list has no row with nothing cut (an empty list too); false when such a
// row exists or the list cannot be read.
bool Check_Cutlist(Station& st, const QString& TblName);
// Drops the lists of a database created more than `TableDateDiff` days ago.
void REMOVE_OLD_DATABASE_TABLES(Station& st, const QString& DataBaseName, qint16 TableDateDiff);
// Bins and orders holding a single blank become "NONE".
void FILL_BLANK_BIN_ORDER(Station& st, const QString& tableName);
// Parts of table Merge renamed to their material's swap name.
void SWAP_MERGE_PART_NAMES(Station& st);

// Appends rows to a list table of an open database (no transaction of its own).
bool appendCutlistRows(Database& db, const QString& table, const std::vector<CUTLIST_RECORD>& rows);
// Every row of a list, in stored order.
std::vector<CUTLIST_RECORD> readCutlistRows(Station& st, const QString& table);
// Every row of a list table of an open database, in the order of an ORDER BY list; with
// `where`, only the rows that condition (SQL with its own bound values) keeps.
std::vector<CUTLIST_RECORD> readCutlistRows(Database& db, const QString& table,
                                            const QString& orderBy, const QString& where = {},
                                            const QVariantList& whereValues = {});
