#include "cutlists/frm_cutlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cutlists/cutlist_grid.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_window.h"
#include "cutlists/order_fields.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/text.h"
#include "services/text_cell_delegate.h"
#include "services/window_helpers.h"

namespace {

// The NAME cell: the part names of the material master in a drop-down ("Line Desc." the part
// name, "Product Line" left empty, as nothing fills it), while the cell still takes any typed
// or scanned text. A choice lands in the row at once.
class PartNameDelegate : public TextCellDelegate {
 public:
  PartNameDelegate(Station& st, QObject* parent) : TextCellDelegate(parent), st_(st) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Data2"));
    box->setEditable(true);
    box->setFrame(false);
    // No completion while typing: a scanned name is saved as scanned, never as a longer
    // name of the list that begins like it.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    auto* names = new QStandardItemModel(0, 2, box);
    names->setHorizontalHeaderLabels(
        {QStringLiteral("Line Desc."), QStringLiteral("Product Line")});
    for (const QString& name : cutlistPartNames(st_))
      names->appendRow({new QStandardItem(name), new QStandardItem});
    auto* view = new QTableView(box);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->setModel(names);
    box->setView(view);
    box->setModelColumn(0);
    view->resizeColumnsToContents();
    view->setMinimumWidth(view->horizontalHeader()->length() + view->frameWidth() * 2);
    box->setCurrentIndex(-1);
    // A name chosen from the list is saved at once, as a typed name is at Enter.
    auto* self = const_cast<PartNameDelegate*>(this);
    QObject::connect(box, &QComboBox::activated, box, [self, box] { emit self->commitData(box); });
    return box;
  }

  // The box's text is edited as every grid cell's.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    TextCellDelegate::setEditorData(static_cast<QComboBox*>(editor)->lineEdit(), index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    TextCellDelegate::setModelData(static_cast<QComboBox*>(editor)->lineEdit(), model, index);
  }

 private:
  Station& st_;
};

}  // namespace

CutlistModel::CutlistModel(Station& st, QObject* parent, const QSqlDatabase& db)
    : RowidTableModel(parent, db), st_(st) {
  setEditStrategy(QSqlTableModel::OnFieldChange);
}

int CutlistModel::modelColumn(int gridColumn) const {
  const QString field = gridColumnField(gridColumn);
  return field.isEmpty() ? -1 : fieldIndex(field);
}

bool CutlistModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return QSqlTableModel::setData(index, value, role);
  int gridColumn = -1;
  for (int g = 0; g < kGridColumns; ++g)
    if (modelColumn(g) == index.column()) gridColumn = g;
  if (gridColumn < 0) return saveGridCell(st_, *this, index, value);
  const QSqlRecord row = record(index.row());
  const auto checked = TDBGridS1_BeforeUpdate(st_, gridColumn, value.toString().toUpper(),
                                              qint16(row.value(QStringLiteral("QTY")).toInt()),
                                              row.value(QStringLiteral("NAME")).toString());
  if (!checked) {
    // Quoted short: a long text (a remark pasted into LENGTH) ran the message box off the
    // screen, its OK button out of reach.
    MsgBox(st_.dialogs(), QStringLiteral("\"") + fieldForMessage(value.toString()) +
                              QStringLiteral("\" IS NOT A NUMBER."));
    return false;
  }
  return saveGridCell(st_, *this, index, *checked);
}

// A list has no key of its own and may hold equal rows (an order that names a piece twice);
// the rowid tells them apart.
QString CutlistModel::orderByClause() const {
  return orderBy_.isEmpty() ? QSqlTableModel::orderByClause()
                            : QStringLiteral("ORDER BY ") + orderBy_;
}

