/*
 * Lets the operator edit a label's page settings, texts and bar codes in three grids, each a
 * LabelGridModel over one LabelRowsSource. Picking a name binds all three sources to that label.
 * Edits collect in the source: leaving a cell reaches Cell_Left, which checks it, and leaving its
 * row writes the pending rows. Whatever rebinds, prints or closes must call Finish_Edits first,
 * because a cell still being edited has not reached its source yet.
 */
#include "records/frm_label_design.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "services/dialogs.h"
#include "services/logs.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/text_cell_delegate.h"
#include "services/window_helpers.h"

// A grid over one data source. With adding allowed an empty row stands at the end: what is
// typed into it becomes a new row of the source.
class LabelGridModel : public QAbstractTableModel {
 public:
  // The source is held by reference and not owned, so it has to outlive the use of the model.
  LabelGridModel(LabelRowsSource& source, QObject* parent)
      : QAbstractTableModel(parent), source_(source) {}

  LabelRowsSource& source() { return source_; }

  // Runs a change of the source's rows (bind, refresh) and shows its result.
  void change(const std::function<void()>& what) {
    // A reset makes the view forget its current cell, so callers that want one set it again
    // afterwards.
    beginResetModel();
    what();
    endResetModel();
  }
  // Sets a cell of a stored or added row.
  void setCell(int row, int column, const QString& value) {
    // An unchanged value never reaches the source, so merely passing through a cell changes
    // nothing in it.
    if (source_.value(row, column) == value) return;
    source_.setValue(row, column, value);
    emit dataChanged(index(row, column), index(row, column));
  }
  bool removeRow(int row) {
    // Qt wants the removal announced before the rows change, when it is not yet known whether the
    // source will delete the row. A refusal is therefore mended by a full reset.
    beginRemoveRows({}, row, row);
    const bool removed = source_.deleteRow(row);
    endRemoveRows();
    if (!removed) change([] {});  // the row stays: show it again
    return removed;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    // An unbound source shows no rows at all, not even the empty one, so nothing can be typed
    // without a label.
    if (parent.isValid() || !source_.isBound()) return 0;
    return source_.count() + 1;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(source_.columns().size());
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return source_.value(index.row(), index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return source_.columns().value(section).heading;
    // The empty row is marked with a star: with 3 stored rows, sections 0 to 2 show 1 to 3 and
    // section 3 shows the star.
    return section < source_.count() ? QString::number(section + 1) : QStringLiteral("*");
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const QString text = value.toString();
    int row = index.row();
    if (row == source_.count()) {
      // Leaving the empty row's editor without text must not create a row.
      if (text.isEmpty()) return false;
      // The row typed into becomes the stored one, and the new row announced is the empty one
      // behind it. With 2 stored rows the typing happens in row 2 and row 3 is inserted, so the
      // current cell stays where the operator is.
      beginInsertRows({}, row + 1, row + 1);
      row = source_.addRow();
      endInsertRows();
    }
    setCell(row, index.column(), text);
    return true;
  }

 private:
  LabelRowsSource& source_;
};

// The grid view: tells after the editor of the cell left is committed that the current
// cell moved, and deletes a row selected whole with the Delete key where rows may be
// deleted.
class LabelGridView : public QTableView {
 public:
  using QTableView::QTableView;

  std::function<void(const QModelIndex& previous, const QModelIndex& current)> cellLeft;
  std::function<void(int row)> deleteRow;

  // Commits an open editor and reports the current cell as left, as if the operator had
  // moved off its row.
  void finish() { currentChanged(QModelIndex(), currentIndex()); }

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    // The base class commits the open editor, so it must run first; cellLeft would otherwise check
    // the old value.
    QTableView::currentChanged(current, previous);
    if (cellLeft) cellLeft(previous, current);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // While a cell is being edited the Delete key belongs to its text. Of several selected rows
    // only the first is deleted.
    if (event->key() == Qt::Key_Delete && deleteRow && state() != EditingState) {
      const QModelIndexList rows = selectionModel()->selectedRows();
      if (!rows.isEmpty()) {
        deleteRow(rows.first().row());
        return;
      }
    }
    QTableView::keyPressEvent(event);
  }
};

