/*
 * Builds the pattern screen's widgets in code and ties them to PatternScreenLogic and its
 * PatternPanel, which hold the state. Input travels one way: a click, a keypad entry or a timer
 * tick calls the logic or a free function of the machine, and sync() then copies the resulting
 * state into the widgets. The guard syncing_ keeps those copies from coming back as fresh input.
 * Keypads reach the screen through callbacks registered with the station's services, so the
 * constructor and destructor must stay paired. Runs go through runs_, which lets a close wait
 * until the run has returned. The free functions at the end find or open the one window that
 * belongs to a station.
 */
#include "manual/frm_pattern.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "machine/isa_board.h"
#include "manual/frm_add_pattern.h"
#include "manual/pattern_files.h"
#include "services/keypad.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/window_helpers.h"

namespace {

QFont touchFont(const QFont& base, int points) {
  QFont f = base;
  f.setPointSize(points);
  f.setBold(true);
  return f;
}

// name() yields the colour as "#rrggbb", the form a style sheet accepts.
QString colourStyle(quint32 bgr) {
  return QStringLiteral("background-color: %1;").arg(WinColor(bgr).name());
}

// Read-only stops typing but not setText(), so sync() can still fill the box. It is left enabled,
// since a disabled box would not take the mouse presses that eventFilter() waits for.
QLineEdit* lockedBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setFont(touchFont(box->font(), 14));
  return box;
}

}  // namespace

