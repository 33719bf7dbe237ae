// The program: one optional argument names the station folder (default: the folder of
// the executable).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTextStream>

#include "services/station.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString folder = QCoreApplication::applicationDirPath();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 2) {
    QTextStream(stderr) << "usage: cutline [station folder]\n";
    return 2;
  }
  if (args.size() == 2) folder = QDir(args[1]).absolutePath();
  if (!QDir(folder).exists()) {
    QTextStream(stderr) << "cutline: no such station folder: " << folder << "\n";
    return 2;
  }
  Station station(folder);

  QLabel window("CUTLINE\n\nStation folder: " + folder);
  window.setAlignment(Qt::AlignCenter);
  window.setWindowTitle(kProgramTitle);
  window.resize(800, 600);
  window.show();
  return app.exec();
}
