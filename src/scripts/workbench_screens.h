#pragma once

#include <QWidget>
#include <array>

#include "machine/io_map.h"
#include "scripts/workbench.h"

class QGroupBox;
class QPushButton;
class Station;

// The script workbench's start screen and its I/O and axis naming screens. Names,
// levels and directions are changed in the live I/O map and the workbench's copy
// together; the editor writes the copy into every script it saves, and so into cp.scr,
// from which the map is loaded at the next start.

// Opens the workbench's start screen (or brings the open one to the front); `opener` is
// the machine-setup menu, which comes back at EXIT.
void Open_Workbench(Station& st, QWidget* opener);

class form_CP_STARTUP : public QWidget {
  Q_OBJECT
 public:
  explicit form_CP_STARTUP(Station& st, QWidget* parent = nullptr);

  // The copy is filled from the live I/O map whenever the screen comes to the front.
  void Form_Activate();
  void cmd_BOARD_IO_SELECT_Click(int board);
  void cmd_AXIS_SETUP_Click();
  void cmd_CUEPLAN_Click();
  void cmd_TIMERS_Click();
  void cmd_EXIT_Click();

  std::array<QPushButton*, 4> cmd_BOARD_IO_SELECT{};
  QPushButton *cmd_AXIS_SETUP, *cmd_CUEPLAN, *cmd_TIMERS, *cmd_EXIT;
  QGroupBox* SSPanel1;  // the hidden panel of a controller the system does not have

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Leaves the workbench: CUEPLAN_MODE off, its other screens closed.
  void End_Workbench();
  Station& st_;
  bool exiting_ = false;
};

class form_CP_IO_SETUP : public QWidget {
  Q_OBJECT
 public:
  // Names the signals of board CP_IO_BOARD, which it keeps while it is loaded.
  explicit form_CP_IO_SETUP(Station& st, QWidget* parent = nullptr);

  void cmd_NAME_Click(Signal kind, int k);
  void cmd_LEVEL_Click(Signal kind, int k);
  void sscmd_IO_Toggle_Click();
  void cmd_MAIN_MENU_Click();

  int board() const { return board_; }

  std::array<QPushButton*, IoMap::kLines> cmd_INPUT_NAME{}, cmd_INPUT_LEVEL{}, cmd_OUTPUT_NAME{},
      cmd_OUTPUT_LEVEL{};
  QGroupBox *SSPnl_INPUTS, *SSPnl_OUTPUTS;
  QPushButton *sscmd_IO_Toggle, *cmd_MAIN_MENU;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Station& st_;
  int board_ = 0;
};

class form_CP_AXIS_SETUP : public QWidget {
  Q_OBJECT
 public:
  explicit form_CP_AXIS_SETUP(Station& st, QWidget* parent = nullptr);

  void cmd_AXIS_NAME_Click(int axis);
  void cmd_AXIS_DIRECTION_Click(int axis);
  void cmd_MAIN_MENU_Click();

  std::array<QPushButton*, IoMap::kBoards> cmd_AXIS_NAME{}, cmd_AXIS_DIRECTION{};
  QPushButton* cmd_MAIN_MENU;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Station& st_;
};

// Brings the start screen back, enabled, after one of the other workbench screens.
void Return_To_Workbench(Station& st);
