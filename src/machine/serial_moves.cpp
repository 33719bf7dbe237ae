/*
 * Moves one axis to a given length over the serial network and checks that it arrived. SerialMove
 * works out the target once, then loops through sending, watching the encoder and, where
 * deceleration is set, a second leg; a crush move and an end check close the move. The Next value
 * of each stage steers that loop, and failures reach the caller through the AXIS_HALT flags, as no
 * method here returns a result. The fast move and the crush move wait for rest beforehand, send
 * once and return without waiting for arrival.
 */
#include "machine/serial_moves.h"

#include "machine/hardware.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/moves.h"
#include "machine/sample_ring.h"
#include "machine/serial_network.h"
#include "run/rail_steps.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"
#include "shell/parameter_files.h"

namespace {

qint32 Position(Station& st, qint16 axis) {
  return Read_ENCODER(st, axis).value_or(0);
}
qint32 CInt(double v) {
  return RoundHalfEven(v);
}
// Limits scaled gains from above only: 4000 * 10 = 40000 becomes 32500, while smaller and negative
// values pass unchanged.
qint64 Cap(qint64 v) {
  return std::min<qint64>(v, 32500);
}
QString Num(qint64 v) {
  return QString::number(v);
}

// The 20-40 and 40-72 inch calibrations are a notcher's: its calibration screen measures
// them and its NOTCHER.ini keeps them. Any other station has only the built-in values,
// measured on another machine's encoder, and its axis counts STEPINCH per inch throughout.
bool Calibrated(const Station& st) {
  return st.shell.machineRecord.Fabricate != 0;
}

// A move gates on the stop flag of the axis it moves; on a dual machine the second
// axis's clear flag lets axis 0 move on.
bool Gated(Station& st, qint16 axis) {
  const auto& halt = st.machine.AXIS_HALT;
  if (halt[size_t(axis)] != 1) return false;
  // With DUAL set, halt[0] = 1 and halt[1] = 0 let axis 0 move; with both at 1 it is held. For
  // axis 1 the exception cannot apply, as its own flag is the one tested.
  return !(st.shell.machineRecord.DUAL != 0 && halt[1] == 0);
}

// A length error stops the moved axis and axis 0 (whose flag the scripts also read).
void LengthError(Station& st, qint16 axis) {
  st.machine.AXIS_HALT[0] = 1;
  st.machine.AXIS_HALT[size_t(axis)] = 1;
}

// Waits until two readings `seconds` apart are equal; false when the axis did not come
// to rest within the bound (the axis is then stopped with a message).
bool WaitStill(Station& st, qint16 axis, double seconds) {
  // The deadline is tested after a full pair of readings, so an axis already at rest passes even
  // if the bound is short.
  const qint64 until = st.clock().elapsedMs() + kRestWaitLimitMs;
  for (;;) {
    const qint32 first = Position(st, axis);
    Delay(st.clock(), seconds);
    if (Position(st, axis) == first) return true;
    if (st.clock().elapsedMs() >= until) {
      NMC_AXIS_OFF(st, axis);
      st.machine.AXIS_HALT[size_t(axis)] = 1;
      MsgBox(st.dialogs(),
             st.machine.AXIS_NAME[size_t(axis)] + QStringLiteral(" did not come to rest."));
      return false;
    }
  }
}

// The emergency-stop dialogue of a move: true once the stop is released and the operator
// asked to go on; false on Cancel (the move has failed).
bool EstopDialogue(Station& st) {
  for (;;) {
    if (MsgBox(st.dialogs(), QStringLiteral("EMEGENCY STOP PRESSED"), msgbox::RetryCancel,
               QStringLiteral("E-STOP PRESSED")) != msgbox::Retry) {
      Halt_All_Axes(st);
      return false;
    }
    // Retry counts only once the inputs have been read again and show no fault; with the stop
    // still pressed the question simply comes back.
    Read_Inputs(st);
    if (!CHECK_FAULT(st)) return true;
  }
}

// The speed and load acceleration overrides of LOAD_PARAMS.txt.
struct LoadParams {
  double speed = 0;
  double accel = 0;
};
LoadParams ReadLoadParams(Station& st, qint16 axis) {
  const QString path = st.files.path(QStringLiteral("LOAD_PARAMS.txt"));
  const Parameters& p = st.shell.params;
  LoadParams out;
  if (!QFileInfo::exists(path)) {
    // At this site a missing file is created from the axis's own values, which then serve as the
    // overrides; elsewhere a missing file gives zeros, which prepare takes as no override.
    if (st.shell.machineRecord.Mfg_Number == Build::Site10) {
      out.speed = p.MOVE_VELOCITY[size_t(axis)];
      out.accel = p.MOVE_ACCEL[size_t(axis)];
      writeTextFileAtomic(path, QStringLiteral("SPEED =") + Num(qint64(out.speed)) +
                                    QStringLiteral("\r\nAccel =") + Num(qint64(out.accel)) +
                                    QStringLiteral("\r\n"));
    }
    return out;
  }
  const QStringList lines = readTextFile(path).value_or(QString()).split(QLatin1Char('\n'));
  auto value = [&](int line) {
    if (line >= lines.size()) return 0.0;
    // trimmed() removes the carriage return left by splitting at the line feed, and the added sign
    // closes the last field: "SPEED =45" becomes "SPEED =45=", whose second field is 45. A missing
    // line counts as 0.
    return Val(EXTRACT(lines[line].trimmed() + QStringLiteral("="), 2, QStringLiteral("=")));
  };
  out.speed = value(0);
  out.accel = value(1);
  return out;
}

// The distance from the target in counts, whichever way the axis counts.
qint64 Diff(qint32 target, qint32 present) {
  // Signs are dropped because targets are negative on an axis of direction 1: target -12000 and
  // reading -11980 give 20. The widening to 64 bits keeps the absolute value of the lowest 32-bit
  // number in range.
  return std::abs(std::abs(qint64(target)) - std::abs(qint64(present)));
}

// The samples a watch keeps.
constexpr size_t kWatchSamples = 4998;

// One serial positioned move.
class SerialMove {
 public:
  // The position is a reference to the caller's variable, so a jig length added or taken off in
  // prepare is still there after the move. One object serves one move: resent_ and inPosition_
  // carry over from one send to the next.
  SerialMove(Station& st, qint16 axis, float& position, qint32 mode)
      : st_(st), axis_(axis), i_(size_t(axis)), position_(position), mode_(mode) {}
  void run();

