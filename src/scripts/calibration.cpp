#include "scripts/calibration.h"

#include <cmath>

#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/station.h"
#include "shell/parameter_files.h"

namespace {

const QString kTitle = QStringLiteral("CALIBRATION");

// The cuts of saw 1 and saw 2 at a position of rail 0.
void Cut1(Station& st, float position) {
  st.machine.AXIS_TARGET[0] = position;
  READ_SCRIPT(st, QStringLiteral("cut1.scr"), 0);
}
void Cut2(Station& st, float position) {
  st.machine.AXIS_TARGET[0] = position;
  READ_SCRIPT(st, QStringLiteral("cut2.scr"), 0);
}

qint16 CurrentAxis(Station& st) {
  return qint16(qBound(0, int(st.machine.CURRENT_AXIS), 3));
}

qint32 Counts(Station& st, qint16 axis) {
  return Read_ENCODER(st, axis).value_or(0);
}

// A length as the operator reads it: millimetres on a metric station.
QString LengthText(const Station& st, double inches) {
  const Parameters& p = st.shell.params;
  return Format(inches * p.UNIT_FACTOR, p.LENGTH_FORMAT);
}
bool Metric(const Station& st) {
  return st.shell.params.METRIC != 0;
}

// A typed length (a fraction allowed) in inches; nothing when the answer is empty.
std::optional<float> AnswerInches(const Station& st, QString answer) {
  if (answer.trimmed().isEmpty()) return std::nullopt;
  GET_DECIMAL(answer);
  return float(Val(answer) / st.shell.params.UNIT_FACTOR);
}

bool NoMaterial(Station& st) {
  Read_Inputs(st);
  if (st.machine.motion.INPUT_STATE[5] != -1) return false;
  MsgBox(st.dialogs(), QStringLiteral("NO MATERIAL"));
  return true;
}

// Stage 1: the spacing of eye, notch and saws from one stick.
CalibrationEnd Spacing(Station& st, CalibrationMessage& message, bool& messageFlag) {
  Parameters& p = st.shell.params;
  st.machine.AXIS_HALT[0] = 0;
  MsgBox(st.dialogs(), QStringLiteral("PLEASE LOAD MACHINE WITH STICK LONGER THAN 12 INCHES."),
         msgbox::OkOnly, kTitle);
  if (NoMaterial(st)) return CalibrationEnd::NoMaterial;
  messageFlag = false;
  message.showMessage(false);
  READ_HOME(st, 0);
  Run_Notch_Script(st, 6);
  Cut2(st, 6);
  const qint16 axis = CurrentAxis(st);
  const float perInch = p.STEPINCH[size_t(axis)];
  Cut1(st, perInch != 0 ? float(std::fabs(Counts(st, axis) / double(perInch))) : 0.0f);
  // A homing, notch or cut stopped on its way (the emergency stop, an aborted step, a move
  // refused) left the stick unnotched or uncut: there is nothing to measure, and the
  // spacing stays as it was.
  if (st.machine.AXIS_HALT[0] != 0) {
    MsgBox(st.dialogs(), QStringLiteral("CALIBRATION STOPPED. THE SPACING WAS NOT CHANGED."),
           msgbox::OkOnly, kTitle);
    return CalibrationEnd::Stopped;
  }

  messageFlag = true;
  message.showMessage(true);
  MsgBox(st.dialogs(), QStringLiteral("PRESS ENTER TO CLEAR MACHINE OF ALL STICKS"));
  READ_SCRIPT(st, QStringLiteral("EJECT.scr"), 0);
  message.setMessage(QStringLiteral(" Machine cleared..."));
  MsgBox(st.dialogs(), QStringLiteral("STICKS CLEARED, NOW MOVING ON WITH CALIBRATION"));
  message.showMessage(false);
  messageFlag = false;

  // An empty answer (or Cancel) leaves the spacing as it was: it is never taken as 0.
  const auto notch = AnswerInches(
      st, InputBox(st.dialogs(),
                   QStringLiteral("PLEASE INPUT THE DISTANCE FROM THE LEADING EDGE TO THE START "
                                  "OF THE NOTCH."),
                   QStringLiteral("NOTCH DISTANCE"),
                   LengthText(st, double(p.EYE_TO_SAW_2) - p.EYE_TO_NOTCH_1 - 0.316)));
  if (!notch) return CalibrationEnd::Cancelled;
  const auto width =
      AnswerInches(st, InputBox(st.dialogs(), QStringLiteral("PLEASE ENTER THE NOTCH WIDTH."),
                                QStringLiteral("NOTCH WIDTH"),
                                Metric(st) ? LengthText(st, 0.632) : QStringLiteral(".632")));
  if (!width) return CalibrationEnd::Cancelled;
  const auto spacing = AnswerInches(
      st, InputBox(st.dialogs(), QStringLiteral("PLEASE INPUT THE PIECE LENGTH."),
                   QStringLiteral("SAW SPACING"),
                   Metric(st) ? LengthText(st, p.SAW1_TO_SAW2) : SingleText(p.SAW1_TO_SAW2)));
  if (!spacing) return CalibrationEnd::Cancelled;

  const float d = *notch + 0.5f * *width;
  p.EYE_TO_NOTCH_1 = 2.375f;
  p.EYE_TO_SAW_2 = 2.375f + d;
  p.SAW1_TO_SAW2 = *spacing;
  Update_defaults(st);
  if (MsgBox(st.dialogs(), QStringLiteral("DO YOU WANT TO RECALIBRATE THE MACHINE?"), msgbox::YesNo,
             kTitle) == msgbox::No)
    return CalibrationEnd::SpacingOnly;
  return CalibrationEnd::Complete;
}

// A fresh stick, homed and trimmed at the saw.
void LoadAndTrim(Station& st) {
  const Parameters& p = st.shell.params;
  READ_HOME(st, 0);
  Cut2(st, p.EYE_TO_SAW_2 + p.MAT_SAW_KERF[0] + p.MAT_TRIM[0]);
}

}  // namespace

