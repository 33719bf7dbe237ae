#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// Small helpers of the single-position screen's cycles and its run engine.

// The other head: head 1 for head 0, head 0 for head 1.
inline int Other_Head(int h) {
  return h == 0 ? 1 : 0;
}

// The head's encoder distance |counts / STEPINCH| in inches (0 without a reading), and its
// position MINDIM + that distance.
float Encoder_Distance(Station& st, int h);
float Head_Position(Station& st, int h);

// The position box of the head shows `value` ("###.00#") on green.
void Show_Position_Box(Station& st, int h, float value);

// A head's message: its status box on a two-head machine (DUAL = 1), else the status bar.
void Head_Message(Station& st, int h, const QString& text);

// The head goes off line: RAIL_ONLINE 0 and its ON LINE button red "START".
void Head_Off_Line(Station& st, int h);
// The head goes on line: RAIL_ONLINE -1, halt flag clear, its button green "ON LINE".
void Head_On_Line(Station& st, int h);

// The number of a box: its leading number, 0 when there is none.
double Box_Number(const QString& text);
// The integer of a box (its leading number, truncated toward zero, within 16 bits).
qint16 Box_Integer(const QString& text);

// Whether a script of the head is in the program folder or its CUEPLAN folder.
bool Script_Present(Station& st, const QString& name);

// The screen's position refresh: the position box of CURRENT_AXIS shows MINDIM +
// |Read_ENCODER / STEPINCH| of that axis, "###.000".
void Screen_UPDATE1(Station& st);
