/*
 * Turns the optimizer's exchange files into lines, fields and cut patterns and back into text.
 * Reading goes from bytes to lines to fields to CutPattern, and writing takes the same steps in
 * reverse. Numbers from a file are held within a range on the way in, so damaged text cannot break
 * a loop or a cast.
 */
#include "optimizer/exchange_files.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/station.h"

std::optional<QStringList> Read_Exchange_Lines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QString text = QString::fromLatin1(f.readAll());
  text.remove('\r');
  QStringList lines = text.split('\n');
  // "a\r\nb\r\n" splits into a, b and an empty text; that one is dropped, while blank lines inside
  // the file stay.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool Write_Exchange_Lines(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
  return writeFileAtomic(path, bytes);
}

QStringList Exchange_Fields(const QString& line) {
  QStringList f = line.split('\\');
  if (!f.isEmpty() && f.last().isEmpty()) f.removeLast();
  return f;
}

int Exchange_Count(const QString& text, qsizetype most) {
  const double value = Val(text);
  // The negated test also sends a NaN to 0.
  if (!(value > 0)) return 0;
  // The limit is applied while the value is still a double, so "5000000000" in a file of 12 lines
  // gives 12 rather than overflowing the int.
  return int(std::min<double>(std::floor(value), double(most)));
}

double CutPattern::stock() const {
  return Val(stockText);
}

QString CutPattern::line() const {
  // stockText goes out as it was read, so a rewrite keeps its digits.
  QString out = QString::number(repeat) + '\\' + stockText + '\\';
  for (int p : pieces) out += QString::number(p) + '\\';
  return out;
}

namespace {

// A whole number of a pattern line, its fraction cut off. One beyond the range of an int
// keeps its side of the range: a damaged repeat of 5,000,000,000 then stays too many sticks
// for a plan, where it came out as the smallest int and so as a single stick.
int wholeField(const QString& text) {
  const double v = std::trunc(Val(text));
  if (std::isnan(v)) return 0;
  return int(std::clamp(v, double(std::numeric_limits<int>::min()),
                        double(std::numeric_limits<int>::max())));
}

}  // namespace

CutPattern Parse_Cut_Pattern(const QString& line) {
  const QStringList f = Exchange_Fields(line);
  CutPattern p;
  p.repeat = wholeField(f.value(0));
  p.stockText = f.value(1).trimmed();
  for (int i = 2; i < f.size(); ++i)
    if (!f[i].trimmed().isEmpty()) p.pieces << wholeField(f[i]);
  return p;
}

std::optional<CutFile> Read_Cut_File(Station& st) {
  const auto lines = Read_Exchange_Lines(st.files.path("lenfit.cut"));
  if (!lines || lines->isEmpty()) return std::nullopt;
  CutFile file;
  file.countLine = (*lines)[0];
  const int count = Exchange_Count(file.countLine, lines->size());
  for (int i = 1; i < lines->size(); ++i) {
    const QString& l = (*lines)[i];
    if (l.contains("END OF RUN") || l.contains("OUT OF STOCK")) {
      file.endLine = l;
      break;
    }
    // Surplus lines are passed over without leaving the loop, because the end line may still
    // follow them.
    if (file.patterns.size() < count) file.patterns << Parse_Cut_Pattern(l);
  }
  return file;
}

bool Write_Cut_File(Station& st, const CutFile& file) {
  QStringList lines{file.countLine};
  for (const CutPattern& p : file.patterns) lines << p.line();
  lines << "END OF RUN\\";
  return Write_Exchange_Lines(st.files.path("lenfit.cut"), lines);
}
