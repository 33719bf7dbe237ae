#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

// Lengths written with fractions and the small number helpers that go with them.
// Lengths are single-precision inches.

// A length written with a fraction ("12 3/4", "12-3/4", "12 3\4", "12 3/4"" with the
// inch mark, "-12 3/4", "3/4") as decimal text ("12.75"); the caller's variable receives
// the same text. Malformed fractions leave the text trimmed as it was.
QString GET_DECIMAL(QString& text);

// A length typed on a screen: its number, a fraction (1/8, 144 1/2, 12-3/4) read as its
// decimal, not with its blank skipped (144 1/2 is not 1441); a text that starts with no
// number is 0.
double Typed_Length(const QString& typed);

// A number typed into a screen's box, a fraction (12 3/4) read as its decimal: nothing for an
// empty box, a text that is not wholly one number (12,5, a word) or one too large for a single.
std::optional<double> Typed_Number(const QString& typed);

// A length for display and labels: whole inches and 32nds (" 12 3/4", " 1/2", " 13",
// "0.0" below a 32nd and for negative lengths), or, with decimal display (the machine
// record's Decimal_Flag or METRIC set), the length formatted "###0.0##". The caller's
// value is never changed.
QString FRAC(float value, bool decimalDisplay);

// The length rounded to a 32nd (a nudge of 0.05/32 up, ties to even).
float Round_32nd(float value);

float Get_Min(float a, float b);
float Get_Max(float a, float b);
qint16 Find_iMin(qint16 a, qint16 b);
// Both give the smaller value, as their only former use relied on.
qint32 Find_lMAX(qint32 a, qint32 b);
qint16 Find_iMAX(qint16 a, qint16 b);

template <typename T>
void Swap_Vars(T& a, T& b) {
  std::swap(a, b);
}

// Base-250 numbers of the compact remote order files: each character is a digit, its
// value the character's code page code (0 to 249), the more significant digit first.
//
// Two digits into a 16-bit range: an empty text or a text of one character leaves the
// value unchanged; a result from 32564 to 32767 is stored as 32565 and one beyond the
// 16-bit range as 32000.
void Get_Two_Char_Value(qint32& value, const QString& text);

// Four digits: an empty text gives 0. A text of fewer than four characters, or a number
// outside the 16-bit range, leaves the value unchanged and returns false so the import
// can report the record.
bool Get_Four_Char_Value(qint16& value, const QString& text);

// The text becomes the absolute value of its number; `second` becomes q + x - 250q,
// x that value and q = x / 250 rounded (ties to even).
void Base_250_Split(QString& text, QString& second);
