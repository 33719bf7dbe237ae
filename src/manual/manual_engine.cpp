/*
 * Runs the work of the two heads as one state machine, driven by a timer. Each tick serves the
 * heads in turn, and a head on line takes the step held in its RAIL_STEP: load, trim, drill, cut,
 * and back to the next part. Steps, targets and on-line flags live in the station and last from
 * tick to tick; a pattern of several holes keeps its place only within a tick, so the tick repeats
 * its passes until the pattern ends. The heads share the saw, so a head waits at some steps for
 * the other, and one stroke moves both on.
 */
#include "manual/manual_engine.h"

#include <QFile>
#include <cmath>

#include "machine/moves.h"
#include "manual/manual_tools.h"
#include "run/rail_steps.h"
#include "scripts/fabrication.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

// Values that live for one tick only.
struct ManualEngine::TickValues {
  // 0 stands for "not measured": STEP_WAIT_LOAD then works from the typed start size instead.
  float measured = 0;  // the stock length measured by the photo eye
  float pivot = 0;     // the pivot offset
  // The hole being drilled, counted from 1, while a pattern of two or more holes runs. It stays 0
  // for a single hole, which therefore does not hold the tick and is drilled over several ticks.
  std::array<int, 2> holeIndex{};
  std::array<int, 2> holeCount{};
  bool ended = false;  // a stroke ended the tick
};

namespace {

const QString kComma = QStringLiteral(",");

bool containsText(const QString& text, const char* part) {
  return text.contains(QLatin1String(part));
}

// A saw stroke is needed of the pivot saw: a part with "7" in its name on build 10, type 0.
bool pivotSaw(const Station& st, int h) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  return containsText(st.shell.params.CUR_PART_NAME[size_t(h)], "7") &&
         m.Mfg_Number == Build::Site10 && m.Machine_TYPE == 0;
}

QString moveScript(int h) {
  return QStringLiteral("move%1.scr").arg(h);
}

}  // namespace

// The timer is given the tmrProcessEngine flag to ask, so the buttons switch the engine by setting
// that flag. Both lambdas hold this, so the object must stay at its address while the timer can
// call them.
ManualEngine::ManualEngine(Station& st)
    : st_(st),
      timer_(
          50, [this] { return st_.manual.tmrProcessEngine; }, [this] { tick(); }) {}

ManualEngine::~ManualEngine() = default;

void ManualEngine::startTimer() {
  timer_.start();
}

void ManualEngine::tmrProcessEngine_Timer() {
  timer_.fire();
}

// One tick: the early exits, a possible restart of head 0, then passes over the heads. More than
// one pass is made only while a pattern of several holes is under way.
void ManualEngine::tick() {
  const MACHINE_RECORD& m = st_.shell.machineRecord;
  if (m.DUAL == 0 && m.Pusher == 0) return;
  ManualState& man = st_.manual;
  if (man.Engine_Trace)
    man.head[0].txtSTATUS =
        QStringLiteral("Engine Running - ") + st_.clock().now().time().toString("hh:mm:ss");
  if (m.Fabricate == 0 && st_.machine.AXIS_HALT[0] != 0 && st_.machine.AXIS_HALT[1] != 0) {
    Saw_Off(st_);
    return;
  }
  // STOP and clearingMove leave RESTART_RUN set. It is cleared before use, so one request sends
  // head 0 back to loading once.
  if (m.Pusher != 0 && man.RESTART_RUN != 0) {
    man.RESTART_RUN = 0;
    st_.run.RAIL_STEP[0] = STEP_LOAD;
  }

  // Made afresh for each tick, outside the pass loop, so that the hole index survives from pass to
  // pass.
  TickValues v;
  const int heads = m.DUAL != 0 ? 2 : 1;
  // Each hole takes three passes: position, verified move, drill. With three holes on one head the
  // index goes 1, 2, 3 and returns to 0 in the ninth pass, which ends the tick.
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    // Copies, not references: they are compared after the pass to see whether a head has moved on.
    const auto steps = st_.run.RAIL_STEP;
    const auto holes = v.holeIndex;
    for (int h = 0; h < heads; ++h)
      if (!serveHead(v, h)) return;
    const bool holesGoOn = v.holeIndex[0] != 0 || v.holeIndex[1] != 0;
    const bool anyOnLine = st_.run.RAIL_ONLINE[0] == -1 || st_.run.RAIL_ONLINE[1] == -1;
    if (!holesGoOn || !anyOnLine) return;
    // A pass that moved no head on (every head waits) would be repeated for ever.
    if (steps == st_.run.RAIL_STEP && holes == v.holeIndex) return;
  }
  Write_Error_Log(st_, QStringLiteral("tmrProcessEngine: drill pattern did not end; tick ended"));
}

