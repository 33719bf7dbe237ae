#pragma once

#include <QtGlobal>

class Station;

// Homing and jogging on both controllers: CONTROLLER_TYPE 3 hands the motion to the
// serial network (serial_homing.h), 0 drives the ISA board; 89 makes homing do nothing
// and 69 ends the program. Everything returns at once in demonstration mode.

// Homes one axis: drives it against the home stop, waits (the "HOMING MACHINE" window)
// and zeroes its counter there; sets MACHINE_HOMED (-1 homed, 0 failed).
void Home_Axis(Station& st, qint16 axis);
// Homes every axis 0 to Max_Axis - 1 together (two-motor machines).
void Home_DUAL_Axis(Station& st);
// Starts a jog toward one end at `speed` (scaled and written back); the jog runs until a
// motor-off.
void Jog_Axis(Station& st, qint16 axis, qint16 moveDirection, qint32& speed);
// The ISA jog toward -1000 counts, switched off again at once.
void TEMP_MOVE(Station& st, float position, qint16 axis, qint16 moveDirection, qint32& speed);

// The wait of the "HOMING MACHINE" window: on the ISA board until the axis of
// CURRENT_AXIS stops (the chip's stop bit, 21 turns without change, 90 s without change,
// or the emergency stop); on the network until every axis stands still. False when the
// axis was still moving when the wait's bound ran out, or a servo module did not answer:
// it is then switched off, stopped and reported, and the homing has failed.
bool Homing_Wait(Station& st);
// The wait inside the message window with the caption "HOMING MACHINE".
bool Homing_Window_Wait(Station& st);

// The direction byte of a homing move: a FORWARD axis homes toward negative counts.
quint8 Home_Direction(qint16 axisDirection);
// The direction byte of a jog.
quint8 Jog_Direction(qint16 axisDirection, qint16 moveDirection);
// The jog speed and stop-error limit scaled from the homing values.
qint32 Jog_Speed(qint32 speed, qint32 homeVelocity);
qint32 Jog_Stop_Error(qint32 speed, qint32 homeStrength);

// Controller types with a meaning for homing only.
inline constexpr qint16 kNoHomingController = 89, kEndProgramController = 69;
// The homing waits' bounds.
inline constexpr qint64 kHomeNoChangeMs = 90000;
inline constexpr qint64 kHomeLimitMs = 180000;
