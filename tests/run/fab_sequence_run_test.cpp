#include "run/fab_sequence_run.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "optimizer/drop_racks.h"
#include "platform/printer/raw_print.h"
#include "records/records_fixture.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/run_fixture.h"
#include "scripts/script_rig.h"
#include "services/vromsg.h"

namespace {

// A build-12 line on the simulated serial machine: one rail from 10 to 150 in. at 1000 counts
// an inch, 144 in. stock with kerf 0.125, trim 1 and 2 in. of back-up, holes measured without
// a drill distance, labels and reporting on, and a drop rack with one free slot. The move
// script moves the stop to the run's target and the heads' and the saw's scripts take a
// moment; every other script is missing, so the motion log shows that it was called and
// nothing else happens.
struct FabRig : ScriptRig {
  CapturingPrintSink* labels = nullptr;

  void setUp(const std::vector<PlanPiece>& plan, const QStringList& stocks) {
    setUpRig();
    runSettings(st);
    Parameters& p = st.shell.params;
    p.BACKUP_DISTANCE[0] = 2;
    p.MERGE_MASK = "*.saw";
    p.PRINT_LABELS = 1;
    p.ENABLE_REPORTING = -1;
    p.DROP_TRACKING = -1;
    MACHINE_RECORD& m = st.shell.machineRecord;
    m.Mfg_Number = 12;
    m.Fabricate = 5;
    m.AUTOMATIC = 1;
    m.Max_Axis = 1;
    st.optimizer.MAT_STR_TEMP[0] = -12;  // cancels MIN_CUT_LENGTH in the drill distance
    t.write("MOTION.LOG", "");
    t.write("DEBUG.txt", "");
    Make_Record_Databases(t);
    Database options;
    ASSERT_TRUE(options.create(t.path("OPTIONS.MDB")));
    options.close();
    auto sink = std::make_unique<CapturingPrintSink>();
    labels = sink.get();
    st.records.labelSink = std::move(sink);
    ASSERT_EQ(Create_Bin_Table(st, "RACK1"), "RACK1");
    Database racks;
    ASSERT_TRUE(openDropBinsDatabase(st, racks));
    ASSERT_TRUE(
        racks.exec("INSERT INTO RACK1 (BIN_NUMBER, SLOT, NAME, QTY, LENGTH, "
                   "Acceptable_Products, Preference, Min_Size, Max_Size) "
                   "VALUES (1, 1, '', 0, 0, 'ALL', 1, 12, 288)"));
    racks.close();
    st.optimizer.drops.rail[0].List2.fill({"RACK1"});
    t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
    script("move0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
    for (const char* head : {"FAB1.scr", "FAB2.scr", "FAB1FAB2.scr", "saw.scr"})
      script(head, {"DELAY SEC: 0.1"});
    writePlan(st, "FINAL_LIST0", plan);
    showPlan(st, 0, stocks);
    for (int a = 0; a < 4; ++a) st.machine.AXIS_HALT[a] = 0;
    st.run.RAIL_ONLINE[0] = -1;
  }

  // The motion log's texts from the operator's CONTINUE on, `keep` selecting the lines.
  QStringList runLog(const QStringList& keep) {
    QStringList out;
    bool started = false;
    for (const QString& line : motionLog().split("\r\n", Qt::SkipEmptyParts)) {
      const QString text = line.mid(line.indexOf("->") + 2);
      started = started || text == "CONTINUE.SCR";
      if (started && keep.contains(text)) out << text;
    }
    return out;
  }
  // The stop positions the rail was sent to, in inches (a move sends its target more than
  // once).
  QStringList moves() {
    QStringList out;
    for (const auto& traj : recorder->trajectories) {
      const QString inches = QString::number(10 + std::abs(traj.position) / 1000.0);
      if (out.isEmpty() || out.last() != inches) out << inches;
    }
    return out;
  }
  QVariantMap counters() {
    Database db;
    EXPECT_TRUE(db.open(t.path("VRORPT.MDB")));
    auto q = db.select("SELECT PIECES, CUTS, PATTERNS, NO_STICKS FROM CURRENT");
    QVariantMap out;
    if (q && q->next())
      out = {{"PIECES", q->value(0).toInt()},
             {"CUTS", q->value(1).toInt()},
             {"PATTERNS", q->value(2).toInt()},
             {"NO_STICKS", q->value(3).toInt()}};
    return out;
  }
  // The part table's rows: record kind and length.
  QStringList records() {
    Database db;
    EXPECT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    QStringList out;
    auto q = db.select("SELECT BATCH, LENGTH FROM \"P1~WHITE\" ORDER BY rowid");
    while (q && q->next()) out << q->value(0).toString() + ':' + q->value(1).toString();
    return out;
  }
  QString rack() {
    Database db;
    EXPECT_TRUE(openDropBinsDatabase(st, db));
    auto q = db.select("SELECT NAME, QTY, LENGTH FROM RACK1");
    return q && q->next() ? q->value(0).toString() + ' ' + q->value(1).toString() + ' ' +
                                q->value(2).toString()
                          : QString();
  }
  // The piece labels printed: the length field of each job.
  int pieceLabels() {
    int n = 0;
    for (const RawPrintJob& job : labels->jobs)
      if (!QString::fromLatin1(job.bytes).contains("DROP")) ++n;
    return n;
  }
};

struct FabSequenceRun : ::testing::Test, FabRig {};

// A metric station: the plan and the typed lengths are millimetres, the machine's positions
// inches. The plan of OneStartWorksOneStockInPlanOrder in mm (40 and 30 in. from 144 in.
// stock), with its hole 5 in. from the leading end as the hole text gives it.
struct MetricFabRig : FabRig {
  void setUpMetric() {
    setUp({{1, 1016, 1, "B1", R"(A\5\)", 3657.6f}, {1, 762, 1, "B2", {}, 3657.6f}}, {"3657.6"});
    Parameters& p = st.shell.params;
    p.METRIC = 1;
    p.UNIT_FACTOR = 25.4f;
    p.LENGTH_FORMAT = QStringLiteral("###0.0");
    p.UNIT_SUFFIX = QStringLiteral(" mm");
    showPlan(st, 0, {"3657.6"});
    st.machine.AXIS_HALT[0] = 0;
  }
};

const QStringList kScripts{"CONTINUE.SCR", "move0.scr", "FAB1.scr",  "FAB2.scr",
                           "FAB1FAB2.scr", "saw.scr",   "CUT START", "unload0.scr"};

TEST_F(FabSequenceRun, OneStartWorksOneStockInPlanOrder) {
  // Pattern 1: 40 in. with a hole 5 in. from its leading end, then 30 in.; pattern 2 follows.
  setUp({{1, 40, 1, "B1", R"(A\5\)"}, {1, 30, 1, "B2"}, {2, 50}}, {"144", "144"});
  st.run.UNLOAD_LIST_ACTIVE = true;
  RunEngine engine(st);
  sscmdStartEngine_Click(st);
  ASSERT_TRUE(st.run.tmrProcessEngineOPT);
  engine.tmrProcessEngineOPT_Timer();

  // Load at 144 + 2; trim 144 - 1 - 0.125; the holes 5 in. from either end of the first piece;
  // the piece cuts 0.125 + 40 and 0.125 + 30 further on.
  EXPECT_EQ(moves(), QStringList({"146", "142.875", "137.875", "107.875", "102.75", "72.625"}));
  EXPECT_EQ(runLog(kScripts),
            QStringList({"CONTINUE.SCR", "move0.scr", "CUT START", "saw.scr", "move0.scr",
                         "FAB1.scr", "move0.scr", "FAB2.scr", "move0.scr", "CUT START", "saw.scr",
                         "move0.scr", "CUT START", "saw.scr"}));
  EXPECT_EQ(QString::fromLatin1(t.read("FAB_SEQUENCE.LOG")).count("\r\n"), 2 + 2 + 5);

  // The trim cut books nothing; each piece once; then the stock.
  EXPECT_EQ(counters(),
            QVariantMap({{"PIECES", 2}, {"CUTS", 2}, {"PATTERNS", 1}, {"NO_STICKS", 1}}));
  EXPECT_EQ(records(), QStringList({"1:144", "0:40", "0:30"}));
  EXPECT_EQ(pieceLabels(), 2) << "one tag per piece, none after the last cut";
  EXPECT_TRUE(rack().startsWith("P1 1 ")) << rack().toStdString();
  EXPECT_EQ(st.run.lstBIN.items, QStringList({"B1", "B2"})) << "the unloader gets both bins";

  // One stock per START: the timer is off, the rail off line, the next pattern shown.
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.rail[0].sscmdDriveReady, "START");
  EXPECT_EQ(st.run.rail[0].Text9.text(), "2");
}

// A semi-automatic pusher waits at each cut with "SAW_Continue.scr" where the CUEPLAN folder
// holds "SAW_CONTINUE.scr", else with "Continue.scr", as the automatic run does; a copy that
// only the program folder holds is not the script folder's (it took SAW_Continue.scr).
// Without the script that holds it, SEMI mode would cut every piece unasked: the stock is
// refused before its first cut.
TEST(FabSequenceSemi, EachCutWaitsWithTheScriptFoldersContinueScript) {
  const struct {
    const char* folder;
    const char* script;
    bool present;
  } cases[] = {{"CUEPLAN/", "SAW_Continue.scr", true},
               {"", "Continue.scr", true},
               {"", "Continue.scr", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.present ? "" : " without Continue.scr"));
    FabRig f;
    f.setUp({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}}, {"144"});
    f.st.shell.machineRecord.Pusher = 1;
    f.st.shell.machineRecord.AUTOMATIC = 0;
    f.script("SAW_CONTINUE.scr", {}, c.folder);
    if (c.present)
      f.script("Continue.scr", {});
    else
      f.t.dialogs->expect("FABRICATION SEQUENCE FAILED -- no script Continue.scr", msgbox::Ok);
    NZT_PROCESS_ENGINE_OPT(f.st);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    const QStringList cuts{c.script, "saw.scr", c.script, "saw.scr", c.script, "saw.scr"};
    EXPECT_EQ(f.runLog({"SAW_Continue.scr", "Continue.scr", "saw.scr"}),
              c.present ? cuts : QStringList())
        << "the trim cut and both pieces";
    EXPECT_EQ(f.counters().value("PIECES").toInt(), c.present ? 2 : 0);
  }
}

