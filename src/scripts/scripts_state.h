#pragma once

#include <QString>
#include <QtGlobal>

#include "scripts/workbench_state.h"

class Station;

// The state that this subsystem owns for the whole run; a part of the Station.
//
// The flags of the running scripts that the moves read as well (HOMING_FLAG,
// VERIFY_MOVE_FLAG, CUEPLAN_MODE) live with the machine's motion state, below this
// subsystem; the interpreter sets and reads them there.
struct ScriptsState {
  // The operator status text of the last step described or executed.
  QString SCRIPT_STATUS;
  // The workbench's distance prompt for the move last described was cancelled: the move
  // must not run (to whatever target an earlier move left).
  bool DISTANCE_CANCELLED = false;
  // The load prompt was acknowledged (1); kept for the screens, nothing reads it here.
  qint16 LOAD_ACK = 0;
  // The script workbench.
  WorkbenchState workbench;
};
