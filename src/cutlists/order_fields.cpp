/*
 * Turns pieces of order lines into values and adds checked rows to an OrderParse. The simple
 * readers hand back a value, or nothing for text they cannot use, and leave the reporting to the
 * caller. Those that take an OrderParse build on them: when one returns false, the whole parse has
 * already failed.
 */
#include "cutlists/order_fields.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "cutlists/order_format.h"
#include "services/basic.h"
#include "services/lengths.h"
#include "services/text.h"

bool blankLine(const QString& line) {
  return line.trimmed().isEmpty();
}

QString orderField(const QString& line, int n, const QString& delimiter) {
  if (n < 1) n = 1;
  // Without a delimiter the whole line is field 1 and no other field exists.
  if (delimiter.isEmpty()) return n == 1 ? trimBlanks(line) : QString();
  qsizetype start = 0;
  for (int i = 1; i < n; ++i) {
    const qsizetype at = line.indexOf(delimiter, start);
    if (at < 0) return {};
    start = at + delimiter.size();
  }
  qsizetype end = line.indexOf(delimiter, start);
  if (end < 0) end = line.size();
  return trimBlanks(line.mid(start, end - start));
}

bool hasOrderField(const QString& line, int n, const QString& delimiter) {
  if (n < 1) n = 1;
  if (delimiter.isEmpty()) return n == 1;
  // Stricter than orderField: "A,B" gives B as field 2 there, but only "A,B," holds field 2 here.
  return line.count(delimiter) >= n;
}

std::optional<double> orderNumber(const QString& text) {
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0.0;
  // The whole text must match, so "12A" is refused here instead of being read as far as it goes.
  if (!number.match(t).hasMatch()) return std::nullopt;
  return Val(t);
}

std::optional<double> orderLength(const QString& text) {
  QString t = text.trimmed();
  if (t.contains(u'/')) t = GET_DECIMAL(t);
  return orderNumber(t);
}

float roundLength(double value) {
  // 36.0625 becomes 36062.5, rounds to 36063 and gives 36.063.
  return float(std::round(value * 1000.0) / 1000.0);
}

qint32 roundHalfEven(double value) {
  return RoundHalfEven(value);
}

std::optional<qint16> wholeNumber(double value) {
  const double r = std::nearbyint(value);
  // Tested after rounding: 32767.4 fits, while 32767.5 becomes 32768 and is refused.
  if (r < -32768 || r > 32767) return std::nullopt;
  return qint16(RoundHalfEven(value));
}

double leadingValue(const QString& text) {
  return Val(text);
}

QString impossiblePiece(double quantity, double length) {
  // A length beyond what the list's single column holds would be stored as infinite.
  if (std::isinf(length) || std::fabs(length) > std::numeric_limits<float>::max())
    return QStringLiteral("THE LENGTH IS TOO LARGE.");
  // The negated test also refuses NaN, for which every comparison of size is false.
  if (!(length > 0))
    return QStringLiteral("THE LENGTH %1 IS NOT A LENGTH THAT CAN BE CUT.").arg(PlainForm(length));
  if (quantity < 0) return QStringLiteral("THE QUANTITY %1 IS BELOW 0.").arg(PlainForm(quantity));
  return {};
}

bool readNumber(OrderParse& out, int place, const QString& what, const QString& text,
                double& value) {
  const auto v = orderNumber(text);
  if (!v) {
    // Passing errorUnit on keeps "RECORD" for a record file; the default of fail would put "LINE"
    // in its place.
    out.fail(place, notANumberMessage(what, text), out.errorUnit);
    return false;
  }
  value = *v;
  return true;
}

bool readWhole(OrderParse& out, int place, const QString& what, double value, qint16& result) {
  const auto v = wholeNumber(value);
  if (!v) {
    out.fail(place, QStringLiteral("THE %1 IS TOO LARGE.").arg(what), out.errorUnit);
    return false;
  }
  result = *v;
  return true;
}

bool addRow(OrderParse& out, int place, const CUTLIST_RECORD& row) {
  if (const QString why = impossiblePiece(row.QTY, row.LENGTH); !why.isEmpty()) {
    out.fail(place, why, out.errorUnit);
    return false;
  }
  // Row 200001 fails the parse, and fail then drops the 200000 rows before it.
  if (out.rows.size() >= kMaxOrderRows) {
    out.fail(place, QStringLiteral("THE FILE GIVES MORE THAN %1 ROWS.").arg(kMaxOrderRows),
             out.errorUnit);
    return false;
  }
  out.rows.push_back(row);
  return true;
}
