#include "run/photo_eye_calibration.h"

#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/station.h"
#include "shell/parameter_files.h"

Calibration Photo_Eye_Calibration(Station& st, int rail, float measuredLength) {
  RunState& run = st.run;
  if (!run.PHOTO_EYE_CALIBRATION || rail < 0 || rail > 3) return Calibration::NotAsked;
  const QString entered =
      InputBox(st.dialogs(), QStringLiteral("PLEASE ENTER MEASURED PART LENGTH"),
               QStringLiteral("PHOTO EYE SETUP"), SingleText(measuredLength));
  // Read off a tape, the length is often written with a fraction (143 1/2).
  QString decimal = entered.trimmed();
  const std::optional<float> length = StrictSingle(GET_DECIMAL(decimal));
  if (!length) return Calibration::Cancelled;
  Parameters& p = st.shell.params;
  float& eyeToSaw = p.EYE_TO_SAW[size_t(rail)];
  eyeToSaw += measuredLength - *length;
  // The parameter files keep axis 0's distance as EYE_TO_SAW_2, which the save writes back
  // into it: without this the correction would be undone by its own save.
  if (rail == 0) p.EYE_TO_SAW_2 = eyeToSaw;
  MsgBox(st.dialogs(), QStringLiteral("PHOTO EYE DISTANCE CHANGED TO ") + SingleText(eyeToSaw),
         msgbox::OkOnly, QStringLiteral(" "));
  run.PHOTO_EYE_CALIBRATION = false;
  Update_defaults(st);
  return Calibration::Done;
}

void Log_Measured_Length(Station& st, int rail, float measuredLength) {
  const QString name = QStringLiteral("Measured_Length.LOG");
  if (!st.files.exists(name)) return;
  appendFileWhole(
      st.files.path(name),
      (st.shell.params.CUR_PART_NAME[size_t(rail)] + ',' + SingleText(measuredLength)).toLatin1() +
          "\r\n");
}
