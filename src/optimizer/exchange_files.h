#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Station;

// Reading and writing the optimizer's exchange files (lenfit.stk, lenfit.cut, lenfit.yld):
// Latin-1 text, lines ended by CR LF, fields each followed by "\".

// Lines of a text file without their line ends; nothing when it cannot be read.
std::optional<QStringList> Read_Exchange_Lines(const QString& path);
// Writes the lines, each with CR LF, replacing the file only once all of it is written.
bool Write_Exchange_Lines(const QString& path, const QStringList& lines);
// The fields of a backslash-separated line, the empty text after the last one dropped.
QStringList Exchange_Fields(const QString& line);

// A count written in an exchange file, held to what the file can hold: a count that lies
// (or is no number) must not run a loop past the file's end.
int Exchange_Count(const QString& text, qsizetype most);

// One pattern line of lenfit.cut: how many stock lengths are cut to it, the stock length
// (inches, as the line writes it) and the piece numbers (0: the whole stock is a drop).
struct CutPattern {
  int repeat = 0;
  QString stockText;
  QList<int> pieces;

  double stock() const;
  // The line as lenfit.cut holds it.
  QString line() const;
};
CutPattern Parse_Cut_Pattern(const QString& line);

// lenfit.cut read up to its end line: the count line, the pattern lines (no more than the
// count line names), and the end line ("END OF RUN\", or empty when the file has none).
struct CutFile {
  QString countLine;
  QList<CutPattern> patterns;
  QString endLine;
};
std::optional<CutFile> Read_Cut_File(Station& st);
// Rewrites lenfit.cut: the count line, the patterns and "END OF RUN\".
bool Write_Cut_File(Station& st, const CutFile& file);
