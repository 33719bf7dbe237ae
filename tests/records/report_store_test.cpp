/*
 * Tests how ADD_REPORT_DATA books a report record into VRO_REPORT.MDB: into a part table named
 * after piece and finish, into OPTIMIZATION, or into both, as BATCH decides. A test takes a record
 * from Piece(), changes the fields it is about, books it, and reads the rows back by query or
 * through the fixture helpers. The two later fixtures build on each other: one damages the local
 * file beside a server copy, the other puts a sound local file back, to show when the local file
 * is replaced and when it must stay.
 */
#include "records/report_store.h"

#include <QDir>

#include "records/booking.h"
#include "records/report_table.h"
#include "records_fixture.h"
#include "services/logs.h"

namespace {

class ReportStore : public RecordsFixture {
 protected:
  // The default name and finish differ from the table name they lead to: the hyphen becomes an
  // underscore and the spaces go, giving SASH_FRAME2~BRONZETONE, while the row keeps the text as
  // given. BATCH is not set here; a test that needs a certain kind of record sets it.
  ReportRecord Piece(const QString& name = "SASH-FRAME 2", const QString& finish = "BRONZE TONE") {
    ReportRecord r;
    r.JOB_NAME = "ORDERS1";
    r.NAME = name;
    r.FINISH = finish;
    r.QTY = 2;
    r.LENGTH = 36.5f;
    r.BIN_INFO = "TAG7";
    r.ORDER = "PO-1";
    r.PATTERN = 3;
    r.YIELD = "87.5%";
    r.DROP = "12.25";
    r.PATTERN_LENGTH = 144;
    return r;
  }
};

TEST_F(ReportStore, RecordKindsLandInTheirTablesWithTheWholeRow) {
  struct Case {
    qint16 batch;
    int partRows, optimizationRows;
  };
  // BATCH 0 goes into the part table only, 1 into both tables, 3 into OPTIMIZATION only. Each case
  // gets its own station, since the row counts would add up in a shared database.
  for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{3, 0, 1}}) {
    SCOPED_TRACE(c.batch);
    TestStation fresh;
    Make_Record_Databases(fresh);
    fresh->shell.STATION_NAME = "LINE-2";
    ReportRecord r = Piece();
    r.BATCH = c.batch;
    ASSERT_TRUE(ADD_REPORT_DATA(*fresh, r).written());

    Database db;
    ASSERT_TRUE(db.open(fresh.path("VRO_REPORT.MDB")));
    const QString part = "SASH_FRAME2~BRONZETONE";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + quoteIdentifier(part)).toInt(), c.partRows);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM OPTIMIZATION").toInt(), c.optimizationRows);
    // A first record makes the part table in the full layout, also for kind 3.
    QStringList names;
    for (const ColumnDef& col : db.columns(part)) names << col.name;
    EXPECT_EQ(names,
              QStringList({"JOB_NAME", "NAME", "FINISH", "QTY", "LENGTH", "BIN_INFO", "Yield",
                           "DROP", "ORDER", "PATTERN", "REMARKS", "PATTERN_LENGTH", "BATCH",
                           "xDATE", "xTIME", "USER_ID", "USER_NAME", "Machine_No", "strTEMP"}));
    // Kind 1 has a row in both tables, and here its part row is the one compared; the OPTIMIZATION
    // row is compared for kind 3.
    const QString table = c.partRows ? part : QString("OPTIMIZATION");
    auto q = db.select("SELECT * FROM " + quoteIdentifier(table));
    ASSERT_TRUE(q && q->next());
    // These values follow the column order checked above. Remarks that were not set are stored as
    // "_", xTIME holds the time of day on the base date 1899-12-30, and OPTIMIZATION gets BATCH 0
    // although the record carries 3.
    const QStringList expected{"ORDERS1",
                               "SASH-FRAME 2",
                               "BRONZE TONE",
                               "2",
                               "36.5",
                               "TAG7",
                               "87.5%",
                               "12.25",
                               "PO-1",
                               "3",
                               "_",
                               "144",
                               c.partRows ? QString::number(c.batch) : "0",
                               "2026-12-14 09:00:00",
                               "1899-12-30 09:00:00",
                               "STD CUTTER",
                               "STD CUTTER",
                               "LINE-2",
                               ""};
    QStringList got;
    for (int i = 0; i < 19; ++i) got << q->value(i).toString();
    EXPECT_EQ(got, expected);
  }
}

