/*
 * Runs the main window from start-up to exit. Form_Load prepares the shared state and starts
 * Timer2, whose one pass runs the start-up script and the homing and then starts Timer1; the tick
 * of Timer1 clears MENU_BUSY, which lets the buttons act. The buttons that open screens first ask
 * buttonMayAct, and setup and reports passkeys come back as text set in hidden boxes whose change
 * handlers open the screen. A filter on the whole application collects typed characters in
 * BARCODE_BUFFER and handles the Ctrl+Alt keys. The window refuses to close until Exit_Sequence
 * has called allowExit.
 */
#include "app/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>

#include "app/exit_sequence.h"
#include "machine/hardware.h"
#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/serial_network.h"
#include "platform/desktop/help.h"
#include "platform/desktop/kiosk.h"
#include "platform/desktop/network.h"
#include "scripts/home_machine.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialog_demo.h"
#include "services/keypad.h"
#include "services/label_helpers.h"
#include "services/logs.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "services/window_helpers.h"
#include "shell/options_row.h"
#include "shell/parameter_files.h"

// Either of two keys opens the lock: the text key of the machine record or the number in the
// parameters. The cast to qint64 selects the numeric form of Passkey_Matches for the second.
bool Passkey_Accepted(Station& st, const QString& entry) {
  return Passkey_Matches(entry, st.shell.machineRecord.MyKey) ||
         Passkey_Matches(entry, qint64(st.shell.params.USER_PASSKEY));
}

// On a networked station a host name under four characters counts as no name: "PC1" is dropped and
// the first line of the ini file is taken instead. Without a network "PC1" is kept. Whatever the
// path, an empty result ends as VRO3, so the caller gets a name in every case.
QString Station_Name(Station& st, const QString& hostName) {
  QString name = hostName.trimmed();
  if (st.shell.NETWORKED_STATION != 0 && name.size() < 4) {
    name.clear();
    if (const auto text = readTextFile(st.files.path("ini\\STATION_NAME.ini")))
      name = text->section('\n', 0, 0).remove('\r').trimmed();
  }
  return name.isEmpty() ? QStringLiteral("VRO3") : name;
}

// NONE, in upper or lower case, is a valid answer that names no folder. Another answer must first
// map to a local path, and that path must be absolute and an existing folder; a relative path is
// refused because its meaning would change with the current directory.
bool Network_Path_Valid(Station& st, const QString& answer) {
  if (answer.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) return true;
  const auto local = st.settings.mapDrivePath(answer);
  return local && !local->isEmpty() && QFileInfo(*local).isAbsolute() && QFileInfo(*local).isDir();
}

namespace {

KeypadRequest passkeyRequest(qint16 code) {
  KeypadRequest request;
  request.code = code;
  request.prompt = QStringLiteral("ENTER PASSKEY");
  return request;
}

QPushButton* bigButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setFont(QFont(QStringLiteral("Arial"), 18, QFont::Bold));
  button->setMinimumSize(300, 110);
  return button;
}

// A hidden line edit still emits textChanged when its text is set from code, which is how a
// passkey or a scanned code starts its handler. Setting the text it already holds emits nothing,
// so the handlers put the box back to a neutral value after use.
QLineEdit* hiddenBox(QWidget* parent, const QString& name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->hide();
  return box;
}

}  // namespace

