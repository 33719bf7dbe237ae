#include "run/pattern_cursor.h"

#include <array>
#include <optional>

#include "cutlists/cutlist_store.h"
#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/plan_tables.h"
#include "run/cut_booking.h"
#include "run/pattern_display.h"
#include "run/run_controls.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"

namespace {

// The integer value of the first quantity of the rail's pattern; 0 with no pieces.
int firstQuantity(const RailWork& w) {
  return w.lst_Qty.isEmpty() ? 0 : RoundHalfEven(Val(w.lst_Qty.first()));
}

// A division whose divisor is not positive gives nothing: the caller shows "0.0%".
std::optional<double> fraction(double numerator, double divisor) {
  if (!(divisor > 0)) return std::nullopt;
  return numerator / divisor;
}

QString percent(std::optional<double> value, const QString& pattern) {
  return value ? Format(*value, pattern) : QStringLiteral("0.0%");
}

// The number as a print statement writes it without its trailing blank: " 144.5".
QString StrForm(double value) {
  QString text = PrintForm(value);
  text.chop(1);
  return text;
}

// The eight lists that hold the pieces of the current pattern.
constexpr std::array<RailList RailWork::*, 8> kPatternLists{
    &RailWork::LST_OPT,    &RailWork::lst_Qty,     &RailWork::lst_Tag_ID, &RailWork::lst_ORDER,
    &RailWork::lst_FINISH, &RailWork::lst_REMARKS, &RailWork::lst_NAME,   &RailWork::lst_Machine};

void selectPiece(RailWork& w, int index) {
  for (RailList RailWork::*list : kPatternLists) (w.*list).select(index);
}

// Current loads the pattern shown again.
enum class Direction { Next, Previous, Current };

// What an unreadable optimized plan leaves on the rail: one "0" piece, selected.
void addZeroPiece(RailWork& w) {
  for (RailList* l :
       {&w.LST_OPT, &w.lst_Qty, &w.lst_Tag_ID, &w.lst_REMARKS, &w.lst_ORDER, &w.lst_FINISH})
    l->add(QStringLiteral("0"));
  w.LST_OPT.select(0);
  w.pos = QStringLiteral("0");
}

// Drop, minimum length and yield of the loaded pattern on stock S; `rackLengths` is set to
// the rack lengths fetched for the trim allowance (nothing when none were fetched).
void computeFigures(Station& st, int rail, const PatternRowSums& sums, double S,
                    std::optional<QString>& rackLengths) {
  RailWork& w = st.run.rail[rail];
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const double n = w.LST_OPT.count();
  const double k = p.MAT_SAW_KERF[rail], U = p.unitFactor(), T = p.MAT_TRIM[rail];
  const double M = p.MINDIM[rail];
  const bool pusherOrDual = m.Pusher != 0 || m.DUAL != 0;

  if (!List_Pattern_Plan(st)) {
    double t = T;
    if (!pusherOrDual) {
      rackLengths = Rail_Rack_Lengths(st, rail);
      // Mill stock is trimmed, and its usable length in the plan lost the trim: a stick the
      // plan pulls from the material's own stock or from a stock slot of a rack, or a length
      // the stock racks hold by the bundle. A drop from a rack slot has no trim allowance.
      const QString location = w.lstStartLocation.selected();
      const bool millStock =
          location == QLatin1String("STOCK") ||
          Stock_Length_Position(*rackLengths, Val(w.lstStartSize.selected())) > 0 ||
          Slot_Holds_Stock(st, w.lst_BinName.selected(), location);
      t = millStock ? T : 0;
    }
    w.setTxtDROP(Format(S - sums.P - n * k * U - t * U, QStringLiteral("###.0")));
    const double D = Val(w.txtDROP);
    w.Text10 = Format(pusherOrDual ? S - D + (M - T) * U : S - t * U - D, QStringLiteral("####.0"));
    const double L = Val(w.Text10);
    st.run.DROP_STORED = Store_DROP(st, w.txtDROP, w.lst_Qty.first(), p.CUR_PART_NAME[rail],
                                    w.lst_FINISH.first(), rail, 1);
    w.txtYIELD = percent(st.run.DROP_STORED == -1 ? fraction(D + L - (t + (n + 1) * k) * U, D + L)
                                                  : fraction(sums.P, S),
                         QStringLiteral("00.0%"));
    return;
  }
  // The list's plan holds its stock lengths in the display unit as an optimized plan does
  // (millimetres on a metric station); the kerf, trim and MINDIM are inches.
  if (m.WND_LIST_MODE != 0) w.txtYIELD = percent(fraction(sums.P, S), QStringLiteral("#0.0%"));
  w.setTxtDROP(Format(S - sums.P - n * k * U - T * U, QStringLiteral("###.0")));
  const double D = Val(w.txtDROP);
  if (m.WND_LIST_MODE == 0) w.txtYIELD = percent(fraction(S - D, S), QStringLiteral("#0.0%"));
  w.Text10 = Format(pusherOrDual ? S - D + M * U : S - T * U - D, QStringLiteral("####.0"));
}

// The stock to pull: into the rail's status line, coloured by where the length stands among
// the rack lengths; or, for a piece of 2 or less, the piece to use into the status bar.
void showPullText(Station& st, int rail, double S, const std::optional<QString>& rackLengths) {
  RailWork& w = st.run.rail[rail];
  const Parameters& p = st.shell.params;
  if (S > 2) {
    const double shown = Round_Tenth(S);
    w.txtSTATUS = QStringLiteral("PULL ") + StrForm(shown) + QStringLiteral("\" - ") +
                  p.CUR_PART_NAME[rail] + QStringLiteral(" -- Rack ") + w.lst_BinName.selected() +
                  QStringLiteral(" - ") + w.lstStartLocation.selected();
    w.txtSTATUS_BackColor =
        rackLengths ? Stock_Length_Colour(*rackLengths, shown) : wincolor::LightGrey;
    return;
  }
  if (!List_Pattern_Plan(st) || st.shell.machineRecord.WND_LIST_MODE == 0)
    st.run.StatusBar = QStringLiteral("USE ") + SingleText(p.MAT_STOCK_SIZE[rail]) +
                       QStringLiteral(" in. STOCK PIECE");
  else
    st.run.StatusBar =
        QStringLiteral("USE ") + w.lstStartSize.selected() + QStringLiteral(" in. PIECE");
}

void quantityNotice(Station& st, int rail, int before) {
  const RailWork& w = st.run.rail[rail];
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const int now = firstQuantity(w);
  if (now == before || st.shell.CONTROLLER_TYPE == 99 || m.DUAL != 0 ||
      m.Mfg_Number == Build::Site16)
    return;
  QString text = QStringLiteral("QUANTITY CHANGE TO ") + QString::number(now);
  if (m.Max_Axis < 2) {
    text += QStringLiteral(" !");
    VROMSG(st, text, wincolor::Yellow);
  } else {
    MsgBox(st.dialogs(),
           text + QStringLiteral("\r\n            ON RAIL ") + QString::number(rail + 1));
  }
}

void stepPattern(Station& st, int rail, Direction direction) {
  RunState& run = st.run;
  RailWork& w = run.rail[rail];
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const qint16 b = st.shell.machineRecord.Mfg_Number;

  if (direction != Direction::Next) st.optimizer.MATERIAL_AXIS = qint16(rail);
  // The operator (or a plan builder) steps back: the pattern stepped to is cut again, even
  // after the plan was cut to its end. A typed stock size only reloads the pattern shown.
  if (direction == Direction::Previous && run.APPLYING_NEW_SIZE == 0) w.planDone = false;
  if (direction == Direction::Next && !w.LST_OPT.isEmpty())
    run.txtLastBin = QStringLiteral("LAST BIN - ") + w.lst_Tag_ID.selected();
  if (run.APPLYING_NEW_SIZE == 0) Set_txtNewSize(st, rail, QStringLiteral("0"));
  if (direction == Direction::Next && b != 25) {
    if (m.DUAL == 0 && Pattern_Step_Halts(st)) SSCommand8_Click(st);
    if (m.DUAL == 0) run.sscmdStartEngine_BackColor = wincolor::Green;
  }
  if (Pattern_Step_Halts(st)) st.machine.AXIS_HALT[rail] = 1;
  const int quantityBefore = firstQuantity(w);
  run.RAIL_STEP[rail] = STEP_LOAD;
  // Where a pattern step halts nothing (DUAL, builds 2, 10 and 25), a run's step waiting in a
  // move or a stroke meanwhile must not cut or book the new pattern's piece in place of its own.
  ++w.operatorPieceSteps;
  if (direction == Direction::Next && st.shell.CONTROLLER_TYPE == 99) Update_History(st, rail);
  if (w.Text9.isEmpty()) return;

  const int current = int(Val(w.Text9));
  int pattern = current;
  if (direction == Direction::Next) pattern = current + 1;
  if (direction == Direction::Previous) pattern = qMax(current - 1, int(w.FIRST_PATTERN));
  w.setText9(QString::number(pattern));
  const int shown = int(Val(w.Text9));
  for (RailList* l : {&w.lstStartSize, &w.lstStartLocation, &w.lst_BinName}) l->select(shown - 1);
  for (RailList RailWork::*list : kPatternLists) (w.*list).clear();

  // An optimized plan without rows of the pattern could not be read.
  const PatternRowSums sums = Read_Pattern_Rows(st, rail, shown);
  if (!sums.any && !List_Pattern_Plan(st)) {
    if (direction == Direction::Next) addZeroPiece(w);
    return;
  }
  selectPiece(w, 0);
  w.pos = w.LST_OPT.selected();

  double S = w.lstStartSize.index >= 0 ? Val(w.lstStartSize.selected()) : sums.Sstar;
  if (S == 0) S = st.shell.params.MAT_STOCK_SIZE[rail] * st.shell.params.unitFactor();
  std::optional<QString> rackLengths;
  computeFigures(st, rail, sums, S, rackLengths);
  if (m.DUAL == 0) DRAW_PATTERN_GRAPH(st, rail);
  showPullText(st, rail, S, rackLengths);
  Delay(st.clock(), 0.15);
  quantityNotice(st, rail, quantityBefore);
  w.lst_Qty_BackColor = firstQuantity(w) > 1 ? wincolor::Yellow : wincolor::DrawingGrey;
}

enum class PieceStep { Next, Previous };

void stepPiece(Station& st, int rail, PieceStep step) {
  RunState& run = st.run;
  RailWork& w = run.rail[rail];
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;

  if (step == PieceStep::Next && !w.LST_OPT.isEmpty()) {
    run.txtLastBin = w.lst_Tag_ID.selected();
    Add_Unload_Bin(st, run.txtLastBin);
  }
  const bool byOperator = step == PieceStep::Previous || run.RUN_ADVANCING == 0;
  if (byOperator) ++w.operatorPieceSteps;
  if (Piece_Step_Stops_Saw(st) && byOperator) {
    Saw_Off(st);
    st.machine.AXIS_HALT[rail] = 1;
  }
  run.RAIL_STEP[rail] = STEP_LOAD;
  st.optimizer.MATERIAL_AXIS = qint16(rail);

  const int i = w.LST_OPT.index;
  if (step == PieceStep::Next && i + 1 < w.LST_OPT.count()) selectPiece(w, i + 1);
  if (step == PieceStep::Previous && i > 0) selectPiece(w, i - 1);
  w.pos = w.LST_OPT.selected();

  if (m.Pusher != 0) {
    const int axis = qBound(0, int(st.machine.CURRENT_AXIS), 3);
    // The pieces are in the display unit, the material's lengths in inches.
    const double U = p.unitFactor();
    double sum = (double(p.MAT_TRIM[rail]) + p.MINDIM[rail]) * U;
    for (int k = qMax(w.LST_OPT.index, 0); k < w.LST_OPT.count(); ++k)
      sum += Val(w.LST_OPT.items[k]) + (double(p.MAT_SAW_KERF[rail]) + p.MAT_OFFSET[axis]) * U;
    w.Text10 = Format(sum, QStringLiteral("###.0"));
  }
  if (m.DUAL == 0) DRAW_PATTERN_GRAPH(st, rail);
}

}  // namespace

