// The cut step: the saw zone cleared, the tag at the saw, the stroke, the booking of the piece,
// and after the last piece of a pattern the drop, the yield and the next pattern or the end of
// the list; on a DUAL machine the other rail's share of the same stroke.
#include "machine/moves.h"
#include "optimizer/drop_racks.h"
#include "run/cut_booking.h"
#include "run/pattern_cursor.h"
#include "run/rail_coordination.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/run_steps.h"
#include "run/step_tools.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/logs.h"
#include "services/vromsg.h"

using namespace steps;

namespace {

void book(RunTick& tick, const CutBooking& cut) {
  tick.onFailure(OnFailure::GoOn);
  tick.check(Book_Cut(tick.st, cut).written(), QStringLiteral("booking of a cut"));
  // The piece is cut: its tag has gone with it, and the next piece's is due.
  work(tick.st, cut.rail).tagAwaitingCut.clear();
  // The pattern's last piece is left by the next pattern, not by the next-piece step.
  if (cut.patternEnd) Add_Unload_Bin(tick.st, cut.bin);
}

// A filed drop's yield replaces the one shown; without a stock to divide by it stays.
void filedYield(Station& st, int rail) {
  const QString yield = filedDropYield(st, rail);
  if (!yield.isEmpty()) work(st, rail).txtYIELD = yield;
}

float yieldFraction(const RailWork& w) {
  QString text = w.txtYIELD;
  text.chop(1);
  return float(Val(text) / 100);
}

// The offcut of the finished pattern goes to a rack when one takes it.
void fileDrop(Station& st, int rail) {
  RailWork& w = work(st, rail);
  st.run.DROP_STORED =
      Store_DROP(st, w.txtDROP, w.lst_Qty.first(), st.shell.params.CUR_PART_NAME[size_t(rail)],
                 w.lst_FINISH.first(), rail, 0);
  w.stockTaken.clear();
}

// The rail's plan is cut: it goes off line with the stop backed off the last cut.
void emptyMachine(Station& st, int rail) {
  RailWork& w = work(st, rail);
  st.run.RAIL_ONLINE[size_t(rail)] = 0;
  w.planDone = true;
  w.txtSTATUS = QStringLiteral("PATTERN Complete");
  w.txtSTATUS = QStringLiteral("EMPTY MACHINE --") + w.txtSTATUS;
}

void backOff(Station& st, int rail) {
  Load_Machine(st,
               st.machine.AXIS_TARGET[size_t(rail)] + st.shell.params.BACKUP_DISTANCE[size_t(rail)],
               qint16(rail));
  offLine(st, rail);
}

// Moves a rail out of the saw zone before the stroke.
bool clearBeforeStroke(RunTick& tick, int rail) {
  Station& st = tick.st;
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  MachineState& mach = st.machine;
  const size_t r = size_t(rail);
  const int o = other(rail);
  const auto clearHalts = [&] {
    mach.AXIS_HALT[0] = 0;
    if (m.Max_Axis > 1) mach.AXIS_HALT[1] = 0;
  };
  if (Rail_Position(st, rail) < p.MIN_CUT_LENGTH[r]) {
    clearHalts();
    work(st, rail).txtSTATUS = QStringLiteral("CLEARING VRO MACHINE  ");
    ForcedOnLine forced(st, rail);
    // A stop on the way out leaves the rail off line with its START button, as the stop put
    // it: on line again, the next ON LINE would take it off.
    const auto stopped = [&] {
      forced.keepStopped();
      return false;
    };
    if (!runScript(tick, QStringLiteral("EXIT_CLAMP.SCR"), 0, rail)) return stopped();
    Load_Machine(st, p.MIN_CUT_LENGTH[r] + p.BACKUP_DISTANCE[r], qint16(rail));
    if (tick.halted(rail)) return stopped();
    VErify_Position(st, qint16(rail));
    if (runStopped(st)) return stopped();
  }
  if (m.Max_Axis > 1 && travel(st, o) < p.MIN_CUT_LENGTH[size_t(o)]) {
    if (runStopped(st)) return false;
    clearHalts();
    work(st, o).txtSTATUS = QStringLiteral("CLEARING VRO MACHINE -2");
    if (!runScript(tick, QStringLiteral("EXIT_CLAMP.SCR"), 0, rail)) return false;
    {
      ForcedOnLine forced(st, o);
      Load_Machine(st, p.MIN_CUT_LENGTH[size_t(o)] + p.BACKUP_DISTANCE[size_t(o)], qint16(o));
      VErify_Position(st, qint16(o));
    }
    if (tick.halted(rail)) return false;
  }
  return true;
}

// After the last piece of a pattern, still before the stroke: the rail moves clear for the
// unload or the next load.
bool clearAfterPattern(RunTick& tick, int rail) {
  Station& st = tick.st;
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const size_t r = size_t(rail);
  RailWork& w = work(st, rail);
  if (lastPattern(w) && m.Mfg_Number != Build::Site2) {
    st.machine.AXIS_HALT[0] = st.machine.AXIS_HALT[1] = 0;
    if (Rail_Position(st, rail) < p.MIN_CUT_LENGTH[r]) {
      w.txtSTATUS = QStringLiteral("CLEARING MACHINE -3");
      Write_Motion_Log(st, QStringLiteral("Clear 3"));
      {
        ForcedOnLine forced(st, rail);
        Load_Machine(st, p.MIN_CUT_LENGTH[r] + p.BACKUP_DISTANCE[r] + 5, qint16(rail));
        Delay(st.clock(), 0.01);
      }
      if (!tick.waitStandStill(rail)) return false;
    }
  } else if (m.Mfg_Number == Build::Site10 && m.Machine_TYPE != 0 && m.DUAL == 0) {
    st.machine.AXIS_HALT[0] = st.machine.AXIS_HALT[1] = 0;
    if (Rail_Position(st, rail) < p.MIN_CUT_LENGTH[r]) {
      w.txtSTATUS = QStringLiteral("RELOAD...");
      Write_Motion_Log(st, QStringLiteral("Full Reload"));
      Load_Machine(st,
                   patternStockInches(st, rail, patternNumber(st, rail) + 1) +
                       p.BACKUP_DISTANCE[r] + p.MAT_SAW_KERF[r],
                   qint16(rail));
      Delay(st.clock(), 0.01);
    }
  }
  w.txtSTATUS = QStringLiteral(" ");
  return true;
}

void cutDisplay(Station& st, int rail) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  RailWork& w = work(st, rail);
  const auto text = [&](int k, const QString& tail) {
    return QStringLiteral("POSITION = ") +
           Format(st.machine.AXIS_TARGET[size_t(k)], QStringLiteral("###.###")) + tail;
  };
  if (m.Max_Axis == 1) {
    st.run.StatusBar = text(rail, QStringLiteral("  Cutting Part!!"));
  } else {
    const QString tail =
        lastPiece(w) ? QStringLiteral("  Cutting End Part!!") : QStringLiteral("  Cutting Part!!");
    w.txtSTATUS = text(rail, tail);
    if (m.DUAL != 0) work(st, other(rail)).txtSTATUS = text(other(rail), tail);
  }
  st.run.rail[0].Text8_BackColor = wincolor::Green;
  if (m.Max_Axis > 1) st.run.rail[1].Text8_BackColor = wincolor::Green;
}

}  // namespace