TEST_F(ReportStore, YieldOfAHundredOrMoreIsStoredBelowIt) {
  // From 100 up the yield becomes "99.99%", with or without a percent sign in the input. Lower
  // values and an empty yield stay as they are.
  const QList<QPair<QString, QString>> cases{
      {"100%", "99.99%"}, {"101.2", "99.99%"}, {"99.9%", "99.9%"}, {"", ""}};
  for (const auto& [given, stored] : cases) {
    ReportRecord r = Piece();
    r.YIELD = given;
    ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
    // The booking corrects the caller's record as well as the stored row. The cases share one
    // table, so the newest row is the last one.
    EXPECT_EQ(r.YIELD, stored) << given.toStdString();
    EXPECT_EQ(Column("VRO_REPORT.MDB", "SASH_FRAME2~BRONZETONE", "Yield").last(), stored);
  }
}

TEST_F(ReportStore, Build25WritesAliasRowsAndItsOperatorFields) {
  struct Case {
    QString remarks;
    qint16 batch;
    QStringList partNames, optimizationNames;
  };
  // Aliases come from the station's MAT_REMARKS, not from the record. With commas, a name counts
  // only if a comma follows it: "A,B," gives A and B, "A,B" only A. Remarks without a comma are
  // one alias, and an alias equal to the part name adds no second row. At kind 3 the record itself
  // stays out of the part table, but its alias goes into both.
  const QList<Case> cases{
      {"A,B,", 0, {"X", "A", "B"}, {}},
      {"A,B", 0, {"X", "A"}, {}},
      {"X", 0, {"X"}, {}},
      {"  ", 1, {"X"}, {"X"}},
      {"A", 3, {"A"}, {"X", "A"}},
      // Remarks ending in a tab or a carriage return: the whole remarks are no alias.
      {"A,B\r", 0, {"X", "A"}, {}},
      {" A,B\t", 0, {"X", "A"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remarks.toStdString());
    TestStation fresh;
    Make_Record_Databases(fresh);
    fresh->shell.machineRecord.Mfg_Number = 25;
    fresh->shell.params.MAT_REMARKS[0] = c.remarks;
    ReportRecord r = Piece("X", "WHITE");
    r.BATCH = c.batch;
    ASSERT_TRUE(ADD_REPORT_DATA(*fresh, r).written());
    Database db;
    ASSERT_TRUE(db.open(fresh.path("VRO_REPORT.MDB")));
    // Ordering by rowid gives the rows as they were inserted, so the record comes before its
    // aliases. The column may be an SQL expression, as in the USER_ID and USER_NAME check below.
    const auto names = [&](const QString& table, const QString& column) {
      QStringList out;
      auto q =
          db.select("SELECT " + column + " FROM " + quoteIdentifier(table) + " ORDER BY rowid");
      while (q && q->next()) out << q->value(0).toString();
      return out;
    };
    EXPECT_EQ(names("X~WHITE", "NAME"), c.partNames);
    EXPECT_EQ(names("OPTIMIZATION", "NAME"), c.optimizationNames);
    // OPTIMIZATION holds BATCH 0 in the alias rows too, whatever kind was booked.
    EXPECT_EQ(names("OPTIMIZATION", "BATCH"), QStringList(c.optimizationNames.size(), "0"));
    EXPECT_EQ(names("X~WHITE", "USER_ID || '/' || USER_NAME"),
              QStringList(c.partNames.size(), "_/USER"));
  }

  // With a cutter set, the user name is CUTTER_NAME2, a dot, then CUTTER_NAME, in place of the "_"
  // and "USER" seen above.
  st.shell.machineRecord.Mfg_Number = 25;
  st.records.CUTTER_ID = "17";
  st.records.CUTTER_NAME = "SMITH";
  st.records.CUTTER_NAME2 = "ANN";
  ReportRecord r = Piece("X", "WHITE");
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  EXPECT_EQ(Column("VRO_REPORT.MDB", "X~WHITE", "USER_NAME"), QStringList{"ANN.SMITH"});
  EXPECT_EQ(Column("VRO_REPORT.MDB", "X~WHITE", "USER_ID"), QStringList{"17"});
}

TEST_F(ReportStore, ShortStationNameOfANetworkedStationIsRepairedAndLogged) {
  // Only the first line of this file is taken as the station name.
  t.write("ini/STATION_NAME.ini", "LINE7\r\nsecond line\r\n");
  st.shell.NETWORKED_STATION = -1;
  for (const QString& old : {QString(""), QString("AB")}) {
    st.shell.STATION_NAME = old;
    ReportRecord r = Piece();
    r.BATCH = 1;
    ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
    const QString log = QString::fromLatin1(t.read("StationName.Log"));
    // The count is still 1 in the second pass, so the log keeps just the latest repair instead of
    // growing.
    EXPECT_EQ(log.count("\r\n"), 1);
    EXPECT_TRUE(log.endsWith("-LINE7-" + old + "\r\n")) << log.toStdString();
    EXPECT_TRUE(log.startsWith(ShortDateText(t.clock->now())));
    EXPECT_EQ(st.shell.STATION_NAME, "LINE7");
    EXPECT_EQ(Column("VRO_REPORT.MDB", "OPTIMIZATION", "Machine_No").last(), "LINE7");
  }

  QFile::remove(t.path("StationName.Log"));
  // Three characters are enough for a name to be kept. The log is removed first so that its
  // absence proves nothing was written.
  st.shell.STATION_NAME = "ABC";
  ReportRecord r = Piece();
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  EXPECT_EQ(st.shell.STATION_NAME, "ABC");
  EXPECT_FALSE(QFile::exists(t.path("StationName.Log")));
}

TEST_F(ReportStore, PartNamesFromOrderFilesBookAndReadBackUnchanged) {
  // Quotes, the ~ that joins name and finish, path parts, SQL text and letters outside ASCII: all
  // of them end up in a table name as well as in a value.
  const QStringList names{
      "O'BRIEN \"SASH\"", "A~B",      "../../etc", "a/b\\c", "X; DROP TABLE OPTIMIZATION;--",
      "GRÖSSE-Ü ÉCLAT",   "[BRACKET]"};
  for (const QString& name : names) {
    ReportRecord r = Piece(name, "WHITE; \"GLOSS\"");
    r.BATCH = 1;
    ASSERT_TRUE(ADD_REPORT_DATA(st, r).written()) << name.toStdString();
    const QString table = Part_Report_Table_Name(name, "WHITE; \"GLOSS\"");
    // A list of exactly one name also shows that no two of these parts share a table.
    EXPECT_EQ(Column("VRO_REPORT.MDB", table, "NAME"), QStringList{name});
    EXPECT_EQ(Column("VRO_REPORT.MDB", table, "FINISH"), QStringList{"WHITE; \"GLOSS\""});
  }
  EXPECT_EQ(Column("VRO_REPORT.MDB", "OPTIMIZATION", "NAME"), names);
  // Nothing left the program folder.
  EXPECT_EQ(QDir(t.path("..")).entryList({"etc*"}), QStringList());
}

TEST_F(ReportStore, TextLongerThanItsColumnIsCutToTheWidth) {
  // Each text is longer than its column: 60 characters for 50, 30 for 25, 300 for 250. SQLite does
  // not enforce a declared text width, so the cut has to happen before the insert.
  ReportRecord r = Piece(QString(60, 'N'), QString(30, 'F'));
  r.BIN_INFO = QString(300, 'B');
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  const QVariantMap row = Rows("VRO_REPORT.MDB", Part_Report_Table_Name(r.NAME, r.FINISH)).value(0);
  EXPECT_EQ(row["NAME"].toString(), QString(50, 'N'));
  EXPECT_EQ(row["FINISH"].toString(), QString(25, 'F'));
  EXPECT_EQ(row["BIN_INFO"].toString(), QString(250, 'B'));
}

TEST_F(ReportStore, CreateReportTableLeavesAnExistingTableAlone) {
  ReportRecord r = Piece("P", "W");
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  EXPECT_EQ(CREATE_REPORT_TABLE(st, "P~W", t.path("VRO_REPORT.MDB")), "P~W");
  EXPECT_EQ(Rows("VRO_REPORT.MDB", "P~W").size(), 1);

  // A bare file name works as well as a full path. The name comes back as it was given, although
  // the table made is NEW_ONE. A database that does not exist gives an empty name.
  EXPECT_EQ(CREATE_REPORT_TABLE(st, "NEW-ONE", "VRO_REPORT.MDB"), "NEW-ONE");
  Database db;
  ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
  EXPECT_EQ(db.columnCount("NEW_ONE"), 19);
  EXPECT_EQ(CREATE_REPORT_TABLE(st, "T", t.path("MISSING.MDB")), "");
}

TEST_F(ReportStore, TableOfAnOlderLayoutIsCompletedAndKeepsItsRows) {
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(db.createTable(
        "P~W", {{"JOB_NAME", ColumnType::Text, 50, {}}, {"NAME", ColumnType::Text, 50, {}}}));
    ASSERT_TRUE(db.exec("INSERT INTO \"P~W\" (JOB_NAME, NAME) VALUES ('OLD', 'P')"));
  }
  ReportRecord r = Piece("P", "W");
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  EXPECT_EQ(Column("VRO_REPORT.MDB", "P~W", "JOB_NAME"), QStringList({"OLD", "ORDERS1"}));
  // The old row gets "NONE" in the added column.
  EXPECT_EQ(Column("VRO_REPORT.MDB", "P~W", "BIN_INFO"), QStringList({"NONE", "TAG7"}));
  EXPECT_TRUE(ErrorLog().contains("ADD_REPORT_DATA - CREATE part TABLE --"));
}

