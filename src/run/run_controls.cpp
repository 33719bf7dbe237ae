/*
 * Turns the operator's buttons and hot keys into changes of run state. On an automatic-run machine
 * the handlers mostly set the timer flag, AXIS_HALT, RAIL_ONLINE and RAIL_STEP, and RunEngine's
 * tick acts on them at its next check; on other machines START calls the list run directly. There
 * are two depths of stop: the START/STOP toggle leaves steps and on-line flags alone so that the
 * run can resume, while STOP_ENGINE sends the rails back to their load step. Keypad entries come
 * back through callbacks in KEYPAD_TARGETS, which are set before the keypad is shown.
 */
#include "run/run_controls.h"

#include <cmath>

#include "machine/isa_board.h"
#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/material.h"
#include "records/report_store.h"
#include "run/cut_booking.h"
#include "run/notcher_run.h"
#include "run/pattern_display.h"
#include "run/run_engine.h"
#include "run/step_tools.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"

namespace {

// The shift value is a sum of bits, Ctrl 2 and Alt 4, so Ctrl+Alt is 6. Form_KeyUp compares for
// equality, so a combination with Shift held as well matches neither.
constexpr int kAlt = 4, kCtrlAlt = 6;

// The caption is more than display: STOP_ENGINE reads it back to keep "LOCKOUT".
void setButton(RailWork& w, const QString& caption, quint32 colour) {
  w.sscmdDriveReady = caption;
  w.sscmdDriveReady_BackColor = colour;
}

// The first line of a text file of the program folder, without its line end; nothing when
// the file is missing or unreadable.
std::optional<QString> firstLine(Station& st, const QString& name) {
  if (!st.files.exists(name)) return std::nullopt;
  const auto text = readTextFile(st.files.path(name));
  if (!text) return std::nullopt;
  return text->section('\n', 0, 0).remove('\r');
}

// With the station setting on, the operator passkey (or the master passkey) must be typed
// before a hot key changes a stored setting.
bool hotkeyAllowed(Station& st) {
  if (!st.settings.value(kHotkeyPasskeySetting, false).toBool()) return true;
  // Cleared first, so that a keypad closed without an entry cannot leave an earlier passkey to be
  // compared.
  st.run.HOTKEY_PASSKEY_ENTRY.clear();
  st.services.KEYPAD_TARGETS[KP_HOTKEY_PASSKEY] = {
      [&st](const QString& text) { st.run.HOTKEY_PASSKEY_ENTRY = text; }, {}};
  KeypadRequest request;
  request.code = KP_HOTKEY_PASSKEY;
  request.prompt = QStringLiteral("ENTER PASSKEY");
  Show_Keypad(st, request);
  const QString entry = st.run.HOTKEY_PASSKEY_ENTRY;
  // The typed passkey is kept only in the local copy from here on, not in the run state.
  st.run.HOTKEY_PASSKEY_ENTRY.clear();
  if (Passkey_Matches(entry, st.shell.machineRecord.MyKey) ||
      Passkey_Matches(entry, qint64(st.shell.params.USER_PASSKEY)))
    return true;
  MsgBox(st.dialogs(), QStringLiteral("SETTINGS are Locked!"), msgbox::OkOnly,
         QStringLiteral("PASSKEY FAILED"));
  return false;
}

// The keypad writes a new stock length into the rail's txtNewSize. It answers "Change
// Length", whose entry is the operator's: a load of the other rail while the keypad was open
// has marked the stock size as the run's own again, which must not drop the entry.
void installNewSizeTargets(Station& st) {
  // The callbacks run after this loop has ended, so they capture the rail by value.
  for (int rail : {0, 1})
    st.services.KEYPAD_TARGETS[rail == 0 ? KP_NEW_MILL_LENGTH_1 : KP_NEW_MILL_LENGTH_2] = {
        [&st, rail](const QString& text) {
          st.run.SIZE_FROM_RUN = 0;
          Set_txtNewSize(st, rail, text);
        },
        [&st, rail] { return st.run.rail[rail].txtNewSize.text(); }};
}

// Whether the stock piece is one of the mill lengths of a "\"-separated list, compared as
// whole numbers at the list's precision.
bool isMillLength(const QString& millLengths, double piece) {
  // With "240\288" a piece of 240.0 matches the first entry; 239.9 is off by 0.1 and counts as a
  // drop.
  for (const QString& length : millLengths.split('\\', Qt::SkipEmptyParts))
    if (std::abs(Val(length) - piece) < 0.0005) return true;
  return false;
}

}  // namespace

