// The server copies of a plant with several stations, on an SQLite server file and on a
// private PostgreSQL server: records sent once and marked, the station's OPTIMIZATION table
// on the server, a server failing in the middle of a copy, killed senders, four senders at
// once, the cut-list mirror and the copies a damaged report database is restored from.

#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QThread>

#include "common/kill_child.h"
#include "platform/db/database_backup.h"
#include "records/server_fixture.h"
#include "records/server_sync.h"
#include "records/server_transfer.h"
#include "services/vromsg.h"

namespace {

const QString kPart = "SASH-FRAME 2";
const QString kPartTable = "SASH_FRAME2~WHITE";

// A station LINE2 of the rig whose first record (order A1) went to the server, which made
// the server tables, and whose next two (A2 and A3) wait to be sent; A1 and A3 of the batches
// given, A2 of batch 0.
void OneSentTwoWaiting(ServerRig& rig, TestStation& t, qint16 firstBatch, qint16 lastBatch) {
  rig.addStation(t, "LINE2");
  Record(*t, kPart, "A1", firstBatch);
  QString table = kPartTable;
  UPDATE_NETWORK_REPORT_DATABASE(*t, table);
  Record(*t, kPart, "A2", 0);
  Record(*t, kPart, "A3", lastBatch);
}

class ServerSync : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    const QString why = rig.start();
    ASSERT_TRUE(why.isEmpty()) << "the server does not start: " << why.toStdString();
    rig.addStation(a, "LINE-1");
    rig.addStation(b, "LINE2");
  }

  // The report update as the end of a list calls it; the name it leaves behind.
  QString Update(TestStation& t) {
    QString table = kPartTable;
    UPDATE_NETWORK_REPORT_DATABASE(*t, table);
    return table;
  }

  QString ErrorLog(TestStation& t) { return QString::fromLatin1(t.read("error.log")); }

  ServerRig rig{GetParam()};
  TestStation a, b;
};

INSTANTIATE_TEST_SUITE_P(Engines, ServerSync, ::testing::Values(Engine::File, Engine::Postgres),
                         EngineName);