// Builds the widgets and connections only; the machine is not touched before Form_Load. The three
// locked buttons start hidden, and showLockedButtons decides later whether they appear.
Main_menu::Main_menu(Station& st, QWidget* parent) : QMainWindow(parent), st_(st) {
  setObjectName(QStringLiteral("Main_menu"));
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("background"));
  central->setAutoFillBackground(true);
  QPalette pal = central->palette();
  pal.setColor(central->backgroundRole(), QColor(0x40, 0x60, 0xC0));
  central->setPalette(pal);
  setCentralWidget(central);

  panel = new QFrame(central);
  panel->setObjectName(QStringLiteral("panel"));
  panel->setFrameShape(QFrame::Box);
  auto* grid = new QGridLayout(panel);
  MANUAL = bigButton(panel, QStringLiteral("MANUAL_POSITION"), QStringLiteral("MANUAL POSITION"));
  OPTIMIZER = bigButton(panel, QStringLiteral("OPTIMIZER"), QStringLiteral("&OPTIMIZER"));
  home = bigButton(panel, QStringLiteral("home"), QStringLiteral("HOME MACHINE"));
  MACHINE_SETUP =
      bigButton(panel, QStringLiteral("MACHINE_SETUP"), QStringLiteral("&MACHINE SETUP"));
  REPORTS = bigButton(panel, QStringLiteral("REPORTS"), QStringLiteral("&REPORTS"));
  EXIT = bigButton(panel, QStringLiteral("EXIT"), QStringLiteral("E&XIT"));
  grid->addWidget(MANUAL, 0, 0);
  grid->addWidget(OPTIMIZER, 0, 1);
  grid->addWidget(home, 1, 0);
  grid->addWidget(MACHINE_SETUP, 1, 1);
  grid->addWidget(REPORTS, 2, 0);
  grid->addWidget(EXIT, 2, 1);
  panel->adjustSize();
  MACHINE_SETUP->hide();
  REPORTS->hide();
  EXIT->hide();

  txtPKEY3 = hiddenBox(central, QStringLiteral("txtPKEY3"));
  txtPKEY4 = hiddenBox(central, QStringLiteral("txtPKEY4"));
  txtPASS_ID = hiddenBox(central, QStringLiteral("txtPASS_ID"));
  txtBCODE = hiddenBox(central, QStringLiteral("txtBCODE"));

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(50);
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(50);

  connect(MANUAL, &QPushButton::clicked, this, &Main_menu::MANUAL_POSITION_Click);
  connect(OPTIMIZER, &QPushButton::clicked, this, &Main_menu::OPTIMIZER_Click);
  connect(home, &QPushButton::clicked, this, &Main_menu::home_Click);
  connect(MACHINE_SETUP, &QPushButton::clicked, this, &Main_menu::MACHINE_SETUP_Click);
  connect(REPORTS, &QPushButton::clicked, this, &Main_menu::REPORTS_Click);
  connect(EXIT, &QPushButton::clicked, this, &Main_menu::EXIT_Click);
  connect(txtPKEY3, &QLineEdit::textChanged, this, &Main_menu::txtPKEY3_Change);
  connect(txtPKEY4, &QLineEdit::textChanged, this, &Main_menu::txtPKEY4_Change);
  connect(txtBCODE, &QLineEdit::textChanged, this, &Main_menu::txtBCODE_Change);
  connect(Timer1, &QTimer::timeout, this, &Main_menu::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &Main_menu::Timer2_Timer);

  buildMenus();

  // The keypad writes the passkeys into the hidden boxes.
  const auto target = [](QLineEdit* box) {
    // The lambdas keep a bare pointer to the box, so a target is valid no longer than this window;
    // the destructor takes the three entries out again.
    return KeypadTarget{[box](const QString& text) { box->setText(text); },
                        [box] { return box->text(); }};
  };
  st_.services.KEYPAD_TARGETS[KP_MENU_PASSKEY] = target(txtPASS_ID);
  st_.services.KEYPAD_TARGETS[KP_SETUP_PASSKEY] = target(txtPKEY3);
  st_.services.KEYPAD_TARGETS[KP_REPORTS_PASSKEY] = target(txtPKEY4);

  // Installed on the application, not on the window, so that keys going to a child such as a
  // focused button are seen too. eventFilter must therefore sort out the keys meant for other
  // windows.
  qApp->installEventFilter(this);
}

// The keypad targets point at boxes that are deleted with this window, so they are erased here,
// while the boxes still exist. A target left in the map would write into freed memory at the next
// keypad entry.
Main_menu::~Main_menu() {
  qApp->removeEventFilter(this);
  for (int code : {int(KP_MENU_PASSKEY), int(KP_SETUP_PASSKEY), int(KP_REPORTS_PASSKEY)})
    st_.services.KEYPAD_TARGETS.erase(code);
  st_.frontScreens.closed(*this);
}

