#pragma once

#include <QString>

class Station;

// Two procedures of the production screen that fill a rail's piece lists straight from the
// list in work and nothing on the screen runs yet: they hold the plant's road from a list
// to a running plan without the part selection.

// The rows of the list in work for the part of rail 0 (CUR_PART_NAME) and the finish of the
// last plan read (PLAN_FINISH, which becomes CUR_FINISH) go into rail 0's piece lists, every
// batch of them; CUR_BATCH becomes LAST_BATCH. Each row brings what is left to cut. False
// when the list could not be read (the piece lists are then empty).
bool FILL_OPTIMIZED_LIST(Station& st);

// Optimize and start: the rows of the list in work for the rail's part, CUR_FINISH and
// CUR_BATCH go into the rail's piece lists (using drops), the list counts as completed,
// the production screen shows its rails again and the rail is optimized ("OPTIMIZATION
// COMPLETE" when no row was found). Build 25 cannibalizes and, outside demonstration
// mode, starts the run; while a scanned bar code is pending there it does nothing.
void OPTIMIZE_AND_START(Station& st);