// With the drill 12 in. from the saw, a hole 10 in. from the first piece's leading end is
// drilled before the trim cut: the plan lists it ahead of the trim, and the stock is worked.
TEST_F(FabSequenceRun, AHoleDrilledBeforeTheTrimCutIsWorkedInPlanOrder) {
  setUp({{1, 40, 1, "B1", R"(A\10\)"}, {1, 30, 1, "B2"}}, {"144"});
  st.optimizer.MAT_STR_TEMP[0] = 0;
  NZT_PROCESS_ENGINE_OPT(st);

  QStringList moved = moves();
  ASSERT_FALSE(moved.isEmpty());
  moved.removeLast();  // the machine is emptied at the end
  EXPECT_EQ(moved, QStringList({"146", "144.875", "142.875", "124.875", "102.75", "72.625"}));
  EXPECT_EQ(runLog(kScripts),
            QStringList({"CONTINUE.SCR", "move0.scr", "FAB1.scr", "move0.scr", "CUT START",
                         "saw.scr", "move0.scr", "FAB2.scr", "move0.scr", "CUT START", "saw.scr",
                         "move0.scr", "CUT START", "saw.scr"}));
  EXPECT_EQ(counters(),
            QVariantMap({{"PIECES", 2}, {"CUTS", 2}, {"PATTERNS", 1}, {"NO_STICKS", 1}}))
      << "the first cut is the trim cut, though not the plan's first operation";
  EXPECT_EQ(records(), QStringList({"1:144", "0:40", "0:30"}));
}

