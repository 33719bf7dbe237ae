#pragma once

#include <QString>
#include <QTime>
#include <QtGlobal>
#include <array>

// One head panel of the single-position screen as state: the boxes the operator fills
// through the keypads and the material screen, and what the cycles and the run engine show
// there. The screen shows these values and writes the keypad entries into them.
struct ManualHead {
  QString Text2;           // start size: the stock length at the load, then the stock left
  QString Pos;             // piece length ("Move Position"), display unit
  QString Text7 = "1";     // repeat count
  QString txtFabNo = "0";  // fabrication number
  QString txtPartName;     // part name
  QString txtSTATUS;       // status box; also holds the grid text of the notch cycle
  QString Text8;           // head position
  quint32 Text8_BackColor = 0xC0C0C0;
  QString sscmdDriveReady = "ON LINE";  // ON LINE button: "ON LINE", "START" or "LOCKOUT"
  quint32 sscmdDriveReady_BackColor = 255;
};

// The state that this subsystem owns for the whole run; a part of the Station. Besides the
// run-wide flags it holds the single-position screen as state (its heads, status bar,
// buttons and timers as enabled flags), so the cycles and the run engine work without a
// window and the screen only shows what they leave here.
struct ManualState {
  // A request (-1) to restart the manual run at its load step after the operator changed
  // part, fabrication code, mill length or stopped.
  qint16 RESTART_RUN = 0;
  // Per axis: the next piece of the pusher length cycle is the first of its stick (1).
  std::array<qint16, 4> MAN_FIRST_PIECE{};

  // --- the single-position screen ---
  std::array<ManualHead, 2> head;
  QString StatusBar1;                    // the status bar's simple text
  QString sspnlCAPTION = "MANUAL MODE";  // the caption panel
  QString Caption = "SINGLE POSITION";   // the window title ("MOVING" during a notch cycle)
  QString sscmdManualStart = "START";    // START: "MOVING" during a notch cycle
  quint32 sscmdManualStart_BackColor = 255;
  QString txtAUTO;  // "AUTO" on green or "SEMI" on blue
  quint32 txtAUTO_BackColor = 0xC0C0C0;
  bool txtAUTO_Visible = true;
  QString txtBCODE;                      // receives the bar-code buffer
  QString Return_to_main = "Main Menu";  // "Optimizer" when opened from the production screen
  // The timers, as their enabled state: the run engine (50 ms) and the status refresh (2 s).
  bool tmrProcessEngine = false;
  bool MStatus = false;

  // Screen-level values, reset when the screen loads.
  bool New_Stick = true;                // the bar in the notcher must be squared first
  bool Engine_Trace = false;            // the engine writes its running marker into head 0's box
  std::array<QString, 2> Drill_String;  // drill pattern per head ("2,0.25,1.5,0.75,-2,")
  std::array<float, 2> Cut_End{};       // where the cut end of the stock stands, per head
  std::array<bool, 2> First_Cut{};      // the next cut position is the first of its stock
  QTime Last_Cut_Time;                  // time of day of the last recorded manual cut
  qint64 LAST_CUT_MS = 0;               // station clock of the last recorded manual cut
  float LAST_POSITION = 0;              // head position before a back-up move
  float WORK_POSITION = 0;              // piece length copied by the hidden per-head button
  qint16 RUN_START_MINUTE = 0;          // hour x 60 + minute of the last size entry
  qint64 AUTO_TOGGLE_MS = 0;            // station clock of the last AUTO/SEMI toggle
  // The tuning panel's values that the notch cycle resets.
  QString Overshoot = "0";
  QString PeakIntegral = "0";
  qint64 CYCLE_START_MS = 0;
};