TEST_P(ServerSync, TwoStationsSendEveryRowOnceAndMarkIt) {
  Record(*a, kPart, "A1", 1);
  Record(*a, kPart, "A2", 0);
  Record(*a, kPart, "A3", 0);
  {  // a row sent before stays behind
    Database db;
    ASSERT_TRUE(db.open(a.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(
        db.exec("UPDATE \"" + kPartTable + "\" SET strTEMP = 'SENT' WHERE \"ORDER\" = 'A3'"));
  }
  Record(*b, kPart, "B1", 1);
  Record(*b, kPart, "B2", 0);
  Record(*b, kPart, "B3", 3);

  // The end of a list on station A, through the whole sequence of the production screen.
  Server_Copies_At_List_End(*a, "ORDER1", kPart, "WHITE");
  EXPECT_FALSE(OPTMSG_Loaded(*a));
  EXPECT_EQ(Update(b), "OPTIMIZATION_LINE2");

  EXPECT_EQ(rig.count(a, kPartTable), 4);  // A1, A2, B1, B2
  EXPECT_EQ(rig.count(a, kPartTable, "\"ORDER\" = ?", {"A3"}), 0);
  EXPECT_EQ(rig.count(a, "OPTIMIZATION_LINE_1"), 1);
  EXPECT_EQ(rig.count(a, "OPTIMIZATION_LINE2"), 2);
  for (TestStation* t : {&a, &b}) {
    EXPECT_EQ(Unsent(*t, kPartTable), 0);
    EXPECT_EQ(Unsent(*t, "OPTIMIZATION"), 0);
  }
  // The rows arrive as recorded, in the report-table layout.
  {
    ServerDatabase& db = rig.server(a);
    auto q = db.select(
        "SELECT * FROM " + quoteIdentifier(db.findTable(kPartTable)) + " WHERE \"ORDER\" = ?",
        {"A2"});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->record().count(), 19);
    EXPECT_EQ(q->value("NAME").toString(), kPart);
    EXPECT_EQ(q->value("Machine_No").toString(), "LINE-1");
    EXPECT_FLOAT_EQ(q->value("LENGTH").toFloat(), 36.5f);
    EXPECT_EQ(q->value("Yield").toString(), "91.5%");
    EXPECT_EQ(toDbDateTime(fromDbDateTime(q->value("xDATE"))), "2026-12-14 09:00:00");
    EXPECT_TRUE(q->value("strTEMP").isNull());
  }

  // Nothing goes twice; rows recorded later go on the next update.
  Record(*a, kPart, "A4", 0);
  Update(a);
  Update(b);
  EXPECT_EQ(rig.count(a, kPartTable), 5);
  EXPECT_EQ(rig.count(a, "OPTIMIZATION_LINE_1"), 1);
  EXPECT_EQ(rig.count(a, "OPTIMIZATION_LINE2"), 2);
  EXPECT_EQ(ErrorLog(a).count("Error"), 0) << ErrorLog(a).toStdString();

  // While the server is being compacted nothing goes, and nothing is marked.
  ASSERT_TRUE(rig.setCompacting(true).isEmpty());
  Record(*a, kPart, "A5", 0);
  Update(a);
  EXPECT_TRUE(ErrorLog(a).contains("NO UPDATE DBCOMPACT"));
  EXPECT_EQ(Unsent(a, kPartTable), 1);
  ASSERT_TRUE(rig.setCompacting(false).isEmpty());
  Update(a);
  EXPECT_EQ(rig.count(a, kPartTable), 6);
}

TEST_P(ServerSync, ServerFailingMidCopyKeepsRowsUnsentUntilTheNextUpdate) {
  Record(*a, kPart, "A1", 1);
  Update(a);  // makes the server tables
  for (const char* order : {"A2", "A3", "A4"}) Record(*a, kPart, order, 0);
  Record(*a, kPart, "A5", 3);
  ASSERT_TRUE(rig.breakInserts(a, kPartTable).isEmpty());

  Update(a);
  rig.closeServer();
  EXPECT_EQ(rig.count(a, kPartTable), 1);  // A1 only: the copy went back whole
  EXPECT_EQ(Unsent(a, kPartTable), 3);
  EXPECT_TRUE(
      ErrorLog(a).contains("Update REPORT Error at Failsafe: Sub "
                           "UPDATE_NETWORK_REPORT_DATABASE"));

  ASSERT_TRUE(rig.mendInserts(a, kPartTable).isEmpty());
  Update(a);
  EXPECT_EQ(rig.count(a, kPartTable), 4);
  EXPECT_EQ(rig.count(a, "OPTIMIZATION_LINE_1"), 2);
  EXPECT_EQ(Unsent(a, kPartTable), 0);
  EXPECT_EQ(Unsent(a, "OPTIMIZATION"), 0);
}

// A sender killed at random points: after each kill, the next update on the station leaves
// every local row sent and the server holding each of them exactly once.
TEST_P(ServerSync, KilledSenderLeavesNoRowLostOrDoubled) {
  QRandomGenerator random(20261214);
  for (int kill = 0; kill < 12; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(RECORDS_SERVER_WRITER,
                                                 {a.dir.path(), "LINE-1", kPart}, random, 250000));

    Update(a);
    rig.closeServer();
    Database local;
    ASSERT_TRUE(local.open(a.path("VRO_REPORT.MDB")));
    for (const auto& [localTable, serverTable] :
         {std::pair{kPartTable, kPartTable},
          std::pair{QString("OPTIMIZATION"), QString("OPTIMIZATION_LINE_1")}}) {
      const int rows = local.scalar("SELECT count(*) FROM " + quoteIdentifier(localTable)).toInt();
      EXPECT_EQ(Unsent(a, localTable), 0) << localTable.toStdString();
      EXPECT_EQ(rig.count(a, serverTable), rows) << serverTable.toStdString();
      ServerDatabase& db = rig.server(a);
      EXPECT_EQ(db.scalar("SELECT count(DISTINCT \"ORDER\") FROM " +
                          quoteIdentifier(db.findTable(serverTable)))
                    .toInt(),
                rows);
    }
  }
}

