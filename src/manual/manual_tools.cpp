/*
 * Turns encoder readings into head positions and writes positions, messages and on-line status
 * into the ManualState boxes. Encoder_Distance feeds Head_Position, which feeds Screen_UPDATE1.
 * Axes run from 0 to 3 but only heads 0 and 1 have boxes, so for 2 and 3 the rail flags change
 * without a button.
 */
#include "manual/manual_tools.h"

#include <cmath>

#include "machine/isa_board.h"
#include "machine/moves.h"
#include "services/basic.h"
#include "services/station.h"

namespace {
constexpr quint32 kRed = 255, kGreen = 65280;
}

float Encoder_Distance(Station& st, int h) {
  if (h < 0 || h > 3) return 0;
  // A missing reading counts as 0, which makes Head_Position return MINDIM. The sign is dropped
  // below: -2000 counts at a STEPINCH of 1000 give 2.0.
  const double counts = Read_ENCODER(st, qint16(h)).value_or(0);
  const double stepinch = st.shell.params.STEPINCH[size_t(h)];
  return stepinch != 0 ? float(std::abs(counts / stepinch)) : 0.0f;
}

float Head_Position(Station& st, int h) {
  if (h < 0 || h > 3) return 0;
  return st.shell.params.MINDIM[size_t(h)] + Encoder_Distance(st, h);
}

void Show_Position_Box(Station& st, int h, float value) {
  if (h < 0 || h > 1) return;
  ManualHead& head = st.manual.head[size_t(h)];
  head.Text8 = Format(value, QStringLiteral("###.00#"));
  head.Text8_BackColor = kGreen;
}

void Head_Message(Station& st, int h, const QString& text) {
  // A head outside 0 and 1 has no status box, so its text goes to the status bar even on a dual
  // machine.
  if (st.shell.machineRecord.DUAL == 1 && h >= 0 && h <= 1)
    st.manual.head[size_t(h)].txtSTATUS = text;
  else
    st.manual.StatusBar1 = text;
}

void Head_Off_Line(Station& st, int h) {
  if (h < 0 || h > 3) return;
  st.run.RAIL_ONLINE[size_t(h)] = 0;
  if (h > 1) return;
  ManualHead& head = st.manual.head[size_t(h)];
  head.sscmdDriveReady = QStringLiteral("START");
  head.sscmdDriveReady_BackColor = kRed;
}

void Head_On_Line(Station& st, int h) {
  if (h < 0 || h > 3) return;
  st.run.RAIL_ONLINE[size_t(h)] = -1;
  st.machine.AXIS_HALT[size_t(h)] = 0;
  if (h > 1) return;
  ManualHead& head = st.manual.head[size_t(h)];
  head.sscmdDriveReady = QStringLiteral("ON LINE");
  head.sscmdDriveReady_BackColor = kGreen;
}

double Box_Number(const QString& text) {
  return Val(text);
}

qint16 Box_Integer(const QString& text) {
  const double v = std::trunc(Val(text));
  // NaN must be caught before the cast. The bounds then limit the rest: "-2.7" gives -2 and
  // "40000" gives 32767.
  if (!std::isfinite(v)) return 0;
  return qint16(qBound(-32768.0, v, 32767.0));
}

bool Script_Present(Station& st, const QString& name) {
  return st.files.exists(name) || st.files.exists(QStringLiteral("CUEPLAN/") + name);
}

void Screen_UPDATE1(Station& st) {
  const int a = st.machine.CURRENT_AXIS;
  if (a < 0 || a > 1) return;
  st.manual.head[size_t(a)].Text8 = Format(Head_Position(st, a), QStringLiteral("###.000"));
}
