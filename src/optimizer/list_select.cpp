#include "optimizer/list_select.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cutlists/frm_cutlist.h"
#include "optimizer/plan_tables.h"
#include "optimizer/pull_report.h"
#include "optimizer/selection_commands.h"
#include "services/keypad.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/vromsg_drawing.h"
#include "services/window_helpers.h"

namespace {

const char* const kListNames[4] = {"lstRUN_NAME", "lstRUN_FINISH", "lstRUN_QTY", "lstBATCH"};
const char* const kListHeaders[4] = {"PART", "FINISH", "QTY", "Batch"};

QFrame* panel(QWidget* parent, QWidget* content) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(frame);
  layout->addWidget(content);
  return frame;
}

QCheckBox* touchCheck(QWidget* parent, const QString& name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  QFont f = box->font();
  f.setPointSize(14);
  f.setBold(true);
  box->setFont(f);
  box->setMinimumHeight(48);
  return box;
}

}  // namespace

LIST_SELECT::LIST_SELECT(Station& st, QWidget* parent) : QWidget(parent, Qt::Window), st_(st) {
  setObjectName("LIST_SELECT");
  setWindowTitle("SELECT PART");
  setProperty("tag", "SELECT PART SCREEN");

  auto* layout = new QVBoxLayout(this);
  sspnlCAPTION_ = Grid_Caption(this, "sspnlCAPTION");
  layout->addWidget(sspnlCAPTION_);

  // The four lists side by side, the die drawing and the choices beside them.
  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);
  auto* lists = new QGridLayout;
  body->addLayout(lists, 3);
  for (int c = 0; c < 4; ++c) {
    auto* header = new QLabel(kListHeaders[c], this);
    header->setAlignment(Qt::AlignCenter);
    QFont f = header->font();
    f.setPointSize(12);
    f.setBold(true);
    header->setFont(f);
    lists->addWidget(header, 0, c);
    auto* list = new QListWidget(this);
    list->setObjectName(kListNames[c]);
    QFont lf = list->font();
    lf.setPointSize(16);
    list->setFont(lf);
    list->installEventFilter(this);
    lists->addWidget(list, 1, c);
    lists->setColumnStretch(c, c == 0 ? 3 : 2);
    lists_[c] = list;
    // The entry an operator picks in PART, FINISH or QTY, by a tap or by sliding a finger
    // onto it, is the entry of all four lists that SELECT PART hands over. The batch list
    // has no action of its own: a tap there leaves it on the entry of the other three.
    connect(list, &QListWidget::currentRowChanged, this, [this, c](int row) {
      if (filling_ || row < 0) return;
      select(c == 3 ? st_.cutlists.partSelection.index : row);
      if (c == 0) UPDATE_DXF1();
    });
  }

  auto* side = new QVBoxLayout;
  body->addLayout(side, 2);
  DXF1_ = Make_Drawing_Viewer(st, this);
  DXF1_->setObjectName("DXF1");
  DXF1_->setMinimumSize(240, 200);
  side->addWidget(DXF1_, 1);
  UseDrops_ = touchCheck(this, "UseDrops", "Use Drops");
  UseDrops_->setChecked(true);
  useDropsPanel_ = panel(this, UseDrops_);
  side->addWidget(useDropsPanel_);
  chkCanibalize_ = touchCheck(this, "chkCanibalize", "Cannibalize");
  side->addWidget(panel(this, chkCanibalize_));
  chkRAIL1_ = touchCheck(this, "chkRAIL1", "RAIL1");
  chkRail2_ = touchCheck(this, "chkRail2", "RAIL2");
  railPanels_[0] = panel(this, chkRAIL1_);
  railPanels_[1] = panel(this, chkRail2_);
  side->addWidget(railPanels_[0]);
  side->addWidget(railPanels_[1]);
  txtORDER_ = new QLineEdit(this);
  txtORDER_->setObjectName("txtORDER");
  txtORDER_->hide();
  st.services.KEYPAD_TARGETS[KP_ORDER_NUMBER] = {
      [box = QPointer<QLineEdit>(txtORDER_)](const QString& text) {
        if (box) box->setText(text);
      },
      [box = QPointer<QLineEdit>(txtORDER_)] { return box ? box->text() : QString(); }};

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  select_ = Touch_Button(this, "sscmdSELECT_PART", "SELECT PART");
  cancel_ = Touch_Button(this, "sscmdCANCEL", "CANCEL");
  up_ = Touch_Button(this, "cmdUP", "▲");
  down_ = Touch_Button(this, "cmdDOWN", "▼");
  selectOrder_ = Touch_Button(this, "sscmdSELECT_ORDER", "Select Order");
  printTags_ = Touch_Button(this, "sscmdPRINT_TAGS", "PRINT TAGS");
  prePull_ = Touch_Button(this, "sscmdPRE_PULL", "Print PRE-PULL");
  prePull_->setToolTip("Print Inventory Requirement");
  for (QPushButton* b : {select_, cancel_, up_, down_, selectOrder_, printTags_, prePull_}) {
    b->setMinimumHeight(72);
    b->installEventFilter(this);
    buttons->addWidget(b);
  }
  selectOrder_->hide();
  printTags_->hide();
  connect(select_, &QPushButton::clicked, this, &LIST_SELECT::SELECT_PART_Click);
  connect(cancel_, &QPushButton::clicked, this, &LIST_SELECT::CANCEL_Click);
  connect(up_, &QPushButton::clicked, this, &LIST_SELECT::Up_Click);
  connect(down_, &QPushButton::clicked, this, &LIST_SELECT::Down_Click);
  connect(selectOrder_, &QPushButton::clicked, this, &LIST_SELECT::SELECT_ORDER_Click);
  connect(printTags_, &QPushButton::clicked, this, &LIST_SELECT::PRINT_TAGS_Click);
  for (QCheckBox* b : {UseDrops_, chkCanibalize_, chkRAIL1_, chkRail2_})
    b->installEventFilter(this);

  Form_Load();
}

