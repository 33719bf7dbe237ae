#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records/records_fixture.h"
#include "records/report_table.h"
#include "run/run_fixture.h"

namespace {

struct RunCrash : ::testing::Test {
  TestStation t;
  Station& st = *t.station;

  // The rail's plan, and the production list JOB1 (or another list) of its three pieces, each
  // with room for every cut of every run, or with `qtyCut` of `qty` cut.
  void writePlanAndList(const std::vector<PlanPiece>& plan, const QString& list = "JOB1",
                        int qty = 30000, int qtyCut = 0) {
    writePlan(st, "FINAL_LIST0", plan);
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {list, false}));
    std::vector<CUTLIST_RECORD> rows;
    for (const auto& [length, bin] : {std::pair{40.0f, "B1"}, {30.0f, "B2"}, {50.0f, "B3"}}) {
      CUTLIST_RECORD r;
      r.NAME = "P1";
      r.FINISH = "WHITE";
      r.QTY = qint16(qty);
      r.QTY_CUT = qint16(qtyCut);
      r.LENGTH = length;
      r.BIN_INFO = bin;
      rows.push_back(r);
    }
    ASSERT_TRUE(appendCutlistRows(db, list, rows));
  }
};

}  // namespace

// Kills a running automatic run at random points. After every kill the next start finds the
// files sound, and the cut list, the records and the counters tell the same number of cuts:
// each cut was booked wholly or not at all.
TEST_F(RunCrash, KilledRunLeavesListRecordsAndCountersInAgreement) {
  Make_Record_Databases(t);
  runSettings(st);
  ASSERT_NO_FATAL_FAILURE(writePlanAndList({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {2, 50, 1, "B3"}}));
  const QString pieceTable = quoteIdentifier(Part_Report_Table_Name("P1", "WHITE"));
  QRandomGenerator random(20261214);
  int interrupted = 0, lastCuts = -1, cutsAtHalf = 0;
  constexpr int kKills = 55;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    // A cut takes a few tens of milliseconds of real time (three files synced).
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(RUN_CRASH_CHILD, {t.dir.path()}, random, 300000));
    if (!QDir(t.dir.path()).entryList({"*-journal", "*-mj*"}).isEmpty()) ++interrupted;

    BookingFiles files;
    ASSERT_NO_FATAL_FAILURE(files.open(t));
    Database &list = files.list, &report = files.report, &counters = files.counters;
    const int cuts = list.scalar("SELECT sum(QTY_CUT) FROM JOB1").toInt();
    const int pieceRows =
        report.tableExists(Part_Report_Table_Name("P1", "WHITE"))
            ? report.scalar("SELECT count(*) FROM " + pieceTable + " WHERE BATCH = 0").toInt()
            : 0;
    EXPECT_EQ(pieceRows, cuts);
    for (const char* row : {"CURRENT", "TOTAL"}) {
      const QString from = QString(" FROM ") + row;
      EXPECT_EQ(counters.scalar("SELECT coalesce(PIECES, 0)" + from).toInt(), cuts) << row;
      EXPECT_EQ(counters.scalar("SELECT coalesce(CUTS, 0)" + from).toInt(), cuts) << row;
      // Patterns end with their last cut, in the same booking.
      EXPECT_EQ(counters.scalar("SELECT coalesce(PATTERNS, 0)" + from).toInt(),
                counters.scalar("SELECT coalesce(NO_STICKS, 0)" + from).toInt())
          << row;
    }
    EXPECT_GE(cuts, lastCuts) << "nothing booked is lost";
    lastCuts = cuts;
    if (kill == kKills / 2) cutsAtHalf = cuts;
  }
  // How many cuts a kill lets through depends on the machine's load; what counts is that
  // the restarted runs go on booking.
  EXPECT_GT(lastCuts, cutsAtHalf) << "the runs went on booking after the kills";
  RecordProperty("interrupted", interrupted);
}

