// report_bench [--rows n] [--parts n]
//
// A stock-usage style report over a long period: n production records of one line, spread
// over a few parts, laid out with the line and part groups and a group total. Prints the time
// the layout takes; it should grow with the number of rows, not with its square.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "platform/report/report.h"

int main(int argc, char** argv) {
  int rows = 50000, parts = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--parts")) parts = std::max(1, std::atoi(argv[i + 1]));
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  report::Report r(QStringLiteral("STOCK LENGTHS REQUIRED"));
  r.detail().height = 15;
  r.detail().addField("txtLENGTH", "LENGTH", {0, 0, 70, 14}, "#,##0.00;(#,##0.00)");
  r.detail().addField("txtQTY", "QTY", {80, 0, 40, 14});
  // The record's day, as the stock-usage layout shows it.
  r.detail().addField("txtDATE", "xDATE", {130, 0, 70, 14}, "mm/dd/yy");
  report::Section& machine = r.addGroup("ghMachine", "Machine_No");
  machine.height = 20;
  machine.addField("txtMachine", "Machine_No", {0, 2, 300, 16});
  report::Section& part = r.addGroup("ghPart", "NAME");
  part.height = 20;
  part.addField("txtPart", "NAME", {0, 2, 300, 16});
  r.groupFooter(1).height = 15;
  r.groupFooter(1).addField("txtSum", "LENGTH", {0, 0, 70, 14}).summary = report::Summary::Group;

  const QStringList columns{"JOB_NAME", "NAME",  "FINISH",     "QTY",       "LENGTH",
                            "ORDER",    "Yield", "xDATE",      "USER_NAME", "REMARKS",
                            "PATTERN",  "DROP",  "Machine_No", "BATCH"};
  QList<QVariantList> data;
  for (int i = 0; i < rows; ++i) {
    const int p = int(qint64(i) * parts / rows);  // the rows come sorted by part
    data << QVariantList{
        "JOB",         QString("FRAME%1").arg(p),
        "WHITE",       1,
        240.0 - i % 7, "STOCK",
        "91.5%",       QString("2026-03-%1 08:00:00").arg(1 + i % 28, 2, 10, QChar('0')),
        "ANN",         "",
        "1",           3.5,
        "LINE1",       "B1"};
  }
  r.setRecordSet(columns, data);

  QElapsedTimer timer;
  timer.start();
  r.run();
  std::printf("%d rows in %d parts: %lld ms, %d pages\n", rows, parts,
              static_cast<long long>(timer.elapsed()), int(r.pages().size()));
  return 0;
}
