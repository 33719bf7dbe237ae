/*
 * Builds and runs the workbench's start screen and the I/O and axis naming screens it opens.
 * WorkbenchState holds guarded pointers to the open screens, so a second click reuses a screen
 * that is still loaded. Clicks on the naming screens go through the functions of workbench.h,
 * which change the live map and the copy, and the buttons are then redrawn from the result. A
 * naming screen that closes clears its pointer and calls Return_To_Workbench. On leaving,
 * End_Workbench clears the start screen's pointer before it closes the others, so that they find
 * nothing to return to.
 */
#include "scripts/workbench_screens.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "scripts/script_editor.h"
#include "services/dialogs.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

namespace {

// The look of a level or direction button (and of the name button of its pair): green
// for NORMAL and FORWARD, dark red for INVERT and REVERSE, and a raised or sunken bevel.
void Show_State(QPushButton* name, QPushButton* state, bool on, const QString& onText,
                const QString& offText, int onStyle) {
  state->setText(on ? onText : offText);
  // Off is style 1, drawn sunken. The callers pass 2 or 6 for on; both are drawn raised and differ
  // only in the style3d property.
  const int style = on ? onStyle : 1;
  const QString colour = on ? QStringLiteral("#008000") : QStringLiteral("#c00000");
  const QString border = style == 1 ? QStringLiteral("inset") : QStringLiteral("outset");
  for (QPushButton* b : {name, state}) {
    b->setProperty("style3d", style);
    // Only the state button gets the colour; the name button shares just the bevel.
    b->setStyleSheet(QStringLiteral("border: 3px %1 grey;").arg(border) +
                     (b == state ? QStringLiteral("color: %1;").arg(colour) : QString()));
  }
}

// Child widgets inherit this palette, which is why Panel gives its boxes a grey one of their own.
void Blue_Screen(QWidget& w, const char* name, const QString& caption) {
  w.setObjectName(QString::fromLatin1(name));
  w.setWindowTitle(caption);
  w.setAutoFillBackground(true);
  QPalette p = w.palette();
  p.setColor(QPalette::Window, QColor(0, 0, 128));
  w.setPalette(p);
}

// The parent owns the box and deletes it; the caller still has to put it into a layout.
QGroupBox* Panel(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setAutoFillBackground(true);
  box->setPalette(QPalette(QColor(192, 192, 192)));
  return box;
}

}  // namespace

// The opener is stored on every call, also when the start screen is already open, so EXIT returns
// to the latest one.
void Open_Workbench(Station& st, QWidget* opener) {
  WorkbenchState& wb = st.scripts.workbench;
  wb.opener = opener;
  // The pointer is a QPointer and turns null when the closed screen is deleted, so a deleted
  // screen is rebuilt here.
  if (!wb.startScreen) {
    auto* screen = new form_CP_STARTUP(st);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    wb.startScreen = screen;
  }
  // cmd_CUEPLAN_Click disables the screen while the editor is open, so a reused one may still be
  // disabled.
  wb.startScreen->setEnabled(true);
  Fill_Screen(wb.startScreen);
  wb.startScreen->showMaximized();
  wb.startScreen->raise();
  // Called directly because a screen that is already active gets no activation event. The cast
  // relies on startScreen holding nothing but a form_CP_STARTUP.
  static_cast<form_CP_STARTUP*>(wb.startScreen.data())->Form_Activate();
}

// Does nothing when the start screen is gone, which is how the naming screens close quietly while
// the workbench is ending.
void Return_To_Workbench(Station& st) {
  QWidget* start = st.scripts.workbench.startScreen;
  if (!start) return;
  start->setEnabled(true);
  start->show();
  start->raise();
  start->activateWindow();
  static_cast<form_CP_STARTUP*>(start)->Form_Activate();
}

// --- start screen --------------------------------------------------------------------