TEST_P(ServerSync, CutListMirrorIsReplacedWholeOrNotAtAll) {
  Database list;
  ASSERT_TRUE(list.create(a.path("cutlist.mdb")));
  ASSERT_TRUE(list.createTable("ORDER-1", {{"NAME", ColumnType::Text, 50, {}},
                                           {"QTY", ColumnType::Integer, 0, {}},
                                           {"QTY_CUT", ColumnType::Integer, 0, 0}}));
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(list.exec("INSERT INTO \"ORDER-1\" (NAME, QTY) VALUES (?, ?)",
                          {"P" + QString::number(i), i}));
  {
    Database racks;
    ASSERT_TRUE(racks.create(a.path("DROPBINS.MDB")));
    ASSERT_TRUE(racks.createTable("RACK1", {{"NAME", ColumnType::Text, 50, {}}}));
    ASSERT_TRUE(racks.exec("INSERT INTO RACK1 VALUES ('DROP')"));
  }
  const QString folder = rig.drive.filePath("LINE-1/database/");

  // Without the server's Cutlist.MDB nothing at all happens, not even the racks' copy.
  UPDATE_NETWORK_DATABASE(*a, "ORDER-1");
  EXPECT_FALSE(QFile::exists(folder + "DROPBINS.MDB"));

  Database mirror;
  ASSERT_TRUE(mirror.create(folder + "Cutlist.MDB"));
  mirror.close();
  UPDATE_NETWORK_DATABASE(*a, "ORDER-1");
  ASSERT_TRUE(mirror.open(folder + "Cutlist.MDB"));
  EXPECT_EQ(mirror.scalar("SELECT group_concat(NAME || QTY, ',') FROM \"ORDER-1\"").toString(),
            "P11,P22,P33");
  Database racks;
  ASSERT_TRUE(racks.open(folder + "DROPBINS.MDB"));
  EXPECT_EQ(racks.scalar("SELECT NAME FROM RACK1").toString(), "DROP");

  // A copy that fails half way leaves the previous mirror; the next one replaces it.
  ASSERT_TRUE(list.exec("DELETE FROM \"ORDER-1\" WHERE NAME = 'P1'"));
  ASSERT_TRUE(list.exec("INSERT INTO \"ORDER-1\" (NAME, QTY) VALUES ('P4', 4), ('P5', 5)"));
  ASSERT_TRUE(
      mirror.exec("CREATE TRIGGER cl_break BEFORE INSERT ON \"ORDER-1\" WHEN "
                  "(SELECT count(*) FROM \"ORDER-1\") >= 1 BEGIN "
                  "SELECT RAISE(ABORT, 'the share went away'); END"));
  UPDATE_NETWORK_DATABASE(*a, "ORDER-1");
  EXPECT_EQ(mirror.scalar("SELECT group_concat(NAME, ',') FROM \"ORDER-1\"").toString(),
            "P1,P2,P3");
  EXPECT_TRUE(ErrorLog(a).contains("Update Error:"));
  ASSERT_TRUE(mirror.exec("DROP TRIGGER cl_break"));
  UPDATE_NETWORK_DATABASE(*a, "ORDER-1");
  EXPECT_EQ(mirror.scalar("SELECT group_concat(NAME, ',') FROM \"ORDER-1\"").toString(),
            "P2,P3,P4,P5");
}

