#include "run/fab_sequence_run.h"

#include <algorithm>
#include <cmath>

#include "machine/isa_board.h"
#include "machine/moves.h"
#include "optimizer/drop_racks.h"
#include "optimizer/plan_tables.h"
#include "records/counters.h"
#include "records/label_customer.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "records/tags.h"
#include "run/cut_booking.h"
#include "run/fab_sequence_plan.h"
#include "run/pattern_cursor.h"
#include "run/pattern_display.h"
#include "run/photo_eye_calibration.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/step_tools.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

// Both runs work rail 0 (axis 0) alone.
namespace {

RailWork& work(Station& st) {
  return st.run.rail[0];
}

// The stop flag as the tests after a script or a move and those of the load see it: in
// demonstration mode it counts as clear.
bool halted(Station& st) {
  return st.shell.DEMO == 0 && st.machine.AXIS_HALT[0] != 0;
}

// The test before a move, an operation or a saw stroke: the stop flag or the rail's button.
bool stoppedByOperator(Station& st) {
  return st.machine.AXIS_HALT[0] == 1 || st.run.RAIL_ONLINE[0] == 0;
}

void clearStopFlags(Station& st) {
  st.machine.AXIS_HALT[0] = 0;
  if (st.shell.machineRecord.Max_Axis > 1) st.machine.AXIS_HALT[1] = 0;
}

// Runs a rail script when the CUEPLAN folder or the program folder holds it.
void runIfPresent(Station& st, const QString& name) {
  if (Find_Script(st, name)) READ_SCRIPT(st, name, 0);
}

// Runs a rail script when the program folder holds it.
void runIfInProgramFolder(Station& st, const QString& name) {
  if (st.files.exists(name)) READ_SCRIPT(st, name, 0);
}

// The current pattern's stock length, written into an empty new-size box as the run's own.
float currentStock(Station& st) {
  const float stock = steps::startSize(st, 0);
  if (Val(work(st).txtNewSize) == 0) {
    st.run.SIZE_FROM_RUN = -1;
    Set_txtNewSize(st, 0, SingleText(stock));
  }
  return stock;
}

bool lastPiece(Station& st) {
  const RailList& pieces = work(st).LST_OPT;
  return pieces.index + 1 >= pieces.count();
}

// The rail is put on line for a clearing move and given back its earlier state afterwards.
struct OnLineForMove {
  explicit OnLineForMove(Station& st) : st(st), was(st.run.RAIL_ONLINE[0]) {
    st.run.RAIL_ONLINE[0] = -1;
  }
  ~OnLineForMove() { st.run.RAIL_ONLINE[0] = was; }
  Station& st;
  qint16 was;
};

// This run calibrates rail 1's photo eye, and only on a station that has one.
Calibration calibrateEye(Station& st, float measured) {
  if (!st.files.exists(QStringLiteral("PHOTO_EYE.txt"))) return Calibration::NotAsked;
  return Photo_Eye_Calibration(st, 0, measured);
}

// The motion-log line of a measured stock.
void logMeasurement(Station& st, float measured, bool photoEye) {
  const Parameters& p = st.shell.params;
  Write_Motion_Log(st, QStringLiteral("ML") + SingleText(measured) + QStringLiteral("enc/step") +
                           SingleText(steps::travel(st, 0)) + ',' + SingleText(p.EYE_TO_SAW[0]) +
                           ',' + SingleText(p.MINDIM[0]) + ',' + SingleText(p.MAT_SAW_KERF[0]) +
                           ',' + (photoEye ? QStringLiteral("Z") : QStringLiteral("0")));
}

// A plan cut to its end loads no stock, nor does a pattern that could not be read: true, with
// the operator told which.
bool nothingToLoad(Station& st) {
  RailWork& w = work(st);
  if (w.planDone)
    w.txtSTATUS = QStringLiteral("LIST COMPLETE");
  else if (w.unreadablePattern())
    st.run.StatusBar = QStringLiteral("PATTERN STOPPED.");
  else
    return false;
  return true;
}

// A stock too short for the current piece: the operator is told how much is needed, in
// inches as the stock was measured.
bool shortStock(Station& st, float measured) {
  const Parameters& p = st.shell.params;
  const float required = steps::pieceLength(st, 0) + p.MINDIM[0] + p.MAT_TRIM[0];
  if (measured >= required) return false;
  MsgBox(st.dialogs(),
         QStringLiteral("Not Enough Material.\r\n") + SingleText(required) +
             QStringLiteral(" inches required."),
         msgbox::OkOnly, QStringLiteral("Short Material"));
  return true;
}

// The production record of the stock being started.
void recordStock(Station& st) {
  const Parameters& p = st.shell.params;
  if (p.ENABLE_REPORTING == 0) return;
  const RailWork& w = work(st);
  steps::Record_Stock(
      st, 0,
      w.lstStartSize.index >= 0 ? float(Val(w.lstStartSize.selected())) : p.MAT_STOCK_SIZE[0]);
}

// The runs' tag test, as the automatic run's: any value but 0 is on (the switch holds -1 as
// loaded at start, 1 once the options screen has been closed with labels on).
bool labelsOn(Station& st) {
  return st.shell.params.PRINT_LABELS != 0;
}

void zebraTag(Station& st) {
  const RailWork& w = work(st);
  PrintZebraTag(st, st.shell.params.CUR_PART_NAME[0], w.lst_ORDER.selected(), w.LST_OPT.selected(),
                w.lst_Tag_ID.selected(), w.lst_REMARKS.selected(), w.lst_FINISH.selected(), w.Text9,
                qint16(Val(w.lst_Qty.selected())), 0);
}

// The tag of the current piece, while labels are on. A piece whose tag came out before its
// cut and that a stop left uncut gets no second one when the next stock comes back to it: the
// first waits in the tray, and one more would put every later tag one piece off.
void tagPiece(Station& st) {
  if (!labelsOn(st) || st.files.exists(QStringLiteral("No_Part_Tag.txt"))) return;
  qint16& group = st.optimizer.GROUP[0];
  if (group < 1) group = 1;
  RailWork& w = work(st);
  const QString printed = w.pieceTagKey(st.shell.params.CUR_PART_NAME[0]);
  if (w.tagAwaitingCut == printed) return;
  zebraTag(st);
  w.tagAwaitingCut = printed;
}

// The two-saw run's label of the current piece, in the layout of the site's build.
void labelPiece(Station& st) {
  if (!labelsOn(st)) return;
  const qint16 build = st.shell.machineRecord.Mfg_Number;
  qint16& group = st.optimizer.GROUP[0];
  if (group < 1 || build == Build::Site2) group = 1;
  const RailWork& w = work(st);
  const Parameters& p = st.shell.params;
  const QString port = QStringLiteral("LPT1");
  const QString record =
      PieceLabelFields{p.CUR_PART_NAME[0],       QString::number(Val(w.lst_Qty.selected()) * group),
                       w.lst_REMARKS.selected(), w.lst_ORDER.selected(),
                       w.lst_Tag_ID.selected(),  w.LST_OPT.selected(),
                       w.lst_FINISH.selected()}
          .record();
  switch (build) {
    case Build::Site4:
      if (w.lst_REMARKS.selected().contains('*') || Val(p.MERGE_MACHINE_NO) == 8 ||
          st.files.exists(QStringLiteral("ALL_TAGS.txt")))
        Print_Corvin(st, w.lst_ORDER.selected(), w.lst_Tag_ID.selected(), w.lst_REMARKS.selected(),
                     w.LST_OPT.selected());
      return;
    case Build::Site10:
      return PrintDNLLabel(st, record, port);
    case Build::Site12:
      return zebraTag(st);
    default:
      return PrintKXLabel(st, record, port);
  }
}

// Books the cut that freed the current piece: the cut list, the cut and piece counters and
// the piece's record. A failed record never holds the machine.
void bookPiece(Station& st) {
  // The list row, the record and the counters of one cut commit together.
  Book_Cut(st, Piece_Booking(st, 0));
  work(st).tagAwaitingCut.clear();  // its tag has gone with it
}

// The run's own press of next piece: it neither stops the saw nor the rail.
void nextPiece(Station& st) {
  st.run.RUN_ADVANCING = -1;
  SSCommand6_Click(st, 0);
  st.run.RUN_ADVANCING = 0;
  st.machine.AXIS_HALT[0] = 0;
}

// A yield fraction as the yield box shows it; a divisor that is not positive gives "0.0%".
QString yieldText(double used, double stock) {
  if (!(stock > 0)) return QStringLiteral("0.0%");
  return Format(used / stock, QStringLiteral("00.0%"));
}

// The yield of a stock whose drop was filed; "0.0%" without a stock to divide by.
QString storedDropYield(Station& st) {
  const QString yield = steps::filedDropYield(st, 0);
  return yield.isEmpty() ? QStringLiteral("0.0%") : yield;
}

// Books the stock's last piece together with the stock's counters (stock lengths, patterns and
// the mean yield at the yield shown), after its yield is shown: the cut and the stock it ends
// commit as one.
void bookLastPiece(Station& st, CutBooking cut) {
  const QString shown = work(st).txtYIELD;
  cut.patternEnd = true;
  cut.yieldFraction = float(Val(shown.left(shown.size() - 1)) / 100);
  Book_Cut(st, cut);
  work(st).tagAwaitingCut.clear();
}

// After the last pattern: the machine is emptied and the rail's plan ends.
void endOfPlan(Station& st, bool wasteMessage) {
  RunState& run = st.run;
  RailWork& w = work(st);
  run.RAIL_ONLINE[0] = 0;
  w.txtSTATUS = QStringLiteral("EMPTY MACHINE --PATTERN Complete");
  run.StatusBar = QStringLiteral("PATTERN Complete -- EMPTY MACHINE ");
  runIfInProgramFolder(st, QStringLiteral("unload0.scr"));
  Load_Machine(st, st.machine.AXIS_TARGET[0] + st.shell.params.BACKUP_DISTANCE[0], 0);
  steps::offLine(st, 0);
  if (wasteMessage && st.files.exists(QStringLiteral("Waste_Msg.txt"))) {
    QString message = QStringLiteral("CHECK WASTE BIN!");
    VROMSG(st, message, wincolor::Red);
  }
  GET_NEXT_PART_TO_CUT(st, 0);
}

// Why an operation list cannot be worked; empty when it can: the load, the trim cut, and a
// last entry that is a saw cut after it. Anything else would leave the run without the cut
// that ends the stock. The trim cut is the first saw cut; holes that the drill reaches before
// it (near the first piece's leading end) come ahead of it, but none behind the load. Every
// fabrication operation needs its script, every position the move script, every cut the saw
// stroke script (unless NO_SAW.txt) and, on a pusher in SEMI mode, the CONTINUE script that
// holds it for the operator: without them the run would go on and book its pieces with their
// holes never drilled, drilled wherever the stop stood, never cut, or cut unasked (in
// demonstration mode no script runs). `failure` is what the plan said when it failed.
QString unworkable(Station& st, const std::optional<QList<FabOperation>>& operations,
                   const QString& failure, bool noSaw) {
  if (!failure.isEmpty()) return failure;
  const auto isSaw = [](const FabOperation& entry) {
    return entry.operation == QStringLiteral("SAW");
  };
  if (!operations || operations->isEmpty() ||
      operations->first().operation != QStringLiteral("LOAD") ||
      std::none_of(operations->begin() + 1, operations->end(), isSaw))
    return QStringLiteral("no plan for the stock");
  if (std::count_if(operations->begin() + 1, operations->end(), isSaw) < 2)
    return QStringLiteral("no piece left to cut");
  // The stop pushes the stock from where it was loaded: it cannot bring it back behind that.
  const float load = operations->first().position;
  if (std::any_of(operations->begin() + 1, operations->end(),
                  [load](const FabOperation& entry) { return entry.position > load; }))
    return QStringLiteral("an operation lies behind the load position");
  if (!isSaw(operations->last())) return QStringLiteral("an operation lies past the last cut");
  if (st.shell.DEMO != 0) return {};
  QStringList scripts{QStringLiteral("move0.scr")};
  if (!noSaw) scripts << QStringLiteral("saw.scr");
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  if (rec.Pusher != 0 && rec.AUTOMATIC == 0) scripts << steps::Continue_Script(st);
  for (const FabOperation& entry : *operations)
    if (entry.operation != QStringLiteral("LOAD") && !isSaw(entry))
      scripts << entry.operation + QStringLiteral(".scr");
  if (const auto missing = First_Missing_Script(st, scripts))
    return QStringLiteral("no script ") + *missing;
  return {};
}

}  // namespace

