#pragma once

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "services/front_screen.h"
#include "services/held_close.h"

class QAction;
class QFrame;
class QKeyEvent;
class Station;

// Whether a passkey entry opens a lock: the master passkey of the machine record as
// text, or the operator passkey of the parameter files by numeric value.
bool Passkey_Accepted(Station& st, const QString& entry);

// The one rule for the station's name: the computer's host name; on a networked station
// a host name shorter than 4 characters gives way to the first line of
// ini\STATION_NAME.ini; an empty name becomes "VRO3".
QString Station_Name(Station& st, const QString& hostName);

// A new network path: "NONE" (any case) or an existing folder (drive letters mapped by
// the station settings).
bool Network_Path_Valid(Station& st, const QString& answer);

// The shell screen: the big buttons, the menu bar, the hidden passkey and bar-code boxes
// and the keyboard shortcuts. Its load finishes the start; its start-up timer runs the
// start-up script and homes once; closing it is refused except through the exit. While
// shown it is a screen in front: it shows demonstration mode when the machine falls
// back to it.
class Main_menu : public QMainWindow, public FrontScreen {
  Q_OBJECT
 public:
  explicit Main_menu(Station& st, QWidget* parent = nullptr);
  ~Main_menu() override;

  // The load: captions, high security, hardware, serial network check, station name.
  // `hostName` stands in for the computer's host name (tests); empty: the real one.
  void Form_Load(const QString& hostName = {});
  void Timer2_Timer();  // the start-up timer: emergency stop, STARTUP.SCR, homing
  void Timer1_Timer();  // the idle timer: one tick clears MENU_BUSY

  void MANUAL_POSITION_Click();
  void OPTIMIZER_Click();
  void home_Click();  // Home_Machine, with the hourglass pointer and the idle poll off
  void MACHINE_SETUP_Click();
  void REPORTS_Click();
  void EXIT_Click();

  // Caption "DEMO MODE" and, when asked, MANUAL POSITION and OPTIMIZER disabled.
  void showDemoMode(bool disableButtons) override;
  // A homing has begun (the button, or a move that found the machine not homed): the
  // idle poll stays off.
  void homingStarted() override;

  // The general passkey through the keypad.
  bool MENU_CHECK();

  // Menu items.
  void mnuExit_Click();
  void mnuNetworkPath_Click();
  void mnuMergeFormat_Click();
  void mnuOptions_Click();
  void mnuAbout_Click();

  // A key released with Shift, Ctrl or Alt held (the shortcuts).
  void Form_KeyUp(int key, Qt::KeyboardModifiers modifiers);
  // A key typed anywhere on the screen (the bar-code wedge).
  void Form_KeyPress(const QString& text, int key);

  bool exitAllowed() const { return exitAllowed_; }
  bool startHomingDone() const { return startHomingDone_; }
  bool shutdownRequested() const { return shutdownRequested_; }
  // The exit closes every screen: closing is allowed from now on.
  void allowExit() { exitAllowed_ = true; }
  // The exit runs (from its passkey on): it runs once, so EXIT pressed again meanwhile
  // starts nothing.
  bool exitRunning() const { return exitRunning_; }
  void setExitRunning() { exitRunning_ = true; }
  // HOME MACHINE runs: the menu is not ready, as while MENU_BUSY is set (the homing cannot
  // set it: a homing script does not run while it is set).
  bool homingRunning() const { return homing_; }

  QFrame* panel = nullptr;
  QPushButton* MANUAL = nullptr;
  QPushButton* OPTIMIZER = nullptr;
  QPushButton* home = nullptr;
  QPushButton* MACHINE_SETUP = nullptr;
  QPushButton* REPORTS = nullptr;
  QPushButton* EXIT = nullptr;
  QLineEdit* txtPKEY3 = nullptr;
  QLineEdit* txtPKEY4 = nullptr;
  QLineEdit* txtPASS_ID = nullptr;
  QLineEdit* txtBCODE = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QAction* mnuOPTIMIZE = nullptr;
  QAction* mnuPrintLabels = nullptr;
  QAction* mnuTrackDrops = nullptr;
  QAction* mnuSerial = nullptr;
  QAction* mnuReporting = nullptr;
  QAction* mnuTrimFlag = nullptr;
  QAction* mnuLabelSetup = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void placePanel();
  void fillScreen();
  // True when a button click may go on: the menu is not busy and no scanned code waits
  // (build code 25 hands it to the bar-code box instead).
  bool buttonMayAct();
  void haltAll();
  void showLockedButtons(bool show);
  void txtPKEY3_Change();
  void txtPKEY4_Change();
  void txtBCODE_Change();
  void toggleDemo();
  void changeControllerType();
  void toggleSetting(qint16& value, qint16 on, QAction* item);

  Station& st_;
  bool startHomingDone_ = false;
  bool exitAllowed_ = false;
  bool exitRunning_ = false;
  bool shutdownRequested_ = false;
  bool inStartup_ = false;
  bool homing_ = false;
  // The start-up script and the File menu items (a backup, a restore, the emergency disk)
  // let events run with the menu's buttons acting: an EXIT among them closes the menu once
  // they have returned.
  HeldClose waits_;
};