form_CP_STARTUP::form_CP_STARTUP(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  Blue_Screen(*this, "form_CP_STARTUP", QStringLiteral("CuePlan - Main Menu"));
  auto* grid = new QGridLayout(this);
  auto* io = Panel(this, "panel_IO_SETUP", QStringLiteral("SETUP I/O"));
  auto* ioRow = new QHBoxLayout(io);
  // Four boards, numbered 0 to 3 in code and in the object names; form_CP_IO_SETUP clamps its
  // board to the same range.
  for (int i = 0; i < 4; ++i) {
    cmd_BOARD_IO_SELECT[size_t(i)] =
        Touch_Button(io, QStringLiteral("cmd_BOARD_IO_SELECT_%1").arg(i), Board_Caption(i));
    ioRow->addWidget(cmd_BOARD_IO_SELECT[size_t(i)]);
    connect(cmd_BOARD_IO_SELECT[size_t(i)], &QPushButton::clicked, this,
            [this, i] { cmd_BOARD_IO_SELECT_Click(i); });
  }
  // Makes a panel with one button in it. The panel is returned as well because it is placed in the
  // grid further down.
  auto single = [this](const char* panelName, const QString& panelCaption, const char* name,
                       const QString& caption) {
    auto* panel = Panel(this, panelName, panelCaption);
    auto* button = Touch_Button(panel, QString::fromLatin1(name), caption);
    (new QHBoxLayout(panel))->addWidget(button);
    return std::pair{panel, button};
  };
  auto [axisPanel, axisButton] = single("panel_AXIS_SETUP", QStringLiteral("SETUP AXIS"),
                                        "cmd_AXIS_SETUP", QStringLiteral("AXIS 1 - 4"));
  auto [planPanel, planButton] = single("panel_CUEPLAN", QStringLiteral("CREATE SCRIPT"),
                                        "cmd_CUEPLAN", QStringLiteral("CuePlan"));
  auto [timerPanel, timerButton] = single("panel_TIMERS", QStringLiteral("SETUP TIMERS"),
                                          "cmd_TIMERS", QStringLiteral("TIMERS"));
  auto [exitPanel, exitButton] = single("panel_EXIT", QStringLiteral("RETURN TO MAIN MENU"),
                                        "cmd_EXIT", QStringLiteral("EXIT"));
  // The structured bindings above declare new local names, so the buttons have to be copied into
  // the members before the click handlers are connected through them.
  cmd_AXIS_SETUP = axisButton;
  cmd_CUEPLAN = planButton;
  cmd_TIMERS = timerButton;
  cmd_EXIT = exitButton;
  // The panel of a controller the system does not have: its buttons do nothing.
  SSPanel1 = Panel(this, "SSPanel1", QStringLiteral("TDZ SETUP"));
  auto* tdz = new QHBoxLayout(SSPanel1);
  tdz->addWidget(Touch_Button(SSPanel1, "sscmdREGS", QStringLiteral("VIEW REGISTERS")));
  tdz->addWidget(Touch_Button(SSPanel1, "sscmdFLAGS", QStringLiteral("VIEW FLAGS")));
  tdz->addWidget(Touch_Button(SSPanel1, "sscmdLoadTDZPGM", QStringLiteral("LOAD TDZ PROGRAM")));
  // A hidden widget takes no room in the layout, so row 3 stays empty although the panel is added
  // to it.
  SSPanel1->hide();

  grid->addWidget(io, 0, 0, 1, 2);
  grid->addWidget(axisPanel, 1, 0);
  grid->addWidget(planPanel, 1, 1);
  grid->addWidget(timerPanel, 2, 0);
  grid->addWidget(exitPanel, 2, 1);
  grid->addWidget(SSPanel1, 3, 0, 1, 2);

  connect(cmd_AXIS_SETUP, &QPushButton::clicked, this, [this] { cmd_AXIS_SETUP_Click(); });
  connect(cmd_CUEPLAN, &QPushButton::clicked, this, [this] { cmd_CUEPLAN_Click(); });
  connect(cmd_TIMERS, &QPushButton::clicked, this, [this] { cmd_TIMERS_Click(); });
  connect(cmd_EXIT, &QPushButton::clicked, this, [this] { cmd_EXIT_Click(); });
  // Fills the copy before the screen is first shown, so the naming screens have names and levels
  // to read from the start.
  Form_Activate();
}

// Runs from the constructor, from Open_Workbench and Return_To_Workbench, and on window
// activation, so it may run several times in a row.
void form_CP_STARTUP::Form_Activate() {
  Copy_IO_Map_To_Workbench(st_);
}