// Kills a running automatic run of a two-rail machine, whose one saw stroke cuts a piece of
// each rail and books both: per rail, every cut is in the cut list, the part's records and the
// rail's counters (CURRENT for rail 1, TOTAL for rail 2) alike, or in none of them.
TEST_F(RunCrash, KilledTwoRailRunLeavesEachRailsListRecordsAndCountersInAgreement) {
  Make_Record_Databases(t);
  runSettings(st);
  ASSERT_NO_FATAL_FAILURE(writePlanAndList({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {2, 50, 1, "B3"}}));
  std::vector<PlanPiece> plan2{{1, 35, 1, "C1"}, {1, 45, 1, "C2"}, {2, 60, 1, "C3"}};
  std::vector<CUTLIST_RECORD> rows;
  for (PlanPiece& piece : plan2) {
    piece.name = "P2";
    CUTLIST_RECORD r;
    r.NAME = "P2";
    r.FINISH = "WHITE";
    r.QTY = 30000;
    r.LENGTH = piece.length;
    r.BIN_INFO = piece.bin;
    rows.push_back(r);
  }
  writePlan(st, "FINAL_LIST1", plan2);
  {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(appendCutlistRows(db, "JOB1", rows));
  }
  QRandomGenerator random(20261219);
  int last[2] = {-1, -1};
  constexpr int kKills = 30;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(RUN_CRASH_CHILD, {t.dir.path(), "dual"}, random, 300000));
    BookingFiles files;
    ASSERT_NO_FATAL_FAILURE(files.open(t));
    for (int rail : {0, 1}) {
      SCOPED_TRACE(rail);
      const QString part = rail == 0 ? "P1" : "P2";
      const int cuts =
          files.list
              .scalar("SELECT coalesce(sum(QTY_CUT), 0) FROM JOB1 WHERE NAME = '" + part + "'")
              .toInt();
      const QString table = Part_Report_Table_Name(part, "WHITE");
      const int records =
          files.report.tableExists(table)
              ? files.report
                    .scalar("SELECT count(*) FROM " + quoteIdentifier(table) + " WHERE BATCH = 0")
                    .toInt()
              : 0;
      EXPECT_EQ(records, cuts);
      const QString counters = rail == 0 ? " FROM CURRENT" : " FROM TOTAL";
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(PIECES, 0)" + counters).toInt(), cuts);
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(PATTERNS, 0)" + counters).toInt(),
                files.counters.scalar("SELECT coalesce(NO_STICKS, 0)" + counters).toInt());
      EXPECT_GE(cuts, last[rail]) << "nothing booked is lost";
      last[rail] = cuts;
    }
  }
  EXPECT_GT(last[0], 0);
  EXPECT_GT(last[1], 0);
}

// Kills a running automatic run of re-cut pieces, which the production list holds already cut:
// every cut is in the re-cut list, the records and the counters alike, or in none of them.
TEST_F(RunCrash, KilledReCutRunLeavesTheReCutListRecordsAndCountersInAgreement) {
  Make_Record_Databases(t);
  runSettings(st);
  const std::vector<PlanPiece> plan{{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {2, 50, 1, "B3"}};
  ASSERT_NO_FATAL_FAILURE(writePlanAndList(plan, "JOB1", 1, 1));
  ASSERT_NO_FATAL_FAILURE(writePlanAndList(plan, "RECUTS"));
  const QString pieceTable = quoteIdentifier(Part_Report_Table_Name("P1", "WHITE"));
  QRandomGenerator random(20261218);
  int lastCuts = -1;
  constexpr int kKills = 20;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(RUN_CRASH_CHILD, {t.dir.path(), "recut"}, random, 300000));
    BookingFiles files;
    ASSERT_NO_FATAL_FAILURE(files.open(t));
    const int cuts = files.list.scalar("SELECT sum(QTY_CUT) FROM RECUTS").toInt();
    EXPECT_EQ(files.list.scalar("SELECT sum(QTY_CUT) FROM JOB1").toInt(), 3);
    const int pieceRows =
        files.report.tableExists(Part_Report_Table_Name("P1", "WHITE"))
            ? files.report.scalar("SELECT count(*) FROM " + pieceTable + " WHERE BATCH = 0").toInt()
            : 0;
    EXPECT_EQ(pieceRows, cuts);
    for (const char* row : {"CURRENT", "TOTAL"})
      EXPECT_EQ(files.counters.scalar(QString("SELECT coalesce(PIECES, 0) FROM ") + row).toInt(),
                cuts)
          << row;
    EXPECT_GE(cuts, lastCuts) << "nothing booked is lost";
    lastCuts = cuts;
  }
  EXPECT_GT(lastCuts, 0);
}

