#include "records/archive.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "records_fixture.h"
#include "services/vromsg.h"
#include "shell/schema_tables.h"

namespace {

// The report database on 2026-12-16, a Wednesday, with rows on both sides of the cut-off
// of 30 days (2026-11-16 at midnight).
class Archive : public RecordsFixture {
 protected:
  Archive() {
    t.clock->setNow(QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
    Database db;
    db.open(t.path("VRO_REPORT.MDB"));
    for (const QString& table : {"P-1~WHITE", "SUM_OPT"})
      db.createTable(table, ReportTableColumns(QDate(2026, 1, 1)));
    // Another layout, with columns an archive table has no place for.
    db.createTable("STOCK_OPT", {{"NAME", ColumnType::Text, 50, {}},
                                 {"LENGTH1_DATA", ColumnType::Text, 250, {}},
                                 {"xDATE", ColumnType::DateTime, 0, {}}});
    for (const QString& table : {"OPTIMIZATION", "P-1~WHITE", "SUM_OPT", "STOCK_OPT", "COST"}) {
      const bool dated = db.hasColumn(table, "xDATE");
      for (const QString& when : kDates) {
        db.exec("INSERT INTO " + quoteIdentifier(table) + " (NAME" + (dated ? ", xDATE" : "") +
                    ") VALUES (?" + (dated ? ", ?" : "") + ")",
                dated ? QVariantList{when, when} : QVariantList{when});
      }
    }
  }
  QStringList Names(const QString& database, const QString& table) {
    return Column(database, table, "NAME");
  }

  const QStringList kDates{"2026-10-01 12:00:00", "2026-11-15 23:00:00", "2026-11-16 00:00:00",
                           "2026-11-16 08:00:00", "2026-12-16 07:00:00", "2026-12-20 10:00:00"};
  const QStringList kMoved = kDates.mid(0, 3);
  const QStringList kKept = kDates.mid(3);
  const QString kArchive = "ARCHIVE/ARCHIVE1226.mdb";
};

TEST_F(Archive, OldRowsMoveTodaysAndLaterStay) {
  Remove_Old_REPORT_Data(st, t.path("VRO_REPORT.MDB"), 30);
  EXPECT_FALSE(OPTMSG_Loaded(st));
  ASSERT_TRUE(QFile::exists(t.path(kArchive)));
  for (const QString& table : {"OPTIMIZATION", "P-1~WHITE", "SUM_OPT"}) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(Names("VRO_REPORT.MDB", table), kKept);
    EXPECT_EQ(Names(kArchive, table.toUpper().replace('-', '_')), kMoved);
  }
  EXPECT_EQ(Names("VRO_REPORT.MDB", "COST"), kDates);
  EXPECT_EQ(Names("VRO_REPORT.MDB", "STOCK_OPT"), kDates);
  EXPECT_TRUE(ErrorLog().contains("ARCHIVE STOCK_OPT skipped"));
  Database archive;
  ASSERT_TRUE(archive.open(t.path(kArchive)));
  EXPECT_FALSE(archive.tableExists("COST"));
  EXPECT_EQ(archive.columnCount("P_1~WHITE"), 19);

  // A week later, still in December: the same archive takes the next rows.
  t.clock->setNow(QDateTime(QDate(2026, 12, 23), QTime(18, 0)));
  Archive_Report_Rows(st, t.path("VRO_REPORT.MDB"), 30);
  EXPECT_EQ(Names(kArchive, "OPTIMIZATION"), kDates.mid(0, 4));
  EXPECT_EQ(Names("VRO_REPORT.MDB", "OPTIMIZATION"), kKept.mid(1));
  EXPECT_EQ(QDir(t.path("ARCHIVE")).entryList(QDir::Files), QStringList{"ARCHIVE1226.mdb"});
}

// A station that sends its records to the server keeps the old rows not yet sent of the
// tables the server update sends, until they are sent; the rest of the old rows move. A row
// claimed by a send whose end is not known yet (cut short at its commit) is not sent yet.
TEST_F(Archive, RowsNotYetSentStayUntilTheServerHasThem) {
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    for (const QString& table : {"OPTIMIZATION", "P-1~WHITE", "SUM_OPT"}) {
      ASSERT_TRUE(db.exec("UPDATE " + quoteIdentifier(table) +
                          " SET strTEMP = 'SENT' WHERE xDATE < '2026-11-15'"));
      ASSERT_TRUE(db.exec("UPDATE " + quoteIdentifier(table) +
                          " SET strTEMP = 'SENDING 0f3a' WHERE xDATE = '2026-11-15 23:00:00'"));
    }
  }
  st.shell.NETWORKED_STATION = -1;
  st.shell.params.ENABLE_REPORTING = 1;
  Archive_Report_Rows(st, t.path("VRO_REPORT.MDB"), 30);
  const QStringList unsent = kMoved.mid(1);
  for (const QString& table : {"OPTIMIZATION", "P-1~WHITE"}) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(Names("VRO_REPORT.MDB", table), unsent + kKept);
    EXPECT_EQ(Names(kArchive, table.toUpper().replace('-', '_')), kMoved.mid(0, 1));
  }
  // The server update never sends SUM_OPT.
  EXPECT_EQ(Names("VRO_REPORT.MDB", "SUM_OPT"), kKept);

  // Once sent, they go with the next archive; a station that keeps its part tables home
  // (SUMMARY_ONLY) archives them whether sent or not.
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(db.exec("UPDATE OPTIMIZATION SET strTEMP = 'SENT'"));
  }
  t.write("ini/SUMMARY_ONLY.ini", "");
  Archive_Report_Rows(st, t.path("VRO_REPORT.MDB"), 30);
  for (const QString& table : {"OPTIMIZATION", "P-1~WHITE"}) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(Names("VRO_REPORT.MDB", table), kKept);
    EXPECT_EQ(Names(kArchive, table.toUpper().replace('-', '_')), kMoved);
  }
}