// The labels switch as loaded at start (-1, until the options screen is closed) is on: every
// piece gets its tag, and the drop its tag and the placing message.
TEST_F(FabSequenceRun, LabelsSwitchedOnAtStartTagEveryPiece) {
  setUp({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}}, {"144"});
  st.shell.params.PRINT_LABELS = -1;
  t.dialogs->expect("Place ", msgbox::Ok);
  RunEngine engine(st);
  sscmdStartEngine_Click(st);
  engine.tmrProcessEngineOPT_Timer();
  EXPECT_EQ(pieceLabels(), 2);
  EXPECT_EQ(int(labels->jobs.size()) - pieceLabels(), 1) << "the drop's tag";
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// The drop's notice waits for the operator's OK with the stock already booked and the drop's
// tag printed: a power cut while it waits loses no cut that was made.
TEST_F(FabSequenceRun, TheDropNoticeWaitsWithTheStockBooked) {
  setUp({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}}, {"144"});
  st.shell.params.PRINT_LABELS = -1;
  QVariantMap atNotice;
  int tagsAtNotice = -1;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (!r.text.startsWith("Place ")) return;
    atNotice = counters();
    tagsAtNotice = int(labels->jobs.size());
  };
  t.dialogs->expect("Place ", msgbox::Ok);
  RunEngine engine(st);
  sscmdStartEngine_Click(st);
  engine.tmrProcessEngineOPT_Timer();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(atNotice, QVariantMap({{"PIECES", 2}, {"CUTS", 2}, {"PATTERNS", 1}, {"NO_STICKS", 1}}));
  EXPECT_EQ(tagsAtNotice, 3) << "both pieces' tags and the drop's";
}

// The two-saw run switches the saw off once the stock is booked: an error picture of
// SAW_OFF.SCR waits for the operator with no cut made left out of the counters.
TEST_F(FabSequenceRun, TwoSawRunSwitchesTheSawOffWithTheStockBooked) {
  setUp({{1, 40}, {1, 30}}, {"144"});
  t.write("ERROR/12.txt", "SAW DID NOT STOP\r\n");
  script("SAW_OFF.SCR", {"WAIT SEC1: 1 BOARD 1 CLAMPED NOR ERR CODE: *12*"});
  QVariantMap atPicture;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (r.kind == "ERROR_MSGBOX") atPicture = counters();
  };
  t.dialogs->expect("/ERROR/12.txt", msgbox::Cancel);
  ProcessEngineOPT_DualSAW(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(atPicture,
            QVariantMap({{"PIECES", 2}, {"CUTS", 2}, {"PATTERNS", 1}, {"NO_STICKS", 1}}));
}

TEST_F(FabSequenceRun, NoSawStillBooksEveryPieceAndTheLastPatternEmptiesTheMachine) {
  setUp({{1, 40}, {1, 30}}, {"144"});
  t.write("NO_SAW.txt", "");
  t.write("Waste_Msg.txt", "");
  t.dialogs->expect("CHECK WASTE BIN!", msgbox::Ok);
  NZT_PROCESS_ENGINE_OPT(st);

  EXPECT_EQ(runLog({"saw.scr", "CUT START"}), QStringList());
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(moves().last(), "74.625") << "out to the last cut plus the back-up distance";
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.rail[0].sscmdDriveReady, "START");
}

