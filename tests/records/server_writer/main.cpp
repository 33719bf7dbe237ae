// The child of the server tests: one station that records cuts and sends them to the server
// as the end of a list does, round after round. The station's settings (cutline.ini) name
// the server. Prints "ready" after its first update; with a number of rounds it ends after
// them, without one it goes on until it is killed.
//   server_writer <station folder> <station name> <part> [rounds]
#include <QCoreApplication>
#include <cstdio>

#include "records/report_store.h"
#include "records/report_table.h"
#include "records/server_sync.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  Station st(QString::fromLocal8Bit(argv[1]));
  st.shell.STATION_NAME = QString::fromUtf8(argv[2]);
  st.shell.NETWORKED_STATION = -1;
  const QString part = QString::fromUtf8(argv[3]);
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
      if (!ADD_REPORT_DATA(st, record).written()) {
        std::fprintf(stderr, "record %d-%d not written\n", n, piece);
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
