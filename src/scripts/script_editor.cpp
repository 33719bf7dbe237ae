/*
 * Puts machine scripts together by touch: a builder button turns the board, axis and signal
 * captions into one command line, which joins the list widget, and the same list is then tested,
 * cycled, saved, loaded or printed. The widget holds the lines while the screen is open; the
 * station's workbench state holds a copy, with the board and axis selections, from which the next
 * opening is filled. A test or cycle runs inside its button's handler and reports back through
 * selectLine and showStatus, while touches still come in. Three flags therefore keep a second run
 * out, let a touch stop the cycle and put off closing until the run has returned.
 */
#include "scripts/script_editor.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "scripts/error_picture.h"
#include "scripts/workbench.h"
#include "scripts/workbench_screens.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

namespace {

// Draws each inner list on a sheet of its own and carries one that is too long over to further
// sheets. The job ends when the local painter is destroyed on return, so the printer must outlive
// this call.
void PrintPages(QPrinter& printer, const QList<QStringList>& pages) {
  QPainter painter(&printer);
  painter.setFont(QFont(QStringLiteral("Courier New"), 10));
  const int step = painter.fontMetrics().lineSpacing();
  // The last baseline stays one line above the lower edge, so the descenders still fit. With a
  // height of 1000 and a step of 40, baselines run from 40 to 960, which is 24 lines; the 25th
  // would be at 1000 and opens a new sheet.
  const int bottom = painter.viewport().height() - step;
  bool first = true;
  for (const QStringList& page : pages) {
    // The painter already stands on the first sheet, so a break before the first page would print
    // a blank one.
    if (!first) printer.newPage();
    first = false;
    int y = step;
    for (const QString& line : page) {
      if (y > bottom) {
        printer.newPage();
        y = step;
      }
      painter.drawText(0, y, line);
      y += step;
    }
  }
}

}  // namespace

// Keeps to one editor at a time: while wb.editor is set, that screen is brought forward again with
// its lines and state. closeEvent clears the pointer, and the next call then builds a new screen.
void Open_Script_Editor(Station& st) {
  WorkbenchState& wb = st.scripts.workbench;
  if (!wb.editor) {
    auto* editor = new form_CP_CUEPLAN(st);
    // Deletion follows an accepted close. A close refused during a run leaves the screen alive.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    wb.editor = editor;
  }
  Fill_Screen(wb.editor);
  wb.editor->showMaximized();
  wb.editor->raise();
}

