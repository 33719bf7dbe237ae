#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "platform/db/database.h"

namespace {

CUTLIST_RECORD row(const QString& name, const QString& order, float length, int cut,
                   float reason = 0) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.ORDER = order;
  r.LENGTH = length;
  r.QTY = 5;
  r.QTY_CUT = qint16(cut);
  r.BIN_INFO = QStringLiteral("B") + order;
  r.PATTERN_LENGTH = reason;
  return r;
}

// Two lists the re-cuts came from (one with a name that needs quoting), a list of another
// layout, a rail's plan, the optimizer's work table, and RECUTS with two re-cut rows and one
// that matches nothing.
struct RecutLists : ::testing::Test {
  TestStation t;
  Station& st = *t;
  const QString listA = QStringLiteral("JOB A");
  const QString listB = QStringLiteral("JOB \"B\"; DROP TABLE RECUTS");
  const QString listR = QStringLiteral("R");  // a name the statement must not mistake

  void SetUp() override {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    const std::pair<QString, std::vector<CUTLIST_RECORD>> lists[] = {
        {listA, {row("P1", "100", 40, 5), row("PART", "100", 40, 5), row("P2", "100", 30, 5)}},
        {listB, {row("P1", "200", 50, 4)}},
        {listR, {row("P2", "100", 30, 5)}},
        // A rail's plan (its PATTERN_LENGTH is the stock length the run cuts from) and the
        // optimizer's work table.
        {QStringLiteral("FINAL_LIST1"), {row("P1", "100", 40, 2, 144)}},
        {QStringLiteral("CUTLIST"), {row("P1", "100", 40, 0)}},
        {QStringLiteral("RECUTS"),
         {row("P1", "100", 40, 3, 12), row("P1", "200", 50, 1, 999), row("P9", "900", 9, 2, 7)}}};
    for (const auto& [name, rows] : lists) {
      ASSERT_TRUE(makeCutlistTable(st, db, {name, false}));
      ASSERT_TRUE(appendCutlistRows(db, name, rows));
    }
    // LENGTH held as text: the join's columns do not match, so the list is passed over.
    ASSERT_TRUE(db.createTable("OTHER", {{"NAME"},
                                         {"ORDER"},
                                         {"BIN_INFO"},
                                         {"LENGTH"},
                                         {"FINISH"},
                                         {"MACHINE", ColumnType::Integer},
                                         {"QTY_CUT", ColumnType::Integer},
                                         {"PATTERN_LENGTH", ColumnType::Single}}));
    ASSERT_TRUE(db.exec("INSERT INTO OTHER VALUES ('P1', '100', 'B100', '40', 'WHITE', 1, 5, 0)"));
  }

  std::vector<CUTLIST_RECORD> rows(const QString& list) { return readCutlistRows(st, list); }
};

TEST_F(RecutLists, CountsAndReasonsReplaceThoseOfTheMatchingRowsOfEveryOtherList) {
  const auto recutsBefore = rows("RECUTS");
  st.cutlists.CURRENT_LIST = "RECUTS";
  INTEGRATE_RECUTS(st);

  const auto a = rows(listA);
  ASSERT_EQ(a.size(), 3u) << "nothing is added to a list";
  EXPECT_EQ(a[0].QTY_CUT, 3) << "replaced, not added";
  EXPECT_EQ(a[0].PATTERN_LENGTH, 12);
  EXPECT_EQ(a[1].QTY_CUT, 5) << "a row named PART keeps its values";
  EXPECT_EQ(a[1].PATTERN_LENGTH, 0);
  EXPECT_EQ(a[2].QTY_CUT, 5) << "no re-cut row matches";
  const auto b = rows(listB);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].QTY_CUT, 1);
  EXPECT_EQ(b[0].PATTERN_LENGTH, 999);
  const auto r = rows(listR);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].QTY_CUT, 5) << "no re-cut row matches";
  EXPECT_EQ(r[0].PATTERN_LENGTH, 0);
  EXPECT_EQ(rows("RECUTS"), recutsBefore);
  for (const QString table : {"FINAL_LIST1", "CUTLIST"}) {
    SCOPED_TRACE(table.toStdString());
    const auto kept = rows(table);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].QTY_CUT, table == "CUTLIST" ? 0 : 2) << "no list of the operator's";
    EXPECT_EQ(kept[0].PATTERN_LENGTH, table == "CUTLIST" ? 0 : 144);
  }

  Database db;
  ASSERT_TRUE(openCutlistDatabase(st, db));
  EXPECT_EQ(db.scalar("SELECT QTY_CUT FROM OTHER").toInt(), 5);
}

