#include "run/frm_optimize.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "cutlists/frm_cutlist.h"
#include "machine/isa_board.h"
#include "run/pattern_cursor.h"
#include "run/pattern_graph_view.h"
#include "run/production_screen.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/tag_button.h"
#include "run/unload_window.h"
#include "services/clock.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "services/vromsg_drawing.h"
#include "services/window_helpers.h"

namespace {

constexpr int kButtonHeight = 64;  // touch-panel buttons
constexpr int kFieldPoint = 16;    // figures and positions

void setPointSize(QWidget* w, int points, bool bold = true) {
  QFont f = w->font();
  f.setPointSize(points);
  f.setBold(bold);
  w->setFont(f);
}

QPushButton* touchButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(kButtonHeight);
  b->setFocusPolicy(Qt::NoFocus);
  setPointSize(b, 14);
  // Never narrower than its caption.
  b->setMinimumWidth(qMax(120, b->sizeHint().width()));
  return b;
}

QLineEdit* field(const QString& name, QWidget* parent, int points = kFieldPoint) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setReadOnly(true);
  f->setFocusPolicy(Qt::NoFocus);
  f->setAlignment(Qt::AlignCenter);
  setPointSize(f, points);
  f->setMinimumHeight(40);
  // A field takes the width its column gives; the captions beside it set that width.
  f->setSizePolicy(QSizePolicy::Ignored, f->sizePolicy().verticalPolicy());
  return f;
}

QListWidget* pieceList(const QString& name, QWidget* parent) {
  auto* l = new QListWidget(parent);
  l->setObjectName(name);
  l->setFocusPolicy(Qt::NoFocus);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  setPointSize(l, 14);
  return l;
}

QLabel* heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignCenter);
  setPointSize(l, 12);
  return l;
}

// The five figures of a rail's info panel, each under its heading: in one row, or in two
// rows (three and two) where the rail panel has half the screen's width.
void arrangeFigures(RailPanel& p, bool twoRows) {
  const int perRow = twoRows ? 3 : int(p.figureBoxes.size());
  for (size_t i = 0; i < p.figureBoxes.size(); ++i) {
    const int row = int(i) / perRow * 2, column = int(i) % perRow;
    for (QWidget* w :
         {static_cast<QWidget*>(p.figureHeadings[i]), static_cast<QWidget*>(p.figureBoxes[i])})
      p.figures->removeWidget(w);
    p.figures->addWidget(p.figureHeadings[i], row, column);
    p.figures->addWidget(p.figureBoxes[i], row + 1, column);
  }
  for (int c = 0; c < int(p.figureBoxes.size()); ++c)
    p.figures->setColumnStretch(c, c < perRow ? 1 : 0);
  // On a panel of half the screen's width the status line (the stock to pull) takes the whole
  // width of its panel, and "Change Length" goes to the side column above PRINT TAG.
  p.statusRow->removeWidget(p.sscmdSKIP);
  p.side->removeWidget(p.sscmdSKIP);
  if (twoRows)
    p.side->insertWidget(p.side->indexOf(p.sscmdPrintTags), p.sscmdSKIP);
  else
    p.statusRow->addWidget(p.sscmdSKIP);
  p.side->setSpacing(twoRows ? 3 : -1);
}

// The lengths, quantities and bins of the pieces show whole in their columns, also on a panel
// of half the screen's width (there in a smaller type, with narrower step buttons): the
// notches give up their share first.
void fitPieceColumns(RailPanel& p, bool halfWidth) {
  for (QListWidget* list : {p.LST_OPT, p.lst_Qty, p.lst_Tag_ID, p.lst_REMARKS, p.lst_ORDER})
    setPointSize(list, halfWidth ? 12 : 14);
  for (QPushButton* b : {p.SSCommand4, p.SSCommand5, p.SSCommand6, p.SSCommand1})
    b->setMinimumWidth(halfWidth ? 80 : 96);
  const std::pair<QListWidget*, QString> samples[] = {{p.LST_OPT, QStringLiteral("000.000")},
                                                      {p.lst_Qty, QStringLiteral("00")},
                                                      {p.lst_Tag_ID, QStringLiteral("0000")}};
  for (const auto& [list, sample] : samples)
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(sample) + 2 * list->frameWidth() +
                          8);
}

QFrame* panel(const QString& name, QWidget* parent) {
  auto* p = new QFrame(parent);
  p->setObjectName(name);
  p->setFrameShape(QFrame::Panel);
  p->setFrameShadow(QFrame::Raised);
  p->setLineWidth(2);
  return p;
}

