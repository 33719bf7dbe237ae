/*
 * Turns the lines of a delimited order file into cut-list rows, with a bin and a batch for each.
 * run() settles the batch size and walks the lines; line() filters, checks and converts an order
 * line, and binAndBatch() completes each row made from it. Bins, batch counts and remark endings
 * carry over from line to line, so one object must take the lines in file order. A line that fails
 * its checks ends the parse with its number and a message, and no rows.
 */
#include "cutlists/order_delimited.h"

#include <algorithm>

#include "cutlists/order_fields.h"
#include "services/lengths.h"
#include "services/text.h"

namespace {

// One parse of one file: the values that run from line to line.
class DelimitedParse {
 public:
  DelimitedParse(const QStringList& lines, const OrderFormat& f) : lines_(lines), f_(f) {}

  OrderParse run();

 private:
  QString field(const QString& line, OrderColumn c) const {
    return orderField(line, f_.field[c], f_.delimiter);
  }
  bool fail(int lineNo, const QString& message) {
    out_.errorLine = lineNo;
    out_.error = message;
    return false;
  }
  // The machine number of a line; 0 when the file has no machine field, or when the field
  // holds no number at all (a heading line such as "PART,FINISH,...,MACHINE"), which a
  // station for one machine passes over. A field with a number in it that does not read
  // (a typing slip such as "1O") has none.
  std::optional<double> machineOf(const QString& line) const {
    if (f_.field[kMachine] == 0) return 0.0;
    const QString text = field(line, kMachine);
    if (const auto n = orderNumber(text)) return n;
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) return 0.0;
    return std::nullopt;
  }
  // A file without a machine field is meant for every machine.
  bool forThisMachine(double machine) const {
    const double wanted = leadingValue(f_.machineNo);
    return wanted == 0 || f_.field[kMachine] == 0 || machine == wanted;
  }
  QString nextBin() {
    bin_ = GEt_Next_Bin(bin_, f_.binSlots, f_.binRows, f_.buildCode);
    return bin_;
  }
  // No value leaves the quantity undivided; a value, even 1, also guarantees at least one piece
  // where it is applied.
  std::optional<double> group(const QString& part) const {
    if (!f_.partGroup) return std::nullopt;
    auto g = f_.partGroup(part);
    if (g && *g <= 0) g = 1.0;  // a GROUP of 0 or none counts as one
    return g;
  }
  bool line(int lineNo, QString text);
  void binAndBatch(CUTLIST_RECORD& row, const QString& text, bool firstCopy, bool lastCopy);

  const QStringList& lines_;
  const OrderFormat& f_;
  OrderParse out_;
  int index_ = 0;

  QString bin_ = QStringLiteral("0");
  bool binMarked_ = false;
  bool firstSeen_ = false;
  QString suffix_;
  QString kxdExtra_;
  int batchCounter_ = 0;
  int countInBatch_ = 0;
  int batchSize_ = 0;
  QString windowKey_;
  QString lastOrder_;
  QString orderBin_;
  // True after the last piece of a line while assignBin is on, so the next row knows that a new
  // line begins.
  bool prevClosed_ = false;
};

OrderParse DelimitedParse::run() {
  // A size line that reads as 0 falls back to 60. The build code 10 case left out here, a machine
  // type other than 0 with neither assignBin nor a size line, gets its 5000 in binAndBatch().
  if (f_.buildCode == Build::Site10 &&
      (f_.assignBin || f_.batchSizeLine.has_value() || f_.machineType == 0)) {
    if (f_.batchSizeLine) {
      batchSize_ = int(leadingValue(*f_.batchSizeLine));
      if (batchSize_ == 0) batchSize_ = 60;
    } else if (f_.demo || !f_.dnlBatchSize) {
      batchSize_ = 60;
    } else {
      batchSize_ = f_.dnlBatchSize();
    }
  } else if (f_.buildCode == Build::Site9) {
    batchSize_ = 80;
  }

  for (index_ = 0; index_ < lines_.size(); ++index_) {
    if (!line(index_ + 1, lines_.at(index_))) {
      // Rows read before the failing line go too, so the caller gets the whole file or none of it.
      out_.rows.clear();
      out_.binLocations.clear();
      return out_;
    }
  }
  if (f_.buildCode == Build::Site10 && !f_.demo &&
      (f_.assignBin || f_.machineType == 0 || f_.machineType == 7))
    out_.updateBinLocation = true;
  return out_;
}

