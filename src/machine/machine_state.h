#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

#include "machine/motion_state.h"
#include "platform/ports/port_io.h"
#include "platform/servonet/servo_network.h"

class SimMachine;
class Station;

// The state that this subsystem owns for the whole run; a part of the Station.
struct MachineState {
  // The hardware behind the two controller kinds, chosen at start (Start_Hardware):
  // the simulated machine unless the station's settings ask for real hardware.
  std::unique_ptr<PortIo> ports;
  std::unique_ptr<ServoNetwork> network;
  // The simulated machine behind the chosen backend, when it is one (tests and the
  // demonstration reach it to inject faults); null on real hardware.
  SimMachine* simulation = nullptr;
  // Every board's I/O chip has had its control word since the hardware was chosen.
  bool ioChipsReady = false;
  // The serial network has been started (and validated) since the hardware was chosen.
  bool networkStarted = false;

  // Per axis (index = axis = rail = board).
  std::array<qint16, 4> AXIS_HALT{};   // stop flag: 1 after a failure or a STOP
  std::array<float, 4> AXIS_TARGET{};  // target of the axis's next scripted move, inches
  std::array<QString, 4> AXIS_NAME;    // axis names, filled from the machine script's I/O map
  qint16 CURRENT_AXIS = 0;             // the board that routines without an axis argument use
  qint16 MACHINE_HOMED = 0;            // -1 after a successful homing

  // ISA port map, set at start.
  std::array<qint32, 4> ISA_BASE_PORT{}, ISA_OUT_PORT{}, ISA_IN_PORT{}, ISA_CMD_PORT{},
      ISA_STATUS_PORT{}, ISA_DATA_PORT{};
  // Target count of the current positioned move, most significant byte first.
  std::array<qint32, 4> ISA_TARGET_3{}, ISA_TARGET_2{}, ISA_TARGET_1{}, ISA_TARGET_0{};

  // Scratch values of the moves, homing and the idle poll.
  qint32 HOME_POSITION_COUNT = 0;
  qint32 LAST_POSITION_COUNT = 0;
  double TEMP_VALUE = 0;
  quint8 PORT_BYTE = 0;
  qint16 AXIS_STOPPED = 0;
  qint16 ENCODER_TEST_RUNNING = 0;
  qint16 COUNTER_I = 0;

  // The I/O map of the main machine script, and the state of the machine I/O, moves and
  // homing.
  IoMap IO_MAP;
  MotionState motion;

  // The machine-setup menu while it is loaded (it stays loaded while the screens it opens
  // are in front; opening it again brings it back).
  QPointer<QWidget> SETUP_MENU;
};
