/*
 * Carries out the production screen's load, activation, clicks and timer ticks as changes to the
 * shared Station state. Rails are parked by setting RAIL_STEP to STEP_LOAD, in several handlers
 * together with AXIS_HALT, and the OStatus flag switches the status timer. Production_Activate
 * calls Read_Saw_Angles, which sets the Offset_Correction that SCREEN_Update3 later works into the
 * displayed position. Production_Layout, Print_Tag_Caption, Unload_Window_Position and Clock_Text
 * change no state and just return what the screen is to show.
 */
#include "run/production_screen.h"

#include <cmath>

#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "optimizer/drop_stock.h"
#include "platform/db/database.h"
#include "run/run_controls.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "shell/parameter_files.h"

namespace {

// A missing or unreadable file gives an empty list, whereas an empty text still splits into one
// empty line. Lines keep a trailing carriage return, which the callers remove.
QStringList fileLines(Station& st, const QString& name) {
  if (!st.files.exists(name)) return {};
  const auto text = readTextFile(st.files.path(name));
  return text ? text->split('\n') : QStringList{};
}

// Build 10 on machine type 0 reads its fabrication delimiters from "ini\FAB.ini". A missing
// file keeps the pair its writer uses ("\" between fields, "," between records).
void readFabDelimiters(Station& st) {
  Parameters& p = st.shell.params;
  const FabDelimiters read = Read_Fab_Delimiters(st.files.path(QStringLiteral("ini\\FAB.ini")));
  // Each delimiter falls back on its own, so a file that supplies only one of them still leaves
  // both set.
  p.FAB_DELIM = read.fab.value_or(QStringLiteral("\\"));
  p.RECORD_DELIM = read.record.value_or(QStringLiteral(","));
}

// Line 2 of "ini\UNLOAD.ini": the input between its first and second "=".
void readUnloadInput(Station& st) {
  const QStringList lines = fileLines(st, QStringLiteral("ini\\UNLOAD.ini"));
  if (lines.isEmpty()) return;
  // "INPUT=12" gives 12. A missing second line, or one without "=", leaves Val an empty text
  // instead of failing.
  st.run.UNLOAD_INPUT = qint16(Val((lines.value(1).remove('\r') + '=').section('=', 1, 1)));
  // Having the file is enough to switch this on, whatever its second line holds.
  st.run.UNLOAD_LIST_ACTIVE = true;
}

}  // namespace

ProductionLayout Production_Layout(const Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  ProductionLayout l;
  l.oneRail = m.Max_Axis == 1 || m.Mfg_Number == Build::Site10;
  l.railPanel1 = m.Max_Axis > 1 && m.DUAL != 0 && m.Pusher != 1;
  // At least one START remains on every machine: with DUAL 0 and Pusher 0 only the run's, with
  // DUAL 0 and a pusher only the rail's, and with DUAL set both.
  l.runStart = !(m.DUAL == 0 && m.Pusher != 0);
  l.railStart = m.DUAL != 0 || m.Pusher != 0;
  l.changeLength = m.DUAL != 0 || m.Pusher != 0 || m.Mfg_Number == Build::Site13;
  l.mergeEnabled = m.Mfg_Number != Build::Site8;
  l.createEnabled = m.Mfg_Number != Build::Site8;
  l.importAtLoad = m.Mfg_Number == Build::Site10 && m.Machine_TYPE == 2 && st.shell.DEMO == 0;
  l.cutlistMenuCaption =
      l.importAtLoad ? QStringLiteral("NEW ORDER") : QStringLiteral("CUTLIST MENU");
  l.orderList = m.Mfg_Number == Build::Site8;
  l.lastBinPicture = m.Mfg_Number == Build::Site8;
  // Both rails get the same widths here, and builds not named keep the defaults of Columns. Build
  // 12 changes them only in the one-rail layout or with DUAL set.
  for (ProductionLayout::Columns& c : l.columns) {
    if (m.Mfg_Number == Build::Site7) {
      c.bin = 880;
      c.notches = 5060;
    } else if (m.Mfg_Number == Build::Site21) {
      c.bin = 4500;
      c.notches = 1200;
    } else if (m.Mfg_Number == Build::Site12 && (l.oneRail || m.DUAL != 0)) {
      c.bin = 1200;
      c.notches = 4500;
    }
  }
  // Merge type 2 on the standard build widens rail 1's bins (its notches list narrows).
  if (m.Mfg_Number == Build::Site0 && st.shell.params.MERGE_TYPE == 2) {
    l.columns[0].bin = 1332;
    l.columns[0].notches = 4452;
  }
  return l;
}

