/*
 * Exercises the I/O map that a CuePlan script's header carries: loading it from CUEPLAN/cp.scr,
 * parsing it from text, and writing it back out. A header travels from a CuePlanHeader through
 * Write_CuePlan_File into two files, the chosen script and the main copy cp.scr. Load_IO_Map then
 * reads cp.scr into the station, and Header_From_IO_Map turns the station's map back into a header
 * for comparison. Names and levels are indexed by line first and board second, both from 0, while
 * BOARD0_FLAG records which number the file gives its first board. The last test covers the
 * variable lists read from ini files.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/test_station.h"
#include "machine/io_map.h"

namespace {

// Members are initialised in the order they are declared, so the station t has to stay ahead of
// the two references bound into it.
struct IoMapTest : ::testing::Test {
  TestStation t;
  Station& st = *t;
  IoMap& map = st.machine.IO_MAP;
};

}  // namespace

TEST_F(IoMapTest, LoadsTheHeaderOfTheMainScriptInCuePlanFirst) {
  QFile fixture(fixturePath("machine/cp_two_boards.scr"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  t.write("CUEPLAN/cp.scr", fixture.readAll());
  // A decoy outside CUEPLAN: if it were loaded, the first input would be named WRONG FILE instead
  // of ESTOP.
  t.write("cp.scr", "BOARD 1, INPUT 1, WRONG FILE, 1,\r\n");
  // Starts from the opposite of the expected 0, so the check at the end proves that the load
  // itself resets the flag for a file numbered from 1.
  map.BOARD0_FLAG = -1;

  Load_IO_Map(st);

  EXPECT_EQ(map.INPUT_NAME[0][0], "ESTOP");
  EXPECT_EQ(map.INPUT_NAME[1][0], "CLAMP DOWN");
  EXPECT_EQ(map.INPUT_LEVEL[1][0], 0);
  EXPECT_EQ(map.INPUT_LEVEL[2][0], 1);
  EXPECT_EQ(map.OUTPUT_NAME[1][0], "SAW");
  EXPECT_EQ(st.machine.AXIS_NAME[0], "STOP");
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[0], 1);
  EXPECT_EQ(map.INPUT_NAME[0][1], "PUSHER HOME");
  EXPECT_EQ(st.machine.AXIS_NAME[1], "PUSHER");
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[1], 0);
  // Counts come from the last block; names of the longer first block stay.
  EXPECT_EQ(map.INPUT_COUNT, 2);
  EXPECT_EQ(map.OUTPUT_COUNT, 1);
  EXPECT_EQ(map.INPUT_NAME[2][0], "EYE");
  // Nothing after the marker is header.
  EXPECT_EQ(map.INPUT_NAME[0][2], "");
  EXPECT_EQ(map.BOARD0_FLAG, 0);
}

TEST_F(IoMapTest, BoardsNumberedFromZeroAndLinesThatEndTheLoad) {
  struct Case {
    const char* name;
    QString text;
    QString board1Input, board2Input;
    // -1 when the file numbers its boards from 0, otherwise 0. It holds even when the load ends
    // early, as with board 4, which has no column among 0 to 3.
    qint16 flag;
  } cases[] = {
      {"from zero",
       "BOARD 0, INPUT 1, A, 1,\nBOARD 0, OUTPUT 1, B, 1,\nBOARD 0, AXIS 0, X, 1,\n\n"
       "BOARD 1, INPUT 1, C, 1,\nBOARD 1, OUTPUT 1, D, 1,\nBOARD 1, AXIS 1, Y, 1,\n",
       "A", "C", -1},
      {"a name with a comma stops at it and ends the load",
       "BOARD 1, INPUT 1, LEFT,RIGHT, 1,\nBOARD 1, OUTPUT 1, D, 1,\nBOARD 1, AXIS 1, Y, 1,\n"
       "BOARD 2, INPUT 1, NEVER, 1,\n",
       "LEFT", "", 0},
      {"board 4 of a file numbered from 0 ends the load",
       "BOARD 0, INPUT 1, A, 1,\nBOARD 0, OUTPUT 1, B, 1,\nBOARD 0, AXIS 0, X, 1,\n"
       "BOARD 4, INPUT 1, NONE, 1,\nBOARD 4, OUTPUT 1, B, 1,\nBOARD 4, AXIS 4, X, 1,\n",
       "A", "", -1},
      {"the file ends inside a block", "BOARD 1, INPUT 1, A, 1,\nBOARD 1, OUTPUT 1, B, 1,\n", "A",
       "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new station for each case, because a load leaves names it does not overwrite in place and
    // an earlier case could then satisfy a later one.
    TestStation fresh;
    Read_IO_Map(*fresh, c.text);
    EXPECT_EQ(fresh->machine.IO_MAP.INPUT_NAME[0][0], c.board1Input);
    EXPECT_EQ(fresh->machine.IO_MAP.INPUT_NAME[0][1], c.board2Input);
    EXPECT_EQ(fresh->machine.IO_MAP.BOARD0_FLAG, c.flag);
  }
}

TEST_F(IoMapTest, WrittenFileLoadsBackAndTheMainCopyDiffersOnlyInItsName) {
  CuePlanHeader h;
  h.inputCount = 3;
  h.outputCount = 2;
  for (size_t b = 0; b < 4; ++b) {
    for (size_t k = 0; k < 3; ++k) {
      h.inputName[k][b] = QStringLiteral("IN %1-%2").arg(b).arg(k);
      h.inputNormal[k][b] = (k + b) % 2 == 0;
    }
    for (size_t k = 0; k < 2; ++k) {
      h.outputName[k][b] = QStringLiteral("OUT %1-%2").arg(b).arg(k);
      h.outputNormal[k][b] = k == b % 2;
    }
    h.axisName[b] = QStringLiteral("AXIS%1").arg(b);
    // Only the third board runs in reverse, which is the 0 ending the BOARD 3, AXIS 3 line below.
    h.axisForward[b] = b != 2;
  }
  h.inputName[2][0] = "CLAMP DOWN";
  const QStringList lines{"001: TURN ON CLAMP", "002: WAIT 5 EYE NOR"};
  // The header carries the creation time, so the clock is fixed; 14:15:07 must come out in
  // twelve-hour form as 02:15:07 PM.
  t.clock->setNow(QDateTime(QDate(2003, 3, 7), QTime(14, 15, 7)));
  const QString chosen = t.path("CUEPLAN/saw.scr");
  QDir().mkpath(t.path("CUEPLAN"));

  ASSERT_TRUE(Write_CuePlan_File(st, chosen, h, lines));

  const QString text = QString::fromLatin1(t.read("CUEPLAN/saw.scr"));
  EXPECT_TRUE(text.startsWith("CuePlan file created on: 07-Mar-2003 @ 02:15:07 PM\r\nFilename: " +
                              chosen + "\r\n\r\n--- I/O Settings ---\r\n"));
  EXPECT_TRUE(text.contains("\r\nBOARD 1, INPUT 3, CLAMP DOWN, 1,\r\n"));
  EXPECT_TRUE(text.contains("\r\nBOARD 3, AXIS 3, AXIS2, 0,\r\n\r\n"));
  EXPECT_TRUE(
      text.contains("\r\nBOARD 4, AXIS 4, AXIS3, 1,\r\n\r\n\r\n--- Start CuePlan ---\r\n"
                    "001: TURN ON CLAMP\r\n002: WAIT 5 EYE NOR\r\n"));
  QString copy = QString::fromLatin1(t.read("CUEPLAN/cp.scr"));
  // replace() edits copy in place; once its Filename line names the chosen path, the two files
  // must match to the last character.
  EXPECT_EQ(copy.replace("Filename: cp.scr", "Filename: " + chosen), text);

  // Reads the main copy cp.scr, not saw.scr, so the round trip covers the file a station loads at
  // start.
  Load_IO_Map(st);
  const CuePlanHeader back = Header_From_IO_Map(st);
  EXPECT_EQ(back.inputName, h.inputName);
  EXPECT_EQ(back.outputName, h.outputName);
  EXPECT_EQ(back.inputNormal, h.inputNormal);
  EXPECT_EQ(back.outputNormal, h.outputNormal);
  EXPECT_EQ(back.axisName, h.axisName);
  EXPECT_EQ(back.axisForward, h.axisForward);
  EXPECT_EQ(back.inputCount, 3);
  EXPECT_EQ(back.outputCount, 2);
}

// A station started without a main script has no input lines (and might have no output
// lines) to write: its saved header loads back with every output and axis in place. The first
// output was read as input 1 and every later output one place up, so the scripts switched the
// clamp's output for the saw.
TEST_F(IoMapTest, AHeaderWithoutInputOrOutputLinesLoadsBackInPlace) {
  // With 8, only the input lines are absent; with 0, each board's block is down to its axis line.
  for (const qint16 outputs : {8, 0}) {
    SCOPED_TRACE(outputs);
    CuePlanHeader h;
    h.outputCount = outputs;
    for (size_t b = 0; b < 4; ++b) {
      for (size_t k = 0; k < 8; ++k) {
        h.outputName[k][b] = QStringLiteral("OUT %1-%2").arg(b).arg(k);
        h.outputNormal[k][b] = true;
      }
      h.axisName[b] = QStringLiteral("AXIS%1").arg(b);
      h.axisForward[b] = b != 1;
    }
    TestStation saved;
    QDir().mkpath(saved.path("CUEPLAN"));
    ASSERT_TRUE(Write_CuePlan_File(*saved, saved.path("CUEPLAN/saw.scr"), h, {"001: MOTOR OFF"}));
    restart(saved);
    Load_IO_Map(*saved);
    const CuePlanHeader back = Header_From_IO_Map(*saved);
    EXPECT_EQ(back.inputCount, 0);
    EXPECT_EQ(back.outputCount, outputs);
    EXPECT_EQ(back.inputName[0][0], "");
    // Only the lines counted in the header are compared. For 0 outputs this loop does not run, and
    // the axis checks below carry the case.
    for (size_t k = 0; k < size_t(outputs); ++k)
      for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(back.outputName[k][b], h.outputName[k][b]);
        EXPECT_TRUE(back.outputNormal[k][b]);
      }
    EXPECT_EQ(back.axisName, h.axisName);
    EXPECT_EQ(back.axisForward, h.axisForward);
  }
}

TEST_F(IoMapTest, SavingKeepsTheBoardNumberingOfAMainScriptNumberedFromZero) {
  // The WAIT line reads its board by the numbering of the loaded map: BOARD 1 is the
  // second board only while the header numbers its boards from 0.
  Read_IO_Map(
      st,
      "BOARD 0, INPUT 1, ESTOP, 1,\nBOARD 0, OUTPUT 1, SAW, 1,\nBOARD 0, AXIS 0, STOP, 1,\n\n"
      "BOARD 1, INPUT 1, EYE, 0,\nBOARD 1, OUTPUT 1, CLAMP, 1,\nBOARD 1, AXIS 1, PUSHER, 0,\n");
  ASSERT_EQ(map.BOARD0_FLAG, -1);
  QDir().mkpath(t.path("CUEPLAN"));

  ASSERT_TRUE(Write_CuePlan_File(st, t.path("CUEPLAN/saw.scr"), Header_From_IO_Map(st),
                                 {"001: WAIT SEC1: 5 BOARD 1 EYE NOR ERR CODE: 7"}));

  const QString text = QString::fromLatin1(t.read("CUEPLAN/cp.scr"));
  // EYE belongs to the second board, so finding it under BOARD 1 shows the zero-based numbering
  // was kept; the last board is then 3 and BOARD 4 must not appear.
  EXPECT_TRUE(text.contains("\r\nBOARD 1, INPUT 1, EYE, 0,\r\n")) << qPrintable(text);
  EXPECT_TRUE(text.contains("\r\nBOARD 3, AXIS 3, ")) << qPrintable(text);
  EXPECT_FALSE(text.contains("BOARD 4"));
  // st already holds the flag from the parse above, so a separate station shows that the saved
  // file alone restores it.
  TestStation next;
  next.write("CUEPLAN/cp.scr", t.read("CUEPLAN/cp.scr"));
  Load_IO_Map(*next);
  EXPECT_EQ(next->machine.IO_MAP.BOARD0_FLAG, -1);
  EXPECT_EQ(next->machine.IO_MAP.INPUT_NAME[0][1], "EYE");
  EXPECT_EQ(next->machine.AXIS_NAME[1], "PUSHER");
}

TEST_F(IoMapTest, VariableListsComeFromTheIniFolderFirst) {
  t.write("MOVE_VAR.ini", "outside_var,\r\n");
  // Commas and line ends both separate entries, quotes are stripped but protect the comma in "a,
  // b", and a trailing comma adds no empty entry. The name's case differs from the one asked for.
  t.write("ini/move_var.ini", "move_var1,\"move_var2\"\r\nmove_var3\r\n\"a, b\",\r\n");
  EXPECT_EQ(Variable_List(st, "MOVE_VAR.ini"),
            QStringList({"move_var1", "move_var2", "move_var3", "a, b"}));
  // With no copy in the ini folder, the file outside it is used; a list found in neither place
  // comes back empty.
  t.write("WAIT_VAR.ini", "wait_var1,wait_var2");
  EXPECT_EQ(Variable_List(st, "WAIT_VAR.ini"), QStringList({"wait_var1", "wait_var2"}));
  EXPECT_TRUE(Variable_List(st, "DEL_VAR.INI").isEmpty());
}