// logic_ is built from *machine_, so machine_ must stay declared before it in the class: members
// are initialised in declaration order, whatever the order written here.
PATTERN::PATTERN(Station& st, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      st_(st),
      machine_(std::make_unique<PatternMachine>(st)),
      logic_(st, *machine_) {
  setObjectName("PATTERN");
  setWindowTitle("PATTERN MODE");
  setProperty("tag", "PATTERN MODE SCREEN");
  // An accepted close destroys the object. closeEvent() therefore has to refuse the close while a
  // run still uses the screen.
  setAttribute(Qt::WA_DeleteOnClose);
  Mark_Station_Screen(*this, st);

  auto* layout = new QVBoxLayout(this);
  sspnlCAPTION_ = new QLabel(QStringLiteral("PATTERN MODE"), this);
  sspnlCAPTION_->setObjectName("sspnlCAPTION");
  sspnlCAPTION_->setAlignment(Qt::AlignCenter);
  sspnlCAPTION_->setFont(touchFont(font(), 20));
  sspnlCAPTION_->setFrameShape(QFrame::Panel);
  layout->addWidget(sspnlCAPTION_);

  PARAMETERS_ = new QGroupBox(QStringLiteral("PARAMETERS"), this);
  PARAMETERS_->setObjectName("Frame1");
  PARAMETERS_->installEventFilter(this);
  auto* header = new QGridLayout(PARAMETERS_);
  // The addresses of the four members let one loop create each box and store it in its member. The
  // index also picks the caption and the grid column: i = 2 makes Text5 under the third caption in
  // column 2.
  QLineEdit** boxes[4] = {&Text3_, &Text4_, &Text5_, &txtRemarks_};
  const char* names[4] = {"Text3", "Text4", "Text5", "txtRemarks"};
  for (int i = 0; i < 4; ++i) {
    headerLabels_[i] = new QLabel(logic_.headerLabels[i], PARAMETERS_);
    headerLabels_[i]->setObjectName(QStringLiteral("lblHeader%1").arg(i + 1));
    *boxes[i] = lockedBox(PARAMETERS_, names[i]);
    (*boxes[i])->installEventFilter(this);
    header->addWidget(headerLabels_[i], 0, i);
    header->addWidget(*boxes[i], 1, i);
  }
  layout->addWidget(PARAMETERS_);

  auto* middle = new QHBoxLayout;
  layout->addLayout(middle, 1);
  auto* names_ = new QVBoxLayout;
  middle->addLayout(names_, 1);
  auto* steps = new QHBoxLayout;
  QPushButton* previous = button("SSCommand9", QStringLiteral("◀"));
  QPushButton* next = button("SSCommand10", QStringLiteral("▶"));
  connect(previous, &QPushButton::clicked, this, &PATTERN::SSCommand9_Click);
  connect(next, &QPushButton::clicked, this, &PATTERN::NEXT_Click);
  steps->addWidget(previous);
  steps->addWidget(next);
  names_->addLayout(steps);
  nameListLabel_ = new QLabel(logic_.nameListLabel, this);
  nameListLabel_->setObjectName("lblNameList");
  names_->addWidget(nameListLabel_);
  TDBList1_ = new QListWidget(this);
  TDBList1_->setObjectName("TDBList1");
  TDBList1_->setFont(touchFont(font(), 14));
  // itemClicked comes from the mouse only, so the setCurrentRow() in sync() does not count as a
  // choice of the operator.
  connect(TDBList1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    logic_.TDBList1_Click(TDBList1_->row(item));
    sync();
  });
  names_->addWidget(TDBList1_, 1);

  auto* current = new QVBoxLayout;
  middle->addLayout(current, 1);
  nameBoxLabel_ = new QLabel(logic_.nameBoxLabel, this);
  nameBoxLabel_->setObjectName("lblName");
  current->addWidget(nameBoxLabel_);
  Text9_ = lockedBox(this, "Text9");
  current->addWidget(Text9_);
  Text1_ = lockedBox(this, "Text1");
  Text1_->hide();
  current->addWidget(Text1_);
  LST_PATTERN_ = new QListWidget(this);
  LST_PATTERN_->setObjectName("LST_PATTERN");
  LST_PATTERN_->setFont(touchFont(font(), 16));
  LST_PATTERN_->setSelectionMode(QAbstractItemView::SingleSelection);
  current->addWidget(LST_PATTERN_, 1);

  auto* repeat = new QVBoxLayout;
  middle->addLayout(repeat);
  // The text is set before textChanged is connected, so this starting value does not reach the
  // panel. The first sync() replaces it with the panel's own count.
  Text7_ = new QLineEdit(QStringLiteral("999"), this);
  Text7_->setObjectName("Text7");
  Text7_->setAlignment(Qt::AlignCenter);
  Text7_->setFont(touchFont(font(), 20));
  // textChanged fires for typing and for setText() alike, so a keypad entry takes the same path as
  // a typed one. The guard drops the echo when sync() itself writes the box.
  connect(Text7_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    logic_.panel.setRepeat(text);
  });
  repeat->addWidget(Text7_);
  REPEAT_ = button("cmdREPEAT", QStringLiteral("REPEAT"));
  connect(REPEAT_, &QPushButton::clicked, this, &PATTERN::REPEAT_Click);
  repeat->addWidget(REPEAT_);
  CHANGE_ = button("cmdCHANGE", QStringLiteral("CHANGE PATTERN"));
  connect(CHANGE_, &QPushButton::clicked, this, &PATTERN::CHANGE_PATTERN_Click);
  repeat->addWidget(CHANGE_);
  sscmdBACKUP_ = button("sscmdBACKUP", QStringLiteral("BACKUP"));
  sscmdBACKUP_->hide();
  connect(sscmdBACKUP_, &QPushButton::clicked, this, &PATTERN::sscmdBACKUP_Click);
  repeat->addWidget(sscmdBACKUP_);
  notice_ = new QLabel(this);
  notice_->setObjectName("frmFLIP");
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setFont(touchFont(font(), 24));
  notice_->setStyleSheet(colourStyle(wincolor::Yellow));
  notice_->hide();
  repeat->addWidget(notice_);
  repeat->addStretch(1);

  auto* bottom = new QHBoxLayout;
  layout->addLayout(bottom);
  QPushButton* edit = button("cmdEDIT", QStringLiteral("EDIT PATTERNS"));
  connect(edit, &QPushButton::clicked, this, &PATTERN::EDIT_PATTERNS_Click);
  LOAD_DATA_ = button("cmdLOAD", QStringLiteral("LOAD DATA"));
  LOAD_DATA_->hide();
  connect(LOAD_DATA_, &QPushButton::clicked, this, &PATTERN::LOAD_DATA_Click);
  QPushButton* main = button("Return_to_main", QStringLiteral("MAIN MENU"));
  connect(main, &QPushButton::clicked, this, &PATTERN::Return_to_main_Click);
  QPushButton* stop = button("cmdSTOP", QStringLiteral("STOP"));
  connect(stop, &QPushButton::clicked, this, &PATTERN::STOP_Click);
  UGO_ = button("UGO", QStringLiteral("START"));
  connect(UGO_, &QPushButton::clicked, this, &PATTERN::UGO_Click);
  for (QPushButton* b : {edit, LOAD_DATA_, main, stop, UGO_}) bottom->addWidget(b);

  auto* status = new QHBoxLayout;
  layout->addLayout(status);
  StatusBar1_ = new QLabel(this);
  StatusBar1_->setObjectName("StatusBar1");
  StatusBar1_->setFrameShape(QFrame::Panel);
  StatusBar1_->setFrameShadow(QFrame::Sunken);
  status->addWidget(StatusBar1_, 1);
  Text8_ = new QLabel(this);
  Text8_->setObjectName("Text8");
  Text8_->setFont(touchFont(font(), 14));
  Text8_->setMinimumWidth(260);
  status->addWidget(Text8_);

  // Fields that only the keypad, the bar-code scanner and the run write.
  const auto hidden = [this](const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->hide();
    return box;
  };
  // These boxes serve as mailboxes: writing text into one raises textChanged, and the connected
  // handler does the work. Text equal to what the box already holds raises nothing.
  PATNO_ = hidden("PATNO");
  txtPASSWORD_ = hidden("txtPASSWORD");
  Text10_ = hidden("Text10");
  pos_ = hidden("pos");
  connect(PATNO_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    logic_.PATNO_Change(text);
    sync();
  });
  connect(txtPASSWORD_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    // The logic judges each change of the text, and the editor opens only when it answers true.
    // The box is then overwritten with signals blocked, so that the reset is not judged as another
    // entry.
    if (logic_.txtPASSWORD_Change(text)) {
      Open_Pattern_Editor(st_);
      const QSignalBlocker block(txtPASSWORD_);
      txtPASSWORD_->setText(QStringLiteral("0"));
    }
  });
  connect(Text10_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // An empty text is a clearing, not an entry, and is passed over.
    if (syncing_ || text.isEmpty()) return;
    logic_.Text10_Change(text);
    sync();
  });
  connect(pos_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    logic_.panel.setPos(text);
  });

  // Both closures hold the bare box pointer and are stored in the station's services, outside this
  // object. The destructor has to remove them before the boxes go.
  const auto target = [this](QLineEdit* box) {
    return KeypadTarget{[box](const QString& text) { box->setText(text); },
                        [box] { return box->text(); }};
  };
  st.services.KEYPAD_TARGETS[KP_PATTERN_REPEAT] = target(Text7_);
  st.services.KEYPAD_TARGETS[KP_PATTERN_NUMBER] = target(PATNO_);
  st.services.KEYPAD_TARGETS[KP_PATTERN_PASSKEY] = target(txtPASSWORD_);
  // The grid keypad's pattern mode writes the lengths of the pattern shown.
  st.services.GRID_KEYPAD_TARGETS.patternRecord = [this](const QStringList& lengths) {
    // Without a current row there is no row id to write to, so the lengths are dropped. An open
    // editor is refreshed afterwards because it shows the same table.
    if (!logic_.Data1.hasCurrent()) return;
    Write_Pattern_Lengths(st_, logic_.Data1.rows()[logic_.Data1.position()].rowId, lengths);
    if (PATTERN_Editor_Open(st_)) Show_Current_Pattern(st_);
  };

  // The timer is only prepared here. sync() starts and stops it to follow panel.statusTimer; while
  // it runs it ticks twice a second.
  UStatus_ = new QTimer(this);
  UStatus_->setObjectName("UStatus");
  UStatus_->setInterval(500);
  connect(UStatus_, &QTimer::timeout, this, [this] {
    logic_.UStatus_Timer();
    sync();
  });

  // The setup screens' keys: each screen is shown over this one.
  const struct {
    Qt::Key key;
    const QString& screen;
  } keys[] = {{Qt::Key_R, screen::kServoSettings},
              {Qt::Key_I, screen::kIoDiagnostics},
              {Qt::Key_S, screen::kSystemSettings}};
  for (const auto& k : keys) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | k.key), this);
    // The lambda outlives the local keys array, so it captures its own copy of the name rather
    // than a reference into the array.
    const QString name = k.screen;
    connect(shortcut, &QShortcut::activated, this, [this, name] { Open_Screen(st_, name, this); });
  }

  // The panel can change while a run is still on the stack; this connection shows such changes at
  // once, without waiting for the click handler to return.
  connect(&logic_.panel, &PatternPanel::changed, this, &PATTERN::sync);
  for (auto* box : {Text3_, Text4_, Text5_, txtRemarks_}) box->setCursor(Qt::PointingHandCursor);
}

