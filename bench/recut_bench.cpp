// recut_bench [--lists n] [--rows n] [--recuts n]
//
// The end of a re-cut list on a station that has kept many lists: n lists of n rows each in
// the list database, and a re-cut list of n rows taken from them. Prints the time the fold-back
// of the re-cut counts into every list takes; it should grow with the rows of the lists plus
// those of the re-cut list, not with their product.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "platform/db/database.h"
#include "services/station.h"

int main(int argc, char** argv) {
  int lists = 40, rows = 5000, recuts = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lists")) lists = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rows")) rows = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--recuts")) recuts = std::max(0, std::atoi(argv[i + 1]));
  }
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  Station st(dir.path());

  std::vector<CUTLIST_RECORD> list;
  for (int i = 0; i < rows; ++i) {
    CUTLIST_RECORD r;
    r.NAME = QStringLiteral("FRAME%1").arg(i % 50);
    r.FINISH = QStringLiteral("WHITE");
    r.ORDER = QString::number(100000 + i);
    r.LENGTH = float(40 + i % 100);
    r.QTY = 2;
    r.QTY_CUT = 2;
    r.BIN_INFO = QStringLiteral("B%1").arg(i);
    list.push_back(r);
  }
  std::vector<CUTLIST_RECORD> recut(list.begin(), list.begin() + std::min(recuts, rows));
  for (CUTLIST_RECORD& r : recut) {
    r.QTY_CUT = 1;
    r.PATTERN_LENGTH = 12;
  }
  {
    Database db;
    if (!openCutlistDatabase(st, db) || !db.transaction()) return 1;
    for (int l = 0; l < lists; ++l) {
      const QString name = QStringLiteral("JOB%1").arg(l);
      if (!makeCutlistTable(st, db, {name, false}) || !appendCutlistRows(db, name, list)) return 1;
    }
    if (!makeCutlistTable(st, db, {QStringLiteral("RECUTS"), false}) ||
        !appendCutlistRows(db, QStringLiteral("RECUTS"), recut) || !db.commit())
      return 1;
  }

  st.cutlists.CURRENT_LIST = QStringLiteral("RECUTS");
  QElapsedTimer timer;
  timer.start();
  INTEGRATE_RECUTS(st);
  const qint64 ms = timer.elapsed();
  Database db;
  if (!openCutlistDatabase(st, db)) return 1;
  const int folded =
      db.scalar(QStringLiteral("SELECT count(*) FROM JOB0 WHERE PATTERN_LENGTH = 12")).toInt();
  std::printf("%d lists of %d rows, %d re-cut rows: %lld ms (%d rows of the first list folded)\n",
              lists, rows, int(recut.size()), static_cast<long long>(ms), folded);
  return folded == int(recut.size()) ? 0 : 1;
}
