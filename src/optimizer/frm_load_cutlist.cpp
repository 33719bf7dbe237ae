/*
 * Runs a list chooser that works either on cut lists or, when the current screen is 5, 6 or 51, on
 * drop-bin racks. The constructor builds the widgets and fixes the mode, and Form_Load then fills
 * the list and decides which buttons the build and operator level allow. Button handlers first let
 * scanPending swallow a press that follows scanned keys, then act on the selected entry through
 * functions that take the station. SELECT and CANCEL leave through unload, which pauses with
 * events running, so callers must check its result before going on. A chosen rack is left in
 * chosenRack_ for the code that ran the dialog, while a chosen cut list is opened directly.
 */
#include "optimizer/frm_load_cutlist.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "cutlists/frm_cutlist.h"
#include "cutlists/list_manager.h"
#include "cutlists/network_orders.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/network_merge.h"
#include "optimizer/rack_chooser.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/builds.h"

// Only builds the widgets: the list stays empty and the window unshown until Form_Load. The mode
// is read from CURRENT_SCREEN once, here, so a later screen change does not turn a rack chooser
// into a list chooser. The dialog has no parent, so its lifetime rests with whoever creates it.
Load_Cutlist::Load_Cutlist(Station& st, QWidget* opener)
    : QDialog(nullptr, Qt::FramelessWindowHint), st_(st), opener_(opener) {
  setObjectName(QStringLiteral("Load_Cutlist"));
  setWindowTitle(QStringLiteral("SELECT LIST"));
  const qint16 screen = st.shell.CURRENT_SCREEN;
  rackMode_ = screen == 5 || screen == 6 || screen == 51;

  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(QStringLiteral("SELECT CUTLIST"), this);
  caption_->setObjectName(QStringLiteral("SSPanel1"));
  caption_->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption_);
  panelText_ = new QLabel(this);
  panelText_->setObjectName(QStringLiteral("lblPanel"));
  panelText_->setAlignment(Qt::AlignCenter);
  layout->addWidget(panelText_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, 100);
  progress_->hide();
  layout->addWidget(progress_);

  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);
  leftPanel_ = new QFrame(this);
  leftPanel_->setObjectName(QStringLiteral("pnlLeft"));
  auto* left = new QVBoxLayout(leftPanel_);
  up_ = Touch_Button(leftPanel_, QStringLiteral("cmdUp"), QStringLiteral("▲"));
  down_ = Touch_Button(leftPanel_, QStringLiteral("cmdDown"), QStringLiteral("▼"));
  left->addWidget(up_);
  left->addWidget(down_);
  body->addWidget(leftPanel_);
  List1_ = new QListWidget(this);
  List1_->setObjectName(QStringLiteral("List1"));
  body->addWidget(List1_, 1);

  auto* buttons = new QGridLayout;
  layout->addLayout(buttons);
  select_ = Touch_Button(this, QStringLiteral("cmdSelect"), QStringLiteral("SELECT"));
  printStock_ = Touch_Button(this, QStringLiteral("cmdPrintStock"), QStringLiteral("PRINT STOCK "));
  cancel_ = Touch_Button(this, QStringLiteral("cmdCancel"), QStringLiteral("CANCEL"));
  moveBatch_ = Touch_Button(this, QStringLiteral("sscmdMoveBatch"), QStringLiteral("Move Batch"));
  // Form_Load shows this button again for cut lists only; over racks it stays hidden.
  moveBatch_->hide();
  copy_ = Touch_Button(this, QStringLiteral("cmdCopy"), QStringLiteral("COPY"));
  delete_ = Touch_Button(this, QStringLiteral("cmdDelete"), QStringLiteral("DELETE"));
  deleteAll_ = Touch_Button(this, QStringLiteral("cmdDeleteAll"), QStringLiteral("DELETE ALL"));
  int column = 0;
  for (auto* b : {select_, printStock_, cancel_, moveBatch_, copy_, delete_, deleteAll_})
    buttons->addWidget(b, 0, column++);

  connect(up_, &QPushButton::clicked, this, &Load_Cutlist::Up_Click);
  connect(down_, &QPushButton::clicked, this, &Load_Cutlist::Down_Click);
  connect(select_, &QPushButton::clicked, this, &Load_Cutlist::Select_Click);
  connect(List1_, &QListWidget::itemDoubleClicked, this, &Load_Cutlist::Select_Click);
  connect(printStock_, &QPushButton::clicked, this, &Load_Cutlist::PrintStock_Click);
  connect(cancel_, &QPushButton::clicked, this, &Load_Cutlist::Cancel_Click);
  connect(moveBatch_, &QPushButton::clicked, this, &Load_Cutlist::MoveBatch_Click);
  connect(copy_, &QPushButton::clicked, this, &Load_Cutlist::Copy_Click);
  connect(delete_, &QPushButton::clicked, this, &Load_Cutlist::Delete_Click);
  connect(deleteAll_, &QPushButton::clicked, this, &Load_Cutlist::DeleteAll_Click);

  tmrCUSTOM2_ = new QTimer(this);
  tmrCUSTOM2_->setObjectName(QStringLiteral("tmrCUSTOM2"));
  tmrCUSTOM2_->setInterval(100);
  connect(tmrCUSTOM2_, &QTimer::timeout, this, [this] {
    // The timer repeats every 100 ms, and Select_Click runs events while it waits in unload.
    // Stopping first keeps a second timeout from selecting again during that wait.
    tmrCUSTOM2_->stop();
    Select_Click();
  });
}

