/*
 * Kills a writing child process at a random moment, so that a test can look at what it left on
 * disk. The parent starts the child, waits for its "ready" line, lets it run and kills it; the
 * child side builds its station from an environment variable and prints that line. Both sides
 * depend on this order.
 */
#include "kill_child.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "common/scripted_dialogs.h"
#include "services/clock.h"
#include "services/station.h"

namespace {

// Reads the child's output until its line "ready"; false when it ends or stays silent first.
// A test binary prints its own header lines before that.
bool waitForReady(QProcess& child) {
  const QDeadlineTimer deadline(30000);
  for (;;) {
    // Lines already buffered are read before waiting, since waitForReadyRead waits for new data
    // and would miss a "ready" that has arrived.
    while (child.canReadLine())
      if (child.readLine().trimmed() == "ready") return true;
    if (deadline.hasExpired() || !child.waitForReadyRead(int(deadline.remainingTime())))
      return false;
  }
}

void killStarted(QProcess& child, const QString& program, const QStringList& args,
                 QRandomGenerator& random, int maxMicroseconds,
                 const std::function<void()>& watch = {}) {
  child.start(program, args);
  ASSERT_TRUE(child.waitForStarted()) << program.toStdString();
  ASSERT_TRUE(waitForReady(child)) << child.readAllStandardError().toStdString();
  const int wait = random.bounded(maxMicroseconds);
  // The watch runs back to back on this thread, so the kill waits for the call in progress to
  // return.
  if (watch) {
    QElapsedTimer watched;
    watched.start();
    while (watched.nsecsElapsed() < qint64(wait) * 1000) watch();
  } else {
    QThread::usleep(wait);
  }
  child.kill();
  ASSERT_TRUE(child.waitForFinished(20000));
  // A killed process counts as crashed; a normal exit means the child ended before the kill and
  // nothing was interrupted.
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
}

}  // namespace

void Kill_Child_Mid_Write(const QString& program, const QStringList& args, QRandomGenerator& random,
                          int maxMicroseconds) {
  QProcess child;
  killStarted(child, program, args, random, maxMicroseconds);
}

void Kill_Child_Mid_Write(const Test_Child& test, QRandomGenerator& random, int maxMicroseconds,
                          const std::function<void()>& watch) {
  QProcess child;
  // The given environment replaces the inherited one entirely, so it starts as a copy of the
  // parent's.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(test.variable, test.folder);
  for (const auto& [name, value] : test.more) env.insert(name, value);
  child.setProcessEnvironment(env);
  killStarted(child, QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + test.test}, random, maxMicroseconds, watch);
}

std::unique_ptr<Station> Test_Child_Station(const char* variable) {
  const QString folder = QString::fromLocal8Bit(qgetenv(variable));
  if (folder.isEmpty()) return nullptr;
  auto st = std::make_unique<Station>(folder, std::make_unique<ManualClock>(),
                                      std::make_unique<ScriptedDialogs>());
  std::puts("ready");
  // Output to a pipe is buffered; unflushed, the line could stay in the child until the parent
  // gives up after 30 seconds.
  std::fflush(stdout);
  return st;
}
