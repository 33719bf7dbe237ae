// The steps between a squared stock (or a cut piece) and the next cut: the piece step with its
// tag and drill planning, the drilling steps, the move to the cut position and its check.
#include <cmath>

#include "machine/isa_board.h"
#include "machine/moves.h"
#include "records/label_customer.h"
#include "records/label_print.h"
#include "records/tags.h"
#include "run/drill_table.h"
#include "run/rail_coordination.h"
#include "run/run_engine.h"
#include "run/run_steps.h"
#include "run/step_tools.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/logs.h"
#include "services/text.h"

using namespace steps;

namespace {

const QString kComma = QStringLiteral(",");

// The fabrication code of a remark: its text before the first "^". On a pusher machine with
// fabrication 5 a remark without a code takes the material's remark as its number.
QString pieceCode(Station& st, int rail, const QString& remark) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  QString text = remark + '^';
  const QString material = st.shell.params.MAT_REMARKS[size_t(rail)].trimmed();
  if (!text.startsWith(QStringLiteral("FAB")) && m.Fabricate == 5 && m.Pusher != 0 &&
      Val(material) != 0)
    text = QStringLiteral("FAB-") + material + '^';
  return EXTRACT(text, 1, QStringLiteral("^"));
}

QString currentRemark(const RailWork& w) {
  return w.lst_REMARKS.items.value(w.LST_OPT.index);
}
QString nextRemark(const RailWork& w) {
  return w.lst_REMARKS.items.value(w.LST_OPT.index + 1);
}

// Field n of a drill string as a number.
float drillField(const QString& drill, int n) {
  return float(Val(EXTRACT(drill, n, kComma)));
}

// The next piece's drill string; a code that is no fabrication code has no holes.
QString nextPieceDrill(Station& st, int rail) {
  QString code = pieceCode(st, rail, nextRemark(work(st, rail)));
  if (!code.startsWith(QStringLiteral("FAB"))) code = QStringLiteral("0");
  return Get_DRILL_Info(st, code, rail);
}

// The look-ahead of the piece step: whether the next piece's first hole lies so close to its
// leading end that it must be drilled before the current cut.
void lookAhead(RunTick& tick, int rail) {
  Station& st = tick.st;
  RailWork& w = work(st, rail);
  qint16& code = tick.v.DRILL_CODE[size_t(rail)];
  if (code >= 1) return;
  tick.trace(QStringLiteral("ED"));
  code = 0;
  if (lastPiece(w)) return;
  QString next = EXTRACT(nextRemark(w) + '^', 1, QStringLiteral("^"));
  if (next.size() < 5) next += QStringLiteral("0,0,0,0");
  if (Val(next.mid(4)) == 0) return;
  const QString drill = nextPieceDrill(st, rail);
  if (drillField(drill, 1) == 0) return;
  const float L = nextPieceLength(st, rail);
  const float f = drillField(drill, 2), o = drillField(drill, 3);
  if (w.EARLY_DRILL_PLANNED == 0 && st.shell.params.MIN_CUT_LENGTH[size_t(rail)] > L * f - o) {
    code = 1;
    w.EARLY_DRILL_PLANNED = 1;
  }
}

void toCutPosition(Station& st, int rail) {
  st.run.RAIL_STEP[size_t(rail)] = STEP_CUT_POSITION;
}

// The drill script of a rail drilling alone.
QString drillScript(Station& st, int rail) {
  if (rail == 0 && st.shell.machineRecord.Mfg_Number == Build::Site20)
    return Val(st.shell.params.MAT_REMARKS[0]) < 10 ? QStringLiteral("drill0A.scr")
                                                    : QStringLiteral("drill0B.scr");
  return railScript(QStringLiteral("drill"), rail);
}

// The current piece's holes are drilled: the next piece's first hole when the look-ahead asked
// for it early, else the cut.
void piecesHolesDone(RunTick& tick, int rail) {
  Station& st = tick.st;
  tick.v.HOLE_INDEX[size_t(rail)] = 0;
  if (tick.v.DRILL_CODE[size_t(rail)] == 1)
    st.run.RAIL_STEP[size_t(rail)] = STEP_EARLY_DRILL;
  else
    toCutPosition(st, rail);
}