void Production_Load(Station& st) {
  RunState& run = st.run;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  run.LAST_KEY_TIME = st.clock().elapsedMs();
  if (st.shell.DEMO != 0 && st.files.exists(QStringLiteral("MANUAL_RUN.txt")))
    run.DEMO_MANUAL_RUN = -1;
  run.RAIL_STEP[0] = STEP_LOAD;
  run.RAIL_STEP[1] = STEP_LOAD;
  for (int r = 0; r < 2; ++r) {
    RailWork& w = run.rail[r];
    // The part name is set on every load, but the blank entries below go in only when LST_OPT is
    // empty, so a plan already in the lists survives reopening the screen.
    w.setTxtPartName(st.shell.params.CUR_PART_NAME[r]);
    // Every piece list starts with one blank entry until the first plan is loaded.
    if (w.LST_OPT.isEmpty())
      for (RailList* l :
           {&w.LST_OPT, &w.lst_Qty, &w.lst_Tag_ID, &w.lst_ORDER, &w.lst_FINISH, &w.lst_REMARKS})
        l->fill({QStringLiteral(" ")});
  }
  if (m.Mfg_Number == Build::Site10 && m.Machine_TYPE == 0) readFabDelimiters(st);
  readUnloadInput(st);
  // On other controllers the flag is left as it was, not cleared.
  if (st.shell.CONTROLLER_TYPE == 3) run.OStatus = true;
  run.listMenuShown = true;
  st.shell.CURRENT_SCREEN = 3;
}

std::optional<QPoint> Unload_Window_Position(Station& st) {
  const QStringList lines = fileLines(st, QStringLiteral("ini\\UNLOAD.ini"));
  if (lines.isEmpty()) return std::nullopt;
  const QString first = QString(lines.first()).remove(QLatin1Char(0x0D));
  constexpr double kTwipsPerPixel = 15;
  // The file gives top before left while QPoint takes x first, hence the swapped fields:
  // "300,1500" becomes x 100, y 20. Fractions of a pixel are cut off.
  return QPoint(int(Val(first.section(',', 1, 1)) / kTwipsPerPixel),
                int(Val(first.section(',', 0, 0)) / kTwipsPerPixel));
}

void Production_Activate(Station& st) {
  RunState& run = st.run;
  for (int r = 0; r < 2; ++r) run.rail[r].setTxtPartName(st.shell.params.CUR_PART_NAME[r]);
  if (st.shell.machineRecord.AUTOMATIC == 1) {
    run.txtAUTO = QStringLiteral("AUTO");
    run.txtAUTO_BackColor = wincolor::Green;
  } else {
    run.txtAUTO = QStringLiteral("SEMI");
    run.txtAUTO_BackColor = wincolor::Blue;
  }
  Read_Saw_Angles(st);
  Sort_DropBins(st, st.optimizer.MATERIAL_AXIS);
}