void form_CP_STARTUP::changeEvent(QEvent* event) {
  // This event comes both when the window gains and when it loses activation; isActiveWindow lets
  // only the gain through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
  QWidget::changeEvent(event);
}

void form_CP_STARTUP::cmd_BOARD_IO_SELECT_Click(int board) {
  WorkbenchState& wb = st_.scripts.workbench;
  // Stored before the screen is made, because the form_CP_IO_SETUP constructor reads the board
  // from here. The button BOARD 3 stores 2.
  wb.CP_IO_BOARD = qint16(board);
  // A naming screen still loaded keeps the board it was loaded for.
  if (!wb.ioSetup) {
    auto* screen = new form_CP_IO_SETUP(st_);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    wb.ioSetup = screen;
  }
  Fill_Screen(wb.ioSetup);
  wb.ioSetup->showMaximized();
  wb.ioSetup->raise();
}

// A screen still loaded is brought back with the captions it has; only a new one reads them from
// the copy.
void form_CP_STARTUP::cmd_AXIS_SETUP_Click() {
  WorkbenchState& wb = st_.scripts.workbench;
  if (!wb.axisSetup) {
    auto* screen = new form_CP_AXIS_SETUP(st_);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    wb.axisSetup = screen;
  }
  Fill_Screen(wb.axisSetup);
  wb.axisSetup->showMaximized();
  wb.axisSetup->raise();
}

void form_CP_STARTUP::cmd_CUEPLAN_Click() {
  // The mode stays 1 after the editor closes; End_Workbench is what sets it back to 0.
  st_.machine.motion.CUEPLAN_MODE = 1;
  // Keeps the start screen from taking clicks while the editor is open; Return_To_Workbench and
  // Open_Workbench enable it again.
  setEnabled(false);
  Open_Script_Editor(st_);
}

void form_CP_STARTUP::cmd_TIMERS_Click() {
  st_.machine.motion.CUEPLAN_MODE = 1;
  Open_Screen(st_, screen::kTimers, this);
}

void form_CP_STARTUP::End_Workbench() {
  // Set before anything is closed, so that this screen's closeEvent does not end the workbench a
  // second time.
  exiting_ = true;
  st_.machine.motion.CUEPLAN_MODE = 0;
  WorkbenchState& wb = st_.scripts.workbench;
  // The other screens must not bring this one back as they close.
  if (wb.startScreen == this) wb.startScreen = nullptr;
  // Screens that are not loaded are null and skipped. The naming screens' closeEvent calls
  // Return_To_Workbench, which by now finds no start screen.
  for (QWidget* w : {wb.ioSetup.data(), wb.editor.data(), wb.axisSetup.data()})
    if (w) w->close();
}

void form_CP_STARTUP::cmd_EXIT_Click() {
  // A second click that arrives while the screen is closing must not open or raise the next screen
  // again.
  if (exiting_) return;
  End_Workbench();
  // Null when no opener was given or when it has been destroyed since; the machine-setup screen is
  // then opened in its place.
  QWidget* opener = st_.scripts.workbench.opener;
  // closeEvent sees exiting_ set and leaves the opener to the lines below. Using st_ after this is
  // possible because WA_DeleteOnClose deletes the screen later, from the event loop.
  close();
  if (opener) {
    opener->setEnabled(true);
    opener->show();
    opener->raise();
  } else {
    Open_Screen(st_, screen::kMachineSetup);
  }
}

void form_CP_STARTUP::closeEvent(QCloseEvent* event) {
  // Closed any other way (the program's end closes every screen), the workbench ends
  // without opening anything.
  if (!exiting_) {
    End_Workbench();
    // The opener is only enabled here, not shown or raised as it is after EXIT.
    if (QWidget* opener = st_.scripts.workbench.opener) opener->setEnabled(true);
  }
  QWidget::closeEvent(event);
}

// --- I/O naming ----------------------------------------------------------------------

