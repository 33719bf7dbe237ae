/*
 * Asks the operator for the parts of a script command, one dialog for each kind: move, jog, wait,
 * loop, delay and output. A constructor resets the dialog's main results in the shared
 * WorkbenchState and builds the controls; the click handlers then write the choices there as text
 * and accept the dialog. Move and jog work in two steps, with the condition half hidden until a
 * target or direction is stored. Show_Command_Dialog either runs a dialog for the operator or,
 * when the dialog service answers by itself, plays the reply's text through Press_Controls. The
 * results are read from the workbench state, not from a return value.
 */
#include "scripts/command_dialogs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "machine/io_map.h"
#include "scripts/workbench.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/window_helpers.h"

namespace {

// Marks a result as not chosen. The NONE buttons of the move and loop dialogs store the same text,
// so there "no condition" and "closed without a condition" look alike in the workbench state.
const QString kNull = QStringLiteral("null");

// The object name set here is also the name under which Show_Command_Dialog announces the dialog
// to the dialog service. setWindowFlags replaces the whole set of flags, so the title bar and
// close button have to be named again.
void Dialog_Frame(QDialog& d, const char* name, const QString& caption) {
  d.setObjectName(QString::fromLatin1(name));
  d.setWindowTitle(caption);
  d.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

QLabel* Caption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setBold(true);
  f.setPointSize(12);
  label->setFont(f);
  return label;
}

QListWidget* List(QWidget* parent, const char* name, const QStringList& items) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  return list;
}

// The row has no parent yet; the layout it is added to with addLayout takes ownership of it.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  return row;
}

// The selected entry of a list; nothing when none is selected.
std::optional<QString> Selected(const QListWidget* list) {
  // An entry can be current (it has the keyboard focus) without being selected, so both are tested
  // before it counts as chosen.
  const QListWidgetItem* item = list->currentItem();
  if (!item || !item->isSelected()) return std::nullopt;
  return item->text();
}

// Tells the operator when nothing is selected and returns nothing. The handlers then return
// without storing anything, and the dialog stays open for another try.
std::optional<QString> Required_Variable(Station& st, const QListWidget* list) {
  const auto chosen = Selected(list);
  if (!chosen)
    MsgBox(st.dialogs(), QStringLiteral("Please select a variable"), msgbox::OkOnly,
           QStringLiteral("Select Variable"));
  return chosen;
}

std::optional<QString> Required_Input(Station& st, const QListWidget* list) {
  const auto chosen = Selected(list);
  if (!chosen)
    MsgBox(st.dialogs(), QStringLiteral("Please select an Input"), msgbox::OkOnly,
           QStringLiteral("Select Input"));
  return chosen;
}

// A 16-bit whole number as the system converts typed text: halves to even; nothing for
// text that is not a number or lies outside the range.
std::optional<qint16> Whole_16(const QString& text) {
  const auto value = StrictDouble(text.trimmed());
  // This first test keeps the value small enough for the rounding. Its limits still let 32767.5
  // through, which rounds to the even 32768 and is refused by the second test, while -32768.5
  // rounds to -32768 and is accepted.
  if (!value || *value < -32768.5 || *value > 32767.5) return std::nullopt;
  const qint32 rounded = RoundHalfEven(*value);
  if (rounded < -32768 || rounded > 32767) return std::nullopt;
  return qint16(rounded);
}

}  // namespace

