#include <gtest/gtest.h>

#include <QTimer>

#include "run/auto_run_rig.h"
#include "run/cut_booking.h"

namespace {

struct AutoRun : ::testing::Test, AutoRunRig {
  // The two rails' plans of DualMachineCutsBothRailsWithOneStroke, shown and ready to start.
  void setUpDualRun() {
    setUpRun(2, 1, 0);
    writePlan(st, "FINAL_LIST0",
              {{1, 40, 1, "B1"}, {1, 30.125f, 1, "B2"}, {2, 50, 1, "B3"}, {2, 25.625f, 1, "B4"}});
    PlanPiece p2{1, 35.125f, 1, "C1"};
    p2.name = "P2";
    std::vector<PlanPiece> rail2{p2, p2, p2, p2};
    rail2[1].length = 45;
    rail2[1].bin = "C2";
    rail2[2] = {2, 60.375f, 1, "C3"};
    rail2[3] = {2, 20, 1, "C4"};
    rail2[2].name = rail2[3].name = "P2";
    writePlan(st, "FINAL_LIST1", rail2);
    writeList({{"P1", 40, "B1"},
               {"P1", 30.125f, "B2"},
               {"P1", 50, "B3"},
               {"P1", 25.625f, "B4"},
               {"P2", 35.125f, "C1"},
               {"P2", 45, "C2"},
               {"P2", 60.375f, "C3"},
               {"P2", 20, "C4"}});
    st.shell.params.CUR_PART_NAME[1] = "P2";
    showPlan(st, 0, {"144", "144"});
    showPlan(st, 1, {"144", "144"});
  }
};

// The plan of the whole runs below: pattern 1 cuts 40 and 30.125 in., pattern 2 cuts 50 and
// 25.625 in., each from 144 in. mill stock. The production list holds these four pieces and
// a row of another part that the run must leave alone.
void writeRunPlan(AutoRunRig& f, const QString& table) {
  writePlan(f.st, table,
            {{1, 40, 1, "B1"}, {1, 30.125f, 1, "B2"}, {2, 50, 1, "B3"}, {2, 25.625f, 1, "B4"}});
  f.writeList({{"P1", 40, "B1"},
               {"P1", 30.125f, "B2"},
               {"P1", 50, "B3"},
               {"P1", 25.625f, "B4"},
               {"P2", 40, "B1"}});
}

// What a run the operator stepped in on booked and cut: each list row's bin and count cut,
// the piece records (length and bin), and the pieces of the run's last cuts, in that order.
void expectBookedAndCut(AutoRunRig& f, const QStringList& listRows, const QStringList& records,
                        const QStringList& lastCuts) {
  EXPECT_EQ(f.texts("cutlist.mdb", "SELECT BIN_INFO, QTY_CUT FROM JOB1 ORDER BY rowid"), listRows);
  EXPECT_EQ(f.texts("VRO_REPORT.MDB",
                    "SELECT LENGTH, BIN_INFO FROM \"P1~WHITE\" WHERE BATCH = 0 ORDER BY rowid"),
            records);
  QStringList cuts;
  for (const QString& line : f.runTrace())
    if (line.startsWith("P4 - Axis0")) cuts << line.section(" - ", 2, 2);
  EXPECT_EQ(cuts.mid(cuts.size() - lastCuts.size()), lastCuts) << cuts.join(", ").toStdString();
}

}  // namespace