void setBackColor(QWidget* w, quint32 bgr) {
  const QString css = QStringLiteral("background-color: %1;").arg(WinColor(bgr).name());
  if (w->styleSheet() != css) w->setStyleSheet(css);
}

// A text longer than its field shows from its start (the stock and part of a pull text).
void setText(QLineEdit* f, const QString& text) {
  if (f->text() == text) return;
  f->setText(text);
  f->setCursorPosition(0);
}

// Shows a work list: its items (rebuilt only when they changed) and its selection.
void showList(QListWidget* list, const RailList& items) {
  bool same = list->count() == items.count();
  for (int i = 0; same && i < items.count(); ++i) same = list->item(i)->text() == items.items[i];
  if (!same) {
    list->clear();
    list->addItems(items.items);
  }
  if (list->currentRow() != items.index) {
    list->setCurrentRow(items.index);
    if (items.index >= 0) list->scrollToItem(list->item(items.index));
  }
}

}  // namespace

frmOPTIMIZE::frmOPTIMIZE(Station& st, QWidget* parent)
    : QWidget(parent), st_(st), engine_(std::make_unique<RunEngine>(st)) {
  setObjectName(QStringLiteral("frmOPTIMIZE"));
  setWindowTitle(QStringLiteral("OPTIMIZATION"));
  setProperty("tag", QStringLiteral("OPTIMIZE SCREEN"));
  setMinimumSize(1024, 768);
  setFocusPolicy(Qt::StrongFocus);

  auto* outer = new QVBoxLayout(this);
  outer_ = outer;
  outer->setContentsMargins(6, 6, 6, 6);
  sspnlCAPTION_ = new QLabel(QStringLiteral("VRO CUTLIST OPTIMIZER"), this);
  sspnlCAPTION_->setObjectName(QStringLiteral("sspnlCAPTION"));
  sspnlCAPTION_->setAlignment(Qt::AlignCenter);
  sspnlCAPTION_->setFrameShape(QFrame::Panel);
  sspnlCAPTION_->setFrameShadow(QFrame::Raised);
  setPointSize(sspnlCAPTION_, 20);
  outer->addWidget(sspnlCAPTION_);

  auto* railsRow = new QHBoxLayout;
  railsRow_ = railsRow;
  for (int r = 0; r < 2; ++r) {
    buildRail(r);
    railsRow->addWidget(rails_[size_t(r)].panel, 1);
  }
  outer->addLayout(railsRow, 1);

  // The command panel and the run-control panel under the rails.
  auto* commandRow = new QHBoxLayout;
  commandPanel_ = panel(QStringLiteral("sspnlCOMMAND"), this);
  auto* commands = new QHBoxLayout(commandPanel_);
  auto* manual =
      touchButton(QStringLiteral("MANUAL MODE"), QStringLiteral("sscmdMAnualJump"), commandPanel_);
  cutlistMenu_ = touchButton(QStringLiteral("CUTLIST MENU"), QStringLiteral("sscmdCUTLIST_MENU"),
                             commandPanel_);
  auto* mainMenu =
      touchButton(QStringLiteral("MAIN MENU"), QStringLiteral("Return_to_main"), commandPanel_);
  commands->addWidget(manual);
  commands->addStretch();
  commands->addWidget(cutlistMenu_);
  commands->addStretch();
  commands->addWidget(mainMenu);
  runPanel_ = panel(QStringLiteral("sspnlRUN"), this);
  auto* runButtons = new QHBoxLayout(runPanel_);
  SSCommand8_ = touchButton(QStringLiteral("STOP"), QStringLiteral("SSCommand8"), runPanel_);
  sscmdStartEngine_ =
      touchButton(QStringLiteral("START"), QStringLiteral("sscmdStartEngine"), runPanel_);
  runButtons->addWidget(SSCommand8_);
  runButtons->addWidget(sscmdStartEngine_);
  commandRow->addWidget(commandPanel_, 2);
  commandRow->addWidget(runPanel_, 1);
  outer->addLayout(commandRow);
  picLAST_BIN_ = new QLabel(this);
  picLAST_BIN_->setObjectName(QStringLiteral("picLAST_BIN"));
  picLAST_BIN_->setFrameShape(QFrame::Panel);
  picLAST_BIN_->setFrameShadow(QFrame::Sunken);
  picLAST_BIN_->setMinimumSize(400, 80);
  picLAST_BIN_->hide();
  outer->addWidget(picLAST_BIN_, 0, Qt::AlignHCenter);

  // The list-menu view.
  listMenu_ = panel(QStringLiteral("sspnlLISTMENU"), this);
  auto* listButtons = new QVBoxLayout(listMenu_);
  mergeCutlist_ =
      touchButton(QStringLiteral("MERGE CUTLIST"), QStringLiteral("sscmdMERGE"), listMenu_);
  auto* selectEdit = touchButton(QStringLiteral("SELECT/EDIT CUTLIST"),
                                 QStringLiteral("sscmdSELECT_LIST"), listMenu_);
  createCutlist_ =
      touchButton(QStringLiteral("CREATE CUTLIST"), QStringLiteral("sscmdCREATE_LIST"), listMenu_);
  auto* cancel = touchButton(QStringLiteral("Cancel"), QStringLiteral("sscmdCANCEL"), listMenu_);
  for (QPushButton* b : {mergeCutlist_, selectEdit, createCutlist_, cancel}) {
    b->setMinimumSize(420, 80);
    listButtons->addWidget(b);
  }
  outer->addWidget(listMenu_, 1, Qt::AlignCenter);

  // The bottom line.
  auto* bottom = new QHBoxLayout;
  StatusBar1_ = new QLabel(this);
  StatusBar1_->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1_->setFrameShape(QFrame::Panel);
  StatusBar1_->setFrameShadow(QFrame::Sunken);
  setPointSize(StatusBar1_, 13);
  txtMAINT_ = field(QStringLiteral("txtMAINT"), this, 12);
  txtMAINT_->setText(QStringLiteral("MAINTENANCE"));
  setBackColor(txtMAINT_, wincolor::Red);
  txtMAINT_->hide();
  txtTIME_ = field(QStringLiteral("txtTIME"), this, 12);
  txtTIME_->hide();
  txtSAW_ = field(QStringLiteral("txtSAW"), this, 13);
  txtSAW_->hide();
  txtLastBin_ = field(QStringLiteral("txtLastBin"), this, 13);
  txtAUTO_ = field(QStringLiteral("txtAUTO"), this, 13);
  // The fields of the bottom line keep the width of what they show; the status bar takes the
  // rest of the line.
  const std::pair<QLineEdit*, QString> widths[] = {
      {txtMAINT_, QStringLiteral("MAINTENANCE")},
      {txtTIME_, QStringLiteral("12:00 PM")},
      {txtSAW_, QStringLiteral("SAW 1: 45  SAW 2: 45")},
      {txtLastBin_, QStringLiteral("LAST BIN - 0000000000")},
      {txtAUTO_, QStringLiteral("SEMI")}};
  for (const auto& [box, sample] : widths) {
    box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(sample) + 30);
  }
  sscmdCLEAR_UNLOAD_ =
      touchButton(QStringLiteral("CLEAR UNLOAD LIST"), QStringLiteral("sscmdCLEAR_UNLOAD"), this);
  sscmdCLEAR_UNLOAD_->hide();
  connect(sscmdCLEAR_UNLOAD_, &QPushButton::clicked, this, [this] {
    st_.run.lstBIN.clear();
    if (unloadWindow_) unloadWindow_->refresh();
  });
  bottom->addWidget(sscmdCLEAR_UNLOAD_);
  bottom->addWidget(StatusBar1_, 1);
  bottom->addWidget(txtMAINT_);
  bottom->addWidget(txtSAW_);
  bottom->addWidget(txtTIME_);
  bottom->addWidget(txtLastBin_);
  bottom->addWidget(txtAUTO_);
  outer->addLayout(bottom);

  connect(mainMenu, &QPushButton::clicked, this, &frmOPTIMIZE::Return_to_main_Click);
  connect(manual, &QPushButton::clicked, this, &frmOPTIMIZE::sscmdMAnualJump_Click);
  connect(cutlistMenu_, &QPushButton::clicked, this, &frmOPTIMIZE::CutlistMenu_Click);
  connect(cancel, &QPushButton::clicked, this, &frmOPTIMIZE::Cancel_Click);
  connect(selectEdit, &QPushButton::clicked, this, &frmOPTIMIZE::SelectEditCutlist_Click);
  connect(createCutlist_, &QPushButton::clicked, this, &frmOPTIMIZE::CreateCutlist_Click);
  connect(mergeCutlist_, &QPushButton::clicked, this, [this] {
    Open_Screen(st_, screen::kImport, this);
    refresh();
  });
  connect(SSCommand8_, &QPushButton::clicked, this, [this] {
    ++st_.run.operatorStops;
    SSCommand8_Click(st_);
    refresh();
  });
  connect(sscmdStartEngine_, &QPushButton::clicked, this, [this] {
    sscmdStartEngine_Click(st_);
    refresh();
  });

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(100);
  connect(refreshTimer_, &QTimer::timeout, this, &frmOPTIMIZE::refresh);
  OStatus_ = new QTimer(this);
  OStatus_->setInterval(1000);
  connect(OStatus_, &QTimer::timeout, this, &frmOPTIMIZE::statusTick);
  Timer1_ = new QTimer(this);
  Timer1_->setInterval(30000);
  connect(Timer1_, &QTimer::timeout, this, [this] {
    const ClockText clock = Clock_Text(st_.clock().now().time());
    txtTIME_->setText(clock.text);
    setBackColor(txtTIME_, clock.backColor);
  });
}

