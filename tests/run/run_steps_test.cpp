#include <gtest/gtest.h>

#include <QTimer>
#include <array>
#include <cmath>

#include "machine/moves.h"
#include "run/auto_run_rig.h"

namespace {

struct StepsRig : AutoRunRig {
  // One rail of a pusher machine standing at its load step with the stock loaded: the rail's
  // current pattern has the given pieces on `stock`.
  void loaded(const std::vector<PlanPiece>& plan, const QString& stock, qint16 dual = 0,
              qint16 pusher = 1) {
    setUpRun(1, dual, pusher);
    writePlan(st, "FINAL_LIST0", plan);
    writeList({});
    showPlan(st, 0, {stock});
    startRun(1);
    st.run.RAIL_STEP[0] = STEP_WAIT_LOAD;
  }
  void tick() {
    engine->tmrProcessEngineOPT_Timer();
    Delay(st.clock(), 0.2);
  }
  // The move targets sent to rail 1, in inches, each once however often it was sent.
  QStringList targets() {
    QStringList out;
    for (const auto& traj : recorder->trajectories) {
      const QString inches = QString::number(10 + std::abs(traj.position) / 1000.0, 'f', 3);
      if (out.isEmpty() || out.last() != inches) out << inches;
    }
    return out;
  }
};
struct RunSteps : ::testing::Test, StepsRig {};

void writeDrillTable(Station& st, const std::vector<std::array<QString, 3>>& rows) {
  Database db;
  ASSERT_TRUE(db.create(st.files.path("Fabrication.mdb")));
  ASSERT_TRUE(db.createTable("DRILL", {{"FabNumber", ColumnType::Integer},
                                       {"HolePercent", ColumnType::Text},
                                       {"HoleOffset0", ColumnType::Text},
                                       {"HoleOffset1", ColumnType::Text}}));
  for (const auto& r : rows)
    ASSERT_TRUE(db.exec("INSERT INTO DRILL VALUES (?, ?, ?, ?)", {r[0], r[1], r[2], r[2]}));
}

}  // namespace

// The stock must hold the current piece, MINDIM and the trim: 100 + 10 + 1 = 111 in.
TEST_F(RunSteps, ShortStockIsRefusedWithTheLengthRequired) {
  struct Case {
    QString stock;
    qint16 stepAfter;
  } cases[] = {{"110.9", STEP_LOAD}, {"111", STEP_TRIM_CUT}};
  for (const Case& c : cases) {
    StepsRig f;
    f.loaded({{1, 100, 1, "B1"}}, c.stock);
    if (c.stepAfter == STEP_LOAD)
      f.t.dialogs->expect("Not Enough Material.\r\n111 inches required.", msgbox::Ok);
    f.tick();
    EXPECT_EQ(f.st.run.RAIL_STEP[0], c.stepAfter) << c.stock.toStdString();
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    if (c.stepAfter == STEP_LOAD) {
      EXPECT_EQ(f.t.dialogs->seen().back().title, "Short Material");
      EXPECT_TRUE(f.texts("VRO_REPORT.MDB", "SELECT * FROM OPTIMIZATION").isEmpty())
          << "a refused stock is not recorded";
    }
  }
}

// Stock 144, trim 1: three quarters of the trim off the measured length, the whole trim off the
// start size on a DUAL machine (three quarters again on build 2).
TEST_F(RunSteps, TrimTargetByMachine) {
  struct Case {
    qint16 dual, pusher, build;
    float target;
    qint16 next;
  } cases[] = {{0, 1, 0, 143.25f, STEP_TRIM_CUT},
               {1, 0, 0, 143, STEP_TRIM_POSITION},
               {1, 1, 0, 143, STEP_TRIM_CUT},
               {1, 0, 2, 143.25f, STEP_TRIM_POSITION}};
  for (const Case& c : cases) {
    StepsRig f;
    f.loaded({{1, 40, 1, "B1"}}, "144", c.dual, c.pusher);
    f.st.shell.machineRecord.Mfg_Number = c.build;
    f.tick();
    SCOPED_TRACE(
        QString("dual %1 pusher %2 build %3").arg(c.dual).arg(c.pusher).arg(c.build).toStdString());
    EXPECT_EQ(f.st.run.RAIL_STEP[0], c.next);
    EXPECT_FLOAT_EQ(f.st.machine.AXIS_TARGET[0], c.target);
    if (c.next == STEP_TRIM_CUT) EXPECT_NEAR(f.position(), c.target, 0.05) << "a verified move";
    EXPECT_EQ(f.texts("VRO_REPORT.MDB", "SELECT LENGTH, BIN_INFO FROM OPTIMIZATION"),
              QStringList{"144 STOCK"});
  }
}

