// The child of the product-delete crash test: records a product (its part table and its
// OPTIMIZATION rows, in one transaction) and deletes it again with the advanced reports'
// Delete, round after round, until it is killed. Prints "ready" after the first delete.
#include <QCoreApplication>
#include <cstdio>

#include "platform/db/database.h"
#include "records/adv_reports.h"
#include "records/report_table.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  Station st(folder);
  for (int n = 0;; ++n) {
    const QString part = QStringLiteral("SASH-%1 X").arg(n % 4);
    const QString table = Part_Report_Table_Name(part, QStringLiteral("WHITE"));
    {
      Database db;
      if (!db.open(folder + "/VRO_REPORT.MDB") || !db.transaction()) return 3;
      if (Ensure_Report_Table(db, {}, table, QDate(2026, 12, 14))) return 4;
      for (int i = 0; i < 20; ++i) {
        for (const QString& t : {table, kOptimizationTable}) {
          if (!db.exec("INSERT INTO " + quoteIdentifier(t) +
                           " (NAME, FINISH, LENGTH) VALUES (?, 'WHITE', ?)",
                       {part, 100 + i}))
            return 5;
        }
      }
      if (!db.commit()) return 6;
    }
    if (!Delete_Product(st, table)) {
      std::fprintf(stderr, "delete %d failed\n", n);
      return 1;
    }
    if (n == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
