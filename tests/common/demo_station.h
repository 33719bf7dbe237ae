#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "common/test_station.h"

// The visible top-level window of that object name, or null.
inline QWidget* OpenWindow(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible()) return w;
  return nullptr;
}

// A copy of the demo station folder. The windows the test left open go with it, so that no
// later test finds them (or their timers) working on a station that is gone.
struct DemoStationTest : ::testing::Test {
  TestStation t;

  void SetUp() override { t.copyDemo(); }
  void TearDown() override {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && !w->parentWidget()) delete w.data();
  }
};
