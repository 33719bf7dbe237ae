/*
 * Shows optimization results in two windows: a read-only summary grid that sorts on a
 * double-clicked heading, and a dialog that edits one record at a time. Neither constructor reads
 * data, so Form_Load has to follow. The grid is filled from SUMMARY into a model, and sorting
 * rearranges that model without another query. In the dialog, takeFields() carries typed text into
 * browser_ and showRecord() copies the current record back over the fields, so moving, adding and
 * updating take the fields first and stop when a text is refused.
 */
#include "records/frm_reports_browse.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// Same order as the columns of the select in Form_Load, since headings and values are matched by
// position alone.
const char* kSummaryColumns[] = {"DROPS",  "FINISH", "LOADS", "NAME",
                                 "STICKS", "xDATE",  "xTIME", "Yield"};
// Where each query column is shown: xTIME, LOADS, STICKS, FINISH, xDATE, DROPS, Yield, NAME.
constexpr int kColumnOrder[] = {6, 4, 2, 8, 3, 5, 1, 7};

// Twips of the screen's design at 15 to the pixel.
constexpr int kMargin = 60 / 15;

// A grid cell that sorts as the grid's generic sort does: two numbers by their values (the
// counts are stored as texts, and 10 loads come after 2), anything else by its text.
class GenericSortItem : public QStandardItem {
 public:
  using QStandardItem::QStandardItem;
  // The model's sort compares cells through this operator. One cell that is no number is enough to
  // compare the pair as texts.
  bool operator<(const QStandardItem& other) const override {
    const auto a = StrictDouble(text()), b = StrictDouble(other.text());
    if (a && b) return *a < *b;
    return text() < other.text();
  }
};

}  // namespace

