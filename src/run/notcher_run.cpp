#include "run/notcher_run.h"

#include <algorithm>
#include <optional>

#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "records/counters.h"
#include "run/cut_booking.h"
#include "run/pattern_cursor.h"
#include "run/production_screen.h"
#include "run/run_controls.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/station.h"

void NotcherMachine::home() {
  READ_HOME(st_, 0);
}

void NotcherMachine::cut2(float position) {
  st_.machine.AXIS_TARGET[0] = position;
  READ_SCRIPT(st_, QStringLiteral("cut2.scr"), 0);
}

void NotcherMachine::notch(float position) {
  Run_Notch_Script(st_, position);
}

void NotcherMachine::eject() {
  READ_SCRIPT(st_, QStringLiteral("eject.scr"), 0);
}

void NotcherMachine::resetCounter() {
  RESET_COUNTER(st_, 0);
}

void NotcherMachine::outputsOff() {
  NULL_OUTPUTS(st_);
}

void NotcherMachine::sawOff() {
  READ_SCRIPT(st_, QStringLiteral("saw_OFF.scr"), 0);
}

bool NotcherMachine::hasScript(const QString& name) {
  return st_.shell.DEMO != 0 || Find_Script(st_, name).has_value();
}

std::vector<double> Notch_Distances(const QString& remarks) {
  QStringList fields = remarks.split('\\');
  std::vector<double> distances;
  // Field 1 is not a distance, and neither is the text after the last "\".
  for (qsizetype i = 1; i + 1 < fields.size(); ++i) distances.push_back(Val(fields[i]));
  return distances;
}

namespace {

// A final notch this close to the end of a long last piece is made after the cut, on saw 1's
// side, so the notch head does not work the piece's unsupported end.
constexpr double kHeldNotchReach = 6;

class NotcherRun {
 public:
  NotcherRun(Station& st, NotcherMachine& machine)
      : st_(st), p_(st.shell.params), w_(st.run.rail[0]), machine_(machine) {}

  void run() {
    if (w_.planDone) return listComplete();
    const int last = int(Val(w_.Text12));
    for (int pattern = int(Val(w_.Text9)); pattern <= last; ++pattern) {
      // The run's own NEXT has shown this pattern; one the operator stepped to while it loaded
      // (builds 2, 10 and 25) is not it: the run stops there, and START cuts the one shown.
      if (int(Val(w_.Text9)) != pattern) return stop();
      // A pattern that could not be read shows "0" pieces: nothing is loaded or cut for it.
      if (w_.unreadablePattern()) return stop();
      // Nor for the rows of a part whose plan was not made: they are no pattern of a stock.
      if (w_.unplannedRows()) return stop();
      if (!scriptsPresent()) return stop();
      holdPattern();
      halt() = 0;
      st_.run.screenEnabled = false;
      machine_.home();
      st_.run.screenEnabled = true;
      if (halted()) return;  // a homing that stops ends the run quietly
      status(QStringLiteral("STARTING"));
      machine_.cut2(p_.EYE_TO_SAW_2 + p_.MAT_TRIM[0]);
      if (interrupted()) return stop();
      machine_.resetCounter();
      startOfPiece();
      if (w_.noPieces()) return stop();
      if (!runPieces()) return stop();
      // A stop in the last pattern's end leaves nothing to cut: the list ends as usual.
      if (!endPattern() && pattern < last) return stop();
    }
    listComplete();
  }

  // The plan is cut: START and ON LINE now only say so, and the part selection offers the
  // next part, until a new plan comes.
  void listComplete() {
    w_.planDone = true;
    status(QStringLiteral("LIST COMPLETE"));
    halt() = 1;
    Select_Part_Click(st_, 0);
  }

 private:
  qint16& halt() { return st_.machine.AXIS_HALT[0]; }
  bool halted() { return st_.machine.AXIS_HALT[0] != 0; }
  // The pattern the run works on. NEXT and PREV stop nothing on some builds (2, 10, 25): a
  // pattern the operator steps to while the machine notches or cuts is not the one on the
  // machine, so the run stops there, and START goes on with the pattern shown.
  void holdPattern() {
    pattern_ = w_.Text9.text();
    pieces_ = w_.LST_OPT.items;
  }
  bool patternChanged() const { return w_.Text9.text() != pattern_ || w_.LST_OPT.items != pieces_; }
  bool interrupted() { return halted() || patternChanged(); }
  void status(const QString& text) { w_.txtSTATUS = text; }
  void showPosition(double inches) {
    w_.pos = Format(inches * p_.unitFactor(), p_.LENGTH_FORMAT) + p_.UNIT_SUFFIX;
  }
  void refresh() { st_.front().refreshPositions(); }
  void count(float value, qint16 counter) { Update_REPORT_DATA(st_, value, counter, 0); }

