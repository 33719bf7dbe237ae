/*
 * Builds the machine-setup menu, decides which of its buttons work and opens the screen behind
 * each one. The constructor makes the buttons from one table and connects them by name; Form_Load
 * then enables them by machine build, and on build 25 the operator's level overrides that result
 * at load and at each activation. Two hidden line edits receive passkeys from the keypad, and a
 * change of their text runs the check that opens the locked screen. Show_Machine_Setup is the way
 * in: it creates the menu or reuses the loaded one, and enables it, since the constructor and
 * several click handlers leave it disabled.
 */
#include "records/machine_setup.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "platform/db/station_db.h"
#include "records/label_designed.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/text.h"
#include "services/window_helpers.h"

namespace {

// `name` becomes the button's object name and is also the key for the enabling rules and for
// button(), so a renamed entry must be changed in all of those places.
struct SetupButton {
  const char* name;
  const char* caption;
  int row, column;
};

// Three columns of four rows, MAIN MENU centred below.
constexpr std::array<SetupButton, 13> kButtons{{
    {"SSCommand1", "MATERIAL PARAMETERS", 0, 0},
    {"SSCommand6", "INITIALIZE AXIS", 0, 1},
    {"SSCommand3", "I/O TESTING", 0, 2},
    {"SSCommand9", "SYSTEM SETINGS", 1, 0},
    {"SSCommand2", "CALIBRATE AXIS", 1, 1},
    {"SSCommand10", "AXIS TESTING", 1, 2},
    {"SSCommand4", "MOVE PARAMETERS", 2, 0},
    {"SSCommand5", "DROP BINS", 2, 1},
    {"SSCommand8", "SET TIMERS", 2, 2},
    {"SSCommand11", "SECURITY", 3, 0},
    {"sscmdFab", "FABRICATION", 3, 1},
    {"SSCommand12", "REPORTS", 3, 2},
    {"SSCommand7", "MAIN MENU", 4, 1},
}};

bool In(const QString& button, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (button == QLatin1String(name)) return true;
  return false;
}

// The main menu, which stays loaded under every other screen.
QWidget* MainMenu() {
  // Searches by object name among the top-level windows. The result is null when no such window
  // exists, so callers test it first.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("Main_menu")) return w;
  return nullptr;
}

}  // namespace

bool Setup_Button_Enabled_At_Load(const MACHINE_RECORD& rec, const QString& button) {
  if (button == QLatin1String("sscmdFab")) {
    // Without Fabricate, the button needs DUAL or build Site10. With Fabricate set, a Pusher is
    // enough too: DUAL 0, Fabricate 1 and Pusher 1 on another build gives true. The early return
    // keeps the build rule below from touching this button.
    bool enabled = !(rec.DUAL == 0 && rec.Mfg_Number != Build::Site10);
    if (rec.Fabricate != 0 && (rec.Pusher != 0 || rec.DUAL != 0)) enabled = true;
    return enabled;
  }
  // On these two builds the list leaves only SSCommand1, SSCommand7 and SSCommand11 enabled, apart
  // from sscmdFab, which is settled above.
  if (rec.Mfg_Number == Build::Site6 || rec.Mfg_Number == Build::Site100)
    return !In(button, {"SSCommand2", "SSCommand4", "SSCommand5", "SSCommand6", "SSCommand3",
                        "SSCommand8", "SSCommand9", "SSCommand10", "SSCommand12"});
  return true;
}

std::optional<bool> Setup_Button_At_Level(const QString& level, const QString& button) {
  static const QStringList kLevels{"1", "2", "3", "4", "5"};
  // The level is matched as exact text, so "05" or "6" gives no answer. No answer means that the
  // caller leaves the button as it is, which differs from false.
  if (!kLevels.contains(level) || button == QLatin1String("SSCommand7")) return std::nullopt;
  const int n = level.toInt();
  if (In(button, {"SSCommand1", "SSCommand4", "SSCommand8", "SSCommand12"})) return n == 5;
  if (In(button, {"SSCommand6", "SSCommand3", "SSCommand10"})) return n >= 4;
  if (button == QLatin1String("SSCommand2")) return n >= 3;
  // Levels do not simply add up: level 3 may use this button, level 4 may not, and level 5 may
  // again. Keep the two equality tests rather than turning them into a minimum.
  if (button == QLatin1String("SSCommand5")) return n == 3 || n == 5;
  if (In(button, {"SSCommand9", "SSCommand11"})) return true;
  if (button == QLatin1String("sscmdFab")) return false;
  return std::nullopt;
}

