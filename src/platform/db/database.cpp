/*
 * Keeps an SQLite file open behind one Qt SQL connection, together with the linked and attached
 * files whose tables its statements may name. Opening takes a shared file lock, registers a
 * uniquely named connection, probes the file and then attaches the files of its stored links;
 * closing undoes this in the opposite order. Statements of the table, link and query methods
 * mostly pass through exec() and select(), which clear the shared error state, put attached names
 * in place of link names and bind the values. Those calls also replace the last error, so code
 * that cleans up after a failure must copy the error first. Write_Rows builds on the public
 * methods to save a batch of rows in one transaction.
 */
#include "platform/db/database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <array>
#include <atomic>

#include "platform/db/link_rewrite.h"
#include "services/basic.h"

namespace {

// Numbers the Qt connection names, the first being cl_db_1. Qt keeps connections in one
// process-wide registry by name, so two open databases must not share one; being atomic, the
// counter also gives different numbers to opens on different threads.
std::atomic<int> gConnectionCounter{0};

// The table inside the database file that stores its links, one row for a name with connect text
// and source table. It appears with the first link, and tables() hides it.
const QString kLinkTable = QStringLiteral("MSysLinks");

// The declared type is more than a hint to the engine: SQLite keeps its text in the schema, and
// typeFromSql() reads the column type back from it. A changed spelling here must still match the
// right prefix there.
QString typeSql(const ColumnDef& c) {
  switch (c.type) {
    case ColumnType::Text:
      return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.size > 0 ? c.size : 255);
    case ColumnType::Memo:
      return QStringLiteral("LONGTEXT COLLATE NOCASE");
    case ColumnType::Byte:
      return QStringLiteral("TINYINT");
    case ColumnType::Integer:
      return QStringLiteral("SMALLINT");
    case ColumnType::Long:
      return QStringLiteral("INTEGER");
    case ColumnType::Single:
      return QStringLiteral("FLOAT");
    case ColumnType::Double:
      return QStringLiteral("DOUBLE");
    case ColumnType::Currency:
      return QStringLiteral("CURRENCY");
    case ColumnType::DateTime:
      return QStringLiteral("DATETIME");
    case ColumnType::YesNo:
      return QStringLiteral("BOOLEAN");
  }
  // Reached only by a value outside the enumeration. The switch has no default branch, so a
  // compiler can warn when a new column type is not handled.
  return QStringLiteral("TEXT");
}

// Turns a declared type back into a ColumnDef by its leading letters, ignoring case. The order of
// the tests matters: LONGTEXT must be tried before LONG, or a memo column would come back as a
// Long. "varchar(40)" gives Text of size 40, plain "TEXT" gives size 255, and an undeclared or
// unknown type falls through to Memo, which has no width.
ColumnDef typeFromSql(const QString& name, const QString& declared) {
  ColumnDef c;
  c.name = name;
  const QString t = declared.toUpper();
  static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
  if (t.startsWith("VARCHAR") || t.startsWith("TEXT") || t.startsWith("CHAR")) {
    c.type = ColumnType::Text;
    const auto m = width.match(t);
    c.size = m.hasMatch() ? m.captured(1).toInt() : 255;
  } else if (t.startsWith("LONGTEXT") || t.startsWith("MEMO") || t.startsWith("CLOB")) {
    c.type = ColumnType::Memo;
  } else if (t.startsWith("TINYINT")) {
    c.type = ColumnType::Byte;
  } else if (t.startsWith("SMALLINT")) {
    c.type = ColumnType::Integer;
  } else if (t.startsWith("INT") || t.startsWith("BIGINT") || t.startsWith("LONG")) {
    c.type = ColumnType::Long;
  } else if (t.startsWith("FLOAT") || t.startsWith("SINGLE") || t.startsWith("REAL")) {
    c.type = ColumnType::Single;
  } else if (t.startsWith("DOUBLE") || t.startsWith("NUMERIC") || t.startsWith("DECIMAL")) {
    c.type = ColumnType::Double;
  } else if (t.startsWith("CURRENCY")) {
    c.type = ColumnType::Currency;
  } else if (t.startsWith("DATE")) {
    c.type = ColumnType::DateTime;
  } else if (t.startsWith("BOOL") || t.startsWith("BIT") || t.startsWith("YESNO")) {
    c.type = ColumnType::YesNo;
  } else {
    c.type = ColumnType::Memo;
  }
  return c;
}

}  // namespace

ColumnDef textColumn(const QString& name, int size, const QVariant& defaultValue) {
  return {name, ColumnType::Text, size, defaultValue};
}

ColumnDef typedColumn(const QString& name, ColumnType type, const QVariant& defaultValue) {
  return {name, type, 0, defaultValue};
}