frmCUTLIST::frmCUTLIST(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmCUTLIST"));
  setWindowTitle(QStringLiteral("CUTLIST"));
  Fill_Screen(this);
  setWindowState(Qt::WindowMaximized);
  const auto& m = st.shell.machineRecord;

  auto* layout = new QVBoxLayout(this);
  gridCaption_ = Grid_Caption(this, QStringLiteral("TDBGRIDS1_Caption"));
  layout->addWidget(gridCaption_);
  panelCaption_ = new QLabel(this);
  panelCaption_->setAlignment(Qt::AlignCenter);
  layout->addWidget(panelCaption_);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("TDBGRIDS1"));
  grid_->viewport()->installEventFilter(this);
  grid_->setItemDelegate(new TextCellDelegate(grid_));
  partNames_ = new PartNameDelegate(st, grid_);
  grid_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grid_, 1);

  // The in-screen prompt floats over the grid (RBInputBox places it).
  ssfrmINPUT_ = new QGroupBox(this);
  ssfrmINPUT_->setObjectName(QStringLiteral("ssfrmINPUT"));
  ssfrmINPUT_->setAutoFillBackground(true);
  auto* inputRow = new QHBoxLayout(ssfrmINPUT_);
  txtINPUT_ = new QLineEdit(ssfrmINPUT_);
  txtINPUT_->setObjectName(QStringLiteral("txtINPUT"));
  inputRow->addWidget(txtINPUT_);
  auto* ok = Touch_Button(ssfrmINPUT_, QStringLiteral("sscmdOK"), QStringLiteral("OK"));
  auto* cancel = Touch_Button(ssfrmINPUT_, QStringLiteral("sscmdCANCEL"), QStringLiteral("CANCEL"));
  inputRow->addWidget(ok);
  inputRow->addWidget(cancel);
  connect(ok, &QPushButton::clicked, ssfrmINPUT_, &QWidget::hide);
  connect(cancel, &QPushButton::clicked, this, [this] {
    txtINPUT_->clear();
    ssfrmINPUT_->hide();
  });
  ssfrmINPUT_->hide();

  auto* up = Touch_Button(this, QStringLiteral("cmdUp"), QStringLiteral("▲"));
  auto* down = Touch_Button(this, QStringLiteral("cmdDown"), QStringLiteral("▼"));
  auto* left = Touch_Button(this, QStringLiteral("cmdLeft"), QStringLiteral("◀"));
  auto* right = Touch_Button(this, QStringLiteral("cmdRight"), QStringLiteral("▶"));
  auto* insert = Touch_Button(this, QStringLiteral("cmdInsert"), QStringLiteral("INSERT"));
  insert->setProperty("tag", QStringLiteral("INSERT BUTTON"));
  auto* del = Touch_Button(this, QStringLiteral("cmdDelete"), QStringLiteral("DELETE"));
  del->setProperty("tag", QStringLiteral("DELETE BUTTON"));
  auto* load = Touch_Button(this, QStringLiteral("cmdLoadList"), QStringLiteral("LOAD LIST"));
  auto* newList = Touch_Button(this, QStringLiteral("cmdNewList"), QStringLiteral("NEW LIST"));
  auto* drops = Touch_Button(this, QStringLiteral("cmdEditDrops"), QStringLiteral("EDIT DROPS"));
  auto* close = Touch_Button(this, QStringLiteral("cmdCancel"), QStringLiteral("CANCEL"));
  auto* go = Touch_Button(this, QStringLiteral("NGO"),
                          m.Mfg_Number == Build::Site100 ? QStringLiteral("Batch Optimize")
                                                         : QStringLiteral("START CUTTING"));
  auto* window =
      Touch_Button(this, QStringLiteral("sscmdENTER_WINDOW"), QStringLiteral("ENTER WINDOW"));
  // Two rows of six: in one row the twelve touch-sized buttons need more than the width of a
  // 1024-pixel screen, and START CUTTING fell off its right edge.
  layout->addLayout(Touch_Button_Rows(
      {up, down, left, right, insert, del, load, newList, drops, close, go, window}, 6));
  check1_ = new QCheckBox(QStringLiteral("OPTIMIZE"), this);
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->hide();
  connect(check1_, &QCheckBox::clicked, this,
          [this](bool on) { st_.shell.params.OPTIMIZE = on ? -1 : 0; });

  auto sendKey = [this](int key) {
    grid_->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(grid_, &press);
  };
  connect(up, &QPushButton::clicked, this, [this, sendKey] {
    if (!scanPending()) sendKey(Qt::Key_Up);
  });
  connect(left, &QPushButton::clicked, this, [this, sendKey] {
    if (!scanPending()) sendKey(Qt::Key_Left);
  });
  connect(right, &QPushButton::clicked, this, [this, sendKey] {
    if (!scanPending()) sendKey(Qt::Key_Right);
  });
  connect(down, &QPushButton::clicked, this, [this] {
    if (!scanPending()) moveDown();
  });
  connect(insert, &QPushButton::clicked, this, [this] {
    if (!scanPending()) copyLastRow();
  });
  connect(del, &QPushButton::clicked, this, [this] {
    if (scanPending() || !grid_->currentIndex().isValid()) return;
    const QModelIndex at = grid_->currentIndex();
    if (!model_->removeRow(at.row())) reportRefusedGridSave(st_, *model_, at.row());
    reselect();
    // The grid stays in place, on the row that followed the deleted one.
    const int rows = model_->rowCount();
    if (rows > 0) grid_->setCurrentIndex(model_->index(qMin(at.row(), rows - 1), at.column()));
  });
  connect(load, &QPushButton::clicked, this, [this] {
    if (!scanPending()) Open_Screen(st_, screen::kListManager, this);
  });
  connect(newList, &QPushButton::clicked, this, [this] { NewList_Click(); });
  connect(drops, &QPushButton::clicked, this, [this] {
    if (scanPending()) return;
    // The drop-bin screen enables this screen again when it closes.
    setEnabled(false);
    Open_Screen(st_, screen::kDropBins, this);
  });
  connect(close, &QPushButton::clicked, this, [this] {
    if (scanPending()) return;
    Open_Screen(st_, screen::kProduction);
    hide();
  });
  connect(go, &QPushButton::clicked, this, [this] { NGO_Click(); });
  connect(window, &QPushButton::clicked, this, [this] { Open_Window_Screen(st_); });

  if (m.Mfg_Number == Build::Site2) {
    insert->hide();
    del->hide();
  }
  window->setVisible(m.Fabricate == 1);
  newList->setEnabled(m.Mfg_Number != Build::Site25);

  tmrCUSTOMWINDOWS_ = new QTimer(this);
  tmrCUSTOMWINDOWS_->setObjectName(QStringLiteral("tmrCUSTOMWINDOWS"));
  tmrCUSTOMWINDOWS_->setInterval(1000);
  connect(tmrCUSTOMWINDOWS_, &QTimer::timeout, this, [this] {
    if (st_.cutlists.AUTO_MERGE) return;
    tmrCUSTOMWINDOWS_->stop();
    NGO_Click();
  });

  db_ = std::make_unique<Database>();
  openCutlistDatabase(st, *db_);  // a damaged database is reported and left as it is
  rebind(QStringLiteral("FINAL_LIST"), nullptr);

  if (m.Mfg_Number == Build::Site10 && st.shell.DEMO == 0) {
    const bool waiting = m.Machine_TYPE != 2 ? Check_Cutlist(st, QStringLiteral("Merge"))
                                             : Check_Cutlist(st, QStringLiteral("NEWORDER"));
    if (waiting) tmrCUSTOMWINDOWS_->start();
  }
}

