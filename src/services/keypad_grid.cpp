/*
 * Collects an overall length and the notch distances after it, then passes the list to the
 * requesting screen's callbacks. The Grid functions work on a GridKeypadModel and the station
 * without touching widgets, so the window and the scripted path share them. In the window, keys
 * change m_ and sync then copies it to the widgets. Row 0 of the list is the overall length in
 * cut-size mode. KEYPAD_REQUEST must be set before Grid_Done, which chooses between cut-size and
 * pattern output by it.
 */
#include "services/keypad_grid.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "services/basic.h"
#include "services/keypad.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/window_helpers.h"

namespace {

float valueOf(const QString& entry) {
  return float(Val(entry));
}

// Row 0 is the overall length, so the list size is also the number of the next notch: with two
// rows stored, the prompt asks for notch 2.
void promptAfterEdit(Station& st, GridKeypadModel& m, bool afterEnter) {
  if (m.list.isEmpty()) {
    m.prompt = "ENTER THE OVERALL GRID LENGTH. ";
    return;
  }
  const bool absolute = afterEnter && st.shell.params.ABSOLUTE_FAB != 0;
  m.prompt = (absolute ? "ENTER THE DISTANCE TO NOTCH " : "ENTER THE SPACING TO NOTCH ") +
             QString::number(m.list.size());
}

}  // namespace

// Converts the box, stores its value and empties it. The list changes only while it holds fewer
// than kMaxEntries rows, but KEYPAD_VALUE is set in either case.
void Grid_Enter(Station& st, GridKeypadModel& m) {
  ServicesState& s = st.services;
  s.DECIMAL_ENTERED = 0;
  GET_DECIMAL(m.box);
  s.KEYPAD_VALUE = valueOf(m.box);
  m.box.clear();
  if (m.list.size() < GridKeypadModel::kMaxEntries) {
    const QString text = SingleText(s.KEYPAD_VALUE);
    // Without a valid selection the value is appended; otherwise it replaces the selected row. The
    // selection stays put, so another ENTER replaces the same row again.
    if (m.selected < 0 || m.selected >= m.list.size() || m.list[m.selected].isEmpty())
      m.list << text;
    else
      m.list[m.selected] = text;
  }
  promptAfterEdit(st, m, true);
}

void Grid_Insert(Station& st, GridKeypadModel& m) {
  // With no selection the new row goes to the top, otherwise in front of the selected one. With
  // row 1 selected, "0" becomes row 1 and the old row 1 becomes row 2. The new row is selected,
  // ready to be overwritten.
  const int at = m.selected < 0 ? 0 : qMin(m.selected, int(m.list.size()));
  m.list.insert(at, "0");
  // A full list keeps its limit by dropping its last row.
  if (m.list.size() > GridKeypadModel::kMaxEntries) m.list.removeLast();
  m.selected = at;
  promptAfterEdit(st, m, false);
}

void Grid_Delete(Station& st, GridKeypadModel& m) {
  if (m.selected < 0 || m.selected >= m.list.size()) return;
  m.list.removeAt(m.selected);
  // Deleting the only row gives -1, meaning no selection, so the next ENTER appends.
  m.selected = int(m.list.size()) - 1;
  promptAfterEdit(st, m, false);
}

