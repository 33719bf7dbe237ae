// cutopt [folder] [--min-drop inches] [--fraction f] [--time-ms ms]
//
// Reads lenfit.stk in the folder (the current folder when none is named) and writes
// lenfit.yld and lenfit.cut there, and prints how the solve ended ("proven optimal", "best
// found within the budget" with its gap to the bound, or "out of stock"). Exit status 0 when
// the result was written.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

#include "platform/cutopt/cutopt.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  cutopt::RunOptions options;
  QString folder = QDir::currentPath();
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&](double& out) {
      bool ok = false;
      if (i + 1 < args.size()) out = args[++i].toDouble(&ok);
      if (!ok) {
        std::fprintf(stderr, "cutopt: %s needs a number\n", qPrintable(a));
        std::exit(2);
      }
    };
    double v = 0;
    if (a == "--min-drop") {
      value(options.minDrop);
    } else if (a == "--fraction") {
      value(options.fraction);
    } else if (a == "--time-ms") {
      value(v);
      options.timeBudgetMs = qint64(v);
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: cutopt [folder] [--min-drop inches] [--fraction f] [--time-ms ms]\n");
      return 0;
    } else {
      folder = a;
    }
  }
  QString error;
  cutopt::SolveReport report;
  const int rc = cutopt::optimizeFolder(folder, options, &error, &report);
  if (rc != 0)
    std::fprintf(stderr, "cutopt: %s\n", qPrintable(error));
  else
    std::printf("cutopt: %s\n", qPrintable(cutopt::statusLine(report)));
  return rc;
}