// Measured 144, entered 143.5: the eye's distance 10 becomes 10.5 and the rail loads again.
// Cancel or a text that is no number changes nothing and keeps the request for the next load.
TEST_F(RunSteps, PhotoEyeCalibrationAtTheNextMeasuredLoad) {
  struct Case {
    int answer;
    QString entry;
    float eye;
    qint16 next;
    bool pending;
  } cases[] = {{msgbox::Ok, "143.5", 10.5f, STEP_LOAD, false},
               {msgbox::Ok, "143 1/2", 10.5f, STEP_LOAD, false},  // a tape's reading
               {msgbox::Cancel, "", 10, STEP_TRIM_CUT, true},
               {msgbox::Ok, "ABC", 10, STEP_TRIM_CUT, true}};
  for (const Case& c : cases) {
    StepsRig f;
    f.loaded({{1, 40, 1, "B1"}}, "144");
    f.st.shell.params.EYE_TO_SAW[0] = 10;
    f.st.run.PHOTO_EYE_CALIBRATION = true;
    f.t.dialogs->expect("PLEASE ENTER MEASURED PART LENGTH", c.answer, c.entry);
    if (!c.pending) f.t.dialogs->expect("PHOTO EYE DISTANCE CHANGED TO 10.5", msgbox::Ok);
    f.tick();
    EXPECT_TRUE(f.t.dialogs->allAnswered()) << c.entry.toStdString();
    EXPECT_FLOAT_EQ(f.st.shell.params.EYE_TO_SAW[0], c.eye);
    EXPECT_EQ(f.st.run.RAIL_STEP[0], c.next);
    EXPECT_EQ(f.st.run.PHOTO_EYE_CALIBRATION, c.pending);
  }
}

// A drop used as stock leaves its slot once, however often the load step runs for it and also
// when the operator then discards it with Change Length; a new plan's drop of the same length
// is another stick.
TEST_F(RunSteps, ADropUsedAsStockLeavesItsRackOnce) {
  setUpRun(1, 0, 1);
  writePlan(st, "FINAL_LIST0", {{1, 40, 1, "B1"}});
  writeList({});
  dropRack(0, 3);
  {
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    ASSERT_TRUE(db.exec("UPDATE RACK1 SET NAME = 'P1', FINISH = 'WHITE', QTY = 1, LENGTH = 96"));
  }
  const auto drops = [&] { return texts("dropbins.mdb", "SELECT QTY FROM RACK1 ORDER BY rowid"); };
  const auto plan = [&] {
    showPlan(st, 0, {"96"});
    st.run.rail[0].lst_BinName.fill({"RACK1"});
    st.run.rail[0].lst_BinName.select(0);
  };
  plan();
  startRun(1);
  for (int i = 0; i < 3; ++i) {
    st.run.RAIL_STEP[0] = STEP_LOAD;  // a stop, a short stock: the load step runs again
    st.run.RAIL_ONLINE[0] = -1;
    tick();
  }
  EXPECT_EQ(drops(), (QStringList{"0", "1", "1"}));
  t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Cancel);
  sscmdSKIP_Click(st, 0);
  EXPECT_EQ(drops(), (QStringList{"0", "1", "1"})) << "the discarded drop had left already";

  // The list optimized again: the plan reader's new pull lists, whose first pattern is the
  // next 96 in. drop.
  st.run.rail[0].clearPullLists();
  plan();
  st.run.RAIL_STEP[0] = STEP_LOAD;
  st.run.RAIL_ONLINE[0] = -1;
  st.run.tmrProcessEngineOPT = true;
  st.machine.AXIS_HALT[0] = 0;
  tick();
  EXPECT_EQ(drops(), (QStringList{"0", "0", "1"}));
}