// START after the last stock of the plan loads nothing: the plan is cut. The two-saw run
// likewise.
TEST_F(FabSequenceRun, AFinishedPlanLoadsNoFurtherStock) {
  setUp({{1, 40}, {1, 30}}, {"144"});
  NZT_PROCESS_ENGINE_OPT(st);
  ASSERT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  const qsizetype moved = moves().size();

  RunEngine engine(st);
  sscmdDriveReady_Click(st, 0);
  sscmdStartEngine_Click(st);
  engine.tmrProcessEngineOPT_Timer();
  EXPECT_EQ(moves().size(), moved) << "no load";
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "LIST COMPLETE");
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);

  ProcessEngineOPT_DualSAW(st);
  EXPECT_EQ(moves().size(), moved);
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);
}

// The next pattern cannot be read (the plan table went empty during the stock): START loads
// no stock for its "0" piece, in either run.
TEST_F(FabSequenceRun, APatternThatCannotBeReadLoadsNoStock) {
  setUp({{1, 40}, {1, 30}, {2, 50}}, {"144", "144"});
  writePlan(st, "FINAL_LIST0", {});
  NZT_PROCESS_ENGINE_OPT(st);
  ASSERT_EQ(st.run.rail[0].LST_OPT.items, QStringList{"0"});
  const qsizetype moved = moves().size();

  st.machine.AXIS_HALT[0] = 0;
  NZT_PROCESS_ENGINE_OPT(st);
  EXPECT_EQ(moves().size(), moved) << "no load";
  EXPECT_EQ(st.run.StatusBar, "PATTERN STOPPED.");
  ProcessEngineOPT_DualSAW(st);
  EXPECT_EQ(moves().size(), moved);
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);
}

TEST_F(FabSequenceRun, MetricStationWorksTheStockAtTheSamePositionsInInches) {
  MetricFabRig fab;
  fab.setUpMetric();
  NZT_PROCESS_ENGINE_OPT(fab.st);
  QStringList moves = fab.moves();
  ASSERT_FALSE(moves.isEmpty()) << fab.st.run.StatusBar.toStdString();
  moves.removeLast();  // the machine is emptied at the end
  EXPECT_EQ(moves, QStringList({"146", "142.875", "137.875", "107.875", "102.75", "72.625"}));
  EXPECT_EQ(fab.counters().value("PIECES").toInt(), 2);

  MetricFabRig saws;
  saws.setUpMetric();
  ProcessEngineOPT_DualSAW(saws.st);
  moves = saws.moves();
  ASSERT_FALSE(moves.isEmpty()) << saws.st.run.StatusBar.toStdString();
  moves.removeLast();
  EXPECT_EQ(moves, QStringList({"146.125", "142.875", "102.75", "72.75"}));
  EXPECT_EQ(saws.counters().value("PIECES").toInt(), 2);
}

// The two-saw run on a metric station measures the drop at the saw in inches and files and
// shows it in millimetres, as the racks and the plan hold lengths: 72.75 in. left of the
// 144 in. stock is a drop of 1847.85 mm. Not filed, it makes the yield of the stock.
TEST_F(FabSequenceRun, MetricTwoSawRunFilesAndCountsTheDropInMillimetres) {
  for (const bool tracking : {true, false}) {
    SCOPED_TRACE(tracking ? "filed" : "not filed");
    MetricFabRig saws;
    saws.setUpMetric();
    saws.st.shell.params.DROP_TRACKING = tracking ? -1 : 0;
    Database racks;
    ASSERT_TRUE(openDropBinsDatabase(saws.st, racks));
    ASSERT_TRUE(racks.exec("UPDATE RACK1 SET Min_Size = 304.8, Max_Size = 7315.2"));
    racks.close();
    ProcessEngineOPT_DualSAW(saws.st);
    ASSERT_EQ(saws.counters().value("PIECES").toInt(), 2);
    if (tracking) {
      const QStringList filed = saws.rack().split(' ');
      ASSERT_EQ(filed.size(), 3) << saws.rack().toStdString();
      EXPECT_EQ(filed.mid(0, 2), (QStringList{"P1", "1"}));
      EXPECT_NEAR(filed[2].toDouble(), 1847.85, 0.2);
      // (D + M - trim - 3 kerfs) / (D + M) with D + M the 3657.6 mm stock, the trim and
      // kerfs (1.375 in.) being 34.9 mm
      EXPECT_EQ(saws.st.run.rail[0].txtYIELD.toStdString(), "99.0%");
    } else {
      EXPECT_EQ(saws.rack(), " 0 0");
      // (3657.6 - 25.4 - 1847.85) / (3657.6 - 25.4), the trim of 1 in. being 25.4 mm
      EXPECT_EQ(saws.st.run.rail[0].txtYIELD.toStdString(), "49.1%");
    }
  }
}

