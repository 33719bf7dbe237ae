#pragma once

#include <memory>

#include "platform/printer/raw_print.h"

// The state that this subsystem owns for the whole run; a part of the Station.
struct RecordsState {
  // Where label jobs go; null: chosen from the station's settings at each job (CUPS, or
  // a folder of files). Tests install a capturing sink here.
  std::unique_ptr<RawPrintSink> labelSink;
};
