/*
 * Carries the failure, halt and wait rules of one tick. A step returns when check or a wait gives
 * false, or when halted gives true. A failed check ends the whole tick through ended_, while
 * halted and the waits stop the run with STOP_ENGINE and leave ended_ alone.
 */
#include "run/run_tick.h"

#include <cstdlib>

#include "machine/isa_board.h"
#include "run/pattern_cursor.h"
#include "run/run_controls.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

qint32 counts(Station& st, int rail) {
  return Read_ENCODER(st, qint16(rail)).value_or(0);
}

}  // namespace

bool RunTick::check(bool succeeded, const QString& what) {
  if (succeeded) return true;
  if (mode_ == OnFailure::GoOn) {
    Write_Error_Log(st, QStringLiteral("tmrProcessEngineOPT: passed over: ") + what);
    return true;
  }
  Write_Error_Log(st, QStringLiteral("tmrProcessEngineOPT: tick ended: ") + what);
  ended_ = true;
  return false;
}

bool RunTick::halted(int rail) {
  if (st.machine.AXIS_HALT[rail] == 0 || st.shell.DEMO != 0) return false;
  STOP_ENGINE(st);
  return true;
}

void RunTick::trace(const QString& marker) {
  if (!st.run.txtLINE_Visible) return;
  st.run.txtLINE = marker;
  Delay(st.clock(), 0.01);
}

void RunTick::stopWithMessage(int rail, const QString& message) {
  // The halt and the stop come before the dialog, so the run is already stopped while the message
  // waits for the operator.
  st.machine.AXIS_HALT[rail] = 1;
  STOP_ENGINE(st);
  Log_Fault(st, message);
  MsgBox(st.dialogs(), message, msgbox::OkOnly | msgbox::Exclamation);
}

bool RunTick::waitStandStill(int rail) {
  const qint64 until = st.clock().elapsedMs() + kStandStillMs;
  for (;;) {
    const qint32 first = counts(st, rail);
    Delay(st.clock(), 0.05);
    // Widened to 64 bits before subtracting, so counts far apart cannot overflow. Readings of 1000
    // and 1002 count as rest, 1000 and 1003 do not.
    if (std::abs(qint64(counts(st, rail)) - first) < 3) return true;
    if (st.clock().elapsedMs() >= until) {
      stopWithMessage(rail,
                      QStringLiteral("RAIL %1 DID NOT COME TO REST - RUN STOPPED").arg(rail + 1));
      return false;
    }
  }
}

bool RunTick::advanceToNextPiece(int rail) {
  RunState& run = st.run;
  const int before = run.rail[rail].LST_OPT.index;
  run.RUN_ADVANCING = -1;
  bool moved = false;
  // At 0.05 s a press, the 20 tries wait about a second in all.
  for (int press = 0; press < kNextPieceTries && !moved; ++press) {
    SSCommand6_Click(st, rail);
    st.machine.AXIS_HALT[rail] = 0;
    Delay(st.clock(), 0.05);
    moved = run.rail[rail].LST_OPT.index != before;
  }
  run.RUN_ADVANCING = 0;
  if (!moved)
    stopWithMessage(rail,
                    QStringLiteral("RAIL %1 FOUND NO NEXT PIECE - RUN STOPPED").arg(rail + 1));
  return moved;
}
