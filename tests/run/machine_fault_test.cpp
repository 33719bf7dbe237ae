#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "run/auto_run_rig.h"

namespace {

// A fault of the machine, switched on where the run waits on the machine and off again once
// the run has stood stopped a while (the fitter has mended it).
struct MachineFault {
  const char* what;
  const char* waitsAt;  // the motion-log line of the wait: the fault comes right after it
  int sawDownMs;        // how long the saw takes to reach its down switch
  std::function<void(AutoRunRig&, bool)> fault;
  QStringList dialogs;  // what the operator is told, in order (the first line of each)
  int answer;           // the operator's answer to each of them
};

void Estop(AutoRunRig& f, bool on) {
  f.sim().setEstop(on);
}
void SawDownStuckOff(AutoRunRig& f, bool on) {
  if (on)
    f.sim().stickInput(0, 2, true);  // a NORMAL input reads 1 while inactive
  else
    f.sim().freeInput(0, 2);
}
void IoModuleSilent(AutoRunRig& f, bool on) {
  f.net->failStatusReads(2, on ? -1 : 0);
}
void ServoModuleSilent(AutoRunRig& f, bool on) {
  f.net->failStatusReads(1, on ? -1 : 0);
}
void StopJammed(AutoRunRig& f, bool on) {
  if (!on) return f.sim().axis(0).clearObstacles();
  const qint64 at = f.sim().distanceFromHome(0);
  f.sim().jam(0, at - 5000);
  f.sim().jam(0, at + 5000);
}

constexpr qint64 kMendedAfterMs = 8000;

}  // namespace

