#include "platform/ports/simulated_isa.h"

#include <bit>

namespace {
// Status reads for which the chip stays busy after a command, after a data word written
// and after a data word read; its next data word is not there before it is ready.
constexpr int kBusyReads = 3;
}  // namespace

SimulatedIsaBoards::SimulatedIsaBoards(Clock& clock, std::vector<PortWindow> windows)
    : clock_(clock) {
  machine_.setSamplePeriodUs(kSampleUs);
  for (size_t b = 0; b < boards_.size(); ++b) {
    if (b < windows.size()) {
      boards_[b].base = windows[b].base;
    } else {
      boards_[b].present = false;
    }
  }
  machine_.advanceTo(clock_.elapsedMs());
}

void SimulatedIsaBoards::setBoardPresent(int board, bool present) {
  boards_[size_t(board)].present = present;
}

void SimulatedIsaBoards::setStuckBusy(int board, bool stuck) {
  boards_[size_t(board)].stuckBusy = stuck;
}

int SimulatedIsaBoards::boardAt(quint32 port) const {
  for (size_t b = 0; b < boards_.size(); ++b) {
    const Board& board = boards_[b];
    if (board.present && port >= board.base && port < board.base + PortWindow::size) return int(b);
  }
  return -1;
}

quint8 SimulatedIsaBoards::readByte(quint32 port) {
  machine_.advanceTo(clock_.elapsedMs());
  const int b = boardAt(port);
  if (b < 0) return 0xFF;
  Board& board = boards_[size_t(b)];
  switch (port - board.base) {
    case isa::PortB:
      // Port B reads back its latch while it is an output.
      return (board.ppiControl & 0x02) ? quint8(0xFF) : board.latchB;
    case isa::PortC:
      return quint8(machine_.inputBits(b) & 0xFF);
    case isa::Status:
      return status(b);
    case isa::Data: {
      // A busy chip has not put its data word on the port: the bus floats.
      if (board.busyReads > 0 || board.stuckBusy) return 0xFF;
      if (board.readQueue.empty()) return 0;
      const quint8 v = board.readQueue.front();
      board.readQueue.pop_front();
      if (board.readQueue.size() % 2 == 0) board.busyReads = kBusyReads;  // a word was read
      return v;
    }
    default:
      return 0xFF;
  }
}

void SimulatedIsaBoards::writeByte(quint32 port, quint8 value) {
  machine_.advanceTo(clock_.elapsedMs());
  const int b = boardAt(port);
  if (b < 0) return;
  Board& board = boards_[size_t(b)];
  switch (port - board.base) {
    case isa::PortB:
      board.latchB = value;
      if (!(board.ppiControl & 0x02)) {
        for (int k = 0; k < 8; ++k) machine_.setOutput(b, k, (value >> k) & 1);
      }
      break;
    case isa::PpiControl:
      if (value & 0x80) {  // a mode word; bit set/reset words are not used here
        board.ppiControl = value;
        board.latchB = 0;  // a mode change clears the output latches
        if (!(value & 0x02)) {
          for (int k = 0; k < 8; ++k) machine_.setOutput(b, k, false);
        }
      }
      break;
    case isa::Command:
      board.busyReads = kBusyReads;
      beginCommand(b, value);
      break;
    case isa::Data:
      board.busyReads = kBusyReads;
      if (!board.highByteSeen) {
        board.highByte = value;
        board.highByteSeen = true;
      } else {
        board.highByteSeen = false;
        takeWord(b, quint16((board.highByte << 8) | value));
      }
      break;
    default:
      break;
  }
}

quint8 SimulatedIsaBoards::status(int b) {
  Board& board = boards_[size_t(b)];
  SimAxis& axis = machine_.axis(b);
  latchFlags(b);
  quint8 s = board.flags;
  if (!axis.servoIsOn()) s |= isa::StatusMotorOff;
  if (!axis.moving()) s |= isa::StatusTrajectoryComplete;
  if (board.stuckBusy || board.busyReads > 0) s |= isa::StatusBusy;
  if (board.busyReads > 0) --board.busyReads;
  return s;
}

void SimulatedIsaBoards::latchFlags(int b) {
  SimAxis& axis = machine_.axis(b);
  if (axis.positionError()) {
    boards_[size_t(b)].flags |= isa::StatusPositionError;
    axis.clearPositionError();
  }
}

