#pragma once

#include <QtGlobal>

// The state that this subsystem owns for the whole run; a part of the Station.
struct MachineState {
  qint16 CURRENT_AXIS = 0;  // the axis that the next motion or I/O call acts on
};
