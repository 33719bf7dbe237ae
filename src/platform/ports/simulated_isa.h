#pragma once

#include <array>
#include <deque>
#include <vector>

#include "platform/ports/port_io.h"
#include "platform/ports/sim_machine.h"
#include "services/clock.h"

// Motion-chip command bytes and status bits of the ISA boards' host protocol.
namespace isa {
inline constexpr quint8 RESET = 0x00, STT = 0x01, UDF = 0x04, RDRP = 0x0A, LPES = 0x1A, RSTI = 0x1D,
                        LFIL = 0x1E, LTRJ = 0x1F;
inline constexpr quint8 StatusBusy = 0x01, StatusCommandError = 0x02,
                        StatusTrajectoryComplete = 0x04, StatusPositionError = 0x20,
                        StatusMotorOff = 0x80;
// Trajectory control-word bits.
inline constexpr quint16 TrajPosition = 0x0002, TrajVelocity = 0x0008, TrajAccel = 0x0020,
                         TrajMotorOff = 0x0100, TrajStopAbrupt = 0x0200, TrajStopSmooth = 0x0400;
// Port offsets within a board's window.
inline constexpr quint32 PortA = 0, PortB = 1, PortC = 2, PpiControl = 3, Command = 4, Status = 4,
                         Data = 5;
// The I/O chip's control word: mode 0, ports A and C in, port B out.
inline constexpr quint8 PpiMode = 0x99;
}  // namespace isa

// Simulated ISA boards, one per axis, behind the port interface: each has an I/O chip
// (port B an output latch that reads back what was written once the chip is set to
// the control word above, ports A and C inputs) and a motion chip that takes the host
// protocol's commands and data words, runs trapezoidal profiles on the simulated
// machine and stops the motor when the position error passes its stop limit (an end
// stop or a jam). Like the real chip it is busy for a while after every command and data
// word, and a data word read before the busy bit has cleared is not there.
class SimulatedIsaBoards : public PortIo {
 public:
  // The chip runs one servo sample every 256 microseconds.
  static constexpr qint64 kSampleUs = 256;

  explicit SimulatedIsaBoards(Clock& clock, std::vector<PortWindow> windows = BoardWindows(768));

  quint8 readByte(quint32 port) override;
  void writeByte(quint32 port, quint8 value) override;

  SimMachine& machine() { return machine_; }

  // Fault injection: a board that is not there (the floating bus answers), a motion
  // chip that never leaves busy.
  void setBoardPresent(int board, bool present);
  void setStuckBusy(int board, bool stuck);

  // What a board's chips hold, for tests and the diagnostics.
  quint8 ppiControl(int board) const { return boards_[size_t(board)].ppiControl; }
  qint32 stopLimit(int board) const { return boards_[size_t(board)].stopLimit; }
  std::array<quint16, 4> filter(int board) const { return boards_[size_t(board)].filter; }

 private:
  struct Board {
    quint32 base = 0;
    bool present = true;
    bool stuckBusy = false;
    quint8 ppiControl = 0x9B;  // all ports inputs after power-up
    quint8 latchB = 0;
    // Motion chip.
    quint8 command = 0xFF;
    int wordsTaken = 0;
    int wordsWanted = 0;
    bool highByteSeen = false;
    quint8 highByte = 0;
    std::deque<quint8> readQueue;
    int busyReads = 0;
    quint16 trajControl = 0;
    quint16 filterControl = 0;
    int filterIndex = 0;
    std::array<quint16, 4> filter{};
    std::array<quint16, 6> trajWords{};  // acceleration, velocity, position (two each)
    int trajIndex = 0;
    qint64 accel = 0, velocity = 0;
    qint32 target = 0;
    bool haveTarget = false;
    qint32 stopLimit = 0x7FFF;
    quint8 flags = 0;  // latched interrupt flags
  };

  int boardAt(quint32 port) const;
  void beginCommand(int b, quint8 command);
  void takeWord(int b, quint16 word);
  void start(int b);
  quint8 status(int b);
  // Takes the axis's position-error stop into the status flags.
  void latchFlags(int b);

  Clock& clock_;
  SimMachine machine_;
  std::array<Board, SimMachine::kAxes> boards_{};
};