QString GET_Password(Station& st, const QString& operatorId) {
  // The ID is compared as a number; one that is not a number has no row.
  const auto id = StrictDouble(operatorId);
  if (!id) return {};
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB"))) return {};
  // A whole number is bound as an integer and any other as a double, so an ID of 12 goes into the
  // query as 12 and 12.5 stays 12.5.
  const QVariant key = *id == double(qint64(*id)) ? QVariant(qint64(*id)) : QVariant(*id);
  auto q = db.select(QStringLiteral("SELECT Password FROM CUTTER WHERE CUTTERID = ?"), {key});
  QString password;
  if (q && q->next()) password = NULL_CHECK(q->value(0));
  q.reset();
  return password;
}

QString Setup_Id_Tag_Text(Station& st) {
  const RecordsState& r = st.records;
  // Only the first field is cut to 18 characters; the second joins both names with a dot at full
  // length.
  return LabelFieldList({r.CUTTER_NAME.left(18), r.CUTTER_NAME2 + '.' + r.CUTTER_NAME});
}

QString Setup_Id_Tag_Barcode(Station& st) {
  // Each call reads the database again. With no password found the text still ends in "^", so ID
  // 12 gives "12^".
  return st.records.CUTTER_ID + '^' + GET_Password(st, st.records.CUTTER_ID);
}

bool Workbench_Code_Accepted(Station& st, const QString& answer) {
  const QString code =
      st.settings.value(QStringLiteral("security/workbench_code"), QStringLiteral("BRIGHTWOLF"))
          .toString()
          .trimmed();
  // The empty test comes first because an empty answer would otherwise equal an empty setting.
  // Blanks are trimmed from the setting but not from the answer.
  return !code.isEmpty() && answer.toUpper() == code.toUpper();
}

Machine_setup::Machine_setup(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("Machine_setup"));
  setWindowTitle(QStringLiteral("Machine Setup"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(backgroundRole(), QColor(0x40, 0x60, 0xC0));
  setPalette(pal);

  SSPanel2 = new QFrame(this);
  SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
  SSPanel2->setFrameShape(QFrame::Box);
  auto* grid = new QGridLayout(SSPanel2);
  for (const SetupButton& b : kButtons) {
    QPushButton* button = Touch_Button(SSPanel2, QLatin1String(b.name), QLatin1String(b.caption));
    button->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
    button->setMinimumSize(280, 90);
    grid->addWidget(button, b.row, b.column);
  }
  // Gives the panel its final size from the grid, which resizeEvent needs to centre it.
  SSPanel2->adjustSize();

  // Looks each button up by name, so this must run after the loop above, and each name must match
  // the table exactly.
  const auto on = [this](const char* name, void (Machine_setup::*click)()) {
    connect(button(QLatin1String(name)), &QPushButton::clicked, this, click);
  };
  on("SSCommand1", &Machine_setup::SSCommand1_Click);
  on("SSCommand6", &Machine_setup::SSCommand6_Click);
  on("SSCommand3", &Machine_setup::SSCommand3_Click);
  on("SSCommand9", &Machine_setup::SSCommand9_Click);
  on("SSCommand2", &Machine_setup::SSCommand2_Click);
  on("SSCommand10", &Machine_setup::SSCommand10_Click);
  on("SSCommand4", &Machine_setup::SSCommand4_Click);
  on("SSCommand5", &Machine_setup::SSCommand5_Click);
  on("SSCommand8", &Machine_setup::SSCommand8_Click);
  on("SSCommand11", &Machine_setup::SSCommand11_Click);
  on("sscmdFab", &Machine_setup::sscmdFab_Click);
  on("SSCommand12", &Machine_setup::SSCommand12_Click);
  on("SSCommand7", &Machine_setup::SSCommand7_Click);

  // These boxes are never shown. They exist so that text set by the keypad raises textChanged and
  // so starts the passkey check.
  txtPKEY1 = new QLineEdit(this);
  txtPKEY1->setObjectName(QStringLiteral("txtPKEY1"));
  txtPKEY1->hide();
  txtPKEY2 = new QLineEdit(this);
  txtPKEY2->setObjectName(QStringLiteral("txtPKEY2"));
  txtPKEY2->hide();
  connect(txtPKEY1, &QLineEdit::textChanged, this, &Machine_setup::txtPKEY1_Change);
  connect(txtPKEY2, &QLineEdit::textChanged, this, &Machine_setup::txtPKEY2_Change);
  // Each target holds a plain pointer to its line edit, so it may be used only while this menu
  // lives; the destructor removes both.
  const auto target = [](QLineEdit* box) {
    return KeypadTarget{[box](const QString& text) { box->setText(text); },
                        [box] { return box->text(); }};
  };
  st_.services.KEYPAD_TARGETS[KP_SETUP_PASSKEY_1] = target(txtPKEY1);
  st_.services.KEYPAD_TARGETS[KP_SETUP_PASSKEY_2] = target(txtPKEY2);

  // Whoever shows the menu enables it.
  setEnabled(false);
}

Machine_setup::~Machine_setup() {
  // Runs before the base class deletes the child line edits, so no target is left pointing at a
  // deleted box.
  st_.services.KEYPAD_TARGETS.erase(KP_SETUP_PASSKEY_1);
  st_.services.KEYPAD_TARGETS.erase(KP_SETUP_PASSKEY_2);
}

QPushButton* Machine_setup::button(const QString& name) const {
  return SSPanel2->findChild<QPushButton*>(name);
}

void Machine_setup::Form_Load() {
  button(QStringLiteral("SSCommand5"))->setText(QStringLiteral("DROP BINS"));
  const MACHINE_RECORD& rec = st_.shell.machineRecord;
  for (const SetupButton& b : kButtons)
    button(QLatin1String(b.name))
        ->setEnabled(Setup_Button_Enabled_At_Load(rec, QLatin1String(b.name)));
  // Must follow the loop: it overwrites the load-time result for the buttons that the level
  // decides, and the reverse order would lose the level's choices.
  if (rec.Mfg_Number == Build::Site25) Machine_Setup_Menu_Setup();
  Fill_Screen(this);
  showMaximized();
  Paint_Gradient(this, QStringLiteral("V"));
}

void Machine_setup::Form_Activate() {
  // Repeated at each activation so that an operator level changed while another screen was in
  // front takes effect here.
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25) Machine_Setup_Menu_Setup();
}