// Builds the widgets, then the layout, then the connections, and fills in captions and lines last,
// as Show_Captions and showLines write into widgets that must exist by then.
form_CP_CUEPLAN::form_CP_CUEPLAN(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("form_CP_CUEPLAN"));
  setWindowTitle(QStringLiteral("CuePlan"));
  setAutoFillBackground(true);
  QPalette blue = palette();
  blue.setColor(QPalette::Window, QColor(0, 0, 128));
  setPalette(blue);

  cmd_MAIN_MENU = Touch_Button(this, "cmd_MAIN_MENU", QStringLiteral("EXIT"));
  cmd_TEST = Touch_Button(this, "cmd_TEST", QStringLiteral("TEST"));
  cmd_CYCLE = Touch_Button(this, "cmd_CYCLE", QStringLiteral("CYCLE"));
  txtSTATUS = new QLineEdit(this);
  txtSTATUS->setObjectName(QStringLiteral("txtSTATUS"));
  txtSTATUS->setReadOnly(true);
  list_CUEPLAN = new QListWidget(this);
  list_CUEPLAN->setObjectName(QStringLiteral("list_CUEPLAN"));
  list_CUEPLAN->setFont(QFont(QStringLiteral("Courier New"), 12));
  // Both filters end in eventFilter: the list's drops the selection when focus comes in, and the
  // CYCLE button's stops a running cycle when focus leaves.
  list_CUEPLAN->installEventFilter(this);
  cmd_CYCLE->installEventFilter(this);

  // A frame without its own palette would take over the blue of the screen, so each gets a grey
  // one and fills its background.
  auto frame = [this](const char* name, const QString& caption) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAutoFillBackground(true);
    box->setPalette(QPalette(QColor(192, 192, 192)));
    return box;
  };
  frame_INPUTS = frame("frame_INPUTS", QStringLiteral("INPUTS"));
  frame_OUTPUTS = frame("frame_OUTPUTS", QStringLiteral("OUTPUTS"));
  frame_COMMANDS = frame("frame_COMMANDS", QStringLiteral("COMMANDS"));

  // Fills an input or output frame: the board button across the top, the signal buttons in two
  // columns below. Button 5 lands in row 1 + 5 / 2 = 3, column 1. Buttons are made for the full
  // kLines, so a change of counts needs only showing and hiding. The pointer and the array come by
  // reference because they are the members to be set.
  auto signalFrame = [this](QGroupBox* box, QPushButton*& select, const char* selectName,
                            std::array<QPushButton*, IoMap::kLines>& names, const char* base,
                            bool input) {
    auto* grid = new QGridLayout(box);
    select = Touch_Button(box, QString::fromLatin1(selectName), QString());
    grid->addWidget(select, 0, 0, 1, 2);
    for (int k = 0; k < IoMap::kLines; ++k) {
      names[size_t(k)] = Touch_Button(box, QStringLiteral("%1_%2").arg(base).arg(k), QString());
      grid->addWidget(names[size_t(k)], 1 + k / 2, k % 2);
      // k and input are captured by value: the click comes long after the loop and this lambda's
      // parameters are gone.
      connect(names[size_t(k)], &QPushButton::clicked, this, [this, k, input] {
        if (input)
          cmd_INPUT_NAME_Click(k);
        else
          cmd_OUTPUT_NAME_Click(k);
      });
    }
  };
  signalFrame(frame_INPUTS, cmd_BOARD_INPUT_SELECT, "cmd_BOARD_INPUT_SELECT", cmd_INPUT_NAME,
              "cmd_INPUT_NAME", true);
  signalFrame(frame_OUTPUTS, cmd_BOARD_OUTPUT_SELECT, "cmd_BOARD_OUTPUT_SELECT", cmd_OUTPUT_NAME,
              "cmd_OUTPUT_NAME", false);

  auto* commands = new QVBoxLayout(frame_COMMANDS);
  cmd_AXIS_SELECT = Touch_Button(frame_COMMANDS, "cmd_AXIS_SELECT", QString());
  cmd_HOME = Touch_Button(frame_COMMANDS, "cmd_HOME", QStringLiteral("HOME"));
  cmd_MOVE = Touch_Button(frame_COMMANDS, "cmd_MOVE", QStringLiteral("MOVE"));
  CMD_DELAY = Touch_Button(frame_COMMANDS, "CMD_DELAY", QStringLiteral("DELAY"));
  cmd_LOOP = Touch_Button(frame_COMMANDS, "cmd_LOOP", QStringLiteral("LOOP"));
  cmd_RESET = Touch_Button(frame_COMMANDS, "cmd_RESET", QStringLiteral("RESET"));
  cmd_JOG = Touch_Button(frame_COMMANDS, "cmd_JOG", QStringLiteral("JOG"));
  cmd_DELETE = Touch_Button(frame_COMMANDS, "cmd_DELETE", QStringLiteral("DELETE"));
  cmd_SCROLL = Touch_Button(frame_COMMANDS, "cmd_SCROLL", QStringLiteral("SCROLL"));
  cmd_MOTOR_OFF = Touch_Button(frame_COMMANDS, "cmd_MOTOR_OFF", QStringLiteral("MOTOR OFF"));
  for (QPushButton* b : {cmd_AXIS_SELECT, cmd_HOME, cmd_MOVE, CMD_DELAY, cmd_LOOP, cmd_RESET,
                         cmd_JOG, cmd_DELETE, cmd_SCROLL, cmd_MOTOR_OFF})
    commands->addWidget(b);

  cmd_SAVE = Touch_Button(this, "cmd_SAVE", QStringLiteral("SAVE"));
  cmd_LOAD = Touch_Button(this, "cmd_LOAD", QStringLiteral("LOAD"));
  cmd_PRINT = Touch_Button(this, "cmd_PRINT", QStringLiteral("PRINT"));

  auto* top = new QHBoxLayout;
  for (QPushButton* b : {cmd_MAIN_MENU, cmd_TEST, cmd_CYCLE}) top->addWidget(b);
  top->addWidget(txtSTATUS, 1);
  auto* files = new QHBoxLayout;
  for (QPushButton* b : {cmd_SAVE, cmd_LOAD, cmd_PRINT}) files->addWidget(b);
  auto* middle = new QHBoxLayout;
  middle->addWidget(frame_INPUTS);
  auto* centre = new QVBoxLayout;
  centre->addWidget(list_CUEPLAN, 1);
  centre->addLayout(files);
  middle->addLayout(centre, 1);
  middle->addWidget(frame_COMMANDS);
  middle->addWidget(frame_OUTPUTS);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);

  connect(cmd_MAIN_MENU, &QPushButton::clicked, this, [this] { cmd_MAIN_MENU_Click(); });
  connect(cmd_TEST, &QPushButton::clicked, this, [this] { cmd_TEST_Click(); });
  connect(cmd_CYCLE, &QPushButton::clicked, this, [this] { cmd_CYCLE_Click(); });
  connect(cmd_AXIS_SELECT, &QPushButton::clicked, this, [this] { cmd_AXIS_SELECT_Click(); });
  connect(cmd_BOARD_INPUT_SELECT, &QPushButton::clicked, this,
          [this] { cmd_BOARD_INPUT_SELECT_Click(); });
  connect(cmd_BOARD_OUTPUT_SELECT, &QPushButton::clicked, this,
          [this] { cmd_BOARD_OUTPUT_SELECT_Click(); });
  connect(cmd_HOME, &QPushButton::clicked, this, [this] { cmd_HOME_Click(); });
  connect(cmd_RESET, &QPushButton::clicked, this, [this] { cmd_RESET_Click(); });
  connect(cmd_MOTOR_OFF, &QPushButton::clicked, this, [this] { cmd_MOTOR_OFF_Click(); });
  connect(cmd_JOG, &QPushButton::clicked, this, [this] { cmd_JOG_Click(); });
  connect(cmd_MOVE, &QPushButton::clicked, this, [this] { cmd_MOVE_Click(); });
  connect(CMD_DELAY, &QPushButton::clicked, this, [this] { CMD_DELAY_Click(); });
  connect(cmd_LOOP, &QPushButton::clicked, this, [this] { cmd_LOOP_Click(); });
  connect(cmd_DELETE, &QPushButton::clicked, this, [this] { cmd_DELETE_Click(); });
  connect(cmd_SCROLL, &QPushButton::clicked, this, [this] { cmd_SCROLL_Click(); });
  connect(cmd_SAVE, &QPushButton::clicked, this, [this] { cmd_SAVE_Click(); });
  connect(cmd_LOAD, &QPushButton::clicked, this, [this] { cmd_LOAD_Click(); });
  connect(cmd_PRINT, &QPushButton::clicked, this, [this] { cmd_PRINT_Click(); });
  // Both shortcuts work whichever control of this window has the focus. The Delete key takes the
  // same path as the DELETE button.
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  connect(f2, &QShortcut::activated, this, [this] { Show_Last_Error_Picture(); });
  auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), this);
  connect(del, &QShortcut::activated, this, [this] { cmd_DELETE_Click(); });

  // Opening: the counts of the live map, the captions, and the lines kept from last time.
  WorkbenchState& wb = st.scripts.workbench;
  // Just the counts come from the live map; the names stay those of the workbench's copy. They
  // must be set before Show_Captions, which hides buttons by them.
  wb.copy.inputCount = st.machine.IO_MAP.INPUT_COUNT;
  wb.copy.outputCount = st.machine.IO_MAP.OUTPUT_COUNT;
  Show_Captions();
  ScriptLineList kept;
  // The count decides how much of the kept list comes back: 5 kept lines with a count of 3 show
  // the first 3. A negative count is raised to 0, because mid() takes a negative length as "all
  // the rest".
  kept.lines = wb.CP_LINES.mid(0, std::max(0, wb.CP_LINE_COUNT));
  showLines(kept);
}