frmCUTLIST::~frmCUTLIST() {
  model_.reset();
}

QString frmCUTLIST::caption() const {
  return gridCaption_->text();
}

void frmCUTLIST::setGridVisible(bool visible) {
  grid_->setVisible(visible);
}

void frmCUTLIST::startGoTimer() {
  tmrCUSTOMWINDOWS_->start();
}

void frmCUTLIST::setPanelCaption(const QString& text) {
  panelCaption_->setText(text);
}

void frmCUTLIST::rebind(const QString& table, const ListSource* source) {
  model_ = std::make_unique<CutlistModel>(st_, this, db_->connection());
  if (db_->isOpen() && db_->tableExists(table)) {
    model_->setTable(table);
    model_->setFilter(source ? source->filter : QString());
    model_->setOrderBy(source ? source->orderBy : QString());
    if (!model_->select()) {
      reportUnreadableDatabase(st_, db_->path(), mapSqlError(model_->lastError()));
    }
    while (model_->canFetchMore()) model_->fetchMore();
  }
  grid_->setModel(model_.get());
  // The NAME column offers the material master's part names; the delegate follows the
  // column, which the list's table places.
  for (int c = 0; c < model_->columnCount(); ++c) grid_->setItemDelegateForColumn(c, nullptr);
  if (const int name = model_->modelColumn(0); name >= 0)
    grid_->setItemDelegateForColumn(name, partNames_);
  // A list comes up on its first row.
  if (model_->rowCount() > 0)
    grid_->setCurrentIndex(model_->index(0, qMax(model_->modelColumn(0), 0)));
  for (int c = 0; c < model_->columnCount(); ++c) grid_->setColumnHidden(c, true);
  for (int g = 0; g < kGridColumns; ++g) {
    const int c = model_->modelColumn(g);
    if (c < 0) continue;
    grid_->setColumnHidden(c, false);
    model_->setHeaderData(c, Qt::Horizontal, gridColumnCaption(st_, g));
    const int visual = grid_->horizontalHeader()->visualIndex(c);
    grid_->horizontalHeader()->moveSection(visual, g);
  }
  SET_GRID_WIDTHS();
}

