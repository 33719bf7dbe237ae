/*
 * Builds the window of the manual position screen and ties it to the station's ManualState. Button
 * handlers, keypad targets and the engine write their results into that state, and refresh copies
 * them to the widgets, both on a 100 ms timer and after handlers, and starts or stops the engine
 * and status timers by the flags it finds there. Handlers that can wait with events running go
 * through act, so that the screen is not deleted under them. Leaving goes through leave or Unload,
 * which set leaving_ before closing, because closeEvent refuses a close without it.
 */
#include "manual/manual_position.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "manual/manual_actions.h"
#include "manual/manual_cycles.h"
#include "manual/manual_engine.h"
#include "manual/manual_screen.h"
#include "manual/manual_tools.h"
#include "optimizer/material.h"
#include "services/basic.h"
#include "services/keypad.h"
#include "services/keypad_grid.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "services/window_helpers.h"

namespace {

// Buttons take no keyboard focus, so a tapped button does not keep Space for itself and typed keys
// still reach the window's own key handlers, which feed the bar-code reader.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(56);
  b->setFocusPolicy(Qt::NoFocus);
  QFont f = b->font();
  f.setBold(true);
  f.setPointSize(12);
  b->setFont(f);
  return b;
}

// The look of the screen's value boxes: tall enough to tap, read in a large font.
void boxLook(QLineEdit* e) {
  e->setMinimumHeight(40);
  QFont f = e->font();
  f.setPointSize(14);
  e->setFont(f);
}

// Read-only and without focus by default: the value comes from the station's state through
// refresh, not from typing.
QLineEdit* box(QWidget* parent, const QString& name, bool locked = true) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(locked);
  e->setFocusPolicy(Qt::NoFocus);
  boxLook(e);
  return e;
}

// QColor's name() gives the #rrggbb form that the style sheet needs. The sheet set here replaces
// the whole earlier sheet of the widget.
void paint(QWidget* w, quint32 colour) {
  w->setStyleSheet(QStringLiteral("background-color: %1;").arg(WinColor(colour).name()));
}

// The comparison leaves an unchanged box alone. refresh runs about ten times a second, and
// QLineEdit::setText would reset the cursor and selection each time.
void setText(QLineEdit* e, const QString& text) {
  if (e->text() != text) e->setText(text);
}

// A frame that reports clicks (the inner head panel shows the kerf when clicked).
class ClickFrame : public QFrame {
 public:
  using QFrame::QFrame;
  // May stay empty; mousePressEvent tests it before the call.
  std::function<void()> clicked;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (clicked) clicked();
    QFrame::mousePressEvent(event);
  }
};

// A box that opens the material screen when clicked (the part-name box).
class ClickBox : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> clicked;

 protected:
  // The handler runs first, then the line edit gets the press as usual.
  void mousePressEvent(QMouseEvent* event) override {
    if (clicked) clicked();
    QLineEdit::mousePressEvent(event);
  }
};

}  // namespace

