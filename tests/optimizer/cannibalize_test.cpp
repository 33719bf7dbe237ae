#include <gtest/gtest.h>

#include "common/test_station.h"
#include "optimizer/cannibalize.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"

namespace {

// Drops of 60.5 and 48 in. and mill stock of 143.5 in., kerf 0.125; pieces 40 x 1, 30 x 2
// and 15 x 1 (piece numbers 1 to 3).
const QByteArray kStock =
    " 2 \\ 3 \\60.5\\ 1 \\ 1 \\.125\\48.\\ 1 \\ 1 \\.125\\143.5\\ 30 \\ 99 \\.125\\ 3 \\ 1 \\ 40 "
    "\\ 2 \\ 30 \\ 1 \\ 15 \\";

TEST(Cannibalize, DropsFirstAtTheMinimumYieldTheRestOnTheLongerStock) {
  struct Case {
    const char* what;
    QByteArray stock;
    float minYield;  // percent
    bool result;
    QByteArray cut;
  };
  const Case cases[] = {
      {"the 48 in. drop would be used to 83.6 %: its 40 goes on mill stock", kStock, 90, true,
       "2\r\n1\\60.5\\2\\2\\\r\n1\\143.5\\1\\3\\\r\nEND OF RUN\\\r\n"},
      {"at 80 % it is kept", kStock, 80, true,
       "3\r\n1\\60.5\\2\\2\\\r\n1\\48.\\1\\\r\n1\\143.5\\3\\\r\nEND OF RUN\\\r\n"},
      {"a drop used to exactly the minimum yield is kept",
       " 1 \\ 2 \\50.\\ 1 \\ 1 \\.125\\143.5\\ 9 \\ 99 \\.125\\ 1 \\ 1 \\ 44.875 \\", 90, true,
       "1\r\n1\\50.\\1\\\r\nEND OF RUN\\\r\n"},
      {"every piece on drops: no mill stock is cut",
       " 2 \\ 2 \\60.5\\ 2 \\ 1 \\.125\\143.5\\ 9 \\ 99 \\.125\\ 1 \\ 4 \\ 30 \\", 90, true,
       "1\r\n2\\60.5\\1\\1\\\r\nEND OF RUN\\\r\n"},
      {"only drops: what they leave cannot be cut",
       " 2 \\ 2 \\60.5\\ 1 \\ 1 \\.125\\48.\\ 1 \\ 1 \\.125\\ 1 \\ 3 \\ 30 \\", 90, false,
       "OUT OF STOCK\\\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    t.write("lenfit.stk", c.stock);
    t.write("lenfit.cut", "1\r\n1\\143.5\\1\\\r\nEND OF RUN\\\r\n");  // stale
    if (!c.result) t.dialogs->expect("OUT OF STOCK", msgbox::Ok);
    EXPECT_EQ(Canibalize_Library_Run(*t, 100, c.minYield, 24), c.result);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.read("lenfit.cut"), c.cut);
    EXPECT_EQ(t.read("lenfit.stk"), c.stock);
    if (c.result) EXPECT_EQ(t.read("lenfit.yld").count("\r\n"), c.cut.count("\r\n") - 2);
  }
  TestStation t;
  t.dialogs->expect("lenfit.stk does not exist!!", msgbox::Ok);
  EXPECT_FALSE(Canibalize_Library_Run(*t, 100, 90, 24));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// "Cannibalize" on the part selection: the rail's plan cuts the drop first.
TEST(Cannibalize, TheOptimizeCommandRunsIt) {
  PlanStation f;
  Station& st = f.st;
  st.shell.params.CANNIBALIZE = -1;
  st.optimizer.USE_DROPS = true;
  f.makeRack("DROPS", {{1, 1, "P1", "WHITE", 1, 60.5}, {1, 2, "P1", "WHITE", 1, 48}});
  f.makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  f.railPieces(0, {{40, 1, "B1"}, {30, 2, "B2"}, {15, 1, "B3"}});
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(f.t.dialogs->allAnswered());
  EXPECT_EQ(f.pull(), QStringList({"60.5 BIN 1 --  Slot 1 DROPS", "144 BIN 1 --  Slot 1 STOCK"}));
  const std::map<std::pair<double, QString>, int> want{
      {{40, "B1"}, 1}, {{30, "B2"}, 2}, {{15, "B3"}, 1}};
  EXPECT_EQ(f.planPieces(), want);
}

}  // namespace
