/*
 * Checks how a script's text becomes a run order and how script files are found, read and split
 * into words. Script_Order turns numbered lines into zero-based indices with the loops already
 * unrolled. Find_Script and Read_Script_Lines supply such lines from disk.
 */
#include <gtest/gtest.h>

#include "common/test_station.h"
#include "scripts/script_file.h"

TEST(ScriptOrder, LoopLinesRepeatTheirRange) {
  struct Case {
    QStringList lines;
    std::vector<int> order;
  } cases[] = {
      {{"001: A", "002: B", "003: C", "004: D", "005: LOOP TO LINE NUM: 2 LOOP CNT: 3", "006: F"},
       {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 5}},
      {{"001: A", "002: LOOP TO LINE NUM: 1 LOOP CNT: 0", "003: C"}, {0, 2}},
      // Loops do not nest: the inner LOOP line is run as a line when the outer repeats.
      {{"001: A", "002: LOOP TO LINE NUM: 1 LOOP CNT: 1", "003: LOOP TO LINE NUM: 1 LOOP CNT: 1"},
       {0, 0, 0, 1}},
      // The editor's conditional form: word 9 is taken as the count.
      {{"001: A", "002: LOOP TO LINE NUM: 1 UNTIL BOARD 2 EYE (NORMAL)"}, {0, 0, 0}},
  };
  // In the first case the count 3 means three repeats after the first pass, so indices 1 to 3
  // appear four times. The LOOP line, index 4, is left out of the order.
  for (const Case& c : cases) {
    const ScriptOrder order = Script_Order(c.lines);
    EXPECT_TRUE(order.error.isEmpty());
    EXPECT_EQ(order.indices, c.order) << c.lines.join('|').toStdString();
  }
}

TEST(ScriptFile, CommandLinesEndAtTheFirstEmptyLine) {
  TestStation t;
  // The byte e9 is é in Latin-1, so the check below also covers the decoding.
  t.write("cueplan/Saw.SCR",
          "header\r\n--- Start CuePlan ---\r\n001: TURN ON BOARD 1 SAW \xe9\r\n\r\n002: X\r\n");
  t.write("home.scr", "--- Start CuePlan ---\r\n001: HOME STOP\r\n");
  const auto saw = Find_Script(*t, "saw.scr");
  ASSERT_TRUE(saw);
  const ScriptLines lines = Read_Script_Lines(*saw);
  EXPECT_EQ(lines.status, ScriptLines::Status::Ok);
  EXPECT_EQ(lines.lines, QStringList({QString::fromUtf8("001: TURN ON BOARD 1 SAW é")}));
  ASSERT_TRUE(Find_Script(*t, "HOME.scr")) << "the program folder after CUEPLAN";
  EXPECT_FALSE(Find_Script(*t, "../home.scr"));
  EXPECT_FALSE(Find_Script(*t, "none.scr"));

  // Words count from 1 and are cut at each single blank, so the double blank yields an empty word
  // 3.
  const ScriptWords w("001: WAIT  X");
  EXPECT_EQ(w[2], "WAIT");
  EXPECT_EQ(w[3], "");
  EXPECT_EQ(w[9], "001: WAIT  X") << "beyond the last word: the whole line";
}