void Main_menu::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  const auto screenItem = [this](QMenu* menu, const QString& caption, const QString& screen) {
    QAction* item = menu->addAction(caption);
    // The screen name is captured by value because the action fires long after this lambda's
    // argument is gone. Opening goes through waits_, which closeEvent asks before it lets the
    // window close.
    connect(item, &QAction::triggered, this,
            [this, screen] { waits_.run(*this, [&] { Open_Screen(st_, screen, this); }); });
    return item;
  };
  screenItem(file, QStringLiteral("BACKUP System Parameters"), screen::kBackupParameters);
  screenItem(file, QStringLiteral("RESTORE System Parameters"), screen::kRestoreParameters);
  screenItem(file, QStringLiteral("BACKUP Database"), screen::kBackupDatabase);
  screenItem(file, QStringLiteral("RESTORE Database"), screen::kRestoreDatabase);
  screenItem(file, QStringLiteral("MAKE &EMERGENCY DISK"), screen::kEmergencyDisk);
  connect(file->addAction(QStringLiteral("E&XIT")), &QAction::triggered, this,
          &Main_menu::mnuExit_Click);

  QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
  connect(settings->addAction(QStringLiteral("Set &Network Path")), &QAction::triggered, this,
          &Main_menu::mnuNetworkPath_Click);
  connect(settings->addAction(QStringLiteral("Set &Merge Format")), &QAction::triggered, this,
          &Main_menu::mnuMergeFormat_Click);
  Parameters& p = st_.shell.params;
  // The connection keeps a reference to the parameter itself, so `value` must be a field that
  // outlives the menu, as those of the station's parameters do; a local variable would dangle. The
  // items start both hidden and disabled, so showing one is not enough to make it usable.
  const auto toggle = [this, settings](const QString& caption, qint16& value, qint16 on) {
    QAction* item = settings->addAction(caption);
    item->setCheckable(true);
    item->setVisible(false);
    item->setEnabled(false);
    connect(item, &QAction::triggered, this,
            [this, &value, on, item] { toggleSetting(value, on, item); });
    return item;
  };
  mnuOPTIMIZE = toggle(QStringLiteral("&OPTIMIZE"), p.OPTIMIZE, -1);
  mnuPrintLabels = toggle(QStringLiteral("&Print Labels"), p.PRINT_LABELS, 1);
  mnuTrackDrops = toggle(QStringLiteral("&Track Drops"), p.DROP_TRACKING, -1);
  mnuSerial = screenItem(settings, QStringLiteral("&SERIAL PARAMETERS"), screen::kSerialParameters);
  mnuSerial->setVisible(false);
  mnuSerial->setEnabled(false);
  mnuReporting = toggle(QStringLiteral("Enable Reporting"), p.ENABLE_REPORTING, -1);
  mnuTrimFlag = toggle(QStringLiteral("Trim Flag"), p.TRIM_FLAG, 1);
  connect(settings->addAction(QStringLiteral("&OPTIONS")), &QAction::triggered, this,
          &Main_menu::mnuOptions_Click);
  mnuLabelSetup = screenItem(settings, QStringLiteral("Label Setup"), screen::kLabelSetup);
  mnuLabelSetup->setVisible(false);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  connect(help->addAction(QStringLiteral("System Help")), &QAction::triggered, this,
          [this] { Show_Help(st_, 0); });
  // Opens each operator dialog (message window, keypads, drawings) to try it out.
  connect(help->addAction(QStringLiteral("Operator Dialogs")), &QAction::triggered, this,
          [this] { Open_Dialog_Demo(st_, this); });
  connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this,
          &Main_menu::mnuAbout_Click);
}

// Switches between 0 and the setting's own "on" value, which is -1 for some settings and 1 for
// others. Any nonzero value counts as on: an OPTIMIZE of 1 goes to 0, and the next press makes it
// -1. The check mark is set from the stored value, not from Qt's own toggling, so the two agree
// even if the value was changed elsewhere. setChecked does not emit triggered, so this does not
// call itself.
void Main_menu::toggleSetting(qint16& value, qint16 on, QAction* item) {
  value = value != 0 ? 0 : on;
  item->setChecked(value != 0);
  Update_defaults(st_);
}

void Main_menu::fillScreen() {
  // High security holds the menu full screen, over the task bar; maximised it would leave
  // the bar in sight. A new geometry ends the full-screen state: it is set again after.
  const Qt::WindowStates state = windowState();
  if (state & Qt::WindowFullScreen) {
    if (QScreen* s = screen()) setGeometry(s->geometry());
    setWindowState(state);
    show();
    return;
  }
  Fill_Screen(this);
  showMaximized();
}

// Takes the size the layout asks for now, then centres it: in a central widget 1000 wide, a panel
// of 640 goes to x = 180. resizeEvent calls this as well, hence the test for widgets that do not
// exist yet.
void Main_menu::placePanel() {
  if (!panel || !centralWidget()) return;
  const QSize size = panel->sizeHint();
  panel->resize(size);
  panel->move((centralWidget()->width() - size.width()) / 2,
              (centralWidget()->height() - size.height()) / 2);
}

// Hidden buttons take no room in the grid, so the panel's wanted size changes with them and it has
// to be placed again.
void Main_menu::showLockedButtons(bool show) {
  MACHINE_SETUP->setVisible(show);
  REPORTS->setVisible(show);
  EXIT->setVisible(show);
  placePanel();
}

