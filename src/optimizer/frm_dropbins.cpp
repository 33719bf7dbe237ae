/*
 * Shows one drop rack, a database table of slots, in an editable grid beside its settings boxes
 * and a product panel. One second after construction a timer opens the rack chooser, and bindRack
 * then points the grid, the boxes and SELECTED_LIST at the chosen rack. Cell edits pass through
 * DropRackModel::setData and settings through writeSettings, while DEL and PRINT TAG name the slot
 * by rack and row key. rack_ is empty until a rack is bound, and the handlers that need one do
 * nothing until then. Leaving goes through leave(), which gives the cut-list screen back.
 */
#include "optimizer/frm_dropbins.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cutlists/frm_cutlist.h"
#include "optimizer/drop_racks.h"
#include "optimizer/frm_load_cutlist.h"
#include "optimizer/rack_chooser.h"
#include "optimizer/rack_edits.h"
#include "optimizer/stock_upload.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "services/text_cell_delegate.h"
#include "services/window_helpers.h"

// The column order the operator sees. bindRack and Header_Click both use positions in this array,
// and kColumnTwips holds the width at the same position, so the two have to change together.
const std::array<const char*, 6> frmDROP::kGridColumns{"NAME",   "BIN_NUMBER", "SLOT",
                                                       "LENGTH", "FINISH",     "QTY"};

namespace {

// Grid widths in twips of the screen's design, at 15 twips to the pixel.
constexpr std::array<int, 6> kColumnTwips{3350, 750, 750, 1000, 1700, 750};

// The part drop-down of the grid's NAME column.
class PartDropDown : public QStyledItemDelegate {
 public:
  PartDropDown(QStringList parts, QObject* parent)
      : QStyledItemDelegate(parent), parts_(std::move(parts)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("TDBDropDown1"));
    combo->setEditable(true);
    combo->addItems(parts_);
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Sets the text instead of picking an entry, so a part that is not on the list still shows and
    // survives the edit. The cast relies on createEditor above making a QComboBox.
    static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    // Goes through DropRackModel::setData, so a part picked here meets the same Check_Slot_Value
    // as a typed cell.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  QStringList parts_;
};

// The list manager over the racks: one chosen with SELECT (or a double-click); its COPY and
// DELETE work on the racks meanwhile. Through the dialog seam as kind "Load_Cutlist"; the
// reply's text is the rack. `shown` holds the chooser while it is up.
std::optional<QString> chooseRack(Station& st, QWidget* parent, QPointer<QDialog>& shown) {
  const QStringList racks = Offered_Racks(st);
  DialogRequest request{QStringLiteral("Load_Cutlist"), QStringLiteral("SELECT DROP BIN"),
                        QStringLiteral("SELECT LIST"), msgbox::OkCancel, racks.join('\n')};
  const DialogReply reply = st.dialogs().ask(request, [&] {
    Load_Cutlist chooser(st, parent);
    // The QPointer turns null by itself when the chooser on this stack frame is destroyed, so
    // leave() can test it before closing the dialog.
    shown = &chooser;
    chooser.Form_Load();
    if (chooser.exec() != QDialog::Accepted) return DialogReply{msgbox::Cancel, {}};
    return DialogReply{msgbox::Ok, chooser.chosenRack()};
  });
  if (reply.code != msgbox::Ok || reply.text.isEmpty()) return std::nullopt;
  Database db;
  // The rack named in the reply may have been deleted meanwhile, so it counts only if its table
  // still exists.
  if (!openDropBinsDatabase(st, db) || !rackExists(db, reply.text)) return std::nullopt;
  return reply.text;
}

}  // namespace

DropRackModel::DropRackModel(Station& st, QObject* parent, const QSqlDatabase& db)
    : QSqlTableModel(parent, db), st_(st) {
  setEditStrategy(QSqlTableModel::OnFieldChange);
}

// Checks an edit before it is stored: a value Check_Slot_Value refuses returns false and is not
// saved, otherwise the checked value, not the raw text, goes to saveGridCell. Roles other than
// EditRole go to the base class.
bool DropRackModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return QSqlTableModel::setData(index, value, role);
  const auto checked = Check_Slot_Value(st_, record().fieldName(index.column()), value.toString());
  if (!checked) return false;
  return saveGridCell(st_, *this, index, *checked);
}