// Works a dialog from text: entries parted by semicolons, where "name" clicks a button and
// "list=item" selects an entry. So "cmd_POSITION;cmd_NONE" answers the move dialog with a position
// and no condition. An entry that cannot be carried out makes the result false, but the ones after
// it are still tried; an empty text returns true.
bool Press_Controls(QDialog& dialog, const QString& presses) {
  bool closed = false;
  const auto connection = QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
  bool found = true;
  for (const QString& press : presses.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Once a click has finished the dialog the remaining entries are skipped, and they do not make
    // the result false.
    if (closed) break;
    // Only the first equals sign parts the names, so an item's own text may contain more of them.
    const qsizetype eq = press.indexOf(QLatin1Char('='));
    if (eq >= 0) {
      auto* list = dialog.findChild<QListWidget*>(press.left(eq));
      const auto items =
          list ? list->findItems(press.mid(eq + 1), Qt::MatchExactly) : QList<QListWidgetItem*>{};
      if (items.isEmpty()) {
        found = false;
        continue;
      }
      // Selected accepts only an entry that is both current and selected, so both are set. With
      // duplicate texts the first one is taken.
      list->setCurrentItem(items.first());
      items.first()->setSelected(true);
      continue;
    }
    // The dialog itself is not on the screen on this path, so isVisible would fail for all its
    // buttons; isVisibleTo asks whether the button would show if the dialog did. A cmd_NONE given
    // before cmd_POSITION or cmd_VARIABLE is therefore refused in the move dialog, its half still
    // being hidden.
    auto* button = dialog.findChild<QAbstractButton*>(press);
    // Only what the operator can see can be pressed.
    if (!button || !button->isVisibleTo(&dialog) || !button->isEnabled()) {
      found = false;
      continue;
    }
    // The handler runs to its end inside click(), including a question it asks, so the next entry
    // already sees a revealed condition half or a finished dialog.
    button->click();
  }
  // The connection writes to a local variable and the dialog outlives this function: left
  // connected, a later finish would write to a variable that is gone.
  QObject::disconnect(connection);
  return found;
}

// Hands the dialog service a callback that runs the real dialog. If the service calls it, the
// operator has made the choice and the reply is not looked at; if not, the reply's text is taken
// as presses. The callback answers Ok however the dialog was closed, so a caller has to look at
// the workbench state to learn what was chosen.
void Show_Command_Dialog(Station& st, QDialog& dialog) {
  bool shown = false;
  const DialogRequest request{
      dialog.objectName(), dialog.windowTitle(), dialog.windowTitle(), msgbox::OkCancel, {}};
  const DialogReply reply = st.dialogs().ask(request, [&] {
    shown = true;
    dialog.exec();
    return DialogReply{msgbox::Ok, {}};
  });
  if (!shown) Press_Controls(dialog, reply.text);
}

// --- Move ----------------------------------------------------------------------------

form_CP_MOVE_CONTROL::form_CP_MOVE_CONTROL(Station& st, QWidget* parent)
    : QDialog(parent), st_(st) {
  Dialog_Frame(*this, "form_CP_MOVE_CONTROL", QStringLiteral("Move Control"));
  WorkbenchState& wb = st.scripts.workbench;
  // A missing variable file leaves the list empty; the results are reset all the same,
  // so a dialog closed without a choice never hands on an earlier choice.
  wb.CP_MOVE_VARS = Variable_List(st, QStringLiteral("MOVE_VAR.ini"));

  cmd_POSITION = Touch_Button(this, "cmd_POSITION", QStringLiteral("POSITION"));
  cmd_VARIABLE = Touch_Button(this, "cmd_VARIABLE", QStringLiteral("VARIABLE"));
  option_ABSOLUTE = new QRadioButton(QStringLiteral("ABSOLUTE"), this);
  option_ABSOLUTE->setObjectName(QStringLiteral("option_ABSOLUTE"));
  option_ABSOLUTE->setChecked(true);
  option_RELATIVE = new QRadioButton(QStringLiteral("RELATIVE"), this);
  option_RELATIVE->setObjectName(QStringLiteral("option_RELATIVE"));
  list_MOVE_VAR = List(this, "list_MOVE_VAR", wb.CP_MOVE_VARS);
  conditionPart = new QWidget(this);
  // These controls are children of conditionPart, not of the dialog, so that hiding or showing
  // that one widget acts on the whole condition half.
  cmd_NONE = Touch_Button(conditionPart, "cmd_NONE", QStringLiteral("NONE"));
  cmd_UNTIL = Touch_Button(conditionPart, "cmd_UNTIL", QStringLiteral("UNTIL"));
  cmd_WHILE = Touch_Button(conditionPart, "cmd_WHILE", QStringLiteral("WHILE"));
  list_MOVE_INPUT_VAR = List(conditionPart, "list_MOVE_INPUT_VAR", Input_Entries(wb.copy));

  auto* lower = new QVBoxLayout(conditionPart);
  lower->addWidget(Caption(conditionPart, QStringLiteral("Move Condition...")));
  lower->addLayout(Row({cmd_NONE, cmd_UNTIL, cmd_WHILE}));
  lower->addWidget(list_MOVE_INPUT_VAR);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Move to...")));
  layout->addLayout(Row({cmd_POSITION, cmd_VARIABLE}));
  layout->addLayout(Row({option_ABSOLUTE, option_RELATIVE}));
  layout->addWidget(list_MOVE_VAR);
  layout->addWidget(conditionPart);
  // The condition half shows once the target is chosen.
  conditionPart->hide();

  wb.CP_MOVE_TARGET = kNull;
  // Checking option_ABSOLUTE from code does not emit clicked, so the matching mode has to be
  // stored here as well.
  wb.CP_MOVE_MODE = QStringLiteral("Absolute");
  wb.CP_MOVE_CONDITION = kNull;
  wb.CP_MOVE_CONDITION_INPUT = kNull;

  // The mode is stored at each click and not when the dialog is accepted, so it can still be
  // changed after the target has been chosen.
  connect(option_ABSOLUTE, &QRadioButton::clicked, this,
          [this] { st_.scripts.workbench.CP_MOVE_MODE = QStringLiteral("Absolute"); });
  connect(option_RELATIVE, &QRadioButton::clicked, this,
          [this] { st_.scripts.workbench.CP_MOVE_MODE = QStringLiteral("Relative"); });
  connect(cmd_POSITION, &QPushButton::clicked, this, [this] { cmd_POSITION_Click(); });
  connect(cmd_VARIABLE, &QPushButton::clicked, this, [this] { cmd_VARIABLE_Click(); });
  connect(cmd_NONE, &QPushButton::clicked, this, [this] { cmd_NONE_Click(); });
  connect(cmd_UNTIL, &QPushButton::clicked, this,
          [this] { cmd_CONDITION_Click(QStringLiteral("UNTIL")); });
  connect(cmd_WHILE, &QPushButton::clicked, this,
          [this] { cmd_CONDITION_Click(QStringLiteral("WHILE")); });
}

