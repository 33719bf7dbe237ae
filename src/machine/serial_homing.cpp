/*
 * Sends an axis toward a target far beyond its travel and lets a stop, or a later command, end the
 * run. Each routine enables the servo, then sends gains, then the trajectory. The homing routines
 * wait for the axes to rest and turn that result and the fault check into MACHINE_HOMED; the run
 * to the far end polls the encoder itself; a jog returns as soon as its trajectory is sent.
 */
#include "machine/serial_homing.h"

#include "machine/hardware.h"

#include <algorithm>

#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/serial_network.h"
#include "services/basic.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

qint32 CInt(double v) {
  return RoundHalfEven(v);
}
qint32 Sign(bool positive, qint32 v) {
  return positive ? v : -v;
}

// A slow, weak run toward one end that ends when the axis meets the stop (homing and
// the run to the far end).
void SendStopSeekingMove(Station& st, qint16 axis, bool positive) {
  const Parameters& p = st.shell.params;
  const size_t i = size_t(axis);
  // The integral gain and its limit are 0 in both branches, so the push does not build up while
  // the axis is held against the stop. At low resolution the proportional gain is multiplied by 50
  // but held to 400: 5 gives 250, while 8 and above give 400.
  if (High_Resolution(st, axis)) {
    Send_Gains(st, axis, p.GAIN_KP[i], p.GAIN_KD[i], 0, 0, CInt(p.HOME_STRENGTH[i]));
    Send_Trajectory(st, axis, Sign(positive, 3000000), p.HOME_VELOCITY[i] * 20,
                    p.MOVE_ACCEL[i] * 20);
  } else {
    Send_Gains(st, axis, std::min<qint64>(qint64(p.GAIN_KP[i]) * 50, 400),
               qint64(p.GAIN_KD[i]) * 10, 0, 0, CInt(p.HOME_STRENGTH[i] / 10.0));
    Send_Trajectory(st, axis, Sign(positive, 1000000), p.HOME_VELOCITY[i], p.MOVE_ACCEL[i]);
  }
}

void HomeFailed(Station& st) {
  MsgBox(st.dialogs(), QStringLiteral("Emergency Stop Activated."), msgbox::OkOnly,
         QStringLiteral(" Home Failed"));
  st.machine.MACHINE_HOMED = 0;
}

}  // namespace

// Each condition flips the sign, so two of them cancel out. Direction 0 starts at +10000000,
// axisDirection 1 makes it negative, and dualOrPusher turns it positive again.
qint32 Jog_Target(qint16 direction, qint16 axisDirection, bool dualOrPusher) {
  qint32 target = direction != 0 ? -10000000 : 10000000;
  if (axisDirection == 1) target = -target;
  if (dualOrPusher) target = -target;
  return target;
}

void NMC_HOME_AXIS(Station& st, qint16& axis) {
  if (axis < 0 || axis > 3) return;
  NMC_OVERCURRENT_RESET(st, axis);
  if (NMC_EMERGENCY_STOP(st) == -1) {
    MsgBox(st.dialogs(), QStringLiteral("Machine Must be Homed before Use."));
    st.machine.MACHINE_HOMED = 0;
    return;
  }
  // A demonstration ends here with no command sent to the servo and MACHINE_HOMED left as it was.
  if (Demo(st)) return;
  const Parameters& p = st.shell.params;
  const size_t i = size_t(axis);
  const bool positive = p.AXIS_DIRECTION[i] != 0;
  NMC_ENABLE_SERVO(st, axis);
  SendStopSeekingMove(st, axis, positive);
  st.machine.CURRENT_AXIS = axis;
  const bool rested = Homing_Window_Wait(st);
  // A fault outranks the rest result: an axis halted by the emergency stop may also be at rest,
  // but not at the home stop.
  const bool fault = CHECK_FAULT(st);
  if (!fault && !rested) {
    // Still moving when the wait gave up: wherever it stopped is not the home stop.
    st.machine.MACHINE_HOMED = 0;
  } else if (!fault) {
    st.machine.MACHINE_HOMED = -1;
    Delay(st.clock(), 0.01);
    // Reached only after a clean rest, so count 0 is set at the stop; after a failure the old
    // count remains.
    RESET_COUNTER(st, axis);
  } else {
    HomeFailed(st);
    // The flag gates later positioned moves of this axis.
    st.machine.AXIS_HALT[i] = 1;
  }
  NMC_OVERCURRENT_RESET(st, axis);
}

