#include "cutlists/order_notch.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

#include "cutlists/order_fields.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/text.h"

namespace {

const QString kComma = QStringLiteral(",");
const QString kRecord = QStringLiteral("RECORD");
constexpr double kMillimetresPerInch = 25.4;

// The bars of a grid code: `across` vertical bars and `down` horizontal bars. A code that
// ends with "C" gives them by its first and fourth characters, any other code one fewer
// each. False when that leaves a negative count (a code that cannot be read).
bool gridBars(const QString& code, int& across, int& down) {
  across = int(Val(code.mid(0, 1)));
  down = int(Val(code.mid(3, 1)));
  if (!code.endsWith(u'C')) {
    --across;
    --down;
  }
  return across >= 0 && down >= 0;
}

// Positions after the first four characters of a line: "XXX:10,20,35".
std::vector<double> customPositions(const QString& line) {
  std::vector<double> positions;
  QStringList items = line.mid(4).split(u',');
  while (!items.isEmpty() && trimBlanks(items.last()).isEmpty()) items.removeLast();
  for (const QString& item : items) positions.push_back(Val(item));
  return positions;
}

// Where a crossing of the bar would be notched off it (its place from the bar's start, the
// distances run on from one another): a custom position beyond the bar's end or at its start,
// or more bars than the window has room for. The notcher would punch it into the next piece,
// or pass over a distance of 0.
std::optional<double> crossingOffBar(const QString& notches, double length) {
  double at = 0;
  for (const QString& distance : notches.split(u'\\', Qt::SkipEmptyParts)) {
    at += Val(distance);
    if (!(at > 0) || !(at <= length)) return at;
  }
  return std::nullopt;
}

// The row of one kind of bar of a window.
bool addBars(OrderParse& out, int place, CUTLIST_RECORD bars, double length, double quantity,
             const QString& notches) {
  bars.LENGTH = float(length);
  bars.REMARKS = notches;
  if (length > 0) {
    if (const auto at = crossingOffBar(notches, double(bars.LENGTH))) {
      out.fail(place,
               QStringLiteral("THE BARS DO NOT FIT: A CROSSING AT %1 FALLS OFF A BAR OF %2.")
                   .arg(PlainForm(*at), PlainForm(bars.LENGTH)),
               out.errorUnit);
      return false;
    }
  }
  return readWhole(out, place, QStringLiteral("QUANTITY"), quantity, bars.QTY) &&
         addRow(out, place, bars);
}

CUTLIST_RECORD notchRow() {
  CUTLIST_RECORD row;
  row.MACHINE = 0;
  row.QTY_CUT = 0;
  return row;
}

}  // namespace

void NotchRun::nextWindow(int binRows, int binSlots) {
  if (number == 0) {
    number = 1;
    return;
  }
  if (++number > binRows) {
    number = 1;
    if (++letter >= binSlots) {
      letter = 0;
      ++rack;
    }
  }
}

QString NotchRun::slot() const {
  return QString(QChar(u'A' + letter)) + QString::number(number);
}

QString notchList(int crossing, double span, double extra, double cutback, double unit) {
  if (crossing <= 0) return QStringLiteral("\\\\");
  if (crossing == 1)
    return u'\\' + Format((span - cutback) / 2 * unit, QStringLiteral("#.###")) + u'\\';
  // The lite between two bars; the first notch is half a muntin into the first lite.
  const double lite = (span + extra - cutback - crossing * kMuntinWidth) / (crossing + 1);
  QString list = u'\\' +
                 Format((lite + kMuntinWidth / 2 - extra / 2) * unit, QStringLiteral("##.###")) +
                 u'\\';
  const QString next = Format((lite + kMuntinWidth) * unit, QStringLiteral("#.###")) + u'\\';
  for (int i = 1; i < crossing; ++i) list += next;
  return list;
}

QString customNotchList(const std::vector<double>& positions, double unit) {
  if (positions.empty()) return QStringLiteral("\\\\");
  QString list = QStringLiteral("\\");
  double last = 0;
  for (double p : positions) {
    list += Format((p - last) * unit, QStringLiteral("#.###")) + u'\\';
    last = p;
  }
  return list;
}