namespace {

// Design positions are in twips, 15 to the pixel.
QRect Twips(int left, int top, int width, int height) {
  // Whole-number division drops the remainder: a height of 2055 gives 137 pixels.
  return {left / 15, top / 15, width / 15, height / 15};
}

// Anything but Text gives BARCODE; Params must not get here, and Cell_Left keeps it out.
QString KindWord(LabelGridKind kind) {
  return kind == LabelGridKind::Text ? QStringLiteral("TEXT") : QStringLiteral("BARCODE");
}

// A grid with its caption above it, inside the given design rectangle.
LabelGridView* Captioned_Grid(QWidget* parent, const QString& name, const QString& caption,
                              const QRect& where) {
  auto* frame = new QFrame(parent);
  frame->setGeometry(where);
  frame->setFrameShape(QFrame::Box);
  auto* title = new QLabel(caption, frame);
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(0, 0, where.width(), 20);
  auto* grid = new LabelGridView(frame);
  grid->setObjectName(name);
  grid->setGeometry(0, 20, where.width(), where.height() - 20);
  grid->setItemDelegate(new TextCellDelegate(grid));
  // Ten columns and more in the design width: the cells in a smaller type than the screen's.
  grid->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->verticalHeader()->setDefaultSectionSize(22);
  return grid;
}

// The record navigator of a data source: first, previous, next and last row of its grid.
void Navigator(QWidget* parent, const QString& name, const QRect& where, LabelGridView* grid) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(name);
  bar->setFrameShape(QFrame::Panel);
  bar->setGeometry(where);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  // Makes one arrow button; target gets the current row and the row count and returns the wanted
  // row, which may lie outside the grid.
  const auto arrow = [&](const char* caption, std::function<int(int, int)> target) {
    auto* b = new QPushButton(QString::fromUtf8(caption), bar);
    b->setFixedWidth(where.height() * 3 / 4);
    // Without focus of their own the arrows leave the keyboard with the grid.
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QPushButton::clicked, bar, [grid, target] {
      const int rows = grid->model()->rowCount();
      if (rows == 0) return;
      const QModelIndex at = grid->currentIndex();
      // The wanted row is held within the grid, so "next" on the last row stays there. The count
      // includes the empty row: with 4 stored rows it is 5, and the last arrow goes to row 4,
      // ready for a new entry.
      const int row = qBound(0, target(at.isValid() ? at.row() : 0, rows), rows - 1);
      // Moving the current cell runs the same path as a click in the grid, so the row left is
      // checked and written.
      grid->setCurrentIndex(grid->model()->index(row, qMax(0, at.column())));
    });
    return b;
  };
  layout->addWidget(arrow("|◀", [](int, int) { return 0; }));
  layout->addWidget(arrow("◀", [](int row, int) { return row - 1; }));
  auto* caption = new QLabel(name, bar);
  caption->setAlignment(Qt::AlignCenter);
  caption->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  layout->addWidget(caption, 1);
  layout->addWidget(arrow("▶", [](int row, int) { return row + 1; }));
  layout->addWidget(arrow("▶|", [](int, int rows) { return rows - 1; }));
  bar->raise();
}

}  // namespace

