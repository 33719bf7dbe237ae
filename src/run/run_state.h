#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <array>

#include "run/rail_work.h"

// The state that this subsystem owns for the whole run; a part of the Station. It is the
// production screen's state: the screen shows it and sends its commands to the run's
// procedures, which work on it without any window.
struct RunState {
  // Rails 0 and 1 of the production screen.
  std::array<RailWork, 2> rail;
  // -1 while one plan (FINAL_LIST0) is spread over both rails.
  qint16 BOTH_RAILS = 0;
  // The production screen's caption panel.
  QString sspnlCAPTION;

  // Per rail (index = axis; only rails 0 and 1 have controls): the step of the run and of
  // the manual engine, and whether the rail takes part (-1 on line, 0 off line).
  std::array<qint16, 4> RAIL_STEP{};
  std::array<qint16, 4> RAIL_ONLINE{};

  // The production screen's timers, as their enabled state: the automatic run
  // (tmrProcessEngineOPT, 200 ms) and the status timer (OStatus, 1000 ms).
  bool tmrProcessEngineOPT = false;
  bool OStatus = false;

  // Flags of the screen shared by the run, its controls and the cursors (-1 set).
  qint16 RUN_ADVANCING = 0;      // the run presses next piece itself
  qint16 SIZE_FROM_RUN = 0;      // the run wrote the stock length into txtNewSize
  qint16 DROP_STORED = 0;        // the result of the last drop filing or drop check
  qint16 APPLYING_NEW_SIZE = 0;  // a typed stock size reloads the pattern
  qint16 DEMO_MANUAL_RUN = 0;
  bool UNLOAD_LIST_ACTIVE = false;  // the unloading window is shown
  // The station clock's time of the last AUTO/SEMI toggle, milliseconds.
  qint64 LAST_KEY_TIME = 0;
  // Alt+C asked for a photo-eye calibration at the next measured load.
  bool PHOTO_EYE_CALIBRATION = false;

  // What the screen shows besides the rails.
  QString StatusBar;                              // the status bar's simple text
  quint32 sscmdStartEngine_BackColor = 0x0000FF;  // START: green running, red stopped
  QString txtAUTO;
  quint32 txtAUTO_BackColor = 0xC0C0C0;
  QString txtLastBin;
  // The saw angles of a build-1 machine, read from its outputs as the screen comes to the
  // front ("SAW 1: 45  SAW 2: 90"); empty on other machines.
  QString txtSAW;
  bool picLAST_BIN = false;      // the last-bin picture shows a bin
  bool debugVisible = false;     // txtMDR and txtDEBUG of both rails shown
  bool txtLINE_Visible = false;  // the tick's debug marker shown
  QString txtLINE;
  RailList lstBIN;  // the unloading window's bins

  // The operator passkey typed for a hot key that changes a stored setting.
  QString HOTKEY_PASSKEY_ENTRY;

  // The production screen's own state: which view it shows, the operator-paced list run,
  // the status timer's notices, the key buffer and what the jump to manual mode leaves.
  bool listMenuShown = true;     // the list-menu view (else the rail view)
  int operatorStops = 0;         // STOP and MAIN MENU pressed, counted (a step that waits
                                 // sees whether the operator stopped the run meanwhile)
  bool screenEnabled = true;     // false while the list run homes the notcher
  bool NOTCHER_RUNNING = false;  // the operator-paced list run is in progress
  bool START_AFTER_RUN = false;  // START pressed while the list run ends its list
  bool MAINTENANCE_DUE = false;  // shows txtMAINT
  bool txtMAINT_Visible = false;
  QString KEY_BUFFER;        // keys typed on the screen (the pattern screen empties it)
  QString RETURN_PART_NAME;  // rail 1's part when the operator went to manual mode
  qint16 MANUAL_FROM_OPTIMIZER = 0;
  qint16 UNLOAD_INPUT = 0;             // the input (1 to 8) that steps the unloading list
  QPointer<QWidget> productionScreen;  // the screen, once made (productionScreen())

  // Empties the piece lists of rail 0, and of rail 1 while one plan spans both rails.
  void CLEAR_LISTS() {
    rail[0].clearPieceLists();
    if (BOTH_RAILS != 0) rail[1].clearPieceLists();
  }
};
