/*
 * Turns each notice into one line of text in `told`, in order of arrival, so a test can compare a
 * whole sequence with a list of strings. The Station must outlive the object, whose destructor
 * still calls it.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "services/front_screen.h"
#include "services/station.h"

// A screen in front for as long as it lives: writes down every notice lower code gives
// it, and runs `onRefresh` at each position refresh.
class RecordingFrontScreen : public FrontScreen {
 public:
  explicit RecordingFrontScreen(Station& st) : st_(st) { st_.frontScreens.shown(*this); }
  ~RecordingFrontScreen() override { st_.frontScreens.closed(*this); }
  // A copy would be reported closed without ever having been shown.
  RecordingFrontScreen(const RecordingFrontScreen&) = delete;
  RecordingFrontScreen& operator=(const RecordingFrontScreen&) = delete;

  void refreshPositions() override {
    // Noted before the callback runs, so notices that `onRefresh` itself causes come after
    // "refresh".
    told << QStringLiteral("refresh");
    if (onRefresh) onRefresh();
  }
  void showRailPosition(int rail, const QString& text) override {
    told << QStringLiteral("rail %1 at %2").arg(rail).arg(text);
  }
  void enableAfterLoad() override { told << QStringLiteral("enable"); }
  void showProgress(int percent) override { told << QStringLiteral("progress %1").arg(percent); }
  void endProgress() override { told << QStringLiteral("progress ends"); }
  void calibrationMessage(const QString& text) override {
    // No space follows the colon: the text "WAIT" gives "calibration:WAIT", distinct from the wait
    // notice's "calibration wait".
    told << QStringLiteral("calibration:") + text;
  }
  void showStatusBar(const QString& text) override { told << QStringLiteral("status bar:") + text; }
  void calibrationWaitNotice() override { told << QStringLiteral("calibration wait"); }
  void showDemoMode(bool disableButtons) override {
    told << (disableButtons ? QStringLiteral("demo, buttons off") : QStringLiteral("demo"));
  }

  QStringList told;
  std::function<void()> onRefresh;

 private:
  Station& st_;
};