// Drill table: FAB-1 one hole at 10 % + 1 in., FAB-3 at 5 %, FAB-2 at 50 %. Pattern: 40 in.
// FAB-1, 30 in. FAB-3, 30 in. FAB-2, on 144 in.; MIN_CUT_LENGTH 12, kerf 0.125.
//
// Worked out by hand: at the load the first piece's hole lies 40 x 0.1 + 1 = 5 in. from its end,
// within MIN_CUT_LENGTH, so it is drilled during loading at the load position 146.125. Trim at
// 143.25, then 143.125. The first piece's hole would lie at 143.125 + 0.125 - 4 + 1 + 12 =
// 152.25, past the saw; the next piece's hole (30 x 0.05 + 0.125 = 1.625 < 12) is drilled early
// at 143.125 - 40 - 1.5 + 12 = 113.625 before the cut at 103.125. The second piece's hole is
// done, so it is cut at 103 - 30 = 73. The third piece's hole lies at 72.875 + 0.125 - 15 + 12 =
// 70, within reach: drilled there, then the cut at 72.875 - 30 = 42.875 and the back-off to
// 44.875.
TEST_F(RunSteps, DrillingFollowsTheDrillTableIncludingDuringLoading) {
  setUpRun(1, 0, 1);
  writeDrillTable(st, {{"1", "10", "1"}, {"2", "50", "0"}, {"3", "5", "0"}});
  PlanPiece a{1, 40, 1, "B1", "FAB-1^"}, b{1, 30, 1, "B2", "FAB-3"}, c{1, 30, 1, "B3", "FAB-2"};
  writePlan(st, "FINAL_LIST0", {a, b, c});
  writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}, {"P1", 30, "B3"}});
  showPlan(st, 0, {"144"});
  startRun(1);
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  ASSERT_GT(runToEnd(1), 0);

  EXPECT_EQ(targets(), (QStringList{"146.125", "143.250", "113.625", "103.125", "73.000", "70.000",
                                    "42.875", "44.875"}));
  QStringList scripts;
  for (const QString& line : runTrace())
    if (line.startsWith("drill") || line == "Saw_Continue.scr" || line.startsWith("LOAD MOVE") ||
        line.startsWith("P4"))
      scripts << line;
  EXPECT_EQ(scripts,
            (QStringList{"drill0.scr", "LOAD MOVE 0 -143.25", "drill0.scr",
                         "P4 - Axis0 POSITION = 143.125 - 40 - 0 = 103.125", "Saw_Continue.scr",
                         "P4 - Axis0 POSITION = 103 - 30 - 0 = 73", "Saw_Continue.scr",
                         "drill0.scr", "P4 - Axis0 POSITION = 72.875 - 30 - 0 = 42.875"}));
  EXPECT_EQ(texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1"), QStringList{"3"});
}

