// The program: one optional argument names the station folder (default: the folder of
// the executable).
#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <array>

#include "app/splash.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "machine/io_map.h"
#include "platform/cutopt/cutopt.h"
#include "platform/dxf/dxf_view.h"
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
  if (!QDir(folder).exists()) {
    QTextStream(stderr) << "cutline: no such station folder: " << folder << "\n";
    return 2;
  }
  Station station(folder);
  SingleInstance instance(folder);

  // Work of the higher layers that the start calls; an empty hook is skipped and the
  // main menu is a placeholder until it is built.
  std::array<qint32, 16> optimizerBuffer{};
  StartupHooks hooks;
  hooks.C_SETUP_BUF = [&optimizerBuffer](Station&) { C_SETUP_BUF(&optimizerBuffer[1]); };
  hooks.Load_IO_Map = [](Station& st) {
    Load_IO_Map(st);
    st.machine.IO_MAP.OUTPUT_COUNT = 8;  // whatever the map says
  };

  Install_Dxf_Viewer(station);
  Wire_Station(station);
  hooks.Load_Main_Menu = Load_Main_Menu;

  Startup startup(station, hooks);
  switch (startup.Form_Load(instance)) {
    case StartupEnd::SecondInstance:
      return 0;
    case StartupEnd::MissingDatabase:
      return 1;
    case StartupEnd::Continue:
      break;
  }
  return app.exec();
}