// Carries out one step of head h. True lets the tick go on to the next head; false, which comes
// from afterStroke, ends the whole tick.
bool ManualEngine::serveHead(TickValues& v, int h) {
  Station& st = st_;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  ManualState& man = st.manual;
  MachineState& mach = st.machine;
  const size_t i = size_t(h);
  const int o = Other_Head(h);
  const size_t oi = size_t(o);
  ManualHead& box = man.head[i];
  qint16& step = st.run.RAIL_STEP[i];
  float& target = mach.AXIS_TARGET[i];
  const bool dual = m.DUAL != 0;
  const bool semi = m.Pusher != 0 && m.AUTOMATIC == 0;
  const bool demo = st.shell.DEMO != 0;

  // Stands before the on-line test on purpose: a two-head machine takes the head off line while it
  // is loaded, and its position is still to be shown.
  if ((step == STEP_CHECK_LOAD || step == STEP_LOAD) && QuickCheck(st, qint16(h))) {
    mach.CURRENT_AXIS = qint16(h);
    Show_Position_Box(st, h, Encoder_Distance(st, h));
  }
  if (st.run.RAIL_ONLINE[i] != -1) return true;

  const bool bothOnLine = st.run.RAIL_ONLINE[0] == -1 && st.run.RAIL_ONLINE[1] == -1;
  // A copy taken on entry. Scripts and messages below can wait a long time, so afterStroke reads
  // the other head's step again.
  const qint16 otherStep = st.run.RAIL_STEP[oi];
  // The start size and the piece length are shown and typed in the display unit
  // (millimetres on a metric station); the engine works in inches.
  const float unit = p.unitFactor();
  const float startSize = float(Box_Number(box.Text2) / unit);
  const float piece = float(Box_Number(box.Pos) / unit);

  switch (step) {
    case STEP_LOAD: {
      if (mach.AXIS_HALT[i] != 0) {
        Head_Off_Line(st, h);
        return true;
      }
      if (m.DUAL == 1)
        box.txtSTATUS = QStringLiteral("LOAD MACHINE");
      else
        man.StatusBar1 = QStringLiteral("LOAD MACHINE >");
      // Both axes are released, not just this head's, since loading begins a new run after a stop.
      mach.AXIS_HALT[0] = 0;
      if (m.Max_Axis > 1) mach.AXIS_HALT[1] = 0;
      float load = startSize + p.BACKUP_DISTANCE[i];
      // On a one-head machine the bar must also reach past the photo eye, so the distance from eye
      // to saw is added.
      if (!dual) load += p.EYE_TO_SAW[i];
      Load_Machine(st, load, qint16(h));
      // The head now rests at STEP_CHECK_LOAD until the operator has loaded the bar and pressed ON
      // LINE, because an off-line head is not served.
      if (dual) Head_Off_Line(st, h);
      step = STEP_CHECK_LOAD;
      const QString preload = QStringLiteral("preload%1.scr").arg(h);
      if (Script_Present(st, preload)) READ_SCRIPT(st, preload, qint16(h));
      return true;
    }
    case STEP_CHECK_LOAD:
      if (mach.AXIS_HALT[i] != 0) Head_Off_Line(st, h);
      if (dual) {
        // Read again here because the line above may just have taken the head off line; the step
        // then stays as it is.
        if (st.run.RAIL_ONLINE[i] == -1) {
          VErify_Position(st, qint16(h));
          step = STEP_WAIT_LOAD;
        }
      } else {
        step = STEP_WAIT_LOAD;
      }
      Show_Position_Box(st, h, Head_Position(st, h));
      return true;

    case STEP_WAIT_LOAD: {
      if (!dual) {
        man.StatusBar1 = QStringLiteral("LOAD MACHINE AND PRESS CONTINUE BUTTON!");
        if (m.Mfg_Number == Build::Site10 && containsText(p.CUR_PART_NAME[0], "7")) {
          v.pivot = p.PIVOT_OFFSET;
          READ_SCRIPT(st, QStringLiteral("PIVOT_ON.scr"), 0);
        } else {
          READ_SCRIPT(st, QStringLiteral("PIVOT_off.scr"), 0);
          v.pivot = 0;
        }
        READ_SCRIPT(st, QStringLiteral("CONTINUE.SCR"), qint16(h));
        // A stop during the wait leaves the step unchanged, so the bar is neither measured nor
        // moved.
        if (mach.AXIS_HALT[i] != 0) return true;
        if (m.Mfg_Number == Build::Site10) {
          man.StatusBar1 = QStringLiteral("Measuring Part Length...");
          READ_SCRIPT(st, QStringLiteral("VRO_FIND_EYE.SCR"), qint16(h));
          const float distance = Encoder_Distance(st, h);
          // The stop's travel from its nearest position, brought from the eye to the saw. With
          // MINDIM 10, a distance of 130 and 20 from eye to saw, the bar measures 120.
          v.measured = p.MINDIM[i] + distance - p.EYE_TO_SAW[i];
          Write_Motion_Log(st, QStringLiteral("FIND_EYE -") + SingleText(distance) + kComma +
                                   SingleText(p.EYE_TO_SAW[i]) + kComma + SingleText(p.MINDIM[i]) +
                                   kComma + SingleText(p.MAT_SAW_KERF[i]) + '-' +
                                   SingleText(v.measured));
          if (v.measured < piece) {
            // The box holds millimetres on a metric station; the message names inches.
            const QString required = p.METRIC != 0 ? SingleText(piece) : box.Pos;
            MsgBox(st.dialogs(),
                   QStringLiteral("Not Enough Material.\r\n") + required + " inches required.",
                   msgbox::OkOnly, QStringLiteral("Short Material"));
            // Back to loading: a bar shorter than one piece is refused before anything is trimmed.
            step = STEP_LOAD;
            return true;
          }
          box.txtSTATUS = QStringLiteral("Measured Length = ") + SingleText(v.measured);
        }
      }
      // Where the stop stands for the trim cut. Unmeasured, a start size of 240 with trim 1 and no
      // pivot offset gives 239.25. Measured, 120 with trim 1 and kerf 0.2 gives 119 - 0.2 - 0.15 =
      // 118.65.
      if (v.measured == 0)
        target = startSize - 0.75f * p.MAT_TRIM[i] + v.pivot;
      else
        target = std::abs(v.measured - p.MAT_TRIM[i] + v.pivot) - p.MAT_SAW_KERF[i] -
                 0.75f * p.MAT_SAW_KERF[i];
      Head_Message(st, h,
                   QStringLiteral(" Moving to ") + Format(target, QStringLiteral("##.00#")) +
                       QStringLiteral(" in. -- FOR TRIM"));
      mach.motion.VERIFY_MOVE_FLAG = (m.DUAL == 0 && m.Pusher != 0) ? -1 : 0;
      const QString load = QStringLiteral("load%1.scr").arg(h);
      if (Script_Present(st, load)) READ_SCRIPT(st, load, qint16(h));
      // A two-head machine already moves here and repeats the move with the flag at -1 in
      // STEP_TRIM_POSITION; a one-head machine makes its only trim move there.
      if (m.DUAL == 1) {
        Write_Motion_Log(st, QStringLiteral("LOAD - AXIS %1- ").arg(h) + SingleText(target) +
                                 QStringLiteral("- Kerf ") + SingleText(p.MAT_SAW_KERF[i]));
        READ_SCRIPT(st, moveScript(h), qint16(h));
      }
      step = STEP_TRIM_POSITION;
      // Marks the next piece as the first from this bar, for the adjustment in STEP_CUT_POSITION.
      man.First_Cut[i] = true;
      return true;
    }
    case STEP_TRIM_POSITION:
      mach.motion.VERIFY_MOVE_FLAG = -1;
      Write_Motion_Log(st, QStringLiteral("LOAD - AXIS %1- ").arg(h) + SingleText(target) +
                               QStringLiteral("- Kerf ") + SingleText(p.MAT_SAW_KERF[i]));
      READ_SCRIPT(st, moveScript(h), qint16(h));
      step = STEP_TRIM_CUT;
      Show_Position_Box(st, h, Head_Position(st, h));
      return true;

    case STEP_TRIM_CUT:
      // With both heads on line the stroke waits until the other head is at a cut of its own or is
      // loading, since the stroke moves both heads on. A head still drilling holds this one back.
      if (bothOnLine && otherStep != STEP_CUT && otherStep != STEP_TRIM_CUT &&
          otherStep != STEP_LOAD)
        return true;
      // Without the automatic saw the operator makes the cut, and CONTINUE reports it done.
      if (semi) {
        if (m.DUAL == 1)
          box.txtSTATUS = QStringLiteral("Position = ") + Format(target, QStringLiteral("##.###")) +
                          QStringLiteral("Cut Part. -- Press CONTINUE");
        else
          man.StatusBar1 = QStringLiteral("Cut Part. -- Press CONTINUE");
        READ_SCRIPT(st, QStringLiteral("Continue.scr"), qint16(h));
      } else {
        if (m.Mfg_Number != Build::Site10 && !demo) {
          // A stop nearer than the least cut length is moved away before the stroke; the other
          // head is looked at as well, if the machine has a second axis.
          if (Encoder_Distance(st, h) < p.MIN_CUT_LENGTH[i]) clearingMove(h, false, 2);
          if (m.Max_Axis >= 2 && Encoder_Distance(st, o) < p.MIN_CUT_LENGTH[oi])
            clearingMove(o, false, 2);
        }
        if (m.DUAL == 1)
          box.txtSTATUS = QStringLiteral("Position = ") + Format(target, QStringLiteral("##.###")) +
                          QStringLiteral(" - Cutting Part.");
        else
          man.StatusBar1 = QStringLiteral("Cutting Part.");
        Write_Motion_Log(st, QStringLiteral("------TRIM CUT ----- P1=") + SingleText(target) +
                                 QStringLiteral("  P2=") + SingleText(mach.AXIS_TARGET[oi]));
        // With NO_SAW.txt present only the stroke is left out: the step still moves on as after a
        // cut.
        if (!st.files.exists(QStringLiteral("NO_SAW.txt"))) {
          if (pivotSaw(st, h))
            READ_SCRIPT(st, QStringLiteral("Pivot_saw.scr"), qint16(h));
          else if (st.files.exists(QStringLiteral("CUEPLAN/trim.scr")))
            READ_SCRIPT(st, QStringLiteral("TRIM.scr"), 0);
          else
            READ_SCRIPT(st, QStringLiteral("saw.scr"), qint16(h));
        }
      }
      step = STEP_NEXT_PART;
      return afterStroke(h);

    // Decides what the piece needs before its cut: fabrication from the remarks, holes from the
    // drill pattern, or nothing. Cut_End keeps the stop position of the last cut, from which holes
    // and the next cut are measured.
    case STEP_NEXT_PART: {
      if (m.Mfg_Number == Build::Site10 && m.Machine_TYPE == 3) {
        v.pivot = containsText(p.CUR_PART_NAME[i], "*") ? p.PIVOT_OFFSET : 0;
        QString remarks = p.MAT_REMARKS[i];
        if (remarks.size() > 2) Run_Fabrication(st, remarks, SingleText(piece), v.pivot);
        man.StatusBar1 = QStringLiteral("Fabricating Part.");
        man.Cut_End[i] = target;
        step = STEP_CUT_POSITION;
        return true;
      }
      if (Box_Integer(box.txtFabNo) == 0) {
        step = STEP_CUT_POSITION;
        man.Cut_End[i] = target;
        return true;
      }
      const QString& drill = man.Drill_String[i];
      // Only on entering the pattern: target is overwritten by each hole position, and a later
      // hole would otherwise be measured from the one before it.
      if (v.holeIndex[i] == 0) man.Cut_End[i] = target;
      // ON LINE builds this string: the hole count, then a fraction and an offset for each hole.
      // In "2,0.25,1,0.75,1," hole 2 has fields 4 and 5, so 0.75 and 1.
      v.holeCount[i] = Box_Integer(EXTRACT(drill, 1, kComma));
      if (v.holeCount[i] == 0) {
        step = STEP_CUT_POSITION;
        return true;
      }
      if (v.holeCount[i] > 1) ++v.holeIndex[i];
      const int k = qMax(1, v.holeIndex[i]);
      const double fraction = Val(EXTRACT(drill, 2 * k, kComma));
      const double offset = Val(EXTRACT(drill, 2 * k + 1, kComma));
      // With Cut_End 100, a piece of 40, fraction 0.25, offset 1 and least cut length 5, the stop
      // goes to 100 - 10 + 1 + 5 = 96.
      target = float(man.Cut_End[i] - piece * fraction + offset + p.MIN_CUT_LENGTH[i]);
      box.txtSTATUS = QStringLiteral(" Moving to ") + Format(target, QStringLiteral("##.00#")) +
                      QStringLiteral(" in. -- FOR DRILL");
      // A hole beyond the rail's end drops the rest of the pattern too. The target need not be put
      // back, as STEP_CUT_POSITION works from Cut_End.
      if (target > p.MAXDIM[i]) {
        v.holeIndex[i] = 0;
        step = STEP_CUT_POSITION;
        return true;
      }
      mach.motion.VERIFY_MOVE_FLAG = 0;
      READ_SCRIPT(st, moveScript(h), qint16(h));
      // The stop has moved away from the bar's end, so the operator must push the bar up to it.
      if (target > man.Cut_End[i]) MsgBox(st.dialogs(), QStringLiteral("MOVE PART AGAINST STOP"));
      step = STEP_DRILL_POSITION;
      return true;
    }
    // Repeats the move to the same target with the flag at -1 before the drill runs.
    case STEP_DRILL_POSITION:
      mach.motion.VERIFY_MOVE_FLAG = -1;
      READ_SCRIPT(st, moveScript(h), qint16(h));
      step = STEP_DRILL;
      Show_Position_Box(st, h, Encoder_Distance(st, h));
      return true;

    case STEP_DRILL: {
      // The other head may be about to reach its own drill step, so this one waits for a common
      // stroke. If the other has no hole, it goes to STEP_CUT_POSITION and the wait ends.
      if (st.run.RAIL_ONLINE[oi] == -1 &&
          (otherStep == STEP_NEXT_PART || otherStep == STEP_DRILL_POSITION))
        return true;
      // Moves a head on after its hole. With two holes, index 1 leads back to STEP_NEXT_PART for
      // the second; index 2 equals the count, so the index is cleared and the cut follows. A
      // single hole has index 0 and goes straight to the cut.
      const auto holeDone = [&](int head) {
        const size_t hi = size_t(head);
        if (v.holeIndex[hi] == v.holeCount[hi] || v.holeIndex[hi] == 0) {
          v.holeIndex[hi] = 0;
          st.run.RAIL_STEP[hi] = STEP_CUT_POSITION;
        } else {
          st.run.RAIL_STEP[hi] = STEP_NEXT_PART;
        }
      };
      // One script serves both heads, so both steps are moved on here; otherwise the other head
      // would drill its hole again.
      if (otherStep == STEP_DRILL) {
        READ_SCRIPT(st, QStringLiteral("DRILLTWO.scr"), 0);
        holeDone(h);
        holeDone(o);
        return true;
      }
      if (h == 1)
        READ_SCRIPT(st, QStringLiteral("drill1.scr"), 1);
      else if (m.Mfg_Number == Build::Site20)
        READ_SCRIPT(st,
                    Box_Integer(box.txtFabNo) < 10 ? QStringLiteral("drill0A.scr")
                                                   : QStringLiteral("drill0B.scr"),
                    0);
      else
        READ_SCRIPT(st, QStringLiteral("drill0.scr"), 0);
      target = man.Cut_End[i];
      holeDone(h);
      return true;
    }
    case STEP_CUT_POSITION: {
      mach.AXIS_HALT[i] = 0;
      // The stop moves in by one piece, the material offset and the kerf: from 100, with a piece
      // of 40, offset 0 and kerf 0.2, to 59.8.
      target = man.Cut_End[i] - piece - p.MAT_OFFSET[i] - p.MAT_SAW_KERF[i];
      Write_Motion_Log(st, QStringLiteral("Move to SAW Position -") + SingleText(target) +
                               QStringLiteral("AXIS -%1 - Kerf ").arg(h) +
                               SingleText(p.MAT_SAW_KERF[i]));
      // The bar is used up: from 30 the same piece would give -10.2. The start size goes back to
      // the full stock size, in the display unit, because STEP_LOAD reads it from the box.
      if (target <= 0) {
        box.Text2 = Format(p.MAT_STOCK_SIZE[i] * unit, QStringLiteral("###.00#"));
        Head_Message(st, h, QStringLiteral(" RELOAD Stock "));
        const QString unload = QStringLiteral("unload%1.scr").arg(h);
        if (Script_Present(st, unload)) READ_SCRIPT(st, unload, qint16(h));
        step = STEP_LOAD;
        return true;
      }
      Head_Message(st, h,
                   QStringLiteral(" Moving to ") + Format(target, QStringLiteral("##.00#")) +
                       QStringLiteral(" in.  FOR CUT"));
      mach.motion.VERIFY_MOVE_FLAG = m.Pusher != 0 ? -1 : 0;
      // The first line of the file is taken off in inches, for the first piece of a bar only: 0.1
      // turns 59.8 into 59.7.
      if (man.First_Cut[i]) {
        QFile adjust(st.files.path(QStringLiteral("MAN_First_Cut_Adjust.txt")));
        if (st.files.exists(QStringLiteral("MAN_First_Cut_Adjust.txt")) &&
            adjust.open(QIODevice::ReadOnly))
          target -= float(Val(QString::fromLatin1(adjust.readLine())));
        man.First_Cut[i] = false;
      }
      READ_SCRIPT(st, moveScript(h), qint16(h));
      // Only a two-head machine goes through STEP_IN_POSITION, where the heads wait for each
      // other.
      step = m.DUAL == 0 ? STEP_CUT : STEP_IN_POSITION;
      return true;
    }
    case STEP_IN_POSITION:
      // The position is verified once the other head is off line or has itself arrived at this
      // step or a cut.
      if (!(st.run.RAIL_ONLINE[oi] == -1 && otherStep != STEP_IN_POSITION &&
            otherStep != STEP_CUT && otherStep != STEP_TRIM_CUT)) {
        VErify_Position(st, qint16(h));
        step = STEP_CUT;
      }
      Show_Position_Box(st, h, Head_Position(st, h));
      return true;

    case STEP_CUT: {
      mach.AXIS_HALT[i] = 0;
      // The same wait as at the trim cut, so that one stroke can serve both heads.
      if (bothOnLine && otherStep != STEP_CUT && otherStep != STEP_TRIM_CUT &&
          otherStep != STEP_LOAD)
        return true;
      if (semi) {
        if (m.DUAL == 1)
          box.txtSTATUS = QStringLiteral("Position = ") + Format(target, QStringLiteral("##.###")) +
                          QStringLiteral("  Cut Part -- Press Continue ");
        else
          man.StatusBar1 = QStringLiteral("Cut Part. -- Press CONTINUE");
        READ_SCRIPT(st, QStringLiteral("Continue.scr"), qint16(h));
      } else {
        if (!demo && (m.Mfg_Number != Build::Site10 || m.Machine_TYPE != 0)) {
          if (Head_Position(st, h) < p.MIN_CUT_LENGTH[i]) clearingMove(h, true, 0.02);
          if (m.Max_Axis >= 2 && Encoder_Distance(st, o) < p.MIN_CUT_LENGTH[oi])
            clearingMove(o, true, 0.2);
        }
        if (st.files.exists(QStringLiteral("testing.txt"))) Delay(st.clock(), 5);
        if (m.DUAL == 1)
          box.txtSTATUS = QStringLiteral("Position = ") + Format(target, QStringLiteral("##.###")) +
                          QStringLiteral("  Cutting Part.");
        else
          man.StatusBar1 = QStringLiteral("Cutting Part.");
        if (!st.files.exists(QStringLiteral("NO_SAW.txt")))
          READ_SCRIPT(st,
                      pivotSaw(st, h) ? QStringLiteral("Pivot_saw.scr") : QStringLiteral("saw.scr"),
                      qint16(h));
        if (m.Mfg_Number != Build::Site10 && !demo) {
          for (int c : {h, o}) {
            if (c == o && m.Max_Axis < 2) break;
            ManualHead& cb = man.head[size_t(c)];
            // This text is the mark clearingMove leaves on a head it moved out, so the two
            // literals must stay the same.
            if (cb.txtSTATUS != QLatin1String("CLEARING MACHINE")) continue;
            cb.txtSTATUS = QStringLiteral("Load New Stock");
            const qint16 wasOnLine = st.run.RAIL_ONLINE[size_t(c)];
            // The head is on line just for the load; its former state comes back afterwards, so a
            // head that was off line stays off.
            st.run.RAIL_ONLINE[size_t(c)] = -1;
            Load_Machine(st, p.MAT_STOCK_SIZE[size_t(c)] + p.MAT_SAW_KERF[size_t(c)], qint16(c));
            Delay(st.clock(), 0.2);
            st.run.RAIL_ONLINE[size_t(c)] = wasOnLine;
            // With the count at 1, the next piece counted on this head ends its run.
            cb.Text7 = QStringLiteral("1");
            man.RESTART_RUN = -1;
          }
        }
      }
      countPiece(h);
      step = STEP_NEXT_PART;
      man.First_Cut[i] = false;
      return afterStroke(h);
    }
    default:
      return true;
  }
}

