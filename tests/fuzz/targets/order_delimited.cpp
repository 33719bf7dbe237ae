/*
 * Runs the delimited order parser on text lines under fuzzed settings.
 */
#include "cutlists/order_delimited.h"
#include "order_options.h"

FUZZ_TARGET(order_delimited) {
  const FuzzInput in(data, size);
  MERGE_DELIMITED(in.lines(), fuzzOrderFormat(in));
}
