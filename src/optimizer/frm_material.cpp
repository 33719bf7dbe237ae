/*
 * Runs the window in which an operator picks and maintains rows of the material grid.
 * Show_Material_Screen keeps the window in st.optimizer.materialScreen and calls Form_Activate,
 * which moves the grid to the looked-up material. Buttons that change the table reload the model
 * and set the current row again, and currentChanged carries that row on to the name box and the
 * drawing. SELECT_Click stores the choice, closes the window and then finishes the choice; closing
 * without one cancels it.
 */
#include "optimizer/frm_material.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "optimizer/material_grid.h"
#include "optimizer/material_screen.h"
#include "services/station.h"
#include "services/text_cell_delegate.h"
#include "services/vromsg_drawing.h"
#include "services/window_helpers.h"

namespace {

QFont touchFont(const QFont& base, int points) {
  QFont f = base;
  f.setPointSize(points);
  f.setBold(true);
  return f;
}

// Cell editors show every typed character in upper case, as the screen stores it.
class UpperCaseDelegate : public TextCellDelegate {
 public:
  using TextCellDelegate::TextCellDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    auto* line = static_cast<QLineEdit*>(TextCellDelegate::createEditor(parent, option, index));
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: x typed after AB in ABCD
    // gives ABxCD with the cursor at 3, and setText alone would leave it at 5.
    QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
      const int cursor = line->cursorPosition();
      line->setText(text.toUpper());
      line->setCursorPosition(cursor);
    });
    return line;
  }
};

}  // namespace

frmMATERIAL::frmMATERIAL(Station& st, QWidget* parent) : QWidget(parent, Qt::Window), st_(st) {
  setObjectName("frmMATERIAL");
  setWindowTitle("MATERIAL SELECTION");
  setProperty("tag", "MATERIAL SCREEN");
  setAttribute(Qt::WA_DeleteOnClose);

  if (st.shell.machineRecord.DUAL == 1) Verify_Saw_KERFS(st);

  // The grid takes the screen's width; below it the current part with its die drawing
  // and the buttons.
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableView(this);
  grid_->setObjectName("TDBGrid1");
  grid_->setFont(touchFont(grid_->font(), 12));
  grid_->horizontalHeader()->setFont(touchFont(grid_->font(), 11));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  grid_->setItemDelegate(new UpperCaseDelegate(grid_));
  grid_->verticalHeader()->setDefaultSectionSize(36);
  layout->addWidget(grid_, 1);

  auto* bottom = new QHBoxLayout;
  layout->addLayout(bottom);
  auto* part = new QVBoxLayout;
  bottom->addLayout(part, 1);
  txtPART_NAME_ = new QLineEdit(this);
  txtPART_NAME_->setObjectName("txtPART_NAME");
  txtPART_NAME_->setReadOnly(true);
  txtPART_NAME_->setAlignment(Qt::AlignCenter);
  txtPART_NAME_->setFont(touchFont(txtPART_NAME_->font(), 16));
  part->addWidget(txtPART_NAME_);
  DXF1_ = Make_Drawing_Viewer(st, this);
  DXF1_->setObjectName("DXF1");
  DXF1_->setMinimumSize(280, 180);
  part->addWidget(DXF1_, 1);

  // SELECT PART, the button that ends the screen, stands apart and twice as high.
  auto* buttons = new QGridLayout;
  bottom->addLayout(buttons, 2);
  const struct {
    const char* name;
    const char* caption;
    void (frmMATERIAL::*click)();
    int row, column, rowSpan;
  } actions[] = {{"SELECT", "SELECT PART", &frmMATERIAL::SELECT_Click, 0, 0, 2},
                 {"ADD", "ADD", &frmMATERIAL::ADD_Click, 0, 1, 1},
                 {"COPY", "COPY", &frmMATERIAL::COPY_Click, 0, 2, 1},
                 {"DELETE", "DELETE", &frmMATERIAL::DELETE_Click, 0, 3, 1},
                 {"SEARCH", "SEARCH", &frmMATERIAL::SEARCH_Click, 1, 1, 1},
                 {"cmdUP", "▲", &frmMATERIAL::Up_Click, 1, 2, 1},
                 {"cmdDOWN", "▼", &frmMATERIAL::Down_Click, 1, 3, 1}};
  for (const auto& a : actions) {
    QPushButton* b = Touch_Button(this, a.name, a.caption);
    b->setMinimumHeight(64);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(b, &QPushButton::clicked, this, a.click);
    buttons->addWidget(b, a.row, a.column, a.rowSpan, 1);
  }

  auto* kerf = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K), this);
  kerf->setObjectName("GlobalKerf");
  connect(kerf, &QShortcut::activated, this, &frmMATERIAL::Global_Kerf_Click);

  // setModel gives the grid a new selection model, so selectionModel() can be connected only after
  // it. The reset handler is connected before the first reload so that it can size the columns
  // then.
  model_ = new MaterialGridModel(st, this);
  grid_->setModel(model_);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &frmMATERIAL::currentChanged);
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this] { txtPART_NAME_->setText(currentPartName()); });
  // Each column gets the wider of its contents and its set width: 3000 twips are 200 pixels, so a
  // column whose contents need 150 is widened to 200.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    const QList<MaterialGridColumn>& columns = model_->columns();
    grid_->resizeColumnsToContents();
    for (int c = 0; c < columns.size(); ++c)
      if (columns[c].widthTwips / 15 > grid_->columnWidth(c))
        grid_->setColumnWidth(c, columns[c].widthTwips / 15);
  });
  reload();
  st.optimizer.MATERIAL_SELECT_PENDING = -1;
  st.optimizer.MATERIAL_SELECT_CANCELLED = false;

  Fill_Screen(this);
  showMaximized();
  Paint_Gradient(this, "V");
}

