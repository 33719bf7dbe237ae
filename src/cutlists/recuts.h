#pragma once

#include <QString>

class Station;

// The re-cut list RECUTS of the list database: pieces cut again, gathered from the other
// lists.

// True when `list` names the re-cut list: exactly "RECUTS".
bool Is_Recut_List(const QString& list);

// Folds a finished re-cut list back into the lists it came from: while RECUTS is the current
// list, every row of every other list of the list database that matches a RECUTS row on
// MACHINE, ORDER, BIN_INFO, LENGTH, FINISH and NAME (and is not named PART) takes that row's
// QTY_CUT (replaced, not added) and PATTERN_LENGTH (the re-cut's reason code). A list whose
// columns do not match those of RECUTS is passed over; any other database fault ends the
// work, and the lists already updated stay updated. RECUTS itself is not changed.
void INTEGRATE_RECUTS(Station& st);