// The window has no parent, so it is a top-level screen, and opener is what leave brings back.
// Order matters here: panels, buttons and timers must all exist before applyLayout and refresh,
// which use them without null checks.
Manual_Position::Manual_Position(Station& st, QWidget* opener)
    : QWidget(nullptr), st_(st), opener_(opener) {
  setObjectName(QStringLiteral("Manual_Position"));
  // Found by the station's other screens (the muntin upload leaves the position to it).
  Mark_Station_Screen(*this, st);
  // An accepted close deletes the object, so nobody needs to own it. It is also why leave and
  // Unload hold back the close while a handler is still on the stack.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(st.manual.Caption);
  engine_ = std::make_unique<ManualEngine>(st);

  auto* outer = new QVBoxLayout(this);
  sspnlCAPTION_ = new QLabel(st.manual.sspnlCAPTION, this);
  sspnlCAPTION_->setObjectName(QStringLiteral("sspnlCAPTION"));
  sspnlCAPTION_->setAlignment(Qt::AlignCenter);
  QFont cf = sspnlCAPTION_->font();
  cf.setPointSize(20);
  cf.setBold(true);
  sspnlCAPTION_->setFont(cf);
  outer->addWidget(sspnlCAPTION_);

  auto* headRow = new QHBoxLayout;
  outer->addLayout(headRow, 1);
  // Both head panels are built on every machine and applyLayout hides the second one where needed,
  // so refresh can write to both without asking how many heads there are.
  for (int h : {0, 1}) {
    buildHead(h);
    headRow->addWidget(heads_[size_t(h)].SSPanel1);
  }

  buttonPanel_ = new QFrame(this);
  buttonPanel_->setObjectName(QStringLiteral("SSPanel2"));
  buttonPanel_->setFrameShape(QFrame::Panel);
  auto* buttons = new QHBoxLayout(buttonPanel_);
  Return_to_main_ =
      button(buttonPanel_, QStringLiteral("Return_to_main"), st.manual.Return_to_main);
  sscmdManualStart_ =
      button(buttonPanel_, QStringLiteral("sscmdManualStart"), QStringLiteral("START"));
  SSCommand7_ = button(buttonPanel_, QStringLiteral("SSCommand7"), QStringLiteral("STOP"));
  EJECT_ = button(buttonPanel_, QStringLiteral("EJECT"), QStringLiteral("EJECT"));
  sscmdMANUAL_CUT_ =
      button(buttonPanel_, QStringLiteral("sscmdMANUAL_CUT"), QStringLiteral("MANUAL CUT"));
  // Stays hidden unless applyLayout finds the Site10 machine number.
  sscmdMANUAL_CUT_->hide();
  for (QPushButton* b : {Return_to_main_, sscmdManualStart_, SSCommand7_, EJECT_, sscmdMANUAL_CUT_})
    buttons->addWidget(b);
  outer->addWidget(buttonPanel_);

  auto* bottom = new QHBoxLayout;
  StatusBar1_ = new QLabel(this);
  StatusBar1_->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1_->setFrameShape(QFrame::Panel);
  StatusBar1_->setFrameShadow(QFrame::Sunken);
  txtMAINT_ = box(this, QStringLiteral("txtMAINT"));
  txtMAINT_->setText(QStringLiteral("MAINTENANCE"));
  txtMAINT_->hide();
  txtAUTO_ = box(this, QStringLiteral("txtAUTO"));
  txtAUTO_->setMaximumWidth(120);
  txtAUTO_->setAlignment(Qt::AlignCenter);
  txtBCODE_ = box(this, QStringLiteral("txtBCODE"));
  txtBCODE_->hide();
  Text1_ = box(this, QStringLiteral("Text1"));
  Text1_->setText(QStringLiteral("5.00"));
  Text1_->hide();
  bottom->addWidget(StatusBar1_, 1);
  bottom->addWidget(txtMAINT_);
  bottom->addWidget(txtAUTO_);
  outer->addLayout(bottom);

  // Connected without act, because Return_to_main_Click may close the screen itself and does its
  // own check that the object still exists.
  connect(Return_to_main_, &QPushButton::clicked, this, &Manual_Position::Return_to_main_Click);
  connect(sscmdManualStart_, &QPushButton::clicked, this,
          [this] { act([this] { sscmdManualStart_Click(st_); }); });
  connect(SSCommand7_, &QPushButton::clicked, this,
          [this] { act([this] { SSCommand7_Click(st_); }); });
  // This button is tied to head 0; the EJECT inside a head's own panel passes that head's index
  // instead.
  connect(EJECT_, &QPushButton::clicked, this, [this] { act([this] { EJECT_Click(st_, 0); }); });
  connect(sscmdMANUAL_CUT_, &QPushButton::clicked, this,
          [this] { act([this] { sscmdMANUAL_CUT_Click(st_); }); });

  // Only set up here. showEvent starts it, and leave or Unload stops it.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(100);
  connect(refreshTimer_, &QTimer::timeout, this, &Manual_Position::refresh);
  MStatus_ = new QTimer(this);
  MStatus_->setInterval(2000);
  connect(MStatus_, &QTimer::timeout, this, [this] { act([this] { MSTATUS_Timer(st_); }); });
  // Not started here: refresh starts and stops it by ManualState::tmrProcessEngine. The tick runs
  // inside act, so a screen left during a waiting tick is hidden first and closed once the tick
  // has returned.
  tmrProcessEngine_ = new QTimer(this);
  tmrProcessEngine_->setInterval(50);
  connect(tmrProcessEngine_, &QTimer::timeout, this,
          [this] { act([this] { engine_->tmrProcessEngine_Timer(); }); });

  registerKeypadTargets();
  // Manual_Form_Load reports through this flag whether the machine-dependent layout applies; if it
  // stays false, applyLayout stops after its first steps.
  bool layout = false;
  Manual_Form_Load(st_, &layout);
  applyLayout(layout);
  refresh();
}

