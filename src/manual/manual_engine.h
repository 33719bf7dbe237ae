#pragma once

#include <QtGlobal>
#include <array>
#include <memory>

#include "services/guarded_timer.h"

class Station;

// The manual run engine of the single-position screen: it cuts one repeated piece length
// from stock, head by head (load, trim cut, the holes of the piece's drill pattern, cut
// position, cut), through the step machine RAIL_STEP of each on-line head. It is stepped
// by one timer (tmrProcessEngine, 50 ms) while ManualState::tmrProcessEngine is on; ON
// LINE, START and STOP switch it (manual_cycles.h).
//
// The engine keeps nothing of its own between ticks: the heads' steps, the drill patterns
// and the screen's boxes live in the station, so a head taken off line resumes at its step.
// Tests step it tick by tick with tmrProcessEngine_Timer on the simulated machine.
class ManualEngine {
 public:
  explicit ManualEngine(Station& st);
  ~ManualEngine();
  ManualEngine(const ManualEngine&) = delete;
  ManualEngine& operator=(const ManualEngine&) = delete;

  // The timer's event: one tick while the engine's timer is on. A tick waits inside moves,
  // scripts and message boxes, where window events (and so further timer events) run; an
  // event that comes while a tick runs is skipped.
  void tmrProcessEngine_Timer();
  // Starts the real 50 ms timer; the screen does, tests step the engine themselves.
  void startTimer();

  bool ticking() const { return timer_.ticking(); }
  int skippedTicks() const { return timer_.skipped(); }

  // Passes over the heads one tick may make while a drill pattern is worked through.
  static constexpr int kMaxPasses = 100;

 private:
  struct TickValues;
  void tick();
  // Serves head h; false when the tick ends there.
  bool serveHead(TickValues& v, int h);
  bool afterStroke(int h);
  void clearingMove(int c, bool atCut, double pause);
  void countPiece(int h);

  Station& st_;
  GuardedTimer timer_;
};