bool Automatic_Run_Machine(const Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  return m.DUAL != 0 || m.Pusher != 0 || m.Fabricate == 5;
}

// The limit matters because RunState is indexed by rail: a Max_Axis of 4 still gives 2 rails.
int Rail_Controls(const Station& st) {
  return qBound(0, int(st.shell.machineRecord.Max_Axis), 2);
}

void sscmdStartEngine_Click(Station& st) {
  RunState& run = st.run;
  run.sscmdStartEngine_BackColor = wincolor::Green;
  if (!Automatic_Run_Machine(st)) {
    Run_Optimize_List(st);
    run.sscmdStartEngine_BackColor = wincolor::Red;
    return;
  }
  // A second press stops the run. RAIL_ONLINE and RAIL_STEP are left as they are, so the next
  // START goes on from the same steps.
  if (run.tmrProcessEngineOPT) {
    run.tmrProcessEngineOPT = false;
    for (int r = 0; r < Rail_Controls(st); ++r)
      if (run.RAIL_ONLINE[r] == -1) st.machine.AXIS_HALT[r] = 1;
    run.sscmdStartEngine_BackColor = wincolor::Red;
    return;
  }
  // The run's stop check watches rail 0's flag, whether or not rail 0 is on line.
  st.machine.AXIS_HALT[0] = 0;
  for (int r = 0; r < Rail_Controls(st); ++r)
    if (run.RAIL_ONLINE[r] == -1) st.machine.AXIS_HALT[r] = 0;
  run.tmrProcessEngineOPT = true;
}

void Start_After_Selection(Station& st) {
  RunState& run = st.run;
  // The list run is still on the call stack here; the request is only noted, for the run to be
  // started once it has returned.
  if (run.NOTCHER_RUNNING) {
    run.START_AFTER_RUN = true;
    return;
  }
  // START is a toggle, so pressing it now would stop the running run.
  if (Automatic_Run_Machine(st) && run.tmrProcessEngineOPT) return;
  sscmdStartEngine_Click(st);
}

void SSCommand8_Click(Station& st) {
  AXIS_OFF(st);
  Saw_Off(st);
  AXIS_OFF(st);
  st.machine.AXIS_HALT[0] = 1;
  STOP_ENGINE(st);
}

void STOP_ENGINE(Station& st) {
  RunState& run = st.run;
  run.tmrProcessEngineOPT = false;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  // Covers up to four axes, whereas the loop below resets only those that are rails: with Max_Axis
  // 4, axes 2 and 3 are halted but have no step or button to reset.
  for (int a = 0; a < qBound(0, int(m.Max_Axis), 4); ++a) st.machine.AXIS_HALT[a] = 1;
  for (int r = 0; r < Rail_Controls(st); ++r) {
    RailWork& w = run.rail[r];
    run.RAIL_ONLINE[r] = 0;
    w.sscmdDriveReady_BackColor = wincolor::Red;
    if (w.sscmdDriveReady != QStringLiteral("LOCKOUT")) w.sscmdDriveReady = QStringLiteral("START");
    run.RAIL_STEP[r] = STEP_LOAD;
    if (m.Mfg_Number != Build::Site21) {
      // On a DUAL machine each rail has its own status line and the shared bar is emptied;
      // otherwise the bar carries the message.
      if (m.DUAL != 0) {
        w.txtSTATUS = QStringLiteral("PATTERN STOPPED");
        run.StatusBar.clear();
      } else {
        run.StatusBar = QStringLiteral("PATTERN STOPPED");
      }
    }
  }
  run.sscmdStartEngine_BackColor = wincolor::Red;
}

bool Lockout_Applies(Station& st) {
  const auto line = firstLine(st, QStringLiteral("LOCKOUT.txt"));
  if (!line) return false;
  // The added comma lets the last name match like the others: "A12,B7" becomes "A12,B7,", in which
  // "B7," is found.
  const QString names = *line + ',';
  for (int r : {0, 1}) {
    const QString part = st.shell.params.CUR_PART_NAME[r];
    // Without the empty check a rail with no part would search for "," alone, which the appended
    // comma makes certain to be found.
    if (!part.isEmpty() && names.contains(part + ',')) return true;
  }
  return false;
}

