#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/cutopt/exchange_files.h"

class Station;

// The cannibalize run: the drops among the stock of lenfit.stk (entries no longer than
// `maxDrop`) are cut first, one entry at a time, and a stick of a drop is kept only when
// its yield reaches `minYieldPercent`; the pieces left are then optimized on the longer
// stock. lenfit.cut and lenfit.yld get the combined result; lenfit.stk stays as it is.
// False after a message when there is no result (no stock file, or the longer stock
// cannot cover the pieces left). The caller holds the ExchangeFilesGuard.
bool Canibalize_Library_Run(Station& st, float maxDrop, float minYieldPercent, double minDrop);

// The rail's cannibalize run with MAX_DROP_LENGTH, MIN_YIELD and the rail's smallest drop
// size, under its progress window. With the external optimizer program in the program
// folder the drops are cut by the greedy pass below and the program gets the pieces left
// on the longer stock; lenfit.cut (and canopt.cut) then hold both, and CanRPT.txt lists
// the drop sticks. False when no result came (the optimizer run has told why).
bool Canibalize_Run(Station& st, int rail);

// --- the greedy pass over the drops ---------------------------------------------------

// One stick of a drop that the greedy pass keeps.
struct DropPattern {
  float stock = 0;    // the drop's length
  QList<int> pieces;  // piece numbers, from 1
  float yield = 0;    // the length used (pieces and kerfs) over the drop's length

  // As lenfit.cut holds it: "1\" stock "\" and each piece number followed by "\".
  QString line() const;
};

struct GreedyPass {
  // The stock file left for the optimizer: the stock entries sorted by length with the
  // quantities the pass left, the pieces with theirs.
  cutopt::StockFile rest;
  float kerf = 0;               // the kerf of the file's last stock entry, used throughout
  QList<DropPattern> patterns;  // the drop sticks kept, in the order they were cut
  QList<int> exhausted;         // piece numbers the pass used up, ascending

  bool piecesLeft() const;
};

// Cuts the drops (stock entries not above `maxDrop`, shortest first) one stick per entry,
// longest pieces first, keeping a stick only when it is used above `minYield` (a fraction).
GreedyPass Greedy_Drop_Pass(const cutopt::StockFile& file, float maxDrop, float minYield);

// lenfit.stk for the pieces the pass left: one line, plain numbers. A used-up piece keeps
// its number as one piece of a length below 0.12 in. (0.016 + n/1000 for the n-th of them),
// which the merge takes out of the optimizer's patterns again.
QByteArray Greedy_Rest_Stock(const GreedyPass& pass);

// canopt.cut: the optimizer's patterns (read up to their end line) without the used-up
// pieces, then the drop sticks, then "END OF RUN\"; the count line counts both. A pattern
// left with no piece at all is no stick to cut and goes. `yields` (lenfit.yld's lines) are
// returned for the same patterns in the same order.
struct MergedResult {
  QStringList cut;
  QStringList yld;
};
MergedResult Merge_Greedy_Result(const QStringList& optimizerCut, const QStringList& optimizerYld,
                                 const GreedyPass& pass);

// CanRPT.txt's lines: the header with the minimum yield (a fraction) and the maximum drop,
// then one line per drop stick with its yield in percent.
QStringList Greedy_Report(float minYield, float maxDrop, const QList<DropPattern>& patterns);
