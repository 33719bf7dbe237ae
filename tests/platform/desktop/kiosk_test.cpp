/*
 * Checks how the single KioskGuard keeps an operator inside the program: it swallows task-switch
 * keys, makes the shell window cover the screen and brings the focus back when another program
 * takes it. AllowKeys and ShowTaskBar switch these states, and the shell has to be registered with
 * setShellWindow. Window activation and loss of focus are simulated with direct calls and events,
 * so the order of those calls decides which window the guard takes as the one in work.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "platform/desktop/kiosk.h"

namespace {

// Gives the desktop back after each test: the guard belongs to the whole application.
struct KioskFixture : ::testing::Test {
  void TearDown() override {
    AllowKeys(true);
    ShowTaskBar(true);
    KioskGuard::instance().setShellWindow(nullptr);
  }
};

bool delivered(QWidget* target, int key, Qt::KeyboardModifiers mods) {
  // A new key event starts out accepted, so it is cleared first; true then means that a receiver
  // accepted it. A key swallowed by the guard stays ignored.
  QKeyEvent press(QEvent::KeyPress, key, mods);
  press.ignore();
  QApplication::sendEvent(target, &press);
  return press.isAccepted();
}

}  // namespace

TEST_F(KioskFixture, TaskSwitchKeysAreSwallowedOnlyWhileBlocked) {
  QLineEdit edit;
  edit.show();
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    bool switches;
  } cases[] = {
      {Qt::Key_Tab, Qt::AltModifier, true},
      {Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier, true},
      {Qt::Key_F4, Qt::AltModifier, true},
      {Qt::Key_Escape, Qt::ControlModifier, true},
      {Qt::Key_Escape, Qt::AltModifier, true},
      {Qt::Key_Super_L, Qt::NoModifier, true},
      {Qt::Key_A, Qt::NoModifier, false},
      {Qt::Key_Tab, Qt::NoModifier, false},
      {Qt::Key_F4, Qt::NoModifier, false},
      {Qt::Key_Escape, Qt::NoModifier, false},
  };
  for (const auto& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
    EXPECT_EQ(KioskGuard::IsTaskSwitchKey(event), c.switches) << c.key;
  }

  AllowKeys(false);
  edit.setText("");
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&edit, &typed);
  EXPECT_EQ(edit.text(), "a");  // ordinary typing still works
  EXPECT_FALSE(delivered(&edit, Qt::Key_F4, Qt::AltModifier));

  AllowKeys(true);
  EXPECT_TRUE(KioskGuard::instance().keysAllowed());
}

TEST_F(KioskFixture, HiddenTaskBarMakesTheShellCoverTheScreenUntilGivenBack) {
  QWidget shell;
  shell.setWindowTitle("MAIN MENU");
  shell.showMaximized();
  KioskGuard::instance().setShellWindow(&shell);

  ShowTaskBar(false);
  EXPECT_TRUE(shell.isFullScreen());
  EXPECT_TRUE(shell.windowFlags() & Qt::FramelessWindowHint);
  // Not in the topmost layer: the screens opened over the shell must come in front of it.
  EXPECT_FALSE(shell.windowFlags() & Qt::WindowStaysOnTopHint);
  // The argument has the opposite sense to ShowTaskBar: false gives the task bar back. The result
  // is the state before the call, 1 for blocked, so the later call that blocks it again returns 0.
  EXPECT_EQ(DisableTaskBar(false), 1);  // it was blocked

  EXPECT_FALSE(shell.isFullScreen());
  EXPECT_FALSE(shell.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(shell.windowFlags() & Qt::WindowStaysOnTopHint);
  // Changing window flags hides a Qt widget, so the guard has to show the shell again afterwards.
  EXPECT_TRUE(shell.isVisible());
  EXPECT_EQ(DisableTaskBar(true), 0);
  EXPECT_TRUE(shell.isFullScreen());
}

TEST_F(KioskFixture, AShellStillLoadingIsCoveredWhenShownAndAClosedOneStaysClosed) {
  QWidget shell;
  KioskGuard::instance().setShellWindow(&shell);
  ShowTaskBar(false);
  EXPECT_FALSE(shell.isVisible());  // not shown before its load ends
  shell.show();
  EXPECT_TRUE(shell.isFullScreen());
  shell.close();
  // Giving the task bar back restores the shell's look but must not reopen a window that was
  // closed.
  ShowTaskBar(true);
  EXPECT_FALSE(shell.isVisible());
}

TEST_F(KioskFixture, CloseExternalApplicationFindsWindowsByCaption) {
  QWidget other;
  other.setWindowTitle("LENFIT");
  other.show();
  EXPECT_FALSE(Close_External_Application("NOTHING BY THAT NAME"));
  EXPECT_TRUE(Close_External_Application("LENFIT"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(other.isVisible());
}

namespace {

void activated(QWidget& window) {
  // Tells the guard which window is in work without needing a window manager;
  // QApplication::activeWindow does not change through it.
  QEvent event(QEvent::WindowActivate);
  QApplication::sendEvent(&window, &event);
}

// Another program takes the focus; the guard's answer is run.
void focusLost() {
  KioskGuard::instance().otherProgramTookFocus();
  // The guard's answer is queued, so nothing has happened until the events are run.
  QCoreApplication::processEvents();
}

}  // namespace

TEST_F(KioskFixture, FocusComesBackToTheWindowInWorkAndStaysWithTheHelpViewer) {
  QWidget shell, screen;
  shell.setWindowTitle("MAIN MENU");
  screen.setWindowTitle("OPTIMIZATION");
  shell.show();
  KioskGuard& guard = KioskGuard::instance();
  guard.setShellWindow(&shell);
  ShowTaskBar(false);
  activated(shell);
  EXPECT_EQ(guard.windowToBringBack(), &shell);

  // The production screen in work is brought back, not the menu over it.
  screen.show();
  activated(screen);
  EXPECT_EQ(guard.windowToBringBack(), &screen);
  // A hidden window cannot be brought back, so the choice falls to the shell until the screen is
  // shown and activated again.
  screen.hide();
  EXPECT_EQ(guard.windowToBringBack(), &shell);
  screen.show();
  activated(screen);

  focusLost();
  EXPECT_EQ(QApplication::activeWindow(), &screen);
  // Makes the shell the window to bring back while screen is still the active one. The admitted
  // loss of focus leaves screen active, which shows that the guard did nothing; the admission is
  // then used up, and the next loss activates the shell.
  activated(shell);
  guard.admitOutsideProgram();  // the help viewer starts
  focusLost();
  EXPECT_EQ(QApplication::activeWindow(), &screen);  // not taken back
  focusLost();
  EXPECT_EQ(QApplication::activeWindow(), &shell);  // the next one is
}
