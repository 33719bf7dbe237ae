/*
 * Turns the text lines of six order layouts into cut list rows, one MERGE_ function per layout.
 * Each function walks its lines once, passes over those that hold no order, takes the fields by
 * separator or by character position, and hands finished rows to addRow. A number that readNumber
 * or readWhole refuses, or a row that addRow refuses, ends the parse at that line and the result
 * is returned as it stands. Line numbers given to these calls count from 1, while list indexes
 * count from 0. Most layouts treat each line by itself; the glass report and the P records carry
 * values from earlier lines, so their lines must be read in order.
 */
#include "cutlists/order_sites.h"

#include <vector>

#include "cutlists/order_fields.h"
#include "services/basic.h"
#include "services/lengths.h"

namespace {

const QString kComma = QStringLiteral(",");
const QString kLengthFormat = QStringLiteral("###.00#");

// Every row of these layouts is for machine 1 and has nothing cut.
CUTLIST_RECORD siteRow() {
  CUTLIST_RECORD row;
  row.MACHINE = 1;
  row.QTY_CUT = 0;
  return row;
}

// Writes the value with the pattern and reads that text back, so the row holds the length rounded
// to the pattern's decimals: 12.34567 with the default pattern becomes "12.346" and then 12.346.
float formattedLength(double value, const QString& pattern = kLengthFormat) {
  return float(Val(Format(value, pattern)));
}

// A line of nothing but blanks or tabs counts as blank, since trimmed() takes off both.
bool blank(const QString& line) {
  return line.trimmed().isEmpty();
}

}  // namespace

// Each order line describes two bars, a and b, and is written out unit by unit, so the rows come
// in the order a, b, a, b.
OrderParse MERGE_COUNTED_CSV(const QStringList& lines, const OrderFormat&) {
  OrderParse out;
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    const QString& line = lines.at(i);
    if (blank(line)) continue;
    auto field = [&](int n) { return orderField(line, n, kComma); };
    // The unit count also tells order lines from the rest: no count, no rows.
    const auto count = orderNumber(field(4));
    if (!count || *count == 0) continue;
    // A count that rounds to 0, or a negative one, gives no rows. From here on *count is not zero,
    // which the divisions below rely on.
    const qint32 units = RoundHalfEven(*count);
    if (units <= 0) continue;

    double lengthA = 0, lengthB = 0, piecesA = 0, piecesB = 0;
    if (!readNumber(out, lineNo, QStringLiteral("LENGTH"), field(5), lengthA) ||
        !readNumber(out, lineNo, QStringLiteral("LENGTH"), field(8), lengthB) ||
        !readNumber(out, lineNo, QStringLiteral("QUANTITY"), field(6), piecesA) ||
        !readNumber(out, lineNo, QStringLiteral("QUANTITY"), field(9), piecesB))
      return out;
    CUTLIST_RECORD a = siteRow();
    CUTLIST_RECORD b = siteRow();
    // Fields 6 and 9 hold the pieces for all units together. With a count of 2 and 4 pieces in
    // field 6, bar a gets quantity 2 and the loop at the end writes it twice, which makes 4 again.
    if (!readWhole(out, lineNo, QStringLiteral("QUANTITY"), piecesA / *count, a.QTY) ||
        !readWhole(out, lineNo, QStringLiteral("QUANTITY"), piecesB / *count, b.QTY))
      return out;
    a.NAME = field(2).toUpper();
    b.NAME = field(2).toUpper();
    a.FINISH = b.FINISH = field(12).toUpper();
    a.LENGTH = formattedLength(lengthA);
    b.LENGTH = formattedLength(lengthB);
    a.ORDER = field(1);
    b.ORDER = field(1).toUpper();
    a.BIN_INFO = b.BIN_INFO = field(14).toUpper();
    // The remarks open with "\" and close each text with another: "10" becomes "\10\", and an
    // empty field leaves a single "\".
    auto remarks = [](const QString& text) {
      return text.isEmpty() ? QStringLiteral("\\") : u'\\' + text.toUpper() + u'\\';
    };
    a.REMARKS = remarks(field(7));
    b.REMARKS = remarks(field(10));
    for (qint32 u = 0; u < units; ++u)
      if (!addRow(out, lineNo, a) || !addRow(out, lineNo, b)) return out;
  }
  return out;
}

