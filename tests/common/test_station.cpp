/*
 * Builds a Station on a temporary folder and keeps plain pointers to its clock and dialogs, so a
 * test can steer both. The file helpers take paths relative to that folder.
 */
#include "common/test_station.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestStation::TestStation() {
  auto clockOwned = std::make_unique<ManualClock>();
  auto dialogsOwned = std::make_unique<ScriptedDialogs>();
  // Taken before the moves below, which leave both owners empty.
  clock = clockOwned.get();
  dialogs = dialogsOwned.get();
  station = std::make_unique<Station>(dir.path(), std::move(clockOwned), std::move(dialogsOwned));
}

TestStation::~TestStation() {
  // The members go only after this body, so the station still exists while the widgets are
  // deleted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestStation::write(const QString& relative, const QByteArray& bytes) const {
  const QString file = path(relative);
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  // A failed ASSERT leaves only this function; the caller runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
  f.write(bytes);
}

void TestStation::copyDemo() const {
  // Two levels up: fixtures in /a/tests/fixtures give /a/demo.
  const QDir demo(QDir(fixturePath("")).filePath("../../demo"));
  QDirIterator files(demo.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile in(files.next());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << in.fileName().toStdString();
    write(demo.relativeFilePath(in.fileName()), in.readAll());
  }
}

QByteArray TestStation::read(const QString& relative) const {
  QFile f(path(relative));
  // A missing file reads the same as an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QString fixturePath(const QString& relative) {
  const QByteArray root = qgetenv("CUTLINE_FIXTURES");
  return QDir(QString::fromLocal8Bit(root)).filePath(relative);
}
