/*
 * Takes an entry from screen keys, the keyboard or a prepared reply and hands it to the target
 * registered for the request's code. KeypadEntry holds the text shown, while KEYPAD_TEXT in the
 * shared services state holds the real characters of a masked entry. Show_Keypad begins with
 * Request_Keypad, then either runs the KEYPAD window or types the reply through the same
 * KeypadEntry. Both ways end in Keypad_Enter, which works out the value, clears the entry and
 * calls Keypad_Write_Target. The passkey functions compare entries digit by digit as text.
 */
#include "services/keypad.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "services/basic.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/window_helpers.h"

// --- the entry box -----------------------------------------------------------------

KeypadEntry::KeypadEntry(ServicesState& s, QString& keystrokes) : s_(s), keystrokes_(keystrokes) {}

// Marks the whole entry as selected, so the next key typed replaces it. The point flag can be
// reset even when the box shows a point, because that text is about to be replaced.
void KeypadEntry::activate() {
  s_.DECIMAL_ENTERED = 0;
  if (box_.isEmpty()) box_ = " ";
  selected_ = true;
}

void KeypadEntry::insert(QChar c) {
  if (wholeSelected()) box_.clear();
  box_ += c;
  selected_ = false;
}

// The box and KEYPAD_TEXT grow together here; for a masked code the box gets only a star while
// KEYPAD_TEXT gets the real character.
void KeypadEntry::screenKey(QChar c) {
  const qint16 code = s_.KEYPAD_REQUEST;
  // The first key replaces a wholly selected entry, even one it then ignores.
  if (box_.isEmpty() || selected_) box_.clear();
  selected_ = false;
  if (c.isDigit() || c == '.') {
    box_ += Keypad_Masked(code) ? QChar('*') : c;
    s_.KEYPAD_TEXT += c;
    return;
  }
  // These codes take only digits and the point from the screen keys.
  if (code >= 45 && code <= 59) return;
  box_ += c;
  s_.KEYPAD_TEXT += c;
}

void KeypadEntry::clearEntry() {
  s_.DECIMAL_ENTERED = 0;
  box_.clear();
  selected_ = false;
  s_.KEYPAD_TEXT.clear();
}

// Returns true only for Enter (13); the caller then runs the ENTER step itself. The character is
// recorded before it is filtered, so the record can hold characters the box refuses, such as '!'.
bool KeypadEntry::physicalKey(QChar c) {
  const qint16 code = s_.KEYPAD_REQUEST;
  const bool masked = Keypad_Masked(code);
  const ushort key = c.unicode();
  // The record serves the bar-code wedge; a passkey typed on the keyboard stays out of it.
  if (key != 13 && key != 10 && !masked) keystrokes_ += c;
  // From 46 up come the point, the slash, digits and letters. Space, star and minus lie below and
  // are let in one by one further down; other low characters are dropped.
  if (key >= 46) {
    // DECIMAL_ENTERED is -1 once a point is in, and a second one is refused: 1.2.5 becomes 1.25.
    // Code 73 may hold several points.
    if (c == '.' && code != 73) {
      if (s_.DECIMAL_ENTERED == -1) return false;
      s_.DECIMAL_ENTERED = -1;
    }
    if (masked) {
      s_.KEYPAD_TEXT += c;
      insert('?');
    } else {
      insert(c);
    }
    return false;
  }
  switch (key) {
    case 13:
      return true;
    case 8:
      if (!box_.isEmpty()) {
        // A point taken back may be typed again: 12.3, Backspace twice, .5 is 12.5, not 125.
        if (!masked && box_.endsWith('.') && box_.count('.') == 1) s_.DECIMAL_ENTERED = 0;
        box_.chop(1);
      }
      selected_ = false;
      return false;
    case ' ':
    case '*':
    case '-':
      insert(c);
      return false;
    default:
      return false;
  }
}

// --- ENTER ---------------------------------------------------------------------------

void Request_Keypad(Station& st, qint16 code) {
  ServicesState& s = st.services;
  s.KEYPAD_REQUEST = code;
  // Text and keystrokes left from an earlier request must not run into this one.
  s.KEYPAD_TEXT.clear();
  s.KEYPAD_KEYSTROKES.clear();
}

