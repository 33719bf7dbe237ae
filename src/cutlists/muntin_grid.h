#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "cutlists/cutlist_record.h"

// The window muntin-grid calculator: one window's glazing size and lite layout become the
// muntin bars (and, in fish-mouth style, the short pieces between them) that the notcher
// cuts, each with its notch positions in the remarks: "\" after each distance, the first
// from the bar's end to the first crossing's centre, each further one from crossing to
// crossing.

struct MuntinWindow {
  QString order, part, finish, bin;
  int quantity = 0;
  double width = 0, height = 0;              // glazing size
  double widthOffset = 0, heightOffset = 0;  // taken off the bars too
  int litesWide = 0, litesHigh = 0;          // openings across and down
  double gridWidth = 0;                      // visible width of a muntin
  double gridDeduct = 0;                     // fish mouth: what a crossing takes off a piece
  double cutback = 0;                        // spacer allowance
};

struct MuntinStyle {
  bool fishMouth = false;   // FISH_MOUTH: horizontal bars cut into a piece per lite
  bool equalLength = true;  // EQUAL_LENGTH (fish mouth): equal pieces, else equal lites
};

// What ADD TO LIST refuses, and the box that gets the focus.
struct MuntinRefusal {
  QString message;
  QString control;
};
std::optional<MuntinRefusal> checkMuntinWindow(const MuntinWindow& w, const MuntinStyle& style);

// A bar lists its crossings in its remarks, which the list holds up to 255 characters of: at
// least two characters a crossing after the leading "\" allow a bar 127 crossings, so 128
// lites across and down.
inline constexpr int kMuntinRemarksWidth = 255;
inline constexpr int kMostMuntinLites = (kMuntinRemarksWidth - 1) / 2 + 1;

// Why the window's bars cannot go into the list (empty: they can). Before the rows are built:
// no window (a quantity of 0), a quantity the list cannot hold, or more lites than a bar's
// remarks can list.
QString muntinMisfit(const MuntinWindow& w);
// On the rows built: a bar whose notches run off it (more bars than the window has room for)
// or do not fit in its remarks.
QString muntinMisfit(const std::vector<CUTLIST_RECORD>& rows);

// The rows of one window, in the order they are added; lengths and distances rounded by
// the display mask (LENGTH_FORMAT).
std::vector<CUTLIST_RECORD> muntinRows(const MuntinWindow& w, const MuntinStyle& style,
                                       const QString& lengthFormat);