frmLABEL_DESIGN::frmLABEL_DESIGN(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmLABEL_DESIGN"));
  setWindowTitle(QStringLiteral("LABEL DESIGN"));
  setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));

  sspnlNAME = new QFrame(this);
  sspnlNAME->setObjectName(QStringLiteral("sspnlNAME"));
  sspnlNAME->setGeometry(Twips(2400, 120, 6975, 2055));
  Label1 = new QLabel(QStringLiteral("Label Name"), sspnlNAME);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(1920 / 15, 0);
  lstName = new QListWidget(sspnlNAME);
  lstName->setObjectName(QStringLiteral("lstName"));
  lstName->setGeometry(Twips(1920, 240, 2535, 1770));
  // Fires for clicks, keys and setCurrentRow alike, so every change of the current row binds the
  // grids to it.
  connect(lstName, &QListWidget::currentRowChanged, this, [this] { lstName_Click(); });
  sscmdNEWLABEL = new QPushButton(QStringLiteral("NEW LABEL"), sspnlNAME);
  sscmdNEWLABEL->setObjectName(QStringLiteral("sscmdNEWLABEL"));
  sscmdNEWLABEL->setGeometry(Twips(4680, 120, 2175, 615));
  connect(sscmdNEWLABEL, &QPushButton::clicked, this, &frmLABEL_DESIGN::sscmdNEWLABEL_Click);
  sscmdTEST_PRINT = new QPushButton(QStringLiteral("TEST PRINT"), sspnlNAME);
  sscmdTEST_PRINT->setObjectName(QStringLiteral("sscmdTEST_PRINT"));
  sscmdTEST_PRINT->setGeometry(Twips(4920, 1080, 1695, 735));
  connect(sscmdTEST_PRINT, &QPushButton::clicked, this, &frmLABEL_DESIGN::sscmdTEST_PRINT_Click);

  tdbgridPARAMS = Captioned_Grid(this, QStringLiteral("tdbgridPARAMS"),
                                 QStringLiteral("LABEL DETAILS"), Twips(1080, 2160, 9255, 1335));
  tdbgridTEXT = Captioned_Grid(this, QStringLiteral("tdbgridTEXT"), QStringLiteral("TEXT "),
                               Twips(360, 3480, 10695, 2655));
  // The BARCODE grid ends where the record navigators begin (8400): drawn to its full 2535
  // it ran under them, and they hid its horizontal scroll bar and its bottom row.
  tdbgridBARCODE = Captioned_Grid(this, QStringLiteral("tdbgridBARCODE"),
                                  QStringLiteral("BARCODES"), Twips(360, 6120, 10695, 8400 - 6120));
  paramsModel_ = new LabelGridModel(params_, this);
  textModel_ = new LabelGridModel(text_, this);
  barcodeModel_ = new LabelGridModel(barcode_, this);
  for (LabelGridKind kind : {LabelGridKind::Params, LabelGridKind::Text, LabelGridKind::Barcode}) {
    LabelGridView* view = grid(kind);
    view->setModel(model(kind));
    // Binding and refreshing both end in a reset, so the columns are fitted to the new contents
    // each time.
    connect(model(kind), &QAbstractItemModel::modelReset, view,
            [view] { view->resizeColumnsToContents(); });
    // The view knows nothing of labels; the captured kind tells the form which source the cell
    // belongs to.
    view->cellLeft = [this, kind](const QModelIndex& previous, const QModelIndex& current) {
      Cell_Left(kind, previous, current);
    };
    // Page settings are never deleted here: a label keeps them.
    if (kind != LabelGridKind::Params)
      view->deleteRow = [this, kind](int row) { Delete_Row(kind, row); };
  }
  Navigator(this, QStringLiteral("datBARCODE"), Twips(360, 8400, 3360, 495), tdbgridBARCODE);
  Navigator(this, QStringLiteral("datTEXT"), Twips(3840, 8400, 3360, 495), tdbgridTEXT);
  Navigator(this, QStringLiteral("datPARAMS"), Twips(8760, 8400, 3360, 495), tdbgridPARAMS);

  // Kept for its first tick only, at which it stops.
  tmrREFRESH = new QTimer(this);
  tmrREFRESH->setObjectName(QStringLiteral("tmrREFRESH"));
  tmrREFRESH->setInterval(1);
  connect(tmrREFRESH, &QTimer::timeout, tmrREFRESH, &QTimer::stop);
  tmrREFRESH->start();
}

LabelRowsSource& frmLABEL_DESIGN::source(LabelGridKind kind) {
  return model(kind)->source();
}

LabelGridModel* frmLABEL_DESIGN::model(LabelGridKind kind) {
  switch (kind) {
    case LabelGridKind::Params:
      return paramsModel_;
    case LabelGridKind::Text:
      return textModel_;
    case LabelGridKind::Barcode:
      break;
  }
  return barcodeModel_;
}

