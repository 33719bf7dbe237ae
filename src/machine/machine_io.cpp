/*
 * Reads the machine's inputs and switches its outputs, through the serial network's I/O modules or
 * the ISA boards' ports, and turns raw bits into on/off states with the levels in IO_MAP. Every
 * switching call ends in RawRelay, which changes one bit; Read_Inputs leaves its bits in
 * INPUT_BITS, from which SetInputStates derives INPUT_STATE. CURRENT_AXIS selects the board for
 * calls that name none, so it must be set before them, and Wait_For_Input changes it. That wait
 * ties the parts together: it polls one input while watching AXIS_HALT and the emergency stop.
 */
#include "machine/machine_io.h"

#include <QFile>
#include <algorithm>

#include "machine/hardware.h"
#include "machine/isa_board.h"
#include "machine/serial_network.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const QString kDiags = QStringLiteral("DIAGS.DAT");

bool Isa(Station& st) {
  return st.shell.CONTROLLER_TYPE == 0;
}
// An axis outside the board range acts on the nearest board, so the result can index the per-board
// arrays directly.
size_t Board(int board) {
  return size_t(std::clamp(board, 0, IoMap::kBoards - 1));
}

// One raw bit of a board's output: on the serial module the relay bits start at 8; on the
// ISA board relay n is bit n-1 of the output port (read, change one bit, write back).
void RawRelay(Station& st, int board, int relay, bool set) {
  // Relays count from 1; a lower number would make the ISA shift count below negative.
  if (relay < 1) return;
  if (Serial(st)) {
    const quint8 address = IO_MODULE_ADDRESS(int(Board(board)));
    if (set)
      Network(st).IoSetOutBit(address, relay + 7);
    else
      Network(st).IoClrOutBit(address, relay + 7);
    return;
  }
  if (relay > 8) return;
  Ready_Io_Chips(st);
  const quint32 port = quint32(st.machine.ISA_OUT_PORT[Board(board)]);
  // The port holds all eight outputs, so the other seven bits must go back as they were read. With
  // 0x01 read, setting relay 3 (bit value 4) writes 0x05. OUTPUT_BITS gets the byte from before
  // the change; Read_Outputs fetches the new one.
  quint8 byte = DlPortReadPortUchar(Ports(st), port);
  st.machine.motion.OUTPUT_BITS = byte;
  const quint8 bit = quint8(1u << (relay - 1));
  byte = set ? quint8(byte | bit) : quint8(byte & ~bit);
  DlPortWritePortUchar(Ports(st), port, byte);
}

// Relay n on or off with its level: an ISA relay whose output is INVERT is on while its
// bit is clear. The serial module's relay routines take the bit as it stands.
void Relay(Station& st, int n, bool on) {
  if (Demo(st) || n < 1 || n > 8) return;
  const int board = st.machine.CURRENT_AXIS;
  bool set = on;
  if (!Serial(st) && st.machine.IO_MAP.OUTPUT_LEVEL[size_t(n - 1)][Board(board)] == 0) set = !on;
  RawRelay(st, board, n, set);
}

// Derives the eight states of the current board from INPUT_BITS: -1 where the bit differs from the
// input's level, else 0. With level 1 a clear bit gives -1, with level 0 a set bit does. Slots 0
// to 7 are rewritten for whichever board is current, so code waiting on a higher board must look
// at 8 * board + k.
void SetInputStates(Station& st) {
  MotionState& m = st.machine.motion;
  const size_t board = Board(st.machine.CURRENT_AXIS);
  for (size_t k = 0; k < 8; ++k) {
    const qint16 bit = (m.INPUT_BITS >> k) & 1;
    const qint16 state = bit != st.machine.IO_MAP.INPUT_LEVEL[k][board] ? -1 : 0;
    m.INPUT_STATE[k] = state;
    // Boards above 0 also keep their states where the waits and diagnostics look.
    if (board > 0) m.INPUT_STATE[8 * board + k] = state;
  }
}

}  // namespace

