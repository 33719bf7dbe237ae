#include "services/guarded_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

TEST(GuardedTimer, TicksOnlyWhileArmedAndSkipsEventsThatComeDuringATick) {
  bool armed = false;
  int ticks = 0;
  bool tickingInside = false;
  GuardedTimer* self = nullptr;
  GuardedTimer timer(
      50, [&] { return armed; },
      [&] {
        ++ticks;
        tickingInside = self->ticking();
        self->fire();  // an event that comes while the tick waits
      });
  self = &timer;

  timer.fire();
  EXPECT_EQ(ticks, 0) << "the switch is off";
  EXPECT_EQ(timer.skipped(), 0);

  armed = true;
  timer.fire();
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(tickingInside);
  EXPECT_EQ(timer.skipped(), 1);
  EXPECT_FALSE(timer.ticking());
  timer.fire();
  EXPECT_EQ(ticks, 2) << "the next event after a tick ticks again";
  EXPECT_EQ(timer.skipped(), 2);
}

TEST(GuardedTimer, TheStartedTimerSendsTheEvents) {
  int ticks = 0;
  GuardedTimer timer(
      1, [] { return true; }, [&] { ++ticks; });
  timer.start();
  timer.start();  // a second start keeps the one timer
  QElapsedTimer waited;
  waited.start();
  while (ticks < 3 && waited.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_GE(ticks, 3);
}