void Step_Cut(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  const size_t r = size_t(rail);
  const int o = other(rail);
  // The piece this step cuts; the operator stepping it meanwhile leaves it uncut and unbooked.
  const int pieceSteps = w.operatorPieceSteps;
  const auto pieceStepped = [&] { return w.operatorPieceSteps != pieceSteps; };
  st.machine.AXIS_HALT[r] = 0;
  if (!Stroke_May_Go(st, rail)) return;
  if (onLine(st, rail) && onLine(st, o) && run.RAIL_STEP[size_t(o)] == STEP_TRIM_CUT)
    work(st, o).txtSTATUS = QStringLiteral("TRIM CUT");
  tick.trace(QString::number(STEP_CUT));

  const bool semi = m.Pusher != 0 && m.AUTOMATIC == 0;
  if (semi) {
    // The operator cuts and presses CONTINUE.
    w.txtSTATUS = QStringLiteral("Cut Part. -- Press CONTINUE!");
    const QString script = Continue_Script(st);
    run.StatusBar = script == QStringLiteral("SAW_Continue.scr")
                        ? QStringLiteral("Cut Part!! ")
                        : QStringLiteral("Cut Part. -- Press CONTINUE!");
    if (tick.halted(rail)) return;
    if (!runScript(tick, script, rail, rail)) return;
    w.txtSTATUS = QStringLiteral("CUT COMPLETE");
  } else {
    run.StatusBar.clear();
    if (st.shell.DEMO == 0 && !clearBeforeStroke(tick, rail)) return;
    if (lastPiece(w) && !clearAfterPattern(tick, rail)) return;
    const RailWork& ow = work(st, o);
    if (run.RAIL_STEP[size_t(o)] == STEP_CUT && lastPiece(ow) && lastPattern(ow) &&
        st.shell.DEMO == 0 && m.Mfg_Number != Build::Site10 && m.Max_Axis > 1 &&
        travel(st, o) < p.MIN_CUT_LENGTH[size_t(o)])
      st.machine.AXIS_HALT[0] = st.machine.AXIS_HALT[1] = 0;
    if (st.files.exists(QStringLiteral("TAG_AT_SAW.txt")) && !Print_Piece_Tag(tick, rail)) return;
    cutDisplay(st, rail);
    if (!tick.v.NO_SAW)
      Write_Motion_Log(st, QStringLiteral("CUT START - ") + QString::number(counts(st, rail)));
  }

  // The stroke. The last piece of a pattern falls with the next trim, so it has none here.
  if (tick.halted(rail) || pieceStepped()) return;
  if (!lastPiece(w) && !tick.v.NO_SAW &&
      !runScript(tick, QStringLiteral("Saw_Continue.scr"), 0, rail))
    return;
  if (pieceStepped()) return;
  Write_Status_Log(st, QStringLiteral("1-SAW -- Len ") + w.LST_OPT.selected());
  run.StatusBar.clear();
  w.txtSTATUS.clear();
  Write_Motion_Log(st, QStringLiteral("CUT COMPLETE -") + QString::number(counts(st, rail)));

  const int piece = w.LST_OPT.index + 1;
  if (!lastPiece(w)) {
    const qint16 otherStepAtStroke = run.RAIL_STEP[size_t(o)];
    book(tick, Piece_Booking(st, rail));
    Write_Status_Log(st, QStringLiteral("3e-MOVE_TO_NEXT PIECE -") + QString::number(piece) +
                             QStringLiteral(" of ") + QString::number(w.LST_OPT.count()));
    st.machine.AXIS_TARGET[r] -= p.MAT_SAW_KERF[r];
    w.txtLastPos = SingleText(st.machine.AXIS_TARGET[r]);
    if (!tick.advanceToNextPiece(rail)) return;
    run.RAIL_STEP[r] = STEP_NEXT_PART;
    Write_Status_Log(st, QStringLiteral("-----3F-MOVE TO NEXT PIECE------ ") +
                             QString::number(w.LST_OPT.index + 1));
    Book_Other_Rail(tick, rail, false, otherStepAtStroke);
    return;
  }

  Write_Status_Log(st, QStringLiteral("x-LAST_PIECE -- ") + QString::number(piece));
  {
    Hold_Drop_Notice hold(st);
    fileDrop(st, rail);
    if (run.DROP_STORED == -1) {
      filedYield(st, rail);
    } else {
      // The stock and the drop are in the display unit, the trim in inches.
      const float S = startSize(st, rail) - displayLength(st, p.MAT_TRIM[r]);
      const float D = float(Val(w.txtDROP));
      if (S != 0) w.txtYIELD = Format((S - D) / S, QStringLiteral("00.0%"));
    }
    CutBooking cut = Piece_Booking(st, rail);
    cut.patternEnd = true;
    cut.yieldFraction = yieldFraction(w);
    book(tick, cut);
  }
  // After the booking: an error picture of the script waits for the operator.
  if (m.Mfg_Number == Build::Site10 && m.Machine_TYPE == 0)
    READ_SCRIPT(st, QStringLiteral("SAW_OFF.SCR"), qint16(rail));

  // The pattern is booked: a stop from here on skips the machine's moves, but the cursor still
  // goes on to the next pattern (or the list ends), so that the restart does not cut and book
  // the last piece of this pattern again.
  // Only an unload script in the program folder itself unloads a finished pattern; one kept in
  // the CUEPLAN folder alone serves a stock used up before its pattern's end.
  const QString unload = railScript(QStringLiteral("unload"), rail);
  const bool unloads = st.files.exists(unload);
  if (!lastPattern(w)) {
    if (unloads) READ_SCRIPT(st, unload, qint16(rail));
    const bool stopped = tick.halted(rail);
    const int operatorStops = run.operatorStops;
    SSCommand1_Click(st, rail);
    // The next pattern is shown with a pause in which the screen's buttons act: a STOP or
    // MAIN MENU pressed then stops the run there, and the rail is not put back on line.
    if (stopped || run.operatorStops != operatorStops) return;
    st.machine.AXIS_HALT[r] = 0;
    if (m.Pusher == 1 || (m.DUAL == 0 && m.AUTOMATIC != 0)) {
      run.RAIL_ONLINE[r] = 0;
      sscmdDriveReady_Click(st, rail);
    }
    run.RAIL_STEP[r] = STEP_LOAD;
    Book_Other_Rail(tick, rail, false);
    return;
  }
  emptyMachine(st, rail);
  run.StatusBar = QStringLiteral("PATTERN Complete -- EMPTY MACHINE ");
  if (unloads) READ_SCRIPT(st, unload, qint16(rail));
  bool stopped = tick.halted(rail);
  if (!stopped) {
    backOff(st, rail);
    stopped = tick.halted(rail);
  }
  if (!stopped && st.files.exists(QStringLiteral("Waste_Msg.txt")) &&
      st.cutlists.LIST_COMPLETED == 0) {
    QString message = QStringLiteral("CHECK WASTE BIN!");
    VROMSG(st, message, wincolor::Red);
  }
  GET_NEXT_PART_TO_CUT(st, rail);
  run.RAIL_STEP[r] = STEP_LOAD;
  if (!stopped) Book_Other_Rail(tick, rail, false);
}