// One rail of a pusher machine runs two patterns through to the empty machine.
//
// Worked out by hand: the load position is 144 + back-up 2 + kerf 0.125 = 146.125; the
// measured stock is the start size, 144; the trim target 144 - 0.75 x trim 1 = 143.25, and
// after the trim's kerf 143.125. Pattern 1 cuts at 143.125 - 40 = 103.125, then from
// 103.125 - 0.125 = 103 at 103 - 30.125 = 72.875; pattern 2 at 143.125 - 50 = 93.125 and
// 93 - 25.625 = 67.375. The last piece of each pattern gets no stroke of its own; the one-rail
// machine stops at each new pattern (the saw goes off) and ON LINE restarts a pusher's run.
// Drops: 144 - 70.125 - 2 x 0.125 - 1 = 72.625, shown "72.6", and 144 - 75.625 - 0.25 - 1 =
// 67.125, "67.1"; both are filed in RACK1, so the yield is (D + M - trim - 3 x kerf) / (D + M).
// At the pattern's load M = 144 - D + (MINDIM 10 - trim 1): 151.625 / 153 = 99.1%; on a pusher
// the next-piece step makes M the pieces left with their kerfs, trim and MINDIM, so at the
// last cut M = 30.125 + 0.125 + 1 + 10 = 41.25: 112.475 / 113.85 = 98.8%, and for pattern 2
// M = 36.75: 102.475 / 103.85 = 98.7%. The stop then backs off to 67.375 + 2 = 69.375.
TEST_F(AutoRun, OneRailCutsTwoPatternsAndBooksEveryCut) {
  setUpRun(1, 0, 1);
  writeRunPlan(*this, "FINAL_LIST0");
  dropRack(0, 4);
  showPlan(st, 0, {"144", "144"});
  EXPECT_EQ(st.run.rail[0].txtYIELD, "99.1%");
  startRun(1);
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);

  ASSERT_GT(runToEnd(1), 0) << "the run reaches the empty machine";
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(st.run.StatusBar, "PATTERN Complete -- EMPTY MACHINE ");
  EXPECT_EQ(st.run.rail[0].sscmdDriveReady, "START");
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);

  const QStringList pattern1{
      "Dual=0",
      "LOAD MACHINE - 146.125",
      "LOAD COMPLETE -",
      "CONTINUE.SCR",
      "ML =144",
      "move0.scr",
      "LOAD MOVE 0 -143.25",
      "------TRIM CUT -----",
      "TRIM COMPLETE -",
      "P4 - Axis0 POSITION = 143.125 - 40 - 0 = 103.125",
      "move0.scr",
      "P=4 MOVE0 Complete  103.125",
      "CUT START -",
      "Saw_Continue.scr",
      "CUT COMPLETE -",
      "P4 - Axis0 POSITION = 103 - 30.125 - 0 = 72.875",
      "move0.scr",
      "P=4 MOVE0 Complete  72.875",
      "CUT START -",
      "CUT COMPLETE -",
  };
  QStringList expected = pattern1;
  expected << "saw_OFF.scr";  // the stop at the new pattern
  expected << "Dual=0"
           << "LOAD MACHINE - 146.125"
           << "LOAD COMPLETE -"
           << "CONTINUE.SCR"
           << "ML =144"
           << "move0.scr"
           << "LOAD MOVE 0 -143.25"
           << "------TRIM CUT -----"
           << "TRIM COMPLETE -"
           << "P4 - Axis0 POSITION = 143.125 - 50 - 0 = 93.125"
           << "move0.scr"
           << "P=4 MOVE0 Complete  93.125"
           << "CUT START -"
           << "Saw_Continue.scr"
           << "CUT COMPLETE -"
           << "P4 - Axis0 POSITION = 93 - 25.625 - 0 = 67.375"
           << "move0.scr"
           << "P=4 MOVE0 Complete  67.375"
           << "CUT START -"
           << "CUT COMPLETE -";
  EXPECT_EQ(runTrace(), expected);
  EXPECT_NEAR(position(), 69.375, 0.05) << "the stop backed off the last cut";

  // The cut list: each piece booked once, the other part untouched.
  EXPECT_EQ(
      texts("cutlist.mdb", "SELECT NAME, LENGTH, BIN_INFO, QTY_CUT FROM JOB1 ORDER BY rowid"),
      (QStringList{"P1 40 B1 1", "P1 30.125 B2 1", "P1 50 B3 1", "P1 25.625 B4 1", "P2 40 B1 0"}));
  // The records: a row for each stock started and each piece, in cutting order.
  EXPECT_EQ(texts("VRO_REPORT.MDB",
                  "SELECT BATCH, LENGTH, BIN_INFO, \"ORDER\", PATTERN, YIELD FROM \"P1~WHITE\" "
                  "ORDER BY rowid"),
            (QStringList{"1 144 STOCK PULL FROM 1 99.1%", "0 40 B1 ORD1 1 99.1%",
                         "0 30.125 B2 ORD1 1 98.8%", "1 144 STOCK PULL FROM 2 99.1%",
                         "0 50 B3 ORD2 2 99.1%", "0 25.625 B4 ORD2 2 98.7%"}));
  EXPECT_EQ(texts("VRO_REPORT.MDB", "SELECT LENGTH, PATTERN FROM OPTIMIZATION ORDER BY rowid"),
            (QStringList{"144 1", "144 2"}));
  // The counters of the one-rail machine: the current and the total row alike.
  for (const char* table : {"CURRENT", "TOTAL"}) {
    const auto c = rows("VRORPT.MDB", QString("SELECT * FROM ") + table);
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0]["PIECES"].toInt(), 4) << table;
    EXPECT_EQ(c[0]["CUTS"].toInt(), 4) << table;
    EXPECT_EQ(c[0]["PATTERNS"].toInt(), 2) << table;
    EXPECT_EQ(c[0]["NO_STICKS"].toInt(), 2) << table;
    EXPECT_NEAR(c[0]["YIELD"].toDouble(), (0.988 + 0.987) / 2, 1e-4) << table;
  }
  // Tags: each piece before its cut, each drop when it is filed.
  ASSERT_EQ(labelCount(), 6);
  const char* bins[] = {"BIN:B1", "BIN:B2", "DROP", "BIN:B3", "BIN:B4", "DROP"};
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(labelText(i).contains(bins[i])) << i << labelText(i).toStdString();
  // The drops in their rack.
  const QStringList rack =
      texts("dropbins.mdb", "SELECT NAME, QTY, LENGTH FROM RACK1 ORDER BY rowid");
  ASSERT_EQ(rack.size(), 4);
  EXPECT_TRUE(rack[0].startsWith("P1 1 72.")) << rack[0].toStdString();
  EXPECT_TRUE(rack[1].startsWith("P1 1 67")) << rack[1].toStdString();
}

