#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

// High-security (kiosk) mode. The program's shell window covers the whole screen, full
// screen and frameless, and the program takes the focus back, to the window that had it,
// whenever another program takes it; the keys that switch to other programs are swallowed.
// The desktop itself (a panel, the window manager's own bindings) belongs to the
// operating system's kiosk session: keys that the window manager takes before they
// reach the program cannot be blocked here.
class KioskGuard : public QObject {
  Q_OBJECT
 public:
  // The one guard of the application (a child of it).
  static KioskGuard& instance();

  // The window that stands for the whole program (the main menu).
  void setShellWindow(QWidget* window);
  QWidget* shellWindow() const { return shell_; }

  void setKeysAllowed(bool allow);
  bool keysAllowed() const { return keysAllowed_; }
  void setTaskBarShown(bool show);
  bool taskBarShown() const { return taskBarShown_; }

  // Another program took the focus: with the task bar hidden the program takes it back.
  void otherProgramTookFocus();
  // The program's window that gets the focus back from another program: the one that was
  // active last while it is shown, else the shell window.
  QWidget* windowToBringBack() const;
  // The next program that takes the focus keeps it: one that this program starts for the
  // operator to use (the help viewer).
  void admitOutsideProgram();
  bool outsideProgramAdmitted() const { return outsideAdmitted_; }

  // Alt+Tab, Alt+Esc, Alt+F4, Ctrl+Esc and the system (Super) keys.
  static bool IsTaskSwitchKey(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KioskGuard(QObject* parent);
  void coverScreen();
  void uncoverScreen();
  void updateFilter();

  QPointer<QWidget> shell_;
  QPointer<QWidget> lastActive_;
  bool outsideAdmitted_ = false;
  bool keysAllowed_ = true;
  bool taskBarShown_ = true;
  bool covering_ = false;
  Qt::WindowFlags oldFlags_;
  Qt::WindowStates oldState_;
  bool filtering_ = false;
};

// Task-switching keys on (allow) or off.
void AllowKeys(bool allow);
// The desktop's task bar shown or hidden: hidden, the shell window covers the screen.
void ShowTaskBar(bool Show);
// Hides (Disable) or shows the task bar and blocks it for input; the result says
// whether it was blocked before (1) or not (0).
qint32 DisableTaskBar(bool Disable);
// Asks the program's own window with this caption to close; true when one was found.
// Windows of other programs are out of reach.
bool Close_External_Application(const QString& strCaptionTitle);