// QSqlTableModel loads rows in blocks of 256 when the driver cannot report a result's size, as
// with SQLite. Loading the rest here makes rowCount() the full number; otherwise a rack of 300
// slots would count 256, and moveRow and refresh would stop at row 255.
bool DropRackModel::select() {
  if (!QSqlTableModel::select()) return false;
  while (canFetchMore()) fetchMore();
  return true;
}

// SQL promises no order without ORDER BY, so an unsorted rack falls back on rowid and keeps its
// rows in place from one select to the next.
QString DropRackModel::orderByClause() const {
  return QStringLiteral("ORDER BY ") + (orderBy_.isEmpty() ? QStringLiteral("rowid") : orderBy_);
}

frmDROP::frmDROP(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmDROP"));
  setWindowTitle(QStringLiteral("DROP BINS"));

  auto* layout = new QVBoxLayout(this);
  gridCaption_ = Grid_Caption(this, QStringLiteral("TDBGrid1_Caption"));
  layout->addWidget(gridCaption_);

  auto* middle = new QHBoxLayout;
  layout->addLayout(middle, 1);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("TDBGrid1"));
  grid_->setItemDelegate(new TextCellDelegate(grid_));
  // The first two entries of Available_Products are left out here, while Products_Click offers the
  // whole list.
  partDropDown_ = new PartDropDown(Available_Products(st).mid(2), grid_);
  middle->addWidget(grid_, 1);

  auto* settings = new QGridLayout;
  middle->addLayout(settings);
  static const std::array<const char*, 5> captions{"Acceptable Product List", "Preference",
                                                   "Minimum Drop", "Maximum Drop", "Length Offset"};
  for (int i = 0; i < 5; ++i) {
    labels_[i] = new QLabel(QString::fromLatin1(captions[i]), this);
    Text1_[i] = new QLineEdit(this);
    Text1_[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    settings->addWidget(labels_[i], i, 0);
    settings->addWidget(Text1_[i], i, 1);
    if (i > 0) connect(Text1_[i], &QLineEdit::editingFinished, this, [this] { writeSettings(); });
  }
  labels_[0]->hide();
  Text1_[0]->setReadOnly(true);
  Text1_[0]->setToolTip(QStringLiteral("Acceptable Product List"));
  Text1_[0]->setStyleSheet(QStringLiteral("background: #c0c0c0"));
  labels_[4]->hide();
  Text1_[4]->hide();

  productPanel_ = new QFrame(this);
  productPanel_->setObjectName(QStringLiteral("fraProducts"));
  productPanel_->setFrameShape(QFrame::Panel);
  auto* panel = new QGridLayout(productPanel_);
  panel->addWidget(new QLabel(QStringLiteral("SELECT PRODUCTS"), productPanel_), 0, 0, 1, 2);
  panel->addWidget(new QLabel(QStringLiteral("AVAILABLE PRODUCTS"), productPanel_), 1, 0);
  panel->addWidget(new QLabel(QStringLiteral("SELECTED PRODUCTS"), productPanel_), 1, 1);
  List1_ = new QListWidget(productPanel_);
  List1_->setObjectName(QStringLiteral("List1"));
  List2_ = new QListWidget(productPanel_);
  List2_->setObjectName(QStringLiteral("List2"));
  panel->addWidget(List1_, 2, 0);
  panel->addWidget(List2_, 2, 1);
  for (auto [list, column] : {std::pair{List1_, 0}, std::pair{List2_, 1}}) {
    auto* arrows = new QHBoxLayout;
    auto* up = Touch_Button(productPanel_, list->objectName() + QStringLiteral("_Up"),
                            QStringLiteral("▲"));
    auto* down = Touch_Button(productPanel_, list->objectName() + QStringLiteral("_Down"),
                              QStringLiteral("▼"));
    arrows->addWidget(up);
    arrows->addWidget(down);
    panel->addLayout(arrows, 3, column);
    connect(up, &QPushButton::clicked, list, [list = list] {
      if (list->currentRow() > 0) list->setCurrentRow(list->currentRow() - 1);
    });
    connect(down, &QPushButton::clicked, list, [list = list] {
      if (list->currentRow() >= 0 && list->currentRow() + 1 < list->count())
        list->setCurrentRow(list->currentRow() + 1);
    });
  }
  auto* add = Touch_Button(productPanel_, QStringLiteral("cmdAdd"), QStringLiteral("ADD"));
  auto* remove = Touch_Button(productPanel_, QStringLiteral("cmdRemove"), QStringLiteral("REMOVE"));
  auto* panelDone =
      Touch_Button(productPanel_, QStringLiteral("cmdProductsDone"), QStringLiteral("DONE"));
  panel->addWidget(add, 4, 0);
  panel->addWidget(remove, 4, 1);
  panel->addWidget(panelDone, 5, 0, 1, 2);
  connect(add, &QPushButton::clicked, this, [this] { AddProduct_Click(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveProduct_Click(); });
  connect(panelDone, &QPushButton::clicked, this, [this] { ProductsDone_Click(); });
  productPanel_->hide();
  middle->addWidget(productPanel_);

  updating_ = new QLabel(QStringLiteral("UPDATING!"), this);
  updating_->setObjectName(QStringLiteral("pnlUpdating"));
  updating_->setAlignment(Qt::AlignCenter);
  updating_->hide();
  layout->addWidget(updating_);

  auto* up = Touch_Button(this, QStringLiteral("cmdUp"), QStringLiteral("▲"));
  auto* down = Touch_Button(this, QStringLiteral("cmdDown"), QStringLiteral("▼"));
  auto* ins = Touch_Button(this, QStringLiteral("cmdINS"), QStringLiteral("INS"));
  ins->hide();
  auto* del = Touch_Button(this, QStringLiteral("cmdDEL"), QStringLiteral("DEL"));
  auto* tag = Touch_Button(this, QStringLiteral("cmdPrintTag"), QStringLiteral("PRINT TAG"));
  auto* products =
      Touch_Button(this, QStringLiteral("cmdProducts"), QStringLiteral("Acceptable Products"));
  auto* exportButton =
      Touch_Button(this, QStringLiteral("cmdExport"), QStringLiteral("Export Stock Inventory"));
  auto* importButton =
      Touch_Button(this, QStringLiteral("cmdImport"), QStringLiteral("Import Stock Inventory"));
  auto* change = Touch_Button(this, QStringLiteral("cmdChangeRack"), QStringLiteral("CHANGE RACK"));
  auto* create = Touch_Button(this, QStringLiteral("cmdCreateRack"), QStringLiteral("CREATE RACK"));
  auto* done = Touch_Button(this, QStringLiteral("NGO"), QStringLiteral("DONE"));
  // Three rows of four: in one row the touch-sized buttons made the screen 1400 pixels wide,
  // and DONE with the rack buttons stood beyond the right edge of a 1024-pixel screen.
  layout->addLayout(Touch_Button_Rows(
      {up, down, ins, del, tag, products, exportButton, importButton, change, create, done}, 4));
  connect(up, &QPushButton::clicked, this, [this] {
    grid_->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(grid_, &press);
  });
  connect(down, &QPushButton::clicked, this, [this] { moveRow(1); });
  connect(ins, &QPushButton::clicked, this, [this] {
    if (model_->rowCount() > 0) grid_->selectRow(model_->rowCount() - 1);
    moveRow(1);
  });
  connect(del, &QPushButton::clicked, this, [this] { Del_Click(); });
  connect(tag, &QPushButton::clicked, this, [this] { PrintTag_Click(); });
  connect(products, &QPushButton::clicked, this, [this] { Products_Click(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { Export_Click(); });
  connect(importButton, &QPushButton::clicked, this, [this] { Import_Click(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeRack_Click(); });
  connect(create, &QPushButton::clicked, this, [this] { CreateRack_Click(); });
  connect(done, &QPushButton::clicked, this, [this] { NGO_Click(); });

  // The order matters: the model is built on this connection, and setModel replaces the grid's
  // selection model, so currentRowChanged has to be connected after it.
  db_ = std::make_unique<Database>();
  openDropBinsDatabase(st, *db_);
  model_ = std::make_unique<DropRackModel>(st, this, db_->connection());
  grid_->setModel(model_.get());
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { showCurrentRow(); });
  grid_->horizontalHeader()->setSectionsClickable(true);
  // section is the column's place in the table, not on the screen, so the field name is used to
  // find the grid position. A click on LENGTH gives 3 wherever the table holds that column.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    const QString field = model_->record().fieldName(section);
    for (int g = 0; g < 6; ++g)
      if (field.compare(QLatin1String(kGridColumns[g]), Qt::CaseInsensitive) == 0) Header_Click(g);
  });

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName(QStringLiteral("Timer1"));
  Timer1_->setInterval(1000);
  Timer1_->setSingleShot(true);
  connect(Timer1_, &QTimer::timeout, this, [this] { ChangeRack_Click(); });
  Timer1_->start();
  Paint_Gradient(this, QStringLiteral("V"));
}

frmDROP::~frmDROP() {
  // The model goes before db_, so its query is released while the connection is still there.
  model_.reset();
}

bool frmDROP::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) rememberedProducts_ = Text1_[0]->text();
  return QWidget::event(event);
}