// A station without tags tells the operator where each drop goes and waits for OK. By then
// the pattern's last cut is booked, in the list, the records and the counters alike: the power
// cut off while the notice waits (the end of a shift) leaves no cut made and unbooked, which the
// next start would cut again.
TEST_F(AutoRun, TheDropNoticeWaitsWithThePatternBooked) {
  setUpRun(1, 0, 1);
  st.shell.params.PRINT_LABELS = 0;
  writeRunPlan(*this, "FINAL_LIST0");
  dropRack(0, 4);
  showPlan(st, 0, {"144", "144"});
  startRun(1);
  QStringList atNotice;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (!r.text.contains("in Drop in Rack")) return;
    atNotice << texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1").join("") + " cut, " +
                    texts("VRO_REPORT.MDB", "SELECT count(*) FROM \"P1~WHITE\" WHERE BATCH = 0")
                        .join("") +
                    " recorded, " + texts("VRORPT.MDB", "SELECT PATTERNS FROM CURRENT").join("") +
                    " patterns, " +
                    texts("dropbins.mdb", "SELECT count(*) FROM RACK1 WHERE LENGTH > 0").join("") +
                    " drops";
  };
  t.dialogs->always("in Drop in Rack", msgbox::Ok);
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);

  ASSERT_GT(runToEnd(1), 0) << "the run reaches the empty machine";
  EXPECT_EQ(atNotice, (QStringList{"2 cut, 2 recorded, 1 patterns, 1 drops",
                                   "4 cut, 4 recorded, 2 patterns, 2 drops"}));
}

// A build-10 line switches the saw off after each pattern's last cut, once that cut is booked:
// an error picture of SAW_OFF.SCR waits for the operator with the pattern in the list and the
// counters.
TEST_F(AutoRun, SawOffRunsWithThePatternBooked) {
  setUpRun(1, 0, 1);
  st.shell.machineRecord.Mfg_Number = Build::Site10;
  writeRunPlan(*this, "FINAL_LIST0");
  showPlan(st, 0, {"144", "144"});
  startRun(1);
  script("SAW_OFF.SCR", {"WAIT SEC1: 1 BOARD 1 SAWSTOPPED NOR ERR CODE: *12*"});
  QStringList atPicture;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (r.kind != "ERROR_MSGBOX") return;
    atPicture << texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1").join("") + " cut, " +
                     texts("VRORPT.MDB", "SELECT PATTERNS FROM CURRENT").join("") + " patterns";
  };
  t.dialogs->always("NO INPUT NAMED SAWSTOPPED", msgbox::Cancel);
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);

  ASSERT_GT(runToEnd(1), 0) << "the run reaches the empty machine";
  EXPECT_EQ(atPicture, (QStringList{"2 cut, 1 patterns", "4 cut, 2 patterns"}));
}

// Rail 2's plan table cannot be read when its next pattern is loaded: the rail shows a "0"
// piece and goes off line, loading no stock for it (a drop would have left its rack for
// nothing); rail 1 cuts its plan to the end.
TEST_F(AutoRun, APatternThatCannotBeReadIsNotLoaded) {
  setUpDualRun();
  startRun(2);
  writePlan(st, "FINAL_LIST1", {});
  t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  for (int n = 0; n < 300 && st.run.rail[0].txtSTATUS != "EMPTY MACHINE --PATTERN Complete"; ++n) {
    engine->tmrProcessEngineOPT_Timer();
    Delay(st.clock(), 0.2);
    for (int r : {0, 1})
      if (st.run.RAIL_ONLINE[r] == 0 && st.run.RAIL_STEP[r] == STEP_CHECK_LOAD)
        sscmdDriveReady_Click(st, r);
  }
  ASSERT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(st.run.rail[1].LST_OPT.items, QStringList{"0"});
  EXPECT_EQ(st.run.RAIL_ONLINE[1], 0);
  EXPECT_EQ(runTrace().filter("LOAD MACHINE").size(), 3) << "rail 1 twice, rail 2 once";
  EXPECT_EQ(texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1 WHERE NAME = 'P2'"),
            QStringList{"2"});
}