// The faults a line has where the automatic run waits on the machine: the saw's down switch in
// the stroke, the stop's move to the cut and the load move. Whatever the fault, the operator is
// told what the machine says, the saw and the clamp are off while the run stands stopped, and
// once the fault is mended ON LINE runs the plan to its end with every piece booked once: none
// booked that the saw did not cut, none cut again. An emergency stop or an I/O module that
// stops answering in the stroke used to leave the saw and the clamp on, to come back with the
// release.
TEST(MachineFaults, TheRunStopsSafeAndTheBooksStayWhole) {
  const MachineFault faults[] = {
      {"the saw-down switch never closes; the operator aborts",
       "Saw_Continue.scr",
       400,
       SawDownStuckOff,
       {"SAW NOT DOWN"},
       msgbox::Abort},
      {"the saw-down switch closes late, within the wait", "Saw_Continue.scr", 4000, {}, {}, 0},
      {"the saw-down switch closes after the wait; the operator retries",
       "Saw_Continue.scr",
       7000,
       {},
       {"SAW NOT DOWN"},
       msgbox::Retry},
      {"emergency stop in the stroke", "Saw_Continue.scr", 4000, Estop, {}, 0},
      {"the I/O module stops answering in the stroke",
       "Saw_Continue.scr",
       4000,
       IoModuleSilent,
       {"Error reading I/O on DRIVE1."},
       msgbox::Ok},
      {"the stop jams on its way to the cut; the operator cancels",
       "P4 - Axis0",
       400,
       StopJammed,
       {"Unable to complete Move."},
       msgbox::Cancel},
      {"the servo module stops answering on the way to the cut",
       "P4 - Axis0",
       400,
       ServoModuleSilent,
       {},
       0},
      {"emergency stop in the load move", "LOAD MACHINE - ", 400, Estop, {}, 0},
  };
  for (const MachineFault& c : faults) {
    SCOPED_TRACE(c.what);
    AutoRunRig f;
    f.setUpRun(1, 0, 1);
    IoMap& map = f.st.machine.IO_MAP;
    map.INPUT_NAME[2][0] = "SAW DOWN";
    map.OUTPUT_NAME[0][0] = "CLAMP";
    map.OUTPUT_NAME[1][0] = "SAW";
    f.describe(QString("input 0.2 SAWDOWN\noutput 0.0 CLAMP\noutput 0.1 SAW\n"
                       "follow SAWDOWN SAW %1\n")
                   .arg(c.sawDownMs));
    f.script("Saw_Continue.scr", {"TURN ON BOARD 1 CLAMP", "TURN ON BOARD 1 SAW",
                                  "WAIT SEC1: 5 BOARD 1 SAW DOWN NOR ERR CODE: SAW NOT DOWN",
                                  "TURN OFF BOARD 1 SAW", "TURN OFF BOARD 1 CLAMP"});
    f.script("saw_OFF.scr", {"TURN OFF BOARD 1 SAW", "TURN OFF BOARD 1 CLAMP"});
    writePlan(f.st, "FINAL_LIST0",
              {{1, 40, 1, "B1"}, {1, 30.125f, 1, "B2"}, {2, 50, 1, "B3"}, {2, 25.625f, 1, "B4"}});
    f.writeList({{"P1", 40, "B1"}, {"P1", 30.125f, "B2"}, {"P1", 50, "B3"}, {"P1", 25.625f, "B4"}});
    showPlan(f.st, 0, {"144", "144"});
    f.startRun(1);
    f.t.dialogs->always("LIST COMPLETED", msgbox::Ok);
    for (const QString& text : c.dialogs) f.t.dialogs->always(text, c.answer);

    // The fault comes with the first wait of its kind and is mended a while later.
    qint64 faultAt = -1;
    bool mended = false;
    QTimer fitter;
    QObject::connect(&fitter, &QTimer::timeout, [&] {
      if (faultAt < 0) {
        for (const QString& line : f.logTexts("MOTION.LOG"))
          if (line.startsWith(c.waitsAt)) faultAt = f.st.clock().elapsedMs();
        if (faultAt >= 0 && c.fault) c.fault(f, true);
      } else if (f.st.clock().elapsedMs() > faultAt + kMendedAfterMs) {
        if (c.fault) c.fault(f, false);
        mended = true;
        fitter.stop();
      }
    });
    fitter.start(0);

    int ticks = 0;
    bool outputsOnWhileStopped = false;
    for (; ticks < 400 && f.st.run.rail[0].txtSTATUS != "EMPTY MACHINE --PATTERN Complete";
         ++ticks) {
      if (!f.st.run.tmrProcessEngineOPT) {
        outputsOnWhileStopped |= f.sim().output(0, 0) || f.sim().output(0, 1);
        if (mended) sscmdDriveReady_Click(f.st, 0);
      }
      f.engine->tmrProcessEngineOPT_Timer();
      Delay(f.st.clock(), 0.2);
    }
    ASSERT_EQ(f.st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete")
        << "the run reaches the end once the fault is mended";
    EXPECT_GE(faultAt, 0) << "the run came to the wait";
    EXPECT_FALSE(outputsOnWhileStopped) << "the saw and the clamp are off while the run stands";
    QStringList told;
    for (const QString& text : f.t.dialogs->seenTexts())
      if (!text.contains("LIST COMPLETED") && !text.contains("QUANTITY CHANGE"))
        told << text.section('\n', 0, 0).trimmed();
    told.removeDuplicates();
    EXPECT_EQ(told.join(" | ").toStdString(), c.dialogs.join(" | ").toStdString());
    EXPECT_EQ(f.texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid"),
              (QStringList{"1", "1", "1", "1"}));
    EXPECT_EQ(f.texts("VRO_REPORT.MDB",
                      "SELECT LENGTH, BIN_INFO FROM \"P1~WHITE\" WHERE BATCH = 0 ORDER BY rowid"),
              (QStringList{"40 B1", "30.125 B2", "50 B3", "25.625 B4"}));
    EXPECT_EQ(f.texts("VRORPT.MDB", "SELECT PIECES, PATTERNS FROM CURRENT"), QStringList{"4 2"});
  }
}

// On a two-rail machine the saw stroke runs on rail 1's board for either rail. Rail 2 cuts
// alone; its saw never comes down, and the operator aborts the error picture: the run stops
// with the piece unbooked, and after ON LINE the piece is cut from a new stock. The stroke used
// to stop rail 1 only, and rail 2 booked the piece the saw never cut and went on to the next.
TEST(MachineFaults, AnAbortedStrokeOfRailTwoBooksNoPiece) {
  AutoRunRig f;
  f.setUpRun(2, 1, 0);
  f.st.machine.IO_MAP.INPUT_NAME[2][0] = "SAW DOWN";
  PlanPiece piece{1, 35.125f, 1, "C1", {}, 144, "P2"};
  writePlan(f.st, "FINAL_LIST1",
            {piece,
             {1, 45, 1, "C2", {}, 144, "P2"},
             {2, 60.375f, 1, "C3", {}, 144, "P2"},
             {2, 20, 1, "C4", {}, 144, "P2"}});
  f.writeList({{"P2", 35.125f, "C1"}, {"P2", 45, "C2"}, {"P2", 60.375f, "C3"}, {"P2", 20, "C4"}});
  f.st.shell.params.CUR_PART_NAME[1] = "P2";
  showPlan(f.st, 1, {"144", "144"});
  // The switch a two-rail machine's scripts wait on is never read: the first stroke's wait
  // runs out. The fitter mends the saw while the error picture stands.
  f.script("Saw_Continue.scr", {"WAIT SEC1: 1 BOARD 1 SAW DOWN NOR ERR CODE: SAW NOT DOWN"});
  f.t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (r.kind == "ERROR_MSGBOX") f.script("Saw_Continue.scr", {"DELAY SEC: 0.1"});
  };
  f.t.dialogs->expect("SAW NOT DOWN", msgbox::Abort);
  f.t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  f.startRun(2);
  f.st.run.RAIL_ONLINE[0] = 0;
  f.st.run.RAIL_STEP[0] = STEP_IDLE;

  QStringList atStop;
  for (int n = 0; n < 200 && f.st.run.rail[1].txtSTATUS != "EMPTY MACHINE --PATTERN Complete";
       ++n) {
    f.engine->tmrProcessEngineOPT_Timer();
    Delay(f.st.clock(), 0.2);
    if (!f.st.run.tmrProcessEngineOPT && atStop.isEmpty()) {
      atStop = f.texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid");
      f.st.run.tmrProcessEngineOPT = true;
    }
    if (f.st.run.RAIL_ONLINE[1] == 0 && f.st.run.RAIL_STEP[1] != STEP_IDLE)
      sscmdDriveReady_Click(f.st, 1);
  }
  ASSERT_EQ(f.st.run.rail[1].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_TRUE(f.t.dialogs->allAnswered());
  EXPECT_EQ(atStop, (QStringList{"0", "0", "0", "0"})) << "the aborted stroke books nothing";
  EXPECT_EQ(f.texts("cutlist.mdb", "SELECT QTY_CUT FROM JOB1 ORDER BY rowid"),
            (QStringList{"1", "1", "1", "1"}));
  QStringList cuts;
  for (const QString& line : f.runTrace())
    if (line.startsWith("P4 - Axis1")) cuts << line.section(" = ", 2);
  EXPECT_EQ(cuts, (QStringList{"107.75", "107.75", "62.625", "82.5", "62.375"}))
      << "the first piece is cut again from the new stock";
}