// The stock's yield on a metric station is that of the same stock in inches: the trim and the
// kerfs (inches) count in millimetres against the plan's drop and stock.
TEST_F(FabSequenceRun, MetricStockYieldCountsTheTrimAndKerfsInMillimetres) {
  struct Case {
    bool tracking;
    const char* yield;
  } cases[] = {
      // filed: (D + M - trim - 3 kerfs) / (D + M), D + M the stock: (144 - 1.375) / 144
      {true, "99.0%"},
      // not filed: (stock - trim - drop - 3 kerfs) / (stock - trim): (143 - 73.125) / 143
      {false, "48.9%"},
  };
  for (const Case& c : cases) {
    MetricFabRig fab;
    fab.setUpMetric();
    fab.st.shell.params.DROP_TRACKING = c.tracking ? -1 : 0;
    Database racks;
    ASSERT_TRUE(openDropBinsDatabase(fab.st, racks));
    ASSERT_TRUE(racks.exec("UPDATE RACK1 SET Min_Size = 304.8, Max_Size = 7315.2"));
    racks.close();
    NZT_PROCESS_ENGINE_OPT(fab.st);
    ASSERT_EQ(fab.counters().value("PIECES").toInt(), 2);
    EXPECT_EQ(fab.st.run.rail[0].txtYIELD.toStdString(), c.yield) << c.tracking;
  }
}

// A typed stock of 3000 mm is loaded as 118.11 in. and fits the two pieces.
TEST_F(FabSequenceRun, MetricTypedStockIsLoadedInInches) {
  MetricFabRig fab;
  fab.setUpMetric();
  Set_txtNewSize(fab.st, 0, "3000");
  fab.st.machine.AXIS_HALT[0] = 0;
  NZT_PROCESS_ENGINE_OPT(fab.st);
  ASSERT_FALSE(fab.moves().isEmpty());
  EXPECT_NEAR(fab.moves().first().toDouble(), 3000 / 25.4 + 2, 0.002);
  EXPECT_EQ(fab.counters().value("PIECES").toInt(), 2);
}

TEST_F(FabSequenceRun, StopPressedDuringAMoveEndsTheStockThere) {
  setUp({{1, 40, 1, "B1", R"(A\5\)"}, {1, 30}}, {"144"});
  // STOP is pressed while the stop travels to the second hole.
  QTimer operatorWatch;
  QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
    if (st.machine.AXIS_TARGET[0] == 107.875f && st.machine.AXIS_HALT[0] == 0) {
      SSCommand8_Click(st);
      operatorWatch.stop();
    }
  });
  operatorWatch.start(0);
  NZT_PROCESS_ENGINE_OPT(st);

  EXPECT_EQ(runLog({"FAB1.scr", "FAB2.scr", "saw.scr"}), QStringList({"saw.scr", "FAB1.scr"}));
  EXPECT_EQ(counters().value("PIECES").toInt(), 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.rail[0].sscmdDriveReady, "START");
}

// STOP pressed while the stock's last piece is moved clear of the saw (it stands too near
// the saw to be cut where it is), with the plan's last pattern: the halts cleared for the
// stop's back-off after it took the STOP with them, and the saw cut the piece and booked it.
// The run ends there, the last piece uncut and unbooked.
TEST_F(FabSequenceRun, AStopWhileTheLastPieceIsClearedOfTheSawCutsNothing) {
  setUp({{1, 40}, {1, 30}}, {"144"});
  st.shell.params.MIN_CUT_LENGTH[0] = 80;  // the last piece's cut stands short of it
  RunEngine engine(st);
  sscmdStartEngine_Click(st);
  QTimer operatorWatch;
  QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
    if (st.run.rail[0].txtSTATUS != "CLEARING VRO MACHINE  " || st.machine.AXIS_HALT[0] != 0)
      return;
    SSCommand8_Click(st);
    operatorWatch.stop();
  });
  operatorWatch.start(0);
  engine.tmrProcessEngineOPT_Timer();

  EXPECT_FALSE(operatorWatch.isActive()) << "STOP was pressed";
  EXPECT_EQ(runLog({"saw.scr"}), QStringList({"saw.scr", "saw.scr"})) << "the trim and 40 in.";
  EXPECT_EQ(counters().value("PIECES").toInt(), 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
}

// A stock stopped after its first piece's tag came out, and started again: the piece still to
// be cut gets no second tag, so the tray holds one tag per piece in the order of the cuts.
TEST_F(FabSequenceRun, AStockStoppedAndStartedAgainTagsEachPieceOnce) {
  setUp({{1, 40, 1, "B1", R"(A\5\)"}, {1, 30, 1, "B2"}}, {"144", "144"});
  QTimer operatorWatch;
  QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
    if (st.machine.AXIS_TARGET[0] == 107.875f && st.machine.AXIS_HALT[0] == 0) {
      SSCommand8_Click(st);
      operatorWatch.stop();
    }
  });
  operatorWatch.start(0);
  NZT_PROCESS_ENGINE_OPT(st);
  ASSERT_EQ(counters().value("PIECES").toInt(), 0);
  EXPECT_EQ(pieceLabels(), 1);

  st.machine.AXIS_HALT[0] = 0;
  st.run.RAIL_ONLINE[0] = -1;
  NZT_PROCESS_ENGINE_OPT(st);
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);
  EXPECT_EQ(pieceLabels(), 2) << "one tag per piece";
}

