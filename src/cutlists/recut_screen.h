#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Station;

// The logic of the re-cut screen: orders taken from the lists into the re-cut list RECUTS,
// one group (PATTERN 99, 98, 97 ...) per order, the pieces to cut again marked by lowering
// their QTY_CUT, and the reason code of each order in PATTERN_LENGTH.

// The lists an order may come from, in table order: every table of cutlist.mdb but CUTLIST,
// RECUTS, the engine's own and names holding FINAL_LIST, SUMMARY or LINK.
QStringList Recut_Source_Lists(Station& st);
// The first of `lists` holding the order: an order with two or more "." exactly, one with
// fewer as the start of the order numbers.
std::optional<QString> Recut_Order_Source(Station& st, const QStringList& lists,
                                          const QString& order);
// Whether RECUTS holds the order already (matched as above).
bool Recuts_Hold_Order(Station& st, const QString& order);

// A typed reason code as stored: its value, 999 when that is 0.
float Recut_Reason(const QString& typed);

// The reasons a plant keeps in table REASON_CODES of OPTIONS.MDB, as the reason-code screen
// offers them: "ID.REASON", by ID. Nothing when the station keeps no such table or it holds no
// rows: the reason code is then typed on the keypad.
std::optional<QStringList> Recut_Reason_Choices(Station& st);
// The reason code of a choice of that screen: the text before its first ".".
QString Recut_Reason_Code(const QString& choice);

// The first order: RECUTS (made when missing) holds only the order's rows of `source`, as
// they are, with the reason code and group 99. All or nothing.
bool Fill_First_Recut_Order(Station& st, const QString& source, const QString& order, float reason);
// A further order: its rows of `source` are added to RECUTS with group `group` and the
// reason code. All or nothing.
bool Add_Recut_Order(Station& st, const QString& source, const QString& order, int group,
                     float reason);

// The lowest group of RECUTS (shown first); nothing when RECUTS is empty.
std::optional<int> Lowest_Recut_Group(Station& st);

// REDO SAME PART: every row of the part, in every group, is to be cut again.
void Redo_Same_Part(Station& st, const QString& part);
// REDO GROUP: every row of the group is to be cut again.
void Redo_Group(Station& st, int group);
// REMOVE ORDER: the group's rows leave RECUTS.
void Remove_Recut_Group(Station& st, int group);

// SPLIT PART: the parts a piece may be replaced by. `part` first, then the material row's
// Remarks ("," separated); empty when the material master has no row of the part.
QStringList Split_Choices(Station& st, const QString& part);
// The choice tiles: each choice fills as many tiles as the first choice's material GROUP (1
// when it has no row; none for a GROUP of 0), five at most.
QStringList Split_Tiles(Station& st, const QStringList& choices);
// The die drawing of a part: its first two "-"-separated fields joined by "-".
QString Recut_Drawing_Name(const QString& part);
// A replacement piece: a copy of row `rowId` of RECUTS named "s-" + `choice`, one piece,
// nothing cut, added at the end.
bool Add_Split_Piece(Station& st, qint64 rowId, const QString& choice);
// One column of a row of RECUTS by its row id (REDO ONE PART, SPLIT PART).
bool Set_Recut_Value(Station& st, qint64 rowId, const QString& column, int value);

// DONE: when RECUTS holds rows of more than one batch, the rows to cut again take the batch
// "RECUTS"; rows cut in full lose their reason code.
void Finish_Recuts(Station& st);