// Stores only the word POSITION; no number is asked for here. The target buttons stay usable while
// the condition half shows, and the last one that succeeds decides the target.
void form_CP_MOVE_CONTROL::cmd_POSITION_Click() {
  st_.scripts.workbench.CP_MOVE_TARGET = QStringLiteral("POSITION");
  conditionPart->show();
}

void form_CP_MOVE_CONTROL::cmd_VARIABLE_Click() {
  const auto chosen = Required_Variable(st_, list_MOVE_VAR);
  // Without a selection an earlier target stays: POSITION followed by a failed VARIABLE is still
  // POSITION.
  if (!chosen) return;
  st_.scripts.workbench.CP_MOVE_TARGET = *chosen;
  conditionPart->show();
}

void form_CP_MOVE_CONTROL::cmd_NONE_Click() {
  st_.scripts.workbench.CP_MOVE_CONDITION = kNull;
  accept();
}

void form_CP_MOVE_CONTROL::cmd_CONDITION_Click(const QString& condition) {
  const auto chosen = Required_Input(st_, list_MOVE_INPUT_VAR);
  // Checked before either field is written, so a condition is not stored without its input.
  if (!chosen) return;
  st_.scripts.workbench.CP_MOVE_CONDITION_INPUT = *chosen;
  st_.scripts.workbench.CP_MOVE_CONDITION = condition;
  accept();
}

// --- Jog -----------------------------------------------------------------------------

