#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "cutlists/cutlist_record.h"

class Station;

// The logic of the list manager's list mode: which lists it offers and what its buttons do
// to them. The window itself (Load_Cutlist) lives with the drop racks, which it also chooses.

// The operator level as a number (an empty text is level 0).
int Operator_Level(Station& st);
// A build-25 station whose orders come from the server: NETWORK_PATH is on neither A: nor
// D:. Its chooser merges the server's order files on opening and completes lists instead
// of deleting them.
bool Schedule_Station(Station& st);

// The lists the chooser offers when it opens: every table of the list database but the
// reserved names, in table order. On build 25, unless the operator level is exactly 5, only
// lists with a row still to cut.
QStringList Offered_Lists(Station& st);
// The lists after COPY or DELETE: every table but the seven fixed names and the engine's
// own; names holding "LINK" stay and nothing is left out for being finished.
QStringList Reloaded_Lists(Station& st);

// COPY: a new list `newName` with every row of `selected`, made and filled in one step (a
// failure leaves no half-filled list). Build 25 replaces a list of that name without asking;
// other builds ask as NEW LIST does. The name of a table kept beside the lists (a rail's
// plan, the re-cut list, ...) is never taken: such a copy goes to CUTLIST1. A copy onto the
// selected list itself is refused with "Cannot copy NAME onto itself.". Returns the name the copy
// was made under, empty when none.
QString Copy_List(Station& st, const QString& selected, const QString& newName);

// DELETE: drops the list. False when it could not, or when the cut-list screen has it open
// ("LIST IS CURRENTLY IN USE" is the caller's message).
bool Delete_List(Station& st, const QString& list);
// DELETE on a schedule station: every row of the list counts as cut, so the list leaves the
// chooser; "SCHEDULE MARKED AS FINISHED" follows. False when the list could not be changed.
bool Complete_List(Station& st, const QString& list);
// DELETE ALL: drops every list named; a list that cannot be dropped is passed over.
void Delete_All_Lists(Station& st, const QStringList& lists);

// SELECT: the cut-list screen shows the list (SELECTED_LIST) and comes to the front. With
// `printStock` (PRINT STOCK) the list's stock pull report is printed first. Then GO runs at
// once with DEMO 99, and on build 25 below operator level 5 (whose operator does not see the
// rows); on build 10 outside demonstration the cut-list screen's GO timer starts. Neither
// happens while the drop-bin screen came from the machine-setup menu (CURRENT_SCREEN 6).
void Open_Selected_List(Station& st, const QString& list, bool printStock);

// PRINT: the rows of a list ordered by NAME and FINISH. "No Cut List Data Found!" when it
// has none; otherwise the list report is opened with the list's name as its title
// (SELECTED_LIST). True when the report was opened.
bool PRINT_CUT_LIST_REPORT(Station& st, const QString& list);
