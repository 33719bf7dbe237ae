#pragma once

#include <QString>
#include <QStringList>

class Station;

// The logic of the list manager's drop-bin mode: which racks it offers and what its buttons
// do to them.

// The racks of dropbins.mdb, in table order. On build 25 the STOCK rack only for operator
// level 5 or above.
QStringList Offered_Racks(Station& st);

// COPY: a new rack `newName` (upper case) with every slot of `selected`. A copy onto the
// selected rack itself is refused with "Cannot copy NAME onto itself." before anything is
// made. Returns the name the copy was made under, empty when none.
QString Copy_Rack(Station& st, const QString& selected, const QString& newName);

enum class RackDelete { Deleted, Stock, Failed };
// DELETE: drops the rack, after the production screen's rails and the drop-bin screen let go
// of it. A stock rack (named STOCK, or whose first slot accepts "STOCK,") stays: Stock.
RackDelete Delete_Rack(Station& st, const QString& rack);

// SELECT: whether the chosen rack is bound to the drop-bin screen; on build 25 below operator
// level 5 the STOCK rack is not (the screen is only shown).
bool Rack_Binds(Station& st, const QString& rack);
