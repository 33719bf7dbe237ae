#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Station;

// The file copy of backups, restores and the network updates.

// One step of a copy, for a progress display.
struct CopyStep {
  int attempt = 1;    // 1 to 4
  int fileIndex = 0;  // files copied so far in this attempt
  int fileCount = 0;  // files this attempt copies
  QString file;       // the file being copied; empty when an attempt starts or ends
};
using CopyProgress = std::function<void(const CopyStep&)>;

// The titles "BACKUP" and "RESTORE" (exactly so) show a progress display; every other
// title copies silently. The operation flags of the original copy: 340 and 84.
bool ShowsCopyProgress(const QString& progressTitle);
int CopyFlags(const QString& progressTitle);

// The files that a source names: one file, or every file of a folder whose name matches
// the wildcards (* and ?) of the source's last part, letter case ignored. Sorted.
QStringList ExpandCopySource(Station& st, const QString& source);

// One attempt: copies every file that `source` names into `destination` (a folder; a
// file name when the source names one file without wildcards and the destination is no
// folder), replacing existing files. A replaced file is swapped in only once its copy
// is complete. False when the source names no file or any file fails.
bool CopyFilesOnce(
    Station& st, const QString& source, const QString& destination,
    const std::function<void(int index, int count, const QString& file)>& onFile = {});

// Copies with up to 3 more attempts after a failure, each after a random wait of 0 to 9
// whole seconds; when the fourth attempt fails too, NETWORK_DOWN is set. Nothing is
// shown to the operator besides the progress. `progress`, when given, receives every
// step of every attempt; without it, the titles "BACKUP" and "RESTORE" show a progress
// window. True when the files were copied.
bool APIFileCopy(Station& st, const QString& Source, const QString& Destination,
                 const QString& ProgressTitle, const CopyProgress& progress = {});
