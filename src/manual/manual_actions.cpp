#include "manual/manual_actions.h"

#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>

#include "machine/isa_board.h"
#include "manual/manual_tools.h"
#include "records/counters.h"
#include "records/man_logs.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/log_tables.h"

namespace {

constexpr quint32 kRed = 255, kGreen = 65280;

float unitFactor(const Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f != 0 ? f : 1.0f;
}

void countDown(Station& st) {
  QString& box = st.manual.head[0].Text7;
  box = QString::number(qMax(1, Box_Integer(box) - 1));
}

// Moves head 0 to the piece size unless the position box already stands within the
// tolerance of it.
void moveToSize(Station& st) {
  ManualHead& head = st.manual.head[0];
  const float target = st.machine.AXIS_TARGET[0];
  st.manual.StatusBar1 = QStringLiteral("MOVING AXIS 0 TO ") +
                         Format(target * unitFactor(st), QStringLiteral("##.00#"));
  head.Text8_BackColor = kRed;
  if (std::abs(Box_Number(head.Text8) - target) > st.shell.params.MAT_TOLERANCE[0]) {
    st.machine.motion.VERIFY_MOVE_FLAG = -1;
    READ_SCRIPT(st, QStringLiteral("move0.scr"), 0);
  }
  head.Text8_BackColor = kGreen;
}

// The back-up after a cut of head 0, when a back-up distance is set.
void backUp(Station& st) {
  const Parameters& p = st.shell.params;
  if (p.BACKUP_DISTANCE[0] == 0) return;
  ManualState& man = st.manual;
  const float unit = unitFactor(st);
  man.StatusBar1 = QStringLiteral("Backing Up -- Press Continue");
  // The position, the back-up distance and the limit are all inches, on a metric station
  // too: the stop backs up from where it stands.
  man.LAST_POSITION = Head_Position(st, 0);
  // Held at head 0's own rail end, not at that of the axis a STOP left current.
  st.machine.AXIS_TARGET[0] = qMin(man.LAST_POSITION + p.BACKUP_DISTANCE[0], p.MAXDIM[0]);
  READ_SCRIPT(st, QStringLiteral("backup.scr"), 0);
  READ_SCRIPT(st, QStringLiteral("Continue.scr"), 0);
  st.machine.AXIS_TARGET[0] = float(Box_Number(man.head[0].Pos) / unit);
  man.StatusBar1.clear();
}

// Build 25: the cut goes into the manual-cut logs with the seconds since the last one.
void recordManualCut(Station& st) {
  ManualState& man = st.manual;
  Create_MAN_LOG_TABLE(st, QStringLiteral("MAN_LOG"));
  Create_FULL_MAN_LOG_TABLE(st, QStringLiteral("FULL_MAN_LOG"));
  const QTime now = st.clock().now().time();
  // The cycle is timed on the steady count: the time of day starts again at midnight, goes
  // back an hour when the clocks go back and jumps wherever the computer's clock is set, and
  // a cycle timed on it took an hour off the shift's minutes, or added hours to them.
  const qint64 elapsed = st.clock().elapsedMs();
  const int seconds = int(std::clamp<qint64>((elapsed - man.LAST_CUT_MS) / 1000, 0, INT_MAX));
  if (seconds > 1500)
    Write_Error_Log(st, QStringLiteral("MAN TIME ERROR - %1-Start ").arg(seconds) +
                            man.Last_Cut_Time.toString(QStringLiteral("h:mm:ss AP")) +
                            QStringLiteral("-STOP "));
  // The logs count inches (and feet of them); the box holds millimetres on a metric station.
  const QString inches = PlainForm(Box_Number(man.head[0].Pos) / unitFactor(st));
  QString length = inches;
  QString secondsText = QString::number(seconds);
  UPDATE_MAN_LOG(st, length, secondsText);
  length = inches;
  if (Box_Number(length) != 0) ADD_FULL_MAN_LOG(st, length, QString::number(seconds));
  man.Last_Cut_Time = now;
  man.LAST_CUT_MS = elapsed;
}

}  // namespace

