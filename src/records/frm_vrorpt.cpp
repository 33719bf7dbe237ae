/*
 * Builds and runs the production report window: two counter panels side by side, a machine panel,
 * a maintenance panel and a row of exit buttons. The constructor creates the widgets without
 * touching the database; Form_Load then reads the counter rows, fills the fields and hides what
 * the machine's build does not use. Index 0 stands for the current counters and 1 for the
 * cumulative ones in the widget arrays, the RESET buttons and the row lookups alike. The
 * maintenance panel takes the place of the others while intervals are edited.
 * Open_Production_Report ties this together and keeps to one open window.
 */
#include "records/frm_vrorpt.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "records/production_report.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "shell/builds.h"

namespace {

// Hands its new grid back through the reference, replacing whatever the caller's pointer held. The
// caption fills row 0 across both columns, so callers place their own rows from 1 on.
QFrame* Panel(QWidget* parent, const QString& name, const QString& caption, QGridLayout*& grid) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  grid = new QGridLayout(panel);
  auto* title = new QLabel(caption, panel);
  title->setObjectName(name + "_caption");
  title->setAlignment(Qt::AlignCenter);
  grid->addWidget(title, 0, 0, 1, 2);
  return panel;
}

// Relies on the grid having been made on a panel: grid->parentWidget() becomes the parent of both
// widgets. The fields start read-only, and a caller that wants input has to lift that itself.
// `label` is filled for rows whose caption is renamed or hidden later.
QLineEdit* Row(QGridLayout* grid, int row, const QString& caption, const QString& name,
               QLabel** label = nullptr) {
  auto* l = new QLabel(caption, grid->parentWidget());
  // A field "txtFLIPS_0" gets the label name "lblFLIPS_0"; a name without the "txt" prefix is kept
  // whole.
  l->setObjectName("lbl" + (name.startsWith(QStringLiteral("txt")) ? name.mid(3) : name));
  auto* field = new QLineEdit(grid->parentWidget());
  field->setObjectName(name);
  field->setReadOnly(true);
  grid->addWidget(l, row, 0);
  grid->addWidget(field, row, 1);
  if (label) *label = l;
  return field;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(40);
  return b;
}

}  // namespace