// Fixed columns, counted from 1. A line that ends early gives short or empty texts, because
// QString::mid stops at the end of the line.
OrderParse MERGE_COLUMNS(const QStringList& lines, const OrderFormat&) {
  OrderParse out;
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    const QString& line = lines.at(i);
    if (blank(line)) continue;
    auto mid = [&](int column, int size) { return line.mid(column - 1, size); };
    double hundredths = 0, quantity = 0;
    CUTLIST_RECORD row = siteRow();
    if (!readNumber(out, lineNo, QStringLiteral("LENGTH"), mid(42, 5), hundredths) ||
        !readNumber(out, lineNo, QStringLiteral("QUANTITY"), mid(27, 3), quantity) ||
        !readWhole(out, lineNo, QStringLiteral("QUANTITY"), quantity, row.QTY))
      return out;
    row.NAME = trimBlanks(mid(13, 5).toUpper());
    row.FINISH = mid(19, 2).toUpper();
    // The file holds the length in hundredths without a decimal point: "03650" is 36.5.
    row.LENGTH = formattedLength(hundredths / 100);
    row.ORDER = mid(2, 10);
    row.BIN_INFO = trimBlanks(mid(22, 4).toUpper());
    row.REMARKS = mid(31, 10).toUpper();
    if (!addRow(out, lineNo, row)) return out;
  }
  return out;
}

namespace {

// The glass report: one block per glazing unit. What a block leaves out keeps the value
// of the block before.
class GlassReport {
 public:
  GlassReport(const QStringList& lines, const OrderFormat& f) : lines_(lines), f_(f) {}

  // Reads block after block until the lines run out or something fails. A false from readHeader
  // can mean either the end of the report or a bad grid; both leave the loop, and in the second
  // case out_ already holds the error.
  OrderParse run() {
    int block = 0;
    while (next_ < lines_.size()) {
      ++block;
      if (!readHeader()) break;  // the report ends without a " Qty" line
      // With bars both ways, three lines follow the " Qty" line and the last two are bars;
      // otherwise two follow and the last is the bar. The first of them is passed over, hence
      // next_ + 1 below. The size check must come before addBar, which indexes the lines
      // unchecked.
      const int barLines = across_ != 0 && down_ != 0 ? 3 : 2;
      if (next_ + barLines > lines_.size()) break;  // the report ends inside the block
      const int firstBar = next_ + 1;
      next_ += barLines;
      const QString bin = QStringLiteral("BIN  ") + QString::number(block);
      if (!addBar(firstBar, finish_, trimmedOrder(), across_, bin)) return out_;
      if (barLines == 3 &&
          !addBar(firstBar + 1, secondFinish_, headerLine(1).mid(9, 11), down_, bin))
        return out_;
    }
    return out_;
  }

 private:
  QString headerLine(int index) const {
    return index < header_.size() ? header_.at(index) : QString();
  }
  // The order stands in the second header line; when it is blank there, the third header line is
  // used.
  QString trimmedOrder() const {
    const QString order = trimBlanks(headerLine(1).mid(9, 11));
    return order.isEmpty() ? trimBlanks(headerLine(2).mid(9, 11)) : order;
  }
  // The finish of a line: the text after its first "~", at most 10 characters, up to the
  // first blank.
  static QString finishOf(const QString& line) {
    // "~White 3X2" gives "WHITE". A line without "~", or with a blank right after it, gives an
    // empty finish.
    const qsizetype tilde = line.indexOf(u'~');
    if (tilde < 0) return {};
    return line.mid(tilde + 1, 10).toUpper().section(u' ', 0, 0);
  }

  // Header lines up to and including the " Qty" line; false at the end of the report.
  bool readHeader() {
    // Only the header lines are cleared for a new block. The units, grid and finishes stay, which
    // is how a block inherits what it leaves out.
    header_.clear();
    bool firstGlass = true;
    while (next_ < lines_.size()) {
      const QString& line = lines_.at(next_++);
      header_ << line;
      if (line.startsWith(QStringLiteral("Quantity"))) {
        units_ = RoundHalfEven(Val(line.mid(10, 4)));
      } else if (line.startsWith(QStringLiteral("Glass"))) {
        // Every "Glass" line of a block sets the grid, so the last one counts, but only the first
        // sets the finish.
        if (!readGrid(line)) return false;
        if (firstGlass) finish_ = finishOf(line);
        firstGlass = false;
      } else if (line.startsWith(QStringLiteral("Batch"))) {
        // The header is counted from the line after "Batch", so headerLine(1) is the second line
        // after it.
        header_.clear();
      } else if (line.startsWith(QStringLiteral(" Qty"))) {
        if (header_.size() > 5) secondFinish_ = finishOf(header_.at(5));
        return true;
      }
    }
    return false;
  }

