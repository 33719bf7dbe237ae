#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Station;

// What the import screen offers and what the operator chose.
struct MergeSelection {
  QString folder;       // the folder of the file list
  QStringList listed;   // the file list's entries, in order
  QList<int> selected;  // indexes of the selected entries
  bool hasCurrent() const { return !listed.isEmpty(); }
};

struct MergeOutcome {
  QString listName;      // the list the files went into; empty when nothing was merged
  bool pressGo = false;  // the cut-list screen's GO follows (build code 25)
};

// The list name from the first merged file: its name up to the first ".", "MULT" added
// for several files, the fixed names of some builds, and characters that a list name
// cannot carry removed.
QString mergeListName(Station& st, const QString& fileName, int fileCount,
                      const QString& firstLine);

// Reads every chosen order file in the format the merge settings name and puts their rows
// into one new list. Every file is read and checked before anything is stored: a file that
// cannot be read, or a line that cannot be understood, is reported with the file and line,
// and then no list is created or replaced and no file is deleted.
MergeOutcome MERGE_FILES(Station& st, const MergeSelection& selection);

// The order database (Corlath.mdb) services of build code 10.
bool Update_Bin_Location(Station& st, const QString& pORDER, const QString& Location);
qint16 Get_DNL_Batch_Size(Station& st);
bool CALL_ACCESS_FUNCTION(Station& st, const QString& funcNAME, const QString& databasePath,
                          const QString& argument);
