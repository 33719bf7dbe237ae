/*
 * Runs waits in real or virtual time: Delay sets a deadline on the given clock and calls idle
 * until elapsedMs reaches it, so the clock passed in decides whether the thread sleeps.
 */
#include "services/clock.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>

SteadyClock::SteadyClock() {
  timer_.start();
}

qint64 SteadyClock::elapsedMs() const {
  return timer_.elapsed();
}

QDateTime SteadyClock::now() const {
  return QDateTime::currentDateTime();
}

void SteadyClock::idle(qint64 ms) {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  // Short naps keep buttons and timers responsive during long waits.
  const qint64 nap = std::clamp<qint64>(ms, 0, 2);
  if (nap > 0) QThread::msleep(static_cast<unsigned long>(nap));
}

ManualClock::ManualClock(QDateTime start) : start_(std::move(start)) {}

void ManualClock::idle(qint64 ms) {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  // Even a step of 0 advances 1 ms, so a polling loop on this clock makes progress.
  advance(std::max<qint64>(ms, 1));
}

void Delay(Clock& clock, double seconds) {
  // The negated test also returns at once for NaN.
  if (!(seconds > 0)) return;
  const qint64 end = clock.elapsedMs() + static_cast<qint64>(std::llround(seconds * 1000.0));
  while (clock.elapsedMs() < end) clock.idle(end - clock.elapsedMs());
}