// Takes back what the constructor registered. A callback left behind would write into deleted
// widgets at the next keypad entry.
PATTERN::~PATTERN() {
  for (int code : {int(KP_PATTERN_REPEAT), int(KP_PATTERN_NUMBER), int(KP_PATTERN_PASSKEY)})
    st_.services.KEYPAD_TARGETS.erase(code);
  st_.services.GRID_KEYPAD_TARGETS.patternRecord = nullptr;
  st_.frontScreens.closed(*this);
}

QPushButton* PATTERN::button(const QString& name, const QString& caption) {
  QPushButton* b = Touch_Button(this, name, caption);
  b->setMinimumHeight(64);
  return b;
}

// Copies the whole state of the logic and panel into the widgets. While syncing_ is set, the text
// handlers return early and a nested call does nothing, so the writes below cannot loop. New code
// here must not return before the flag is cleared, or the screen would stop updating for good.
void PATTERN::sync() {
  if (syncing_) return;
  syncing_ = true;
  const PatternScreenLogic& l = logic_;
  const PatternPanel& p = l.panel;
  Text3_->setText(l.Text3);
  Text4_->setText(l.Text4);
  Text5_->setText(l.Text5);
  txtRemarks_->setText(l.txtRemarks);
  for (int i = 0; i < 4; ++i) headerLabels_[i]->setText(l.headerLabels.value(i));
  nameListLabel_->setText(l.nameListLabel);
  nameBoxLabel_->setText(l.nameBoxLabel);
  QStringList shown;
  // The list is refilled only when its lines differ. Refilling on each timer tick would throw away
  // the operator's scroll position.
  for (int i = 0; i < TDBList1_->count(); ++i) shown << TDBList1_->item(i)->text();
  if (shown != l.nameList) {
    TDBList1_->clear();
    TDBList1_->addItems(l.nameList);
  }
  // Set on each pass, because a refill loses the current row and the choice may move while the
  // lines stay the same. A row of -1 leaves no line current.
  TDBList1_->setCurrentRow(l.nameListRow);
  Text9_->setText(l.Text9);
  Text1_->setText(l.Text1);
  Text1_->setVisible(l.processLayout);
  REPEAT_->setText(l.processLayout ? QStringLiteral("QTY") : QStringLiteral("REPEAT"));
  CHANGE_->setVisible(!l.processLayout);
  sscmdBACKUP_->setVisible(l.processLayout);
  LOAD_DATA_->setVisible(l.processLayout);
  shown.clear();
  for (int i = 0; i < LST_PATTERN_->count(); ++i) shown << LST_PATTERN_->item(i)->text();
  if (shown != p.lines) {
    LST_PATTERN_->clear();
    LST_PATTERN_->addItems(p.lines);
  }
  LST_PATTERN_->setCurrentRow(p.selected);
  // setText() moves the cursor to the end. Skipping equal text leaves the cursor alone while the
  // operator types: once a typed "12" is stored as "12", the box is not touched.
  if (Text7_->text() != p.repeat()) Text7_->setText(p.repeat());
  if (pos_->text() != p.pos()) pos_->setText(p.pos());
  PATNO_->setText(l.PATNO);
  StatusBar1_->setText(p.status);
  UGO_->setStyleSheet(colourStyle(p.running ? wincolor::Green : wincolor::Red));
  UGO_->setText(QStringLiteral("START"));
  Text8_->setText(p.lengthText);
  Text8_->setStyleSheet(colourStyle(p.lengthColour));
  notice_->setText(p.notice);
  notice_->setVisible(!p.notice.isEmpty());
  // start() on a running timer begins its interval again. Without the isActive() test, syncs
  // coming faster than every 500 ms would keep putting off the tick.
  if (p.statusTimer && !UStatus_->isActive())
    UStatus_->start();
  else if (!p.statusTimer && UStatus_->isActive())
    UStatus_->stop();
  syncing_ = false;
}

