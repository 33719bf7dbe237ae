#include <gtest/gtest.h>

#include <QFile>

#include "common/file_size_limit.h"
#include "cutlists/frm_cutlist.h"
#include "records/records_fixture.h"
#include "records/server_fixture.h"
#include "run/cut_booking.h"
#include "run/run_fixture.h"
#include "services/basic.h"

namespace {

struct Row {
  QString name;
  float length;
  QString bin;
  int qty;
  int qtyCut;
  QString batch = {};
};

// The production list JOB1 with the given rows, rail 1's stock multiple 1, and the error log
// switched on.
struct Bookkeeping : ::testing::Test {
  TestStation t;
  Station& st = *t.station;

  Bookkeeping() {
    t.write("DEBUG.txt", "");
    st.cutlists.PRODUCTION_LIST = "JOB1";
    st.optimizer.GROUP = {1, 1, 1, 1};
  }
  // One piece of 40 in. of P1 in bin B1, the list's first row.
  static CutBooking onePieceOfP1() {
    CutBooking booking;
    booking.part = "P1";
    booking.length = 40;
    booking.quantity = 1;
    booking.finish = "WHITE";
    booking.bin = "B1";
    booking.qty0 = 1;
    return booking;
  }
  void list(const std::vector<Row>& rows, const QString& table = "JOB1") {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    if (db.tableExists(table)) ASSERT_TRUE(db.dropTable(table));
    ASSERT_TRUE(makeCutlistTable(st, db, {table, false}));
    std::vector<CUTLIST_RECORD> records;
    for (const Row& row : rows) {
      CUTLIST_RECORD r;
      r.NAME = row.name;
      r.FINISH = "WHITE";
      r.LENGTH = row.length;
      r.BIN_INFO = row.bin;
      r.QTY = qint16(row.qty);
      r.QTY_CUT = qint16(row.qtyCut);
      r.BATCH = row.batch;
      records.push_back(r);
    }
    // In one transaction: a long list written row by row waits on the disk for each.
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(appendCutlistRows(db, table, records));
    ASSERT_TRUE(db.commit());
  }
  QList<int> cut() {
    QList<int> out;
    for (const CUTLIST_RECORD& r : readCutlistRows(st, "JOB1")) out << r.QTY_CUT;
    return out;
  }
  QString errorLog() { return QString::fromLatin1(t.read("error.log")); }
};

}  // namespace

TEST_F(Bookkeeping, PiecesBecomeStrokesOfTheRailsStockMultiple) {
  struct Case {
    qint16 build, group;
    int pieces;
    int booked;
  } cases[] = {{0, 2, 1, 1}, {0, 2, 2, 1}, {0, 2, 3, 2}, {0, 3, 1, 0},
               {0, 5, 2, 0}, {0, 5, 7, 2}, {2, 5, 2, 2}, {0, 1, 4, 4}};
  for (const Case& c : cases) {
    list({{"P1", 40, "B1", 9, 0}});
    st.shell.machineRecord.Mfg_Number = c.build;
    st.optimizer.GROUP[1] = c.group;
    UPDATE_CUTLIST(st, "P1", 40, qint16(c.pieces), "WHITE", "B1", 1);
    EXPECT_EQ(cut(), QList<int>{c.booked})
        << "build " << c.build << " group " << c.group << " pieces " << c.pieces;
  }
}

