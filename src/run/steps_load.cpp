// The steps that bring a new stock length onto a rail and square its front end: the load
// move, the wait for the load position, the operator's load with its length check and stock
// record, the trim position and the trim cut.
#include <cmath>

#include "machine/isa_board.h"
#include "machine/moves.h"
#include "optimizer/drop_racks.h"
#include "optimizer/plan_tables.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "run/photo_eye_calibration.h"
#include "run/rail_coordination.h"
#include "run/run_engine.h"
#include "run/run_steps.h"
#include "run/step_tools.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/text.h"
#include "services/vromsg.h"
#include "shell/parameter_files.h"

using namespace steps;

namespace {

// The stock's row in its part table and in OPTIMIZATION.
void recordStock(RunTick& tick, int rail) {
  Station& st = tick.st;
  RailWork& w = work(st, rail);
  // The failure policy is set before the write is checked, so a stock record that cannot be
  // written does not hold up the load.
  tick.onFailure(OnFailure::GoOn);
  // An index below zero means that nothing is selected. The first row is taken then, so that the
  // size read below comes from a list entry.
  if (w.lstStartLocation.index < 0) w.lstStartLocation.select(0);
  if (w.lstStartSize.index < 0) w.lstStartSize.select(0);
  const QString size = w.lstStartSize.selected();
  // An empty size entry falls back to the material's stock size instead of being recorded as 0.
  const float length =
      size.isEmpty() ? st.shell.params.MAT_STOCK_SIZE[size_t(rail)] : float(Val(size));
  tick.check(Record_Stock(st, rail, length).written(), QStringLiteral("stock record"));
}

// Moves a rail out of the saw zone for the stroke, forced on line for the moves.
void clearRail(Station& st, int rail, float loadPosition, bool verify) {
  // The guard is scoped to this function, so the exit script, the move and the check or delay
  // after it all run with the rail forced on line.
  ForcedOnLine forced(st, rail);
  READ_SCRIPT(st, QStringLiteral("EXIT_CLAMP.SCR"), 0);
  Load_Machine(st, loadPosition, qint16(rail));
  // With verify off the function returns after a token delay, and the caller has to wait for the
  // standstill itself.
  if (verify)
    VErify_Position(st, qint16(rail));
  else
    Delay(st.clock(), 0.01);
  // This has to happen while the guard still exists, so that a stop pressed during the moves
  // outlasts the forced on-line state.
  if (runStopped(st)) forced.keepStopped();
}

void clearHalts(Station& st) {
  st.machine.AXIS_HALT[0] = 0;
  st.machine.AXIS_HALT[1] = 0;
}

// The clearing moves before a trim stroke on a two-rail machine: a rail standing in the saw
// zone moves out, and the other rail at the end of its pattern moves to its next load.
bool clearForTrim(RunTick& tick, int rail) {
  // A false return makes Step_Trim_Cut leave before it takes off the kerf or changes the step, so
  // the trim stays due.
  Station& st = tick.st;
  const Parameters& p = st.shell.params;
  const int o = other(rail);
  // A travel below MIN_CUT_LENGTH means that the rail stands where the saw would strike.
  if (travel(st, rail) < p.MIN_CUT_LENGTH[size_t(rail)]) {
    clearHalts(st);
    work(st, rail).txtSTATUS = QStringLiteral("CLEARING VRO MACHINE -6");
    clearRail(st, rail, p.MIN_CUT_LENGTH[size_t(rail)], true);
    if (runStopped(st)) return false;
  }
  if (travel(st, o) < p.MIN_CUT_LENGTH[size_t(o)]) {
    clearHalts(st);
    work(st, o).txtSTATUS = QStringLiteral("CLEARING MACHINE -7");
    // The other rail goes further out than this one. With a MIN_CUT_LENGTH of 20 and a
    // BACKUP_DISTANCE of 5, this rail stops at 20 and the other at 20 + 5 + 10 = 35.
    clearRail(st, o, p.MIN_CUT_LENGTH[size_t(o)] + p.BACKUP_DISTANCE[size_t(o)] + 10, true);
    if (!tick.waitStandStill(o) || runStopped(st)) return false;
  }
  const RailWork& ow = work(st, o);
  // The last piece of a pattern has no stroke of its own but falls with a trim, so a rail waiting
  // there must be out of the way now.
  if (st.run.RAIL_STEP[size_t(o)] == STEP_CUT && lastPiece(ow)) {
    if (lastPattern(ow)) {
      // The position is read afresh, since the block above may already have moved this rail out.
      if (travel(st, o) < p.MIN_CUT_LENGTH[size_t(o)]) {
        clearHalts(st);
        work(st, o).txtSTATUS = QStringLiteral("CLEARING MACHINE -8");
        clearRail(st, o, p.MIN_CUT_LENGTH[size_t(o)] + p.BACKUP_DISTANCE[size_t(o)] + 10, false);
        if (!tick.waitStandStill(o) || runStopped(st)) return false;
      }
    } else {
      clearHalts(st);
      READ_SCRIPT(st, QStringLiteral("EXIT_CLAMP.SCR"), 0);
      // The pattern cursor still stands on the finished pattern, hence the + 1 for the stock to
      // come. With a next stock of 240, a backup of 5 and a kerf of 0.25 the rail moves to 245.25.
      Load_Machine(st,
                   patternStockInches(st, o, patternNumber(st, o) + 1) +
                       p.BACKUP_DISTANCE[size_t(o)] + p.MAT_SAW_KERF[size_t(o)],
                   qint16(o));
      Delay(st.clock(), 0.01);
      if (runStopped(st)) return false;
    }
  }
  return true;
}

}  // namespace