// After a hole: the next hole of the piece (STEP_NEXT_PART plans it), or the piece's holes are
// done. Each hole is drilled once: a first hole drilled early is passed over at STEP_NEXT_PART,
// so the count goes on from the hole just drilled.
void holeCounterRule(RunTick& tick, int rail) {
  const qint16 hole = tick.v.HOLE_INDEX[size_t(rail)];
  if (tick.v.HOLE_COUNT[size_t(rail)] == hole || hole == 0)
    piecesHolesDone(tick, rail);
  else
    tick.st.run.RAIL_STEP[size_t(rail)] = STEP_NEXT_PART;
}

// A hole drilled during loading is done: the load goes on.
bool loadDrillingDone(RunTick& tick, int rail) {
  qint16& code = tick.v.DRILL_CODE[size_t(rail)];
  if (code != 4 && code != 5) return false;
  code = code == 4 ? 41 : 51;
  tick.st.run.RAIL_STEP[size_t(rail)] = STEP_WAIT_LOAD;
  return true;
}

// Drills with the move of the rail to the target, unverified; the rail then verifies it.
bool moveToHole(RunTick& tick, int rail, const QString& status) {
  Station& st = tick.st;
  work(st, rail).txtSTATUS = status;
  if (!moveRail(tick, rail, false)) return false;
  st.run.RAIL_STEP[size_t(rail)] = STEP_DRILL_POSITION;
  return true;
}

QString inches(float target) {
  return Format(target, QStringLiteral("##.00#")) + QStringLiteral(" in.");
}

}  // namespace

bool Print_Piece_Tag(RunTick& tick, int rail) {
  Station& st = tick.st;
  tick.onFailure(OnFailure::EndTick);
  if (!LabelsOn(st) || tick.v.HOLE_INDEX[size_t(rail)] != 0 ||
      st.files.exists(QStringLiteral("No_Part_Tag.txt")))
    return true;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const RailWork& w = work(st, rail);
  qint16& group = st.optimizer.GROUP[size_t(rail)];
  if (group < 1) group = 1;
  if (m.Mfg_Number == Build::Site2) group = 1;
  const QString part = st.shell.params.CUR_PART_NAME[size_t(rail)];
  const QString quantity = w.lst_Qty.selected();
  const QString record = PieceLabelFields{part,
                                          QString::number(Val(quantity) * group),
                                          w.lst_REMARKS.selected(),
                                          w.lst_ORDER.selected(),
                                          w.lst_Tag_ID.selected(),
                                          w.LST_OPT.selected(),
                                          w.lst_FINISH.selected()}
                             .record();
  const QString printed = w.pieceTagKey(part);
  if (w.tagAwaitingCut == printed) return true;
  const QString port = rail == 0 ? QStringLiteral("LPT1") : QStringLiteral("LPT2");
  const qint16 qty = qint16(Val(quantity));
  switch (m.Mfg_Number) {
    case Build::Site4:
      if (w.lst_REMARKS.selected().contains('*') || Val(st.shell.params.MERGE_MACHINE_NO) == 8 ||
          st.files.exists(QStringLiteral("ALL_TAGS.txt")))
        Print_Corvin(st, w.lst_ORDER.selected(), w.lst_Tag_ID.selected(), w.lst_REMARKS.selected(),
                     w.LST_OPT.selected());
      break;
    case Build::Site10:
      PrintDNLLabel(st, record, port);
      break;
    case Build::Site2:
      PrintKXLabel(st, record, port);
      break;
    default:
      PrintZebraTag(st, part, w.lst_ORDER.selected(), w.LST_OPT.selected(), w.lst_Tag_ID.selected(),
                    w.lst_REMARKS.selected(), w.lst_FINISH.selected(), w.Text9.text(), qty,
                    m.Mfg_Number == Build::Site12 ? 0 : qint16(rail));
  }
  if (tick.ended()) return false;
  work(st, rail).tagAwaitingCut = printed;
  return true;
}