form_CP_IO_SETUP::form_CP_IO_SETUP(Station& st, QWidget* parent)
    : QWidget(parent), st_(st), board_(std::clamp<int>(st.scripts.workbench.CP_IO_BOARD, 0, 3)) {
  Blue_Screen(*this, "form_CP_IO_SETUP", QStringLiteral("I/O Setup"));
  QFont f(QStringLiteral("MS Sans Serif"), 12);
  setFont(f);
  WorkbenchState& wb = st.scripts.workbench;
  // Only the counts are taken afresh from the live map; names and levels are shown as the copy
  // holds them.
  wb.copy.inputCount = st.machine.IO_MAP.INPUT_COUNT;
  wb.copy.outputCount = st.machine.IO_MAP.OUTPUT_COUNT;
  // The constructor has clamped board_ to 0 to 3, so a CP_IO_BOARD of 7 would show board index 3.
  const size_t b = size_t(board_);

  // Builds one panel of kLines name and level buttons and stores them in the two arrays passed by
  // reference. It serves inputs and outputs alike; `kind` tells the click handlers which of them a
  // button belongs to.
  auto makePanel = [&](const char* panelName, const QString& word, const char* nameBase,
                       const char* levelBase, std::array<QPushButton*, IoMap::kLines>& names,
                       std::array<QPushButton*, IoMap::kLines>& levels, Signal kind) {
    auto* panel =
        Panel(this, panelName, Board_Caption(board_) + QStringLiteral(" - ") + word + 'S');
    auto* grid = new QGridLayout(panel);
    for (int k = 0; k < IoMap::kLines; ++k) {
      names[size_t(k)] = Touch_Button(panel, QStringLiteral("%1_%2").arg(nameBase).arg(k),
                                      word + QStringLiteral(" %1").arg(k + 1));
      levels[size_t(k)] = Touch_Button(panel, QStringLiteral("%1_%2").arg(levelBase).arg(k),
                                       QStringLiteral("NORMAL"));
      auto* cell = new QVBoxLayout;
      cell->addWidget(names[size_t(k)]);
      cell->addWidget(levels[size_t(k)]);
      // Fills the grid column by column, four signals high: k = 5 goes to row 1, column 1.
      grid->addLayout(cell, k % 4, k / 4);
      // `kind` and `k` are captured by value, since both are gone by the time a button is clicked.
      connect(names[size_t(k)], &QPushButton::clicked, this,
              [this, kind, k] { cmd_NAME_Click(kind, k); });
      connect(levels[size_t(k)], &QPushButton::clicked, this,
              [this, kind, k] { cmd_LEVEL_Click(kind, k); });
    }
    return panel;
  };
  SSPnl_INPUTS = makePanel("SSPnl_INPUTS", QStringLiteral("INPUT"), "cmd_INPUT_NAME",
                           "cmd_INPUT_LEVEL", cmd_INPUT_NAME, cmd_INPUT_LEVEL, Signal::Input);
  SSPnl_OUTPUTS = makePanel("SSPnl_OUTPUTS", QStringLiteral("OUTPUT"), "cmd_OUTPUT_NAME",
                            "cmd_OUTPUT_LEVEL", cmd_OUTPUT_NAME, cmd_OUTPUT_LEVEL, Signal::Output);
  // Signals beyond the counts keep their first captions.
  const int inputs = std::clamp<int>(wb.copy.inputCount, 0, IoMap::kLines);
  // The clamp keeps the loops below inside the kLines buttons and makes a negative count show
  // none.
  const int outputs = std::clamp<int>(wb.copy.outputCount, 0, IoMap::kLines);
  for (int k = 0; k < inputs; ++k) {
    cmd_INPUT_NAME[size_t(k)]->setText(wb.copy.inputName[size_t(k)][b]);
    Show_State(cmd_INPUT_NAME[size_t(k)], cmd_INPUT_LEVEL[size_t(k)],
               wb.copy.inputNormal[size_t(k)][b], QStringLiteral("NORMAL"),
               QStringLiteral("INVERT"), 2);
  }
  for (int k = 0; k < outputs; ++k) {
    cmd_OUTPUT_NAME[size_t(k)]->setText(wb.copy.outputName[size_t(k)][b]);
    Show_State(cmd_OUTPUT_NAME[size_t(k)], cmd_OUTPUT_LEVEL[size_t(k)],
               wb.copy.outputNormal[size_t(k)][b], QStringLiteral("NORMAL"),
               QStringLiteral("INVERT"), 2);
  }

  auto* bottom = Panel(this, "SSPanel1", QString());
  // The caption names the panel the next click brings up, and sscmd_IO_Toggle_Click reads it as
  // its state. It has to agree with the panel left visible below, the inputs.
  sscmd_IO_Toggle = Touch_Button(bottom, "sscmd_IO_Toggle", QStringLiteral("VIEW OUTPUTS"));
  cmd_MAIN_MENU = Touch_Button(bottom, "cmd_MAIN_MENU", QStringLiteral("MAIN MENU"));
  auto* row = new QHBoxLayout(bottom);
  row->addWidget(sscmd_IO_Toggle);
  row->addWidget(cmd_MAIN_MENU);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSPnl_INPUTS);
  layout->addWidget(SSPnl_OUTPUTS);
  layout->addSpacing(16);
  layout->addWidget(bottom, 0, Qt::AlignHCenter);
  SSPnl_OUTPUTS->hide();

  connect(sscmd_IO_Toggle, &QPushButton::clicked, this, [this] { sscmd_IO_Toggle_Click(); });
  connect(cmd_MAIN_MENU, &QPushButton::clicked, this, [this] { cmd_MAIN_MENU_Click(); });
}

