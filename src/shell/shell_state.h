#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "shell/machine_record.h"
#include "shell/parameters.h"

// The operator options that only the OPTIONS row of OPTIONS.MDB holds. The row's other
// columns override values held elsewhere: MFG_NAME element 0, NETWORK_PATH, OPTIMIZE,
// PRINT_LABELS, TRIM_FLAG, DROP_TRACKING (Parameters) and DEMO (ShellState).
struct OptionsRow {
  qint16 DROPS_FIRST = -1;  // the optimizer uses drops before stock
  qint16 HIDDEN_MENU = -1;  // high-security (kiosk) mode of the main menu
};

class QWidget;
class Station;

// The state that this subsystem owns for the whole run; a part of the Station.
struct ShellState {
  Parameters params;             // the parameter files
  MACHINE_RECORD machineRecord;  // kelvane.fle
  OptionsRow options;            // the OPTIONS row

  // Program-wide flags (-1 on, 0 off).
  qint16 DEMO = 0;               // demonstration mode: every hardware routine tests it first
  qint16 CONTROLLER_TYPE = 0;    // 0 ISA motion board, 3 serial servo-module network
  qint16 MENU_BUSY = 0;          // main menu not ready; its buttons are ignored
  qint16 NETWORKED_STATION = 0;  // member of a multi-station network with a server drive
  qint16 NETWORK_DOWN = 0;       // the server share is unusable
  QString STATION_NAME;          // stamped into every production record
  qint16 CURRENT_SCREEN = 0;     // 0 main menu, 1 single position, 2 pattern, 3 production
  qint16 NOTCHER_BUILD = 0;      // set at start, never cleared
  // kelvane.fle is there but could not be read (whole) this run: it is not written over.
  bool machineRecordUnread = false;

  // The main menu.
  QString BARCODE_BUFFER;  // characters typed by the keyboard-wedge bar-code scanner
  QString START_DIR;       // the current folder when the main menu loaded
  QString OPERATOR_LEVEL;  // level text of the logged-in operator ("1" to "5"), when any

  // Build switches set at start (not stored in the machine record).
  qint16 SAW_BUILD = 0;
  qint16 ALT_BUILD_B = 0;
  qint16 ALT_BUILD_C = 0;
};
