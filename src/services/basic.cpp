/*
 * Reads numbers out of text and writes numbers as text in plain, exponent and pattern form. For
 * output, a value is first turned into decimal digits with a point position, and layout or
 * formatSection then works on those digits, so rounding and placing are done in decimal. For
 * input, Val takes as much of the beginning of a text as reads as a number, while the Strict
 * functions accept the whole text or return nothing. Both ways end in cStrtod, which keeps the
 * process's locale out of the result.
 */
#include "services/basic.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// A non-negative decimal number: 0.d1d2...dn x 10^point. No leading or trailing zeros in
// `digits`; empty digits is zero.
struct Decimal {
  // 12.5 is digits "125" with point 2; 0.05 is "5" with point -1.
  std::string digits;
  int point = 0;
};

// Dropping zeros at the end leaves the point alone, because it is counted from the first digit.
void stripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Gives zero a single form, empty digits and point 0, which the callers test for.
  if (d.digits.empty()) d.point = 0;
}

// Reads the output of std::to_chars in scientific form ("1.25e+01").
Decimal fromScientific(const char* begin, const char* end) {
  // "1.25e+01" gives digits "125" and exponent 1, hence point 2, since the point here stands
  // before the first digit.
  Decimal d;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  }
  int exponent = 0;
  // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
  if (p != end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  // Scientific form starts with a zero only for zero itself, so the point needs no correction for
  // the digits erased.
  d.digits.erase(0, lead);
  d.point = exponent + 1;
  stripTrailingZeros(d);
  return d;
}

// Without a precision std::to_chars gives the shortest digits that read back as the same value. A
// precision counts the digits after the point, so 6 means 7 significant digits.
template <typename T>
Decimal scientific(T value, int precision = -1) {
  char buf[64];
  const auto r =
      precision < 0
          ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
          : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
  return fromScientific(buf, r.ptr);
}

// The shortest decimal digits of a single, at most 7 significant.
Decimal singleDigits(float value) {
  // Infinity and NaN become empty digits too, and so are written as 0.
  if (!std::isfinite(value) || value == 0) return {};
  const float a = std::fabs(value);
  Decimal d = scientific(a);
  // The shortest form of a single can need more than 7 digits: 16777216 has 8 and becomes 1.677722
  // x 10^7.
  if (d.digits.size() > 7) d = scientific(a, 6);
  return d;
}

// The digits of a double: a value that is exactly a single and has a short single form
// takes that form (a widened single must not show its binary tail); otherwise the
// shortest round-trip form, at most 15 significant digits.
Decimal numberDigits(double value) {
  if (!std::isfinite(value) || value == 0) return {};
  const double a = std::fabs(value);
  // The range is tested first because converting a double beyond the range of float is undefined.
  if (a <= FLT_MAX && static_cast<double>(static_cast<float>(a)) == a) {
    Decimal d = scientific(static_cast<float>(a));
    // A single 0.1 widened to double comes out as 0.1, not 0.10000000149011612. A whole number
    // such as 16777216 needs 8 digits and goes on to the double form, which keeps them all.
    if (d.digits.size() <= 7) return d;
  }
  Decimal d = scientific(a);
  // 0.1 + 0.2 needs 17 digits; cut to 15 it is 0.3, as the zeros at the end are stripped.
  if (d.digits.size() > 15) d = scientific(a, 14);
  return d;
}

