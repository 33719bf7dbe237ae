/*
 * Turns the header of a machine script into the station's I/O map and back into text. Load_IO_Map
 * finds the main script and Read_IO_Map fills the names, levels, axis names and directions board
 * by board until the marker or an unusable line. For saving, Header_From_IO_Map copies those
 * tables, CuePlan_Text lays them out and Write_CuePlan_File stores the result. BOARD0_FLAG carries
 * the board numbering from reading to writing, and the order of lines in the text must match what
 * the reader expects. Variable_List stands apart and reads plain name lists.
 */
#include "machine/io_map.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const QString kComma = QStringLiteral(",");

// Reads the header's lines one by one; nothing once the text is used up.
class LineReader {
 public:
  // Takes LF and CR LF line ends alike: "a", CR LF, "b", CR LF gives the two lines a and b.
  explicit LineReader(const QString& text) {
    lines_ = text.split(QLatin1Char('\n'));
    for (QString& l : lines_)
      if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // A final line end leaves no line behind it.
    if (!lines_.isEmpty() && lines_.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
      lines_.removeLast();
  }
  // An empty string is a blank line; only nullopt means the end, and callers rely on that
  // difference.
  std::optional<QString> next() {
    if (at_ >= lines_.size()) return std::nullopt;
    return lines_[at_++];
  }

 private:
  QStringList lines_;
  qsizetype at_ = 0;
};

// "BOARD 0" .. "BOARD 4": the number; nothing for any other field.
std::optional<int> BoardNumber(const QString& field) {
  // The whole field must match, so "BOARD 10" is no board. Both 0 and 4 are accepted because the
  // numbering may start at 0 or at 1.
  for (int n = 0; n <= 4; ++n)
    if (field == QStringLiteral("BOARD %1").arg(n)) return n;
  return std::nullopt;
}

std::optional<qint16> Level(const QString& line) {
  // Field 4 holds the level on an I/O line and the direction on an axis line.
  return StrictInteger(EXTRACT(line, 4, kComma));
}

}  // namespace

QString CuePlan_Main_File(Station& st) {
  const QString inFolder = st.files.path(QStringLiteral("CUEPLAN\\cp.scr"));
  if (QFileInfo::exists(inFolder)) return inFolder;
  // Returned without a check that it exists; Load_IO_Map leaves the map as it was when the file
  // cannot be read.
  return st.files.path(QStringLiteral("cp.scr"));
}

void Load_IO_Map(Station& st) {
  const std::optional<QString> text = readTextFile(CuePlan_Main_File(st));
  if (!text) return;
  Read_IO_Map(st, *text);
}

void Read_IO_Map(Station& st, const QString& text) {
  IoMap& map = st.machine.IO_MAP;
  LineReader reader(text);
  // Set by the first BOARD 0 and kept from then on. Without it BOARD 1 goes to index 0; after a
  // BOARD 0 block it goes to index 1, so that block has to come first.
  bool fromZero = false;
  // Every way out passes through here, so the flag is stored even when the header breaks off
  // early.
  auto finish = [&] { map.BOARD0_FLAG = fromZero ? -1 : 0; };

  for (;;) {
    std::optional<QString> line;
    do {
      line = reader.next();
      if (!line) return finish();
    } while (line->isEmpty());
    if (kCuePlanMarker.contains(*line)) return finish();

    const std::optional<int> number = BoardNumber(EXTRACT(*line, 1, kComma));
    // Skips lines that belong to no board, such as the file stamp and the settings heading.
    if (!number) continue;
    if (*number == 0) fromZero = true;
    const int board = fromZero ? *number : *number - 1;
    // After BOARD 0 a BOARD 4 would be a fifth board, so reading ends before anything is stored
    // for it.
    if (board < 0 || board >= IoMap::kBoards) return finish();
    const size_t b = size_t(board);

    // A block is its input lines, its output lines and one axis line, in that order; the
    // first line of each part counts whatever its own word says, unless it names a later
    // part. A station started without a main script has no input lines to write, and its
    // first output must not be read as an input, nor every output after it one place up.
    auto readLines = [&](const QString& word, const QStringList& later,
                         IoMap::Table<QString>& names, IoMap::Table<qint16>& levels,
                         qint16& count) -> bool {
      const QString first = EXTRACT(*line, 2, kComma);
      if (std::any_of(later.begin(), later.end(),
                      [&](const QString& w) { return first.contains(w); })) {
        // The line is not consumed: `line` is shared with the lambda, so the next part starts on
        // this same line.
        count = 0;
        return true;
      }
      int k = 0;
      do {
        // The name is kept even when the level that follows it is unusable.
        if (k < IoMap::kLines) names[size_t(k)][b] = EXTRACT(*line, 3, kComma);
        const std::optional<qint16> level = Level(*line);
        if (!level) return false;
        if (k < IoMap::kLines) levels[size_t(k)][b] = *level;
        // Counts on past kLines so that surplus lines are consumed but not stored; the count is
        // limited afterwards.
        ++k;
        line = reader.next();
        if (!line) return false;
      } while (EXTRACT(*line, 2, kComma).contains(word));
      // Reached only when a line of another kind follows. If the level is unusable or the text
      // ends, the earlier count stays. The count is common to all boards, so the last block read
      // decides it.
      count = qint16(std::min(k, IoMap::kLines));
      return true;
    };
    const QString outputWord = QStringLiteral("OUTPUT"), axisWord = QStringLiteral("AXIS");
    if (!readLines(QStringLiteral("INPUT"), {outputWord, axisWord}, map.INPUT_NAME, map.INPUT_LEVEL,
                   map.INPUT_COUNT))
      return finish();
    if (!readLines(outputWord, {axisWord}, map.OUTPUT_NAME, map.OUTPUT_LEVEL, map.OUTPUT_COUNT))
      return finish();
    // The line that ended the outputs is taken as the axis line. Its name is stored even if the
    // direction then proves unusable.
    st.machine.AXIS_NAME[b] = EXTRACT(*line, 3, kComma);
    const std::optional<qint16> direction = Level(*line);
    if (!direction) return finish();
    st.shell.params.AXIS_DIRECTION[b] = *direction;
  }
}