bool DelimitedParse::line(int lineNo, QString text) {
  const QString& d = f_.delimiter;
  // Moves index_ itself, so the loop in run() does not meet the line again, and renews lineNo so
  // that a message names the line really read. The caller must first check that a next line
  // exists.
  auto readNext = [&]() {
    ++index_;
    lineNo = index_ + 1;
    text = lines_.at(index_);
  };

  // A line for this machine stands for the line after it.
  if (f_.skipLine && index_ + 1 < lines_.size()) {
    const auto m = machineOf(text);
    if (m && forThisMachine(*m)) readNext();
  }

  // Remark line: its third and fourth fields end the remarks of the rows that follow.
  if (f_.buildCode != Build::Site10 && text.startsWith(QStringLiteral("**"))) {
    // These lines use commas whatever the file's delimiter is: "**,x,AB,CD" puts AB and CD into
    // the ending. An empty third field leaves the earlier ending in force.
    const QString third = orderField(text, 3, QStringLiteral(","));
    if (!third.isEmpty())
      suffix_ = QStringLiteral("/*") + third + QStringLiteral("/*") +
                orderField(text, 4, QStringLiteral(",")) + QStringLiteral("/*");
    return true;
  }

  if (blankLine(text)) {
    if (binMarked_) nextBin();
    firstSeen_ = true;
    return true;
  }

  if (!text.endsWith(d)) text += d;

  if (!firstSeen_) {
    firstSeen_ = true;
    // In build code 10 a leading "*" switches the file to marked bins: rows take bin_ as it
    // stands, and only a blank line moves it on. The "*" test further down drops the mark line
    // itself.
    if (f_.buildCode == Build::Site10 && text.startsWith(u'*')) {
      binMarked_ = true;
      nextBin();
    } else if (text.startsWith(u'*')) {
      // A header line: the line after it is the first order line.
      if (index_ + 1 >= lines_.size()) return true;
      readNext();
      if (blankLine(text)) return true;
      if (!text.endsWith(d)) text += d;
    }
  }

  if (f_.buildCode != Build::Site16 && text.contains(u'"')) text = Process_Delimiter(text, d);
  text.remove(u'"');

  if (text.startsWith(u'*')) return true;
  if (orderField(text, 1, d).isEmpty() && orderField(text, 2, d).isEmpty()) return true;

  // Numbers first: a line that gives rows must have readable ones.
  const auto machine = machineOf(text);
  if (!machine)
    return fail(lineNo, notANumberMessage(QStringLiteral("MACHINE NUMBER"), field(text, kMachine)));
  // Tested before quantity and length are read, so a bad number in another machine's line does not
  // stop the import.
  if (!forThisMachine(*machine)) return true;
  const auto quantity = orderNumber(field(text, kQuantity));
  if (!quantity)
    return fail(lineNo, notANumberMessage(QStringLiteral("QUANTITY"), field(text, kQuantity)));
  const auto length = orderLength(field(text, kLength));
  if (!length)
    return fail(lineNo, notANumberMessage(QStringLiteral("LENGTH"), field(text, kLength)));
  if (const QString why = impossiblePiece(*quantity, roundLength(*length)); !why.isEmpty())
    return fail(lineNo, why);

  // Copies: build code 10 makes one row of one piece per piece.
  int copies = 1;
  if (f_.buildCode == Build::Site10) {
    copies = *quantity < 0.5 ? 0 : roundHalfEven(*quantity);
    // A quantity of 6 in a group of 2 gives 3 rows. With a group or assignBin there is at least
    // one row; otherwise a quantity under 0.5 gives none.
    if (f_.assignBin || f_.machineType != 0) {
      if (const auto g = group(field(text, kPartName).toUpper())) {
        copies = std::max(1, roundHalfEven(*quantity / *g));
      } else if (f_.assignBin) {
        copies = std::max(1, copies);
      }
    }
  }
  if (copies > 32767) return fail(lineNo, QStringLiteral("THE QUANTITY IS TOO LARGE."));

  CUTLIST_RECORD base;
  if (f_.field[kPartName] != 0) {
    if (f_.kpl) {
      // Here the name sits in the remarks field after the first "#": "12#ab" gives AB. The part
      // field goes into the remarks further down instead.
      base.NAME = orderField(field(text, kRemarks).toUpper() + u'#', 2, QStringLiteral("#"));
    } else {
      base.NAME = trimBlanks(field(text, kPartName).toUpper().left(25));
    }
    base.NAME.remove(u'.');
  }

  if (f_.field[kFinish] == 0) {
    base.FINISH = QStringLiteral("NONE");
  } else {
    base.FINISH = field(text, kFinish).toUpper();
    if (base.FINISH.contains(u'.'))
      base.FINISH = FRAC(float(leadingValue(base.FINISH)), f_.decimalDisplay).trimmed();
  }

  base.LENGTH = roundLength(*length);

  if (f_.buildCode == Build::Site10) {
    base.QTY = 1;
  } else {
    std::optional<qint16> qty;
    if (const auto g = group(base.NAME.toUpper())) {
      const qint32 divided = roundHalfEven(*quantity / *g);
      qty = divided <= 1 ? qint16(1) : wholeNumber(divided);
    } else {
      qty = wholeNumber(*quantity);
    }
    if (!qty) return fail(lineNo, QStringLiteral("THE QUANTITY IS TOO LARGE."));
    base.QTY = *qty;
  }

  base.ORDER = f_.field[kOrder] == 0 ? QString() : trimBlanks(field(text, kOrder).left(255));
  // Held as one blank, so that a missing order number still differs from lastOrder_, which starts
  // empty.
  if (base.ORDER.isEmpty()) base.ORDER = QStringLiteral(" ");

  const auto machineNo = wholeNumber(*machine);
  if (!machineNo)
    return fail(lineNo, notANumberMessage(QStringLiteral("MACHINE NUMBER"), field(text, kMachine)));
  base.MACHINE = *machineNo;

  if (f_.field[kRemarks] == 0) {
    base.REMARKS = QStringLiteral(" ") + suffix_;
  } else if (f_.kpl) {
    base.REMARKS =
        trimBlanks(field(text, kPartName).toUpper()) + u'-' + field(text, kRemarks) + suffix_;
  } else if (f_.buildCode == Build::Site12) {
    base.REMARKS =
        trimBlanks(orderField(text, 9, d).left(255)) + u',' + field(text, kRemarks) + u',';
  } else {
    base.REMARKS = field(text, kRemarks) + suffix_;
  }

  if (f_.mask.toUpper() == QStringLiteral("*.KXD")) {
    // A row whose tenth field is empty repeats the last one given.
    const QString extra = orderField(text, 10, d);
    if (!extra.isEmpty()) kxdExtra_ = extra;
    base.REMARKS += QChar(251) + kxdExtra_ + QChar(251);
  }

  QString buildBin;
  if (f_.buildCode == Build::Site16) {
    // These columns are fixed, and field 11 replaces the MACHINE set above. For pattern 7 buildBin
    // is " ** 7", kept apart because binAndBatch() assigns BIN_INFO and would overwrite it.
    const auto pattern = orderNumber(orderField(text, 2, d));
    const auto patternLength = orderNumber(orderField(text, 5, d));
    const auto machine16 = orderNumber(orderField(text, 11, d));
    if (!pattern || !wholeNumber(*pattern))
      return fail(lineNo, notANumberMessage(QStringLiteral("PATTERN"), orderField(text, 2, d)));
    if (!patternLength)
      return fail(lineNo,
                  notANumberMessage(QStringLiteral("PATTERN LENGTH"), orderField(text, 5, d)));
    if (!machine16 || !wholeNumber(*machine16))
      return fail(lineNo,
                  notANumberMessage(QStringLiteral("MACHINE NUMBER"), orderField(text, 11, d)));
    base.PATTERN = *wholeNumber(*pattern);
    base.PATTERN_LENGTH = float(*patternLength);
    base.MACHINE = *wholeNumber(*machine16);
    base.Sort_Order = roundHalfEven(*pattern);
    buildBin = QStringLiteral(" ** ") + orderField(text, 2, d);
  }

  // Build code 10 makes a row of every piece: a quantity field that lies (a field number set
  // to the order number's column) must not fill the memory before the import can refuse it.
  if (out_.rows.size() + size_t(copies) > kMaxOrderRows)
    return fail(lineNo, QStringLiteral("THE FILE GIVES MORE THAN %1 ROWS.").arg(kMaxOrderRows));
  for (int copy = 0; copy < copies; ++copy) {
    CUTLIST_RECORD row = base;
    binAndBatch(row, text, copy == 0, copy == copies - 1);
    row.BIN_INFO += buildBin;
    out_.rows.push_back(row);
    // One entry per order line, taken after binAndBatch() so that bin_ is already settled for the
    // line's first piece.
    if (f_.buildCode == Build::Site10 && !f_.demo && copy == 0 &&
        (f_.assignBin || f_.machineType == 0))
      out_.binLocations.push_back({row.ORDER.toUpper(), bin_});
  }
  return true;
}

