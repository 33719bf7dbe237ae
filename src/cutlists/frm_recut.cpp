/*
 * Runs the re-cut screen on top of the RECUTS table: orders are copied in as groups, buttons
 * change quantities in the table, and the grid is read again after each change to show the result.
 * Group numbers count down from 99 and are kept in the PATTERN column, so the lowest number is the
 * latest order and the one on view. Scanned keys gather in the station's BARCODE_BUFFER and reach
 * ADD_ORDER by way of Enter or the hidden order box. Taps and keys run inside handle(), because
 * their waits and dialogs let events in that could close the screen under them. Form_Load must
 * succeed before the buttons have a list to work on.
 */
#include "cutlists/frm_recut.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/list_manager.h"
#include "cutlists/recut_screen.h"
#include "platform/db/database.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/station.h"
#include "services/text_cell_delegate.h"
#include "services/vromsg_drawing.h"
#include "services/window_helpers.h"
#include "shell/builds.h"

namespace {

// The grid's columns after the hidden row id, with their captions.
const char* const kColumns[] = {"NAME", "FINISH", "LENGTH", "QTY", "QTY_CUT", "BIN_INFO"};
// Runs parallel to kColumns. Entry c stands in model column c + 1, because column 0 is the row id;
// the loops over six columns rely on both arrays having that length.
const char* const kCaptions[] = {"EXTRUSION", "FINISH", "LENGTH", "QTY", "QTY CUT", "BIN"};

constexpr quint32 kYellow = 0x00FFFF;  // the system's colour order: blue, green, red
constexpr quint32 kGreen = 0x00FF00;

// The reason-code screen: the plant's reasons in a list of large rows; a tap on one and OK
// (or a double tap) chooses it, CANCEL chooses none.
class ReasonCodeWindow : public QDialog {
 public:
  ReasonCodeWindow(const QStringList& choices, bool onTop) {
    setObjectName(QStringLiteral("frmREASON_CODE"));
    setWindowTitle(QStringLiteral("REASON CODE"));
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    list_ = new QListWidget(this);
    QFont large = list_->font();
    large.setPointSize(16);
    list_->setFont(large);
    list_->addItems(choices);
    // The first reason is selected beforehand, so OK without a tap returns it. With an empty list
    // there is no current item and chosen() gives an empty string.
    list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    QPushButton* ok = Touch_Button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    QPushButton* cancel = Touch_Button(this, QStringLiteral("cmdCancel"), QStringLiteral("CANCEL"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(Touch_Button_Rows({ok, cancel}, 2));
    resize(600, 500);
  }
  QString chosen() const { return list_->currentItem() ? list_->currentItem()->text() : QString(); }

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace

frmRECUT::frmRECUT(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmRECUT"));
  setWindowTitle(QStringLiteral("RECUTS"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#frmRECUT { background-color: rgb(33, 97, 182); }"));

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* up = Touch_Button(this, QStringLiteral("cmdUp"), QStringLiteral("▲"));
  auto* down = Touch_Button(this, QStringLiteral("cmdDown"), QStringLiteral("▼"));
  auto* redoOne = Touch_Button(this, QStringLiteral("cmdRedoOne"), QStringLiteral("REDO ONE PART"));
  auto* redoSame =
      Touch_Button(this, QStringLiteral("cmdRedoSame"), QStringLiteral("REDO SAME PART"));
  auto* redoGroup =
      Touch_Button(this, QStringLiteral("cmdRedoGroup"), QStringLiteral("REDO GROUP"));
  auto* split = Touch_Button(this, QStringLiteral("cmdSplit"), QStringLiteral("SPLIT PART"));
  for (auto* b : {up, down, redoOne, redoSame, redoGroup, split}) left->addWidget(b);
  layout->addLayout(left);

  tdbGrid1_ = new QTableView(this);
  tdbGrid1_->setObjectName(QStringLiteral("tdbGrid1"));
  tdbGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tdbGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
  tdbGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tdbGrid1_->setItemDelegate(new TextCellDelegate(tdbGrid1_));  // lengths shown whole
  layout->addWidget(tdbGrid1_, 1);

  auto* right = new QVBoxLayout;
  DXF1_ = Make_Drawing_Viewer(st, this);
  DXF1_->setObjectName(QStringLiteral("DXF1"));
  right->addWidget(DXF1_, 1);
  auto* addOrder = Touch_Button(this, QStringLiteral("cmdAddOrder"), QStringLiteral("ADD ORDER"));
  auto* removeOrder =
      Touch_Button(this, QStringLiteral("cmdRemoveOrder"), QStringLiteral("REMOVE ORDER"));
  cancel_ = Touch_Button(this, QStringLiteral("cmdCancel"), QStringLiteral("CANCEL"));
  auto* done = Touch_Button(this, QStringLiteral("cmdDone"), QStringLiteral("DONE"));
  for (auto* b : {addOrder, removeOrder, cancel_, done}) right->addWidget(b);
  // Never shown: the box carries an order number between methods, and setting its text sets off
  // the textChanged handler below. Code that only wants to store or clear the text must block its
  // signals.
  txtORDER_ = new QLineEdit(this);
  txtORDER_->setObjectName(QStringLiteral("txtORDER"));
  txtORDER_->hide();
  right->addWidget(txtORDER_);
  layout->addLayout(right);

  // A window of its own, floating over the screen, though still a child: it is destroyed with the
  // screen, but unload() has to hide it separately.
  sspnlCHOOSE_ = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint);
  sspnlCHOOSE_->setObjectName(QStringLiteral("sspnlCHOOSE"));
  auto* choose = new QGridLayout(sspnlCHOOSE_);
  for (int i = 0; i < 5; ++i) {
    sscmdPART_[size_t(i)] = Touch_Button(sspnlCHOOSE_, QStringLiteral("sscmdPART%1").arg(i), {});
    choose->addWidget(sscmdPART_[size_t(i)], 0, i);
    connect(sscmdPART_[size_t(i)], &QPushButton::clicked, this,
            [this, i] { handle([this, i] { PartTile_Click(i); }); });
  }
  txtPICK_SPLIT_ = new QLineEdit(sspnlCHOOSE_);
  txtPICK_SPLIT_->setObjectName(QStringLiteral("txtPICK_SPLIT"));
  txtPICK_SPLIT_->hide();
  auto* chooseDone =
      Touch_Button(sspnlCHOOSE_, QStringLiteral("cmdChooseDone"), QStringLiteral("DONE"));
  choose->addWidget(chooseDone, 1, 0, 1, 5, Qt::AlignCenter);
  sspnlCHOOSE_->hide();

  // On build 25 a press while the scanner's buffer holds text only hands the buffer on.
  auto guard = [this](void (frmRECUT::*action)()) {
    return [this, action] {
      handle([this, action] {
        if (!scanPending()) (this->*action)();
      });
    };
  };
  connect(up, &QPushButton::clicked, this, guard(&frmRECUT::Up_Click));
  connect(down, &QPushButton::clicked, this, guard(&frmRECUT::Down_Click));
  connect(redoOne, &QPushButton::clicked, this, guard(&frmRECUT::RedoOne_Click));
  connect(redoSame, &QPushButton::clicked, this, guard(&frmRECUT::RedoSame_Click));
  connect(redoGroup, &QPushButton::clicked, this, guard(&frmRECUT::RedoGroup_Click));
  connect(split, &QPushButton::clicked, this, guard(&frmRECUT::Split_Click));
  connect(removeOrder, &QPushButton::clicked, this,
          [this] { handle([this] { RemoveOrder_Click(); }); });
  connect(cancel_, &QPushButton::clicked, this, guard(&frmRECUT::Cancel_Click));
  connect(done, &QPushButton::clicked, this, guard(&frmRECUT::Done_Click));
  connect(chooseDone, &QPushButton::clicked, this, guard(&frmRECUT::ChooseDone_Click));
  connect(addOrder, &QPushButton::clicked, this, [this] {
    handle([this] {
      if (scanPending()) return;
      QString none;
      ADD_ORDER(none);
    });
  });
  // A text counts as an order only when it holds a point: "1234.1" goes to ADD_ORDER, while "1234"
  // merely empties the scanner's buffer. The buffer is emptied first so that the same scan is not
  // handed on again by the next press.
  connect(txtORDER_, &QLineEdit::textChanged, this, [this](const QString& text) {
    st_.shell.BARCODE_BUFFER.clear();
    if (text.contains(u'.')) {
      handle([this, text] {
        QString order = text;
        ADD_ORDER(order);
      });
    }
  });
  // The signal comes from a tap on the grid, not from selectRow(), so methods that move the
  // selection in code have to call UPDATE_DXF themselves when the drawing should follow.
  connect(tdbGrid1_, &QTableView::clicked, this, [this] { handle([this] { UPDATE_DXF(); }); });

  db_ = std::make_unique<Database>();
  Data1_ = std::make_unique<QSqlQueryModel>();
  tdbGrid1_->setModel(Data1_.get());

  // Must stay after the last widget is made: the search goes down through nested children, tiles
  // included, but a widget added later would keep its keys and break up a scan.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// The grid is a child widget and is destroyed after this class's members, so it lets go of the
// model first. The model goes next, since its query reads through db_.
frmRECUT::~frmRECUT() {
  tdbGrid1_->setModel(nullptr);
  Data1_.reset();
}

// Setting the box runs its textChanged handler, which empties the buffer and adds the order if the
// text holds a point. The true result tells the caller to drop the press, so the operator has to
// tap again for the button's own action.
bool frmRECUT::scanPending() {
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 || st_.shell.BARCODE_BUFFER.isEmpty())
    return false;
  txtORDER_->setText(st_.shell.BARCODE_BUFFER);
  return true;
}

// Fills the grid from RECUTS. A condition in `where` must hold exactly one placeholder, which is
// bound to Shown_Group, so that member has to be set before the call. The condition is remembered
// for Done_Click, and the selection goes to the first row.
void frmRECUT::showRows(const QString& where) {
  shownWhere_ = where;
  QStringList columns{QStringLiteral("rowid")};
  for (const char* c : kColumns) columns << quoteIdentifier(QLatin1String(c));
  QSqlQuery q(db_->connection());
  q.prepare(QStringLiteral("SELECT %1 FROM \"RECUTS\"%2 ORDER BY PATTERN, BIN_INFO, NAME")
                .arg(columns.join(QStringLiteral(", ")), where));
  if (!where.isEmpty()) q.addBindValue(Shown_Group);
  q.exec();
  // The model may load a long result in portions. Without fetching the rest, rowCount() would be
  // too small, and the searches in RedoSame_Click and Done_Click would miss the later rows.
  Data1_->setQuery(std::move(q));
  while (Data1_->canFetchMore()) Data1_->fetchMore();
  tdbGrid1_->setColumnHidden(0, true);
  for (int c = 0; c < 6; ++c)
    Data1_->setHeaderData(c + 1, Qt::Horizontal, QLatin1String(kCaptions[c]));
  if (Data1_->rowCount() > 0) tdbGrid1_->selectRow(0);
}

// Reads the hidden column 0. The result is -1 when no row is current, which callers test before
// they write to the table.
qint64 frmRECUT::currentRowId() const {
  const QModelIndex at = tdbGrid1_->currentIndex();
  if (!at.isValid()) return -1;
  return Data1_->index(at.row(), 0).data().toLongLong();
}

// Looks the column up by its table name: QTY_CUT is entry 4 of kColumns and so model column 5.
// With no current row or an unknown name the value is invalid, which callers read as 0 or as an
// empty string.
QVariant frmRECUT::current(const QString& column) const {
  const QModelIndex at = tdbGrid1_->currentIndex();
  if (!at.isValid()) return {};
  for (int c = 0; c < 6; ++c)
    if (column == QLatin1String(kColumns[c])) return Data1_->index(at.row(), c + 1).data();
  return {};
}

// Keeps the position in the grid, not the row id. The position is taken before showRows, which
// selects the first row, and is limited to the rows left: position 5 with four rows remaining
// becomes 3.
void frmRECUT::refreshKeepingRow() {
  const int row = tdbGrid1_->currentIndex().isValid() ? tdbGrid1_->currentIndex().row() : 0;
  showRows(QStringLiteral(" WHERE PATTERN = ?"));
  if (Data1_->rowCount() > 0) tdbGrid1_->selectRow(qMin(row, Data1_->rowCount() - 1));
}

QString frmRECUT::askReason(bool onTop) {
  // A plant that keeps its reasons in OPTIONS.MDB chooses one of them; the others type it.
  if (const auto choices = Recut_Reason_Choices(st_)) {
    const DialogReply reply = st_.dialogs().ask({QStringLiteral("frmREASON_CODE"),
                                                 QStringLiteral("SELECT THE REASON CODE"),
                                                 QStringLiteral("REASON CODE"),
                                                 msgbox::OkCancel,
                                                 {}},
                                                [&] {
                                                  ReasonCodeWindow window(*choices, onTop);
                                                  if (window.exec() != QDialog::Accepted)
                                                    return DialogReply{msgbox::Cancel, {}};
                                                  return DialogReply{msgbox::Ok, window.chosen()};
                                                });
    // Both ways of asking leave the answer in DIALOG_RESULT, and a cancel leaves it empty. A
    // cancelled reason does not stop the order: the callers go on with whatever Recut_Reason makes
    // of the empty text.
    st_.services.DIALOG_RESULT = reply.code == msgbox::Ok ? reply.text : QString();
    return Recut_Reason_Code(st_.services.DIALOG_RESULT);
  }
  Request_Keypad(st_, 73);
  // Cleared before the keypad opens so that an earlier answer, such as the order number the screen
  // was opened with, cannot be taken for a reason.
  st_.services.DIALOG_RESULT.clear();
  if (!Show_Keypad(st_, {73, QStringLiteral("ENTER REASON CODE"), kYellow})) return {};
  return st_.services.DIALOG_RESULT;
}

// Loading runs as a handler too, because it asks for a reason and shows messages. A close during
// that time is held until load() has returned.
bool frmRECUT::Form_Load() {
  bool loaded = false;
  handle([this, &loaded] { loaded = load(); });
  return loaded;
}

bool frmRECUT::load() {
  Order_Entry.clear();
  txtORDER_->blockSignals(true);
  // The order is copied out of DIALOG_RESULT at once, because askReason() overwrites it before the
  // order is stored. Signals are blocked so that the textChanged handler neither empties the
  // scanner's buffer nor treats the number as an added order.
  txtORDER_->setText(st_.services.DIALOG_RESULT);
  txtORDER_->blockSignals(false);
  if (!QFileInfo(cutlistDatabasePath(st_)).isFile() || !openCutlistDatabase(st_, *db_)) {
    MsgBox(st_.dialogs(), QStringLiteral("UNABLE TO OPEN CUTLIST DATABASE."));
    unload();
    return false;
  }
  lstTABLES_ = Recut_Source_Lists(st_);
  if (!FILL_FIRST_ORDER()) {
    Cancel_Click();
    return false;
  }
  show();
  SetFormOnTopHWND(st_, this);
  // CANCEL is offered from operator level 4 upwards; at lower levels the button stays hidden.
  cancel_->setVisible(Operator_Level(st_) >= 4);
  // The rows have to be in the grid before the drawing is updated, since UPDATE_DXF takes the part
  // from the current row.
  sspnlMAIN_Click();
  UPDATE_DXF();
  return true;
}

bool frmRECUT::FILL_FIRST_ORDER() {
  const QString order = txtORDER_->text().trimmed();
  const auto source = Recut_Order_Source(st_, lstTABLES_, order);
  if (!source) {
    // load() has not shown the screen yet at this point, so it is shown here, with a short wait to
    // let it paint, and the message does not appear over nothing.
    show();
    Delay(st_.clock(), 0.1);
    MsgBox(st_.dialogs(), QStringLiteral("ORDER NOT FOUND"));
    return false;
  }
  setWindowTitle(QStringLiteral("RECUTS - ") + order);
  const float reason = Recut_Reason(askReason(true));
  if (!Fill_First_Recut_Order(st_, *source, order, reason)) return false;
  // Next_Group holds the number given out last, not the next free one: the first order added after
  // this gets 98.
  Next_Group = 99;
  return true;
}

// A non-empty `order` is taken at once: "1234" becomes "1234\r" in Order_Entry, and stripping the
// carriage returns gives 1234 back. An empty one asks on the keypad. A lone carriage return, from
// Enter without a scan, is not empty, so it skips the keypad and ends as no order.
void frmRECUT::ADD_ORDER(QString& order) {
  if (lstTABLES_.isEmpty()) return;
  if (!order.isEmpty()) Order_Entry += order + u'\r';
  QString wanted;
  if (Order_Entry.endsWith(u'\r')) {
    wanted = QString(Order_Entry).remove(u'\r').trimmed();
    Order_Entry.clear();
  } else {
    Request_Keypad(st_, 73);
    st_.services.DIALOG_RESULT.clear();
    if (Show_Keypad(st_, {73, QStringLiteral("ENTER ADDITIONAL ORDER NUMBER"), kGreen}))
      wanted = st_.services.DIALOG_RESULT.trimmed();
  }
  if (wanted.isEmpty()) return;
  setWindowTitle(QStringLiteral("RECUTS - ") + wanted);
  auto notFound = [this] {
    txtORDER_->blockSignals(true);
    txtORDER_->clear();
    txtORDER_->blockSignals(false);
    MsgBox(st_.dialogs(), QStringLiteral("ORDER NOT FOUND"));
  };
  if (wanted.contains(u'^')) return notFound();
  // Checked before the search and the reason question, so an order already in the list is neither
  // asked about nor copied in a second time.
  if (Recuts_Hold_Order(st_, wanted)) {
    MsgBox(st_.dialogs(), wanted + QStringLiteral(" has already been added to the list."));
    return;
  }
  const auto source = Recut_Order_Source(st_, lstTABLES_, wanted);
  if (!source) return notFound();
  // The reason window is opened without the topmost flag here, so this screen gives up its own
  // topmost place first; otherwise it would cover the question.
  ClearFormOnTopHWND(st_, this);
  const float reason = Recut_Reason(askReason(false));
  // The number is used up only when the order was copied. After 99 a success stores group 98 and
  // lowers Next_Group to 98; a failure leaves 98 for the next try, so the groups stay consecutive,
  // as RemoveOrder_Click needs.
  if (Add_Recut_Order(st_, *source, wanted, Next_Group - 1, reason)) --Next_Group;
  sspnlMAIN_Click();
}

void frmRECUT::sspnlMAIN_Click() {
  Delay(st_.clock(), 0.1);
  // Without any group the grid is read with no condition, and Shown_Group keeps its old value.
  const auto group = Lowest_Recut_Group(st_);
  if (!group) {
    showRows({});
    return;
  }
  Shown_Group = *group;
  showRows(QStringLiteral(" WHERE PATTERN = ?"));
  if (Data1_->rowCount() > 0) {
    QSqlQuery q(db_->connection());
    // The order number is not one of the grid's columns, so it is read by row id. ORDER is an SQL
    // keyword and has to be quoted.
    q.prepare(QStringLiteral("SELECT \"ORDER\" FROM \"RECUTS\" WHERE rowid = ?"));
    q.addBindValue(currentRowId());
    if (q.exec() && q.next()) setWindowTitle(QStringLiteral("RECUT - ") + q.value(0).toString());
  }
}

// Counts one piece fewer as cut: with QTY 4 and QTY_CUT 4 the count falls to 3, and Done_Click
// then finds one piece to cut. At 0 nothing has been cut that could be redone, so the tap has no
// effect.
void frmRECUT::RedoOne_Click() {
  const qint64 row = currentRowId();
  const int cut = current(QStringLiteral("QTY_CUT")).toInt();
  if (row < 0 || cut <= 0) return;
  Set_Recut_Value(st_, row, QStringLiteral("QTY_CUT"), cut - 1);
  refreshKeepingRow();
}

void frmRECUT::RedoSame_Click() {
  // The name is kept before the refresh, because sspnlMAIN_Click moves the selection to the first
  // row. The loop below then returns to the first row with that name in column 1.
  const QString part = current(QStringLiteral("NAME")).toString();
  if (currentRowId() < 0) return;
  Redo_Same_Part(st_, part);
  UPDATE_DXF();
  sspnlMAIN_Click();
  for (int r = 0; r < Data1_->rowCount(); ++r)
    if (Data1_->index(r, 1).data().toString() == part) {
      tdbGrid1_->selectRow(r);
      break;
    }
}

void frmRECUT::RedoGroup_Click() {
  Redo_Group(st_, Shown_Group);
  // Events run during this wait, so DONE may be tapped before the grid shows the change.
  Delay(st_.clock(), 0.5);
  UPDATE_DXF();
  sspnlMAIN_Click();
}

// Works on the group shown, which is the lowest. With 97, 98 and 99 present, removing 97 moves
// Shown_Group and Next_Group to 98, so 98 comes into view and the next order added gets 97 again.
// Removing 99 takes the count to 100: no group is left and the screen closes.
void frmRECUT::RemoveOrder_Click() {
  if (Shown_Group == 0) return;
  Remove_Recut_Group(st_, Shown_Group);
  ++Shown_Group;
  ++Next_Group;
  if (Shown_Group < 100) {
    sspnlMAIN_Click();
    return;
  }
  Shown_Group = 99;
  ChooseDone_Click();
  unload();
}

void frmRECUT::Up_Click() {
  const int row = tdbGrid1_->currentIndex().isValid() ? tdbGrid1_->currentIndex().row() : 0;
  if (Data1_->rowCount() > 0) tdbGrid1_->selectRow(qMax(0, row - 1));
  UPDATE_DXF();
}

void frmRECUT::Down_Click() {
  // With no current row the start is -1, so the first tap lands on row 0. At the last row the
  // selection stays where it is.
  const int row = tdbGrid1_->currentIndex().isValid() ? tdbGrid1_->currentIndex().row() : -1;
  if (Data1_->rowCount() > 0) tdbGrid1_->selectRow(qMin(Data1_->rowCount() - 1, row + 1));
  UPDATE_DXF();
}

// Offers replacement pieces for the current part. Names that begin with S- and rows with quantity
// 0 are passed over; the latter include rows split before, because a split with choices sets QTY
// to 0.
void frmRECUT::Split_Click() {
  const qint64 row = currentRowId();
  const QString part = current(QStringLiteral("NAME")).toString();
  if (row < 0 || part.startsWith(QStringLiteral("S-"), Qt::CaseInsensitive) ||
      current(QStringLiteral("QTY")).toInt() == 0)
    return;
  const QStringList choices = Split_Choices(st_, part);
  txtPICK_SPLIT_->setText(part);
  if (!choices.isEmpty()) {
    // The chosen tiles take the part's place as pieces of their own. With QTY at 0 and QTY_CUT set
    // to 1 below, this row no longer counts as one to cut in Done_Click.
    Set_Recut_Value(st_, row, QStringLiteral("QTY"), 0);
    const QStringList tiles = Split_Tiles(st_, choices);
    // Buttons without a tile are hidden as well as emptied, because PartTile_Click takes a hidden
    // button as used up when it decides whether to close the panel.
    for (int i = 0; i < 5; ++i) {
      QPushButton* tile = sscmdPART_[size_t(i)];
      tile->setVisible(i < tiles.size());
      tile->setText(i < tiles.size() ? tiles[i] : QString());
      // The replacements stand out from the part itself.
      tile->setStyleSheet(i < tiles.size() && tiles[i] != choices.first()
                              ? QStringLiteral("background-color: rgb(0, 128, 128);")
                              : QString());
    }
    sspnlCHOOSE_->show();
  }
  Set_Recut_Value(st_, row, QStringLiteral("QTY_CUT"), 1);
  refreshKeepingRow();
}

void frmRECUT::PartTile_Click(int tile) {
  if (tile < 0 || tile >= 5) return;
  const QString caption = sscmdPART_[size_t(tile)]->text();
  txtPICK_SPLIT_->setText(caption);
  if (++Choice_Picks[size_t(tile)] == 3) return;
  // The piece is added from the row that is current in the grid, so the selection must still be on
  // the part being split.
  const qint64 row = currentRowId();
  if (row >= 0) Add_Split_Piece(st_, row, caption);
  refreshKeepingRow();
  sscmdPART_[size_t(tile)]->hide();
  // isHidden() tells of the button's own state, whereas isVisible() would also be false whenever
  // the panel is not on view. Once the last tile is gone the panel closes by itself.
  for (QPushButton* b : sscmdPART_)
    if (!b->isHidden()) return;
  ChooseDone_Click();
}

// Ends a split: the pick counts start again at 0 for the next part, and the grid goes back to the
// lowest group. RemoveOrder_Click also uses it to clear the panel away before closing.
void frmRECUT::ChooseDone_Click() {
  Choice_Picks.fill(0);
  sspnlCHOOSE_->hide();
  sspnlMAIN_Click();
}

void frmRECUT::Done_Click() {
  // The grid's rows as they are now: a tap that marked pieces may still be waiting to show
  // them.
  showRows(shownWhere_);
  bool toCut = false;
  // Columns 5 and 4 are QTY_CUT and QTY. A row with 2 cut of 3 means there is work to do; 3 of 3
  // does not.
  for (int r = 0; r < Data1_->rowCount(); ++r)
    if (Data1_->index(r, 5).data().toInt() < Data1_->index(r, 4).data().toInt()) toCut = true;
  // The screen is hidden but not yet destroyed, since the close is held while this handler runs.
  // That is why st_ can still be used below.
  unload();
  if (!toCut) return;
  Finish_Recuts(st_);
  frmCUTLIST& cutlist = cutlistScreen(st_);
  // The list is bound after Finish_Recuts so that the cut-list screen reads the finished rows. If
  // none come back, GO is not pressed.
  cutlist.bindList(QStringLiteral("RECUTS"));
  if (cutlist.model()->rowCount() == 0) return;
  cutlist.setEnabled(true);
  cutlist.show();
  SetFormOnTopHWND(st_, &cutlist);
  Delay(st_.clock(), 0.1);
  cutlist.NGO_Click();
}

// Closes without undoing anything: the buttons write their marks to the table as they are tapped.
// load() uses it too when the first order cannot be taken.
void frmRECUT::Cancel_Click() {
  unload();
}

// Follows the current row; without one an empty name goes to the viewer. On build 25 the name is
// first turned into its drawing name.
void frmRECUT::UPDATE_DXF() {
  QString part = current(QStringLiteral("NAME")).toString();
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25) part = Recut_Drawing_Name(part);
  Show_Die_Drawing(st_, *DXF1_, part);
}

void frmRECUT::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    handle([this] {
      // The scan with its carriage return: it is taken as it is, and an Enter with nothing
      // scanned takes no order (it asks for none on the keypad).
      QString order = st_.shell.BARCODE_BUFFER + u'\r';
      // The buffer is the scanner's again at once: keys arriving while the order is taken
      // in make the next scan.
      st_.shell.BARCODE_BUFFER.clear();
      ADD_ORDER(order);
      // Cleared without signals, because the textChanged handler would empty the buffer and lose
      // keys of a next scan that arrived while the order was being added.
      txtORDER_->blockSignals(true);
      txtORDER_->clear();
      txtORDER_->blockSignals(false);
    });
    return;
  }
  // Keys that produce no character, such as Shift, add an empty text and leave the buffer
  // unchanged.
  st_.shell.BARCODE_BUFFER += event->text();
}

bool frmRECUT::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    // Stops the key here. Passed on, it could press a focused button or travel up to this widget
    // and enter the buffer a second time.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frmRECUT::handle(const std::function<void()>& handler) {
  runs_.run(*this, handler);
}

void frmRECUT::unload() {
  sspnlCHOOSE_->hide();
  hide();
  // A handler still waits and goes on with this screen: it is closed when that has returned.
  if (runs_.hold()) return;
  // Reached when no handler is running. Deletion waits for the event loop, so the caller, such as
  // a close event, can still return through this object.
  deleteLater();
}

void frmRECUT::closeEvent(QCloseEvent* event) {
  // The request is refused and unload() decides when the screen goes. If it were accepted,
  // WA_DeleteOnClose would delete the screen even while a handler was still waiting.
  event->ignore();
  unload();
}

// Nobody keeps the pointer: the screen has no parent and deletes itself through unload(). The
// result of Form_Load needs no check, because a load that fails has already closed the screen.
void Open_Recuts(Station& st) {
  auto* screen = new frmRECUT(st);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->Form_Load();
}
