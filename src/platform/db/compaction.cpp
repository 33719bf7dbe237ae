#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <optional>

#include "platform/db/database.h"
#include "services/codepage.h"

namespace {
std::atomic<int> gCompactCounter{0};

// Runs one step on a private connection that is removed again afterwards.
DbError runOn(const QString& file, const QString& sql, const QVariantList& values,
              QString* firstValue = nullptr) {
  const QString name = QStringLiteral("cl_compact_%1").arg(++gCompactCounter);
  DbError err;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
      err = mapSqlError(db.lastError());
    } else {
      QSqlQuery q(db);
      if (!q.prepare(sql)) {
        err = mapSqlError(q.lastError());
      } else {
        for (const auto& v : values) q.addBindValue(v);
        if (!q.exec()) {
          err = mapSqlError(q.lastError());
        } else if (firstValue && q.next()) {
          *firstValue = q.value(0).toString();
        }
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  if (err.number == dberr::Generic && err.description.contains("locked")) {
    err.number = dberr::OpenedExclusively;
  }
  return err;
}

// Holds the database's write lock on a private connection while it lives. Another program
// that reaches the file through the engine but not through this layer's file lock (a query
// tool, a script) cannot begin a write meanwhile, and one that is in the middle of a write
// keeps the lock from being taken: its change would go into the file that the compacted copy
// replaces, and be lost with it, though it was reported saved.
class WriteHold {
 public:
  explicit WriteHold(const QString& file)
      : name_(QStringLiteral("cl_compact_%1").arg(++gCompactCounter)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
      error_ = mapSqlError(db.lastError());
      return;
    }
    // Nothing is written under the hold, so no journal is made beside the database.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) error_ = mapSqlError(q.lastError());
    if (error_.number == dberr::Generic && error_.description.contains("locked"))
      error_.number = dberr::OpenedExclusively;
  }
  ~WriteHold() {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      if (db.isOpen()) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
      }
    }
    QSqlDatabase::removeDatabase(name_);
  }
  WriteHold(const WriteHold&) = delete;
  WriteHold& operator=(const WriteHold&) = delete;

  const DbError& error() const { return error_; }

 private:
  QString name_;
  DbError error_;
};

// Forces a file's or a folder's contents onto the disk. The compacted copy must be on the
// disk before it replaces the database, and the replacement itself (the folder's entry)
// before the compaction counts as done: a power loss must find the old database or the
// whole new one, never a half-written file under the database's name.
bool syncToDisk(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Makes `copy` empty with no more access than `original` gives, before the engine writes
// into it: the engine would make it readable by every user of the computer, and a database
// kept from them (the operators' passwords) must stay so in its copy and the copy's journal,
// also when a compaction is cut short and leaves them behind.
DbError createPrivateLike(const QString& copy, const QString& original) {
  struct stat info {};
  if (::stat(QFile::encodeName(original).constData(), &info) != 0)
    return {dberr::ReadRefused, QStringLiteral("No permission to read '%1'.").arg(original)};
  const mode_t mode = info.st_mode & 0777;
  const int fd =
      ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return {dberr::DesignRefused, QStringLiteral("Cannot write '%1'.").arg(copy)};
  ::close(fd);
  return {};
}
}  // namespace

DbError compactDatabase(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    return {dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path)};
  }
  // Every open of the database holds a shared lock on the file; the exclusive lock is
  // only granted while nobody, in this process or another, has it open.
  DbError lockError;
  const int fd = lockDatabaseFile(path, true, lockError);
  if (fd < 0) return lockError;
  std::optional<WriteHold> hold(std::in_place, path);
  if (hold->error()) {
    const DbError held = hold->error();
    hold.reset();
    ::close(fd);
    return held;
  }
  const QFileInfo info(path);
  // A compaction cut short (program killed, power lost) leaves its copy behind. With the
  // file locked exclusively no other compaction of it runs, so every such copy is stale.
  const QDir folder(info.absolutePath());
  // The engine's journal of such a copy goes with it.
  const QString copies = QStringLiteral("~") + info.fileName() + QStringLiteral(".*.compact");
  for (const QString& stale :
       folder.entryList({copies, copies + QStringLiteral("-journal")}, QDir::Files)) {
    QFile::remove(folder.filePath(stale));
  }
  const QString tmp = info.absolutePath() + QStringLiteral("/~%1.%2.%3.compact")
                                                .arg(info.fileName())
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(++gCompactCounter);
  QFile::remove(tmp);
  DbError err = createPrivateLike(tmp, path);
  if (!err) err = runOn(path, QStringLiteral("VACUUM INTO ?"), {tmp});
  if (!err) {
    QString check;
    err = runOn(tmp, QStringLiteral("PRAGMA integrity_check"), {}, &check);
    if (!err && check != QLatin1String("ok")) {
      err = {dberr::UnrecognizedFormat,
             QStringLiteral("Compacted copy failed its check: ") + check};
    }
  }
  if (!err) {
    QFile::setPermissions(tmp, QFile::permissions(path));
    if (!syncToDisk(tmp)) {
      err = {dberr::DesignRefused, QStringLiteral("Cannot write '%1' to the disk.").arg(tmp)};
    } else if (!renameOver(tmp, path)) {
      err = {dberr::DesignRefused, QStringLiteral("Cannot replace '%1'.").arg(path)};
    } else {
      // The database is replaced; a folder that cannot be synced leaves it replaced in this
      // session's view, so the compaction still counts as done.
      syncToDisk(info.absolutePath());
    }
  }
  if (err) QFile::remove(tmp);
  hold.reset();
  ::close(fd);
  return err;
}
