/*
 * Prints the tag of a rail's selected piece again when its button is pressed. A press first passes
 * checks in a fixed order: the punch file, a selected line, window lists and the label switch.
 * What is left goes by build number to a label routine, which gets either one joined record or
 * separate fields. The rail's lists run in parallel, so the line of LST_OPT can pick the matching
 * entry in the others.
 */
#include "run/tag_button.h"

#include <QStringList>

#include "records/label_customer.h"
#include "records/tags.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/station.h"

namespace {

// The label record of the customer layouts: part, quantity, remarks, order, bin, length,
// finish, at the rail's selected line.
QString labelRecord(const RailWork& w, const QString& part, const QString& quantity,
                    QChar separator) {
  // A list shorter than the selected line gives an empty field here, so the later fields keep
  // their places in the record.
  const int i = w.LST_OPT.index;
  return PieceLabelFields{part,
                          quantity,
                          w.lst_REMARKS.items.value(i),
                          w.lst_ORDER.items.value(i),
                          w.lst_Tag_ID.items.value(i),
                          w.LST_OPT.items.value(i),
                          w.lst_FINISH.items.value(i)}
      .record(separator);
}

qint16 wholeQuantity(const QString& text) {
  // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The result must fit 16 bits, at
  // most 32767.
  return qint16(RoundHalfEven(Val(text)));
}

// Build 25: the first rail's piece from each list's own selection, with the material's match
// parts in the part text; a second tag of one piece for a match part that is not optimized.
void printBuild25(Station& st) {
  const RailWork& w = st.run.rail[0];
  const QString remarks = st.shell.params.MAT_REMARKS[0];
  const qint16 optimize = st.optimizer.MAT_OPTIMIZE[0];
  if (remarks.isEmpty() && optimize == -1) {
    st.run.StatusBar = QStringLiteral("NO LABEL");
    return;
  }
  const int multiples = st.shell.params.MAT_MAX_MULTIPLES[0];
  // Zero would be the divisor below, so nothing is printed.
  if (multiples == 0) return;
  QString part = w.txtPartName;
  if (!remarks.isEmpty()) part += ' ' + remarks;
  const auto print = [&](qint16 quantity) {
    PrintZebraTag(st, part, w.lst_ORDER.selected(), w.LST_OPT.selected(), w.lst_Tag_ID.selected(),
                  w.lst_REMARKS.selected(), w.lst_FINISH.selected(), w.Text9, quantity, 0);
  };
  // The 0.1 lifts an exact half before rounding: 5 pieces at 2 multiples give 2.6 and so 3, where
  // a plain 2.5 would round to 2. 7 at 3 give 2.43 and stay 2.
  print(qint16(RoundHalfEven(Val(w.lst_Qty.selected()) / multiples + 0.1)));
  if (!remarks.isEmpty() && optimize == 0) print(1);
}

}  // namespace

void sscmdPrintTags_Click(Station& st, int index) {
  if (index < 0 || index > 1) return;
  if (st.files.exists(QStringLiteral("PUNCH.txt"))) {
    // Cleared before the script starts, so a halt left from an earlier stop is not still set.
    st.machine.AXIS_HALT[0] = 0;
    READ_SCRIPT(st, QStringLiteral("saw.scr"), 0);
    return;
  }
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  const RailWork& w = st.run.rail[index];
  const int line = w.LST_OPT.index;
  if (line < 0) return;  // no selected piece (no plan on the rail): nothing to print
  if (m.WND_LIST_MODE != 0 && p.MERGE_MASK != QLatin1String("*.wnd")) {
    // Window lists: the pressed rail's own part and lists.
    PrintZebraTag(st, w.txtPartName, w.lst_ORDER.selected(), w.LST_OPT.selected(),
                  w.lst_Tag_ID.selected(), w.lst_REMARKS.selected(), w.lst_FINISH.selected(),
                  w.Text9, wholeQuantity(w.lst_Qty.selected()), qint16(index));
    return;
  }
  if (p.PRINT_LABELS == 0) return;
  const QString part = p.CUR_PART_NAME[index];
  const QString quantity = w.lst_Qty.items.value(line);
  switch (m.Mfg_Number) {
    case Build::Site9:
      PrintSUBLabel(st, labelRecord(w, part, quantity, u'^'), QStringLiteral("LPT1"));
      return;
    case Build::Site10:
      PrintDNLLabel(st, labelRecord(w, part, quantity, u'~'), QStringLiteral("LPT1"));
      return;
    case Build::Site2: {
      // A reference, so the lower limit of 1 is also stored in the optimizer. A quantity of 3 in
      // group 2 prints 6; in group 0 the group becomes 1 and 3 is printed.
      qint16& group = st.optimizer.GROUP[index];
      if (group < 1) group = 1;
      const QString grouped = QString::number(wholeQuantity(quantity) * group);
      PrintKXLabel(st, labelRecord(w, part, grouped, u'~'),
                   index == 0 ? QStringLiteral("LPT1") : QStringLiteral("LPT2"));
      return;
    }
    case Build::Site25:
      printBuild25(st);
      return;
    case Build::Site4: {
      const RailWork& first = st.run.rail[0];
      Print_Corvin(st, first.lst_ORDER.selected(), first.lst_Tag_ID.selected(),
                   first.lst_REMARKS.selected(), first.LST_OPT.selected());
      return;
    }
    default:
      PrintZebraTag(st, part, w.lst_ORDER.items.value(line), w.LST_OPT.items.value(line),
                    w.lst_Tag_ID.items.value(line), w.lst_REMARKS.items.value(line),
                    w.lst_FINISH.items.value(line), w.Text9, wholeQuantity(quantity),
                    qint16(index));
      return;
  }
}
