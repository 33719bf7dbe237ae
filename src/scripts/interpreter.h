#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The machine-script line interpreter. A command line is a three-digit line number, ": "
// and a command (MOTOR, DELAY, HOME, RESET, JOG, MOVE, WAIT, TURN); names of axes, inputs
// and outputs are looked up in the I/O map. LOOP lines belong to the runners.

// Executes one command line. Non-zero when the step is done; 0 when it failed or did
// nothing (demonstration mode, an empty line, rail 0 stopped, an unknown command, a
// wait that timed out, a delay that is not a number). The step acts on the axes and
// boards the line names; `index` is the rail whose script runs.
qint16 Script_Decrypt(Station& st, const QString& Textline, qint16 index);

// The operator status text of a line, parsed as Script_Decrypt parses it (CURRENT_AXIS
// follows the line) without executing anything; also left in SCRIPT_STATUS. While the
// workbench is open, a MOVE to a variable asks for the distance first.
QString Script_Status(Station& st, const QString& Textline, qint16 index);
