#pragma once

#include <QString>

#include "optimizer/optimizer_state.h"

class QSqlQuery;
class Station;
struct RailWork;

// The part selection: the hand-off of one part, finish and batch of the cut list in work
// (an entry of the selection that GO filled, CutlistsState::partSelection) to a rail of
// the production screen, and on to the rail's OPTIMIZE command. It lives beside the
// optimizer because it loads the material master and starts the optimization, both of
// which sit above the cut lists.

// The current row of a cut-list query into the rail's piece lists, with what is left to cut
// (nothing for a row cut as often as wanted, or more: an over-cut row must not send its
// surplus back to the saw).
void Add_List_Row(RailWork& w, const QSqlQuery& q);

// The part selection's own choices.
struct SelectPartChoices {
  bool useDrops = true;      // "Use Drops"
  bool cannibalize = false;  // "Cannibalize"
};

// SELECT PART up to the screen switch: the chosen group's rows into the rail's piece
// lists (the rail is MATERIAL_AXIS, 0 unless DUAL), the part's material into the rail
// (a part the material master lacks gets its row and the material screen, which then
// optimizes the rail itself), the other rail's material too while one plan spans both,
// and the entry out of the selection. False when the command ended before the switch
// (the list's rows could not be read, or "Material Data Error"): the selection stays. So it
// does while the optimizer plans a rail ("THE OPTIMIZER IS BUSY..."): nothing changes then.
bool SELECT_PART(Station& st, const SelectPartChoices& choices);

// SELECT PART after the production screen came to the front: the caption, and OPTIMIZE
// of the rail unless the material screen waits for the operator ("NOTHING TO OPTIMIZE"
// for a rail without pieces); the usage summary where manual_run.txt asks for it. A study
// station asks its study's questions first and studies the part instead; true when the
// study goes on with the next entry of the selection (selected now: SELECT PART again).
bool Optimize_Selected_Part(Station& st);

// The pull report's twin of SELECT_PART: the selected part and batch in `finish` into
// the rail's piece lists and its material into the rail, with no screen switch and no
// optimization. An unknown part gets its row and the material screen, and the call waits
// for the operator's choice: Cancelled when the screen was closed without one.
MaterialChoice LOAD_OPT_FIELDS(Station& st, const QString& finish);

// The arrows: the selection moves one entry up or down (not past either end).
void Move_Selection(Station& st, int step);