// Two rails of a DUAL machine, one stroke for both: rail 1 cuts part P1 (40 and 30.125, then
// 50 and 25.625), rail 2 part P2 (35.125 and 45, then 60.375 and 20), both from 144 in.
//
// Worked out by hand: no confirmation and no measuring; the trim target is the start size less
// the whole trim, 143, then 142.875 after the kerf. Rail 1 cuts at 102.875 and 102.75 - 30.125
// = 72.625, then 92.875 and 67.125, and backs off to 69.125; rail 2 at 107.75 and 107.625 - 45 =
// 62.625, then 82.5 and 62.375, and backs off to 64.375. Each rail goes off line after its load
// move until ON LINE. Rail 1's saw stroke cuts rail 2's piece too, so there are two strokes in
// all (the last piece of a pattern has none). No rack takes the drops: a pattern shows the
// yield pieces / stock when it is loaded (70.125 / 144 = 48.7%, 52.5%; rail 2 55.6%, 55.8%);
// rail 1's own last cut makes it (143 - D) / 143 with D = 72.6 and 67.1 (49.2%, 53.1%), while
// rail 2, booked with rail 1's stroke, keeps its yield. Rail 1 counts into CURRENT, rail 2 into
// TOTAL.
TEST_F(AutoRun, DualMachineCutsBothRailsWithOneStroke) {
  setUpDualRun();
  startRun(2);

  ASSERT_GT(runToEnd(2), 0) << "both rails reach the empty machine";
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_LOAD);

  QStringList positions[2];
  int strokes = 0, trims[2] = {0, 0};
  for (const QString& line : runTrace()) {
    if (line.startsWith("P=4 MOVE0 Complete  ")) continue;
    for (int r : {0, 1})
      if (line.startsWith(QString("P4 - Axis%1").arg(r))) positions[r] << line.section(" = ", 2);
    if (line == "Saw_Continue.scr") ++strokes;
    if (line.startsWith("LOAD MOVE 0 -")) ++trims[line == "LOAD MOVE 0 -143" ? 0 : 1];
  }
  EXPECT_EQ(positions[0], (QStringList{"102.875", "72.625", "92.875", "67.125"}));
  EXPECT_EQ(positions[1], (QStringList{"107.75", "62.625", "82.5", "62.375"}));
  EXPECT_EQ(strokes, 2);
  EXPECT_EQ(trims[0], 4) << "every trim target is the start size less the trim";
  EXPECT_EQ(trims[1], 0);
  EXPECT_NEAR(10 + std::abs(count(0)) / 1000.0, 69.125, 0.05);
  EXPECT_NEAR(10 + std::abs(count(1)) / 1000.0, 64.375, 0.05);

  EXPECT_EQ(texts("cutlist.mdb", "SELECT count(*), sum(QTY_CUT) FROM JOB1"), QStringList{"8 8"});
  EXPECT_EQ(texts("VRO_REPORT.MDB", "SELECT BATCH, LENGTH, YIELD FROM \"P1~WHITE\" ORDER BY rowid"),
            (QStringList{"1 144 48.7%", "0 40 48.7%", "0 30.125 49.2%", "1 144 52.5%", "0 50 52.5%",
                         "0 25.625 53.1%"}));
  EXPECT_EQ(texts("VRO_REPORT.MDB", "SELECT BATCH, LENGTH, YIELD FROM \"P2~WHITE\" ORDER BY rowid"),
            (QStringList{"1 144 55.6%", "0 35.125 55.6%", "0 45 55.6%", "1 144 55.8%",
                         "0 60.375 55.8%", "0 20 55.8%"}));
  const struct {
    const char* table;
    double yield;
  } counters[] = {{"CURRENT", (0.492 + 0.531) / 2}, {"TOTAL", (0.556 + 0.558) / 2}};
  for (const auto& c : counters) {
    const auto row = rows("VRORPT.MDB", QString("SELECT * FROM ") + c.table);
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0]["PIECES"].toInt(), 4) << c.table;
    EXPECT_EQ(row[0]["CUTS"].toInt(), 4) << c.table;
    EXPECT_EQ(row[0]["PATTERNS"].toInt(), 2) << c.table;
    EXPECT_EQ(row[0]["NO_STICKS"].toInt(), 2) << c.table;
    EXPECT_NEAR(row[0]["YIELD"].toDouble(), c.yield, 1e-4) << c.table;
  }
  EXPECT_EQ(labelCount(), 8) << "a tag for every piece of both rails";
}

// The unloading window lists the bin of every piece cut, in cutting order: the last piece of a
// pattern too, which the run leaves by the next pattern rather than by the next-piece step
// (without it the unloader's list fell one bin behind with every pattern).
TEST_F(AutoRun, TheUnloadingListGetsTheBinOfEveryPieceCut) {
  {
    AutoRunRig one;
    one.setUpRun(1, 0, 1);
    writeRunPlan(one, "FINAL_LIST0");
    one.dropRack(0, 4);
    showPlan(one.st, 0, {"144", "144"});
    one.st.run.UNLOAD_LIST_ACTIVE = true;
    one.startRun(1);
    one.t.dialogs->always("LIST COMPLETED", msgbox::Ok);
    ASSERT_GT(one.runToEnd(1), 0);
    EXPECT_EQ(one.st.run.lstBIN.items, (QStringList{"B1", "B2", "B3", "B4"}));
    EXPECT_EQ(one.st.run.lstBIN.index, 0);
  }
  setUpDualRun();
  st.run.UNLOAD_LIST_ACTIVE = true;
  startRun(2);
  ASSERT_GT(runToEnd(2), 0);
  QStringList bins = st.run.lstBIN.items;
  bins.sort();
  EXPECT_EQ(bins, (QStringList{"B1", "B2", "B3", "B4", "C1", "C2", "C3", "C4"}));
}

