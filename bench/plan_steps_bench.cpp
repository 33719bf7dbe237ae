// plan_steps_bench [--patterns n] [--pieces n]
//
// The pattern steps of a long list: a rail's plan of n patterns of a few pieces each in the
// list database, and the production screen's read of every pattern in turn, as NEXT PATTERN
// reads it. Prints the time of all the reads and of one; a step should cost about the same on
// a plan of a thousand patterns as on one of ten.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "cutlists/cutlist_store.h"
#include "optimizer/plan_tables.h"
#include "platform/db/database.h"
#include "services/station.h"

int main(int argc, char** argv) {
  int patterns = 1000, pieces = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--patterns")) patterns = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--pieces")) pieces = std::max(1, std::atoi(argv[i + 1]));
  }
  patterns = std::min(patterns, 32767);
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  Station st(dir.path());
  st.shell.params.OPTIMIZE = -1;

  std::vector<CUTLIST_RECORD> plan;
  for (int p = 1; p <= patterns; ++p) {
    for (int k = 0; k < pieces; ++k) {
      CUTLIST_RECORD r;
      r.NAME = QStringLiteral("FRAME");
      r.FINISH = QStringLiteral("WHITE");
      r.LENGTH = float(20 + (p * 7 + k * 13) % 23);
      r.QTY = 1;
      r.BIN_INFO = QStringLiteral("B%1").arg(p * pieces + k);
      r.ORDER = QString::number(100000 + p);
      r.PATTERN = qint16(p);
      r.PATTERN_LENGTH = 144;
      plan.push_back(r);
    }
  }
  const QString table = Plan_Table_Name(0);
  {
    Database db;
    if (!Open_Plan_Table(st, db, table) || !db.transaction() ||
        !appendCutlistRows(db, table, plan) || !db.commit())
      return 1;
  }

  QElapsedTimer timer;
  timer.start();
  qsizetype read = 0;
  for (int p = 1; p <= patterns; ++p) {
    st.run.rail[0].clearPieceLists();
    if (!Read_Pattern_Rows(st, 0, p).any) return 1;
    read += st.run.rail[0].LST_OPT.count();
  }
  const qint64 ms = timer.elapsed();
  std::printf("%d patterns of %d pieces: every pattern read in %lld ms, %.2f ms a step\n", patterns,
              pieces, static_cast<long long>(ms), double(ms) / patterns);
  return read == qsizetype(plan.size()) ? 0 : 1;
}
