#pragma once

#include <QtGlobal>

class Station;

// The cannibalize run: the drops among the stock of lenfit.stk (entries no longer than
// `maxDrop`) are cut first, one entry at a time, and a stick of a drop is kept only when
// its yield reaches `minYieldPercent`; the pieces left are then optimized on the longer
// stock. lenfit.cut and lenfit.yld get the combined result; lenfit.stk stays as it is.
// False after a message when there is no result (no stock file, or the longer stock
// cannot cover the pieces left). The caller holds the ExchangeFilesGuard.
bool Canibalize_Library_Run(Station& st, float maxDrop, float minYieldPercent, double minDrop);

// The rail's cannibalize run with MAX_DROP_LENGTH, MIN_YIELD and the rail's smallest drop
// size, under its progress window.
bool Canibalize_Run(Station& st, int rail);
