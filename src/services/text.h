#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

// The field extractor and the small character helpers used to take apart and build the
// system's positional texts (parameter files, script lines, order files, records).
// Comparisons are exact and case-sensitive; a blank is the space character only.

// Blanks (the space character only) trimmed from both ends, as EXTRACT trims a field; tabs
// and line ends stay.
QString trimBlanks(const QString& text);

// The n-th field (from 1) of a text split by a delimiter of one or more characters,
// blanks trimmed. A field counts only when a delimiter follows it ("a,b,c," has field 3
// "c"; in "a,b,c" field 3 is the whole text). A missing field gives the whole text,
// trimmed. A field number below 1 is taken as 1 and written back to the caller.
// With a two-character delimiter every field after the first begins with the
// delimiter's second character ("*B" in "A/*B/*"); callers remove it.
QString EXTRACT(const QString& text, qint16& field, const QString& delimiter);
QString EXTRACT(const QString& text, int field, const QString& delimiter);

// All fields that EXTRACT (and RTEXTRACT) can find, untrimmed, in one pass: element k-1
// is field k before trimming. For loops over every field of a long text.
QStringList DelimitedFields(const QString& text, const QString& delimiter);

// EXTRACT for the long records of remote order files: only trailing blanks are removed
// from the result, leading blanks stay.
QString RTEXTRACT(const QString& text, qint16& field, const QString& delimiter);
QString RTEXTRACT(const QString& text, int field, const QString& delimiter);

// What follows each bin in the BIN_INFO of a plan line that stands for several pieces (the
// blanks at the very end trimmed); a bin holding a backslash itself stays whole between them.
inline const QString kPlanBinJoint = QStringLiteral("  \\  ");

// The bins of a line for several pieces: a plan line's bins are told apart at their joints,
// any other text at each backslash (a "\" list as EXTRACT reads it). BinCount is the number of
// bins (0 for a text of one bin, without a backslash); BinElement is bin i (from 1), trimmed,
// and the whole text, trimmed, for an i past the last.
int BinCount(const QString& bins);
QString BinElement(const QString& bins, int i);

// The number of occurrences of the delimiter (each search starts one character after
// the previous find); removes the trailing blanks of the caller's text.
qint32 Vvcount_(QString& text, const QString& delimiter);

// Repairs a delimited line whose double-quoted fields contain the delimiter: the
// delimiter right after the first piece of a split quoted field becomes ";" (when the
// delimiter is ",") or "," (any other delimiter). Fields come back trimmed, each
// followed by its separator.
QString Process_Delimiter(const QString& line, const QString& delimiter);

// The text without the one character `c` (a `c` that is not one character removes
// nothing).
QString Remove_BYTE(const QString& text, const QString& c);
// The text with every occurrence of the one character `c` replaced by `replacement`.
QString Replace_BYTE(const QString& text, const QString& c, const QString& replacement);
// The text without any character of `set`.
QString Remove_Chars(const QString& text, const QString& set);
// As Remove_BYTE.
QString Remove(const QString& text, const QString& c);

// The number of characters equal to `c`.
qint16 ASC_REPEAT(const QString& text, const QString& c);
// The number of occurrences of the character with that code page code; 0 for an empty
// text or a code outside 0 to 255.
qint32 Count_Char_Code(const QString& text, qint32 code);

// The 1-based number of the first field of the list equal to the value; 0 when absent or
// when the value is empty.
qint16 Get_Field_Index(const QString& list, const QString& value, const QString& delimiter);

// Replaces field n of `text` (fields split by the delimiter, counted from 1) by `value`,
// adding empty fields when the text has fewer. Does nothing when value and text are both
// empty, the delimiter is empty or n is below 1.
void INSERT_STRING(const QString& value, QString& text, int n, const QString& delimiter);

// A "\"-separated path with every component longer than 8 characters shortened to its
// first 6 characters and "~1" (C:\Program Files\Saw -> C:\Progra~1\Saw).
QString Get_Short_Path(const QString& path);

// A typed text or a file's field as a message quotes it, blanks around it trimmed: at most 40
// characters, "..." after a longer one, so that the message box stays on the screen.
QString fieldForMessage(const QString& text);
// The refusal of a text that must be a number: THE <what> "<text>" IS NOT A NUMBER.
QString notANumberMessage(const QString& what, const QString& text);

// A database text value; empty text for a null.
QString NULL_CHECK(const QVariant& value);

// The code page codes of the characters, each with one leading blank ("AB" -> " 65 66").
QString Char_Code_Text(const QString& text);
