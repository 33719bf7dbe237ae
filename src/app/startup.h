#pragma once

#include <QLockFile>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QWidget;
class Station;

// The program's start: everything from the test for a second running instance to the
// restore of missing databases. The start-up screen runs it at its load and, one second
// later, loads the main menu.

// One running program per station folder: a lock file in the folder, released when the
// program ends (or found stale when it crashed). The running program listens on a local
// socket named after the folder, so that a later start can ask it to come to the front.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& stationFolder);
  ~SingleInstance();
  // True when this program is the only one running on the folder; it then listens for
  // later starts. A folder where no lock can be made at all does not stop the start.
  bool acquire();
  // Asks the program that runs on the folder to come to the front; false when none hears.
  bool ringRunning();
  // Called in the running program when a later start rings: it comes to the front and
  // tells the operator that the start was refused.
  std::function<void()> onRung;

 private:
  QString folder_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> bell_;
};

// What the start-up screen shows while the sequence runs; tests pass none.
class StartupView {
 public:
  virtual ~StartupView() = default;
  // Centres the screen, sets the version caption and shows it.
  virtual void showSplash(const QString& version) = 0;
  // Build code 25 hides the three words of the product name and raises the version.
  virtual void showProductName(bool visible) = 0;
  // Shows the picture as the screen's background; a valid size first resizes the screen
  // to it and centres it again.
  virtual void showPicture(const QString& path, QSize size) = 0;
};

enum class StartupEnd {
  Continue,           // the main menu follows
  SecondInstance,     // another instance runs on this folder: the operator is told, end
  MissingDatabase,    // a database and its template copy are both missing: end
  FolderNotWritable,  // nothing can be written in the station folder: the operator is told, end
  FolderMissing,  // the station folder is not there (a network drive away): the operator is told,
                  // end
};

// The start-up screen's load, steps in order: among them the optimizer's buffer set-up
// and the I/O map from the main machine script's header (8 outputs a board, whatever the
// map says). Returns how the program goes on.
StartupEnd Startup_Load(Station& st, SingleInstance& instance, StartupView* view = nullptr);

// Appends the start line to START_STOP.log, which restarts empty beyond 100000 bytes.
void Write_Start_Line(Station& st);

// The size of a splash picture when its name is a .JPG, .BMP or .GIF and its header
// gives a width or height; nothing otherwise (a .png is not even read).
std::optional<QSize> CheckImageSize(const QString& sImageFileName);