// Must run after every change of a selection or of the copy's names. The captions are more than
// display: the builder handlers read them back from the buttons as the names for the new line.
// Selections are limited to 0..3 for the lookup here, without changing the stored value.
void form_CP_CUEPLAN::Show_Captions() {
  const WorkbenchState& wb = st_.scripts.workbench;
  const size_t in = size_t(std::clamp<int>(wb.CP_INPUT_BOARD, 0, 3));
  const size_t out = size_t(std::clamp<int>(wb.CP_OUTPUT_BOARD, 0, 3));
  cmd_BOARD_INPUT_SELECT->setText(Input_Board_Caption(wb.copy, int(in)));
  cmd_BOARD_OUTPUT_SELECT->setText(Board_Caption(int(out)));
  const int inputs = std::clamp<int>(wb.copy.inputCount, 0, IoMap::kLines);
  const int outputs = std::clamp<int>(wb.copy.outputCount, 0, IoMap::kLines);
  for (int k = 0; k < IoMap::kLines; ++k) {
    // Buttons from the count upwards are emptied and hidden: with 10 inputs, 0 to 9 show.
    cmd_INPUT_NAME[size_t(k)]->setText(k < inputs ? wb.copy.inputName[size_t(k)][in] : QString());
    cmd_INPUT_NAME[size_t(k)]->setVisible(k < inputs);
    cmd_OUTPUT_NAME[size_t(k)]->setText(k < outputs ? wb.copy.outputName[size_t(k)][out]
                                                    : QString());
    cmd_OUTPUT_NAME[size_t(k)]->setVisible(k < outputs);
  }
  cmd_AXIS_SELECT->setText(wb.copy.axisName[size_t(std::clamp<int>(wb.CP_AXIS_INDEX, 0, 3))]);
}

