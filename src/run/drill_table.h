#pragma once

#include <QString>

class Station;

// The drill table: table DRILL of Fabrication.mdb in the program folder, one row per
// fabrication number (FabNumber): the holes' positions in percent of the piece length
// (HolePercent, "25,75") and their offsets in inches per rail (HoleOffset0, HoleOffset1). The
// table comes with the installed database; nothing here creates it.
//
// A piece asks for a pattern through its remarks: the text before the first "^" is its
// fabrication code, "FAB-" and the number.

// The drill string of a fabrication code for a rail: the number of holes, then each hole's
// fraction of the piece length and its offset, every field followed by ","
// ("2,0.25,1,0.75,2,"). A hole k of a piece of length L lies at L x fraction + offset.
// "0,0,0," for a code without a number or a number without a row; empty text when the table
// cannot be read or the row holds no percent list.
QString Get_DRILL_Info(Station& st, const QString& code, int rail);

// The fabrication code of a remark: its text before the first "^".
QString Fabrication_Code(const QString& remark);

// Whether the first hole of the rail's next piece has to be drilled before the current piece
// is cut: it lies closer to the saw than the rail's MIN_CUT_LENGTH (with the kerf). Leaves
// the drill string of the current piece in the rail's DRILL_INFO when that piece is the last
// or has no holes, else that of the next piece.
bool EARLYDrillCheck(Station& st, int rail);
