/*
 * Moves a simulated carriage sample by sample. The profile advances the command, the rail and
 * obstacles bound the carriage that follows it, and too large a gap between the two switches the
 * motor off. Moves are given in counter values and run in absolute positions.
 */
#include "platform/ports/sim_axis.h"

#include <algorithm>
#include <cstdlib>

void SimAxis::setRail(qint64 lowStop, qint64 highStop, qint64 start) {
  low_ = std::min(lowStop, highStop);
  high_ = std::max(lowStop, highStop);
  actual_ = command_ = std::clamp(start, low_, high_) * kOne;
  offset_ = absolute();  // the counter reads 0 at power-on
}

void SimAxis::servoOn() {
  // A free carriage hands its own position to the command, so switching on causes no jump; an axis
  // already on keeps its command.
  if (!servo_) command_ = actual_;
  servo_ = true;
}

void SimAxis::motorOff() {
  servo_ = false;
  profile_.halt();
  command_ = actual_;
}

void SimAxis::hold() {
  servoOn();
  profile_.halt();
  command_ = actual_;
}

void SimAxis::moveTo(qint64 counterTarget, qint64 speed, qint64 accel) {
  servoOn();
  // With the counter last reset at absolute 500, a move to 100 runs to absolute 600.
  profile_.start(counterTarget + offset_, speed, accel);
}

qint32 SimAxis::counter() const {
  return static_cast<qint32>(static_cast<quint32>(absolute() - offset_));
}

void SimAxis::clampToRail() {
  // The carriage cannot pass an end stop or an obstacle on its way to the command.
  qint64 lo = low_ * kOne, hi = high_ * kOne;
  for (qint64 o : obstacles_) {
    const qint64 at = o * kOne;
    if (at >= actual_) hi = std::min(hi, at);
    if (at <= actual_) lo = std::max(lo, at);
  }
  actual_ = std::clamp(command_, lo, hi);
}

void SimAxis::run(qint64 samples) {
  for (qint64 i = 0; i < samples; ++i) {
    if (!servo_ || !profile_.active()) {
      if (servo_) clampToRail();
      return;  // nothing changes until the next command
    }
    command_ = profile_.step(command_);
    clampToRail();
    if (std::llabs(command_ - actual_) > errorLimit_ * kOne) {
      positionError_ = true;
      motorOff();
      return;
    }
  }
}