// Returns true when the keypad may close and false when the grid was refused and must be typed
// again.
bool Grid_Done(Station& st, GridKeypadModel& m) {
  ServicesState& s = st.services;
  const qint16 code = s.KEYPAD_REQUEST;
  const GridKeypadTargets& out = s.GRID_KEYPAD_TARGETS;
  if (code != KP_CUT_SIZE_1 && code != KP_CUT_SIZE_2) {
    // Pattern mode: the list fills L1 .. L25 of the pattern record.
    QStringList lengths = m.list;
    while (lengths.size() < GridKeypadModel::kMaxEntries + 1) lengths << "0";
    // Padding followed by the cut gives the callback exactly kMaxEntries texts, with "0" in the
    // unused places.
    if (out.patternRecord) out.patternRecord(lengths.mid(0, GridKeypadModel::kMaxEntries));
    return true;
  }
  // An empty grid closes without calling any target, so the screen's fields are left alone.
  if (m.list.isEmpty()) return true;

  const float overall = valueOf(m.list[0]);
  float total = 0;
  for (int i = 1; i < m.list.size(); ++i) total += valueOf(m.list[i]);
  const bool absolute = st.shell.params.ABSOLUTE_FAB != 0;
  // Absolute distances are measured from one end, so the last one is compared; spacings add up, so
  // their sum is. For length 100 with 40 and 70, absolute mode accepts 70, while spacing mode
  // refuses 110. Reaching the length exactly is accepted in both.
  const bool fits = absolute ? !(overall < valueOf(m.list.last())) : !(total > overall);
  if (!fits) {
    s.MSG_ANSWER = qint16(MsgBox(st.dialogs(), "NOTCHES EXCEED PART LENGTH", msgbox::OkOnly));
    // The list and its selection are reset together, so the selection cannot point at a removed
    // row.
    m.list.clear();
    m.selected = -1;
    return false;
  }

  // Zero notches are left out of the status: rows "40", "10", "0" and "5" give "40 / 10/5/".
  QString status = m.list[0] + " / ";
  for (int i = 1; i < m.list.size(); ++i)
    if (valueOf(m.list[i]) != 0) status += m.list[i] + "/";
  // The axis indexes the parameter arrays below, so it is held within 0 to 3.
  const int axis = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  if (out.status) out.status(axis, status);
  if (out.cutSize) out.cutSize(axis, m.list[0]);
  const Parameters& p = st.shell.params;
  // The grid is typed in the display unit (millimetres on a metric station); the material
  // and axis values are held in inches.
  const float minimum = overall + (2 * p.MAT_SAW_KERF[axis] + p.MAT_OFFSET[axis] + p.MINDIM[axis] +
                                   p.MAT_TRIM[axis]) *
                                      p.UNIT_FACTOR;
  // The kerf counts twice and the other allowances once. With kerf 0.2, offset 1, MINDIM 3, trim
  // 0.5 and factor 25.4, the allowance is 4.9 * 25.4 = 124.46, so an overall length of 1000 shows
  // 1124.5.
  if (out.statusBar)
    out.statusBar("PRESS START....Minimum Part Size = " + Format(minimum, "###.0"));
  return true;
}

// --- the window ----------------------------------------------------------------------

namespace {

constexpr int kCell = 90, kRow = 75, kGap = 10;

// The keys take no focus, so a press leaves the keyboard with the entry or the list, whose events
// the filter handles.
QPushButton* gridKey(QWidget* panel, const QString& name, const QString& caption, int x, int y,
                     int w, int h) {
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(name);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(QFont("Arial", 18, QFont::Bold));
  button->setGeometry(x, y, w, h);
  return button;
}

// A key that spans cells also covers the gaps between them: two columns are 2 * 90 + 10 = 190
// wide.
QPushButton* cellKey(QWidget* panel, const QString& name, const QString& caption, int col, int row,
                     int cols = 1, int rows = 1) {
  return gridKey(panel, name, caption, kGap + col * (kCell + kGap), kGap + row * (kRow + kGap),
                 cols * kCell + (cols - 1) * kGap, rows * kRow + (rows - 1) * kGap);
}

// Line edits paint their background from the Base role, plain widgets from Window.
void colour(QWidget* w, quint32 bgr, bool box = false) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(box ? QPalette::Base : QPalette::Window, WinColor(bgr));
  w->setPalette(pal);
}

}  // namespace

