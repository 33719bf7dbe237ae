/*
 * Cuts each order line into nine slots by character position and builds one cut list row from
 * them. The start columns are worked out once from the format; then each line passes through the
 * same steps: order, batch and comment lines, slots, site changes, number checks, bin and
 * defaults. Order and batch values, the last bin label and the pairing state carry over from line
 * to line, so lines must be read in file order.
 */
#include "cutlists/order_fixed.h"

#include <array>

#include "cutlists/order_fields.h"
#include "services/text.h"

namespace {

// Build code 12: frame members of one window are paired by their remarks.
struct Pairing {
  // Set by a HEAD row: the next row is dropped, whatever its remarks say.
  bool headMark = false;
  // Set by a "-XX" rail that comes while no name waits; it lets one later "-XX" rail keep its own
  // name.
  bool railFlag = false;
  // Name of the one rail or stile held back until its partner comes; empty when none waits.
  QString waiting;

  // Applies the rules to one row; false when the line gives no row.
  bool apply(CUTLIST_RECORD& row, double quantity, double group) {
    const QString remarks = row.REMARKS.toUpper();
    const bool xx = remarks.contains(QStringLiteral("-XX"));
    auto divided = [&] { row.QTY = qint16(roundHalfEven(quantity / group)); };
    if (headMark) {
      headMark = false;
      return false;
    }
    // Tested before the remarks, so a rail or stile with quantity 2 is divided and not paired: 2
    // with group 2 gives 1.
    if (quantity == 2) {
      divided();
    } else if (remarks.contains(QStringLiteral("HEAD"))) {
      row.REMARKS += QStringLiteral("/SILL");
      headMark = true;
    } else if (remarks.contains(QStringLiteral("JAMB"))) {
      divided();
    } else if (remarks.contains(QStringLiteral("RAIL"))) {
      if (!waiting.isEmpty()) {
        // With A waiting and B read, a plain rail becomes B_A and a "-XX" rail A_B. Equal names
        // are not joined.
        if (row.NAME != waiting) {
          if (xx) {
            if (railFlag)
              railFlag = false;
            else
              row.NAME = waiting + u'_' + row.NAME;
          } else {
            row.NAME = row.NAME + u'_' + waiting;
          }
        }
        row.REMARKS += QStringLiteral("/RAIL");
        waiting.clear();
      } else if (!xx) {
        waiting = row.NAME;
        return false;
      } else {
        divided();
        railFlag = true;
      }
    } else if (remarks.contains(QStringLiteral("STILE"))) {
      if (waiting.isEmpty()) {
        waiting = row.NAME;
        return false;
      }
      // The other way round from rails: A waiting and B read give A_B, or B_A with "-XX".
      if (row.NAME != waiting)
        row.NAME = xx ? row.NAME + u'_' + waiting : waiting + u'_' + row.NAME;
      row.REMARKS += QStringLiteral("/STILE");
      waiting.clear();
    }
    return true;
  }
};

}  // namespace

QString Decode_Finish_Code(const QString& code) {
  static const QStringList names = QStringLiteral(
                                       "WHITE\\BEIGE\\CLAY\\BROWN\\GREY\\BLACK\\ALMOND\\"
                                       "SANDSTONE\\BRONZE\\MILL")
                                       .split(u'\\');
  // The first character is dropped and the list counts from 0, so F3 gives BROWN and F9 gives
  // MILL.
  const QString digits = trimBlanks(code.mid(1));
  bool ok = false;
  const int n = digits.toInt(&ok);
  if (!ok || n < 0 || n >= names.size()) return code;  // an unknown code stays as it is
  return names.at(n);
}