QStringList Variable_List(Station& st, const QString& fileName) {
  const std::optional<QString> text = readTextFile(st.files.iniPath(fileName));
  if (!text) return {};
  QStringList names;
  QString item;
  bool quoted = false;
  auto take = [&] {
    const QString name = item.trimmed();
    if (!name.isEmpty()) names << name;
    item.clear();
  };
  // Commas and line ends inside quotes belong to the name: "A,B",C gives A,B and C. Blank items
  // are dropped, so an empty line or a doubled comma adds no name.
  for (const QChar c : *text) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char('\n'))) {
      take();
    } else if (c != QLatin1Char('\r')) {
      item += c;
    }
  }
  // The last item may have no separator after it.
  take();
  return names;
}

CuePlanHeader Header_From_IO_Map(Station& st) {
  const IoMap& map = st.machine.IO_MAP;
  CuePlanHeader h;
  h.inputName = map.INPUT_NAME;
  h.outputName = map.OUTPUT_NAME;
  // Copies the full tables, whatever the counts say. Each nonzero level becomes true, so a level
  // of -1 is written back as 1.
  for (size_t k = 0; k < size_t(IoMap::kLines); ++k)
    for (size_t b = 0; b < size_t(IoMap::kBoards); ++b) {
      h.inputNormal[k][b] = map.INPUT_LEVEL[k][b] != 0;
      h.outputNormal[k][b] = map.OUTPUT_LEVEL[k][b] != 0;
    }
  for (size_t b = 0; b < size_t(IoMap::kBoards); ++b) {
    h.axisName[b] = st.machine.AXIS_NAME[b];
    h.axisForward[b] = st.shell.params.AXIS_DIRECTION[b] != 0;
  }
  h.inputCount = map.INPUT_COUNT;
  h.outputCount = map.OUTPUT_COUNT;
  h.boardsFromZero = map.BOARD0_FLAG != 0;
  return h;
}

QString CuePlan_Text(const CuePlanHeader& header, const QString& fileName,
                     const QStringList& commandLines, const QDateTime& when) {
  const QString eol = QStringLiteral("\r\n");
  // The C locale keeps month names and AM/PM the same on every system language; 15:05 is written
  // as 03:05:00 PM.
  const QLocale c = QLocale::c();
  QString out = QStringLiteral("CuePlan file created on: ") +
                c.toString(when.date(), QStringLiteral("dd-MMM-yyyy")) + QStringLiteral(" @ ") +
                c.toString(when.time(), QStringLiteral("hh:mm:ss AP")) + eol;
  out += QStringLiteral("Filename: ") + fileName + eol + eol;
  out += QStringLiteral("--- I/O Settings ---") + eol;
  // Numbers are written with a leading blank, the pieces with nothing between them.
  auto num = [](int n) { return QStringLiteral(" %1").arg(n); };
  const int inputs = std::clamp<int>(header.inputCount, 0, IoMap::kLines);
  const int outputs = std::clamp<int>(header.outputCount, 0, IoMap::kLines);
  // Inputs, outputs, axis is the order Read_IO_Map needs. A line looks like "BOARD 1, INPUT 3,
  // DOOR, 1," and the single blank before the board number is what BoardNumber compares with.
  for (size_t bi = 0; bi < size_t(IoMap::kBoards); ++bi) {
    const int b = int(bi) + (header.boardsFromZero ? 0 : 1);
    for (int k = 1; k <= inputs; ++k)
      out += QStringLiteral("BOARD") + num(b) + QStringLiteral(", INPUT") + num(k) +
             QStringLiteral(", ") + header.inputName[size_t(k - 1)][bi] + kComma +
             num(header.inputNormal[size_t(k - 1)][bi] ? 1 : 0) + kComma + eol;
    for (int k = 1; k <= outputs; ++k)
      out += QStringLiteral("BOARD") + num(b) + QStringLiteral(", OUTPUT") + num(k) +
             QStringLiteral(", ") + header.outputName[size_t(k - 1)][bi] + kComma +
             num(header.outputNormal[size_t(k - 1)][bi] ? 1 : 0) + kComma + eol;
    out += QStringLiteral("BOARD") + num(b) + QStringLiteral(", AXIS") + num(b) +
           QStringLiteral(", ") + header.axisName[bi] + kComma +
           num(header.axisForward[bi] ? 1 : 0) + kComma + eol;
    out += eol;
  }
  out += eol + kCuePlanMarker + eol;
  for (const QString& line : commandLines) out += line + eol;
  return out;
}

bool Write_CuePlan_File(Station& st, const QString& path, const CuePlanHeader& header,
                        const QStringList& commandLines) {
  // Taken once, so both files carry the same stamp.
  const QDateTime when = st.clock().now();
  const bool chosen = writeTextFileAtomic(path, CuePlan_Text(header, path, commandLines, when));
  const QString copy = QFileInfo(path).dir().filePath(QStringLiteral("cp.scr"));
  bool main = true;
  // When the chosen file is cp.scr itself, one write is enough. Otherwise the copy is tried even
  // if the first write failed, and names itself cp.scr in its header.
  if (QFileInfo(copy).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
    main = writeTextFileAtomic(copy,
                               CuePlan_Text(header, QStringLiteral("cp.scr"), commandLines, when));
  return chosen && main;
}
