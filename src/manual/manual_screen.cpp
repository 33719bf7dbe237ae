/*
 * Does the manual screen's load, button, key and timer work purely as changes to the Station; no
 * widget is touched here. The _Before handlers run ahead of a keypad or the material screen and
 * start with Manual_Barcode_Rule, whose refusal ends the press before they change anything. A new
 * entry then either halts its head through AXIS_HALT or asks for a restart through RESTART_RUN.
 * Both ways out, Manual_Return and Manual_F8, clear the two timer flags and set all the halt
 * flags.
 */
#include "manual/manual_screen.h"

#include <QTime>

#include "manual/manual_cycles.h"
#include "manual/manual_tools.h"
#include "optimizer/material.h"
#include "run/rail_steps.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/keypad_codes.h"
#include "services/station.h"

namespace {

// Red sits in the lowest byte and blue in the third, the reverse of Qt's QRgb.
constexpr quint32 kRed = 255, kGreen = 65280, kBlue = 0xFF0000;

// ManualState holds two heads, so a Max_Axis of 4 gives 2 and a negative one gives 0, which keeps
// the loops inside the array.
int headsBelowMax(const Station& st) {
  return qBound(0, int(st.shell.machineRecord.Max_Axis), 2);
}

// A stock length in inches as the start-size box shows it: in the display unit.
float startSizeShown(const Station& st, float inches) {
  return inches * st.shell.params.unitFactor();
}

QString startSizeText(const Station& st, float inches) {
  const float size = startSizeShown(st, inches);
  return st.shell.params.METRIC != 0 ? Format(size, QStringLiteral("##.0")) + " mm."
                                     : Format(size, QStringLiteral("##.00#")) + " in.";
}

// The status box also holds the notch cycle's grid text, so it is kept while Fabricate is nonzero.
void clearStatusUnlessFabricating(Station& st, int h) {
  if (st.shell.machineRecord.Fabricate == 0) st.manual.head[size_t(h)].txtSTATUS.clear();
}

// Minutes since midnight: 13:45 becomes 825, and the largest value, 1439, fits 16 bits.
void noteRunStart(Station& st) {
  const QTime now = st.clock().now().time();
  st.manual.RUN_START_MINUTE = qint16(now.hour() * 60 + now.minute());
}

void haltAll(Station& st) {
  for (qint16& halt : st.machine.AXIS_HALT) halt = 1;
}

}  // namespace

void Show_Auto_Semi(Station& st) {
  ManualState& man = st.manual;
  const bool automatic = st.shell.machineRecord.AUTOMATIC != 0;
  man.txtAUTO = automatic ? QStringLiteral("AUTO") : QStringLiteral("SEMI");
  man.txtAUTO_BackColor = automatic ? kGreen : kBlue;
}

void Manual_Form_Load(Station& st, bool* layout) {
  ManualState& man = st.manual;
  MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  man.New_Stick = true;
  man.AUTO_TOGGLE_MS = st.clock().elapsedMs();
  man.Last_Cut_Time = st.clock().now().time();
  man.LAST_CUT_MS = st.clock().elapsedMs();
  man.Engine_Trace = false;
  man.tmrProcessEngine = false;
  if (layout) *layout = st.shell.CURRENT_SCREEN == 1;
  if (st.shell.CURRENT_SCREEN != 1) return;

  man.txtAUTO_Visible = m.Pusher != 0 || m.DUAL != 0;
  // Must come before Show_Auto_Semi below, so that the hidden box and the flag agree on SEMI.
  if (!man.txtAUTO_Visible) m.AUTOMATIC = 0;
  if (m.DUAL != 0) {
    // Screen_UPDATE1 takes its axis from CURRENT_AXIS, so each head is selected in turn and the
    // old selection put back.
    const qint16 kept = st.machine.CURRENT_AXIS;
    for (int h = 0; h < headsBelowMax(st); ++h) {
      Head_Off_Line(st, h);
      man.head[size_t(h)].txtPartName = p.CUR_PART_NAME[size_t(h)];
      st.run.RAIL_STEP[size_t(h)] = STEP_LOAD;
    }
    for (qint16 a : {0, 1}) {
      st.machine.CURRENT_AXIS = a;
      Screen_UPDATE1(st);
    }
    st.machine.CURRENT_AXIS = kept;
  }
  if (m.Pusher != 0) {
    // On a machine that also has DUAL set, the later loop replaces this plain number with text
    // that carries the unit.
    man.head[0].Text2 = SingleText(startSizeShown(st, p.MAT_STOCK_SIZE[0]));
    man.head[0].txtPartName = p.CUR_PART_NAME[0];
    SSCommand7_Click(st);
    man.RESTART_RUN = -1;
  }
  man.StatusBar1 = QStringLiteral("Enter Position -- Press Start....");
  Delay(st.clock(), 0.01);
  Show_Auto_Semi(st);
  if (m.DUAL != 0)
    for (int h = 0; h < headsBelowMax(st); ++h) {
      man.MAN_FIRST_PIECE[size_t(h)] = 1;
      man.head[size_t(h)].Text2 = startSizeText(st, p.MAT_STOCK_SIZE[size_t(h)]);
    }
  // The file's presence alone is the switch; its contents are not read here.
  if (st.files.exists(QStringLiteral("TORVE.txt")))
    man.head[0].Text7 = QString::number(p.MAT_MAX_MULTIPLES[0]);
  // Head 0 gets its part name even when Max_Axis is 0.
  for (int h = 0; h < qMax(1, headsBelowMax(st)); ++h)
    man.head[size_t(h)].txtPartName = p.CUR_PART_NAME[size_t(h)];
  // Stays after the start sizes written above, because a keypad request of 2 overrides head 0's.
  if (st.services.KEYPAD_REQUEST == 2)
    man.head[0].Text2 = Format(st.services.KEYPAD_VALUE, QStringLiteral("###.00#"));
  st.scripts.LOAD_ACK = 0;
}

