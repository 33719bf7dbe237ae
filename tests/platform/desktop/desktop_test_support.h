#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include "common/test_station.h"

// A fake outside program: it writes its working folder and then its arguments, one per
// line, into `out`, and then stays for `staySeconds` (so a test can close it).
inline void writeRecorder(TestStation& t, const QString& relative, const QString& out,
                          int staySeconds = 0) {
  QString script = QString(
                       "#!/bin/sh\npwd > '%1.tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                       "'%1.tmp'; done\nmv '%1.tmp' '%1'\n")
                       .arg(out);
  if (staySeconds > 0) script += QString("exec sleep %1\n").arg(staySeconds);
  t.write(relative, script.toUtf8());
  QFile::setPermissions(t.path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The fake program runs on its own; wait (briefly, in real time) for what it wrote.
inline QStringList waitForLines(const QString& path) {
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(10);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
