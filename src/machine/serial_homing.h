#pragma once

#include <QtGlobal>

class Station;

// Homing, jogging and the end-of-travel move on the serial network: one trajectory each
// toward a far target, with gains chosen for the purpose. Homing runs toward positive
// counts on a FORWARD axis (its positions count downward from home).

// Homes one axis (the operator is asked while the emergency stop is active); sets
// MACHINE_HOMED and zeroes the axis's counter on success.
void NMC_HOME_AXIS(Station& st, qint16& axis);
// Homes every axis together; every counter is zeroed, also after a failure.
void NMC_HOME_Dual_AXIS(Station& st);
// Starts a jog (speed above 100: 100 less, with the homing strength). The caller's
// demonstration test applies.
void NMC_JOG_AXIS(Station& st, qint16 axis, qint16 direction, qint32& speed);
// Drives the axis to the far end and returns once it has come to rest there. The
// emergency stop, or an axis that does not come to rest, switches the motor off and sets
// the axis's stop flag, with a message.
void NMC_MOVE_END(Station& st, qint16 axis);

// The far target of a jog in counts.
qint32 Jog_Target(qint16 direction, qint16 axisDirection, bool dualOrPusher);

// Longest wait of the end-of-travel move for the axis to come to rest.
inline constexpr qint64 kMoveEndRestLimitMs = 120000;