  // The grid "3X2": lites across and down, one bar fewer each way.
  bool readGrid(const QString& line) {
    // Looks at the single digits on both sides of the last capital "X". For "3X2" across_ becomes
    // 2 and down_ 1; "1X1" gives 0 and 0. The digit 0 is refused, so a bar count cannot go below
    // 0.
    const qsizetype x = line.lastIndexOf(u'X');
    auto digit = [&](qsizetype at) {
      return at >= 0 && at < line.size() && line.at(at) >= u'1' && line.at(at) <= u'9'
                 ? line.at(at).unicode() - u'0'
                 : -1;
    };
    if (x < 21 || digit(x - 1) < 0 || digit(x + 1) < 0) {
      // next_ has already moved past the Glass line, so as an index from 0 it equals that line's
      // number from 1.
      out_.fail(next_,
                QStringLiteral("THE GLASS LINE HOLDS NO GRID SUCH AS 3X2 FROM CHARACTER 21."));
      return false;
    }
    across_ = digit(x - 1) - 1;
    down_ = digit(x + 1) - 1;
    return true;
  }

  // Adds the row of one bar. `index` counts from 0 and must lie inside the lines; `bars` is the
  // number of crossing bars, and the quantity on the line is for one unit, so it is multiplied by
  // units_.
  bool addBar(int index, const QString& finish, const QString& order, int bars,
              const QString& bin) {
    const QString& line = lines_.at(index);
    double quantity = 0, length = 0;
    QString lengthText = line.mid(5, 10);
    GET_DECIMAL(lengthText);
    CUTLIST_RECORD row = siteRow();
    if (!readNumber(out_, index + 1, QStringLiteral("QUANTITY"), line.mid(0, 5), quantity) ||
        !readNumber(out_, index + 1, QStringLiteral("LENGTH"), lengthText, length) ||
        !readWhole(out_, index + 1, QStringLiteral("QUANTITY"), quantity * units_, row.QTY))
      return false;
    row.NAME = QStringLiteral("1/4x5/8");
    row.FINISH = finish;
    row.LENGTH = formattedLength(length * f_.unitFactor, QStringLiteral("###.0#"));
    row.ORDER = order;
    row.BIN_INFO = bin;
    // The spacing of the bars: equal lites along the bar.
    const QString spacingFormat = f_.metric ? QStringLiteral("###.0") : QStringLiteral("###.0##");
    // Starts from the length already converted and rounded in the row. A length of 30 crossed by 2
    // bars gives 30 / 3 = 10, written "10.00", and the remarks "\10.00\10.00\". Each entry is the
    // same spacing, not a running distance. With no crossing bars the remarks stay "\".
    const QString spacing =
        Format(Val(Format(double(row.LENGTH) / (bars + 1), spacingFormat)), kLengthFormat);
    row.REMARKS = QStringLiteral("\\");
    for (int b = 0; b < bars; ++b) row.REMARKS += spacing + u'\\';
    return addRow(out_, index + 1, row);
  }

  // Held by reference, so the caller's lines and format must outlive this object.
  const QStringList& lines_;
  const OrderFormat& f_;
  OrderParse out_;
  int next_ = 0;  // the next line to read
  QStringList header_;
  qint32 units_ = 0;
  int across_ = 0, down_ = 0;
  QString finish_, secondFinish_;
};

}  // namespace

OrderParse MERGE_GLASS_REPORT(const QStringList& lines, const OrderFormat& format) {
  return GlassReport(lines, format).run();
}

