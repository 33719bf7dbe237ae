#include "scripts/script_bench.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <array>

#include "machine/machine_io.h"
#include "scripts/interpreter.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"

namespace {

const QString kComma = QStringLiteral(",");

// SCRIPT.LOG: written only while the file exists (and never in demonstration mode).
class CycleLog {
 public:
  explicit CycleLog(Station& st)
      : st_(st), on_(st.shell.DEMO == 0 && st.files.exists(QStringLiteral("SCRIPT.LOG"))) {}
  void write(const QString& text) {
    if (!on_) return;
    appendFileWhole(st_.files.path(QStringLiteral("SCRIPT.LOG")),
                    toCp1252(text + QStringLiteral("\r\n")));
  }
  QString time() const { return LongTimeText(st_.clock().now()); }
  QString date() const { return ShortDateText(st_.clock().now()); }

 private:
  Station& st_;
  bool on_;
};

qint16& Halt(Station& st) {
  return st.machine.AXIS_HALT[size_t(std::clamp<int>(st.machine.CURRENT_AXIS, 0, 3))];
}

// A stop flag that went up while a step ran. A step may wait with another axis current
// than the one it leaves current (a jog until an input of another board waits on that
// board): a touch or EXIT in that wait stops the board's axis, and a cycle that looked only
// at the axis current afterwards ran on with its next lines.
bool Stopped_During(const std::array<qint16, 4>& before, const std::array<qint16, 4>& after) {
  for (size_t a = 0; a < before.size(); ++a)
    if (before[a] == 0 && after[a] != 0) return true;
  return false;
}

// Field n of a header line; nothing when no comma follows it.
std::optional<QString> HeaderField(const QString& line, int n) {
  const QStringList fields = DelimitedFields(line, kComma);
  if (n < 1 || n > fields.size()) return std::nullopt;
  return fields[n - 1].trimmed();
}

// Reads the board blocks of a header into the workbench's copy, with the counts the copy
// has. False when a block is cut short or a field is missing.
bool ReadHeader(CuePlanHeader& copy, const QStringList& lines) {
  qsizetype at = 0;
  auto next = [&]() -> std::optional<QString> {
    if (at >= lines.size()) return std::nullopt;
    return lines[at++];
  };
  const int inputs = std::clamp<int>(copy.inputCount, 0, IoMap::kLines);
  const int outputs = std::clamp<int>(copy.outputCount, 0, IoMap::kLines);
  for (size_t b = 0; b < size_t(IoMap::kBoards); ++b) {
    std::optional<QString> line;
    do {
      line = next();
      if (!line) return false;
    } while (line->split(QLatin1Char(' ')).value(0) != QLatin1String("BOARD"));
    auto signal = [&](QString& name, bool& on) {
      const auto n = HeaderField(*line, 3), v = HeaderField(*line, 4);
      if (!n || !v) return false;
      name = *n;
      on = Val(*v) != 0;
      return true;
    };
    for (int k = 0; k < inputs; ++k) {
      if (k > 0 && !(line = next())) return false;
      if (!signal(copy.inputName[size_t(k)][b], copy.inputNormal[size_t(k)][b])) return false;
    }
    for (int k = 0; k < outputs; ++k) {
      if ((inputs > 0 || k > 0) && !(line = next())) return false;
      if (!signal(copy.outputName[size_t(k)][b], copy.outputNormal[size_t(k)][b])) return false;
    }
    if ((inputs > 0 || outputs > 0) && !(line = next())) return false;
    if (!signal(copy.axisName[b], copy.axisForward[b])) return false;
  }
  return true;
}

}  // namespace

void Test_Script_Line(Station& st, const QStringList& lines, int selected, BenchView& view) {
  if (lines.isEmpty()) {
    MsgBox(st.dialogs(), QStringLiteral("NO SCRIPT LOADED!!!"), msgbox::OkOnly,
           QStringLiteral("cmd_TEST"));
    return;
  }
  if (selected < 0 || selected >= lines.size()) return;
  const QString line = lines[selected];
  if (ScriptWords(line)[2] == QLatin1String("LOOP")) return;
  st.machine.AXIS_HALT[0] = 0;
  view.showStatus(Script_Status(st, line, st.machine.CURRENT_AXIS));
  if (st.scripts.DISTANCE_CANCELLED) return;
  while (Script_Decrypt(st, line, st.machine.CURRENT_AXIS) == 0) {
    if (MsgBox(st.dialogs(), st.services.SCRIPT_ERROR_TEXT, msgbox::AbortRetryIgnore) !=
        msgbox::Retry)
      break;
  }
  if (selected == lines.size() - 1) view.selectLine(0);
  view.showStatus(QStringLiteral("DONE"));
}

