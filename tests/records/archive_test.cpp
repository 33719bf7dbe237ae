#include "records/archive.h"

#include <QDir>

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

}  // namespace