// Asks for a name, passing the present caption along. The map and the caption change only when
// Typed_Signal_Name returns a name, so an empty or refused answer leaves both as they were.
void form_CP_IO_SETUP::cmd_NAME_Click(Signal kind, int k) {
  const bool input = kind == Signal::Input;
  QPushButton* button = (input ? cmd_INPUT_NAME : cmd_OUTPUT_NAME)[size_t(k)];
  const QString title = QStringLiteral("Set Signal Name");
  const QString answer = InputBox(st_.dialogs(),
                                  input ? QStringLiteral("Enter INPUT Signal Name")
                                        : QStringLiteral("Enter OUTPUT Signal Name"),
                                  title, button->text());
  if (const auto name = Typed_Signal_Name(st_, answer, title)) {
    Set_Signal_Name(st_, kind, board_, k, *name);
    // Shows the name as stored, with the blanks at its ends dropped, not the raw answer.
    button->setText(*name);
  }
  Update_defaults(st_);
}

void form_CP_IO_SETUP::cmd_LEVEL_Click(Signal kind, int k) {
  const bool input = kind == Signal::Input;
  // The buttons are drawn from the returned level, not from their own caption, so they follow what
  // the map now holds.
  const bool normal = Toggle_Signal_Level(st_, kind, board_, k);
  Show_State((input ? cmd_INPUT_NAME : cmd_OUTPUT_NAME)[size_t(k)],
             (input ? cmd_INPUT_LEVEL : cmd_OUTPUT_LEVEL)[size_t(k)], normal,
             QStringLiteral("NORMAL"), QStringLiteral("INVERT"), 6);
  if (input) Update_defaults(st_);
}

void form_CP_IO_SETUP::sscmd_IO_Toggle_Click() {
  // The button's own caption is the only record of which panel is showing; changing its wording
  // means changing this comparison too.
  const bool toOutputs = sscmd_IO_Toggle->text() == QLatin1String("VIEW OUTPUTS");
  sscmd_IO_Toggle->setText(toOutputs ? QStringLiteral("VIEW INPUTS")
                                     : QStringLiteral("VIEW OUTPUTS"));
  SSPnl_OUTPUTS->setVisible(toOutputs);
  SSPnl_INPUTS->setVisible(!toOutputs);
}

void form_CP_IO_SETUP::cmd_MAIN_MENU_Click() {
  close();
}

void form_CP_IO_SETUP::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Deletion comes later, so the QPointer is still set here. Left so, a board button clicked
  // before the deletion would reuse the closing screen.
  if (st_.scripts.workbench.ioSetup == this) st_.scripts.workbench.ioSetup = nullptr;
  // Comes last, so the start screen copies the live map after the edits of this screen are
  // finished.
  Return_To_Workbench(st_);
}