void Cycle_Script(Station& st, const QStringList& lines, BenchView& view) {
  CycleLog log(st);
  log.write(log.date() + '-' + log.time() + '-');
  QString stoppedAt;
  auto end = [&] { log.write(log.time() + '-' + stoppedAt); };

  Halt(st) = 0;
  if (lines.isEmpty()) {
    MsgBox(st.dialogs(), QStringLiteral("NO SCRIPT LOADED!!!"), msgbox::OkOnly,
           QStringLiteral("cmd_CYCLE"));
    return end();
  }
  view.selectLine(0);
  if (lines.size() > kMaxScriptLines) {
    MsgBox(st.dialogs(), QStringLiteral("A SCRIPT RUNS AT MOST %1 LINES.").arg(kMaxScriptLines),
           msgbox::OkOnly | msgbox::Exclamation, QStringLiteral("cmd_CYCLE"));
    return end();
  }

  for (int i = 0; i < lines.size(); ++i) {
    stoppedAt = lines[i];
    log.write(log.time() + '-' + lines[i]);
    if (Halt(st) != 0) return end();
    int from = i, to = i, count = 1;
    const ScriptWords w(lines[i]);
    if (w[2] == QLatin1String("LOOP")) {
      const auto target = StrictInteger(w[6]);
      const auto times = StrictInteger(w[9]);
      if (!target || !times || *target < 1 || *target > i + 1) {
        MsgBox(st.dialogs(), QStringLiteral("SCRIPT LINE %1: BAD LOOP LINE").arg(i + 1),
               msgbox::OkOnly | msgbox::Exclamation, QStringLiteral("cmd_CYCLE"));
        return end();
      }
      from = *target - 1;
      to = i - 1;
      count = *times;
    }
    for (int pass = 0; pass < count; ++pass)
      for (int j = from; j <= to; ++j) {
        // The emergency stop ends the cycle before its next step, as it ends a script's run:
        // the delays it cuts short must not hurry the rest of the cycle on, switching on
        // outputs that come on with the release.
        if (CHECK_FAULT(st)) {
          Halt(st) = 1;
          return end();
        }
        view.selectLine(j);
        view.showStatus(Script_Status(st, lines[j], st.machine.CURRENT_AXIS));
        if (st.scripts.DISTANCE_CANCELLED) return end();
        const auto halted = st.machine.AXIS_HALT;
        const qint16 done = Script_Decrypt(st, lines[j], st.machine.CURRENT_AXIS);
        // Queued touches run after every step: touching another control stops even a loop
        // of steps that never wait.
        st.clock().idle(0);
        if (Halt(st) != 0 || Stopped_During(halted, st.machine.AXIS_HALT)) return end();
        if (done == 0) {
          if (st.services.SCRIPT_ERROR_TEXT.isEmpty()) {
            MsgBox(st.dialogs(), QStringLiteral("NO ERROR MESSAGE"), msgbox::AbortRetryIgnore);
          } else {
            QString text = st.services.SCRIPT_ERROR_TEXT;
            ERROR_MSGBOX(st, text);
          }
          return end();
        }
      }
  }
  stoppedAt.clear();
  view.showStatus(QStringLiteral("CYCLE COMPLETE"));
  end();
}

std::optional<QString> Script_Folder_File(Station& st, const QString& chosen) {
  const QString given = chosen.trimmed();
  if (given.isEmpty()) return std::nullopt;
  QString name = given;
  if (!StationFolder::isPlainFileName(given)) {
    const QFileInfo file(given);
    if (!file.isAbsolute()) return std::nullopt;
    auto same = [](const QString& a, const QString& b) {
      const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
      if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
      return QDir::cleanPath(a) == QDir::cleanPath(b);
    };
    if (!same(file.absolutePath(), st.files.path(QStringLiteral("CUEPLAN")))) return std::nullopt;
    name = file.fileName();
    if (!StationFolder::isPlainFileName(name)) return std::nullopt;
  }
  if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".scr");
  return st.files.childPath(QStringLiteral("CUEPLAN"), name);
}

bool Save_Script(Station& st, const QString& path, const QStringList& lines) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return Write_CuePlan_File(st, path, st.scripts.workbench.copy, lines);
}

std::optional<QStringList> Load_Script(Station& st, const QString& path, bool readHeader) {
  const std::optional<QString> text = readTextFile(path);
  if (!text) return std::nullopt;
  const QStringList all = splitLines(*text);
  const qsizetype marker = all.indexOf(kCuePlanMarker);
  if (marker < 0) return std::nullopt;
  if (readHeader) {
    CuePlanHeader copy = st.scripts.workbench.copy;
    if (!ReadHeader(copy, all.mid(0, marker))) return std::nullopt;
    st.scripts.workbench.copy = copy;
  }
  return all.mid(marker + 1);
}

QList<QStringList> CuePlan_Print_Pages(const CuePlanHeader& header, const QStringList& lines,
                                       const QDateTime& when) {
  const QLocale c = QLocale::c();
  QStringList file = splitLines(CuePlan_Text(header, QString(), lines, when));
  // The file's stamp and name give way to the print's stamp.
  file = file.mid(3);
  QList<QStringList> pages{{QStringLiteral("CuePlan printed out on: ") +
                                c.toString(when.date(), QStringLiteral("dd-MMM-yyyy")) +
                                QStringLiteral(" @ ") +
                                c.toString(when.time(), QStringLiteral("hh:mm:ss AP")),
                            QString()}};
  int blocksDone = 0;
  bool inBlocks = false;
  for (const QString& line : file) {
    pages.last() << line;
    if (line == QLatin1String("--- I/O Settings ---")) inBlocks = true;
    if (line == kCuePlanMarker) inBlocks = false;
    if (inBlocks && line.isEmpty() && ++blocksDone == 3) pages << QStringList{};
  }
  return pages;
}
