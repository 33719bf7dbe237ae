#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class Database;
class Station;

// Designed labels: a label whose layout is rows of the tables labelparams (page
// settings) and Eltron2642_DATA (one EPL2 text or bar-code command per row, with a
// default text) of OPTIONS.MDB, filled with values the caller hands over.

// The separator of a LABEL_FIELD_LIST: each value followed by the character 250.
inline const QString kLabelFieldSeparator = QString(QChar(250));
inline constexpr int kMaxLabelFields = 25;

// The values of a LABEL_FIELD_LIST, trimmed; a text without a separator is one value.
// Nothing when it holds more than 25 values.
std::optional<QStringList> LabelFieldValues(const QString& list);

// The LABEL_FIELD_LIST of the values, each followed by the separator. The separator is a
// letter of the code page (small u with acute): inside a value it is written as "u", since
// it would split the value in two and move every later value onto the next field.
QString LabelFieldList(const QStringList& values);

// Prints the designed label `LABEL_NAME` from the database `Dbase_Name` (a full path),
// the k-th TEXT row showing the k-th value of `strTEXT` and the k-th BARCODE row the
// k-th value of `strBarcode` (an empty value shows the row's default). Each job is
// named `Desc`. "CART" prints one copy in two passes lettered A and B (one pass for the
// ID tag, `Desc` "ID", whose first text is printed large and bar codes 200 dots further
// left); `Qty` is then set to 1. A name without page settings prints nothing; a label
// whose rows cannot be read or completed prints nothing, and the operator is told so.
void Print_SL_ELTRON2642_LABEL(Station& st, const QString& Dbase_Name, const QString& strTEXT,
                               const QString& strBarcode, const QString& LABEL_NAME,
                               const QString& Desc, qint16& Qty, const QString& PrinterPort);

// The same label from a database the caller holds open: one pass with Qty copies, a gap
// of 40 dots, no CART or ID handling; a name without page settings fails the label.
void PrntELTRON2642_LABEL(Station& st, Database& Dbase, const QString& strTEXT,
                          const QString& strBarcode, const QString& LABEL_NAME, const QString& Desc,
                          qint16 Qty, const QString& PrinterPort);
