#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

class Station;

// The servo parameters that the servo-settings screen edits: the four gains of the
// position loop, the speed factor and the homing and move settings of one axis. The
// screen shows each value in its own unit (velocities over the speed factor, strengths
// in tens or hundreds) and stores it back in the unit the moves use.

enum class ServoField {
  Proportional,
  Integral,
  Derivative,
  ILimit,
  SpeedFactor,
  HomeVelocity,
  HomeStrength,
  MoveVelocity,
  MoveStrength,
  Acceleration,
};

inline constexpr std::array<ServoField, 10> kServoFields{
    ServoField::Proportional, ServoField::Integral,     ServoField::Derivative,
    ServoField::ILimit,       ServoField::SpeedFactor,  ServoField::HomeVelocity,
    ServoField::HomeStrength, ServoField::MoveVelocity, ServoField::MoveStrength,
    ServoField::Acceleration};

struct ServoFieldInfo {
  const char* caption;  // the caption of the button that asks for the value
  const char* button;   // the button's control name
  const char* box;      // the box that shows the value
  qint16 code;          // the keypad request of the button
  double maxSerial;     // the highest value on the serial servo network
  double maxOther;      // the highest value on the ISA boards
  double minimum;
};

const ServoFieldInfo& Servo_Field_Info(ServoField field);

// The text a box holds after its range check: above the maximum it becomes the maximum,
// below the minimum the minimum; the speed factor becomes 1 at 0 or less and 60 above
// 60. A text within the range is kept as it is.
QString Servo_Checked(ServoField field, const QString& text, bool serial);

// The text shown for the value of `axis` (the speed factor is one for the machine).
QString Servo_Shown(const Station& st, ServoField field, qint16 axis);

// Stores the number in `text` into the value of `axis`; MOVE VELOCITY and ACCELERATION
// are multiplied by `velocityFactor` (unless it is 0). Numbers are rounded to whole
// ones, halves to the even neighbour.
void Servo_Store(Station& st, ServoField field, qint16 axis, const QString& text,
                 float velocityFactor);

// The axis after `axis` on a machine of `maxAxis` axes (back to 0 after the last).
qint16 Servo_Next_Axis(qint16 axis, qint16 maxAxis);