bool Plan_Drilling_During_Load(RunTick& tick, int rail) {
  Station& st = tick.st;
  RailWork& w = work(st, rail);
  const Parameters& p = st.shell.params;
  const size_t r = size_t(rail);
  qint16& code = tick.v.DRILL_CODE[r];
  if (code == 41 || code == 51) return false;

  // A hole of the current piece near its leading end is drilled before the trim.
  const QString current = pieceCode(st, rail, currentRemark(w));
  if (Val(EXTRACT(current + '-', 2, QStringLiteral("-"))) == 0) {
    code = 0;
    return false;
  }
  if (!current.startsWith(QStringLiteral("FAB"))) code = 0;
  w.DRILL_INFO = Get_DRILL_Info(st, current, rail);
  float count = drillField(w.DRILL_INFO, 1), f = drillField(w.DRILL_INFO, 2),
        o = drillField(w.DRILL_INFO, 3);
  if (count == 0) code = 0;
  float& target = st.machine.AXIS_TARGET[r];
  if (!(f == 0 && o == 0) && count != 0) {
    if (!(pieceLength(st, rail) * f + o < p.MIN_CUT_LENGTH[r])) {
      code = 0;
      return false;
    }
    code = 4;
    if (target > p.MAXDIM[r]) return false;
    w.EARLY_DRILL_PLANNED = 1;
    moveToHole(tick, rail, QStringLiteral(" EARLY DRILL -- ") + inches(target));
    return true;
  }

  // A hole of the next piece near its leading end.
  if (code == 51) return false;
  const QString next = pieceCode(st, rail, nextRemark(w));
  if (!next.startsWith(QStringLiteral("FAB"))) return false;
  w.DRILL_INFO = Get_DRILL_Info(st, next, rail);
  count = drillField(w.DRILL_INFO, 1);
  f = drillField(w.DRILL_INFO, 2);
  o = drillField(w.DRILL_INFO, 3);
  if ((f == 0 && o == 0) || count == 0) return false;
  if (!(nextPieceLength(st, rail) * f + o < p.MIN_CUT_LENGTH[r])) {
    code = 0;
    return false;
  }
  code = 5;
  const float hole =
      startInches(st, rail) - p.MAT_TRIM[r] - pieceLength(st, rail) * f + o + p.MIN_CUT_LENGTH[r];
  if (hole > p.MAXDIM[r]) return false;
  target = hole;
  moveToHole(tick, rail, QStringLiteral("NEXT EARLY DRILL -- ") + inches(hole));
  return true;
}

void Step_Next_Part(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  const Parameters& p = st.shell.params;
  const size_t r = size_t(rail);
  tick.trace(QString::number(STEP_NEXT_PART));

  if (st.files.exists(QStringLiteral("SEMI.txt")) && st.shell.machineRecord.AUTOMATIC != 0) {
    w.txtSTATUS = QStringLiteral("PRESS CONTINUE -- SEMI MODE");
    if (!runScript(tick, QStringLiteral("CONTINUE.SCR"), rail, rail)) return;
  }
  if (!st.files.exists(QStringLiteral("TAG_AT_SAW.txt")) && !Print_Piece_Tag(tick, rail)) return;

  w.DRILL_INFO = Get_DRILL_Info(st, pieceCode(st, rail, currentRemark(w)), rail);
  qint16& holeCount = tick.v.HOLE_COUNT[r];
  qint16& hole = tick.v.HOLE_INDEX[r];
  qint16& code = tick.v.DRILL_CODE[r];
  holeCount = qint16(drillField(w.DRILL_INFO, 1));
  tick.v.HOLE_FRACTION[r] = drillField(w.DRILL_INFO, 2);
  tick.v.HOLE_OFFSET[r] = drillField(w.DRILL_INFO, 3);
  float& target = st.machine.AXIS_TARGET[r];
  const bool noCode = EXTRACT(currentRemark(w) + '^', 1, QStringLiteral("^")).isEmpty();
  // A piece's drilling starts: an early hole planned before it was its own, passed over below
  // as it lies beyond the saw, and the look-ahead may plan the first hole of the piece after it.
  if (hole == 0) w.EARLY_DRILL_PLANNED = 0;

  // Each hole of the piece in turn: one that lies beyond the saw is passed over. The next
  // piece's first hole, when the look-ahead wants it early, follows the piece's own holes, so
  // that they are drilled before the cut takes the piece away.
  const auto holesDone = [&] {
    target = w.LAST_CUT_POS;
    piecesHolesDone(tick, rail);
  };
  for (;;) {
    lookAhead(tick, rail);
    if (noCode && code == 0) {
      w.LAST_CUT_POS = target;
      return toCutPosition(st, rail);
    }
    if (hole == 0) w.LAST_CUT_POS = target;
    if (holeCount == 0) return holesDone();
    hole = holeCount > 1 ? qint16(hole + 1) : qint16(0);
    // Past the last hole of the drill string the piece's drilling ends.
    if (hole > holeCount) return holesDone();
    const int k = hole <= 1 ? 1 : hole;
    float& f = tick.v.HOLE_FRACTION[r];
    float& o = tick.v.HOLE_OFFSET[r];
    f = drillField(w.DRILL_INFO, 2 * k);
    o = drillField(w.DRILL_INFO, 2 * k + 1);
    if (f == 0 && o == 0) return holesDone();
    const float kerf = p.MAT_SAW_KERF[r];
    target = w.LAST_CUT_POS + kerf - pieceLength(st, rail) * f + o + p.MIN_CUT_LENGTH[r];
    if (target > w.LAST_CUT_POS + kerf) {
      if (holeCount != 1) continue;
      if (code == 1) return holesDone();
      target = w.LAST_CUT_POS;
      code = EARLYDrillCheck(st, rail) ? -1 : 0;
      run.RAIL_STEP[r] = code == 0 ? STEP_CUT_POSITION : STEP_EARLY_DRILL;
      return;
    }
    moveToHole(tick, rail, QStringLiteral(" Drilling at  ") + inches(target));
    return;
  }
}

