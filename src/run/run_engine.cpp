#include "run/run_engine.h"

#include <array>
#include <cmath>

#include "machine/isa_board.h"
#include "machine/moves.h"
#include "run/fab_sequence_run.h"
#include "run/run_controls.h"
#include "run/run_steps.h"
#include "run/run_tick.h"
#include "run/step_tools.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// What a pass over the rails may change; a pass that changes none of it cannot end a
// drilling sequence by repeating.
struct PassState {
  std::array<qint16, 2> step{}, online{}, drill{}, hole{};
  std::array<float, 2> target{};
  bool operator==(const PassState&) const = default;
};

PassState passState(const Station& st, const RunTick& tick) {
  PassState s;
  for (int r : {0, 1}) {
    s.step[r] = st.run.RAIL_STEP[r];
    s.online[r] = st.run.RAIL_ONLINE[r];
    s.drill[r] = tick.v.DRILL_CODE[r];
    s.hole[r] = tick.v.HOLE_INDEX[r];
    s.target[r] = st.machine.AXIS_TARGET[r];
  }
  return s;
}

// The fabrication-sequence machines: build 12 with "*.saw" lists and no DUAL.
bool fabricationSequence(const Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  return m.Mfg_Number == Build::Site12 && m.DUAL == 0 &&
         st.shell.params.MERGE_MASK.compare(QStringLiteral("*.saw"), Qt::CaseInsensitive) == 0;
}

// Rails 0 to this number - 1 are stepped: both rails of a DUAL machine, else rail 0.
int steppedRails(const Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  return m.DUAL != 0 ? qBound(1, int(m.Max_Axis), 2) : 1;
}

}  // namespace

std::optional<QString> Automatic_Run_Missing_Script(Station& st, int rail) {
  if (st.shell.DEMO != 0 || fabricationSequence(st)) return std::nullopt;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  QStringList needed{steps::railScript(QStringLiteral("move"), rail)};
  if (!st.files.exists(QStringLiteral("NO_SAW.txt"))) needed << QStringLiteral("Saw_Continue.scr");
  if (m.Pusher != 0 && m.AUTOMATIC == 0) needed << steps::Continue_Script(st);
  return First_Missing_Script(st, needed);
}

float Rail_Position(Station& st, int rail) {
  const Parameters& p = st.shell.params;
  const double counts = Read_ENCODER(st, qint16(rail)).value_or(0);
  const double stepinch = p.STEPINCH[rail];
  return float(p.MINDIM[rail] + (stepinch != 0 ? std::abs(counts / stepinch) : 0));
}

RunEngine::RunEngine(Station& st)
    : st_(st),
      timer_(
          200, [this] { return st_.run.tmrProcessEngineOPT; }, [this] { tick(); }) {}

RunEngine::~RunEngine() = default;

void RunEngine::startTimer() {
  timer_.start();
}

void RunEngine::tmrProcessEngineOPT_Timer() {
  timer_.fire();
}

void RunEngine::tick() {
  RunState& run = st_.run;
  MachineState& m = st_.machine;

  if (fabricationSequence(st_)) {
    NZT_PROCESS_ENGINE_OPT(st_);
    run.tmrProcessEngineOPT = false;
    return;
  }
  RunTick tick(st_);
  tick.v.NO_SAW = st_.files.exists(QStringLiteral("NO_SAW.txt"));

  // The run's stop check watches rail 0 only.
  if (m.AXIS_HALT[0] != 0) {
    if (st_.shell.DEMO == 0) {
      run.StatusBar = QStringLiteral("PATTERN STOPPED.");
      run.RAIL_STEP[0] = STEP_LOAD;
    }
    run.tmrProcessEngineOPT = false;
    run.RAIL_ONLINE[0] = 0;
    run.rail[0].sscmdDriveReady = QStringLiteral("START");
    run.rail[0].sscmdDriveReady_BackColor = wincolor::Red;
    run.OStatus = true;
    return;
  }
  run.OStatus = false;
  tick.trace(QStringLiteral("ST"));

  for (int pass = 1;; ++pass) {
    const PassState before = passState(st_, tick);
    for (int rail = 0; rail < steppedRails(st_) && !tick.ended(); ++rail) stepRail(tick, rail);
    if (tick.ended() || !repeatPass(tick)) return;
    if (passState(st_, tick) == before) {
      Write_Error_Log(st_, QStringLiteral("tmrProcessEngineOPT: drilling sequence waits; tick "
                                          "ended"));
      return;
    }
    if (pass >= kMaxPasses) {
      STOP_ENGINE(st_);
      const QString message = QStringLiteral("DRILLING SEQUENCE DID NOT END - RUN STOPPED");
      Log_Fault(st_, message);
      MsgBox(st_.dialogs(), message, msgbox::OkOnly | msgbox::Exclamation);
      return;
    }
  }
}

bool RunEngine::repeatPass(const RunTick& tick) const {
  const TickValues& v = tick.v;
  if (v.DRILL_CODE[0] > 0 || v.DRILL_CODE[1] > 0) return true;
  if (v.HOLE_INDEX[0] == 0 && v.HOLE_INDEX[1] == 0) return false;
  return st_.run.RAIL_ONLINE[0] == -1 || st_.run.RAIL_ONLINE[1] == -1;
}

void RunEngine::stepRail(RunTick& tick, int rail) {
  RunState& run = st_.run;
  RailWork& w = run.rail[rail];
  const qint16 step = run.RAIL_STEP[rail];
  const bool online = run.RAIL_ONLINE[rail] == -1;
  w.txtMDR = online ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  w.txtDEBUG = QString::number(step) + '-' +
               Format(st_.machine.AXIS_TARGET[rail], QStringLiteral("###.0##"));
  if ((step == STEP_LOAD || step == STEP_CHECK_LOAD) && QuickCheck(st_, qint16(rail))) {
    st_.machine.CURRENT_AXIS = qint16(rail);
    w.Text8 = Format(Rail_Position(st_, rail), QStringLiteral("###.00#"));
    w.Text8_BackColor = wincolor::Green;
  }
  if (!online) {
    w.sscmdDriveReady = QStringLiteral("START");
    w.sscmdDriveReady_BackColor = wincolor::Red;
    return;
  }
  // A plan cut to its end is not loaded again, nor is a pattern that could not be read: the
  // rail goes off line.
  if (w.planDone || w.unreadablePattern()) {
    steps::offLine(st_, rail);
    w.txtSTATUS = w.planDone ? QStringLiteral("LIST COMPLETE") : QStringLiteral("PATTERN STOPPED.");
    return;
  }
  // Nor are the rows of a part selected for a plan still to be made (the optimizer still
  // plans it, or its material is still to be entered): they are no pattern of a stock.
  if (w.unplannedRows()) {
    steps::offLine(st_, rail);
    w.txtSTATUS = QStringLiteral("PATTERN STOPPED.");
    return;
  }
  // The operator's piece and pattern buttons put a rail back to its load step, the next stock
  // to be loaded from the chosen piece. On a line where they stop nothing (DUAL; a pattern
  // step on builds 2, 10 and 25), a step that was waiting in a move or a script meanwhile does
  // not carry the rail on past that: its position and cut were for the piece the operator left.
  const std::array<int, 2> pieceSteps{run.rail[0].operatorPieceSteps,
                                      run.rail[1].operatorPieceSteps};
  Run_Step(tick, rail);
  for (int r : {0, 1})
    if (run.rail[r].operatorPieceSteps != pieceSteps[size_t(r)]) run.RAIL_STEP[r] = STEP_LOAD;
}
