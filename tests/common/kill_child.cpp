#include "kill_child.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

void Kill_Child_Mid_Write(const QString& program, const QStringList& args, QRandomGenerator& random,
                          int maxMicroseconds) {
  QProcess child;
  child.start(program, args);
  ASSERT_TRUE(child.waitForStarted()) << program.toStdString();
  ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
  QThread::usleep(random.bounded(maxMicroseconds));
  child.kill();
  ASSERT_TRUE(child.waitForFinished(20000));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
}