void Keypad_Enter(Station& st, KeypadEntry& entry, const std::function<void()>& hideWindow) {
  ServicesState& s = st.services;
  // Copied now because a handler called below may start another request, which overwrites
  // KEYPAD_REQUEST.
  const qint16 code = s.KEYPAD_REQUEST;
  QString kept = entry.box();
  if (!Keypad_Text_Request(code)) GET_DECIMAL(kept);
  s.DECIMAL_ENTERED = 0;
  if (!Keypad_Masked(code)) s.KEYPAD_TEXT = kept;
  s.KEYPAD_VALUE = float(Val(s.KEYPAD_TEXT));
  const QString typed = s.KEYPAD_TEXT;
  entry.emptyBox();
  s.KEYPAD_TEXT.clear();
  // Hidden before the target is written: the target's handler may request the keypad
  // again, and that request runs to its end first.
  if (hideWindow) hideWindow();
  Keypad_Write_Target(st, code, kept, typed);
  if (code == KP_FREE_TEXT) {
    s.DIALOG_RESULT = kept;
    // On this build a '^' among the keystrokes makes the whole unfiltered record the result
    // instead of the box text. The record is then emptied so that it is used once.
    if (st.shell.machineRecord.Mfg_Number == Build::Site25 && s.KEYPAD_KEYSTROKES.contains('^')) {
      s.DIALOG_RESULT = s.KEYPAD_KEYSTROKES;
      s.KEYPAD_KEYSTROKES.clear();
    }
  }
}

namespace {

// Gives null for an unregistered code and also for a target without a write function, so a caller
// that checks for null may call write at once.
const KeypadTarget* targetOf(ServicesState& s, qint16 code) {
  const auto it = s.KEYPAD_TARGETS.find(code);
  return it != s.KEYPAD_TARGETS.end() && it->second.write ? &it->second : nullptr;
}

}  // namespace

void Keypad_Write_Target(Station& st, qint16 code, const QString& kept, const QString& typed) {
  ServicesState& s = st.services;
  const KeypadCodeInfo info = Keypad_Code_Info(code);
  const KeypadTarget* target = targetOf(s, code);
  if (!target) return;
  // Taken before any write, since a target's handler may run another request and change
  // KEYPAD_VALUE.
  const double value = s.KEYPAD_VALUE;
  switch (info.output) {
    case KeypadOutput::None:
    case KeypadOutput::DialogResult:
      return;
    case KeypadOutput::Pattern:
      target->write(Format(value, info.pattern));
      return;
    case KeypadOutput::ValueText:
      // A passkey goes out as text, not through the float, which keeps only about seven digits:
      // 123456789 would become 123456792.
      target->write(Keypad_Masked(code) ? Passkey_Text(typed) : SingleText(float(value)));
      return;
    case KeypadOutput::TypedText:
      target->write(kept);
      return;
    case KeypadOutput::MillSize:
      target->write(Format(value, info.pattern) + (st.shell.params.METRIC ? " mm." : " in."));
      return;
    case KeypadOutput::NewMillLength:
      target->write("0");
      target->write(Format(value, info.pattern));
      return;
    case KeypadOutput::MinPosition: {
      const QString minimum = Format(value, info.pattern);
      target->write(minimum);
      // The maximum position moves with the minimum; both are shown in display units.
      const KeypadTarget* maximum = targetOf(s, KP_MAX_POSITION);
      if (!maximum || !maximum->read) return;
      // Keeps the index within the four axes 0 to 3.
      const int axis = qBound(0, int(st.machine.CURRENT_AXIS), 3);
      const Parameters& p = st.shell.params;
      // Moves the maximum by the change against MINDIM, brought to display units by UNIT_FACTOR.
      // With a maximum of 100, MINDIM 10, factor 1 and a new minimum of 15 it becomes 105.000.
      maximum->write(Format(
          Val(maximum->read()) - double(p.MINDIM[axis]) * p.UNIT_FACTOR + Val(minimum), "###.000"));
      return;
    }
  }
}

bool Show_Keypad(Station& st, const KeypadRequest& request) {
  Request_Keypad(st, request.code);
  bool windowShown = false;
  const DialogRequest ask{"KEYPAD", request.prompt, {}, msgbox::OkCancel, request.prefill};
  // This callback runs only when a real window is wanted; windowShown tells the two ways apart
  // afterwards.
  const DialogReply reply = st.dialogs().ask(ask, [&] {
    windowShown = true;
    KEYPAD window(st, request);
    window.setWindowState(Qt::WindowFullScreen);
    window.exec();
    return DialogReply{window.entered() ? msgbox::Ok : msgbox::Cancel, {}};
  });
  // The window has already run Keypad_Enter itself; running it again here would write the target
  // twice.
  if (windowShown) return reply.code == msgbox::Ok;
  if (reply.code != msgbox::Ok) {
    st.services.KEYPAD_TEXT.clear();
    return false;
  }
  KeypadEntry entry(st.services, st.services.KEYPAD_KEYSTROKES);
  entry.prefill(request.prefill);
  // Comes after the prefill, so that the first character of the reply replaces it.
  entry.activate();
  // The result is ignored: a carriage return inside the reply does not end the entry, and the
  // characters after it are still typed.
  for (const QChar c : reply.text) entry.physicalKey(c);
  Keypad_Enter(st, entry);
  return true;
}