TEST_F(ReportStore, RecordThatCannotBeWrittenIsReportedAndLoggedWithItsRow) {
  {
    // A stored query holds the part table's name: nothing can be written there.
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(db.createQuery("P~W", "SELECT * FROM OPTIMIZATION"));
  }
  ReportRecord r = Piece("P", "W");
  // Kind 1 needs both tables, so a failure at the part table must leave OPTIMIZATION without a
  // row.
  r.BATCH = 1;
  const BookingResult result = ADD_REPORT_DATA(st, r);
  EXPECT_FALSE(result.written());
  EXPECT_EQ(result.stage, BookingStage::PartTable);
  EXPECT_TRUE(Rows("VRO_REPORT.MDB", "OPTIMIZATION").isEmpty());  // not half written
  const QString log = ErrorLog();
  EXPECT_TRUE(log.contains("ADD_REPORT_DATA - NOT WRITTEN -- P~W: JOB_NAME=ORDERS1, Name=P"))
      << log.toStdString();

  QFile::remove(t.path("VRO_REPORT.MDB"));
  EXPECT_EQ(ADD_REPORT_DATA(st, r).error.number, dberr::FileNotFound);
  EXPECT_TRUE(ErrorLog().contains("ADD_REPORT_DATA - FAILSAFE_ERROR --3024"));
}

