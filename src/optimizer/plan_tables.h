#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "cutlists/cutlist_record.h"
#include "services/text.h"  // kPlanBinJoint, the joint of a plan line's bins

class Database;
class Station;

// The plan of a rail: the table FINAL_LIST0 (rail 0) or FINAL_LIST1 (rail 1) of the list
// database, one row per plan line in the cut-list row layout, PATTERN numbering the
// patterns from 1; with the rail's pull lists (one item per pattern) and pattern counters.
// While one plan spans both rails (BOTH_RAILS) it is FINAL_LIST0.

// "FINAL_LIST0" or "FINAL_LIST1".
QString Plan_Table_Name(int rail);

// The table holding the rail's plan: FINAL_LIST0 while one plan spans both rails.
QString Rail_Plan_Table(const Station& st, int rail);

// True when the plan keeps the list's own pattern numbers: OPTIMIZE is anything but -1
// (-1 alone means the plan comes from the optimizer).
bool List_Pattern_Plan(const Station& st);

// What the rows of one pattern add up to: P the pieces' lengths with the rail's offset,
// Sstar the stock length the rows give; `any` when the pattern has rows.
// In the display unit: P the pieces with the material's offset, Sstar the stock length.
struct PatternRowSums {
  double P = 0;
  double Sstar = 0;
  bool any = false;
};
// Appends the rows of `pattern` of the rail's plan, in table order, to the rail's piece
// lists (the caller empties them first). A list-pattern plan skips rows of length 0, also
// fills lst_NAME and lst_Machine, and in WND_LIST_MODE takes the stock length from field 3
// of the remarks into MAT_STOCK_SIZE of the rail.
PatternRowSums Read_Pattern_Rows(Station& st, int rail, int pattern);
// Opens the rail's plan table in the list database, making it when it is missing.
bool Open_Plan_Table(Station& st, Database& db, const QString& table);

// The position offset added to the stock length of every pattern of an optimized plan,
// inches.
float Plan_Position_Offset(Station& st, int rail);

// Turns the optimizer's result (lenfit.cut, sorted first unless `noSort` or DONT_OPTIMIZE)
// into the rail's plan: the pull lists, the plan rows (every piece of the result taken
// from the work table's rows, longest first), the drop-first improvement and the added
// stock for favourite drop sizes, the pattern counters (split over both rails with
// BOTH_RAILS), and the rail showing its first pattern.
void READ_OPTIMIZED_FILE(Station& st, int rail, bool noSort);

// Leaves the rail without a plan: its plan table emptied, its pull lists and pattern counters
// cleared. A run that made no plan for the rail's new pieces must not leave the plan before
// them to be shown or cut as theirs.
void Drop_Rail_Plan(Station& st, int rail);

// The production screen steps to the rail's first pattern: MATERIAL_AXIS becomes the
// rail, Text9 its FIRST_PATTERN, the pull lists select that pattern, the piece lists hold
// its rows (the first selected), and the rail waits for its stock (STEP_LOAD, halted).
// The screen in front is then told (patternShown), and the production screen adds the
// pattern's drop, minimum length, yield and pull text.
void Show_First_Pattern(Station& st, int rail);
// The next pattern (after the last, the first), told the same way; false when the rail
// shows none.
bool Show_Next_Pattern(Station& st, int rail);

// The rows of one pattern of a plan held in memory, in plan order.
std::vector<CUTLIST_RECORD*> Pattern_Rows(std::vector<CUTLIST_RECORD>& plan, int pattern);
