#include "services/text.h"

#include <limits>

#include "services/codepage.h"

namespace {

QString trimRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.left(end);
}

QString trimLeft(const QString& text) {
  qsizetype begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  return text.mid(begin);
}

// The raw n-th field (n >= 1) of the working text, or nothing when fewer than n
// delimiters follow. The working text is the text without trailing blanks plus one
// blank, which ends the last word of a blank-separated text.
std::optional<QString> rawField(const QString& text, qint64 n, const QString& delimiter) {
  const QString work = trimRight(text) + ' ';
  qsizetype previous = -1, found = -1;
  for (qint64 k = 0; k < n; ++k) {
    found = work.indexOf(delimiter, previous + 1);
    if (found < 0) return std::nullopt;
    if (k + 1 < n) previous = found;
  }
  return work.mid(previous + 1, found - previous - 1);
}

// The field EXTRACT and RTEXTRACT trim: field 1 for a number below 1, the whole text
// when there is no such field.
QString untrimmedField(const QString& text, int field, const QString& delimiter) {
  return rawField(text, field < 1 ? 1 : field, delimiter).value_or(text);
}

qsizetype countOverlapping(const QString& text, const QString& delimiter) {
  if (delimiter.isEmpty()) return 0;
  qsizetype count = 0;
  for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

QString trimBlanks(const QString& text) {
  return trimLeft(trimRight(text));
}

QStringList DelimitedFields(const QString& text, const QString& delimiter) {
  QStringList fields;
  const QString work = trimRight(text) + ' ';
  qsizetype previous = -1;
  for (qsizetype found = work.indexOf(delimiter); found >= 0;
       found = work.indexOf(delimiter, found + 1)) {
    fields.append(work.mid(previous + 1, found - previous - 1));
    previous = found;
  }
  return fields;
}

QString EXTRACT(const QString& text, qint16& field, const QString& delimiter) {
  if (field < 1) field = 1;
  return EXTRACT(text, static_cast<int>(field), delimiter);
}

QString EXTRACT(const QString& text, int field, const QString& delimiter) {
  return trimBlanks(untrimmedField(text, field, delimiter));
}

namespace {

// The bins between the joints of a plan line; the joint after the last bin lost its blanks.
QStringList JoinedBins(const QString& bins) {
  QStringList parts = (bins + QStringLiteral("  ")).split(kPlanBinJoint);
  if (trimBlanks(parts.last()).isEmpty()) parts.removeLast();
  return parts;
}

}  // namespace

int BinCount(const QString& bins) {
  if (bins.contains(kPlanBinJoint)) return int(JoinedBins(bins).size());
  return int(bins.count(QLatin1Char('\\')));
}

QString BinElement(const QString& bins, int i) {
  if (!bins.contains(kPlanBinJoint)) return EXTRACT(bins, i, QStringLiteral("\\"));
  const QStringList parts = JoinedBins(bins);
  return trimBlanks(i >= 1 && i <= parts.size() ? parts.at(i - 1) : bins);
}

QString RTEXTRACT(const QString& text, qint16& field, const QString& delimiter) {
  if (field < 1) field = 1;
  return RTEXTRACT(text, static_cast<int>(field), delimiter);
}

QString RTEXTRACT(const QString& text, int field, const QString& delimiter) {
  return trimRight(untrimmedField(text, field, delimiter));
}

qint32 Vvcount_(QString& text, const QString& delimiter) {
  text = trimRight(text);
  const qsizetype count = countOverlapping(text, delimiter);
  return static_cast<qint32>(qMin<qsizetype>(count, std::numeric_limits<qint32>::max()));
}

QString Process_Delimiter(const QString& line, const QString& delimiter) {
  const QString replacement =
      delimiter == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
  QStringList fields;
  for (const QString& raw : DelimitedFields(line, delimiter)) fields << trimBlanks(raw);
  // A quoted field split by the delimiter is joined again up to the piece that closes the
  // quote, however many delimiters it held (remarks such as "RED, 2 LITES, GRID" would
  // otherwise shift every later field, length and quantity too). A quote that never
  // closes has only the delimiter after its first piece replaced.
  // A piece closes the quote when it ends with an odd number of quotes: inside a quoted field
  // a doubled quote is a quote of the text (a spreadsheet writes 36" X 48", GRID as
  // "36"" X 48"", GRID"), and the opening quote of a piece opens rather than closes.
  const auto closes = [](QStringView f) {
    qsizetype quotes = 0;
    while (quotes < f.size() && f.at(f.size() - 1 - quotes) == QLatin1Char('"')) ++quotes;
    return quotes % 2 == 1;
  };
  QString result;
  for (qsizetype k = 0; k < fields.size(); ++k) {
    const QString& f = fields[k];
    const bool split = f.startsWith('"') && !closes(QStringView(f).mid(1));
    if (!split) {
      result += f + delimiter;
      continue;
    }
    qsizetype last = k + 1;
    while (last < fields.size() && !closes(fields[last])) ++last;
    if (last >= fields.size()) {  // never closed
      result += f + replacement;
      continue;
    }
    for (; k < last; ++k) result += fields[k] + replacement;
    result += fields[last] + delimiter;
  }
  return result;
}

QString Remove_BYTE(const QString& text, const QString& c) {
  if (c.size() != 1) return text;
  QString result = text;
  result.remove(c[0]);
  return result;
}

QString Replace_BYTE(const QString& text, const QString& c, const QString& replacement) {
  if (c.size() != 1) return text;
  QString result;
  result.reserve(text.size());
  for (const QChar ch : text) {
    if (ch == c[0]) {
      result += replacement;
    } else {
      result += ch;
    }
  }
  return result;
}

QString Remove_Chars(const QString& text, const QString& set) {
  QString result;
  result.reserve(text.size());
  for (const QChar ch : text) {
    if (!set.contains(ch)) result += ch;
  }
  return result;
}

QString Remove(const QString& text, const QString& c) {
  return Remove_BYTE(text, c);
}

qint16 ASC_REPEAT(const QString& text, const QString& c) {
  if (c.size() != 1) return 0;
  return static_cast<qint16>(qMin<qsizetype>(text.count(c[0]), 32767));
}

qint32 Count_Char_Code(const QString& text, qint32 code) {
  if (text.isEmpty() || code < 0 || code > 255) return 0;
  return static_cast<qint32>(text.count(cp1252Char(code)));
}

qint16 Get_Field_Index(const QString& list, const QString& value, const QString& delimiter) {
  if (value.isEmpty() || delimiter.isEmpty()) return 0;
  const QStringList fields = DelimitedFields(list + delimiter, delimiter);
  for (qsizetype k = 0; k < fields.size() && k < 32767; ++k) {
    if (trimBlanks(fields[k]) == value) return static_cast<qint16>(k + 1);
  }
  return 0;
}

void INSERT_STRING(const QString& value, QString& text, int n, const QString& delimiter) {
  if ((value.isEmpty() && text.isEmpty()) || delimiter.isEmpty() || n < 1) return;
  QStringList fields = text.split(delimiter);
  while (fields.size() < n) fields.append(QString());
  fields[n - 1] = value;
  text = fields.join(delimiter);
}

QString Get_Short_Path(const QString& path) {
  const QString sep = QStringLiteral("\\");
  QString result = EXTRACT(path, 1, sep);
  const QStringList fields = DelimitedFields(path + sep, sep);
  for (qsizetype k = 1; k < fields.size(); ++k) {
    const QString part = trimBlanks(fields[k]);
    result += sep;
    result += part.size() <= 8 ? part : part.left(6) + QStringLiteral("~1");
  }
  return result;
}

QString NULL_CHECK(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  return value.toString();
}

QString Char_Code_Text(const QString& text) {
  QString result;
  for (const char byte : toCp1252(text)) {
    result += ' ' + QString::number(static_cast<unsigned char>(byte));
  }
  return result;
}

QString fieldForMessage(const QString& text) {
  constexpr qsizetype kShown = 40;
  const QString t = trimBlanks(text);
  return t.size() > kShown ? t.left(kShown) + QStringLiteral("...") : t;
}

QString notANumberMessage(const QString& what, const QString& text) {
  return QStringLiteral("THE %1 \"%2\" IS NOT A NUMBER.").arg(what, fieldForMessage(text));
}