OrderParse MERGE_NOTCH_CSV(const QStringList& lines, const OrderFormat& f, NotchRun& run) {
  OrderParse out;
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines.at(i);
    if (line.startsWith(u'<')) {
      if (i + 1 >= lines.size()) break;
      line = lines.at(++i);
    }
    if (line.startsWith(u'#') || line.startsWith(u'"')) continue;
    if (!line.endsWith(kComma)) line += kComma;
    line.remove(u'"');
    auto field = [&](int n) { return orderField(line, n, kComma); };
    if (field(1).isEmpty() || field(11).toUpper().isEmpty()) continue;
    if (field(1) == QStringLiteral("*")) {
      // The window line follows its marker line.
      if (i + 1 >= lines.size()) break;
      line = lines.at(++i);
      line.remove(u'"');
    }
    const int lineNo = i + 1;
    const QString code = field(11).toUpper();
    if (code.isEmpty()) continue;
    const double width = Val(field(5));
    const double height = Val(field(6));
    const double extraWidth = Val(field(12));
    const double extraHeight = Val(field(13));
    QString name = field(10).toUpper();
    if (name.isEmpty()) name = QStringLiteral("XX");

    run.nextWindow(f.binRows, f.binSlots);
    // The window is given in inches; the list keeps its lengths in the display unit.
    const double unit = f.unitFactor;
    int across = 0, down = 0;
    QString horizontal, vertical;
    if (code == QStringLiteral("CUSTOM")) {
      // Positions across on the next line, positions down on the one after.
      if (i + 2 >= lines.size()) {
        out.fail(lineNo, QStringLiteral("THE CUSTOM GRID LACKS ITS TWO LINES OF POSITIONS."));
        return out;
      }
      const auto positionsAcross = customPositions(lines.at(++i));
      const auto positionsDown = customPositions(lines.at(++i));
      across = int(positionsAcross.size());
      down = int(positionsDown.size());
      horizontal = customNotchList(positionsAcross, unit);
      vertical = customNotchList(positionsDown, unit);
    } else {
      if (!gridBars(code, across, down)) {
        out.fail(lineNo,
                 QStringLiteral("THE GRID CODE \"%1\" CANNOT BE READ.").arg(fieldForMessage(code)));
        return out;
      }
      horizontal = notchList(across, width, extraWidth, f.cutback, unit);
      vertical = notchList(down, height, extraHeight, f.cutback, unit);
    }

    const QString order = field(17).left(15);
    const double windows = Val(field(2));
    CUTLIST_RECORD row = notchRow();
    if (f.field[kPartName] != 0) row.NAME = name;
    row.FINISH = f.field[kFinish] != 0 ? order.left(6) : QStringLiteral("NONE");
    row.ORDER = order + u'-';
    row.BIN_INFO = QString::number(run.rack) + u'-' + run.slot() + u'-' +
                   QString::number(RoundHalfEven(Val(order.mid(3, 3))));
    // The horizontal bars are crossed by the vertical ones, and the other way round.
    if (down != 0 &&
        !addBars(out, lineNo, row, (width - f.cutback) * unit, down * windows, horizontal))
      return out;
    if (across != 0 &&
        !addBars(out, lineNo, row, (height - f.cutback) * unit, across * windows, vertical))
      return out;
  }
  return out;
}

namespace {

// The layout of a GKV record.
constexpr qsizetype kHeaderLengthAt = 674;
constexpr qsizetype kRecordSize = 520;

class GkvRecord {
 public:
  explicit GkvRecord(const char* bytes) : bytes_(bytes) {}
  QString text(int offset, int size) const { return fromCp1252(QByteArray(bytes_ + offset, size)); }
  float number(int offset) const { return qFromLittleEndian<float>(bytes_ + offset); }
  char byte(int offset) const { return bytes_[offset]; }

 private:
  const char* bytes_;
};

}  // namespace

