#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include "platform/db/db_error.h"

// The database layer: every database of the system (cutlist.mdb, OPTIONS.MDB, ...) is an
// SQLite file under the name the system gives it. One Database object is one open
// connection (a unique Qt SQL connection name per open); it closes when destroyed.
//
// Rules for callers:
// - values always go in as bound parameters ("?"), never pasted into SQL text;
// - a table or column name that comes from data goes through quoteIdentifier();
// - text columns compare without regard to case (COLLATE NOCASE), Yes/No columns hold
//   -1 or 0, date-times are stored in one sortable text form (toDbDateTime).

enum class ColumnType {
  Text,
  Memo,
  Byte,
  Integer,
  Long,
  Single,
  Double,
  Currency,
  DateTime,
  YesNo
};

struct ColumnDef {
  QString name;
  ColumnType type = ColumnType::Text;
  int size = 0;           // width of a Text column; 0 the default width (255)
  QVariant defaultValue;  // null: no default
  // A key the engine fills with the next number when a row is added without one: it keeps
  // the order in which rows were added and names each row for editing.
  bool rowKey = false;
};

// Column definitions as the table layouts write them.
ColumnDef textColumn(const QString& name, int size = 0, const QVariant& defaultValue = {});
ColumnDef typedColumn(const QString& name, ColumnType type, const QVariant& defaultValue = {});

// A column's default as SQL text (" DEFAULT 'WHITE'"); empty when it has none.
QString columnDefaultSql(const ColumnDef& column);

// Quotes a table or column name for SQL text: "name" with inner quotes doubled.
QString quoteIdentifier(const QString& name);
// A table of an attached database in SQL text: "schema"."name"; just "name" without a
// schema.
QString qualifiedTable(const QString& schema, const QString& table);

// A LIKE pattern (for "LIKE ? ESCAPE '\'") that matches every text starting with
// `prefix`, the prefix taken literally: its %, _ and \ match only themselves.
QString likePrefix(const QString& prefix);

// The stored forms of dates and Yes/No values.
QString toDbDateTime(const QDateTime& value);  // "yyyy-MM-dd HH:mm:ss"
// A day and a time of that day in the same form, taken as written. A day's start made into a
// local date and time first is no time at all on the day the clocks go forward at midnight
// (Chile, Paraguay, Cuba, Lebanon, Egypt, the Azores), and would be stored as no value.
QString toDbDateTime(const QDate& day, const QTime& time);
// A time of day alone, kept as the engine kept one: on the day zero, 1899-12-30.
QString toDbTime(const QTime& value);
QDateTime fromDbDateTime(const QVariant& value);
inline int toDbYesNo(bool on) {
  return on ? -1 : 0;
}
inline bool fromDbYesNo(const QVariant& v) {
  return v.toInt() != 0;
}

