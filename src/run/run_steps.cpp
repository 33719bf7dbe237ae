#include "run/run_steps.h"

#include <cmath>

#include "machine/isa_board.h"
#include "machine/moves.h"
#include "run/pattern_cursor.h"
#include "run/pattern_display.h"
#include "run/rail_coordination.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/run_slots.h"
#include "run/run_tick.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

RailWork& work(RunTick& tick, int rail) {
  return tick.st.run.rail[rail];
}

void offLine(Station& st, int rail) {
  st.run.RAIL_ONLINE[rail] = 0;
  st.run.rail[rail].sscmdDriveReady = QStringLiteral("START");
  st.run.rail[rail].sscmdDriveReady_BackColor = wincolor::Red;
}

// The stock length of the rail's current pattern: entry (pattern number - 1) of lstStartSize.
float startSize(Station& st, int rail) {
  const RailWork& w = st.run.rail[rail];
  return float(Val(w.lstStartSize.items.value(int(Val(w.Text9)) - 1)));
}

bool lastPiece(const RailWork& w) {
  return w.LST_OPT.index + 1 >= w.LST_OPT.count();
}

}  // namespace

void Run_Step(RunTick& tick, int rail) {
  switch (tick.st.run.RAIL_STEP[rail]) {
    case STEP_LOAD:
      return Step_Load(tick, rail);
    case STEP_CHECK_LOAD:
      return Step_Check_Load(tick, rail);
    case STEP_WAIT_LOAD:
      return Step_Wait_Load(tick, rail);
    case STEP_TRIM_POSITION:
      return Step_Trim_Position(tick, rail);
    case STEP_TRIM_CUT:
      return Step_Trim_Cut(tick, rail);
    case STEP_NEXT_PART:
      return Step_Next_Part(tick, rail);
    case STEP_EARLY_DRILL:
      return Step_Early_Drill(tick, rail);
    case STEP_DRILL_POSITION:
      return Step_Drill_Position(tick, rail);
    case STEP_DRILL:
      return Step_Drill(tick, rail);
    case STEP_CUT_POSITION:
      return Step_Cut_Position(tick, rail);
    case STEP_IN_POSITION:
      return Step_In_Position(tick, rail);
    case STEP_CUT:
      return Step_Cut(tick, rail);
    default:
      return;
  }
}

void Step_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(tick, rail);
  MachineState& m = st.machine;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  tick.trace(QString::number(STEP_LOAD));

  if (m.AXIS_HALT[rail] != 0) offLine(st, rail);
  if (rec.DUAL == 0 && rec.AUTOMATIC == 0 && rec.Pusher == 0) {
    run.RAIL_STEP[rail] = STEP_CHECK_LOAD;
    return;
  }
  const float start = startSize(st, rail);
  if (Val(w.txtNewSize) == 0) {
    run.SIZE_FROM_RUN = -1;
    Set_txtNewSize(st, rail, SingleText(start));
  }
  w.txtLastPos = SingleText(start + p.BACKUP_DISTANCE[rail] + p.MAT_SAW_KERF[rail]);
  if (run.RAIL_STEP[rail] != STEP_LOAD || run.RAIL_ONLINE[rail] != -1) return;

  // A rail still moving ends the tick; the next tick tries again.
  const qint32 first = Read_ENCODER(st, qint16(rail)).value_or(0);
  Delay(st.clock(), 0.05);
  if (std::abs(Read_ENCODER(st, qint16(rail)).value_or(0)) != std::abs(first)) {
    tick.end();
    return;
  }
  // A stop pressed during that wait holds: the flags are cleared for the move only while the
  // rail still waits on line for its load.
  if (run.RAIL_STEP[rail] != STEP_LOAD || run.RAIL_ONLINE[rail] != -1 || !run.tmrProcessEngineOPT)
    return;
  m.AXIS_HALT[0] = 0;
  if (rec.Max_Axis > 1) m.AXIS_HALT[1] = 0;
  Load_Machine(st, float(Val(w.txtLastPos)), qint16(rail));
  run.RAIL_STEP[rail] = STEP_CHECK_LOAD;
  if (rec.DUAL != 0) offLine(st, rail);
  if (tick.halted(rail)) return;
}

void Step_Check_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(tick, rail);
  tick.trace(QString::number(STEP_CHECK_LOAD));
  if (st.machine.AXIS_HALT[rail] != 0) {
    offLine(st, rail);
    return;
  }
  w.sscmdDriveReady = QStringLiteral("ON LINE");
  if (st.shell.machineRecord.Pusher == 1 ||
      (run.RAIL_ONLINE[rail] == -1 && QuickCheck(st, qint16(rail))))
    run.RAIL_STEP[rail] = STEP_WAIT_LOAD;
  w.Text8 = Format(Rail_Position(st, rail), QStringLiteral("###.00#"));
  w.Text8_BackColor = wincolor::Green;
  if (w.txtSTATUS.toUpper() == QStringLiteral(" RELOAD STOCK "))
    run.RAIL_STEP[rail] = STEP_WAIT_LOAD;
}