 private:
  // Send transmits the trajectory again, Finish ends the present stage as reached, and Stop leaves
  // the move.
  enum class Next { Send, Finish, Stop };
  bool prepare();
  void send();
  Next watch();
  Next endCheck();
  Next positionError(const QString& logText, const QString& boxText, double distance);
  // Splits the two sets of scale factors by the axis being moved. currentStepinch below goes by
  // CURRENT_AXIS instead, and falls back to the moved axis when that number is outside 0 to 3.
  bool highResolution() const { return st_.shell.params.STEPINCH[i_] >= 700; }
  // The resolution tests that name the current axis.
  double currentStepinch() const {
    const qint16 c = st_.machine.CURRENT_AXIS;
    return c >= 0 && c < 4 ? st_.shell.params.STEPINCH[size_t(c)] : st_.shell.params.STEPINCH[i_];
  }
  // False when the emergency stop is active and the operator cancelled (the move has
  // failed); true when it is clear or was released for a Retry.
  bool estopClear() {
    Read_Inputs(st_);
    if (!CHECK_FAULT(st_)) return true;
    NMC_AXIS_OFF(st_, axis_);
    return EstopDialogue(st_);
  }
  bool loadMove() const { return mode_ == 2; }
  bool motionTesting() const { return st_.machine.motion.MOTION_TESTING != 0; }
  // False only on a dual machine whose VERIFY_MOVE_FLAG is not -1; such a move skips both the wait
  // for rest before it and the end check after it.
  bool waitsForRest() const {
    return !(st_.shell.machineRecord.DUAL != 0 && st_.machine.motion.VERIFY_MOVE_FLAG != -1);
  }
  double inches(qint64 counts) const {
    const double s = st_.shell.params.STEPINCH[i_];
    return s != 0 ? counts / s : 0;
  }

