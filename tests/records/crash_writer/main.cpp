// The child of the records' crash test: books cuts as the production run does (the cut-list
// row, the records and the counters in one unit) as fast as it can, until it is killed.
// Prints "ready" once the first cut is booked.
#include <QCoreApplication>
#include <cstdio>

#include "platform/db/database.h"
#include "records/booking.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString part = QString::fromUtf8(argv[2]);
  Station st(folder);
  st.shell.STATION_NAME = "LINE2";
  Database list;
  if (!list.open(folder + "/cutlist.mdb")) return 3;

  for (int n = 0;; ++n) {
    const BookingResult result = Run_Booking(st, list, [&](RecordsAttachment& records) {
      if (!list.exec("UPDATE LIST SET QTY_CUT = QTY_CUT + 2"))
        return BookingResult::Failed(BookingStage::Caller, list.lastError(), "LIST");
      ReportRecord record;
      record.JOB_NAME = "JOB";
      record.NAME = part;
      record.FINISH = "WHITE";
      record.YIELD = "91.5%";
      if (n % 4 == 0) {  // a new stock length
        record.BATCH = 1;
        record.LENGTH = 240;
        record.ORDER = "STOCK SIZE";
        BookingResult r = records.ADD_REPORT_DATA(record);
        if (r.written()) r = records.Update_REPORT_DATA({1, counter::Sticks, 0});
        if (r.written()) r = records.Update_REPORT_DATA({1, counter::Patterns, 0});
        if (!r.written()) return r;
      }
      record.BATCH = 0;
      record.QTY = 2;
      record.LENGTH = 36 + n % 7;
      record.ORDER = "PO" + QString::number(n);
      BookingResult r = records.ADD_REPORT_DATA(record);
      if (r.written()) r = records.Update_REPORT_DATA({2, counter::Cuts, 0});
      if (r.written()) r = records.Update_REPORT_DATA({2, counter::Pieces, 0});
      return r;
    });
    if (!result.written()) {
      std::fprintf(stderr, "booking %d failed: %d %s\n", n, result.error.number,
                   qPrintable(result.error.description));
      return 1;
    }
    if (n == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
