// The database that several stations share, as an SQLite file and on a private PostgreSQL
// server, and the consistent copy of a database in use.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/private_postgres.h"
#include "platform/db/database_backup.h"
#include "platform/db/server_db.h"

namespace {

// The test parameter: each TEST_P body below runs once per value, and the fixture's SetUp and open
// choose the engine from it.
enum class Engine { File, Postgres };

// Each entry gives name, type, text size and default. The tests read the columns back by position
// (0 is NAME, 3 is xDATE) and rely on QTY defaulting to 1, so reordering or changing an entry
// changes what they expect.
const QList<ColumnDef> kColumns = {{"NAME", ColumnType::Text, 50, "PART"},
                                   {"QTY", ColumnType::Integer, 0, 1},
                                   {"LENGTH", ColumnType::Single, 0, 0},
                                   {"xDATE", ColumnType::DateTime, 0, {}}};

class ServerDb : public ::testing::TestWithParam<Engine> {
 protected:
  // The database has to exist before open can reach it: the server is started, or the SQLite file
  // is created by a Database that goes out of scope before db opens the same path. A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    if (GetParam() == Engine::Postgres) {
      const QString why = pg.start();
      ASSERT_TRUE(why.isEmpty()) << "the server does not start: " << why.toStdString();
    } else {
      Database file;
      ASSERT_TRUE(file.create(dir.filePath("VRO_REPORT.MDB")));
    }
    ASSERT_TRUE(open(db)) << db.lastError().description.toStdString();
  }

  // Also called from the tests with a second ServerDatabase, which then works on the same database
  // as db, like another station.
  bool open(ServerDatabase& server) {
    return GetParam() == Engine::Postgres
               ? server.openPostgres(
                     {pg.host(), pg.port(), pg.database(), pg.user(), pg.password()})
               : server.openFile(dir.filePath("VRO_REPORT.MDB"));
  }

  // Members are destroyed in reverse order: db goes first, then the server, and the folder holding
  // the SQLite file last. Declaring db above the others would take its database away while it is
  // still open.
  QTemporaryDir dir;
  PrivatePostgres pg;
  ServerDatabase db;
};

INSTANTIATE_TEST_SUITE_P(Engines, ServerDb, ::testing::Values(Engine::File, Engine::Postgres),
                         [](const auto& info) {
                           // Becomes the suffix of the test name, as in
                           // Engines/ServerDb.TransactionsKeepAllOrNothing/SqliteFile; GoogleTest
                           // accepts only letters, digits and underscores here.
                           return info.param == Engine::File ? "SqliteFile" : "PostgreSQL";
                         });

TEST_P(ServerDb, TablesAreFoundWithoutCaseAndMadeOnce) {
  EXPECT_EQ(db.ensureTable("Sash~White", kColumns), "Sash~White");
  ServerDatabase other;  // another station, making "the same" table
  ASSERT_TRUE(open(other));
  // The answer is the spelling of the table already there, not the one asked for. Quoted names are
  // case-sensitive in PostgreSQL, so SQL has to be built from the returned name.
  EXPECT_EQ(other.ensureTable("SASH~WHITE", kColumns), "Sash~White");
  EXPECT_EQ(db.findTable("sash~white"), "Sash~White");
  // A table that is not found gives an empty name and leaves lastError unset, unlike the select on
  // a missing table further down.
  EXPECT_EQ(db.findTable("MISSING"), "");
  EXPECT_FALSE(db.lastError());

  const QList<ColumnDef> held = db.columns("Sash~White");
  ASSERT_EQ(held.size(), kColumns.size());
  EXPECT_EQ(held[0].name, "NAME");
  EXPECT_EQ(held[0].type, ColumnType::Text);
  EXPECT_EQ(held[0].size, 50);
  EXPECT_EQ(held[3].type, ColumnType::DateTime);

  // Values go in bound, whatever they hold; defaults fill the rest.
  const QString odd = "O'Brien \"x\"; DROP TABLE x; --";
  // QTY is not among the named columns, so the first row reads back 1 from its default. The second
  // row names NAME with a null value, which stays NULL instead of turning into "PART"; the count
  // of NULL names below is therefore 1.
  ASSERT_TRUE(db.insertRows("Sash~White", {"NAME", "LENGTH", "xDATE"},
                            {{odd, 36.5, "2026-12-14 09:30:00"}, {QVariant(), 0, QVariant()}}));
  auto q = db.select(
      "SELECT \"NAME\", \"QTY\", \"LENGTH\", \"xDATE\" FROM \"Sash~White\" WHERE \"NAME\" = ?",
      {odd});
  ASSERT_TRUE(q && q->next()) << db.lastError().description.toStdString();
  EXPECT_EQ(q->value(1).toInt(), 1);
  EXPECT_FLOAT_EQ(q->value(2).toFloat(), 36.5f);
  EXPECT_EQ(toDbDateTime(fromDbDateTime(q->value(3))), "2026-12-14 09:30:00");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sash~White\" WHERE \"NAME\" IS NULL").toInt(), 1);

  EXPECT_FALSE(db.select("SELECT * FROM \"MISSING\""));
  EXPECT_EQ(db.lastError().number, dberr::InputMissing);

  // A name longer than PostgreSQL keeps is still one table, found again by the same name.
  const QString longName = QString(40, 'A') + "~" + QString(30, 'B');
  // 40 + 1 + 30 makes 71 characters, while PostgreSQL keeps 63 bytes. The stored name may thus
  // differ from longName, so the later lookups are compared with made.
  const QString made = db.ensureTable(longName, kColumns);
  ASSERT_FALSE(made.isEmpty()) << db.lastError().description.toStdString();
  EXPECT_EQ(other.ensureTable(longName, kColumns), made);
  EXPECT_EQ(db.findTable(longName.toLower()), made);
}

