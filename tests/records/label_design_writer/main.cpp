// The child of the label designer's crash test: adds label after label (its name and page
// settings, then five TEXT rows written as the designer writes a grid's rows) until it is
// killed. Prints "ready" after the first label.
#include <QCoreApplication>
#include <cstdio>

#include "records/frm_label_design_data.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  Station st(QString::fromLocal8Bit(argv[1]));
  for (int n = 0;; ++n) {
    const QString name = QStringLiteral("L%1-%2").arg(QCoreApplication::applicationPid()).arg(n);
    QString error;
    if (!Add_New_Label(st, name, error)) {
      std::fprintf(stderr, "new label: %s\n", qPrintable(error));
      return 1;
    }
    LabelRowsSource text(LabelGridKind::Text);
    if (!text.bind(Label_Database_Path(st), name)) return 3;
    for (int k = 1; k <= 5; ++k) {
      const int row = text.addRow();
      text.setValue(row, text.columnOf("Horizontal"), QString::number(25 * k));
      text.setValue(row, text.columnOf("DATA"), QStringLiteral("R%1").arg(k));
      text.setValue(row, text.columnOf("TYPE"), QStringLiteral("TEXT"));
      text.setValue(row, text.columnOf("NAME"), name);
    }
    if (!text.save()) {
      std::fprintf(stderr, "rows: %s\n", qPrintable(text.lastError()));
      return 4;
    }
    if (n == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
