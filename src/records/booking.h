#pragma once

#include <QString>
#include <functional>

#include "platform/db/database.h"
#include "records/booking_result.h"
#include "records/counters.h"
#include "records/report_store.h"

class Station;

// Booking records and counters together with a caller's own writes, wholly or not at all.
//
// The production run books a cut as one unit: the cut-list row, the records and the
// counters. It opens its cut list and hands the connection to Run_Booking, which attaches
// VRO_REPORT.MDB and VRORPT.MDB to it and runs the caller's writes in one transaction over
// the three files:
//
//   Database list;
//   openStationDatabase(list, st, "cutlist.mdb");
//   const BookingResult r = Run_Booking(st, list, [&](RecordsAttachment& records) {
//     if (!list.exec("UPDATE ... SET QTY_CUT = QTY_CUT + ? ...", {...}))
//       return BookingResult::Failed(BookingStage::Caller, list.lastError(), "cut-list row");
//     if (auto b = records.ADD_REPORT_DATA(piece); !b.written()) return b;
//     if (auto b = records.Update_REPORT_DATA({qty, counter::Cuts, rail}); !b.written()) return b;
//     return records.Update_REPORT_DATA({qty, counter::Pieces, rail});
//   });
//
// A failure rolls everything back; Run_Booking then repairs what it can and runs the
// writes once more. What still fails is logged with its rows and returned; a caller whose
// own write must not wait for the records (a failed record never holds the machine) then
// books its own part alone. The engine's journal makes the commit atomic across the attached files,
// also when the process dies half way: the next open rolls an unfinished one back.

// The records' databases attached to a caller's connection for the length of one booking.
// The connection must be open and outside a transaction; they are detached again when the
// attachment ends.
class RecordsAttachment {
 public:
  static inline const QString kReportSchema = QStringLiteral("cl_vro_report");
  static inline const QString kCountersSchema = QStringLiteral("cl_vrorpt");

  RecordsAttachment(Station& st, Database& db);
  ~RecordsAttachment();
  RecordsAttachment(const RecordsAttachment&) = delete;
  RecordsAttachment& operator=(const RecordsAttachment&) = delete;

  // Writes inside the caller's transaction; nothing is committed or rolled back here.
  BookingResult ADD_REPORT_DATA(ReportRecord& record);
  BookingResult Update_REPORT_DATA(const CounterUpdate& update);

 private:
  Station& st_;
  Database& db_;
  BookingResult report_;    // why VRO_REPORT.MDB is not attached
  BookingResult counters_;  // why VRORPT.MDB is not attached
};

// Runs `book` in one transaction over `db` with the records attached, and commits when it
// returns a written result. See above.
BookingResult Run_Booking(Station& st, Database& db,
                          const std::function<BookingResult(RecordsAttachment&)>& book);

// Runs `write` in one transaction of `db`: commits when it returns a written result, rolls
// back otherwise. A failure of the transaction itself is reported at `stage`.
BookingResult Write_In_Transaction(Database& db, BookingStage stage,
                                   const std::function<BookingResult()>& write);

// Runs one attempt of a booking; after a failure logs it (`who` names the booking), repairs
// what can be repaired and runs it once more. What still fails is logged with its row.
BookingResult Book_Twice(Station& st, const QString& who,
                         const std::function<BookingResult()>& attempt);

// A database error that means the file itself is damaged or unreadable.
bool Is_Damaged_Database(const DbError& error);
