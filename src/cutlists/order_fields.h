#pragma once

#include <QString>
#include <optional>

#include "services/text.h"  // trimBlanks, which the parsers use throughout

// Small readers shared by the order-file parsers.

// True for a line that holds nothing but white space (blanks, tabs, a form feed): a blank
// line, which gives no row in any format.
bool blankLine(const QString& line);

// Field n (from 1; below 1 counts as 1) of a line split at the delimiter, blanks around
// it trimmed. A field past the end of the line is empty.
QString orderField(const QString& line, int n, const QString& delimiter);

// True when the line holds field n (a line ending with the delimiter holds as many
// fields as it holds delimiters).
bool hasOrderField(const QString& line, int n, const QString& delimiter);

// The value of a number field. Empty counts as 0; anything else must be a number.
std::optional<double> orderNumber(const QString& text);

// A length field: fractions ("36 1/2", "36-1/2") turned into decimals first.
std::optional<double> orderLength(const QString& text);

// A value rounded as the "###.00#" pattern shows it (three decimals, halves away from 0).
float roundLength(double value);

// A whole number as the integer columns store it (halves to even); nothing when it does
// not fit 16 bits.
std::optional<qint16> wholeNumber(double value);
qint32 roundHalfEven(double value);

// Why a piece cannot be cut: a length of 0 or below, or a quantity below 0. Empty text
// for a piece that can be cut. Every order format refuses such a line.
QString impossiblePiece(double quantity, double length);

// The numeric value of the leading numeric part of a text (0 when there is none).
double leadingValue(const QString& text);

struct OrderParse;
struct CUTLIST_RECORD;

// Readers for the parsers of fixed layouts: each fails the parse, naming the line (or
// record) and what was wrong, and returns false when the text cannot be used.
// A number field (`what` names it in the message: "LENGTH", "QUANTITY", ...).
bool readNumber(OrderParse& out, int place, const QString& what, const QString& text,
                double& value);
// A whole number for a 16-bit column.
bool readWhole(OrderParse& out, int place, const QString& what, double value, qint16& result);
// Appends a row; false (and the parse failed) for a piece that cannot be cut, or beyond
// the rows one file may give.
bool addRow(OrderParse& out, int place, const CUTLIST_RECORD& row);