TEST_P(ServerDb, TransactionsKeepAllOrNothing) {
  ASSERT_FALSE(db.ensureTable("T", kColumns).isEmpty());
  ASSERT_TRUE(db.transaction());
  // These two rows are rolled back and only "C" is committed, so the final count is 1; a rollback
  // without effect would give 3.
  ASSERT_TRUE(db.insertRows("T", {"NAME"}, {{"A"}, {"B"}}));
  ASSERT_TRUE(db.rollback());
  ASSERT_TRUE(db.transaction());
  ASSERT_TRUE(db.insertRows("T", {"NAME"}, {{"C"}}));
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(db.scalar("SELECT count(*) FROM \"T\"").toInt(), 1);
}

// What a station sees when the PostgreSQL server is wrong or away, by error number.
TEST(ServerDbPostgres, FailuresCarryTheirNumbers) {
  PrivatePostgres pg;
  const QString why = pg.start();
  ASSERT_TRUE(why.isEmpty()) << "the server does not start: " << why.toStdString();
  const PostgresServer server{pg.host(), pg.port(), pg.database(), pg.user(), pg.password()};
  ServerDatabase db, other;

  PostgresServer wrong = server;
  // Host, port and user stay right, so the refusal comes from a server that was reached, and its
  // number differs from that of a network failure. The error text must not repeat the password.
  wrong.password += "x";
  EXPECT_FALSE(db.openPostgres(wrong));
  EXPECT_EQ(db.lastError().number, dberr::ReadRefused) << db.lastError().description.toStdString();
  EXPECT_FALSE(db.lastError().description.contains(wrong.password));

  // A lock held by another station: given up after the wait, to be tried again.
  ASSERT_TRUE(db.openPostgres(server));
  ASSERT_TRUE(other.openPostgres(server));
  ASSERT_FALSE(db.ensureTable("T", kColumns).isEmpty());
  ASSERT_TRUE(other.transaction());
  // This mode conflicts with the lock an INSERT takes, and it is held until the transaction ends,
  // which is why other opened one first.
  ASSERT_TRUE(other.exec("LOCK TABLE \"T\" IN ACCESS EXCLUSIVE MODE"));
  // In milliseconds and for db's session alone, so the blocked insert gives up after a tenth of a
  // second.
  ASSERT_TRUE(db.exec("SET lock_timeout = 100"));
  EXPECT_FALSE(db.insertRows("T", {"NAME"}, {{"A"}}));
  EXPECT_EQ(db.lastError().number, dberr::OpenedExclusively);
  // Frees the table, so the next failed insert is due to the closed connection and not to the
  // lock.
  ASSERT_TRUE(other.rollback());

  // A connection the server closes, and a server that is gone.
  ASSERT_TRUE(
      other.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                 "pg_backend_pid() AND datname = current_database()"));
  EXPECT_FALSE(db.insertRows("T", {"NAME"}, {{"A"}}));
  EXPECT_EQ(db.lastError().number, dberr::NetworkError) << db.lastError().description.toStdString();
  pg.stop();
  EXPECT_FALSE(db.openPostgres(server));
  EXPECT_EQ(db.lastError().number, dberr::NetworkError) << db.lastError().description.toStdString();
}

TEST(DatabaseBackup, CopiesTheCommittedStateOfADatabaseInUse) {
  QTemporaryDir dir;
  const QString source = dir.filePath("DROPBINS.MDB"), copy = dir.filePath("copy.mdb");
  Database db, writer;
  ASSERT_TRUE(db.create(source));
  ASSERT_TRUE(db.createTable("RACK", {{"NAME", ColumnType::Text, 50, {}}}));
  ASSERT_TRUE(db.exec("INSERT INTO RACK VALUES ('A')"));

  // A write going on beside the copy is not in it.
  ASSERT_TRUE(writer.open(source));
  ASSERT_TRUE(writer.transaction());
  ASSERT_TRUE(writer.exec("INSERT INTO RACK VALUES ('B')"));
  // The result is an error value that tests false when there was no error, so EXPECT_FALSE means
  // the copy succeeded, even with the writer's transaction open.
  EXPECT_FALSE(backupDatabase(source, copy));
  ASSERT_TRUE(writer.commit());
  {
    // The block ends the life of this connection before the next backup replaces the file it
    // reads.
    Database c;
    ASSERT_TRUE(c.open(copy));
    EXPECT_EQ(c.scalar("SELECT group_concat(NAME) FROM RACK").toString(), "A");
  }
  // The next copy replaces it.
  EXPECT_FALSE(backupDatabase(source, copy));
  {
    Database c;
    ASSERT_TRUE(c.open(copy));
    EXPECT_EQ(c.scalar("SELECT group_concat(NAME) FROM RACK").toString(), "A,B");
  }
  EXPECT_EQ(backupDatabase(dir.filePath("missing.mdb"), copy).number, dberr::FileNotFound);
  EXPECT_EQ(backupDatabase(source, dir.filePath("gone/copy.mdb")).number, dberr::NetworkError);
  // Checked after two good copies and two failed ones: none may leave a partial file under its
  // temporary name in this folder.
  EXPECT_EQ(QDir(dir.path()).entryList({"*.incoming"}), QStringList());
}

}  // namespace
