#pragma once

#include <functional>
#include <memory>

class QTimer;

// The timer of an engine stepped tick by tick: an event runs one tick while the owner's
// switch (`armed`) is on. A tick waits inside moves, scripts and message boxes, where window
// events and so further timer events run; an event that comes while a tick runs is skipped
// and counted. The real timer runs once started; tests send the events themselves (fire).
class GuardedTimer {
 public:
  GuardedTimer(int intervalMs, std::function<bool()> armed, std::function<void()> tick);
  ~GuardedTimer();
  GuardedTimer(const GuardedTimer&) = delete;
  GuardedTimer& operator=(const GuardedTimer&) = delete;

  // One timer event.
  void fire();
  // Starts the real timer.
  void start();

  bool ticking() const { return ticking_; }
  // Events skipped because a tick was running.
  int skipped() const { return skipped_; }

 private:
  int intervalMs_;
  std::function<bool()> armed_;
  std::function<void()> tick_;
  bool ticking_ = false;
  int skipped_ = 0;
  std::unique_ptr<QTimer> timer_;
};