// Books one finished piece: the stop position becomes the stock left, and the count goes down. A
// count of 3 becomes 2; at 1 the head goes off line and the box keeps its 1, so it never shows 0
// after a run.
void ManualEngine::countPiece(int h) {
  ManualHead& box = st_.manual.head[size_t(h)];
  // The stock left, in the display unit.
  box.Text2 = Format(st_.machine.AXIS_TARGET[size_t(h)] * st_.shell.params.unitFactor(),
                     QStringLiteral("###.00#"));
  const qint16 count = Box_Integer(box.Text7);
  if (count == 1) {
    Head_Off_Line(st_, h);
    box.txtSTATUS = QStringLiteral("RUN Complete");
  } else {
    box.Text7 = QString::number(count - 1);
  }
}

// Brings the other head into line after a stroke, which is taken to have gone through both rails.
// A head that is loading is left alone and the tick goes on. Otherwise a piece waiting at STEP_CUT
// is counted, the head goes to STEP_NEXT_PART and false ends the tick, so the same cut is not made
// twice.
bool ManualEngine::afterStroke(int h) {
  const int o = Other_Head(h);
  qint16& otherStep = st_.run.RAIL_STEP[size_t(o)];
  if (otherStep == STEP_LOAD || otherStep == STEP_CHECK_LOAD) return true;
  if (otherStep == STEP_CUT) countPiece(o);
  otherStep = STEP_NEXT_PART;
  return false;
}

