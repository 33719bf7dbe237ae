#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

// The number conversions of the system's texts: parameter files, keypad entries,
// order files, database text columns. They behave like the original platform's
// conversions so that every file written earlier reads back to the same values.

// Lenient number: the numeric value of the leading numeric part of a text. Blanks
// (spaces, tabs, line breaks) are skipped wherever they stand; reading stops at the
// first character that cannot continue the number. An empty or non-numeric text is 0.
// Val("12.5abc") == 12.5, Val(" - 3") == -3, Val("1e3") == 1000, Val("abc") == 0.
double Val(const QString& text);

// Strict conversions: the whole text, blanks at either end allowed, must be one number
// (sign, digits, point, exponent); otherwise nothing. Integers round a fraction to the
// nearest whole number, halves to the even one, and fail outside their range.
std::optional<double> StrictDouble(const QString& text);
std::optional<float> StrictSingle(const QString& text);
std::optional<qint16> StrictInteger(const QString& text);
std::optional<qint32> StrictLong(const QString& text);

// A number that the system wrote into one of its files with a screen pattern (Format):
// blanks around it are allowed, and a pattern's forms without a digit before or after
// the point read as their values ("." and "-." are 0, ".5", "-.5", "144."). Anything else
// must be one number, as for StrictDouble.
std::optional<double> MaskedNumber(const QString& text);

// Nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4); saturates at the
// ends of the 32-bit range, NaN gives 0.
qint32 RoundHalfEven(double value);

// Flags held in 16-bit integers: -1 on, 0 off.
// TRUE flag: on when the upper-cased text is "TRUE".
qint16 TrueFlag(const QString& text);
// One flag: on when the lenient number of the text is 1.
qint16 OneFlag(const QString& text);

// Print form, as a formatted print statement writes a number into a file: a blank (or
// "-"), the shortest decimal form without a leading zero, one blank: " .02 ", "-3 ",
// " 12 ". A value that is exactly a single-precision number prints with that type's
// shortest form (up to 7 digits), so a widened single never shows binary noise.
QString PrintForm(double value);

// Plain form: the shortest decimal form, no blanks, a leading zero before the point:
// "0.354", "576.696", "12", "-0.5". Singles as in PrintForm.
QString PlainForm(double value);

// "True" / "False".
QString BoolForm(bool value);

// A single-precision value as text: its shortest decimal form, up to 7 significant
// digits, leading zero kept ("0.75", "12.33333", "-12.75").
QString SingleText(float value);

// A number formatted with a screen pattern:
//   "0" a digit always shown, "#" a digit shown only when significant, "." the point,
//   "," digit grouping, "%" the value as a percentage, other characters literal
//   (text in double quotes and a character after "\" too), up to three sections
//   "positive;negative;zero".
// Rounded to the pattern's decimals with halves away from zero. Without a "0" before the
// point there is no leading zero: Format(0.5, "##.000") == ".500"; a pattern without a
// "0" after the point keeps the point of a whole number: Format(10, "#.###") == "10.".
// An empty pattern gives PlainForm.
QString Format(double value, const QString& pattern);

// True for a value that holds a number of any integer or floating type (not a Boolean,
// not text that reads as a number).
bool IsNumberVariant(const QVariant& value);