void Step_Early_Drill(RunTick& tick, int rail) {
  Station& st = tick.st;
  RailWork& w = work(st, rail);
  const size_t r = size_t(rail);
  tick.trace(QString::number(STEP_EARLY_DRILL));
  w.DRILL_INFO = Get_DRILL_Info(st, pieceCode(st, rail, nextRemark(w)), rail);
  const float f = drillField(w.DRILL_INFO, 2), o = drillField(w.DRILL_INFO, 3);
  tick.v.HOLE_FRACTION[r] = f;
  tick.v.HOLE_OFFSET[r] = o;
  float& target = st.machine.AXIS_TARGET[r];
  target = w.LAST_CUT_POS - pieceLength(st, rail) - nextPieceLength(st, rail) * f + o +
           st.shell.params.MIN_CUT_LENGTH[r];
  w.txtSTATUS = QStringLiteral(" Early Drill -- ") + inches(target);
  if (!moveRail(tick, rail, false)) return;
  tick.v.DRILL_CODE[r] = 2;
  st.run.RAIL_STEP[r] = STEP_DRILL_POSITION;
  tick.v.HOLE_INDEX[r] = 0;
}

void Step_Drill_Position(RunTick& tick, int rail) {
  Station& st = tick.st;
  tick.trace(QString::number(STEP_DRILL_POSITION));
  if (!moveRail(tick, rail, true)) return;
  st.run.RAIL_STEP[size_t(rail)] = STEP_DRILL;
  showPosition(st, rail, false);
}

void Step_Drill(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  if (!Drill_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_DRILL));
  const int o = other(rail);
  const auto code = [&](int k) -> qint16& { return tick.v.DRILL_CODE[size_t(k)]; };

  if (st.shell.machineRecord.DUAL != 0 && run.RAIL_STEP[size_t(o)] == STEP_DRILL && onLine(st, o)) {
    // One stroke of the drill serves both rails. A rail drilling while it loads (its own
    // piece's hole or the next one's) goes back to its load as when it drills alone.
    if (!runScript(tick, QStringLiteral("DRILLTWO.scr"), 0, rail)) return;
    for (int k : {rail, o})
      if (code(k) == 4 || code(k) == 5) {
        code(k) = code(k) == 4 ? 41 : 51;
        run.RAIL_STEP[size_t(k)] = STEP_WAIT_LOAD;
      }
    // The stroke drilled the hole of a rail still at this step too: it goes on to its cut or
    // its next hole now, or it would drill the same hole again alone on the next pass.
    for (int k : {rail, o})
      if (code(k) == 2 && run.RAIL_STEP[size_t(k)] == STEP_DRILL) {
        code(k) = 0;
        toCutPosition(st, k);
      }
    for (int k : {rail, o})
      if (run.RAIL_STEP[size_t(k)] == STEP_DRILL) holeCounterRule(tick, k);
    return;
  }

  if (!runScript(tick, drillScript(st, rail), rail, rail)) return;
  st.machine.AXIS_TARGET[size_t(rail)] = work(st, rail).LAST_CUT_POS;
  switch (code(rail)) {
    case 2:
      code(rail) = 0;
      return toCutPosition(st, rail);
    case 4:
    case 5:
      loadDrillingDone(tick, rail);
      return;
    default:
      holeCounterRule(tick, rail);
  }
}

