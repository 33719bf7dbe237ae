#include "manual/manual_cycles.h"

#include <QFile>
#include <QStringList>

#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "manual/manual_actions.h"
#include "manual/manual_tools.h"
#include "platform/db/database.h"
#include "records/counters.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

constexpr quint32 kRed = 255, kGreen = 65280;
const QString kComma = QStringLiteral(",");

int axesBelowMax(const Station& st) {
  return qBound(0, int(st.shell.machineRecord.Max_Axis), 4);
}

// The repeat box of head 0 counts down by 1 but not below 1.
void countDown(Station& st) {
  QString& box = st.manual.head[0].Text7;
  box = QString::number(qMax(1, Box_Integer(box) - 1));
}

float unitFactor(const Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f != 0 ? f : 1.0f;
}

void runScript(Station& st, const char* name) {
  READ_SCRIPT(st, QString::fromLatin1(name), 0);
}

// The first line of a marker file in the program folder; nothing when the file is missing.
std::optional<QString> firstLine(Station& st, const QString& name) {
  if (!st.files.exists(name)) return std::nullopt;
  QFile file(st.files.path(name));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(file.readLine()).trimmed();
}

// Grid mode of the notch cycle; returns when the cycle has ended (end-of-cycle done where
// the cycle asks for it).
void gridMode(Station& st, int pieces) {
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const Parameters& p = st.shell.params;
  float& offsetCorrection = st.shell.machineRecord.Offset_Correction;
  const float unit = unitFactor(st);
  const bool metric = p.METRIC != 0;
  for (int j = 1; j <= pieces; ++j) {
    offsetCorrection = 0;
    mach.AXIS_HALT[0] = 0;
    AXIS_OFF(st);
    if (man.New_Stick) {
      READ_HOME(st, 0);
      READ_CUT2(st, p.EYE_TO_SAW_2 + p.MAT_TRIM[0]);
      // A homing or squaring cut that a STOP (or a failed homing) cut short has not squared
      // the bar: it stays new for the next START.
      if (mach.AXIS_HALT[0] == 0) man.New_Stick = false;
    }
    RESET_COUNTER(st, 0);
    if (mach.AXIS_HALT[0] != 0) return;
    Read_Inputs(st);
    if (mach.motion.INPUT_STATE[5] == -1) {
      man.New_Stick = true;
      SSCommand7_Click(st);
      AXIS_OFF(st);
      MsgBox(st.dialogs(), QStringLiteral("OUT OF MATERIAL!"));
      return;
    }
    const QString grid = man.head[0].txtSTATUS;
    // The box holds other texts too (the kerf shown by a tap on the head panel, a status): a
    // text without an overall length is no grid, and would cut a sliver at the kerf.
    const QString overall = grid.trimmed().section(QLatin1Char(' '), 0, 0);
    if (grid.trimmed().isEmpty() || !(Val(overall) > 0)) {
      MsgBox(st.dialogs(), QStringLiteral("NO LENGTHS ENTERED"));
      End_Of_Manual_Cycle(st);
      return;
    }
    // From here on a stop leaves the piece notched part way, and the bar's end no longer at
    // the saw where the next piece is counted from: the bar is homed and squared again first.
    const auto stopped = [&] {
      if (mach.AXIS_HALT[0] == 0) return false;
      man.New_Stick = true;
      return true;
    };
    const float start = p.EYE_TO_NOTCH_1 - p.EYE_TO_SAW_2;
    offsetCorrection = start;
    float position = start;
    // Field 1 is the overall length; every notch after it is followed by "/". What follows
    // the last "/" is not a notch. The grid keypad takes the notches as spacings from one to
    // the next, or, with absolute fabrication values, as distances from the start.
    const bool absolute = p.ABSOLUTE_FAB != 0;
    const int slashes = int(grid.count(QLatin1Char('/')));
    for (int k = 2; k <= slashes; ++k) {
      const float d = float(Val(EXTRACT(grid, k, QStringLiteral("/"))) / unit);
      const float next = absolute ? start + d : position + d;
      const float fromStart = next - offsetCorrection;
      man.head[0].Pos = metric ? Format(fromStart * unit, QStringLiteral("####.0")) + " mm"
                               : Format(fromStart, QStringLiteral("####.0##")) + " in";
      position = next;
      if (stopped()) return;
      Screen_UPDATE1(st);
      Run_Notch_Script(st, position);
      Screen_UPDATE1(st);
      // A notch that a stop cut short is not counted.
      if (stopped()) return;
      Update_REPORT_DATA(st, 1, 4, 0);
    }
    position = float(Val(overall) / unit);
    man.head[0].Pos = metric ? Format(Val(overall), QStringLiteral("####.0")) + " mm"
                             : Format(position, QStringLiteral("####.0##")) + " in";
    if (stopped()) return;
    Screen_UPDATE1(st);
    Read_Inputs(st);
    // The piece is cut off with saw 2 (the saw choice of this screen reads "SAW 2 CUT").
    position += p.MAT_SAW_KERF[0];
    offsetCorrection = p.EYE_TO_SAW_2 + p.MAT_SAW_KERF[0];
    READ_CUT2(st, position);
    Screen_UPDATE1(st);
    if (stopped()) return;
    // The cut and its piece are counted together.
    Update_REPORT_DATA(st, {{1, counter::Cuts, 0, {}}, {1, counter::Pieces, 0, {}}});
    Screen_UPDATE1(st);
    countDown(st);
  }
  End_Of_Manual_Cycle(st);
}