// The text starts with a blank so that columnSql() can append it directly to the type. A null
// default gives an empty string and so no DEFAULT clause.
QString columnDefaultSql(const ColumnDef& c) {
  const QVariant& v = c.defaultValue;
  if (v.isNull() || !v.isValid()) return {};
  // Yes is stored as -1, so a true default becomes " DEFAULT -1".
  if (v.typeId() == QMetaType::Bool) return QStringLiteral(" DEFAULT %1").arg(v.toBool() ? -1 : 0);
  if (v.typeId() == QMetaType::QDateTime) {
    return QStringLiteral(" DEFAULT '%1'").arg(toDbDateTime(v.toDateTime()));
  }
  // Seventeen significant digits are enough to bring any double back unchanged; 0.1 is written as
  // 0.10000000000000001 and reads back as the same number.
  if (IsNumberVariant(v))
    return QStringLiteral(" DEFAULT %1").arg(QString::number(v.toDouble(), 'g', 17));
  // Text goes into the statement as a literal, so its quotes are doubled: O'Neil becomes
  // 'O''Neil'.
  QString s = v.toString();
  s.replace('\'', QStringLiteral("''"));
  return QStringLiteral(" DEFAULT '%1'").arg(s);
}

namespace {

QVariant defaultFromSql(const QVariant& stored) {
  if (stored.isNull()) return {};
  QString s = stored.toString().trimmed();
  // The length test keeps out a lone quote, which both starts and ends with a quote but encloses
  // nothing.
  if (s.startsWith('\'') && s.endsWith('\'') && s.size() >= 2) {
    return s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  }
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (ok) return d;
  return s;
}

QString columnSql(const ColumnDef& c) {
  // Declared exactly as INTEGER PRIMARY KEY, the column becomes another name for SQLite's rowid,
  // which is what makes the engine number new rows. The type, size and default of the definition
  // are not used for such a column.
  if (c.rowKey) return quoteIdentifier(c.name) + QStringLiteral(" INTEGER PRIMARY KEY");
  return quoteIdentifier(c.name) + ' ' + typeSql(c) + columnDefaultSql(c);
}

// Tells mapSqlError() through failSql() whether the failed statement was changing the layout. Six
// characters are compared because CREATE, the longest of the three words, has six.
bool isDesignStatement(const QString& sql) {
  const QString head = sql.trimmed().left(6).toUpper();
  return head.startsWith("CREATE") || head.startsWith("DROP") || head.startsWith("ALTER");
}

// The file path named in a connect text (";DATABASE=G:\VRO_REPORT.MDB").
QString connectPath(const QString& connect) {
  // The value runs up to the next semicolon or the end, so ";DATABASE=G:\A.MDB;X=1" yields
  // G:\A.MDB. Without a DATABASE entry the result is an empty string.
  static const QRegularExpression re(QStringLiteral("DATABASE=([^;]*)"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(connect);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace

// The prefix 5%_a becomes 5\%\_a%, in which only the last percent sign is a wildcard. SQLite has
// no escape character of its own, so without the ESCAPE clause in the statement the backslashes
// would be matched as text.
QString likePrefix(const QString& prefix) {
  QString s;
  for (const QChar c : prefix) {
    if (c == '%' || c == '_' || c == '\\') s += '\\';
    s += c;
  }
  return s + '%';
}

QString quoteIdentifier(const QString& name) {
  QString s = name;
  s.replace('"', QStringLiteral("\"\""));
  return '"' + s + '"';
}

// Schema and table are quoted separately, since quotes around the whole of schema.table would make
// it a single name with a dot in it.
QString qualifiedTable(const QString& schema, const QString& table) {
  return schema.isEmpty() ? quoteIdentifier(table)
                          : quoteIdentifier(schema) + '.' + quoteIdentifier(table);
}

// The fields have fixed width and run from year to second, so sorting the text sorts by time.
// Fractions of a second and the time zone are not kept, and an invalid value gives an empty
// string.
QString toDbDateTime(const QDateTime& value) {
  return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toDbDateTime(const QDate& day, const QTime& time) {
  if (!day.isValid() || !time.isValid()) return {};
  return day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
         time.toString(QStringLiteral("HH:mm:ss"));
}

// 07:30 is stored as "1899-12-30 07:30:00"; an invalid time gives a null string.
QString toDbTime(const QTime& value) {
  return toDbDateTime(QDate(1899, 12, 30), value);
}

// Tries the stored form first, then a bare date, which becomes midnight of that day, then ISO text
// with its T separator. Null or unreadable input gives an invalid QDateTime, so callers have to
// test isValid().
QDateTime fromDbDateTime(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
  const QString s = value.toString();
  QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!d.isValid()) d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) d = QDateTime::fromString(s, Qt::ISODate);
  return d;
}

Database::Database() = default;

Database::~Database() {
  close();
}

// The false keeps Qt from opening a closed connection as a side effect of looking it up. The
// returned handle refers to the registered connection and must be gone before close() removes that
// name.
QSqlDatabase Database::connection() const {
  return connName_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(connName_, false);
}

bool Database::isOpen() const {
  return !connName_.isEmpty() && connection().isOpen();
}

// Returns false so that a method can record its error and leave in one statement.
bool Database::fail(const DbError& e) {
  error_ = e;
  return false;
}

// Where mapSqlError() finds no error number for the driver's error, the Generic one with the
// driver's text is used, so a failed statement does not leave lastError() empty.
bool Database::failSql(const QSqlError& e, bool designChange) {
  error_ = mapSqlError(e, designChange);
  if (!error_) error_ = {dberr::Generic, e.text()};
  return false;
}

bool Database::open(const QString& path, PathMapper mapper) {
  close();
  error_.clear();
  // Checked before connecting because SQLite would create a missing file and open it as an empty
  // database.
  if (!QFileInfo(path).isFile()) {
    return fail({dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path)});
  }
  return openConnection(path, std::move(mapper));
}

bool Database::create(const QString& path, PathMapper mapper) {
  close();
  error_.clear();
  if (QFileInfo::exists(path)) {
    return fail({dberr::DatabaseExists, QStringLiteral("Database already exists.")});
  }
  // An empty file is made first because lockDatabaseFile() opens the path without creating it.
  // SQLite accepts a file of zero length as an empty database.
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    return fail({dberr::ReadRefused, f.errorString()});
  }
  f.close();
  // A file left by a create that failed (a full disk) would open later as an empty database
  // that no creation step made: without its tables, and without the access it is to get.
  const auto discard = [&] {
    // The error is kept across the cleanup so that the caller learns why the creation failed. The
    // database is closed before its files are deleted, and the rollback journal goes too, since
    // SQLite looks for one beside the file by that name.
    const DbError e = error_;
    close();
    for (const QString& file : {path, path + QStringLiteral("-journal")}) QFile::remove(file);
    error_ = e;
    return false;
  };
  if (!openConnection(path, std::move(mapper))) return discard();
  // Writes the file header, so the new file is a database even while it holds no table.
  bool header = false;
  {
    // The query lives in its own block so that it is destroyed before discard() closes the
    // connection it uses.
    QSqlQuery q(connection());
    header = q.exec(QStringLiteral("PRAGMA user_version = 1"));
    if (!header) failSql(q.lastError(), true);
  }
  return header || discard();
}

// The lock belongs to the returned descriptor, which the caller owns: closing it gives up the
// lock. Shared locks go together, while an exclusive one excludes all others, also between two
// descriptors of the same process. O_CLOEXEC keeps a program started from this one from inheriting
// the descriptor and holding the lock after it is closed here.
int lockDatabaseFile(const QString& path, bool exclusive, DbError& error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = {dberr::ReadRefused, QStringLiteral("No permission to read '%1'.").arg(path)};
    return -1;
  }
  // LOCK_NB makes the call fail at once when the lock is held the other way, rather than wait for
  // its release.
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    error = {dberr::OpenedExclusively,
             QStringLiteral("The database '%1' is opened exclusively by another user.").arg(path)};
    return -1;
  }
  return fd;
}