void PATTERN::SSCommand9_Click() {
  logic_.SSCommand9_Click();
  sync();
}

void PATTERN::NEXT_Click() {
  logic_.NEXT_Click();
  sync();
}

void PATTERN::UGO_Click() {
  // Running inside runs_ lets closeEvent() see, through hold(), that the run is still on the
  // stack. When run() returns false, the handler leaves without touching the widgets.
  if (!runs_.run(*this, [this] { Pattern_Start(st_, logic_.panel, *machine_); })) return;
  sync();
}

void PATTERN::STOP_Click() {
  // Called directly, not through runs_, so a stop can act while the run started by UGO_Click() is
  // still waiting on the stack.
  Pattern_Stop(st_, logic_.panel, *machine_);
  sync();
}

void PATTERN::sscmdBACKUP_Click() {
  // The back-up move lets events run: MAIN MENU meanwhile closes the screen after it.
  if (!runs_.run(*this, [this] { Pattern_Backup(st_, logic_.panel, *machine_); })) return;
  sync();
}

void PATTERN::REPEAT_Click() {
  // In the process layout this button reads QTY and a press does nothing.
  if (logic_.processLayout) return;
  Halt_Pattern_Run(st_, logic_.panel);
  Show_Keypad(st_, KeypadRequest(KP_PATTERN_REPEAT, QStringLiteral("ENTER REPEAT COUNT")));
}