// Switches the screen to another rack. Sorting is cleared before the select, so the new rack
// starts in rowid order, and the column work follows it because positions come from the new
// table's record. The products are remembered last, once showCurrentRow has filled box 0 from this
// rack.
void frmDROP::bindRack(const QString& rack) {
  rack_ = rack;
  st_.cutlists.SELECTED_LIST = rack;
  gridCaption_->setText(rack);
  descending_.fill(false);
  sorted_.fill(false);
  model_->setOrder({});
  model_->setTable(quoteIdentifier(rack));
  model_->select();
  // The grid shows its six columns in its own order, the others not at all.
  const QSqlRecord rec = model_->record();
  for (int c = 0; c < rec.count(); ++c) grid_->setColumnHidden(c, true);
  QHeaderView* header = grid_->horizontalHeader();
  for (int g = 0; g < 6; ++g) {
    const int c = rec.indexOf(QLatin1String(kGridColumns[size_t(g)]));
    if (c < 0) continue;
    grid_->setColumnHidden(c, false);
    // 3350 twips give 3350 / 15 = 223 pixels for NAME, and 750 give 50.
    grid_->setColumnWidth(c, kColumnTwips[size_t(g)] / 15);
    // Columns are placed from left to right, so positions below g are already settled. If the
    // table begins BIN_NUMBER, SLOT, NAME, step 0 moves NAME from 2 to 0, and step 1 finds
    // BIN_NUMBER at 1, where it belongs.
    header->moveSection(header->visualIndex(c), g);
  }
  model_->setHeaderData(rec.indexOf(QStringLiteral("BIN_NUMBER")), Qt::Horizontal,
                        QStringLiteral("BIN "));
  // NAME can sit at another position in the next table, so the drop-down is taken off the old
  // column first; otherwise it would open on an unrelated field.
  if (nameColumn_ >= 0) grid_->setItemDelegateForColumn(nameColumn_, nullptr);
  nameColumn_ = rec.indexOf(QStringLiteral("NAME"));
  if (nameColumn_ >= 0) grid_->setItemDelegateForColumn(nameColumn_, partDropDown_);
  if (model_->rowCount() > 0) grid_->selectRow(0);
  showCurrentRow();
  const auto settings = Read_Rack_Settings(*db_, rack);
  showSettings(!(settings && isStockProducts(settings->Acceptable_Products)));
  rememberedProducts_ = Text1_[0]->text();
}

