#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include "common/kill_child.h"

#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"
#include "optimizer/plan_tables.h"

namespace {

// Rail 0's pieces 50 x 4 (bin B), 40 x 3 (bins A, A, C) and 30 x 2 (bin D), and a result
// that cuts the 40s from one line repeated three times.
struct PlanReading : ::testing::Test, PlanStation {
  PlanReading() {
    railPieces(0, {{50, 4, "B"}, {40, 2, "A"}, {40, 1, "C"}, {30, 2, "D"}});
    Determine_Uniques(st, 0);  // 1 = 50, 2 = 40, 3 = 30
    t.write("lenfit.cut",
            "3\r\n3\\144\\2\\\r\n1\\144\\1\\1\\3\\\r\n1\\144\\1\\1\\3\\\r\nEND OF RUN\\\r\n");
  }
  void read(int rail = 0) { READ_OPTIMIZED_FILE(st, rail, true); }
};

TEST_F(PlanReading, RepeatsAreExpandedOrStackedByTheMultiplesCap) {
  struct Case {
    const char* what;
    qint16 multiples, group;
    QStringList rows;
    QStringList bins;  // of the 40s
    int patterns;
  };
  const Case cases[] = {
      {"one at a time: a pattern for each repeat",
       1,
       1,
       {"1:40x1", "2:40x1", "3:40x1", "4:50x1", "4:50x1", "4:30x1", "5:50x1", "5:50x1", "5:30x1"},
       {"A", "A", "C"},
       5},
      {"stacked: one pattern, QTY the repeat count",
       2,
       1,
       {"1:40x3", "2:50x1", "2:50x1", "2:30x1", "3:50x1", "3:50x1", "3:30x1"},
       {"A  \\  A  \\  C  \\"},
       3},
      {"stacked, two pieces a stroke",
       2,
       2,
       {"1:40x6", "2:50x2", "2:50x2", "2:30x2", "3:50x2", "3:50x2", "3:30x2"},
       {"A  \\  A  \\  C  \\"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.params.MAT_MAX_MULTIPLES[0] = c.multiples;
    st.optimizer.GROUP[0] = c.group;
    read();
    EXPECT_EQ(planText(), c.rows);
    QStringList bins;
    for (const CUTLIST_RECORD& r : plan())
      if (r.LENGTH == 40) bins << r.BIN_INFO;
    EXPECT_EQ(bins, c.bins);
    // One pull item per pattern; the rail shows the first pattern and waits to load.
    EXPECT_EQ(pull().size(), c.patterns);
    EXPECT_EQ(pull().value(0), "144 STOCK PULL FROM");
    const RailWork& w = st.run.rail[0];
    EXPECT_EQ(w.Text9, "1");
    EXPECT_EQ(w.Text12, QString::number(c.patterns));
    EXPECT_EQ(w.LST_OPT.items.value(0), "40");
    EXPECT_EQ(w.LST_OPT.selected(), "40");
    EXPECT_EQ(w.lstStartSize.index, 0);
    EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  }
  // Every piece of the rows exactly once.
  st.optimizer.GROUP[0] = 1;
  read();
  const std::map<std::pair<double, QString>, int> want{
      {{50, "B"}, 4}, {{40, "A"}, 2}, {{40, "C"}, 1}, {{30, "D"}, 2}};
  EXPECT_EQ(planPieces(), want);
}

// A bin text that ends in a tab or a no-break space (a spreadsheet's) keeps it in the plan;
// only blanks are trimmed, as the order import trims them. The plan's bin "A" then matched no
// row of the list, whose bin is "A" and the tab, so none of its pieces was ever booked.
TEST_F(PlanReading, BinsLoseOnlyTheirBlanks) {
  const QString tab = "A\t", nbsp = QString::fromUtf8("B\u00A0");
  railPieces(0, {{50, 4, nbsp}, {40, 2, tab}, {40, 1, " C "}, {30, 2, "D"}});
  Determine_Uniques(st, 0);
  const struct {
    qint16 multiples;
    QStringList bins;
  } cases[] = {
      {1, {tab, tab, "C", nbsp, nbsp, "D", nbsp, nbsp, "D"}},
      {2, {tab + "  \\  " + tab + "  \\  C  \\", nbsp, nbsp, "D", nbsp, nbsp, "D"}},
  };
  for (const auto& c : cases) {
    st.shell.params.MAT_MAX_MULTIPLES[0] = c.multiples;
    read();
    QStringList bins;
    for (const CUTLIST_RECORD& r : plan()) bins << r.BIN_INFO;
    EXPECT_EQ(bins, c.bins) << c.multiples;
  }
}

TEST_F(PlanReading, OnePlanOverBothRailsIsSplitInHalves) {
  st.shell.params.MAT_MAX_MULTIPLES[0] = 1;  // five patterns
  st.run.BOTH_RAILS = -1;
  read();
  const RailWork& r0 = st.run.rail[0];
  const RailWork& r1 = st.run.rail[1];
  EXPECT_EQ(r0.Text12, "3");
  EXPECT_EQ(r1.Text9, "4");
  EXPECT_EQ(r1.FIRST_PATTERN, 4);
  EXPECT_EQ(r1.Text12, "5");
  EXPECT_EQ(r1.lstStartSize.count(), 5);  // both rails hold every pattern's pull item
  EXPECT_EQ(r1.LST_OPT.items, QStringList({"50", "50", "30"}));  // pattern 4, from FINAL_LIST0
  EXPECT_EQ(r1.lstStartSize.index, 3);

  // A result of one pattern is not spread.
  t.write("lenfit.cut", "1\r\n1\\144\\1\\1\\\r\nEND OF RUN\\\r\n");
  read();
  EXPECT_EQ(st.run.BOTH_RAILS, 0);
}

TEST_F(PlanReading, PullItemsNameTheRackSlotOrMillStock) {
  makeRack("DROPS", {{1, 1, "P1", "WHITE", 1, 60}, {1, 2, "P1", "WHITE", 1, 96}});
  railPieces(0, {{50, 2}, {40, 1}});
  Determine_Uniques(st, 0);
  t.write("lenfit.cut",
          "4\r\n1\\60\\1\\\r\n1\\144\\1\\2\\\r\n1\\70\\0\\\r\n1\\96\\\r\nEND OF RUN\\\r\n");
  st.optimizer.USE_DROPS = true;
  int rail = 0;
  Get_Available_Drops(st, "P1", "WHITE", rail, 0);
  read();
  EXPECT_EQ(pull(), QStringList({"60 BIN 1 --  Slot 1 DROPS", "144 STOCK PULL FROM",
                                 "70 UNKNOWN DROPS", "96 BIN 1 --  Slot 2 DROPS"}));
  // A line of piece 0 is the whole stock length going to a drop bin.
  const CUTLIST_RECORD drop = plan()[3];
  EXPECT_EQ(drop.LENGTH, 70);
  EXPECT_EQ(drop.PATTERN, 3);
  EXPECT_EQ(drop.BIN_INFO, "DROP");
  EXPECT_EQ(drop.ORDER, "DROP");

  // Without drops every pattern is pulled from mill stock.
  st.optimizer.USE_DROPS = false;
  read();
  EXPECT_EQ(pull(), QStringList({"144 STOCK PULL FROM", "144 STOCK PULL FROM",
                                 "144 STOCK PULL FROM", "144 STOCK PULL FROM"}));
}

// The stock of every pattern is pulled from the slot that holds it, and the load takes it
// out of that slot, its promise with it: mill lengths kept in a stock rack as well as drops, and
// the pull length is the slot's own, in the display unit, also where a repeated pattern is cut as
// several.
TEST(PullItems, TheLoadTakesEachSticksFromItsSlot) {
  struct Case {
    const char* what;
    bool metric, pusher;
    float trim;
    QString rack;
    RackSpec spec;
    std::vector<SlotRow> rows;
    QByteArray cut;
    QStringList pull;
    QStringList after;  // the slots once every pattern's stock was loaded
  };
  const Case cases[] = {
      {"mill lengths of a stock rack",
       false,
       false,
       0.5f,
       "STOCK",
       {"STOCK", 1, 12, 288},
       {{1, 1, "P1", "WHITE", 30, 144}},
       "1\r\n2\\143.5\\1\\1\\\r\nEND OF RUN\\\r\n",
       {"144 BIN 1 --  Slot 1 STOCK", "144 BIN 1 --  Slot 1 STOCK"},
       {"1/1 P1 WHITE 28 144 0"}},
      {"metric drops of a repeated pattern",
       true,
       false,
       10 / 25.4f,
       "DROPS",
       {"ALL", 1, 300, 6000},
       {{1, 1, "P1", "WHITE", 2, 1234.5}},
       "1\r\n2\\48.602\\1\\1\\\r\nEND OF RUN\\\r\n",
       {"1234.5 BIN 1 --  Slot 1 DROPS", "1234.5 BIN 1 --  Slot 1 DROPS"},
       {"1/1    0 0 0"}},
      {"a pusher's drops of a repeated pattern, not its position offset longer",
       false,
       true,
       0.5f,
       "DROPS",
       {"ALL", 1, 12, 288},
       {{1, 1, "P1", "WHITE", 2, 60}},
       "1\r\n2\\49.375\\1\\\r\nEND OF RUN\\\r\n",
       {"60 BIN 1 --  Slot 1 DROPS", "60 BIN 1 --  Slot 1 DROPS"},
       {"1/1    0 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanStation f;
    Station& st = f.st;
    Parameters& p = st.shell.params;
    if (c.metric) {
      p.METRIC = 1;
      p.UNIT_FACTOR = 25.4f;
      p.MAT_STOCK_SIZE[0] = 5800 / 25.4f;
    }
    if (c.pusher) f.setMachine(1, 0);
    p.MAT_TRIM[0] = c.trim;
    p.MAT_MAX_MULTIPLES[0] = 1;
    f.makeRack(c.rack, c.rows, c.spec);
    f.railPieces(0, {{c.metric ? 600.0 : 40.0, 4}});
    Determine_Uniques(st, 0);
    st.optimizer.USE_DROPS = true;
    int rail = 0;
    Get_Available_Drops(st, "P1", "WHITE", rail, 0);
    f.t.write("lenfit.cut", c.cut);
    READ_OPTIMIZED_FILE(st, 0, true);
    EXPECT_EQ(f.pull(), c.pull);
    RailWork& w = st.run.rail[0];
    for (int i = 0; i < c.pull.size(); ++i) {
      Remove_Drop(st, 0, float(Round_Tenth(Val(w.lstStartSize.selected()))));
      Show_Next_Pattern(st, 0);
    }
    EXPECT_EQ(f.contents(c.rack), c.after);
  }
}

// A metric station's plan is in millimetres: a pusher's pattern length is its stock and its
// position offset in millimetres (the offset's inches were added to the millimetres, and the
// drop-first rework measured the pattern some 250 mm short).
TEST(PlanRows, AMetricPushersPatternLengthIsInMillimetres) {
  PlanStation f;
  Station& st = f.st;
  st.shell.params.METRIC = -1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  f.setMachine(1, 0);  // MINDIM 10, kerf 0.125: an offset of 10.125 in.
  f.railPieces(0, {{1016, 2}});
  Determine_Uniques(st, 0);
  f.t.write("lenfit.cut", "1\r\n1\\100\\1\\1\\\r\nEND OF RUN\\\r\n");
  READ_OPTIMIZED_FILE(st, 0, true);
  const std::vector<CUTLIST_RECORD> plan = f.plan(0);
  ASSERT_EQ(plan.size(), 2u);
  for (const CUTLIST_RECORD& r : plan) EXPECT_NEAR(r.PATTERN_LENGTH, 110.125 * 25.4, 0.01);
}

// A damaged result: piece numbers that name no piece are passed over (one below 1 read no
// memory outside the pieces); one whose quantities overflow the plan table, or a result that
// is gone, leaves the rail without a plan instead of wrapping round into negative
// quantities or running the plan read before.
TEST_F(PlanReading, DamagedResults) {
  t.write("lenfit.cut", "1\r\n1\\144\\1\\-1\\9\\3\\\r\nEND OF RUN\\\r\n");
  read();
  EXPECT_EQ(planText(), QStringList({"1:50x1", "1:30x1"}));
  // The same with drops, where the drop-first rework reads the line too.
  makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}, {1, 2, "P1", "WHITE", 30, 192}},
           {"STOCK", 1, 12, 288});
  st.optimizer.USE_DROPS = true;
  int rail = 0;
  Get_Available_Drops(st, "P1", "WHITE", rail, 0);
  t.write("lenfit.cut", "1\r\n1\\143.875\\1\\-1\\9\\3\\\r\nEND OF RUN\\\r\n");
  read();
  EXPECT_EQ(planText(), QStringList({"1:50x1", "1:30x1"}));
  st.optimizer.USE_DROPS = false;

  struct Case {
    const char* what;
    QByteArray cut;  // empty: no lenfit.cut
    qint16 multiples, group;
    const char* message;
  };
  const Case cases[] = {
      {"a quantity past the column", "1\r\n40000\\144\\1\\\r\nEND OF RUN\\\r\n", 2, 1,
       "Optimization Error --6"},
      {"with two pieces a stroke", "1\r\n20000\\144\\1\\\r\nEND OF RUN\\\r\n", 2, 2,
       "Optimization Error --6"},
      {"expanded past the pattern numbers", "1\r\n2000000000\\144\\1\\\r\nEND OF RUN\\\r\n", 1, 1,
       "Optimization Error --6"},
      {"a repeat past the whole numbers", "1\r\n5000000000\\144\\1\\\r\nEND OF RUN\\\r\n", 2, 1,
       "Optimization Error --6"},
      {"no result", "", 2, 1, "Optimization Error --53"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.params.MAT_MAX_MULTIPLES[0] = c.multiples;
    st.optimizer.GROUP[0] = c.group;
    t.write("lenfit.cut", "1\r\n1\\144\\1\\1\\2\\\r\nEND OF RUN\\\r\n");
    read();
    ASSERT_EQ(planText().size(), 3);
    if (c.cut.isEmpty())
      QFile::remove(t.path("lenfit.cut"));
    else
      t.write("lenfit.cut", c.cut);
    t.dialogs->expect(c.message, msgbox::Ok);
    read();
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_TRUE(plan().empty());
    const RailWork& w = st.run.rail[0];
    EXPECT_TRUE(w.lstStartSize.isEmpty());
    EXPECT_EQ(w.Text9, "");
    EXPECT_FALSE(Show_Next_Pattern(st, 0));
  }
}

// A plan that cannot be written (the list database full or held) leaves the rail without a
// plan. The plan before it stayed in the table, with the new plan's pull lists beside it, and
// its patterns were shown and cut as the new part's.
TEST_F(PlanReading, APlanThatCannotBeWrittenLeavesTheRailWithoutOne) {
  read();
  ASSERT_EQ(planText().size(), 7);
  {
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
    ASSERT_TRUE(
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON FINAL_LIST0 "
                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
  }
  t.write("lenfit.cut", "1\r\n2\\144\\1\\1\\\r\nEND OF RUN\\\r\n");
  t.dialogs->expect("Optimization Error --", msgbox::Ok);
  read();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(plan().empty());
  const RailWork& w = st.run.rail[0];
  EXPECT_TRUE(w.lstStartSize.isEmpty());
  EXPECT_TRUE(w.LST_OPT.isEmpty());
  EXPECT_EQ(w.Text9, "");
  EXPECT_FALSE(Show_Next_Pattern(st, 0));
  EXPECT_TRUE(w.LST_OPT.isEmpty());
}

TEST_F(PlanReading, ATableOfShortBinTextsIsMadeAnew) {
  Database db;
  ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
  ASSERT_TRUE(db.createTable("FINAL_LIST0", {{"NAME", ColumnType::Text, 50, "PART"},
                                             {"BIN_INFO", ColumnType::Text, 50, "NONE"}}));
  db.close();
  read();
  ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
  for (const ColumnDef& c : db.columns("FINAL_LIST0"))
    if (c.name == "BIN_INFO") EXPECT_EQ(c.size, 255);
  EXPECT_EQ(planText().size(), 7);
}

// The work table and a plan of an older layout (no ORDER, BATCH or sort column) get the
// columns they lack when opened, so rows pass through them with their order and batch.
TEST_F(PlanReading, WorkAndPlanTablesOfAnOlderLayoutKeepEveryValue) {
  const struct {
    const char* table;
    bool (*open)(Station&, Database&, const QString&);
  } cases[] = {
      {"CUTLIST", [](Station& s, Database& db, const QString&) { return Open_Work_Table(s, db); }},
      {"FINAL_LIST0", Open_Plan_Table}};
  CUTLIST_RECORD row;
  row.NAME = "JAMB";
  row.ORDER = "ORD-7";
  row.BATCH = "B12";
  row.Sort_Order = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
    db.dropTable(c.table);
    ASSERT_TRUE(db.exec(QString("CREATE TABLE %1 (NAME VARCHAR(50), FINISH VARCHAR(25), QTY "
                                "SMALLINT, LENGTH FLOAT, BIN_INFO VARCHAR(255), MACHINE SMALLINT, "
                                "REMARKS VARCHAR(255), PATTERN SMALLINT, PATTERN_LENGTH FLOAT, "
                                "QTY_CUT SMALLINT)")
                            .arg(c.table)));
    ASSERT_TRUE(c.open(st, db, c.table));
    ASSERT_TRUE(appendCutlistRows(db, c.table, {row}));
    const auto back = readCutlistRows(db, c.table, "rowid");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], row);
  }
}

// A plan's rows of pattern 1: a piece, a row of length 0 and a piece of another part, with a
// row of pattern 2 among them; the remarks carry a list's stock length in field 3. Only
// OPTIMIZE -1 is an optimized plan.
TEST(PatternRows, OnlyMinusOneReadsTheOptimizersPlan) {
  PlanStation s;
  Station& st = s.st;
  auto row = [](const char* name, float length, const char* remarks) {
    CUTLIST_RECORD r;
    r.NAME = name;
    r.LENGTH = length;
    r.REMARKS = remarks;
    r.PATTERN_LENGTH = 144;
    return r;
  };
  CUTLIST_RECORD other = row("P9", 30, "x");
  other.PATTERN = 2;
  s.makeList(Plan_Table_Name(0), {row("P1", 50, "a^b^120^"), other, row("P1", 0, "a^b^120^"),
                                  row("P2", 40, "a^b^120^")});
  struct Case {
    qint16 optimize;
    bool listPatterns;
    QStringList lengths, names;
  };
  const Case cases[] = {
      {-1, false, {"50", "0", "40"}, {}},
      {0, true, {"50", "40"}, {"P1", "P2"}},
      {1, true, {"50", "40"}, {"P1", "P2"}},
  };
  for (const Case& c : cases) {
    for (qint16 windowLists : {0, 1}) {
      SCOPED_TRACE(
          QString("OPTIMIZE %1, WND_LIST_MODE %2").arg(c.optimize).arg(windowLists).toStdString());
      st.shell.params.OPTIMIZE = c.optimize;
      st.shell.machineRecord.WND_LIST_MODE = windowLists;
      st.shell.params.MAT_STOCK_SIZE[0] = 144;
      RailWork& w = st.run.rail[0];
      w.clearPieceLists();
      EXPECT_EQ(List_Pattern_Plan(st), c.listPatterns);
      const PatternRowSums sums = Read_Pattern_Rows(st, 0, 1);
      EXPECT_TRUE(sums.any);
      EXPECT_EQ(w.LST_OPT.items, c.lengths);
      EXPECT_EQ(w.lst_NAME.items, c.names);
      // A window list's stock length comes from its remarks, and only on a list-pattern plan.
      const double stock = c.listPatterns && windowLists ? 120 : 144;
      EXPECT_EQ(sums.Sstar, stock);
      EXPECT_EQ(st.shell.params.MAT_STOCK_SIZE[0], stock);
    }
  }
}

// --- a plan written while the program is killed ------------------------------------------

const char* kPlanWriterFolder = "CUTLINE_PLAN_WRITER";

// Two results for rail 0's pieces 50 x 4, 40 x 3 and 30 x 2, and the plans they make.
const QByteArray kResults[] = {
    "3\r\n3\\144\\2\\\r\n1\\144\\1\\1\\3\\\r\n1\\144\\1\\1\\3\\\r\nEND OF RUN\\\r\n",
    "2\r\n2\\144\\1\\1\\3\\\r\n1\\144\\2\\2\\2\\\r\nEND OF RUN\\\r\n"};
const QStringList kPlans[] = {
    {"1:40x3", "2:50x1", "2:50x1", "2:30x1", "3:50x1", "3:50x1", "3:30x1"},
    {"1:50x2", "1:50x2", "1:30x2", "2:40x1", "2:40x1", "2:40x1"}};

// The child's side of the crash test below: reads one result and then the other into rail 0's
// plan until it is killed. Only runs as that child.
TEST(PlanWriter, ReadsPlansUntilKilled) {
  const auto child = Test_Child_Station(kPlanWriterFolder);
  if (!child) GTEST_SKIP() << "runs only as the child of PlanReading.AKilledReaderLeavesAWholePlan";
  Station& st = *child;
  Parameters& p = st.shell.params;
  p.OPTIMIZE = -1;
  p.MAT_STOCK_SIZE[0] = 144;
  p.MAT_SAW_KERF[0] = 0.125f;
  p.MAT_MAX_MULTIPLES[0] = 2;
  p.CUR_PART_NAME[0] = "P1";
  st.optimizer.GROUP[0] = 1;
  st.cutlists.CUR_FINISH = "WHITE";
  RailWork& w = st.run.rail[0];
  for (const auto& [length, qty] : {std::pair{"50", "4"}, {"40", "3"}, {"30", "2"}}) {
    w.lst_NAME.add("P1");
    w.lst_FINISH.add("WHITE");
    w.LST_OPT.add(length);
    w.lst_Qty.add(qty);
    w.lst_Tag_ID.add("B1");
    w.lst_ORDER.add("O1");
    w.lst_Machine.add("1");
    w.lst_REMARKS.add("R");
    w.lstPATTERN.add("1");
  }
  Determine_Uniques(st, 0);
  for (int round = 0;; ++round) {
    QFile f(st.files.path("lenfit.cut"));
    if (f.open(QIODevice::WriteOnly)) f.write(kResults[round % 2]);
    f.close();
    READ_OPTIMIZED_FILE(st, 0, true);
  }
}

TEST_F(PlanReading, AKilledReaderLeavesAWholePlan) {
  QRandomGenerator random(11);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"PlanWriter.ReadsPlansUntilKilled", kPlanWriterFolder, t.dir.path()}, random,
        400000));
    const QStringList rows = planText();
    EXPECT_TRUE(rows.isEmpty() || rows == kPlans[0] || rows == kPlans[1])
        << rows.join(' ').toStdString();
  }
}

}  // namespace
