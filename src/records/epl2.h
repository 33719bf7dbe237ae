#pragma once

#include <QString>
#include <initializer_list>

// EPL2 label texts, the printer language of every label the system prints: command
// lines, each ended by CR LF. Field data stands between double quotes; inside it "\"
// and a double quote are escaped as the printer reads them ("\\" and "\"") and every
// control character becomes a blank, so that data from order files can never end a
// field early or start a command line of its own.
class Epl2Text {
 public:
  // An empty line, the usual start of a job.
  Epl2Text& blank();
  // Command lines as they stand ("N", "Q200,28", "X30,5,5,750,185").
  Epl2Text& cmd(const QString& line);
  Epl2Text& cmds(std::initializer_list<const char*> lines);
  // A text or bar-code line: the command prefix up to its last comma, then the data.
  Epl2Text& field(const QString& prefix, const QString& data);
  // The print line: P and the number of copies.
  Epl2Text& print(int copies);

  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The data of a field, escaped and between double quotes.
QString Epl2Quoted(const QString& data);

// The headers that start most jobs: an empty line, then the given setup lines.
Epl2Text Epl2Header(std::initializer_list<const char*> setup);
