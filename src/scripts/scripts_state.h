#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class Station;

// The state that this subsystem owns for the whole run; a part of the Station.
//
// The flags of the running scripts that the moves read as well (HOMING_FLAG,
// VERIFY_MOVE_FLAG, CUEPLAN_MODE) live with the machine's motion state, below this
// subsystem; the interpreter sets and reads them there.
struct ScriptsState {
  // The operator status text of the last step described or executed.
  QString SCRIPT_STATUS;
  // The load prompt was acknowledged (1); kept for the screens, nothing reads it here.
  qint16 LOAD_ACK = 0;

  // Hooks that the screens fill in.
  // The position displays of the screen in front, refreshed after a scripted move or
  // homing: the single-position screen, the pattern screen, the production screen.
  std::function<void(Station&)> Screen_UPDATE1;
  std::function<void(Station&)> screen_UPDATE2;
  std::function<void(Station&)> SCREEN_Update3;
  // Makes the production screen usable again after the load prompt of a homing.
  std::function<void(Station&)> enableProductionScreen;
  // The calibration screen's message box while its message flag is on: a timed jog
  // shows its warning there. Empty while the flag is off.
  std::function<void(Station&, const QString&)> calibrationMessage;
};
