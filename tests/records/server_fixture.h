#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/private_postgres.h"
#include "platform/db/server_db.h"
#include "records/records_fixture.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "records/server_connection.h"

enum class Engine { File, Postgres };

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::File ? "SqliteFile" : "PostgreSQL";
}

// Stations of one plant and their server: a temporary folder as server drive G:, and with
// Engine::Postgres a private PostgreSQL server as the server report database.
class ServerRig {
 public:
  explicit ServerRig(Engine engine) : engine_(engine) {}

  // Starts the server and makes its databases: the report database and the compaction flag
  // (off). Empty when it worked, else why not.
  QString start() {
    if (!drive.isValid()) return "no temporary folder";
    if (engine_ == Engine::Postgres) {
      if (QString why = pg.start(); !why.isEmpty()) return why;
    } else {
      Database report, flag;
      if (!report.create(drive.filePath("VRO_REPORT.MDB")) ||
          !flag.create(drive.filePath("CUTTER.mdb")))
        return "cannot make the server files";
    }
    return setCompacting(false);
  }

  // A station folder on this server: record databases, error log on, networked, reporting.
  void addStation(TestStation& t, const QString& name) {
    t.write("DEBUG.txt", "");
    Make_Record_Databases(t);
    t->settings.setDriveFolder('G', drive.path());
    if (engine_ == Engine::Postgres) {
      t->settings.setValue("server/engine", "postgresql");
      t->settings.setValue("server/host", pg.host());
      t->settings.setValue("server/port", pg.port());
      t->settings.setValue("server/database", pg.database());
      t->settings.setValue("server/user", pg.user());
      t->settings.setValue("server/password", pg.password());
    }
    t->shell.STATION_NAME = name;
    t->shell.NETWORKED_STATION = -1;
    t->shell.params.ENABLE_REPORTING = -1;
    QDir(drive.path()).mkpath(name + "/database");
  }

  // The server report database as a station reaches it.
  ServerDatabase& server(TestStation& t) {
    if (!db_.isOpen()) EXPECT_TRUE(Open_Server_Report_Database(*t, db_));
    return db_;
  }
  void closeServer() { db_.close(); }

  QString setCompacting(bool on) {
    ServerDatabase db;
    const bool open = engine_ == Engine::Postgres ? db.openPostgres(postgres())
                                                  : db.openFile(drive.filePath("CUTTER.mdb"));
    const bool ok =
        open && !db.ensureTable("CompactionFlag", {{"flag", ColumnType::YesNo, 0, {}}}).isEmpty() &&
        db.exec("DELETE FROM \"CompactionFlag\"") &&
        db.exec("INSERT INTO \"CompactionFlag\" (flag) VALUES (?)", {toDbYesNo(on)});
    return ok ? QString() : db.lastError().description;
  }

  PostgresServer postgres() const {
    return {pg.host(), pg.port(), pg.database(), pg.user(), pg.password()};
  }

  // Makes every further insert into a server table fail after its first row: the copy breaks
  // off in the middle. A PostgreSQL server closes the connection there, as a server that
  // goes away does.
  QString breakInserts(TestStation& t, const QString& table) {
    ServerDatabase& db = server(t);
    const QString held = db.findTable(table);
    if (held.isEmpty()) return "no server table " + table;
    const QString q = quoteIdentifier(held);
    bool ok;
    if (engine_ == Engine::Postgres) {
      ok = db.exec(
               "CREATE OR REPLACE FUNCTION cl_break() RETURNS trigger LANGUAGE plpgsql AS $$ "
               "BEGIN IF (SELECT count(*) FROM " +
               q +
               ") >= 1 THEN "
               "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$") &&
           db.exec("CREATE TRIGGER cl_break BEFORE INSERT ON " + q +
                   " FOR EACH ROW EXECUTE FUNCTION cl_break()");
    } else {
      ok =
          db.exec("CREATE TRIGGER cl_break BEFORE INSERT ON " + q + " WHEN (SELECT count(*) FROM " +
                  q + ") >= 1 BEGIN SELECT RAISE(ABORT, 'the server went away'); END");
    }
    return ok ? QString() : db.lastError().description;
  }
  QString mendInserts(TestStation& t, const QString& table) {
    closeServer();  // the broken connection, if it broke
    ServerDatabase& db = server(t);
    return db.exec("DROP TRIGGER cl_break" + (engine_ == Engine::Postgres
                                                  ? " ON " + quoteIdentifier(db.findTable(table))
                                                  : QString()))
               ? QString()
               : db.lastError().description;
  }

  int count(TestStation& t, const QString& table, const QString& where = {},
            const QVariantList& values = {}) {
    ServerDatabase& db = server(t);
    const QString held = db.findTable(table);
    if (held.isEmpty()) return -1;
    return db
        .scalar("SELECT count(*) FROM " + quoteIdentifier(held) +
                    (where.isEmpty() ? QString() : " WHERE " + where),
                values)
        .toInt();
  }

  QTemporaryDir drive;
  PrivatePostgres pg;

 private:
  Engine engine_;
  ServerDatabase db_;
};

// Records one row through the record store: BATCH 1 a stock length (part table and
// OPTIMIZATION), 0 a piece (part table), 3 a removed stock length (OPTIMIZATION).
inline void Record(Station& st, const QString& part, const QString& order, qint16 batch) {
  ReportRecord r;
  r.JOB_NAME = "JOB";
  r.NAME = part;
  r.FINISH = "WHITE";
  r.ORDER = order;
  r.BATCH = batch;
  r.LENGTH = batch == 0 ? 36.5f : 240;
  r.YIELD = "91.5%";
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
}

// The rows of a local report table that are not marked "SENT".
inline int Unsent(TestStation& t, const QString& table) {
  Database db;
  if (!db.open(t.path("VRO_REPORT.MDB"))) return -1;
  return db
      .scalar("SELECT count(*) FROM " + quoteIdentifier(table) +
              " WHERE strTEMP IS NULL OR strTEMP <> 'SENT'")
      .toInt();
}