// Shared by open() and create(), which have already closed the previous database. It locks,
// connects, probes and attaches the links; a failure after the lock goes through close(), so
// neither lock nor connection name stays behind.
bool Database::openConnection(const QString& path, PathMapper mapper) {
  // A shared lock for as long as the database is open: compaction takes the exclusive
  // one and so never replaces a file that someone is using.
  DbError lockError;
  lockFd_ = lockDatabaseFile(path, false, lockError);
  if (lockFd_ < 0) return fail(lockError);
  connName_ = QStringLiteral("cl_db_%1").arg(++gConnectionCounter);
  path_ = path;
  mapper_ = std::move(mapper);
  // Declared outside the block below because the connection handle and the query must be destroyed
  // before close() may remove the connection. The error therefore has to outlive them.
  DbError openError;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName_);
    db.setDatabaseName(path);
    // A statement waits up to 2000 milliseconds for a lock of another connection; setBusyTimeout()
    // changes this for the current connection only.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
      openError = mapSqlError(db.lastError());
      if (!openError) openError = {dberr::ReadRefused, QStringLiteral("Cannot open database.")};
    } else {
      QSqlQuery q(db);
      // SQLite does not read the file when it opens it, so a file of another kind would pass
      // db.open(). Counting the schema entries forces the first read and shows the error here.
      if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        openError = mapSqlError(q.lastError());
        if (!openError) {
          openError = {dberr::UnrecognizedFormat, QStringLiteral("Unrecognized database format.")};
        }
      }
    }
  }
  if (openError) {
    close();
    return fail(openError);
  }
  // The result is not used: a link that cannot be attached must not keep the database itself from
  // opening. The error it may have left is cleared on the next line.
  attachLinks();
  error_.clear();
  return true;
}