TEST_F(FabSequenceRun, AStockThatCannotBeWorkedMovesNoFurtherThanItsLoad) {
  struct Case {
    const char* name;
    std::vector<PlanPiece> plan;
    bool haltFirst = false;
    const char* dialog = nullptr;
    qint16 haltAfter;
    QStringList movesAfter;
    const char* missing = nullptr;  // a file the station lacks
    float drillDistance = 0;
  };
  const Case cases[] = {
      {"halted before the start", {{1, 40}}, true, nullptr, 1, {}},
      {"short stock: 140 + 10 + 1 needed",
       {{1, 140}},
       false,
       "Not Enough Material.\r\n151 inches required.",
       1,
       {"146"}},
      {"a hole text that is no number: no plan, the run stops and says why",
       {{1, 40, 1, "B1", R"(A\x\)"}},
       false,
       "FABRICATION SEQUENCE FAILED -- hole distance not a number: A\\x\\",
       1,
       {"146"}},
      {"a hole 45 in. into a 40 in. piece: it lies in the next piece",
       {{1, 40, 1, "B1", R"(A\45\)"}, {1, 30}},
       false,
       "FABRICATION SEQUENCE FAILED -- hole distance outside its piece: A\\45\\",
       1,
       {"146"}},
      {"a drill 10 in. behind the saw: the first hole stands behind the load",
       {{1, 40, 1, "B1", R"(A\5\)"}, {1, 30}},
       false,
       "FABRICATION SEQUENCE FAILED -- an operation lies behind the load position",
       1,
       {"146"},
       nullptr,
       10},
      {"a hole in the middle of the piece without the two heads' script: it would go undrilled",
       {{1, 40, 1, "B1", R"(A\20\)"}, {1, 30}},
       false,
       "FABRICATION SEQUENCE FAILED -- no script FAB1FAB2.scr",
       1,
       {"146"},
       "CUEPLAN/FAB1FAB2.scr"},
      {"no saw stroke script: the pieces would be booked and tagged uncut",
       {{1, 40}, {1, 30}},
       false,
       "FABRICATION SEQUENCE FAILED -- no script saw.scr",
       1,
       {"146"},
       "CUEPLAN/saw.scr"},
      {"no OPTIONS.MDB for the plan",
       {{1, 40}},
       false,
       "FABRICATION SEQUENCE FAILED -- OPTIONS.MDB cannot be opened",
       1,
       {"146"},
       "OPTIONS.MDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FabRig f;
    f.setUp(c.plan, {"144"});
    Station& s = f.st;
    s.machine.AXIS_HALT[0] = c.haltFirst ? 1 : 0;
    s.optimizer.MAT_STR_TEMP[0] += c.drillDistance;
    if (c.dialog) f.t.dialogs->expect(c.dialog, msgbox::Ok);
    if (c.missing) ASSERT_TRUE(QFile::remove(f.t.path(c.missing)));
    NZT_PROCESS_ENGINE_OPT(s);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    EXPECT_EQ(f.moves(), c.movesAfter);
    EXPECT_EQ(f.runLog({"saw.scr"}), QStringList());
    EXPECT_EQ(s.machine.AXIS_HALT[0], c.haltAfter);
    EXPECT_EQ(s.run.RAIL_STEP[0], STEP_LOAD);
    EXPECT_EQ(s.run.RAIL_ONLINE[0], 0);
    EXPECT_EQ(s.run.rail[0].sscmdDriveReady, "START");
    EXPECT_EQ(f.counters().value("PIECES").toInt(), 0);
  }
}

TEST_F(FabSequenceRun, PhotoEyeCalibrationCorrectsTheDistanceOrKeepsTheRequest) {
  struct Case {
    QString entered;
    bool pending;
  } cases[] = {{"143", false}, {"", true}, {"abc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered.toStdString());
    FabRig f;
    f.setUp({{1, 40}}, {"144"});
    Station& s = f.st;
    f.t.write("PHOTO_EYE.txt", "");
    s.shell.params.EYE_TO_SAW[0] = 5;
    s.run.PHOTO_EYE_CALIBRATION = true;
    f.t.dialogs->expect("PLEASE ENTER MEASURED PART LENGTH", msgbox::Ok, c.entered);
    if (!c.pending) f.t.dialogs->expect("PHOTO EYE DISTANCE CHANGED TO", msgbox::Ok);
    NZT_PROCESS_ENGINE_OPT(s);
    // The box offers the length the eye measured; the distance moves by what it was off.
    float measured = 0;
    for (const DialogRequest& r : f.t.dialogs->seen())
      if (r.kind == "input") measured = float(Val(r.defaultText));
    EXPECT_GT(measured, 130);
    EXPECT_FLOAT_EQ(s.shell.params.EYE_TO_SAW[0], c.pending ? 5 : 5 + measured - 143);
    EXPECT_EQ(s.run.PHOTO_EYE_CALIBRATION, c.pending);
    EXPECT_EQ(f.moves(), QStringList({"146"})) << "the stock is not worked";
  }
}

// A drop used as stock leaves its rack once per stick: a stock stopped after its load and
// started again, and one the operator then discards with Change Length, take no second drop
// of its length; the next pattern's stick of the same length is another drop.
TEST_F(FabSequenceRun, ADropUsedAsStockLeavesItsRackOnce) {
  setUp({{1, 40}, {2, 40}}, {"96", "96"});
  {
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    for (int slot = 2; slot <= 4; ++slot)
      ASSERT_TRUE(
          db.exec("INSERT INTO RACK1 (BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, "
                  "Acceptable_Products, Preference, Min_Size, Max_Size) "
                  "VALUES (1, ?, 'P1', 'WHITE', 1, 96, 'ALL', 1, 12, 288)",
                  {slot}));
  }
  st.run.rail[0].lst_BinName.fill({"RACK1", "RACK1"});
  st.run.rail[0].lst_BinName.select(0);
  // The 96 in. drops still in the rack.
  const auto drops = [&] {
    return Query_Texts(t.path("dropbins.mdb"),
                       "SELECT sum(QTY) FROM RACK1 WHERE LENGTH = 96 AND NAME = 'P1'")
        .value(0)
        .toInt();
  };
  const auto start = [&] {
    st.machine.AXIS_HALT[0] = 0;
    st.run.RAIL_ONLINE[0] = -1;
    NZT_PROCESS_ENGINE_OPT(st);
  };

  // STOP while the stop travels to the trim cut.
  QTimer operatorWatch;
  QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
    if (st.machine.AXIS_TARGET[0] == 94.875f && st.machine.AXIS_HALT[0] == 0) {
      SSCommand8_Click(st);
      operatorWatch.stop();
    }
  });
  operatorWatch.start(0);
  start();
  ASSERT_EQ(counters().value("PIECES").toInt(), 0);
  EXPECT_EQ(drops(), 2);

  t.dialogs->expect("ENTER NEW MILL LENGTH", msgbox::Cancel);
  sscmdSKIP_Click(st, 0);
  EXPECT_EQ(drops(), 2) << "the discarded drop had left already";

  start();  // the same stick, worked to its end
  EXPECT_EQ(counters().value("PIECES").toInt(), 1);
  EXPECT_EQ(drops(), 2);
  ASSERT_EQ(st.run.rail[0].Text9.text(), "2");

  start();
  EXPECT_EQ(drops(), 1) << "the next pattern's own drop";

  // The two-saw run loads a pattern's stick again after a photo-eye calibration.
  FabRig f;
  f.setUp({{1, 40}}, {"96"});
  {
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(f.st, db));
    for (int slot = 2; slot <= 3; ++slot)
      ASSERT_TRUE(
          db.exec("INSERT INTO RACK1 (BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, "
                  "Acceptable_Products, Preference, Min_Size, Max_Size) "
                  "VALUES (1, ?, 'P1', 'WHITE', 1, 96, 'ALL', 1, 12, 288)",
                  {slot}));
  }
  f.st.run.rail[0].lst_BinName.fill({"RACK1"});
  f.st.run.rail[0].lst_BinName.select(0);
  f.t.write("PHOTO_EYE.txt", "");
  f.st.run.PHOTO_EYE_CALIBRATION = true;
  f.t.dialogs->expect("PLEASE ENTER MEASURED PART LENGTH", msgbox::Ok, "96");
  f.t.dialogs->expect("PHOTO EYE DISTANCE CHANGED TO", msgbox::Ok);
  ProcessEngineOPT_DualSAW(f.st);
  ASSERT_EQ(f.counters().value("PIECES").toInt(), 1);
  EXPECT_EQ(Query_Texts(f.t.path("dropbins.mdb"),
                        "SELECT sum(QTY) FROM RACK1 WHERE LENGTH = 96 AND NAME = 'P1'"),
            QStringList{"1"});
}

