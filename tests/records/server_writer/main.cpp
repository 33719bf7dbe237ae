// The child of the server tests: one station that records cuts and sends them to the server
// as the end of a list does, round after round. The station's settings (cutline.ini) name
// the server. Prints "ready" after its first update; with a number of rounds it ends after
// them, without one it goes on until it is killed.
//   server_writer <station folder> <station name> <part> [rounds]
// With --mirror in place of the part it rewrites its cut list ORDER-1 and its rack RACK1
// each round (generation n: n % 7 + 3 rows holding n) and mirrors them to the server.
#include <QCoreApplication>
#include <cstdio>

#include "platform/db/database.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "records/server_sync.h"
#include "services/station.h"

namespace {

// Replaces the rows of `table` with generation n, in one transaction.
bool Write_Generation(const QString& path, const QString& table, int n) {
  Database db;
  if (!db.open(path) || !db.transaction()) return false;
  bool ok = db.exec("DELETE FROM " + quoteIdentifier(table));
  for (int i = 0; ok && i < n % 7 + 3; ++i)
    ok = db.exec("INSERT INTO " + quoteIdentifier(table) + " (NAME, QTY) VALUES (?, ?)",
                 {QStringLiteral("G%1-%2").arg(n).arg(i), n});
  return ok && db.commit();
}

int Mirror_Rounds(Station& st) {
  for (int n = 0;; ++n) {
    if (!Write_Generation(st.files.path("cutlist.mdb"), "ORDER-1", n) ||
        !Write_Generation(st.files.path("DROPBINS.MDB"), "RACK1", n)) {
      std::fprintf(stderr, "generation %d not written\n", n);
      return 1;
    }
    UPDATE_NETWORK_DATABASE(st, QStringLiteral("ORDER-1"));
    if (n == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  Station st(QString::fromLocal8Bit(argv[1]));
  st.shell.STATION_NAME = QString::fromUtf8(argv[2]);
  st.shell.NETWORKED_STATION = -1;
  const QString part = QString::fromUtf8(argv[3]);
  if (part == "--mirror") return Mirror_Rounds(st);
  const int rounds = argc > 4 ? QString(argv[4]).toInt() : -1;
  const QString tag = st.shell.STATION_NAME + "-" + QString::number(app.applicationPid()) + "-";

  for (int n = 0; rounds < 0 || n < rounds; ++n) {
    for (int piece = 0; piece < 4; ++piece) {
      ReportRecord record;
      record.JOB_NAME = "JOB";
      record.NAME = part;
      record.FINISH = "WHITE";
      record.YIELD = "91.5%";
      record.BATCH = piece == 0 ? 1 : 0;  // a stock length, then its pieces
      record.LENGTH = piece == 0 ? 240 : 36 + piece;
      record.ORDER = tag + QString::number(n) + "-" + QString::number(piece);
      const BookingResult result = ADD_REPORT_DATA(st, record);
      if (!result.written()) {
        std::fprintf(stderr, "record %d-%d not written: %s\n", n, piece,
                     qPrintable(Error_Text(result.error)));
        return 1;
      }
    }
    QString table = Part_Report_Table_Name(part, "WHITE");
    UPDATE_NETWORK_REPORT_DATABASE(st, table);
    if (n == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
  return 0;
}