// An absent setting gives an empty string, and the service message of RESET_CURRENT_SWITCH then
// ends without a number.
QString Service_Telephone(Station& st) {
  return st.settings.value(QStringLiteral("machine/serviceTelephone"), QString()).toString();
}

void Read_Inputs(Station& st) {
  if (Demo(st) || !Serial(st) || st.shell.machineRecord.DUAL != 0) return;
  MotionState& m = st.machine.motion;
  ServoNetwork& net = Network(st);
  const quint8 address = IO_MODULE_ADDRESS(int(Board(st.machine.CURRENT_AXIS)));
  m.INPUT_BITS = 0;
  // The second read is tried only when the first fails. After two failures axes 0 and 1 are
  // halted, and the states below are derived from INPUT_BITS 0.
  if (net.NmcReadStatus(address, 1) || net.NmcReadStatus(address, 1)) {
    Io_Read_Succeeded(st, address);
    for (int k = 0; k < 8; ++k)
      if (net.IoInBitVal(address, k)) m.INPUT_BITS |= 1 << k;
  } else {
    Io_Read_Failed(st, address);
    Write_Error_Log(st, QStringLiteral("ERROR ON I/O REading."));
    st.machine.AXIS_HALT[0] = 1;
    st.machine.AXIS_HALT[1] = 1;
  }
  SetInputStates(st);
}

// Controller type 0 is judged by the stored state of input 1, and there only a DUAL machine can
// report a fault; other types ask Serial_Estop_Active.
bool CHECK_FAULT(Station& st) {
  if (Demo(st)) return false;
  if (!Isa(st)) return Serial_Estop_Active(st);
  Read_Inputs(st);
  return st.machine.motion.INPUT_STATE[1] == 0 && st.shell.machineRecord.DUAL != 0;
}

bool Estop_Confirmed(Station& st) {
  Read_Inputs(st);
  if (!CHECK_FAULT(st)) return false;
  for (int i = 0; i < 3; ++i) Read_Inputs(st);
  return CHECK_FAULT(st);
}

void Halt_All_Axes(Station& st) {
  for (qint16& halt : st.machine.AXIS_HALT) halt = 1;
}

void OPEN_R(Station& st, int n) {
  Relay(st, n, false);
}

void CLOSE_R(Station& st, int n) {
  Relay(st, n, true);
}

// Unlike Activate_Output, this and CLOSE_RLY write the bit without consulting the output's level
// in the I/O map.
void OPEN_RLY(Station& st, qint16 Output_No) {
  if (Demo(st) || !Serial(st)) return;
  RawRelay(st, st.machine.CURRENT_AXIS, Output_No, false);
}

void CLOSE_RLY(Station& st, qint16 Output_No) {
  if (Demo(st) || !Serial(st)) return;
  RawRelay(st, st.machine.CURRENT_AXIS, Output_No, true);
}

void Activate_Output(Station& st, qint16 AXISW, qint16& OUTPUTW, qint16 State) {
  if (Demo(st)) return;
  const IoMap& map = st.machine.IO_MAP;
  const bool normal = OUTPUTW >= 0 && OUTPUTW < IoMap::kLines &&
                      map.OUTPUT_LEVEL[size_t(OUTPUTW)][Board(AXISW)] != 0;
  // The output's level decides the raw bit, once: a NORMAL output is on while its bit is
  // set, an INVERT output while it is clear. The bit goes to the board named, whatever
  // the current axis.
  const bool set = (State != 0) == normal;
  // The relay number goes back to the caller through the reference, so a caller that needs its
  // index again must pass a copy. Output 2 becomes relay 3, which is bit 10 on the serial module
  // and bit 2 of the ISA port.
  OUTPUTW = qint16(OUTPUTW + 1);
  const int n = OUTPUTW;
  if (n >= 1 && n <= 8)
    RawRelay(st, AXISW, n, set);
  else if (n >= 9 && n <= 14 && Serial(st))
    RawRelay(st, AXISW, n, set);
}