// A part table of an older layout, completed by the record store with the columns it
// lacked (at its end), archives like any other: its rows go across column by column name.
TEST_F(Archive, CompletedTableOfAnOlderLayoutIsArchivedByColumnName) {
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    QList<ColumnDef> older = ReportTableColumns(QDate(2026, 1, 1));
    older.removeIf([](const ColumnDef& c) { return c.name == "Machine_No" || c.name == "QTY"; });
    ASSERT_TRUE(db.createTable("P-2~WHITE", older));
    ASSERT_FALSE(Repair_Report_Table(db, {}, "P-2~WHITE", QDate(2026, 1, 1)));
    for (const QString& when : kDates)
      ASSERT_TRUE(
          db.exec("INSERT INTO \"P-2~WHITE\" (NAME, QTY, Machine_No, xDATE) VALUES (?, 4, "
                  "'LINE2', ?)",
                  {when, when}));
  }
  Archive_Report_Rows(st, t.path("VRO_REPORT.MDB"), 30);
  EXPECT_EQ(Names("VRO_REPORT.MDB", "P-2~WHITE"), kKept);
  EXPECT_EQ(Names(kArchive, "P_2~WHITE"), kMoved);
  EXPECT_EQ(Column(kArchive, "P_2~WHITE", "Machine_No"), QStringList(3, "LINE2"));
  EXPECT_EQ(Column(kArchive, "P_2~WHITE", "QTY"), QStringList(3, "4"));
  EXPECT_EQ(Column(kArchive, "P_2~WHITE", "xDATE"), kMoved);
  EXPECT_FALSE(ErrorLog().contains("P-2~WHITE")) << ErrorLog().toStdString();
}

TEST_F(Archive, FailingCopyDeletesNothing) {
  ASSERT_EQ(CREATE_ARCHIVE_DATABASE(st, "ARCHIVE1226"), "ARCHIVE1226");
  {
    Database archive;
    ASSERT_TRUE(archive.open(t.path(kArchive)));
    ASSERT_TRUE(archive.createTable("OPTIMIZATION", ReportTableColumns(QDate(2026, 1, 1))));
    // The second row refuses, after the first went in.
    ASSERT_TRUE(archive.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON OPTIMIZATION WHEN NEW.xDATE > '2026-11' "
        "BEGIN SELECT RAISE(ABORT, 'archive full'); END"));
  }
  Archive_Report_Rows(st, t.path("VRO_REPORT.MDB"), 30);
  EXPECT_EQ(Names("VRO_REPORT.MDB", "OPTIMIZATION"), kDates);
  EXPECT_TRUE(Names(kArchive, "OPTIMIZATION").isEmpty());
  EXPECT_TRUE(ErrorLog().contains("ARCHIVE OPTIMIZATION -- nothing moved"));
  // The other tables went on.
  EXPECT_EQ(Names("VRO_REPORT.MDB", "SUM_OPT"), kKept);
}

