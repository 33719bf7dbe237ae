/*
 * Turns the names under which databases are known into real file paths, opens them, and reports
 * failures to the log and the operator. One path lookup serves both the opening of a database and
 * the mapper for its linked tables, so both follow the same rules. The grid functions form a
 * chain: a refused cell save leads to the revert of its row, and then to the log entry and the
 * message.
 */
#include "platform/db/station_db.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlTableModel>

#include "platform/db/db_error.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// Resolves every component of an absolute path case-insensitively.
QString resolveCaseInsensitive(const QString& absolute) {
  // Skipping empty parts loses the leading slash, so it is put back as the starting folder below:
  // "/Data/cut.mdb" is looked up as "Data" in "/", then "cut.mdb" in the folder found.
  const QStringList parts = QDir::cleanPath(absolute).split('/', Qt::SkipEmptyParts);
  QString current = absolute.startsWith('/') ? QStringLiteral("/") : QString();
  for (const auto& part : parts) {
    current = StationFolder::resolveIn(current.isEmpty() ? QStringLiteral(".") : current, part);
  }
  return current;
}

}  // namespace

QString stationDatabasePath(Station& st, const QString& name) {
  const QString trimmed = name.trimmed();
  // Tested before the absolute path check, because a drive letter has no meaning to the local file
  // system. An unavailable drive gives an empty path, which callers must take as "no file".
  if (trimmed.size() >= 2 && trimmed[1] == ':' && trimmed[0].isLetter()) {
    const auto mapped = st.settings.mapDrivePath(trimmed);
    return mapped ? resolveCaseInsensitive(*mapped) : QString();
  }
  QString plain = trimmed;
  plain.replace('\\', '/');
  if (QFileInfo(plain).isAbsolute()) return resolveCaseInsensitive(plain);
  return st.files.path(trimmed);
}

PathMapper stationPathMapper(Station& st) {
  // The mapper keeps the address of the station, so the station must outlive every copy of it.
  Station* s = &st;
  return [s](const QString& path) -> std::optional<QString> {
    const QString local = stationDatabasePath(*s, path);
    if (local.isEmpty()) return std::nullopt;
    return local;
  };
}

bool noteListDate(Database& db, const QString& name, const QVariant& created,
                  const QString& schema) {
  const QString dates = qualifiedTable(schema, kListDatesTable);
  // The chain stops at the first failed statement. Deleting before inserting replaces the earlier
  // date of the same name instead of adding a second row.
  return (db.tableExists(kListDatesTable, schema) ||
          db.createTable(kListDatesTable,
                         {textColumn(QStringLiteral("NAME"), 255),
                          typedColumn(QStringLiteral("CREATED"), ColumnType::DateTime)},
                         schema)) &&
         db.exec("DELETE FROM " + dates + " WHERE NAME = ?", {name}) &&
         db.exec("INSERT INTO " + dates + " (NAME, CREATED) VALUES (?, ?)", {name, created});
}

bool openStationDatabase(Database& db, Station& st, const QString& name) {
  const QString path = stationDatabasePath(st, name);
  if (path.isEmpty()) {
    db.close();
    return db.open(name);  // reports the unavailable file
  }
  return db.open(path, stationPathMapper(st));
}

void reportUnreadableDatabase(Station& st, const QString& path, const DbError& error) {
  const QString file = path.isEmpty() ? QStringLiteral("(no folder)") : path;
  Log_Fault(st, QStringLiteral("DATABASE ") + file + QStringLiteral(" CANNOT BE READ: ") +
                    error.description);
  MsgBox(st.dialogs(),
         QStringLiteral("THE DATABASE ") + file + QStringLiteral(" CANNOT BE READ.\n") +
             error.description + QStringLiteral("\nTHE FILE WAS LEFT AS IT IS."),
         msgbox::Critical);
}

void reportRefusedGridSave(Station& st, QSqlTableModel& model, int row) {
  // The error is taken before the row is reverted, so the report gives the reason of the refused
  // save.
  const DbError error = mapSqlError(model.lastError());
  model.revertRow(row);
  reportGridNotSaved(st, model.tableName(), error);
}

void reportGridNotSaved(Station& st, const QString& table, const DbError& error) {
  Log_Fault(st,
            QStringLiteral("GRID ") + table + QStringLiteral(" NOT SAVED: ") + error.description);
  MsgBox(st.dialogs(), QStringLiteral("THE CHANGE WAS NOT SAVED.\n") + error.description,
         msgbox::Critical);
}

bool saveGridCell(Station& st, QSqlTableModel& model, const QModelIndex& index,
                  const QVariant& value) {
  // The qualified call bypasses virtual overrides; an override of setData that saves through this
  // function would otherwise call itself without end.
  if (model.QSqlTableModel::setData(index, value, Qt::EditRole)) return true;
  // A cell the model turned down itself (not dirty) was never sent to the database.
  if (model.isDirty(index)) reportRefusedGridSave(st, model, index.row());
  return false;
}