void Manual_Position_Head(Station& st) {
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const Parameters& p = st.shell.params;
  man.MStatus = true;
  const qint16 pieces = Box_Integer(man.head[0].Text7);
  mach.AXIS_HALT[0] = 0;
  for (int j = 1; j <= pieces && mach.AXIS_HALT[0] == 0; ++j) {
    mach.AXIS_TARGET[0] =
        std::abs(float(Box_Number(man.head[0].Pos)) / unitFactor(st) + p.MAT_OFFSET[0]);
    moveToSize(st);
    man.StatusBar1 = QStringLiteral("Position = ") + man.head[0].Pos +
                     QStringLiteral("    Cut Part. -- Press CONTINUE!");
    READ_SCRIPT(st, QStringLiteral("Continue.scr"), 0);
    Update_REPORT_DATA(st, 1, 2, 0);
    countDown(st);
    backUp(st);
    if (st.shell.machineRecord.Mfg_Number == Build::Site25) recordManualCut(st);
  }
  man.StatusBar1 = QStringLiteral("CYCLE COMPLETE");
  mach.AXIS_HALT[0] = 1;
  man.head[0].Text7 = QString::number(pieces);
}

void sscmdMANUAL_CUT_Click(Station& st) {
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const Parameters& p = st.shell.params;
  man.MStatus = true;
  mach.AXIS_HALT[0] = 0;
  mach.AXIS_TARGET[0] =
      std::abs(float(Box_Number(man.head[0].Pos)) / unitFactor(st) + p.MAT_OFFSET[0]);
  if (mach.AXIS_TARGET[0] < p.MIN_CUT_LENGTH[0]) {
    mach.AXIS_TARGET[0] = p.MIN_CUT_LENGTH[0];
    MsgBox(st.dialogs(), QStringLiteral("Length too small."));
    return;
  }
  moveToSize(st);
  man.StatusBar1 = QStringLiteral("Position = ") + man.head[0].Pos +
                   QStringLiteral("Press CONTINUE to ACTIVATE SAW!!!");
  READ_SCRIPT(st, QStringLiteral("Continue.scr"), 0);
  if (mach.AXIS_HALT[0] == 1) return;
  READ_SCRIPT(st, QStringLiteral("saw.scr"), 0);
  // A stroke the stop ended may not have cut: it is not counted, and the stop stays put.
  if (mach.AXIS_HALT[0] != 0) return;
  Update_REPORT_DATA(st, 1, 2, 0);
  countDown(st);
  backUp(st);
}

void sscmdManTEST_Click(Station& st, int h) {
  if (h < 0 || h > 1) return;
  const QString answer =
      InputBox(st.dialogs(), QStringLiteral("Enter the position"), QStringLiteral("MANUAL TEST"));
  if (answer.toUpper() == QLatin1String("SAW")) {
    if (MsgBox(st.dialogs(), QStringLiteral("Ready for Saw."), msgbox::OkCancel,
               QStringLiteral("SAW")) == msgbox::Ok)
      READ_SCRIPT(st, QStringLiteral("saw.scr"), qint16(h));
    return;
  }
  // A cancelled or empty entry moves nothing (it used to send the head to 0).
  if (answer.trimmed().isEmpty()) return;
  // A position written with a fraction (42 1/2) is read as its decimal, not as 421. It is
  // typed in the display unit, as the screen shows positions: millimetres on a metric station.
  st.machine.AXIS_TARGET[size_t(h)] = float(Typed_Length(answer) / unitFactor(st));
  st.machine.motion.VERIFY_MOVE_FLAG = -1;
  READ_SCRIPT(st, QStringLiteral("move%1.scr").arg(h), qint16(h));
}

void EJECT_Click(Station& st, int index) {
  if (index < 0 || index > 3) return;
  st.machine.AXIS_HALT[size_t(index)] = 0;
  READ_SCRIPT(st, QStringLiteral("eject.scr"), 0);
  st.machine.AXIS_HALT[size_t(index)] = 1;
  st.manual.New_Stick = true;
}

void SSCommand2_Click(Station& st, int h) {
  if (h < 0 || h > 3) return;
  st.machine.AXIS_HALT[size_t(h)] = 0;
  READ_SCRIPT(st, QStringLiteral("eject.scr"), qint16(h));
  st.machine.AXIS_HALT[size_t(h)] = 1;
}

void txtPartName_Change(Station& st, int h) {
  if (h < 0 || h > 3 || st.shell.machineRecord.DUAL != 0) return;
  const bool pivot = st.shell.params.CUR_PART_NAME[size_t(h)].contains(QLatin1String("-6"));
  READ_SCRIPT(st, pivot ? QStringLiteral("PIVOT_ON.scr") : QStringLiteral("PIVOT_off.scr"),
              qint16(h));
}
