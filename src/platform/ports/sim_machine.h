#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <map>
#include <vector>

#include "platform/ports/sim_axis.h"

// The simulated line behind either controller kind: up to four axes and, per axis, one
// I/O board whose output bits the controller writes and whose input bits follow the
// machine description. Time is the station clock's milliseconds; the controller
// advances the machine to the present before every access, so a position is a
// function of virtual time.
//
// Board numbering is the controller's: board b belongs to axis b; input k is raw input
// bit k, output k is relay k+1. Raw input bits read 1 while inactive (a NORMAL input is
// active while its bit reads 0).
class SimMachine {
 public:
  static constexpr int kAxes = 4;
  static constexpr int kBits = 32;

  SimAxis& axis(int i) { return axes_[static_cast<size_t>(i)]; }
  const SimAxis& axis(int i) const { return axes_[static_cast<size_t>(i)]; }

  // Motion runs in samples of this many microseconds.
  void setSamplePeriodUs(qint64 us) { periodUs_ = us > 0 ? us : 1; }
  void advanceTo(qint64 nowMs);
  qint64 nowMs() const { return nowMs_; }

  // Rail of an axis, in counts: the home stop at distance 0, the far stop at `travel`.
  // Counts grow away from home on a home-low rail and fall on a home-high rail.
  void setRail(int axis, qint64 travel, bool homeLow, qint64 startFromHome);
  qint64 distanceFromHome(int axis) const;
  qint64 absoluteAt(int axis, qint64 distance) const;
  // A jam: the carriage of the axis cannot pass this distance from home.
  void jam(int axis, qint64 distance) { axis_(axis).addObstacle(absoluteAt(axis, distance)); }

  // Outputs as the controller writes them (raw bits).
  void setOutput(int board, int bit, bool on);
  bool output(int board, int bit) const;
  quint32 outputBits(int board) const { return outputs_[static_cast<size_t>(board)]; }
  // Raw input bits at the present time.
  bool input(int board, int bit) const;
  quint32 inputBits(int board) const;

  // The emergency-stop circuit (the input named by the description, board 0 bit 0 by
  // default) reads 0 while pressed. `pressEstopAt` presses it when the clock reaches
  // the given millisecond (an e-stop during a move).
  void setEstop(bool pressed) { estop_ = pressed, estopAtMs_ = -1; }
  void pressEstopAt(qint64 ms) { estopAtMs_ = ms; }
  bool estopPressed() const { return estop_ || (estopAtMs_ >= 0 && nowMs_ >= estopAtMs_); }

  // A sensor stuck at a raw level (a broken switch or wire): it reads that level whatever the
  // machine does, until it is freed.
  void stickInput(int board, int bit, bool raw) { stuck_[board * kBits + bit] = raw; }
  void freeInput(int board, int bit) { stuck_.erase(board * kBits + bit); }

  // Reads a machine description (see demo/machine.sim for the format). Returns the
  // problems found, one per line with its number; the lines without problems apply.
  QStringList loadDescription(const QString& text);

  // Names given by the description: "b.k" of a named input or output.
  QString inputName(int board, int bit) const;
  QString outputName(int board, int bit) const;

 private:
  struct Follow {
    int inBoard, inBit, outBoard, outBit;
    qint64 delayMs;
    bool activeWhenOn;
  };
  struct Eye {
    int board, bit, axis;
    qint64 from, to;
  };
  struct Change {
    qint64 atMs;
    bool on;
  };
  SimAxis& axis_(int i) { return axes_[static_cast<size_t>(i)]; }
  bool outputAt(int board, int bit, qint64 ms) const;

  std::array<SimAxis, kAxes> axes_{};
  std::array<bool, kAxes> homeLow_{true, true, true, true};
  std::array<quint32, kAxes> outputs_{};
  std::array<quint32, kAxes> idle_{~0u, ~0u, ~0u, ~0u};
  std::map<int, std::deque<Change>> history_;  // key board * kBits + bit
  std::vector<Follow> follows_;
  std::vector<Eye> eyes_;
  std::map<int, QString> inputNames_, outputNames_;
  std::map<int, bool> stuck_;  // key board * kBits + bit
  int estopBoard_ = 0, estopBit_ = 0;
  bool estop_ = false;
  qint64 estopAtMs_ = -1;
  qint64 nowMs_ = 0;
  qint64 samplesDone_ = 0;
  qint64 periodUs_ = 256;
};