form_CP_JOG_CONTROL::form_CP_JOG_CONTROL(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  Dialog_Frame(*this, "form_CP_JOG_CONTROL", QStringLiteral("Jog Control"));
  WorkbenchState& wb = st.scripts.workbench;
  wb.CP_JOG_DIRECTION = kNull;
  wb.CP_JOG_MODE = kNull;
  // Set before Input_Entries is given this copy for the list below, so that the entries are made
  // with the machine's present input count.
  wb.copy.inputCount = st.machine.IO_MAP.INPUT_COUNT;

  cmd_FORWARD = Touch_Button(this, "cmd_FORWARD", QStringLiteral("FORWARD"));
  cmd_REVERSE = Touch_Button(this, "cmd_REVERSE", QStringLiteral("REVERSE"));
  conditionPart = new QWidget(this);
  cmd_UNTIL = Touch_Button(conditionPart, "cmd_UNTIL", QStringLiteral("UNTIL"));
  // Despite its name this button offers a timed jog: its handler stores the mode FOR and a
  // duration.
  cmd_NONE = Touch_Button(conditionPart, "cmd_NONE", QStringLiteral("SECONDS"));
  cmd_WHILE = Touch_Button(conditionPart, "cmd_WHILE", QStringLiteral("WHILE"));
  list_JOG_VAR = List(conditionPart, "list_JOG_VAR", Input_Entries(wb.copy));

  auto* lower = new QVBoxLayout(conditionPart);
  lower->addWidget(Caption(conditionPart, QStringLiteral("Jog Condition...")));
  lower->addLayout(Row({cmd_UNTIL, cmd_NONE, cmd_WHILE}));
  lower->addWidget(list_JOG_VAR);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Jog Direction...")));
  layout->addLayout(Row({cmd_FORWARD, cmd_REVERSE}));
  layout->addWidget(conditionPart);
  conditionPart->hide();

  connect(cmd_FORWARD, &QPushButton::clicked, this,
          [this] { cmd_DIRECTION_Click(QStringLiteral("FORWARD")); });
  connect(cmd_REVERSE, &QPushButton::clicked, this,
          [this] { cmd_DIRECTION_Click(QStringLiteral("REVERSE")); });
  connect(cmd_NONE, &QPushButton::clicked, this, [this] { cmd_NONE_Click(); });
  connect(cmd_UNTIL, &QPushButton::clicked, this,
          [this] { cmd_CONDITION_Click(QStringLiteral("UNTIL")); });
  connect(cmd_WHILE, &QPushButton::clicked, this,
          [this] { cmd_CONDITION_Click(QStringLiteral("WHILE")); });
}

// Asks for the speed and stores it with the direction as one text: FORWARD with 25 typed gives
// "FORWARD 25". Pressing a direction again replaces the earlier one.
void form_CP_JOG_CONTROL::cmd_DIRECTION_Click(const QString& direction) {
  const QString typed = InputBox(st_.dialogs(), QStringLiteral("Please Enter then SPEED"));
  // A speed that is not a 16-bit whole number records nothing, nor does one below zero:
  // the direction is the button's, and "FORWARD-25" is a line no script can run.
  const auto speed = Whole_16(typed);
  // The sign is tested after rounding: -0.5 rounds to 0 and passes, as does a typed 0. A refused
  // speed leaves an earlier direction in place and does not reveal the condition half.
  if (!speed || *speed < 0) return;
  st_.services.MSG_ANSWER = *speed;
  st_.scripts.workbench.CP_JOG_DIRECTION = direction + ' ' + QString::number(*speed);
  conditionPart->show();
}

void form_CP_JOG_CONTROL::cmd_NONE_Click() {
  QString seconds = InputBox(st_.dialogs(), QStringLiteral("ENTER THE DURATION IN SECONDS"),
                             QStringLiteral("INPUT TIME"));
  // The interpreter reads the duration as the one word after FOR: blanks around it are
  // dropped (a leading one left that word empty, a jog of no time), and a duration typed
  // with a fraction (1 1/2) is recorded as its decimal, or the jog would run for its whole
  // seconds only.
  GET_DECIMAL(seconds);
  st_.scripts.workbench.CP_JOG_ARGUMENT = seconds + QStringLiteral(" S");
  // The mode tells how CP_JOG_ARGUMENT is to be read: a duration with its unit after FOR, an
  // input's entry after UNTIL or WHILE. The constructor does not reset the argument, so it means
  // nothing while the mode is still "null".
  st_.scripts.workbench.CP_JOG_MODE = QStringLiteral("FOR");
  accept();
}

void form_CP_JOG_CONTROL::cmd_CONDITION_Click(const QString& condition) {
  const auto chosen = Required_Input(st_, list_JOG_VAR);
  if (!chosen) return;
  st_.scripts.workbench.CP_JOG_ARGUMENT = *chosen;
  st_.scripts.workbench.CP_JOG_MODE = condition;
  accept();
}

// --- Wait ----------------------------------------------------------------------------

