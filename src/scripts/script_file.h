#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Station;

// The command section of a machine-script file and the order its lines run in.

// A runner holds at most this many command lines.
inline constexpr int kMaxScriptLines = 51;

// Where a script is: the CUEPLAN folder first, then the program folder; names are
// matched whatever their letter case. Nothing when neither holds the file or the name
// could leave the folder.
std::optional<QString> Find_Script(Station& st, const QString& fileName);

// The first of `fileNames` that Find_Script does not find; nothing when every one is there.
// A run asks before anything moves: a missing script ends quietly, as if its work were done.
std::optional<QString> First_Missing_Script(Station& st, const QStringList& fileNames);

// Tells the operator that a run or a cycle cannot start without `script` ("NO SCRIPT" and its
// name), logged as `where` found it.
void Tell_Missing_Script(Station& st, const QString& where, const QString& script);

struct ScriptLines {
  enum class Status { Ok, Unreadable, NoMarker, TooLong };
  Status status = Status::Ok;
  // The command lines up to (not including) the first empty line.
  QStringList lines;
};
// Reads the command lines after the marker line of a script file (CR LF, Windows-1252).
ScriptLines Read_Script_Lines(const QString& path);

// The order in which a runner runs the lines: a LOOP line "LOOP TO LINE NUM: n LOOP CNT:
// c" runs lines n to the line before it c more times in place of itself; any other line
// runs once. Loops do not nest: a LOOP line inside a later loop's range is run as a line
// (and fails as a step).
struct ScriptOrder {
  std::vector<int> indices;  // line indices, in running order
  // The line of the file each entry stands for: a loop's repetitions stand for its LOOP line.
  std::vector<int> fileLines;
  QString error;  // a LOOP line that cannot be run; empty when fine
};
ScriptOrder Script_Order(const QStringList& lines);

// Word n (from 1) of a command line, words split by single blanks; a word beyond the
// last gives the whole line, as the field extractor does.
class ScriptWords {
 public:
  explicit ScriptWords(const QString& line);
  QString operator[](int n) const;
  int count() const { return int(words_.size()); }

 private:
  QString line_;
  QStringList words_;
};
