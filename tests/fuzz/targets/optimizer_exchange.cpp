#include "fuzz_target.h"
#include "optimizer/optimize_run.h"

// The readers of the optimizer's result: lenfit.stk, then after a "@@" line lenfit.cut.
FUZZ_TARGET(optimizer_exchange) {
  const FuzzInput in(data, size);
  Station& st = fuzzStation();
  writeStationFile("lenfit.stk", in.first());
  writeStationFile("lenfit.cut", in.second());
  MATCH_OPT_STOCK(st);
  PRE_SORT_LENFIT(st);
  RENUMBER_OPT_STOCK(st);
}