form_CP_WAIT_CONTROL::form_CP_WAIT_CONTROL(Station& st, QWidget* parent)
    : QDialog(parent), st_(st) {
  Dialog_Frame(*this, "form_CP_WAIT_CONTROL", QStringLiteral("Wait Control"));
  WorkbenchState& wb = st.scripts.workbench;
  wb.CP_WAIT_VARS = Variable_List(st, QStringLiteral("WAIT_VAR.ini"));
  wb.CP_WAIT_MODE = kNull;

  cmd_SECONDS = Touch_Button(this, "cmd_SECONDS", QStringLiteral("SECONDS"));
  cmd_VARIABLE = Touch_Button(this, "cmd_VARIABLE", QStringLiteral("VARIABLE"));
  // The caption of this button is the only place where the NORMAL or INVERT choice is kept.
  SSCommand1 = Touch_Button(this, "SSCommand1", QStringLiteral("NORMAL"));
  list_WAIT_VAR = List(this, "list_WAIT_VAR", wb.CP_WAIT_VARS);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Wait for...")));
  layout->addLayout(Row({cmd_SECONDS, cmd_VARIABLE, SSCommand1}));
  layout->addWidget(list_WAIT_VAR);

  connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
  connect(cmd_SECONDS, &QPushButton::clicked, this, [this] { cmd_SECONDS_Click(); });
  connect(cmd_VARIABLE, &QPushButton::clicked, this, [this] { cmd_VARIABLE_Click(); });
}

// Turns the caption into the digit that ends the wait mode: 1 for NORMAL, 0 for any other text. A
// changed caption must be changed here and in the toggle too, or the digit stays at 0.
QString form_CP_WAIT_CONTROL::level() const {
  return SSCommand1->text() == QLatin1String("NORMAL") ? QStringLiteral("1") : QStringLiteral("0");
}

void form_CP_WAIT_CONTROL::SSCommand1_Click() {
  SSCommand1->setText(SSCommand1->text() == QLatin1String("NORMAL") ? QStringLiteral("INVERT")
                                                                    : QStringLiteral("NORMAL"));
}

void form_CP_WAIT_CONTROL::cmd_SECONDS_Click() {
  // Gives "SEC1" or "SEC0". CP_WAIT_VALUE is left as it was, possibly from an earlier dialog, so
  // it may be used only with a mode that begins with VAR.
  st_.scripts.workbench.CP_WAIT_MODE = QStringLiteral("SEC") + level();
  accept();
}

void form_CP_WAIT_CONTROL::cmd_VARIABLE_Click() {
  const auto chosen = Required_Variable(st_, list_WAIT_VAR);
  if (!chosen) return;
  st_.scripts.workbench.CP_WAIT_VALUE = *chosen;
  // With INVERT showing, the mode becomes "VAR0". The level is read at this click, so the toggle
  // has to be set before VARIABLE is pressed.
  st_.scripts.workbench.CP_WAIT_MODE = QStringLiteral("VAR") + level();
  accept();
}

// --- Loop ----------------------------------------------------------------------------

form_CP_LOOP_CONTROL::form_CP_LOOP_CONTROL(Station& st, QWidget* parent)
    : QDialog(parent), st_(st) {
  Dialog_Frame(*this, "form_CP_LOOP_CONTROL", QStringLiteral("Loop Control"));
  WorkbenchState& wb = st.scripts.workbench;
  cmd_NONE = Touch_Button(this, "cmd_NONE", QStringLiteral("NONE"));
  cmd_UNTIL = Touch_Button(this, "cmd_UNTIL", QStringLiteral("UNTIL"));
  cmd_WHILE = Touch_Button(this, "cmd_WHILE", QStringLiteral("WHILE"));
  list_LOOP_VAR = List(this, "list_LOOP_VAR", Input_Entries(wb.copy));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Loop Condition...")));
  layout->addLayout(Row({cmd_NONE, cmd_UNTIL, cmd_WHILE}));
  layout->addWidget(list_LOOP_VAR);
  // Both results start as "null", and closing the dialog leaves them so.
  wb.CP_LOOP_CONDITION = kNull;
  wb.CP_LOOP_CONDITION_INPUT = kNull;

  connect(cmd_NONE, &QPushButton::clicked, this, [this] { cmd_NONE_Click(); });
  connect(cmd_UNTIL, &QPushButton::clicked, this,
          [this] { cmd_CONDITION_Click(QStringLiteral("UNTIL")); });
  connect(cmd_WHILE, &QPushButton::clicked, this,
          [this] { cmd_CONDITION_Click(QStringLiteral("WHILE")); });
}