// Takes a copy of the widget's rows and selection. Edits are made on such a copy and reach the
// screen through showLines.
ScriptLineList form_CP_CUEPLAN::lines() const {
  ScriptLineList list;
  for (int i = 0; i < list_CUEPLAN->count(); ++i) list.lines << list_CUEPLAN->item(i)->text();
  const QListWidgetItem* current = list_CUEPLAN->currentItem();
  // A row can be current without being selected, so the current row counts only when it is also
  // selected; otherwise -1 stands for none.
  list.selected = current && current->isSelected() ? list_CUEPLAN->currentRow() : -1;
  return list;
}

// Rebuilds the whole list. The selection comes last because clear() drops it and the row must
// exist before it can be selected.
void form_CP_CUEPLAN::showLines(const ScriptLineList& list) {
  list_CUEPLAN->clear();
  list_CUEPLAN->addItems(list.lines);
  selectLine(list.selected);
}

// Also the BenchView call by which a test or cycle marks its step. A row outside the list, -1
// included, clears the selection, so a list shortened during a run does no harm here.
void form_CP_CUEPLAN::selectLine(int row) {
  if (row < 0 || row >= list_CUEPLAN->count()) {
    list_CUEPLAN->clearSelection();
    list_CUEPLAN->setCurrentRow(-1);
    return;
  }
  list_CUEPLAN->setCurrentRow(row);
  // Selected explicitly as well as made current, since lines() asks for both.
  list_CUEPLAN->item(row)->setSelected(true);
}

void form_CP_CUEPLAN::showStatus(const QString& text) {
  txtSTATUS->setText(text);
}

// Leaves CP_LINE_COUNT as it was; keepLineCount brings the two into step.
void form_CP_CUEPLAN::keepLines() {
  st_.scripts.workbench.CP_LINES = lines().lines;
}

// Used by SAVE, PRINT and closing. Without it the next opening would cut the lines at the old
// count.
void form_CP_CUEPLAN::keepLineCount() {
  keepLines();
  st_.scripts.workbench.CP_LINE_COUNT = int(st_.scripts.workbench.CP_LINES.size());
}