// Works on a closed or half-opened object too, because each step tests what there is to release.
// It leaves the last error alone, which create() and openConnection() rely on. The order matters:
// the connection ends before the file locks are given up, so compaction cannot get its exclusive
// lock while the files are still in use here.
void Database::close() {
  if (!connName_.isEmpty()) {
    {
      // The block ends the life of this handle before removeDatabase(), which needs the connection
      // to have no users left.
      QSqlDatabase db = QSqlDatabase::database(connName_, false);
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connName_);
    connName_.clear();
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
  for (const auto& a : attached_) ::close(a.second);
  attached_.clear();
  links_.clear();
  path_.clear();
}

bool Database::quickCheck() {
  error_.clear();
  if (!isOpen()) return fail({dberr::Generic, QStringLiteral("Database not open.")});
  QSqlQuery q(connection());
  if (!q.exec(QStringLiteral("PRAGMA quick_check"))) return failSql(q.lastError());
  // A sound file gives the single row "ok"; otherwise the rows describe problems, and the first
  // one goes into the message.
  const QString verdict = q.next() ? q.value(0).toString() : QString();
  if (verdict == QStringLiteral("ok")) return true;
  return fail({dberr::UnrecognizedFormat,
               QStringLiteral("The database '%1' is damaged: %2").arg(path_, verdict)});
}

// Does nothing on a closed database and does not report a failure. The next open starts again with
// the timeout set in openConnection().
void Database::setBusyTimeout(int ms) {
  if (!isOpen()) return;
  QSqlQuery q(connection());
  q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

// Looks for the name among the links first, since a link has no entry of its own in sqlite_master.
// With a schema given the links are skipped, because they belong to the main database. An empty
// result means that nothing has the name or that the lookup failed. Case is ignored throughout,
// and the lookup replaces the last error.
QString Database::objectType(const QString& name, const QString& schema) {
  if (schema.isEmpty()) {
    for (const auto& l : links_) {
      if (l.name.compare(name, Qt::CaseInsensitive) == 0) return QStringLiteral("link");
    }
  }
  const QVariant t =
      scalar(QStringLiteral("SELECT type FROM %1 WHERE name = ? COLLATE NOCASE AND type IN "
                            "('table','view')")
                 .arg(qualifiedTable(schema, QStringLiteral("sqlite_master"))),
             {name});
  return t.toString();
}

bool Database::tableExists(const QString& name, const QString& schema) {
  if (!isOpen()) return false;
  return !objectType(name, schema).isEmpty();
}

QStringList Database::tables() {
  QStringList out;
  // The underscore is escaped so that only names beginning with "sqlite_", which SQLite reserves
  // for itself, are left out; unescaped it would match any character and hide a table called
  // sqlite2data as well.
  auto q = select(
      QStringLiteral(
          "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
          "ESCAPE '\\' AND name <> ? COLLATE NOCASE ORDER BY name COLLATE NOCASE"),
      {kLinkTable});
  if (!q) return out;
  while (q->next()) out << q->value(0).toString();
  return out;
}

// Includes links whose file is unavailable, as they stay in links_ without an alias.
QStringList Database::linkedTables() {
  QStringList out;
  for (const auto& l : links_) out << l.name;
  return out;
}

QStringList Database::queries() {
  QStringList out;
  auto q = select(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name COLLATE NOCASE"));
  if (!q) return out;
  while (q->next()) out << q->value(0).toString();
  return out;
}

bool Database::createTable(const QString& name, const QList<ColumnDef>& columns,
                           const QString& schema) {
  error_.clear();
  if (!isOpen()) return fail({dberr::Generic, QStringLiteral("Database not open.")});
  // Tables, links and views share one set of names here, so a name held by a link or view is
  // refused as well.
  if (!objectType(name, schema).isEmpty()) {
    return fail({dberr::TableExists, QStringLiteral("Table '%1' already exists.").arg(name)});
  }
  QStringList cols;
  for (const auto& c : columns) cols << columnSql(c);
  return exec(
      QStringLiteral("CREATE TABLE %1 (%2)").arg(qualifiedTable(schema, name), cols.join(", ")));
}

bool Database::dropTable(const QString& name) {
  error_.clear();
  const QString type = objectType(name);
  if (type == "link") {
    // Dropping a link removes its entry and its stored row; the table in the other file keeps its
    // data.
    detachLink(name);
    return exec(QStringLiteral("DELETE FROM %1 WHERE Name = ? COLLATE NOCASE")
                    .arg(quoteIdentifier(kLinkTable)),
                {name});
  }
  // A stored query is refused here and has to be dropped with dropQuery().
  if (type != "table") {
    return fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
  }
  return exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
}

// For a link the layout is read from the attached file under the source table's own name. A link
// without an alias has no file to ask, so its list is empty, the same answer as for a missing
// table.
QList<ColumnDef> Database::columns(const QString& table, const QString& attachedSchema) {
  QList<ColumnDef> out;
  QString schema = attachedSchema.isEmpty() ? QStringLiteral("main") : attachedSchema;
  QString source = table;
  // With a schema given the loop runs over an empty list, so a link of the same name cannot
  // redirect the lookup.
  for (const auto& l : attachedSchema.isEmpty() ? links_ : QList<LinkInfo>()) {
    if (l.name.compare(table, Qt::CaseInsensitive) == 0) {
      if (l.alias.isEmpty()) return out;
      schema = l.alias;
      source = l.source;
    }
  }
  auto q = select(QStringLiteral("PRAGMA %1.table_info(%2)")
                      .arg(quoteIdentifier(schema), quoteIdentifier(source)));
  if (!q) return out;
  while (q->next()) {
    // The columns of table_info are cid, name, type, notnull, dflt_value and pk, hence the indexes
    // 1, 2 and 4.
    ColumnDef c = typeFromSql(q->value(1).toString(), q->value(2).toString());
    c.defaultValue = defaultFromSql(q->value(4));
    out << c;
  }
  return out;
}

int Database::columnCount(const QString& table, const QString& schema) {
  return columns(table, schema).size();
}

bool Database::hasColumn(const QString& table, const QString& column, const QString& schema) {
  for (const auto& c : columns(table, schema)) {
    if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool Database::addColumn(const QString& table, const ColumnDef& column, const QString& schema) {
  error_.clear();
  // Links and views have another object type and so are refused; only a real table can be altered.
  if (objectType(table, schema) != "table") {
    return fail({dberr::InputMissing, QStringLiteral("Table '%1' not found.").arg(table)});
  }
  if (hasColumn(table, column.name, schema)) {
    return fail(
        {dberr::ObjectExists, QStringLiteral("Field '%1' already exists.").arg(column.name)});
  }
  return exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                  .arg(qualifiedTable(schema, table), columnSql(column)));
}

// Reads the present layout, replaces one definition in it, then builds a new table from the list
// and copies the rows across. The column keeps its position, because its entry is changed in
// place.
bool Database::alterColumn(const QString& table, const ColumnDef& column) {
  error_.clear();
  if (objectType(table) != "table") {
    return fail({dberr::InputMissing, QStringLiteral("Table '%1' not found.").arg(table)});
  }
  QList<ColumnDef> cols = columns(table);
  bool found = false;
  for (auto& c : cols) {
    if (c.name.compare(column.name, Qt::CaseInsensitive) == 0) {
      ColumnDef changed = column;
      // The column keeps the spelling it already has, and a new definition without a default takes
      // over the old one. A default therefore cannot be removed through this call.
      changed.name = c.name;
      if (changed.defaultValue.isNull()) changed.defaultValue = c.defaultValue;
      c = changed;
      found = true;
    }
  }
  if (!found) return addColumn(table, column);
  // The engine cannot change a column's type in place: copy the rows into a table of the
  // new layout and put it in the old one's place.
  const QString tmp = QStringLiteral("cl_rebuild_") + table;
  QStringList defs, names;
  for (const auto& c : cols) {
    defs << columnSql(c);
    names << quoteIdentifier(c.name);
  }
  // A savepoint: all of it or none, on its own or inside the caller's transaction.
  const QString savepoint = QStringLiteral("cl_alter_column");
  if (!exec(QStringLiteral("SAVEPOINT ") + savepoint)) return false;
  // The chain stops at the first failure, so the old table is dropped only after its rows have
  // been copied, and its name is free when the new table takes it.
  const bool ok =
      exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(tmp), defs.join(", "))) &&
      exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
               .arg(quoteIdentifier(tmp), names.join(", "), quoteIdentifier(table))) &&
      exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table))) &&
      exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
               .arg(quoteIdentifier(tmp), quoteIdentifier(table)));
  if (!ok) {
    // Saved because the exec() calls below clear the error. ROLLBACK TO undoes the changes but
    // leaves the savepoint open; RELEASE then removes it.
    const DbError e = error_;
    exec(QStringLiteral("ROLLBACK TO ") + savepoint);
    exec(QStringLiteral("RELEASE ") + savepoint);
    return fail(e);
  }
  return exec(QStringLiteral("RELEASE ") + savepoint);
}

