#pragma once

#include <QtGlobal>

#include "run/rail_steps.h"

class Station;

// The machine-level positioned moves. Each chooses its controller by CONTROLLER_TYPE:
// 3 hands the move to the serial network (serial_moves.h), any other value drives the
// ISA board. Failures are reported by a message and by the axis's stop flag
// (AXIS_HALT = 1); nothing is returned. Every move returns at once in demonstration
// mode. Positions are inches; a jig correction is written back into the caller's
// position. `direction` is not used: the axis's own AXIS_DIRECTION decides.

// Moves the axis and waits until it has settled in position (6 samples within twice the
// tolerance). Homes first while the machine is not homed. `mode` 2 is a load move (the
// serial network uses it).
void MOVE_AXIS(Station& st, float& position, qint16 axis, qint16 direction, qint32 mode);
// Starts the move and returns without waiting.
void Fast_Move(Station& st, float& position, qint16 axis, qint16 direction);
// Waits for QuickCheck, then sends the move with raised holding gains; no wait after.
void HOLD_Move(Station& st, float& position, qint16 axis, qint16 direction);
// HOLD_Move, then watches until 51 samples lie within 1.5 times the tolerance; the motor
// is switched off at the end.
void VErify_Move(Station& st, float& position, qint16 axis, qint16 direction);
// Moves an axis to a load position (clamped, see Load_Position) once it stands still.
void Load_Machine(Station& st, float loadPosition, qint16 axis);
// True when the axis counts as being at AXIS_TARGET.
bool QuickCheck(Station& st, qint16 axis);
// A target the rail's travel cannot take as it is: within the extension jig's reach the
// operator is asked to insert the jig ("INSERT EXTENSION JIG") and `position` is shortened
// by its length; beyond it the move is refused ("Length is too large!", the axis's stop flag
// set) and false is returned.
bool Extension_Jig_Fits(Station& st, float& position, qint16 axis);

// The load position that Load_Machine moves to: below 10 inches MIN_CUT_LENGTH + 15,
// above MAXDIM MAXDIM - 0.5 (MAXDIM itself for build code 10 or machine type 1).
float Load_Position(Station& st, float loadPosition, qint16 axis);
// The acceleration a saw build's MOVE_AXIS sends for a move from `current` to `target`
// (unchanged up to 10 inches; never below 35).
qint32 Move_Accel(qint32 moveAccel, double current, double target);
// The acceleration Fast_Move sends, by move distance (never below 35).
qint32 Fast_Move_Accel(qint32 moveAccel, double current, double target);
// The position of the current axis in inches from MINDIM (count / STEPINCH - MINDIM).
float GET_POSITION(Station& st);
// 1 when any rail is cutting (step 6 or 7), else 0.
qint16 Any_Rail_Cutting(Station& st);
// Refreshes the position displays of the screen in front, unless a homing script runs.
void UPDATE_CURRENT_SCREEN(Station& st);

// Longest watch of a waiting move before it counts as timed out, and the longest watch
// of a build that keeps watching a stopped axis.
inline constexpr qint64 kWatchTimeoutMs = 30000;
inline constexpr qint64 kWatchLimitMs = 120000;
