#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// What the single-position screen's handlers do to the station's state, without a window
// (the screen Manual_Position shows ManualState and calls these).

// The screen's load: the screen-level values are reset; only while CURRENT_SCREEN is 1 (the
// screen was opened, not just loaded for its procedures) the heads are set up for the
// machine kind. `layout` reports whether it was.
void Manual_Form_Load(Station& st, bool* layout = nullptr);
// The screen comes to the front: the part boxes show the heads' parts, LOAD_ACK cleared.
void Manual_Form_Activate(Station& st);

// The entry buttons' work before their keypad (each false when the bar-code rule took the
// press): PART LENGTH, REPEAT, MILL LENGTH and Fabrication of head h.
bool cmd1_Before(Station& st, int h);
bool SSCommand5_Before(Station& st, int h);
bool SSCommand12_Before(Station& st, int h);
bool sscmdFabChange_Before(Station& st, int h);
// The keypad request code of an entry button for head h.
qint16 Part_Length_Code(int h);
qint16 Repeat_Code(int h);
qint16 Mill_Length_Code(int h);
qint16 Fabrication_Code(int h);

// CHANGE PART before the material screen opens (false when the bar-code rule took the
// press), and after it reported its choice.
bool sscmdChgPart_Before(Station& st, int h);
void sscmdChgPart_After(Station& st, int h);

// The status refresh (MStatus, every 2 s).
void MSTATUS_Timer(Station& st);
// The M key: AUTO and SEMI change places, unless the last change was within half a second.
void Toggle_Auto_Semi(Station& st);
// The AUTO box shows AUTOMATIC: "AUTO" on green or "SEMI" on blue.
void Show_Auto_Semi(Station& st);

// A key typed on the screen goes into the bar-code buffer; Enter hands the buffer to the
// bar-code box, which empties itself and the buffer.
void Barcode_Key(Station& st, QChar key, bool enter);

// Leaving the screen: the heads stopped, the timers off, the halt flags set. Returns the
// screen to show next (CURRENT_SCREEN: 0 main menu, 3 production screen). From the
// production screen the first rail's part is loaded again into the material values.
// Nothing (-1) when the bar-code rule took the press.
int Manual_Return(Station& st);
// F8 of a screen opened from the production screen: back to it. False otherwise.
bool Manual_F8(Station& st);