frmREPORTS::frmREPORTS(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmREPORTS"));
  setWindowTitle(QStringLiteral("OPTIMIZATION SUMMARY"));
  MSHFlexGrid1 = new QTableView(this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  MSHFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new QStandardItemModel(this);
  MSHFlexGrid1->setModel(model_);
  QHeaderView* header = MSHFlexGrid1->horizontalHeader();
  header->setSectionsMovable(true);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  connect(header, &QHeaderView::sectionDoubleClicked, this, &frmREPORTS::Header_DoubleClick);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  // resizeEvent finds the button by this name, so the two must change together.
  close->setObjectName(QStringLiteral("cmdClose"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  resize(700, 450);
}

void frmREPORTS::Form_Load() {
  QStringList names;
  for (const char* c : kSummaryColumns) names << QString::fromLatin1(c);
  // Clearing removes the headings along with the rows, so they are set again after it, and loading
  // twice does not double the rows.
  model_->clear();
  model_->setHorizontalHeaderLabels(names);
  // A database or table that cannot be read leaves the grid empty; the error goes to the log.
  Database db;
  std::optional<QSqlQuery> q;
  if (openStationDatabase(db, st_, QStringLiteral("VRO_REPORT.MDB")))
    q = db.select(
        QStringLiteral("select DROPS,FINISH,LOADS,NAME,STICKS,xDATE,xTIME,Yield from SUMMARY "
                       "Order by xDATE"));
  if (!q) Write_Error_Log(st_, "frmREPORTS - Form_Load - " + db.lastError().description);
  while (q && q->next()) {
    QList<QStandardItem*> row;
    // The cells are created as GenericSortItem so that sorting uses its comparison; appendRow
    // hands their ownership to the model.
    for (int i = 0; i < 8; ++i) row << new GenericSortItem(q->value(i).toString());
    model_->appendRow(row);
  }
  QHeaderView* header = MSHFlexGrid1->horizontalHeader();
  // Places are filled from left to right, so a later move never disturbs a column already placed.
  // xTIME is query column 6 with order 1 and goes first; DROPS is column 0 with order 6 and goes
  // sixth. Only the display order changes: the model keeps the query's order.
  for (int shown = 1; shown <= 8; ++shown) {
    for (int column = 0; column < 8; ++column) {
      if (kColumnOrder[column] == shown)
        header->moveSection(header->visualIndex(column), shown - 1);
    }
  }
  MSHFlexGrid1->verticalHeader()->setDefaultSectionSize(20);
  MSHFlexGrid1->verticalHeader()->setFixedWidth(300 / 15);
}

// Kind 1 is ascending and 2 descending. A new column starts ascending, and each further
// double-click on it flips the direction. The header passes the model's column number, so this
// also works after columns were moved.
void frmREPORTS::Header_DoubleClick(int column) {
  if (column == sortColumn_) {
    sortKind_ = sortKind_ == 1 ? 2 : 1;
  } else {
    sortColumn_ = column;
    sortKind_ = 1;
  }
  DoColumnSort();
}

void frmREPORTS::DoColumnSort() {
  // Painting is held back so the grid is redrawn once, after the sort.
  MSHFlexGrid1->setUpdatesEnabled(false);
  model_->sort(sortColumn_, sortKind_ == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
  MSHFlexGrid1->setUpdatesEnabled(true);
}

// There is no layout, so this places both children. The button comes first because the grid's
// height is taken from its top: a button 24 high in a window 450 high sits at 422, and the grid
// gets 414, leaving 4 pixels between them.
void frmREPORTS::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  auto* close = findChild<QPushButton*>(QStringLiteral("cmdClose"));
  close->adjustSize();
  close->move(width() - close->width() - kMargin, height() - close->height() - kMargin);
  MSHFlexGrid1->setGeometry(kMargin, kMargin, width() - 2 * kMargin, close->y() - 2 * kMargin);
}

void frmREPORTS::keyPressEvent(QKeyEvent* event) {
  // Only a plain Escape closes the window; with a modifier key it goes on to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

frmREPORT2::frmREPORT2(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName(QStringLiteral("frmREPORT2"));
  setWindowTitle(QStringLiteral("OPTIMIZATION"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  layout->addLayout(body);
  auto* grid = new QGridLayout;
  body->addLayout(grid, 1);
  // Field i belongs to column i of kColumns, and takeFields() and showRecord() rely on the same
  // pairing.
  for (int i = 0; i < 15; ++i) {
    const QString column = OptimizationBrowser::kColumns[i];
    auto* label = new QLabel(column + ':', this);
    label->setObjectName("lblLabels_" + QString::number(i));
    fields_[i] = new QLineEdit(this);
    fields_[i]->setObjectName("txtFields_" + column);
    grid->addWidget(label, i, 0);
    grid->addWidget(fields_[i], i, 1);
  }
  auto* tree = new QTreeWidget(this);
  tree->setObjectName(QStringLiteral("tvwREPORTS"));
  body->addWidget(tree);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  const auto add = [&](const char* name, const char* caption, auto slot) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // A dialog's buttons otherwise answer the Enter key, so Enter in a field could add or delete a
    // record.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot);
  };
  add("cmdAdd", "&Add", &frmREPORT2::cmdAdd_Click);
  add("cmdUpdate", "&Update", &frmREPORT2::cmdUpdate_Click);
  add("cmdDelete", "&Delete", &frmREPORT2::cmdDelete_Click);
  add("cmdRefresh", "&Refresh", &frmREPORT2::cmdRefresh_Click);
  add("cmdClose", "&Close", &QDialog::close);
  auto* nav = new QHBoxLayout;
  layout->addLayout(nav);
  const auto arrow = [&](const char* name, const char* caption, auto target) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    nav->addWidget(b);
    // The target is worked out at the click, from the position before the fields are taken. The
    // ends are not checked here: on the first record, "<" passes -1 on to move().
    connect(b, &QPushButton::clicked, this, [this, target] { moveTo(target(browser_)); });
  };
  arrow("cmdFirst", "|<", [](OptimizationBrowser&) { return 0; });
  arrow("cmdPrevious", "<", [](OptimizationBrowser& b) { return b.position() - 1; });
  datPrimaryRS = new QLabel(this);
  datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
  datPrimaryRS->setAlignment(Qt::AlignCenter);
  nav->addWidget(datPrimaryRS, 1);
  arrow("cmdNext", ">", [](OptimizationBrowser& b) { return b.position() + 1; });
  arrow("cmdLast", ">|", [](OptimizationBrowser& b) { return b.count() - 1; });
}

void frmREPORT2::keyPressEvent(QKeyEvent* event) {
  // Escape is swallowed, because QDialog would close on it and the typed text would go with it.
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

void frmREPORT2::Form_Load() {
  // Fills the fields and the caption once before reading, since a failed refresh returns without
  // showing anything.
  showRecord();
  cmdRefresh_Click();
}

void frmREPORT2::fail(const QString& description) {
  MsgBox(st_.dialogs(), description);
}

// Passes on only fields whose text differs from the record, so an untouched empty field does not
// overwrite a missing value. It stops at the first refused text; fields before it have already
// been taken into browser_.
bool frmREPORT2::takeFields() {
  for (int i = 0; i < 15; ++i) {
    const QString column = OptimizationBrowser::kColumns[i];
    if (fields_[i]->text() == browser_.value(column).toString()) continue;
    if (!browser_.setTyped(column, fields_[i]->text())) {
      // The typed text stays in its field to be mended; the action waits for it.
      MsgBox(st_.dialogs(), "Data error event hit err:" + browser_.lastError());
      fields_[i]->setFocus();
      return false;
    }
  }
  return true;
}

// Overwrites whatever is in the fields, so typed text that is to be kept must have gone through
// takeFields() before.
void frmREPORT2::showRecord() {
  for (int i = 0; i < 15; ++i)
    fields_[i]->setText(browser_.value(OptimizationBrowser::kColumns[i]).toString());
  datPrimaryRS->setText(browser_.caption());
}

void frmREPORT2::moveTo(int position) {
  if (!takeFields()) return;
  browser_.move(position);
  showRecord();
}

void frmREPORT2::cmdAdd_Click() {
  if (!takeFields()) return;
  browser_.addNew();
  showRecord();
}

void frmREPORT2::cmdUpdate_Click() {
  if (!takeFields()) return;
  // The record is shown again even after a failed update; the typed values were already taken into
  // browser_ by then.
  if (!browser_.update()) fail(browser_.lastError());
  showRecord();
}

// A refused delete or refresh leaves the record set, and what is typed, as it was.
void frmREPORT2::cmdDelete_Click() {
  // The fields are not taken first, so a text that would be refused cannot block the delete.
  if (!browser_.deleteCurrent()) return fail(browser_.lastError());
  showRecord();
}

// Typed text not yet taken is replaced by the record's values once the refresh succeeds.
void frmREPORT2::cmdRefresh_Click() {
  if (!browser_.refresh(st_)) return fail(browser_.lastError());
  showRecord();
}
