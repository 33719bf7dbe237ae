#pragma once

#include <QtGlobal>

class Station;

// The positioned moves of the serial servo-module network. Counts are measured from the
// homed zero and are negative on axes whose AXIS_DIRECTION is 1. All three do nothing in
// demonstration mode and for an axis above 0 on a one-axis machine.

// Positioned move with arrival watch, crush stage, end check and the POSITION ERROR
// dialogue (Retry sends again, Cancel stops the axis). `mode` 2 is a load move. A jig
// correction is written back into `position`. Failures set AXIS_HALT of the axis.
void NMC_AXIS_MOVE(Station& st, qint16 axis, float& position, qint32 mode);
// Jig correction and one trajectory; the caller checks the arrival. Nothing is sent while
// the emergency stop is pressed (every axis is stopped, with a message).
void NMC_FAST_AXIS_MOVE(Station& st, qint16 axis, float& position);
// Holds the axis where it stands, then pushes it to `target` counts with crush gains.
void NMC_CRUSH_MOVE(Station& st, qint16 axis, qint32& target);

// The target count of a serial positioned move `inches` beyond MINDIM, by the
// calibration ranges on a notcher, by STEPINCH elsewhere (before the sign of the axis
// direction).
qint32 Serial_Target_Count(Station& st, qint16 axis, double inches);
// The acceleration value of a serial move with travel measure `travel` inches, never
// below 1.
qint32 Serial_Move_Accel(qint32 ownAccel, qint32 axisAccel, double travel);

// Longest watch of a serial move before it counts as not arriving, and longest wait for
// an axis to come to rest.
inline constexpr qint64 kSerialWatchLimitMs = 60000;
inline constexpr qint64 kRestWaitLimitMs = 30000;