void Manual_Form_Activate(Station& st) {
  for (int h = 0; h < qMax(1, headsBelowMax(st)); ++h)
    st.manual.head[size_t(h)].txtPartName = st.shell.params.CUR_PART_NAME[size_t(h)];
  st.scripts.LOAD_ACK = 0;
}

// Anything but head 0 gets the second head's code, here and in the three functions below, so h
// must be 0 or 1.
qint16 Part_Length_Code(int h) {
  return h == 0 ? KP_CUT_SIZE_1 : KP_CUT_SIZE_2;
}
qint16 Repeat_Code(int h) {
  return h == 0 ? KP_PIECES_1 : KP_PIECES_2;
}
qint16 Mill_Length_Code(int h) {
  return h == 0 ? KP_MILL_SIZE_1 : KP_MILL_SIZE_2;
}
qint16 Fabrication_Code(int h) {
  return h == 0 ? KP_FAB_CODE_1 : KP_FAB_CODE_2;
}

bool cmd1_Before(Station& st, int h) {
  if (!Manual_Barcode_Rule(st)) return false;
  noteRunStart(st);
  // Only the halt flag and the button's look change; RAIL_ONLINE keeps its value, unlike in
  // Head_Off_Line.
  st.machine.AXIS_HALT[size_t(h)] = 1;
  ManualHead& head = st.manual.head[size_t(h)];
  head.sscmdDriveReady = QStringLiteral("START");
  head.sscmdDriveReady_BackColor = kRed;
  if (st.shell.machineRecord.Fabricate != 1) head.txtSTATUS.clear();
  return true;
}

bool SSCommand5_Before(Station& st, int h) {
  if (!Manual_Barcode_Rule(st)) return false;
  Saw_Off(st);
  st.machine.AXIS_HALT[size_t(h)] = 1;
  ManualHead& head = st.manual.head[size_t(h)];
  head.sscmdDriveReady = QStringLiteral("START");
  head.sscmdDriveReady_BackColor = kRed;
  clearStatusUnlessFabricating(st, h);
  return true;
}

// Does not set AXIS_HALT itself: it requests a restart and puts the head's rail back at its load
// step, after a stop on a pusher machine that is not fabricating.
bool SSCommand12_Before(Station& st, int h) {
  if (!Manual_Barcode_Rule(st)) return false;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  noteRunStart(st);
  if (m.Pusher != 0 && m.Fabricate == 0) SSCommand7_Click(st);
  st.manual.RESTART_RUN = -1;
  clearStatusUnlessFabricating(st, h);
  st.run.RAIL_STEP[size_t(h)] = STEP_LOAD;
  return true;
}

bool sscmdFabChange_Before(Station& st, int h) {
  if (!Manual_Barcode_Rule(st)) return false;
  st.manual.RESTART_RUN = -1;
  st.manual.head[size_t(h)].txtSTATUS.clear();
  return true;
}

