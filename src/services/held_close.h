#pragma once

#include <QWidget>
#include <functional>

// The handlers of a screen that wait (a script, a message, a keypad, the engine's tick) let
// events run meanwhile, and a close then would delete the screen under them. A close asked for
// while one runs is held back and made when the last of them has returned.
class HeldClose {
 public:
  // Runs `handler`. False when the screen was closed at its end (a close was held back
  // meanwhile): the caller touches the screen no more.
  bool run(QWidget& screen, const std::function<void()>& handler) {
    ++running_;
    handler();
    --running_;
    if (running_ > 0 || !held_) return true;
    held_ = false;
    screen.close();
    return false;
  }
  // True while a handler runs: the close is held back until it returns.
  bool hold() {
    if (running_ == 0) return false;
    held_ = true;
    return true;
  }

 private:
  int running_ = 0;
  bool held_ = false;
};