void Machine_setup::Machine_Setup_Menu_Setup() {
  const QString& level = st_.shell.OPERATOR_LEVEL;
  // SSCommand11 has an answer at every valid level, so it serves as the test for one. With any
  // other level text, neither the buttons nor the caption change.
  if (!Setup_Button_At_Level(level, QStringLiteral("SSCommand11"))) return;
  for (const SetupButton& b : kButtons)
    if (const auto enabled = Setup_Button_At_Level(level, QLatin1String(b.name)))
      button(QLatin1String(b.name))->setEnabled(*enabled);
  button(QStringLiteral("SSCommand11"))->setText(QStringLiteral("PRINT ID TAG"));
}

void Machine_setup::Form_KeyUp(int key, Qt::KeyboardModifiers modifiers) {
  // Reduces the modifiers to these three, so flags such as the keypad one do not matter, while
  // Shift held as well makes the comparison fail.
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (key == Qt::Key_S && held == (Qt::ControlModifier | Qt::AltModifier)) openWorkbench();
}

void Machine_setup::openWorkbench() {
  const QString answer = SecretInputBox(st_.dialogs(), QStringLiteral("PLEASE ENTER PASSWORD"),
                                        QStringLiteral("PASSWORD VERIFICATION"));
  if (!Workbench_Code_Accepted(st_, answer)) {
    MsgBox(st_.dialogs(), QStringLiteral("CUEPLAN IS UNAVAILABLE!"), msgbox::OkCancel,
           QStringLiteral("PASSWORD FAILED"));
    return;
  }
  // The menu takes no input from here on; Show_Machine_Setup enables it again.
  setEnabled(false);
  // The workbench's EXIT brings the menu back; a screen still to come leaves it in view.
  if (Open_Screen(st_, screen::kWorkbench, this)) hide();
}

void Machine_setup::SSCommand1_Click() {
  // Set before the screen opens, so that it starts with the axis in use now.
  st_.optimizer.MATERIAL_AXIS = st_.machine.CURRENT_AXIS;
  Open_Screen(st_, screen::kMaterial, this);
}

void Machine_setup::SSCommand6_Click() {
  Open_Screen(st_, screen::kAxisInit, this);
}

void Machine_setup::SSCommand3_Click() {
  // The main menu's idle poll stays off while the I/O is tested.
  if (QWidget* menu = MainMenu())
    if (auto* idle = menu->findChild<QTimer*>(QStringLiteral("Timer1"))) idle->stop();
  Open_Screen(st_, screen::kIoDiagnostics, this);
}

void Machine_setup::SSCommand9_Click() {
  Open_Screen(st_, screen::kSystemSettings, this);
}

void Machine_setup::SSCommand2_Click() {
  setEnabled(false);
  Open_Screen(st_, screen::kCalibration, this);
  // Val of "0" is zero, so the change handler returns at once. The reset also matters for the next
  // entry: textChanged fires only when the text differs, so typing the same passkey twice would
  // otherwise go unnoticed.
  txtPKEY2->setText(QStringLiteral("0"));
}

void Machine_setup::SSCommand10_Click() {
  Open_Screen(st_, screen::kAxisDiagnostics, this);
  setEnabled(false);
}

void Machine_setup::SSCommand4_Click() {
  Open_Screen(st_, screen::kServoSettings, this);
  txtPKEY1->setText(QStringLiteral("0"));
}