void Read_Saw_Angles(Station& st) {
  MACHINE_RECORD& m = st.shell.machineRecord;
  if (m.Mfg_Number != Build::Site1 && m.Mfg_Number != Build::Site4) return;
  // The outputs must be read before the angles below, which are judged from OUTPUT2_STATE and
  // OUTPUT3_STATE.
  Read_Outputs(st);
  // Starting from 0 keeps repeated activations from adding the allowances up. Build 4 stops after
  // this reset.
  m.Offset_Correction = 0;
  if (m.Mfg_Number != Build::Site1) return;
  const int axis = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const Parameters& p = st.shell.params;
  const MotionState& io = st.machine.motion;
  // Besides giving the text, this lowers Offset_Correction, so it must be called exactly once for
  // each saw present. With both outputs off and allowances 1.5 and 2, the offset ends at -3.5.
  auto angle = [&](qint16 outputState, float allowance) {
    if (outputState != 0) return QStringLiteral("90");
    m.Offset_Correction -= allowance;
    return QStringLiteral("45");
  };
  QString text = QStringLiteral("SAW 1: ") + angle(io.OUTPUT2_STATE, p.JIG_TOOL_BY_AXIS[axis]);
  // On a pusher machine the second call is skipped, so the backup allowance does not enter the
  // offset either.
  if (m.Pusher == 0)
    text += QStringLiteral("  SAW 2: ") + angle(io.OUTPUT3_STATE, p.BACKUP_BY_AXIS[axis]);
  st.run.txtSAW = text;
}

QString Print_Tag_Caption(Station& st) {
  if (st.shell.params.PRINT_LABELS != 0) return QStringLiteral("PRINT TAG");
  return st.files.exists(QStringLiteral("PUNCH.txt")) ? QStringLiteral("PUNCH") : QString();
}

void Cutlist_Menu_Click(Station& st) {
  RECORD_BUTTON(st, QStringLiteral("frmOPTIMIZE - sscommand11_click -- NEW SCHEDULE/LIST MENU"));
  if (st.shell.CONTROLLER_TYPE != 3) st.run.OStatus = false;
  st.run.listMenuShown = true;
  for (int a = 0; a < 4; ++a) {
    st.machine.AXIS_HALT[a] = 1;
    st.run.RAIL_STEP[a] = STEP_LOAD;
  }
}

void Return_To_Main_Click(Station& st) {
  st.run.OStatus = false;
  st.run.tmrProcessEngineOPT = false;
  st.run.sscmdStartEngine_BackColor = wincolor::Red;
  STOP_ENGINE(st);
  AXIS_OFF(st);
  // Cleared again after the two calls, so the timer ends off whatever they did to the flag.
  st.run.OStatus = false;
  st.shell.CURRENT_SCREEN = 0;
}

void Manual_Jump_Click(Station& st) {
  RunState& run = st.run;
  run.RETURN_PART_NAME = st.shell.params.CUR_PART_NAME[0];
  run.OStatus = false;
  // Starts at index 1 to spare the first rail: Max_Axis 1 halts nothing, Max_Axis 2 halts index 1.
  // The upper bound of 4 keeps the index within the four axes.
  for (int a = 1; a < qBound(0, int(st.shell.machineRecord.Max_Axis), 4); ++a) {
    st.machine.AXIS_HALT[a] = 1;
    run.RAIL_STEP[a] = STEP_LOAD;
  }
  run.MANUAL_FROM_OPTIMIZER = 1;
  st.shell.CURRENT_SCREEN = 1;
}

void Select_Part_Click(Station& st, int rail) {
  if (rail < 0 || rail > 1) return;
  st.optimizer.MATERIAL_AXIS = qint16(rail);
  if (st.cutlists.LIST_COMPLETED != 0)
    MsgBox(st.dialogs(), QStringLiteral("LIST COMPLETED"));
  else
    Open_Screen(st, screen::kPartSelection);
  // Happens in both cases, so a click also sends the rail back when the list is already completed.
  st.run.RAIL_STEP[rail] = STEP_LOAD;
}

void Rail_Panel_Click(Station& st, int rail) {
  if (rail < 0 || rail > 1) return;
  const Parameters& p = st.shell.params;
  st.run.rail[rail].txtSTATUS =
      QStringLiteral(" PART = ") + p.CUR_PART_NAME[rail] + QStringLiteral(" -- SAW KERF = ") +
      SingleText(p.MAT_SAW_KERF[rail]) + QStringLiteral(" -- Stock Mult = ") +
      QString::number(st.optimizer.GROUP[rail]);
}

