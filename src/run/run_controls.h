#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The operator's controls over a running cut plan on the production screen: START/STOP,
// STOP, each rail's ON LINE / START button, each rail's stock change ("Change Length") and
// the screen's hot keys. They run in the middle of a tick that waits inside a move or a
// script as well, and act on the run only through AXIS_HALT, RAIL_ONLINE, RAIL_STEP and the
// run's timer, which the tick reads at its next check.
//
// Rail controls exist for rails 0 and 1 only; a stop halts every axis of the machine.

// True on the machines that START runs the timer-driven automatic run on: DUAL or Pusher
// set, or Fabricate 5. Every other machine runs the operator-paced list run.
bool Automatic_Run_Machine(const Station& st);
// The rails with controls on this machine: 0 to this number - 1 (at most 2).
int Rail_Controls(const Station& st);

// START/STOP (also Ctrl+Alt+T, the part selection after optimizing, and the optimizer
// procedures of the screen). On an automatic-run machine it stops a running run (the timer
// stops, the on-line rails are halted and keep their steps) or starts it (the stop flags of
// rail 0 and the on-line rails cleared, the timer on). Elsewhere it runs the list run.
void sscmdStartEngine_Click(Station& st);

// The START that the part selection of an unattended station presses after it has optimized
// the part it handed over. It starts a run only where none is in progress: a list run that
// is ending its list (its list end opened the selection) runs the new plan once it has
// returned, and a running automatic run, which would stop, goes on with the new plan itself.
void Start_After_Selection(Station& st);

// STOP: motors off, the saw off, rail 0 halted, then STOP_ENGINE.
void SSCommand8_Click(Station& st);

// The common stop: the timer stops, every axis is halted, and every rail goes off line at its
// load step with its button red ("START", a "LOCKOUT" caption kept) and "PATTERN STOPPED"
// shown (not on build 21).
void STOP_ENGINE(Station& st);

// ON LINE of a rail. With "LOCKOUT.txt" naming the part of either rail, rail 1 is parked near
// its maximum and locked out. A rail with a piece to cut is then toggled on or off line (a
// one-rail pusher machine starts its run here; a list-run machine runs its list instead).
void sscmdDriveReady_Click(Station& st, int index);

// "Change Length" of a rail: the rail goes off line at its load step; a drop on it is
// discarded (taken from its rack and recorded); then the operator types the new stock length
// on the keypad, which becomes the pattern's stock length.
void sscmdSKIP_Click(Station& st, int index);

// The hot keys of the screen's key-up event: `keyCode` is the key's upper-case letter code,
// `shift` 4 for Alt and 6 for Ctrl+Alt. True when the key was consumed.
bool Form_KeyUp(Station& st, int keyCode, int shift);

// The lock-out list: whether the first line of "LOCKOUT.txt" (a comma-separated list of part
// names) names the part of rail 0 or rail 1. A name is found when it, followed by a comma,
// stands in the line with a comma appended; an empty part name names nothing.
bool Lockout_Applies(Station& st);

// The yield recorded for a discarded drop: the first line of "ini\REMOVAL_YIELD.ini" when it
// is a number from 0 to 100, else "99.999".
QString Removal_Yield(Station& st);

// Whether the station setting puts the hot keys that change stored settings (photo-eye
// calibration, part offset) behind the operator passkey.
inline const QString kHotkeyPasskeySetting = QStringLiteral("security/hotkeys_need_passkey");
