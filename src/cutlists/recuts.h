#pragma once

#include <QString>
#include <optional>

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

// The order re-cut's search: the first list of the list database that holds rows of
// `order`, matched as a prefix ("1234" finds 1234, 12345 and 1234-A) with every character
// of the entry taken literally. `first`, when given, is tried before the others; the
// others come in the database's table order. RECUTS and the plan tables (names holding
// "FINAL_LIST") are never a source; a table without an ORDER column holds no order.
std::optional<QString> Find_Order_List(Station& st, const QString& order, const QString& first);

// Replaces the rows of RECUTS (made when missing) by copies of the rows of `order` in
// `source`, matched as Find_Order_List matches, each with nothing cut yet. All or nothing:
// on a fault the operator is told, RECUTS keeps its rows and the result is false.
bool Copy_Order_To_Recuts(Station& st, const QString& source, const QString& order);
