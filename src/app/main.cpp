// The program: one optional argument names the station folder (default: the folder of
// the executable).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include "app/splash.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(CUTLINE_VERSION);
  QString folder = QCoreApplication::applicationDirPath();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 2) {
    QTextStream(stderr) << "usage: cutline [station folder]\n";
    return 2;
  }
  if (args.size() == 2) folder = QDir(args[1]).absolutePath();
  Station station(folder);
  SingleInstance instance(folder);
  // A later start on this station brings this program to the front, with a notice that
  // closes itself (a modal box would hold up a running machine cycle).
  instance.onRung = [folder] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      w->raise();
      w->activateWindow();
    }
    auto* notice = new QLabel(QStringLiteral("THE PROGRAM IS ALREADY RUNNING ON THIS STATION:\n") +
                              QDir::toNativeSeparators(folder) +
                              QStringLiteral("\nA SECOND START WAS REFUSED."));
    notice->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAlignment(Qt::AlignCenter);
    notice->setMargin(30);
    notice->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffc0; border: 3px solid black; font: bold 16pt; }"));
    notice->adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen())
      notice->move(screen->geometry().center() - notice->rect().center());
    notice->show();
    notice->raise();
    QTimer::singleShot(8000, notice, &QWidget::close);
  };

  Wire_Station(station);
  Startup startup(station);
  switch (startup.Form_Load(instance)) {
    case StartupEnd::SecondInstance:
    case StartupEnd::MissingDatabase:
    case StartupEnd::FolderNotWritable:
    case StartupEnd::FolderMissing:
      return 1;
    case StartupEnd::Continue:
      break;
  }
  return app.exec();
}