frmOPTIMIZE::~frmOPTIMIZE() {
  // The unloading window is a window of its own; its timer reads the station, so it goes
  // with the screen that opened it.
  delete unloadWindow_.data();
  st_.frontScreens.closed(*this);
}

void frmOPTIMIZE::buildRail(int r) {
  RailPanel& p = rails_[size_t(r)];
  p.panel = panel(r == 0 ? QStringLiteral("sspnlLeftVRO") : QStringLiteral("sspnlRightVRO"), this);
  p.panel->installEventFilter(this);
  QWidget* host = p.panel;
  auto* grid = new QGridLayout(host);

  // The pattern and piece buttons, stacked.
  auto* steps = new QVBoxLayout;
  p.SSCommand4 = touchButton(QStringLiteral("PREV"), QStringLiteral("SSCommand4"), host);
  p.SSCommand5 = touchButton(QStringLiteral("\u25B2"), QStringLiteral("SSCommand5"), host);
  p.SSCommand6 = touchButton(QStringLiteral("\u25BC"), QStringLiteral("SSCommand6"), host);
  p.SSCommand1 = touchButton(QStringLiteral("NEXT"), QStringLiteral("SSCommand1"), host);
  for (QPushButton* b : {p.SSCommand4, p.SSCommand5, p.SSCommand6, p.SSCommand1}) {
    b->setMinimumWidth(96);
    steps->addWidget(b, 1);
  }
  grid->addLayout(steps, 0, 0, 2, 1);

  // The piece lists with their headings.
  auto* lists = new QGridLayout;
  p.LST_OPT = pieceList(QStringLiteral("LST_OPT"), host);
  p.lst_Qty = pieceList(QStringLiteral("lst_Qty"), host);
  p.lst_Tag_ID = pieceList(QStringLiteral("lst_Tag_ID"), host);
  p.lst_REMARKS = pieceList(QStringLiteral("lst_REMARKS"), host);
  p.lst_ORDER = pieceList(QStringLiteral("lst_ORDER"), host);
  p.lst_ORDER->hide();
  const std::pair<QString, QListWidget*> columns[] = {{QStringLiteral("LENGTH"), p.LST_OPT},
                                                      {QStringLiteral("QTY"), p.lst_Qty},
                                                      {QStringLiteral("BIN"), p.lst_Tag_ID},
                                                      {QStringLiteral("NOTCHES"), p.lst_REMARKS}};
  p.lists = lists;
  int c = 0;
  for (const auto& [title, list] : columns) {
    QLabel* head = heading(title, host);
    if (list == p.lst_REMARKS) p.notchesHeading = head;
    lists->addWidget(head, 0, c);
    lists->addWidget(list, 1, c);
    // The columns share the width by the build's proportions alone (applyLayout).
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ++c;
  }
  lists->addWidget(p.lst_ORDER, 1, c);
  p.lst_ORDER->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  grid->addLayout(lists, 0, 1, 2, 1);
  grid->setColumnStretch(1, 1);

  // START, the position, the part and the tag button.
  auto* side = new QVBoxLayout;
  p.side = side;
  p.sscmdDriveReady = touchButton(QStringLiteral("START"), QStringLiteral("sscmdDriveReady"), host);
  side->addWidget(p.sscmdDriveReady);
  p.positionFrame = panel(QStringLiteral("fraPOSITION"), host);
  auto* position = new QVBoxLayout(p.positionFrame);
  position->addWidget(heading(QStringLiteral("POSITION"), p.positionFrame));
  p.pos = field(QStringLiteral("pos"), p.positionFrame, 20);
  p.Text8 = field(QStringLiteral("Text8"), p.positionFrame, 20);
  position->addWidget(p.pos);
  position->addWidget(p.Text8);
  side->addWidget(p.positionFrame);
  auto* partPanel = panel(QStringLiteral("sspnlSELECT_PART"), host);
  auto* part = new QVBoxLayout(partPanel);
  p.SSCommand3 =
      touchButton(QStringLiteral("SELECT PART"), QStringLiteral("SSCommand3"), partPanel);
  p.txtPartName = field(QStringLiteral("txtPartName"), partPanel);
  p.txtPartName->installEventFilter(this);
  p.lst_FINISH = pieceList(QStringLiteral("lst_FINISH"), partPanel);
  p.lst_FINISH->setMaximumHeight(70);
  p.lst_FINISH->setSizePolicy(QSizePolicy::Ignored, p.lst_FINISH->sizePolicy().verticalPolicy());
  part->addWidget(p.SSCommand3);
  part->addWidget(p.txtPartName);
  part->addWidget(p.lst_FINISH);
  if (r == 0) {
    p.DXF1 = Make_Drawing_Viewer(st_, partPanel);
    p.DXF1->setObjectName(QStringLiteral("DXF1"));
    // The drawing takes what the column leaves: at 1024x768 a taller minimum pushed the
    // part panel's controls over each other.
    p.DXF1->setMinimumHeight(40);
    part->addWidget(p.DXF1, 1);
  }
  side->addWidget(partPanel, 1);
  p.sscmdPrintTags =
      touchButton(QStringLiteral("PRINT TAG"), QStringLiteral("sscmdPrintTags"), host);
  side->addWidget(p.sscmdPrintTags);
  // Beside the lists, the info panel and the pattern graph: on a one-rail pusher with its
  // tag button the column needs the height of all three at 1024x768.
  grid->addLayout(side, 0, 2, 4, 1);

  // The info panel: status line with "Change Length", and the figures under it.
  auto* info = panel(QStringLiteral("sspnlINFO"), host);
  auto* infoLayout = new QVBoxLayout(info);
  auto* statusRow = new QHBoxLayout;
  p.statusRow = statusRow;
  p.txtSTATUS = field(QStringLiteral("txtSTATUS"), info, 13);
  statusRow->addWidget(p.txtSTATUS, 1);
  p.txtMDR = field(QStringLiteral("txtMDR"), info, 11);
  p.txtDEBUG = field(QStringLiteral("txtDEBUG"), info, 11);
  p.txtMDR->setMinimumWidth(70);
  p.txtDEBUG->setMinimumWidth(120);
  p.txtMDR->hide();
  p.txtDEBUG->hide();
  statusRow->addWidget(p.txtMDR);
  statusRow->addWidget(p.txtDEBUG);
  p.sscmdSKIP = touchButton(QStringLiteral("Change Length"), QStringLiteral("sscmdSKIP"), info);
  statusRow->addWidget(p.sscmdSKIP);
  infoLayout->addLayout(statusRow);
  p.Text10 = field(QStringLiteral("Text10"), info);
  p.txtDROP = field(QStringLiteral("txtDROP"), info);
  p.txtYIELD = field(QStringLiteral("txtYIELD"), info);
  p.Text9 = field(QStringLiteral("Text9"), info);
  p.Text12 = field(QStringLiteral("Text12"), info);
  const QString titles[] = {QStringLiteral(" MIN LENGTH"), QStringLiteral("DROP"),
                            QStringLiteral("YIELD"), QStringLiteral("PATTERN"),
                            QStringLiteral(" OF")};
  p.figureBoxes = {p.Text10, p.txtDROP, p.txtYIELD, p.Text9, p.Text12};
  for (size_t i = 0; i < p.figureBoxes.size(); ++i) p.figureHeadings[i] = heading(titles[i], info);
  p.figures = new QGridLayout;
  infoLayout->addLayout(p.figures);
  arrangeFigures(p, false);
  grid->addWidget(info, 2, 0, 1, 2);
  if (r == 0) {
    p.PicGRAPH = new PatternGraphView(host);
    grid->addWidget(p.PicGRAPH, 3, 0, 1, 2);
  }
  grid->setRowStretch(1, 1);

  // Each rail button acts on its rail, then the screen shows the new state.
  const auto onClick = [this, r](QPushButton* button, void (*action)(Station&, int)) {
    connect(button, &QPushButton::clicked, this, [this, r, action] {
      action(st_, r);
      refresh();
    });
  };
  onClick(p.SSCommand4, SSCommand4_Click);
  onClick(p.SSCommand5, Previous_Piece);
  onClick(p.SSCommand6, SSCommand6_Click);
  onClick(p.SSCommand1, SSCommand1_Click);
  onClick(p.sscmdPrintTags, sscmdPrintTags_Click);
  onClick(p.sscmdDriveReady, sscmdDriveReady_Click);
  onClick(p.sscmdSKIP, sscmdSKIP_Click);
  onClick(p.SSCommand3, Select_Part_Click);
}

