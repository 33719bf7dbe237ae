/*
 * Drives the motion chips of up to four ISA boards through a command, a data and a status port
 * each, and sends some calls on to the serial network when CONTROLLER_TYPE is 3. Every move goes
 * through SendSequence, whose commands and words wait for the chip before they are written. Gains,
 * speeds and targets are kept as byte images in the station: SetTarget and the Change_ functions
 * only store them, and SendPositionedMove sends them later. Several calls take their board from
 * CURRENT_AXIS instead of a parameter, so it must be set before them.
 */
#include "machine/isa_board.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "machine/hardware.h"
#include "machine/serial_homing.h"
#include "machine/serial_network.h"
#include "platform/ports/simulated_isa.h"
#include "services/station.h"

namespace {

bool ValidBoard(int board) {
  return board >= 0 && board < 4;
}

quint8 ReadPort(Station& st, qint32 port) {
  return DlPortReadPortUchar(Ports(st), quint32(port));
}

void WritePort(Station& st, qint32 port, qint32 value) {
  // A value outside a byte is held at the limit, not wrapped: 300 is written as 255 and -1 as 0.
  DlPortWritePortUchar(Ports(st), quint32(port), quint8(std::clamp(value, 0, 255)));
}

// Waits for the busy bit of a board's motion chip: 250 status reads, each repeated while
// the chip is busy, at most 3000 reads in all.
void WaitReady(Station& st, int board) {
  if (Demo(st) || st.shell.CONTROLLER_TYPE != 0 || !ValidBoard(board)) return;
  const qint32 port = st.machine.ISA_STATUS_PORT[size_t(board)];
  // The reads are counted over all passes together. Once a chip that stays busy has used up the
  // limit, each pass left reads just once and the function returns normally, without telling the
  // caller.
  int reads = 0;
  for (int pass = 0; pass < 250; ++pass) {
    quint8 status = ReadPort(st, port);
    ++reads;
    while ((status & isa::StatusBusy) && reads < 3000) {
      status = ReadPort(st, port);
      ++reads;
    }
  }
}

}  // namespace

void Check_Busy_Bit(Station& st) {
  WaitReady(st, st.machine.CURRENT_AXIS);
}

