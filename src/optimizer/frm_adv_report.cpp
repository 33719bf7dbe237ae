/*
 * Runs a report screen over the production records: the operator picks dates, machine, employee
 * and product, and a button turns that choice into a report. The constructor builds the widgets,
 * then Form_Load has to run before the screen is shown, since it fills the lists, reveals the
 * site's buttons and sets the dates. Most report buttons follow one path: filter() gathers the
 * choice, a report function builds the result and showReport opens it if there is one. The cutting
 * list and Delete work on the highlighted product instead, whether or not ALL is ticked.
 */
#include "optimizer/frm_adv_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "optimizer/drop_bin_report.h"
#include "platform/db/station_db.h"
#include "records/report_viewer.h"
#include "services/dialogs.h"
#include "services/screens.h"
#include "services/station.h"
#include "shell/builds.h"

namespace {

// The hourglass while a report is being built.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so one restore must answer one set. Tying the pair to a
  // scope also covers early returns, such as the one for a null report in
  // sscmdCutListByLine_Click.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(44);
  return b;
}

// A frame with a list and its "ALL" box (ticked: the list is disabled).
QGroupBox* List_Frame(QWidget* parent, const QString& caption, const QString& listName,
                      const QString& allName, bool sorted, QListWidget*& list, QCheckBox*& all) {
  auto* frame = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(frame);
  list = new QListWidget(frame);
  list->setObjectName(listName);
  list->setSortingEnabled(sorted);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Disabled by hand to match the ticked box: the toggled connection is made further down, so
  // setChecked(true) does not reach the list.
  list->setEnabled(false);
  all = new QCheckBox(QStringLiteral("ALL"), frame);
  all->setObjectName(allName);
  all->setChecked(true);
  layout->addWidget(list);
  layout->addWidget(all);
  QObject::connect(all, &QCheckBox::toggled, list, [list](bool on) { list->setEnabled(!on); });
  return frame;
}

QString Current(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item ? item->text() : QString();
}

}  // namespace

