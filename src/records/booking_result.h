#pragma once

#include <QString>

#include "platform/db/db_error.h"

// An error as the error log shows it: the number, "-" and the engine's description.
inline QString Error_Text(const DbError& e) {
  return QString::number(e.number) + "-" + e.description;
}

// Where a booking failed.
enum class BookingStage {
  None,
  ReportDatabase,     // VRO_REPORT.MDB did not open
  PartTable,          // the part table could not be made or written
  OptimizationTable,  // OPTIMIZATION could not be made or written
  Counters,           // VRORPT.MDB or its counter rows
  Caller,             // the caller's own writes in the same transaction
};

// What became of a booking: written wholly, or not at all, with where and why, and the
// row that was not written (as the error log shows it).
struct BookingResult {
  BookingStage stage = BookingStage::None;
  DbError error;
  QString row;

  bool written() const { return !error; }
  static BookingResult Failed(BookingStage stage, const DbError& error, const QString& row = {}) {
    return {stage, error, row};
  }
};
