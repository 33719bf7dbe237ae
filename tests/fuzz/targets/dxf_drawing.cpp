/*
 * Fuzzes the drawing reader, then the bounds of any drawing it returns.
 */
#include "platform/dxf/dxf_drawing.h"
#include "fuzz_target.h"

// A die drawing.
FUZZ_TARGET(dxf_drawing) {
  const FuzzInput in(data, size);
  if (const auto drawing = Read_Dxf(writeStationFile("die.dxf", in.file()))) drawing->bounds();
}
