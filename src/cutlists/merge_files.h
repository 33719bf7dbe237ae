#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "cutlists/order_database.h"
#include "cutlists/order_format.h"

struct NotchRun;
struct Parameters;

class Station;

// What the import screen offers and what the operator chose.
struct MergeSelection {
  QString folder;                  // the folder of the file list
  QStringList listed;              // the file list's entries, in order
  QList<int> selected;             // indexes of the selected entries
  std::optional<QString> cutback;  // the import screen's CUTBACK box (notch files)
  bool hasCurrent() const { return !listed.isEmpty(); }
};

struct MergeOutcome {
  QString listName;      // the list the files went into; empty when nothing was merged
  bool pressGo = false;  // the cut-list screen's GO follows (build code 25)
};

// The list name from the first merged file: its name up to the first ".", "MULT" added
// for several files, the fixed names of some builds, and characters that a list name
// cannot carry removed.
// A remote file's own name (from its header) stands in for the file name.
QString mergeListName(Station& st, const QString& fileName, int fileCount, const QString& firstLine,
                      const std::optional<QString>& remoteName = {});

// Reads every chosen order file in the format the merge settings name and puts their rows
// into one new list. Every file is read and checked before anything is stored: a file that
// cannot be read (also one that fails part way), or a line that cannot be understood, is
// reported with the file and line, and then no list is created or replaced and no file is
// deleted. A file written to after it was read is not deleted, and the operator is told.
MergeOutcome MERGE_FILES(Station& st, const MergeSelection& selection);

// The import format of merge settings `p`, with the material master's groups and the
// order database's batch size for the parsers that need them.
OrderFormat importFormat(Station& st, const Parameters& p);

// The name patterns of a file mask ("*.csv", several joined by ";"), any letter case: "*.*"
// takes every file, also one without an extension, as the order systems' own file lists do.
QStringList fileMaskPatterns(const QString& mask);

// The lines of an order file read as text: in the code page (as UTF-8 or UTF-16 when it begins
// with their byte-order mark), up to the DOS end-of-file mark (Ctrl+Z) that older order systems
// write after the last line.
QStringList orderFileLines(const QByteArray& bytes);

// One order file in format `type` (MERGE_TYPE): its bytes, the same as text lines, and
// its path (which some formats read). Notch files run their bins on in `notches`.
OrderParse parseOrderFile(int type, const QByteArray& bytes, const QStringList& lines,
                          const QString& path, const OrderFormat& f, NotchRun& notches);
