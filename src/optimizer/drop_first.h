#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "cutlists/cutlist_record.h"

class Station;

// Reworking a rail's plan toward the stock kept in the stock racks and toward drops worth
// keeping. The first two work on the pattern lines of lenfit.cut themselves (a line's
// pieces are its piece numbers' lengths), so a line repeated into several plan patterns
// is still one line; the plan reader reads the file again when either rewrote it.

// A line cut from a stock-rack length with a yield below 85 % moves onto the longest
// stock-rack length when its drop there is over 24 in. -1 when lenfit.cut was rewritten.
qint16 DROP_FIRST_OPTIMIZE(Station& st, int rail, int count);
// A line moves onto another stock-rack length on which its yield is above 93 % and below
// 99.5 % (the last such length of the list). -1 when lenfit.cut was rewritten.
qint16 DROP_FIRST_OPTIMIZE2(Station& st, int rail, int count);

// In five passes over the plan, one piece at a time leaves a pattern whose drop lies
// between the material's waste limit and its target size, so that the drop left is just
// above a favourite drop size; the pieces taken out go onto added stock (the first stock
// rack slot holding sticks of the part, else mill stock), one pull item per added pattern.
// Returns the plan's new pattern count.
qint16 SELECT_STOCK_FOR_PATTERN(Station& st, int rail, std::vector<CUTLIST_RECORD>& plan,
                                qint16 count, float positionOffset, const QString& finish);