frmAdvReport::frmAdvReport(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmAdvReport"));
  setWindowTitle(QStringLiteral("ADVANCED REPORTS"));
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(9.75);
  f.setBold(true);
  setFont(f);

  auto* grid = new QGridLayout(this);
  auto* range = new QGroupBox(QStringLiteral("Date Range"), this);
  auto* rangeLayout = new QGridLayout(range);
  const char* modes[] = {"RANGE", "WEEKLY", "MONTHLY"};
  for (int i = 0; i < 3; ++i) {
    optDateRange_[i] = new QRadioButton(QString::fromLatin1(modes[i]), range);
    optDateRange_[i]->setObjectName(QStringLiteral("optDateRange_%1").arg(i));
    rangeLayout->addWidget(optDateRange_[i], 0, i);
    // clicked is emitted for the operator's press but not for setChecked from code, which is why
    // Form_Load calls optDateRange_Click itself after ticking a button.
    connect(optDateRange_[i], &QRadioButton::clicked, this, [this, i] { optDateRange_Click(i); });
  }
  rangeLayout->addWidget(new QLabel(QStringLiteral("START DATE"), range), 1, 0);
  rangeLayout->addWidget(new QLabel(QStringLiteral("END DATE"), range), 1, 2);
  DTPickerStartDate = new QDateEdit(range);
  DTPickerStartDate->setObjectName(QStringLiteral("DTPickerStartDate"));
  DTPickerEndDate = new QDateEdit(range);
  DTPickerEndDate->setObjectName(QStringLiteral("DTPickerEndDate"));
  for (QDateEdit* d : {DTPickerStartDate, DTPickerEndDate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("M/d/yyyy"));
  }
  rangeLayout->addWidget(DTPickerStartDate, 2, 0, 1, 2);
  rangeLayout->addWidget(DTPickerEndDate, 2, 2);
  grid->addWidget(range, 0, 0, 1, 3);

  grid->addWidget(List_Frame(this, QStringLiteral("Machine #"), QStringLiteral("lstMachines"),
                             QStringLiteral("chkAllMachine"), true, lstMachines, chkAllMachine),
                  1, 0);
  grid->addWidget(List_Frame(this, QStringLiteral("Employee"), QStringLiteral("lstEmployees"),
                             QStringLiteral("chkAllEmployee"), true, lstEmployees, chkAllEmployee),
                  1, 1);
  QGroupBox* product =
      List_Frame(this, QStringLiteral("Product"), QStringLiteral("lstProduct"),
                 QStringLiteral("chkAllProduct"), false, lstProduct, chkAllProduct);
  QPushButton* del = Button(product, QStringLiteral("sscmdDeleteTable"), QStringLiteral("Delete"));
  product->layout()->addWidget(del);
  connect(del, &QPushButton::clicked, this, &frmAdvReport::sscmdDeleteTable_Click);
  connect(lstProduct, &QListWidget::itemClicked, this, [this] { lstProduct_Click(); });
  grid->addWidget(product, 1, 2);

  auto* buttons = new QGridLayout;
  grid->addLayout(buttons, 2, 0, 1, 3);
  const auto add = [&](const char* name, const char* caption, int row, int column,
                       void (frmAdvReport::*slot)()) {
    QPushButton* b = Button(this, QString::fromLatin1(name), QString::fromLatin1(caption));
    buttons->addWidget(b, row, column);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  add("sscmdOptimization", "Stock Usage Report By Line", 0, 0,
      &frmAdvReport::sscmdOptimization_Click);
  add("sscmdCutListByLine", "Cutting List By Line", 0, 1, &frmAdvReport::sscmdCutListByLine_Click);
  sscmdUserSummary = add("sscmdUserSummary", "Summary Report By Line", 1, 0,
                         &frmAdvReport::sscmdUserSummary_Click);
  add("sscmdSummaryByEmp", "Summary Report By Employee", 1, 1,
      &frmAdvReport::sscmdSummaryByEmp_Click);
  sscmdSummaryByLine = add("sscmdSummaryByLine", "Cost Savings Summary By Line", 2, 0,
                           &frmAdvReport::sscmdSummaryByLine_Click);
  sscmdUserSavings = add("sscmdUserSavings", "Cost Savings Summary By Employee", 2, 1,
                         &frmAdvReport::sscmdUserSavings_Click);
  add("SSCommand1", "Drop Bins", 3, 0, &frmAdvReport::SSCommand1_Click);
  QPushButton* done = Button(this, QStringLiteral("sscmdDone"), QStringLiteral("DONE"));
  buttons->addWidget(done, 3, 1);
  connect(done, &QPushButton::clicked, this, &QWidget::close);
  for (QPushButton* b : {sscmdUserSummary, sscmdSummaryByLine, sscmdUserSavings}) b->hide();
}

bool frmAdvReport::Form_Load() {
  const ReportLists lists = ::GET_REPORT_TABLES(st_);
  if (!lists.databaseFound) {
    MsgBox(st_.dialogs(), QStringLiteral("UNABLE TO LOCATE REPORT DATABASE."));
    return false;
  }
  // A report database that is there but cannot be read would show empty lists as if no
  // production were recorded; the screen stays for the drop bins, which are kept apart.
  if (!lists.databaseRead) {
    reportUnreadableDatabase(st_, stationDatabasePath(st_, QStringLiteral("VRO_REPORT.MDB")),
                             {dberr::ReadRefused, lists.error});
  }
  // No date button is ticked yet, so the lstProduct_Click inside this call leaves the dates alone;
  // the range is applied by the explicit call below.
  GET_REPORT_TABLES();
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25) {
    sscmdSummaryByLine->show();
    sscmdUserSavings->show();
  }
  sscmdUserSummary->show();
  optDateRange_[0]->setChecked(true);
  optDateRange_Click(0);
  // Today goes in after optDateRange_Click, so both boxes open on the current date whatever that
  // call put there.
  const QDate today = st_.clock().now().date();
  DTPickerStartDate->setDate(today);
  DTPickerEndDate->setDate(today);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // The size has to be settled first, because the centring below reads width() and height(). On
    // a 1920 pixel wide screen at x 0, a width of 800 gives (1920 - 800) / 2 = 560 for the left
    // edge.
    adjustSize();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  return true;
}

// Fills the lists on loading and again after a delete. The :: in the call picks the free function;
// without it lookup would stop at this method, which takes no argument.
void frmAdvReport::GET_REPORT_TABLES() {
  const ReportLists lists = ::GET_REPORT_TABLES(st_);
  if (!lists.databaseFound) {
    MsgBox(st_.dialogs(), QStringLiteral("UNABLE TO LOCATE REPORT DATABASE."));
    close();
    return;
  }
  lstProduct->clear();
  lstProduct->addItems(lists.products);
  lstEmployees->clear();
  lstEmployees->addItems(lists.employees);
  lstMachines->clear();
  lstMachines->addItems(lists.machines);
  // A current row is set even while a list is disabled by ALL, so unticking the box gives filter()
  // a value at once. setCurrentRow does not emit itemClicked, hence the direct call to
  // lstProduct_Click.
  for (QListWidget* l : {lstProduct, lstEmployees, lstMachines})
    if (l->count() > 0) l->setCurrentRow(0);
  if (lstProduct->count() > 0) lstProduct_Click();
}