// Takes the window off the front screens and gives the opener back its input on whichever path the
// chooser ends. The opener is held in a QPointer, so one that was destroyed earlier reads as null
// and is skipped.
Load_Cutlist::~Load_Cutlist() {
  st_.frontScreens.closed(*this);
  if (opener_) opener_->setEnabled(true);
}

// With no current row the result is an empty string, which choose and Delete_Click treat as
// nothing to do.
QString Load_Cutlist::selected() const {
  return List1_->currentItem() ? List1_->currentItem()->text() : QString();
}

// The first row becomes current after each refill, so an earlier selection is not kept. An empty
// list leaves no current row.
void Load_Cutlist::fill(const QStringList& entries) {
  List1_->clear();
  List1_->addItems(entries);
  if (List1_->count() > 0) List1_->setCurrentRow(0);
}

// The order matters: the mode's branch sets the buttons first, and the build checks after it then
// hide or disable some of them again. On a schedule station the merge must finish before the list
// is filled, since it prepares what is offered.
void Load_Cutlist::Form_Load() {
  const auto& m = st_.shell.machineRecord;
  const bool site25 = m.Mfg_Number == Build::Site25;
  const int level = Operator_Level(st_);
  if (site25) caption_->setText(QStringLiteral("SELECT SCHEDULE"));

  if (rackMode_) {
    caption_->setText(QStringLiteral("SELECT DROP BIN"));
    cancel_->hide();
    deleteAll_->hide();
    fill(Offered_Racks(st_));
    if (site25 && level < 5)
      for (auto* b : {delete_, deleteAll_, copy_}) b->hide();
    show();
  } else {
    if (Schedule_Station(st_)) {
      for (QWidget* w : {static_cast<QWidget*>(up_), static_cast<QWidget*>(down_),
                         static_cast<QWidget*>(cancel_), static_cast<QWidget*>(select_),
                         static_cast<QWidget*>(List1_)})
        w->hide();
      progress_->show();
      show();
      // The window takes taps while the orders are merged (its progress shows), but its
      // buttons wait: DELETE ALL would complete a batch before it is hidden from an operator
      // below level 5, and the others have no list to act on yet.
      const std::initializer_list<QPushButton*> row{printStock_, moveBatch_, copy_, delete_,
                                                    deleteAll_};
      for (QPushButton* b : row) b->setEnabled(false);
      st_.frontScreens.shown(*this);
      // The merge reports through showPanelText and showProgress, which run events, so Esc or a
      // close can arrive in the middle of it. While this flag is set, reject and closeEvent refuse
      // both, and the window outlives the call.
      preparing_ = true;
      Prepare_Schedules(st_);
      preparing_ = false;
      st_.frontScreens.closed(*this);
      for (QPushButton* b : row) b->setEnabled(true);
      moveBatch_->setVisible(level >= 5);
      copy_->setVisible(level >= 5);
      for (QWidget* w : {static_cast<QWidget*>(up_), static_cast<QWidget*>(down_),
                         static_cast<QWidget*>(cancel_), static_cast<QWidget*>(select_),
                         static_cast<QWidget*>(List1_)})
        w->show();
      panelText_->clear();
      progress_->hide();
      delete_->setText(QStringLiteral("COMPLETE"));
      deleteAll_->setText(QStringLiteral("Complete Batch"));
      deleteAll_->setVisible(level >= 5);
    } else {
      moveBatch_->setText(QStringLiteral("PRINT"));
      moveBatch_->show();
      moveBatch_->setEnabled(true);
    }
    fill(Offered_Lists(st_));
    if (site25 && level < 2) {
      leftPanel_->hide();
      moveBatch_->hide();
    }
    if (site25 && level < 3)
      for (auto* b : {copy_, delete_, deleteAll_}) b->hide();
    show();
  }
  if (m.Mfg_Number == Build::Site2) deleteAll_->hide();
  if (m.Mfg_Number == Build::Site8 && st_.shell.DEMO == 0) {
    delete_->setEnabled(false);
    deleteAll_->setEnabled(false);
  }
  setEnabled(true);
  SetFormOnTopHWND(st_, this);
  // Here the chooser picks for the operator: fill has made row 0 current, and about 100 ms later
  // the timer acts as SELECT on it. With no lists, choose finds no entry and the window stays up.
  if (!rackMode_ && m.Mfg_Number == Build::Site10 && st_.shell.DEMO == 0 && m.Machine_TYPE == 2)
    tmrCUSTOM2_->start();
}