// The server file or its folder leaving its place while a send has it open: the rows wait,
// and the next update settles them against the server then in place, so nothing is lost
// or sent twice.
TEST(ServerSyncFile, ServerFileLeavingMidSendKeepsItsRowsUntilTheNextUpdate) {
  struct Case {
    const char* name;
    std::function<void(const QString&drive)> leave, comeBack;
    int serverRows;  // in the part table after the next update
  };
  const auto move = [](const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().rename(from, to)) << from.toStdString();
  };
  const QList<Case> cases = {
      {"folder moved away and back", [&](const QString& d) { move(d, d + "-away"); },
       [&](const QString& d) { move(d + "-away", d); }, 3},
      {"file moved aside and back",
       [&](const QString& d) { move(d + "/VRO_REPORT.MDB", d + "/VRO_REPORT.OLD"); },
       [&](const QString& d) { move(d + "/VRO_REPORT.OLD", d + "/VRO_REPORT.MDB"); }, 3},
      {"file replaced by an empty one",
       [&](const QString& d) {
         move(d + "/VRO_REPORT.MDB", d + "/VRO_REPORT.OLD");
         Database fresh;
         ASSERT_TRUE(fresh.create(d + "/VRO_REPORT.MDB"));
       },
       [](const QString&) {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerRig rig(Engine::File);
    ASSERT_TRUE(rig.start().isEmpty());
    TestStation t;
    OneSentTwoWaiting(rig, t, 0, 0);
    QString table;
    {
      ServerDatabase server;
      ASSERT_TRUE(Open_Server_Report_Database(*t, server));
      c.leave(rig.drive.path());
      Database local;
      ASSERT_TRUE(local.open(t.path("VRO_REPORT.MDB")));
      EXPECT_TRUE(Send_Unsent_Rows(*t, local, kPartTable, server, kPartTable).error);
    }
    EXPECT_EQ(Unsent(t, kPartTable), 2);
    c.comeBack(rig.drive.path());
    UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
    EXPECT_EQ(Unsent(t, kPartTable), 0);
    EXPECT_EQ(rig.count(t, kPartTable), c.serverRows);
    EXPECT_EQ(rig.count(t, kPartTable, "\"ORDER\" IN ('A2', 'A3')"), 2);
  }
}

// A station killed while it mirrors its cut list and copies its rack database: the server
// folder holds a whole generation of each, never a part of one, and no part-made copy
// stays behind the next update, which brings both up to date.
TEST(ServerSyncFile, KilledMirrorLeavesWholeCopies) {
  ServerRig rig(Engine::File);
  ASSERT_TRUE(rig.start().isEmpty());
  TestStation t;
  rig.addStation(t, "LINE2");
  const QList<std::pair<QString, QString>> local = {{"cutlist.mdb", "ORDER-1"},
                                                    {"DROPBINS.MDB", "RACK1"}};
  for (const auto& [file, table] : local) {
    Database db;
    ASSERT_TRUE(db.create(t.path(file)));
    ASSERT_TRUE(db.createTable(
        table, {{"NAME", ColumnType::Text, 50, {}}, {"QTY", ColumnType::Integer, 0, {}}}));
  }
  const QString folder = rig.drive.filePath("LINE2/database/");
  {
    Database mirror;
    ASSERT_TRUE(mirror.create(folder + "Cutlist.MDB"));
  }
  const auto rows = [](const QString& path, const QString& table) {
    Database db;
    if (!db.open(path)) return QString("cannot open ") + path;
    return db
        .scalar("SELECT group_concat(NAME || '=' || QTY, ',') FROM (SELECT * FROM " +
                quoteIdentifier(table) + " ORDER BY NAME)")
        .toString();
  };
  const QList<std::pair<QString, QString>> server = {{"Cutlist.MDB", "ORDER-1"},
                                                     {"DROPBINS.MDB", "RACK1"}};
  QRandomGenerator random(20261215);
  for (int kill = 0; kill < 10; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        RECORDS_SERVER_WRITER, {t.dir.path(), "LINE2", "--mirror"}, random, 200000));

    for (const auto& [file, table] : server) {
      Database copy;
      ASSERT_TRUE(copy.open(folder + file)) << file.toStdString();
      EXPECT_TRUE(copy.quickCheck()) << file.toStdString();
      auto q = copy.select("SELECT count(*), min(QTY), max(QTY) FROM " + quoteIdentifier(table));
      ASSERT_TRUE(q && q->next()) << file.toStdString();
      const int generation = q->value(1).toInt();
      EXPECT_EQ(q->value(2).toInt(), generation) << file.toStdString();
      EXPECT_EQ(q->value(0).toInt(), generation % 7 + 3) << file.toStdString();
    }
    UPDATE_NETWORK_DATABASE(*t, "ORDER-1");
    for (int i = 0; i < local.size(); ++i)
      EXPECT_EQ(rows(folder + server[i].first, server[i].second),
                rows(t.path(local[i].first), local[i].second));
    EXPECT_EQ(QDir(folder).entryList({"*.incoming"}, QDir::Files), QStringList());
  }
}