// Drives the rail to its load position and passes it to STEP_CHECK_LOAD. While the rail is off
// line the size and position texts are still refreshed, but no move is made and the step stays.
void Step_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  MachineState& m = st.machine;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  tick.trace(QString::number(STEP_LOAD));

  if (m.AXIS_HALT[size_t(rail)] != 0) offLine(st, rail);
  Write_Motion_Log(st, QStringLiteral("Dual=") + QString::number(rec.DUAL));
  // A machine that is neither dual, automatic nor a pusher gets no load move: the stock is booked
  // out of the rack and the step goes straight on.
  if (rec.DUAL == 0 && rec.AUTOMATIC == 0 && rec.Pusher == 0) {
    run.RAIL_STEP[size_t(rail)] = STEP_CHECK_LOAD;
    Take_Stock_From_Rack(st, rail);
    return;
  }
  const float start = startSize(st, rail);
  // Zero stands for no size entered, which is also what Step_Wait_Load leaves behind before it
  // measures; the plan's size is filled in then.
  if (Val(w.txtNewSize) == 0) {
    run.SIZE_FROM_RUN = -1;
    Set_txtNewSize(st, rail, SingleText(start));
  }
  // This text is more than display: it is read back below as the target of the load move, in
  // inches. A stock of 240 with a backup of 5 and a kerf of 0.25 gives 245.25.
  w.txtLastPos = SingleText(startInches(st, rail) + p.BACKUP_DISTANCE[size_t(rail)] +
                            p.MAT_SAW_KERF[size_t(rail)]);
  if (run.RAIL_STEP[size_t(rail)] != STEP_LOAD || !onLine(st, rail)) return;

  if (rec.DUAL == 0)
    run.StatusBar =
        QStringLiteral("LOAD MACHINE -- ") + w.txtNewSize.text() + QStringLiteral(" in.");
  // A rail still moving ends the tick; the next tick tries again.
  const qint32 first = counts(st, rail);
  Delay(st.clock(), 0.05);
  if (std::abs(counts(st, rail)) != std::abs(first)) {
    tick.end();
    return;
  }
  // A stop pressed during that wait holds: the flags are cleared for the move only while the
  // rail still waits on line for its load.
  if (run.RAIL_STEP[size_t(rail)] != STEP_LOAD || !onLine(st, rail) || !run.tmrProcessEngineOPT)
    return;
  m.AXIS_HALT[0] = 0;
  if (rec.Max_Axis > 1) m.AXIS_HALT[1] = 0;
  Write_Motion_Log(st, QStringLiteral("LOAD MACHINE - ") + w.txtLastPos);
  Load_Machine(st, float(Val(w.txtLastPos)), qint16(rail));
  // The step changes before the stop is tested below, so a stop during the preload script does not
  // bring the load move round again.
  run.RAIL_STEP[size_t(rail)] = STEP_CHECK_LOAD;
  // STEPINCH is the number of counts per inch; the zero test below keeps an unset value from
  // dividing. At 100 counts per inch, 24525 counts are logged as 245.25.
  const double stepinch = p.STEPINCH[size_t(rail)];
  Write_Motion_Log(
      st, QStringLiteral("LOAD COMPLETE - ") +
              Format(stepinch != 0 ? counts(st, rail) / stepinch : 0, QStringLiteral("##.000")));
  // On a dual machine the rail waits off line after its load. Unless Pusher is 1 or a reload is
  // shown, Step_Check_Load holds it until it is on line again.
  if (rec.DUAL != 0) offLine(st, rail);
  const QString preload = railScript(QStringLiteral("preload"), rail);
  if (scriptExists(st, preload)) READ_SCRIPT(st, preload, qint16(rail));
  if (tick.halted(rail)) return;
  Take_Stock_From_Rack(st, rail);
}

