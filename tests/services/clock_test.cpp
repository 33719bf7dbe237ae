/*
 * Checks that Delay waits on the station's clock, lets queued events run and carries on across a
 * date change. Each test builds its own station, so elapsed time starts afresh.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "common/test_station.h"

TEST(Delay, WaitsInVirtualTimeAndLetsEventsRun) {
  TestStation t;
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });  // a button press queued meanwhile
  const qint64 start = t.clock->elapsedMs();
  Delay(t->clock(), 0.1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(t.clock->elapsedMs() - start, 100);
}

TEST(Delay, ZeroOrNegativeReturnsAtOnce) {
  TestStation t;
  for (double s : {0.0, -1.0}) {
    Delay(t->clock(), s);
    EXPECT_EQ(t.clock->elapsedMs(), 0);
  }
}

TEST(Delay, SpansMidnightWithoutRestarting) {
  TestStation t;
  // The one-second wait ends at 00:00:00.500 the next day, so a count based on time of day would
  // jump backwards.
  t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 500)));
  const qint64 start = t.clock->elapsedMs();
  Delay(t->clock(), 1.0);
  EXPECT_EQ(t.clock->elapsedMs() - start, 1000);
  EXPECT_EQ(t.clock->now().date(), QDate(2026, 12, 15));
}
