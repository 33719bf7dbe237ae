#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Station;

// The pattern editor's work on PATTERN_LIST, without a window: its grid columns, the rule
// a typed cell passes before it is stored, ADD and DELETE PATTERN, and MERGE.

struct PatternGridColumn {
  QString caption;
  QString field;  // column of PATTERN_LIST
  int widthTwips = 0;
  bool number = true;  // a length or number cell (false: a text cell)
};

// The grid's columns: Name, Description, REPEAT, L1 .. L25; in the process layout column 3
// is LENGTH, then ORDER, ITEM and PART, then L1 .. L18 and the last three slots.
QList<PatternGridColumn> Pattern_Grid_Columns(bool processLayout);

// The value a typed cell is stored with. Name and description: upper case outside the
// process layout, an empty cell "None". REPEAT: a whole number. Lengths: fractions read as
// their decimal (12 3/4 gives 12.75), rounded as the grid shows them ("###.00#").
QVariant Pattern_Cell_Value(const PatternGridColumn& column, int columnIndex, const QString& typed,
                            bool processLayout);

// ADD: a row after the last one (PATTERN_NO + 1, named by that number; in the process
// layout named by the last name + 1 with the last row's part and stock length, weight 1
// and description, order "ADD", item "1"). On an empty table the new row is pattern 1 with
// the part and stock length of axis 0. Returns the new row's id.
std::optional<qint64> Add_Pattern(Station& st, bool processLayout);

// DELETE PATTERN of the row: asks "DO YOU WANT TO DELETE <name> ?" outside the process
// layout (the answer kept in MSG_ANSWER). True when the row was deleted.
bool Delete_Pattern(Station& st, qint64 rowId, const QString& name, bool processLayout);

// What the editor shows while MERGE works: REMOVING PATTERNS with its grid hidden, then
// its caption MERGING FILES on blue while the file is asked for, ADDING PATTERNS while the
// lines of a PATTERN.CSV file are added, and its grid again when the merge is done.
enum class PatternMergeStage { Removing, Merging, Adding, Done };

// MERGE of the editor: asks whether to erase the patterns, then for the file (default
// PATTERN.CSV of the program folder; the exact name "Masterpl.csv" takes that layout) and
// replaces the table by it. "DATA FILES NOT FOUND" when no file is there; the patterns are
// then kept. `stage` is told each stage as it begins. True when the table was replaced.
bool Merge_Patterns(Station& st, const std::function<void(PatternMergeStage)>& stage = {});

// The path an entered merge-file name reads: backslashes as separators, a relative name
// inside the program folder, each part of it found whatever its letter case.
QString Pattern_Merge_Path(Station& st, const QString& entered);
