/*
 * Reads line ends from files, waits on a clock, and turns nullable database values, numbers and
 * times into plain values or text. The functions keep no state between calls. FileLineCount first
 * asks FileEOLChars which line end to count, so both open the file on their own. NullCheckInt and
 * NullCheckSingle share numberOf, which separates "no number" from 0 before either applies its own
 * range.
 */
#include "services/utility_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <limits>

#include "services/basic.h"
#include "services/clock.h"

QString FileEOLChars(const QString& strFile) {
  QFile file(strFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = file.read(1024);
  // The pair is tested first because it holds both single characters; a later test would report
  // "\r" for it.
  if (head.contains("\r\n")) return "\r\n";
  if (head.contains('\r')) return "\r";
  if (head.contains('\n')) return "\n";
  return {};
}

qint32 FileLineCount(const QString& strFileName) {
  const QByteArray eol = FileEOLChars(strFileName).toLatin1();
  QFile file(strFileName);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  constexpr qint64 kPiece = 31477;
  qint32 count = 0;
  QByteArray carry;
  bool any = false;
  bool endsWithEol = false;
  while (!file.atEnd()) {
    const QByteArray piece = carry + file.read(kPiece);
    if (piece.isEmpty()) break;
    any = true;
    if (eol.isEmpty()) {
      carry.clear();
    } else {
      qsizetype at = 0, last = -1;
      while ((at = piece.indexOf(eol, at)) >= 0) {
        ++count;
        last = at;
        at += eol.size();
      }
      // A line end cut by the piece boundary is found again with the next piece.
      const qsizetype keepFrom = last >= 0 ? last + eol.size() : 0;
      // Up to eol.size() - 1 bytes are kept, and none that were already counted. With "\r\n", a
      // piece ending in "\r" carries that byte over; one ending in "\r\n" carries nothing.
      carry = piece.mid(std::max(keepFrom, piece.size() - eol.size() + 1));
      endsWithEol = piece.endsWith(eol);
    }
    QCoreApplication::processEvents();
  }
  if (!any) return 0;
  return endsWithEol ? count : count + 1;
}

void TwoSecondDelay(Clock& clock, bool) {
  // Whole seconds later than start + 1.728 s: the second after next. Only the start's place in
  // its second comes from the time of day; the wait itself runs on the steady count, so a clock
  // set back meanwhile cannot stretch it.
  const qint64 until = clock.elapsedMs() + 2000 - clock.now().time().msec();
  while (clock.elapsedMs() < until) clock.idle(10);
}

QString NullCheck(const QVariant& Item) {
  return Item.isNull() ? QString() : Item.toString();
}

QString NullCheckSpecial(const QVariant& Item) {
  return Item.isNull() ? QStringLiteral(" ") : Item.toString();
}

namespace {

std::optional<double> numberOf(const QVariant& item) {
  if (item.isNull()) return std::nullopt;
  // True is -1 here, where QVariant's own conversion would give 1.
  if (item.typeId() == QMetaType::Bool) return item.toBool() ? -1.0 : 0.0;
  if (IsNumberVariant(item)) return item.toDouble();
  return StrictDouble(item.toString());
}

}  // namespace

qint16 NullCheckInt(const QVariant& Item) {
  const auto value = numberOf(Item);
  if (!value || !std::isfinite(*value)) return 0;
  const double rounded = std::nearbyint(*value);  // halves to even
  // The range is checked after rounding: 32767.4 still gives 32767, but 32767.5 rounds to 32768
  // and gives 0.
  if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
    return 0;
  return static_cast<qint16>(rounded);
}

float NullCheckSingle(const QVariant& Item) {
  const auto value = numberOf(Item);
  // The check comes before the cast, which is undefined for a double beyond the range of float.
  if (!value || std::abs(*value) > std::numeric_limits<float>::max()) return 0;
  return static_cast<float>(*value);
}

QString Fractionize(float Number) {
  const QString text = SingleText(Number);
  const int point = text.indexOf('.');
  if (point < 0) return text;
  const QString whole = text.left(point);
  const float fraction = static_cast<float>(Val(text.mid(point)));
  int n = 1;
  float e = 0;
  // Tries numerators upwards until the denominator prints without a decimal point. For .75: 1/.75
  // and 2/.75 do not, 3/.75 = 4 does, giving "3/4".
  for (; n <= 1000; ++n) {
    e = static_cast<float>(n) / fraction;
    if (!SingleText(e).contains('.')) break;
  }
  return whole + " " + QString::number(n) + "/" + SingleText(e);
}

QString SerializeDateTime(const QDateTime& now) {
  // Times within the same ten seconds give the same text.
  return now.toString("MMddhhmm") + QString::number(now.time().second() / 10);
}

QString ReplaceCS(const QString& strWork, const QString& strOld, const QString& strNew,
                  qint16 intOPMode, bool* blnUpdated) {
  if (blnUpdated) *blnUpdated = false;
  const int mode = intOPMode == 0 ? 1 : intOPMode;
  const int compare = std::abs(mode) - 1;
  // Only exact (0) and letter-case-blind (1) comparisons exist.
  if (compare > 1 || strOld.isEmpty()) return strWork;
  const Qt::CaseSensitivity cs = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QString result = strWork;
  auto replaceAll = [&](const QString& old) {
    qsizetype at = 0;
    while ((at = result.indexOf(old, at, cs)) >= 0) {
      result.replace(at, old.size(), strNew);
      at += strNew.size();  // go on after the inserted text
      if (blnUpdated) *blnUpdated = true;
    }
  };
  // Below 0 the characters are handled one after another, so a later one also matches text
  // inserted for an earlier one: "a" with strOld "ab" and strNew "xb" becomes "xb", then "xxb".
  if (mode > 0)
    replaceAll(strOld);
  else
    for (const QChar c : strOld) replaceAll(QString(c));
  return result;
}
