// The child of the re-cut crash test: on a station whose lists the test made, it sets every
// count of RECUTS to the round's number and folds the re-cuts back into the other lists,
// round after round, until it is killed. Prints "ready" after its first round.
//   recut_writer <station folder>
#include <QCoreApplication>
#include <cstdio>

#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "platform/db/database.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  Station st(QString::fromLocal8Bit(argv[1]));
  st.cutlists.CURRENT_LIST = QStringLiteral("RECUTS");
  for (int n = 1;; ++n) {
    {
      Database db;
      if (!openCutlistDatabase(st, db) || !db.exec("UPDATE RECUTS SET QTY_CUT = ?", {n % 1000})) {
        std::fprintf(stderr, "round %d: RECUTS not written\n", n);
        return 1;
      }
    }
    INTEGRATE_RECUTS(st);
    if (n == 1) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
