/*
 * Checks how Update_REPORT_DATA changes the CURRENT and TOTAL rows of VRORPT.MDB: which row a rail
 * counts into, how the mean yield is weighted, and what stays as it was when a row or the database
 * is absent. The tests set the rows up with SQL, send updates through the station and read the
 * rows back from the file. The last two tests are a pair: one counts in an endless loop inside a
 * child process, and the other starts and kills that child and checks that the counters still
 * agree.
 */
#include "records/counters.h"

#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records_fixture.h"

namespace {

class Counters : public RecordsFixture {
 protected:
  QVariantMap Row(const QString& table) { return Rows("VRORPT.MDB", table).value(0); }
  // The statement has no WHERE, so it sets every row of the table. Both arguments go into the SQL
  // as they are, and a failed ASSERT leaves this helper only, not the test that called it.
  void Set(const QString& table, const QString& assignments) {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRORPT.MDB")));
    ASSERT_TRUE(db.exec("UPDATE " + table + " SET " + assignments));
  }
};

TEST_F(Counters, EachRailCountsIntoItsRowsOnSingleAndDualMachines) {
  // `current` and `total` tell whether a row is touched at all, its date included; a null `column`
  // means that no counter may move.
  struct Case {
    const char* what;
    qint16 dual, rail, index;
    const char* column;
    bool current, total;
  };
  const Case cases[] = {
      {"single, rail 1: both rows", 0, 0, counter::Cuts, "CUTS", true, true},
      {"single, rail 2: TOTAL only", 0, 1, counter::Pieces, "PIECES", false, true},
      {"dual, rail 1: CURRENT only", 1, 0, counter::Patterns, "PATTERNS", true, false},
      {"dual, rail 2: TOTAL only", 1, 1, counter::Flips, "FLIPS", false, true},
      {"single, stock lengths", 0, 0, counter::Sticks, "NO_STICKS", true, true},
      {"unknown index: only the date", 0, 0, 7, nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 'old' date marks a row that was skipped, which a zero counter alone could not tell from
    // a row that was dated without being counted, as with index 7.
    Set("CURRENT", "PIECES = 0, CUTS = 0, PATTERNS = 0, FLIPS = 0, NO_STICKS = 0, DATE = 'old'");
    Set("TOTAL", "PIECES = 0, CUTS = 0, PATTERNS = 0, FLIPS = 0, NO_STICKS = 0, DATE = 'old'");
    st.shell.machineRecord.DUAL = c.dual;
    // Two different amounts show that updates add up: 1.5 + 1 leaves 2.5, where overwriting would
    // leave 1. Both are exact in binary, so the comparison below needs no tolerance.
    ASSERT_TRUE(Update_REPORT_DATA(st, 1.5f, c.index, c.rail));
    ASSERT_TRUE(Update_REPORT_DATA(st, 1, c.index, c.rail));
    for (const auto& [table, changed] : {std::pair{"CURRENT", c.current}, {"TOTAL", c.total}}) {
      const QVariantMap row = Row(table);
      EXPECT_EQ(row["DATE"].toString(), changed ? "2026-12-14 00:00:00" : "old") << table;
      for (const char* column : {"PIECES", "CUTS", "PATTERNS", "FLIPS", "NO_STICKS"}) {
        const bool counted = changed && c.column && QString(column) == c.column;
        EXPECT_EQ(row[column].toDouble(), counted ? 2.5 : 0) << table << " " << column;
      }
    }
  }
}

TEST_F(Counters, MeanYieldOverTheStockLengthsCounted) {
  // As the runs send it: the stock lengths first, then Q times the pattern's yield.
  const auto pattern = [&](double yield, double q, qint16 rail = 0) {
    RailQuantities quantities;
    quantities.firstQty[rail] = q;
    // The sticks go first because the yield is averaged over a NO_STICKS that already includes
    // them. For pattern(0.70, 2) this adds 2 sticks, then sends 1.4 with quantity 2.
    ASSERT_TRUE(Update_REPORT_DATA(st, float(q), counter::Sticks, rail));
    ASSERT_TRUE(Update_REPORT_DATA(st, float(q * yield), counter::MeanYield, rail, quantities));
  };
  pattern(0.85, 1);
  EXPECT_NEAR(Row("CURRENT")["YIELD"].toDouble(), 0.85, 1e-6);
  // The mean moves from 0.85 to (0.85 + 1.4) / 3 = 0.75, and the next pattern takes it to (2.25 +
  // 1) / 4 = 0.8125.
  pattern(0.70, 2);
  pattern(1.00, 1);
  // (0.85 + 2 * 0.70 + 1.00) / 4 stock lengths
  for (const char* table : {"CURRENT", "TOTAL"}) {
    EXPECT_NEAR(Row(table)["YIELD"].toDouble(), 0.8125, 1e-6) << table;
    EXPECT_EQ(Row(table)["NO_STICKS"].toDouble(), 4) << table;
  }

  // A yield sent before any stock length was counted starts the count at 1.
  Set("CURRENT", "NO_STICKS = 0, YIELD = 0");
  // The 4 already includes the stick this yield belongs to, so only three sticks carry the old
  // 0.8.
  Set("TOTAL", "NO_STICKS = 4, YIELD = 0.8");
  RailQuantities one;
  one.firstQty[0] = 1;
  ASSERT_TRUE(Update_REPORT_DATA(st, 0.9f, counter::MeanYield, 0, one));
  EXPECT_EQ(Row("CURRENT")["NO_STICKS"].toDouble(), 1);
  EXPECT_NEAR(Row("CURRENT")["YIELD"].toDouble(), 0.9, 1e-6);
  EXPECT_NEAR(Row("TOTAL")["YIELD"].toDouble(), 0.825, 1e-6);  // (0.9 + 3 * 0.8) / 4

  // Dual machine: rail 2's row reads rail 2's quantity; without one the yield stays.
  st.shell.machineRecord.DUAL = 1;
  Set("TOTAL", "NO_STICKS = 0, YIELD = 0");
  pattern(0.6, 3, 1);
  EXPECT_NEAR(Row("TOTAL")["YIELD"].toDouble(), 0.6, 1e-6);
  // `one` holds a quantity for rail index 0 only. The call still succeeds, but it leaves the yield
  // alone and logs why.
  ASSERT_TRUE(Update_REPORT_DATA(st, 0.5f, counter::MeanYield, 1, one));
  EXPECT_NEAR(Row("TOTAL")["YIELD"].toDouble(), 0.6, 1e-6);
  EXPECT_TRUE(ErrorLog().contains("no quantity for the yield -- TOTAL"));
}

TEST_F(Counters, MissingDatabaseOrRowChangesNothingAndIsLogged) {
  Set("TOTAL", "CUTS = 5");
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRORPT.MDB")));
    ASSERT_TRUE(db.exec("DELETE FROM CURRENT"));
  }
  // CURRENT has no row: TOTAL is not counted alone either.
  EXPECT_FALSE(Update_REPORT_DATA(st, 1, counter::Cuts, 0));
  EXPECT_EQ(Row("TOTAL")["CUTS"].toDouble(), 5);
  EXPECT_TRUE(ErrorLog().contains("Update_REPORT_DATA --3021"));

  QFile::remove(t.path("VRORPT.MDB"));
  EXPECT_FALSE(Update_REPORT_DATA(st, 1, counter::Cuts, 0));
  EXPECT_TRUE(ErrorLog().contains("Update_REPORT_DATA - NOT WRITTEN -- VRORPT.MDB"));
  // The failed update must not leave a new, empty database where the missing one was.
  EXPECT_FALSE(QFile::exists(t.path("VRORPT.MDB")));
}

const char* kCountersFolder = "CUTLINE_COUNTERS_WRITER";

// The child's side of the test below: one pattern's cut, piece, stick and yield after another,
// until it is killed.
TEST(CountersWriter, CountsUntilKilled) {
  // In an ordinary test run there is no station here and the test skips; otherwise the loop below
  // would never end.
  const auto st = Test_Child_Station(kCountersFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of CountersCrash";
  RailQuantities one;
  one.firstQty[0] = 1;
  // All four updates go in one call so that they stand or fall together; with separate calls, a
  // kill in between could leave CUTS ahead of PIECES.
  for (;;)
    Update_REPORT_DATA(*st, {{1, counter::Cuts, 0, {}},
                             {1, counter::Pieces, 0, {}},
                             {1, counter::Sticks, 0, {}},
                             {0.5f, counter::MeanYield, 0, one}});
}

// The updates of one event killed anywhere: every counter of both rows has all of them or
// none, and the yield is the mean over every stick counted.
TEST(CountersCrash, AKilledEventLeavesEveryCounterEven) {
  TestStation t;
  Make_Record_Databases(t);
  QRandomGenerator random(20261217);
  // The databases are made once, before the loop, so each child goes on from what the last one
  // left.
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"CountersWriter.CountsUntilKilled", kCountersFolder, t.dir.path()}, random,
        200000));
    for (const char* table : {"CURRENT", "TOTAL"}) {
      const QStringList row = Query_Texts(
          t.path("VRORPT.MDB"),
          QString("SELECT CUTS, PIECES, NO_STICKS, round(YIELD, 6) FROM %1").arg(table));
      ASSERT_EQ(row.size(), 1);
      const QString cuts = row[0].section(' ', 0, 0);
      // The row's own CUTS value is the yardstick, since the number of events before a kill is
      // unknown. The yield must be 0.5 once anything is counted, and 0 if the child died before
      // its first event was stored.
      EXPECT_EQ(row[0].toStdString(),
                QString("%1 %1 %1 %2").arg(cuts, cuts.toDouble() > 0 ? "0.5" : "0").toStdString())
          << table;
    }
  }
}

}  // namespace
