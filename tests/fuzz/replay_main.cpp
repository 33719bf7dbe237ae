// Replays kept inputs through one fuzz target, without libFuzzer: every file under the
// folders given (the target's corpus, its crash files, the test fixtures it is seeded
// with). A fault shows as a crash of this program.
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <string>

#include "fuzz_target.h"

std::map<std::string, FuzzFunction>& fuzzTargets();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2 || !fuzzTargets().count(argv[1])) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET [FOLDER|FILE]...\ntargets:");
    for (const auto& [name, f] : fuzzTargets()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const FuzzFunction target = fuzzTargets()[argv[1]];
  int inputs = 0;
  auto replay = [&](const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    target(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    ++inputs;
  };
  for (int i = 2; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    if (QFileInfo(path).isDir()) {
      QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) replay(it.next());
    } else if (QFileInfo::exists(path)) {
      replay(path);
    }
  }
  std::printf("%s: %d inputs replayed\n", argv[1], inputs);
  return 0;
}