void frmCUTLIST::bindList(const QString& name) {
  gridCaption_->setText(name);
  rebind(name, nullptr);
}

void frmCUTLIST::releaseList() {
  rebind(QStringLiteral("FINAL_LIST"), nullptr);
}

bool frmCUTLIST::scanPending() {
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 || CUTLIST_KEY_BUFFER.isEmpty())
    return false;
  CUTLIST_KEY_BUFFER.clear();
  return true;
}

void frmCUTLIST::NGO_Click() {
  if (scanPending()) return;
  if (caption().isEmpty()) gridCaption_->setText(txtINPUT_->text());
  const QString list = caption();
  if (st_.shell.machineRecord.Fabricate == 1) Unload_Window_Screen();
  releaseList();  // GO reads the list through its own connection
  const auto source = NGO(st_, list);
  if (source)
    rebind(list, &*source);
  else
    rebind(list, nullptr);
  // Build 100 optimizes the whole list at once: GO goes on to the selection's PULL SHEET,
  // which prints the list's pull report and returns to the production screen.
  if (source && st_.shell.machineRecord.Mfg_Number == Build::Site100)
    Open_Screen(st_, screen::kPullSheet);
}

void frmCUTLIST::NewList_Click() {
  if (scanPending()) return;
  show();
  QString name = InputBox(st_.dialogs(), QStringLiteral("PLEASE ENTER THE LIST NAME."),
                          QStringLiteral("Input Cut List Name"));
  if (name.isEmpty()) return;
  const QString made = CREATE_CUTLIST_TABLE(st_, name);
  if (made.isEmpty()) return;
  bindList(made);
}

void frmCUTLIST::SET_GRID_WIDTHS() {
  if (!model_) return;
  const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
  for (int g = 0; g < kGridColumns; ++g) {
    const int c = model_->modelColumn(g);
    if (c < 0) continue;
    const QString text =
        model_->rowCount() > 0 ? model_->index(row, c).data().toString() : QString();
    // The widths the grid asks for (twips to pixels), widened where the font needs more
    // room for a cell or its heading, so every column shows whole.
    const int content = qMax(static_cast<QAbstractItemView*>(grid_)->sizeHintForColumn(c),
                             grid_->horizontalHeader()->sectionSizeHint(c));
    grid_->setColumnWidth(c, qMax(gridColumnWidth(g, text) / 15, content));
  }
}

void frmCUTLIST::copyLastRow() {
  const QString list = caption();
  if (list.isEmpty() || model_->rowCount() == 0) return;
  model_->submitAll();
  // The row copied is the last one the grid shows, and the grid goes to the copy, wherever
  // its order puts it: the next keys typed are meant for the new row.
  const QVariant last = model_->record(model_->rowCount() - 1).value(QStringLiteral("rowid"));
  const auto added = copyLastCutlistRow(
      st_, list, last.isValid() ? std::optional<qint64>(last.toLongLong()) : std::nullopt);
  if (!added) return;
  showRow(added);
}

void frmCUTLIST::reselect() {
  model_->select();
  // The whole list, as at its loading: read again in its first few hundred rows only, the
  // grid lost its place in a long list and took the last row read for the list's last row.
  while (model_->canFetchMore()) model_->fetchMore();
}

void frmCUTLIST::showRow(std::optional<qint64> rowid) {
  reselect();
  int row = model_->rowCount() - 1;
  if (rowid)
    for (int r = 0; r < model_->rowCount(); ++r)
      if (model_->record(r).value(QStringLiteral("rowid")).toLongLong() == *rowid) row = r;
  const int c = model_->modelColumn(0);
  grid_->setCurrentIndex(model_->index(row, qMax(c, 0)));
}

