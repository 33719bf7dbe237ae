#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "services/guarded_timer.h"

class RunTick;
class Station;

// The automatic production run: a step machine per rail (RAIL_STEP), advanced by one timer
// (tmrProcessEngineOPT, 200 ms) while the run's timer is on (RunState::tmrProcessEngineOPT,
// switched by START, STOP and the run itself). Every tick checks rail 0's stop flag, then
// walks over the rails (rail 0 alone on a machine without DUAL) and does the work of each
// on-line rail's step (run_steps.h), repeating the pass within the tick while a drilling
// sequence is under way.
//
// The engine owns no state of the run: everything lives in the station's RunState and the
// machine's per-axis arrays, so a run stopped and started again goes on from each rail's
// step. Tests drive it tick by tick with tmrProcessEngineOPT_Timer on the simulated machine
// in the station's virtual time.
class RunEngine {
 public:
  explicit RunEngine(Station& st);
  ~RunEngine();
  RunEngine(const RunEngine&) = delete;
  RunEngine& operator=(const RunEngine&) = delete;

  // The timer's event: one tick while the run's timer is on. A tick never starts while an
  // earlier one still runs (it waits inside a move, a script or a dialog, where window
  // events and so further timer events run): such an event is skipped.
  void tmrProcessEngineOPT_Timer();

  // Starts the real timer (200 ms) that sends the events; the program's production screen
  // does, tests step the engine themselves.
  void startTimer();

  bool ticking() const { return timer_.ticking(); }
  // Timer events skipped because a tick was running.
  int skippedTicks() const { return timer_.skipped(); }

  // How many passes over the rails one tick may make while drilling sequences go on; beyond
  // it the run is stopped and the operator told.
  static constexpr int kMaxPasses = 100;

 private:
  void tick();
  void stepRail(RunTick& tick, int rail);
  bool repeatPass(const RunTick& tick) const;

  Station& st_;
  GuardedTimer timer_;
};

// The rail's position in inches: MINDIM + |encoder counts / STEPINCH|.
float Rail_Position(Station& st, int rail);

// The first machine script that the automatic run needs on the rail and the station lacks:
// the rail's move script, the saw stroke (unless NO_SAW.txt) and, on a semi-automatic pusher,
// the operator's CONTINUE script. A missing script ends quietly, as if its step were done, so
// without them the run would book pieces never positioned or cut. Nothing in demonstration
// mode, which runs no script, nor on a fabrication-sequence machine, whose run checks its own.
std::optional<QString> Automatic_Run_Missing_Script(Station& st, int rail);
