#pragma once

#include <QString>
#include <QtGlobal>

struct Parameters;

// The ten process timers of the machine scripts (timer k is element k - 1), each with the
// lowest and highest value the timer screen allows.

// The text of timer box `timer` after its range check: a number below the timer's
// minimum becomes the minimum, then one above its maximum the maximum (so a timer whose
// minimum lies above its maximum gets its maximum). A text within the range is kept.
QString Timer_Checked(const Parameters& p, int timer, const QString& text);

// Whether a box is kept as written: while the pending keypad request is one of the
// timers' (33 to 43), what the keypad wrote, and every change after it, is not checked.
bool Timer_Entry_Kept(qint16 keypadRequest);

// The value of a timer box as it is stored: its fraction (1 1/2) read as a decimal.
float Timer_Value(const QString& text);