// The keypad targets hold this pointer, so they must be removed before the object is gone. The
// code list has to match what registerKeypadTargets enters: four boxes for each of two heads,
// eight codes.
Manual_Position::~Manual_Position() {
  st_.frontScreens.closed(*this);
  // After Unload a newer screen is already using the same station. Deletion on close is deferred
  // to the event loop, so this destructor runs after the new constructor and would otherwise erase
  // the new screen's keypad targets and switch off its engine.
  if (superseded_) return;
  for (int code : {1, 65, 12, 66, 64, 67, 68, 69}) st_.services.KEYPAD_TARGETS.erase(code);
  st_.services.GRID_KEYPAD_TARGETS = {};
  st_.manual.tmrProcessEngine = false;
  st_.manual.MStatus = false;
}

// Creates one head's widgets and connections. Apart from the outer panel, whose name ends in the
// head number, both heads use the same object names, so a lookup by name has to start from the
// head's own panel.
void Manual_Position::buildHead(int h) {
  ManualHeadPanel& p = heads_[size_t(h)];
  p.SSPanel1 = new QFrame(this);
  p.SSPanel1->setObjectName(QStringLiteral("SSPanel1_%1").arg(h));
  p.SSPanel1->setFrameShape(QFrame::Panel);
  auto* grid = new QGridLayout(p.SSPanel1);
  auto* inner = new ClickFrame(p.SSPanel1);
  p.SSPanel6 = inner;
  p.SSPanel6->setObjectName(QStringLiteral("SSPanel6"));
  // Writes to the state, not to the box, since refresh would overwrite a text set only in the
  // widget. The kerf stays visible until something else writes txtSTATUS.
  inner->clicked = [this, h] {
    st_.manual.head[size_t(h)].txtSTATUS =
        QStringLiteral("SAW KERF =") + SingleText(st_.shell.params.MAT_SAW_KERF[size_t(h)]);
    refresh();
  };
  auto* innerGrid = new QGridLayout(p.SSPanel6);
  p.Text8 = box(p.SSPanel6, QStringLiteral("Text8"));
  p.Text8->setAlignment(Qt::AlignCenter);
  innerGrid->addWidget(p.Text8, 0, 0, 1, 2);
  grid->addWidget(p.SSPanel6, 0, 0, 1, 2);

  auto* partBox = new ClickBox(p.SSPanel1);
  partBox->setObjectName(QStringLiteral("txtPartName"));
  partBox->setReadOnly(true);
  partBox->setFocusPolicy(Qt::NoFocus);
  boxLook(partBox);
  // The axis is set before the screen opens, so that it opens for this head. Unlike CHANGE PART,
  // this path does not wait for a choice; the part box is brought up to date when this window
  // becomes active again.
  partBox->clicked = [this, h] {
    st_.optimizer.MATERIAL_AXIS = qint16(h);
    Open_Screen(st_, screen::kMaterial, this);
  };
  p.txtPartName = partBox;

  p.cmd1 = button(p.SSPanel1, QStringLiteral("cmd1"), QStringLiteral("PART LENGTH"));
  p.Pos = box(p.SSPanel1, QStringLiteral("Pos"));
  p.sscmdChgPart =
      button(p.SSPanel1, QStringLiteral("sscmdChgPart"), QStringLiteral("CHANGE PART"));
  p.SSCommand5 = button(p.SSPanel1, QStringLiteral("SSCommand5"), QStringLiteral("REPEAT"));
  p.Text7 = box(p.SSPanel1, QStringLiteral("Text7"));
  p.sscmdFabChange =
      button(p.SSPanel1, QStringLiteral("sscmdFabChange"), QStringLiteral("Fabrication"));
  p.txtFabNo = box(p.SSPanel1, QStringLiteral("txtFabNo"));
  p.SSCommand12 = button(p.SSPanel1, QStringLiteral("SSCommand12"), QStringLiteral("MILL LENGTH"));
  p.Text2 = box(p.SSPanel1, QStringLiteral("Text2"));
  p.Label5 = new QLabel(QStringLiteral("Start Size"), p.SSPanel1);
  p.Label5->setObjectName(QStringLiteral("Label5"));
  p.sscmdDriveReady =
      button(p.SSPanel1, QStringLiteral("sscmdDriveReady"), QStringLiteral("ON LINE"));
  p.txtSTATUS = box(p.SSPanel1, QStringLiteral("txtSTATUS"));
  p.sscmdManTEST =
      button(p.SSPanel1, QStringLiteral("sscmdManTEST"), QStringLiteral("Manual Test"));
  p.SSPanel4 = new QFrame(p.SSPanel1);
  p.SSPanel4->setObjectName(QStringLiteral("SSPanel4"));
  auto* ejectRow = new QHBoxLayout(p.SSPanel4);
  p.SSCommand2 = button(p.SSPanel4, QStringLiteral("SSCommand2"), QStringLiteral("EJECT"));
  p.SSCommand6 = button(p.SSPanel4, QStringLiteral("SSCommand6"), QString());
  ejectRow->addWidget(p.SSCommand2);
  ejectRow->addWidget(p.SSCommand6);

  // Row 0 holds SSPanel6, so counting starts at 1. The four line calls fill rows 1 to 4, MILL
  // LENGTH takes row 5, ON LINE row 6 and Manual Test row 7.
  int row = 1;
  // Puts a button on the left and its value box, with an optional label above it, on the right,
  // then moves to the next row.
  const auto line = [&](QWidget* b, QWidget* value, const QString& label) {
    grid->addWidget(b, row, 0);
    auto* wrap = new QVBoxLayout;
    if (!label.isEmpty()) wrap->addWidget(new QLabel(label, p.SSPanel1));
    wrap->addWidget(value);
    grid->addLayout(wrap, row, 1);
    ++row;
  };
  line(p.cmd1, p.Pos, QStringLiteral("Move Position"));
  line(p.sscmdChgPart, p.txtPartName, QStringLiteral("Part Name"));
  line(p.SSCommand5, p.Text7, QStringLiteral("Repeat"));
  line(p.sscmdFabChange, p.txtFabNo, QStringLiteral("Fabrication"));
  grid->addWidget(p.SSCommand12, row, 0);
  auto* start = new QVBoxLayout;
  start->addWidget(p.Label5);
  start->addWidget(p.Text2);
  grid->addLayout(start, row++, 1);
  grid->addWidget(p.sscmdDriveReady, row, 0);
  grid->addWidget(p.txtSTATUS, row++, 1);
  grid->addWidget(p.sscmdManTEST, row, 0);
  grid->addWidget(p.SSPanel4, row++, 1);
  // Hidden until something asks for them: applyLayout shows the mill, ON LINE and inner panel
  // widgets by machine type, and Ctrl+Alt+X shows the test button. The casts give the list one
  // common element type.
  for (QWidget* w : {static_cast<QWidget*>(p.SSPanel6), static_cast<QWidget*>(p.SSCommand12),
                     static_cast<QWidget*>(p.Text2), static_cast<QWidget*>(p.Label5),
                     static_cast<QWidget*>(p.sscmdDriveReady),
                     static_cast<QWidget*>(p.sscmdManTEST), static_cast<QWidget*>(p.SSPanel4)})
    w->hide();

  // The entries stop the heads and show a keypad, both letting events run: Main Menu
  // pressed meanwhile closes the screen once the entry has returned.
  connect(p.cmd1, &QPushButton::clicked, this, [this, h] { act([this, h] { cmd1_Click(h); }); });
  connect(p.SSCommand5, &QPushButton::clicked, this,
          [this, h] { act([this, h] { SSCommand5_Click(h); }); });
  connect(p.SSCommand12, &QPushButton::clicked, this,
          [this, h] { act([this, h] { SSCommand12_Click(h); }); });
  connect(p.sscmdFabChange, &QPushButton::clicked, this,
          [this, h] { act([this, h] { sscmdFabChange_Click(h); }); });
  connect(p.sscmdChgPart, &QPushButton::clicked, this, [this, h] { sscmdChgPart_Click(h); });
  connect(p.sscmdDriveReady, &QPushButton::clicked, this,
          [this, h] { act([this, h] { manpos::sscmdDriveReady_Click(st_, h); }); });
  connect(p.sscmdManTEST, &QPushButton::clicked, this,
          [this, h] { act([this, h] { sscmdManTEST_Click(st_, h); }); });
  connect(p.SSCommand2, &QPushButton::clicked, this,
          [this, h] { act([this, h] { SSCommand2_Click(st_, h); }); });
  connect(p.SSCommand6, &QPushButton::clicked, this, [this, h] {
    st_.manual.WORK_POSITION = float(Box_Number(st_.manual.head[size_t(h)].Pos));
  });
}