void Add_Unload_Bin(Station& st, const QString& bin) {
  RunState& run = st.run;
  if (!run.UNLOAD_LIST_ACTIVE) return;
  run.lstBIN.add(bin);
  if (run.lstBIN.count() == 1) run.lstBIN.select(0);
}

QString Rail_Rack_Lengths(Station& st, int rail) {
  int r = rail;
  return Get_Available_Drops(st, st.shell.params.CUR_PART_NAME[rail], st.cutlists.CUR_FINISH, r,
                             dropmode::StockLengths);
}

bool Piece_Step_Stops_Saw(const Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  return m.DUAL == 0 && m.Fabricate == 0;
}

bool Pattern_Step_Halts(const Station& st) {
  const qint16 b = st.shell.machineRecord.Mfg_Number;
  return b != 2 && b != 10 && b != 25;
}

void SSCommand1_Click(Station& st, int rail) {
  stepPattern(st, qBound(0, rail, 1), Direction::Next);
}

void SSCommand4_Click(Station& st, int rail) {
  stepPattern(st, qBound(0, rail, 1), Direction::Previous);
}

void Reload_Pattern(Station& st, int rail) {
  stepPattern(st, qBound(0, rail, 1), Direction::Current);
}

void SSCommand6_Click(Station& st, int rail) {
  stepPiece(st, qBound(0, rail, 1), PieceStep::Next);
}

void Previous_Piece(Station& st, int rail) {
  stepPiece(st, qBound(0, rail, 1), PieceStep::Previous);
}

void Select_Piece(Station& st, int rail, int index) {
  selectPiece(st.run.rail[qBound(0, rail, 1)], index);
}
