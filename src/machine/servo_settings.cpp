/*
 * Translates the servo parameters between the whole numbers kept in the station's parameters and
 * the texts of the settings screen. Servo_Checked holds a typed text to the limits of the table,
 * Servo_Store scales and rounds it into the parameters, and Servo_Shown divides by the same scale
 * on the way back. Servo_Store applies no limits itself, so a text has to pass Servo_Checked
 * first. A scale changed in one direction must be changed in the other.
 */
#include "machine/servo_settings.h"

#include <QtGlobal>

#include "services/basic.h"
#include "services/station.h"

namespace {

// The rows stand in the order of ServoField, because Index uses the enum value as the row number.
// The last three numbers are the serial maximum, the maximum elsewhere and the minimum.
constexpr std::array<ServoFieldInfo, 10> kInfo{{
    {"PROPORTIONAL", "SSCommand1", "Text1", 22, 3200, 500, 1},
    {"INTEGRAL", "SSCommand2", "Text2", 23, 3200, 200, 1},
    {"DERIVATIVE", "SSCommand3", "Text3", 24, 3200, 800, 2},
    {"I-LIMIT", "SSCommand4", "Text4", 25, 3200, 2000, 15},
    {"SPEED FACTOR", "SSCommand13", "Text10", 60, 60, 60, 0},
    {"HOME VELOCITY", "SSCommand10", "Text7", 29, 150, 80, 0},
    {"HOME STRENGTH", "SSCommand11", "Text8", 30, 500, 100, 0},
    {"MOVE VELOCITY", "SSCommand5", "Text5", 26, 1500, 500, 0},
    // The ISA limit really is 3270: the strength is stored in tenths there.
    {"MOVE STRENGTH", "SSCommand12", "Text9", 31, 1000, 3270, 0},
    {"ACCELERATION", "SSCommand6", "Text6", 27, 1500, 500, 0},
}};

size_t Index(ServoField field) {
  return size_t(field);
}

// Keeps the index inside the four-entry arrays: axis 5 uses entry 3 and axis -1 entry 0.
size_t Axis(qint16 axis) {
  return size_t(qBound(0, int(axis), 3));
}

// The strength is kept in hundredths on the serial network and in tenths on the boards.
double StrengthScale(const Station& st) {
  return st.shell.CONTROLLER_TYPE == 3 ? 100.0 : 10.0;
}

}  // namespace

const ServoFieldInfo& Servo_Field_Info(ServoField field) {
  return kInfo[Index(field)];
}

QString Servo_Checked(ServoField field, const QString& text, bool serial) {
  const double value = Val(text);
  // The speed factor leaves before the table is consulted. A fraction such as 0.5 is above 0 and
  // stays as typed.
  if (field == ServoField::SpeedFactor) {
    if (value <= 0) return QStringLiteral("1");
    if (value > 60) return QStringLiteral("60");
    return text;
  }
  const ServoFieldInfo& info = Servo_Field_Info(field);
  const double maximum = serial ? info.maxSerial : info.maxOther;
  // For PROPORTIONAL, 4000 becomes 3200 on the serial network and 500 on the other boards.
  if (value > maximum) return PlainForm(maximum);
  if (value < info.minimum) return PlainForm(info.minimum);
  return text;
}

QString Servo_Shown(const Station& st, ServoField field, qint16 axis) {
  const Parameters& p = st.shell.params;
  const size_t a = Axis(axis);
  const double vf = p.VELOCITY_FACTOR;
  // A factor of 0 shows the stored number undivided, which avoids a division by zero and mirrors
  // bySpeed in Servo_Store.
  const auto perSpeed = [vf](qint32 value) { return vf != 0 ? value / vf : double(value); };
  switch (field) {
    case ServoField::Proportional:
      return PlainForm(p.GAIN_KP[a]);
    case ServoField::Integral:
      return PlainForm(p.GAIN_KI[a]);
    case ServoField::Derivative:
      return PlainForm(p.GAIN_KD[a]);
    case ServoField::ILimit:
      return PlainForm(p.GAIN_IL[a]);
    case ServoField::SpeedFactor:
      return SingleText(p.VELOCITY_FACTOR);
    case ServoField::HomeVelocity:
      return PlainForm(p.HOME_VELOCITY[a] / 1000.0);
    case ServoField::HomeStrength:
      return PlainForm(p.HOME_STRENGTH[a] / 10.0);
    case ServoField::MoveVelocity:
      return PlainForm(perSpeed(p.MOVE_VELOCITY[a]));
    case ServoField::MoveStrength:
      return PlainForm(p.MOVE_STRENGTH[a] / StrengthScale(st));
    case ServoField::Acceleration:
      return PlainForm(perSpeed(p.MOVE_ACCEL[a]));
  }
  return {};
}

void Servo_Store(Station& st, ServoField field, qint16 axis, const QString& text,
                 float velocityFactor) {
  Parameters& p = st.shell.params;
  const size_t a = Axis(axis);
  const double value = Val(text);
  const double vf = velocityFactor;
  // With factor 60 a typed 500 is stored as 30000. The factor is the caller's argument, not the
  // stored VELOCITY_FACTOR, so the two must agree for Servo_Shown to give back the same number.
  const auto bySpeed = [vf](double v) { return RoundHalfEven(vf != 0 ? v * vf : v); };
  switch (field) {
    case ServoField::Proportional:
      p.GAIN_KP[a] = RoundHalfEven(value);
      return;
    case ServoField::Integral:
      p.GAIN_KI[a] = RoundHalfEven(value);
      return;
    case ServoField::Derivative:
      p.GAIN_KD[a] = RoundHalfEven(value);
      return;
    case ServoField::ILimit:
      p.GAIN_IL[a] = RoundHalfEven(value);
      return;
    case ServoField::SpeedFactor:
      // Stored velocities and accelerations are not rescaled: 30000 shows as 500 at factor 60 but
      // as 1000 at factor 30 until it is stored again.
      p.VELOCITY_FACTOR = float(value);
      return;
    case ServoField::HomeVelocity:
      p.HOME_VELOCITY[a] = RoundHalfEven(value * 1000);
      return;
    case ServoField::HomeStrength:
      p.HOME_STRENGTH[a] = RoundHalfEven(value * 10);
      return;
    case ServoField::MoveVelocity:
      p.MOVE_VELOCITY[a] = bySpeed(value);
      return;
    case ServoField::MoveStrength:
      // 12.5 is kept as 1250 with controller type 3 and as 125 with the others.
      p.MOVE_STRENGTH[a] = RoundHalfEven(value * StrengthScale(st));
      return;
    case ServoField::Acceleration:
      p.MOVE_ACCEL[a] = bySpeed(value);
      return;
  }
}

qint16 Servo_Next_Axis(qint16 axis, qint16 maxAxis) {
  // With three axes, 2 leads to 3, which is beyond the last index 2, and so back to 0.
  const qint16 next = qint16(axis + 1);
  return next > maxAxis - 1 ? qint16(0) : next;
}
