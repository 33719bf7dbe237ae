/*
 * Converts lengths between typed text, single-precision inches and display text in 32nds, and
 * decodes base-250 numbers. Typed text goes through GET_DECIMAL, which turns a fraction into
 * decimal text; Typed_Length and Typed_Number then read that text, the first leniently and the
 * second strictly. FRAC goes the other way for display. The functions share no state, but several
 * write their result into the caller's variable.
 */
#include "services/lengths.h"

#include <cfloat>
#include <cmath>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/text.h"

namespace {

// A base-250 digit; a character outside the code page counts as "?".
int digit(QChar c) {
  const int code = cp1252Code(c);
  return code < 0 ? '?' : code;
}

}  // namespace

QString GET_DECIMAL(QString& text) {
  QString s = text;
  // The sign comes off first so that a later hyphen can only be the separator between inches and
  // fraction. "-12-3/4" becomes "12-3/4", splits into 12 and "3/4", gives 12.75 and gets its sign
  // back as "-12.75".
  const bool negative = s.startsWith('-');
  if (negative) s.remove(0, 1);
  s = trimBlanks(s);
  if (s.endsWith('"')) s.chop(1);

  qsizetype split = s.indexOf('-');
  if (split < 0) split = s.indexOf(' ');
  const float whole = split > 0 ? StrictSingle(s.left(split)).value_or(0.0f) : 0.0f;
  const QString fraction = split >= 0 ? s.mid(split + 1) : s;
  qsizetype bar = fraction.indexOf('/');
  if (bar < 0) bar = fraction.indexOf('\\');
  if (bar >= 0) {
    const auto numerator = StrictSingle(fraction.left(bar));
    const auto denominator = StrictSingle(fraction.mid(bar + 1));
    // A missing number or a zero denominator skips the conversion, so there is no division by
    // zero.
    if (numerator && denominator && *denominator != 0) {
      s = SingleText(static_cast<float>(double(whole) + double(*numerator) / *denominator));
    }
  }
  if (negative) s.prepend('-');
  text = s;
  return s;
}

double Typed_Length(const QString& typed) {
  QString text = typed;
  return Val(GET_DECIMAL(text));
}

std::optional<double> Typed_Number(const QString& typed) {
  // Outer blanks go first, since GET_DECIMAL looks for the minus sign only at the very first
  // character.
  QString text = typed.trimmed();
  const auto value = StrictDouble(GET_DECIMAL(text));
  if (!value || std::fabs(*value) > FLT_MAX) return std::nullopt;
  return value;
}

QString FRAC(float value, bool decimalDisplay) {
  if (decimalDisplay) return Format(value, QStringLiteral("###0.0##"));
  // The nudge keeps a value just under a 32nd from dropping to the one below. 12.749 becomes
  // 12.7505, whose fraction times 32 is 24.016, so n is 24; without the nudge it would be 23.
  const float u = static_cast<float>(double(value) + 0.0015);
  // Compared in single precision; a value that is no number, or too large to be a
  // length, has no inches to show either.
  if (!(u >= 0.03f) || !std::isfinite(u)) return QStringLiteral("0.0");
  const double whole = std::floor(double(u));
  int n = static_cast<int>(std::floor((double(u) - whole) * 32));
  if (n > 31) n = 31;
  const QString wholeText = QString::number(whole, 'f', 0);
  if (n == 0) return ' ' + wholeText;
  // Reduces the fraction by halving: 24/32, 12/16, 6/8, 3/4. The loop ends only because n = 0 has
  // already returned above.
  int d = 32;
  while (n % 2 == 0) n /= 2, d /= 2;
  return (whole == 0 ? QString() : ' ' + wholeText) + ' ' + QString::number(n) + '/' +
         QString::number(d);
}

float Round_32nd(float value) {
  // 12.765 gives 408.48, nudged to 408.53, which rounds to 409 and returns 12.78125; without the
  // nudge it would round to 408.
  const double scaled = double(value * 32.0f) + 0.05;
  return static_cast<float>(std::nearbyint(scaled) / 32.0);
}

float Get_Min(float a, float b) {
  return b > a ? a : b;
}

float Get_Max(float a, float b) {
  return a > b ? a : b;
}

qint16 Find_iMin(qint16 a, qint16 b) {
  return a < b ? a : b;
}

qint32 Find_lMAX(qint32 a, qint32 b) {
  return a > b ? b : a;
}

qint16 Find_iMAX(qint16 a, qint16 b) {
  return a > b ? b : a;
}

void Get_Two_Char_Value(qint32& value, const QString& text) {
  if (text.size() < 2) return;
  // Characters after the second are ignored. Codes 131 and 0 give 32750, stored as 32565; codes
  // 132 and 0 give 33000, stored as 32000.
  const int number = digit(text[0]) * 250 + digit(text[1]);
  if (number > 32767 || number < -32768) {
    value = 32000;
  } else if (number >= 32564) {
    value = 32565;
  } else {
    value = number;
  }
}

bool Get_Four_Char_Value(qint16& value, const QString& text) {
  if (text.isEmpty()) {
    value = 0;
    return true;
  }
  if (text.size() < 4) return false;
  // 64 bits are needed because four digits can reach about 3.9 billion. Codes 0, 0, 1, 5 give 255.
  qint64 number = 0;
  for (int i = 0; i < 4; ++i) number = number * 250 + digit(text[i]);
  if (number > 32767) return false;
  value = static_cast<qint16>(number);
  return true;
}

void Base_250_Split(QString& text, QString& second) {
  const double x = std::fabs(Val(text));
  // q is rounded, not cut off, so `second` can be negative: 510 gives q = 2 and 12, while 1130
  // gives q = 5 and -115.
  const double q = std::nearbyint(x / 250);
  text = PlainForm(x);
  second = PlainForm(q + x - 250 * q);
}