void NULL_OUTPUTS(Station& st) {
  if (Demo(st) || Serial(st)) return;
  const int boards = std::clamp<int>(st.shell.machineRecord.Max_Axis, 0, IoMap::kBoards);
  for (qint16 b = 0; b < boards; ++b)
    for (qint16 k = 0; k < st.machine.IO_MAP.OUTPUT_COUNT; ++k) {
      // Activate_Output raises its argument by one; handing it k itself would make the loop skip
      // every second output.
      qint16 output = k;
      Activate_Output(st, b, output, 0);
    }
}

void Read_Outputs(Station& st) {
  if (Demo(st)) return;
  MotionState& m = st.machine.motion;
  const size_t board = Board(st.machine.CURRENT_AXIS);
  if (Serial(st)) {
    m.OUTPUT_BITS = 0;
    const quint8 address = IO_MODULE_ADDRESS(int(board));
    Network(st).NmcReadStatus(address, 1);
    // Bits 8 to 15 move down to 0 to 7, so relay n sits at bit n-1 for both controllers and one
    // level test below serves both.
    for (int bit = 8; bit <= 15; ++bit)
      if (Network(st).IoInBitVal(address, bit)) m.OUTPUT_BITS |= 1 << (bit - 8);
  } else {
    Ready_Io_Chips(st);
    m.OUTPUT_BITS = DlPortReadPortUchar(Ports(st), quint32(st.machine.ISA_OUT_PORT[board]));
  }
  const IoMap& map = st.machine.IO_MAP;
  auto on = [&](int k) {
    const qint16 bit = (m.OUTPUT_BITS >> k) & 1;
    return bit == (map.OUTPUT_LEVEL[size_t(k)][board] != 0 ? 1 : 0);
  };
  for (int k = 0; k < std::min<int>(map.OUTPUT_COUNT, IoMap::kLines); ++k)
    m.OUTPUT_STATE[size_t(k)] = on(k) ? -1 : 0;
  qint16* lamps[] = {&m.OUTPUT1_STATE, &m.OUTPUT2_STATE, &m.OUTPUT3_STATE, &m.OUTPUT4_STATE,
                     &m.OUTPUT5_STATE, &m.OUTPUT6_STATE, &m.OUTPUT7_STATE, &m.OUTPUT8_STATE};
  // On the serial network only the first four lamp fields are refreshed; the other four keep their
  // last values.
  const int lampCount = Serial(st) ? 4 : 8;
  for (int n = 1; n <= lampCount; ++n) *lamps[n - 1] = on(n - 1) ? -1 : 0;
}