  Station& st_;
  qint16 axis_;
  size_t i_;
  float& position_;
  qint32 mode_;
  double speed_ = 0;
  qint32 accel_ = 0;
  qint32 target_ = 0;
  // True once target_ is the final target: set in prepare for a move in one leg, and in run when
  // the second leg of a decelerated move is about to be sent.
  bool firstLeg_ = false;
  bool crushed_ = false;
  // A load move is sent again once without asking; only a second failure brings up the operator's
  // question.
  bool resent_ = false;
  qint32 inPosition_ = 0;
  // In inches. The settled branch of watch reads it before the same pass refreshes it, so there it
  // is the distance of the sample before.
  double lastDistance_ = 0;
  SampleRing samples_{kWatchSamples};
};

bool SerialMove::prepare() {
  Parameters& p = st_.shell.params;
  const MACHINE_RECORD& rec = st_.shell.machineRecord;
  MachineState& m = st_.machine;
  // The floor is written into the parameters themselves, so it also holds for later readers: 0.010
  // becomes 0.015.
  if (p.MAT_TOLERANCE[i_] < 0.015f) p.MAT_TOLERANCE[i_] = 0.015f;
  speed_ = p.MOVE_VELOCITY[i_];
  firstLeg_ = false;
  if (Demo(st_) || st_.files.exists(QStringLiteral("No_Pos.txt"))) return false;
  if (rec.Machine_TYPE == 3 && rec.Mfg_Number == Build::Site10 && p.MAT_TOLERANCE[0] < 0.032f)
    p.MAT_TOLERANCE[0] = 0.032f;

  if (position_ < p.MINDIM[i_]) {
    // With a minimum of 10 and a jig tool of 6, a length of 5 is accepted and becomes 11, while 3
    // would reach only 9 and is refused.
    if (position_ + p.JIG_TOOL_LENGTH < p.MINDIM[i_]) {
      MsgBox(st_.dialogs(),
             QStringLiteral("Length is too small! ------ ") + SingleText(position_ * p.UNIT_FACTOR),
             msgbox::OkOnly | msgbox::Exclamation);
      LengthError(st_, axis_);
      return false;
    }
    Show_Message_Caption(st_, QStringLiteral("INSERT JIG TOOL"));
    position_ += p.JIG_TOOL_LENGTH;
  }
  if (position_ > p.MAXDIM[i_]) {
    // The mirror case: with a maximum of 100 and an extension of 40, 120 becomes 80, but 150 would
    // still be 110 and is refused. The refusal also takes the axis's rail step back to idle.
    if (position_ - p.EXTENSION_JIG_LENGTH > p.MAXDIM[i_]) {
      Show_Message_Caption(st_, QStringLiteral("Length is too large!"));
      m.AXIS_HALT[i_] = 1;
      st_.run.RAIL_ONLINE[i_] = 0;
      st_.run.RAIL_STEP[i_] = STEP_IDLE;
      return false;
    }
    Show_Message_Caption(st_, QStringLiteral("INSERT EXTENSION JIG"));
    position_ -= p.EXTENSION_JIG_LENGTH;
  }
  if (Gated(st_, axis_)) return false;

  const LoadParams load = ReadLoadParams(st_, axis_);
  if (load.speed != 0) speed_ = load.speed;
  const double a0 = load.accel != 0 ? load.accel : p.MOVE_ACCEL[i_];

  // The present position, through the calibration ranges.
  const double counts = Position(st_, axis_);
  double present = p.MINDIM[i_] + (p.STEPINCH[i_] != 0 ? std::abs(counts / p.STEPINCH[i_]) : 0);
  if (Calibrated(st_)) {
    // The first estimate only selects the range; the position is then worked out again with that
    // range's counts per inch. With a minimum of 0, 9300 counts at 300 per inch look like 31
    // inches, and at a calibration of 310 become 30.
    if (present > 20 && present < 40.0001 && p.CALIBRATION_20_40 != 0)
      present = p.MINDIM[i_] + std::abs(counts / p.CALIBRATION_20_40);
    if (present > 40 && p.CALIBRATION_40_72 != 0)
      present = p.MINDIM[i_] + std::abs(counts / p.CALIBRATION_40_72);
  }
  const double d = double(position_) - p.MINDIM[i_];
  const double travel = std::abs(present - d);

  // The acceleration override takes effect only in this branch; otherwise the stored accelerations
  // of the current and the moved axis are used.
  if (mode_ != 0 && currentStepinch() <= 700)
    accel_ = Serial_Move_Accel(qint32(std::lround(a0)), qint32(std::lround(a0)), travel);
  else
    accel_ = Serial_Move_Accel(p.MOVE_ACCEL[size_t(std::clamp<int>(m.CURRENT_AXIS, 0, 3))],
                               p.MOVE_ACCEL[i_], travel);

  target_ = Serial_Target_Count(st_, axis_, d);
  const MotionState& ms = m.motion;
  // One leg is enough when deceleration is off, when the travel is no longer than the deceleration
  // distance, or when it is below the distance from which deceleration is used.
  firstLeg_ = ms.USE_Decel == 0 || ms.Decel_Dist >= travel || travel < ms.Use_DECEL_DIST;
  // The first leg aims past the target and the second comes back. At 200 counts per inch, 30
  // inches with a distance of 2 give 6000 + 400 = 6400. The sign is applied afterwards, so that
  // the addition lengthens the move in either direction.
  if (!firstLeg_ && ms.Decel_Dist != 0 && mode_ == 0)
    target_ += qint32(std::lround(ms.Decel_Dist * p.STEPINCH[i_]));
  if (p.AXIS_DIRECTION[i_] == 1) target_ = -target_;

  if (waitsForRest() && !WaitStill(st_, axis_, 0.01)) return false;

  // send multiplies these gains, so the caps bound the products: at most 200 * 15 = 3000, 1200 *
  // 10 = 12000 and 2000 * 10 = 20000. Lowered values are saved at once.
  if (!highResolution()) {
    bool changed = false;
    auto cap = [&](qint32& gain, qint32 most) {
      if (gain > most) gain = most, changed = true;
    };
    cap(p.GAIN_KP[i_], 200);
    cap(p.GAIN_KD[i_], 1200);
    cap(p.GAIN_KI[i_], 100);
    cap(p.GAIN_IL[i_], 2000);
    if (changed) Update_defaults(st_);
  }
  return true;
}

void SerialMove::send() {
  const Parameters& p = st_.shell.params;
  if (loadMove())
    Write_Motion_Log(st_, QStringLiteral("Load Machine Send Move - Dist = ") +
                              Format(target_, QStringLiteral("#.###")) + QStringLiteral("  ,") +
                              BoolForm(resent_));
  // Each new trajectory may be followed by one crush move of its own within watch.
  crushed_ = false;
  qint16 axis = axis_;
  if (highResolution()) {
    NMC_ENABLE_SERVO(st_, axis);
    Send_Gains(st_, axis_, p.GAIN_KP[i_], p.GAIN_KD[i_], p.GAIN_KI[i_], p.GAIN_IL[i_],
               CInt(p.MOVE_STRENGTH[i_] / 2.0));
    Send_Trajectory(st_, axis_, target_, qint32(speed_ * 10000), accel_ * 10);
  } else {
    AXIS_OFF(st_);
    Send_Trajectory(st_, axis_, Position(st_, st_.machine.CURRENT_AXIS), 0, 0);
    NMC_ENABLE_SERVO(st_, axis);
    // A non-zero mode uses a fixed output limit instead of MOVE_STRENGTH and runs half as fast
    // again: speed 20 gives 30000 here and 20000 in the plain move.
    if (mode_ != 0) {
      Send_Gains(st_, axis_, p.GAIN_KP[i_] * 15, p.GAIN_KD[i_] * 10, p.GAIN_KI[i_],
                 p.GAIN_IL[i_] * 10, 16350);
      Send_Trajectory(st_, axis_, target_, qint32(speed_ * 1500), accel_);
    } else {
      Send_Gains(st_, axis_, p.GAIN_KP[i_] * 10, p.GAIN_KD[i_] * 10, p.GAIN_KI[i_],
                 p.GAIN_IL[i_] * 10, CInt(p.MOVE_STRENGTH[i_] / 10.0));
      Send_Trajectory(st_, axis_, target_, qint32(speed_ * 1000), accel_);
    }
  }
}

SerialMove::Next SerialMove::positionError(const QString& logText, const QString& boxText,
                                           double distance) {
  // Logged before the question, so the miss is on record whatever the operator answers.
  Write_Motion_Log(st_, logText + Format(distance, QStringLiteral("#.###")));
  if (MsgBox(st_.dialogs(), boxText, msgbox::RetryCancel, QStringLiteral("POSITION ERROR")) ==
      msgbox::Retry)
    return Next::Send;
  st_.machine.AXIS_HALT[i_] = 1;
  return Next::Stop;
}

// Takes one sample per pass and tests in a fixed order: emergency stop, settled or out of time, in
// position, stop flag. An axis that stops short leaves through the settled branch, one that comes
// close enough through the decision at the end.
SerialMove::Next SerialMove::watch() {
  const Parameters& p = st_.shell.params;
  const MACHINE_RECORD& rec = st_.shell.machineRecord;
  MachineState& m = st_.machine;
  const double tolerance = p.MAT_TOLERANCE[i_];
  // Serves both as the settle count to exceed and as the movement in counts that Settle allows; a
  // SETTLE_LIMIT of 5000 gives 50.
  const qint32 still = p.SETTLE_LIMIT / 100;
  qint32 j = 0;
  bool moved = false;
  // Samples of an earlier leg would otherwise count as history for the settle test and the look
  // back over ten samples.
  samples_.clear();
  const qint64 start = st_.clock().elapsedMs();
  for (;;) {
    m.LAST_POSITION_COUNT = samples_.ago(0);
    st_.clock().idle(1);
    samples_.push(Position(st_, axis_));
    const qint32 now = samples_.ago(0);
    const qint64 taken = samples_.taken();
    // The emergency stop switches the motor off at once, wherever the axis is: the circuit
    // is an input of the I/O module, and the trajectory runs on until something stops it.
    if (CHECK_FAULT(st_)) {
      NMC_AXIS_OFF(st_, axis_);
      return EstopDialogue(st_) ? Next::Send : Next::Stop;
    }
    Settle(j, samples_, still);
    // Keeps an axis that has not yet started from being taken as settled; without any movement
    // only the time limit opens the branch below.
    if (taken > 1 && now != samples_.ago(1)) moved = true;

    const qint64 diff = Diff(target_, now);
    const bool overtime = st_.clock().elapsedMs() - start > kSerialWatchLimitMs;
    if ((j > still && moved) || overtime) {
      // The first time the axis settles close by, one crush move tries to bring it in. With a
      // tolerance of 0.015 this means less than 0.3 inch away; farther off, or out of time, the
      // move goes on to the retry and the operator.
      if (!crushed_ && lastDistance_ < 20 * tolerance && !overtime) {
        Read_Inputs(st_);
        if (CHECK_FAULT(st_)) {
          NMC_AXIS_OFF(st_, axis_);
          return EstopDialogue(st_) ? Next::Send : Next::Stop;
        }
        if (st_.files.exists(QStringLiteral("catastrophe.txt")))
          MsgBox(st_.dialogs(), QStringLiteral("SENDING CRUSH -") +
                                    Format(lastDistance_, QStringLiteral("#.0000")) +
                                    QStringLiteral("\nPos=") + Num(target_) +
                                    QStringLiteral(" - Read =") + Num(now));
        // The message above can stand open for a while, so the stop is read again right before the
        // axis is driven.
        if (!estopClear()) return Next::Stop;
        NMC_CRUSH_MOVE(st_, axis_, target_);
        Write_Error_Log(st_, QStringLiteral("CRUSH MOVE - ") + PlainForm(lastDistance_));
        Write_Motion_Log(
            st_, QStringLiteral("CRUSH MOVE - ") + Format(lastDistance_, QStringLiteral("##.###")));
        // Gives the crush move a full settle time of its own before the axis can be judged again.
        j = 0;
        crushed_ = true;
        continue;
      }
      Read_Inputs(st_);
      if (CHECK_FAULT(st_)) {
        NMC_AXIS_OFF(st_, axis_);
        return EstopDialogue(st_) ? Next::Send : Next::Stop;
      }
      if (loadMove() && !resent_) {
        resent_ = true;
        return Next::Send;
      }
      const QString distance = SingleText(float(lastDistance_));
      return positionError(QStringLiteral("Unable to Complete 1 - Dist = "),
                           QStringLiteral("Unable to complete Move.\nDIST. AWAY -") + distance +
                               QStringLiteral("\nPos=") + Num(target_) +
                               QStringLiteral(" - Read =") + Num(now),
                           lastDistance_);
    }

    // Distance from the target in inches.
    double divisor = p.STEPINCH[i_];
    // This divisor serves only the distance that is reported and compared for the crush move; the
    // tolerance test below uses the plain counts per inch.
    if (p.AXIS_DIRECTION[i_] == 0 && p.STEPINCH[0] != 0 && Calibrated(st_)) {
      const double t = target_ / double(p.STEPINCH[0]);
      if (t > 20 && t < 40.001 && p.CALIBRATION_20_40 != 0) divisor = p.CALIBRATION_20_40;
      if (t > 39.999 && p.CALIBRATION_40_72 != 0) divisor = p.CALIBRATION_40_72;
    }
    lastDistance_ = divisor != 0 ? diff / divisor : 0;
    if (inches(diff) < tolerance) {
      // Being within tolerance puts off the settled branch, leaving the decision below to end the
      // watch. The time limit is not affected.
      j = 0;
      ++inPosition_;
    }

    // Decision.
    const bool pending = m.motion.Decel_Dist != 0 && !firstLeg_;
    bool done = false;
    if (p.MAT_TOLERANCE[0] > 0.033f && inPosition_ > 1) {
      done = true;
    } else if (rec.Machine_TYPE == 0 && rec.Mfg_Number == Build::Site10 &&
               p.MAT_TOLERANCE[0] == 0.25f) {
      done = true;
    } else if (pending && diff <= 49) {
      // On the first leg the target is only the turning point, so this window applies whatever the
      // resolution.
      done = true;
    } else {
      const bool high = currentStepinch() >= 700;
      const qint64 window = high ? 49 : (rec.Mfg_Number == Build::Site10 ? 29 : 24);
      if (diff <= window) {
        // A fine axis may finish farther out: within 499 counts of a turning point, within 249 of
        // a final target, or within 999 once it barely moves. At 600 counts away, a change of 12
        // over the last ten samples ends the watch and a change of 30 does not. At least 11
        // samples are needed, as earlier ones read as 0.
        done = true;
      } else if (p.STEPINCH[i_] > 700) {
        if (pending && diff <= 499)
          done = true;
        else if (diff < 250)
          done = true;
        else
          done = !(taken < 11 || std::abs(qint64(now) - samples_.ago(10)) > 19 || diff > 999);
      }
    }
    if (done) return Next::Finish;
    // Tested after the decision, so an axis that has arrived counts as finished even if its flag
    // is set by then.
    if (m.AXIS_HALT[i_] != 0) return Next::Stop;
  }
}

SerialMove::Next SerialMove::endCheck() {
  // A load move, and a dual move that is not verified, are taken as finished without a closer
  // look.
  const bool excluded = loadMove() || !waitsForRest();
  if (excluded) return Next::Finish;
  const bool high = currentStepinch() > 700;
  // A separate ring leaves samples_ holding the approach, which run may still write to the log.
  SampleRing samples{kWatchSamples};
  const qint64 start = st_.clock().elapsedMs();
  for (;;) {
    st_.clock().idle(1);
    samples.push(Position(st_, axis_));
    const qint32 now = samples.ago(0);
    const qint64 diff = Diff(target_, now);
    const qint64 taken = samples.taken();
    const bool bounded = st_.clock().elapsedMs() - start > kRestWaitLimitMs;
    bool stop = bounded;
    bool estop = false;
    // A fine axis is tested from the first sample, a coarse one only from the 81st, which is the
    // first whose ago(80) is a real sample rather than the 0 for none. Standing still ends the
    // wait as arrival does; the distance then decides which it was.
    if (high) {
      estop = CHECK_FAULT(st_);
      stop = stop || diff <= 25 || (taken > 100 && now == samples.ago(100)) || estop;
    } else if (taken >= 81) {
      estop = CHECK_FAULT(st_);
      stop = stop || estop || diff < 21 || now == samples.ago(80);
    }
    if (!stop) continue;
    // Comes before the distance test, so a pressed emergency stop is neither passed as arrived nor
    // reported as a position error.
    if (estop) return EstopDialogue(st_) ? Next::Send : Next::Stop;
    const qint64 limit = high ? 25 : 20;
    if (diff <= limit) return Next::Finish;
    const double distance = std::round(inches(diff) * 1000) / 1000;
    const QString text = SingleText(float(distance));
    // A miss of an inch or more is no more in position than a smaller one: ended as done,
    // the saw would cut the piece at whatever length the carriage stopped.
    if (high)
      return positionError(QStringLiteral("Unable to Complete 2 - Dist = "),
                           QStringLiteral("Unable to Complete Move!\nDIST. AWAY  ") + text +
                               QStringLiteral("\nPos=") + Num(target_) +
                               QStringLiteral(" - Read =") + Num(now),
                           distance);
    return positionError(QStringLiteral("Unable to Complete 3 - Dist = "),
                         QStringLiteral("Unable to complete Move.\nDIST. AWAY  ") + text +
                             QStringLiteral("\n  Pos=") + Num(target_) +
                             QStringLiteral(" - Read =") + Num(now),
                         distance);
  }
}

void SerialMove::run() {
  if (!prepare()) return;
  const Parameters& p = st_.shell.params;
  MachineState& m = st_.machine;
  for (;;) {
    send();
    // Motion testing leaves out this check and the redraw; watch makes its own fault check after
    // its first sample.
    if (!motionTesting()) {
      Read_Inputs(st_);
      if (CHECK_FAULT(st_)) {
        // The move cannot run with the emergency stop pressed: it has failed.
        NMC_AXIS_OFF(st_, axis_);
        m.AXIS_HALT[i_] = 1;
        return;
      }
      UPDATE_CURRENT_SCREEN(st_);
    }
    const Next watched = watch();
    if (watched == Next::Stop) return;
    // No further trajectory while the emergency stop is active.
    if (!estopClear()) return;
    if (watched == Next::Send) continue;

    // Runs once per move, since it sets firstLeg_. The target goes back by the same counts prepare
    // added, -6400 + 400 = -6000 on an axis of direction 1, and the acceleration drops to
    // DECEL_RATE percent: 80 at 25 gives 20, never less than 1.
    if (mode_ == 0 && m.motion.Decel_Dist != 0 && !firstLeg_) {
      accel_ = std::max(CInt(accel_ * double(m.motion.DECEL_RATE) / 100), 1);
      firstLeg_ = true;
      const qint32 back = qint32(std::lround(m.motion.Decel_Dist * p.STEPINCH[i_]));
      target_ = target_ < 0 ? target_ + back : target_ - back;
      continue;
    }
    // Only the final leg gets this closing push; the turning point of a decelerated move does not
    // need it.
    NMC_CRUSH_MOVE(st_, axis_, target_);
    const Next checked = endCheck();
    // After a Stop the second test is not evaluated, so the operator is not asked about the
    // emergency stop again.
    if (checked == Next::Stop || !estopClear()) return;
    if (checked == Next::Send) continue;
    break;
  }

  const qint32 present = Position(st_, axis_);
  const double away = inches(Diff(target_, present));
  if (!motionTesting()) {
    Write_Motion_Log(st_, (loadMove() ? QStringLiteral("LOAD Pos = ") : QStringLiteral("Pos = ")) +
                              SingleText(position_) + QStringLiteral(" , Target_Pos = ") +
                              Num(target_) + QStringLiteral(" , Act_pos = ") + Num(present) +
                              QStringLiteral(" , Dist Away = ") +
                              Format(away, QStringLiteral("##.###")));
    return;
  }
  // Motion testing: the approach goes to Position.Log for the motion diagnostics, sampled
  // on until the axis is within 2 counts (or the bound passes).
  if (samples_.taken() < 3) return;
  const qint64 until = st_.clock().elapsedMs() + kRestWaitLimitMs;
  while (Diff(target_, samples_.ago(0)) > 2 && st_.clock().elapsedMs() < until) {
    st_.clock().idle(1);
    samples_.push(Position(st_, axis_));
  }
  // The ring keeps only its newest samples, so a longer watch is cut to its capacity; asking for
  // more would return overwritten places.
  const qint64 n = std::min<qint64>(samples_.taken(), qint64(kWatchSamples));
  QString log =
      Num(n) + QStringLiteral(",") + Num(std::abs(qint64(target_))) + QStringLiteral("\r\n");
  // Counts down from the oldest sample, so the log runs in time order below a first line with the
  // sample count and the target. Absolute values make both axis directions read alike.
  for (qint64 k = n - 1; k >= 0; --k)
    log += Num(std::abs(qint64(samples_.ago(int(k))))) + QStringLiteral("\r\n");
  writeTextFileAtomic(st_.files.path(QStringLiteral("Position.Log")), log);
  const qint32 last = samples_.ago(0);
  m.motion.MOTION_DIAGNOSTICS_STATUS =
      QStringLiteral("Pos = ") + SingleText(position_) + QStringLiteral(" , Target BIT = ") +
      Num(std::abs(qint64(target_))) + QStringLiteral(" , Actual Bit = ") +
      Num(std::abs(qint64(last))) + QStringLiteral(" , Dist Away = ") +
      Format(inches(Diff(target_, last)), QStringLiteral("#0.0##"));
  Open_Screen(st_, screen::kMotionDiagnostics);
}

}  // namespace