void NZT_PROCESS_ENGINE_OPT(Station& st) {
  RunState& run = st.run;
  RailWork& w = work(st);
  MachineState& m = st.machine;
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const bool demo = st.shell.DEMO != 0;
  const bool noSaw = st.files.exists(QStringLiteral("NO_SAW.txt"));
  struct LeaveOffLine {
    Station& st;
    ~LeaveOffLine() { steps::offLine(st, 0); }
  } leaveOffLine{st};

  if (m.AXIS_HALT[0] != 0) {
    if (!demo) {
      run.StatusBar = QStringLiteral("PATTERN STOPPED.");
      run.RAIL_STEP[0] = STEP_LOAD;
    }
    run.tmrProcessEngineOPT = false;
    run.OStatus = true;
    return;
  }
  if (nothingToLoad(st)) {
    run.tmrProcessEngineOPT = false;
    run.OStatus = true;
    return;
  }
  run.OStatus = false;
  w.sscmdDriveReady = QStringLiteral("ON LINE");

  // Load and measure. The plan's and the typed lengths are in the display unit; the stock is
  // loaded, measured and cut in inches.
  const float stock = currentStock(st);
  float loadLength = p.MAT_STOCK_SIZE[0];
  if (stock != 0) {
    const double typed = Val(w.txtNewSize);
    if (typed >= 10) loadLength = steps::machineLength(st, typed);
  }
  w.txtLastPos = SingleText(loadLength);
  Load_Machine(st, loadLength + p.BACKUP_DISTANCE[0], 0);
  runIfPresent(st, QStringLiteral("preload0.scr"));
  if (halted(st)) return STOP_ENGINE(st);

  auto patternStopped = [&] {
    if (!halted(st)) return false;
    run.StatusBar = QStringLiteral("PATTERN STOPPED.");
    return true;
  };
  if (patternStopped()) return;
  run.StatusBar = QStringLiteral("LOAD MACHINE WITH ") + SingleText(stock) +
                  QStringLiteral(" in PART AND PRESS CONTINUE BUTTON!");
  m.CURRENT_AXIS = 0;
  AXIS_OFF(st);
  READ_SCRIPT(st, QStringLiteral("CONTINUE.SCR"), 0);
  if (halted(st)) return STOP_ENGINE(st);
  // Once per stick: a stock stopped after its load is loaded again by the next START.
  steps::Take_Stock_From_Rack(st, 0);

  if (patternStopped()) return;
  run.StatusBar = QStringLiteral("Measuring Part Length....");
  const bool photoEye = st.files.exists(QStringLiteral("PHOTO_EYE.txt")) && !demo;
  float measured = steps::machineLength(st, stock);
  if (photoEye) {
    READ_SCRIPT(st, QStringLiteral("VRO_FIND_EYE.SCR"), 0);
    measured = steps::travel(st, 0) - p.EYE_TO_SAW[0] + p.MINDIM[0];
  }
  logMeasurement(st, measured, photoEye);
  if (halted(st)) return STOP_ENGINE(st);

  QString planFailure;
  const QString operationList = CALCULATE_NZT_RUN(st, measured, 0, &planFailure);
  if (calibrateEye(st, measured) != Calibration::NotAsked) {
    m.AXIS_HALT[0] = 1;
    return;
  }
  const std::optional<QList<FabOperation>> operations = Fab_Operations(operationList);
  if (const QString why = unworkable(st, operations, planFailure, noSaw); !why.isEmpty()) {
    Log_Fault(st, QStringLiteral("NZT_PROCESS_ENGINE_OPT: no workable operation list for the "
                                 "stock (\"") +
                      operationList + QStringLiteral("\", ") + why +
                      QStringLiteral("); run stopped"));
    STOP_ENGINE(st);
    // The stock is loaded and START would only fail again: the operator is told why.
    MsgBox(st.dialogs(), QStringLiteral("FABRICATION SEQUENCE FAILED -- ") + why,
           msgbox::OkOnly | msgbox::Exclamation);
    return;
  }

  const QString lengthText =
      QStringLiteral("Part Length....") + Format(measured, QStringLiteral("###.00"));
  run.StatusBar = lengthText;
  w.txtSTATUS = lengthText;
  Log_Measured_Length(st, 0, measured);
  if (shortStock(st, measured)) {
    m.AXIS_HALT[0] = 1;
    return;
  }
  recordStock(st);
  if (halted(st)) return STOP_ENGINE(st);

  // The operation list is planned from the piece the cursor stands on, and each saw cut books
  // the cursor's piece. The piece buttons move the cursor without stopping a fabrication line,
  // so a piece step under the running stock ends it as a stop does: nothing more is cut or
  // booked for it (the cut would be booked as another piece), and the next START plans the
  // stock from the piece the operator chose.
  int plannedPiece = w.LST_OPT.index;
  const auto pieceStepped = [&] { return w.LST_OPT.index != plannedPiece; };

  // The operation loop: entry 0 is the load, entry 1 the trim cut.
  bool trimmed = false;
  tagPiece(st);
  for (qsizetype k = 1; k < operations->size();) {
    const FabOperation& entry = (*operations)[k];
    float& target = m.AXIS_TARGET[0];
    target = entry.position;
    if (stoppedByOperator(st)) return;
    if (pieceStepped()) return STOP_ENGINE(st);
    if (std::abs(target) <= p.MINDIM[0]) {
      Write_Motion_Log(st, QStringLiteral("P=4 STOP, Position=") + SingleText(target) +
                               QStringLiteral(" - Mindim=") + SingleText(p.MINDIM[0]));
      MsgBox(st.dialogs(), QStringLiteral("Position Error"));
      m.AXIS_HALT[0] = 1;
      return;
    }
    w.txtSTATUS = QStringLiteral(" Moving to ") + Format(target, QStringLiteral("##.00#")) +
                  QStringLiteral(" in.");
    m.motion.VERIFY_MOVE_FLAG = -1;
    READ_SCRIPT(st, QStringLiteral("move0.scr"), 0);
    Write_Motion_Log(st, QStringLiteral("P=4 MOVE0 Complete"));
    if (halted(st)) return STOP_ENGINE(st);
    m.AXIS_HALT[0] = 0;

    if (entry.operation != QStringLiteral("SAW")) {
      if (stoppedByOperator(st)) return;
      if (pieceStepped()) return STOP_ENGINE(st);
      READ_SCRIPT(st, entry.operation + QStringLiteral(".scr"), 0);
      Write_Motion_Log(st, QStringLiteral("P=4 MOVE0 Complete"));
      ++k;
      continue;
    }

    // The cut.
    if (rec.Pusher != 0 && rec.AUTOMATIC == 0) {
      const QString script = steps::Continue_Script(st);
      w.txtSTATUS = QStringLiteral("Cut Part. -- Press CONTINUE!");
      run.StatusBar = script == QStringLiteral("SAW_Continue.scr")
                          ? QStringLiteral("Cut Part!! ")
                          : QStringLiteral("Cut Part. -- Press CONTINUE!");
      READ_SCRIPT(st, script, 0);
    }
    const float position = Rail_Position(st, 0);
    if (!demo && position < p.MIN_CUT_LENGTH[0]) {
      clearStopFlags(st);
      w.txtSTATUS = QStringLiteral("CLEARING VRO MACHINE  ");
      OnLineForMove onLine(st);
      READ_SCRIPT(st, QStringLiteral("EXIT_CLAMP.SCR"), 0);
      Load_Machine(st, p.MIN_CUT_LENGTH[0] + p.BACKUP_DISTANCE[0], 0);
      VErify_Position(st, 0);
      // A STOP during the move out took the rail off line; the halts are cleared again for
      // the last piece's back-off, and the stop must not go with them.
      if (run.RAIL_ONLINE[0] == 0) return;
    }
    if (lastPiece(st)) {
      if (steps::lastPattern(work(st))) {
        clearStopFlags(st);
        if (std::abs(position) < p.MIN_CUT_LENGTH[0]) {
          w.txtSTATUS = QStringLiteral("CLEARING MACHINE -3");
          Write_Motion_Log(st, QStringLiteral("Clear 3"));
          OnLineForMove onLine(st);
          Load_Machine(st, p.MIN_CUT_LENGTH[0] + p.BACKUP_DISTANCE[0] + 5, 0);
          Delay(st.clock(), 0.01);
        }
      }
      w.txtSTATUS = QStringLiteral(" ");
    }
    run.StatusBar = QStringLiteral("POSITION = ") + Format(target, QStringLiteral("###.###")) +
                    QStringLiteral("  Cutting Part!!");
    w.Text8_BackColor = wincolor::Green;
    if (!noSaw) {
      if (stoppedByOperator(st)) return;
      if (pieceStepped()) return STOP_ENGINE(st);
      Write_Motion_Log(st, QStringLiteral("CUT START"));
      READ_SCRIPT(st, QStringLiteral("saw.scr"), 0);
      if (halted(st)) return STOP_ENGINE(st);
    }
    if (pieceStepped()) return STOP_ENGINE(st);
    run.StatusBar.clear();
    w.txtSTATUS.clear();
    ++k;
    if (!trimmed) {
      trimmed = true;  // the trim cut squares the stock and frees nothing
      continue;
    }
    if (k >= operations->size()) break;  // the stock's last piece is booked with the stock
    bookPiece(st);
    nextPiece(st);
    plannedPiece = w.LST_OPT.index;
    tagPiece(st);
  }

  // End of the stock: the drop is filed with the pattern's quantity, which the filing turns
  // into strokes of the stock multiple itself. The last piece's record keeps the yield from
  // before the filing.
  const CutBooking lastCut = Piece_Booking(st, 0);
  {
    Hold_Drop_Notice hold(st);
    run.DROP_STORED = Store_DROP(st, w.txtDROP, w.lst_Qty.first(), p.CUR_PART_NAME[0],
                                 w.lst_FINISH.first(), 0, 0);
    w.stockTaken.clear();  // the stick is cut: the pattern's next stick is another one
    if (run.DROP_STORED != 0) {
      w.txtYIELD = storedDropYield(st);
    } else {
      const double trimmedStock = steps::startSize(st, 0) - steps::displayLength(st, p.MAT_TRIM[0]);
      const double waste = Val(w.txtDROP) + steps::displayLength(st, (w.LST_OPT.count() + 1) *
                                                                         double(p.MAT_SAW_KERF[0]));
      w.txtYIELD = yieldText(trimmedStock - waste, trimmedStock);
    }
    bookLastPiece(st, lastCut);
  }
  nextPiece(st);

  if (!steps::lastPattern(work(st))) {
    runIfInProgramFolder(st, QStringLiteral("unload0.scr"));
    SSCommand1_Click(st, 0);
    m.AXIS_HALT[0] = 0;
    if (rec.DUAL == 0 && rec.AUTOMATIC != 0) {
      run.RAIL_ONLINE[0] = 0;
      sscmdDriveReady_Click(st, 0);
    }
    return;
  }
  endOfPlan(st, true);
}