void frmOPTIMIZE::Form_Load() {
  Production_Load(st_);
  applyLayout();
  if (st_.run.UNLOAD_LIST_ACTIVE && !unloadWindow_) {
    unloadWindow_ = new frmUNLOAD_INFO(st_);
    if (const auto at = Unload_Window_Position(st_)) unloadWindow_->move(*at);
    unloadWindow_->show();
    sscmdCLEAR_UNLOAD_->show();
  }
  loaded_ = true;
  refresh();
}

void frmOPTIMIZE::applyLayout() {
  const ProductionLayout l = Production_Layout(st_);
  // Two rail panels share the width: the figures take two rows.
  for (RailPanel& p : rails_) {
    arrangeFigures(p, l.railPanel1);
    fitPieceColumns(p, l.railPanel1);
  }
  RailPanel& r0 = rails_[0];
  r0.PicGRAPH->setVisible(l.oneRail);
  r0.DXF1->setVisible(l.oneRail);
  sscmdStartEngine_->setVisible(l.runStart);
  r0.sscmdDriveReady->setVisible(l.railStart);
  r0.sscmdSKIP->setVisible(l.changeLength);
  mergeCutlist_->setEnabled(l.mergeEnabled);
  createCutlist_->setEnabled(l.createEnabled);
  cutlistMenu_->setText(l.cutlistMenuCaption);
  for (int r = 0; r < 2; ++r) {
    const ProductionLayout::Columns& c = l.columns[size_t(r)];
    QGridLayout* lists = rails_[size_t(r)].lists;
    const int widths[] = {c.length, c.quantity, c.bin, c.notches};
    for (int column = 0; column < 4; ++column)
      lists->setColumnStretch(column, widths[column] / 100);
  }
  if (l.orderList) {
    r0.lst_ORDER->setMaximumHeight(r0.txtSTATUS->sizeHint().height());
    r0.lst_ORDER->show();
  }
  importAtLoad_ = l.importAtLoad;
}