void Step_Check_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  tick.trace(QString::number(STEP_CHECK_LOAD));
  if (st.machine.AXIS_HALT[size_t(rail)] != 0) {
    offLine(st, rail);
    return;
  }
  w.sscmdDriveReady = QStringLiteral("ON LINE");
  // The order of the tests matters: QuickCheck is not called for a pusher or for a rail that is
  // off line.
  if (st.shell.machineRecord.Pusher == 1 || (onLine(st, rail) && QuickCheck(st, qint16(rail))))
    run.RAIL_STEP[size_t(rail)] = STEP_WAIT_LOAD;
  showPosition(st, rail, false);
  // Step_Cut_Position sets this text when the stock is used up. The match ignores case but not the
  // spaces at both ends, so the two places must change together.
  if (w.txtSTATUS.toUpper() == QStringLiteral(" RELOAD STOCK "))
    run.RAIL_STEP[size_t(rail)] = STEP_WAIT_LOAD;
}

void Step_Wait_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  Parameters& p = st.shell.params;
  const size_t r = size_t(rail);
  tick.trace(QString::number(STEP_WAIT_LOAD));

  // True means that the rail was sent to drill first. Once that hole is done the code is 41 or 51,
  // the planner returns false, and this step runs on to the load.
  if (rec.Mfg_Number != Build::Site10 && Plan_Drilling_During_Load(tick, rail)) return;

  // The stock is measured, trimmed and cut in inches; the operator is asked for it as the
  // plan shows it.
  const float start = startInches(st, rail);
  float& measured = tick.v.measuredLength;
  // The planned length stands in as the measured one, so a dual machine or a demo run, which skip
  // the measuring below, still have a length to work with.
  measured = start;
  if (rec.DUAL == 0 && st.shell.DEMO == 0) {
    run.StatusBar = QStringLiteral("LOAD MACHINE WITH ") + SingleText(startSize(st, rail)) +
                    QStringLiteral(" in PART AND PRESS CONTINUE BUTTON!");
    // AXIS_OFF is given no rail, so the current axis has to be set before it.
    st.machine.CURRENT_AXIS = qint16(rail);
    AXIS_OFF(st);
    if (!runScript(tick, QStringLiteral("CONTINUE.SCR"), rail, rail)) return;
    run.StatusBar = QStringLiteral("Measuring Part Length....");

    Set_txtNewSize(st, rail, QStringLiteral("0"));
    const double stepinch = p.STEPINCH[r];
    Write_Motion_Log(st, QStringLiteral("ML =") + SingleText(measured) +
                             QStringLiteral("  ENC/step ") +
                             PlainForm(stepinch != 0 ? std::abs(counts(st, rail) / stepinch) : 0) +
                             QStringLiteral(" ,MINDIM ") + SingleText(p.MINDIM[r]) +
                             QStringLiteral(" ,Kerf ") + SingleText(p.MAT_SAW_KERF[r]) +
                             QStringLiteral(" ,Ph EyE ") + SingleText(p.EYE_TO_SAW[r]));
    // A load used for calibration is not trimmed or recorded; the rail goes back for another load.
    if (Photo_Eye_Calibration(st, rail, measured) == Calibration::Done) {
      run.RAIL_STEP[r] = STEP_LOAD;
      return;
    }
    const QString lengthText = Format(measured, QStringLiteral("###.00"));
    run.StatusBar = QStringLiteral("Part Length....") + lengthText;
    w.txtSTATUS = QStringLiteral("Part Length....") + lengthText;
    Log_Measured_Length(st, rail, measured);
    Delay(st.clock(), 0.01);
    // The stock must hold the current piece, the shortest length the machine can hold and the
    // trim. A piece of 48 with a MINDIM of 12 and a trim of 0.5 needs 60.5, and a stock of exactly
    // that length passes.
    const float required = pieceLength(st, rail) + p.MINDIM[r] + p.MAT_TRIM[r];
    if (measured < required) {
      MsgBox(st.dialogs(),
             QStringLiteral("Not Enough Material.") + QStringLiteral("\r\n") +
                 SingleText(required) + QStringLiteral(" inches required."),
             msgbox::OkOnly, QStringLiteral("Short Material"));
      run.RAIL_STEP[r] = STEP_LOAD;
      return;
    }
  }

  // Recording comes after the length check, so a stock refused as too short leaves no record.
  if (p.ENABLE_REPORTING != 0) recordStock(tick, rail);
  if (st.machine.AXIS_HALT[r] == 1) {
    run.RAIL_ONLINE[r] = 0;
    run.RAIL_STEP[r] = STEP_LOAD;
  }
  w.sscmdDriveReady = QStringLiteral("ON LINE");
  // Clears a 41 or 51 left by drilling during the load. If it stayed, the planner would pass over
  // the next stock and the look-ahead of the piece step would return at once.
  tick.v.DRILL_CODE[r] = 0;

  float& target = st.machine.AXIS_TARGET[r];
  // With a length of 240 and a trim of 1, a dual rail is trimmed at 239 and a measured stock at
  // 239.25.
  target = rec.DUAL == 1 ? start - p.MAT_TRIM[r] : measured - 0.75f * p.MAT_TRIM[r];
  if (rec.Mfg_Number == Build::Site2 && rec.DUAL == 1) target = start - 0.75f * p.MAT_TRIM[r];
  // Only the CUEPLAN folder's load script goes with the trim move.
  const QString load = railScript(QStringLiteral("load"), rail);
  if (st.files.exists(QStringLiteral("CUEPLAN/") + load)) READ_SCRIPT(st, load, qint16(rail));
  // A verified move leads straight to the trim cut. A dual machine without a pusher moves
  // unverified here and goes through STEP_TRIM_POSITION, which repeats the move with verification.
  const bool verified = rec.Pusher != 0 || rec.DUAL != 1;
  w.txtSTATUS = QStringLiteral("Trim Part at ") + Format(target, QStringLiteral("##.###"));
  st.machine.motion.VERIFY_MOVE_FLAG = verified ? -1 : 0;
  READ_SCRIPT(st, railScript(QStringLiteral("move"), rail), qint16(rail));
  Write_Motion_Log(st, QStringLiteral("LOAD MOVE 0 -") + SingleText(target));
  // A stop during the move leaves before the step is advanced, so the trim cut is not reached from
  // an unfinished move.
  if (tick.halted(rail)) return;
  run.RAIL_STEP[r] = verified ? STEP_TRIM_CUT : STEP_TRIM_POSITION;
  showPosition(st, rail, true);
}

