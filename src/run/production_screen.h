#pragma once

#include <QPoint>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <array>
#include <optional>

class Station;

// What the production screen's handlers do to the run's state, without a window: the screen
// (frm_optimize.h) shows the state and calls these. Rails are 0 and 1 (shown as 1 and 2).

// How the production screen is laid out for the machine record: which rail panels, which
// start buttons and whether the pattern graph is drawn.
struct ProductionLayout {
  bool railPanel1 = false;      // rail 2's panel (Max_Axis above 1, DUAL, Pusher not 1)
  bool oneRail = false;         // the one-rail layout with the pattern graph (Max_Axis 1, build 10)
  bool runStart = true;         // the run-control START (hidden on a one-rail pusher machine)
  bool railStart = true;        // rail 1's START / ON LINE
  bool changeLength = true;     // rail 1's "Change Length"
  bool mergeEnabled = true;     // MERGE CUTLIST (not on build 8)
  bool createEnabled = true;    // CREATE CUTLIST (not on build 8)
  QString cutlistMenuCaption;   // "CUTLIST MENU", "NEW ORDER" on build 10 type 2 outside DEMO
  bool importAtLoad = false;    // the import starts as the screen loads (the same machines)
  bool orderList = false;       // rail 1's order list beside its notches (build 8)
  bool lastBinPicture = false;  // the last-bin picture under the command panel (build 8)
  // The widths of the piece lists, in twips as the builds set them: length, quantity, bin
  // and notches, per rail.
  struct Columns {
    int length = 1200, quantity = 1200, bin = 1200, notches = 1800;
  };
  std::array<Columns, 2> columns;
};
ProductionLayout Production_Layout(const Station& st);

// The screen's load: the start of the rails at their load step with one blank piece each,
// the key-repeat time, the demonstration run marker, the fabrication delimiters of build 10
// type 0, the unloading input and the status timer on a serial machine. CURRENT_SCREEN 3.
void Production_Load(Station& st);

// Where "ini\UNLOAD.ini" places the unloading window: its line 1, "top,left" in twips, as
// pixels. Nothing without the file.
std::optional<QPoint> Unload_Window_Position(Station& st);

// The screen comes to the front: the part names, AUTO or SEMI, on builds 1 and 4 the outputs
// read afresh (the saw angles, below), and the rack list of the material rail.
void Production_Activate(Station& st);

// Builds 1 and 4: the outputs of the current board are read and the length display's
// reference offset (Offset_Correction) starts again from 0. Build 1 shows each saw's angle
// in txtSAW, "45" while its output is off (saw 1 output 2, saw 2 output 3; a pusher machine
// has saw 1 only), and lowers the offset by the saw's allowance for each saw at 45 (saw 1
// JIG_TOOL_BY_AXIS, saw 2 BACKUP_BY_AXIS of the current axis).
void Read_Saw_Angles(Station& st);

// "PRINT TAG" of both rails is shown with labels on; else rail 1's reads "PUNCH" on a punch
// machine, and without one both are hidden. Empty: hidden.
QString Print_Tag_Caption(Station& st);

// CUTLIST MENU: every axis (0 to 3) stops at its load step; the status timer stops unless
// the machine is serial. The screen shows its list menu.
void Cutlist_Menu_Click(Station& st);

// MAIN MENU: the run stops (STOP_ENGINE), both timers off, the motor of the current axis off;
// CURRENT_SCREEN 0. The screen goes behind the main menu.
void Return_To_Main_Click(Station& st);

// MANUAL MODE: the part of rail 1 is kept for the return, rails 2 and up stop at their load
// step (rail 1 keeps its step and stop flag), CURRENT_SCREEN 1.
void Manual_Jump_Click(Station& st);

// The part button or part name of a rail: the part selection for the rail, or "LIST
// COMPLETED" when no open part is left; the rail goes back to its load step.
void Select_Part_Click(Station& st, int rail);

// A click on a rail panel: its part, saw kerf and stock multiple in its status line.
void Rail_Panel_Click(Station& st, int rail);

// Shows the cut list `table` again and presses its GO for the rail's next part. The name must
// be one of the tables of the cut-list database; false (and nothing shown) otherwise.
bool RETURN_TO_CURRENT_TABLE(Station& st, const QString& TABLE_NM);

// The status timer's tick (every second while RunState::OStatus is on): the maintenance box,
// and on the ISA and serial controllers the emergency stop. An active emergency stop opens the
// fault dialog, the timer standing while it is open; rail 1 is halted when it closes. While the
// emergency stop stays active, every tick opens the dialog again.
void OStatus_Timer(Station& st);

// Refreshes the position box (Text8) of the current axis from its encoder while the screen is
// shown; red when the position lies beyond the target by more than the tolerance.
void SCREEN_Update3(Station& st, bool screenShown);

// The clock field: the time as "h:mm AM" and red on the quarter hours, else light grey.
struct ClockText {
  QString text;
  quint32 backColor;
};
ClockText Clock_Text(const QTime& time);
