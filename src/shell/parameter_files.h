#pragma once

#include <QString>
#include <optional>

class Station;
struct Parameters;

// The six parameter files of the program folder (each used from the ini folder when it
// exists there): vro2.ini, timer.ini, NOTCHER.ini, merge.ini, LIMITS.ini and FAB.ini.

// Reads vro2.ini, the units, timer.ini, NOTCHER.ini, merge.ini and the OPTIONS row, in
// that order, into the station's parameter values. Missing files are created with
// defaults; a value that cannot be read is reported and keeps its previous value.
void Load_Defaults(Station& st);

// Writes all six parameter files from the current values, recomputes the ISA register
// images and writes the OPTIONS row. Each file is replaced only once it is completely
// written. False when a file, or the OPTIONS row that is there, could not be written (the
// operator is told; files written before it stay written).
bool Update_defaults(Station& st);

// Reads VRO.csv of the program folder (53 fields per line, as in vro2.ini). False on any
// error; the values read before it stay.
bool Load_Defaults_CSV(Station& st);

// The delimiters FAB.ini names: line 2 "FAB DELIM=..." and line 3 "RECORD DELIM=..." (the
// value after "=", without double quotes, trimmed). Nothing for a line that does not name
// its delimiter; both nothing when the file is missing or cannot be read.
struct FabDelimiters {
  std::optional<QString> fab, record;
};
FabDelimiters Read_Fab_Delimiters(const QString& path);

// The ISA board register images of every axis, from the gains and velocities.
void computeIsaImages(Parameters& p);

// The texts the writers produce (also used for a missing vro2.ini).
QString vro2Text(const Station& st);
QString timerText(const Station& st);
QString notcherText(Station& st);  // sets EYE_TO_SAW / SAW_TO_SAW element 0 first
QString mergeText(const Station& st);
QString limitsText(const Station& st);
QString fabText(Station& st);  // fills in empty delimiters first

// The contents of a new NOTCHER.ini and the default merge.ini line.
extern const QString kDefaultNotcherText;
extern const QString kDefaultMergeLine;
