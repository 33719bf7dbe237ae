/*
 * Feeds one fuzzed parameter file, picked by option byte 0, to its loader.
 */
#include <QDir>

#include "fuzz_target.h"
#include "services/station.h"
#include "shell/parameter_files.h"

// One parameter file, the rest missing (written afresh from defaults).
FUZZ_TARGET(parameter_files) {
  const FuzzInput in(data, size);
  Station& st = fuzzStation();
  static const char* files[] = {"ini/vro2.ini",  "ini/timer.ini", "ini/NOTCHER.ini",
                                "ini/merge.ini", "ini/FAB.ini",   "VRO.csv"};
  // The station is shared between inputs, so the previous one's ini files and parameters are
  // cleared first.
  QDir(st.files.root() + "/ini").removeRecursively();
  st.shell.params = Parameters{};
  const int which = in.option(0) % std::size(files);
  writeStationFile(QString::fromLatin1(files[which]), in.file());
  // Index 5 is VRO.csv, which has its own loader.
  if (which == 5)
    Load_Defaults_CSV(st);
  else
    Load_Defaults(st);
}