void Step_Cut_Position(RunTick& tick, int rail) {
  Station& st = tick.st;
  RunState& run = st.run;
  RailWork& w = work(st, rail);
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const size_t r = size_t(rail);
  if (!Cut_Position_May_Go(st, rail)) return;
  tick.trace(QString::number(STEP_CUT_POSITION));
  st.machine.AXIS_HALT[r] = 0;
  float& target = st.machine.AXIS_TARGET[r];
  const float length = pieceLength(st, rail);
  target = w.LAST_CUT_POS - length - p.MAT_OFFSET[r];
  Write_Motion_Log(st, QStringLiteral("P4 - Axis") + QString::number(rail) +
                           QStringLiteral(" POSITION = ") + SingleText(w.LAST_CUT_POS) +
                           QStringLiteral(" - ") + SingleText(length) + QStringLiteral(" - ") +
                           SingleText(p.MAT_OFFSET[r]) + QStringLiteral(" = ") +
                           SingleText(target));
  if (st.shell.DEMO != 0) {
    run.RAIL_STEP[r] = STEP_IN_POSITION;
    return;
  }
  if (std::abs(target) <= p.MINDIM[r]) {
    // The stock is used up: unload, and the operator reloads.
    Write_Motion_Log(st, QStringLiteral("P=4 STOP, Position=") + SingleText(target) +
                             QStringLiteral(" - Mindim=") + SingleText(p.MINDIM[r]));
    w.txtLastPos = SingleText(startInches(st, rail) + p.BACKUP_DISTANCE[r] + p.MAT_SAW_KERF[r]);
    const QString unload = railScript(QStringLiteral("unload"), rail);
    if (scriptExists(st, unload)) READ_SCRIPT(st, unload, qint16(rail));
    if (tick.halted(rail)) return;
    if (m.DUAL != 0 || m.Mfg_Number == Build::Site25)
      w.txtSTATUS = QStringLiteral(" RELOAD STOCK ");
    else
      run.StatusBar = QStringLiteral(" Not Enough material - RELOAD STOCK ");
    run.RAIL_STEP[r] = STEP_LOAD;
    return;
  }
  if (!w.txtSTATUS.contains(QStringLiteral("DROP")) &&
      !w.txtSTATUS.contains(QStringLiteral("LOAD")))
    w.txtSTATUS = QStringLiteral(" Moving to ") + inches(target);
  if (!Clear_Of_Drilling_Rail(st, rail)) return;
  st.machine.motion.VERIFY_MOVE_FLAG = m.Pusher != 0 && m.DUAL != 1 ? -1 : 0;
  READ_SCRIPT(st, railScript(QStringLiteral("move"), rail), qint16(rail));
  Write_Motion_Log(st, QStringLiteral("P=4 MOVE0 Complete  ") + SingleText(target));
  if (tick.halted(rail)) return;
  showPosition(st, rail, true);
  Delay(st.clock(), 0.01);
  run.RAIL_STEP[r] = STEP_IN_POSITION;
}

void Step_In_Position(RunTick& tick, int rail) {
  Station& st = tick.st;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  if (In_Position_May_Go(st, rail)) {
    tick.trace(QString::number(STEP_IN_POSITION));
    if (m.Pusher == 0 && m.Max_Axis != 1 && m.Mfg_Number != Build::Site10)
      VErify_Position(st, qint16(rail));
    st.run.RAIL_STEP[size_t(rail)] = STEP_CUT;
  }
  showPosition(st, rail, false);
}
