#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;
class Station;

// Screens of later subsystems that are not built yet: a small window whose caption names
// the screen, with a RETURN button. The opener may pass extra buttons (caption, action).
struct PlaceholderButton {
  QString caption;
  std::function<void()> action;
};

// Shows the placeholder of `screenName` on top of `opener`; `onClose` runs when it
// closes. Returns the window (deleted when closed).
QWidget* Show_Placeholder(Station& st, QWidget* opener, const QString& screenName,
                          const std::vector<PlaceholderButton>& buttons = {},
                          const std::function<void()>& onClose = {});

// The caption of a placeholder window.
QString Placeholder_Caption(const QString& screenName);
