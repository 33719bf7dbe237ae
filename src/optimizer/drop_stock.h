#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class Station;

// The racks' contents as stock for the optimizer: the stock part of lenfit.stk
// ("STOCK_TEXT": the number of entries, then length, quantity, value and kerf of each entry,
// every field followed by "\"), the racks that take a rail's drops, the optimizer's minimum
// drop length and the mill lengths held in stock racks.

// The modes of Get_Available_Drops.
namespace dropmode {
inline constexpr int AllRacks = 0;        // STOCK_TEXT of every rack
inline constexpr int StockRacks = 99;     // STOCK_TEXT of the stock racks by name, for rail 0
inline constexpr int StockLengths = 100;  // the stock length list
}  // namespace dropmode

// Fills the storage rack list (List2) of both rails: the racks that take the rail's part, by
// preference (as numbers, lowest first; an empty preference first; equal ones in table-list
// order), and points each rail's DataDrop at its first rack. `rail` is not used.
void Sort_DropBins(Station& st, int rail);

// One entry of a STOCK_TEXT beside the rack length it stands for: the optimizer's usable
// length (inches, as the text holds it) and the stick in its slot (display units).
struct StockStick {
  double usable = 0;
  double length = 0;
};

// The rows of `part` and `finish` in the racks as stock; refills List1 of the rail with every
// rack. Modes above; mode 99 sets `rail` to 0. In mode 100 the result is the stock length list
// (each length of a stock-rack row holding more than 25 pieces, followed by ","), otherwise the
// STOCK_TEXT ("0\" when no row qualifies). Empty text on a failure. `sticks`, when given,
// gains the rack length of each entry of the STOCK_TEXT.
QString Get_Available_Drops(Station& st, const QString& part, const QString& finish, int& rail,
                            int mode, std::vector<StockStick>* sticks = nullptr);

// The STOCK_TEXT of the drops beside the stock racks: every rack that is no stock rack by
// name, for rail 0 without machine allowance. Clears the reservations of every rack but the
// one named STOCK first. Empty when no row qualifies. `sticks` as for Get_Available_Drops.
QString Get_Drops_For(Station& st, const QString& part, const QString& finish, int& rail,
                      std::vector<StockStick>* sticks = nullptr);

// The lengths of `part` and `finish` in the stock rows of stock racks, each formatted "##.0##"
// and followed by "\" (rail 0's lists whatever `rail` is).
QString GET_STOCK_SIZES(Station& st, const QString& part, const QString& finish, int rail);

// The optimizer's minimum drop length for the rail, inches: the smallest Min_Size of the
// rail's storage racks, at most the mill length. `name` is not used.
float Get_MinDropSize(Station& st, const QString& name, int rail);

// The stock racks (by name, or by their first row's accepted products), each followed by ",".
QString GET_STOCK_BIN_TABLES(Station& st);

// The value of a stock row in the stock file: the number on the first line of
// ini\DropValue.ini when it is above 0 and at most 99, else 99.
double Drop_Stock_Value(Station& st);

// The machine allowance taken off rack lengths in the stock text, inches: on a two-rail
// machine the larger of MINDIM(0) + kerf(0) + offset(0) and MINDIM(1), plus kerf(1) +
// offset(1); on a pusher machine MINDIM(0) + kerf(rail) + offset(rail); otherwise 0.
float Stock_Text_Machine_Allowance(Station& st, int rail);

// The position (from 1) of a length among the whole entries of a stock length list ("144,192,"),
// compared as numbers to the racks' precision; 0 when the list does not hold it.
int Stock_Length_Position(const QString& list, double length);

// The colour of a rail's pull text for a stock length among the rack lengths of a list:
// yellow when the list does not hold it, grey for the first, light aqua for the second,
// green for any later one.
quint32 Stock_Length_Colour(const QString& list, double length);