// The order of the cases counts: DUAL shows widgets for each head first, then Pusher and Max_Axis
// may hide the whole second panel, which also hides what was just shown inside it.
void Manual_Position::applyLayout(bool layout) {
  ManualHeadPanel& h0 = heads_[0];
  // Done before the layout test, so head 0 has its inner panel in either case.
  h0.SSPanel6->show();
  if (st_.shell.machineRecord.Mfg_Number == Build::Site10) sscmdMANUAL_CUT_->show();
  if (!layout) return;
  const MACHINE_RECORD& m = st_.shell.machineRecord;
  txtAUTO_->setVisible(st_.manual.txtAUTO_Visible);
  h0.SSCommand12->setText(QStringLiteral("MILL LENGTH"));
  if (m.DUAL != 0) {
    // The clamp keeps the index inside the two panels: Max_Axis 4 gives two passes, 1 gives one,
    // and a negative value gives none.
    for (int h = 0; h < qBound(0, int(m.Max_Axis), 2); ++h) {
      ManualHeadPanel& p = heads_[size_t(h)];
      for (QWidget* w :
           {static_cast<QWidget*>(p.SSCommand12), static_cast<QWidget*>(p.sscmdDriveReady),
            static_cast<QWidget*>(p.Text2), static_cast<QWidget*>(p.Label5),
            static_cast<QWidget*>(p.SSPanel6), static_cast<QWidget*>(p.Text8)})
        w->show();
    }
  }
  if (m.Pusher != 0) {
    heads_[1].SSPanel1->hide();
    for (QWidget* w : {static_cast<QWidget*>(h0.sscmdDriveReady),
                       static_cast<QWidget*>(h0.SSPanel6), static_cast<QWidget*>(h0.SSCommand12),
                       static_cast<QWidget*>(h0.Label5), static_cast<QWidget*>(h0.Text2)})
      w->show();
    // A one-head pusher runs by ON LINE and the engine: no START.
    if (m.DUAL == 0) sscmdManualStart_->hide();
    if (m.Fabricate != 0) h0.cmd1->setText(QStringLiteral("ENTER PART SIZE"));
  }
  if (m.Max_Axis <= 1) heads_[1].SSPanel1->hide();
  // Replaces the 5.00 set in the constructor. MATERIAL_AXIS is clamped to 0..3 before it is used
  // as an index. In metric the size is scaled, so a MINDIM of 2 with a UNIT_FACTOR of 25.4 shows
  // 50.8.
  Text1_->setText(
      SingleText(st_.shell.params.MINDIM[size_t(qBound(0, int(st_.optimizer.MATERIAL_AXIS), 3))] *
                 (st_.shell.params.METRIC != 0 ? st_.shell.params.UNIT_FACTOR : 1.0f)));
  if (st_.services.KEYPAD_REQUEST == 1) Text1_->setText(SingleText(st_.services.KEYPAD_VALUE));
}

