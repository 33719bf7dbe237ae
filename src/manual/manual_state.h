#pragma once

#include <QtGlobal>

// The state that this subsystem owns for the whole run; a part of the Station.
struct ManualState {
  // A request (-1) to restart the manual run at its load step after the operator changed
  // part, fabrication code, mill length or stopped.
  qint16 RESTART_RUN = 0;
};