namespace {

// What the two-saw line adds to its load positions and its saw-A cuts and takes off its
// saw-B cuts: a station setting, 0 where none is set.
float Load_Offset(Station& st) {
  return float(st.settings.value(QStringLiteral("run/load_offset"), 0).toDouble());
}

// The saws of the two-saw run and which of them cuts next.
struct TwoSaws {
  Station& st;
  bool nextIsB = false;

  // The saw stroke: the clamps first when the stock reaches past the photo eye.
  void stroke() {
    if (steps::travel(st, 0) > st.shell.params.EYE_TO_SAW[0])
      READ_SCRIPT(st, QStringLiteral("CLAMPS.scr"), 0);
    READ_SCRIPT(st, nextIsB ? QStringLiteral("SawB.scr") : QStringLiteral("SawA.scr"), 0);
    nextIsB = !nextIsB;
  }
};

}  // namespace

void ProcessEngineOPT_DualSAW(Station& st) {
  RunState& run = st.run;
  RailWork& w = work(st);
  MachineState& m = st.machine;
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const bool demo = st.shell.DEMO != 0;
  const bool noSaw = st.files.exists(QStringLiteral("NO_SAW.txt"));
  const float loadOffset = Load_Offset(st);
  TwoSaws saws{st};
  if (nothingToLoad(st)) return steps::offLine(st, 0);

  w.sscmdDriveReady_BackColor = wincolor::Green;
  m.AXIS_HALT[0] = 0;
  run.RAIL_ONLINE[0] = -1;
  // Every end but a rail still moving at the load leaves the stop flag clear and the button
  // red.
  bool railMoving = false;
  struct AtEnd {
    Station& st;
    const bool& railMoving;
    ~AtEnd() {
      if (railMoving) return;
      st.machine.AXIS_HALT[0] = 0;
      work(st).sscmdDriveReady_BackColor = wincolor::Red;
    }
  } atEnd{st, railMoving};

  const int lastPatternNumber = int(Val(w.Text12));
  for (int pattern = steps::patternNumber(st, 0); pattern <= lastPatternNumber;) {
    w.txtMDR = run.RAIL_ONLINE[0] == -1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    w.txtDEBUG = Format(m.AXIS_TARGET[0], QStringLiteral("###.0##")) + '-' +
                 QString::number(run.RAIL_STEP[0]);
    if (m.AXIS_HALT[0] != 0) steps::offLine(st, 0);

    // Load. The plan's lengths are in the display unit; the stock is loaded and cut in inches.
    const float stock = currentStock(st);
    const float stockInches = steps::machineLength(st, stock);
    auto loadPosition = [&](float length) {
      return length + p.BACKUP_DISTANCE[0] + p.MAT_SAW_KERF[0] + loadOffset;
    };
    float load = loadPosition(stockInches);
    if (rec.Mfg_Number == Build::Site10 && (rec.Machine_TYPE < 2 || rec.Machine_TYPE == 4))
      load += p.EYE_TO_SAW[0];
    w.txtLastPos = SingleText(load);
    run.StatusBar =
        QStringLiteral("LOAD MACHINE --> ") + w.txtNewSize.text() + QStringLiteral(" in.");
    const qint32 first = Read_ENCODER(st, 0).value_or(0);
    Delay(st.clock(), 0.05);
    if (Read_ENCODER(st, 0).value_or(0) != first) {
      railMoving = true;
      return;
    }
    clearStopFlags(st);
    Load_Machine(st, load, 0);
    runIfPresent(st, QStringLiteral("preload0.scr"));
    steps::Take_Stock_From_Rack(st, 0);
    if (m.AXIS_HALT[0] != 0) return steps::offLine(st, 0);
    w.sscmdDriveReady = QStringLiteral("ON LINE");
    w.Text8 = Format(Rail_Position(st, 0), QStringLiteral("###.00#"));
    w.Text8_BackColor = wincolor::Green;

    // The measured drop belongs to this pattern's stock alone.
    float measuredDrop = 0;
    const float measured = stockInches;
    if (!demo) {
      run.StatusBar = QStringLiteral("LOAD MACHINE WITH ") + SingleText(stock) +
                      QStringLiteral(" in PART AND PRESS CONTINUE BUTTON!");
      AXIS_OFF(st);
      READ_SCRIPT(st, QStringLiteral("CONTINUE.SCR"), 0);
      if (m.AXIS_HALT[0] != 0) {
        run.StatusBar = QStringLiteral("PATTERN STOPPED.");
        return;
      }
      run.StatusBar = QStringLiteral("Measuring Part Length....");
      logMeasurement(st, measured, false);
      const Calibration calibration = calibrateEye(st, measured);
      if (calibration == Calibration::Done) continue;  // the same pattern once more
      if (calibration == Calibration::Cancelled) return steps::offLine(st, 0);
      const QString lengthText =
          QStringLiteral("Part Length....") + Format(measured, QStringLiteral("###.00"));
      run.StatusBar = lengthText;
      w.txtSTATUS = lengthText;
      Delay(st.clock(), 0.01);
      if (shortStock(st, measured)) {
        run.RAIL_STEP[0] = STEP_LOAD;
        return;
      }
    }
    recordStock(st);

    // Saw A makes the pattern's last cut: the trim is B's when the pieces are odd.
    const int pieces = w.LST_OPT.count() - qMax(0, w.LST_OPT.index);
    saws.nextIsB = pieces % 2 == 1;
    if (m.AXIS_HALT[0] == 1) {
      run.RAIL_ONLINE[0] = 0;
      run.RAIL_STEP[0] = STEP_LOAD;
    }
    w.sscmdDriveReady = QStringLiteral("ON LINE");

    // Trim.
    float& target = m.AXIS_TARGET[0];
    target = measured - p.MAT_TRIM[0] - p.MAT_SAW_KERF[0] + (saws.nextIsB ? loadOffset : 0);
    Write_Motion_Log(st, QStringLiteral("OPT TRIM ") + SingleText(target));
    runIfPresent(st, QStringLiteral("load0.scr"));
    m.motion.VERIFY_MOVE_FLAG = -1;
    READ_SCRIPT(st, QStringLiteral("move0.scr"), 0);
    Write_Motion_Log(st, QStringLiteral("TRIM MOVE0"));
    w.Text8 = Format(Rail_Position(st, 0), QStringLiteral("###.00#"));
    if (st.files.exists(QStringLiteral("SEMI.txt")) || rec.AUTOMATIC == 0) {
      w.txtSTATUS = QStringLiteral("PRESS CONTINUE -- SEMI MODE");
      READ_SCRIPT(st, QStringLiteral("CONTINUE.SCR"), 0);
    }
    if (m.AXIS_HALT[0] != 0) return;
    if (!noSaw && !demo) {
      Write_Motion_Log(st, QStringLiteral("CUT START"));
      saws.stroke();
    }

    // The pieces.
    for (;;) {
      labelPiece(st);
      const float length = steps::pieceLength(st, 0);
      target = target - length - p.MAT_OFFSET[0] +
               (saws.nextIsB ? -loadOffset - p.MAT_SAW_KERF[0] : loadOffset);
      Write_Motion_Log(st, QStringLiteral("P4 POSITION =") + SingleText(w.LAST_CUT_POS) + '-' +
                               SingleText(length) + '-' + SingleText(p.MAT_OFFSET[0]) + '=' +
                               SingleText(target));
      if (!demo && std::abs(target) <= p.MINDIM[0]) {
        Write_Motion_Log(st, QStringLiteral("P=4 STOP, Position=") + SingleText(target) +
                                 QStringLiteral(" - Mindim=") + SingleText(p.MINDIM[0]));
        w.txtLastPos = SingleText(stockInches + p.BACKUP_DISTANCE[0] + p.MAT_SAW_KERF[0]);
        runIfPresent(st, QStringLiteral("unload0.scr"));
        if (rec.DUAL != 0 || rec.Mfg_Number == Build::Site25)
          w.txtSTATUS = QStringLiteral(" RELOAD STOCK ");
        else
          run.StatusBar = QStringLiteral(" Not Enough material - RELOAD STOCK ");
        return;
      }
      if (!w.txtSTATUS.contains(QStringLiteral("LOAD")) &&
          !w.txtSTATUS.contains(QStringLiteral("DROP")))
        w.txtSTATUS = QStringLiteral(" Moving to ") + Format(target, QStringLiteral("##.00#")) +
                      QStringLiteral(" in.");
      m.motion.VERIFY_MOVE_FLAG = -1;
      READ_SCRIPT(st, QStringLiteral("move0.scr"), 0);
      Write_Motion_Log(st, QStringLiteral("P=4 MOVE0 Complete"));
      // A stop pressed during the move ends the run here: the stock stands short of the cut,
      // and the saw must not cut it there.
      if (halted(st)) return;
      m.AXIS_HALT[0] = 0;
      run.StatusBar.clear();

      // A stock too short to be held is cleared out of the saw; what is left is the drop. The
      // drop is a travel measured in inches, filed and shown in the plan's unit.
      auto clearBoth = [&] { m.AXIS_HALT[0] = m.AXIS_HALT[1] = 0; };
      bool cleared = false;
      if (!demo && steps::travel(st, 0) - loadOffset < p.MIN_CUT_LENGTH[0]) {
        measuredDrop = steps::displayLength(st, p.MINDIM[0] + steps::travel(st, 0) - loadOffset);
        cleared = true;
        clearBoth();
        w.txtSTATUS = QStringLiteral("CLEARING VRO MACHINE  ");
        OnLineForMove onLine(st);
        Load_Machine(st, p.MIN_CUT_LENGTH[0] + loadOffset + p.BACKUP_DISTANCE[0], 0);
        VErify_Position(st, 0);
      }
      const bool last = lastPiece(st);
      if (last) {
        const float distance = steps::travel(st, 0) - loadOffset;
        clearBoth();
        if (steps::lastPattern(work(st))) {
          // Once cleared, the stop stands back from the stock: the drop was measured at the cut.
          if (!cleared) measuredDrop = steps::displayLength(st, p.MINDIM[0] + distance);
          if (distance < p.MIN_CUT_LENGTH[0]) {
            w.txtSTATUS = QStringLiteral("CLEARING MACHINE -3");
            Write_Motion_Log(st, QStringLiteral("Clear 3"));
            OnLineForMove onLine(st);
            Load_Machine(st, p.MIN_CUT_LENGTH[0] + loadOffset + p.BACKUP_DISTANCE[0] + 5, 0);
            Delay(st.clock(), 0.01);
          }
        } else if (distance < p.MIN_CUT_LENGTH[0]) {
          w.txtSTATUS = QStringLiteral("FULL RELOAD");
          Write_Motion_Log(st, QStringLiteral("Full Reload"));
          Load_Machine(
              st, loadPosition(steps::patternStockInches(st, 0, steps::patternNumber(st, 0) + 1)),
              0);
          Delay(st.clock(), 0.01);
        }
        w.txtSTATUS = QStringLiteral(" ");
      }
      run.StatusBar = QStringLiteral("POSITION = ") + Format(target, QStringLiteral("###.###")) +
                      QStringLiteral("  Cutting Part!!");
      w.Text8_BackColor = wincolor::Green;
      if (rec.Max_Axis > 1) st.run.rail[1].Text8_BackColor = wincolor::Green;
      if (!noSaw && !demo) {
        Write_Motion_Log(st, QStringLiteral("CUT START"));
        saws.stroke();
        // A stroke stopped part way freed no piece: nothing is booked for it.
        if (halted(st)) return;
      }
      run.StatusBar.clear();
      w.txtSTATUS.clear();
      Write_Motion_Log(st, QStringLiteral("CUT COMPLETE"));
      if (last) break;
      bookPiece(st);
      nextPiece(st);
    }

    // End of the pattern: its drop is filed, then its last piece is booked.
    const bool finalPattern = steps::lastPattern(work(st));
    if (rec.Mfg_Number == Build::Site10) {
      if (measuredDrop == 0)
        measuredDrop =
            demo ? float(Val(w.txtDROP))
                 : float(Val(Format(steps::displayLength(st, p.MINDIM[0] + steps::travel(st, 0)),
                                    QStringLiteral("###.#"))));
      w.Text8 = Format(measuredDrop, QStringLiteral("###.0##"));
      run.StatusBar = QStringLiteral("Measured Drop Size = ") + SingleText(measuredDrop);
      if (finalPattern) {
        Delay(st.clock(), 0.01);
        if (steps::travel(st, 0) - loadOffset < p.MIN_CUT_LENGTH[0]) {
          w.txtSTATUS = QStringLiteral("CLEARING MACHINE -5");
          OnLineForMove onLine(st);
          Load_Machine(st, p.MIN_CUT_LENGTH[0] + p.BACKUP_DISTANCE[0] + 10, 0);
          Delay(st.clock(), 0.01);
        }
      } else {
        run.StatusBar = QStringLiteral("LOAD MACHINE SET TO ") +
                        SingleText(loadPosition(
                            steps::patternStockInches(st, 0, steps::patternNumber(st, 0) + 1)));
      }
    } else if (measuredDrop == 0 && !demo) {
      measuredDrop = float(Val(w.txtDROP));
    }
    {
      Hold_Drop_Notice hold(st);
      run.DROP_STORED = Store_DROP(st, SingleText(measuredDrop), w.lst_Qty.first(),
                                   p.CUR_PART_NAME[0], w.lst_FINISH.first(), 0, 0);
      w.stockTaken.clear();
      const double trimmedStock = stock - steps::displayLength(st, p.MAT_TRIM[0]);
      w.txtYIELD = run.DROP_STORED != 0 ? storedDropYield(st)
                                        : yieldText(trimmedStock - measuredDrop, trimmedStock);
      bookLastPiece(st, Piece_Booking(st, 0));
    }
    // After the booking: an error picture of the script waits for the operator.
    READ_SCRIPT(st, QStringLiteral("SAW_OFF.SCR"), 0);
    if (finalPattern) return endOfPlan(st, false);
    runIfInProgramFolder(st, QStringLiteral("unload0.scr"));
    SSCommand1_Click(st, 0);
    m.AXIS_HALT[0] = 0;
    ++pattern;
  }
}