void Step_Trim_Position(RunTick& tick, int rail) {
  Station& st = tick.st;
  tick.trace(QString::number(STEP_TRIM_POSITION));
  if (st.shell.machineRecord.Pusher == 0)
    work(st, rail).txtSTATUS = QStringLiteral("Verifying TRIM POSITION");
  // The target is still the one Step_Wait_Load set; the same move script runs again, this time
  // verified.
  st.machine.motion.VERIFY_MOVE_FLAG = -1;
  READ_SCRIPT(st, railScript(QStringLiteral("move"), rail), qint16(rail));
  Write_Motion_Log(st, QStringLiteral("TRIM MOVE0"));
  if (tick.halted(rail)) return;
  st.run.RAIL_STEP[size_t(rail)] = STEP_TRIM_CUT;
  showPosition(st, rail, false);
}

void Step_Trim_Cut(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  if (!Stroke_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_TRIM_CUT));

  if (rec.Pusher == 0) w.txtSTATUS = QStringLiteral("TRIM CUT");
  Write_Motion_Log(st, QStringLiteral("------TRIM CUT -----") + QString::number(counts(st, rail)));
  if (rec.Pusher != 0 && rec.AUTOMATIC == 0) {
    // The semi-automatic pusher: the operator trims and presses CONTINUE; the trim then
    // completes as an automatic one does.
    const QString prompt = QStringLiteral(" --  TRIM Part. -- Press CONTINUE!");
    // The prompt is appended because a pusher skips the TRIM CUT text above and keeps the status
    // it had.
    w.txtSTATUS += prompt;
    run.StatusBar = prompt;
    if (!runScript(tick, Continue_Script(st), rail, rail)) return;
  } else {
    if (st.shell.DEMO == 0 && rec.Max_Axis > 1 && rec.Mfg_Number != Build::Site10 &&
        !clearForTrim(tick, rail))
      return;
    // Without a saw, or in a demo, the display and script are skipped, but the kerf and the step
    // below are still worked through as for a real trim.
    if (!tick.v.NO_SAW && st.shell.DEMO == 0) {
      run.rail[0].Text8_BackColor = wincolor::Green;
      if (rec.Max_Axis > 1) run.rail[1].Text8_BackColor = wincolor::Green;
      if (rec.Max_Axis == 1) {
        run.StatusBar = QStringLiteral("Cutting Part!!");
      } else {
        for (int k : {0, 1})
          work(st, k).txtSTATUS =
              QStringLiteral("POSITION = ") +
              Format(st.machine.AXIS_TARGET[size_t(k)], QStringLiteral("###.###")) +
              QStringLiteral("  Cut!");
      }
      // The 7 may stand anywhere in the part name, so 1750 matches as well as 27.
      if (p.CUR_PART_NAME[size_t(rail)].contains('7') && rec.Mfg_Number == Build::Site10 &&
          rec.Machine_TYPE == 0) {
        READ_SCRIPT(st, QStringLiteral("PIVOT_saw.scr"), qint16(rail));
      } else {
        run.StatusBar.clear();
        w.txtSTATUS.clear();
      }
    }
  }
  // A stop leaves before the kerf is taken off; otherwise a repeated trim would take it off twice.
  if (tick.halted(rail)) return;
  Write_Status_Log(st, QStringLiteral("-------TRIM--------"));
  Write_Motion_Log(st, QStringLiteral("TRIM COMPLETE -") + QString::number(counts(st, rail)));
  // The blade has removed its own width, so the new front end lies one kerf further in: 239.25
  // becomes 239 with a kerf of 0.25. Step_Next_Part takes this target as the last cut position.
  st.machine.AXIS_TARGET[size_t(rail)] -= p.MAT_SAW_KERF[size_t(rail)];
  run.RAIL_STEP[size_t(rail)] = STEP_NEXT_PART;
  // The same stroke may have cut or trimmed the other rail's stock. Its step decides which: a rail
  // at its cut gets its piece booked, one at its trim loses a kerf, and one still loading is left
  // alone.
  if (rec.DUAL != 0) Book_Other_Rail(tick, rail, true);
}