QString frmCUTLIST::RBInputBox(const QString& prompt) {
  const QRect panel = grid_->geometry();
  ssfrmINPUT_->setTitle(prompt);
  const QSize size = ssfrmINPUT_->sizeHint().expandedTo(QSize(panel.width() / 2, 0));
  ssfrmINPUT_->resize(size);
  ssfrmINPUT_->move(panel.center() - QPoint(size.width() / 2, size.height() / 2));
  ssfrmINPUT_->raise();
  ssfrmINPUT_->show();
  txtINPUT_->setFocus();

  QPointer<frmCUTLIST> self(this);
  while (self && !ssfrmINPUT_->isHidden() && isVisible()) st_.clock().idle(50);
  if (!self) return {};
  if (!ssfrmINPUT_->isHidden()) {
    // The screen went away with the prompt open: taken as CANCEL.
    txtINPUT_->clear();
    ssfrmINPUT_->hide();
  }
  return txtINPUT_->text();
}

void frmCUTLIST::moveDown() {
  const QModelIndex at = grid_->currentIndex();
  if (model_->rowCount() == 0) return;
  // Without a current row (the rows read again) the arrow goes to the first row: only the
  // press on the last row adds a copy of it.
  if (!at.isValid()) {
    grid_->setCurrentIndex(model_->index(0, qMax(model_->modelColumn(0), 0)));
    return;
  }
  if (at.row() + 1 >= model_->rowCount()) {
    copyLastRow();
    return;
  }
  grid_->setCurrentIndex(model_->index(at.row() + 1, at.column()));
}

void frmCUTLIST::zeroCutColumn() {
  const int c = model_->modelColumn(3);
  if (c < 0) return;
  // The row check makes a CUT of 0 into 0 on every row, so the column is set in one
  // statement over the rows the grid shows. Saved row by row through the grid's model,
  // each row cost a commit and a walk over the rows saved before it: a list of 2,000 rows
  // held the screen for half a minute, one of 8,000 for minutes.
  const QString where =
      model_->filter().isEmpty() ? QString() : QStringLiteral(" WHERE ") + model_->filter();
  if (!db_->exec(QStringLiteral("UPDATE ") + quoteIdentifier(model_->tableName()) +
                 QStringLiteral(" SET ") + quoteIdentifier(gridColumnField(3)) +
                 QStringLiteral(" = 0") + where))
    reportGridNotSaved(st_, model_->tableName(), db_->lastError());
  const QModelIndex at = grid_->currentIndex();
  reselect();
  if (at.isValid() && at.row() < model_->rowCount())
    grid_->setCurrentIndex(model_->index(at.row(), at.column()));
}

void frmCUTLIST::resetCut() {
  if (MsgBox(st_.dialogs(), QStringLiteral("Do you want to RESET the Cutlist?"), msgbox::YesNo,
             QStringLiteral("WARNING")) != msgbox::Yes)
    return;
  const QString list = caption();
  resetCutlist(st_, list);
  bindList(list);
}

void frmCUTLIST::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Insert) {
    copyLastRow();
    return;
  }
  if (event->key() == Qt::Key_P && (event->modifiers() & Qt::AltModifier)) {
    zeroCutColumn();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (ssfrmINPUT_->isVisible()) {
      ssfrmINPUT_->hide();
      return;
    }
    // The wedge's Enter ends its scan. It presses no button here, so it is itself the press
    // that a scan turns into nothing, and the operator's next tap acts.
    scanPending();
    return;
  }
  CUTLIST_KEY_BUFFER += event->text();
  QWidget::keyPressEvent(event);
}

void frmCUTLIST::showEvent(QShowEvent* event) {
  check1_->setChecked(st_.shell.params.OPTIMIZE == -1);
  SET_GRID_WIDTHS();
  QWidget::showEvent(event);
}

bool frmCUTLIST::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      grid_->currentIndex().column() == model_->modelColumn(3)) {
    resetCut();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void releaseShownList(Station& st) {
  if (st.cutlists.cutlistScreen)
    static_cast<frmCUTLIST*>(st.cutlists.cutlistScreen.data())->releaseList();
}

frmCUTLIST& cutlistScreen(Station& st) {
  if (!st.cutlists.cutlistScreen) st.cutlists.cutlistScreen = new frmCUTLIST(st);
  return *static_cast<frmCUTLIST*>(st.cutlists.cutlistScreen.data());
}