void Step_Wait_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const float trim = st.shell.params.MAT_TRIM[rail];
  tick.trace(QString::number(STEP_WAIT_LOAD));
  const float start = startSize(st, rail);
  tick.v.measuredLength = start;
  work(tick, rail).sscmdDriveReady = QStringLiteral("ON LINE");
  tick.v.DRILL_CODE[rail] = 0;
  float& target = st.machine.AXIS_TARGET[rail];
  target = rec.DUAL == 1 ? start - trim : tick.v.measuredLength - 0.75f * trim;
  if (rec.Mfg_Number == 2 && rec.DUAL == 1) target = start - 0.75f * trim;
  st.run.RAIL_STEP[rail] = rec.Pusher != 0 || rec.DUAL != 1 ? STEP_TRIM_CUT : STEP_TRIM_POSITION;
}

void Step_Trim_Position(RunTick& tick, int rail) {
  tick.trace(QString::number(STEP_TRIM_POSITION));
  tick.st.run.RAIL_STEP[rail] = STEP_TRIM_CUT;
}

void Step_Trim_Cut(RunTick& tick, int rail) {
  Station& st = tick.st;
  if (!Stroke_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_TRIM_CUT));
  st.machine.AXIS_TARGET[rail] -= st.shell.params.MAT_SAW_KERF[rail];
  st.run.RAIL_STEP[rail] = STEP_NEXT_PART;
}

void Step_Next_Part(RunTick& tick, int rail) {
  Station& st = tick.st;
  tick.trace(QString::number(STEP_NEXT_PART));
  work(tick, rail).LAST_CUT_POS = st.machine.AXIS_TARGET[rail];
  st.run.RAIL_STEP[rail] = STEP_CUT_POSITION;
}

void Step_Early_Drill(RunTick& tick, int rail) {
  tick.trace(QString::number(STEP_EARLY_DRILL));
  tick.v.DRILL_CODE[rail] = 2;
  tick.v.HOLE_INDEX[rail] = 0;
  tick.st.run.RAIL_STEP[rail] = STEP_DRILL_POSITION;
}

void Step_Drill_Position(RunTick& tick, int rail) {
  tick.trace(QString::number(STEP_DRILL_POSITION));
  tick.st.run.RAIL_STEP[rail] = STEP_DRILL;
}

void Step_Drill(RunTick& tick, int rail) {
  Station& st = tick.st;
  if (!Drill_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_DRILL));
  tick.v.DRILL_CODE[rail] = 0;
  tick.v.HOLE_INDEX[rail] = 0;
  st.machine.AXIS_TARGET[rail] = work(tick, rail).LAST_CUT_POS;
  st.run.RAIL_STEP[rail] = STEP_CUT_POSITION;
}

void Step_Cut_Position(RunTick& tick, int rail) {
  Station& st = tick.st;
  if (!Cut_Position_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_CUT_POSITION));
  const RailWork& w = work(tick, rail);
  const Parameters& p = st.shell.params;
  st.machine.AXIS_HALT[rail] = 0;
  float& target = st.machine.AXIS_TARGET[rail];
  target = w.LAST_CUT_POS - float(Val(w.LST_OPT.selected())) - p.MAT_OFFSET[rail];
  if (st.shell.DEMO != 0) {
    st.run.RAIL_STEP[rail] = STEP_IN_POSITION;
    return;
  }
  st.run.RAIL_STEP[rail] = std::abs(target) <= p.MINDIM[rail] ? STEP_LOAD : STEP_IN_POSITION;
}

void Step_In_Position(RunTick& tick, int rail) {
  Station& st = tick.st;
  if (!In_Position_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_IN_POSITION));
  st.run.RAIL_STEP[rail] = STEP_CUT;
}

void Step_Cut(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(tick, rail);
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  st.machine.AXIS_HALT[rail] = 0;
  if (!Stroke_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_CUT));

  if (!lastPiece(w)) {
    st.machine.AXIS_TARGET[rail] -= st.shell.params.MAT_SAW_KERF[rail];
    w.txtLastPos = SingleText(st.machine.AXIS_TARGET[rail]);
    if (!tick.advanceToNextPiece(rail)) return;
    run.RAIL_STEP[rail] = STEP_NEXT_PART;
    return;
  }
  if (w.Text12 != w.Text9.text()) {
    SSCommand1_Click(st, rail);
    st.machine.AXIS_HALT[rail] = 0;
    if (rec.Pusher == 1 || (rec.DUAL == 0 && rec.AUTOMATIC != 0)) {
      run.RAIL_ONLINE[rail] = 0;
      sscmdDriveReady_Click(st, rail);
    }
    run.RAIL_STEP[rail] = STEP_LOAD;
    return;
  }
  offLine(st, rail);
  w.txtSTATUS = QStringLiteral("EMPTY MACHINE --PATTERN Complete");
  run.StatusBar = QStringLiteral("PATTERN Complete -- EMPTY MACHINE ");
  GET_NEXT_PART_TO_CUT(st, rail);
  run.RAIL_STEP[rail] = STEP_LOAD;
}