// --- axis naming ---------------------------------------------------------------------

form_CP_AXIS_SETUP::form_CP_AXIS_SETUP(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  Blue_Screen(*this, "form_CP_AXIS_SETUP", QStringLiteral("Axis 1 - 4 Setup"));
  const CuePlanHeader& copy = st.scripts.workbench.copy;
  auto* panel = Panel(this, "SSPanel1", QStringLiteral("AXIS SETUP"));
  auto* column = new QVBoxLayout(panel);
  // Axes are counted with kBoards here, and both button arrays have that size; index 0 is AXIS 1.
  for (int i = 0; i < IoMap::kBoards; ++i) {
    const size_t a = size_t(i);
    cmd_AXIS_NAME[a] = Touch_Button(panel, QStringLiteral("cmd_AXIS_NAME_%1").arg(i),
                                    QStringLiteral("AXIS %1").arg(i + 1));
    cmd_AXIS_DIRECTION[a] = Touch_Button(panel, QStringLiteral("cmd_AXIS_DIRECTION_%1").arg(i),
                                         QStringLiteral("FORWARD"));
    column->addWidget(cmd_AXIS_NAME[a]);
    column->addWidget(cmd_AXIS_DIRECTION[a]);
    // Replaces the "AXIS 1" style caption at once, so an axis with an empty name shows an empty
    // button.
    cmd_AXIS_NAME[a]->setText(copy.axisName[a]);
    Show_State(cmd_AXIS_NAME[a], cmd_AXIS_DIRECTION[a], copy.axisForward[a],
               QStringLiteral("FORWARD"), QStringLiteral("REVERSE"), 6);
    connect(cmd_AXIS_NAME[a], &QPushButton::clicked, this, [this, i] { cmd_AXIS_NAME_Click(i); });
    connect(cmd_AXIS_DIRECTION[a], &QPushButton::clicked, this,
            [this, i] { cmd_AXIS_DIRECTION_Click(i); });
  }
  auto* bottom = Panel(this, "SSPanel2", QString());
  cmd_MAIN_MENU = Touch_Button(bottom, "cmd_MAIN_MENU", QStringLiteral("MAIN MENU"));
  (new QHBoxLayout(bottom))->addWidget(cmd_MAIN_MENU);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel, 0, Qt::AlignHCenter);
  layout->addWidget(bottom, 0, Qt::AlignHCenter);
  connect(cmd_MAIN_MENU, &QPushButton::clicked, this, [this] { cmd_MAIN_MENU_Click(); });
}

// Works as cmd_NAME_Click does for signals: without a usable name neither the map nor the caption
// changes.
void form_CP_AXIS_SETUP::cmd_AXIS_NAME_Click(int axis) {
  QPushButton* button = cmd_AXIS_NAME[size_t(axis)];
  const QString title = QStringLiteral("Set Axis Name");
  const QString answer =
      InputBox(st_.dialogs(), QStringLiteral("Enter AXIS Name"), title, button->text());
  if (const auto name = Typed_Signal_Name(st_, answer, title)) {
    Set_Axis_Name(st_, axis, *name);
    button->setText(*name);
  }
  Update_defaults(st_);
}

void form_CP_AXIS_SETUP::cmd_AXIS_DIRECTION_Click(int axis) {
  // The result is the direction after the switch: an axis that was FORWARD returns false, and its
  // pair is drawn as REVERSE.
  const bool forward = Toggle_Axis_Direction(st_, axis);
  Show_State(cmd_AXIS_NAME[size_t(axis)], cmd_AXIS_DIRECTION[size_t(axis)], forward,
             QStringLiteral("FORWARD"), QStringLiteral("REVERSE"), 6);
  Update_defaults(st_);
}

void form_CP_AXIS_SETUP::cmd_MAIN_MENU_Click() {
  Update_defaults(st_);
  close();
}

void form_CP_AXIS_SETUP::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Cleared by hand for the same reason as in form_CP_IO_SETUP: the object outlives its close
  // until the event loop deletes it.
  if (st_.scripts.workbench.axisSetup == this) st_.scripts.workbench.axisSetup = nullptr;
  Return_To_Workbench(st_);
}
