#pragma once

class Station;

// HOME MACHINE, from the main menu's button, the start-up and a positioned move that finds
// the machine not homed: reads the inputs, runs the homing script of axis 0 (notcher
// builds) and sets MACHINE_HOMED; a saw build with a home switch (more than 700 counts an
// inch on axis 0) then homes axis 0, or every axis together on a dual machine. The
// operator sees the message window while it runs and how it ended; the screen in front is
// told first (the main menu's idle poll stays off from then on).
void Home_Machine(Station& st);