void frmOPTIMIZE::SHOW_ORDER_COLUMN() {
  for (RailPanel& p : rails_) {
    p.sscmdSKIP->show();
    int row = 0, column = 0, rows = 0, columns = 0;
    p.lists->getItemPosition(p.lists->indexOf(p.lst_REMARKS), &row, &column, &rows, &columns);
    p.lists->removeWidget(p.lst_ORDER);
    p.lists->addWidget(p.lst_ORDER, row, column, rows, columns);
    p.lst_ORDER->setMaximumHeight(QWIDGETSIZE_MAX);
    p.lst_ORDER->setFont(p.lst_REMARKS->font());
    p.lst_REMARKS->hide();
    p.lst_ORDER->show();
    p.notchesHeading->setText(QStringLiteral("ORDER"));
  }
}

void frmOPTIMIZE::startImportAtLoad() {
  if (!importAtLoad_) return;
  importAtLoad_ = false;
  Open_Screen(st_, screen::kImport, this);
  refresh();
}

void frmOPTIMIZE::Form_Activate() {
  if (!loaded_) Form_Load();
  Paint_Gradient(this, QStringLiteral("V"));
  Production_Activate(st_);
  const QString tag = Print_Tag_Caption(st_);
  for (int r = 0; r < 2; ++r) {
    QPushButton* b = rails_[size_t(r)].sscmdPrintTags;
    const bool punch = tag == QLatin1String("PUNCH");
    b->setVisible(!tag.isEmpty() && (!punch || r == 0));
    if (!tag.isEmpty()) b->setText(punch && r == 0 ? tag : QStringLiteral("PRINT TAG"));
  }
  if (st_.shell.machineRecord.Mfg_Number != Build::Site25 && rails_[0].DXF1)
    Show_Die_Drawing(st_, *rails_[0].DXF1, st_.shell.params.CUR_PART_NAME[0]);
  st_.frontScreens.shown(*this);
  refreshTimer_->start();
  engine_->startTimer();
  refresh();
}