// The same piece of one order in two batches, re-cut and cut in full: each list row takes the
// count of the re-cut row of its own batch. Both took the count of one of them, so one row was
// booked with more pieces than it holds and the other reopened for a piece already cut.
TEST(RecutBatches, EachRowTakesTheCountOfItsOwnBatch) {
  struct Case {
    const char* what;
    QStringList recutBatches;  // in RECUTS' row order
  } cases[] = {
      {"RECUTS in the list's order", {"1", "2"}},
      {"RECUTS in the other order", {"2", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    const auto piece = [](const QString& batch, int cut) {
      CUTLIST_RECORD r = row("P1", "100", 40, cut);
      r.QTY = batch == "1" ? 2 : 3;
      r.BATCH = batch;
      return r;
    };
    std::vector<CUTLIST_RECORD> recuts;
    for (const QString& batch : c.recutBatches)
      recuts.push_back(piece(batch, batch == "1" ? 2 : 3));
    for (const auto& [name, rows] :
         {std::pair{QStringLiteral("JOB A"), std::vector{piece("1", 0), piece("2", 1)}},
          std::pair{QStringLiteral("RECUTS"), recuts}}) {
      ASSERT_TRUE(makeCutlistTable(*t, db, {name, false}));
      ASSERT_TRUE(appendCutlistRows(db, name, rows));
    }
    t->cutlists.CURRENT_LIST = "RECUTS";
    INTEGRATE_RECUTS(*t);
    const auto list = readCutlistRows(*t, "JOB A");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].QTY_CUT, 2);
    EXPECT_EQ(list[1].QTY_CUT, 3);
  }
}

// Only the list named exactly RECUTS is the re-cut list, here as for the run's end of a list.
TEST_F(RecutLists, AnotherCurrentListChangesNothing) {
  for (const QString& current :
       {listA, QString("recuts"), QString(" RECUTS"), QString("RECUTS ")}) {
    SCOPED_TRACE(current.toStdString());
    EXPECT_FALSE(Is_Recut_List(current));
    st.cutlists.CURRENT_LIST = current;
    INTEGRATE_RECUTS(st);
    EXPECT_EQ(rows(listA)[0].QTY_CUT, 5);
    EXPECT_EQ(rows(listB)[0].QTY_CUT, 4);
  }
  EXPECT_TRUE(Is_Recut_List("RECUTS"));
}

// A fold-back killed at random points leaves every list whole: each list holds the counts of
// one round in all its rows, never some rows of one round and some of another.
TEST(RecutCrash, AKilledFoldBackLeavesEveryListWholeOrUnchanged) {
  TestStation t;
  {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    std::vector<CUTLIST_RECORD> rows;
    for (int i = 0; i < 300; ++i) rows.push_back(row("P1", QString::number(i), 40, 0));
    for (const QString list : {"JOB A", "JOB B", "RECUTS"}) {
      ASSERT_TRUE(makeCutlistTable(*t, db, {list, false}));
      ASSERT_TRUE(appendCutlistRows(db, list, rows));
    }
  }
  QRandomGenerator random(20261214);
  for (int kill = 0; kill < 20; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(CUTLISTS_RECUT_WRITER, {t.dir.path()}, random, 200000));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    ASSERT_TRUE(db.quickCheck()) << db.lastError().description.toStdString();
    for (const QString list : {"JOB A", "JOB B", "RECUTS"}) {
      EXPECT_EQ(db.scalar("SELECT count(DISTINCT QTY_CUT) FROM " + quoteIdentifier(list)).toInt(),
                1)
          << list.toStdString();
      EXPECT_EQ(db.scalar("SELECT count(*) FROM " + quoteIdentifier(list)).toInt(), 300);
    }
  }
}

}  // namespace