// Hands the two dates to Apply_Date_Range and writes them back to the boxes afterwards. The index
// is cast straight to DateRange, so the button order RANGE 0, WEEKLY 1, MONTHLY 2 has to agree
// with that enum.
void frmAdvReport::optDateRange_Click(int index) {
  QDate start = DTPickerStartDate->date();
  QDate end = DTPickerEndDate->date();
  const QString first = lstProduct->count() > 0 ? lstProduct->item(0)->text() : QString();
  Apply_Date_Range(st_, static_cast<DateRange>(index), first, start, end);
  DTPickerStartDate->setDate(start);
  DTPickerEndDate->setDate(end);
}

void frmAdvReport::lstProduct_Click() {
  // Under WEEKLY or MONTHLY a product click leaves the dates as they are.
  if (optDateRange_[0]->isChecked()) optDateRange_Click(0);
}

QString frmAdvReport::highlightedProduct() const {
  return Current(lstProduct);
}

// A field whose ALL box is ticked keeps its ReportFilter default. With Employee alone unticked,
// for example, the result holds the current employee and the two dates, while part and machine
// stay untouched. An unticked machine or employee box over an empty list gives empty text.
ReportFilter frmAdvReport::filter() const {
  ReportFilter f;
  if (!chkAllProduct->isChecked()) f.part = Product_Part(Current(lstProduct));
  if (!chkAllMachine->isChecked()) f.machine = Current(lstMachines);
  if (!chkAllEmployee->isChecked()) f.employee = Current(lstEmployees);
  f.start = DTPickerStartDate->date();
  f.end = DTPickerEndDate->date();
  return f;
}

void frmAdvReport::showReport(ReportPtr report) {
  if (report) Show_Report(st_, std::move(report), false);
}

void frmAdvReport::sscmdOptimization_Click() {
  WaitCursor wait;
  showReport(Stock_Usage_Report(st_, filter()));
}

// Takes just the dates from the filter, together with the highlighted product; machine and
// employee do not narrow this report. On a visible screen the report opens in the viewer, while a
// call made with the screen hidden writes it to a PDF instead.
void frmAdvReport::sscmdCutListByLine_Click() {
  WaitCursor wait;
  const ReportFilter f = filter();
  ReportPtr report = Cutting_List_Report(st_, highlightedProduct(), f.start, f.end);
  if (!report) return;
  if (isVisible()) {
    showReport(std::move(report));
  } else {
    Export_Report(st_, *report, QStringLiteral("Export/Cutting Sequence.pdf"));
  }
}

void frmAdvReport::sscmdUserSummary_Click() {
  WaitCursor wait;
  showReport(Summary_Report(st_, filter(), false));
}

void frmAdvReport::sscmdSummaryByEmp_Click() {
  WaitCursor wait;
  showReport(Summary_Report(st_, filter(), true));
}

void frmAdvReport::sscmdSummaryByLine_Click() {
  WaitCursor wait;
  showReport(Cost_Savings_Report(st_, filter(), false));
}

void frmAdvReport::sscmdUserSavings_Click() {
  WaitCursor wait;
  showReport(Cost_Savings_Report(st_, filter(), true));
}

void frmAdvReport::SSCommand1_Click() {
  Show_Drop_Bin_Inventory(st_);
}

void frmAdvReport::sscmdDeleteTable_Click() {
  if (!Delete_Product(st_, highlightedProduct()))
    MsgBox(st_.dialogs(), QStringLiteral("Unable to Delete Data."));
  // The lists are reread after a failed delete too, so they show what the database holds.
  GET_REPORT_TABLES();
}

// The screen has no parent, so WA_DeleteOnClose is what frees it. When Form_Load fails it has not
// been shown, and it is deleted here directly.
void Open_Advanced_Reports(Station& st) {
  if (Raise_Open_Window(frmAdvReport::staticMetaObject)) return;
  auto* screen = new frmAdvReport(st);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  if (!screen->Form_Load()) {
    delete screen;
    return;
  }
  screen->show();
}