// Tells the keypads where their results go. Each target writes the station's field and then
// refreshes, so the value lands in the state the engine reads and not just in a widget.
void Manual_Position::registerKeypadTargets() {
  ServicesState& s = st_.services;
  // Makes a writer and a reader for one text field of one head; the member pointer picks the
  // field, so the four boxes share this code.
  const auto target = [this](QString ManualHead::*field, int h) {
    return KeypadTarget{[this, field, h](const QString& text) {
                          st_.manual.head[size_t(h)].*field = text;
                          refresh();
                        },
                        [this, field, h] { return st_.manual.head[size_t(h)].*field; }};
  };
  for (int h : {0, 1}) {
    s.KEYPAD_TARGETS[Part_Length_Code(h)] = target(&ManualHead::Pos, h);
    s.KEYPAD_TARGETS[Repeat_Code(h)] = target(&ManualHead::Text7, h);
    s.KEYPAD_TARGETS[Mill_Length_Code(h)] = target(&ManualHead::Text2, h);
    s.KEYPAD_TARGETS[Fabrication_Code(h)] = target(&ManualHead::txtFabNo, h);
  }
  // An axis other than 0 or 1 is ignored, as the screen has only two heads; the refresh still
  // runs.
  s.GRID_KEYPAD_TARGETS.status = [this](int axis, const QString& text) {
    if (axis >= 0 && axis <= 1) st_.manual.head[size_t(axis)].txtSTATUS = text;
    refresh();
  };
  s.GRID_KEYPAD_TARGETS.cutSize = [this](int axis, const QString& text) {
    if (axis >= 0 && axis <= 1) st_.manual.head[size_t(axis)].Pos = text;
    refresh();
  };
  s.GRID_KEYPAD_TARGETS.statusBar = [this](const QString& text) {
    st_.manual.StatusBar1 = text;
    refresh();
  };
}