bool RETURN_TO_CURRENT_TABLE(Station& st, const QString& TABLE_NM) {
  // The name only ever names a table of the list database; it is never part of SQL text.
  Database db;
  if (!openCutlistDatabase(st, db)) return false;
  QString table;
  // Compares without regard to case or outer blanks, but keeps the database's own spelling, which
  // is what SELECTED_LIST and bindList receive.
  for (const QString& t : db.tables())
    if (t.compare(TABLE_NM.trimmed(), Qt::CaseInsensitive) == 0) table = t;
  db.close();
  if (table.isEmpty()) {
    MsgBox(st.dialogs(), QStringLiteral("CUTLIST NOT FOUND: ") + TABLE_NM);
    return false;
  }
  st.cutlists.SELECTED_LIST = table;
  frmCUTLIST& screen = cutlistScreen(st);
  // The list has to be bound before NGO_Click, which acts on the screen as it then stands.
  screen.bindList(table);
  screen.setEnabled(true);
  screen.show();
  screen.NGO_Click();
  return true;
}

void OStatus_Timer(Station& st) {
  RunState& run = st.run;
  // Updated ahead of the controller check, so the maintenance box follows its flag on every
  // controller.
  run.txtMAINT_Visible = run.MAINTENANCE_DUE;
  const qint16 controller = st.shell.CONTROLLER_TYPE;
  if (controller != 0 && controller != 3) return;
  if (!CHECK_FAULT(st)) return;
  // The timer stands while the dialog is open, so one fault opens one dialog at a time; a
  // fault that lasts opens it again at the next tick and halts rail 1 again, also when a START
  // meanwhile cleared its stop flag.
  run.OStatus = false;
  if (st.services.showErrorPicture) st.services.showErrorPicture(st);
  // The halt does not depend on the dialog: it is set even when no showErrorPicture handler is
  // installed.
  st.machine.AXIS_HALT[0] = 1;
  run.OStatus = true;
}

void SCREEN_Update3(Station& st, bool screenShown) {
  if (!screenShown) return;
  const int axis = st.machine.CURRENT_AXIS;
  if (axis < 0 || axis > 1) return;
  const Parameters& p = st.shell.params;
  // STEPINCH divides the encoder count below; without a value the box keeps its last text and
  // colour.
  if (p.STEPINCH[axis] == 0) return;
  const auto counts = Read_ENCODER(st, qint16(axis));
  if (!counts) return;
  RailWork& w = st.run.rail[axis];
  // The serial drives count the other way from the ISA boards (a FORWARD rail downward).
  const double sign = st.shell.CONTROLLER_TYPE == 3 ? -1.0 : 1.0;
  const double position = sign * double(*counts) / p.STEPINCH[axis];
  // The target is brought from display units to the units of the position, so the two can be
  // compared.
  const double target = p.UNIT_FACTOR != 0 ? Val(w.pos) / p.UNIT_FACTOR : 0;
  const double correction = st.shell.machineRecord.Offset_Correction;
  double shown;
  bool beyond;
  if (p.AXIS_DIRECTION[axis] != 0) {
    const double d = std::abs(position + p.MINDIM[axis] - correction);
    // The test is one-sided, so a position short of the target stays green. Position 10, MINDIM 20
    // and correction 0 give d = 30; against target 29.5 with tolerance 0.25 the excess of 0.5
    // turns the box red.
    beyond = d - target > p.MAT_TOLERANCE[axis];
    // MAT_OFFSET enters only the displayed figure, not the tolerance test.
    shown = d + p.MAT_OFFSET[axis];
  } else {
    const double d = std::abs(position - p.MINDIM[axis] + correction);
    beyond = d + target > p.MAT_TOLERANCE[axis];
    shown = d - p.MAT_OFFSET[axis];
  }
  w.Text8_BackColor = beyond ? wincolor::Red : wincolor::Green;
  w.Text8 = Format(shown * p.UNIT_FACTOR, p.LENGTH_FORMAT) + p.UNIT_SUFFIX;
}

ClockText Clock_Text(const QTime& time) {
  // Red lasts the whole minute: 10:30:59 is red, 10:31:00 is grey.
  const bool quarter = time.minute() % 15 == 0;
  return {time.toString(QStringLiteral("h:mm AP")), quarter ? wincolor::Red : 0xE0E0E0};
}