namespace isa_host {

qint32 HighImage(qint32 value) {
  // Clearing the low byte first makes the division exact for negative values too: -1000 becomes
  // -1024, then -4. Dividing -1000 directly would round to -3, and the two images would no longer
  // add up: -4 * 256 + 24 = -1000.
  return (value & ~0xFF) / 256;
}

qint32 LowImage(qint32 value) {
  return value & 0xFF;
}

void SetTarget(Station& st, int axis, qint32 count) {
  if (!ValidBoard(axis)) return;
  // The shifts work on the unsigned pattern, so a negative count splits into its two's complement
  // bytes: -1000 is stored as FF, FF, FC, 18, highest first.
  const quint32 v = quint32(count);
  MachineState& m = st.machine;
  m.ISA_TARGET_3[size_t(axis)] = qint32((v >> 24) & 0xFF);
  m.ISA_TARGET_2[size_t(axis)] = qint32((v >> 16) & 0xFF);
  m.ISA_TARGET_1[size_t(axis)] = qint32((v >> 8) & 0xFF);
  m.ISA_TARGET_0[size_t(axis)] = qint32(v & 0xFF);
}

// Every command and every data word waits for the chip it goes to: a wait on another
// board's chip would let a busy chip lose the byte.
void Command(Station& st, int board, quint8 command) {
  if (!ValidBoard(board)) return;
  WaitReady(st, board);
  WritePort(st, st.machine.ISA_CMD_PORT[size_t(board)], command);
}

void Word(Station& st, int board, qint32 high, qint32 low) {
  if (!ValidBoard(board)) return;
  // One wait covers the two bytes of a word, high byte first. Only the wait tests for
  // demonstration mode, the port writes do not, so callers such as AXIS_OFF test it themselves.
  WaitReady(st, board);
  const qint32 port = st.machine.ISA_DATA_PORT[size_t(board)];
  WritePort(st, port, high);
  WritePort(st, port, low);
}

quint8 ReadStatus(Station& st, int board) {
  // 0 means no status bit is set, so a missing board reads as neither busy nor stopped.
  if (!ValidBoard(board)) return 0;
  return ReadPort(st, st.machine.ISA_STATUS_PORT[size_t(board)]);
}

qint32 ReadPosition(Station& st, int board) {
  if (!ValidBoard(board)) return 0;
  Command(st, board, isa::RDRP);
  const qint32 port = st.machine.ISA_DATA_PORT[size_t(board)];
  quint32 value = 0;
  for (int i = 0; i < 4; ++i) {
    // The chip holds each data word until it is ready: the high word too.
    if (i % 2 == 0) WaitReady(st, board);
    st.machine.PORT_BYTE = ReadPort(st, port);
    // The highest byte comes first: FF, FF, FC, 18 builds up 4294966296, which is returned as
    // -1000.
    value = (value << 8) | st.machine.PORT_BYTE;
  }
  // Above 2147483647 the value is negative: two's complement.
  return qint32(value);
}

namespace {

struct Pair {
  qint32 high, low;
};

// Every move is one sequence: the stop-error limit, the filter (its control word and
// the gains it selects), the update, the trajectory (its control word and values), the
// start.
void SendSequence(Station& st, int board, Pair stopError, std::initializer_list<Pair> filter,
                  std::initializer_list<Pair> trajectory) {
  // The order is fixed: UDF puts the filter words loaded before it into force, and STT does the
  // same for the trajectory. The first pair of each list is the control word, and the pairs after
  // it must keep the number and order it selects.
  Command(st, board, isa::LPES);
  Word(st, board, stopError.high, stopError.low);
  Command(st, board, isa::LFIL);
  for (const Pair& w : filter) Word(st, board, w.high, w.low);
  Command(st, board, isa::UDF);
  Command(st, board, isa::LTRJ);
  for (const Pair& w : trajectory) Word(st, board, w.high, w.low);
  Command(st, board, isa::STT);
}

}  // namespace

void SendPositionedMove(Station& st, int board) {
  if (!ValidBoard(board)) return;
  const Parameters& p = st.shell.params;
  const MachineState& m = st.machine;
  const size_t a = size_t(board);
  // The target is whatever SetTarget stored last for this board, so that call has to come first.
  // It goes out as two words, the high one first.
  SendSequence(st, board, {p.ISA_MOVE_STRENGTH_HI[a], p.ISA_MOVE_STRENGTH_LO[a]},
               {{p.ISA_FILTER_CTRL_HI, 0x0F},
                {p.ISA_KP_HI[a], p.ISA_KP_LO[a]},
                {p.ISA_KI_HI[a], p.ISA_KI_LO[a]},
                {p.ISA_KD_HI[a], p.ISA_KD_LO[a]},
                {p.ISA_IL_HI[a], p.ISA_IL_LO[a]}},
               {{0x00, 0x2A},
                {0x00, 0x00},
                {p.ISA_ACCEL_HI[a], p.ISA_ACCEL_LO[a]},
                {p.ISA_VEL_HI[a], p.ISA_VEL_LO[a]},
                {0xFF, 0xFF},
                {m.ISA_TARGET_3[a], m.ISA_TARGET_2[a]},
                {m.ISA_TARGET_1[a], m.ISA_TARGET_0[a]}});
}

void SendHomingMove(Station& st, int board, quint8 direction) {
  if (!ValidBoard(board)) return;
  const Parameters& p = st.shell.params;
  const size_t a = size_t(board);
  // Uses the homing stop-error limit and fixed gains, not the stored ones. The direction is the
  // top byte of the target: 0x00 gives 00FF0000, or 16711680 counts, and 0xFF gives FFFF0000, or
  // -65536.
  SendSequence(st, board, {p.ISA_HOME_STRENGTH_HI[a], p.ISA_HOME_STRENGTH_LO[a]},
               {{0x00, 0x0F}, {0x00, 0x0A}, {0x00, 0x00}, {0x00, 0x00}, {0x00, 0x00}},
               {{0x00, 0x2A},
                {0x00, 0x01},
                {0x00, 0x00},
                {0x00, 0x00},
                {p.ISA_HOME_VEL_HI[a], p.ISA_HOME_VEL_LO[a]},
                {direction, 0xFF},
                {0x00, 0x00}});
}

void SendJog(Station& st, int board, qint32 stopError, qint32 speed, quint8 direction,
             bool shortTarget) {
  if (!ValidBoard(board)) return;
  // Two gains are selected; the chip ignores the two surplus words.
  SendSequence(st, board, {HighImage(stopError), LowImage(stopError)},
               {{0x00, 0x0A}, {0x00, 0x06}, {0x00, 0x01}, {0x00, 0x01}, {0x00, 0x01}},
               {{0x00, 0x2A},
                {0x00, 0x0A},
                {0x04, 0x00},
                {0x00, HighImage(speed) & 0xFF},
                {LowImage(speed), 0x00},
                shortTarget ? Pair{0xFF, 0xFF} : Pair{direction, 0xFF},
                shortTarget ? Pair{0xFC, 0x18} : Pair{0x00, 0x00}});
}

void SendMotorOff(Station& st, int board) {
  // The control word is sent without values and takes effect with the STT that follows. An invalid
  // board is ignored by Command and Word themselves.
  Command(st, board, isa::LTRJ);
  Word(st, board, 0x01, 0x00);
  Command(st, board, isa::STT);
}

}  // namespace isa_host

