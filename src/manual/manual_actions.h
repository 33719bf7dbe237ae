#pragma once

#include <QtGlobal>

class Station;

// The single actions of the single-position screen besides the notch cycle and the run
// engine, on the station's ManualState without a window.

// The stop-position cycle of head 0: for each piece of the repeat count move the stop to the
// size, let the operator cut (CONTINUE), count, back up; on build 25 every cut goes into the
// manual-cut logs with its time.
void Manual_Position_Head(Station& st);
// MANUAL CUT (build 10): move head 0 to the size, then the saw after the operator's
// CONTINUE, count and back up.
void sscmdMANUAL_CUT_Click(Station& st);
// Manual Test of head h: asks a position (display unit) and moves there, or with "SAW" runs
// the saw; an empty answer does nothing.
void sscmdManTEST_Click(Station& st, int h);
// EJECT (index 0): the eject script on rail 0; the next grid piece starts with a new bar.
void EJECT_Click(Station& st, int index);
// The hidden per-head EJECT: the eject script on rail h.
void SSCommand2_Click(Station& st, int h);
// The part name of head h changed: the pivot on for a part with "-6" in its name, else off
// (not on a two-head machine).
void txtPartName_Change(Station& st, int h);
