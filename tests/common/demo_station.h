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

// Deletes every window the test left open but the one of `keep`'s object name. Only windows
// without a parent go: their dialogs and popups go with them. (A combo box's popup is a
// top-level widget too; deleted on its own it leaves the box holding a dangling pointer.)
inline void CloseWindows(const QString& keep = {}) {
  QList<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!w->parentWidget() && (keep.isEmpty() || w->objectName() != keep)) windows << w;
  for (const QPointer<QWidget>& w : windows) delete w.data();
}

// A copy of the demo station folder. The windows the test left open go with it, so that no
// later test finds them (or their timers) working on a station that is gone.
struct DemoStationTest : ::testing::Test {
  TestStation t;

  void SetUp() override { t.copyDemo(); }
  void TearDown() override { CloseWindows(); }
};