// --- linked tables ---

bool Database::ensureLinkTable() {
  if (!scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {kLinkTable})
           .isNull()) {
    return true;
  }
  // The case-insensitive primary key allows one row for a name, whatever its case.
  return exec(QStringLiteral("CREATE TABLE %1 (Name VARCHAR(255) COLLATE NOCASE PRIMARY KEY, "
                             "Connect LONGTEXT, Source VARCHAR(255))")
                  .arg(quoteIdentifier(kLinkTable)));
}

// Rebuilds links_ from the stored rows each time a database is opened. A database without the link
// table has no links, which counts as success.
bool Database::attachLinks() {
  links_.clear();
  if (scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {kLinkTable}).isNull()) {
    return true;
  }
  auto q = select(
      QStringLiteral("SELECT Name, Connect, Source FROM %1").arg(quoteIdentifier(kLinkTable)));
  if (!q) return false;
  QList<std::array<QString, 3>> rows;
  while (q->next())
    rows.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toString()});
  // The rows are copied and the query is ended before the first attach, so no read is still
  // running on the connection when attachLink() executes its ATTACH and DETACH statements.
  q.reset();
  for (const auto& r : rows) {
    // A link whose file is unavailable stays defined; using it fails as a missing table.
    if (!attachLink(r[0], r[1], r[2])) links_.push_back({r[0], r[1], r[2], QString(), QString()});
  }
  error_.clear();
  return true;
}

