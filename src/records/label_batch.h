#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// Batch numbers shared with the site's other production system (Corlath.mdb, table
// tblAutonum, the row named by line 1 of ini\SelectID.ini): the caption "<description>
// Batch-<number>" of the current batch, empty when the station has no batch counter or
// the network is down, "N/A" when it cannot be read. When ini\BATCH_TAG_QTY.ini exists
// (line 1 the number of labels, line 2 the batch last printed) a new batch also prints
// its batch label, and is recorded as printed once it was.
QString Get_Batch_Tag(Station& st);

// One line of text in large letters, `quantity` copies, on the first label printer.
// True once the job was handed over; false while labels are off or when it failed.
bool Print_Text_Label(Station& st, const QString& text, qint16 quantity);
