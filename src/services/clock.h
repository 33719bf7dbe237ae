#pragma once

#include <QDateTime>
#include <QElapsedTimer>

// The one clock of the program. Every wait (delays, polls of moves and scripts, the
// simulated machine's motion) reads and advances time through it, so tests can run a
// whole machine cycle in virtual time without sleeping.
class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic milliseconds since the clock was made; immune to midnight and to
  // changes of the computer's time.
  virtual qint64 elapsedMs() const = 0;

  // The wall-clock time, for log stamps and production records.
  virtual QDateTime now() const = 0;

  // One turn of a wait: lets queued window events run, then lets at most `ms`
  // milliseconds pass.
  virtual void idle(qint64 ms) = 0;
};

// Real time: events run on every turn, the thread sleeps briefly between turns.
class SteadyClock : public Clock {
 public:
  SteadyClock();
  qint64 elapsedMs() const override;
  QDateTime now() const override;
  void idle(qint64 ms) override;

 private:
  QElapsedTimer timer_;
};

// Virtual time for tests and simulations: a turn runs the queued events once and
// advances time by the whole step at once.
class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
  qint64 elapsedMs() const override { return elapsed_; }
  QDateTime now() const override { return start_.addMSecs(elapsed_); }
  void idle(qint64 ms) override;

  void advance(qint64 ms) { elapsed_ += ms > 0 ? ms : 0; }
  void setNow(const QDateTime& when) { start_ = when.addMSecs(-elapsed_); }

 private:
  QDateTime start_;
  qint64 elapsed_ = 0;
};

// Waits `seconds` (fractions allowed; 0 or less returns at once) while window events
// keep running.
void Delay(Clock& clock, double seconds);