// Common end of the builder buttons. When the builder gives nothing, the list and its selection
// stay as they are.
void form_CP_CUEPLAN::addLine(const std::optional<QString>& command) {
  ScriptLineList list = lines();
  if (command) {
    list.add(*command);
    showLines(list);
  }
  keepLines();
}

// --- selections ----------------------------------------------------------------------

void form_CP_CUEPLAN::cmd_AXIS_SELECT_Click() {
  qint16& axis = st_.scripts.workbench.CP_AXIS_INDEX;
  // Steps through all kBoards axes, from the last back to 0, whereas the board buttons stop at the
  // machine's own Max_Axis.
  axis = qint16((axis + 1) % IoMap::kBoards);
  Show_Captions();
}

namespace {
// The next board of the machine, back to the first after its last.
qint16 NextBoard(Station& st, qint16 board) {
  // With Max_Axis 3 the last board is 2, so the order is 0, 1, 2, 0. A stored board beyond the
  // last also goes back to 0, and with Max_Axis 1 the board stays 0.
  const int last = st.shell.machineRecord.Max_Axis - 1;
  return board >= last ? 0 : qint16(board + 1);
}
}  // namespace

void form_CP_CUEPLAN::cmd_BOARD_INPUT_SELECT_Click() {
  // A reference into the workbench state, so the choice outlives this screen.
  qint16& board = st_.scripts.workbench.CP_INPUT_BOARD;
  board = NextBoard(st_, board);
  Show_Captions();
}

void form_CP_CUEPLAN::cmd_BOARD_OUTPUT_SELECT_Click() {
  qint16& board = st_.scripts.workbench.CP_OUTPUT_BOARD;
  board = NextBoard(st_, board);
  Show_Captions();
}

// --- builders ------------------------------------------------------------------------

void form_CP_CUEPLAN::cmd_INPUT_NAME_Click(int k) {
  // The builder gets the touched button's caption, not its number k.
  addLine(Build_Wait(st_, cmd_BOARD_INPUT_SELECT->text(), cmd_INPUT_NAME[size_t(k)]->text(), this));
}

void form_CP_CUEPLAN::cmd_OUTPUT_NAME_Click(int k) {
  addLine(
      Build_Output(st_, cmd_BOARD_OUTPUT_SELECT->text(), cmd_OUTPUT_NAME[size_t(k)]->text(), this));
}

void form_CP_CUEPLAN::cmd_HOME_Click() {
  addLine(Build_Home(cmd_AXIS_SELECT->text()));
}
void form_CP_CUEPLAN::cmd_RESET_Click() {
  addLine(Build_Reset(cmd_AXIS_SELECT->text()));
}
void form_CP_CUEPLAN::cmd_MOTOR_OFF_Click() {
  addLine(Build_Motor_Off());
}
void form_CP_CUEPLAN::cmd_JOG_Click() {
  addLine(Build_Jog(st_, cmd_AXIS_SELECT->text(), this));
}
void form_CP_CUEPLAN::cmd_MOVE_Click() {
  addLine(Build_Move(st_, cmd_AXIS_SELECT->text(), this));
}
void form_CP_CUEPLAN::CMD_DELAY_Click() {
  addLine(Build_Delay(st_, this));
}
void form_CP_CUEPLAN::cmd_LOOP_Click() {
  addLine(Build_Loop(st_, this));
}

void form_CP_CUEPLAN::cmd_DELETE_Click() {
  ScriptLineList list = lines();
  // DELETE needs a selected line; without one neither the list nor the kept copy is touched.
  if (list.selected < 0) return;
  list.deleteSelected();
  showLines(list);
  keepLines();
}

void form_CP_CUEPLAN::cmd_SCROLL_Click() {
  ScriptLineList list = lines();
  list.scroll();
  // Only the selection is taken over from the copy, so the list is not rebuilt and nothing needs
  // keeping.
  selectLine(list.selected);
}

// --- files ---------------------------------------------------------------------------

