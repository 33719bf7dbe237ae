#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class Station;

// The notcher's calibration with measured test sticks: the spacing of the photo eye, the
// notch and the two saws, then the encoder scale of the positioning axis over three
// length ranges. The machine cuts through the machine scripts; the operator measures the
// pieces and types their lengths (in millimetres on a metric station).

// The message box under the calibration screen's buttons.
class CalibrationMessage {
 public:
  virtual ~CalibrationMessage() = default;
  virtual void showMessage(bool visible) = 0;
  virtual void setMessage(const QString& text) = 0;
};

enum class CalibrationEnd {
  NoMaterial,   // the load input saw no stick: nothing of the stage was changed
  Cancelled,    // an answer of the spacing stage was left empty: nothing was changed
  SpacingOnly,  // the spacing was saved; the operator did not go on with the scale
  Complete,     // the spacing and the three scales were saved; the machine homes again
  Stopped,      // a cut was stopped: the spacing, or the scales, are as they were
  NoScript,     // a cut or notch script is missing: nothing was moved or changed
};

// Runs CALIBRATE. `messageFlag` (the screen's cal_msg_box) is on while the sticks are
// cleared, so that the script waits can write into the message box.
CalibrationEnd Calibrate_Notcher(Station& st, CalibrationMessage& message, bool& messageFlag);

// One measuring cut at the nominal length `nominal` (inches) for the scale `scale`
// (counts per inch): counts from the stop, cuts at the nominal length plus the kerf,
// asks for the length measured and returns the new scale. Nothing when the cut was
// stopped (rail 0's stop flag set after it): no piece was cut, nothing is asked.
std::optional<float> Measuring_Cut(Station& st, float nominal, float scale);

// The new scale of a measuring cut: the counts moved (in either direction), less the
// kerf, over the length measured.
float Scale_From_Cut(qint32 counts, float kerf, float scale, float measured);

// UPDATE's changes to the parameters of CURRENT_AXIS: its travel set to 0 to 300 inches
// and its counts per inch kept within 100 to 7000; then the parameter files are saved.
void Calibration_Update(Station& st);
