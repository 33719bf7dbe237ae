// The child of the start-up's crash test: makes a first start in a new folder under the
// folder it is given (start-1, start-2, ...), one after the other, until it is killed.
// Prints "ready" as the first start begins.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "app/startup.h"
#include "common/scripted_dialogs.h"
#include "services/clock.h"
#include "services/station.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QDir root(QString::fromLocal8Bit(argv[1]));
  for (int n = 1;; ++n) {
    const QString folder = root.filePath(QStringLiteral("start-%1").arg(n));
    QDir().mkpath(folder);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs->always("", msgbox::Ok);
    Station st(folder, std::make_unique<ManualClock>(), std::move(dialogs));
    SingleInstance instance(folder);
    if (n == 1) {
      std::puts("ready");
      std::fflush(stdout);
    }
    Startup_Load(st, instance, nullptr);
  }
}