qint16 Wait_For_Input(Station& st, qint16 AXISW, qint16& INPUTW, qint16 TIMEW, qint16 State) {
  if (Demo(st)) return 0;
  MachineState& machine = st.machine;
  const size_t board = Board(AXISW);
  const qint16 input = INPUTW;
  // Only the caller's copy moves up by 8; the index below is built from the number as passed in.
  if (AXISW == 1) INPUTW = qint16(INPUTW + 8);
  // The states of the board waited on: board 0 at 0..7, board b at 8 b + k.
  const size_t index = size_t(std::clamp<int>(board > 0 ? 8 * int(board) + input : input, 0,
                                              int(machine.motion.INPUT_STATE.size()) - 1));
  // Allows one over-current reset per call. The outer loop then starts the wait again with the
  // full time, so a 5 second wait can last about twice that.
  bool tripReset = false;
  for (;;) {
    const qint64 start = st.clock().elapsedMs();
    // A negative time counts as 0, which still gives one poll of the input before the time-out.
    const qint64 limitMs = qint64(std::max<qint16>(TIMEW, 0)) * 1000;
    qint16 result = 0;
    for (;;) {
      st.front().calibrationWaitNotice();
      // Set again on each pass because Read_Inputs goes by CURRENT_AXIS; it stays at AXISW after
      // the return.
      machine.CURRENT_AXIS = AXISW;
      Read_Inputs(st);
      const bool active = machine.motion.INPUT_STATE[index] != 0;
      // Tested before the stop flag and the time limit, so an input that has reached its state
      // ends the wait with 1 even when the time is up.
      if ((State != 0) != active) {
        result = 1;
        break;
      }
      result = 0;
      if (machine.AXIS_HALT[board] == 1) {
        result = 1;
        break;
      }
      if (CHECK_FAULT(st)) {
        if (Serial(st)) {
          result = machine.motion.CURRENT_TRIP;
          // The flag ends the wait with 1 on the next pass, unless the time limit below is already
          // reached, which returns 0.
          machine.AXIS_HALT[board] = 1;
        } else {
          // OK asks again for as long as the stop is active; Cancel halts the axis and leaves the
          // loop. The time spent in the message counts toward the limit.
          while (CHECK_FAULT(st)) {
            if (MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED"), msgbox::OkCancel,
                       QStringLiteral("VRO3 ERROR")) != msgbox::Ok) {
              machine.AXIS_HALT[board] = 1;
              break;
            }
          }
        }
      }
      if (st.clock().elapsedMs() - start >= limitMs) {
        result = 0;
        break;
      }
      st.clock().idle(10);
    }
    if (Serial(st) || !CHECK_FAULT(st)) return result;
    // ISA: the emergency stop is still active at the end of the wait.
    bool released = false;
    for (int i = 0; i < 10 && !released; ++i) {
      Read_Inputs(st);
      released = !CHECK_FAULT(st);
    }
    if (released) return result;
    // Only a recorded trip that has not yet been reset in this call earns another try; otherwise
    // the wait counts as timed out.
    if (machine.motion.CURRENT_TRIP != 1 || tripReset) return 0;
    // The motor is switched off both before and after the reset pulse, and the trip is cleared
    // before the wait restarts.
    AXIS_OFF(st);
    RESET_CURRENT_SWITCH(st, AXISW);
    AXIS_OFF(st);
    machine.motion.CURRENT_TRIP = 0;
    tripReset = true;
  }
}

// The count is the first comma-separated field of the first line, as in "201,"; a file that cannot
// be read counts as 0.
qint32 Reset_Pulse_Count(Station& st) {
  const std::optional<QString> text = readTextFile(st.files.path(kDiags));
  if (!text) return 0;
  return qint32(Val(EXTRACT(text->section(QLatin1Char('\n'), 0, 0), 1, QStringLiteral(","))));
}

void RESET_CURRENT_SWITCH(Station& st, qint16 /*axis1*/) {
  // Relay 8 is that of CURRENT_AXIS, not of the axis argument, so the caller must have made the
  // right board current.
  CLOSE_R8(st);
  Delay(st.clock(), 0.1);
  OPEN_R8(st);
  qint32 count = Reset_Pulse_Count(st) + 1;
  if (count > 5000) {
    MsgBox(st.dialogs(),
           QStringLiteral("Controller Box Needs to be Serviced, Call QRT ") + Service_Telephone(st),
           msgbox::OkOnly, QStringLiteral("WARNING"));
    // Going on from 200 rather than 0 brings the next service message after 4801 more pulses, when
    // the count reaches 5001.
    count = 200;
  }
  writeTextFileAtomic(st.files.path(kDiags), QString::number(count) + QStringLiteral(",\r\n"));
}