void LIST_SELECT::Form_Load() {
  const auto& m = st_.shell.machineRecord;
  const Parameters& p = st_.shell.params;
  const qint16 build = m.Mfg_Number;
  printTags_->setVisible(build == Build::Site2 || build == Build::Site4 || p.PRINT_LABELS != 0);
  prePull_->setVisible(st_.shell.DEMO != 0 && build != Build::Site0 && build != Build::Site6);
  chkCanibalize_->setChecked(p.CANNIBALIZE != 0);
  if (List_Pattern_Plan(st_)) {
    useDropsPanel_->hide();
    UseDrops_->setChecked(false);
  }
  if (m.DUAL == 0) {
    for (QFrame* f : railPanels_) f->hide();
    if (p.PRINT_LABELS == 0) printTags_->hide();
  }
  selectOrder_->setVisible(build == Build::Site8 ||
                           (build == Build::Site10 && m.Machine_TYPE == 0));
  if (build == Build::Site10 && st_.shell.DEMO == 0) {
    for (QPushButton* b : {cancel_, up_, down_}) b->hide();
  }
  if ((build == Build::Site10 && st_.files.exists("PULLSHEET.txt")) || build == Build::Site100) {
    printTags_->setText("PULL SHEET");
    printTags_->show();
    select_->hide();
  }
}

void LIST_SELECT::Form_Activate() {
  st_.cutlists.DUAL_LIMITS_ASKED = false;
  const PartSelectionFill& fill = st_.cutlists.partSelection;
  setWindowTitle(fill.caption.isEmpty() ? QStringLiteral("SELECT PART") : fill.caption);
  sspnlCAPTION_->setText("  " + windowTitle());
  const int rail = st_.shell.machineRecord.DUAL == 0 ? 0 : st_.optimizer.MATERIAL_AXIS;
  rail_ = qBound(0, rail, 1);
  chkRAIL1_->setChecked(rail == 0);
  chkRail2_->setChecked(rail == 1);
  showEntries();
  select_->setVisible(st_.shell.machineRecord.Mfg_Number != Build::Site100);
  UPDATE_DXF1();
  // An unattended station hands the first entry over at once.
  if (st_.shell.CONTROLLER_TYPE == 99 && !fill.lstBATCH.isEmpty()) SELECT_PART_Click();
}

SelectPartChoices LIST_SELECT::choices() const {
  return {UseDrops_->isChecked(), chkCanibalize_->isChecked()};
}

QListWidget* LIST_SELECT::list(int column) const {
  return lists_[qBound(0, column, 3)];
}

void LIST_SELECT::showEntries() {
  const PartSelectionFill& fill = st_.cutlists.partSelection;
  const QStringList* columns[4] = {&fill.lstRUN_NAME, &fill.lstRUN_FINISH, &fill.lstRUN_QTY,
                                   &fill.lstBATCH};
  filling_ = true;
  for (int c = 0; c < 4; ++c) {
    lists_[c]->clear();
    lists_[c]->addItems(*columns[c]);
    lists_[c]->setCurrentRow(fill.index);
  }
  filling_ = false;
}

