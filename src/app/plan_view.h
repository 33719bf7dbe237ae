#pragma once

class QWidget;
class Station;

// Until the production screen is built, its placeholder offers this view of what the
// rails hold: each rail's pattern shown and its last, its status line (the stock to
// pull), the pieces of the pattern shown, the pull items and the rows of its plan table.
// Returns the window (deleted when closed).
QWidget* Show_Plan_View(Station& st, QWidget* opener = nullptr);