// Returns true when the press must be dropped. For example, on build 25, if the keys "A12" arrived
// without an Enter, the next tap only empties the buffer and the tap after that acts. On other
// builds it is always false.
bool Load_Cutlist::scanPending() {
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 || keyBuffer_.isEmpty()) return false;
  keyBuffer_.clear();
  return true;
}

void Load_Cutlist::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The wedge's Enter ends its scan. It presses no button here, so it is itself the press
    // that a scan turns into nothing, and the operator's next tap acts.
    scanPending();
    return;
  }
  // Enter returns above without reaching QDialog, which would press the default button. Other keys
  // are collected and still passed on, so Esc goes on to reject.
  keyBuffer_ += event->text();
  QDialog::keyPressEvent(event);
}

void Load_Cutlist::reject() {
  if (!preparing_) QDialog::reject();
}

void Load_Cutlist::closeEvent(QCloseEvent* event) {
  if (preparing_) {
    // An ignored close event leaves the window open, so WA_DeleteOnClose cannot delete it while
    // Form_Load is still running.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void Load_Cutlist::showPanelText(const QString& text) {
  panelText_->setText(text);
  // The caller keeps the GUI thread busy, so the new text is painted only if events are run here.
  QCoreApplication::processEvents();
}

void Load_Cutlist::showProgress(int percent) {
  // Values outside the range are clamped: 120 shows as 100 and -5 as 0.
  progress_->setValue(qBound(0, percent, 100));
  QCoreApplication::processEvents();
}

// Over racks, done sets the result for the waiting modal loop: Accepted only if chosenRack_ is
// filled. Over cut lists, deleteLater leaves the object valid until control is back in the event
// loop, so a caller may still use members after true. After false the object is gone and no member
// may be touched.
bool Load_Cutlist::unload() {
  // The window takes presses while it waits: a second CANCEL may unload it meanwhile.
  const QPointer<Load_Cutlist> alive(this);
  hide();
  Delay(st_.clock(), 0.1);
  if (!alive) return false;
  if (rackMode_)
    done(chosenRack_.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
  else
    deleteLater();
  return true;
}

void Load_Cutlist::stepAside() {
  // Over the racks the chooser waits in its own modal loop, which hiding it would end with no
  // rack chosen; it stays up under the question instead.
  if (!rackMode_) hide();
}

void Load_Cutlist::comeBack() {
  if (!rackMode_) show();
}

void Load_Cutlist::Up_Click() {
  if (scanPending()) return;
  if (List1_->currentRow() > 0) List1_->setCurrentRow(List1_->currentRow() - 1);
}

void Load_Cutlist::Down_Click() {
  if (scanPending()) return;
  if (List1_->currentRow() + 1 < List1_->count()) List1_->setCurrentRow(List1_->currentRow() + 1);
}

void Load_Cutlist::choose(bool printStock) {
  if (scanPending()) return;
  const QString entry = selected();
  if (entry.isEmpty()) return;
  if (rackMode_) {
    // The drop-bin screen binds the rack it is handed (and hides a stock rack's settings).
    chosenRack_ = Rack_Binds(st_, entry) ? entry : QString();
    unload();
    return;
  }
  if (unload()) Open_Selected_List(st_, entry, printStock);
}

void Load_Cutlist::Select_Click() {
  choose(false);
}

void Load_Cutlist::PrintStock_Click() {
  choose(true);
}

// Brings back the screen behind the chooser before unloading it: production for screen 3, the drop
// bins for other nonzero screens, and for 0 the cut-list screen is enabled if there is one. Both
// waits run events that may delete the window, hence the local station reference and the check
// after each wait.
void Load_Cutlist::Cancel_Click() {
  if (scanPending()) return;
  Station& st = st_;
  const qint16 screen = st.shell.CURRENT_SCREEN;
  const QPointer<Load_Cutlist> alive(this);
  if (screen == 3) {
    if (opener_) opener_->setEnabled(true);
    Open_Screen(st, screen::kProduction);
    Delay(st.clock(), 0.1);
    if (!alive) return;
  } else if (screen != 0) {
    Open_Screen(st, screen::kDropBins);
  } else if (st.cutlists.cutlistScreen) {
    st.cutlists.cutlistScreen->setEnabled(true);
  }
  if (!unload()) return;
  // A build-25 operator below level 5 who takes no schedule goes back to the main menu.
  if (st.shell.machineRecord.Mfg_Number == Build::Site25 && Operator_Level(st) < 5)
    Open_Screen(st, screen::kMainMenu);
}

// One button with two jobs: a schedule station transfers a batch and the chooser comes back, while
// elsewhere, where Form_Load labels it PRINT, the selected list is printed and the chooser closes.
void Load_Cutlist::MoveBatch_Click() {
  if (scanPending()) return;
  if (Schedule_Station(st_)) {
    ClearFormOnTopHWND(st_, this);
    hide();
    QUENTHOLME_TRANSFER_BATCH(st_, 0);
    show();
    return;
  }
  PRINT_CUT_LIST_REPORT(st_, selected());
  unload();
}

void Load_Cutlist::Copy_Click() {
  if (scanPending()) return;
  stepAside();
  const QString name = InputBox(st_.dialogs(), QStringLiteral("Enter the new list name"));
  // A cancelled question and an empty name both end here, with nothing copied.
  if (name.isEmpty()) {
    comeBack();
    return;
  }
  if (rackMode_) {
    // Its stay-on-top flag stays too: changing a window's flags hides it, which would end the
    // wait for the rack as well.
    if (List1_->count() == 0) {
      comeBack();
      return;
    }
    if (!List1_->currentItem()) List1_->setCurrentRow(0);
    Copy_Rack(st_, selected(), name);
    fill(Offered_Racks(st_));
  } else {
    if (!selected().isEmpty()) Copy_List(st_, selected(), name);
    fill(Reloaded_Lists(st_));
    SetFormOnTopHWND(st_, this);
  }
  comeBack();
}

// Build 25 completes a cut list where the other builds delete it. The entry is read before the
// window steps aside, and the list is refilled whether or not the deletion worked, so it shows
// what is there now.
void Load_Cutlist::Delete_Click() {
  if (scanPending()) return;
  const QString entry = selected();
  if (entry.isEmpty()) return;
  stepAside();
  if (rackMode_) {
    switch (Delete_Rack(st_, entry)) {
      case RackDelete::Stock:
        MsgBox(st_.dialogs(), QStringLiteral("Cannot Delete Stock Drop Bin."));
        break;
      case RackDelete::Failed:
        MsgBox(st_.dialogs(), QStringLiteral("LIST IS CURRENTLY IN USE"));
        break;
      case RackDelete::Deleted:
        break;
    }
    fill(Offered_Racks(st_));
  } else {
    const bool done = st_.shell.machineRecord.Mfg_Number == Build::Site25
                          ? Complete_List(st_, entry)
                          : Delete_List(st_, entry);
    if (!done) MsgBox(st_.dialogs(), QStringLiteral("LIST IS CURRENTLY IN USE"));
    fill(Reloaded_Lists(st_));
  }
  comeBack();
}

void Load_Cutlist::DeleteAll_Click() {
  if (scanPending()) return;
  if (rackMode_) return;  // hidden over the racks
  if (st_.shell.machineRecord.Mfg_Number == Build::Site25) {
    ClearFormOnTopHWND(st_, this);
    hide();
    QUENTHOLME_TRANSFER_BATCH(st_, -1);
    show();
    return;
  }
  hide();
  if (MsgBox(st_.dialogs(), QStringLiteral("ARE YOU SURE YOU WANT TO DELETE ALL LISTS?"),
             msgbox::YesNo, QStringLiteral("CONFIRM DELETION")) == msgbox::Yes) {
    QStringList lists;
    // The names come from the rows on show, so a list added since the last fill is not passed on
    // for deletion. They must be gathered before the clear below empties the widget.
    for (int i = 0; i < List1_->count(); ++i) lists << List1_->item(i)->text();
    Delete_All_Lists(st_, lists);
    List1_->clear();
  }
  show();
}

// Tests the same screens as the constructor, so a chooser made here is in cut-list mode. Nobody
// keeps the pointer: the window deletes itself, on a close through WA_DeleteOnClose or through
// unload, which only hides it and so needs deleteLater.
void Open_List_Manager(Station& st, QWidget* opener) {
  const qint16 screen = st.shell.CURRENT_SCREEN;
  if (screen == 5 || screen == 6 || screen == 51) {
    Open_DropBins(st).ChangeRack_Click();
    return;
  }
  auto* chooser = new Load_Cutlist(st, opener);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  chooser->Form_Load();
}