// Must run once for each row, in order, because it moves bin_ and the batch counters on. The first
// branch that fits decides the bin; rows that take it from a field or a mark do not count towards
// a batch.
void DelimitedParse::binAndBatch(CUTLIST_RECORD& row, const QString& text, bool firstCopy,
                                 bool lastCopy) {
  const bool build10 = f_.buildCode == Build::Site10;
  QString binText;
  if (f_.binSlots == 0 && !build10) {
    binText = f_.field[kBin] == 0 ? QStringLiteral("NONE") : field(text, kBin);
  } else if (binMarked_) {
    binText = bin_;
  } else if (build10 && firstCopy && !f_.assignBin && f_.field[kBin] != 0 &&
             (f_.binSlots == 0 || f_.machineType != 0)) {
    binText = field(text, kBin);
  } else if (f_.buildCode == Build::Site9) {
    const QString remarks = field(text, kRemarks);
    // "A~12~3" gives the key "12~3". Only a change of key from the row before is counted, so
    // consecutive rows with one key share a batch; with a size of 80, the 81st change opens batch
    // 1.
    const QString key = orderField(remarks + u'~', 2, QStringLiteral("~")) + u'~' +
                        orderField(remarks + u'~', 3, QStringLiteral("~"));
    if (key != windowKey_) {
      windowKey_ = key;
      if (++countInBatch_ > batchSize_) {
        ++batchCounter_;
        countInBatch_ = 1;
      }
    }
    binText = nextBin();
  } else if (build10) {
    const QString orderNo = row.ORDER.section(u'.', 0, 0);
    const bool notX = !row.NAME.startsWith(u'X', Qt::CaseInsensitive);
    if ((notX && f_.machineType != 0) || f_.assignBin) {
      // With assignBin the first piece of a new order takes the next bin, kept in orderBin_, and
      // further pieces of the line take the bins after it. The order's next line goes back to
      // orderBin_: lines of 3 and 1 pieces get the first, second and third bin, then the first
      // again. Without assignBin lastOrder_ stays empty, so a line with an order number takes one
      // new bin for all its pieces.
      if (firstCopy && orderNo != lastOrder_) {
        orderBin_ = nextBin();
        if (f_.assignBin) lastOrder_ = orderNo;
      } else if (f_.assignBin) {
        if (!prevClosed_ || (firstCopy && bin_ != orderBin_)) {
          if (prevClosed_) {
            bin_ = orderBin_;
          } else {
            nextBin();
          }
        } else {
          bin_ = orderBin_;
        }
      }
    }
    if (!f_.assignBin && (f_.machineType == 0 || bin_.isEmpty())) {
      nextBin();
      if (firstCopy) orderBin_ = bin_;
    }
    binText = bin_;
    prevClosed_ = lastCopy && f_.assignBin;
    if (f_.machineType != 0 && !f_.assignBin) batchSize_ = 5000;
    // With a size of 60, rows 1 to 60 are in batch 0 and row 61 opens batch 1.
    if (++countInBatch_ > batchSize_) {
      ++batchCounter_;
      countInBatch_ = 1;
    }
  } else {
    binText = nextBin();
  }
  row.BIN_INFO = binText.isEmpty() ? QStringLiteral("NONE") : binText;

  if (f_.buildCode != Build::Site9 && !build10) {
    const QString batch = f_.field[kBatch] == 0 ? QString() : field(text, kBatch);
    row.BATCH = batch.isEmpty() ? QStringLiteral("0") : batch;
  } else {
    row.BATCH = QString::number(batchCounter_);
    // The order of these steps matters: "0" replaces the counter, and a batch named in the line
    // replaces both.
    if (f_.assignBin || f_.stationMachineNo == 7) row.BATCH = QStringLiteral("0");
    if (f_.field[kBatch] != 0 && hasOrderField(text, f_.field[kBatch], f_.delimiter) &&
        !field(text, kBatch).isEmpty())
      row.BATCH = field(text, kBatch);
  }
}

}  // namespace

// A fresh parser per call keeps bins, batches and remark endings from carrying over into the next
// file.
OrderParse MERGE_DELIMITED(const QStringList& lines, const OrderFormat& format) {
  return DelimitedParse(lines, format).run();
}
