#pragma once

#include <QString>

#include "platform/ports/port_io.h"
#include "platform/servonet/servo_network.h"

class Station;
class SimMachine;

// The name of the machine description of the simulated machine, in the program folder.
inline const QString kMachineDescription = QStringLiteral("machine.sim");

// Chooses the hardware behind the two controller kinds and sets the ISA port map
// (the main menu's load, CONTROLLER_TYPE 0 or 3):
// - board 0's base port from the first line of HEX.ini (768 without the file), boards 1
//   to 3 at 776, 784 and 792; a base outside the ISA board window is refused with a
//   message and the station runs in demonstration mode;
// - real ports only when the station settings ask for real hardware ("hardware/real")
//   and the controller is the ISA board, granted for the four board windows only;
//   otherwise the simulated machine, described by machine.sim;
// - outside demonstration mode every board's I/O chip gets its control word (see
//   Ready_Io_Chips);
// - the ISA byte images are made from the parameter values.
void Start_Hardware(Station& st);

// Gives every board's I/O chip its control word (ports A and C in, port B out) unless it
// has had it since the hardware was chosen. Outside demonstration mode the start does it;
// a station started in demonstration mode and switched to normal mode later gets it before
// its first relay or output read, or port B would stay an input and no relay would switch.
void Ready_Io_Chips(Station& st);

// Demonstration mode: every hardware routine returns at once.
bool Demo(const Station& st);
// The axes and machine I/O are on the serial servo-module network (controller type 3).
bool Serial(const Station& st);

// Axes, rails and boards are numbered 0 to 3.
bool ValidAxis(int axis);
// An axis the serial routines leave alone: out of range, or beyond a one-axis machine.
bool MissingAxis(const Station& st, int axis);

// The backends, or a null one when none was chosen.
PortIo& Ports(Station& st);
ServoNetwork& Network(Station& st);

// Reads machine.sim into a simulated machine, after rails made from the parameter
// values (travel from MINDIM to MAXDIM, home side from AXIS_DIRECTION).
void Describe_Simulation(Station& st, SimMachine& machine);