QString form_CP_CUEPLAN::chooseFile(const QString& title, bool save) {
  const QString folder = st_.files.path(QStringLiteral("CUEPLAN"));
  const DialogRequest request{QStringLiteral("file"), title, title, msgbox::OkCancel,
                              QStringLiteral("*.scr")};
  // Gives the chosen path, or an empty string for a cancelled dialog, which the callers test for.
  // An accepted dialog without a file counts as cancelled.
  const DialogReply reply = st_.dialogs().ask(request, [&] {
    QFileDialog dialog(this, title, folder, QStringLiteral("*.scr"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("scr"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return DialogReply{msgbox::Cancel, {}};
    return DialogReply{msgbox::Ok, dialog.selectedFiles().first()};
  });
  return reply.code == msgbox::Ok ? reply.text : QString();
}

void form_CP_CUEPLAN::cmd_SAVE_Click() {
  WorkbenchState& wb = st_.scripts.workbench;
  // Save_Script writes the header from the workbench's copy, so its counts are brought up to the
  // live map first. keepLineCount then makes CP_LINES, which is what gets written, match the list
  // on screen.
  wb.copy.inputCount = st_.machine.IO_MAP.INPUT_COUNT;
  wb.copy.outputCount = st_.machine.IO_MAP.OUTPUT_COUNT;
  keepLineCount();
  const QString chosen = chooseFile(QStringLiteral("Save CuePlan"), true);
  if (!chosen.isEmpty()) {
    // Turns the reply into a file of the CUEPLAN folder. A name without a dot gets ".scr"; a path
    // into another folder gives nothing, and nothing is written.
    const auto path = Script_Folder_File(st_, chosen);
    if (!path) {
      MsgBox(st_.dialogs(), QStringLiteral("SCRIPTS ARE SAVED IN THE CUEPLAN FOLDER ONLY."),
             msgbox::Exclamation, QStringLiteral("Save CuePlan"));
    } else if (!Save_Script(st_, *path, wb.CP_LINES)) {
      // Each file is whole or untouched; the operator must know the script is not saved.
      Write_Error_Log(st_, "cmd_SAVE: cannot write " + *path);
      MsgBox(st_.dialogs(), QStringLiteral("THE SCRIPT COULD NOT BE SAVED."), msgbox::Critical,
             QStringLiteral("Save CuePlan"));
    }
  }
  // Runs whatever the outcome, also after a cancelled dialog or a failed write.
  Update_defaults(st_);
}

void form_CP_CUEPLAN::cmd_LOAD_Click() {
  const QString chosen = chooseFile(QStringLiteral("Load CuePlan"), false);
  if (chosen.isEmpty()) return;
  const auto path = Script_Folder_File(st_, chosen);
  const auto loaded =
      path ? Load_Script(st_, *path, chosen == QLatin1String("cp.scr")) : std::nullopt;
  // One message for a refused path, an unreadable file and a file without its marker line. The
  // list on screen and the kept lines are unchanged at this point.
  if (!loaded) {
    MsgBox(st_.dialogs(), QStringLiteral("NO SCRIPT LOADED!!!"), msgbox::OkOnly,
           QStringLiteral("cmd_LOAD"));
    return;
  }
  ScriptLineList list;
  list.lines = *loaded;
  // Loading may have replaced the names in the workbench's copy, so the captions are written
  // again.
  Show_Captions();
  setEnabled(true);
  showLines(list);
  keepLines();
}

void form_CP_CUEPLAN::cmd_PRINT_Click() {
  // Holds off touches on this screen while the print dialog is up. Cancelling and printing both
  // come back to the line that enables it again.
  setEnabled(false);
  keepLineCount();
  const QString title = QStringLiteral("Print CuePlan");
  // The pages are made before the dialog opens, so their time stamp is that of the touch on PRINT.
  const auto pages = CuePlan_Print_Pages(st_.scripts.workbench.copy, st_.scripts.workbench.CP_LINES,
                                         st_.clock().now());
  st_.dialogs().ask({QStringLiteral("print"), title, title, msgbox::OkCancel, {}}, [&] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted) return DialogReply{msgbox::Cancel, {}};
    PrintPages(printer, pages);
    return DialogReply{msgbox::Ok, {}};
  });
  setEnabled(true);
}

// --- test and cycle ------------------------------------------------------------------

void form_CP_CUEPLAN::cmd_TEST_Click() {
  // Dialogs and waits inside a run let further touches through; a second TEST or CYCLE is dropped
  // here. cycling_ stays false for a test, so moving the focus does not stop it.
  if (running_) return;
  running_ = true;
  const ScriptLineList list = lines();
  Test_Script_Line(st_, list.lines, list.selected, *this);
  endRun();
}

void form_CP_CUEPLAN::cmd_CYCLE_Click() {
  if (running_) return;
  // cycling_ arms the focus check in eventFilter and must be set before the cycle starts.
  running_ = cycling_ = true;
  // The cycle works on a copy of the lines, so editing the list meanwhile does not change what
  // runs.
  Cycle_Script(st_, lines().lines, *this);
  endRun();
}

void form_CP_CUEPLAN::endRun() {
  // The flags fall before close(), as closeEvent would otherwise refuse again. The request is
  // cleared in the same step that reads it.
  running_ = cycling_ = false;
  if (std::exchange(closeAfterRun_, false)) close();
}

bool form_CP_CUEPLAN::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_CUEPLAN && event->type() == QEvent::FocusIn) {
    // Clears the row left over from a test, a cycle or SCROLL as the list takes the focus; the
    // event itself still goes on to the list.
    list_CUEPLAN->clearSelection();
    list_CUEPLAN->setCurrentRow(-1);
  }
  if (watched == cmd_CYCLE && event->type() == QEvent::FocusOut && cycling_) {
    // Touching any other control stops a running cycle; a dialog of the cycle's own
    // (a prompt, an error picture) takes the focus without stopping it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // This only raises the flag of the axis current at this moment. Cycle_Script finds it when the
    // step returns, and by comparing the flags of all four axes it also notices when the step has
    // changed the current axis since.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      st_.machine.AXIS_HALT[size_t(std::clamp<int>(st_.machine.CURRENT_AXIS, 0, 3))] = 1;
  }
  return QWidget::eventFilter(watched, event);
}