// Resolves the connect text to a local file, attaches that file unless another link already has,
// checks the source table and adds the entry to links_. It does not write the link table;
// createLink() does that. The name must not be in links_ yet, which is why refreshLink() detaches
// first.
bool Database::attachLink(const QString& name, const QString& connect, const QString& source) {
  const QString given = connectPath(connect);
  std::optional<QString> local;
  if (mapper_) {
    local = mapper_(given);
  } else {
    // Without a mapper just the slashes are turned, so G:\DATA\A.MDB is looked for as
    // G:/DATA/A.MDB.
    local = QString(given).replace('\\', '/');
  }
  if (!local || !QFileInfo(*local).isFile()) {
    return fail({dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(given)});
  }
  // The canonical path lets two spellings of one file, or a symbolic link to it, compare equal
  // below, so that the links into it share one attached schema.
  const QString file = QFileInfo(*local).canonicalFilePath();
  QString alias;
  for (const auto& l : links_) {
    if (!l.alias.isEmpty() && l.file == file) alias = l.alias;
  }
  if (alias.isEmpty()) {
    // The counter is not reset by close(), so an alias is not used twice in the life of the
    // object.
    alias = QStringLiteral("cl_link%1").arg(++attachCounter_);
    if (!exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {file})) return false;
  }
  const bool sourceExists =
      !scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ? "
                             "COLLATE NOCASE")
                  .arg(alias),
              {source})
           .isNull();
  LinkInfo info{name, connect, source, alias, file};
  if (!sourceExists) {
    // The entry is added only so that detachLink() can take it out again: that detaches the file
    // if no other link uses it and leaves it attached otherwise.
    links_.push_back(info);
    detachLink(name);
    return fail({dberr::ObjectNotFound, QStringLiteral("Could not find object '%1'.").arg(source)});
  }
  links_.push_back(info);
  return true;
}

// Removes the entry and detaches its file once the last link into it is gone. With two links on
// cl_link1, removing the first leaves the file attached and removing the second detaches it. An
// unknown name or an unavailable link ends at the empty alias.
void Database::detachLink(const QString& name) {
  QString alias;
  for (int i = 0; i < links_.size(); ++i) {
    if (links_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
      alias = links_[i].alias;
      links_.removeAt(i);
      break;
    }
  }
  if (alias.isEmpty()) return;
  for (const auto& l : links_) {
    if (l.alias == alias) return;  // another link still uses the file
  }
  // Runs on a plain query and not through exec(), so the last error of the caller is not cleared.
  QSqlQuery q(connection());
  q.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
}

bool Database::createLink(const QString& name, const QString& connect, const QString& sourceTable) {
  error_.clear();
  if (!isOpen()) return fail({dberr::Generic, QStringLiteral("Database not open.")});
  if (!objectType(name).isEmpty()) {
    return fail({dberr::ObjectExists, QStringLiteral("Object '%1' already exists.").arg(name)});
  }
  // Attaching comes first because it proves that the file and the source table exist before
  // anything is stored. If storing fails, the attachment is undone.
  if (!attachLink(name, connect, sourceTable)) return false;
  if (!ensureLinkTable() ||
      !exec(QStringLiteral("INSERT INTO %1 (Name, Connect, Source) VALUES (?, ?, ?)")
                .arg(quoteIdentifier(kLinkTable)),
            {name, connect, sourceTable})) {
    const DbError e = error_;
    detachLink(name);
    return fail(e);
  }
  return true;
}