// With the tags printed at the saw, rail 1's stroke cuts rail 2's piece too, and that piece's
// tag comes with the stroke: rail 2 skips its tag at its piece step and never reaches its
// own cut step for that piece (its pieces went untagged).
TEST_F(AutoRun, DualMachinePrintsBothRailsTagsAtTheSaw) {
  setUpDualRun();
  t.write("TAG_AT_SAW.txt", "");
  startRun(2);
  ASSERT_GT(runToEnd(2), 0) << "both rails reach the empty machine";
  EXPECT_EQ(texts("cutlist.mdb", "SELECT count(*), sum(QTY_CUT) FROM JOB1"), QStringList{"8 8"});
  QStringList tagged;
  for (int i = 0; i < labelCount(); ++i)
    for (const char* bin : {"B1", "B2", "B3", "B4", "C1", "C2", "C3", "C4"})
      if (labelText(i).contains(QString("BIN:") + bin)) tagged << bin;
  tagged.sort();
  EXPECT_EQ(tagged, QStringList({"B1", "B2", "B3", "B4", "C1", "C2", "C3", "C4"}))
      << "each piece of both rails tagged once";
}

// STOP pressed while the stick of a finished pattern is unloaded: the pattern is booked, so
// the cursor still moves on. After pattern 1 the restart cuts pattern 2 and books no piece,
// stick or drop twice; after the last pattern the list still ends.
TEST_F(AutoRun, AStopWhileAFinishedPatternUnloadsBooksNothingTwice) {
  for (const char* stopIn : {"1", "2"}) {
    SCOPED_TRACE(stopIn);
    AutoRunRig f;
    f.setUpRun(1, 0, 1);
    writeRunPlan(f, "FINAL_LIST0");
    f.dropRack(0, 4);
    f.script("unload0.scr", {"DELAY SEC: 1"}, "");
    showPlan(f.st, 0, {"144", "144"});
    f.startRun(1);
    QTimer operatorWatch;  // presses STOP once the pattern's drop tag is out
    QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
      if (f.labelCount() == 3 * int(Val(stopIn)) && f.st.run.rail[0].Text9 == stopIn) {
        SSCommand8_Click(f.st);
        operatorWatch.stop();
      }
    });
    operatorWatch.start(0);
    f.t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    for (int n = 0; n < 200 && (f.st.run.tmrProcessEngineOPT || operatorWatch.isActive()); ++n) {
      if (!f.st.run.tmrProcessEngineOPT) sscmdDriveReady_Click(f.st, 0);
      f.engine->tmrProcessEngineOPT_Timer();
      Delay(f.st.clock(), 0.2);
    }
    ASSERT_FALSE(operatorWatch.isActive()) << "STOP was pressed in the unload";
    if (QString(stopIn) == "1") {
      EXPECT_EQ(f.st.run.rail[0].Text9.text(), "2") << "the restart begins with pattern 2";
      sscmdDriveReady_Click(f.st, 0);
      ASSERT_GT(f.runToEnd(1), 0);
    }
    EXPECT_TRUE(f.t.dialogs->allAnswered()) << "the list ended";
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1"), QStringList{"4"});
    const auto c = f.rows("VRORPT.MDB", "SELECT * FROM CURRENT");
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0]["PIECES"].toInt(), 4);
    EXPECT_EQ(c[0]["NO_STICKS"].toInt(), 2);
    EXPECT_EQ(f.texts("dropbins.mdb", "SELECT count(*) FROM RACK1 WHERE QTY > 0"),
              QStringList{"2"});
  }
}

