#include "cutlists/order_notch.h"
#include "order_options.h"

// The same input as a comma notch file and as a GKV file.
FUZZ_TARGET(order_notch) {
  const FuzzInput in(data, size);
  const OrderFormat f = fuzzOrderFormat(in);
  NotchRun run;
  MERGE_NOTCH_CSV(in.lines(), f, run);
  MERGE_GKV(in.file(), f, run);
}