void SimulatedIsaBoards::beginCommand(int b, quint8 command) {
  Board& board = boards_[size_t(b)];
  board.command = command;
  board.wordsTaken = 0;
  board.highByteSeen = false;
  board.readQueue.clear();
  SimAxis& axis = machine_.axis(b);
  switch (command) {
    case isa::RESET:
      axis.motorOff();
      axis.resetCounter();
      axis.clearPositionError();
      axis.setErrorLimit(0x7FFF);
      {
        Board fresh;  // the chip forgets everything but where it sits and what it wires
        fresh.base = board.base;
        fresh.present = board.present;
        fresh.stuckBusy = board.stuckBusy;
        fresh.ppiControl = board.ppiControl;
        fresh.latchB = board.latchB;
        fresh.command = command;
        board = fresh;
      }
      board.busyReads = kBusyReads;
      break;
    case isa::STT:
      start(b);
      break;
    case isa::RDRP: {
      const quint32 pos = quint32(axis.counter());
      for (int shift = 24; shift >= 0; shift -= 8) board.readQueue.push_back(quint8(pos >> shift));
      break;
    }
    case isa::LTRJ:
      board.trajIndex = 0;
      break;
    case isa::LFIL:
      board.filterIndex = 0;
      break;
    default:
      break;  // UDF, LPES, RSTI need nothing until their data comes
  }
}

void SimulatedIsaBoards::takeWord(int b, quint16 word) {
  Board& board = boards_[size_t(b)];
  const int n = board.wordsTaken++;
  switch (board.command) {
    case isa::LPES:
      if (n == 0) {
        board.stopLimit = word;
        machine_.axis(b).setErrorLimit(word);
      }
      break;
    case isa::RSTI:
      if (n == 0) {
        latchFlags(b);
        board.flags &= quint8(word | 0x81);  // a 0 in the mask clears that flag
      }
      break;
    case isa::LFIL:
      if (n == 0) {
        board.filterControl = word;
        board.filterIndex = 0;
      } else {
        // Gains follow in the order KP, KI, KD, I-limit, only those selected; surplus
        // words are ignored as the chip does.
        int slot = -1, seen = 0;
        for (int g = 0; g < 4; ++g) {
          if (board.filterControl & (0x8 >> g)) {
            if (seen++ == board.filterIndex) {
              slot = g;
              break;
            }
          }
        }
        if (slot >= 0) board.filter[size_t(slot)] = word;
        ++board.filterIndex;
      }
      break;
    case isa::LTRJ:
      if (n == 0) {
        board.trajControl = word;
        board.trajIndex = 0;
      } else {
        // Values follow in the order acceleration, velocity, position, two words each,
        // only those selected; surplus words are ignored.
        const quint16 c = board.trajControl;
        const int count = ((c & isa::TrajAccel) ? 2 : 0) + ((c & isa::TrajVelocity) ? 2 : 0) +
                          ((c & isa::TrajPosition) ? 2 : 0);
        if (board.trajIndex < count) {
          board.trajWords[size_t(board.trajIndex)] = word;
          ++board.trajIndex;
          if (board.trajIndex == count) {
            int i = 0;
            auto next = [&] {
              const quint32 v =
                  (quint32(board.trajWords[size_t(i)]) << 16) | board.trajWords[size_t(i + 1)];
              i += 2;
              return v;
            };
            if (c & isa::TrajAccel) board.accel = next();
            if (c & isa::TrajVelocity) board.velocity = next();
            if (c & isa::TrajPosition) {
              board.target = qint32(next());
              board.haveTarget = true;
            }
          }
        }
      }
      break;
    default:
      break;  // data for a command that takes none is ignored
  }
}

void SimulatedIsaBoards::start(int b) {
  Board& board = boards_[size_t(b)];
  SimAxis& axis = machine_.axis(b);
  const quint16 c = board.trajControl;
  if (c & isa::TrajMotorOff) {
    axis.motorOff();
  } else if (c & (isa::TrajStopAbrupt | isa::TrajStopSmooth)) {
    axis.hold();
  } else if (board.haveTarget) {
    axis.setErrorLimit(board.stopLimit);
    axis.moveTo(board.target, board.velocity, board.accel);
  }
  board.flags &= quint8(~isa::StatusTrajectoryComplete);
}