// A station whose local report database is unreadable while its server copy is sound. The server
// is not reachable until a test calls ServerDrive().
class DamagedReport : public ReportStore {
 protected:
  DamagedReport() {
    // The station name is also the name of its folder on the server, so it has to match the path
    // below.
    st.shell.STATION_NAME = "LINE2";
    // The station's server copy, with one row the local file never had.
    QDir().mkpath(t.path("server/LINE2/database"));
    // Copied while the local file is still good; the damage comes last.
    QFile::copy(t.path("VRO_REPORT.MDB"), t.path("server/LINE2/database/VRO_REPORT.MDB"));
    Database server;
    server.open(t.path("server/LINE2/database/VRO_REPORT.MDB"));
    server.exec("INSERT INTO OPTIMIZATION (NAME) VALUES ('FROM SERVER')");
    t.write("VRO_REPORT.MDB", damaged);
  }
  void ServerDrive() { st.settings.setDriveFolder('G', t.path("server")); }

  // Begins with the 16-byte SQLite header, so the file looks like a database until its pages are
  // read. The length is passed to keep the closing zero byte. As a member initializer it is set
  // before the constructor body uses it.
  const QByteArray damaged = QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f');
};

TEST_F(DamagedReport, IsRestoredFromTheServerCopyAndKeptAside) {
  ServerDrive();
  ReportRecord r = Piece();
  r.BATCH = 1;
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  // The restored row comes first and the new record after it, so the booking was repeated on the
  // restored file and not lost.
  EXPECT_EQ(Column("VRO_REPORT.MDB", "OPTIMIZATION", "NAME"),
            QStringList({"FROM SERVER", "SASH-FRAME 2"}));
  const QStringList aside = QDir(t.path(".")).entryList({"VRO_REPORT.MDB.*.damaged"});
  ASSERT_EQ(aside, QStringList{"VRO_REPORT.MDB.20261214-090000.damaged"});
  EXPECT_EQ(t.read(aside[0]), damaged);
  EXPECT_TRUE(ErrorLog().contains("Restoring VRO_REPORT.MDB from Create_Report_Table"));
}

