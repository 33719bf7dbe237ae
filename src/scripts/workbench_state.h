#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include "machine/io_map.h"

// The script workbench's own state. It lives for the whole run, so a closed and reopened
// editor shows the same script, axis and boards.
struct WorkbenchState {
  // The workbench's copy of the I/O map (CP_INPUT_NAME, CP_INPUT_LEVEL, CP_OUTPUT_NAME,
  // CP_OUTPUT_LEVEL, CP_AXIS_NAME, CP_AXIS_DIRECTION, CP_INPUT_COUNT, CP_OUTPUT_COUNT):
  // what a saved script carries in its header.
  CuePlanHeader copy;
  qint16 CP_IO_BOARD = 0;  // the board the I/O naming screen edits

  // The editor's lines (after every edit) and their number at the last save, print or
  // exit; reopening the editor shows that many.
  QStringList CP_LINES;
  int CP_LINE_COUNT = 0;
  // The editor's selections: the axis of HOME, RESET, JOG and MOVE, and the boards whose
  // inputs and outputs the name buttons show.
  qint16 CP_AXIS_INDEX = 0, CP_INPUT_BOARD = 0, CP_OUTPUT_BOARD = 0;

  // The command dialogs' results; "null" means the dialog was left without a choice.
  QString CP_MOVE_TARGET, CP_MOVE_MODE, CP_MOVE_CONDITION, CP_MOVE_CONDITION_INPUT;
  QString CP_JOG_DIRECTION, CP_JOG_MODE, CP_JOG_ARGUMENT;
  QString CP_WAIT_MODE, CP_WAIT_VALUE;
  QString CP_LOOP_CONDITION, CP_LOOP_CONDITION_INPUT;
  QString CP_DELAY_CHOICE;
  QString CP_OUTPUT_COMMAND;
  // The variable names the Move, Wait and Delay dialogs offer, in file order.
  QStringList CP_MOVE_VARS, CP_WAIT_VARS, CP_DELAY_VARS;

  // What the workbench's own save chooser keeps between uses.
  QString SAVE_FOLDER, SAVE_FILE;

  // The workbench's screens while they are loaded, and the screen that opened the start
  // screen (it comes back at EXIT).
  QPointer<QWidget> startScreen, ioSetup, axisSetup, editor, opener;
};
