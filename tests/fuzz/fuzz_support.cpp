/*
 * Turns raw fuzz bytes into option settings and file contents, and gives the targets one station
 * to run against. A target builds a FuzzInput, takes the whole file, its two parts or its text
 * lines from it, and writes to the station's folder what a parser reads from disk. The station
 * lives as long as the process, so files and settings left by one input are still there for the
 * next.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>

#include "fuzz_target.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "shell/schema.h"

namespace {

// Every dialog is answered at once with its first button and no text.
class AnsweringDialogs : public DialogSeam {
 public:
  DialogReply ask(const DialogRequest& request, const std::function<DialogReply()>&) override {
    DialogReply reply;
    reply.code = request.buttons == msgbox::YesNo || request.buttons == msgbox::YesNoCancel
                     ? msgbox::Yes
                     : msgbox::Ok;
    return reply;
  }
};

const char kOptionsMark[] = "FZ:";
// sizeof counts the closing NUL, so the mark is 4 - 1 = 3 bytes.
constexpr size_t kOptionsMarkSize = sizeof(kOptionsMark) - 1;
const QByteArray kCompanionMark = QByteArrayLiteral("\n@@\n");

}  // namespace

FuzzInput::FuzzInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  // The block takes 3 + 16 = 19 bytes; a shorter input is all file, even if it starts with the
  // mark.
  if (size >= kOptionsMarkSize + 16 && std::memcmp(bytes, kOptionsMark, kOptionsMarkSize) == 0) {
    std::memcpy(options_, bytes + kOptionsMarkSize, 16);
    bytes += kOptionsMarkSize + 16;
    size -= kOptionsMarkSize + 16;
  }
  file_ = QByteArray(bytes, qsizetype(size));
}

QByteArray FuzzInput::first() const {
  // Only the first mark splits the file; a later one stays in the second part as data.
  const qsizetype at = file_.indexOf(kCompanionMark);
  return at < 0 ? file_ : file_.left(at);
}

QByteArray FuzzInput::second() const {
  const qsizetype at = file_.indexOf(kCompanionMark);
  return at < 0 ? QByteArray() : file_.mid(at + kCompanionMark.size());
}

QStringList FuzzInput::lines() const {
  return splitLines(fromCp1252(file_));
}

Station& fuzzStation() {
  // Declared before the station so that it is destroyed after it, and the folder outlasts its
  // user.
  static QTemporaryDir folder;
  static Station station(folder.path(), std::make_unique<ManualClock>(),
                         std::make_unique<AnsweringDialogs>());
  // A static initialiser runs once, so the databases are set up on the first call only.
  static const bool installed = [] {
    Install_Databases(station);
    UPGRADE_DATABASES(station);
    return true;
  }();
  (void)installed;
  return station;
}

QString writeStationFile(const QString& name, const QByteArray& bytes) {
  const QString path = fuzzStation().files.root() + u'/' + name;
  // The name may hold a subfolder, as in "ini/timer.ini".
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return path;
}

#ifdef CUTLINE_LIBFUZZER
// Qt's database drivers need an application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

bool registerFuzzTarget(const char*, FuzzFunction) {
  return true;
}
#else
std::map<std::string, FuzzFunction>& fuzzTargets() {
  // Targets register from static initialisers in other source files, whose order is not fixed; a
  // local static is built on first use, whichever comes first.
  static std::map<std::string, FuzzFunction> targets;
  return targets;
}

bool registerFuzzTarget(const char* name, FuzzFunction function) {
  fuzzTargets()[name] = function;
  return true;
}
#endif
