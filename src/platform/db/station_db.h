#pragma once

#include <QString>

#include "platform/db/database.h"

class QModelIndex;
class QSqlTableModel;
class QVariant;
class Station;

// The creation dates of lists are kept in this table of each list database (the station's
// cut lists and their mirror on the server): the lists older than a number of days are
// removed by it.
inline const QString kListDatesTable = QStringLiteral("MSysListDates");

// Notes `created` as the creation date of list `name` in the list dates table of `schema`
// (an attached database; empty: this one), made when missing. False when a statement failed.
bool noteListDate(Database& db, const QString& name, const QVariant& created,
                  const QString& schema = {});

// The path of a database named as the system names it: "cutlist.mdb", "OPTIONS.MDB"
// (found in the program folder whatever its letter case; a new file keeps the given
// spelling), "G:\VRO_REPORT.MDB" (a drive letter mapped by the station's settings; empty
// when the drive is unavailable), or an absolute path.
QString stationDatabasePath(Station& st, const QString& name);

// How linked tables of the station's databases find their files.
PathMapper stationPathMapper(Station& st);

// Opens a database of the station by its name.
bool openStationDatabase(Database& db, Station& st, const QString& name);

// Tells the operator that a database of the station cannot be opened or read, naming the
// file and why, and logs it (Log_Fault). The file itself is left as it is.
void reportUnreadableDatabase(Station& st, const QString& path, const DbError& error);

// After a grid edit or row deletion that the database refused (the file held by another
// program, no room on the disk): the operator is told why, and the grid shows again what is
// stored, so it never shows a change that was not saved. `row` is the grid row refused.
void reportRefusedGridSave(Station& st, QSqlTableModel& model, int row);
// The operator told, and the log, that a change to grid table `table` was not saved.
void reportGridNotSaved(Station& st, const QString& table, const DbError& error);
// A grid cell's save, as the table model itself makes it (its own setData overrides check the
// value first); a save the database refuses is reported as above.
bool saveGridCell(Station& st, QSqlTableModel& model, const QModelIndex& index,
                  const QVariant& value);
