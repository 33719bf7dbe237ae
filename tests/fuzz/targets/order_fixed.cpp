/*
 * Runs the fixed-width order parser on text lines under fuzzed settings.
 */
#include "cutlists/order_fixed.h"
#include "order_options.h"

FUZZ_TARGET(order_fixed) {
  const FuzzInput in(data, size);
  MERGE_FIXED(in.lines(), fuzzOrderFormat(in));
}