TEST_F(DamagedReport, StaysWhenTheServerCannotBeReached) {
  // The first pass has no server drive at all; the second has one, but the network is marked as
  // down.
  for (bool networkDown : {false, true}) {
    if (networkDown) ServerDrive();
    st.shell.NETWORK_DOWN = networkDown ? -1 : 0;
    ReportRecord r = Piece();
    EXPECT_EQ(ADD_REPORT_DATA(st, r).error.number, dberr::UnrecognizedFormat);
    EXPECT_EQ(t.read("VRO_REPORT.MDB"), damaged);
    EXPECT_TRUE(ErrorLog().contains("NOT WRITTEN -- SASH_FRAME2~BRONZETONE: JOB_NAME=ORDERS1"));
    EXPECT_EQ(ErrorLog().count("Restoring"), 1);  // the restore is not tried while down
  }
}

// A sound report database whose write the engine refuses (a file or folder that takes no
// write, no file handle left): the server copy is no cure, and bringing it in would leave
// the rows recorded since the last send in the kept-aside file only.
class RefusedReport : public DamagedReport {
 protected:
  RefusedReport() {
    // QFile::copy does not overwrite, so the damaged file has to go first.
    QFile::remove(t.path("VRO_REPORT.MDB"));
    QFile::copy(t.path("server/LINE2/database/VRO_REPORT.MDB"), t.path("VRO_REPORT.MDB"));
    Database db;
    db.open(t.path("VRO_REPORT.MDB"));
    // Local file and server copy now differ in this row, which would show if the copy were brought
    // in.
    db.exec("UPDATE OPTIMIZATION SET NAME = 'NOT YET SENT'");
    db.close();
    // Taken after close(), for a byte by byte comparison later.
    sound = t.read("VRO_REPORT.MDB");
    ServerDrive();
  }
  QByteArray sound;
};

TEST_F(RefusedReport, KeepsTheLocalFileAndItsUnsentRows) {
  int attempts = 0;
  // Calls the retry step directly with a booking that fails each time, so the refusal does not
  // depend on file permissions. The server drive is set, so a restore would be possible and its
  // absence is a decision.
  const BookingResult refused = Book_Twice(st, "ADD_REPORT_DATA", [&] {
    ++attempts;
    return BookingResult::Failed(BookingStage::PartTable,
                                 {dberr::ReadRefused, "attempt to write a readonly database"},
                                 "SASH_FRAME2~BRONZETONE: JOB_NAME=ORDERS1");
  });
  EXPECT_FALSE(refused.written());
  EXPECT_EQ(attempts, 2);  // a refusal may pass
  EXPECT_EQ(t.read("VRO_REPORT.MDB"), sound);
  EXPECT_TRUE(QDir(t.path(".")).entryList({"VRO_REPORT.MDB.*"}, QDir::Files).isEmpty());
  EXPECT_FALSE(ErrorLog().contains("Restoring")) << ErrorLog().toStdString();
  EXPECT_TRUE(ErrorLog().contains("NOT WRITTEN -- SASH_FRAME2~BRONZETONE"));

  // The record that comes next joins the rows that were there.
  ReportRecord r = Piece();
  r.BATCH = 1;
  ASSERT_TRUE(ADD_REPORT_DATA(st, r).written());
  EXPECT_EQ(Column("VRO_REPORT.MDB", "OPTIMIZATION", "NAME"),
            QStringList({"NOT YET SENT", "SASH-FRAME 2"}));
}

}  // namespace