// The two buttons are disabled only on request, and a false argument leaves them as they are; it
// does not enable them.
void Main_menu::showDemoMode(bool disableButtons) {
  setWindowTitle(QStringLiteral("DEMO MODE"));
  if (disableButtons) {
    MANUAL->setEnabled(false);
    OPTIMIZER->setEnabled(false);
  }
}

// Sets up state, hardware and window, in that order, and leaves the script and the homing to
// Timer2. MENU_BUSY is set to -1 early, so a button pressed before the start-up is through is
// refused by buttonMayAct or Exit_Sequence.
void Main_menu::Form_Load(const QString& hostName) {
  ShellState& sh = st_.shell;
  MachineState& m = st_.machine;
  if (sh.NETWORKED_STATION == 0) sh.NETWORK_DOWN = -1;
  m.motion.MOTION_TESTING = 0;
  txtBCODE->clear();

  placePanel();
  home->setText(QStringLiteral("HOME MACHINE"));
  setWindowTitle(QStringLiteral("VRO3 "));
  if (sh.machineRecord.Fabricate == 1) {
    setWindowTitle(QStringLiteral("Dornsby AUTONOTCHER - VRO3 CONTROLLER"));
    home->setText(QStringLiteral("LOAD MACHINE"));
  }
  // Comes after the notcher's title so that the demo title replaces either of the others.
  if (sh.DEMO != 0) setWindowTitle(QStringLiteral("DEMO MODE"));
  if (mnuOPTIMIZE) mnuOPTIMIZE->setChecked(sh.params.OPTIMIZE != 0);

  sh.START_DIR = QDir::currentPath();
  sh.MENU_BUSY = -1;
  m.CURRENT_AXIS = 0;
  if (sh.CONTROLLER_TYPE == 3) Update_Options(st_);

  // The guard is given this window before the task bar and the keys are locked below. closeEvent
  // and Exit_Sequence undo both locks.
  KioskGuard::instance().setShellWindow(this);
  if (sh.options.HIDDEN_MENU != 0) {
    ShowTaskBar(false);
    AllowKeys(false);
    showLockedButtons(false);
  } else {
    showLockedButtons(true);
  }

  if (sh.CONTROLLER_TYPE == 0 || sh.CONTROLLER_TYPE == 3) {
    computeIsaImages(sh.params);
    Start_Hardware(st_);
  }

  m.CURRENT_AXIS = 0;
  MANUAL->setFocus();
  sh.params.MIN_CUT_LENGTH[0] = sh.params.SAW_TO_SAW[0];

  // A DEMO of 1 skips the serial port, while 0 and -1 go on to it. DEMO is read again after the
  // call; with -1 the panel is painted at once by repaint, since no events need run before this
  // method ends.
  if (sh.CONTROLLER_TYPE == 3 && sh.DEMO != 1) {
    fillScreen();
    NMC_INIT_COMM_PORT(st_);
    if (sh.DEMO == -1) {
      panel->show();
      panel->repaint();
    }
  }

  // An empty argument means the name is looked up; a caller that passes one decides it without the
  // network.
  sh.STATION_NAME = Station_Name(st_, hostName.isEmpty() ? GetIPHostName(st_) : hostName);

  // The tick comes through the event loop, at least 50 ms from here, so the start-up work does not
  // run inside this method and the lines below can finish showing the window first.
  Timer2->start();
  fillScreen();
  Paint_Gradient(centralWidget(), QStringLiteral("V"));
  placePanel();
  panel->show();
}