void PATTERN::CHANGE_PATTERN_Click() {
  Halt_Pattern_Run(st_, logic_.panel);
  // Each entry is a change, also when it repeats the one before.
  {
    // sync() leaves the last number in the box. Entering 12 again over a standing "12" would raise
    // no textChanged, so the box is emptied first, with signals blocked so that the empty text is
    // not looked up as a number.
    const QSignalBlocker block(PATNO_);
    PATNO_->clear();
  }
  Show_Keypad(st_, KeypadRequest(KP_PATTERN_NUMBER, QStringLiteral("ENTER PATTERN NUMBER")));
}

void PATTERN::EDIT_PATTERNS_Click() {
  // The process layout opens the editor directly. Otherwise the run is halted and the keypad
  // writes the entry into txtPASSWORD_, whose change handler decides whether the editor opens.
  if (logic_.processLayout) {
    Open_Pattern_Editor(st_);
    return;
  }
  Halt_Pattern_Run(st_, logic_.panel);
  {
    const QSignalBlocker block(txtPASSWORD_);
    txtPASSWORD_->clear();
  }
  MsgBox(st_.dialogs(), QStringLiteral("PLEASE ENTER PASSKEY"), msgbox::OkOnly,
         QStringLiteral("PASSWORD VERIFICATION"));
  Show_Keypad(st_, KeypadRequest(KP_PATTERN_PASSKEY, QStringLiteral("ENTER PASSKEY")));
}

void PATTERN::LOAD_DATA_Click() {
  Open_Screen(st_, screen::kImport, this);
}

void PATTERN::PARAMETERS_Click() {
  // Set before the screen opens, so the axis is already in place while that screen is being built.
  st_.optimizer.MATERIAL_AXIS = st_.machine.CURRENT_AXIS;
  Open_Screen(st_, screen::kMaterial, this);
}

void PATTERN::Return_to_main_Click() {
  UStatus_->stop();
  // The flag is cleared together with the timer; left true, it would make the next sync() start
  // the timer again.
  logic_.panel.statusTimer = false;
  st_.machine.AXIS_HALT[0] = 1;
  AXIS_OFF(st_);
  st_.shell.CURRENT_SCREEN = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("Main_menu")) continue;
    w->setEnabled(true);
    w->show();
    w->raise();
  }
  // The close comes last, when the halt is set and the main menu is already visible. If a run is
  // still held, closeEvent() only hides this screen and the object goes later.
  close();
}

// The leading :: selects the free function; without it the name would resolve to this member,
// which takes no arguments.
void PATTERN::screen_UPDATE2() {
  ::screen_UPDATE2(st_, logic_.panel, *machine_);
}

void PATTERN::LOAD_PATTERNS() {
  logic_.LOAD_PATTERNS();
  sync();
}