// The settings are read from the current row, or from row 0 when none is current; with no rows the
// boxes are emptied. setText does not emit editingFinished, so filling the boxes does not write
// them back to the rack.
void frmDROP::showCurrentRow() {
  const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
  const QSqlRecord rec = model_->rowCount() > row ? model_->record(row) : QSqlRecord();
  static const std::array<const char*, 5> fields{"Acceptable_Products", "Preference", "Min_Size",
                                                 "Max_Size", "Delta_Height"};
  for (int i = 0; i < 5; ++i)
    Text1_[i]->setText(rec.isEmpty() ? QString() : rec.value(QLatin1String(fields[i])).toString());
}

void frmDROP::showSettings(bool visible) {
  for (int i = 1; i <= 3; ++i) {
    labels_[i]->setVisible(visible);
    Text1_[i]->setVisible(visible);
  }
}

void frmDROP::moveRow(int delta) {
  if (model_->rowCount() == 0) return;
  const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
  grid_->selectRow(qBound(0, row + delta, model_->rowCount() - 1));
}

// Finds the database key of the current row for Clear_Slot and Print_Slot_Tag, or -1 when there is
// no current row or no match. The fallback compares with IS because = is not true for NULL in SQL,
// and a slot's field may be NULL. Among equal rows the lowest rowid wins.
qint64 frmDROP::currentRowKey() const {
  if (!grid_->currentIndex().isValid()) return -1;
  const QSqlRecord rec = model_->record(grid_->currentIndex().row());
  if (rec.contains(kRowKeyColumn)) return rec.value(kRowKeyColumn).toLongLong();
  // A rack made without the key: the first slot that holds the same values.
  auto q = db_->select(QStringLiteral("SELECT rowid FROM %1 WHERE BIN_NUMBER IS ? AND SLOT IS ? "
                                      "AND NAME IS ? AND FINISH IS ? AND LENGTH IS ? AND QTY IS ? "
                                      "ORDER BY rowid")
                           .arg(quoteIdentifier(rack_)),
                       {rec.value("BIN_NUMBER"), rec.value("SLOT"), rec.value("NAME"),
                        rec.value("FINISH"), rec.value("LENGTH"), rec.value("QTY")});
  return q && q->next() ? q->value(0).toLongLong() : -1;
}