// Runs the start-up script, if there is one and the system is not in demo mode, then the homing.
// inStartup_ guards against a tick during the pass and startHomingDone_ against one after it.
void Main_menu::Timer2_Timer() {
  // One pass only: the script and the homing let window events run, which must not
  // start the start-up again.
  Timer2->stop();
  if (inStartup_ || startHomingDone_) return;
  inStartup_ = true;
  ShellState& sh = st_.shell;
  MachineState& m = st_.machine;
  Read_Inputs(st_);
  if (sh.DEMO == 0 && st_.files.exists(QStringLiteral("CUEPLAN\\STARTUP.SCR"))) {
    // Retry checks the fault again, for as long as the operator asks. Any other answer sets DEMO
    // to 1, which ends the loop through its own condition; the script below is then run with DEMO
    // at 1.
    while (sh.DEMO == 0 && CHECK_FAULT(st_)) {
      const int answer = MsgBox(st_.dialogs(),
                                QStringLiteral("Emergency Stop Pressed! \n"
                                               "Check Controller Power and E-STOP Switch."),
                                msgbox::RetryCancel);
      if (answer == msgbox::Retry) continue;
      MsgBox(st_.dialogs(), QStringLiteral("Placing the system in DEMO mode!"));
      sh.DEMO = 1;
      MANUAL->setEnabled(false);
      OPTIMIZER->setEnabled(false);
      Write_Error_Log(st_, QStringLiteral("Emergency Stop - Cancel - Demo"));
    }
    // Entry 0 is cleared for the length of the script and set again after it, the same bracket
    // Exit_Sequence puts around EXIT.scr.
    m.AXIS_HALT[0] = 0;
    sh.MENU_BUSY = 0;
    // The buttons act while the script runs: an EXIT among them ends the start here.
    if (!waits_.run(*this, [&] { READ_SCRIPT(st_, QStringLiteral("STARTUP.SCR"), 0); })) return;
    m.AXIS_HALT[0] = 1;
    sh.MENU_BUSY = -1;
  }

  // A start-up script that homed the machine has done the homing step.
  if (m.MACHINE_HOMED == 0) home_Click();
  // Timer1 is started last because home_Click stops it: started earlier, it would be off after the
  // homing and MENU_BUSY would stay at -1, with the buttons dead.
  startHomingDone_ = true;
  inStartup_ = false;
  Timer1->start();
}

// Stops itself, so one start gives one tick. MENU_BUSY is cleared before the poll, so buttons can
// act on events that run during it, and again after it, whatever value the poll left.
void Main_menu::Timer1_Timer() {
  Timer1->stop();
  st_.shell.MENU_BUSY = 0;
  if (st_.shell.DEMO == 0) Idle_Poll_Tick(st_);
  st_.shell.MENU_BUSY = 0;
}

// Does not ask buttonMayAct, because Timer2_Timer calls this while MENU_BUSY is -1 and the
// start-up homing would be refused. homing_ stays set until the panel is back, so a press during
// the short delay is turned away too.
void Main_menu::home_Click() {
  // The homing lets window events run: a second press among them would run the homing
  // again inside this one (a notcher's homing script twice over), and the other buttons
  // wait for its end (buttonMayAct, Exit_Sequence).
  if (homing_) return;
  homing_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Timer1->stop();
  Home_Machine(st_);
  panel->hide();
  Delay(st_.clock(), 0.05);
  panel->show();
  QApplication::restoreOverrideCursor();
  homing_ = false;
}

// Makes the same stop as home_Click for a homing begun by another route, so that no tick clears
// MENU_BUSY or polls in the middle of it.
void Main_menu::homingStarted() {
  Timer1->stop();
}

// On a Site25 machine a press with characters waiting in BARCODE_BUFFER is spent on them: they go
// to the bar-code box, whose handler empties the buffer, and the button does nothing. The next
// press then acts, unless more has been typed. Exit_Sequence makes the same test for EXIT.
bool Main_menu::buttonMayAct() {
  if (st_.shell.MENU_BUSY != 0 || homing_) return false;
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25 && !st_.shell.BARCODE_BUFFER.isEmpty()) {
    txtBCODE->setText(st_.shell.BARCODE_BUFFER);
    return false;
  }
  return true;
}

// Raises the stop flag of every axis. Code that runs a script afterwards has to clear entry 0
// first, as the start-up and the exit do.
void Main_menu::haltAll() {
  for (qint16& halt : st_.machine.AXIS_HALT) halt = 1;
}

// Both timers are stopped so that no menu tick polls or starts the homing while the other screen
// is in front.
void Main_menu::MANUAL_POSITION_Click() {
  if (!buttonMayAct()) return;
  haltAll();
  Timer1->stop();
  Timer2->stop();
  // The screen lays itself out only when it loads as the screen in front.
  st_.shell.CURRENT_SCREEN = 1;
  Open_Screen(st_, screen::kManualPosition, this);
}

void Main_menu::OPTIMIZER_Click() {
  if (!buttonMayAct()) return;
  haltAll();
  // With this file in the station folder the press ends here, after the axes were told to stop but
  // before the timer or CURRENT_SCREEN is changed.
  if (st_.files.exists(QStringLiteral("BELTROVA.txt"))) return;
  st_.shell.CURRENT_SCREEN = 3;
  Timer1->stop();
  Open_Screen(st_, screen::kProduction, this);
}