float Scale_From_Cut(qint32 counts, float kerf, float scale, float measured) {
  // The distance moved, whichever way the axis counts.
  return float(std::fabs((std::fabs(double(counts)) - double(kerf) * scale) / measured));
}

std::optional<float> Measuring_Cut(Station& st, float nominal, float scale) {
  const float kerf = st.shell.params.MAT_SAW_KERF[0];
  RESET_COUNTER(st, 0);
  Cut2(st, nominal + kerf);
  // A cut stopped on its way (the emergency stop, a STOP, an aborted step, a homing or trim
  // before it that failed) cut no piece: the counts are wherever the stop stands.
  if (st.machine.AXIS_HALT[0] != 0) return std::nullopt;
  const qint32 counts = Counts(st, CurrentAxis(st));
  // Without a scale the cut cannot be measured in inches: the nominal length is offered.
  const double expected = scale != 0 ? std::fabs(counts / double(scale)) - kerf : nominal;
  const auto measured =
      AnswerInches(st, InputBox(st.dialogs(), QStringLiteral("ENTER THE PIECE LENGTH."),
                                QStringLiteral("PART LENGTH"), LengthText(st, expected)));
  const float m = measured.value_or(0) != 0 ? *measured : nominal;
  return Scale_From_Cut(Counts(st, 0), kerf, scale, m);
}

CalibrationEnd Calibrate_Notcher(Station& st, CalibrationMessage& message, bool& messageFlag) {
  // A cut or notch whose script is missing ends quietly, as if it were made: the sticks
  // measured would give spacings and scales of cuts never made, and the scales that every
  // move counts by would be saved from them. Nothing moves without the scripts.
  if (st.shell.DEMO == 0) {
    if (const auto missing =
            First_Missing_Script(st, {QStringLiteral("notch.scr"), QStringLiteral("cut2.scr"),
                                      QStringLiteral("cut1.scr")})) {
      Tell_Missing_Script(st, QStringLiteral("Calibrate_Notcher"), *missing);
      return CalibrationEnd::NoScript;
    }
  }
  const CalibrationEnd spacing = Spacing(st, message, messageFlag);
  if (spacing != CalibrationEnd::Complete) return spacing;

  Parameters& p = st.shell.params;
  const size_t axis = size_t(CurrentAxis(st));
  const QString load = QStringLiteral("LOAD MACHINE WITH STICK LONGER THAN 65 INCHES.");
  st.machine.AXIS_HALT[0] = 0;
  MsgBox(st.dialogs(), load, msgbox::OkOnly, kTitle);
  if (NoMaterial(st)) return CalibrationEnd::NoMaterial;

  // Each scale is taken as soon as it is measured (the next cut moves with it); a cut that
  // was stopped puts all three back as they were and saves nothing.
  const float stepinch = p.STEPINCH[axis], scale2040 = p.CALIBRATION_20_40,
              scale4072 = p.CALIBRATION_40_72;
  auto measure = [&](float nominal, float& scale) {
    const std::optional<float> measured = Measuring_Cut(st, nominal, scale);
    if (measured) scale = *measured;
    return measured.has_value();
  };
  auto stopped = [&] {
    p.STEPINCH[axis] = stepinch;
    p.CALIBRATION_20_40 = scale2040;
    p.CALIBRATION_40_72 = scale4072;
    // The measuring cuts count from where the stop stood, not from home: the machine homes
    // again before its next move.
    st.machine.MACHINE_HOMED = 0;
    MsgBox(st.dialogs(), QStringLiteral("CALIBRATION STOPPED. THE SCALES WERE NOT CHANGED."),
           msgbox::OkOnly, kTitle);
    return CalibrationEnd::Stopped;
  };
  LoadAndTrim(st);
  if (!measure(20, p.STEPINCH[axis]) || !measure(40, p.CALIBRATION_20_40)) return stopped();
  MsgBox(st.dialogs(), QStringLiteral("CLEAR MACHINE OF ALL STICKS"));
  READ_SCRIPT(st, QStringLiteral("EJECT.scr"), 0);

  st.machine.AXIS_HALT[0] = 0;
  MsgBox(st.dialogs(), load, msgbox::OkOnly, kTitle);
  LoadAndTrim(st);
  if (!measure(60, p.CALIBRATION_40_72)) return stopped();
  // The last measuring cut zeroed the counter where the stop stood before it, not at home:
  // every move after it would land off by that distance. The machine homes again first.
  st.machine.MACHINE_HOMED = 0;
  Update_defaults(st);
  return CalibrationEnd::Complete;
}

void Calibration_Update(Station& st) {
  Parameters& p = st.shell.params;
  const size_t axis = size_t(CurrentAxis(st));
  p.MINDIM[axis] = 0;
  p.MAXDIM[axis] = 300;
  p.STEPINCH[axis] = qBound(100.0f, p.STEPINCH[axis], 7000.0f);
  Update_defaults(st);
}