// Copies state to widgets in one direction and can be called at any time after construction. Boxes
// and captions are written only when they differ.
void Manual_Position::refresh() {
  const ManualState& man = st_.manual;
  for (int h : {0, 1}) {
    const ManualHead& s = man.head[size_t(h)];
    ManualHeadPanel& p = heads_[size_t(h)];
    setText(p.Pos, s.Pos);
    setText(p.Text7, s.Text7);
    setText(p.txtFabNo, s.txtFabNo);
    setText(p.Text2, s.Text2);
    setText(p.txtSTATUS, s.txtSTATUS);
    setText(p.Text8, s.Text8);
    paint(p.Text8, s.Text8_BackColor);
    // The widget's old text serves as the last part name seen, which is how a change is noticed.
    // It is updated before txtPartName_Change is called, so a refresh during that call does not
    // report the same change again.
    if (p.txtPartName->text() != s.txtPartName) {
      p.txtPartName->setText(s.txtPartName);
      txtPartName_Change(st_, h);
    }
    if (p.sscmdDriveReady->text() != s.sscmdDriveReady)
      p.sscmdDriveReady->setText(s.sscmdDriveReady);
    paint(p.sscmdDriveReady, s.sscmdDriveReady_BackColor);
  }
  if (StatusBar1_->text() != man.StatusBar1) StatusBar1_->setText(man.StatusBar1);
  setText(txtAUTO_, man.txtAUTO);
  paint(txtAUTO_, man.txtAUTO_BackColor);
  if (sscmdManualStart_->text() != man.sscmdManualStart)
    sscmdManualStart_->setText(man.sscmdManualStart);
  paint(sscmdManualStart_, man.sscmdManualStart_BackColor);
  if (Return_to_main_->text() != man.Return_to_main) Return_to_main_->setText(man.Return_to_main);
  if (windowTitle() != man.Caption) setWindowTitle(man.Caption);
  // Handlers only set the flag; the real timer follows at the next refresh, at once after an act
  // and otherwise within about 100 ms.
  if (man.tmrProcessEngine && !tmrProcessEngine_->isActive()) tmrProcessEngine_->start();
  if (!man.tmrProcessEngine && tmrProcessEngine_->isActive()) tmrProcessEngine_->stop();
  // The isActive test is needed: QTimer::start on a running timer begins its interval anew, so
  // restarting this 2000 ms timer on every 100 ms refresh would keep it from ever firing.
  if (man.MStatus && !MStatus_->isActive()) MStatus_->start();
  if (!man.MStatus && MStatus_->isActive()) MStatus_->stop();
}

// Screen_UPDATE1 goes first so that the refresh shows what it has just written.
void Manual_Position::refreshPositions() {
  Screen_UPDATE1(st_);
  refresh();
}

// Runs a handler that may let events run. When run returns false, no member is touched afterwards.
// The refresh is skipped while leaving, because it would restart the timers that leave has just
// stopped if their flags are still set.
void Manual_Position::act(const std::function<void()>& handler) {
  if (!handlers_.run(*this, handler)) return;
  if (!leaving_) refresh();
}

// The first refresh shows what the preceding Before step wrote while the keypad is up. The entered
// value comes back through the target registered for this code, so a code without a target would
// have nowhere to go.
void Manual_Position::entry(qint16 code, const QString& prompt) {
  refresh();
  Show_Keypad(st_, KeypadRequest(code, prompt));
  refresh();
}

