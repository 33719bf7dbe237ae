#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "machine/io_map.h"

class Station;

// The script editor's file, test and cycle functions, without its window.

// What the test and the cycle show while they run.
class BenchView {
 public:
  virtual ~BenchView() = default;
  virtual void selectLine(int row) = 0;  // -1: none
  virtual void showStatus(const QString& text) = 0;
};

// TEST: runs the selected line on the machine (a LOOP line is not run), asking Abort,
// Retry or Ignore when the step fails. Afterwards the first line is selected when the
// last one was tested. Nothing without a selected line.
void Test_Script_Line(Station& st, const QStringList& lines, int selected, BenchView& view);

// CYCLE: runs the whole script with its LOOP lines, as the runners do, showing each
// step; logged to SCRIPT.LOG when that file exists. Ends at the first failed step (with
// its error picture) or when the stop flag of the current axis is set.
void Cycle_Script(Station& st, const QStringList& lines, BenchView& view);

// The file in the station's script folder (CUEPLAN) that a chosen name or path means: a
// plain name (".scr" added when it has no extension) or a path whose folder is the
// script folder. Nothing for anything else, so a typed name never leads elsewhere.
std::optional<QString> Script_Folder_File(Station& st, const QString& chosen);

// SAVE: writes the script with the workbench's I/O map under `path` and as cp.scr
// beside it (each file whole or not at all). False when either could not be written.
bool Save_Script(Station& st, const QString& path, const QStringList& lines);

// LOAD: the command lines after the marker line, every one to the end of the file.
// Nothing when the file cannot be read or has no marker line. With `readHeader` the
// header's board blocks are read into the workbench's copy of the I/O map first.
std::optional<QStringList> Load_Script(Station& st, const QString& path, bool readHeader);

// PRINT: the printed lines, page by page (a new page after the third board's block).
QList<QStringList> CuePlan_Print_Pages(const CuePlanHeader& header, const QStringList& lines,
                                       const QDateTime& when);