frmMATERIAL::~frmMATERIAL() {
  // Unloaded without a choice (the program ending): a waiting caller must not hang.
  Cancel_Material_Choice(st_);
}

void frmMATERIAL::Form_Activate() {
  // The bound keeps the index into AXIS_NAME within 0 to 3: a MATERIAL_AXIS of 5 reads entry 3.
  const int axis = qBound(0, int(st_.optimizer.MATERIAL_AXIS), 3);
  axis_ = axis;
  setWindowTitle("Select Material for " + st_.machine.AXIS_NAME[axis]);
  st_.optimizer.MATERIAL_SELECT_PENDING = -1;
  st_.optimizer.MATERIAL_SELECT_CANCELLED = false;
  chosen_ = false;
  // The lookup comes before the reload because it may add a row, which the model has to read
  // before rowOf can find it. Without a row id, -1 is passed on.
  const MaterialLookup found = Material_Lookup(st_);
  reload(found.rowId.value_or(-1));
  if (found.added) {
    setEnabled(true);
    show();
    SetFormOnTopHWND(st_, this);
  }
}

void frmMATERIAL::reload(qint64 rowIdToShow) {
  model_->reload();
  const int row = model_->rowOf(rowIdToShow);
  setCurrentRow(row >= 0 ? row : 0);
}

int frmMATERIAL::currentRow() const {
  const QModelIndex at = grid_->currentIndex();
  return at.isValid() ? at.row() : -1;
}

QString frmMATERIAL::currentPartName() const {
  return model_->partName(currentRow());
}

// Clamps the row number and shows that row: with five rows, 7 becomes 4 and -1 becomes 0. The
// column is kept, or 0 when no cell is current, since column -1 would make an invalid index.
// currentChanged is called outright because after a reload the same row number can hold another
// part, which the selection signal need not report.
void frmMATERIAL::setCurrentRow(int row) {
  if (model_->rowCount() == 0) {
    currentChanged();
    return;
  }
  row = qBound(0, row, model_->rowCount() - 1);
  const int column = qMax(0, grid_->currentIndex().column());
  grid_->setCurrentIndex(model_->index(row, column));
  grid_->scrollTo(grid_->currentIndex());
  currentChanged();
}

void frmMATERIAL::currentChanged() {
  txtPART_NAME_->setText(currentPartName());
  UPDATE_DXF();
}

void frmMATERIAL::UPDATE_DXF() {
  Show_Die_Drawing(st_, *DXF1_, currentPartName());
}

void frmMATERIAL::SELECT_Click() {
  Station& st = st_;  // the screen is gone before the choice is finished
  // On a two-rail machine the other rail runs on while the screen waits, and its steps move
  // MATERIAL_AXIS to it: the material goes to the rail named in the caption.
  if (st.shell.machineRecord.DUAL != 0) st.optimizer.MATERIAL_AXIS = qint16(axis_);
  Select_Material(st, model_->rowId(currentRow()));
  // Set before close(), since closeEvent would otherwise report the choice as cancelled.
  chosen_ = true;
  close();
  Finish_Material_Choice(st);
}

void frmMATERIAL::ADD_Click() {
  if (const auto added = Add_Material(st_)) reload(*added);
}

void frmMATERIAL::COPY_Click() {
  if (const auto copy = Copy_Material(st_, model_->rowId(currentRow()))) reload(*copy);
}

void frmMATERIAL::DELETE_Click() {
  // The number is kept because the reload can lose the current index. Of five rows, deleting row 4
  // leaves four and the clamp turns 4 into 3; after deleting row 2, number 2 is the former row 3.
  const int row = currentRow();
  if (!Delete_Material(st_, model_->rowId(row))) return;
  model_->reload();
  setCurrentRow(row);  // the next row, or the last when the deleted one was last
}

void frmMATERIAL::SEARCH_Click() {
  // The rows are read afresh and the first one made current before the search, so that row stays
  // current when nothing is found.
  model_->reload();
  setCurrentRow(0);
  if (const auto found = Search_Material(st_)) setCurrentRow(model_->rowOf(*found));
}

void frmMATERIAL::Up_Click() {
  setCurrentRow(qMax(0, currentRow() - 1));
}

void frmMATERIAL::Down_Click() {
  // The clamp in setCurrentRow stops a step past the last row; with no current row, -1 + 1 selects
  // the first.
  setCurrentRow(currentRow() + 1);
}

void frmMATERIAL::Global_Kerf_Click() {
  if (Global_Kerf_Change(st_)) reload();
}

void frmMATERIAL::closeEvent(QCloseEvent* event) {
  if (!chosen_) Cancel_Material_Choice(st_);
  QWidget::closeEvent(event);
}

// Form_Activate runs on each call, so a window already open also moves to the axis now in
// MATERIAL_AXIS. The window has no parent and deletes itself on closing, so the returned reference
// must not be used after that.
frmMATERIAL& Show_Material_Screen(Station& st) {
  auto* screen = qobject_cast<frmMATERIAL*>(st.optimizer.materialScreen.data());
  if (!screen) {
    screen = new frmMATERIAL(st);
    st.optimizer.materialScreen = screen;
  }
  screen->setEnabled(true);
  screen->show();
  screen->raise();
  screen->activateWindow();
  screen->Form_Activate();
  return *screen;
}