// The length is in inches from the axis minimum and the result carries no direction; the caller
// negates it for an axis of direction 1.
qint32 Serial_Target_Count(Station& st, qint16 axis, double d) {
  const Parameters& p = st.shell.params;
  const float kerf = p.MAT_SAW_KERF[0];
  double perInch = p.STEPINCH[size_t(axis)];
  // A range without its counts per inch (0 in NOTCHER.ini or typed on the settings screen)
  // keeps the axis' own, as the present position does: 0 would send every target of the range
  // to count 0.
  if (Calibrated(st)) {
    // The kerf shifts the lower edge of each range: with 0.125, 20.1 inches still use the axis's
    // own counts per inch and 20.2 use the calibration.
    if (d > 20 + kerf && d < 40.001 && p.CALIBRATION_20_40 != 0) perInch = p.CALIBRATION_20_40;
    if (d > 40 + kerf && p.CALIBRATION_40_72 != 0) perInch = p.CALIBRATION_40_72;
  }
  // Rounds down to a whole count: 10.01 inches at 333 per inch are 3333.33 and give 3333.
  return qint32(std::floor(d * perInch));
}

// The longer the travel, the gentler the start: accelerations of 100 and 100 give 230 over 50
// inches (100 - 20 + 150), while 700 inches come to -30 and are raised to 1.
qint32 Serial_Move_Accel(qint32 ownAccel, qint32 axisAccel, double travel) {
  // Long travel would give 0 or less, which the module cannot run.
  return std::max(CInt(ownAccel - axisAccel * travel / 250 + 150), 1);
}