OrderParse MERGE_FIXED(const QStringList& lines, const OrderFormat& f) {
  OrderParse out;
  auto fail = [&](int lineNo, const QString& message) {
    out.rows.clear();
    out.errorLine = lineNo;
    out.error = message;
    return out;
  };

  // Width of each position 1..9: the width of the column placed there.
  std::array<int, 10> width{};
  for (int c = 0; c < 9; ++c)
    if (f.field[c] >= 1 && f.field[c] <= 9) width[f.field[c]] = f.size[c];
  std::array<int, 10> start{};
  int column = 1;
  // Columns count from 1: widths 10 and 5 put positions 1, 2 and 3 at columns 1, 11 and 16.
  for (int p = 1; p <= 9; ++p) {
    start[p] = column;
    column += width[p];
  }
  const QString mask = f.mask.toLower();
  const bool outMask = mask == QStringLiteral("*.out");
  const bool orderLines = outMask || mask == QStringLiteral("*.prn");
  if (f.holwend) {
    start[1] = 3;
    start[2] = 3 + width[1];
    int sum = width[1] + width[2];
    for (int p = 3; p <= 9; ++p) {
      start[p] = 2 + sum;
      sum += width[p];
    }
  } else if (outMask) {
    start[1] = 3;
  }
  const bool standard = !f.holwend;

  std::optional<double> group;
  Pairing pairing;
  if (f.buildCode == Build::Site12) {
    if (f.firstGroup) group = f.firstGroup();
    // Pairing divides by the group, so 0 or below becomes 1, which leaves the rows as read.
    if (group && *group <= 0) group = 1.0;
  }

  // Positions 1..9 of the current line; a column not in the line (position 0) keeps its
  // own carried value, which only the order and batch lines set.
  std::array<QString, 10> slot;
  std::array<QString, 9> carried;
  QString bin = QStringLiteral("0");
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    QString text = lines.at(i);
    // Comes before the HOLWEND test, so where both apply an "I" line sets the order and not the
    // batch.
    if (orderLines && text.startsWith(u'I')) {
      carried[kOrder] = trimBlanks(text.mid(1, 10));
      continue;
    }
    if (f.buildCode == Build::Site13 && text.startsWith(u'*')) continue;
    if (f.holwend && text.startsWith(u'I')) {
      carried[kBatch] = trimBlanks(text.mid(1, 10));
      continue;
    }
    // Quotes go before the line is cut, so the start columns count the text without them.
    text.remove(u'"');
    text.remove(u'\'');
    if (blankLine(text)) continue;

    for (int p = 1; p <= 9; ++p) {
      if (outMask && standard && p == 7) continue;
      slot[p] = trimBlanks(text.mid(start[p] - 1, width[p])).toUpper();
    }
    auto at = [&](OrderColumn c) -> QString {
      const int p = f.field[c];
      return p >= 1 && p <= 9 ? slot[p] : carried[c];
    };
    // Goes by position, not by column, and must come before at() reads the slots.
    if (f.buildCode == Build::Site13 && standard) {
      slot[2] = Decode_Finish_Code(slot[2]);
      slot[5] = slot[5].mid(7);
    }
    const QString remarksSlot = at(kRemarks);
    CUTLIST_RECORD row;
    row.NAME = at(kPartName);
    row.FINISH = at(kFinish);

    auto length = orderLength(at(kLength));
    if (!length) return fail(lineNo, notANumberMessage(QStringLiteral("LENGTH"), at(kLength)));
    // Divided before rounding: a field of 1168 gives 36.5.
    if (f.buildCode == Build::Site12) *length /= 32;
    row.LENGTH = roundLength(*length);

    auto quantity = orderNumber(at(kQuantity));
    if (!quantity)
      return fail(lineNo, notANumberMessage(QStringLiteral("QUANTITY"), at(kQuantity)));
    // Checks the rounded length, so 0.0004 is refused as 0. An empty length field reads as 0 and
    // is refused too.
    if (const QString why = impossiblePiece(*quantity, row.LENGTH); !why.isEmpty())
      return fail(lineNo, why);
    // A name counts as listed only with a comma after it. Halves go to even: 5 gives 2 and 7 gives
    // 4.
    if (standard && f.matchLine && f.matchLine->toUpper().contains(row.NAME + QStringLiteral(",")))
      *quantity = roundHalfEven(*quantity / 2);
    const auto qty = wholeNumber(*quantity);
    if (!qty) return fail(lineNo, QStringLiteral("THE QUANTITY IS TOO LARGE."));
    row.QTY = *qty;

    const auto machine = orderNumber(at(kMachine));
    if (!machine || !wholeNumber(*machine))
      return fail(lineNo, notANumberMessage(QStringLiteral("MACHINE NUMBER"), at(kMachine)));
    row.MACHINE = *wholeNumber(*machine);

    if (f.binSlots != 0) {
      bin = GEt_Next_Bin(bin, f.binSlots, f.binRows, f.buildCode);
      row.BIN_INFO = bin;
    } else if (f.buildCode == Build::Site13) {
      row.BIN_INFO = remarksSlot.mid(7, 20).remove(u' ');
    } else {
      row.BIN_INFO = at(kBin);
    }
    row.REMARKS = remarksSlot.isEmpty() ? QStringLiteral("-") : remarksSlot;
    row.ORDER = f.buildCode == Build::Site13 ? remarksSlot.left(8) : at(kOrder).left(25);
    if (row.ORDER.isEmpty()) row.ORDER = QStringLiteral("-");
    row.BATCH = at(kBatch).isEmpty() ? QStringLiteral("0") : at(kBatch);

    if (f.buildCode == Build::Site12) {
      if (!group) {
        pairing.railFlag = false;
      } else if (*group != 1 && !pairing.apply(row, *quantity, *group)) {
        continue;
      }
    }
    out.rows.push_back(row);
  }
  return out;
}
