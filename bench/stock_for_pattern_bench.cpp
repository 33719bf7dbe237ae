// stock_for_pattern_bench [--patterns n] [--pieces n]
//
// The rework of a plan toward favourite drop sizes after an optimization: a rail's plan of n
// patterns of a few pieces each, every pattern's drop between the material's waste limit and
// its target size, so that each pass looks at every pattern. Prints the time of the rework; it
// should grow with the plan, not with its square.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "optimizer/drop_first.h"
#include "optimizer/drop_racks.h"
#include "platform/db/database.h"
#include "services/station.h"

int main(int argc, char** argv) {
  int patterns = 5000, pieces = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--patterns")) patterns = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--pieces")) pieces = std::max(2, std::atoi(argv[i + 1]));
  }
  patterns = std::min(patterns, 32767);
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  Station st(dir.path());
  st.shell.params.CUR_PART_NAME[0] = QStringLiteral("FRAME");
  st.shell.params.MAT_STOCK_SIZE[0] = 144;
  // A stock rack with the part's sticks: the pieces taken out go onto them.
  QString rack = QStringLiteral("STOCK");
  if (Create_DROPBIN(st, rack) != QStringLiteral("STOCK")) return 1;
  {
    Database db;
    if (!openDropBinsDatabase(st, db) ||
        !db.exec(QStringLiteral("UPDATE STOCK SET NAME = 'FRAME', FINISH = 'WHITE', QTY = 30000, "
                                "LENGTH = 144 WHERE rowid = 1")))
      return 1;
  }

  // Pieces that leave a drop of 20 to 40 in. of each 144 in. stick: above the waste limit
  // (10) and below the target size (50), so every pattern is looked at in every pass.
  std::vector<CUTLIST_RECORD> plan;
  for (int p = 1; p <= patterns; ++p) {
    const double drop = 20 + p % 21;
    for (int k = 0; k < pieces; ++k) {
      CUTLIST_RECORD r;
      r.NAME = QStringLiteral("FRAME");
      r.FINISH = QStringLiteral("WHITE");
      r.LENGTH = float((144 - drop) / pieces);
      r.QTY = 1;
      r.PATTERN = qint16(p);
      r.PATTERN_LENGTH = 144;
      plan.push_back(r);
    }
  }
  QElapsedTimer timer;
  timer.start();
  const qint16 count =
      SELECT_STOCK_FOR_PATTERN(st, 0, plan, qint16(patterns), 0, QStringLiteral("WHITE"));
  const qint64 ms = timer.elapsed();
  // A digest of where every piece ended, to compare the plans of two builds.
  quint64 digest = 1469598103934665603ull;
  for (const CUTLIST_RECORD& r : plan)
    digest =
        (digest ^ quint64(r.PATTERN) ^ (quint64(r.PATTERN_LENGTH * 10) << 20)) * 1099511628211ull;
  std::printf("%d patterns of %d pieces: rework %lld ms, %d patterns after (plan %016llx)\n",
              patterns, pieces, static_cast<long long>(ms), int(count),
              static_cast<unsigned long long>(digest));
  return 0;
}