// A path in a link's connect text (";DATABASE=G:\VRO_REPORT.MDB") turned into a local
// file path; nothing when the drive or folder is unavailable.
using PathMapper = std::function<std::optional<QString>(const QString&)>;

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing database file, shared and writable. Fails with 3024 when no file
  // is there, 3343 when it is not a database, 3112 when it cannot be read.
  bool open(const QString& path, PathMapper mapper = {});
  // Creates a new, empty database file and opens it; 3204 when the file exists.
  bool create(const QString& path, PathMapper mapper = {});
  void close();
  bool isOpen() const;
  const QString& path() const { return path_; }
  const DbError& lastError() const { return error_; }
  QSqlDatabase connection() const;

  // Reads every page of the open database: false (3343) when any of it is damaged, so a
  // file whose first page still opens is not taken for a sound one.
  bool quickCheck();

  // How long a statement waits for another connection's lock before it fails.
  void setBusyTimeout(int ms);

  // --- tables ---
  // A `schema` names an attached database (attach()); empty means this database itself.
  // A table, a linked table or a stored query.
  bool tableExists(const QString& name, const QString& schema = {});
  QStringList tables();  // user tables (no links, no queries), by name
  QStringList linkedTables();
  QStringList queries();
  // 3010 when present.
  bool createTable(const QString& name, const QList<ColumnDef>& columns,
                   const QString& schema = {});
  bool dropTable(const QString& name);  // a table or a linked table; 3078 when missing
  // Empty when the table is missing.
  QList<ColumnDef> columns(const QString& table, const QString& schema = {});
  int columnCount(const QString& table, const QString& schema = {});
  bool hasColumn(const QString& table, const QString& column, const QString& schema = {});
  bool addColumn(const QString& table, const ColumnDef& column, const QString& schema = {});
  // Gives an existing column a new type and width, keeping its values; adds it when the
  // table has none of that name. All or nothing, also inside a transaction().
  bool alterColumn(const QString& table, const ColumnDef& column);

  // --- linked tables: a table of another database file used as if it were here ---
  // `connect` is ";DATABASE=" followed by the file path. 3012 when the name is taken.
  bool createLink(const QString& name, const QString& connect, const QString& sourceTable);
  bool setLinkConnect(const QString& name, const QString& connect);
  bool refreshLink(const QString& name);
  QString linkConnect(const QString& name);

  // --- attached databases: another file reached in this connection's statements under a
  // schema name (qualifiedTable), so that one transaction covers both files wholly ---
  // Not inside a transaction. 3024 when there is no file, 3343 when it is not a database or
  // is damaged, 3012 when the schema name is taken.
  bool attach(const QString& path, const QString& schema);
  bool detach(const QString& schema);

  // --- stored queries ---
  bool createQuery(const QString& name, const QString& sql);  // 3012 when the name is taken
  bool dropQuery(const QString& name);

  // --- statements ---
  // Runs one statement with bound values; rowsAffected() tells how many rows changed.
  bool exec(const QString& sql, const QVariantList& values = {});
  int rowsAffected() const { return rowsAffected_; }
  // Runs a SELECT; the query is positioned before its first row. Nothing on failure.
  // The query must be gone before the Database closes.
  std::optional<QSqlQuery> select(const QString& sql, const QVariantList& values = {});
  // The first column of the first row; null when there is no row or on failure.
  QVariant scalar(const QString& sql, const QVariantList& values = {});

  bool transaction();
  bool commit();
  // Leaves lastError() as it was (the failure that led to it) unless it fails itself.
  bool rollback();

 private:
  bool openConnection(const QString& path, PathMapper mapper);
  bool fail(const DbError& e);
  bool failSql(const QSqlError& e, bool designChange = false);
  bool attachLinks();
  bool attachLink(const QString& name, const QString& connect, const QString& source);
  void detachLink(const QString& name);
  bool ensureLinkTable();
  QString objectType(const QString& name, const QString& schema = {});  // "table", "view", "link"
  QString prepareSql(const QString& sql) const;

  struct LinkInfo {
    QString name, connect, source;
    QString alias;  // schema name of the attached file; empty while the file is unavailable
    QString file;
  };
  QList<LinkInfo> links_;

  QString connName_;
  QString path_;
  PathMapper mapper_;
  DbError error_;
  int rowsAffected_ = 0;
  int lockFd_ = -1;
  QList<QPair<QString, int>> attached_;  // schema name and its file's shared lock
  int attachCounter_ = 0;
};

// One row of an edited table to write: updated in place where it has a rowid, else added.
struct RowWrite {
  std::optional<qint64> rowid;
  QStringList columns;  // column names, quoted here
  QVariantList values;  // one per column
};
// Writes the rows in one transaction on an open database: all of them or none. The rowids
// of the added rows, in order; none, rolled back, with `error` set when a write fails.
// `nullsToDefaults`: an added row leaves its null columns to the table's defaults.
std::optional<QList<qint64>> Write_Rows(Database& db, const QString& table,
                                        const QList<RowWrite>& rows, bool nullsToDefaults,
                                        QString& error);

// Compacts a database into a temporary file that replaces the original only when the
// compaction worked. A database that another connection or process holds open is left
// untouched (3356).
DbError compactDatabase(const QString& path);

// The file lock that keeps compaction away from open databases: a descriptor of the file
// that holds a shared (open) or an exclusive (compaction) lock, taken without waiting.
// -1 with `error` set when the file cannot be read or the lock is held the other way.
int lockDatabaseFile(const QString& path, bool exclusive, DbError& error);