  // The photo eye's reference: the next piece's notches count from the notch head.
  void startOfPiece() {
    x_ = p_.EYE_TO_NOTCH_1 - p_.EYE_TO_SAW_2;
    st_.shell.machineRecord.Offset_Correction = float(x_);
  }

  // The pattern's cuts and notches each need their script: a missing one ends quietly, and
  // the run would book pieces that were never cut or notched. Nothing moves without them.
  bool scriptsPresent() {
    QStringList needed{QStringLiteral("cut2.scr")};
    for (const QString& remarks : w_.lst_REMARKS.items) {
      const std::vector<double> distances = Notch_Distances(remarks);
      if (std::any_of(distances.begin(), distances.end(), [](double d) { return d != 0; })) {
        needed << QStringLiteral("notch.scr");
        break;
      }
    }
    for (const QString& script : needed) {
      if (machine_.hasScript(script)) continue;
      Tell_Missing_Script(st_, QStringLiteral("Run_Notcher_List"), script);
      return false;
    }
    return true;
  }

  void stop() {
    status(QStringLiteral("PATTERN STOPPED."));
    machine_.outputsOff();
    halt() = 1;
  }

  // Every piece from the selected one to the pattern's last. False when the run stops before
  // the last piece is booked; a stop after that is left to the pattern end.
  bool runPieces() {
    const int count = w_.LST_OPT.count();
    for (int i = qMax(0, w_.LST_OPT.index); i < count; ++i) {
      if (interrupted()) return false;
      // The piece buttons stop nothing on a notcher: every list shows the run's own piece again.
      Select_Piece(st_, 0, i);
      const bool lastPiece = i == count - 1;
      const double length = Val(w_.LST_OPT.items[i]) / p_.unitFactor();
      if (!notchPiece(i, lastPiece, length)) return false;
      if (!cutPiece(i, lastPiece, length)) return false;
      // The piece is booked: even a stop moves the cursor past it, so that START does not cut
      // and book it again.
      const bool stopped = halted();
      refresh();
      // The piece is booked, and the operator has put the cursor on another pattern: it stays
      // there.
      if (patternChanged()) return false;
      // The next piece is the one after the piece cut, whatever piece was pressed to meanwhile.
      Select_Piece(st_, 0, i);
      st_.run.RUN_ADVANCING = -1;
      SSCommand6_Click(st_, 0);
      st_.run.RUN_ADVANCING = 0;
      if (stopped) return lastPiece;
      // The step to the next piece switches the saw off between pieces as the button does, but
      // under the rail's own stop flag (the button clears it for the script): a STOP pressed
      // during the script still stops the run.
      if (Piece_Step_Stops_Saw(st_)) {
        machine_.sawOff();
        if (halted()) return lastPiece;
      }
      halt() = 0;
      startOfPiece();
      machine_.resetCounter();
    }
    return true;
  }

  bool notchPiece(int i, bool lastPiece, double length) {
    const std::vector<double> distances = Notch_Distances(w_.lst_REMARKS.items.value(i));
    for (size_t k = 0; k < distances.size(); ++k) {
      x_ += distances[k] / p_.unitFactor();
      showPosition(x_ - st_.shell.machineRecord.Offset_Correction);
      if (interrupted()) return false;
      status(QStringLiteral("NOTCHING PIECE"));
      refresh();
      if (distances[k] != 0) {
        const bool finalNotch = lastPiece && k + 1 == distances.size();
        if (finalNotch && length > p_.SAW1_TO_SAW2 && length - x_ < kHeldNotchReach) {
          status(QStringLiteral("HOLDING FINAL NOTCH!"));
          heldNotch_ = x_;
          Delay(st_.clock(), 1);
        } else {
          machine_.notch(float(x_));
          if (interrupted()) return false;
        }
      }
      count(1, counter::Flips);
    }
    return true;
  }