void Machine_setup::SSCommand5_Click() {
  st_.shell.CURRENT_SCREEN = 6;
  Open_Screen(st_, screen::kDropBins, this);
}

void Machine_setup::SSCommand8_Click() {
  Open_Screen(st_, screen::kTimers, this);
}

void Machine_setup::SSCommand11_Click() {
  // The tag needs an operator ID for its bar code, so build 25 without one takes the same path to
  // the passkey screen as the other builds.
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 || st_.records.CUTTER_ID.isEmpty()) {
    setEnabled(false);
    Open_Screen(st_, screen::kPasskey, this);
    return;
  }
  printIdTag();
}

void Machine_setup::printIdTag() {
  qint16 quantity = 1;
  // The database path handed over is that of OPTIONS.MDB, the same database from which the bar
  // code's password is read.
  Print_SL_ELTRON2642_LABEL(st_, stationDatabasePath(st_, QStringLiteral("OPTIONS.MDB")),
                            Setup_Id_Tag_Text(st_), Setup_Id_Tag_Barcode(st_),
                            QStringLiteral("CART"), QStringLiteral("ID"), quantity,
                            QStringLiteral("LPT1"));
}

void Machine_setup::sscmdFab_Click() {
  Open_Screen(st_, screen::kFabrication, this);
}

void Machine_setup::SSCommand12_Click() {
  Open_Screen(st_, screen::kReports, this);
}

void Machine_setup::SSCommand7_Click() {
  // Show_Machine_Setup sets delete-on-close, and Qt defers that deletion to the event loop, so
  // this object is still valid for the lines below.
  close();
  if (QWidget* menu = MainMenu()) {
    menu->show();
    menu->raise();
    menu->activateWindow();
  }
}

void Machine_setup::txtPKEY1_Change() {
  const QString entry = txtPKEY1->text();
  // An empty box or "0" counts as no entry. This also ends the nested call made when the handler
  // itself sets the box back to "0".
  if (Val(entry) == 0) return;
  // Either key is enough: the machine's own MyKey or the USER_PASSKEY from the parameters.
  if (!(Passkey_Matches(entry, st_.shell.machineRecord.MyKey) ||
        Passkey_Matches(entry, qint64(st_.shell.params.USER_PASSKEY)))) {
    MsgBox(st_.dialogs(), QStringLiteral("MOVE PARAMETERS is Locked!"), msgbox::OkOnly,
           QStringLiteral("PASSKEY FAILED"));
    return;
  }
  Open_Screen(st_, screen::kServoSettings, this);
  txtPKEY1->setText(QStringLiteral("0"));
}

// Works as txtPKEY1_Change does, with the same two keys, but opens the calibration screen.
void Machine_setup::txtPKEY2_Change() {
  const QString entry = txtPKEY2->text();
  if (Val(entry) == 0) return;
  if (!(Passkey_Matches(entry, st_.shell.machineRecord.MyKey) ||
        Passkey_Matches(entry, qint64(st_.shell.params.USER_PASSKEY)))) {
    MsgBox(st_.dialogs(), QStringLiteral("Calibrate Machine is Locked!"), msgbox::OkOnly,
           QStringLiteral("PASSKEY FAILED"));
    return;
  }
  Open_Screen(st_, screen::kCalibration, this);
  txtPKEY2->setText(QStringLiteral("0"));
}

void Machine_setup::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends this event both when the window gains and when it loses activation; the second test
  // keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void Machine_setup::keyReleaseEvent(QKeyEvent* event) {
  Form_KeyUp(event->key(), event->modifiers());
  QWidget::keyReleaseEvent(event);
}

void Machine_setup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SSPanel2->adjustSize();
  // Half of the spare space goes on each side: a window 1920 wide with a panel 900 wide puts the
  // panel at x = 510. The size is adjusted first because the position depends on it.
  SSPanel2->move((width() - SSPanel2->width()) / 2, (height() - SSPanel2->height()) / 2);
}

Machine_setup* Show_Machine_Setup(Station& st) {
  // The cast gives null when nothing is stored or when the stored widget is of another class, and
  // either case builds a new menu.
  auto* menu = qobject_cast<Machine_setup*>(st.machine.SETUP_MENU.data());
  if (!menu) {
    menu = new Machine_setup(st);
    // The menu has no parent to delete it, so closing it is what frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Stored before Form_Load, which already shows the window, so that a call arriving during the
    // load finds this menu and does not build a second.
    st.machine.SETUP_MENU = menu;
    menu->Form_Load();
  }
  // Needed for a reused menu as well as a new one, because handlers such as SSCommand2_Click
  // disable it when they open their screen.
  menu->setEnabled(true);
  menu->show();
  menu->raise();
  menu->activateWindow();
  return menu;
}