// Length mode of the notch cycle.
void lengthMode(Station& st, int pieces) {
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const float unit = unitFactor(st);
  float& target = mach.AXIS_TARGET[0];
  ManualHead& head = man.head[0];
  // The cycle is head 0's: its material offset and its rail's end, whatever axis the last
  // STOP or script left current (on a two-rail machine STOP leaves axis 1).
  const size_t axis = 0;
  for (int j = 1; j <= pieces; ++j) {
    if (mach.AXIS_HALT[0] != 0) return;
    const float length = float(Box_Number(head.Pos) / unit);
    if (m.Mfg_Number == Build::Site4 && m.Pusher == 0) {
      runScript(st, "move.scr");
      head.txtSTATUS = QStringLiteral("Ready for Cut!");
      if (MsgBox(st.dialogs(), QStringLiteral("LOAD PRODUCT AN PRESS OK TO CUT!!!"),
                 msgbox::OkCancel, QStringLiteral("WAITING FOR CUT")) == msgbox::Ok)
        runScript(st, "sawadj.scr");
    } else if (m.Pusher == 1) {
      const float stock = float(Box_Number(head.Text2) / unit);
      const float offset = p.MAT_OFFSET[axis];
      const bool first = man.MAN_FIRST_PIECE[0] != 0;
      if (stock < length + p.MAT_SAW_KERF[0] + offset + 0.25f) {
        MsgBox(st.dialogs(), QStringLiteral("Drop Length is too small!!!"), msgbox::OkCancel,
               QStringLiteral("New Piece Required!"));
        End_Of_Manual_Cycle(st);
        return;
      }
      target = first ? stock + 0.5f * offset : stock;
      runScript(st, "move.scr");
      if (first) {
        if (m.Mfg_Number == Build::Site4) {
          if (MsgBox(st.dialogs(), QStringLiteral("LOAD PRODUCT AND PRESS OK TO CUT!!!"),
                     msgbox::OkCancel, QStringLiteral("WAITING FOR CUT")) != msgbox::Ok) {
            End_Of_Manual_Cycle(st);
            return;
          }
        } else {
          head.txtSTATUS = QStringLiteral("LOAD Product --- Press Continue");
          runScript(st, "Continue.scr");
          target -= 5;
          runScript(st, "move.scr");
          runScript(st, "PUNCH.scr");
        }
      }
      if (m.Mfg_Number == Build::Site4) runScript(st, "sawADJ.scr");
      target -= length + p.MAT_SAW_KERF[0];
      runScript(st, "move.scr");
      const float left = first ? stock - length - p.MAT_SAW_KERF[0] - 0.5f * offset
                               : stock - length - p.MAT_SAW_KERF[0] - offset;
      head.Text2 = Format(left * unit, QStringLiteral("##.0#"));
      man.MAN_FIRST_PIECE[0] = 0;
    } else {
      runScript(st, "move.scr");
      head.txtSTATUS = QStringLiteral("Cut Part. -- Press CONTINUE!");
      runScript(st, "Continue.scr");
    }
    if (st.shell.CURRENT_SCREEN == 0) return;
    // A STOP during the piece's scripts ends the cycle here: the piece was not cut to the
    // end, so it is not counted and no further piece begins.
    if (mach.AXIS_HALT[0] != 0) return;
    Update_REPORT_DATA(st, 1, 2, 0);
    countDown(st);
    Screen_UPDATE1(st);
    if (p.BACKUP_DISTANCE[0] != 0 && m.Mfg_Number != Build::Site4) {
      head.txtSTATUS = QStringLiteral("Backing Up -- Press Continue");
      // The back-up distance is inches like the target (vro2.ini keeps it so).
      target = qMin(target + p.BACKUP_DISTANCE[0], p.MAXDIM[axis]);
      runScript(st, "backup.scr");
      runScript(st, "Continue.scr");
      target = length;
      head.txtSTATUS.clear();
    }
  }
  head.txtSTATUS = QStringLiteral("CYCLE COMPLETE");
  End_Of_Manual_Cycle(st);
}

}  // namespace

