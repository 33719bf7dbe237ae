#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

class Station;

// The I/O map of the machine's main script: per board (0 to 3, the same number as the
// axis and the rail) the names and levels of up to 16 inputs and 16 outputs. Levels are
// 1 NORMAL, 0 INVERT. The axis names live in MachineState::AXIS_NAME and the axis
// directions in the parameters (AXIS_DIRECTION), which the loader fills as well.
struct IoMap {
  static constexpr int kBoards = 4;
  static constexpr int kLines = 16;
  template <typename T>
  using Table = std::array<std::array<T, kBoards>, kLines>;  // [line][board]

  Table<QString> INPUT_NAME;
  Table<qint16> INPUT_LEVEL{};
  Table<QString> OUTPUT_NAME;
  Table<qint16> OUTPUT_LEVEL{};
  qint16 INPUT_COUNT = 0;   // input lines per board block (the last block read)
  qint16 OUTPUT_COUNT = 0;  // output lines per board block
  qint16 BOARD0_FLAG = 0;   // -1: the loaded file numbers its boards from 0
};

// The state of the machine I/O, the moves and homing; a part of MachineState.
struct MotionState {
  // Input images of the board last read. INPUT_STATE(k) is input k of that board; the
  // same states are also kept at 8 x board + k, where the script waits and the
  // diagnostics look for boards above 0.
  qint32 INPUT_BITS = 0;
  std::array<qint16, 32> INPUT_STATE{};
  // Output images of the board last read back.
  qint32 OUTPUT_BITS = 0;
  std::array<qint16, 16> OUTPUT_STATE{};
  // Relay n on (-1) or off, for the production screen's lamps.
  qint16 OUTPUT1_STATE = 0, OUTPUT2_STATE = 0, OUTPUT3_STATE = 0, OUTPUT4_STATE = 0,
         OUTPUT5_STATE = 0, OUTPUT6_STATE = 0, OUTPUT7_STATE = 0, OUTPUT8_STATE = 0;

  qint16 CURRENT_TRIP = 0;  // a drive's over-current trip (1)

  // The I/O modules (bit = module address) whose failed status read the operator has been
  // told of; a module's bit clears when it reads again. The timers that read the inputs
  // keep running behind the box, so it comes once per fault, not once per read.
  quint32 ioReadFaultShown = 0;

  // Flags of the scripts and the main menu that the moves read (-1 on).
  qint16 VERIFY_MOVE_FLAG = 0;  // a scripted MOVE on a dual machine verifies
  qint16 HOMING_FLAG = 0;       // a homing script runs
  qint16 CUEPLAN_MODE = 0;      // the script workbench is open
  qint16 MOTION_TESTING = 0;    // serial moves log and show their approach
  // The status line of the last serial move under motion testing, which the motion
  // diagnostics screen shows.
  QString MOTION_DIAGNOSTICS_STATUS;

  // The two-leg approach of the serial positioned move (the options' DECEL row).
  qint16 USE_Decel = 0;
  float Decel_Dist = 3;
  float Use_DECEL_DIST = 80;
  float DECEL_RATE = 100;

  // HOME MACHINE (Home_Machine of the scripts layer, filled by the program's wiring):
  // homes the machine and sets MACHINE_HOMED. The one way the machine reaches the scripts
  // above it; empty, a move that finds the machine not homed stops its axis.
  std::function<void(Station&)> homeMachine;
};
