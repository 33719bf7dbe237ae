#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The pattern cursor: the per-rail pointer into the rail's plan (FINAL_LIST0 or FINAL_LIST1,
// one row per piece, PATTERN grouping the rows into one pattern per stock length). A pattern
// step loads one pattern into the rail's piece lists, works out its drop, minimum stock
// length and yield, checks whether the drop finds a rack slot, shows the stock to pull and
// puts the rail back to its load step; a piece step moves the current piece. The buttons of
// each rail panel, the runs after every cut, the plan builders and a typed stock size call
// them.

// NEXT pattern: the pattern after the one in Text9 (after the last, pattern 1). On a one-rail
// machine other than builds 2, 10 and 25 the run is stopped first (STOP), waiting for the
// operator; the rail stands halted at its load step.
void SSCommand1_Click(Station& st, int rail);
// Whether a pattern step (NEXT, PREV, a reload) halts the rail: on every build but 2, 10
// and 25.
bool Pattern_Step_Halts(const Station& st);

// PREV pattern: the pattern before the one in Text9, not below the rail's FIRST_PATTERN;
// with Text9 at FIRST_PATTERN it loads that pattern again, which is how a new plan shows its
// first pattern.
void SSCommand4_Click(Station& st, int rail);

// The pattern in Text9 loaded again, as PREV loads a plan's first pattern: its pieces,
// figures and pull text, the rail halted at its load step. The production screen does this
// when a plan builder has put a pattern on the rail.
void Reload_Pattern(Station& st, int rail);

// Next piece: the current piece moves one down (it stays on the last one). Unless the run
// presses it (RUN_ADVANCING) the saw is switched off and the rail halted on a one-rail
// machine without fabrication.
void SSCommand6_Click(Station& st, int rail);
// Whether the operator's piece steps switch the saw off ("saw_OFF.scr") and halt the rail: on a
// machine without DUAL whose Fabricate is 0.
bool Piece_Step_Stops_Saw(const Station& st);

// Previous piece: the current piece moves one up (it stays on the first one).
void Previous_Piece(Station& st, int rail);

// Piece `index` of the rail's pattern becomes the current piece in every piece list, as the
// piece steps leave them (a run that goes on with its own piece).
void Select_Piece(Station& st, int rail, int index);

// A finished piece's bin goes onto the unloading window's list, while that window is shown;
// the first bin is selected. The next-piece step adds the bin of the piece it leaves; the
// automatic run adds the last piece of a pattern, which it leaves by the next pattern.
void Add_Unload_Bin(Station& st, const QString& bin);

// The rack lengths of the rail's part and finish ("144,192,"), each length followed by ",".
QString Rail_Rack_Lengths(Station& st, int rail);
