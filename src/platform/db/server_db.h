#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

#include "platform/db/database.h"
#include "platform/db/db_error.h"

// A PostgreSQL server holding a database that several stations share. The password is
// used for the login and nowhere else: describe() leaves it out.
struct PostgresServer {
  QString host;  // a host name or address, or the folder of the server's Unix socket
  int port = 5432;
  QString database;
  QString user;
  QString password;

  // "PostgreSQL user@host:port/database", for logs.
  QString describe() const;
};

// A database that several stations write at once: an SQLite file on the server drive, or a
// database on a PostgreSQL server. Either holds the same tables under the same names, and
// a table name is found without regard to letter case on both. Values go in as bound
// parameters, names through quoteIdentifier(); errors carry the system's error numbers.
class ServerDatabase {
 public:
  ServerDatabase();
  ~ServerDatabase();
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  // An existing SQLite database file, with the numbers of Database::open().
  bool openFile(const QString& path);
  // Logs in to the server: 3043 when it cannot be reached, 3112 when it refuses the
  // login, 3000 when the program has no driver for it.
  bool openPostgres(const PostgresServer& server);
  void close();
  bool isOpen() const;
  bool isPostgres() const { return postgres_; }
  const DbError& lastError() const { return error_; }

  // The name under which the database holds a table, found without regard to letter case;
  // empty when there is no such table (lastError() tells a failure from a missing table).
  QString findTable(const QString& name);
  // Makes the table when there is none, also while another station makes the same table
  // at the same moment. The name as the database holds it; empty on failure. Not inside a
  // transaction.
  QString ensureTable(const QString& name, const QList<ColumnDef>& columns);
  // Names, types and text widths, in table order; empty when the table is missing.
  QList<ColumnDef> columns(const QString& table);

  bool exec(const QString& sql, const QVariantList& values = {});
  // One INSERT of `columns` per row of values, the statement prepared once.
  bool insertRows(const QString& table, const QStringList& columns,
                  const QList<QVariantList>& rows);
  // The query is positioned before its first row; nothing on failure.
  std::optional<QSqlQuery> select(const QString& sql, const QVariantList& values = {});
  // The first column of the first row; null when there is no row or on failure.
  QVariant scalar(const QString& sql, const QVariantList& values = {});

  bool transaction();
  bool commit();
  bool rollback();

 private:
  QSqlDatabase connection() const;
  bool fail(const QSqlError& e);
  QString serverName(const QString& name) const;

  Database file_;
  bool postgres_ = false;
  QString pgConnection_;
  DbError error_;
};

// Maps a PostgreSQL failure to the system's error numbers: a lost or refused connection
// 3043, a refused login 3112, a lock or serialization conflict 3356 (try again), a missing
// table 3078, an existing one 3010.
DbError mapPostgresError(const QSqlError& error);
