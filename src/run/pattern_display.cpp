/*
 * Turns the rail's loaded pattern into a text list of coloured bar segments, and applies a stock
 * length typed by the operator. A typed length overwrites the pattern's entry in the start-size
 * list, then goes through the pattern step, which recomputes the figures and, without DUAL,
 * redraws the bar. That step itself calls back into the size entry to reset it, so
 * APPLYING_NEW_SIZE must be set around it.
 */
#include "run/pattern_display.h"

#include "optimizer/drop_racks.h"
#include "run/pattern_cursor.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

QString segment(double share, quint32 colour) {
  return Format(share, QStringLiteral(".0##")) + ',' + QString::number(colour) + ',';
}

// share of a length on a bar that stands for E at scale m; nothing for a bar of no length.
double share(double length, double E, double m) {
  return E > 0 ? length / E * m : 0;
}

}  // namespace

QString Pattern_Segment_List(Station& st, int rail, const QString& dropText, qint16 dropKept) {
  const RailWork& w = st.run.rail[rail];
  const Parameters& p = st.shell.params;
  // The stock, drop and pieces are in the display unit (millimetres on a metric station), the
  // material's mill length, kerf and trim in inches.
  const double U = p.unitFactor();
  const double E =
      st.shell.machineRecord.WND_LIST_MODE != 0 ? 300 * U : Val(w.lstStartSize.selected());
  const double mill = p.MAT_STOCK_SIZE[rail] * U;
  // The bar shrinks with stock shorter than the mill length: 144 on a mill length of 288 gives m =
  // 0.5, and a 36 piece takes 36 / 144 * 0.5 = 0.125.
  double m = mill > 0 ? E / mill : 1;
  if (m > 1 || m == 0) m = 1;

  QString list =
      segment(share(Val(dropText), E, m), dropKept == -1 ? wincolor::Yellow : wincolor::Red);
  const int current = qMax(w.LST_OPT.index, 0);
  // Runs from the last piece back to the current one, so pieces already passed drop off the bar.
  for (int i = w.LST_OPT.count() - 1; i >= current; --i) {
    list += segment(share(p.MAT_SAW_KERF[rail] * U, E, m), wincolor::Red);
    list += segment(share(Val(w.LST_OPT.items[i]), E, m),
                    i == current ? wincolor::Blue : wincolor::Green);
  }
  if (m == 1 && p.MAT_TRIM[rail] != 0 && current == 0)
    list += segment(share(p.MAT_TRIM[rail] * U, E, m), wincolor::Red);
  return list;
}

void DRAW_PATTERN_GRAPH(Station& st, int rail) {
  RailWork& w = st.run.rail[rail];
  PatternGraph& g = w.graph;
  g = PatternGraph{};
  // With a plan but no pieces loaded, the graph stays cleared and undrawn.
  if (w.LST_OPT.isEmpty() && !w.lstStartSize.isEmpty()) return;
  g.drawn = true;
  g.segments = Pattern_Segment_List(st, rail, w.txtDROP, st.run.DROP_STORED);
  g.direction = st.shell.params.AXIS_DIRECTION[0] != 0 ? -1 : 0;
  g.quantity = w.lst_Qty.isEmpty() ? 0 : RoundHalfEven(Val(w.lst_Qty.first()));
}

void Set_txtNewSize(Station& st, int rail, const QString& text) {
  rail = qBound(0, rail, 1);
  RunState& run = st.run;
  RailWork& w = run.rail[rail];
  if (text == w.txtNewSize.text_) return;
  w.txtNewSize.text_ = text;

  // The pattern step resets the entry with "0", which must not reach the plan.
  if (run.SIZE_FROM_RUN != 0 || text == QStringLiteral("0") || w.lstStartSize.isEmpty()) return;
  // An entry that is no length (left empty, letters, zero or negative) keeps the pattern's
  // stock: the run would load it at the machine's end.
  if (!(Val(text) > 0)) return;
  st.clock().idle(0);
  const qint16 build = st.shell.machineRecord.Mfg_Number;
  const int entry = int(Val(w.Text9)) - 1;
  if (entry < 0 || entry >= w.lstStartSize.count()) return;
  w.lstStartSize.items[entry] = text;
  if (build != Build::Site25) {
    if (entry < w.lstStartLocation.count())
      w.lstStartLocation.items[entry] = QStringLiteral("MANUAL ENTRY");
    if (entry < w.lst_BinName.count()) w.lst_BinName.items[entry] = QStringLiteral("DROP");
  }

  const double N = Val(text);
  const double L = Val(w.Text10);
  if (L > N) {
    w.setTxtDROP(QStringLiteral("0"));
    w.txtYIELD = QStringLiteral("100.0%");
  } else {
    // Keeps the step below from resetting the typed size to "0" and, on a step back, from clearing
    // planDone.
    run.APPLYING_NEW_SIZE = -1;
    w.setTxtDROP(Format(N - L, QStringLiteral("#0.0")));
    w.txtYIELD = N > 0 ? Format(1 - (N - L) / N, QStringLiteral("#0.0%")) : QStringLiteral("0.0%");
    w.Text10 = Format(N, QStringLiteral("#0.0#"));
    if (int(Val(w.Text9)) == 1) {
      SSCommand4_Click(st, rail);
    } else {
      // NEXT adds one to Text9, so pattern 3 is set to 2 first and loads as 3 again.
      w.setText9(QString::number(int(Val(w.Text9)) - 1));
      SSCommand1_Click(st, rail);
    }
    run.APPLYING_NEW_SIZE = 0;
  }

  QString pull = QStringLiteral("PART ") + PrintForm(Round_Tenth(Val(w.lstStartSize.selected())));
  pull.chop(1);
  pull += QStringLiteral("\" - ") + st.shell.params.CUR_PART_NAME[rail] +
          QStringLiteral(" -- Rack ") + w.lst_BinName.selected() + QStringLiteral(" - ");
  if (st.shell.machineRecord.DUAL != 0 || build == Build::Site10)
    w.txtSTATUS = pull;
  else
    run.StatusBar = pull;
  if (build != Build::Site25) {
    // Repeated here because some builds do not halt in a pattern step, and a size below Text10
    // makes no step.
    run.RAIL_STEP[rail] = STEP_LOAD;
    st.machine.AXIS_HALT[rail] = 1;
  }
}