OrderParse MERGE_GKV(const QByteArray& bytes, const OrderFormat& f, NotchRun& run) {
  OrderParse out;
  out.errorUnit = kRecord;
  if (bytes.size() < kHeaderLengthAt + 4) {
    out.fail(0, QStringLiteral("THE FILE IS TOO SHORT FOR A GKV HEADER."), kRecord);
    return out;
  }
  const qint64 headerLength = qFromLittleEndian<qint32>(bytes.constData() + kHeaderLengthAt);
  if (headerLength < kHeaderLengthAt + 4 || headerLength > bytes.size()) {
    out.fail(0,
             QStringLiteral("THE HEADER LENGTH %1 DOES NOT FIT A FILE OF %2 BYTES.")
                 .arg(headerLength)
                 .arg(bytes.size()),
             kRecord);
    return out;
  }
  const qsizetype records = (bytes.size() - headerLength) / kRecordSize;
  const QByteArray rest = bytes.mid(headerLength + records * kRecordSize);
  if (rest.count('\0') != rest.size()) {
    out.fail(
        int(records + 1),
        QStringLiteral("THE RECORD HOLDS ONLY %1 OF %2 BYTES.").arg(rest.size()).arg(kRecordSize),
        kRecord);
    return out;
  }

  QString label = QStringLiteral("0");
  for (qsizetype r = 0; r < records; ++r) {
    const int recordNo = int(r + 1);
    const GkvRecord rec(bytes.constData() + headerLength + r * kRecordSize);
    if (rec.byte(83) == 0) continue;  // an empty or partial record
    const float values[] = {rec.number(40), rec.number(44), rec.number(116), rec.number(120),
                            rec.number(296)};
    for (float v : values) {
      if (!std::isfinite(v) || std::fabs(v) > 1e6f) {
        out.fail(recordNo, QStringLiteral("THE RECORD HOLDS A SIZE THAT CANNOT BE READ."), kRecord);
        return out;
      }
    }
    const double width = values[0] / kMillimetresPerInch;
    const double height = values[1] / kMillimetresPerInch;
    const double extraHeight = values[2] / kMillimetresPerInch;
    const double extraWidth = values[3] / kMillimetresPerInch;
    QString name = trimBlanks(rec.text(104, 10).section(u'-', 0, 0));
    if (name.isEmpty()) name = QStringLiteral("XX");
    const QString code = trimBlanks(rec.text(83, 6));

    run.nextWindow(f.binRows, f.binSlots);
    if (code == QStringLiteral("CUSTOM")) {
      out.notices << QStringLiteral(
                         "CUSTOM\nRECORD %1 WAS LEFT OUT: CUSTOM GRIDS ARE NOT "
                         "SUPPORTED IN GKV FILES.")
                         .arg(recordNo);
      continue;
    }
    run.cutback = float(values[4] / kMillimetresPerInch);
    int across = 0, down = 0;
    if (!gridBars(code, across, down)) {
      out.fail(recordNo, QStringLiteral("THE GRID CODE \"%1\" CANNOT BE READ.").arg(code), kRecord);
      return out;
    }
    QString bin;
    if (f.binSlots != 0) {
      label = GEt_Next_Bin(label, f.binSlots, f.binRows, f.buildCode);
      bin = label;
    } else {
      bin = QString::number(run.rack) + u'-' + run.slot() + u'-';
    }

    CUTLIST_RECORD row = notchRow();
    row.FINISH = f.field[kFinish] != 0 ? trimBlanks(rec.text(216, 25)) : QStringLiteral("NONE");
    row.ORDER = trimBlanks(rec.text(464, 20));
    row.BIN_INFO = bin;
    // The grid is worked out in inches; the list keeps its lengths in the display unit.
    const double unit = f.unitFactor;
    if (down != 0) {
      row.NAME = name;
      if (!addBars(out, recordNo, row, (width - run.cutback) * unit, down,
                   notchList(across, width, extraWidth, run.cutback, unit)))
        return out;
    }
    if (across != 0) {
      row.NAME =
          f.field[kPartName] != 0 ? name + u'-' + PlainForm(kMuntinWidth) : CUTLIST_RECORD().NAME;
      if (!addBars(out, recordNo, row, (height - run.cutback) * unit, across,
                   notchList(down, height, extraHeight, run.cutback, unit)))
        return out;
    }
  }
  return out;
}