void frmOPTIMIZE::refresh() {
  const RunState& run = st_.run;
  const ProductionLayout l = Production_Layout(st_);
  const bool railView = !run.listMenuShown;
  rails_[0].panel->setVisible(railView);
  rails_[1].panel->setVisible(railView && l.railPanel1);
  commandPanel_->setVisible(railView);
  runPanel_->setVisible(railView);
  listMenu_->setVisible(!railView);
  // The hidden rails give up their share of the height, so the list menu stands in the middle
  // of the screen rather than in its lower half.
  outer_->setStretchFactor(railsRow_, railView ? 1 : 0);
  picLAST_BIN_->setVisible(railView && l.lastBinPicture);
  if (!run.picLAST_BIN && !picLAST_BIN_->pixmap().isNull()) picLAST_BIN_->clear();
  // Only a change of the run's flag enables or disables the screen: the list manager disables
  // it for as long as it is open.
  if (run.screenEnabled != runEnabled_) {
    runEnabled_ = run.screenEnabled;
    setEnabled(runEnabled_);
  }

  for (int r = 0; r < 2; ++r) {
    RailPanel& p = rails_[size_t(r)];
    const RailWork& w = run.rail[size_t(r)];
    showList(p.LST_OPT, w.LST_OPT);
    showList(p.lst_Qty, w.lst_Qty);
    setBackColor(p.lst_Qty, w.lst_Qty_BackColor);
    showList(p.lst_Tag_ID, w.lst_Tag_ID);
    showList(p.lst_REMARKS, w.lst_REMARKS);
    showList(p.lst_ORDER, w.lst_ORDER);
    showList(p.lst_FINISH, w.lst_FINISH);
    setText(p.Text9, w.Text9);
    setText(p.Text12, w.Text12);
    setText(p.Text10, w.Text10);
    setText(p.txtDROP, w.txtDROP);
    setText(p.txtYIELD, w.txtYIELD);
    setText(p.txtSTATUS, w.txtSTATUS);
    setBackColor(p.txtSTATUS, w.txtSTATUS_BackColor);
    setText(p.txtPartName, w.txtPartName);
    setText(p.pos, w.pos);
    setText(p.Text8, w.Text8);
    setBackColor(p.Text8, w.Text8_BackColor);
    if (p.sscmdDriveReady->text() != w.sscmdDriveReady)
      p.sscmdDriveReady->setText(w.sscmdDriveReady);
    setBackColor(p.sscmdDriveReady, w.sscmdDriveReady_BackColor);
    if (p.PicGRAPH) p.PicGRAPH->setGraph(w.graph);
    setText(p.txtMDR, w.txtMDR);
    setText(p.txtDEBUG, w.txtDEBUG);
    p.txtMDR->setVisible(run.debugVisible);
    p.txtDEBUG->setVisible(run.debugVisible);
  }
  if (StatusBar1_->text() != run.StatusBar) StatusBar1_->setText(run.StatusBar);
  setText(txtAUTO_, run.txtAUTO);
  setBackColor(txtAUTO_, run.txtAUTO_BackColor);
  setText(txtLastBin_, run.txtLastBin);
  setText(txtSAW_, run.txtSAW);
  txtSAW_->setVisible(!run.txtSAW.isEmpty());
  setBackColor(sscmdStartEngine_, run.sscmdStartEngine_BackColor);
  txtMAINT_->setVisible(run.txtMAINT_Visible);
  if (unloadWindow_) unloadWindow_->refresh();
  if (run.OStatus != OStatus_->isActive()) run.OStatus ? OStatus_->start() : OStatus_->stop();
}

