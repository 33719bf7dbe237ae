#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The tag of one cut piece (one line of a cut list or plan) on the first label printer:
// the run engines call it for the pieces they tag, the tag button for the selected
// piece, the list-wide tag printing for every line of a list.
//
// Order, BinID and Remarks may be "\" lists (each element followed by "\") when the
// line stands for several pieces: then one label per element, else one label in Qty
// copies. The build code and the marker files MELDAR.TXT and BRINDOR.TXT choose the
// layout; build 25 prints designed labels named after the tag kind in Remarks' first
// "|" field. Rail only matters on build 22 (its second rail prints on the second
// printer). Nothing is printed while labels are off.
void PrintZebraTag(Station& st, const QString& Part, const QString& Order, const QString& Length,
                   const QString& BinID, const QString& Remarks, const QString& Finish,
                   const QString& Pattern, qint16 Qty, qint16 Rail);
