/*
 * Draws a read-only snapshot of the work held in st.run, one column for each rail in use.
 * Show_Plan_View makes the window and calls railView for each rail, which fills two tables from
 * the rail's lists in memory and a third from its stored plan rows. The values are copied into the
 * widgets once, so later changes to the run appear only when the view is opened again.
 */
#include "app/plan_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cutlists/cutlist_store.h"
#include "run/pattern_cursor.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "services/window_helpers.h"

namespace {

QTableWidget* table(QWidget* parent, const QString& name, const QStringList& headers) {
  auto* t = new QTableWidget(parent);
  t->setObjectName(name);
  // The columns must exist before the labels are set: labels beyond the column count are dropped.
  t->setColumnCount(int(headers.size()));
  t->setHorizontalHeaderLabels(headers);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  t->verticalHeader()->hide();
  return t;
}

void addRow(QTableWidget* t, const QStringList& cells) {
  const int r = t->rowCount();
  t->insertRow(r);
  for (int c = 0; c < cells.size(); ++c) t->setItem(r, c, new QTableWidgetItem(cells[c]));
}

// One rail: its fields, its pattern shown, its pull items and its plan table.
QGroupBox* railView(Station& st, int rail, QWidget* parent) {
  const RailWork& w = st.run.rail[rail];
  auto* box = new QGroupBox(QStringLiteral("RAIL %1").arg(rail + 1), parent);
  box->setObjectName(QStringLiteral("rail%1").arg(rail));
  auto* layout = new QVBoxLayout(box);
  // With Text9 "3" and Text12 "12" the line reads PATTERN 3 OF 12; an empty Text9 gives NO PLAN.
  auto* pattern = new QLabel(w.Text9.isEmpty()
                                 ? QStringLiteral("NO PLAN")
                                 : QStringLiteral("PATTERN %1 OF %2").arg(w.Text9.text(), w.Text12),
                             box);
  pattern->setObjectName(QStringLiteral("Text9"));
  QFont big = pattern->font();
  big.setPointSize(16);
  big.setBold(true);
  pattern->setFont(big);
  layout->addWidget(pattern);
  auto* status = new QLabel(w.txtSTATUS, box);
  status->setObjectName(QStringLiteral("txtSTATUS"));
  status->setFont(big);
  // Without this the label would not paint the Window colour set in its palette below.
  status->setAutoFillBackground(true);
  QPalette pal = status->palette();
  pal.setColor(QPalette::Window, WinColor(w.txtSTATUS_BackColor));
  status->setPalette(pal);
  layout->addWidget(status);

  auto* pieces = table(box, QStringLiteral("LST_OPT"), {"LENGTH", "QTY", "BIN", "ORDER"});
  // LST_OPT alone sets the number of rows. The lists beside it are read with value(), which gives
  // an empty text past their end: with 3 pieces and 2 quantities, the third row has a blank QTY.
  for (int i = 0; i < w.LST_OPT.count(); ++i)
    addRow(pieces, {w.LST_OPT.items[i], w.lst_Qty.items.value(i), w.lst_Tag_ID.items.value(i),
                    w.lst_ORDER.items.value(i)});
  layout->addWidget(pieces, 1);

  auto* pulls = table(box, QStringLiteral("lstStartSize"), {"PATTERN", "STOCK", "WHERE", "RACK"});
  for (int i = 0; i < w.lstStartSize.count(); ++i)
    addRow(pulls, {QString::number(i + 1), w.lstStartSize.items[i],
                   w.lstStartLocation.items.value(i), w.lst_BinName.items.value(i)});
  layout->addWidget(pulls, 1);

  auto* plan = table(box, QStringLiteral("plan"),
                     {"PATTERN", "NAME", "LENGTH", "QTY", "BIN_INFO", "ORDER", "STOCK"});
  const QString name = Pattern_Plan_Table(st, rail);
  for (const CUTLIST_RECORD& r : readCutlistRows(st, name))
    addRow(plan, {QString::number(r.PATTERN), r.NAME, QString::number(r.LENGTH),
                  QString::number(r.QTY), r.BIN_INFO, r.ORDER, QString::number(r.PATTERN_LENGTH)});
  // The stretch factors 1, 1 and 2 give the plan table about half of the height the three tables
  // share.
  layout->addWidget(plan, 2);
  return box;
}

}  // namespace

QWidget* Show_Plan_View(Station& st, QWidget* opener) {
  auto* window = new QWidget(opener, Qt::Window | Qt::WindowStaysOnTopHint);
  window->setObjectName(QStringLiteral("PlanView"));
  window->setWindowTitle(QStringLiteral("OPTIMIZER - PLAN"));
  // RETURN closes the window and so deletes it; a caller must not use the returned pointer after
  // that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(window);
  if (!st.run.sspnlCAPTION.isEmpty()) layout->addWidget(new QLabel(st.run.sspnlCAPTION, window));
  auto* rails = new QHBoxLayout;
  layout->addLayout(rails, 1);
  // Rails count from 0 in the data and from 1 in the titles: a nonzero DUAL shows RAIL 1 and RAIL
  // 2, zero only RAIL 1.
  const int count = st.shell.machineRecord.DUAL != 0 ? 2 : 1;
  for (int rail = 0; rail < count; ++rail) rails->addWidget(railView(st, rail, window));
  auto* back = Touch_Button(window, QStringLiteral("RETURN"), QStringLiteral("RETURN"));
  QObject::connect(back, &QPushButton::clicked, window, &QWidget::close);
  layout->addWidget(back);
  window->showMaximized();
  return window;
}
