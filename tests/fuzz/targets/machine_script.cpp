#include "fuzz_target.h"
#include "machine/io_map.h"
#include "scripts/script_file.h"
#include "services/codepage.h"

// A machine-script file: its I/O map header and its command lines with their loops.
FUZZ_TARGET(machine_script) {
  const FuzzInput in(data, size);
  Station& st = fuzzStation();
  Read_IO_Map(st, fromCp1252(in.file()));
  const ScriptLines script = Read_Script_Lines(writeStationFile("fuzz.scr", in.file()));
  Script_Order(script.lines);
  for (const QString& line : script.lines) {
    const ScriptWords words(line);
    for (int n = 0; n <= words.count() + 1; ++n) words[n];
  }
}
