#pragma once

#include "common/test_station.h"
#include "services/dialogs.h"
#include "shell/kelvane.h"
#include "shell/parameter_files.h"

// The parameters the next start reads from the parameter files: the station started anew on
// its folder, its messages answered.
inline Parameters Saved_Parameters(TestStation& t) {
  restart(t);
  t.dialogs->always("", msgbox::Ok);
  Load_Kelvane(*t);
  Load_Defaults(*t);
  return (*t).shell.params;
}
