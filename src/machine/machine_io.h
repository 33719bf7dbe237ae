#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// The machine I/O of both controllers: on the serial network a board is the I/O module
// of an axis (inputs bits 0 to 7, relays 1 to 8 at bits 8 to 15, general outputs 9 to
// 14 at bits 16 to 21); on the ISA controller it is the I/O chip of the axis's motion
// board (relay n at bit n-1 of the output port). Routines without a board argument act
// on the board of CURRENT_AXIS. Every routine returns at once in demonstration mode.

// Refreshes INPUT_BITS and INPUT_STATE of the current board; the serial controller only
// (the ISA controller and dual machines read nothing here).
void Read_Inputs(Station& st);
// True while the emergency stop is active.
bool CHECK_FAULT(Station& st);
// The emergency-stop test of the moves: a fault counts only when it is seen twice, with
// three input reads between the two tests.
bool Estop_Confirmed(Station& st);
// An operation stopped by the emergency stop: every axis halts, so that whatever runs on
// any rail (a run engine between two scripts too) stops rather than going on.
void Halt_All_Axes(Station& st);

// Relay n (1 to 8) of the current board off (OPEN) or on (CLOSE). On the ISA board the
// relay's level (that of output n-1 of the I/O map) decides the bit: a NORMAL relay is on
// while its bit is set.
void OPEN_R(Station& st, int n);
void CLOSE_R(Station& st, int n);
inline void OPEN_R8(Station& st) {
  OPEN_R(st, 8);
}
inline void CLOSE_R8(Station& st) {
  CLOSE_R(st, 8);
}
// Serial only: clear / set bit Output_No + 7 of the current board.
void OPEN_RLY(Station& st, qint16 Output_No);
void CLOSE_RLY(Station& st, qint16 Output_No);

// Switches output OUTPUTW (from 0) of board AXISW on (State non-zero) or off, with that
// output's level. OUTPUTW comes back as the relay number (OUTPUTW + 1).
void Activate_Output(Station& st, qint16 AXISW, qint16& OUTPUTW, qint16 State);
// Every output of every board off (ISA controller; nothing on the serial network).
void NULL_OUTPUTS(Station& st);
// Refreshes OUTPUT_BITS, OUTPUT_STATE and OUTPUT1_STATE.. of the current board.
void Read_Outputs(Station& st);

// Waits up to TIMEW seconds for input INPUTW of board AXISW to become active (State 0)
// or inactive (State non-zero). 1 when it did or when the board's stop flag was set, 0
// at the time-out. A wait on board 1 hands INPUTW back increased by 8.
qint16 Wait_For_Input(Station& st, qint16 AXISW, qint16& INPUTW, qint16 TIMEW, qint16 State);

// Pulses relay 8 (the drive's over-current reset) of the current board for 0.1 s and
// counts the pulse in DIAGS.DAT (counted in demonstration mode too).
void RESET_CURRENT_SWITCH(Station& st, qint16 axis1);
// The pulses counted so far in DIAGS.DAT.
qint32 Reset_Pulse_Count(Station& st);

// The state of input n (from 1) of the current board.
bool CHECK_INPUT(Station& st, qint16 n);
// The inputs of the current board as digits ("1" active); sets CURRENT_TRIP from the
// last input.
QString Get_Input(Station& st);
// Refreshes input 0 of the current board only.
void Read_Estop_Input(Station& st);
void Set_Output(Station& st, qint16 n);

// The maker's service telephone number, an installation setting.
QString Service_Telephone(Station& st);