frmVRORPT::frmVRORPT(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmVRORPT"));
  setWindowTitle(QStringLiteral("PRODUCTION REPORT"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(9.75);
  f.setBold(true);
  setFont(f);
  setStyleSheet(QStringLiteral("frmVRORPT { background: #c0c0c0; }"));

  auto* layout = new QVBoxLayout(this);
  auto* counters = new QHBoxLayout;
  layout->addLayout(counters);
  const QString captions[2] = {QStringLiteral("CURRENT TOTALS"),
                               QStringLiteral("CUMULATIVE TOTALS")};
  for (int i = 0; i < 2; ++i) {
    QGridLayout* grid = nullptr;
    const QString n = QStringLiteral("_%1").arg(i);
    SSPanel1_[i] = Panel(this, "SSPanel1" + n, captions[i], grid);
    txtPIECES_[i] = Row(grid, 1, QStringLiteral(" PIECES"), "txtPIECES" + n);
    txtCUTS_[i] = Row(grid, 2, QStringLiteral(" CUTS"), "txtCUTS" + n);
    txtPATTERNS_[i] = Row(grid, 3, QStringLiteral(" Stock Lengths"), "txtPATTERNS" + n);
    txtFLIPS_[i] = Row(grid, 4, QStringLiteral(" FLIPS"), "txtFLIPS" + n, &lblFLIPS_[i]);
    txtYIELD_[i] = Row(grid, 5, QStringLiteral(" YIELD"), "txtYIELD" + n, &lblYIELD_[i]);
    txtDATE_[i] = Row(grid, 6, QStringLiteral("as of"), "txtDATE" + n);
    QPushButton* reset = Button(SSPanel1_[i], "SSCommand1" + n, QStringLiteral("RESET"));
    grid->addWidget(reset, 7, 0, 1, 2);
    // The index is captured by value, since the loop variable no longer exists when the button is
    // clicked.
    connect(reset, &QPushButton::clicked, this, [this, i] { SSCommand1_Click(i); });
    counters->addWidget(SSPanel1_[i]);
  }

  QGridLayout* grid = nullptr;
  SSPanel2 = Panel(this, QStringLiteral("SSPanel2"), QStringLiteral("MACHINE INFO"), grid);
  txtHours = Row(grid, 1, QStringLiteral(" Hours"), QStringLiteral("txtHours"));
  txtMinutes = Row(grid, 2, QStringLiteral(" Minutes"), QStringLiteral("txtMinutes"));
  txtHours->setText(QStringLiteral("0.0 "));
  txtMinutes->setText(QStringLiteral("0.0 "));
  QPushButton* setIntervals =
      Button(SSPanel2, QStringLiteral("SSCommand3"), QStringLiteral("Set Maintenace Intervals"));
  grid->addWidget(setIntervals, 3, 0, 1, 2);
  connect(setIntervals, &QPushButton::clicked, this, &frmVRORPT::SSCommand3_Click);
  layout->addWidget(SSPanel2);

  // Panel points `grid` at the new panel's layout here, so rows for SSPanel2 have to be added
  // before this call.
  sspnlMaintenance = Panel(this, QStringLiteral("sspnlMaintenance"),
                           QStringLiteral("MAINTENANCE INTERVALS"), grid);
  txtiHOURS = Row(grid, 1, QStringLiteral(" HOURS"), QStringLiteral("txtiHOURS"));
  txtlCUTS = Row(grid, 2, QStringLiteral(" CUTS"), QStringLiteral("txtlCUTS"));
  txtlCYCLES = Row(grid, 3, QStringLiteral(" CYCLES"), QStringLiteral("txtlCYCLES"));
  // Row makes its fields read-only; these three take the operator's input for SSCommand4_Click.
  for (QLineEdit* e : {txtiHOURS, txtlCUTS, txtlCYCLES}) e->setReadOnly(false);
  QPushButton* update =
      Button(sspnlMaintenance, QStringLiteral("SSCommand4"), QStringLiteral("UPDATE"));
  grid->addWidget(update, 4, 0, 1, 2);
  connect(update, &QPushButton::clicked, this, &frmVRORPT::SSCommand4_Click);
  sspnlMaintenance->hide();
  layout->addWidget(sspnlMaintenance);

  sspnlEXIT = new QFrame(this);
  sspnlEXIT->setObjectName(QStringLiteral("sspnlEXIT"));
  auto* exitRow = new QHBoxLayout(sspnlEXIT);
  sscmdAdvanced =
      Button(sspnlEXIT, QStringLiteral("sscmdAdvanced"), QStringLiteral("View Advanced Reports"));
  // Stays hidden until Form_Load reaches its last line, so a load without counters offers no way
  // on to the advanced reports.
  sscmdAdvanced->hide();
  QPushButton* exit = Button(sspnlEXIT, QStringLiteral("SSCommand2"), QStringLiteral("EXIT"));
  exitRow->addWidget(sscmdAdvanced);
  exitRow->addWidget(exit);
  connect(sscmdAdvanced, &QPushButton::clicked, this, &frmVRORPT::sscmdAdvanced_Click);
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(sspnlEXIT);
}

// Reads both rows afresh each time. A row that cannot be read leaves its panel's texts as they
// were and does not stop the other panel from being filled.
void frmVRORPT::showCounters() {
  for (int i = 0; i < 2; ++i) {
    const auto row = Read_Counter_Row(st_, i == 0 ? kCurrentCounters : kTotalCounters);
    if (!row) continue;
    txtPIECES_[i]->setText(row->PIECES);
    txtCUTS_[i]->setText(row->CUTS);
    txtPATTERNS_[i]->setText(row->PATTERNS);
    txtFLIPS_[i]->setText(row->FLIPS);
    txtYIELD_[i]->setText(Counter_Yield_Text(row->YIELD));
    txtDATE_[i]->setText(row->DATE.toString(QStringLiteral("M/d/yyyy")));
  }
}

void frmVRORPT::Form_Load() {
  // Integer division gives a width of 533; the height is what the layout asks for.
  resize(8000 / 15, sizeHint().height());
  // Without the counter database the screen opens with empty fields and the rest of the
  // set-up does not run.
  if (!Read_Counter_Row(st_, kCurrentCounters) || !Read_Counter_Row(st_, kTotalCounters)) {
    // One that is there but cannot be read (damaged, locked, a counter row gone) is named:
    // its empty fields would read as counters that were never kept.
    const QString file = QStringLiteral("VRORPT.MDB");
    // A file that does not exist ends the load without a message.
    if (st_.files.exists(file)) {
      Database db;
      // This text stands when the database opens but a counter row cannot be had; when opening
      // itself fails, the database's own error replaces it.
      DbError error{dberr::ReadRefused, QStringLiteral("THE COUNTER ROWS CANNOT BE READ.")};
      if (!openStationDatabase(db, st_, file)) error = db.lastError();
      reportUnreadableDatabase(st_, stationDatabasePath(st_, file), error);
    }
    return;
  }
  showCounters();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The screen's origin is added because it need not be 0,0. On a screen 1920 wide at x 0, a
    // window 533 wide lands at x 693.
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  // Replaces the caption FLIPS given in the constructor; the fields and the counter behind them
  // stay the same.
  for (QLabel* l : lblFLIPS_) l->setText(QStringLiteral("NOTCHES"));
  SSPanel2->hide();
  // Either condition is enough. Label and field are hidden as a pair, or a caption would stand
  // beside nothing.
  if (st_.shell.SAW_BUILD != 0 || st_.shell.machineRecord.Mfg_Number == Build::Site1) {
    for (int i = 0; i < 2; ++i) {
      lblFLIPS_[i]->hide();
      txtFLIPS_[i]->hide();
    }
  }
  if (st_.shell.ALT_BUILD_B != 0) {
    for (int i = 0; i < 2; ++i) {
      lblYIELD_[i]->hide();
      txtYIELD_[i]->hide();
    }
  }
  sscmdAdvanced->show();
}

void frmVRORPT::SSCommand1_Click(int index) {
  Reset_Counter_Row(st_, index == 0 ? kCurrentCounters : kTotalCounters);
  // Reads the rows again instead of blanking the fields, so the screen shows what is stored after
  // the reset.
  showCounters();
}

void frmVRORPT::sscmdAdvanced_Click() {
  Open_Screen(st_, screen::kAdvancedReports, this);
}

void frmVRORPT::SSCommand3_Click() {
  for (QFrame* p : SSPanel1_) p->hide();
  SSPanel2->hide();
  sspnlMaintenance->show();
  // The fields are refilled from the parameters in memory at each opening, which discards anything
  // typed earlier and not sent with UPDATE.
  const MaintenanceIntervals& m = st_.shell.params.MAINTENANCE_INTERVALS;
  txtiHOURS->setText(QString::number(m.HOURS));
  txtlCUTS->setText(QString::number(m.CUTS));
  txtlCYCLES->setText(QString::number(m.CYCLES));
}

void frmVRORPT::SSCommand4_Click() {
  for (QFrame* p : SSPanel1_) p->show();
  SSPanel2->show();
  sspnlMaintenance->hide();
  // The texts go over as typed, with no check or conversion here. Hiding the panel first does no
  // harm, as hidden fields keep their text.
  Set_Maintenance_Intervals(st_, txtiHOURS->text(), txtlCUTS->text(), txtlCYCLES->text());
}

void Open_Production_Report(Station& st) {
  // The class's meta object identifies the window, so a second request raises the open one and
  // builds nothing.
  if (Raise_Open_Window(frmVRORPT::staticMetaObject)) return;
  auto* screen = new frmVRORPT(st);
  // The window has no parent to delete it; closing it, by EXIT or the title bar, frees it.
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->Form_Load();
  screen->show();
}