void Main_menu::MACHINE_SETUP_Click() {
  if (!buttonMayAct()) return;
  haltAll();
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25) {
    // Setting the box fires txtPKEY3_Change, which accepts the machine's own key and opens the
    // screen: the same path as a typed passkey, without the keypad.
    txtPKEY3->setText(st_.shell.machineRecord.MyKey);
    return;
  }
  Show_Keypad(st_, passkeyRequest(KP_SETUP_PASSKEY));
}

// Site25 opens the reports directly. Elsewhere this only asks for the passkey, and the screen is
// opened by txtPKEY4_Change once the keypad has written its answer.
void Main_menu::REPORTS_Click() {
  if (!buttonMayAct()) return;
  haltAll();
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25) {
    Open_Screen(st_, screen::kReports, this);
    return;
  }
  MsgBox(st_.dialogs(), QStringLiteral("PLEASE ENTER PASSKEY"), msgbox::OkOnly,
         QStringLiteral("PASSWORD VERIFICATION"));
  Show_Keypad(st_, passkeyRequest(KP_REPORTS_PASSKEY));
}

// The shut-down request is dropped when the exit did not start. Kept, it would let a later plain
// EXIT pass without the passkey and turn the computer off.
void Main_menu::EXIT_Click() {
  // Pressed again while the exit runs: the running exit keeps its shut-down request.
  if (exitRunning_) return;
  if (!Exit_Sequence(st_, *this)) shutdownRequested_ = false;
}

// Asks for the passkey and answers at once, unlike the setup and reports keys: txtPASS_ID has no
// change handler, and the text is read as soon as Show_Keypad returns. The box is emptied first so
// an old entry cannot count for a keypad closed without one, and it is overwritten afterwards so
// the passkey does not stay in it.
bool Main_menu::MENU_CHECK() {
  st_.services.KEYPAD_REQUEST = 0;
  txtPASS_ID->clear();
  Show_Keypad(st_, passkeyRequest(KP_MENU_PASSKEY));
  if (txtPASS_ID->text().isEmpty()) txtPASS_ID->setText(QStringLiteral(" "));
  const QString entry = txtPASS_ID->text();
  // The operator level is a third accepted entry, but only if it holds more than blanks. Without
  // that test a level of one space would equal the " " that stands for no entry, and closing the
  // keypad would be accepted.
  const QString& level = st_.shell.OPERATOR_LEVEL;
  const bool accepted =
      Passkey_Accepted(st_, entry) || (!level.trimmed().isEmpty() && entry == level);
  txtPASS_ID->setText(QStringLiteral(" "));
  return accepted;
}

// Fires on each change of the box, including its own reset to "0" at the end; that nested call
// stops at the zero test. The reset also makes the same passkey a change again next time, since an
// equal text would emit no signal.
void Main_menu::txtPKEY3_Change() {
  const QString entry = txtPKEY3->text();
  if (Val(entry) == 0) return;
  if (!Passkey_Accepted(st_, entry)) {
    MsgBox(st_.dialogs(), QStringLiteral("MACHINE SETUP is Locked!"), msgbox::OkOnly,
           QStringLiteral("PASSKEY FAILED"));
  } else {
    Timer1->stop();
    Open_Screen(st_, screen::kMachineSetup, this);
    st_.shell.CURRENT_SCREEN = 6;
  }
  txtPKEY3->setText(QStringLiteral("0"));
}

void Main_menu::txtPKEY4_Change() {
  const QString entry = txtPKEY4->text();
  if (Val(entry) == 0) return;
  if (!Passkey_Accepted(st_, entry)) {
    MsgBox(st_.dialogs(), QStringLiteral("REPORTS are Locked!"), msgbox::OkOnly,
           QStringLiteral("PASSKEY FAILED"));
  } else {
    Open_Screen(st_, screen::kReports, this);
  }
  txtPKEY4->setText(QStringLiteral("0"));
}

// Clearing the box fires this handler again, and the test for an empty text ends that second call.
// The characters themselves are dropped here: receiving a code empties BARCODE_BUFFER, which frees
// the buttons on Site25.
void Main_menu::txtBCODE_Change() {
  if (txtBCODE->text().isEmpty()) return;
  txtBCODE->clear();
  st_.shell.BARCODE_BUFFER.clear();
}

void Main_menu::mnuExit_Click() {
  if (MENU_CHECK()) EXIT_Click();
}