// Changes the stored text and its copy in memory, but not the attachment: statements go on
// reaching the old file until refreshLink() or the next open.
bool Database::setLinkConnect(const QString& name, const QString& connect) {
  error_.clear();
  if (objectType(name) != "link") {
    return fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
  }
  if (!exec(QStringLiteral("UPDATE %1 SET Connect = ? WHERE Name = ? COLLATE NOCASE")
                .arg(quoteIdentifier(kLinkTable)),
            {connect, name})) {
    return false;
  }
  for (auto& l : links_) {
    if (l.name.compare(name, Qt::CaseInsensitive) == 0) l.connect = connect;
  }
  return true;
}

// Attaches the link anew from its current connect text. The entry is copied out first because
// detachLink() removes it from links_.
bool Database::refreshLink(const QString& name) {
  error_.clear();
  LinkInfo found;
  bool have = false;
  for (const auto& l : links_) {
    if (l.name.compare(name, Qt::CaseInsensitive) == 0) {
      found = l;
      have = true;
    }
  }
  if (!have)
    return fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
  detachLink(name);
  if (!attachLink(found.name, found.connect, found.source)) {
    const DbError e = error_;
    // The link stays defined without an alias, as after an open with its file missing, so a later
    // refresh can try again.
    links_.push_back({found.name, found.connect, found.source, QString(), QString()});
    return fail(e);
  }
  return true;
}

QString Database::linkConnect(const QString& name) {
  for (const auto& l : links_) {
    if (l.name.compare(name, Qt::CaseInsensitive) == 0) return l.connect;
  }
  return {};
}

// --- attached databases ---

bool Database::attach(const QString& path, const QString& schema) {
  error_.clear();
  if (!isOpen()) return fail({dberr::Generic, QStringLiteral("Database not open.")});
  for (const auto& a : attached_) {
    if (a.first.compare(schema, Qt::CaseInsensitive) == 0) {
      return fail({dberr::ObjectExists, QStringLiteral("Object '%1' already exists.").arg(schema)});
    }
  }
  if (!QFileInfo(path).isFile()) {
    return fail({dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path)});
  }
  // The same shared lock as open(): compaction never replaces an attached file.
  DbError lockError;
  const int fd = lockDatabaseFile(path, false, lockError);
  if (fd < 0) return fail(lockError);
  if (!exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(schema)), {path})) {
    ::close(fd);
    return false;
  }
  // Recorded before the first read so that detach() below finds the schema and also closes its
  // lock.
  attached_.append({schema, fd});
  // The engine reads the file only when it is first used: read it now, so that a damaged
  // file fails here and not in the middle of a booking.
  if (!select(QStringLiteral("SELECT count(*) FROM %1")
                  .arg(qualifiedTable(schema, QStringLiteral("sqlite_master"))))) {
    DbError e = error_;
    // An error that has a number of its own keeps it; just the unspecific one is reported as an
    // unrecognized format. The copy is needed because detach() clears the last error.
    if (e.number == dberr::Generic) e.number = dberr::UnrecognizedFormat;
    detach(schema);
    return fail(e);
  }
  return true;
}

bool Database::detach(const QString& schema) {
  error_.clear();
  for (int i = 0; i < attached_.size(); ++i) {
    if (attached_[i].first.compare(schema, Qt::CaseInsensitive) != 0) continue;
    const bool ok = exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(schema)));
    // When the engine refuses to detach, the entry and its lock stay, as the file is still in use
    // by this connection.
    if (!ok) return false;
    ::close(attached_[i].second);
    attached_.removeAt(i);
    return true;
  }
  return fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
}

// --- stored queries ---

bool Database::createQuery(const QString& name, const QString& sql) {
  error_.clear();
  if (!isOpen()) return fail({dberr::Generic, QStringLiteral("Database not open.")});
  if (!objectType(name).isEmpty()) {
    return fail({dberr::ObjectExists, QStringLiteral("Object '%1' already exists.").arg(name)});
  }
  QString body = sql.trimmed();
  while (body.endsWith(';')) body.chop(1);
  return exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteIdentifier(name), body));
}

bool Database::dropQuery(const QString& name) {
  error_.clear();
  if (objectType(name) != "view") {
    return fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
  }
  return exec(QStringLiteral("DROP VIEW %1").arg(quoteIdentifier(name)));
}

// --- statements ---

QString Database::prepareSql(const QString& sql) const {
  if (links_.isEmpty()) return sql;
  QList<LinkTarget> targets;
  for (const auto& l : links_) {
    // A link named Rep to the table Parts is rewritten to cl_link1."Parts". Links without an alias
    // are left out, so a statement that names one fails for want of the table.
    if (!l.alias.isEmpty()) targets.push_back({l.name, l.alias + '.' + quoteIdentifier(l.source)});
  }
  return rewriteLinkNames(sql, targets);
}

