#pragma once

#include <QtGlobal>

// A trapezoidal move in fixed point: positions, velocities and accelerations carry 16
// fraction bits (counts x 65536 per sample), as motion controllers count them, so slow
// velocities accumulate exactly and a move ends on its exact target count.
class TrapezoidProfile {
 public:
  static constexpr qint64 kOne = 65536;

  // Starts a move at the present velocity toward the whole count `target` with the
  // given top speed and acceleration (fixed point, per sample). A zero acceleration or
  // speed leaves the axis where it is.
  void start(qint64 target, qint64 speed, qint64 accel);
  // Stops at once: no further motion, velocity 0.
  void halt() { active_ = false, velocity_ = 0; }

  bool active() const { return active_; }
  qint64 velocity() const { return velocity_; }

  // One sample: returns the new commanded position.
  qint64 step(qint64 position);

 private:
  bool active_ = false;
  qint64 target_ = 0;
  qint64 speed_ = 0;
  qint64 accel_ = 0;
  qint64 velocity_ = 0;
};
