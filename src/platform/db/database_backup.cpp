#include "platform/db/database_backup.h"

#include <signal.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <cerrno>

#include "platform/db/database.h"
#include "services/codepage.h"

namespace {

DbError backupError(int code, const char* text) {
  const QString description = QString::fromUtf8(text);
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {dberr::OpenedExclusively, description};
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return {dberr::NetworkError, description};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return {dberr::UnrecognizedFormat, description};
    default:
      return {dberr::Generic, description};
  }
}

// The part-made copies that killed processes left beside `destination`: each names the
// process that made it, and one whose process is gone is removed.
void Remove_Abandoned_Copies(const QString& destination) {
  const QFileInfo target(destination);
  const QStringList names = target.dir().entryList({target.fileName() + ".*.incoming"},
                                                   QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    bool number = false;
    const qint64 pid = name.mid(target.fileName().size() + 1)
                           .chopped(int(sizeof(".incoming") - 1))
                           .toLongLong(&number);
    if (number && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      QFile::remove(target.dir().filePath(name));
  }
}

// The engine's backup copies pages as they stand, so a damaged source gives a damaged
// copy; read the copy through before it may replace a sound one.
DbError checkCopy(sqlite3* copy) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(copy, "PRAGMA quick_check", -1, &statement, nullptr);
  QString verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
      verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK)
    return backupError(rc, sqlite3_errmsg(copy));
  if (verdict == QLatin1String("ok")) return {};
  return {dberr::UnrecognizedFormat, QStringLiteral("The database is damaged: ") + verdict};
}

}  // namespace

DbError backupDatabase(const QString& source, const QString& destination) {
  // A file cut to nothing opens as an empty database; its copy would replace a whole one.
  if (QFileInfo(source).isFile() && QFileInfo(source).size() == 0)
    return {dberr::UnrecognizedFormat, QStringLiteral("The database '%1' is empty.").arg(source)};
  Database from;
  if (!from.open(source)) return from.lastError();
  const QVariant handle = from.connection().driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return {dberr::Generic, QStringLiteral("The database engine offers no backup.")};
  sqlite3* sourceHandle = *static_cast<sqlite3* const*>(handle.constData());

  const QString incoming =
      destination + QStringLiteral(".%1.incoming").arg(QCoreApplication::applicationPid());
  Remove_Abandoned_Copies(destination);
  QFile::remove(incoming);
  sqlite3* target = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(incoming).constData(), &target,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbError error;
  if (rc == SQLITE_OK) {
    // Kept from the users the source is kept from (the operators' passwords), from before
    // its first page is written.
    QFile::setPermissions(
        incoming, permissionsOfCopy(QFile::permissions(incoming), QFile::permissions(source)));
  }
  if (rc != SQLITE_OK) {
    error = backupError(rc, target ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
  } else if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", sourceHandle, "main")) {
    rc = sqlite3_backup_step(backup, -1);  // the whole file in one read transaction
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) error = backupError(rc, sqlite3_errstr(rc));
    if (!error) error = checkCopy(target);
  } else {
    error = backupError(sqlite3_errcode(target), sqlite3_errmsg(target));
  }
  if (target) sqlite3_close(target);
  if (!error && !renameOver(incoming, destination)) {
    error = {dberr::NetworkError, QStringLiteral("Cannot replace '%1'.").arg(destination)};
  }
  if (error) QFile::remove(incoming);
  return error;
}
