#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <initializer_list>

class QLabel;
class QGridLayout;
class QPushButton;
class QTreeWidget;
class QWidget;
class Station;

// Helpers that keep operator windows in front and paint screen backgrounds.
//
// Colours are 32-bit values in the system's own layout: red in the low byte, then
// green, then blue (0x00BBGGRR).

// The colour at 30 percent brightness; halves round up.
quint32 Darken_Color(quint32 colour);

quint32 ToSystemColour(const QColor& colour);
QColor FromSystemColour(quint32 colour);

// The background ramp for an object of the given size: from `start` at the top (or left)
// to Darken_Color(start) at the bottom (or right). Direction "V" darkens downward,
// anything else darkens to the right.
QImage GradientImage(const QSize& size, const QColor& start, const QString& direction);

// Paints the widget's background as the ramp of its own background colour; its child
// controls stay on top. Repeated calls start again from the original colour. False when
// there is no widget or it has no area to paint.
bool Paint_Gradient(QWidget* object, const QString& direction);

// Sizes a full-screen window to its screen's working area. The maximised and full-screen
// states alone leave a window at its own size where no window manager applies them (a
// kiosk display, the VNC desktop), so each full-screen screen calls this before it shows.
void Fill_Screen(QWidget* window);

// A command button of the touch screens: bold 12-point caption, at least 48 pixels high,
// the control's name as its object name; an Enter typed in its window never presses it.
QPushButton* Touch_Button(QWidget* parent, const QString& name, const QString& caption);
// The touch buttons of a screen in rows of `perRow`, in the order given, each column as wide
// as the others: one long row of touch-sized buttons runs past a 1024-pixel screen.
QGridLayout* Touch_Button_Rows(std::initializer_list<QPushButton*> buttons, int perRow);

// The caption above a screen's grid: bold 14-point, centred.
QLabel* Grid_Caption(QWidget* parent, const QString& name);

// Puts a window into the layer of windows that stay in front of all others, without
// moving or resizing it. A missing window shows "SET WINDOW ERROR--" and the reason.
void SetFormOnTopHWND(Station& st, QWidget* window);
// Puts a window back into the normal layer and shows it.
void ClearFormOnTopHWND(Station& st, QWidget* window);
// Raises a window to the top of its layer without changing the layer.
void SetFormOnTopOnlyHWND(Station& st, QWidget* window);
// Topmost on or off, as the two routines above.
void Make_Window_TopMost(Station& st, QWidget* window, bool vboolOn);

// Fills a two-column list from a file of comma-separated values: the first two values
// are the column headers, every following pair one row. False when the file cannot be
// read (the list is then left empty).
bool load_list_box_two(QTreeWidget* list, const QString& path);

// Layout code of some screens calls it where nothing is to be done.
inline void Do_Nothing() {}
// Kept for its name only: whether a window shows in the task bar is left to the window.
inline void setShowInTaskbar(QWidget*, bool) {}
