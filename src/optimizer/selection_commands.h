#pragma once

#include <QString>

class Station;

// The part selection's further commands: the order re-cut, the tags of the selected part
// and the batch log. The screen asks the operator; these do the work.

// The order re-cut once the order has been keyed in: the order's rows, from the list in
// work or else from the first other list that holds it, replace the rows of RECUTS with
// nothing cut, and GO re-groups RECUTS into the selection ("SELECT PART - RECUT"). An
// empty entry does nothing; an order no list holds gets "Unable to locate order ".
// `useDrops` is the selection's "Use Drops". True when RECUTS was filled.
bool Select_Order(Station& st, const QString& order, bool useDrops);

// Builds on which PRINT TAGS prints the list's stock pull report instead of tags.
bool Tags_Button_Prints_Pull_Report(Station& st);

// PRINT TAGS on the other builds: asks whether to print, then prints the tags of every
// open row of the list in work whose part is the selected entry's; "PRINTER ERROR" stops
// the printing at the first tag the printer refused.
void PRINT_TAGS(Station& st);

// Logs a batch in BATCH_LOG of OPTIONS.MDB once none of its rows in the list in work is
// left to cut (the re-cut list is never logged), and keeps `selectedBatch` in
// Last_batch.txt. Called with an empty `batchName`, it looks at the batch selected before
// (LAST_BATCH, read from the file) and only once the selection has moved on to another
// batch; the first call only records the selected batch.
void Batch_Check(Station& st, QString& batchName, QString& selectedBatch);