// select() resets the model and with it the current row, so the row is chosen again by number,
// held within the rows there are. The number, not the slot, is kept: after an edit under a sort it
// can name a different slot.
void frmDROP::refresh(int keepRow) {
  model_->select();
  if (model_->rowCount() > 0) grid_->selectRow(qBound(0, keepRow, model_->rowCount() - 1));
  showCurrentRow();
}

void frmDROP::releaseRack() {
  rack_.clear();
  gridCaption_->clear();
  model_->clear();
}

void frmDROP::ChangeRack_Click() {
  if (st_.shell.CURRENT_SCREEN != 6) st_.shell.CURRENT_SCREEN = 5;
  // The chooser runs its own event loop, in which this screen can be destroyed. alive has to be
  // tested before left_, since left_ is a member of an object that may be gone.
  const QPointer<frmDROP> alive(this);
  const auto rack = chooseRack(st_, this, rackChooser_);
  // DONE pressed while the chooser was up: the screen is gone or going.
  if (!alive || left_) return;
  if (rack) bindRack(*rack);
  raise();
}

void frmDROP::CreateRack_Click() {
  const QString made = CREATE_RACK(st_);
  if (made.isEmpty()) return;
  grid_->hide();
  pause(0.1);
  bindRack(made);
  grid_->show();
}

void frmDROP::Del_Click() {
  if (rack_.isEmpty() || !grid_->currentIndex().isValid()) return;
  const int row = grid_->currentIndex().row();
  Clear_Slot(st_, rack_, currentRowKey());
  // One row on, so repeated presses of DEL work down the rack; on the last row refresh stays
  // there.
  refresh(row + 1);
}

void frmDROP::PrintTag_Click() {
  if (!rack_.isEmpty() && grid_->currentIndex().isValid())
    Print_Slot_Tag(st_, rack_, currentRowKey());
}

void frmDROP::Products_Click() {
  if (rack_.isEmpty() || Products_Locked(st_, rack_, Text1_[0]->text())) return;
  List1_->clear();
  List1_->addItems(Available_Products(st_));
  List2_->clear();
  List2_->addItems(Selected_Products(Text1_[0]->text()));
  for (auto* list : {List1_, List2_})
    if (list->count() > 0) list->setCurrentRow(0);
  productPanel_->show();
}

// The row number is kept, so the next entry slides under it and repeated presses move one after
// another. Taking row 4, the last of 5, leaves 4 entries, and qMin(4, 3) selects the new last one.
void frmDROP::moveItem(QListWidget* from, QListWidget* to) {
  const int row = from->currentRow();
  if (row < 0) return;
  to->addItem(from->takeItem(row));  // the taken item is the caller's: it moves over whole
  if (from->count() > 0) from->setCurrentRow(qMin(row, from->count() - 1));
}

void frmDROP::AddProduct_Click() {
  moveItem(List1_, List2_);
}

void frmDROP::RemoveProduct_Click() {
  moveItem(List2_, List1_);
}

void frmDROP::ProductsDone_Click() {
  if (List2_->count() == 0) {
    MsgBox(st_.dialogs(), QStringLiteral("You must select ONE acceptable part."), msgbox::OkOnly,
           QStringLiteral("Invalid Selection"));
    return;
  }
  QStringList selected;
  for (int i = 0; i < List2_->count(); ++i) selected << List2_->item(i)->text();
  QString products = Accepted_Products_Text(selected);
  const bool stock = isStockProducts(products);
  if (!stock && !Products_Hold(products, QStringLiteral("ALL")))
    products = CHECK_FOR_DROPS_NOT_IN_LIST(st_, rack_, products);
  showSettings(!stock);
  productPanel_->hide();
  updating_->show();
  pause(0.05);
  // Box 0 still shows the old products until refresh rereads the rack, so the new list travels to
  // writeSettings in rememberedProducts_. It is set after the pause because a window activation
  // during the pause would replace it with the box's text.
  rememberedProducts_ = products;
  writeSettings();
  updating_->hide();
}