void sscmdDriveReady_Click(Station& st, int index) {
  if (index < 0 || index > 1) return;
  RunState& run = st.run;
  MachineState& m = st.machine;
  if (Lockout_Applies(st)) {
    m.AXIS_HALT[1] = 0;
    // Parks 5 short of the maximum: a MAXDIM of 240 gives a target of 235.
    m.AXIS_TARGET[1] = st.shell.params.MAXDIM[1] - 5;
    m.motion.VERIFY_MOVE_FLAG = 0;
    READ_SCRIPT(st, QStringLiteral("move1.scr"), 1);
    run.RAIL_ONLINE[1] = 0;
    setButton(run.rail[1], QStringLiteral("LOCKOUT"), wincolor::Red);
    // A press for rail 1 ends with the lockout; a press for rail 0 goes on to its own toggle.
    if (index == 1) return;
  }
  RailWork& w = run.rail[index];
  // With no piece selected the text is empty and Val gives 0, so the rail is not toggled.
  if (Val(w.LST_OPT.selected()) > 0) {
    const MACHINE_RECORD& rec = st.shell.machineRecord;
    if (!Automatic_Run_Machine(st) || st.shell.CONTROLLER_TYPE == 99) {
      Run_Optimize_List(st);
      run.sscmdStartEngine_BackColor = wincolor::Red;
      return;
    }
    // A rail goes on line only with the scripts of its steps: the run is refused before
    // anything moves.
    if (run.RAIL_ONLINE[index] != -1) {
      if (const auto missing = Automatic_Run_Missing_Script(st, index)) {
        Tell_Missing_Script(st, QStringLiteral("sscmdDriveReady_Click"), *missing);
        run.picLAST_BIN = false;
        return;
      }
    }
    // ON LINE is the start command of a one-rail pusher machine.
    if (rec.Pusher != 0 && rec.DUAL == 0) run.tmrProcessEngineOPT = true;
    if (run.RAIL_ONLINE[index] == -1) {
      run.RAIL_ONLINE[index] = 0;
      setButton(w, QStringLiteral("START"), wincolor::Red);
    } else {
      run.RAIL_ONLINE[index] = -1;
      // Rail 0's flag is cleared even when rail 1 goes on line, because the tick ends the whole
      // run while AXIS_HALT[0] is set.
      m.AXIS_HALT[0] = 0;
      m.AXIS_HALT[1] = 0;
      setButton(w, QStringLiteral("ON LINE"), wincolor::Green);
    }
  }
  run.picLAST_BIN = false;
}

QString Removal_Yield(Station& st) {
  const auto line = firstLine(st, QStringLiteral("ini\\REMOVAL_YIELD.ini"));
  if (line) {
    // The text is returned as written, only trimmed: "85.5" is kept, while "120" or a non-number
    // falls through to the default.
    const auto value = StrictDouble(*line);
    if (value && *value >= 0 && *value <= 100) return line->trimmed();
  }
  return QStringLiteral("99.999");
}