// Writes digits in fixed notation, or in exponent notation ("1.5E-06", "1E+15") for
// very small values and for values from 10^maxFixedExponent up.
QString layout(const Decimal& d, bool leadingZero, int maxFixedExponent) {
  if (d.digits.empty()) return QStringLiteral("0");
  const int n = static_cast<int>(d.digits.size());
  const int exponent = d.point - 1;
  std::string out;
  // 0.00001 has exponent -5 and is still written in fixed form; 0.000001 becomes "1E-06".
  if (exponent >= maxFixedExponent || exponent < -5) {
    out.push_back(d.digits[0]);
    if (n > 1) out += "." + d.digits.substr(1);
    char expText[16];
    std::snprintf(expText, sizeof expText, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += expText;
  } else if (d.point <= 0) {
    // For 0.05 the point is -1, so one zero goes between the point and the digit: "0.05", or ".05"
    // without the leading zero.
    if (leadingZero) out.push_back('0');
    out += "." + std::string(-d.point, '0') + d.digits;
  } else if (d.point >= n) {
    // Puts back the zeros stripped from a whole number: digits "12" with point 4 give "1200".
    out = d.digits + std::string(d.point - n, '0');
  } else {
    out = d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
  }
  return QString::fromLatin1(out.c_str());
}

// The C library reads numbers in the process's locale, which the application object takes
// from the environment: under a German locale strtod stopped at the point of "3.5". Every
// number here is in C form.
double cStrtod(const std::string& number) {
  // Made at the first call and kept for the rest of the run, so it is not freed.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(number.c_str(), nullptr, c);
}

bool isBlank(QChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only ASCII digits count. QChar's own test also accepts digits of other scripts, which toLatin1
// could not carry over.
bool isDigit(QChar c) {
  return c >= '0' && c <= '9';
}

// Matches [+-]?(digits[.digits]|.digits)([eEdD][+-]?digits)? over the whole text; the
// text in C form, exponent letter as "e", in `out`.
bool strictNumberText(const QString& text, std::string& out) {
  // On false `out` may hold part of a number, so callers use it only after true.
  qsizetype b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  qsizetype i = b;
  out.clear();
  if (i < e && (text[i] == '+' || text[i] == '-')) out.push_back(text[i++].toLatin1());
  int mantissaDigits = 0;
  while (i < e && isDigit(text[i])) out.push_back(text[i++].toLatin1()), ++mantissaDigits;
  if (i < e && text[i] == '.') {
    out.push_back('.');
    ++i;
    while (i < e && isDigit(text[i])) out.push_back(text[i++].toLatin1()), ++mantissaDigits;
  }
  // Refuses a lone sign or point, while "5." and ".5" both pass.
  if (mantissaDigits == 0) return false;
  if (i < e && QStringLiteral("eEdD").contains(text[i])) {
    // strtod does not know "d" as an exponent letter, so all four letters are written as "e".
    out.push_back('e');
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) out.push_back(text[i++].toLatin1());
    int exponentDigits = 0;
    while (i < e && isDigit(text[i])) out.push_back(text[i++].toLatin1()), ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  // Anything left over refuses the text, such as the blank inside "1 2" or the comma in "3,5".
  return i == e;
}

// Rounds to `decimals` places after the point, halves away from zero.
Decimal roundDecimals(Decimal d, int decimals) {
  if (d.digits.empty()) return d;
  // The number of digits that stay. 1.005 to 2 places has digits "1005" and point 1, so 3 stay and
  // the following 5 rounds up to 1.01, although the binary value lies slightly below 1.005.
  const int keep = d.point + decimals;
  if (keep >= static_cast<int>(d.digits.size())) return d;
  // The first digit lies more than one place behind the last one kept, so the value is under half
  // a unit and rounds to zero: 0.004 to 1 place.
  if (keep < 0) return {};
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // Every kept digit was a 9, or none was kept: 9.99 to 1 place becomes "100" with point 2,
      // and 0.06 becomes "1" with point 0.
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  stripTrailingZeros(d);
  return d;
}

// One token of a number pattern.
struct Token {
  // `text` is filled for Literal only.
  enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
  QString text;
};

std::vector<QString> splitSections(const QString& pattern) {
  // There is at least one section even for an empty pattern, so Format can rely on sections[0].
  std::vector<QString> sections(1);
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == '"') quoted = !quoted;
    // The backslash is kept for tokenize, which needs it to see the next character as a literal;
    // here it only stops "\;" from splitting.
    if (!quoted && c == '\\' && i + 1 < pattern.size()) {
      sections.back() += c;
      sections.back() += pattern[++i];
      continue;
    }
    if (!quoted && c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

std::vector<Token> tokenize(const QString& section) {
  std::vector<Token> tokens;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (c == '"') {
      const qsizetype close = section.indexOf('"', i + 1);
      // A quote that is never closed runs to the end of the section.
      const qsizetype end = close < 0 ? section.size() : close;
      tokens.push_back({Token::Literal, section.mid(i + 1, end - i - 1)});
      i = end;
    } else if (c == '\\') {
      if (i + 1 < section.size()) tokens.push_back({Token::Literal, QString(section[++i])});
    } else if (c == '0') {
      tokens.push_back({Token::Zero, {}});
    } else if (c == '#') {
      tokens.push_back({Token::Hash, {}});
    } else if (c == '.') {
      tokens.push_back({Token::Point, {}});
    } else if (c == ',') {
      tokens.push_back({Token::Comma, {}});
    } else if (c == '%') {
      tokens.push_back({Token::Percent, {}});
    } else {
      tokens.push_back({Token::Literal, QString(c)});
    }
  }
  return tokens;
}

// Goes through the tokens twice: first to count places and find the flags, then to write the
// digits into them. `magnitude` must not be negative; the sign comes in through `minus`.
QString formatSection(double magnitude, bool minus, const QString& section) {
  const std::vector<Token> tokens = tokenize(section);
  bool seenPoint = false, percent = false, grouping = false, seenIntDigit = false;
  int intPlaces = 0, fracPlaces = 0, firstIntZero = -1, lastFracZero = -1;
  for (const Token& t : tokens) {
    const bool digit = t.kind == Token::Zero || t.kind == Token::Hash;
    if (t.kind == Token::Point && !seenPoint) {
      seenPoint = true;
    } else if (t.kind == Token::Percent) {
      percent = true;
    } else if (t.kind == Token::Comma && !seenPoint && seenIntDigit) {
      // A comma turns on grouping only after a whole-number place and before the point. No comma
      // token is written out itself.
      grouping = true;
    } else if (digit && !seenPoint) {
      if (t.kind == Token::Zero && firstIntZero < 0) firstIntZero = intPlaces;
      ++intPlaces;
      seenIntDigit = true;
    } else if (digit) {
      if (t.kind == Token::Zero) lastFracZero = fracPlaces;
      ++fracPlaces;
    }
  }

  // The percent factor is applied before rounding, so 0.125 with "0.0%" gives "12.5%".
  const Decimal rounded =
      roundDecimals(numberDigits(percent ? magnitude * 100 : magnitude), fracPlaces);
  std::string intDigits, fracDigits;
  for (int i = 0; i < rounded.point; ++i) {
    intDigits.push_back(i < static_cast<int>(rounded.digits.size()) ? rounded.digits[i] : '0');
  }
  for (int i = 0; i < fracPlaces; ++i) {
    // For 0.05 the point is -1: place 0 looks at index -1 and gets a zero, place 1 gets the 5.
    const int at = rounded.point + i;
    fracDigits.push_back(
        at >= 0 && at < static_cast<int>(rounded.digits.size()) ? rounded.digits[at] : '0');
  }
  // Every place from the first "0" to the point must show a digit: "#0#" has 3 places with the
  // zero at index 1, so at least 2 digits.
  const int minInt = firstIntZero < 0 ? 0 : intPlaces - firstIntZero;
  if (static_cast<int>(intDigits.size()) < minInt) {
    intDigits.insert(0, minInt - intDigits.size(), '0');
  }
  // Zeros at the end stay only as far as the last "0" of the pattern: 1.5 with "0.0##" gives
  // "1.5".
  while (static_cast<int>(fracDigits.size()) > lastFracZero + 1 && fracDigits.back() == '0') {
    fracDigits.pop_back();
  }
  if (grouping) {
    // Works from the right so that earlier positions stay valid: 1234567 gets a comma at 4, then
    // at 1.
    for (int at = static_cast<int>(intDigits.size()) - 3; at > 0; at -= 3)
      intDigits.insert(at, ",");
  }

  QString out;
  // A value that rounds to zero loses its minus: -0.004 with "0.00" gives "0.00".
  if (minus && !rounded.digits.empty()) out += '-';
  const QString intText = QString::fromLatin1(intDigits.c_str());
  // Positive when the number has more digits than the pattern has places. 123 with "0" gives 2, so
  // the first place writes "12" and then "3". Negative when places are left over, and those write
  // nothing.
  const int overflow = static_cast<int>(intText.size()) - intPlaces;
  int intIndex = 0, fracIndex = 0;
  bool pointDone = false;
  for (const Token& t : tokens) {
    const bool digit = t.kind == Token::Zero || t.kind == Token::Hash;
    if (digit && !pointDone) {
      if (grouping) {
        // With grouping the whole part is written at the first place and the other places write
        // nothing.
        if (intIndex == 0) out += intText;
      } else {
        if (intIndex == 0 && overflow > 0) out += intText.left(overflow);
        const int at = intIndex + overflow;
        if (at >= 0 && at < intText.size()) out += intText[at];
      }
      ++intIndex;
    } else if (digit) {
      if (fracIndex < static_cast<int>(fracDigits.size())) out += QChar(fracDigits[fracIndex]);
      ++fracIndex;
    } else if (t.kind == Token::Point && !pointDone) {
      if (intPlaces == 0) out += intText;  // ".###" still shows a whole part
      out += '.';
      pointDone = true;
    } else if (t.kind == Token::Percent) {
      out += '%';
    } else if (t.kind == Token::Literal || t.kind == Token::Point) {
      out += t.kind == Token::Point ? QStringLiteral(".") : t.text;
    }
  }
  return out;
}

}  // namespace

double Val(const QString& text) {
  std::string number;
  qsizetype i = 0;
  const qsizetype n = text.size();
  // Blanks are skipped between digits as well, so "1 2" reads as 12.
  auto skip = [&] {
    while (i < n && isBlank(text[i])) ++i;
  };
  skip();
  if (i < n && (text[i] == '+' || text[i] == '-')) number.push_back(text[i++].toLatin1());
  int mantissaDigits = 0;
  bool point = false;
  for (skip(); i < n; skip()) {
    if (isDigit(text[i])) {
      number.push_back(text[i++].toLatin1());
      ++mantissaDigits;
    } else if (text[i] == '.' && !point) {
      number.push_back('.');
      point = true;
      ++i;
    } else {
      // Stops at the first character that does not fit: "12mm" gives 12 and "1.2.3" gives 1.2.
      break;
    }
  }
  if (mantissaDigits == 0) return 0;
  if (i < n && QStringLiteral("eEdD").contains(text[i])) {
    std::string exponent = "e";
    ++i;
    skip();
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent.push_back(text[i++].toLatin1());
    bool any = false;
    for (skip(); i < n && isDigit(text[i]); skip()) {
      exponent.push_back(text[i++].toLatin1());
      any = true;
    }
    // The exponent is added only when it has a digit, so "5e" still reads as 5.
    if (any) number += exponent;
  }
  const double value = cStrtod(number);
  // A number too large for a double, such as "1e999", gives 0 and not infinity.
  return std::isfinite(value) ? value : 0;
}

std::optional<double> StrictDouble(const QString& text) {
  std::string number;
  if (!strictNumberText(text, number)) return std::nullopt;
  const double value = cStrtod(number);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> MaskedNumber(const QString& text) {
  // Format(0, "#.##") writes just ".", which StrictDouble would refuse for want of a digit.
  const QString t = text.trimmed();
  // A pattern without a "0" writes zero as the point alone.
  if (t == u'.' || t == QStringLiteral("-.") || t == QStringLiteral("+.")) return 0.0;
  return StrictDouble(t);
}

std::optional<float> StrictSingle(const QString& text) {
  const auto value = StrictDouble(text);
  // Checked before the conversion, as a double beyond FLT_MAX has no defined float value.
  if (!value || std::fabs(*value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(*value);
}

namespace {
template <typename T>
std::optional<T> strictWhole(const QString& text) {
  const auto value = StrictDouble(text);
  if (!value) return std::nullopt;
  // In the default rounding mode halves go to the even number: "2.5" gives 2 and "3.5" gives 4.
  // The range is tested after rounding, so for qint16 "32767.4" is accepted and "32767.5" is
  // refused.
  const double whole = std::nearbyint(*value);
  if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) {
    return std::nullopt;
  }
  return static_cast<T>(whole);
}
}  // namespace

std::optional<qint16> StrictInteger(const QString& text) {
  return strictWhole<qint16>(text);
}

std::optional<qint32> StrictLong(const QString& text) {
  return strictWhole<qint32>(text);
}

// Unlike the Strict functions it does not refuse: values out of range, infinities included, stop
// at the nearest limit, and NaN gives 0.
qint32 RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  const double whole = std::nearbyint(value);
  if (whole <= std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
  if (whole >= std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
  return static_cast<qint32>(whole);
}

// True is -1 and false is 0. Case does not matter, but blanks are not trimmed, so " TRUE" gives 0.
qint16 TrueFlag(const QString& text) {
  return text.toUpper() == QLatin1String("TRUE") ? -1 : 0;
}

// Goes through Val, so "1.0" counts as set, while "-1" and "2" do not.
qint16 OneFlag(const QString& text) {
  return Val(text) == 1 ? -1 : 0;
}

// The first character is the sign's place, a blank when not negative, and a blank always follows:
// 0.5 gives " .5 " and -2 gives "-2 ".
QString PrintForm(double value) {
  const Decimal d = numberDigits(value);
  const bool negative = value < 0 && !d.digits.empty();
  return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + layout(d, false, 15) + ' ';
}

QString PlainForm(double value) {
  const Decimal d = numberDigits(value);
  const bool negative = value < 0 && !d.digits.empty();
  return (negative ? QStringLiteral("-") : QString()) + layout(d, true, 15);
}

QString BoolForm(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Changes to exponent form at 10^7, far earlier than PlainForm: ten million is "1E+07".
QString SingleText(float value) {
  const Decimal d = singleDigits(value);
  const bool negative = value < 0 && !d.digits.empty();
  return (negative ? QStringLiteral("-") : QString()) + layout(d, true, 7);
}

QString Format(double value, const QString& pattern) {
  if (pattern.isEmpty()) return PlainForm(value);
  if (!std::isfinite(value)) value = 0;
  const std::vector<QString> sections = splitSections(pattern);
  // Sections are for positive, negative and zero values. The choice is made on the unrounded
  // value, and an empty section falls back to the first one.
  if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
    return formatSection(0, false, sections[2]);
  }
  if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
    // The negative section gets no minus of its own: -5 with "0;(0)" gives "(5)".
    return formatSection(-value, false, sections[1]);
  }
  return formatSection(std::fabs(value), value < 0, sections[0]);
}

// Goes by the stored type, not the content: a string "12", a bool and an empty variant are not
// numbers.
bool IsNumberVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}