LabelGridView* frmLABEL_DESIGN::grid(LabelGridKind kind) {
  switch (kind) {
    case LabelGridKind::Params:
      return tdbgridPARAMS;
    case LabelGridKind::Text:
      return tdbgridTEXT;
    case LabelGridKind::Barcode:
      break;
  }
  return tdbgridBARCODE;
}

// The log gets the action along with the error, the operator only the error text.
void frmLABEL_DESIGN::Fail(const QString& what, const QString& error) {
  Log_Fault(st_, "LABEL DESIGN " + what + ": " + error);
  MsgBox(st_.dialogs(), error, msgbox::OkOnly | msgbox::Critical);
}

void frmLABEL_DESIGN::Form_Load() {
  Get_Label_Names();
  // Selecting the second name already runs lstName_Click through the signal. The call below covers
  // a list with fewer names, where no row is selected and the sources are left unbound.
  if (lstName->count() > 1) lstName->setCurrentRow(1);
  lstName_Click();
}

void frmLABEL_DESIGN::Get_Label_Names() {
  const auto names = Label_Names(st_);
  // No value means the names could not be read, which is reported; an empty list is no error.
  // Either way the list on the screen stays as it was.
  if (!names) {
    Fail(QStringLiteral("names"),
         QStringLiteral("The label names cannot be read from ") + Label_Database_Path(st_));
    return;
  }
  if (names->isEmpty()) return;
  const int selected = lstName->currentRow();
  // Clearing and refilling would fire currentRowChanged and rebind the grids in between. The
  // selection is put back by its row number, not by its name.
  const QSignalBlocker quiet(lstName);
  lstName->clear();
  lstName->addItems(*names);
  lstName->setCurrentRow(selected);
}

void frmLABEL_DESIGN::Bind_Sources() {
  const QString name = lstName->currentRow() < 0 ? QString() : lstName->currentItem()->text();
  const QString path = Label_Database_Path(st_);
  QString error;
  for (LabelGridKind kind : {LabelGridKind::Barcode, LabelGridKind::Text, LabelGridKind::Params}) {
    LabelRowsSource& rows = source(kind);
    // Binding goes through change() because the number of rows may differ completely between two
    // labels.
    model(kind)->change([&] {
      if (name.isEmpty()) {
        rows.unbind();
      } else if (!rows.bind(path, name) && error.isEmpty()) {
        error = rows.lastError();
      }
    });
    // The reset left the grid without a current cell. Setting one here has no previous cell, so
    // Cell_Left does nothing.
    if (rows.count() > 0) grid(kind)->setCurrentIndex(model(kind)->index(0, 0));
  }
  if (!error.isEmpty()) Fail(QStringLiteral("select ") + name, error);
}

void frmLABEL_DESIGN::Refresh_Sources() {
  for (LabelGridKind kind : {LabelGridKind::Barcode, LabelGridKind::Text, LabelGridKind::Params}) {
    model(kind)->change([&] { source(kind).refresh(); });
    if (source(kind).count() > 0) grid(kind)->setCurrentIndex(model(kind)->index(0, 0));
  }
}

void frmLABEL_DESIGN::lstName_Click() {
  // The list already stands on the new label, but the sources are still bound to the old one.
  // Finishing first writes open edits under the old name; after Bind_Sources they would be lost or
  // land in the wrong label.
  Finish_Edits();
  Bind_Sources();
}

void frmLABEL_DESIGN::sscmdNEWLABEL_Click() {
  Finish_Edits();
  // Without the blanks around it: "FRAME " made a second label listed as FRAME beside the
  // first, its rows apart from the ones the tags print.
  const QString name = InputBox(st_.dialogs(), QStringLiteral("ENTER NEW LABEL NAME"),
                                QStringLiteral("NEW LABEL NAME"))
                           .trimmed();
  if (name.isEmpty()) return;
  QString error;
  if (!Add_New_Label(st_, name, error)) return Fail(QStringLiteral("NEW LABEL ") + name, error);
  model(LabelGridKind::Params)->change([this] { params_.refresh(); });
}

