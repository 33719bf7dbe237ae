#include "shell/kelvane.h"
#include "fuzz_target.h"

// The machine record, kelvane.fle.
FUZZ_TARGET(kelvane) {
  const FuzzInput in(data, size);
  writeStationFile("kelvane.fle", in.file());
  ReadKelvane(fuzzStation());
}