// Every hole of a piece is drilled once, at its place, however the holes are shared out: a
// first hole nearer the leading end than the saw's 12 in. is drilled early, before the cut of
// the piece ahead, and the piece's other holes after that cut; the piece ahead drills its own
// holes before that early hole. Holes 25/75 % (FAB-1), 50/75 % (FAB-2) and 10 % (FAB-4).
TEST_F(RunSteps, EveryHoleIsDrilledOnceWhateverIsDrilledEarly) {
  struct Case {
    const char* name;
    std::vector<PlanPiece> plan;
    QStringList targets;
    int drills;
  };
  const Case cases[] = {
      {"the 40 in. piece's first hole early, its second (30 in.) once after the cut",
       {{1, 30, 1, "B1"}, {1, 40, 1, "B2", "FAB-1"}, {1, 30, 1, "B3"}},
       {"146.125", "143.250", "115.125", "113.125", "95.125", "73.000", "42.875", "44.875"},
       2},
      {"the 30 in. piece's own holes (15 and 22.5 in.), then the next one's early hole, then the "
       "cut",
       {{1, 30, 1, "B1"}, {1, 30, 1, "B2", "FAB-2"}, {1, 30, 1, "B3", "FAB-4"}, {1, 30, 1, "B4"}},
       {"146.125", "143.250", "113.125", "110.125", "102.625", "92.000", "83.000", "52.875",
        "22.750", "24.750"},
       3},
      {"two early holes two pieces apart: the second is drilled too",
       {{1, 20, 1, "B1"},
        {1, 30, 1, "B2", "FAB-4"},
        {1, 20, 1, "B3"},
        {1, 30, 1, "B4", "FAB-4"},
        {1, 20, 1, "B5"}},
       {"146.125", "143.250", "132.125", "123.125", "93.000", "81.875", "72.875", "42.750",
        "22.625", "24.625"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepsRig f;
    f.setUpRun(1, 0, 1);
    writeDrillTable(f.st, {{"1", "25,75", "0"}, {"2", "50,75", "0"}, {"4", "10", "0"}});
    writePlan(f.st, "FINAL_LIST0", c.plan);
    std::vector<ListRow> rows;
    for (const PlanPiece& piece : c.plan) rows.push_back({"P1", piece.length, piece.bin});
    f.writeList(rows);
    showPlan(f.st, 0, {"144"});
    f.startRun(1);
    f.t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
    ASSERT_GT(f.runToEnd(1), 0);

    EXPECT_EQ(f.targets(), c.targets);
    EXPECT_EQ(f.runTrace().count("drill0.scr"), c.drills) << f.runTrace().join("|").toStdString();
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1"),
              QStringList{QString::number(c.plan.size())});
  }
}

// On a two-rail machine rail 1 drills the first hole of its next piece while loading, and
// rail 2 waits at a hole of its own: one stroke of the drill serves both, and rail 1 goes on
// with its load (trim target, trim move), not to a cut from the last stock's position. Rail 2
// goes on to its cut: its hole was drilled by that stroke (it drilled it a second time alone).
TEST_F(RunSteps, AHoleDrilledDuringLoadingWithTheOtherRailStillTrimsTheStock) {
  setUpRun(2, 1, 0);
  script("DRILLTWO.scr", {"DELAY SEC: 0.1"});
  writeDrillTable(st, {{"3", "20", "0"}});
  // The next piece's hole lies 6 in. from its end, within MIN_CUT_LENGTH of the saw.
  writePlan(st, "FINAL_LIST0", {{1, 40, 1, "B1", "FAB-8"}, {1, 30, 1, "B2", "FAB-3"}});
  writePlan(st, "FINAL_LIST1", {{1, 50, 1, "B3"}});
  writeList({{"P1", 40, "B1"}, {"P1", 30, "B2"}, {"P1", 50, "B3"}});
  showPlan(st, 0, {"144"});
  showPlan(st, 1, {"144"});
  startRun(2);
  st.run.RAIL_STEP[0] = STEP_WAIT_LOAD;
  st.run.RAIL_STEP[1] = STEP_DRILL;
  tick();
  QStringList trace;
  for (const QString& line : runTrace())
    if (line.startsWith("DRILLTWO") || line.startsWith("drill") || line.startsWith("LOAD MOVE") ||
        line.startsWith("P4"))
      trace << line;
  EXPECT_EQ(trace, (QStringList{"DRILLTWO.scr", "LOAD MOVE 0 -143"}))
      << runTrace().join("|").toStdString();
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_TRIM_POSITION);
  EXPECT_EQ(st.machine.AXIS_TARGET[0], 143.0f) << "the trim target of the 144 in. stock";
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_CUT_POSITION);
}