// --- passkeys ------------------------------------------------------------------------

QString Passkey_Text(const QString& typed) {
  // Works on characters and never on a number, so a long passkey keeps all its digits. "+007.50"
  // becomes "7.5", "-0" becomes "0", and text without leading digits becomes "0".
  QString text = typed;
  text.remove(' ').remove('\t').remove('\n').remove('\r');
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Reading stops at the first character that does not fit: "12a5" gives "12". The test below 128
  // shuts out digits of other scripts, which isDigit() accepts.
  QString whole, fraction;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) fraction += text[i++];
  }
  while (whole.startsWith('0')) whole.remove(0, 1);
  while (fraction.endsWith('0')) fraction.chop(1);
  QString result = whole.isEmpty() ? QString("0") : whole;
  if (!fraction.isEmpty()) result += "." + fraction;
  if (negative && result != "0") result.prepend('-');
  return result;
}

bool Passkey_Matches(const QString& entry, const QString& passkey) {
  const QString given = entry.trimmed();
  const QString key = passkey.trimmed();
  if (given.isEmpty() || key.isEmpty()) return false;
  const QString keyNumber = Passkey_Text(key);
  // A passkey that comes down to zero, or that starts with no number such as "abc", matches
  // nothing, not even the same text.
  if (keyNumber == "0") return false;
  // Equal text or equal number will do: "0123" matches the passkey "123".
  return given == key || Passkey_Text(given) == keyNumber;
}

bool Passkey_Matches(const QString& entry, qint64 passkey) {
  return passkey != 0 && Passkey_Matches(entry, QString::number(passkey));
}

// --- the windows ---------------------------------------------------------------------

namespace {

constexpr int kCell = 100, kRow = 80, kGap = 10;

QPushButton* key(QWidget* panel, const QString& name, const QString& caption, int col, int row,
                 int cols = 1, int rows = 1) {
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(name);
  // The buttons never take the focus, so keyboard input keeps arriving at the entry line after a
  // click.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(QFont("Arial", 20, QFont::Bold));
  // Keys sit on a grid with gaps, and a wide key also covers the gaps it spans: column 3 with two
  // columns starts at 340 and is 210 wide.
  button->setGeometry(kGap + col * (kCell + kGap), kGap + row * (kRow + kGap),
                      cols * kCell + (cols - 1) * kGap, rows * kRow + (rows - 1) * kGap);
  return button;
}

void fillColour(QWidget* w, quint32 bgr) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, WinColor(bgr));
  w->setPalette(pal);
}

}  // namespace