// The order matters: the record set is read again and positioned on the name, the pattern's lines
// are loaded, and only then are the boxes overwritten from the current row, so the row's values
// win. With no current row the boxes keep what the logic left in them.
void PATTERN::Editor_Done(const QString& name) {
  // The row handed back becomes the pattern shown: a run in progress ends, as at any other
  // choice, rather than go on with the lengths of another pattern.
  if (logic_.panel.running) Halt_Pattern_Run(st_, logic_.panel);
  logic_.Reload_And_Find(name);
  logic_.LOAD_PATTERNS();
  if (const auto row = logic_.Data1.current()) {
    // A null description is shown as a single space; the other fields take whatever text their
    // value converts to.
    logic_.Text4 = row->Part_Desc.isNull() ? QStringLiteral(" ") : row->Part_Desc.toString();
    logic_.txtRemarks = row->Repeat.toString();
    // The name and item boxes show the current row as it is now, as at any other choice.
    logic_.Text9 = logic_.processLayout ? row->Order.toString() : row->pattern_name.toString();
    logic_.Text1 = row->Item.toString();
    logic_.panel.setRepeat(row->Repeat.toString());
  }
  sync();
}

void PATTERN::refreshPositions() {
  // Return_to_main_Click() sets CURRENT_SCREEN to 0, so a move that goes on after the operator has
  // left no longer updates this display.
  if (st_.shell.CURRENT_SCREEN == 2) screen_UPDATE2();
}

void PATTERN::closeEvent(QCloseEvent* event) {
  hide();
  // A held screen lives on, hidden, after this point. The mark makes Open_Station_Window() pass
  // over it, so a request for the pattern screen does not get the one that is going away.
  setProperty("closed", true);
  st_.frontScreens.closed(*this);
  if (runs_.hold()) {
    // A run waits inside a script or a notice and still uses this screen: it is stopped
    // (on whichever rail it runs) and the screen goes when the run has returned.
    Halt_Pattern_Run(st_, logic_.panel);
    event->ignore();
    return;
  }
  event->accept();
}

// A press on the frame or one of its four boxes opens the material screen. Returning true consumes
// the press, so the box does not handle it as well.
bool PATTERN::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == PARAMETERS_ || watched == Text3_ || watched == Text4_ || watched == Text5_ ||
       watched == txtRemarks_)) {
    PARAMETERS_Click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Coming to the front refreshes the header boxes, except in the process layout, and reports the
// screen as shown. Losing the front stops the status timer only while INPUT_STATE[3] is 0;
// otherwise it keeps ticking behind the other window.
void PATTERN::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      if (!logic_.processLayout) {
        logic_.Header_Boxes();
        sync();
      }
      st_.frontScreens.shown(*this);
    } else if (st_.machine.motion.INPUT_STATE[3] == 0) {
      UStatus_->stop();
      logic_.panel.statusTimer = false;
    }
  }
  QWidget::changeEvent(event);
}

// Object names repeat between stations, so a match must also carry the station mark that the
// constructor sets with Mark_Station_Screen().
QWidget* Open_Station_Window(Station& st, const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != name || w->property("closed").toBool()) continue;
    if (Is_Station_Screen(*w, st)) return w;
  }
  return nullptr;
}

PATTERN* Pattern_Screen(Station& st) {
  // The cast gives null both when no window was found and when the one found is of another class.
  return qobject_cast<PATTERN*>(Open_Station_Window(st, QStringLiteral("PATTERN")));
}

PATTERN& Open_Pattern_Screen(Station& st) {
  PATTERN* screen = Pattern_Screen(st);
  // Takes the file name and empties the field in one step, so a later call does not merge the same
  // file again. The merge precedes the creation of a screen, so that Form_Load() already reads the
  // new table.
  const QString file = std::exchange(st.cutlists.PATTERN_FILE, QString());
  if (!file.isEmpty()) MERGE_PATTERN_FILE(st, file);
  if (!screen) {
    screen = new PATTERN(st);
    if (screen->logic().Form_Load()) screen->logic().panel.notify();
    Fill_Screen(screen);
    screen->showMaximized();
    Paint_Gradient(screen, "V");
    st.frontScreens.shown(*screen);
    screen->logic().Form_Shown();
    if (!file.isEmpty()) screen->SSCommand9_Click();
    return *screen;
  }
  // A screen that is already open is reused and brought forward; Form_Load() and Form_Shown() are
  // not run again.
  screen->show();
  screen->raise();
  screen->activateWindow();
  st.frontScreens.shown(*screen);
  // The import replaced the table: the screen reads it again (the patterns it had read may
  // stand under the same row ids, with more after them) and PREVIOUS shows its first pattern.
  if (!file.isEmpty()) {
    screen->logic().Reload_And_Find({});
    screen->SSCommand9_Click();
  }
  return *screen;
}
