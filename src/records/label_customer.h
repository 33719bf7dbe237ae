#pragma once

#include <QString>

class Station;

// The fields of a PIECE_LABEL_RECORD (below), in their order.
struct PieceLabelFields {
  QString part, quantity, remarks, order, tagId, length, finish;
  // The record: the fields joined by the separator ("~", or "^" for PrintSUBLabel); a
  // separator inside a field is given as a blank.
  QString record(QChar separator = u'~') const;
};

// The piece and drop labels of the sites with layouts of their own. DATA is a
// PIECE_LABEL_RECORD: PART, QTY, REMARKS, ORDER, TAG_ID, LENGTH, FINISH separated by
// "~" ("^" for PrintSUBLabel); the seventh field needs no separator after it. A drop
// tag carries "DROP - " and the rack name in REMARKS, the slot in ORDER and the bin
// number in TAG_ID. PrinterPort ("LPT1" or "LPT2") is handed on as it is. These three
// print whenever they are called; their callers test whether labels are on.

// Build 2. Drop and removal tags: REMARKS beginning with "DROP" or "REMOVE".
void PrintKXLabel(Station& st, const QString& DATA, const QString& PrinterPort);
// Build 10: label count and form from the part's material row (strTemp, info) and the
// first rail's stock multiple. Drop tags: REMARKS containing "DROP".
void PrintDNLLabel(Station& st, const QString& DATA, const QString& PrinterPort);
// Build 9. Drop tags: REMARKS beginning with "DROP".
void PrintSUBLabel(Station& st, const QString& DATA, const QString& PrinterPort);

// Build 4: the part label with a tag number made from the order record and a counter
// (count.dat, 1 to 99 over all runs), and a weld label when the record's 16th "^"
// field holds a weld code. Nothing while labels are off.
void Print_Corvin(Station& st, const QString& Order, const QString& Bin, const QString& Remarks,
                  const QString& Length);