TEST_F(Archive, RestoreFromAMissingFolderCopiesNothing) {
  const QByteArray before = t.read("VRO_REPORT.MDB");
  RESTORE_DATABASE(st, "G:\\LINE2\\database", "VRO_REPORT.MDB");  // no drive G
  st.settings.setDriveFolder('G', t.path("server"));
  QDir().mkpath(t.path("server"));
  RESTORE_DATABASE(st, "G:\\LINE2\\database", "VRO_REPORT.MDB");  // no folder
  QDir().mkpath(t.path("server/LINE2/database"));
  RESTORE_DATABASE(st, "G:\\LINE2\\database", "VRO_REPORT.MDB");  // no file
  EXPECT_EQ(t.read("VRO_REPORT.MDB"), before);
  EXPECT_EQ(st.shell.NETWORK_DOWN, 0);
  EXPECT_TRUE(QDir(t.path(".")).entryList({"*.damaged", "*.restoring"}).isEmpty());
}

// A damaged report database whose server copy is damaged too: the copy is not brought in.
// The damaged file stays in its place, and the pieces booked meanwhile leave no pile of
// whole copies kept aside.
TEST_F(Archive, DamagedServerCopyIsNotBroughtIn) {
  QDir().mkpath(t.path("server/LINE2/database"));
  t.write("server/LINE2/database/VRO_REPORT.MDB", QByteArray(8192, 'x'));
  t.write("VRO_REPORT.MDB", QByteArray(8192, 'y'));
  st.settings.setDriveFolder('G', t.path("server"));
  st.shell.STATION_NAME = "LINE2";
  for (int piece = 0; piece < 3; ++piece) {
    t.clock->advance(2000);
    ReportRecord r;
    r.NAME = "P-1";
    r.FINISH = "WHITE";
    r.YIELD = "91.5%";
    EXPECT_FALSE(ADD_REPORT_DATA(st, r).written());
  }
  EXPECT_EQ(t.read("VRO_REPORT.MDB"), QByteArray(8192, 'y'));
  EXPECT_EQ(QDir(t.dir.path()).entryList({"*.damaged", "*.restoring"}), QStringList());
  EXPECT_TRUE(ErrorLog().contains("VRO_REPORT.MDB in G:\\LINE2\\database is damaged too"))
      << ErrorLog().toStdString();
}

// A writer killed mid-transaction leaves VRO_REPORT.MDB with its rollback journal beside it.
// The restore brings in the server copy; the journal belongs to the file it replaced and
// must never be played back into the one brought in (the engine would write the old pages
// into it at the next open).
TEST_F(Archive, RestoreLeavesNoJournalOfTheReplacedFile) {
  {
    // The files as a crash in the middle of a large update leaves them.
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(db.exec("PRAGMA cache_size = 2"));
    ASSERT_TRUE(db.transaction());
    for (int n = 0; n < 300; ++n)
      ASSERT_TRUE(db.exec("INSERT INTO COST (NAME) VALUES (?)", {QString(400, 'x')}));
    ASSERT_TRUE(QFile::exists(t.path("VRO_REPORT.MDB-journal")));
    ASSERT_TRUE(QFile::copy(t.path("VRO_REPORT.MDB"), t.path("crash.mdb")));
    ASSERT_TRUE(QFile::copy(t.path("VRO_REPORT.MDB-journal"), t.path("crash.mdb-journal")));
    db.rollback();
  }
  ASSERT_TRUE(QFile::remove(t.path("VRO_REPORT.MDB")));
  ASSERT_TRUE(QFile::rename(t.path("crash.mdb"), t.path("VRO_REPORT.MDB")));
  ASSERT_TRUE(QFile::rename(t.path("crash.mdb-journal"), t.path("VRO_REPORT.MDB-journal")));
  QDir().mkpath(t.path("server/LINE2/database"));
  {
    Database server;
    ASSERT_TRUE(server.create(t.path("server/LINE2/database/VRO_REPORT.MDB")));
    ASSERT_TRUE(server.createTable("OPTIMIZATION", ReportTableColumns(QDate(2026, 1, 1))));
    for (int n = 0; n < 50; ++n)
      ASSERT_TRUE(server.exec("INSERT INTO OPTIMIZATION (NAME) VALUES ('SERVER')"));
  }
  const QByteArray serverCopy = t.read("server/LINE2/database/VRO_REPORT.MDB");
  st.settings.setDriveFolder('G', t.path("server"));

  RESTORE_DATABASE(st, "G:\\LINE2\\database", "VRO_REPORT.MDB");

  EXPECT_FALSE(QFile::exists(t.path("VRO_REPORT.MDB-journal")));
  EXPECT_EQ(Names("VRO_REPORT.MDB", "OPTIMIZATION"), QStringList(50, "SERVER"));
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), "PRAGMA integrity_check").join('|').toStdString(),
            "ok");
  EXPECT_EQ(t.read("VRO_REPORT.MDB"), serverCopy);
  // The replaced file keeps its journal under its own name beside it, so it still opens as
  // it was before the crash.
  const QStringList aside = QDir(t.dir.path()).entryList({"VRO_REPORT.MDB.*.damaged"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(QFile::exists(t.path(aside[0] + "-journal")));
  EXPECT_EQ(Names(aside[0], "COST"), kDates);
}

const char* kRestoreFolder = "CUTLINE_RESTORE_WRITER";

// What the crash test's stand-in journal holds: the digest of the file it belongs to.
QByteArray Journal_Tag(const QByteArray& database) {
  return QCryptographicHash::hash(database, QCryptographicHash::Sha1).toHex();
}

// The child's side of the test below: restores the report database from the server copies
// of two stations, one after the other, until it is killed.
TEST(RestoreWriter, RestoresUntilKilled) {
  const auto st = Test_Child_Station(kRestoreFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of RestoreCrash";
  st->settings.setDriveFolder('G', st->files.path("server"));
  // Before each restore a writer cut short leaves its journal, which names the file it
  // belongs to.
  const QString target = st->files.path("VRO_REPORT.MDB");
  const auto leaveJournal = [&] {
    QFile::remove(target + ".jtmp");
    ASSERT_TRUE(QFile::copy(target, target + ".jtmp"));
    QFile file(target + ".jtmp");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray tag = Journal_Tag(file.readAll());
    ASSERT_TRUE(file.resize(0));
    file.write(tag);
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(target + ".jtmp").constData(),
                       QFile::encodeName(target + "-journal").constData()),
              0);
  };
  for (;;) {
    leaveJournal();
    RESTORE_DATABASE(*st, "G:\\A\\database", "VRO_REPORT.MDB");
    leaveJournal();
    RESTORE_DATABASE(*st, "G:\\B\\database", "VRO_REPORT.MDB");
  }
}