void NMC_HOME_Dual_AXIS(Station& st) {
  if (NMC_EMERGENCY_STOP(st) == -1) return;
  const Parameters& p = st.shell.params;
  // Keeps the loop within the four-axis arrays and homes at least one axis: 0 becomes 1 and 6
  // becomes 4.
  const int axes = std::clamp<int>(st.shell.machineRecord.Max_Axis, 1, 4);
  for (qint16 a = 0; a < axes; ++a) {
    const size_t i = size_t(a);
    const bool positive = p.AXIS_DIRECTION[i] != 0;
    NMC_OVERCURRENT_RESET(st, a);
    // The servo call gets a copy, so it cannot alter the loop counter.
    qint16 axis = a;
    NMC_ENABLE_SERVO(st, axis);
    if (High_Resolution(st, a)) {
      Send_Gains(st, a, p.GAIN_KP[i], p.GAIN_KD[i], 0, 0, CInt(p.HOME_STRENGTH[i] / 3.0));
      Send_Trajectory(st, a, Sign(positive, 10000000), p.HOME_VELOCITY[i] * 10,
                      p.MOVE_ACCEL[i] * 10);
    } else {
      Send_Gains(st, a, qint64(p.GAIN_KP[i]) * 10, qint64(p.GAIN_KD[i]) * 10, 0, 0,
                 CInt(p.HOME_STRENGTH[i] / 10.0));
      Send_Trajectory(st, a, Sign(positive, 1000000), p.HOME_VELOCITY[i], p.MOVE_ACCEL[i]);
    }
  }
  // One wait and one fault check cover all axes, since every trajectory is already running by now.
  const bool rested = Homing_Window_Wait(st);
  const bool fault = CHECK_FAULT(st);
  if (!fault && !rested) {
    st.machine.MACHINE_HOMED = 0;
  } else if (!fault) {
    st.machine.MACHINE_HOMED = -1;
    Delay(st.clock(), 0.1);
  } else {
    HomeFailed(st);
    st.machine.AXIS_HALT[0] = 1;
  }
  for (qint16 a = 0; a < axes; ++a) RESET_COUNTER(st, a);
}

void NMC_JOG_AXIS(Station& st, qint16 axis, qint16 direction, qint32& speed) {
  if (axis < 0 || axis > 3) return;
  Parameters& p = st.shell.params;
  const size_t i = size_t(axis);
  const qint32 saved = p.MOVE_STRENGTH[i];
  // A speed of 130 becomes 30 with the homing strength. The speed is the caller's own variable and
  // keeps the reduced value after the return.
  if (speed > 100) {
    speed -= 100;
    // The parameter is only borrowed for the gains below, so every path from here must reach the
    // line that puts the saved value back.
    p.MOVE_STRENGTH[i] = p.HOME_STRENGTH[i];
  }
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const qint32 target =
      Jog_Target(direction, p.AXIS_DIRECTION[i], rec.DUAL != 0 || rec.Pusher != 0);
  qint16 a = axis;
  NMC_ENABLE_SERVO(st, a);
  if (High_Resolution(st, axis)) {
    Send_Gains(st, axis, p.GAIN_KP[i], p.GAIN_KD[i], p.GAIN_KI[i], 0,
               CInt(p.MOVE_STRENGTH[i] / 3.0));
    // The products are formed in 64 bits and clamped, so a large speed cannot overflow and a
    // negative one gives 0; the direction lies in the target alone.
    Send_Trajectory(st, axis, target,
                    qint32(std::clamp<qint64>(qint64(speed) * 100000, 0, INT32_MAX)),
                    qint32(std::clamp<qint64>(qint64(speed) * p.MOVE_ACCEL[i] * 15, 0, INT32_MAX)));
  } else {
    Send_Gains(st, axis, qint64(p.GAIN_KP[i]) * 10, qint64(p.GAIN_KD[i]) * 10, p.GAIN_KI[i], 0,
               CInt(p.MOVE_STRENGTH[i] / 10.0));
    Send_Trajectory(st, axis, target,
                    qint32(std::clamp<qint64>(qint64(speed) * 10000, 0, INT32_MAX)),
                    qint32(std::clamp<qint64>(qint64(speed) * p.MOVE_ACCEL[i], 0, INT32_MAX)));
  }
  p.MOVE_STRENGTH[i] = saved;
}

void NMC_MOVE_END(Station& st, qint16 axis) {
  if (axis < 0 || axis > 3) return;
  const Parameters& p = st.shell.params;
  const size_t i = size_t(axis);
  // Toward the end away from home.
  const bool positive = p.AXIS_DIRECTION[i] == 0;
  qint16 a = axis;
  NMC_ENABLE_SERVO(st, a);
  SendStopSeekingMove(st, axis, positive);
  // The limit counts from the start of the run, so it covers the travel as well as the coming to
  // rest.
  const qint64 until = st.clock().elapsedMs() + kMoveEndRestLimitMs;
  int equal = 0;
  while (equal <= 5) {
    // The run goes on until something stops it: the emergency stop must, at once, and
    // wherever the axis then stands is not the end of its travel.
    if (CHECK_FAULT(st)) {
      NMC_AXIS_OFF(st, axis);
      st.machine.AXIS_HALT[i] = 1;
      MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED"));
      return;
    }
    const qint32 first = Read_ENCODER(st, axis).value_or(0);
    Delay(st.clock(), 0.01);
    // Six equal pairs in a row are needed, each 0.01 s apart; one changed reading starts the count
    // again, so a brief pause does not pass for the end.
    equal = Read_ENCODER(st, axis).value_or(0) == first ? equal + 1 : 0;
    if (st.clock().elapsedMs() >= until) {
      NMC_AXIS_OFF(st, axis);
      st.machine.AXIS_HALT[i] = 1;
      MsgBox(st.dialogs(), st.machine.AXIS_NAME[i] + QStringLiteral(" did not come to rest."));
      return;
    }
  }
}