  bool cutPiece(int i, bool lastPiece, double length) {
    x_ = length;
    showPosition(x_);
    if (interrupted()) return false;
    const QString bin = w_.lst_Tag_ID.items.value(i);
    const bool onSaw1 = lastPiece && length > p_.SAW1_TO_SAW2;
    // What the cut books, read while the lists hold the run's pattern: the operator may choose
    // another pattern while the saw cuts (builds 2, 10 and 25, where that stops nothing).
    // The list row and the cut and piece counters of the cut commit together.
    CutBooking cut;
    cut.part = p_.CUR_PART_NAME[0];
    cut.length = float(Val(w_.LST_OPT.items[i]));
    cut.quantity = qint16(RoundHalfEven(Val(w_.lst_Qty.items.value(i))));
    cut.finish = w_.lst_FINISH.items.value(i);
    cut.bin = bin;
    // The cut and piece counters count the line's pieces, as the list booking and the stick
    // counter of the pattern end do.
    cut.qty0 = cut.quantity;
    if (onSaw1) cut.alsoCounted << CounterUpdate{float(cut.quantity), counter::Patterns, 0, {}};
    // The stick is counted with its last piece, in the same transaction and before the held
    // notch and the eject: a script whose error picture waits for the operator (or a power cut
    // then) leaves no stick cut and uncounted.
    if (lastPiece) cut.alsoCounted << stickCounters();
    if (onSaw1) {
      status(QStringLiteral("CUTTING LAST PART ON SAW 1 -- Place Part in ") + bin);
      refresh();
    } else {
      st_.shell.machineRecord.Offset_Correction = p_.MAT_SAW_KERF[0];
      x_ += p_.MAT_SAW_KERF[0];
      status(QStringLiteral("CUTTING PART ON SAW 2 -- Place Part in ") + bin);
    }
    machine_.cut2(float(x_));
    // A cut the stop flag ended may not have cut: the piece may still be on the stock, and it
    // is not booked. False only then. A cut that ran to its end is booked even when another
    // pattern was chosen meanwhile; the run stops after it.
    if (halted()) return false;
    Book_Cut(st_, cut);
    if (heldNotch_) {
      machine_.notch(float(*heldNotch_));
      heldNotch_.reset();
    }
    return true;
  }

  // The finished pattern's sticks and yield, read before the next pattern replaces them.
  QList<CounterUpdate> stickCounters() {
    const double quantity = RoundHalfEven(Val(w_.lst_Qty.first()));
    const double yield = Val(w_.txtYIELD) / 100;
    // The mean yield is weighed by the sticks it was sent for: this pattern's. Both are
    // counted together, so the yield never leaves out a stick the stick counter holds.
    return {
        {float(quantity), counter::Sticks, 0, {}},
        {float(yield * quantity), counter::MeanYield, 0, RailQuantities{{quantity, std::nullopt}}}};
  }

  // The pattern's pieces are all booked. A stop (before or during the eject) skips the eject
  // but not the cursor and the stick's counters: START then goes on with the next pattern
  // instead of cutting the last piece again. False when the run stops, or when the operator
  // has chosen another pattern meanwhile.
  bool endPattern() {
    bool stopped = halted();
    if (!stopped) {
      status(QStringLiteral("EJECTING PIECE"));
      machine_.eject();
      stopped = halted();
    }
    // The operator has put the cursor on another pattern during the eject: it stays there,
    // and the run does not step on from it.
    if (patternChanged()) return false;
    // Where the step to the next pattern halts the rail itself, the flag cannot tell the
    // operator's STOP during its pause from the step's own halt: the STOP is counted.
    const int operatorStops = st_.run.operatorStops;
    if (Val(w_.Text12) > 1) {
      SSCommand1_Click(st_, 0);
      status(QStringLiteral("Load Next Length"));
    }
    if (st_.shell.DEMO != 0) Delay(st_.clock(), 0.5);
    // A STOP pressed during the step to the next pattern (its quantity message, the pause)
    // stops the run here where that step halts nothing itself: the next pattern's start
    // clears the flag.
    if (!Pattern_Step_Halts(st_) && halted()) stopped = true;
    if (st_.run.operatorStops != operatorStops) stopped = true;
    return !stopped;
  }

  Station& st_;
  Parameters& p_;
  RailWork& w_;
  NotcherMachine& machine_;
  double x_ = 0;
  std::optional<double> heldNotch_;
  QString pattern_;
  QStringList pieces_;
};

}  // namespace

void Run_Optimize_List(Station& st) {
  NotcherMachine machine(st);
  Run_Optimize_List(st, machine);
}

void Run_Optimize_List(Station& st, NotcherMachine& machine) {
  RunState& run = st.run;
  if (run.NOTCHER_RUNNING) {
    const MACHINE_RECORD& m = st.shell.machineRecord;
    const QString text = QStringLiteral("PATTERN STOPPED.");
    if (m.DUAL != 0 || m.Mfg_Number == Build::Site25)
      run.rail[0].txtSTATUS = text;
    else if (m.Mfg_Number != Build::Site21)
      run.StatusBar = text;
    st.machine.AXIS_HALT[0] = 1;
    ++run.operatorStops;
    return;
  }
  run.NOTCHER_RUNNING = true;
  // The list end hands the next part over; on an unattended station the selection presses
  // START for it while this run is still ending, and the new plan runs once it has.
  do {
    run.START_AFTER_RUN = false;
    NotcherRun(st, machine).run();
  } while (run.START_AFTER_RUN && !Automatic_Run_Machine(st));
  run.NOTCHER_RUNNING = false;
  run.screenEnabled = true;
  if (run.START_AFTER_RUN) {
    run.START_AFTER_RUN = false;
    sscmdStartEngine_Click(st);
  }
}