void form_CP_CUEPLAN::Show_Last_Error_Picture() {
  // "NONE" means there is no picture to show. Otherwise the window opens without blocking this
  // screen and deletes itself when closed.
  if (st_.services.ERROR_PICTURE == QLatin1String("NONE")) return;
  auto* picture = new frmErrorPict(st_, this);
  picture->setAttribute(Qt::WA_DeleteOnClose);
  picture->show();
}

// --- leaving -------------------------------------------------------------------------

void form_CP_CUEPLAN::cmd_MAIN_MENU_Click() {
  // Tells closeEvent that EXIT was pressed. The mark survives a close refused during a run, so the
  // later close still counts as EXIT.
  exitPressed_ = true;
  close();
}

// May be passed twice. EXIT during a cycle sets the stop flag and refuses the close; the cycle
// returns, endRun calls close() again, and with running_ now false the lines are kept and the
// screen goes.
void form_CP_CUEPLAN::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The test or cycle runs inside this screen's handler, which must not lose its screen:
    // stop it, and close once it has returned.
    st_.machine.AXIS_HALT[size_t(std::clamp<int>(st_.machine.CURRENT_AXIS, 0, 3))] = 1;
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  // Saves the lines with their count while the widgets still exist; the next constructor restores
  // them from there.
  keepLineCount();
  QWidget::closeEvent(event);
  // Gone for the workbench at once, though deleted later.
  WorkbenchState& wb = st_.scripts.workbench;
  // Tested first, so that a pointer already set to another editor is not wiped.
  if (wb.editor == this) wb.editor = nullptr;
  const bool exit = std::exchange(exitPressed_, false);
  // With a start screen, any close leads back to the workbench. Without one, only EXIT opens it,
  // and a close by other means opens nothing.
  if (wb.startScreen)
    Return_To_Workbench(st_);
  else if (exit)
    Open_Workbench(st_, wb.opener);
}
