// label_folder_bench [--files n] [--jobs n]
//
// Tags written as files on a station without label printers (printer/folder): a folder that
// already holds n tag files, as weeks of production leave it, and the time of each further
// tag. A tag should cost about the same in a folder of a hundred files as in one of 50,000.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "records/label_print.h"
#include "services/station.h"

int main(int argc, char** argv) {
  int files = 20000, jobs = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--files")) files = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--jobs")) jobs = std::max(1, std::atoi(argv[i + 1]));
  }
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  Station st(dir.path());
  st.settings.setValue(QStringLiteral("printer/folder"), QStringLiteral("labels"));
  QDir().mkpath(dir.filePath(QStringLiteral("labels")));
  for (int i = 1; i <= files; ++i) {
    QFile f(dir.filePath(QStringLiteral("labels/VRO1-%1 TAG.prn").arg(i, 6, 10, QChar('0'))));
    if (!f.open(QIODevice::WriteOnly)) return 1;
  }
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < jobs; ++i)
    if (!SendRawLabelJob(st, {QStringLiteral("VRO1"), QStringLiteral("TAG"), "N\r\nP1\r\n"})
             .isEmpty())
      return 1;
  const qint64 ms = timer.elapsed();
  std::printf("%d files: %d tags in %lld ms, %.2f ms a tag\n", files, jobs,
              static_cast<long long>(ms), double(ms) / jobs);
  return 0;
}