void NMC_AXIS_MOVE(Station& st, qint16 axis, float& position, qint32 mode) {
  if (MissingAxis(st, axis)) return;
  // Blocks until the move has finished or failed.
  SerialMove(st, axis, position, mode).run();
}

void NMC_FAST_AXIS_MOVE(Station& st, qint16 axis, float& position) {
  if (MissingAxis(st, axis) || Demo(st)) return;
  const Parameters& p = st.shell.params;
  const size_t i = size_t(axis);
  if (position < p.MINDIM[i]) {
    if (position + p.JIG_TOOL_LENGTH >= p.MINDIM[i]) {
      MsgBox(st.dialogs(), QStringLiteral("INSERT JIG TOOL"), msgbox::OkOnly,
             QStringLiteral("SHORT MOVE"));
      position += p.JIG_TOOL_LENGTH;
    } else {
      MsgBox(st.dialogs(), QStringLiteral("Length is too small! ------- ") + SingleText(position),
             msgbox::OkOnly | msgbox::Exclamation);
      LengthError(st, axis);
      return;
    }
  }
  // Beyond MAXDIM as the move on the boards takes it: the carriage must not be sent past
  // the end of its travel into the far stop.
  if (position > p.MAXDIM[i] && !Extension_Jig_Fits(st, position, axis)) return;
  if (Gated(st, axis)) return;
  // No trajectory while the emergency stop is pressed: the module would run it on, or
  // catch up with it once the stop is released.
  if (Estop_Confirmed(st)) {
    NMC_AXIS_OFF(st, axis);
    MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED -07"));
    Halt_All_Axes(st);
    return;
  }
  const double counts = Position(st, axis);
  const double present = p.MINDIM[i] + (p.STEPINCH[i] != 0 ? std::abs(counts / p.STEPINCH[i]) : 0);
  const double d = std::abs(double(position) - p.MINDIM[i]);
  const qint16 current = qint16(std::clamp<int>(st.machine.CURRENT_AXIS, 0, 3));
  const qint32 accel =
      Serial_Move_Accel(p.MOVE_ACCEL[size_t(current)], p.MOVE_ACCEL[i], std::abs(present - d));
  qint32 target = qint32(std::floor((double(position) - p.MINDIM[i]) * p.STEPINCH[i]));
  if (p.AXIS_DIRECTION[i] == 1) target = -target;
  // Leaves the signed target in the machine state, as this method returns while the axis is still
  // on its way.
  st.machine.TEMP_VALUE = target;
  // If the axis does not come to rest, nothing is sent, and WaitStill has already set its stop
  // flag.
  if (!(st.shell.machineRecord.DUAL != 0 && st.machine.motion.VERIFY_MOVE_FLAG != -1) &&
      !WaitStill(st, axis, 0.1))
    return;
  qint16 a = axis;
  NMC_ENABLE_SERVO(st, a);
  // The integral limit is passed as 0 in both branches, unlike in the positioned move, which
  // passes GAIN_IL.
  if (p.STEPINCH[i] >= 700) {
    Send_Gains(st, axis, p.GAIN_KP[i], p.GAIN_KD[i], p.GAIN_KI[i], 0,
               CInt(p.MOVE_STRENGTH[i] / 3.0));
    Send_Trajectory(st, axis, target, p.MOVE_VELOCITY[i] * 10000, accel * 10);
  } else {
    Send_Gains(st, axis, p.GAIN_KP[i] * 10, p.GAIN_KD[i] * 10, p.GAIN_KI[i], 0,
               CInt(p.MOVE_STRENGTH[i] / 10.0));
    Send_Trajectory(st, axis, target, p.MOVE_VELOCITY[i] * 1000, accel);
  }
  UPDATE_CURRENT_SCREEN(st);
}