bool Manual_Barcode_Rule(Station& st) {
  if (st.shell.machineRecord.Mfg_Number != Build::Site25 || st.shell.BARCODE_BUFFER.isEmpty())
    return true;
  // The bar-code box takes the code; a non-empty box empties itself and the buffer.
  st.manual.txtBCODE = st.shell.BARCODE_BUFFER;
  st.manual.txtBCODE.clear();
  st.shell.BARCODE_BUFFER.clear();
  return false;
}

void End_Of_Manual_Cycle(Station& st) {
  st.machine.AXIS_HALT[0] = 1;
  if (st.shell.NOTCHER_BUILD != 0) NULL_OUTPUTS(st);
}

void READ_CUT1(Station& st, float position) {
  st.machine.AXIS_TARGET[0] = position;
  READ_SCRIPT(st, QStringLiteral("cut1.scr"), 0);
}

void READ_CUT2(Station& st, float position) {
  st.machine.AXIS_TARGET[0] = position;
  READ_SCRIPT(st, QStringLiteral("cut2.scr"), 0);
}

QString manpos::Get_DRILL_Info(Station& st, qint16 n, qint16 head) {
  if (st.shell.machineRecord.Fabricate != 5) return {};
  const QString none = QStringLiteral("0,0,0,");
  if (n == 0) return none;
  Database db;
  if (!db.open(st.files.path(QStringLiteral("Fabrication.mdb")))) {
    Write_Error_Log(st, QStringLiteral("Get_DRILL_Info: ") + db.lastError().description);
    return none;
  }
  const QString offsetColumn =
      head == 0 ? QStringLiteral("holeoffset0") : QStringLiteral("holeoffset1");
  auto q = db.select(QStringLiteral("SELECT holepercent, %1 FROM DRILL WHERE FabNumber = ? "
                                    "ORDER BY rowid LIMIT 1")
                         .arg(offsetColumn),
                     {QString::number(n)});
  if (!q) {
    Write_Error_Log(st, QStringLiteral("Get_DRILL_Info: ") + db.lastError().description);
    return none;
  }
  if (!q->next()) return none;
  QString percents = NULL_CHECK(q->value(0)).trimmed();
  QString offsets = NULL_CHECK(q->value(1)).trimmed();
  q.reset();
  if (!percents.endsWith(kComma)) percents += kComma;
  if (!offsets.endsWith(kComma)) offsets += kComma;
  const int offsetCount = int(offsets.count(kComma));
  QString holes;
  int k = 1;
  for (;; ++k) {
    // A hole without an offset of its own takes the first one, so the fields of the holes
    // after it stay where the engine reads them.
    const QString offset = EXTRACT(offsets, k <= offsetCount ? k : 1, kComma);
    holes += PlainForm(Val(EXTRACT(percents, k, kComma)) / 100) + kComma +
             (offset.isEmpty() ? QStringLiteral("0") : offset) + kComma;
    if (k + 1 > int(percents.count(kComma))) break;
  }
  return QString::number(k) + kComma + holes;
}

void sscmdManualStart_Click(Station& st) {
  if (!Manual_Barcode_Rule(st)) return;
  ManualState& man = st.manual;
  if (st.shell.NOTCHER_BUILD != 0) {
    GO_MANUAL_NOTCH(st);
    return;
  }
  const MACHINE_RECORD& m = st.shell.machineRecord;
  if (m.DUAL == 1) {
    if (man.tmrProcessEngine) {
      man.tmrProcessEngine = false;
      for (int a = 0; a < axesBelowMax(st); ++a) {
        if (st.run.RAIL_ONLINE[size_t(a)] != -1) continue;
        st.machine.AXIS_HALT[size_t(a)] = 1;
        Saw_Off(st);
        if (m.TESTING != 0) MsgBox(st.dialogs(), QStringLiteral("ENGINE OFF"));
      }
      man.sscmdManualStart_BackColor = kRed;
      man.StatusBar1 = QStringLiteral(" ");
    } else {
      for (int a = 0; a < axesBelowMax(st); ++a)
        if (st.run.RAIL_ONLINE[size_t(a)] == -1) st.machine.AXIS_HALT[size_t(a)] = 0;
      man.StatusBar1 = QStringLiteral(" ");
      man.MStatus = false;
      man.sscmdManualStart_BackColor = kGreen;
      man.tmrProcessEngine = true;
    }
    return;
  }
  man.sscmdManualStart_BackColor = kGreen;
  Manual_Position_Head(st);
  man.sscmdManualStart_BackColor = kRed;
}

