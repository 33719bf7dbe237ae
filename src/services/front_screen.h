#pragma once

#include <QString>
#include <vector>

// What lower code tells the screen in front: the one way the machine, the scripts and the
// optimizer reach a screen. A screen that takes these notices derives from FrontScreen,
// registers itself with the station when it is shown (`FrontScreens::shown`) and
// unregisters when it closes (`closed`); a notice it does not override does nothing. With
// no screen registered the notices go to a null screen.
class FrontScreen {
 public:
  virtual ~FrontScreen() = default;

  // Refreshes the position displays: after a scripted move and during a serial move
  // (never while a homing script runs).
  virtual void refreshPositions() {}
  // Shows a rail's position text (the production screen's position box).
  virtual void showRailPosition(int /*rail*/, const QString& /*text*/) {}
  // The load prompt of a homing has closed: the screen may be used again.
  virtual void enableAfterLoad() {}
  // Progress of long work (1 to 99), and its end (the progress window closes).
  virtual void showProgress(int /*percent*/) {}
  virtual void endProgress() {}
  // The text that names the step of long work under way (the list manager's panel).
  virtual void showPanelText(const QString& /*text*/) {}
  // The production screen's status bar while lower code waits on outside work (the order
  // database of the import); an empty text clears it.
  virtual void showStatusBar(const QString& /*text*/) {}
  // The calibration screen: a timed jog's warning for its message box (shown only while
  // its message flag is on), and each turn of an input wait while its eyes are blocked.
  virtual void calibrationMessage(const QString& /*text*/) {}
  virtual void calibrationWaitNotice() {}
  // The station has gone into demonstration mode (the serial network check): the caption
  // and, when asked, the buttons that would drive the machine disabled.
  virtual void showDemoMode(bool /*disableButtons*/) {}
  // HOME MACHINE has begun (from its button, the start-up or a move).
  virtual void homingStarted() {}
  // A plan builder has put a pattern of a rail's plan on the rail (a new plan's first
  // pattern, or the next one after a pattern without pieces): the production screen works
  // out its drop, minimum length, yield and pull text as its own pattern step does.
  virtual void patternShown(int /*rail*/) {}
};

// The screens that registered, the last one shown in front. When the screen in front
// closes, the one under it is in front again.
class FrontScreens {
 public:
  FrontScreen& current() { return stack_.empty() ? null_ : *stack_.back(); }
  // The screen comes to the front (again).
  void shown(FrontScreen& screen) {
    closed(screen);
    stack_.push_back(&screen);
  }
  // The screen closes: it is no longer told anything.
  void closed(FrontScreen& screen) { std::erase(stack_, &screen); }

 private:
  std::vector<FrontScreen*> stack_;
  FrontScreen null_;
};