std::optional<qint32> Read_ENCODER(Station& st, qint16 axis) {
  // No value means no reading was made, which callers can tell from a true position of 0.
  if (Demo(st) || !ValidBoard(axis)) return std::nullopt;
  // A machine with one axis has only axis 0 to read.
  if (axis > 0 && st.shell.machineRecord.Max_Axis == 1) return std::nullopt;
  if (st.shell.CONTROLLER_TYPE == 3) {
    const quint8 address = SERVO_MODULE_ADDRESS(axis);
    Network(st).NmcReadStatus(address, 1);
    return Network(st).ServoGetPos(address);
  }
  // Each controller type other than 3 ends up here.
  return isa_host::ReadPosition(st, axis);
}

void RESET_COUNTER(Station& st, qint16 axis) {
  if (Demo(st)) return;
  if (st.shell.CONTROLLER_TYPE == 3) {
    NMC_RESET_COUNTER(st, axis);
    return;
  }
  isa_host::Command(st, axis, isa::RESET);
  isa_host::Command(st, axis, isa::RSTI);
  isa_host::Word(st, axis, 0x00, 0x00);
}

void AXIS_OFF(Station& st) {
  if (Demo(st)) return;
  MachineState& m = st.machine;
  if (st.shell.CONTROLLER_TYPE == 3) {
    NMC_AXIS_OFF(st, m.CURRENT_AXIS);
    m.ENCODER_TEST_RUNNING = 0;
    // On a two-motor machine axis 1 is switched off as well, whichever axis is current.
    if (st.shell.machineRecord.DUAL != 0) NMC_AXIS_OFF(st, 1);
    return;
  }
  isa_host::SendMotorOff(st, m.CURRENT_AXIS);
  m.ENCODER_TEST_RUNNING = 0;
}

void Axis_Off(Station& st, qint16 axis) {
  // CURRENT_AXIS stays at this axis afterwards, in demonstration mode too.
  st.machine.CURRENT_AXIS = axis;
  AXIS_OFF(st);
}

void Reset_Interrupts(Station& st) {
  if (Demo(st)) return;
  const int board = st.machine.CURRENT_AXIS;
  isa_host::Command(st, board, isa::RSTI);
  isa_host::Word(st, board, 0x00, 0x00);
}

namespace {

// The high and low byte images of an axis value, kept for the next move.
void SetImage(Station& st, qint16 axis, AxisLongs Parameters::*high, AxisLongs Parameters::*low,
              qint32 value) {
  // Nothing is sent here. A value of 1000 is stored as 3 and 232 and goes out with the next
  // SendPositionedMove; homing moves and jogs use fixed gains and do not see it.
  if (!ValidBoard(axis)) return;
  (st.shell.params.*high)[size_t(axis)] = isa_host::HighImage(value);
  (st.shell.params.*low)[size_t(axis)] = isa_host::LowImage(value);
}

}  // namespace