// Both the error and the row count are reset first, so after a failure rowsAffected() is 0 and not
// the count of an earlier statement. Values bind to the question marks in list order.
bool Database::exec(const QString& sql, const QVariantList& values) {
  error_.clear();
  rowsAffected_ = 0;
  if (!isOpen()) return fail({dberr::Generic, QStringLiteral("Database not open.")});
  QSqlQuery q(connection());
  // The kind of statement is judged from the text as the caller gave it, before link names are
  // replaced.
  if (!q.prepare(prepareSql(sql))) return failSql(q.lastError(), isDesignStatement(sql));
  for (const auto& v : values) q.addBindValue(v);
  if (!q.exec()) return failSql(q.lastError(), isDesignStatement(sql));
  rowsAffected_ = q.numRowsAffected();
  return true;
}

std::optional<QSqlQuery> Database::select(const QString& sql, const QVariantList& values) {
  error_.clear();
  if (!isOpen()) {
    fail({dberr::Generic, QStringLiteral("Database not open.")});
    return std::nullopt;
  }
  QSqlQuery q(connection());
  // Must be set before the query runs. Qt then does not cache the rows already passed, so callers
  // can step forward with next() but not go back.
  q.setForwardOnly(true);
  if (!q.prepare(prepareSql(sql))) {
    failSql(q.lastError());
    return std::nullopt;
  }
  for (const auto& v : values) q.addBindValue(v);
  if (!q.exec()) {
    failSql(q.lastError());
    return std::nullopt;
  }
  return q;
}

// A missing row, a stored null and a failure all give a null value. After a failure lastError() is
// set, while in the other two cases it is clear.
QVariant Database::scalar(const QString& sql, const QVariantList& values) {
  auto q = select(sql, values);
  if (!q || !q->next()) return {};
  return q->value(0);
}

// Write locks are taken when the transaction begins, not at its first write: two
// processes that both read first and then write would otherwise meet in a deadlock that
// the engine settles at once by failing one of them, without waiting the busy timeout.
bool Database::transaction() {
  error_.clear();
  QSqlQuery q(connection());
  // SQLite does not nest transactions, so this fails when one is already open.
  if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return failSql(q.lastError());
  return true;
}

// A commit that fails can leave the transaction open, so the caller should roll back, as
// Write_Rows does.
bool Database::commit() {
  error_.clear();
  if (!connection().commit()) return failSql(connection().lastError());
  return true;
}

bool Database::rollback() {
  // A rollback follows a failed step: the step's error stays the last one, so that the
  // caller can still say why. Only a rollback that fails itself replaces it.
  if (!connection().rollback()) return failSql(connection().lastError());
  return true;
}

// Goes through the rows in order, with an UPDATE for a row that has a rowid and an INSERT for one
// that has none. The result lists inserted rows alone: for an update between two inserts it holds
// two rowids. It begins its own transaction and so must not be called inside another.
std::optional<QList<qint64>> Write_Rows(Database& db, const QString& table,
                                        const QList<RowWrite>& rows, bool nullsToDefaults,
                                        QString& error) {
  const auto failed = [&]() -> std::optional<QList<qint64>> {
    // The message is taken before the rollback, which replaces the last error if it fails itself.
    error = db.lastError().description;
    db.rollback();
    return std::nullopt;
  };
  if (!db.transaction()) return failed();
  const QString quotedTable = quoteIdentifier(table);
  QList<qint64> added;
  for (const RowWrite& row : rows) {
    QStringList names;
    QVariantList values;
    for (qsizetype i = 0; i < row.columns.size(); ++i) {
      // For columns A and B with the values 5 and null, B is left out and the statement names only
      // A, so B gets its default. In an update the null is written. A value list shorter than the
      // columns counts as null at the end.
      if (!row.rowid && nullsToDefaults && row.values.value(i).isNull()) continue;
      names << quoteIdentifier(row.columns[i]);
      values << row.values.value(i);
    }
    if (row.rowid) {
      QStringList sets;
      for (const QString& n : names) sets << n + " = ?";
      // Bound last, because the question mark of the WHERE clause follows those of the SET list.
      values << *row.rowid;
      if (sets.isEmpty()) continue;
      if (!db.exec("UPDATE " + quotedTable + " SET " + sets.join(',') + " WHERE rowid = ?", values))
        return failed();
      continue;
    }
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    // With no column left to name, DEFAULT VALUES is the form SQLite accepts for a row made up of
    // defaults.
    const QString sql = names.isEmpty() ? "INSERT INTO " + quotedTable + " DEFAULT VALUES"
                                        : "INSERT INTO " + quotedTable + " (" + names.join(',') +
                                              ") VALUES (" + marks.join(',') + ")";
    if (!db.exec(sql, values)) return failed();
    // last_insert_rowid() gives the latest insert on this connection, so it has to be read before
    // the next row is added.
    added << db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  }
  if (!db.commit()) return failed();
  return added;
}