// A finished pattern's stock is unloaded by an unload script of the program folder itself; one
// that only the CUEPLAN folder holds is for a stock used up before its pattern's end, and the
// run unloaded every finished pattern with it. The trim move's load script is the CUEPLAN
// folder's; one only the program folder held ran too.
TEST_F(AutoRun, TheUnloadAndLoadScriptsAreTakenFromTheirOwnFolders) {
  const struct {
    const char* folder;
    int unloads;
    int loads;
  } cases[] = {{"CUEPLAN/", 0, 2}, {"", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    AutoRunRig f;
    f.setUpRun(1, 0, 1);
    writeRunPlan(f, "FINAL_LIST0");
    f.script("unload0.scr", {"DELAY SEC: 0.1"}, c.folder);
    f.script("load0.scr", {"DELAY SEC: 0.1"}, c.folder);
    showPlan(f.st, 0, {"144", "144"});
    f.startRun(1);
    f.t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    ASSERT_GT(f.runToEnd(1), 0);
    EXPECT_EQ(f.runTrace().count("unload0.scr"), c.unloads);
    EXPECT_EQ(f.runTrace().count("load0.scr"), c.loads) << "before each trim move";
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1"), QStringList{"4"});
  }
}

// A metric station's plan holds millimetres; the machine still positions in inches. The plan
// of OneRailCutsTwoPatternsAndBooksEveryCut in whole inches (40 and 30, 50 and 25 in. from
// 144 in. stock), written in mm, is loaded, trimmed and cut at the same positions. The yields
// are those of the same plan in inches, the trim and the kerfs (inches) counted in mm: with
// the drops filed in a rack sized in mm, (D + M - trim - 3 kerfs) / (D + M); without drop
// tracking the last piece's (S - D) / S, S the stock less the trim: (143 - 72.75) / 143 and
// (143 - 67.75) / 143 (the trim taken as 1 mm made them 49.5% and 52.9%).
TEST_F(AutoRun, MetricStationCutsAtTheSamePositionsInInches) {
  struct Case {
    bool tracking;
    QStringList yields;
  } cases[] = {
      {true, {"99.1%", "99.1%", "98.8%", "99.1%", "99.1%", "98.7%"}},
      {false, {"48.6%", "48.6%", "49.1%", "52.1%", "52.1%", "52.6%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracking ? "drops filed" : "no drop tracking");
    AutoRunRig f;
    f.setUpRun(1, 0, 1);
    Parameters& p = f.st.shell.params;
    p.METRIC = 1;
    p.UNIT_FACTOR = 25.4f;
    p.LENGTH_FORMAT = QStringLiteral("###0.0");
    p.UNIT_SUFFIX = QStringLiteral(" mm");
    if (c.tracking) {
      f.dropRack(0, 4);
      Database db;
      ASSERT_TRUE(openDropBinsDatabase(f.st, db));
      ASSERT_TRUE(db.exec("UPDATE RACK1 SET Min_Size = 304.8, Max_Size = 7315.2"));
    } else {
      p.DROP_TRACKING = 0;
    }
    const float stock = 3657.6f;
    writePlan(f.st, "FINAL_LIST0",
              {{1, 1016, 1, "B1", {}, stock},
               {1, 762, 1, "B2", {}, stock},
               {2, 1270, 1, "B3", {}, stock},
               {2, 635, 1, "B4", {}, stock}});
    f.writeList({{"P1", 1016, "B1"}, {"P1", 762, "B2"}, {"P1", 1270, "B3"}, {"P1", 635, "B4"}});
    showPlan(f.st, 0, {"3657.6", "3657.6"});
    f.startRun(1);
    f.t.dialogs->always("LIST COMPLETED", msgbox::Ok);

    ASSERT_GT(f.runToEnd(1), 0) << "the run reaches the empty machine";
    QStringList positions;
    for (const QString& line : f.runTrace())
      if (line.startsWith("LOAD MACHINE") || line.startsWith("LOAD MOVE") ||
          line.startsWith("P4 - Axis"))
        positions << line;
    EXPECT_EQ(positions,
              (QStringList{"LOAD MACHINE - 146.125", "LOAD MOVE 0 -143.25",
                           "P4 - Axis0 POSITION = 143.125 - 40 - 0 = 103.125",
                           "P4 - Axis0 POSITION = 103 - 30 - 0 = 73", "LOAD MACHINE - 146.125",
                           "LOAD MOVE 0 -143.25", "P4 - Axis0 POSITION = 143.125 - 50 - 0 = 93.125",
                           "P4 - Axis0 POSITION = 93 - 25 - 0 = 68"}));
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT LENGTH, QTY_CUT FROM JOB1 ORDER BY rowid"),
              (QStringList{"1016 1", "762 1", "1270 1", "635 1"}));
    EXPECT_EQ(f.texts("VRO_REPORT.MDB", "SELECT YIELD FROM \"P1~WHITE\" ORDER BY rowid"), c.yields);
    if (c.tracking)
      EXPECT_EQ(f.texts("dropbins.mdb", "SELECT count(*) FROM RACK1 WHERE QTY > 0"),
                QStringList{"2"});
  }
}

// On a DUAL machine next piece stops nothing; it puts the rail back to its load step. Pressed
// while the rail moves to its first cut or while the saw strokes, the step in progress used to
// carry on: the stroke cut 40 in. and booked it as the 30 in. piece the cursor had moved to, and
// the run went on with 20 in., so 30 in. was booked and never cut. Now the rail loads again
// and cuts and books the pieces from the chosen one, each once.
TEST_F(AutoRun, NextPiecePressedDuringAStepOfADualRailBooksOnlyWhatIsCut) {
  for (const char* during : {"MOVE0.scr", "Saw_Continue.scr"}) {
    SCOPED_TRACE(during);
    AutoRunRig f;
    f.setUpRun(2, 1, 0);
    writePlan(f.st, "FINAL_LIST0", {{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {1, 20, 1, "B3"}});
    f.writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}, {"P1", 20, "B3"}});
    f.script("Saw_Continue.scr", {"DELAY SEC: 1"});
    showPlan(f.st, 0, {"144"});
    f.startRun(1);
    f.t.dialogs->always("LIST COMPLETED", msgbox::Ok);
    bool pressed = false;
    QTimer operatorWatch;  // presses next piece in the first piece's move or stroke
    QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
      const QStringList log = f.logTexts("MOTION.LOG");
      if (!pressed && f.st.run.rail[0].LST_OPT.index == 0 && !log.isEmpty() &&
          log.last() == during) {
        pressed = true;
        SSCommand6_Click(f.st, 0);
      }
    });
    operatorWatch.start(0);
    ASSERT_GT(f.runToEnd(1), 0);
    ASSERT_TRUE(pressed);
    expectBookedAndCut(f, {"B1 0", "B2 1", "B3 1"}, {"30 B2", "20 B3"}, {"30", "20"});
  }
}