void Book_Other_Rail(RunTick& tick, int rail, bool afterTrim, std::optional<qint16> stepAtStroke) {
  Station& st = tick.st;
  RunState& run = st.run;
  if (st.shell.machineRecord.DUAL == 0) return;
  const int o = other(rail);
  const size_t oi = size_t(o);
  const qint16 step = stepAtStroke.value_or(run.RAIL_STEP[oi]);
  if (step == STEP_LOAD || step == STEP_CHECK_LOAD) return;
  RailWork& ow = work(st, o);
  const float kerf = st.shell.params.MAT_SAW_KERF[oi];
  tick.trace(afterTrim ? QStringLiteral("Z2") : QString::number(step));
  tick.end();

  if (step != STEP_CUT) {
    // The stroke made the other rail's trim. A rail off line elsewhere in its piece (a stop,
    // an aborted script) had nothing at the saw: its target and step stay as they are.
    if (step != STEP_TRIM_CUT) return;
    st.machine.AXIS_TARGET[oi] -= kerf;
    run.RAIL_STEP[oi] = STEP_NEXT_PART;
    return;
  }
  // With the tags at the saw, this stroke is where the other rail's piece gets its tag: that
  // rail passed it over at its piece step and never reaches its own cut step for this piece.
  // The tick has ended already, so a failed tag holds nothing back here.
  if (st.files.exists(QStringLiteral("TAG_AT_SAW.txt"))) Print_Piece_Tag(tick, o);
  if (!lastPiece(ow)) {
    tick.trace(afterTrim ? QStringLiteral("Z4") : QStringLiteral("S8"));
    book(tick, Piece_Booking(st, o));
    run.RUN_ADVANCING = -1;
    SSCommand6_Click(st, o);
    st.machine.AXIS_HALT[oi] = 0;
    run.RUN_ADVANCING = 0;
    run.RAIL_STEP[oi] = STEP_NEXT_PART;
    st.machine.AXIS_TARGET[oi] -= kerf;
    ow.txtLastPos = SingleText(st.machine.AXIS_TARGET[oi]);
    return;
  }
  // The other rail's last piece: its record keeps the yield from before the filing.
  {
    Hold_Drop_Notice hold(st);
    CutBooking cut = Piece_Booking(st, o);
    fileDrop(st, o);
    if (run.DROP_STORED == -1) filedYield(st, o);
    cut.patternEnd = true;
    cut.yieldFraction = yieldFraction(ow);
    book(tick, cut);
  }
  if (!lastPattern(ow)) {
    SSCommand1_Click(st, o);
    st.machine.AXIS_HALT[oi] = 0;
    run.RAIL_STEP[oi] = STEP_LOAD;
    return;
  }
  emptyMachine(st, o);
  backOff(st, o);
  if (afterTrim) GET_NEXT_PART_TO_CUT(st, o);
  run.RAIL_STEP[oi] = STEP_LOAD;
}