bool sscmdChgPart_Before(Station& st, int h) {
  if (!Manual_Barcode_Rule(st)) return false;
  st.machine.AXIS_HALT[size_t(h)] = 1;
  ManualHead& head = st.manual.head[size_t(h)];
  head.sscmdDriveReady = QStringLiteral("START");
  head.sscmdDriveReady_BackColor = kRed;
  // Notes the head the material choice is for. sscmdChgPart_After does not read it back, so it
  // must be given the same h.
  st.optimizer.MATERIAL_AXIS = qint16(h);
  return true;
}

void sscmdChgPart_After(Station& st, int h) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  ManualState& man = st.manual;
  if (st.files.exists(QStringLiteral("TORVE.txt")))
    man.head[0].Text7 = QString::number(p.MAT_MAX_MULTIPLES[0]);
  if (m.DUAL != 0 || m.Fabricate == 5) {
    man.head[size_t(h)].Text2 = SingleText(startSizeShown(st, p.MAT_STOCK_SIZE[size_t(h)]));
    // The material's remarks serve as the fabrication number.
    man.head[size_t(h)].txtFabNo = p.MAT_REMARKS[size_t(h)];
  }
}

void MSTATUS_Timer(Station& st) {
  if (st.shell.CONTROLLER_TYPE == 89) return;
  Screen_UPDATE1(st);
  const MACHINE_RECORD& m = st.shell.machineRecord;
  if (m.DUAL != 1 && m.Pusher != 1) return;
  for (int h : {0, 1}) {
    ManualHead& head = st.manual.head[size_t(h)];
    // The caption reads START for both states, replacing Head_On_Line's text at the next tick; the
    // colour alone tells whether the rail is on line.
    head.sscmdDriveReady = QStringLiteral("START");
    head.sscmdDriveReady_BackColor = st.run.RAIL_ONLINE[size_t(h)] == -1 ? kGreen : kRed;
  }
}

void Toggle_Auto_Semi(Station& st) {
  ManualState& man = st.manual;
  const qint64 now = st.clock().elapsedMs();
  // A change needs more than 500 ms since the last stamp: 500 is ignored, 501 toggles.
  // Manual_Form_Load sets the stamp too, so the key is also ignored just after a load.
  if (qAbs(now - man.AUTO_TOGGLE_MS) <= 500) return;
  MACHINE_RECORD& m = st.shell.machineRecord;
  m.AUTOMATIC = m.AUTOMATIC != 0 ? 0 : 1;
  Show_Auto_Semi(st);
  Delay(st.clock(), 0.1);
  // Stamped after the delay, so the wait counts from the end of the change.
  man.AUTO_TOGGLE_MS = st.clock().elapsedMs();
}

void Barcode_Key(Station& st, QChar key, bool enter) {
  if (!enter) {
    st.shell.BARCODE_BUFFER += key;
    return;
  }
  st.manual.txtBCODE = st.shell.BARCODE_BUFFER;
  if (!st.manual.txtBCODE.isEmpty()) {
    st.manual.txtBCODE.clear();
    st.shell.BARCODE_BUFFER.clear();
  }
}

int Manual_Return(Station& st) {
  if (!Manual_Barcode_Rule(st)) return -1;
  ManualState& man = st.manual;
  SSCommand7_Click(st);
  if (st.shell.machineRecord.DUAL != 0) SSCommand7_Click(st);
  man.tmrProcessEngine = false;
  man.MStatus = false;
  haltAll(st);
  if (st.run.MANUAL_FROM_OPTIMIZER == 0) {
    st.scripts.LOAD_ACK = 0;
    st.shell.CURRENT_SCREEN = 0;
    return 0;
  }
  // Work on this screen may have replaced the material values, so the production part is loaded
  // again. Clearing the flag sends the next return to the main menu unless it is set anew.
  st.shell.CURRENT_SCREEN = 3;
  st.run.MANUAL_FROM_OPTIMIZER = 0;
  LOAD_PART_MATERIAL(st, st.run.RETURN_PART_NAME);
  return 3;
}

// Unlike Manual_Return, this applies no bar-code rule, calls no SSCommand7_Click and loads no
// part.
bool Manual_F8(Station& st) {
  if (st.run.MANUAL_FROM_OPTIMIZER != 1) return false;
  st.run.MANUAL_FROM_OPTIMIZER = 0;
  st.manual.MStatus = false;
  st.manual.tmrProcessEngine = false;
  st.shell.CURRENT_SCREEN = 3;
  haltAll(st);
  return true;
}