// The emergency stop pressed while the saw strokes the first piece ends the stroke's script
// short. The run used to take the stroke for done and booked the piece; now the rail stops
// there, unbooked, and after the release and ON LINE the run cuts it from the next stock:
// every piece booked once.
TEST_F(AutoRun, AnEmergencyStopInTheStrokeBooksNoPiece) {
  setUpRun(1, 0, 1);
  writeRunPlan(*this, "FINAL_LIST0");
  script("Saw_Continue.scr", {"DELAY SEC: 1"});
  showPlan(st, 0, {"144", "144"});
  startRun(1);
  t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  QStringList atRelease;
  qint64 pressedAt = -1;
  QTimer operatorWatch;  // presses the emergency stop in the first stroke, releases it later
  QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
    const QStringList log = logTexts("MOTION.LOG");
    if (pressedAt < 0 && !log.isEmpty() && log.last() == "Saw_Continue.scr") {
      pressedAt = st.clock().elapsedMs();
      net->machine().setEstop(true);
    } else if (pressedAt >= 0 && st.clock().elapsedMs() > pressedAt + 2000) {
      atRelease = texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1");
      net->machine().setEstop(false);
      operatorWatch.stop();
    }
  });
  operatorWatch.start(0);
  for (int n = 0; n < 200 && st.run.rail[0].txtSTATUS != "EMPTY MACHINE --PATTERN Complete"; ++n) {
    if (!st.run.tmrProcessEngineOPT && !operatorWatch.isActive()) sscmdDriveReady_Click(st, 0);
    engine->tmrProcessEngineOPT_Timer();
    Delay(st.clock(), 0.2);
  }
  ASSERT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(atRelease, QStringList{"0"}) << "the stroke cut short books nothing";
  EXPECT_EQ(texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid"),
            (QStringList{"1", "1", "1", "1", "0"}));
  const auto c = rows("VRORPT.MDB", "SELECT * FROM CURRENT");
  ASSERT_EQ(c.size(), 1);
  EXPECT_EQ(c[0]["PIECES"].toInt(), 4);
}

// A build-2 tag of a piece whose remark holds the tag record's separator "~": its length and
// finish print in their places (the remark's second half became the order, the order the tag,
// the tag the length and the length the finish).
TEST_F(AutoRun, PieceTagOfARemarkHoldingATildeKeepsItsFields) {
  setUpRun(1, 0, 1);
  st.shell.machineRecord.Mfg_Number = Build::Site2;
  PlanPiece piece{1, 40, 1, "B1", "LEFT~SASH"};
  writePlan(st, "FINAL_LIST0", {piece});
  writeList({{"P1", 40, "B1"}});
  showPlan(st, 0, {"144"});
  startRun(1);
  t.dialogs->always("in Drop in Rack", msgbox::Ok);
  t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  ASSERT_GT(runToEnd(1), 0);
  ASSERT_GE(labelCount(), 1);
  const QString tag = labelText(0);
  EXPECT_TRUE(tag.contains("A265,40,0,2,2,2,N,\"ORD1/")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("A60,75,0,3,2,2,N,\"40\"")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("   WHITE-LEFT SASH   P1\"")) << tag.toStdString();
}

// On build 2 NEXT pattern stops nothing, on one rail or two. Pressed while the rail moves to
// the first cut or while the saw strokes, the step in progress used to carry on: the stroke cut
// 40 in. and booked it as the 50 in. piece of pattern 2, which was never cut. Now the rail loads
// again for pattern 2 and books only what it cuts there.
TEST_F(AutoRun, NextPatternPressedDuringAStepBooksOnlyWhatIsCut) {
  const struct {
    qint16 dual;
    const char* during;
  } cases[] = {{1, "MOVE0.scr"}, {1, "Saw_Continue.scr"}, {0, "Saw_Continue.scr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.during);
    SCOPED_TRACE(c.dual);
    AutoRunRig f;
    f.setUpRun(c.dual ? 2 : 1, c.dual, c.dual ? 0 : 1);
    f.st.shell.machineRecord.Mfg_Number = Build::Site2;
    writePlan(f.st, "FINAL_LIST0",
              {{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {2, 50, 1, "B3"}, {2, 25, 1, "B4"}});
    f.writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}, {"P1", 50, "B3"}, {"P1", 25, "B4"}});
    f.script("Saw_Continue.scr", {"DELAY SEC: 1"});
    showPlan(f.st, 0, {"144", "144"});
    f.startRun(1);
    f.t.dialogs->always("LIST COMPLETED", msgbox::Ok);
    bool pressed = false;
    QTimer operatorWatch;  // presses NEXT in the first piece's move or stroke
    QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
      const QStringList log = f.logTexts("MOTION.LOG");
      if (!pressed && f.st.run.rail[0].Text9.text() == "1" && f.st.run.rail[0].LST_OPT.index == 0 &&
          !log.isEmpty() && log.last() == c.during) {
        pressed = true;
        SSCommand1_Click(f.st, 0);
      }
    });
    operatorWatch.start(0);
    ASSERT_GT(f.runToEnd(1), 0);
    ASSERT_TRUE(pressed);
    expectBookedAndCut(f, {"B1 0", "B2 0", "B3 1", "B4 1"}, {"50 B3", "25 B4"}, {"50", "25"});
  }
}