frmKEYPAD2::frmKEYPAD2(Station& st, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), st_(st) {
  setObjectName("frmKEYPAD2");
  setWindowTitle("KEYPAD");
  colour(this, wincolor::Grey);
  Fill_Screen(this);

  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName("SSPanel1");
  SSPanel1->setFrameShape(QFrame::Panel);
  SSPanel1->setFrameShadow(QFrame::Raised);
  colour(SSPanel1, wincolor::LightGrey);
  SSPanel1->resize(kGap + 4 * (kCell + kGap), kGap + 5 * (kRow + kGap));

  const char* digitNames[] = {"zero", "one", "two",   "three", "four",
                              "five", "six", "seven", "eight", "nine"};
  // Both tables are indexed by the digit: 7 sits at column 0, row 0, and 0 starts row 3, two
  // columns wide.
  const int digitCol[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2};
  const int digitRow[] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0};
  for (int d = 0; d < 10; ++d) {
    QPushButton* b = cellKey(SSPanel1, digitNames[d], QString::number(d), digitCol[d], digitRow[d],
                             d == 0 ? 2 : 1);
    connect(b, &QPushButton::clicked, this, [this, d] { append(QChar('0' + d)); });
  }
  connect(cellKey(SSPanel1, "point", ".", 2, 3), &QPushButton::clicked, this,
          [this] { append('.'); });
  connect(cellKey(SSPanel1, "CLEAR", "C/E", 3, 0), &QPushButton::clicked, this, [this] {
    st_.services.DECIMAL_ENTERED = 0;
    m_.box.clear();
    sync();
  });
  // "sp" and "/" share the second row right of the digits.
  const int half = (kCell - kGap) / 2;
  // Each half key is (90 - 10) / 2 = 40 wide, so the pair and its gap fill one 90 wide cell.
  const int x = kGap + 3 * (kCell + kGap), y = kGap + (kRow + kGap);
  connect(gridKey(SSPanel1, "SSCommand6", "sp", x, y, half, kRow), &QPushButton::clicked, this,
          [this] { append(' '); });
  connect(gridKey(SSPanel1, "SSCommand5", "/", x + half + kGap, y, half, kRow),
          &QPushButton::clicked, this, [this] { append('/'); });
  connect(cellKey(SSPanel1, "enter", "ENTER", 3, 2, 1, 2), &QPushButton::clicked, this, [this] {
    Grid_Enter(st_, m_);
    sync();
  });
  entry = new QLineEdit(SSPanel1);
  entry->setObjectName("entry");
  entry->setAlignment(Qt::AlignCenter);
  entry->setFont(QFont("Arial", 24, QFont::Bold));
  entry->setGeometry(kGap, kGap + 4 * (kRow + kGap), 3 * kCell + 2 * kGap, kRow);
  // The box text lives in m_.box and reaches this field through sync, so direct editing is off.
  entry->setReadOnly(true);
  entry->installEventFilter(this);

  SSPanel2 = new QFrame(this);
  SSPanel2->setObjectName("SSPanel2");
  SSPanel2->setFrameShape(QFrame::Panel);
  SSPanel2->setFrameShadow(QFrame::Raised);
  colour(SSPanel2, wincolor::LightGrey);
  SSPanel2->resize(330, SSPanel1->height());
  lstList1 = new QListWidget(SSPanel2);
  lstList1->setObjectName("lstList1");
  lstList1->setFont(QFont("Arial", 12, QFont::Bold));
  lstList1->setGeometry(kGap, kGap, 180, SSPanel2->height() - 2 * kGap);
  lstList1->installEventFilter(this);
  // Rebuilding the list in sync also emits this signal. Without the syncing_ test, clearing the
  // list would set the selection to -1 before sync restores the row.
  connect(lstList1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!syncing_) m_.selected = row;
  });
  const int bx = 200, bw = 120, bh = 70;
  connect(gridKey(SSPanel2, "SSCommand1", QString(QChar(0x25B2)), bx, kGap, bw, bh),
          &QPushButton::clicked, this, [this] {
            // With nothing selected, both arrows select row 0: up gives max(0, -2), down gives at
            // most -1 + 1.
            if (!m_.list.isEmpty()) m_.selected = qMax(0, m_.selected - 1);
            sync();
          });
  connect(gridKey(SSPanel2, "SSCommand2", QString(QChar(0x25BC)), bx, kGap + 80, bw, bh),
          &QPushButton::clicked, this, [this] {
            if (!m_.list.isEmpty()) m_.selected = qMin(int(m_.list.size()) - 1, m_.selected + 1);
            sync();
          });
  connect(gridKey(SSPanel2, "SSCommand3", "DEL", bx, kGap + 160, bw, bh), &QPushButton::clicked,
          this, [this] {
            Grid_Delete(st_, m_);
            sync();
          });
  connect(gridKey(SSPanel2, "SSCommand4", "INS", bx, kGap + 240, bw, bh), &QPushButton::clicked,
          this, [this] {
            Grid_Insert(st_, m_);
            sync();
          });
  sscmdDONE = gridKey(SSPanel2, "sscmdDONE", "DONE", bx, SSPanel2->height() - kGap - 90, bw, 90);
  connect(sscmdDONE, &QPushButton::clicked, this, [this] { done_(); });

  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Text1->setAlignment(Qt::AlignCenter);
  Text1->setFont(QFont("Arial", 12, QFont::Bold));
  Text1->setReadOnly(true);
  Text1->setFocusPolicy(Qt::NoFocus);
  colour(Text1, wincolor::LightGrey, true);
  // sync writes to the entry, the list and the prompt line, so it must follow their creation.
  sync();
}

