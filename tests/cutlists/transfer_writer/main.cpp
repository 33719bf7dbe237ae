// The child of the batch-transfer crash test: on a station whose list JOB holds batch 5 and
// whose drive M: holds another station's JOB, it marks the batch's rows with the round's
// number (REMARKS) and nothing cut, then moves the batch to the other station, round after
// round, until it is killed. Prints "ready" after its first round.
//   transfer_writer <station folder>
#include <QCoreApplication>
#include <cstdio>

#include "cutlists/cutlist_store.h"
#include "cutlists/network_orders.h"
#include "platform/db/database.h"
#include "services/station.h"

namespace {

// Answers the transfer's keypads (batch 5, station LINE2) and its messages.
class Answers : public DialogSeam {
 public:
  DialogReply ask(const DialogRequest& request, const std::function<DialogReply()>&) override {
    if (request.text.contains(QStringLiteral("BATCH NUMBER")))
      return {msgbox::Ok, QStringLiteral("5")};
    if (request.text.contains(QStringLiteral("Station")))
      return {msgbox::Ok, QStringLiteral("LINE2")};
    return {msgbox::Ok, {}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  Station st(QString::fromLocal8Bit(argv[1]), nullptr, std::make_unique<Answers>());
  // Rounds go on from the number the last child reached.
  int first = 1;
  {
    Database db;
    if (!openCutlistDatabase(st, db)) return 1;
    first = db.scalar("SELECT MAX(CAST(REMARKS AS INTEGER)) FROM JOB").toInt() + 1;
  }
  for (int n = first;; ++n) {
    {
      Database db;
      if (!openCutlistDatabase(st, db) ||
          !db.exec("UPDATE JOB SET QTY_CUT = 0, REMARKS = ?", {QString::number(n)})) {
        std::fprintf(stderr, "round %d: JOB not written\n", n);
        return 1;
      }
    }
    QUENTHOLME_TRANSFER_BATCH(st, 0);
    if (n == first) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
