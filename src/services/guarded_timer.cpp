/*
 * Creates its QTimer on the first start() and sends each timeout to fire(), which runs the tick
 * only while armed and not inside another tick.
 */
#include "services/guarded_timer.h"

#include <QTimer>

GuardedTimer::GuardedTimer(int intervalMs, std::function<bool()> armed, std::function<void()> tick)
    : intervalMs_(intervalMs), armed_(std::move(armed)), tick_(std::move(tick)) {}

GuardedTimer::~GuardedTimer() = default;

void GuardedTimer::start() {
  // Created once: a repeated start() restarts the interval without connecting fire() twice.
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(intervalMs_);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { fire(); });
  }
  timer_->start();
}

void GuardedTimer::fire() {
  if (!armed_()) return;
  if (ticking_) {
    ++skipped_;
    return;
  }
  ticking_ = true;
  tick_();
  ticking_ = false;
}