TEST_F(Bookkeeping, ASingleBookingFillsOpenRowsInTableOrderAndNeverOverBooks) {
  // A long list of one piece: 400 rows alike, all cut but the last.
  std::vector<Row> alike(400, {"P1", 40, "B1", 1, 1});
  alike.back().qtyCut = 0;
  QList<int> alikeAfter(400, 1);
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int quantity;
    QList<int> after;
    float length = 40;
  } cases[] = {
      {"room for all", {{"P1", 40, "B1", 5, 1}}, 3, {4}},
      {"a complete row passed over",
       {{"P1", 40, "B1", 2, 2}, {"P2", 40, "B1", 5, 0}, {"P1", 40, "B1", 2, 0}},
       2,
       {2, 0, 2}},
      {"spread over rows",
       {{"P1", 40, "B1", 2, 1}, {"P1", 40, "B1", 3, 2}, {"P1", 40, "B1", 4, 0}},
       4,
       {2, 3, 2}},
      {"more than there is room for", {{"P1", 40, "B1", 2, 1}, {"P1", 40, "B1", 1, 0}}, 5, {2, 1}},
      {"the open row after hundreds of complete ones", alike, 1, alikeAfter},
      {"another length, bin or part",
       {{"P1", 40.5f, "B1", 2, 0}, {"P1", 40, "B2", 2, 0}},
       1,
       {0, 0}},
      {"a length within the tolerance", {{"P1", 30.1251f, "B1", 2, 0}}, 1, {1}, 30.125f},
      // The rail's lists hold a length as a single's text, seven digits: past 10 m the
      // millimetres of an order lose their third decimal there (10001.175 is "10001.18"), and
      // the piece so cut is still the row's.
      {"ten metres and more as the rail's text",
       {{"P1", 10001.175f, "B1", 1, 0}, {"P1", 11999.875f, "B1", 1, 0}},
       1,
       {1, 0},
       float(Val(SingleText(10001.175f)))},
      {"twelve metres as the rail's text",
       {{"P1", 11999.875f, "B1", 1, 0}},
       1,
       {1},
       float(Val(SingleText(11999.875f)))},
      {"a hundredth of a millimetre off at twelve metres",
       {{"P1", 11999.875f, "B1", 1, 0}},
       1,
       {0},
       11999.86f},
  };
  for (const Case& c : cases) {
    list(c.rows);
    UPDATE_CUTLIST(st, "P1", c.length, qint16(c.quantity), "WHITE", "B1");
    EXPECT_EQ(cut(), c.after) << c.what;
  }
  EXPECT_TRUE(errorLog().contains("Unable to update cutlist - 3 not placed"));
  EXPECT_TRUE(
      errorLog().contains("Unable to update cutlist - Table- JOB1 Criteria Name='P1' AND "
                          "Finish='WHITE' AND LENGTH=40 AND BIN_INFO='B1'"));
  EXPECT_EQ(st.run.StatusBar, "Unable to update cutlist");
}

TEST_F(Bookkeeping, SeveralBinsBookOnePieceEachAndAnyNumberOfThem) {
  // Quantity 1 with several bins is one booking of the whole bin text.
  list({{"P1", 40, "B1\\B2\\", 1, 0}, {"P1", 40, "B1", 1, 0}});
  UPDATE_CUTLIST(st, "P1", 40, 1, "WHITE", "B1\\B2\\");
  EXPECT_EQ(cut(), (QList<int>{1, 0}));

  // Each bin's first open row takes one piece; a bin whose rows are complete books nothing.
  list({{"P1", 40, "B1", 1, 1},
        {"P1", 40, "B1", 1, 0},
        {"P1", 40, "B2", 1, 1},
        {"P1", 40, "B3", 2, 0}});
  UPDATE_CUTLIST(st, "P1", 40, 3, "WHITE", "B1\\B2\\B3\\");
  EXPECT_EQ(cut(), (QList<int>{1, 1, 1, 1}));
  EXPECT_TRUE(
      errorLog().contains("Unable to update multiple cutlist - B1\\B2\\B3\\--Name='P1' AND "
                          "Finish='WHITE' AND LENGTH=40 AND BIN_INFO='B2'"));

  // Thirty pieces to thirty bins are all booked.
  std::vector<Row> rows;
  QString bins;
  for (int i = 0; i < 30; ++i) {
    rows.push_back({"P1", 40, QString("X%1").arg(i), 1, 0});
    bins += QString("X%1\\").arg(i);
  }
  list(rows);
  UPDATE_CUTLIST(st, "P1", 40, 30, "WHITE", bins);
  EXPECT_EQ(cut(), QList<int>(30, 1));
}

// The plan joins the bins of a line for several pieces; a bin of the order file that holds a
// backslash itself is still one bin.
TEST_F(Bookkeeping, JoinedBinsThatHoldABackslashBookEachPieceInItsBin) {
  list({{"P1", 40, "R1\\A", 2, 0}, {"P1", 40, "R1\\B", 2, 0}});
  UPDATE_CUTLIST(st, "P1", 40, 3, "WHITE", "R1\\A  \\  R1\\A  \\  R1\\B  \\");
  EXPECT_EQ(cut(), (QList<int>{2, 1}));
  EXPECT_FALSE(errorLog().contains("Unable to update"));
}

