#include "cutlists/order_sites.h"
#include "order_options.h"

// Every fixed site layout reads the same lines.
FUZZ_TARGET(order_sites) {
  const FuzzInput in(data, size);
  const OrderFormat f = fuzzOrderFormat(in);
  const QStringList lines = in.lines();
  MERGE_COUNTED_CSV(lines, f);
  MERGE_COLUMNS(lines, f);
  MERGE_GLASS_REPORT(lines, f);
  MERGE_P_RECORDS(lines, f);
  MERGE_PREFIX_CSV(lines, f);
  MERGE_TAB(lines, f);
}