// On the serial module the raw bit n-1 is returned without its level, and a failed read gives
// false just like a clear bit. The ISA controller answers from the stored state instead.
bool CHECK_INPUT(Station& st, qint16 n) {
  if (Demo(st)) return false;
  if (Serial(st)) {
    const quint8 address = IO_MODULE_ADDRESS(int(Board(st.machine.CURRENT_AXIS)));
    if (!Network(st).NmcReadStatus(address, 1)) {
      Io_Read_Failed(st, address);
      return false;
    }
    Io_Read_Succeeded(st, address);
    return Network(st).IoInBitVal(address, n - 1);
  }
  Read_Inputs(st);
  const int k = std::clamp<int>(n - 1, 0, int(st.machine.motion.INPUT_STATE.size()) - 1);
  return st.machine.motion.INPUT_STATE[size_t(k)] == 0 && st.shell.machineRecord.DUAL != 0;
}

QString Get_Input(Station& st) {
  if (Demo(st)) return {};
  MotionState& m = st.machine.motion;
  const IoMap& map = st.machine.IO_MAP;
  const size_t board = Board(st.machine.CURRENT_AXIS);
  const int count = std::clamp<int>(map.INPUT_COUNT, 0, IoMap::kLines);
  m.INPUT_BITS = 0;
  if (Serial(st)) {
    const quint8 address = IO_MODULE_ADDRESS(int(board));
    Network(st).NmcReadStatus(address, 1);
    for (int k = 0; k < count; ++k)
      if (Network(st).IoInBitVal(address, k)) m.INPUT_BITS |= 1 << k;
  } else {
    // The byte counts once it has come the same more than five times in a row.
    const quint32 port = quint32(st.machine.ISA_IN_PORT[board]);
    quint8 byte = DlPortReadPortUchar(Ports(st), port);
    int same = 0;
    // The cap of 1000 reads ends the loop when the inputs keep changing; the last byte read is
    // then used.
    for (int reads = 0; same <= 5 && reads < 1000; ++reads) {
      const quint8 again = DlPortReadPortUchar(Ports(st), port);
      same = again == byte ? same + 1 : 0;
      byte = again;
    }
    m.INPUT_BITS = byte;
  }
  QString digits;
  for (int k = 0; k < count; ++k) {
    const bool clear = ((m.INPUT_BITS >> k) & 1) == 0;
    const bool digit = clear != (map.INPUT_LEVEL[size_t(k)][board] == 0);
    digits += digit ? QLatin1Char('1') : QLatin1Char('0');
    // Overwritten on each pass, so the last input decides; with no inputs in the map the former
    // value stays.
    m.CURRENT_TRIP = digit ? 1 : 0;
  }
  return digits;
}

void Read_Estop_Input(Station& st) {
  if (Demo(st)) return;
  MotionState& m = st.machine.motion;
  const size_t board = Board(st.machine.CURRENT_AXIS);
  if (Serial(st)) {
    Network(st).FixSioError(2);
    // A failed read returns here, leaving INPUT_STATE[0] as it was.
    if (!Network(st).NmcReadStatus(2, 1)) {
      Io_Read_Failed(st, 2);
      return;
    }
    Io_Read_Succeeded(st, 2);
    m.INPUT_BITS = Network(st).IoInBitVal(2, 0) ? 1 : 0;
  } else {
    const quint32 port = quint32(st.machine.ISA_IN_PORT[board]);
    quint8 byte = DlPortReadPortUchar(Ports(st), port);
    int same = 0;
    // Two equal repeats are enough here, where Get_Input asks for six.
    for (int reads = 0; same < 2 && reads < 1000; ++reads) {
      const quint8 again = DlPortReadPortUchar(Ports(st), port);
      same = again == byte ? same + 1 : 0;
      byte = again;
    }
    m.INPUT_BITS = byte;
  }
  const qint16 bit = m.INPUT_BITS & 1;
  m.INPUT_STATE[0] = bit != st.machine.IO_MAP.INPUT_LEVEL[0][board] ? -1 : 0;
}

void Set_Output(Station& st, qint16 n) {
  if (n == 1)
    CLOSE_RLY(st, 2);
  else
    OPEN_RLY(st, qint16(n + 1));
}