void Main_menu::mnuNetworkPath_Click() {
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 && !MENU_CHECK()) return;
  QString& path = st_.shell.params.NETWORK_PATH;
  // Asks until the answer is empty, unchanged or valid, or the operator gives up. Each new
  // question starts from the stored path, not from the refused answer.
  for (;;) {
    const QString answer =
        InputBox(st_.dialogs(), QStringLiteral("Enter the New Merge File Path. ie: C:\\Merge"),
                 QStringLiteral("Change Network Path"), path)
            .trimmed();
    if (answer.isEmpty() || answer == path) return;
    if (!Network_Path_Valid(st_, answer)) {
      if (MsgBox(st_.dialogs(), QStringLiteral("Invalid Path"), msgbox::RetryCancel) ==
          msgbox::Retry)
        continue;
      return;
    }
    // Typed as "none" it is stored as "NONE", so the stored value has one spelling.
    path = answer.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("NONE")
                                                                           : answer;
    Update_defaults(st_);
    return;
  }
}

void Main_menu::mnuMergeFormat_Click() {
  const bool accepted = MENU_CHECK();
  if (!accepted && st_.shell.machineRecord.Mfg_Number != Build::Site25) return;
  setEnabled(false);
  // The import-format screen (or its placeholder) enables the main menu again when it
  // closes.
  Open_Screen(st_, screen::kMergeFormat, this);
}

void Main_menu::mnuOptions_Click() {
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 && !MENU_CHECK()) return;
  Open_Screen(st_, screen::kOptions, this);
}

void Main_menu::mnuAbout_Click() {
  QString version = QCoreApplication::applicationVersion();
  MsgBox(st_.dialogs(),
         kProgramTitle + (version.isEmpty() ? QString() : QStringLiteral("\nVersion ") + version) +
             QStringLiteral("\nStation: ") + st_.shell.STATION_NAME,
         msgbox::OkOnly, kProgramTitle);
}

// Any nonzero DEMO counts as on, so -1 is switched to 0 just as 1 is. DEMO already has its new
// value when Set_Demo_Off, Ready_Network or Set_Demo_On is called.
void Main_menu::toggleDemo() {
  if (!MENU_CHECK()) return;
  ShellState& sh = st_.shell;
  if (sh.DEMO != 0) {
    sh.DEMO = 0;
    Write_Error_Log(st_, QStringLiteral("DEMO BUTTON TOGGLE OFF."));
    MsgBox(st_.dialogs(), QStringLiteral("System is now in NORMAL mode!"));
    Set_Demo_Off(st_);
    Ready_Network(st_);
  } else {
    sh.DEMO = 1;
    MsgBox(st_.dialogs(), QStringLiteral("Placing the system in DEMO mode!"));
    Write_Error_Log(st_, QStringLiteral("DEMO BUTTON TOGGLE ON."));
    Set_Demo_On(st_);
  }
}

void Main_menu::changeControllerType() {
  if (!MENU_CHECK()) return;
  const QString answer =
      InputBox(st_.dialogs(), QStringLiteral("Select the controller type."),
               QStringLiteral("Change Controller Type"), QString::number(st_.shell.CONTROLLER_TYPE))
          .trimmed();
  if (answer.isEmpty()) return;
  // The type is kept in 16 bits: a number beyond them (a slip of the finger, 99999) must
  // not be stored as whatever its lower bits make.
  const double typed = Val(answer);
  // The limits are those of the rounding below: -32768.5 rounds to the even -32768 and fits, while
  // 32767.5 would round to 32768 and does not, so the lower end is included and the upper is not.
  // Written as a negated range, the test also refuses a value that is not a number.
  if (!(typed >= -32768.5 && typed < 32767.5)) {
    MsgBox(st_.dialogs(),
           QStringLiteral("THE CONTROLLER TYPE MUST BE A NUMBER FROM -32768 TO 32767."),
           msgbox::Critical, QStringLiteral("Change Controller Type"));
    return;
  }
  st_.shell.CONTROLLER_TYPE = qint16(RoundHalfEven(typed));
  Update_defaults(st_);
}

