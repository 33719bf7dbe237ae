#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "cutlists/order_format.h"

// Window orders for the muntin notcher: each window with a muntin grid becomes up to two
// rows, its horizontal and its vertical bars, with the notch positions where the crossing
// bars meet each bar in the remarks ("\" after each distance).

// The width of a muntin, inches.
inline constexpr double kMuntinWidth = 0.625;

// What runs on from window to window over all files of one import: the notch bins
// (rack, slot letter, number) and the cut back that the last GKV record set.
struct NotchRun {
  int rack = 1;
  int letter = 0;  // 0 for "A"
  int number = 0;  // 1 to BIN_ROWS; 0 before the first window
  float cutback = 0;

  // The next window's bin: the number moves on, then the letter, then the rack.
  void nextWindow(int binRows, int binSlots);
  // The slot, e.g. "B3".
  QString slot() const;
};

// The notch list of a bar crossed by `crossing` bars spread over `span` (inches), with
// the grid offset `extra` and the cut back; the distances are given in inches times `unit`.
QString notchList(int crossing, double span, double extra, double cutback, double unit = 1);
// The notch list of custom positions (inches), given as distances from the bar's end, in
// inches times `unit`.
QString customNotchList(const std::vector<double>& positions, double unit = 1);

// A comma-separated notch file (any mask but "*.gkv"), its sizes in inches. The rows get the
// station's display unit.
OrderParse MERGE_NOTCH_CSV(const QStringList& lines, const OrderFormat& format, NotchRun& run);

// A GKV file: a header whose length is the 32-bit number at byte 674, then records of
// 520 bytes with lengths in millimetres. The rows get the station's display unit. Sets the
// run's cut back (inches) to the last record's.
OrderParse MERGE_GKV(const QByteArray& bytes, const OrderFormat& format, NotchRun& run);
