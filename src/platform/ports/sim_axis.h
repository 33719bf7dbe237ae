#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

#include "platform/ports/sim_profile.h"

// One simulated axis: a carriage on a rail between two hard end stops, driven by an
// ideal servo that follows its profile until something holds the carriage. Positions
// are encoder counts in the rail's own frame ("absolute"); the controller's counter is
// that position less the offset taken at its last counter reset.
class SimAxis {
 public:
  static constexpr qint64 kOne = TrapezoidProfile::kOne;

  // Rail from `lowStop` to `highStop` (absolute counts), carriage at `start`.
  void setRail(qint64 lowStop, qint64 highStop, qint64 start);
  qint64 lowStop() const { return low_; }
  qint64 highStop() const { return high_; }

  // An obstacle (a jam) at an absolute count: the carriage cannot pass it.
  void addObstacle(qint64 at) { obstacles_.push_back(at); }
  void clearObstacles() { obstacles_.clear(); }

  // The servo.
  void servoOn();
  void motorOff();  // the carriage stays where it is, free
  bool servoIsOn() const { return servo_; }
  // Stop-error limit in counts; exceeding it switches the motor off and latches the
  // position-error flag.
  void setErrorLimit(qint64 counts) { errorLimit_ = counts; }
  bool positionError() const { return positionError_; }
  void clearPositionError() { positionError_ = false; }

  // Starts a move to a counter value (fixed-point speed and acceleration per sample).
  void moveTo(qint64 counterTarget, qint64 speed, qint64 accel);
  // Holds the carriage where it stands (servo on, no motion).
  void hold();
  bool moving() const { return profile_.active(); }

  // Advances by whole samples.
  void run(qint64 samples);

  // Counter reading (whole counts) and the rail position.
  qint32 counter() const;
  qint64 absolute() const { return floorDiv(actual_, kOne); }
  void resetCounter() { offset_ = absolute(); }

 private:
  static qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
  }
  void clampToRail();

  qint64 low_ = -1'000'000'000, high_ = 1'000'000'000;
  std::vector<qint64> obstacles_;
  qint64 actual_ = 0;   // fixed point, absolute
  qint64 command_ = 0;  // fixed point, absolute
  qint64 offset_ = 0;   // absolute count at the last counter reset
  qint64 errorLimit_ = 0x7FFF;
  bool servo_ = false;
  bool positionError_ = false;
  TrapezoidProfile profile_;
};