// Sends the same target again with other gains, to bring an axis that has stopped nearby the rest
// of the way. It returns silently when the axis is gated or will not rest, so the caller has to
// check the position itself.
void NMC_CRUSH_MOVE(Station& st, qint16 axis, qint32& target) {
  if (MissingAxis(st, axis) || Demo(st) || Gated(st, axis)) return;
  const Parameters& p = st.shell.params;
  const size_t i = size_t(axis);
  if (!(st.shell.machineRecord.DUAL != 0 && st.machine.motion.VERIFY_MOVE_FLAG != -1) &&
      !WaitStill(st, axis, 0.01))
    return;
  const qint16 current = qint16(std::clamp<int>(st.machine.CURRENT_AXIS, 0, 3));
  const qint32 accel = CInt(p.MOVE_ACCEL[size_t(current)] + 75.0);
  // The factor is 1000 at either resolution, so a fine axis creeps at a tenth of the speed the
  // plain positioned move gives it.
  const qint32 velocity = p.MOVE_VELOCITY[i] * 1000;
  Send_Trajectory(st, axis, Position(st, current), 0, 0);
  qint16 a = axis;
  NMC_ENABLE_SERVO(st, a);
  const qint32 limit = CInt(p.MOVE_STRENGTH[i] / 10.0);
  // The integral part is what removes a small remaining error, so its limit is raised sharply
  // here: on a coarse axis a limit of 2000 would become 200000 and is capped to 32500, and an
  // integral gain of 100 becomes 5000.
  if (p.STEPINCH[i] >= 700)
    Send_Gains(st, axis, qint64(p.GAIN_KP[i]) * 2, Cap(qint64(p.GAIN_KD[i]) * 10), p.GAIN_KI[i],
               Cap(qint64(p.GAIN_IL[i]) * 4500), limit);
  else
    Send_Gains(st, axis, Cap(qint64(p.GAIN_KP[i]) * 10), Cap(qint64(p.GAIN_KD[i]) * 2),
               Cap(qint64(p.GAIN_KI[i]) * 50), Cap(qint64(p.GAIN_IL[i]) * 100), limit);
  Send_Trajectory(st, axis, target, velocity, accel);
}
