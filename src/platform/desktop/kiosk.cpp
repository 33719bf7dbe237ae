/*
 * Holds the operator inside the program by covering the screen, swallowing task-switching keys and
 * taking back a lost focus. The free functions for keys and task bar act on one guard, a child of
 * the application, so the application object must exist first. Two switches, keys allowed and task
 * bar shown, decide whether the guard filters the application's events; that filter drives both
 * the key blocking and the return of the focus.
 */
#include "platform/desktop/kiosk.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

KioskGuard::KioskGuard(QObject* parent) : QObject(parent) {
  // instance() finds the guard by this name; if the two differed, each call would create another
  // guard.
  setObjectName("KioskGuard");
}

KioskGuard& KioskGuard::instance() {
  auto* existing = qApp->findChild<KioskGuard*>("KioskGuard", Qt::FindDirectChildrenOnly);
  return existing ? *existing : *new KioskGuard(qApp);
}

void KioskGuard::setShellWindow(QWidget* window) {
  if (shell_ == window) return;
  // The saved flags and state belong to the old window, so it gets them back before the new one is
  // covered.
  if (covering_) uncoverScreen();
  shell_ = window;
  if (!taskBarShown_) coverScreen();
  updateFilter();
}

void KioskGuard::setKeysAllowed(bool allow) {
  keysAllowed_ = allow;
  updateFilter();
}

void KioskGuard::setTaskBarShown(bool show) {
  taskBarShown_ = show;
  show ? uncoverScreen() : coverScreen();
  updateFilter();
}

void KioskGuard::updateFilter() {
  // One filter serves both blocks, so it stays until keys are allowed and the task bar is shown.
  const bool wanted = !keysAllowed_ || !taskBarShown_;
  if (wanted == filtering_) return;
  filtering_ = wanted;
  wanted ? qApp->installEventFilter(this) : qApp->removeEventFilter(this);
}

void KioskGuard::coverScreen() {
  if (!shell_) covering_ = false;  // the covering window is gone
  if (!shell_ || covering_) return;
  // Saved only while uncovered; a second call would otherwise store the full-screen look as the
  // one to restore.
  oldFlags_ = shell_->windowFlags();
  oldState_ = shell_->windowState();
  // Changing the flags hides a window, so its visibility is noted beforehand and restored
  // afterwards.
  const bool visible = shell_->isVisible();
  // Full screen covers the desktop's panels; it stays in the normal layer, so the screens
  // and dialogs that the program opens over it come in front.
  shell_->setWindowFlags(oldFlags_ | Qt::FramelessWindowHint);
  // A window still loading keeps the state for when it is shown.
  shell_->setWindowState((oldState_ & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
  if (visible) shell_->show();
  covering_ = true;
}

void KioskGuard::uncoverScreen() {
  if (!shell_) covering_ = false;
  if (!shell_ || !covering_) return;
  covering_ = false;
  const bool visible = shell_->isVisible();
  shell_->setWindowFlags(oldFlags_);
  shell_->setWindowState(oldState_);
  // A window on its way out (the exit gives the desktop back) is not shown again.
  if (visible) shell_->show();
}

bool KioskGuard::IsTaskSwitchKey(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_Meta) return true;
  // While Super is held, every key counts as a switch key.
  if (mods & Qt::MetaModifier) return true;
  if (mods & Qt::AltModifier)
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape ||
           key == Qt::Key_F4;
  // Reached only without Alt, whose branch has already decided: Ctrl+Alt+Esc is caught there.
  if (mods & Qt::ControlModifier) return key == Qt::Key_Escape;
  return false;
}

bool KioskGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      if (!keysAllowed_ && IsTaskSwitchKey(*static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::WindowActivate:
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        lastActive_ = static_cast<QWidget*>(watched);
      break;
    case QEvent::ApplicationStateChange:
      if (watched == qApp && QGuiApplication::applicationState() != Qt::ApplicationActive)
        otherProgramTookFocus();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void KioskGuard::otherProgramTookFocus() {
  if (taskBarShown_) return;
  // An admission is used up by one loss of focus; at the next one the program takes the focus
  // back.
  if (outsideAdmitted_) {
    outsideAdmitted_ = false;
    return;
  }
  QPointer<QWidget> back = windowToBringBack();
  if (!back) return;
  // Deferred until the current event is handled. The window may be deleted before then, hence the
  // guarded pointer and the second check.
  QTimer::singleShot(0, this, [back] {
    if (!back) return;
    back->raise();
    back->activateWindow();
  });
}

QWidget* KioskGuard::windowToBringBack() const {
  // Raising the shell over the screen in work would hide it, a running production screen too.
  if (lastActive_ && lastActive_->isVisible()) return lastActive_;
  return shell_;
}

void KioskGuard::admitOutsideProgram() {
  // Without the filter no loss of focus is noticed, so an admission would linger and excuse a
  // later program.
  outsideAdmitted_ = filtering_;
}

void AllowKeys(bool allow) {
  KioskGuard::instance().setKeysAllowed(allow);
}

void ShowTaskBar(bool Show) {
  KioskGuard::instance().setTaskBarShown(Show);
}

qint32 DisableTaskBar(bool Disable) {
  KioskGuard& guard = KioskGuard::instance();
  const bool wasBlocked = !guard.taskBarShown();
  guard.setTaskBarShown(!Disable);
  return wasBlocked ? 1 : 0;
}

bool Close_External_Application(const QString& strCaptionTitle) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowTitle() == strCaptionTitle && window->isVisible()) {
      // Closing waits for the event loop, and is dropped if the window is destroyed before that.
      QTimer::singleShot(0, window, [window] { window->close(); });
      return true;
    }
  }
  return false;
}
