/*
 * Computes a trapezoidal move one sample at a time: each step speeds up, cruises or brakes by the
 * distance left, and the last one lands exactly on the target.
 */
#include "platform/ports/sim_profile.h"

#include <algorithm>
#include <cmath>

void TrapezoidProfile::start(qint64 target, qint64 speed, qint64 accel) {
  target_ = target * kOne;
  speed_ = std::abs(speed);
  accel_ = std::abs(accel);
  active_ = speed_ > 0 && accel_ > 0;
  if (!active_) velocity_ = 0;
}

qint64 TrapezoidProfile::step(qint64 position) {
  if (!active_) return position;
  const qint64 dist = target_ - position;
  const int dir = dist > 0 ? 1 : (dist < 0 ? -1 : 0);
  // Speed toward the target; negative while still running away from it.
  qint64 along = dir == 0 ? 0 : velocity_ * dir;
  const qint64 remaining = std::abs(dist);
  if (along < 0) {
    // Moving away, it slows to 0 before turning: at 30 with acceleration 20, along goes -30, -10,
    // 0.
    along = std::min<qint64>(along + accel_, 0);
  } else {
    // Highest speed from which the remaining distance suffices to stop: acceleration 2 and 100
    // remaining give 20.
    const double brake = std::sqrt(2.0 * double(accel_) * double(remaining));
    along = std::min({along + accel_, speed_, static_cast<qint64>(brake)});
    along = std::max<qint64>(along, 1);
    if (along >= remaining) {  // arrives within this sample: settle on the count
      velocity_ = 0;
      active_ = false;
      return target_;
    }
  }
  velocity_ = along * (dir == 0 ? 1 : dir);
  return position + velocity_;
}