// A line starting with "P" opens a batch and sets the name and colour for the piece lines up to
// the next one. Pieces before the first such line get batch 0 and an empty name and finish.
OrderParse MERGE_P_RECORDS(const QStringList& lines, const OrderFormat&) {
  OrderParse out;
  int batch = 0;
  QString name, colour;
  for (int i = 0; i < lines.size(); ++i) {
    // A copy rather than a reference, because a "P" line is replaced below by the line after it.
    QString line = lines.at(i);
    if (line.startsWith(u'P')) {
      ++batch;
      name = line.mid(11, 6);
      colour = Val(line.mid(17, 1)) == 2 ? QStringLiteral("WHITE") : QStringLiteral("ALMOND");
      if (i + 1 >= lines.size()) break;
      // Moves i on as well, so the loop does not read the piece line twice and lineNo below names
      // the piece line. A "P" line at the very end has no piece and ends the loop.
      line = lines.at(++i);
    }
    if (blank(line)) continue;
    const int lineNo = i + 1;
    double thousandths = 0, quantity = 0;
    CUTLIST_RECORD row = siteRow();
    if (!readNumber(out, lineNo, QStringLiteral("LENGTH"), line.mid(36, 6), thousandths) ||
        !readNumber(out, lineNo, QStringLiteral("QUANTITY"), line.mid(26, 3), quantity) ||
        !readWhole(out, lineNo, QStringLiteral("QUANTITY"), quantity, row.QTY))
      return out;
    row.NAME = name;
    row.FINISH = colour;
    row.BATCH = QString::number(batch);
    // The length is in thousandths: "036500" is 36.5.
    row.LENGTH = formattedLength(thousandths / 1000);
    row.ORDER = line.mid(5, 10);
    row.BIN_INFO = trimBlanks(line.mid(43, 6).toUpper());
    row.REMARKS = line.mid(5, 20).toUpper();
    if (!addRow(out, lineNo, row)) return out;
  }
  return out;
}

// The first field holds both finish and name: "WH123AB45" gives the finish "WH" and the name
// "AB45", while characters 3 to 5 appear only in the remarks. Exactly 5 characters pass the check
// and leave the name empty.
OrderParse MERGE_PREFIX_CSV(const QStringList& lines, const OrderFormat&) {
  OrderParse out;
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    if (blank(lines.at(i))) continue;
    const QString line = lines.at(i) + kComma;
    auto field = [&](int n) { return orderField(line, n, kComma); };
    const QString first = field(1);
    if (first.size() < 5) {
      out.fail(lineNo,
               QStringLiteral("THE FIRST FIELD \"%1\" IS SHORTER THAN 5 CHARACTERS.").arg(first));
      return out;
    }
    double length = 0;
    if (!readNumber(out, lineNo, QStringLiteral("LENGTH"), field(4), length)) return out;
    CUTLIST_RECORD row = siteRow();
    row.NAME = first.mid(5);
    row.FINISH = first.left(2);
    row.LENGTH = float(length);
    row.QTY = 1;
    row.ORDER = field(2);
    row.BIN_INFO = field(3);
    row.REMARKS = first;
    if (!addRow(out, lineNo, row)) return out;
  }
  return out;
}

OrderParse MERGE_TAB(const QStringList& lines, const OrderFormat&) {
  OrderParse out;
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    if (blank(lines.at(i))) continue;
    const QStringList fields = lines.at(i).split(u'\t');
    // A line without a tab is passed over as text, not reported as an error.
    if (fields.size() == 1) continue;
    // A line whose third field has no value is not an order line.
    if (fields.size() < 3 || (Val(fields.at(2)) != 0 && fields.size() < 10)) {
      out.fail(
          lineNo,
          QStringLiteral("THE LINE HOLDS %1 FIELDS; AN ORDER LINE HOLDS 10.").arg(fields.size()));
      return out;
    }
    if (Val(fields.at(2)) == 0) continue;
    double length = 0, quantity = 0;
    CUTLIST_RECORD row = siteRow();
    if (!readNumber(out, lineNo, QStringLiteral("LENGTH"), fields.at(2), length) ||
        !readNumber(out, lineNo, QStringLiteral("QUANTITY"), fields.at(3), quantity) ||
        !readWhole(out, lineNo, QStringLiteral("QUANTITY"), quantity, row.QTY))
      return out;
    // Blanks are removed before the first two letters are taken for the name: "RAIL" with the
    // finish "dark bronze" gives the name "RAILDA" and the finish "DARKBRONZE".
    const QString finish = QString(fields.at(1)).remove(u' ').toUpper();
    row.NAME = fields.at(0).toUpper() + finish.left(2);
    row.FINISH = finish;
    row.LENGTH = Round_32nd(float(length));
    row.ORDER = (fields.at(4) + u'-' + fields.at(9)).toUpper();
    row.BIN_INFO = PlainForm(Val(fields.at(9)));
    row.REMARKS = fields.at(5) + fields.at(6) + fields.at(7);
    if (!addRow(out, lineNo, row)) return out;
  }
  return out;
}