void Main_menu::Form_KeyUp(int key, Qt::KeyboardModifiers modifiers) {
  // Other modifier bits, such as the one Qt sets for the numeric keypad, are masked out so that
  // they cannot spoil the exact comparison with Ctrl+Alt below. Shift is kept, so Ctrl+Alt+Shift
  // with a letter does nothing.
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!held) return;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    MsgBox(st_.dialogs(), QStringLiteral("enter"));
    return;
  }
  if (held != (Qt::ControlModifier | Qt::AltModifier)) return;
  switch (key) {
    case Qt::Key_P: {
      qint16& testing = st_.machine.motion.MOTION_TESTING;
      testing = testing != 0 ? 0 : -1;
      MsgBox(st_.dialogs(), testing != 0 ? QStringLiteral("MOTION TESTING ON")
                                         : QStringLiteral("MOTION TESTING OFF"));
      return;
    }
    case Qt::Key_S:
      if (MsgBox(st_.dialogs(), QStringLiteral("Do you want to Shutdown System?"), msgbox::YesNo,
                 QStringLiteral("SYSTEM SHUTDOWN")) == msgbox::Yes) {
        // Has to be set before EXIT_Click: Exit_Sequence reads it to skip the passkey, and again
        // at the end to choose between shutting down and quitting.
        shutdownRequested_ = true;
        EXIT_Click();
      }
      return;
    case Qt::Key_D:
      toggleDemo();
      return;
    case Qt::Key_T:
      changeControllerType();
      return;
    case Qt::Key_A:
      showLockedButtons(true);
      return;
    case Qt::Key_H:
      showLockedButtons(false);
      return;
    default:
      return;
  }
}

// Characters gather in BARCODE_BUFFER until Enter, which hands the whole string to the bar-code
// box; its handler then clears the buffer for the next code. Enter itself is not added.
void Main_menu::Form_KeyPress(const QString& text, int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    txtBCODE->setText(st_.shell.BARCODE_BUFFER);
    return;
  }
  st_.shell.BARCODE_BUFFER += text;
}

bool Main_menu::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Once the exit runs the keys do nothing here: a key whose handler ran the exit goes on up
  // to the menu itself, which has lost the focus to the closed screens by then, and would be
  // taken as the menu's own key a second time (Ctrl+Alt+S asked to shut down again).
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
      !exitRunning_) {
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // Qt offers an unaccepted key to one parent after another, and this filter sees it each time.
    // Taking it only at the focused widget counts it once: a key on a focused button is not
    // counted again at the panel or the window. With no focus widget the window itself is the one
    // that counts.
    const bool mine = widget->window() == this && (focus ? widget == focus : widget == this);
    auto* key = static_cast<QKeyEvent*>(event);
    if (mine && !key->isAutoRepeat()) {
      if (type == QEvent::KeyPress) {
        // Ctrl and Alt combinations stay out of the bar-code buffer and are handled on release.
        // Shift is let through, as capitals in a code need it.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
          Form_KeyPress(key->text(), key->key());
      } else {
        Form_KeyUp(key->key(), key->modifiers());
      }
    }
  }
  // The event is passed on in every case, so the focused widget still gets the keys noted here.
  return QMainWindow::eventFilter(watched, event);
}

// A close box pressed before the exit allows it is ignored. Once allowed, the close gives back the
// keys and the task bar that Form_Load may have locked.
void Main_menu::closeEvent(QCloseEvent* event) {
  if (!exitAllowed_) {
    event->ignore();
    return;
  }
  // While waits_ holds, a call started through it is still using this window further up the stack,
  // so the window is hidden instead of closed.
  if (waits_.hold()) {
    hide();
    event->ignore();
    return;
  }
  AllowKeys(true);
  ShowTaskBar(true);
  // Controller type 3 is left out here, because Exit_Sequence shuts its network down before the
  // windows are closed.
  if (st_.shell.CONTROLLER_TYPE != 3) AXIS_OFF(st_);
  Close_Help();
  st_.frontScreens.closed(*this);
  event->accept();
}

void Main_menu::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  st_.frontScreens.shown(*this);
}

void Main_menu::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Leaving the maximised or full-screen state is answered by maximising again. That waits for the
  // next turn of the event loop, so the state is not changed inside the handler of its own change;
  // with `this` as context the call is dropped if the window is gone by then.
  if (event->type() == QEvent::WindowStateChange && isVisible() &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    QTimer::singleShot(0, this, [this] {
      // Visibility is tested again because the window may have been hidden in between. The flag is
      // added to the present state, so a minimised window stays minimised and comes back
      // maximised.
      if (isVisible()) setWindowState(windowState() | Qt::WindowMaximized);
    });
  // Another screen may have changed OPTIMIZE while it was in front, so the check mark is read
  // afresh when the menu becomes active.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && mnuOPTIMIZE)
    mnuOPTIMIZE->setChecked(st_.shell.params.OPTIMIZE != 0);
}

void Main_menu::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  placePanel();
}
