#pragma once

#include <QWidget>
#include <array>

#include "machine/io_map.h"
#include "scripts/script_bench.h"
#include "scripts/script_lines.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class Station;

// Opens the script editor (or brings the open one to the front).
void Open_Script_Editor(Station& st);

// The workbench's script editor: the script as numbered command lines, built line by
// line from the I/O map's input and output buttons, the axis and the command buttons;
// saved, loaded and printed as a CuePlan file; one line tested or the whole script run
// on the machine. Lines, axis and boards live in the workbench's state, so a closed and
// reopened editor shows the same script.
class form_CP_CUEPLAN : public QWidget, private BenchView {
  Q_OBJECT
 public:
  explicit form_CP_CUEPLAN(Station& st, QWidget* parent = nullptr);

  // Captions from the workbench's copy of the I/O map and the selections.
  void Show_Captions();

  void cmd_AXIS_SELECT_Click();
  void cmd_BOARD_INPUT_SELECT_Click();
  void cmd_BOARD_OUTPUT_SELECT_Click();
  void cmd_INPUT_NAME_Click(int k);
  void cmd_OUTPUT_NAME_Click(int k);
  void cmd_HOME_Click();
  void cmd_RESET_Click();
  void cmd_MOTOR_OFF_Click();
  void cmd_JOG_Click();
  void cmd_MOVE_Click();
  void CMD_DELAY_Click();
  void cmd_LOOP_Click();
  void cmd_DELETE_Click();
  void cmd_SCROLL_Click();
  void cmd_SAVE_Click();
  void cmd_LOAD_Click();
  void cmd_PRINT_Click();
  void cmd_TEST_Click();
  void cmd_CYCLE_Click();
  void cmd_MAIN_MENU_Click();
  // F2: the error picture of the last failed wait, without waiting for it.
  void Show_Last_Error_Picture();

  // The lines and the selection as the list shows them.
  ScriptLineList lines() const;

  QPushButton *cmd_MAIN_MENU, *cmd_TEST, *cmd_CYCLE;
  QLineEdit* txtSTATUS;
  QListWidget* list_CUEPLAN;
  QGroupBox *frame_INPUTS, *frame_OUTPUTS, *frame_COMMANDS;
  QPushButton *cmd_BOARD_INPUT_SELECT, *cmd_BOARD_OUTPUT_SELECT, *cmd_AXIS_SELECT;
  std::array<QPushButton*, IoMap::kLines> cmd_INPUT_NAME{}, cmd_OUTPUT_NAME{};
  QPushButton *cmd_HOME, *cmd_MOVE, *CMD_DELAY, *cmd_LOOP, *cmd_RESET, *cmd_JOG, *cmd_DELETE,
      *cmd_SCROLL, *cmd_MOTOR_OFF;
  QPushButton *cmd_SAVE, *cmd_LOAD, *cmd_PRINT;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectLine(int row) override;
  void showStatus(const QString& text) override;
  void showLines(const ScriptLineList& list);
  void addLine(const std::optional<QString>& command);
  void keepLines();  // the list into CP_LINES
  void keepLineCount();
  // A file name chosen in the file dialog (through the dialog seam); empty: cancelled.
  QString chooseFile(const QString& title, bool save);

  Station& st_;
  bool running_ = false;  // a test or cycle runs
  bool cycling_ = false;
  bool exitPressed_ = false;
  // The window was closed while a test or cycle ran: it closes once the run has returned.
  bool closeAfterRun_ = false;
  // Ends a test or cycle; a close asked for meanwhile is carried out now.
  void endRun();
};