void SSCommand7_Click(Station& st) {
  if (!Manual_Barcode_Rule(st)) return;
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  for (int a = 0; a < axesBelowMax(st); ++a) {
    const size_t i = size_t(a);
    mach.CURRENT_AXIS = qint16(a);
    AXIS_OFF(st);
    st.run.RAIL_ONLINE[i] = 0;
    mach.AXIS_HALT[i] = 1;
    st.clock().idle(0);  // a waiting script sees the flag
    mach.AXIS_HALT[i] = 0;
    Saw_Off(st);
    mach.AXIS_HALT[i] = 1;
    if (a <= 1 && (m.DUAL == 1 || m.Pusher == 1)) {
      man.head[i].sscmdDriveReady = QStringLiteral("START");
      man.head[i].sscmdDriveReady_BackColor = kRed;
    }
    man.RESTART_RUN = -1;
    if (m.Fabricate == 0) {
      if (a <= 1) man.head[i].txtSTATUS = QStringLiteral("PATTERN STOPPED");
      man.StatusBar1.clear();
    }
  }
  if (man.tmrProcessEngine) {
    man.tmrProcessEngine = false;
    man.sscmdManualStart_BackColor = kRed;
    if (man.Engine_Trace) man.head[0].txtSTATUS = QStringLiteral("Engine Off");
  } else {
    man.MStatus = false;
  }
}

void manpos::sscmdDriveReady_Click(Station& st, int h) {
  if (h < 0 || h > 1) return;
  if (!Manual_Barcode_Rule(st)) return;
  ManualState& man = st.manual;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  ManualHead& head = man.head[size_t(h)];

  if (const auto line = firstLine(st, QStringLiteral("LOCKOUT.txt"))) {
    const QString list = *line + kComma;
    if (list.contains(p.CUR_PART_NAME[0] + kComma) || list.contains(p.CUR_PART_NAME[1] + kComma)) {
      st.machine.AXIS_HALT[1] = 0;
      st.machine.AXIS_TARGET[1] = p.MAXDIM[1] - 5;
      st.machine.motion.VERIFY_MOVE_FLAG = 0;
      READ_SCRIPT(st, QStringLiteral("move1.scr"), 1);
      st.run.RAIL_ONLINE[1] = 0;
      man.head[1].sscmdDriveReady = QStringLiteral("LOCKOUT");
      man.head[1].sscmdDriveReady_BackColor = kRed;
      if (h == 1) return;
    }
  }

  const double length = Box_Number(head.Pos);
  const double count = Box_Number(head.Text7);
  if (length > 0 && count > 0) {
    if (m.Fabricate == 0 && m.DUAL == 0 && m.Pusher != 0) {
      man.tmrProcessEngine = true;
      if (st.run.RAIL_ONLINE[size_t(h)] != -1)
        Head_On_Line(st, h);
      else
        Head_Off_Line(st, h);
    } else if (m.DUAL == 1) {
      if (head.sscmdDriveReady_BackColor == kRed)
        Head_On_Line(st, h);
      else
        Head_Off_Line(st, h);
    }
  } else if (count > 0) {
    MsgBox(st.dialogs(),
           QStringLiteral("Please Enter a Length to cut for ") + p.CUR_PART_NAME[size_t(h)]);
  } else {
    MsgBox(st.dialogs(), QStringLiteral("Please Enter a Quantity to cut."));
  }
  man.Drill_String[size_t(h)] = Get_DRILL_Info(st, Box_Integer(head.txtFabNo), qint16(h));
}

void GO_MANUAL_NOTCH(Station& st) {
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const auto finish = [&] {
    man.MStatus = true;
    man.sscmdManualStart = QStringLiteral("Press to Start");
  };
  if (st.shell.DEMO != 0 || mach.AXIS_HALT[0] == 0) {
    finish();
    return;
  }
  man.Overshoot = QStringLiteral("0");
  man.PeakIntegral = QStringLiteral("0");
  man.CYCLE_START_MS = st.clock().elapsedMs();
  const bool grid = st.shell.machineRecord.Fabricate != 0;
  if (grid && man.head[0].txtSTATUS.isEmpty()) {
    MsgBox(st.dialogs(), QStringLiteral("Please Enter a Grid to Cut."));
    finish();
    return;
  }
  // A length below 0 (the keypad's minus key) is no length to cut either.
  if (!grid && !(Box_Number(man.head[0].Pos) > 0)) {
    MsgBox(st.dialogs(), QStringLiteral("Please Enter a Length to Cut."));
    finish();
    return;
  }
  mach.AXIS_HALT[0] = 0;
  man.MStatus = true;
  const qint16 pieces = Box_Integer(man.head[0].Text7);
  man.Caption = QStringLiteral("MOVING");
  man.sscmdManualStart = QStringLiteral("MOVING");
  mach.AXIS_TARGET[0] = float(Box_Number(man.head[0].Pos) / unitFactor(st));
  if (grid)
    gridMode(st, pieces);
  else
    lengthMode(st, pieces);
  finish();
  man.head[0].Text7 = QString::number(pieces);
}
