#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The arguments of one piece tag, as the site layouts read them.
struct PieceTagArgs {
  QString Part, Order, Length, BinID, Remarks, Finish, Pattern;
  qint16 Qty = 1;
  qint16 Rail = 0;
};

// The piece-tag layouts made for single sites: builds 12, 20, 21 and 22 and the stations
// marked by MELDAR.TXT or BRINDOR.TXT.
void PrintBuild12Tag(Station& st, const PieceTagArgs& a);
void PrintBuild20Tag(Station& st, const PieceTagArgs& a);
void PrintBuild21Tag(Station& st, const PieceTagArgs& a);
void PrintBuild22Tag(Station& st, const PieceTagArgs& a);
void PrintMeldarTag(Station& st, const PieceTagArgs& a);
void PrintBrindorTag(Station& st, const PieceTagArgs& a);
