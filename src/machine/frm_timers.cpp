/*
 * Holds the ten timers in name buttons and value boxes, as a working copy that reaches the
 * parameters only with UPDATE. Form_Load fills the widgets from the parameters, setBox carries
 * every write the program makes and ends in the check of Text1_Change, and SSCommand2_Click reads
 * the widgets back. The minimum and maximum skip this copy: Text1_Click writes them straight into
 * the parameters. The constructor registers the boxes as keypad targets in the station and the
 * destructor removes them, so the station must outlive the screen.
 */
#include "machine/frm_timers.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "machine/machine_timers.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

frmTIMERS::frmTIMERS(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmTIMERS"));
  setWindowTitle(QStringLiteral("TIMER MENU"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(backgroundRole(), QColor(0x40, 0x60, 0xC0));
  setPalette(pal);

  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
  SSPanel1->setFrameShape(QFrame::Box);
  auto* outer = new QVBoxLayout(SSPanel1);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  for (int i = 0; i < 10; ++i) {
    auto* b = Touch_Button(SSPanel1, QStringLiteral("SSCmd1_%1").arg(i), QString());
    b->setMinimumWidth(240);
    auto* box = new QLineEdit(SSPanel1);
    box->setObjectName(QStringLiteral("Text1_%1").arg(i));
    box->setFont(QFont(QStringLiteral("Arial"), 18, QFont::Bold));
    box->setMaximumWidth(160);
    // The filter brings focus loss and mouse presses in the box to eventFilter, which calls
    // Text1_LostFocus and Text1_Click.
    box->installEventFilter(this);
    // Timers 1 to 5 on the left, 6 to 10 on the right.
    const int row = i % 5, col = i < 5 ? 0 : 2;
    // Index 7, for example, goes to row 2 with its button in column 2 and its box in column 3.
    grid->addWidget(b, row, col);
    grid->addWidget(box, row, col + 1);
    buttons_[size_t(i)] = b;
    boxes_[size_t(i)] = box;
    connect(b, &QPushButton::clicked, this, [this, i] { SSCmd1_Click(i); });
    connect(box, &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    // Both lambdas keep bare pointers to the screen and its box, so the entry must not outlast
    // them.
    st_.services.KEYPAD_TARGETS[KP_TIMER_FIRST + i] = KeypadTarget{
        [this, i](const QString& text) { setBox(i, text); }, [box] { return box->text(); }};
  }
  auto* commands = new QGridLayout;
  SSCommand3 = Touch_Button(SSPanel1, QStringLiteral("SSCommand3"), QStringLiteral("Cancel"));
  SSCommand2 = Touch_Button(SSPanel1, QStringLiteral("SSCommand2"), QStringLiteral("UPDATE"));
  commands->addWidget(SSCommand3, 0, 0);
  commands->addWidget(SSCommand2, 0, 1);
  outer->addLayout(commands);
  SSPanel1->adjustSize();
  connect(SSCommand2, &QPushButton::clicked, this, &frmTIMERS::SSCommand2_Click);
  connect(SSCommand3, &QPushButton::clicked, this, &frmTIMERS::SSCommand3_Click);
}

frmTIMERS::~frmTIMERS() {
  // The boxes are children, deleted by the base class after this body has run; without the filter
  // their last events no longer reach a screen that is partly gone.
  for (QLineEdit* box : boxes_) box->removeEventFilter(this);
  for (int i = 0; i < 10; ++i) st_.services.KEYPAD_TARGETS.erase(KP_TIMER_FIRST + i);
}

void frmTIMERS::Form_Load() {
  const Parameters& p = st_.shell.params;
  for (int i = 0; i < 10; ++i) {
    // Loading through setBox checks the stored value too, but a corrected value stays in the box
    // until UPDATE.
    setBox(i, SingleText(p.TIMER_VALUE[size_t(i)]));
    SSCmd1(i)->setText(p.TIMER_NAME[size_t(i)]);
  }
  Fill_Screen(this);
  showMaximized();
  Paint_Gradient(this, QStringLiteral("V"));
}

void frmTIMERS::setBox(int timer, const QString& text) {
  const bool was = writing_;
  // setText emits textChanged when the text differs. The flag silences that signal, so the check
  // runs once, from the call below, even when the text is the same as before.
  writing_ = true;
  Text1(timer)->setText(text);
  writing_ = was;
  Text1_Change(timer);
}

void frmTIMERS::Text1_Change(int timer) {
  // What the operator types into a box is checked when the box is left: a fraction is
  // read whole then, not digit by digit.
  if (writing_ || Text1(timer)->isModified()) return;
  // The test looks only at the station's keypad request, not at which box has changed.
  if (Timer_Entry_Kept(st_.services.KEYPAD_REQUEST)) return;
  const QString checked = Timer_Checked(st_.shell.params, timer, Text1(timer)->text());
  // setBox comes back here with the corrected text, so Timer_Checked must return its own result
  // unchanged or the two would call each other without end.
  if (checked != Text1(timer)->text()) setBox(timer, checked);
}

void frmTIMERS::SSCmd1_Click(int timer) {
  const size_t i = size_t(timer);
  if (st_.machine.motion.CUEPLAN_MODE == 0) {
    // The request number is the key under which the constructor registered this timer's box.
    Show_Keypad(st_, KeypadRequest(qint16(KP_TIMER_FIRST + timer)));
    return;
  }
  const QString name = InputBox(st_.dialogs(), QStringLiteral("ENTER THE NEW TIMER NAME."),
                                QStringLiteral("NEW TIMER NAME"), st_.shell.params.TIMER_NAME[i]);
  // The new name is only on the button so far; Cancel drops it, and an empty answer leaves the old
  // one.
  if (!name.isEmpty()) SSCmd1(timer)->setText(name);
}

void frmTIMERS::Text1_Click(int timer) {
  if (st_.machine.motion.CUEPLAN_MODE == 0) return;
  Parameters& p = st_.shell.params;
  const size_t i = size_t(timer);
  const QString minimum = InputBox(st_.dialogs(), QStringLiteral("ENTER THE MINIMUM TIMER VALUE."),
                                   QStringLiteral("MINIMUM TIME"), SingleText(p.TIMER_MIN[i]));
  // Cancel does not undo a new limit. The box is not compared with it here, but at its next check.
  if (!minimum.isEmpty()) p.TIMER_MIN[i] = float(Val(minimum));
  const QString maximum = InputBox(st_.dialogs(), QStringLiteral("ENTER THE MAXIMUM TIMER VALUE."),
                                   QStringLiteral("MAXIMUM TIME"), SingleText(p.TIMER_MAX[i]));
  if (!maximum.isEmpty()) p.TIMER_MAX[i] = float(Val(maximum));
}

void frmTIMERS::Text1_LostFocus(int timer) {
  QString text = Text1(timer)->text();
  GET_DECIMAL(text);
  // setText inside setBox clears the modified mark, so the check that was held back during typing
  // now runs.
  setBox(timer, text);
}

void frmTIMERS::SSCommand2_Click() {
  Parameters& p = st_.shell.params;
  for (int i = 0; i < 10; ++i) {
    p.TIMER_VALUE[size_t(i)] = Timer_Value(Text1(i)->text());
    p.TIMER_NAME[size_t(i)] = SSCmd1(i)->text();
  }
  Update_defaults(st_);
  close();
}

void frmTIMERS::SSCommand3_Click() {
  close();
}

bool frmTIMERS::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < 10; ++i) {
    if (watched != Text1(i)) continue;
    // The handlers run before the box itself sees the event; the base class then returns false, so
    // the box still handles it.
    if (event->type() == QEvent::FocusOut) Text1_LostFocus(i);
    if (event->type() == QEvent::MouseButtonPress) Text1_Click(i);
  }
  return QWidget::eventFilter(watched, event);
}

void frmTIMERS::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SSPanel1->adjustSize();
  // The panel is in no layout and is centred by hand: 600 wide in a window of 1000, it starts at
  // 200.
  SSPanel1->move((width() - SSPanel1->width()) / 2, (height() - SSPanel1->height()) / 2);
}

frmTIMERS* Show_Timers(Station& st, QWidget* /*opener*/) {
  auto* screen = new frmTIMERS(st);
  // The returned pointer is valid only until the screen closes.
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->Form_Load();
  screen->raise();
  return screen;
}