// Kills a running notcher list run at random points: every cut is in the cut list and the
// cut and piece counters alike, or in none of them; and a pattern's stick and pattern
// counters with its last piece (30 and 50 in., both cut on saw 1), or not at all.
TEST_F(RunCrash, KilledNotcherRunLeavesListAndCountersInAgreement) {
  Make_Record_Databases(t);
  runSettings(st);
  ASSERT_NO_FATAL_FAILURE(
      writePlanAndList({{1, 40, 1, "B1", "N\\10\\"}, {1, 30, 1, "B2"}, {2, 50, 1, "B3"}}));
  QRandomGenerator random(20261216);
  int lastCuts = -1, cutsAtHalf = 0;
  constexpr int kKills = 30;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(RUN_CRASH_CHILD, {t.dir.path(), "notcher"}, random, 300000));
    BookingFiles files;
    ASSERT_NO_FATAL_FAILURE(files.open(t));
    const int cuts = files.list.scalar("SELECT sum(QTY_CUT) FROM JOB1").toInt();
    const int patterns =
        files.list.scalar("SELECT sum(QTY_CUT) FROM JOB1 WHERE LENGTH <> 40").toInt();
    for (const char* row : {"CURRENT", "TOTAL"}) {
      const QString from = QString(" FROM ") + row;
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(PIECES, 0)" + from).toInt(), cuts) << row;
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(CUTS, 0)" + from).toInt(), cuts) << row;
      for (const char* counter : {"NO_STICKS", "PATTERNS"})
        EXPECT_EQ(
            files.counters.scalar(QString("SELECT coalesce(%1, 0)").arg(counter) + from).toInt(),
            patterns)
            << row << " " << counter;
    }
    EXPECT_GE(cuts, lastCuts) << "nothing booked is lost";
    lastCuts = cuts;
    if (kill == kKills / 2) cutsAtHalf = cuts;
  }
  // How many cuts a kill lets through depends on the machine's load; what counts is that
  // the restarted runs go on booking.
  EXPECT_GT(lastCuts, cutsAtHalf) << "the runs went on booking after the kills";
}

// Kills a running fabrication-sequence run at random points: every cut is in the cut list,
// the records and the counters alike, and every stock's counters end with its last cut.
TEST_F(RunCrash, KilledFabricationRunLeavesListRecordsAndCountersInAgreement) {
  Make_Record_Databases(t);
  runSettings(st);
  Database options;
  ASSERT_TRUE(options.create(t.path("OPTIONS.MDB")));
  options.close();
  ASSERT_NO_FATAL_FAILURE(writePlanAndList({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {2, 50, 1, "B3"}}));
  const QString pieceTable = quoteIdentifier(Part_Report_Table_Name("P1", "WHITE"));
  QRandomGenerator random(20261217);
  int lastCuts = -1, cutsAtHalf = 0;
  constexpr int kKills = 40;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(RUN_CRASH_CHILD, {t.dir.path(), "fab"}, random, 300000));
    BookingFiles files;
    ASSERT_NO_FATAL_FAILURE(files.open(t));
    const int cuts = files.list.scalar("SELECT sum(QTY_CUT) FROM JOB1").toInt();
    const int pieceRows =
        files.report.tableExists(Part_Report_Table_Name("P1", "WHITE"))
            ? files.report.scalar("SELECT count(*) FROM " + pieceTable + " WHERE BATCH = 0").toInt()
            : 0;
    EXPECT_EQ(pieceRows, cuts);
    for (const char* row : {"CURRENT", "TOTAL"}) {
      const QString from = QString(" FROM ") + row;
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(PIECES, 0)" + from).toInt(), cuts) << row;
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(CUTS, 0)" + from).toInt(), cuts) << row;
      EXPECT_EQ(files.counters.scalar("SELECT coalesce(PATTERNS, 0)" + from).toInt(),
                files.counters.scalar("SELECT coalesce(NO_STICKS, 0)" + from).toInt())
          << row;
    }
    EXPECT_GE(cuts, lastCuts) << "nothing booked is lost";
    lastCuts = cuts;
    if (kill == kKills / 2) cutsAtHalf = cuts;
  }
  // How many cuts a kill lets through depends on the machine's load; what counts is that
  // the restarted runs go on booking.
  EXPECT_GT(lastCuts, cutsAtHalf) << "the runs went on booking after the kills";
}