// The two-saw run on the same line: saw A makes every pattern's last cut. A drop too short to
// be held (below the minimum cut length) is measured at its cut, before the stop backs off to
// clear it.
TEST_F(FabSequenceRun, TwoSawsAlternateEndingWithSawAAndTheDropIsMeasured) {
  struct Case {
    std::vector<PlanPiece> plan;
    QStringList saws;
    QStringList moves;
    QString rack;
    float minCutLength = 12;
  };
  const Case cases[] = {
      {{{1, 40}},
       {"CLAMPS.scr", "SawB.scr", "SawA.scr"},
       {"146.125", "142.875", "102.875"},
       "P1 1 102.8"},
      {{{1, 40}, {1, 30}},
       {"CLAMPS.scr", "SawA.scr", "SawB.scr", "SawA.scr"},
       {"146.125", "142.875", "102.75", "72.75"},
       "P1 1 72.7"},
      {{{1, 40}, {1, 30}, {1, 20}},
       {"CLAMPS.scr", "SawB.scr", "SawA.scr", "SawB.scr", "SawA.scr"},
       {"146.125", "142.875", "102.875", "72.75", "52.75"},
       "P1 1 52.7"},
      {{{1, 40}, {1, 30}},
       {"CLAMPS.scr", "SawA.scr", "SawB.scr", "SawA.scr"},
       {"146.125", "142.875", "102.75", "72.75", "82", "87"},
       "P1 1 72.7",
       80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saws.join(' ').toStdString());
    FabRig f;
    f.setUp(c.plan, {"144"});
    f.st.shell.params.EYE_TO_SAW[0] = 100;  // the clamps close for a stock reaching past it
    f.st.shell.params.MIN_CUT_LENGTH[0] = c.minCutLength;
    ProcessEngineOPT_DualSAW(f.st);
    EXPECT_EQ(f.runLog({"CLAMPS.scr", "SawA.scr", "SawB.scr"}), c.saws);
    QStringList moves = f.moves();
    moves.removeLast();  // the machine is emptied at the end
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(f.rack(), c.rack) << "the drop measured at the last cut is filed";
    EXPECT_EQ(f.counters().value("PIECES").toInt(), int(c.plan.size()));
    EXPECT_EQ(f.st.run.rail[0].sscmdDriveReady_BackColor, wincolor::Red);
  }
}

