#pragma once

#include <QtGlobal>
#include <optional>

class Station;

// The byte-level driver of the ISA motion boards (one per axis: an I/O chip and a
// motion chip speaking the host protocol of simulated_isa.h). Routines that carry the
// serial network's counterpart choose it by CONTROLLER_TYPE 3. Every hardware routine
// returns at once in demonstration mode.

// Waits for the busy bit of the board of CURRENT_AXIS (ISA controller only): 250
// passes, at most 3000 extra reads, never a time-out.
void Check_Busy_Bit(Station& st);

// The axis position in encoder counts; nothing in demonstration mode and for an axis
// above 0 on a one-axis machine (callers take nothing as 0).
std::optional<qint32> Read_ENCODER(Station& st, qint16 axis);
void RESET_COUNTER(Station& st, qint16 axis);
// Switches the motor of CURRENT_AXIS off (on the serial network also axis 1 of a dual
// machine): the one way to switch an axis motor off. Axis_Off makes `axis` current first.
void AXIS_OFF(Station& st);
void Axis_Off(Station& st, qint16 axis);
void Reset_Interrupts(Station& st);
void Change_KP(Station& st, qint16 axis, qint32 value);
void Change_KI(Station& st, qint16 axis, qint32 value);
void Change_IL(Station& st, qint16 axis, qint32 value);
void Change_ACCEL(Station& st, qint16 axis, qint32 value);
// Drives the axis against the far end of its travel and stops there.
void MOVE_END(Station& st, qint16 axis);
bool CHECK_home(Station& st);
// One tick of the main menu's idle poll: clears MENU_BUSY and, outside demonstration
// mode, reads the position of the board of CURRENT_AXIS into TEMP_VALUE. The caller
// switches its timer off after the tick.
void Idle_Poll_Tick(Station& st);

// The pieces the moves, homing and jogging are built from.
namespace isa_host {
// The 32-bit position of a board (busy waits on the board of CURRENT_AXIS).
qint32 ReadPosition(Station& st, int board);
quint8 ReadStatus(Station& st, int board);
void Command(Station& st, int board, quint8 command);
// A data word, high byte first; bytes beyond 0..255 are held to that range.
void Word(Station& st, int board, qint32 high, qint32 low);
// The high and low byte images of a value.
qint32 HighImage(qint32 value);
qint32 LowImage(qint32 value);
// ISA_TARGET_3..0 of the axis from a target count.
void SetTarget(Station& st, int axis, qint32 count);

// The three command sequences, each started with STT.
void SendPositionedMove(Station& st, int board);
// Homing and end move toward a far target: direction byte 0xC0 (negative) or 0x3F.
void SendHomingMove(Station& st, int board, quint8 direction);
// Jog at `speed`/256 counts per sample with the stop-error limit `stopError`; the far
// target by direction byte, or -1000 counts when `shortTarget` is set.
void SendJog(Station& st, int board, qint32 stopError, qint32 speed, quint8 direction,
             bool shortTarget = false);
// LTRJ motor off, then STT.
void SendMotorOff(Station& st, int board);
}  // namespace isa_host

// Direction bytes of the far targets.
inline constexpr quint8 kTowardNegative = 0xC0, kTowardPositive = 0x3F;
// Longest wait for the end stop in MOVE_END, per pass, and the most passes.
inline constexpr qint64 kMoveEndWaitMs = 120000;
inline constexpr int kMoveEndPasses = 10;
