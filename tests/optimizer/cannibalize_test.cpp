/*
 * Checks how stock cutting uses up drops before mill stock, in two forms: a library run that plans
 * everything itself, and a greedy pass over the drops that leaves the rest to an external program,
 * lenfit16.exe. Both read lenfit.stk and leave the plan in lenfit.cut with one yield per pattern
 * in lenfit.yld, so most tests write the stock file, run, and compare the files. For the greedy
 * form the pass, the reduced stock file and the merge are tested alone before the complete run.
 * Each form is also run through the optimize command, from racks and rail pieces to the sticks
 * pulled.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "common/test_station.h"
#include "common/unchangeable_file.h"
#include "optimizer/cannibalize.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"
#include "optimizer/qt_print.h"
#include "services/basic.h"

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
  // Yield counts one kerf per piece. Two 30s use 60.25 of 60.5, or 99.6 %, while 40 on the 48 uses
  // 40.125, or 83.6 %, which passes at 80 and not at 90. In the exact case 44.875 + 0.125 is 45 of
  // 50, just 90 %. With drops only, the third 30 would use 62.8 % of the 48, and no mill stock is
  // there to take it.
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
    // A plan from an earlier run must be replaced even when the run fails, or it could be taken
    // for the new result.
    t.write("lenfit.cut", "1\r\n1\\143.5\\1\\\r\nEND OF RUN\\\r\n");  // stale
    if (!c.result) t.dialogs->expect("OUT OF STOCK", msgbox::Ok);
    EXPECT_EQ(Canibalize_Library_Run(*t, 100, c.minYield, 24), c.result);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.read("lenfit.cut"), c.cut);
    EXPECT_EQ(t.read("lenfit.stk"), c.stock);
    // The cut file has two lines that are not patterns, the count and END OF RUN; the yield file
    // has one line for each pattern.
    if (c.result) EXPECT_EQ(t.read("lenfit.yld").count("\r\n"), c.cut.count("\r\n") - 2);
  }
  // A station without lenfit.stk: the run reports the missing file and returns false.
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
  // These are the lengths and pieces of the first library case, apart from the mill stock of 144.
  // The 60.5 drop takes both 30s and the 48 stays in its rack.
  f.makeRack("DROPS", {{1, 1, "P1", "WHITE", 1, 60.5}, {1, 2, "P1", "WHITE", 1, 48}});
  f.makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  f.railPieces(0, {{40, 1, "B1"}, {30, 2, "B2"}, {15, 1, "B3"}});
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(f.t.dialogs->allAnswered());
  EXPECT_EQ(f.pull(), QStringList({"60.5 BIN 1 --  Slot 1 DROPS", "144 BIN 1 --  Slot 1 STOCK"}));
  // Pieces are counted by length and label over the whole plan, so a piece lost or cut twice
  // changes a count whichever stick it is on.
  const std::map<std::pair<double, QString>, int> want{
      {{40, "B1"}, 1}, {{30, "B2"}, 2}, {{15, "B3"}, 1}};
  EXPECT_EQ(f.planPieces(), want);
}

// --- the greedy pass, with the external optimizer program ---------------------------------

cutopt::StockFile stockFile(const QByteArray& text) {
  auto f = cutopt::parseStockFile(text);
  // ASSERT_TRUE cannot be used in a function that returns a value. A parse failure is recorded
  // here and an empty stock file lets the test run on.
  EXPECT_TRUE(f.has_value());
  return f.value_or(cutopt::StockFile{});
}

QStringList patternLines(const GreedyPass& pass) {
  QStringList lines;
  for (const DropPattern& d : pass.patterns) lines << d.line();
  return lines;
}

TEST(GreedyCannibalize, CutsEachDropOnceAboveTheMinimumYield) {
  struct Case {
    const char* what;
    QByteArray stock;
    // A fraction, 0.9 for 90 %, where the library run takes a percentage.
    float minYield;
    QStringList patterns;
    // Numbers of the pieces whose whole quantity went on drops. In the first case one of two 30s
    // is left, so piece 2 is not listed.
    QList<int> exhausted;
    // Stock entries come shortest first and a used drop stays with quantity 0. A used-up piece
    // also stays, as one piece of length 0.017, so the pieces after it keep their numbers.
    QByteArray rest;  // lenfit.stk for the optimizer
  };
  // Drops are tried from the shortest up, and the yield must be above the minimum: 45 of 50 is
  // refused here though the library run keeps it. In the third case 16 gives only 80.6 % on the
  // 20, then 50 gives 96.4 % on the 52. In the last, 35 with kerf 0.5 gives 98.6 % on the 36; one
  // of the two sticks is used, and 150 is over the maximum of 100.
  const Case cases[] = {
      {"48 in. first: 40 alone is 83.6 %, 30 and 15 are 94.3 %; the 60.5 in. drop is used to "
       "66 % at best and stays",
       kStock,
       0.9f,
       {"1\\48\\2\\3\\"},
       {3},
       "2\\3\\48\\0\\1\\0.125\\60.5\\1\\1\\0.125\\143.5\\30\\99\\0.125\\3\\1\\40\\1\\30\\1\\"
       "0.017\\"},
      {"a drop used to exactly the minimum yield is not kept",
       " 1 \\ 2 \\50.\\ 1 \\ 1 \\.125\\143.5\\ 9 \\ 99 \\.125\\ 1 \\ 1 \\ 44.875 \\",
       0.9f,
       {},
       {},
       "1\\2\\50\\1\\1\\0.125\\143.5\\9\\99\\0.125\\1\\1\\44.875\\"},
      {"a stick refused on the last piece still lets the longer drop take the longest piece",
       " 1 \\ 3 \\52.\\ 1 \\ 1 \\.125\\20.\\ 1 \\ 1 \\.125\\143.5\\ 9 \\ 99 \\.125\\ 2 \\ 1 \\ 50 "
       "\\ 1 \\ 16 \\",
       0.9f,
       {"1\\52\\1\\"},
       {1},
       "1\\3\\20\\1\\1\\0.125\\52\\0\\1\\0.125\\143.5\\9\\99\\0.125\\2\\1\\0.017\\1\\16\\"},
      {"one stick per drop entry, the kerf of the last entry, a drop above the maximum ends "
       "the pass",
       " 1 \\ 2 \\150.\\ 1 \\ 1 \\0\\36.\\ 2 \\ 1 \\.5\\ 1 \\ 2 \\ 35 \\",
       0.9f,
       {"1\\36\\1\\"},
       {},
       "1\\2\\36\\1\\1\\0.5\\150\\1\\1\\0.5\\1\\1\\35\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GreedyPass pass = Greedy_Drop_Pass(stockFile(c.stock), 100, c.minYield);
    EXPECT_EQ(patternLines(pass), c.patterns);
    EXPECT_EQ(pass.exhausted, c.exhausted);
    EXPECT_EQ(Greedy_Rest_Stock(pass), c.rest);
  }
}

TEST(GreedyCannibalize, MergeTakesUsedUpPiecesOutOfTheOptimizersPatterns) {
  const GreedyPass pass = Greedy_Drop_Pass(stockFile(kStock), 100, 0.9f);  // piece 3 used up
  const MergedResult m = Merge_Greedy_Result(
      {"3", "1\\143.5\\1\\3\\", "2\\143.\\3\\", "1\\3\\2\\", "END OF RUN\\", "stray"},
      {"0.3", "0.01", "0.2"}, pass);
  EXPECT_EQ(m.cut, QStringList({"3", "1\\143.5\\1\\",
                                // a stick of used-up pieces only is gone, with its yield
                                "1\\3\\2\\", "1\\48\\2\\3\\", "END OF RUN\\"}));
  // Yields are matched to patterns by position, so 0.01 goes with the second pattern. The drop's
  // own yield, 30 + 15 + 2 x 0.125 over 48, comes last.
  EXPECT_EQ(m.yld, QStringList({"0.3", "0.2", PlainForm(45.25f / 48)}));
  // The hyphen before 0.9 is a separator, not a sign. Each drop is listed with its pattern and its
  // yield in percent, 45.25 / 48 = 94.27 %.
  EXPECT_EQ(Greedy_Report(0.9f, 100, pass.patterns),
            QStringList({"CANABALIZE REPORT     Minimum Yield -0.9   MAX DROP SIZE - 100",
                         "1\\48\\2\\3\\---94.27%"}));
}

// A stand-in for the external optimizer program: keeps the stock file it was given and
// answers with `cut` and `yld`, or leaves a mark that it ran.
void installProgram(TestStation& t, const QByteArray& cut, const QByteArray& yld) {
  // The texts pass through the shell's printf, so callers escape them twice: \\r\\n in C++ source
  // becomes a line end in the file, and four backslashes become one. A percent sign would be read
  // as a format. File names are relative, so the program has to be started in the station's
  // folder.
  t.write("lenfit16.exe", "#!/bin/sh\ncp lenfit.stk seen.stk\nprintf '" + yld +
                              "' > lenfit.yld\nprintf '" + cut + "' > lenfit.cut\n");
  QFile::setPermissions(t.path("lenfit16.exe"),
                        QFile::permissions(t.path("lenfit16.exe")) | QFileDevice::ExeOwner);
}

TEST(GreedyCannibalize, RunsTheExternalOptimizerOnWhatTheDropsLeave) {
  struct Case {
    const char* what;
    QByteArray stock;
    // An empty programCut marks a case in which the program must not be started.
    QByteArray programCut, programYld;  // as printf writes them
    bool result;
    QByteArray cut, yld, report;
  };
  // Both pieces fit the drop: 30 + 25 + 2 x 0.125 = 55.25 of 60.5, or 91.32 %, above the minimum.
  const QByteArray placed =
      " 1 \\ 2 \\60.5\\ 1 \\ 1 \\.125\\143.5\\ 9 \\ 99 \\.125\\ 2 \\ 1 \\ 30 \\ 1 "
      "\\ 25 \\";
  const Case cases[] = {
      {"the pieces left go on the mill stock; used-up piece 3 leaves the optimizer's pattern",
       kStock, "1\\r\\n1\\\\143.5\\\\1\\\\2\\\\3\\\\\\r\\nEND OF RUN\\\\\\r\\n", "0.5\\r\\n", true,
       "2\r\n1\\143.5\\1\\2\\\r\n1\\48\\2\\3\\\r\nEND OF RUN\\\r\n",
       "0.5\r\n" + PlainForm(45.25f / 48).toLatin1() + "\r\n",
       "CANABALIZE REPORT     Minimum Yield -0.9   MAX DROP SIZE - "
       "100\r\n1\\48\\2\\3\\---94.27%\r\n"},
      {"every piece on a drop: the optimizer does not run", placed, "", "", true,
       "1\r\n1\\60.5\\1\\2\\\r\nEND OF RUN\\\r\n", PlainForm(55.25f / 60.5f).toLatin1() + "\r\n",
       "CANABALIZE REPORT     Minimum Yield -0.9   MAX DROP SIZE - "
       "100\r\n1\\60.5\\1\\2\\---91.32%\r\n"},
      {"the optimizer runs out of stock: no result", kStock, "OUT OF STOCK\\\\\\r\\n", "", false,
       "OUT OF STOCK\\\r\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    Parameters& p = t->shell.params;
    // Canibalize_Run takes its limits from the station's parameters, not from arguments as the
    // library run does.
    p.MAX_DROP_LENGTH = 100;
    p.MIN_YIELD = 0.9f;
    p.CUR_PART_NAME[0] = "P1";
    t.write("lenfit.stk", c.stock);
    t.write("lenfit.cut", "1\r\n1\\143.5\\1\\\r\nEND OF RUN\\\r\n");  // stale
    t.write("lenfit.yld", "0.1\r\n");                                 // stale
    installProgram(t, c.programCut, c.programYld);
    if (!c.result) t.dialogs->expect("OUT OF STOCK", msgbox::Ok);
    EXPECT_EQ(Canibalize_Run(*t, 0), c.result);
    EXPECT_TRUE(t.dialogs->allAnswered());
    const bool ran = !c.programCut.isEmpty();
    EXPECT_EQ(QFileInfo::exists(t.path("seen.stk")), ran);
    // The untouched stock file is kept as lenfit.bak, also when the run fails. The program sees
    // the reduced lenfit.stk, and after a successful run the file holds the full stock again.
    EXPECT_EQ(t.read("lenfit.bak"), c.stock);
    EXPECT_EQ(t.read("lenfit.cut"), c.cut);
    // After a failed run only the backup and the OUT OF STOCK answer are compared.
    if (!c.result) continue;
    // The copy the program made of its input must equal the reduced stock file worked out
    // separately here.
    if (ran)
      EXPECT_EQ(t.read("seen.stk"),
                Greedy_Rest_Stock(Greedy_Drop_Pass(stockFile(c.stock), 100, 0.9f)));
    EXPECT_EQ(t.read("canopt.cut"), c.cut);
    EXPECT_EQ(t.read("lenfit.yld"), c.yld);
    EXPECT_EQ(t.read("CanRPT.txt"), c.report);
    EXPECT_EQ(t.read("lenfit.stk"), c.stock);
  }
}

// A stock file that cannot be rewritten for the pieces the drops left (held by another
// program) makes no plan: the optimizer was given every piece, and the drop sticks' pieces
// were cut a second time from its patterns.
TEST(GreedyCannibalize, AStockFileThatCannotBeRewrittenMakesNoPlan) {
  TestStation t;
  Parameters& p = t->shell.params;
  p.MAX_DROP_LENGTH = 100;
  p.MIN_YIELD = 0.9f;
  p.CUR_PART_NAME[0] = "P1";
  t.write("lenfit.stk", kStock);
  // Right for the whole stock file: 40, 30, 30 and 15 on one stick.
  installProgram(t, "1\\r\\n1\\\\143.5\\\\1\\\\2\\\\2\\\\3\\\\\\r\\nEND OF RUN\\\\\\r\\n",
                 "0.8\\r\\n");
  // Made after lenfit.stk is written, since the file has to exist with its content before changes
  // to it are blocked, and kept in scope until the run is over.
  const UnchangeableFile held(t.path("lenfit.stk"));
  if (!held.held()) GTEST_SKIP() << "files cannot be made unchangeable here";
  t.dialogs->expect("lenfit.stk COULD NOT BE WRITTEN", msgbox::Ok);
  EXPECT_FALSE(Canibalize_Run(*t, 0));
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_FALSE(QFileInfo::exists(t.path("seen.stk")));  // the optimizer never ran
}

// "Cannibalize" with the external program: the drop stick and the program's pattern make
// one plan that cuts every piece once.
TEST(GreedyCannibalize, TheOptimizeCommandPlansBoth) {
  PlanStation f;
  Station& st = f.st;
  st.shell.params.CANNIBALIZE = -1;
  st.shell.params.MAX_DROP_LENGTH = 100;
  st.shell.params.MIN_YIELD = 0.9f;
  st.optimizer.USE_DROPS = true;
  f.makeRack("DROPS", {{1, 1, "P1", "WHITE", 1, 60.5}, {1, 2, "P1", "WHITE", 1, 48}});
  f.makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK", 1, 12, 288});
  f.railPieces(0, {{40, 1, "B1"}, {30, 2, "B2"}, {15, 1, "B3"}});
  // 30 and 15 go on the 48 in. drop; the program is given 40 and 30 (and the used-up 15).
  installProgram(f.t, "1\\r\\n1\\\\144\\\\1\\\\2\\\\3\\\\\\r\\nEND OF RUN\\\\\\r\\n", "0.5\\r\\n");
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(f.t.dialogs->allAnswered());
  // The greedy pass picks the 48 in slot 2, where the library run took the 60.5. The 40 that is
  // left would use only 66 % of the 60.5, so it goes on mill stock with the second 30.
  EXPECT_EQ(f.pull(), QStringList({"48 BIN 1 --  Slot 2 DROPS", "144 BIN 1 --  Slot 1 STOCK"}));
  // The two 30s come from different sticks. The used-up 15 in the program's pattern must not be
  // counted, or B3 would show 2.
  const std::map<std::pair<double, QString>, int> want{
      {{40, "B1"}, 1}, {{30, "B2"}, 2}, {{15, "B3"}, 1}};
  EXPECT_EQ(f.planPieces(), want);
  // The report is written by the greedy pass, so its line for the 48 shows that the command took
  // this route.
  EXPECT_TRUE(f.t.read("CanRPT.txt").contains("1\\48\\2\\3\\---"));
}

}  // namespace
