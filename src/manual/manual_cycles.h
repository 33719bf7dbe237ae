#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The run buttons of the single-position screen and the cycles they start, on the station's
// ManualState (the screen's boxes) without a window. The cycles are long calls: every
// script and message waits while window events run, and STOP reaches a running cycle
// through the halt flags.

// The bar-code rule of the buttons that act on the machine: on build 25 with a pending bar
// code the press only hands the code to the bar-code box (which takes it and empties itself
// and the buffer). True when the press may go on.
bool Manual_Barcode_Rule(Station& st);

// START: the notch cycle on a notcher build; on a two-head machine the run engine on or
// off; else the stop-position cycle of head 0.
void sscmdManualStart_Click(Station& st);
// STOP: every head off line and stopped, the saw off, the run engine off.
void SSCommand7_Click(Station& st);
// The notch cycle of head 0: a grid notched into the bar and cut off with saw 2 (Fabricate
// not 0), or a repeated length cut (Fabricate 0). Begins only while the halt flag of axis 0
// is set (the screen is idle); returns when the cycle has ended.
void GO_MANUAL_NOTCH(Station& st);

// A cut with saw 1 (cut1.scr) or saw 2 (cut2.scr) at `position` inches on rail 0.
void READ_CUT1(Station& st, float position);
void READ_CUT2(Station& st, float position);

// The production screen has an ON LINE button and a drill-pattern lookup of the same names;
// the single-position screen's own are in this namespace (named for the screen's source).
namespace manpos {
// ON LINE of head h: the lock-out of head 1, the head on or off line (and the run engine on
// a one-head pusher machine), the head's drill pattern rebuilt.
void sscmdDriveReady_Click(Station& st, int h);

// The drill pattern of fabrication number n for a head from table DRILL of Fabrication.mdb:
// the hole count, then each hole's fraction of the piece length and its offset in inches,
// every field followed by ",". Empty unless Fabricate is 5; "0,0,0," for number 0 or a
// number without a row. A hole without an offset of its own takes the list's first.
QString Get_DRILL_Info(Station& st, qint16 n, qint16 head);
}  // namespace manpos

// The halt flag of axis 0 set and, on a notcher build, every output switched off: the end of
// a notch cycle.
void End_Of_Manual_Cycle(Station& st);