void frmLABEL_DESIGN::sscmdTEST_PRINT_Click() {
  // Without a selected name currentItem() is null and must not be used.
  if (lstName->currentRow() < 0) return;
  // Test_Print_Label gets only the label's name, not the contents of the grids, so open edits have
  // to be written before it runs.
  Finish_Edits();
  Test_Print_Label(st_, lstName->currentItem()->text());
  Refresh_Sources();
}

void frmLABEL_DESIGN::Cell_Left(LabelGridKind kind, const QModelIndex& previous,
                                const QModelIndex& current) {
  // There is no previous cell after a reset. During a deletion the view moves its current cell by
  // itself, and the row it leaves must not be checked or written.
  if (!previous.isValid() || deleting_) return;
  const int row = previous.row();
  // The empty row at the end holds nothing yet.
  if (row >= source(kind).count()) return;
  if (kind != LabelGridKind::Params) BeforeRowColChange(kind, row, previous.column());
  // Moving from column 2 to column 5 of one row only checks the cell. Another row, or no cell at
  // all as finish() reports it, also writes what is pending.
  if (!current.isValid() || current.row() != row) Write_Rows(kind);
}

void frmLABEL_DESIGN::BeforeRowColChange(LabelGridKind kind, int row, int column) {
  LabelRowsSource& rows = source(kind);
  // The limits come from the page row the operator stands on in the details grid, or from row 0
  // when there is none.
  const QModelIndex page = tdbgridPARAMS->currentIndex();
  const LabelCellCheck check =
      Check_Label_Cell(kind, column, rows.value(row, column),
                       Label_Page_Limits(params_, page.isValid() ? page.row() : 0));
  // The message only informs: the value the check returns goes into the cell in any case, and the
  // cursor is not held back.
  if (!check.message.isEmpty()) MsgBox(st_.dialogs(), check.message);
  LabelGridModel* m = model(kind);
  m->setCell(row, column, check.value);
  // This is how a row typed into the grid becomes a row of the selected label.
  m->setCell(row, rows.columnOf(QStringLiteral("TYPE")), KindWord(kind));
  m->setCell(row, rows.columnOf(QStringLiteral("NAME")), rows.name());
}

void frmLABEL_DESIGN::Write_Rows(LabelGridKind kind) {
  LabelRowsSource& rows = source(kind);
  // Without pending changes nothing is written, so moving through the rows costs no database
  // access.
  if (rows.hasPending() && !rows.save())
    Fail(QStringLiteral("write ") + rows.name(), rows.lastError());
}

void frmLABEL_DESIGN::Delete_Row(LabelGridKind kind, int row) {
  LabelRowsSource& rows = source(kind);
  // The empty row at the end is not stored, so there is nothing to delete.
  if (row >= rows.count()) return;
  // Removing the row makes the view pick another current cell, which calls Cell_Left while
  // removeRow is still running; the flag makes it return at once.
  deleting_ = true;
  const bool removed = model(kind)->removeRow(row);
  deleting_ = false;
  if (!removed) Fail(QStringLiteral("delete ") + rows.name(), rows.lastError());
}

void frmLABEL_DESIGN::Finish_Edits() {
  // Params comes first so that a page setting still being edited is in its source before the text
  // and bar-code cells are checked against the page limits.
  for (LabelGridKind kind : {LabelGridKind::Params, LabelGridKind::Text, LabelGridKind::Barcode})
    grid(kind)->finish();
}

void frmLABEL_DESIGN::closeEvent(QCloseEvent* event) {
  // The last chance to write an open edit. A failed write is reported but does not keep the window
  // open.
  Finish_Edits();
  QWidget::closeEvent(event);
}

void Open_Label_Design(Station& st) {
  // An open design window is brought forward instead of a second one being made, so two forms
  // never edit the same labels side by side.
  if (Raise_Open_Window(frmLABEL_DESIGN::staticMetaObject)) return;
  auto* screen = new frmLABEL_DESIGN(st);
  // The form has no parent, so it deletes itself on closing and the next opening builds a new one
  // with freshly read names.
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->Form_Load();
  Fill_Screen(screen);
  screen->showMaximized();
}