// Moves the stop of head c away from the saw and asks for a restart. The caller's pause follows
// the move, and the head is on line only meanwhile.
void ManualEngine::clearingMove(int c, bool atCut, double pause) {
  Station& st = st_;
  const Parameters& p = st.shell.params;
  const size_t ci = size_t(c);
  ManualHead& box = st.manual.head[ci];
  box.txtSTATUS = QStringLiteral("CLEARING MACHINE");
  const qint16 wasOnLine = st.run.RAIL_ONLINE[ci];
  st.run.RAIL_ONLINE[ci] = -1;
  READ_SCRIPT(st, QStringLiteral("EXIT_CLAMP.SCR"), 0);
  // At a cut the stop goes just clear: least length 5 and kerf 0.2 give 15.2. At a trim it goes
  // out to a full bar: stock 240 gives 240.2.
  const float target = atCut ? p.MIN_CUT_LENGTH[ci] + 10 + p.MAT_SAW_KERF[ci]
                             : p.MAT_STOCK_SIZE[ci] + p.MAT_SAW_KERF[ci];
  Load_Machine(st, target, qint16(c));
  Delay(st.clock(), pause);
  st.run.RAIL_ONLINE[ci] = wasOnLine;
  // The run of this head is to end with the next piece counted; a trim cut counts no piece of its
  // own, so there the count is kept.
  if (atCut) box.Text7 = QStringLiteral("1");
  st.manual.RESTART_RUN = -1;
}