// A refused entry still refreshes, so that any text cmd1_Before left in the state is shown. With
// Fabricate at 1 the grid keypad takes the place of the plain one, using the same code.
void Manual_Position::cmd1_Click(int h) {
  if (!cmd1_Before(st_, h)) return refresh();
  if (st_.shell.machineRecord.Fabricate == 1) {
    refresh();
    Show_Grid_Keypad(st_, Part_Length_Code(h));
    return refresh();
  }
  entry(Part_Length_Code(h), QStringLiteral("ENTER CUT SIZE"));
}

void Manual_Position::SSCommand5_Click(int h) {
  if (!SSCommand5_Before(st_, h)) return refresh();
  entry(Repeat_Code(h), QStringLiteral("ENTER NUMBER OF PIECES"));
}

void Manual_Position::SSCommand12_Click(int h) {
  if (!SSCommand12_Before(st_, h)) return refresh();
  entry(Mill_Length_Code(h), QStringLiteral("ENTER MILL SIZE"));
}

void Manual_Position::sscmdFabChange_Click(int h) {
  if (!sscmdFabChange_Before(st_, h)) return refresh();
  entry(Fabrication_Code(h), QStringLiteral("ENTER FABRICATION CODE."));
}

// Only the part that opens the material screen and waits is run through act; the check before it
// refreshes by itself.
void Manual_Position::sscmdChgPart_Click(int h) {
  if (!sscmdChgPart_Before(st_, h)) return refresh();
  refresh();
  act([this, h] {
    Open_Screen(st_, screen::kMaterial, this);
    // Set before the wait, so the head starts again from loading even when the material screen is
    // left without a choice; sscmdChgPart_After runs only for a chosen part.
    st_.manual.RESTART_RUN = -1;
    st_.run.RAIL_STEP[size_t(h)] = 1;  // STEP_LOAD
    if (st_.optimizer.waitForMaterialChoice(st_.clock()) == MaterialChoice::Chosen)
      sscmdChgPart_After(st_, h);
  });
}

void Manual_Position::Return_to_main_Click() {
  // The stop lets events run: a second press may have left the screen meanwhile.
  const QPointer<Manual_Position> alive(this);
  // A negative result means stay on this screen. Any other value is handed to leave, where 3 opens
  // production and the rest return to the opener.
  const int next = Manual_Return(st_);
  if (!alive) return;
  if (next < 0) return refresh();
  leave(next);
}

// leaving_ is set first: it lets closeEvent accept the close and keeps act and changeEvent from
// updating a screen on its way out. The next screen is brought up before this one closes, so the
// application is not left without a window in between.
void Manual_Position::leave(int next) {
  leaving_ = true;
  tmrProcessEngine_->stop();
  MStatus_->stop();
  refreshTimer_->stop();
  st_.frontScreens.closed(*this);
  if (next == 3) {
    Open_Screen(st_, screen::kProduction, this);
  } else if (opener_) {
    opener_->setEnabled(true);
    opener_->show();
    opener_->raise();
  }
  // A handler of this screen still running (a cycle or an engine tick waiting inside a
  // script) would go on with a deleted screen: the screen is hidden now and closes when the
  // handler has returned.
  if (handlers_.hold()) {
    hide();
    return;
  }
  close();
}

// Takes the screen away without bringing up another, for a caller that is about to open a new one.
// superseded_ tells the destructor to leave the shared state alone. If leave has already run and
// the screen is only waiting for a handler, the timers and the registration are not handled twice.
void Manual_Position::Unload() {
  superseded_ = true;
  setProperty("closed", true);
  if (!leaving_) {
    leaving_ = true;
    tmrProcessEngine_->stop();
    MStatus_->stop();
    refreshTimer_->stop();
    st_.frontScreens.closed(*this);
  }
  if (handlers_.hold()) {
    hide();
    return;
  }
  close();
}

// Manual_Form_Activate runs before the refresh, so its changes are on the screen from the start
// and not 100 ms later.
void Manual_Position::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  st_.frontScreens.shown(*this);
  Manual_Form_Activate(st_);
  refreshTimer_->start();
  refresh();
}

void Manual_Position::changeEvent(QEvent* event) {
  // Back in front, as after the material screen: the part boxes show the parts chosen there
  // (and the pivot follows them at the next refresh).
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !leaving_)
    Manual_Form_Activate(st_);
  QWidget::changeEvent(event);
}

