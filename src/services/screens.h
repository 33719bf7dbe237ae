#pragma once

#include <QtCore/qobjectdefs.h>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QWidget;
class Station;

// The screen registry: lower code opens a higher screen by its name (screen_names.h)
// without knowing its class. The program's wiring (app/wiring.cpp) registers every
// screen that is built; a name nobody registered opens the placeholder that names the
// screen, so every button that leads to a screen still to come shows where it leads.
class ScreenRegistry {
 public:
  // Opens the screen; `opener` is the screen it was opened from (may be null).
  using Opener = std::function<void(Station&, QWidget* opener)>;

  void add(const QString& name, Opener open) { openers_[name] = std::move(open); }
  const Opener* find(const QString& name) const {
    const auto it = openers_.find(name);
    return it == openers_.end() ? nullptr : &it->second;
  }

 private:
  std::map<QString, Opener> openers_;
};

// Opens the screen registered under `name`, or its placeholder. True when the real
// screen was opened: a caller that waits for the screen's answer waits only then.
bool Open_Screen(Station& st, const QString& name, QWidget* opener = nullptr);

// Screens shown one at a time: when a visible top-level window of `screen`'s class is
// open, brings it to the front and returns true; the caller then opens no second one.
bool Raise_Open_Window(const QMetaObject& screen);

// Marks a screen as the station's own, so that the lookups below find it.
void Mark_Station_Screen(QWidget& screen, Station& st);
// Whether the screen was marked as the station's own.
bool Is_Station_Screen(const QWidget& screen, Station& st);
// Screens shown one at a time per station (a second tap of their button, a bounce of the
// touch screen): brings the station's open one to the front and returns it; null when none
// is open, and the caller opens one.
QWidget* Raise_Station_Screen(Station& st, const QMetaObject& screen);

// A button of a placeholder (caption, action).
struct PlaceholderButton {
  QString caption;
  std::function<void()> action;
};

// The placeholder of a screen not built yet: a small window in front of the others whose
// caption names the screen, with a RETURN button and the opener's extra buttons. There
// is one per screen: opening it again brings the open one to the front. Closing it
// enables its opener again (a screen may disable itself while another is open).
// Returns the window (deleted when closed).
QWidget* Show_Placeholder(Station& st, QWidget* opener, const QString& screenName,
                          const std::vector<PlaceholderButton>& buttons = {});

// The caption of a placeholder window.
QString Placeholder_Caption(const QString& screenName);
