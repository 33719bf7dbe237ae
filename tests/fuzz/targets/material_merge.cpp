#include "fuzz_target.h"
#include "optimizer/material.h"
#include "services/dialogs.h"

// The material merge file, into the material master.
FUZZ_TARGET(material_merge) {
  const FuzzInput in(data, size);
  MERGE_MATERIAL(fuzzStation(), writeStationFile("material.csv", in.file()),
                 in.option(0) & 1 ? msgbox::No : msgbox::Yes);
}