// Rail 1 trims its stock with one saw stroke while rail 2 stands elsewhere. On line at its cut,
// rail 2's piece is cut by the stroke and booked in the list and in the production records
// (it had no record). Off line in the middle of its piece, rail 2 had nothing at the saw: its
// step and target stay (it was booked as trimmed and went to its next piece a kerf short).
TEST_F(RunSteps, TheOtherRailAtATrimStroke) {
  struct Case {
    qint16 step;
    qint16 online;
    qint16 stepAfter;
    float targetAfter;
    QStringList records;
  } cases[] = {{STEP_CUT, -1, STEP_NEXT_PART, 79.875f, {"50 B3"}},
               {STEP_CUT_POSITION, 0, STEP_CUT_POSITION, 80, {}},
               {STEP_WAIT_LOAD, 0, STEP_WAIT_LOAD, 80, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    StepsRig f;
    f.setUpRun(2, 1, 0);
    writePlan(f.st, "FINAL_LIST0", {{1, 40, 1, "B1"}});
    writePlan(f.st, "FINAL_LIST1", {{1, 50, 1, "B3"}, {1, 30, 1, "B4"}});
    f.writeList({{"P1", 40, "B1"}, {"P1", 50, "B3"}, {"P1", 30, "B4"}});
    showPlan(f.st, 0, {"144"});
    showPlan(f.st, 1, {"144"});
    f.startRun(2);
    f.st.run.RAIL_STEP[0] = STEP_TRIM_CUT;
    f.st.machine.AXIS_TARGET[0] = 143;
    Load_Machine(f.st, 80, 1);  // rail 2 stands clear of the saw
    Delay(f.st.clock(), 10);
    f.st.run.RAIL_STEP[1] = c.step;
    f.st.run.RAIL_ONLINE[1] = c.online;
    f.st.machine.AXIS_TARGET[1] = 80;
    f.tick();
    EXPECT_EQ(f.st.run.RAIL_STEP[0], STEP_NEXT_PART);
    EXPECT_EQ(f.st.run.RAIL_STEP[1], c.stepAfter);
    EXPECT_FLOAT_EQ(f.st.machine.AXIS_TARGET[1], c.targetAfter);
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1"),
              QStringList{c.records.isEmpty() ? "0" : "1"});
    EXPECT_EQ(f.texts("VRO_REPORT.MDB",
                      "SELECT LENGTH, BIN_INFO FROM \"P1~WHITE\" WHERE BATCH = 0 ORDER BY rowid"),
              c.records);
  }
}

// While a stock is loaded the status line names the hole the rail moves to, in the run's
// "##.00#" inches: the current piece's hole near its leading end (FAB-1, 10 % + 1 in. of
// 40 in.) at the load position, or the next piece's (FAB-3, 5 % of 20 in.) at 143.875 - 1 -
// 117.5 x 5 % + 12 = 149 in. FAB-9 has no holes.
TEST_F(RunSteps, TheStatusLineNamesTheHoleDrilledDuringLoading) {
  struct Case {
    std::vector<PlanPiece> plan;
    QString status;
  } cases[] = {{{{1, 40, 1, "B1", "FAB-1"}}, " EARLY DRILL -- 146.00 in."},
               {{{1, 117.5f, 1, "B1", "FAB-9"}, {1, 20, 1, "B2", "FAB-3"}},
                "NEXT EARLY DRILL -- 149.00 in."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.toStdString());
    StepsRig f;
    f.loaded(c.plan, "143.875");
    writeDrillTable(f.st, {{"1", "10", "1"}, {"3", "5", "0"}});
    f.st.machine.AXIS_TARGET[0] = 146;  // where the load move left the stop
    QStringList seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const QString& status = f.st.run.rail[0].txtSTATUS;
      if (seen.isEmpty() || seen.last() != status) seen << status;
    });
    watch.start();
    f.tick();
    EXPECT_TRUE(seen.contains(c.status)) << seen.join("|").toStdString();
    EXPECT_EQ(f.runTrace().count("drill0.scr"), 1);
  }
}
