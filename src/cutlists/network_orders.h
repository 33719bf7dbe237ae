#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The services of networked stations that move cut-list rows between order files, stations
// and archive tables.

// Asks for a batch (and, with `transferFlag` 0, the station to move it to) and moves the
// batch's rows of the first list holding it to the same list of that station through drive
// M:, or with -1 marks them finished here. A batch is matched as a prefix (12 takes 120 and
// 12A). The rows leave here and arrive there in one transaction. M: connected for the
// transfer is dropped again when it ends, and NETWORK_DOWN (through which the connection
// answers) is left as the transfer found it.
void QUENTHOLME_TRANSFER_BATCH(Station& st, qint16 transferFlag);

// Copies a list into the archive table of today's weekday (xARCHIVE1 on Sunday to
// xARCHIVE7), which the first archive of a day empties; with ini\ARCHIVE_ALL.ini the list
// MERGE also goes, under the next cumulative batch number, into xARCHIVE_ALL.
void ARCHIVE_CUTLIST(Station& st, const QString& list);