// Writes the four settings together, whichever box was left. After Written the rack is reread on
// the same row number; a result that is neither Written nor Refused changes nothing on the screen.
void frmDROP::writeSettings() {
  if (rack_.isEmpty() || model_->rowCount() == 0) return;
  const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
  const RackSettingsEdit edit{
      rememberedProducts_.isEmpty() ? Text1_[0]->text() : rememberedProducts_, Text1_[1]->text(),
      Text1_[2]->text(), Text1_[3]->text()};
  const SettingsWrite written = Write_Rack_Settings(st_, rack_, edit);
  if (written == SettingsWrite::Refused) showCurrentRow();  // the boxes show what is stored
  if (written != SettingsWrite::Written) return;
  grid_->hide();
  refresh(row);
  grid_->show();
}

void frmDROP::Export_Click() {
  Export_Stock_Inventory(st_);
  bindRack(QStringLiteral("STOCK"));
}

void frmDROP::Import_Click() {
  Import_Stock_Inventory(st_);
  bindRack(QStringLiteral("STOCK"));
}

void frmDROP::Header_Click(int gridColumn) {
  if (rack_.isEmpty() || gridColumn < 0 || gridColumn >= 6) return;
  const size_t g = size_t(gridColumn);
  // The first click sorts ascending, each further click the other way.
  descending_[g] = sorted_[g] && !descending_[g];
  // Set after descending_ is worked out from it; the other way round the first click would already
  // give true && !false and sort descending.
  sorted_[g] = true;
  model_->setOrder(quoteIdentifier(QLatin1String(kGridColumns[g])) +
                   (descending_[g] ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
  refresh(0);
}

void frmDROP::pause(double seconds) {
  // Input can arrive during the delay, so this flag makes NGO_Click and closeEvent ignore an
  // attempt to leave; otherwise the code after the pause could run on a screen already left.
  pausing_ = true;
  Delay(st_.clock(), seconds);
  pausing_ = false;
}

void frmDROP::NGO_Click() {
  if (pausing_) return;
  hide();
  leave();
  // The call comes from a button of this very screen, so deletion waits until control is back in
  // the event loop.
  deleteLater();
}

// Does its work once, though both NGO_Click and closeEvent come through here. Stopping the timer
// keeps the chooser from opening on a screen that is closing, and left_ tells a ChangeRack_Click
// still waiting on the chooser not to bind a rack.
void frmDROP::leave() {
  if (left_) return;
  left_ = true;
  Timer1_->stop();
  // A rack chooser still up goes with the screen: over the racks it has no CANCEL, so left
  // behind it stayed in front of the menu with nothing to close it.
  if (rackChooser_) rackChooser_->done(QDialog::Rejected);
  if (st_.shell.CURRENT_SCREEN == 5) {
    frmCUTLIST& cutlist = cutlistScreen(st_);
    cutlist.setEnabled(true);
    cutlist.show();
    cutlist.raise();
  }
  st_.shell.CURRENT_SCREEN = 0;
}

void frmDROP::closeEvent(QCloseEvent* event) {
  // The window's close box leaves as DONE does: the cut-list screen waits for it, disabled,
  // and a drop-bin CURRENT_SCREEN left behind would turn the next list manager into the rack
  // chooser. During a pause it does nothing, as DONE.
  if (pausing_) {
    event->ignore();
    return;
  }
  leave();
  QWidget::closeEvent(event);
}

// Reuses the screen that drops.screen points to, with the rack it shows, and makes a new one when
// there is none.
frmDROP& Open_DropBins(Station& st) {
  auto* screen = static_cast<frmDROP*>(st.optimizer.drops.screen.data());
  if (!screen) {
    screen = new frmDROP(st);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    st.optimizer.drops.screen = screen;
  }
  Fill_Screen(screen);
  screen->showMaximized();
  screen->raise();
  return *screen;
}