void frmKEYPAD2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The key panel is centred; the list panel beside it must still fit on the screen.
  const int left = qMax(
      0, qMin((width() - SSPanel1->width()) / 2, width() - SSPanel1->width() - SSPanel2->width()));
  const int top = (height() - SSPanel1->height()) / 2;
  SSPanel1->move(left, top);
  SSPanel2->move(left + SSPanel1->width(), (height() - SSPanel2->height()) / 2);
  Text1->setGeometry(left, top + SSPanel1->height(), SSPanel1->width() + SSPanel2->width(), 40);
}

void frmKEYPAD2::append(QChar c) {
  m_.box += c;
  sync();
  // Returns the keyboard to the entry if the list had the focus.
  entry->setFocus();
}

void frmKEYPAD2::sync() {
  syncing_ = true;
  entry->setText(m_.box);
  // The rows are compared only when the counts match, so item(i) exists for each index. An
  // unchanged list is not rebuilt.
  if (lstList1->count() != m_.list.size() || [&] {
        for (int i = 0; i < m_.list.size(); ++i)
          if (lstList1->item(i)->text() != m_.list[i]) return true;
        return false;
      }()) {
    lstList1->clear();
    lstList1->addItems(m_.list);
  }
  lstList1->setCurrentRow(m_.selected);
  Text1->setText(m_.prompt);
  syncing_ = false;
}

void frmKEYPAD2::done_() {
  // Once a grid is accepted, another DONE must not call the screen's targets again.
  if (closed_) return;
  if (!Grid_Done(st_, m_)) {
    sync();
    return;
  }
  closed_ = true;
  hide();
  done(QDialog::Accepted);
}

// Enter stores a filled box, but acts as DONE on an empty one, so a grid can be finished from the
// keyboard alone.
bool frmKEYPAD2::handleKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (m_.box.isEmpty()) {
        done_();
      } else {
        Grid_Enter(st_, m_);
        sync();
      }
      return true;
    case Qt::Key_Backspace:
      if (!m_.box.isEmpty()) m_.box.chop(1);
      sync();
      return true;
    case Qt::Key_Space:
      append(' ');
      return true;
    case Qt::Key_Delete:
      return true;  // DEL runs when the key is released
    default:
      break;
  }
  const QString text = event->text();
  // Keys such as Shift carry no text, and at(0) needs at least one character.
  if (text.isEmpty()) return true;
  const QChar c = text.at(0);
  // A dash after the whole inches writes a fraction (35-7/16) as a blank does; before any
  // digit it would make a negative length, and is dropped like every other key below ".".
  const bool fractionDash =
      c == '-' && std::any_of(m_.box.begin(), m_.box.end(), [](QChar b) { return b.isDigit(); });
  // Code 46 is ".", followed by "/" and the digits; letters pass this test too.
  if (c.unicode() >= 46 || fractionDash) append(c);
  return true;  // any other key is dropped
}

// Returning true keeps the entry and the list from acting on these keys themselves, so arrow keys
// do not move the list selection. Other events take the normal path.
bool frmKEYPAD2::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == entry || watched == lstList1) && event->type() == QEvent::KeyPress)
    return handleKey(static_cast<QKeyEvent*>(event));
  if ((watched == entry || watched == lstList1) && event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    Grid_Delete(st_, m_);
    sync();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog's own handler is not called, so Escape does not close the window.
void frmKEYPAD2::keyPressEvent(QKeyEvent* event) {
  handleKey(event);
}

// Handles the release of Delete when neither filtered widget received it.
void frmKEYPAD2::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    Grid_Delete(st_, m_);
    sync();
  }
}

void Show_Grid_Keypad(Station& st, qint16 code) {
  st.services.KEYPAD_REQUEST = code;
  bool windowShown = false;
  const DialogReply reply =
      st.dialogs().ask({"GRIDKEYPAD", "Enter Overall Grid Length.", {}, msgbox::OkCancel, {}}, [&] {
        windowShown = true;
        frmKEYPAD2 window(st);
        window.setWindowState(Qt::WindowMaximized);
        window.exec();
        return DialogReply{window.closedByDone() ? msgbox::Ok : msgbox::Cancel, {}};
      });
  // The window has already run Grid_Done itself, so only a scripted Ok goes on to the typing
  // below.
  if (windowShown || reply.code != msgbox::Ok) return;
  GridKeypadModel m;
  // Each non-empty line is one entry followed by ENTER: "100", "40" and "30" are entered in that
  // order.
  for (const QString& line : reply.text.split('\n', Qt::SkipEmptyParts)) {
    m.box = line;
    Grid_Enter(st, m);
  }
  // A refused grid leaves an empty list, which DONE then closes.
  if (!Grid_Done(st, m)) Grid_Done(st, m);
}