KeypadWindow::KeypadWindow(Station& st, const KeypadRequest& request, QString& keystrokes,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      st_(st),
      entry_(st.services, keystrokes) {
  setWindowTitle("KEYPAD");
  fillColour(this, wincolor::Grey);
  Fill_Screen(this);

  SSPanel2 = new QLabel(request.prompt, this);
  SSPanel2->setObjectName("SSPanel2");
  SSPanel2->setAlignment(Qt::AlignCenter);
  SSPanel2->setFont(QFont("Arial", 22, QFont::Bold));
  SSPanel2->setFrameShape(QFrame::Panel);
  SSPanel2->setFrameShadow(QFrame::Raised);
  fillColour(SSPanel2, request.promptColour);

  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName("SSPanel1");
  SSPanel1->setFrameShape(QFrame::Panel);
  SSPanel1->setFrameShadow(QFrame::Raised);
  fillColour(SSPanel1, wincolor::LightGrey);
  SSPanel1->resize(kGap + 5 * (kCell + kGap), kGap + 5 * (kRow + kGap));

  const char* digitNames[] = {"zero", "one", "two",   "three", "four",
                              "five", "six", "seven", "eight", "nine"};
  // Column and row of each digit from 0 to 9: 7, 8 and 9 are in the top row, 1, 2 and 3 in the
  // third, and 0 lies below them two columns wide.
  const int digitCol[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2};
  const int digitRow[] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0};
  for (int d = 0; d < 10; ++d) {
    QPushButton* b =
        key(SSPanel1, digitNames[d], QString::number(d), digitCol[d], digitRow[d], d == 0 ? 2 : 1);
    connect(b, &QPushButton::clicked, this, [this, d] {
      entry_.screenKey(QChar('0' + d));
      sync();
    });
  }
  struct Family {
    const char* name;
    const char* caption;
    QChar c;
    int col, row, cols;
  } family[] = {{"point", ".", '.', 2, 3, 1},
                {"SSCommand3", "-", '-', 4, 0, 1},
                {"SSCommand4", "_", '_', 3, 1, 1},
                {"SSCommand1", "/", '/', 4, 1, 1},
                {"SSCommand2", "SPACE", ' ', 3, 2, 2}};
  for (const Family& f : family) {
    QPushButton* b = key(SSPanel1, f.name, f.caption, f.col, f.row, f.cols);
    const QChar c = f.c;
    connect(b, &QPushButton::clicked, this, [this, c] {
      entry_.screenKey(c);
      sync();
    });
  }
  CLEAR = key(SSPanel1, "CLEAR", "C/E", 3, 0);
  connect(CLEAR, &QPushButton::clicked, this, [this] {
    entry_.clearEntry();
    sync();
    entry->setFocus();
  });
  enter = key(SSPanel1, "enter", "ENTER", 3, 3, 2, 2);
  connect(enter, &QPushButton::clicked, this, [this] { runEnter(); });

  entry = new QLineEdit(SSPanel1);
  entry->setObjectName("entry");
  entry->setFont(QFont("Arial", 24, QFont::Bold));
  entry->setGeometry(kGap, kGap + 4 * (kRow + kGap), 3 * kCell + 2 * kGap, kRow);
  entry->setReadOnly(true);  // every key goes through the keypad's own handler
  // Key presses on the line are diverted to handleKey, because the line itself is read-only and
  // would not pass them to the entry.
  entry->installEventFilter(this);

  entry_.prefill(request.prefill);
  sync();
}

void KeypadWindow::activate() {
  entry_.activate();
  sync();
  entry->setFocus();
}

// Copies the entry into the visible line, with its selection. The line is never edited directly,
// so this has to follow every change of entry_.
void KeypadWindow::sync() {
  entry->setText(entry_.box());
  if (entry_.wholeSelected())
    entry->selectAll();
  else
    entry->setCursorPosition(entry_.box().size());
}

void KeypadWindow::handleKey(QKeyEvent* event) {
  QChar c;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      c = QChar(13);
      break;
    case Qt::Key_Backspace:
      c = QChar(8);
      break;
    case Qt::Key_Delete:
      // The Delete key types no character (the keyboard still hands one over: 127), so it
      // neither lands hidden in the entry, where it cut the number short, nor in the record.
      return;
    default:
      // Keys such as Shift carry no text and are ignored.
      if (event->text().isEmpty()) return;
      c = event->text().at(0);
  }
  const bool enterAsked = entry_.physicalKey(c);
  sync();
  entry->setFocus();
  // Last, because ENTER may hide and finish the window.
  if (enterAsked) runEnter();
}

bool KeypadWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry && event->type() == QEvent::KeyPress) {
    handleKey(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The base class is not called, so Escape does not close the dialog as it does in a plain QDialog.
void KeypadWindow::keyPressEvent(QKeyEvent* event) {
  handleKey(event);
}

void KeypadWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activate();
}

void KeypadWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  SSPanel2->setGeometry(0, 0, width(), 90);
  // The panel has a fixed size of 560 by 460 and is only centred: on a 1920 by 1080 screen its
  // corner is at (680, 310).
  SSPanel1->move((width() - SSPanel1->width()) / 2, (height() - SSPanel1->height()) / 2);
}

void KeypadWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient ramp(0, 0, 0, height());
  ramp.setColorAt(0, WinColor(wincolor::Grey));
  ramp.setColorAt(1, WinColor(Darken_Color(wincolor::Grey)));
  painter.fillRect(rect(), ramp);
}

KEYPAD::KEYPAD(Station& st, const KeypadRequest& request, QWidget* parent)
    : KeypadWindow(st, request, st.services.KEYPAD_KEYSTROKES, parent) {
  setObjectName("KEYPAD");
  // Fires once, soon after the window's event loop has started. As a child of the window it goes
  // with it.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, [this] { Delay(st_.clock(), 0.1); });
  Timer1->start();
}

void KEYPAD::runEnter() {
  // A second ENTER does nothing, even one that arrives while a target's handler from the first is
  // still running.
  if (entered()) return;
  finishEnter();
  Keypad_Enter(st_, model(), [this] {
    setEnabled(false);
    hide();
  });
  // Reached only after the target has been written, so the caller of exec() finds the value in
  // place.
  done(QDialog::Accepted);
}
