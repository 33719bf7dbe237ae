#include <gtest/gtest.h>

#include "optimizer/drop_first.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"

namespace {

// The stock racks hold P1 in the lengths `lengths`; no kerf and no trim, so a line's rack
// length is its stock length.
struct DropFirstStation : PlanStation {
  DropFirstStation() {
    st.shell.params.MAT_SAW_KERF = {0, 0, 0, 0};
    st.optimizer.UNIQUE_LENGTH = {0, 57.6f, 140, 186, 199};
  }
  void stockRack(const std::vector<double>& lengths) {
    std::vector<SlotRow> rows;
    int slot = 0;
    for (double l : lengths) rows.push_back({1, ++slot, "P1", "WHITE", 30, l});
    makeRack("STOCK", rows, {"STOCK", 1, 12, 288});
  }
};
struct DropFirst : ::testing::Test, DropFirstStation {};

// A plan row of a P1 piece in pattern `pattern` on stock of `patternLength`.
CUTLIST_RECORD p1Row(float length, float patternLength, int pattern = 1) {
  CUTLIST_RECORD r;
  r.NAME = "P1";
  r.PATTERN = qint16(pattern);
  r.LENGTH = length;
  r.PATTERN_LENGTH = patternLength;
  return r;
}

// `patterns` patterns alike, each of P1 pieces of `lengths`, on stock of `patternLength`.
std::vector<CUTLIST_RECORD> samePatterns(int patterns, std::initializer_list<float> lengths,
                                         float patternLength) {
  std::vector<CUTLIST_RECORD> plan;
  for (int pattern = 1; pattern <= patterns; ++pattern)
    for (float length : lengths) plan.push_back(p1Row(length, patternLength, pattern));
  return plan;
}

// A plan of two P1 pieces, 20 and 30, on one line of pattern length 70.
std::vector<CUTLIST_RECORD> twoPiecePlan() {
  return samePatterns(1, {20.0f, 30.0f}, 70);
}

TEST_F(DropFirst, LinesMoveOntoTheRacksStockLengths) {
  struct Case {
    const char* what;
    std::vector<double> rack;
    QByteArray line;
    qint16 first, second;
    QByteArray after;
  };
  const Case cases[] = {
      {"a poor yield moves to the longest length",
       {144, 192},
       "1\\144\\1\\1\\",
       -1,
       0,
       "1\\192\\1\\1\\"},
      {"already on the longest length", {144, 192}, "1\\192\\1\\1\\", 0, 0, "1\\192\\1\\1\\"},
      {"one length listed", {144}, "1\\144\\1\\1\\", 0, 0, "1\\144\\1\\1\\"},
      {"a near-complete yield on another length", {144, 150}, "1\\150\\2\\", 0, -1, "1\\144\\2\\"},
      {"exactly 93 % does not qualify", {200, 250}, "1\\250\\3\\", 0, 0, "1\\250\\3\\"},
      {"nor does exactly 99.5 %", {200, 250}, "1\\250\\4\\", 0, 0, "1\\250\\4\\"},
      {"a length the racks do not list takes no part",
       {144, 192},
       "1\\100\\1\\",
       0,
       0,
       "1\\100\\1\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFirstStation f;
    f.stockRack(c.rack);
    const QByteArray file = "1\r\n" + c.line + "\r\nEND OF RUN\\\r\n";
    f.t.write("lenfit.cut", file);
    EXPECT_EQ(DROP_FIRST_OPTIMIZE(f.st, 0, 1), c.first);
    EXPECT_EQ(DROP_FIRST_OPTIMIZE2(f.st, 0, 1), c.second);
    EXPECT_EQ(f.t.read("lenfit.cut"), "1\r\n" + c.after + "\r\nEND OF RUN\\\r\n");
  }
}

// A metric station's racks and list hold millimetres while lenfit.cut holds inches: a line
// moves to the rack's longest length in inches (the millimetres went into lenfit.cut, and a
// line's used inches measured against a length in millimetres made every yield poor), its
// pieces' millimetres taken as inches (they made every yield complete: no line ever moved).
TEST_F(DropFirst, OnAMetricStationALineMovesInInches) {
  struct Case {
    const char* what;
    std::vector<double> rackMm;
    QByteArray line;
    qint16 first, second;
    QByteArray after;
  };
  const Case cases[] = {
      {"80 % on 144 in. moves to 192 in.",
       {3657.6, 4876.8},
       "1\\144\\1\\1\\",
       -1,
       0,
       "1\\192\\1\\1\\"},
      {"a good yield stays", {3657.6, 4876.8}, "1\\144\\2\\", 0, 0, "1\\144\\2\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFirstStation f;
    f.st.shell.params.METRIC = -1;
    f.st.shell.params.UNIT_FACTOR = 25.4f;
    for (float& length : f.st.optimizer.UNIQUE_LENGTH) length *= 25.4f;
    f.stockRack(c.rackMm);
    f.t.write("lenfit.cut", "1\r\n" + c.line + "\r\nEND OF RUN\\\r\n");
    EXPECT_EQ(DROP_FIRST_OPTIMIZE(f.st, 0, 1), c.first);
    EXPECT_EQ(DROP_FIRST_OPTIMIZE2(f.st, 0, 1), c.second);
    EXPECT_EQ(f.t.read("lenfit.cut"), "1\r\n" + c.after + "\r\nEND OF RUN\\\r\n");
  }
}

TEST_F(DropFirst, AnExpandedLineStaysOneLine) {
  // The first line is cut three times one at a time (three plan patterns); the second
  // line, the fourth plan pattern, is the poor one and the one that moves.
  stockRack({144, 192});
  railPieces(0, {{70, 6}, {57.6, 2}});
  Determine_Uniques(st, 0);  // 1 = 70, 2 = 57.6
  st.shell.params.MAT_MAX_MULTIPLES[0] = 1;
  st.optimizer.USE_DROPS = true;
  st.shell.options.DROPS_FIRST = 0;  // most repeats first
  t.write("lenfit.cut", "2\r\n3\\144\\1\\1\\\r\n1\\144\\2\\2\\\r\nEND OF RUN\\\r\n");
  READ_OPTIMIZED_FILE(st, 0, false);
  EXPECT_EQ(t.read("lenfit.cut"), "2\r\n3\\144\\1\\1\\\r\n1\\192\\2\\2\\\r\nEND OF RUN\\\r\n");
  QStringList lengths;
  for (const CUTLIST_RECORD& r : plan())
    lengths << QString("%1@%2").arg(r.PATTERN).arg(r.PATTERN_LENGTH);
  lengths.sort();
  EXPECT_EQ(lengths,
            QStringList({"1@144", "1@144", "2@144", "2@144", "3@144", "3@144", "4@192", "4@192"}));
  EXPECT_EQ(pull().value(3), "192 BIN 1 --  Slot 2 STOCK");
}

TEST_F(DropFirst, APieceLeavesAPatternForAFavouriteDropSize) {
  struct Case {
    const char* what;
    QVariantMap material;  // no row when empty
    std::vector<float> pieces;
    float patternLength;
    QStringList after;  // "pattern:length"
  };
  const QVariantMap favourites{
      {"MAX_OPT_LENGTH", 50}, {"MIN_OPT_LENGTH", 10}, {"COMMON_SIZE_LIST", "36,48"}};
  const Case cases[] = {
      {"drop 20: the piece of 30 leaves it 48 plus 2", favourites, {20, 30}, 70, {"1:20", "2:30"}},
      {"no material row: target 50, waste 10", {}, {20, 40}, 75, {"1:20", "2:40"}},
      {"a material without a target changes nothing",
       {{"MAX_OPT_LENGTH", QVariant()}},
       {20, 40},
       75,
       {"1:20", "1:40"}},
      {"one piece alone stays", favourites, {50}, 70, {"1:50"}},
      {"a drop of exactly the target stays", favourites, {10, 10}, 70, {"1:10", "1:10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFirstStation f;
    f.makeRack("STOCK", {{1, 1, "OTHER", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
    if (!c.material.isEmpty()) addPart(f.t, "P1", c.material);
    std::vector<CUTLIST_RECORD> plan;
    for (float length : c.pieces) plan.push_back(p1Row(length, c.patternLength));
    const qint16 count = SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, 1, 0, "WHITE");
    QStringList after;
    for (const CUTLIST_RECORD& r : plan) after << QString("%1:%2").arg(r.PATTERN).arg(r.LENGTH);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(count, c.after.last().startsWith("2") ? 2 : 1);
    if (count == 2) {
      EXPECT_EQ(plan.back().PATTERN_LENGTH, 144);  // cut from added mill stock
      EXPECT_EQ(f.pull(), QStringList({"144 STOCK BIN x"}));
    }
  }
}

// Stock added from a stock rack is pulled from that rack, and the load takes the stick out of
// it (the pull item's rack was a text of its own, and the rack kept the stick after it was cut).
TEST(SelectStockForPattern, AddedStockOfAStockRackLeavesTheRackWhenLoaded) {
  DropFirstStation f;
  f.makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  addPart(f.t, "P1",
          {{"MAX_OPT_LENGTH", 50}, {"MIN_OPT_LENGTH", 10}, {"COMMON_SIZE_LIST", "36,48"}});
  std::vector<CUTLIST_RECORD> plan = twoPiecePlan();
  ASSERT_EQ(SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, 1, 0, "WHITE"), 2);
  EXPECT_EQ(f.pull(), QStringList({"144 STOCK STOCK"}));

  RailWork& w = f.st.run.rail[0];
  w.lst_Qty.fill({"1"});
  w.lst_FINISH.fill({"WHITE"});
  for (RailList* l :
       {&w.lst_Qty, &w.lst_FINISH, &w.lstStartSize, &w.lstStartLocation, &w.lst_BinName})
    l->select(0);
  Remove_Drop(f.st, 0, 144);
  EXPECT_EQ(f.contents("STOCK"), QStringList({"1/1 P1 WHITE 29 144 0"}));
}

// The stock rack's stick may be shorter than the patterns: a piece goes onto it only where it
// fits (a piece of 60 went onto a stick of 50, and a second piece into an added pattern made
// it 55 on a stick of 50).
TEST(SelectStockForPattern, APieceGoesOntoAnAddedStickOnlyWhereItFits) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> rows;  // pattern, piece
    QStringList after;                        // "pattern:piece@pattern length"
  };
  const Case cases[] = {
      {"a piece longer than the stick stays", {{1, 60}, {1, 70}}, {"1:60@144", "1:70@144"}},
      {"a piece that would overfill an added pattern starts another",
       {{1, 100}, {1, 30}, {2, 100}, {2, 25}},
       {"1:100@144", "3:30@50", "2:100@144", "4:25@50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFirstStation f;
    f.makeRack("STOCK", {{1, 1, "P1", "WHITE", 5, 50}}, {"STOCK", 1, 12, 288});
    addPart(f.t, "P1",
            {{"MAX_OPT_LENGTH", 50}, {"MIN_OPT_LENGTH", 10}, {"COMMON_SIZE_LIST", "36,48"}});
    std::vector<CUTLIST_RECORD> plan;
    for (const auto& [pattern, length] : c.rows) plan.push_back(p1Row(length, 144, pattern));
    const qint16 count = SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, c.rows.back().first, 0, "WHITE");
    QStringList after;
    for (const CUTLIST_RECORD& r : plan)
      after << QString("%1:%2@%3").arg(r.PATTERN).arg(r.LENGTH).arg(r.PATTERN_LENGTH);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(f.pull().size(), count - c.rows.back().first);
  }
}

// The added stock is a stick of the stock rack only where a slot holds one (a slot of length 0
// started a pattern on no stock). A metric station's plan, like its list and racks, is in
// millimetres: the stick goes in at its millimetres (taken as 144 in its inches, no piece of
// the plan's millimetres ever fitted it, and a piece moved got a pattern of 144 mm).
TEST(SelectStockForPattern, AddedStockIsAStickTheRackHoldsInThePlansUnit) {
  struct Case {
    const char* what;
    std::vector<SlotRow> stock;
    bool metric;
    float patternLength;
    QString pull;
  };
  const Case cases[] = {
      {"a slot of length 0 is no stick",
       {{1, 1, "P1", "WHITE", 5, 0}},
       false,
       144,
       "144 STOCK BIN x"},
      {"nor one without sticks", {{1, 1, "P1", "WHITE", 0, 192}}, false, 144, "144 STOCK BIN x"},
      {"the next slot holding sticks is",
       {{1, 1, "P1", "WHITE", 0, 0}, {1, 2, "P1", "WHITE", 4, 192}},
       false,
       192,
       "192 STOCK STOCK"},
      {"metric: a stick of the rack",
       {{1, 1, "P1", "WHITE", 30, 3048}},
       true,
       3048,
       "3048 STOCK STOCK"},
      {"metric: mill stock", {}, true, 3657.6f, "3657.6 STOCK BIN x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFirstStation f;
    // The plan and the material's drop sizes in the station's unit.
    const float unit = c.metric ? 25.4f : 1;
    if (c.metric) {
      f.st.shell.params.METRIC = -1;
      f.st.shell.params.UNIT_FACTOR = unit;
    }
    std::vector<SlotRow> rows = c.stock;
    rows.push_back({9, 1, "OTHER", "WHITE", 30, 100});
    f.makeRack("STOCK", rows, {"STOCK", 1, 12, 288});
    addPart(f.t, "P1",
            {{"MAX_OPT_LENGTH", 50 * unit},
             {"MIN_OPT_LENGTH", 10 * unit},
             {"COMMON_SIZE_LIST", c.metric ? "914.4,1219.2" : "36,48"}});
    std::vector<CUTLIST_RECORD> plan = twoPiecePlan();
    for (CUTLIST_RECORD& r : plan) {
      r.LENGTH *= unit;
      r.PATTERN_LENGTH *= unit;
    }
    ASSERT_EQ(SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, 1, 0, "WHITE"), 2);
    EXPECT_FLOAT_EQ(plan.back().PATTERN_LENGTH, c.patternLength);
    EXPECT_EQ(f.pull(), QStringList({c.pull}));
  }
}

// An added stick comes from the stock rack only while the rack still holds one the plan does
// not already pull: the plan sent the operator to the rack for sticks it no longer held.
TEST(SelectStockForPattern, AddsNoStickTheRackNoLongerHolds) {
  struct Case {
    const char* what;
    int sticks;                 // the rack's sticks of 25
    bool pulledBefore;          // pattern 1 already pulls one of them
    QStringList pullAfter;      // what the added patterns pull
    QStringList patternsAfter;  // "pattern:piece"
  };
  const Case cases[] = {
      {"the one stick is the plan's already: mill stock",
       1,
       true,
       {"144 STOCK BIN x"},
       {"1:60", "3:20", "2:60", "3:20"}},
      {"two sticks left besides the plan's",
       3,
       true,
       {"25 STOCK STOCK", "25 STOCK STOCK"},
       {"1:60", "3:20", "2:60", "4:20"}},
      {"one stick for two patterns that each need one",
       1,
       false,
       {"25 STOCK STOCK"},
       {"1:60", "3:20", "2:60", "2:20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFirstStation f;
    f.makeRack("STOCK", {{1, 1, "P1", "WHITE", c.sticks, 25}}, {"STOCK", 1, 12, 288});
    addPart(f.t, "P1",
            {{"MAX_OPT_LENGTH", 50}, {"MIN_OPT_LENGTH", 10}, {"COMMON_SIZE_LIST", "36,48"}});
    RailWork& w = f.st.run.rail[0];
    for (int pattern = 1; pattern <= 2; ++pattern) {
      const bool rack = pattern == 1 && c.pulledBefore;
      w.lstStartSize.add(rack ? "25" : "144");
      w.lstStartLocation.add(rack ? "BIN 1 --  Slot 1" : "STOCK");
      w.lst_BinName.add(rack ? "STOCK" : "PULL FROM");
    }
    // Two patterns of 60 and 20 whose drop of 20 comes out above a favourite size once the
    // piece of 20 leaves.
    std::vector<CUTLIST_RECORD> plan = samePatterns(2, {60.0f, 20.0f}, 100);
    const qint16 count = SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, 2, 0, "WHITE");
    EXPECT_EQ(f.pull().mid(2), c.pullAfter);
    EXPECT_EQ(count, 2 + c.pullAfter.size());
    QStringList after;
    for (const CUTLIST_RECORD& r : plan) after << QString("%1:%2").arg(r.PATTERN).arg(r.LENGTH);
    EXPECT_EQ(after, c.patternsAfter);
  }
}

// A piece goes onto an added stick only where the stick holds it with its kerf and the
// material's offset, as the optimizer cuts pieces: four pieces of 35.9 in. with an offset of
// 1/4 in. each take 144.6 in., more than a mill stick of 144 holds.
TEST(SelectStockForPattern, AnAddedStickHoldsItsPiecesWithTheirOffsets) {
  DropFirstStation f;
  f.makeRack("STOCK", {{1, 1, "OTHER", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  addPart(f.t, "P1",
          {{"MAX_OPT_LENGTH", 50}, {"MIN_OPT_LENGTH", 10}, {"COMMON_SIZE_LIST", "36,48"}});
  f.st.shell.params.MAT_OFFSET[0] = 0.25f;
  // Four patterns of 100 and 35.9 on 150: each drop of 14.1 comes out above 36 with the 35.9.
  std::vector<CUTLIST_RECORD> plan = samePatterns(4, {100.0f, 35.9f}, 150);
  const qint16 count = SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, 4, 0, "WHITE");
  for (int pattern = 5; pattern <= count; ++pattern) {
    double used = 0;
    for (const CUTLIST_RECORD* r : Pattern_Rows(plan, pattern)) used += r->LENGTH + 0.25;
    EXPECT_LE(used, 144) << "pattern " << pattern;
  }
  EXPECT_EQ(count, 6);  // three pieces on the first added stick, the fourth on a second
}

// A long plan is reworked up to the most patterns a plan holds and no further: pieces of the
// 30,000th pattern on went onto pattern numbers past 32,767, which came back negative, out of
// the plan the run steps through (those pieces were never cut).
TEST(SelectStockForPattern, AddsNoPatternPastTheMostAPlanHolds) {
  DropFirstStation f;
  f.makeRack("STOCK", {{1, 1, "OTHER", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  addPart(f.t, "P1",
          {{"MAX_OPT_LENGTH", 50}, {"MIN_OPT_LENGTH", 10}, {"COMMON_SIZE_LIST", "36,48"}});
  // Each piece of 20 leaves its pattern for a drop of 40: seven go onto an added stick.
  constexpr int kPatterns = 30000;
  std::vector<CUTLIST_RECORD> plan = samePatterns(kPatterns, {60.0f, 20.0f}, 100);
  const qint16 count = SELECT_STOCK_FOR_PATTERN(f.st, 0, plan, kPatterns, 0, "WHITE");
  EXPECT_EQ(count, 32767);
  std::vector<int> rows(size_t(count) + 1, 0);
  for (const CUTLIST_RECORD& r : plan) {
    ASSERT_TRUE(r.PATTERN >= 1 && r.PATTERN <= count) << r.PATTERN;
    ++rows[size_t(r.PATTERN)];
  }
  EXPECT_EQ(std::count(rows.begin() + 1, rows.end(), 0), 0) << "every pattern has its pieces";
  EXPECT_EQ(f.pull().size(), count - kPatterns);
}

}  // namespace