void form_CP_LOOP_CONTROL::cmd_NONE_Click() {
  // The input entry needs no reset here: the handler that writes it also closes the dialog, so it
  // still holds the constructor's "null".
  st_.scripts.workbench.CP_LOOP_CONDITION = kNull;
  accept();
}

void form_CP_LOOP_CONTROL::cmd_CONDITION_Click(const QString& condition) {
  const auto chosen = Required_Input(st_, list_LOOP_VAR);
  if (!chosen) return;
  st_.scripts.workbench.CP_LOOP_CONDITION_INPUT = *chosen;
  st_.scripts.workbench.CP_LOOP_CONDITION = condition;
  accept();
}

// --- Delay ---------------------------------------------------------------------------

form_CP_DELAY_CONTROL::form_CP_DELAY_CONTROL(Station& st, QWidget* parent)
    : QDialog(parent), st_(st) {
  Dialog_Frame(*this, "form_CP_DELAY_CONTROL", QStringLiteral("Delay Control"));
  WorkbenchState& wb = st.scripts.workbench;
  wb.CP_DELAY_VARS = Variable_List(st, QStringLiteral("DEL_VAR.INI"));
  // One field holds either the word SECONDS or the chosen variable's entry, so a variable listed
  // as SECONDS could not be told from the button.
  wb.CP_DELAY_CHOICE = kNull;
  cmd_SECONDS = Touch_Button(this, "cmd_SECONDS", QStringLiteral("SECONDS"));
  cmd_VARIABLE = Touch_Button(this, "cmd_VARIABLE", QStringLiteral("VARIABLE"));
  list_DELAY_VAR = List(this, "list_DELAY_VAR", wb.CP_DELAY_VARS);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Delay for...")));
  layout->addLayout(Row({cmd_SECONDS, cmd_VARIABLE}));
  layout->addWidget(list_DELAY_VAR);

  connect(cmd_SECONDS, &QPushButton::clicked, this, [this] { cmd_SECONDS_Click(); });
  connect(cmd_VARIABLE, &QPushButton::clicked, this, [this] { cmd_VARIABLE_Click(); });
}

void form_CP_DELAY_CONTROL::cmd_SECONDS_Click() {
  st_.scripts.workbench.CP_DELAY_CHOICE = QStringLiteral("SECONDS");
  accept();
}

void form_CP_DELAY_CONTROL::cmd_VARIABLE_Click() {
  const auto chosen = Required_Variable(st_, list_DELAY_VAR);
  if (!chosen) return;
  st_.scripts.workbench.CP_DELAY_CHOICE = *chosen;
  accept();
}

// --- Output --------------------------------------------------------------------------

form_CP_ON_OFF::form_CP_ON_OFF(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  Dialog_Frame(*this, "form_CP_ON_OFF", QStringLiteral("Output Control"));
  // No choice is an empty text here, not "null" as in the other dialogs.
  st.scripts.workbench.CP_OUTPUT_COMMAND.clear();
  cmd_ON = Touch_Button(this, "cmd_ON", QStringLiteral("ON"));
  cmd_OFF = Touch_Button(this, "cmd_OFF", QStringLiteral("OFF"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Output On or Off?")));
  layout->addLayout(Row({cmd_ON, cmd_OFF}));
  connect(cmd_ON, &QPushButton::clicked, this, [this] {
    // The trailing blank belongs to the stored text, so whatever is appended to it starts a new
    // word. Which output is meant is not asked in this dialog.
    st_.scripts.workbench.CP_OUTPUT_COMMAND = QStringLiteral("TURN ON ");
    accept();
  });
  connect(cmd_OFF, &QPushButton::clicked, this, [this] {
    st_.scripts.workbench.CP_OUTPUT_COMMAND = QStringLiteral("TURN OFF ");
    accept();
  });
}