// The copy of the report database in the station's server folder is the one a damaged
// local database is restored from: it holds the marks, so nothing is sent twice after it.
TEST_P(ServerSync, DamagedReportDatabaseComesBackFromTheServerCopy) {
  Record(*a, kPart, "A1", 1);
  Update(a);
  ASSERT_TRUE(QFile::exists(rig.drive.filePath("LINE-1/database/VRO_REPORT.MDB")));

  QFile local(a.path("VRO_REPORT.MDB"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(QByteArray(8192, 'x'));
  local.close();
  Record(*a, kPart, "A2", 0);  // restores, then records
  Update(a);
  EXPECT_EQ(rig.count(a, kPartTable), 2);  // A1 once, and A2
  EXPECT_EQ(rig.count(a, "OPTIMIZATION_LINE_1"), 1);
  EXPECT_EQ(Unsent(a, kPartTable), 0);
}

// Where the update ends before it sends anything, and what it logs.
TEST(ServerSyncSkips, EachReasonLogsItsLineAndSendsNothing) {
  struct Case {
    const char* name;
    std::function<void(TestStation&, ServerRig&)> arrange;
    const char* line;
  };
  const QList<Case> cases = {
      {"network down", [](TestStation& t, ServerRig&) { t->shell.NETWORK_DOWN = -1; },
       "NO UPDATE NETWORK DOWN"},
      {"no compaction flag",
       [](TestStation&, ServerRig& rig) { QFile::remove(rig.drive.filePath("CUTTER.mdb")); },
       "NO UPDATE DBCOMPACT"},
      {"no server report file",
       [](TestStation&, ServerRig& rig) { QFile::remove(rig.drive.filePath("VRO_REPORT.MDB")); },
       "NO G: DRIVE, OR G:\\VRO_Report.MDB NOT AVAILABLE "},
      {"no server drive",
       [](TestStation& t, ServerRig&) { t->settings.setDriveFolder('G', "/nonexistent/drive"); },
       "NO G: DRIVE, OR G:\\VRO_Report.MDB NOT AVAILABLE "},
      {"station name leaving its folder",
       [](TestStation& t, ServerRig&) { t->shell.STATION_NAME = "..\\LINE2"; },
       "NO UPDATE STATION NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerRig rig(Engine::File);
    ASSERT_TRUE(rig.start().isEmpty());
    TestStation t;
    rig.addStation(t, "LINE2");
    Record(*t, kPart, "A1", 1);
    c.arrange(t, rig);
    QString table = kPartTable;
    UPDATE_NETWORK_REPORT_DATABASE(*t, table);
    const QString log = QString::fromLatin1(t.read("error.log"));
    EXPECT_TRUE(log.contains(c.line)) << log.toStdString();
    EXPECT_EQ(log.count("\r\n"), 1) << log.toStdString();
    EXPECT_EQ(Unsent(t, kPartTable), 1);
  }
}

// A server drive set to the program folder, or a station folder on the server that is a
// link to it: the station's own files are no server. Nothing is sent into them or copied
// over them (rows sent into the station's own table came back unsent, one more at every
// update; the mirror waited on the cut list's own lock), and the log says why.
TEST(ServerSyncFile, ServerThatIsTheStationItselfTakesNothing) {
  struct Case {
    const char* name;
    std::function<void(TestStation&, ServerRig&)> arrange;
    const char* line;
    int serverRows;  // in the server's part table afterwards; -1: no server there
  };
  const QList<Case> cases = {
      {"server drive set to the program folder",
       [](TestStation& t, ServerRig& rig) {
         ASSERT_TRUE(QFile::copy(rig.drive.filePath("CUTTER.mdb"), t.path("CUTTER.mdb")));
         t->settings.setDriveFolder('G', t.dir.path());
       },
       "G:\\VRO_REPORT.MDB is this station's own VRO_REPORT.MDB", -1},
      {"station's server folder a link to the program folder",
       [](TestStation& t, ServerRig& rig) {
         ASSERT_TRUE(QDir(rig.drive.filePath("LINE2")).removeRecursively());
         ASSERT_TRUE(QDir(rig.drive.path()).mkdir("LINE2"));
         ASSERT_TRUE(QFile::link(t.dir.path(), rig.drive.filePath("LINE2/database")));
       },
       "G:\\LINE2\\database is this station's own folder", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerRig rig(Engine::File);
    ASSERT_TRUE(rig.start().isEmpty());
    TestStation t;
    rig.addStation(t, "LINE2");
    Database list;
    ASSERT_TRUE(list.create(t.path("cutlist.mdb")));
    ASSERT_TRUE(list.createTable("ORDER-1", {{"NAME", ColumnType::Text, 50, {}}}));
    ASSERT_TRUE(list.exec("INSERT INTO \"ORDER-1\" VALUES ('P1'), ('P2')"));
    list.close();
    Record(*t, kPart, "A1", 1);
    ASSERT_NO_FATAL_FAILURE(c.arrange(t, rig));

    for (int update = 0; update < 2; ++update) {
      UPDATE_NETWORK_DATABASE(*t, "ORDER-1");
      QString table = kPartTable;
      UPDATE_NETWORK_REPORT_DATABASE(*t, table);
    }
    EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"),
                          "SELECT \"ORDER\" FROM " + quoteIdentifier(kPartTable)),
              QStringList{"A1"});
    EXPECT_EQ(Query_Texts(t.path("cutlist.mdb"), "SELECT NAME FROM \"ORDER-1\""),
              QStringList({"P1", "P2"}));
    if (c.serverRows >= 0) EXPECT_EQ(rig.count(t, kPartTable), c.serverRows);
    const QString log = QString::fromLatin1(t.read("error.log"));
    EXPECT_TRUE(log.contains("NO UPDATE SERVER IS THIS STATION -- " + QString(c.line)))
        << log.toStdString();
    EXPECT_FALSE(log.contains("Error")) << log.toStdString();
  }
}

// Reporting off or no network station: the end of a list leaves the server alone.
TEST(ServerSyncSkips, ListEndOnlyOnNetworkedStationsWithReporting) {
  for (const bool networked : {false, true}) {
    ServerRig rig(Engine::File);
    ASSERT_TRUE(rig.start().isEmpty());
    TestStation t;
    rig.addStation(t, "LINE2");
    Record(*t, kPart, "A1", 0);
    t->shell.NETWORKED_STATION = networked ? -1 : 0;
    t->shell.params.ENABLE_REPORTING = networked ? 0 : -1;
    Server_Copies_At_List_End(*t, "ORDER1", kPart, "WHITE");
    EXPECT_EQ(Unsent(t, kPartTable), 1);
    EXPECT_FALSE(QFile::exists(t.path("error.log")));
  }
}

TEST(ServerSyncFile, SummaryOnlyStationSendsItsStockLengthsAlone) {
  ServerRig rig(Engine::File);
  ASSERT_TRUE(rig.start().isEmpty());
  TestStation t;
  rig.addStation(t, "LINE2");
  t.write("ini/SUMMARY_ONLY.ini", "");
  Record(*t, kPart, "A1", 1);
  QString table = kPartTable;
  UPDATE_NETWORK_REPORT_DATABASE(*t, table);
  EXPECT_EQ(rig.count(t, "OPTIMIZATION_LINE2"), 1);
  EXPECT_EQ(rig.count(t, kPartTable), -1);
  EXPECT_EQ(Unsent(t, kPartTable), 1);
}

// A send that stays busy (here another send of the station that does not end) is tried a
// few times, then the update is left with its log line and nothing marked; the next one
// sends everything.
TEST(ServerSyncFile, BusySendIsTriedAgainThenLeftWhole) {
  ServerRig rig(Engine::File);
  ASSERT_TRUE(rig.start().isEmpty());
  TestStation t;
  rig.addStation(t, "LINE2");
  Record(*t, kPart, "A1", 1);
  QString table = kPartTable;
  {
    QFile turn(t.path("VRO_REPORT.MDB") + ".sending");
    ASSERT_TRUE(turn.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(turn.handle(), LOCK_EX | LOCK_NB), 0);
    UPDATE_NETWORK_REPORT_DATABASE(*t, table);
  }
  const QString log = QString::fromLatin1(t.read("error.log"));
  EXPECT_TRUE(log.contains("NO UPDATE DATABASE BUSY -- " + kPartTable)) << log.toStdString();
  EXPECT_TRUE(log.contains("NO UPDATE DATABASE BUSY -- OPTIMIZATION_LINE2")) << log.toStdString();
  EXPECT_EQ(Unsent(t, kPartTable), 1);
  EXPECT_EQ(Unsent(t, "OPTIMIZATION"), 1);
  EXPECT_EQ(rig.count(t, kPartTable), 0);

  UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
  EXPECT_EQ(Unsent(t, kPartTable), 0);
  EXPECT_EQ(rig.count(t, kPartTable), 1);
  EXPECT_EQ(rig.count(t, "OPTIMIZATION_LINE2"), 1);
}

// Another station reading the server file while this one commits its rows: the commit
// waits and is refused. No row is marked "SENT" that the server did not keep, and the next
// update sends every row once.
TEST(ServerSyncFile, CommitRefusedWhileAnotherStationReadsMarksNothing) {
  ServerRig rig(Engine::File);
  ASSERT_TRUE(rig.start().isEmpty());
  TestStation t;
  OneSentTwoWaiting(rig, t, 1, 1);
  QString table;
  {
    Database reader;
    ASSERT_TRUE(reader.open(rig.drive.filePath("VRO_REPORT.MDB")));
    ASSERT_TRUE(reader.exec("BEGIN"));  // a read, which holds the file until it ends
    ASSERT_EQ(reader.scalar("SELECT count(*) FROM " + quoteIdentifier(kPartTable)).toInt(), 1);
    UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
    ASSERT_TRUE(reader.exec("COMMIT"));
  }
  EXPECT_EQ(Unsent(t, kPartTable), 2);
  EXPECT_EQ(Unsent(t, "OPTIMIZATION"), 1);

  UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
  EXPECT_EQ(Unsent(t, kPartTable), 0);
  EXPECT_EQ(Unsent(t, "OPTIMIZATION"), 0);
  EXPECT_EQ(rig.count(t, kPartTable), 3);
  EXPECT_EQ(rig.count(t, kPartTable, "\"ORDER\" IN ('A2', 'A3')"), 2);
  EXPECT_EQ(rig.count(t, "OPTIMIZATION_LINE2"), 2);
}

// The one-table variant: its own layout (xTIME a text) and the OPTIMIZATION rows for an
// OPTIMIZATION name.
TEST(ServerSyncFile, ProductionVariantSendsOneTable) {
  ServerRig rig(Engine::File);
  ASSERT_TRUE(rig.start().isEmpty());
  TestStation t;
  rig.addStation(t, "LINE2");
  Record(*t, kPart, "A1", 1);
  EXPECT_FALSE(UPDATE_NETWORK_PRODUCTION_DATABASE(*t, "OPTIMIZATION_LINE2"));
  EXPECT_FALSE(UPDATE_NETWORK_PRODUCTION_DATABASE(*t, kPartTable));
  EXPECT_EQ(rig.count(t, "OPTIMIZATION_LINE2"), 1);
  EXPECT_EQ(rig.count(t, kPartTable, "xTIME = ?", {"9:00:00 AM"}), 1);
  EXPECT_EQ(Unsent(t, "OPTIMIZATION"), 0);
  EXPECT_EQ(Unsent(t, kPartTable), 0);
}

// Four stations' senders at once against one PostgreSQL server, two of them on the same
// station folder: every row arrives once.
TEST(ServerSyncPostgres, FourConcurrentSendersLoseAndDoubleNothing) {
  ServerRig rig(Engine::Postgres);
  const QString why = rig.start();
  ASSERT_TRUE(why.isEmpty()) << "the server does not start: " << why.toStdString();
  TestStation s1, s2, s3;
  rig.addStation(s1, "LINE1");
  rig.addStation(s2, "LINE2");
  rig.addStation(s3, "LINE3");
  const QList<std::pair<TestStation*, QString>> senders = {
      {&s1, "LINE1"}, {&s2, "LINE2"}, {&s3, "LINE3"}, {&s3, "LINE3"}};
  std::vector<std::unique_ptr<QProcess>> children;
  for (const auto& [t, name] : senders) {
    children.push_back(std::make_unique<QProcess>());
    children.back()->start(RECORDS_SERVER_WRITER, {t->dir.path(), name, kPart, "6"});
  }
  for (auto& child : children) {
    ASSERT_TRUE(child->waitForFinished(120000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
  }
  for (TestStation* t : {&s1, &s2, &s3}) {
    QString table = kPartTable;
    UPDATE_NETWORK_REPORT_DATABASE(**t, table);  // anything a busy server left behind
    EXPECT_EQ(Unsent(*t, kPartTable), 0);
    EXPECT_EQ(Unsent(*t, "OPTIMIZATION"), 0);
  }
  // 6 rounds of one stock length and three pieces per sender.
  EXPECT_EQ(rig.count(s1, kPartTable), 4 * 6 * 4);
  EXPECT_EQ(rig.server(s1)
                .scalar("SELECT count(DISTINCT \"ORDER\") FROM " +
                        quoteIdentifier(rig.server(s1).findTable(kPartTable)))
                .toInt(),
            4 * 6 * 4);
  EXPECT_EQ(rig.count(s1, "OPTIMIZATION_LINE1"), 6);
  EXPECT_EQ(rig.count(s1, "OPTIMIZATION_LINE3"), 12);
}

TEST(ServerSyncPostgres, PasswordStaysInAnOwnerOnlySettingsFileAndOutOfTheLog) {
  ServerRig rig(Engine::Postgres);
  const QString why = rig.start();
  ASSERT_TRUE(why.isEmpty()) << "the server does not start: " << why.toStdString();
  TestStation t;
  rig.addStation(t, "LINE2");
  const QString settings = t->settings.fileName();
  QFile::setPermissions(settings,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  Record(*t, kPart, "A1", 1);
  QString table = kPartTable;
  UPDATE_NETWORK_REPORT_DATABASE(*t, table);
  EXPECT_EQ(QFile::permissions(settings) & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(Unsent(t, kPartTable), 0);

  // A wrong password: named nowhere in the log, the rows wait.
  t->settings.setValue("server/password", "Wrong-" + rig.pg.password());
  Record(*t, kPart, "A2", 0);
  UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
  const QString log = QString::fromLatin1(t.read("error.log"));
  EXPECT_TRUE(log.contains("CHECK DATABASE FAILED ON PostgreSQL cutline@")) << log.toStdString();
  EXPECT_TRUE(log.contains("Update REPORT Error: 3112")) << log.toStdString();
  EXPECT_FALSE(log.contains(rig.pg.password()));
  EXPECT_EQ(Unsent(t, kPartTable), 1);

  // A server that is gone: the same, with the network's error number.
  t->settings.setValue("server/password", rig.pg.password());
  rig.pg.stop();
  UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
  EXPECT_TRUE(QString::fromLatin1(t.read("error.log")).contains("Update REPORT Error: 3043"));
  ASSERT_TRUE(rig.pg.start().isEmpty());
  UPDATE_NETWORK_REPORT_DATABASE(*t, table = kPartTable);
  EXPECT_EQ(Unsent(t, kPartTable), 0);
  EXPECT_EQ(rig.count(t, kPartTable), 2);
}

}  // namespace