void frmOPTIMIZE::statusTick() {
  if (!st_.run.OStatus) return;
  OStatus_Timer(st_);
  refresh();
}

void frmOPTIMIZE::refreshPositions() {
  SCREEN_Update3(st_, isVisible());
  refresh();
}

void frmOPTIMIZE::showRailPosition(int rail, const QString& text) {
  if (rail < 0 || rail > 1) return;
  st_.run.rail[size_t(rail)].Text8 = text;
  refresh();
}

void frmOPTIMIZE::enableAfterLoad() {
  st_.run.screenEnabled = true;
  refresh();
}

void frmOPTIMIZE::patternShown(int rail) {
  if (rail < 0 || rail > 1) return;
  Reload_Pattern(st_, rail);
  refresh();
}

void frmOPTIMIZE::showStatusBar(const QString& text) {
  st_.run.StatusBar = text;
  refresh();
}

void frmOPTIMIZE::showRailView() {
  st_.run.listMenuShown = false;
  refresh();
}

void frmOPTIMIZE::Return_to_main_Click() {
  ++st_.run.operatorStops;
  Return_To_Main_Click(st_);
  QCoreApplication::processEvents();
  if (mainMenu_) {
    mainMenu_->setEnabled(true);
    mainMenu_->show();
  }
  if (st_.cutlists.cutlistScreen) st_.cutlists.cutlistScreen->hide();
  QCoreApplication::processEvents();
  refreshTimer_->stop();
  st_.frontScreens.closed(*this);
  if (mainMenu_) mainMenu_->raise();
  lower();
  hide();
}