void Change_KP(Station& st, qint16 axis, qint32 value) {
  SetImage(st, axis, &Parameters::ISA_KP_HI, &Parameters::ISA_KP_LO, value);
}

void Change_KI(Station& st, qint16 axis, qint32 value) {
  SetImage(st, axis, &Parameters::ISA_KI_HI, &Parameters::ISA_KI_LO, value);
}

void Change_IL(Station& st, qint16 axis, qint32 value) {
  SetImage(st, axis, &Parameters::ISA_IL_HI, &Parameters::ISA_IL_LO, value);
}

void Change_ACCEL(Station& st, qint16 axis, qint32 value) {
  SetImage(st, axis, &Parameters::ISA_ACCEL_HI, &Parameters::ISA_ACCEL_LO, value);
}

bool CHECK_home(Station& st) {
  // Reads the bit once without waiting, so callers have to poll.
  return isa_host::ReadStatus(st, st.machine.CURRENT_AXIS) & isa::StatusPositionError;
}

void MOVE_END(Station& st, qint16 axis) {
  if (Demo(st) || !ValidBoard(axis)) return;
  MachineState& m = st.machine;
  Reset_Interrupts(st);
  if (QCoreApplication::instance()) QCoreApplication::processEvents();

  const QString name = m.AXIS_NAME[size_t(axis)];
  quint8 direction = kTowardPositive;
  QString prompt = QStringLiteral("MEASURING RAIL DISTANCE ON ") + name;
  // The opposite way to homing: a FORWARD axis homes toward negative counts and so finds its end
  // toward positive ones.
  if (st.shell.params.AXIS_DIRECTION[size_t(axis)] == 0) {
    direction = kTowardNegative;
    prompt = name + QStringLiteral(" Will Move To END POSITION.");
  }
  MsgBox(st.dialogs(), prompt);

  if (st.shell.CONTROLLER_TYPE == 3) {
    NMC_MOVE_END(st, axis);
    return;
  }

  // Pushes against the end again and again until two passes start from nearly the same count,
  // which shows that the axis no longer gains ground.
  for (int pass = 0; pass < kMoveEndPasses; ++pass) {
    isa_host::SendHomingMove(st, axis, direction);
    m.LAST_POSITION_COUNT = m.HOME_POSITION_COUNT;
    // Read before the wait, so it is about where this pass began. From 0 with the end at 5000, the
    // passes read 0, 5000 and 5000, and the third one finds no difference.
    m.HOME_POSITION_COUNT = isa_host::ReadPosition(st, axis);
    // The chip stops the axis at the end on its stop-error limit. A board that never
    // reports it must not hold the program: the wait is bounded.
    const qint64 until = st.clock().elapsedMs() + kMoveEndWaitMs;
    bool stopped = false;
    while (!(stopped = isa_host::ReadStatus(st, axis) & isa::StatusPositionError)) {
      if (st.clock().elapsedMs() >= until) break;
      st.clock().idle(10);
    }
    // A timeout gives up at once, without further passes, and goes on to the motor-off below.
    if (!stopped) break;
    // Subtracted in 64 bits, as two far-apart 32-bit counts could overflow.
    if (std::abs(qint64(m.HOME_POSITION_COUNT) - m.LAST_POSITION_COUNT) < 2) {
      Delay(st.clock(), 0.5);
      return;
    }
  }
  // Reached after a timeout or when the passes run out without two matching counts; the halt mark
  // then stays set for this axis.
  isa_host::SendMotorOff(st, axis);
  m.AXIS_HALT[size_t(axis)] = 1;
  MsgBox(st.dialogs(), name + QStringLiteral(" DID NOT STOP AT THE END POSITION."));
}

void Idle_Poll_Tick(Station& st) {
  // Cleared on each tick, in demonstration mode too.
  st.shell.MENU_BUSY = 0;
  if (Demo(st)) return;
  MachineState& m = st.machine;
  // The old reading is saved before the new one replaces it, so the two fields hold consecutive
  // positions. MOVE_END writes LAST_POSITION_COUNT as well.
  m.LAST_POSITION_COUNT = qint32(m.TEMP_VALUE);
  m.TEMP_VALUE = isa_host::ReadPosition(st, m.CURRENT_AXIS);
}
