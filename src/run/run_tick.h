#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

class Station;

// The values one tick of the automatic run keeps while it runs, indexed by rail; every tick
// starts them at 0. A drilling sequence carries itself from step to step in DRILL_CODE and
// HOLE_INDEX, and the tick repeats its pass over the rails while they say a sequence is under
// way, so it runs to its end within the tick.
struct TickValues {
  // The drill decision of the rail: 0 none; 1 or -1 the next piece's first hole is drilled
  // before the current cut; 2 that early hole is on its way; 4 a hole of the current piece,
  // 5 one of the next piece, is drilled during loading; 41 and 51 those drillings are done.
  std::array<qint16, 2> DRILL_CODE{};
  std::array<qint16, 2> HOLE_INDEX{};  // the hole being drilled of a piece with several
  std::array<qint16, 2> HOLE_COUNT{};  // fields of DRILL_INFO: count, and the hole's pair
  std::array<float, 2> HOLE_FRACTION{};
  std::array<float, 2> HOLE_OFFSET{};
  bool NO_SAW = false;       // "NO_SAW.txt" exists: no saw stroke
  float measuredLength = 0;  // the stock length the load step works with
  float patternYield = 0;    // the yield fraction of a finished pattern
};

// How a failing statement of a step is taken. A step sets the mode at the point the run's
// rules change; the mode set last holds for the rest of the tick, on every rail.
enum class OnFailure {
  // The tick ends at once with the rail still at its step, so the next tick repeats the step
  // (the program's rule, and the rule from a piece tag on: a tag must not be lost).
  EndTick,
  // The failure is noted in the error log and the step goes on with its next statement (from
  // a production record on: a failed record never holds the machine).
  GoOn,
};

// One tick of the automatic run, handed to every step: the station, the tick's values, and
// the ways a step ends its rail's turn or the whole tick.
class RunTick {
 public:
  explicit RunTick(Station& st) : st(st) {}

  Station& st;
  TickValues v;

  // --- failures ---
  void onFailure(OnFailure mode) { mode_ = mode; }
  OnFailure failureMode() const { return mode_; }
  // The outcome of a statement that can fail (a record, a tag, a table). True when the step
  // goes on: it succeeded, or its failure is passed over. False when the failure ended the
  // tick: the step returns at once.
  bool check(bool succeeded, const QString& what);

  // --- ending ---
  // Ends the whole tick once the current step returns (the booking of the other rail, a rail
  // still moving at its load step).
  void end() { ended_ = true; }
  bool ended() const { return ended_; }

  // The halt check after every machine script and move of a step: true when the rail's stop
  // flag is set outside demonstration mode. The run is then stopped (STOP_ENGINE: every rail
  // off line at its load step) and the step returns; the tick goes on with the next rail.
  bool halted(int rail);

  // The debug trace: with txtLINE shown, the marker stands there for 0.01 s.
  void trace(const QString& marker);

  // --- bounded waits ---
  // Waits until two encoder readings of the rail 0.05 s apart differ by less than 3 counts.
  // False when the rail did not come to rest within kStandStillMs: the rail is halted, the
  // run stopped and the operator told why; the step returns.
  bool waitStandStill(int rail);
  // Presses next piece (with RUN_ADVANCING set) until the selected piece moves on, clearing
  // the rail's stop flag and waiting 0.05 s after each press. False when it did not move
  // within kNextPieceTries presses: the rail is halted, the run stopped and the operator told.
  bool advanceToNextPiece(int rail);

  static constexpr qint64 kStandStillMs = 30000;
  static constexpr int kNextPieceTries = 20;

 private:
  void stopWithMessage(int rail, const QString& message);

  OnFailure mode_ = OnFailure::EndTick;
  bool ended_ = false;
};
