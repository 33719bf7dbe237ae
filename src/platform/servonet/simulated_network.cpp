/*
 * Answers the servo network's operations from a simulated machine. Modules are created in pairs, a
 * servo at each odd address and its I/O board at the even one after it, and servoAxis and ioBoard
 * turn an address into a machine index, or -1 for operations to ignore. NmcReadStatus copies
 * positions and bits, and ServoGetPos and IoInBitVal answer from those copies. Output bits go
 * through a latch and reach the machine only while their direction is out.
 */
#include "platform/servonet/simulated_network.h"

#include <algorithm>

SimulatedNetwork::SimulatedNetwork(Clock& clock, int axes) : clock_(clock) {
  machine_.setSamplePeriodUs(kSampleUs);
  machine_.advanceTo(clock_.elapsedMs());
  axes = std::clamp(axes, 1, SimMachine::kAxes);
  for (int i = 0; i < axes; ++i) {
    types_.push_back(module::Servo);
    types_.push_back(module::Io);
  }
}

// Addresses count from 1, and while the line is not open every address reads as None.
quint8 SimulatedNetwork::typeAt(quint8 address) const {
  if (!open_ || address < 1 || address > types_.size()) return module::None;
  return types_[address - 1u];
}

// Address 3 gives axis 1. Parity is tested as well as type because a hard reset can swap in
// another module list.
int SimulatedNetwork::servoAxis(quint8 address) const {
  if (address % 2 != 1 || typeAt(address) != module::Servo) return -1;
  const int axis = (address - 1) / 2;
  return axis < SimMachine::kAxes ? axis : -1;
}

// Address 4 gives board 1.
int SimulatedNetwork::ioBoard(quint8 address) const {
  if (address == 0 || address % 2 != 0 || typeAt(address) != module::Io) return -1;
  const int board = address / 2 - 1;
  return board < SimMachine::kAxes ? board : -1;
}

// The output latch is kept, so a bit set earlier drives the machine again once IoBitDirOut is
// called for it.
int SimulatedNetwork::NmcInit(const QString& portName, qint32 baud) {
  sync();
  portName_ = portName;
  baud_ = baud;
  ++inits_;
  open_ = true;
  // Numbering the modules resets their I/O directions.
  dirOut_.fill(0);
  return int(types_.size());
}

void SimulatedNetwork::NmcHardReset(quint8 address) {
  sync();
  ++hardResets_;
  // A prepared module list takes effect once, and before servoAxis below looks the address up in
  // it.
  if (afterReset_) {
    types_ = std::move(*afterReset_);
    afterReset_.reset();
  }
  if (const int axis = servoAxis(address); axis >= 0) machine_.axis(axis).motorOff();
}

quint8 SimulatedNetwork::NmcGetModType(quint8 address) {
  return typeAt(address);
}

bool SimulatedNetwork::NmcReadStatus(quint8 address, quint8) {
  sync();
  if (typeAt(address) == module::None) return false;
  // A positive count fails that many reads, so 2 fails two and lets the third through; a negative
  // one fails them all. The copies keep their earlier values.
  if (auto it = failReads_.find(address); it != failReads_.end() && it->second != 0) {
    if (it->second > 0) --it->second;
    return false;
  }
  if (const int axis = servoAxis(address); axis >= 0)
    posCopy_[size_t(axis)] = machine_.axis(axis).counter();
  if (const int board = ioBoard(address); board >= 0) {
    // Inputs on bits 0 to 7, the output latch read back from bit 8 up.
    bitsCopy_[size_t(board)] =
        (machine_.inputBits(board) & 0xFF) | (latch_[size_t(board)] & ~0xFFu);
  }
  return true;
}

qint32 SimulatedNetwork::ServoGetPos(quint8 address) {
  const int axis = servoAxis(address);
  return axis >= 0 ? posCopy_[size_t(axis)] : 0;
}

