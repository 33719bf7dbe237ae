/*
 * Locates a script, reads its command lines and works out their running order without moving
 * anything. Reading keeps what stands between the marker and the first empty line; ordering takes
 * such a list and unrolls its LOOP lines into repeated line indices, using ScriptWords to pick out
 * the numbers. Failures come back as a status or an error text, which the caller must check before
 * using the result.
 */
#include "scripts/script_file.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {
const QString kMarker = QStringLiteral("--- Start CuePlan ---");
}

std::optional<QString> Find_Script(Station& st, const QString& fileName) {
  for (const QString& folder : {QStringLiteral("CUEPLAN"), QString()}) {
    const auto path = st.files.childPath(folder, fileName);
    if (!path) return std::nullopt;
    if (QFileInfo(*path).isFile()) return path;
  }
  return std::nullopt;
}

std::optional<QString> First_Missing_Script(Station& st, const QStringList& fileNames) {
  for (const QString& name : fileNames)
    if (!Find_Script(st, name)) return name;
  return std::nullopt;
}

void Tell_Missing_Script(Station& st, const QString& where, const QString& script) {
  Write_Error_Log(st, where + QStringLiteral(": no ") + script);
  MsgBox(st.dialogs(), QStringLiteral("NO SCRIPT ") + script, msgbox::Critical, script);
}

ScriptLines Read_Script_Lines(const QString& path) {
  ScriptLines result;
  const auto text = readTextFile(path);
  if (!text) {
    result.status = ScriptLines::Status::Unreadable;
    return result;
  }
  // CR LF has to match as one break: split in two, it would leave an empty line after every
  // command, and reading stops at the first empty line.
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  QStringList all = text->split(lineEnd);
  if (!text->isEmpty() && (text->endsWith('\n') || text->endsWith('\r'))) all.removeLast();
  const qsizetype marker = all.indexOf(kMarker);
  if (marker < 0) {
    result.status = ScriptLines::Status::NoMarker;
    return result;
  }
  for (qsizetype i = marker + 1; i < all.size() && !all[i].isEmpty(); ++i) {
    // Exactly 51 lines pass; a 52nd non-empty one gives TooLong, with the first 51 still in the
    // result.
    if (result.lines.size() == kMaxScriptLines) {
      result.status = ScriptLines::Status::TooLong;
      return result;
    }
    result.lines << all[i];
  }
  return result;
}

ScriptWords::ScriptWords(const QString& line) : line_(line), words_(line.split(' ')) {}

QString ScriptWords::operator[](int n) const {
  if (n >= 1 && n <= words_.size()) return words_[n - 1];
  return line_.trimmed();
}

ScriptOrder Script_Order(const QStringList& lines) {
  ScriptOrder order;
  for (int i = 0; i < lines.size(); ++i) {
    const ScriptWords w(lines[i]);
    if (w[2] != QLatin1String("LOOP")) {
      order.indices.push_back(i);
      order.fileLines.push_back(i);
      continue;
    }
    const auto target = StrictInteger(w[6]);
    const auto count = StrictInteger(w[9]);
    // A LOOP line of fewer than nine words yields the whole line as its count, which is no integer
    // and so ends here. A target equal to the LOOP line's own number passes and repeats nothing.
    if (!target || !count || *target < 1 || *target > i + 1) {
      order.error = QStringLiteral("SCRIPT LINE %1: BAD LOOP LINE").arg(i + 1);
      order.indices.clear();
      order.fileLines.clear();
      return order;
    }
    // The lines before the LOOP have already been queued once, so the count adds passes. With
    // "003: LOOP TO LINE NUM: 1 LOOP CNT: 2" as third line, indices become 0 1 0 1 0 1 and
    // fileLines 0 1 2 2 2 2.
    for (int pass = 0; pass < *count; ++pass)
      for (int j = *target - 1; j < i; ++j) {
        order.indices.push_back(j);
        order.fileLines.push_back(i);
      }
  }
  return order;
}