// A restore killed anywhere leaves VRO_REPORT.MDB in place, whole: the one before or the
// one brought in. A missing one would be replaced by the empty template at the next start.
TEST(RestoreCrash, AKilledRestoreLeavesTheReportDatabase) {
  TestStation t;
  t.write("DEBUG.txt", "");  // the restore logs between its steps
  Make_Record_Databases(t);
  QByteArray copies[2];
  for (int k = 0; k < 2; ++k) {
    const QString folder = QString("server/%1/database").arg(QChar('A' + k));
    QDir().mkpath(t.path(folder));
    Database db;
    ASSERT_TRUE(db.create(t.path(folder + "/VRO_REPORT.MDB")));
    ASSERT_TRUE(db.createTable("OPTIMIZATION", ReportTableColumns(QDate(2026, 1, 1))));
    for (int n = 0; n < 200; ++n)
      ASSERT_TRUE(db.exec("INSERT INTO OPTIMIZATION (NAME) VALUES (?)", {QChar('A' + k)}));
    db.close();
    copies[k] = t.read(folder + "/VRO_REPORT.MDB");
  }
  const QByteArray before = t.read("VRO_REPORT.MDB");
  const auto known = [&](const QByteArray& file) {
    return file == before || file == copies[0] || file == copies[1];
  };
  const QByteArray target = QFile::encodeName(t.path("VRO_REPORT.MDB"));
  int missing = 0;
  QRandomGenerator random(20261216);
  for (int kill = 0; kill < 6; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"RestoreWriter.RestoresUntilKilled", kRestoreFolder, t.dir.path()}, random,
        100000, [&] { missing += ::access(target.constData(), F_OK) != 0; }));
    EXPECT_EQ(missing, 0) << "moments without VRO_REPORT.MDB";
    ASSERT_TRUE(QFile::exists(t.path("VRO_REPORT.MDB")));
    EXPECT_TRUE(known(t.read("VRO_REPORT.MDB")));
    // A journal is only ever found beside the file it was left for.
    if (QFile::exists(t.path("VRO_REPORT.MDB-journal")))
      EXPECT_EQ(t.read("VRO_REPORT.MDB-journal"), Journal_Tag(t.read("VRO_REPORT.MDB")));
    for (const QString& aside : QDir(t.dir.path()).entryList({"VRO_REPORT.MDB.*.damaged"})) {
      EXPECT_TRUE(known(t.read(aside))) << aside.toStdString();
      if (QFile::exists(t.path(aside + "-journal")))
        EXPECT_EQ(t.read(aside + "-journal"), Journal_Tag(t.read(aside))) << aside.toStdString();
      QFile::remove(t.path(aside));
      QFile::remove(t.path(aside + "-journal"));
    }
  }
}

}  // namespace