TEST_F(Bookkeeping, ListTextsFromOrderFilesAreValuesNotSql) {
  const QString part = "P1' OR '1'='1";
  list({{part, 40, "B'1", 2, 0}, {"P1", 40, "B'1", 2, 0}});
  UPDATE_CUTLIST(st, part, 40, 1, "WHITE", "B'1");
  EXPECT_EQ(cut(), (QList<int>{1, 0}));
}

TEST_F(Bookkeeping, HistoryLineHoldsThePatternPaddedToSeventeenLengths) {
  RailWork& w = st.run.rail[0];
  Parameters& p = st.shell.params;
  p.CUR_PART_NAME[0] = "AB 12";
  p.MAT_STOCK_SIZE[0] = 144;
  p.MAT_TRIM[0] = 1;
  p.MAT_SAW_KERF[0] = 0.125f;
  w.LST_OPT.fill({"40", "30", "20"});
  w.lst_Qty.fill({"1", "1", "1"});
  w.lst_FINISH.fill({"WHITE", "WHITE", "WHITE"});
  w.txtYIELD = "62.9%";
  // Every value followed by a comma, lengths padded with empty values to 17, one more comma.
  struct Case {
    QString drop, line;
  } cases[] = {
      {"20", "AB 12,WHITE,62.9%, 144,1, 1, .125,20, 3,40,30,20," + QString(14, ',') + ","},
      {"20.5", "AB 12,WHITE,77.3%, 144,1, 1, .125,20.5, 4,40,30,20,20.5," + QString(13, ',') + ","},
  };
  for (const Case& c : cases) {
    w.setTxtDROP(c.drop);
    Update_History(st, 0);
  }
  const QStringList lines = QString::fromLatin1(t.read("AB12.csv")).split("\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(lines[i].trimmed(), cases[i].line);

  // A metric station's pieces and drop are millimetres, its mill length and trim inches: the
  // same stock gives the same yield.
  p.METRIC = 1;
  p.UNIT_FACTOR = 25.4f;
  w.LST_OPT.fill({"1016", "762", "508"});
  w.setTxtDROP("520.7");
  Update_History(st, 0);
  EXPECT_TRUE(QString::fromLatin1(t.read("AB12.csv"))
                  .trimmed()
                  .endsWith("AB 12,WHITE,77.3%, 144,1, 1, .125,520.7, 4,1016,762,508,520.7," +
                            QString(13, ',') + ","))
      << t.read("AB12.csv").data();

  // Names go in the code page, as in every file of the station (they were written in UTF-8).
  p.CUR_PART_NAME[0] = QString::fromUtf8("FEN\u00CATRE\u2013A");
  Update_History(st, 0);
  EXPECT_TRUE(t.read(QString::fromUtf8("FEN\u00CATRE\u2013.csv"))
                  .startsWith("FEN\xCATRE\x96"
                              "A,WHITE,"));

  EXPECT_EQ(History_File_Name("../../etc/passwd"), "etcpassw.csv");
  EXPECT_EQ(History_File_Name("FRAME-LONG NAME"), "FRAME-LO.csv");
}

// A history line that the disk has no room for is left out whole: its first half stayed, and
// the next pattern's line ran on from it.
TEST_F(Bookkeeping, AHistoryLineWithoutRoomLeavesNoHalfLine) {
  RailWork& w = st.run.rail[0];
  Parameters& p = st.shell.params;
  p.CUR_PART_NAME[0] = "AB 12";
  p.MAT_STOCK_SIZE[0] = 144;
  w.LST_OPT.fill({"40", "30", "20"});
  w.lst_Qty.fill({"1", "1", "1"});
  w.lst_FINISH.fill({"WHITE", "WHITE", "WHITE"});
  w.setTxtDROP("20");
  Update_History(st, 0);
  const QByteArray before = t.read("AB12.csv");
  ASSERT_TRUE(before.endsWith(",\r\n"));

  EXPECT_EQ(Run_With_File_Limit(rlim_t(before.size() + 10),
                                [&] {
                                  Update_History(st, 0);
                                  return true;
                                }),
            true);
  EXPECT_EQ(t.read("AB12.csv"), before);
  Update_History(st, 0);
  EXPECT_EQ(t.read("AB12.csv"), before + before);
}

// A cut books its list rows, record and counters together; when the counters cannot be written
// the list and the record are still booked (a failed record never holds the machine) and the
// failure is logged.
TEST_F(Bookkeeping, ACutIsBookedWhollyAndAFailedCounterNeverHoldsTheList) {
  Make_Record_Databases(t);
  list({{"P1", 40, "B1", 5, 0}});
  CutBooking booking = onePieceOfP1();
  ReportRecord r;
  r.NAME = "P1";
  r.FINISH = "WHITE";
  r.LENGTH = 40;
  r.BIN_INFO = "B1";
  booking.record = r;
  const auto state = [&] {
    Database report, counters;
    report.open(t.path("VRO_REPORT.MDB"));
    counters.open(t.path("VRORPT.MDB"));
    return QStringList{QString::number(cut().value(0)),
                       report.scalar("SELECT count(*) FROM \"P1~WHITE\"").toString(),
                       counters.scalar("SELECT PIECES FROM CURRENT").toString()};
  };
  EXPECT_TRUE(Book_Cut(st, booking).written());
  EXPECT_EQ(state(), (QStringList{"1", "1", "1"}));

  {
    Database counters;
    ASSERT_TRUE(counters.open(t.path("VRORPT.MDB")));
    ASSERT_TRUE(counters.exec("DELETE FROM TOTAL"));
  }
  EXPECT_FALSE(Book_Cut(st, booking).written());
  EXPECT_EQ(state(), (QStringList{"2", "2", "1"})) << "the counters' transaction took back CURRENT";
  EXPECT_TRUE(errorLog().contains("NOT WRITTEN"));
}

// A cut the list database cannot take (its disk full) leaves the row open and says so, naming
// the list and its file: the run went on as if the piece were booked, and the only trace was
// an error-log line the full disk refused as well, so the piece was offered to be cut again.
TEST_F(Bookkeeping, ACutTheListCannotTakeIsToldAndLeavesTheRowOpen) {
  list({{"P1", 40, "B1", 5, 0}});
  CutBooking booking = onePieceOfP1();
  // The child's files cannot grow past one page: the list's journal is refused.
  EXPECT_EQ(Run_With_File_Limit(
                1024,
                [&] {
                  t.dialogs->expect("COULD NOT BE BOOKED IN THE LIST JOB1", msgbox::Ok);
                  const bool written = Book_Cut(st, booking).written();
                  const QString told = t.dialogs->seenTexts().join('|');
                  return !written && t.dialogs->allAnswered() &&
                         told.contains(t.path("cutlist.mdb")) && told.contains("STILL OPEN");
                }),
            true);
  EXPECT_EQ(cut(), QList<int>{0});
  // With room again the same cut is booked without a word.
  Book_Cut(st, booking);
  EXPECT_EQ(cut(), QList<int>{1});
  EXPECT_TRUE(t.dialogs->seen().empty()) << t.dialogs->seenTexts().join('|').toStdString();
}

TEST_F(Bookkeeping, TheEndOfAReCutListFoldsItsCountsBackAndShowsTheProductionListAgain) {
  st.shell.machineRecord.Mfg_Number = 25;
  list({{"P1", 40, "B1", 5, 3}, {"P2", 30, "B2", 4, 4}});
  list({{"P1", 40, "B1", 5, 5}}, "RECUTS");
  st.cutlists.CURRENT_LIST = "RECUTS";
  st.cutlists.LIST_COMPLETED = 1;
  t.dialogs->always("LIST COMPLETED", msgbox::Ok);

  GET_NEXT_PART_TO_CUT(st, 0);
  EXPECT_EQ(cut(), QList<int>({5, 4}));
  EXPECT_EQ(st.cutlists.SELECTED_LIST, "JOB1");
  EXPECT_EQ(cutlistScreen(st).caption(), "JOB1");
  delete st.cutlists.cutlistScreen.data();
}

// A piece of the re-cut list was cut before and is cut again: the re-cut list's row takes it
// (it went on offering the piece, and its fold-back put the short count into the list), and
// the production list takes it only where its row is still open (an order selected again
// before it was cut). Neither case is an unbooked piece, nor is a piece whose production list
// was deleted since: the missing list failed the booking, and the re-cut list's row too.
TEST_F(Bookkeeping, AReCutPieceIsBookedInTheReCutListAndInTheProductionListWhereOpen) {
  struct Case {
    const char* what;
    QString production;
    int productionCut;
    QList<int> productionAfter;
    QList<int> recutsAfter;
  } cases[] = {
      {"cut before, marked again", "JOB1", 4, {4}, {3}},
      {"an order not cut yet", "JOB1", 2, {3}, {3}},
      {"no production list", "", 4, {4}, {3}},
      {"production list deleted since", "JOB9", 4, {4}, {3}},
  };
  const auto recuts = [&] {
    QList<int> out;
    for (const CUTLIST_RECORD& r : readCutlistRows(st, "RECUTS")) out << r.QTY_CUT;
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list({{"P1", 40, "B1", 4, c.productionCut}});
    list({{"P1", 40, "B1", 4, 2}}, "RECUTS");
    st.cutlists.PRODUCTION_LIST = c.production;
    st.run.rail[0].planList = c.production;
    st.run.rail[0].planRecuts = "RECUTS";
    st.run.StatusBar.clear();
    t.write("error.log", "");
    UPDATE_CUTLIST(st, "P1", 40, 1, "WHITE", "B1", 0);
    EXPECT_EQ(cut(), c.productionAfter);
    EXPECT_EQ(recuts(), c.recutsAfter);
    EXPECT_EQ(st.run.StatusBar, "");
    EXPECT_EQ(errorLog(), "");
  }
}

// The same piece in the same bin for two batches: a cut of the batch selected goes into that
// batch's rows first, wherever they stand; it went into the first row in the table, so the
// selected batch stayed open and the other was booked as cut. A rail that knows no batch, and
// a batch without room left, book in table order.
TEST_F(Bookkeeping, ACutGoesIntoTheRowsOfItsOwnBatchFirst) {
  struct Case {
    const char* what;
    QString batch;
    int pieces;
    QList<int> after;
  } cases[] = {
      {"batch 1", "1", 2, {0, 2, 0}},
      {"batch 1 beyond its room", "1", 3, {1, 2, 0}},
      {"no batch on the row: batch 0", "0", 1, {0, 0, 1}},
      {"no batch known", "", 1, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list({{"P1", 40, "B1", 2, 0, "2"}, {"P1", 40, "B1", 2, 0, "1"}, {"P1", 40, "B1", 2, 0, ""}});
    st.run.rail[0].planBatch = c.batch;
    UPDATE_CUTLIST(st, "P1", 40, qint16(c.pieces), "WHITE", "B1", 0);
    EXPECT_EQ(cut(), c.after);
  }
}

TEST_F(Bookkeeping, TheEndOfADemonstrationListShowsTheListMenu) {
  for (const qint16 demoRun : {0, -1}) {
    SCOPED_TRACE(demoRun);
    st.run.DEMO_MANUAL_RUN = demoRun;
    st.run.listMenuShown = false;
    st.run.rail[0].LST_OPT.fill({"40"});
    st.cutlists.LIST_COMPLETED = 1;
    t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    GET_NEXT_PART_TO_CUT(st, 0);
    EXPECT_EQ(st.run.listMenuShown, demoRun != 0);
    EXPECT_EQ(st.run.rail[0].LST_OPT.isEmpty(), demoRun != 0);
  }
}

// A list run on its own patterns leaves no plan finish: the list's end sends the part table
// that the rail's records went into, named from the finish its pieces carry.
TEST_F(Bookkeeping, TheListEndSendsThePartTableTheRailsPiecesWereRecordedIn) {
  ServerRig server(Engine::File);
  ASSERT_EQ(server.start(), "");
  server.addStation(t, "LINE2");
  st.shell.params.CUR_PART_NAME[0] = "P1";
  st.optimizer.drops.PLAN_FINISH.clear();
  Record(st, "P1", "STOCK SIZE", 1);
  Record(st, "P1", "PO-1", 0);
  RailWork& w = st.run.rail[0];
  w.LST_OPT.fill({"36.5"});
  w.LST_OPT.select(0);
  w.lst_FINISH.fill({"WHITE"});
  w.lst_FINISH.select(0);
  st.cutlists.LIST_COMPLETED = 1;
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);

  GET_NEXT_PART_TO_CUT(st, 0);
  EXPECT_EQ(server.count(t, "P1~WHITE"), 2);
  EXPECT_EQ(Unsent(t, "P1~WHITE"), 0);
  EXPECT_EQ(server.count(t, "P1~"), -1) << "no table for a finish no record carries";
}