void SimulatedNetwork::ServoSetGain(quint8 address, qint16 kp, qint16 kd, qint16 ki, qint16 il,
                                    qint16 outputLimit, qint16 currentLimit, qint16 errorLimit,
                                    qint16 servoRateDivisor, qint16 deadBand) {
  sync();
  const int axis = servoAxis(address);
  if (axis < 0) return;
  gains_[size_t(axis)] = {
      kp, kd, ki, il, outputLimit, currentLimit, errorLimit, servoRateDivisor, deadBand};
  // Only the error limit affects the machine, with negatives taken as 0; the other gains are just
  // recorded.
  machine_.axis(axis).setErrorLimit(std::max<qint16>(errorLimit, 0));
}

void SimulatedNetwork::ServoLoadTraj(quint8 address, quint8 mode, qint32 position, qint32 velocity,
                                     qint32 acceleration, quint8) {
  sync();
  const int axis = servoAxis(address);
  // Mode 151 is 0x97, so its top bit is set.
  if (axis < 0 || !(mode & 0x80)) return;  // only trajectories that start at once are used
  SimAxis& a = machine_.axis(axis);
  // Zero velocity and acceleration hold the axis, and the position is ignored.
  if (velocity == 0 && acceleration == 0) {
    a.hold();
  } else {
    a.moveTo(position, velocity, acceleration);
  }
}

void SimulatedNetwork::ServoStopMotor(quint8 address, quint8 mode) {
  sync();
  const int axis = servoAxis(address);
  if (axis < 0) return;
  stops_[size_t(axis)].push_back(mode);
  SimAxis& a = machine_.axis(axis);
  // Motor off wins over the other bits: 0x03 frees the motor, as does 0x00 with the amplifier bit
  // clear, while 0x05 holds. With 0x01 alone, an axis whose servo is already on is left as it is.
  if ((mode & module::StopMotorOff) || !(mode & module::StopAmpOn)) {
    a.motorOff();
  } else if (mode & module::StopAbrupt) {
    a.hold();
  } else if (!a.servoIsOn()) {
    a.hold();
  }
}

void SimulatedNetwork::ServoResetPos(quint8 address) {
  sync();
  if (const int axis = servoAxis(address); axis >= 0) machine_.axis(axis).resetCounter();
}

void SimulatedNetwork::IoBitDirIn(quint8 address, int bit) {
  const int board = ioBoard(address);
  if (board < 0 || bit < 0 || bit >= SimMachine::kBits) return;
  dirOut_[size_t(board)] &= ~(1u << bit);
}

void SimulatedNetwork::IoBitDirOut(quint8 address, int bit) {
  const int board = ioBoard(address);
  if (board < 0 || bit < 0 || bit >= SimMachine::kBits) return;
  dirOut_[size_t(board)] |= 1u << bit;
  // The latched value is applied as the bit becomes an output, so it can be set beforehand. Bit 8
  // is the machine's output 0.
  if (bit >= 8) machine_.setOutput(board, bit - 8, (latch_[size_t(board)] >> bit) & 1u);
}

void SimulatedNetwork::setOut(quint8 address, int bit, bool on) {
  sync();
  const int board = ioBoard(address);
  if (board < 0 || bit < 8 || bit >= SimMachine::kBits) return;
  quint32& latch = latch_[size_t(board)];
  // The latch changes even while the bit is an input; the machine then sees nothing until
  // IoBitDirOut.
  latch = on ? (latch | (1u << bit)) : (latch & ~(1u << bit));
  if (dirOut_[size_t(board)] & (1u << bit)) machine_.setOutput(board, bit - 8, on);
}

void SimulatedNetwork::IoSetOutBit(quint8 address, int bit) {
  setOut(address, bit, true);
}

void SimulatedNetwork::IoClrOutBit(quint8 address, int bit) {
  setOut(address, bit, false);
}

// A bit just set or cleared shows here only after the next successful NmcReadStatus.
bool SimulatedNetwork::IoInBitVal(quint8 address, int bit) {
  const int board = ioBoard(address);
  if (board < 0 || bit < 0 || bit >= SimMachine::kBits) return false;
  return (bitsCopy_[size_t(board)] >> bit) & 1u;
}