// On a DUAL machine rail 1 runs on while the operator types rail 2's new stock length on the
// keypad. A load of rail 1 meanwhile marked the stock size as the run's own, and the length
// typed for rail 2 was dropped: its pattern kept the old stock while its size box held the
// typed one, and the run loaded the old length.
TEST_F(AutoRun, ANewStockLengthTypedWhileTheOtherRailLoadsIsTaken) {
  setUpDualRun();
  startRun(1);
  t.dialogs->onAsk = [&](const DialogRequest& request) {
    if (request.text.contains("ENTER NEW MILL LENGTH")) engine->tmrProcessEngineOPT_Timer();
  };
  t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Ok, "120");
  sscmdSKIP_Click(st, 1);
  ASSERT_TRUE(t.dialogs->allAnswered());
  EXPECT_NE(Val(st.run.rail[0].txtNewSize), 0) << "rail 1 loaded while the keypad was open";
  const RailWork& w = st.run.rail[1];
  EXPECT_EQ(w.lstStartSize.items.value(0), "120.0");
  EXPECT_EQ(w.lstStartLocation.items.value(0), "MANUAL ENTRY");
  EXPECT_EQ(w.lst_BinName.items.value(0), "DROP");
}

// SELECT PART puts the rows of the part on the rail and its plan follows: the optimizer's run
// lets events run, so START can come before the plan (so can it while the part's material is
// still to be entered). The run took the rows for a pattern: it loaded a stock and cut them,
// after a plan stopped part way in that pattern's place. Rows that are no pattern of a plan
// are not run: the rail goes off line with PATTERN STOPPED.
TEST_F(AutoRun, TheRowsOfAPartWithoutItsPlanAreNotCut) {
  setUpRun(1, 0, 1);
  writeRunPlan(*this, "FINAL_LIST0");
  dropRack(0, 4);
  for (const bool planBefore : {false, true}) {
    SCOPED_TRACE(planBefore ? "a plan stopped part way" : "a fresh screen");
    if (planBefore) showPlan(st, 0, {"144", "144"});
    RailWork& w = st.run.rail[0];
    w.clearPieceLists();
    w.LST_OPT.fill({"40", "30.125"});
    w.lst_Qty.fill({"1", "1"});
    w.lst_Tag_ID.fill({"B1", "B2"});
    w.lst_FINISH.fill({"WHITE", "WHITE"});
    w.lst_NAME.fill({"P1", "P1"});
    t.write("MOTION.LOG", "");
    startRun(1);
    for (int n = 0; n < 20; ++n) {
      engine->tmrProcessEngineOPT_Timer();
      Delay(st.clock(), 0.2);
    }
    EXPECT_EQ(runTrace(), QStringList()) << runTrace().join(", ").toStdString();
    EXPECT_EQ(w.txtSTATUS, "PATTERN STOPPED.");
    EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
    EXPECT_EQ(texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 WHERE QTY_CUT <> 0"), QStringList());
  }
}

// STOP while both rails stand at a piece whose tag came out before its cut, then ON LINE of
// both rails and START: the rails load again and cut those pieces. Their tags were printed a
// second time, two tags more than pieces, and the unloader's tags ran one piece off for each.
TEST(AutoRunStop, AStopAndStartOfADualRunTagsEveryPieceOnce) {
  for (qint16 at : {STEP_CUT_POSITION, STEP_IN_POSITION, STEP_CUT}) {
    SCOPED_TRACE(at);
    struct Run : AutoRun {
      void TestBody() override {}
    } f;
    f.setUpDualRun();
    f.startRun(2);
    bool stopped = false;
    for (int n = 0; n < 800; ++n) {
      f.engine->tmrProcessEngineOPT_Timer();
      Delay(f.st.clock(), 0.2);
      if (!stopped && f.st.run.RAIL_STEP[0] == at && f.st.run.rail[0].LST_OPT.index == 1) {
        stopped = true;
        SSCommand8_Click(f.st);
        for (int r : {0, 1}) sscmdDriveReady_Click(f.st, r);
        sscmdStartEngine_Click(f.st);
      }
      for (int r : {0, 1})
        if (f.st.run.RAIL_ONLINE[r] == 0 && f.st.run.RAIL_STEP[r] == STEP_CHECK_LOAD)
          sscmdDriveReady_Click(f.st, r);
      if (f.st.run.rail[0].planDone && f.st.run.rail[1].planDone) break;
    }
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(f.st.run.rail[0].planDone && f.st.run.rail[1].planDone);
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT group_concat(QTY_CUT, '') FROM JOB1"),
              QStringList{"11111111"});
    EXPECT_EQ(f.labelCount(), 8) << "a tag for every piece of both rails, and one only";
  }
}
