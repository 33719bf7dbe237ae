#include "fuzz_target.h"
#include "platform/cutopt/exchange_files.h"

// The optimizer's stock file, lenfit.stk.
FUZZ_TARGET(cutopt_stock) {
  const FuzzInput in(data, size);
  cutopt::parseStockFile(in.file());
}
