#pragma once

#include <QtGlobal>

class Station;

// The optimizer run over the exchange files of the program folder: lenfit.stk (written by
// the caller), lenfit.cut and lenfit.yld (written by the optimizer library, or by the
// external optimizer program "lenfit16.exe" when the program folder holds one).

// Runs the optimizer and waits for its complete result: -1 when lenfit.cut holds one, 0
// on failure (after the "OUT OF STOCK" message, or silently when no result file came).
// `minDropLength` 0 means none given (24 in. is used); mode -1 renumbers the patterns in
// the order of the stock entries.
qint16 OPTIMIZE_RUN(Station& st, float minDropLength, int mode);

// Puts back the stock lengths of lenfit.stk where a pattern's length differs from its
// entry by less than 1/64 in.
void MATCH_OPT_STOCK(Station& st);

// Sorts the patterns of lenfit.cut by repeat count and stock length (ascending with
// DROPS_FIRST, else descending).
void PRE_SORT_LENFIT(Station& st);

// Puts the patterns of lenfit.cut in the order of the stock entries that take them.
void RENUMBER_OPT_STOCK(Station& st);