void Manual_Position::closeEvent(QCloseEvent* event) {
  // Only MAIN MENU and F8 leave the screen.
  if (!leaving_) {
    // Ignoring the event keeps the window open, and with it the object, which an accepted close
    // would delete. Unload passes this test too, since it sets leaving_.
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// Shortcuts are tested first, and what is left goes to the bar-code reader. Only Ctrl and Alt
// count as modifiers here, so shifted characters still reach the code.
void Manual_Position::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const bool ctrlAlt = mods == (Qt::ControlModifier | Qt::AltModifier);
  if (ctrlAlt && event->key() == Qt::Key_T) {
    // START while the engine runs; otherwise the jog and move settings.
    if (st_.manual.tmrProcessEngine)
      act([this] { sscmdManualStart_Click(st_); });
    else
      Open_Screen(st_, screen::kServoSettings, this);
    return;
  }
  if (ctrlAlt && event->key() == Qt::Key_I) {
    Open_Screen(st_, screen::kIoDiagnostics, this);
    return;
  }
  if (ctrlAlt && event->key() == Qt::Key_S) {
    Open_Screen(st_, screen::kSystemSettings, this);
    return;
  }
  // Tested before the modifier check below, so F8 works with Ctrl or Alt held as well. Production
  // opens only if Manual_F8 agrees.
  if (event->key() == Qt::Key_F8) {
    if (Manual_F8(st_)) leave(3);
    return;
  }
  // Drops other Ctrl or Alt combinations, so that their letters do not end up in a bar code.
  if (mods != 0) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter marks the end of a code: no character, just the end flag.
    Barcode_Key(st_, QChar(), true);
    return;
  }
  // Every typed character belongs to the bar-code scanner; no box takes it.
  if (!event->text().isEmpty() && event->text()[0].isPrint())
    Barcode_Key(st_, event->text()[0], false);
}

// These commands act on release, so Ctrl and Alt must still be down when the letter is let go;
// releasing Alt first makes Alt+O do nothing.
void Manual_Position::keyReleaseEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const MACHINE_RECORD& m = st_.shell.machineRecord;
  if (event->key() == Qt::Key_M && mods == 0) {
    act([this] { Toggle_Auto_Semi(st_); });
    return;
  }
  // Swaps the status box for the test button, and back at the next press, on the heads the machine
  // has. Max_Axis is clamped as in applyLayout.
  if (event->key() == Qt::Key_X && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    manualTestShown_ = !manualTestShown_;
    for (int h = 0; h < qBound(0, int(m.Max_Axis), 2); ++h) {
      heads_[size_t(h)].sscmdManTEST->setVisible(manualTestShown_);
      heads_[size_t(h)].txtSTATUS->setVisible(!manualTestShown_);
    }
    return;
  }
  if (event->key() == Qt::Key_O && mods == Qt::AltModifier && m.Max_Axis == 1) {
    // Kept before the adjustment, which changes MAT_OFFSET, so the status line can show both the
    // old and the new value.
    const float before = st_.shell.params.MAT_OFFSET[0];
    Adjust_Part_OFFSET(st_, st_.shell.params.CUR_PART_NAME[0], 0);
    st_.manual.StatusBar1 = QStringLiteral("OFFSET ADJUSTED FROM ") + SingleText(before) +
                            QStringLiteral(" TO ") + SingleText(st_.shell.params.MAT_OFFSET[0]);
    refresh();
  }
}

// Unloads an earlier screen of this station before building the new one, so the old one has
// stopped its timers and signed off before the new one registers. Screens of another station are
// left alone.
void Open_Manual_Position(Station& st, QWidget* opener) {
  // One screen at a time: a second tap of MANUAL POSITION finds the first one still open.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Gives null for windows of other types, which the next test skips.
    auto* open = qobject_cast<Manual_Position*>(w);
    if (open && Is_Station_Screen(*open, st)) open->Unload();
  }
  // No pointer is kept: the screen deletes itself when it closes.
  auto* screen = new Manual_Position(st, opener);
  // The button was made with the caption the state held at that time, so the new caption is stored
  // in the state and a refresh carries it to the button.
  if (st.run.MANUAL_FROM_OPTIMIZER == 1) {
    st.manual.Return_to_main = QStringLiteral("Optimizer");
    screen->refresh();
  } else {
    st.manual.Return_to_main = QStringLiteral("Main Menu");
    screen->refresh();
  }
  Fill_Screen(screen);
  screen->showFullScreen();
  screen->raise();
  screen->activateWindow();
}