void frmOPTIMIZE::sscmdMAnualJump_Click() {
  Manual_Jump_Click(st_);
  refresh();
  Open_Screen(st_, screen::kManualPosition, this);
}

void frmOPTIMIZE::CutlistMenu_Click() {
  Cutlist_Menu_Click(st_);
  refresh();
}

void frmOPTIMIZE::Cancel_Click() {
  // Build 100 leaves for the main menu first; the screen comes back in its rail view.
  if (st_.shell.machineRecord.Mfg_Number == Build::Site100) Return_to_main_Click();
  showRailView();
}

void frmOPTIMIZE::SelectEditCutlist_Click() {
  if (st_.shell.CONTROLLER_TYPE != 3) st_.run.OStatus = false;
  // The screen waits, disabled, until the list manager closes and enables it again.
  setEnabled(false);
  if (st_.shell.machineRecord.Mfg_Number != Build::Site100) {
    Delay(st_.clock(), 0.1);
    showRailView();
    Delay(st_.clock(), 0.1);
  }
  Open_Screen(st_, screen::kListManager, this);
}

void frmOPTIMIZE::CreateCutlist_Click() {
  if (st_.shell.machineRecord.Mfg_Number != Build::Site100) showRailView();
  frmCUTLIST& cutlist = cutlistScreen(st_);
  cutlist.setEnabled(true);
  cutlist.show();
  cutlist.raise();
  hide();
  cutlist.NewList_Click();
}

void frmOPTIMIZE::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty()) st_.run.KEY_BUFFER += event->text();
  QWidget::keyPressEvent(event);
}

void frmOPTIMIZE::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its press and release; a hot key acts once, when it is let go.
  if (event->isAutoRepeat()) return QWidget::keyReleaseEvent(event);
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
  int shift = -1;
  if (mods == Qt::AltModifier) shift = 4;
  if (mods == (Qt::AltModifier | Qt::ControlModifier)) shift = 6;
  const int key = event->key();
  if (shift > 0 && key >= Qt::Key_A && key <= Qt::Key_Z) {
    if (Form_KeyUp(st_, 'A' + (key - Qt::Key_A), shift)) event->accept();
    refresh();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

bool frmOPTIMIZE::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int r = 0; r < 2; ++r) {
      QFrame* panel = rails_[size_t(r)].panel;
      // A tap on the panel itself: one on a frame, a panel or a heading inside it comes on to
      // the panel as well, and is no click of the panel.
      if (watched == panel &&
          !panel->childAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Rail_Panel_Click(st_, r);
        refresh();
      } else if (watched == rails_[size_t(r)].txtPartName) {
        Select_Part_Click(st_, r);
        refresh();
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmOPTIMIZE::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  st_.frontScreens.shown(*this);
}

void frmOPTIMIZE::closeEvent(QCloseEvent* event) {
  // The screen stays loaded: leaving it goes through MAIN MENU.
  event->ignore();
}

frmOPTIMIZE& productionScreen(Station& st) {
  if (!st.run.productionScreen) st.run.productionScreen = new frmOPTIMIZE(st);
  return *static_cast<frmOPTIMIZE*>(st.run.productionScreen.data());
}

void Open_Production(Station& st, QWidget* opener) {
  frmOPTIMIZE& screen = productionScreen(st);
  const bool fromMainMenu = opener && opener->objectName() == QLatin1String("Main_menu");
  const bool fromPartSelection = opener && opener->objectName() == QLatin1String("LIST_SELECT");
  if (fromMainMenu) screen.setMainMenu(opener);
  Fill_Screen(&screen);
  screen.showFullScreen();
  screen.Form_Activate();
  // The main menu presses CUTLIST MENU while the current material rail's list holds entries
  // (one blank entry until the first plan; none once a list is done), except on the build-10
  // machine of type 2, where that button is NEW ORDER and the screen stays as it was left. The
  // status timer is on either way.
  if (fromMainMenu) {
    const MACHINE_RECORD& m = st.shell.machineRecord;
    const bool newOrderButton = m.Mfg_Number == Build::Site10 && m.Machine_TYPE == 2;
    const int rail = qBound(0, int(st.optimizer.MATERIAL_AXIS), 1);
    if (!newOrderButton && !st.run.rail[rail].LST_OPT.isEmpty()) Cutlist_Menu_Click(st);
    st.run.OStatus = true;
    screen.refresh();
  }
  screen.raise();
  screen.activateWindow();
  screen.startImportAtLoad();
  // The part selection hands its part over: the list menu is left as its Cancel leaves it.
  if (fromPartSelection) screen.Cancel_Click();
}
