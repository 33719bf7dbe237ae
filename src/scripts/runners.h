#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The runners of whole machine scripts, which the screens and engines call for every
// machine action. A run reads the file again each time and keeps nothing afterwards;
// its outcome shows in AXIS_HALT and RAIL_ONLINE of the rail.

// Runs the script FILE_NAME (CUEPLAN folder, then the program folder) for rail `index`.
// Before every line the rail's stop flag and the emergency stop are tested: either ends
// the run with the saw switched off. A failed step asks through the error-picture
// dialog: Retry runs the line again, Abort switches the saw off and takes the rail off
// line and stops it, Cancel ends the run. Nothing runs in demonstration mode or while MENU_BUSY.
void READ_SCRIPT(Station& st, const QString& FILE_NAME, qint16 index);

// Runs the homing script HOME<axis>.scr of a notcher build, with the load prompt while
// the load inputs ask for material. A failed step asks Retry or Cancel. A homing script
// that is stopped or cancelled before its end, or that is missing or cannot be run, leaves
// the machine unhomed (MACHINE_HOMED 0) and the axis stopped, and gives false; true
// otherwise, also when there was nothing to run (not a notcher build, demonstration mode).
bool READ_HOME(Station& st, qint16 axis);

// Runs "saw_OFF.scr" on rail 0 even while rail 0 is stopped; rail 0 stays stopped.
void Saw_Off(Station& st);

// Runs the move script of rail `index` with the verifying move.
void VErify_Position(Station& st, qint16 index);

// Notches at `position` on rail 0.
void Run_Notch_Script(Station& st, float position);