// STOP pressed in the two-saw run while the stop travels to the second piece's cut, or while
// saw A cuts the first piece: the run ends there. No saw cuts the stock where it stands and a
// stroke stopped part way is not booked.
TEST_F(FabSequenceRun, TwoSawRunStopsAtAStopDuringAMoveOrAStroke) {
  struct Case {
    const char* name;
    float stopAtTarget;
    bool inStroke;
    int pieces;
  };
  const Case cases[] = {
      {"during the move to the second piece's cut", 72.75f, false, 1},
      {"during the first piece's stroke", 102.875f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FabRig f;
    f.setUp({{1, 40}, {1, 30}, {1, 20}}, {"144"});
    f.script("SawA.scr", {"DELAY SEC: 0.5", "DELAY SEC: 0.5"});
    QTimer operatorWatch;
    QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
      if (f.st.machine.AXIS_TARGET[0] != c.stopAtTarget || f.st.machine.AXIS_HALT[0] != 0) return;
      if (c.inStroke && !f.motionLog().contains("SawA.scr")) return;
      SSCommand8_Click(f.st);
      operatorWatch.stop();
    });
    operatorWatch.start(0);
    ProcessEngineOPT_DualSAW(f.st);

    EXPECT_FALSE(operatorWatch.isActive()) << "STOP was pressed";
    EXPECT_EQ(f.runLog({"SawA.scr", "SawB.scr"}), QStringList({"SawB.scr", "SawA.scr"}));
    EXPECT_EQ(f.counters().value("PIECES").toInt(), c.pieces);
    EXPECT_EQ(f.st.run.RAIL_ONLINE[0], 0);
    EXPECT_EQ(f.st.run.rail[0].sscmdDriveReady_BackColor, wincolor::Red);
  }
}

}  // namespace

// The operator presses next piece while the stop moves to the first piece's cut. A fabrication
// line does not stop for it, but the stock was planned from the piece the cursor stood on and
// each cut books the cursor's piece: the cut of 40 in. was booked as the 30 in. piece, then
// 20 in. twice, and 40 in. never. The stock now ends there as a stop; START plans the next
// stock from the piece the operator chose and books each piece it cuts once.
TEST_F(FabSequenceRun, APieceSteppedDuringTheStockEndsItAsAStop) {
  setUp({{1, 40, 1, "B1"}, {1, 30, 1, "B2"}, {1, 20, 1, "B3"}}, {"144"});
  bool pressed = false;
  QTimer operatorWatch;  // presses next piece while the stop heads for the first cut
  QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
    if (!pressed && st.machine.AXIS_TARGET[0] < 110) {
      pressed = true;
      SSCommand6_Click(st, 0);
    }
  });
  operatorWatch.start(0);
  NZT_PROCESS_ENGINE_OPT(st);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(moves(), QStringList({"146", "142.875", "102.75"})) << "nothing after the press";
  EXPECT_EQ(runLog({"CUT START"}).size(), 1) << "the trim cut only";
  EXPECT_EQ(records(), QStringList({"1:144"}));
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_LOAD);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.run.rail[0].sscmdDriveReady, "START");
  EXPECT_EQ(currentPiece(st, 0), "30");

  sscmdDriveReady_Click(st, 0);
  sscmdStartEngine_Click(st);
  NZT_PROCESS_ENGINE_OPT(st);
  EXPECT_EQ(records(), QStringList({"1:144", "1:144", "0:30", "0:20"}));
  EXPECT_EQ(counters().value("PIECES").toInt(), 2);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
}
