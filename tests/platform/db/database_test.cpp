/*
 * Runs the database layer on real files in a temporary folder, from creating and designing tables
 * to links, attached files, locks, compaction and record sets. Tests that need data first call
 * makeOrders, then open the same path with their own Database. A failing call on a Database
 * returns false and leaves its reason in lastError(), so the number is read before another call
 * can replace it; compactDatabase hands back the error itself. The link rewriting test at the end
 * works on strings alone and needs no file.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "common/file_size_limit.h"
#include "platform/db/database.h"
#include "platform/db/link_rewrite.h"
#include "platform/db/record_set.h"

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own folder, removed with the
// fixture. That is why many tests can use the same name, t.mdb, without meeting each other's data.
struct DbFixture : ::testing::Test {
  QTemporaryDir dir;
  QString file(const QString& name) const { return dir.filePath(name); }

  // A database with table ORDER1 (NAME, QTY) holding the given rows.
  void makeOrders(const QString& name, const QList<std::pair<QString, int>>& rows) {
    // The handle is local, so it is gone when the helper returns and does not count as a holder
    // when a test later compacts the file.
    Database db;
    // A failed ASSERT_ leaves only this helper; the calling test still goes on with its next line.
    ASSERT_TRUE(db.create(file(name))) << db.lastError().description.toStdString();
    // The last value of a column is its default. QTY has 0 and NAME has none, and the tests that
    // add a row without a quantity count on reading 0 back.
    ASSERT_TRUE(db.createTable(
        "ORDER1", {{"NAME", ColumnType::Text, 50, {}}, {"QTY", ColumnType::Integer, 0, 0}}));
    // Rows go in one by one in the given order, so in this new table the first has rowid 1, which
    // the row-writing test uses as its key.
    for (const auto& [n, q] : rows) {
      ASSERT_TRUE(db.exec("INSERT INTO ORDER1 (NAME, QTY) VALUES (?, ?)", {n, q}));
    }
  }
};

TEST_F(DbFixture, OpenAndCreateReportTheEngineNumbers) {
  Database db;
  EXPECT_FALSE(db.open(file("missing.mdb")));
  EXPECT_EQ(db.lastError().number, dberr::FileNotFound);
  EXPECT_FALSE(QFileInfo::exists(file("missing.mdb")));  // opening never creates a file

  QFile junk(file("junk.mdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The file has the size of a plausible database page but lacks the header SQLite looks for, so
  // the refusal must come from its content and not from its being missing or empty.
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_FALSE(db.open(file("junk.mdb")));
  EXPECT_EQ(db.lastError().number, dberr::UnrecognizedFormat);

  ASSERT_TRUE(db.create(file("new.mdb")));
  db.close();
  // Creating over an existing file must fail and leave it usable: the same handle opens it
  // afterwards and finds no tables.
  EXPECT_FALSE(db.create(file("new.mdb")));
  EXPECT_EQ(db.lastError().number, dberr::DatabaseExists);
  EXPECT_TRUE(db.open(file("new.mdb")));
  EXPECT_TRUE(db.tables().isEmpty());
}

// A database the disk has no room for is not made: its empty file stayed and later opened as a
// database without the tables or the access its creation gives.
TEST_F(DbFixture, ACreateOnAFullDiskLeavesNoFile) {
  // The handle is a temporary inside the callback, so it is already destroyed when the folder is
  // checked.
  EXPECT_EQ(Run_With_File_Limit(0, [&] { return Database().create(file("new.mdb")); }), false);
  EXPECT_FALSE(QFileInfo::exists(file("new.mdb")));
  // SQLite names its rollback journal after the database, so one left behind could be taken for
  // the journal of a later database of that name.
  EXPECT_FALSE(QFileInfo::exists(file("new.mdb-journal")));
  Database db;
  // The same name works once there is room. A leftover new.mdb would make this fail with
  // DatabaseExists.
  EXPECT_TRUE(db.create(file("new.mdb")));
}

TEST_F(DbFixture, TablesColumnsAndTheirErrorNumbers) {
  Database db;
  ASSERT_TRUE(db.create(file("t.mdb")));
  // Each entry is name, type, size and default. The defaults cover a number, a fraction, a Yes/No
  // and a text with an apostrophe, which has to survive quoting inside the table's definition.
  const QList<ColumnDef> cols = {
      {"NAME", ColumnType::Text, 50, {}},    {"QTY", ColumnType::Integer, 0, {}},
      {"CUTS", ColumnType::Long, 0, 0},      {"LENGTH", ColumnType::Single, 0, 30.5},
      {"DONE", ColumnType::YesNo, 0, false}, {"WHEN", ColumnType::DateTime, 0, {}},
      {"NOTE", ColumnType::Memo, 0, "it's"}};
  // The table name holds a space and an apostrophe, so statements written by hand below pass it
  // through quoteIdentifier.
  ASSERT_TRUE(db.createTable("Order's List", cols));
  EXPECT_TRUE(db.tableExists("ORDER'S LIST"));

  // Looked up in another case than it was created in; the columns must come back in the order they
  // were defined, since the loop compares them by index.
  const QList<ColumnDef> back = db.columns("order's list");
  ASSERT_EQ(back.size(), cols.size());
  for (int i = 0; i < cols.size(); ++i) {
    EXPECT_EQ(back[i].name, cols[i].name);
    EXPECT_EQ(back[i].type, cols[i].type) << cols[i].name.toStdString();
  }
  EXPECT_EQ(back[0].size, 50);
  EXPECT_DOUBLE_EQ(back[3].defaultValue.toDouble(), 30.5);
  EXPECT_EQ(back[6].defaultValue.toString(), "it's");

  EXPECT_FALSE(db.createTable("ORDER'S LIST", cols));
  EXPECT_EQ(db.lastError().number, dberr::TableExists);
  EXPECT_FALSE(db.exec("SELECT * FROM NOSUCH"));
  EXPECT_EQ(db.lastError().number, dberr::InputMissing);
  // The table exists and only the column is unknown. That gives TooFewParameters, while an unknown
  // table gives InputMissing.
  EXPECT_FALSE(db.exec("SELECT BATCH FROM " + quoteIdentifier("Order's List")));
  EXPECT_EQ(db.lastError().number, dberr::TooFewParameters);

  // Defaults fill a new row; Yes/No holds -1/0.
  ASSERT_TRUE(
      db.exec("INSERT INTO " + quoteIdentifier("Order's List") + " (NAME) VALUES (?)", {"a"}));
  auto q = db.select("SELECT LENGTH, DONE, CUTS FROM " + quoteIdentifier("Order's List"));
  ASSERT_TRUE(q && q->next());
  EXPECT_DOUBLE_EQ(q->value(0).toDouble(), 30.5);
  EXPECT_EQ(q->value(1).toInt(), 0);
  EXPECT_EQ(q->value(2).toInt(), 0);
  // Lets go of the open SELECT first, because SQLite refuses to drop a table while a statement is
  // still reading it.
  q.reset();

  EXPECT_TRUE(db.dropTable("order's list"));
  EXPECT_FALSE(db.tableExists("Order's List"));
  EXPECT_FALSE(db.dropTable("Order's List"));
  EXPECT_EQ(db.lastError().number, dberr::ItemNotFound);
}

TEST_F(DbFixture, TextComparesWithoutCaseAndDatesSortAsTime) {
  Database db;
  ASSERT_TRUE(db.create(file("t.mdb")));
  ASSERT_TRUE(db.createTable(
      "T", {{"NAME", ColumnType::Text, 20, {}}, {"STAMP", ColumnType::DateTime, 0, {}}}));
  // The dates are picked so that sorting by month-first text would fail: 11/2/2024 comes before
  // 2/10/2024 as text, yet the February row, SASH, must come first.
  const QDateTime late(QDate(2024, 11, 2), QTime(9, 5, 0));
  const QDateTime early(QDate(2024, 2, 10), QTime(23, 0, 0));
  ASSERT_TRUE(db.exec("INSERT INTO T VALUES (?, ?)", {"Frame", toDbDateTime(late)}));
  ASSERT_TRUE(db.exec("INSERT INTO T VALUES (?, ?)", {"SASH", toDbDateTime(early)}));
  EXPECT_EQ(db.scalar("SELECT count(*) FROM T WHERE NAME = ?", {"FRAME"}).toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT NAME FROM T ORDER BY STAMP").toString(), "SASH");
  // An invalid QTime next to a valid date means midnight, so the range runs from the start of
  // November 1 to the start of November 3 and takes in only the row of November 2, 09:05.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM T WHERE STAMP BETWEEN ? AND ?",
                      {toDbDateTime(QDateTime(QDate(2024, 11, 1), QTime())),
                       toDbDateTime(QDateTime(QDate(2024, 11, 3), QTime()))})
                .toInt(),
            1);
  EXPECT_EQ(fromDbDateTime(db.scalar("SELECT max(STAMP) FROM T")), late);
}

TEST_F(DbFixture, AlterColumnKeepsValuesAndAddColumnRefusesDuplicates) {
  makeOrders("t.mdb", {{"frame", 3}, {"sash", 4}});
  Database db;
  ASSERT_TRUE(db.open(file("t.mdb")));
  EXPECT_TRUE(db.addColumn("ORDER1", {"BATCH", ColumnType::Text, 100, {}}));
  // Differs from the column just added only by case, which must count as a duplicate.
  EXPECT_FALSE(db.addColumn("ORDER1", {"batch", ColumnType::Text, 100, {}}));
  EXPECT_FALSE(db.addColumn("NOSUCH", {"X", ColumnType::Long, 0, {}}));
  EXPECT_EQ(db.lastError().number, dberr::InputMissing);

  // Changing the type must keep the column in first place, with its values, and leave QTY and the
  // added BATCH beside it, hence three columns.
  ASSERT_TRUE(db.alterColumn("ORDER1", {"NAME", ColumnType::Memo, 0, {}}));
  const auto cols = db.columns("ORDER1");
  ASSERT_EQ(cols.size(), 3);
  EXPECT_EQ(cols[0].name, "NAME");
  EXPECT_EQ(cols[0].type, ColumnType::Memo);
  EXPECT_EQ(db.scalar("SELECT group_concat(NAME) FROM ORDER1").toString(), "frame,sash");
}

TEST_F(DbFixture, EditedRowsAreWrittenWholeOrNotAtAll) {
  makeOrders("t.mdb", {{"frame", 3}});
  Database db;
  ASSERT_TRUE(db.open(file("t.mdb")));
  const QStringList cols{"NAME", "QTY"};
  QString error;
  // An edit, an added row with its quantity left to the default, and one written in full.
  const auto added = Write_Rows(db, "ORDER1",
                                {{1, cols, {"FRAME", 5}},
                                 {std::nullopt, cols, {"sash", QVariant()}},
                                 {std::nullopt, cols, {"mull", QVariant()}}},
                                true, error);
  ASSERT_TRUE(added) << error.toStdString();
  // Only added rows are returned, in the order given: row 1 was edited, so sash and mull give 2
  // and 3.
  EXPECT_EQ(*added, (QList<qint64>{2, 3}));
  EXPECT_EQ(db.scalar("SELECT group_concat(NAME || ':' || QTY) FROM ORDER1").toString(),
            "FRAME:5,sash:0,mull:0");
  // Written as given, a null stays null.
  ASSERT_TRUE(Write_Rows(db, "ORDER1", {{std::nullopt, cols, {"jamb", QVariant()}}}, false, error));
  // The flag before the error argument decides this: with true an empty QTY became 0 above, with
  // false the null is stored although the column has a default.
  EXPECT_TRUE(db.scalar("SELECT QTY FROM ORDER1 WHERE NAME = 'jamb'").isNull());

  // A row that cannot be written takes the others of its batch with it.
  EXPECT_FALSE(Write_Rows(
      db, "ORDER1", {{1, cols, {"CHANGED", 9}}, {std::nullopt, {"NOSUCH"}, {1}}}, true, error));
  EXPECT_FALSE(error.isEmpty());
  // The edit of row 1 is valid and stands first in the batch, so finding FRAME here instead of
  // CHANGED shows that it was undone when the second row failed.
  EXPECT_EQ(db.scalar("SELECT NAME FROM ORDER1 WHERE rowid = 1").toString(), "FRAME");

  // The rollback after a failed step keeps that step's error for the caller to report.
  ASSERT_TRUE(db.transaction());
  EXPECT_FALSE(db.exec("INSERT INTO NOSUCH (A) VALUES (1)"));
  const QString why = db.lastError().description;
  EXPECT_TRUE(why.contains("NOSUCH")) << why.toStdString();
  EXPECT_TRUE(db.rollback());
  EXPECT_EQ(db.lastError().description, why);
}

TEST_F(DbFixture, LinkedTablesReadAndWriteTheOtherFileAndSurviveReopening) {
  // All three files have a table named ORDER1, so only the rows tell which file a statement
  // reached.
  makeOrders("server.mdb", {{"FRAME", 2}});
  makeOrders("other.mdb", {{"JAMB", 7}});
  makeOrders("local.mdb", {{"SASH", 5}, {"MULLION", 1}});
  Database db;
  ASSERT_TRUE(db.open(file("local.mdb")));
  const QString connect = ";DATABASE=" + file("server.mdb");
  ASSERT_TRUE(db.createLink("CutlistLINK", connect, "ORDER1"))
      << db.lastError().description.toStdString();
  EXPECT_FALSE(db.createLink("CUTLISTLINK", connect, "ORDER1"));
  EXPECT_EQ(db.lastError().number, dberr::ObjectExists);
  // The source table is looked for when the link is made, and a failed link leaves no entry:
  // linkedTables() below lists CutlistLINK alone.
  EXPECT_FALSE(db.createLink("Other", connect, "NOSUCH"));
  EXPECT_EQ(db.lastError().number, dberr::ObjectNotFound);

  // The link's name stands for the other file's table, in every kind of statement,
  // while the local table of the same source name stays the local one.
  ASSERT_TRUE(db.exec("DELETE FROM CutlistLink WHERE NAME = ?", {"frame"}));
  // The server starts with FRAME:2, which the DELETE removed regardless of case. This copies the
  // local rows above 2, so SASH:5 but not MULLION:1, and the UPDATE then sets it to 0, giving the
  // SASH:0 read below.
  ASSERT_TRUE(db.exec("INSERT INTO [CUTLISTLINK] SELECT * FROM ORDER1 WHERE QTY > ?", {2}));
  ASSERT_TRUE(db.exec("UPDATE CutlistLINK SET QTY = 0 WHERE CutlistLINK.NAME LIKE 'sa%'"));
  EXPECT_EQ(db.tables(), QStringList{"ORDER1"});
  EXPECT_EQ(db.linkedTables(), QStringList{"CutlistLINK"});
  db.close();

  // Read through a handle of its own, without the link, to show that the rows really went into the
  // server's file.
  Database server;
  ASSERT_TRUE(server.open(file("server.mdb")));
  EXPECT_EQ(server.scalar("SELECT group_concat(NAME || ':' || QTY) FROM ORDER1").toString(),
            "SASH:0");
  server.close();

  ASSERT_TRUE(db.open(file("local.mdb")));
  EXPECT_EQ(db.scalar("SELECT count(*) FROM CutlistLINK").toInt(), 1);
  // The new target is set first and then taken up by refreshLink; after both, the same name reads
  // JAMB from the other file.
  ASSERT_TRUE(db.setLinkConnect("CutlistLINK", ";DATABASE=" + file("other.mdb")));
  ASSERT_TRUE(db.refreshLink("CutlistLINK"));
  EXPECT_EQ(db.scalar("SELECT NAME FROM CutlistLINK").toString(), "JAMB");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM ORDER1").toInt(), 2);
  // A link is removed with the same call as a table, after which its name is unknown to a
  // statement.
  ASSERT_TRUE(db.dropTable("CutlistLINK"));
  EXPECT_FALSE(db.exec("SELECT * FROM CutlistLINK"));
  EXPECT_EQ(db.lastError().number, dberr::InputMissing);
}

TEST_F(DbFixture, AttachedDatabasesShareOneTransactionAndKeepTheirLocks) {
  makeOrders("list.mdb", {{"A", 1}});
  makeOrders("other.mdb", {});
  Database db;
  ASSERT_TRUE(db.open(file("list.mdb")));
  ASSERT_TRUE(db.attach(file("other.mdb"), "o"));
  // Schema names are compared without case, so O collides with o.
  EXPECT_FALSE(db.attach(file("other.mdb"), "O"));
  EXPECT_EQ(db.lastError().number, dberr::ObjectExists);

  // Tables of the attached file, by schema.
  EXPECT_TRUE(db.tableExists("ORDER1", "o"));
  EXPECT_FALSE(db.tableExists("NEW", "o"));
  ASSERT_TRUE(db.createTable("NEW", {{"N", ColumnType::Long, 0, {}}}, "o"));
  // Without a schema only the main file is searched; a table of an attached file is not found by
  // its bare name.
  EXPECT_FALSE(db.tableExists("NEW"));
  ASSERT_TRUE(db.addColumn("NEW", {"T", ColumnType::Text, 10, "x"}, "o"));
  EXPECT_EQ(db.columnCount("NEW", "o"), 2);
  EXPECT_EQ(qualifiedTable("o", "NEW"), "\"o\".\"NEW\"");

  // One transaction over both files: rolled back or committed together.
  for (bool commit : {false, true}) {
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(db.exec("UPDATE ORDER1 SET QTY = QTY + 1"));
    ASSERT_TRUE(db.exec("INSERT INTO " + qualifiedTable("o", "ORDER1") + " (NAME) VALUES ('B')"));
    ASSERT_TRUE(commit ? db.commit() : db.rollback());
  }
  // The first round is rolled back and the second committed: QTY goes from 1 to 2, back to 1, then
  // to 2, and the attached table, empty at first, ends with one row and not two.
  EXPECT_EQ(db.scalar("SELECT QTY FROM ORDER1").toInt(), 2);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM o.ORDER1").toInt(), 1);

  // Compaction leaves an attached file alone, until it is detached.
  EXPECT_EQ(compactDatabase(file("other.mdb")).number, dberr::OpenedExclusively);
  ASSERT_TRUE(db.detach("o"));
  EXPECT_FALSE(db.tableExists("ORDER1", "o"));
  // The returned error tests as false when there is none, so EXPECT_FALSE here means that the
  // compaction succeeded.
  EXPECT_FALSE(compactDatabase(file("other.mdb")));

  // Missing and damaged files fail when attached, not later.
  EXPECT_FALSE(db.attach(file("missing.mdb"), "m"));
  EXPECT_EQ(db.lastError().number, dberr::FileNotFound);
  QFile junk(file("junk.mdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_FALSE(db.attach(file("junk.mdb"), "j"));
  EXPECT_EQ(db.lastError().number, dberr::UnrecognizedFormat);
  EXPECT_TRUE(db.attach(file("other.mdb"), "j"));  // the name is free again
}

TEST_F(DbFixture, StoredQueries) {
  makeOrders("t.mdb", {{"FRAME", 2}, {"SASH", 0}});
  Database db;
  ASSERT_TRUE(db.open(file("t.mdb")));
  // The text ends in a semicolon, which createQuery has to accept. The query is then read by name
  // like a table, but listed only by queries().
  ASSERT_TRUE(db.createQuery("EMPTY_OPT", "SELECT * FROM ORDER1 WHERE QTY = 0;"));
  EXPECT_FALSE(db.createQuery("empty_opt", "SELECT 1"));
  EXPECT_EQ(db.lastError().number, dberr::ObjectExists);
  EXPECT_EQ(db.scalar("SELECT NAME FROM EMPTY_OPT").toString(), "SASH");
  EXPECT_EQ(db.queries(), QStringList{"EMPTY_OPT"});
  EXPECT_EQ(db.tables(), QStringList{"ORDER1"});
  EXPECT_TRUE(db.dropQuery("EMPTY_OPT"));
  EXPECT_FALSE(db.dropQuery("EMPTY_OPT"));
}

TEST_F(DbFixture, LockedDatabaseRefusesChangesWithTheEngineNumbers) {
  makeOrders("t.mdb", {{"FRAME", 2}});
  Database writer, other;
  ASSERT_TRUE(writer.open(file("t.mdb")));
  ASSERT_TRUE(other.open(file("t.mdb")));
  // With no wait the refusals come at once. The writer commits further down in this same thread,
  // so waiting for it could never help.
  other.setBusyTimeout(0);
  ASSERT_TRUE(writer.transaction());
  ASSERT_TRUE(writer.exec("UPDATE ORDER1 SET QTY = 3"));
  EXPECT_FALSE(other.exec("UPDATE ORDER1 SET QTY = 4"));
  EXPECT_EQ(other.lastError().number, dberr::OpenedExclusively);
  EXPECT_FALSE(other.createTable("X", {{"A", ColumnType::Long, 0, {}}}));
  // The same lock gives another number for a design change than for a change of data.
  EXPECT_EQ(other.lastError().number, dberr::DesignRefused);
  ASSERT_TRUE(writer.commit());
}

TEST_F(DbFixture, CompactionReplacesTheFileOnlyWhenNobodyHoldsIt) {
  makeOrders("t.mdb", {});
  {
    Database db;
    ASSERT_TRUE(db.open(file("t.mdb")));
    ASSERT_TRUE(db.exec("INSERT INTO ORDER1 (NAME, QTY) VALUES ('KEEP', 1)"));
    // One transaction around the 2000 rows spares a commit for each of them.
    ASSERT_TRUE(db.transaction());
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(db.exec("INSERT INTO ORDER1 (NAME, QTY) VALUES (?, ?)", {QString(40, 'x'), i}));
    }
    ASSERT_TRUE(db.commit());
    // Unless auto-vacuum is on, SQLite keeps emptied pages in the file, so it stays large and the
    // compaction at the end has something to give back.
    ASSERT_TRUE(db.exec("DELETE FROM ORDER1 WHERE NAME <> 'KEEP'"));

    // Held open in this process: refused, file untouched.
    const QByteArray before = [&] {
      QFile f(file("t.mdb"));
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }();
    EXPECT_EQ(compactDatabase(file("t.mdb")).number, dberr::OpenedExclusively);
    QFile f(file("t.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
  }

  // Held open by another process: refused.
  int ready[2], release[2];
  // The first pipe tells the parent that the lock is held, the second tells the child to let go,
  // so the test needs no sleeps.
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const QByteArray path = QFile::encodeName(file("t.mdb"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens the file itself after the fork, so the shared lock belongs to a descriptor
    // that the parent does not have.
    const int fd = ::open(path.constData(), O_RDONLY);
    ::flock(fd, LOCK_SH);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    // The child must end here: going on would run the rest of the test a second time and remove
    // the folder the parent still uses. _exit also skips the exit handlers inherited from the
    // parent.
    _exit(0);
  }
  char c;
  // Blocks until the child has made its flock call, so the compaction below cannot run ahead of
  // it.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const qint64 heldSize = QFileInfo(file("t.mdb")).size();
  EXPECT_EQ(compactDatabase(file("t.mdb")).number, dberr::OpenedExclusively);
  EXPECT_EQ(QFileInfo(file("t.mdb")).size(), heldSize);
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  // The child's lock goes when its descriptor closes, at the latest with the process, so waiting
  // for its end makes sure it no longer stands in the way.
  waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  // Written to by a program that reaches the file through the engine alone, as a query tool
  // does: refused while its write is open, and the write, saved afterwards, is in the file.
  // The copy put in its place had made a write saved then go into the file it replaced.
  {
    // Uses Qt's SQLite driver directly instead of Database, so any lock that Database itself would
    // take is absent and only the engine's own locks show that the file is in use.
    QSqlDatabase tool = QSqlDatabase::addDatabase("QSQLITE", "query tool");
    tool.setDatabaseName(file("t.mdb"));
    ASSERT_TRUE(tool.open());
    QSqlQuery q(tool);
    // IMMEDIATE takes the write lock at once rather than at the first change.
    ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(q.exec("INSERT INTO ORDER1 (NAME, QTY) VALUES ('TOOL', 1)"));
    EXPECT_EQ(compactDatabase(file("t.mdb")).number, dberr::OpenedExclusively);
    EXPECT_TRUE(q.exec("COMMIT"));
    q.finish();
    tool.close();
  }
  // Stands outside the block because Qt wants the QSqlDatabase and QSqlQuery objects of a
  // connection gone before its name is removed.
  QSqlDatabase::removeDatabase("query tool");

  // Free: compacted, rows kept, no temporary file left, nor the copy that a compaction
  // killed before its end left behind.
  QFile leftover(file("~t.mdb.4194000.1.compact"));
  // Its name starts with ~t.mdb. and ends in .compact, like the copy a compaction makes, so the
  // next one has to clear it away; the listing below allows t.mdb alone.
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.write("half a copy");
  leftover.close();
  EXPECT_FALSE(compactDatabase(file("t.mdb")));
  EXPECT_LT(QFileInfo(file("t.mdb")).size(), heldSize);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.mdb"});
  Database db;
  ASSERT_TRUE(db.open(file("t.mdb")));
  // TOOL was committed after a refused compaction, so its presence shows that neither that refusal
  // nor this compaction lost the row.
  EXPECT_EQ(db.scalar("SELECT group_concat(NAME) FROM ORDER1").toString(), "KEEP,TOOL");
  EXPECT_EQ(compactDatabase(file("gone.mdb")).number, dberr::FileNotFound);
}

TEST_F(DbFixture, RecordSetsStepFindEditAndAdd) {
  makeOrders("t.mdb", {{"FRAME", 2}, {"SASH", 5}, {"JAMB", 1}});
  Database db;
  ASSERT_TRUE(db.open(file("t.mdb")));
  RecordSet rs;
  // The third argument sorts by NAME: FRAME, JAMB, SASH. The last row is therefore SASH, though
  // JAMB was inserted last.
  ASSERT_TRUE(rs.openTable(db, "ORDER1", "NAME"));
  EXPECT_EQ(rs.value("name").toString(), "FRAME");
  rs.moveLast();
  EXPECT_EQ(rs.value("NAME").toString(), "SASH");
  rs.moveNext();
  EXPECT_TRUE(rs.isEOF());

  // The set stands past its end here, so findFirst has to search from the beginning and not from
  // the current position.
  EXPECT_TRUE(rs.findFirst("NAME = ?", {"jamb"}));
  EXPECT_EQ(rs.value("QTY").toInt(), 1);
  EXPECT_FALSE(rs.findFirst("QTY > ?", {10}));
  EXPECT_TRUE(rs.noMatch());
  EXPECT_EQ(rs.value("NAME").toString(), "JAMB");  // position kept
  EXPECT_FALSE(rs.value("BATCH").isValid());
  EXPECT_EQ(rs.lastError().number, dberr::ItemNotFound);

  // The failed search left JAMB current, so that is the row edited. Values are set between edit()
  // or addNew() and the update() that writes them.
  ASSERT_TRUE(rs.edit());
  ASSERT_TRUE(rs.setValue("qty", 9));
  ASSERT_TRUE(rs.update());
  ASSERT_TRUE(rs.addNew());
  ASSERT_TRUE(rs.setValue("NAME", "MULLION"));
  ASSERT_TRUE(rs.update());
  // The added row stands at the end of the open set, out of name order: sorted, the last would be
  // SASH with 5, while the 0 below belongs to MULLION.
  rs.moveLast();
  EXPECT_EQ(rs.value("QTY").toInt(), 0);  // default filled in
  EXPECT_EQ(db.scalar("SELECT QTY FROM ORDER1 WHERE NAME = 'JAMB'").toInt(), 9);

  RecordSet ro;
  ASSERT_TRUE(ro.openSql(db, "SELECT NAME FROM ORDER1 WHERE QTY > ? ORDER BY QTY DESC", {1}));
  // JAMB is now 9, SASH 5 and FRAME 2; MULLION with 0 falls outside QTY > 1.
  EXPECT_EQ(ro.count(), 3);
  EXPECT_TRUE(ro.findFirst("NAME = 'frame'"));
  EXPECT_EQ(ro.value("NAME").toString(), "FRAME");
  EXPECT_FALSE(ro.edit());  // a SELECT's rows are read-only
}

TEST(LinkRewrite, ReplacesOnlyUnqualifiedTableNames) {
  // The second text is put in as it stands, so it already carries its schema and quotes.
  const QList<LinkTarget> links = {{"CutlistLINK", "cl_link1.\"ORDER1\""}};
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"DELETE FROM cutlistlink", "DELETE FROM cl_link1.\"ORDER1\""},
      {"INSERT INTO [CUTLISTLINK] SELECT * FROM X",
       "INSERT INTO cl_link1.\"ORDER1\" SELECT * FROM X"},
      {"SELECT CutlistLINK.NAME FROM \"CutlistLink\"",
       "SELECT cl_link1.\"ORDER1\".NAME FROM cl_link1.\"ORDER1\""},
      {"SELECT 'CutlistLINK' FROM T", "SELECT 'CutlistLINK' FROM T"},
      {"SELECT T.CutlistLINK FROM T -- CutlistLINK", "SELECT T.CutlistLINK FROM T -- CutlistLINK"},
      {"SELECT * FROM CutlistLINKS", "SELECT * FROM CutlistLINKS"},
  };
  // Bare, bracketed and quoted names are replaced, also where they qualify a column. A string
  // literal, a name after a dot, a comment and a longer name that merely begins the same must come
  // back unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(rewriteLinkNames(c.in, links).toStdString(), c.out) << c.in;
  }
}

}  // namespace