void sscmdSKIP_Click(Station& st, int index) {
  if (index < 0 || index > 1) return;
  RunState& run = st.run;
  RailWork& w = run.rail[index];
  const Parameters& p = st.shell.params;
  run.SIZE_FROM_RUN = 0;
  run.RAIL_ONLINE[index] = 0;
  setButton(w, QStringLiteral("START!"), wincolor::Red);
  if (st.shell.machineRecord.DUAL != 0) run.sscmdStartEngine_BackColor = wincolor::Red;
  st.machine.AXIS_HALT[index] = 1;
  run.RAIL_STEP[index] = STEP_LOAD;
  st.manual.RESTART_RUN = -1;

  const QString piece = w.lstStartSize.selected();
  if (!piece.isEmpty()) {
    const QString part = p.CUR_PART_NAME[index];
    const QString finish = w.lst_FINISH.selected();
    if (isMillLength(GET_STOCK_SIZES(st, part, finish, index), Val(piece))) return;
    // A drop: the operator discards it. It leaves its slot once: the load may have taken it.
    steps::Take_Stock_From_Rack(st, index);
    // Reporting decides only whether the discard is recorded; the stock has left its rack either
    // way.
    if (p.ENABLE_REPORTING != 0) {
      ReportRecord record;
      record.JOB_NAME = Record_Job_Name(st, index);
      record.NAME = part;
      record.FINISH = finish;
      // Halves round to the even number, so 2.5 is recorded as 2.
      record.QTY = qint16(RoundHalfEven(Val(w.lst_Qty.selected())));
      record.LENGTH = float(Val(piece));
      record.BIN_INFO = w.lst_Tag_ID.selected();
      record.ORDER = QStringLiteral("DISCARD");
      record.PATTERN = qint16(RoundHalfEven(Val(w.Text9)));
      record.YIELD = Removal_Yield(st);
      record.DROP = w.txtDROP;
      record.BATCH = 3;
      ADD_REPORT_DATA(st, record);
    }
  }

  installNewSizeTargets(st);
  KeypadRequest request;
  request.code = index == 0 ? KP_NEW_MILL_LENGTH_1 : KP_NEW_MILL_LENGTH_2;
  request.prompt = QStringLiteral("ENTER NEW MILL LENGTH");
  // Pattern k is item k-1 of the pull list: "3" reads item 2. An empty pattern gives -1, for which
  // value() returns an empty prefill instead of failing.
  const int pattern = int(Val(w.Text9)) - 1;
  request.prefill = w.lstStartSize.isEmpty() ? SingleText(p.MAT_STOCK_SIZE[index])
                                             : w.lstStartSize.items.value(pattern);
  Show_Keypad(st, request);
}

bool Form_KeyUp(Station& st, int keyCode, int shift) {
  RunState& run = st.run;
  MACHINE_RECORD& rec = st.shell.machineRecord;
  if (shift == kCtrlAlt) {
    if (keyCode == 'E' && rec.Fabricate == 1) {
      const qint16 axis = qint16(qBound(0, int(st.machine.CURRENT_AXIS), 3));
      // The halt flag is lifted just for the script and set again afterwards, so the axis is left
      // halted.
      st.machine.AXIS_HALT[axis] = 0;
      READ_SCRIPT(st, QStringLiteral("eject.scr"), axis);
      st.machine.AXIS_HALT[axis] = 1;
    } else if (keyCode == 'T' && run.tmrProcessEngineOPT) {
      sscmdStartEngine_Click(st);
    }
    return false;
  }
  if (shift != kAlt) return false;
  switch (keyCode) {
    case 'C':
      if (!hotkeyAllowed(st)) return false;
      MsgBox(st.dialogs(), QStringLiteral("PHOTO EYE CALIBRATION ACTIVE"));
      run.PHOTO_EYE_CALIBRATION = true;
      return false;
    case 'D':
      run.debugVisible = true;
      return false;
    case 'M': {
      const qint64 now = st.clock().elapsedMs();
      // A second toggle within 500 ms is ignored: after one at 1000, a key at 1500 does nothing
      // and one at 1501 toggles.
      if (now - run.LAST_KEY_TIME <= 500) return false;
      // AUTOMATIC also affects going on line: on a pusher machine, 0 makes
      // Automatic_Run_Missing_Script require the continue script too.
      if (rec.AUTOMATIC == 1) {
        rec.AUTOMATIC = 0;
        run.txtAUTO = QStringLiteral("SEMI");
        run.txtAUTO_BackColor = wincolor::Blue;
      } else {
        rec.AUTOMATIC = 1;
        run.txtAUTO = QStringLiteral("AUTO");
        run.txtAUTO_BackColor = wincolor::Green;
      }
      run.LAST_KEY_TIME = now;
      return true;
    }
    case 'O': {
      if (rec.Max_Axis != 1) return false;
      // A refused passkey still counts the key as consumed.
      if (!hotkeyAllowed(st)) return true;
      const int axis = qBound(0, int(st.machine.CURRENT_AXIS), 3);
      // Read before the adjustment, so that the status bar can show the old offset beside the new
      // one.
      const float before = st.shell.params.MAT_OFFSET[axis];
      Adjust_Part_OFFSET(st, st.shell.params.CUR_PART_NAME[0], 0);
      run.StatusBar = QStringLiteral("OFFSET ADJUSTED FROM ") + SingleText(before) +
                      QStringLiteral(" TO ") + SingleText(st.shell.params.MAT_OFFSET[axis]);
      return true;
    }
    default:
      return false;
  }
}