void LIST_SELECT::select(int index) {
  st_.cutlists.partSelection.index = index;
  filling_ = true;
  for (QListWidget* l : lists_) l->setCurrentRow(index);
  filling_ = false;
}

void LIST_SELECT::SELECT_PART_Click() {
  Station& st = st_;
  bool again = true;
  while (again) {
    forItsRail();
    if (!SELECT_PART(st, choices())) return;
    // The production screen comes to the front with the rail's part.
    ClearFormOnTopHWND(st, this);
    hide();
    if (st.cutlists.cutlistScreen) st.cutlists.cutlistScreen->hide();
    // Opened from here, the production screen leaves its list menu as the list menu's
    // Cancel does (on build 100 that goes on to the main menu).
    Open_Screen(st, screen::kProduction, this);
    forItsRail();
    again = Optimize_Selected_Part(st);
    showEntries();
  }
}

// On a two-rail machine the other rail runs on while the selection waits for the operator,
// and its steps move MATERIAL_AXIS to it: the part goes to the rail the selection was opened
// for, not into the plan of the rail still cutting.
void LIST_SELECT::forItsRail() {
  if (st_.shell.machineRecord.DUAL != 0) st_.optimizer.MATERIAL_AXIS = qint16(rail_);
}

void LIST_SELECT::CANCEL_Click() {
  ClearFormOnTopHWND(st_, this);
  hide();
  if (st_.cutlists.cutlistScreen) st_.cutlists.cutlistScreen->close();
  Open_Screen(st_, screen::kProduction);
}

void LIST_SELECT::Up_Click() {
  Move_Selection(st_, -1);
  select(st_.cutlists.partSelection.index);
  UPDATE_DXF1();
}

void LIST_SELECT::Down_Click() {
  Move_Selection(st_, 1);
  select(st_.cutlists.partSelection.index);
  UPDATE_DXF1();
}

void LIST_SELECT::SELECT_ORDER_Click() {
  ClearFormOnTopHWND(st_, this);
  st_.shell.params.CANNIBALIZE = -1;
  Show_Keypad(st_, {KP_ORDER_NUMBER, QStringLiteral("ENTER ORDER NUMBER")});
  forItsRail();
  Select_Order(st_, txtORDER_->text(), UseDrops_->isChecked());
}

void LIST_SELECT::PRINT_TAGS_Click() {
  if (!Tags_Button_Prints_Pull_Report(st_)) {
    forItsRail();  // the tags go to that rail's printer
    PRINT_TAGS(st_);
    return;
  }
  // The pull sheet of the list in work, then back to the production screen.
  PRINT_PULL_REPORT(st_, st_.cutlists.CURRENT_LIST);
  if (st_.cutlists.cutlistScreen) st_.cutlists.cutlistScreen->close();
  CANCEL_Click();
}

void LIST_SELECT::UPDATE_DXF1() {
  const QListWidgetItem* item = lists_[0]->currentItem();
  Show_Die_Drawing(st_, *DXF1_, item ? item->text() : QString());
}

void LIST_SELECT::keyTyped(QKeyEvent* event) {
  QString& buffer = st_.shell.BARCODE_BUFFER;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    txtORDER_->setText(buffer);
    // The scan ends here. The buffer is every screen's: left in it, the code was taken on
    // build 25 by the next START, STOP or menu button of another screen, which did nothing
    // else.
    buffer.clear();
  } else {
    buffer += event->text();
  }
}

bool LIST_SELECT::eventFilter(QObject* watched, QEvent* event) {
  // The screen sees every key first; no key reaches a control.
  if (event->type() == QEvent::KeyPress) {
    keyTyped(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void LIST_SELECT::keyPressEvent(QKeyEvent* event) {
  keyTyped(event);
}

namespace {

// The part selection, made the first time it is needed.
LIST_SELECT& partSelection(Station& st) {
  auto* screen = qobject_cast<LIST_SELECT*>(st.optimizer.partSelectionScreen.data());
  if (!screen) {
    screen = new LIST_SELECT(st);
    st.optimizer.partSelectionScreen = screen;
  }
  return *screen;
}

}  // namespace

LIST_SELECT& Show_Part_Selection(Station& st) {
  LIST_SELECT& screen = partSelection(st);
  Fill_Screen(&screen);
  screen.showMaximized();
  screen.raise();
  screen.Form_Activate();
  return screen;
}

void Press_Pull_Sheet(Station& st) {
  partSelection(st).PRINT_TAGS_Click();
}
