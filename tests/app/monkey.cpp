/*
 * Plays an operator who presses, types and scans at random in a station's windows, on a clock that
 * moves only when told to. run() alternates between passTime(), which advances the clock and fires
 * the program's timers, and pressOne(), which acts on the window in front. When program code waits
 * inside a press or a timer handler, zero-interval timers call nestedTurn(), which presses again
 * from within that wait; depth_ tells the two situations apart. The event filter keeps the order
 * in which windows were shown and holds back the program's own timer events. start() must come
 * before run(), and finish() closes what is left.
 */
#include "app/monkey.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/main_menu.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "platform/desktop/kiosk.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"
#include "services/station.h"

namespace {

// How long the operator takes between presses, in virtual milliseconds.
constexpr int kMinGap = 100, kGapSpread = 1900;
// Turns of a wait without the clock moving (an event loop waiting for the operator) before the
// operator's time is taken to pass.
constexpr int kStalledTurns = 200;
// Presses within waits after the budget is spent, to leave them, before the run counts as hung.
constexpr int kUnwindPresses = 400;

// Only the variable's presence counts: set to an empty value, it still turns tracing on.
bool tracing() {
  return qEnvironmentVariableIsSet("MONKEY_TRACE");
}

// Gives "window/widget", or the name alone for a window itself. The class name stands in where an
// object name is empty, so a log line still says what was pressed.
QString describe(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  QString name = w->objectName();
  if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
  const QWidget* window = w->window();
  if (window && window != w) {
    QString windowName = window->objectName();
    if (windowName.isEmpty()) windowName = QString::fromLatin1(window->metaObject()->className());
    name = windowName + '/' + name;
  }
  return name;
}

// Popups and tool tips do not count, so an open menu neither becomes the front window nor keeps
// the program looking alive. Null is accepted, because the window stack may hold pointers to
// deleted windows.
bool isOrdinaryWindow(const QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible()) return false;
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// Flattens submenus into the actions that can be triggered. A hidden or disabled entry takes
// everything below it out as well, and a null menu adds nothing, which covers a menu bar entry
// without a menu.
void collectActions(QMenu* menu, QList<QAction*>& out) {
  if (!menu || !menu->isEnabled()) return;
  for (QAction* a : menu->actions()) {
    if (!a->isVisible() || !a->isEnabled() || a->isSeparator()) continue;
    if (a->menu())
      collectActions(a->menu(), out);
    else
      out << a;
  }
}

}  // namespace

// The second argument is ignored: the answer comes from the random generator alone. One dialog in
// four first stays open for a while through whileOpen, so timers run behind it.
DialogReply MonkeyDialogs::ask(const DialogRequest& request, const std::function<DialogReply()>&) {
  if (whileOpen && random_.bounded(4) == 0) whileOpen();
  DialogReply reply;
  if (request.kind == QLatin1String("message")) {
    static const QList<int> sets[] = {{msgbox::Ok},
                                      {msgbox::Ok, msgbox::Cancel},
                                      {msgbox::Abort, msgbox::Retry, msgbox::Ignore},
                                      {msgbox::Yes, msgbox::No, msgbox::Cancel},
                                      {msgbox::Yes, msgbox::No},
                                      {msgbox::Retry, msgbox::Cancel}};
    // The low three bits select the button set, so the answer is a button the box really shows: 36
    // & 7 = 4 gives Yes or No. The values 6 and 7 have no set and fall back to OK.
    const int set = request.buttons & 7;
    const QList<int>& codes = set < 6 ? sets[set] : sets[0];
    reply.code = codes[int(random_.bounded(quint32(codes.size())))];
  } else {
    // Any other kind of dialog takes an entry: one in five is cancelled, the rest get OK with a
    // random text, left empty while there are no entries.
    reply.code = random_.bounded(5) == 0 ? msgbox::Cancel : msgbox::Ok;
    if (reply.code == msgbox::Ok && !entries.isEmpty())
      reply.text = entries[int(random_.bounded(quint32(entries.size())))];
  }
  if (note)
    note(QStringLiteral("  dialog %1 \"%2\" -> %3 \"%4\"")
             .arg(request.kind, request.text.left(60).replace('\n', ' '))
             .arg(reply.code)
             .arg(reply.text));
  return reply;
}

// The raw pointers are taken before the moves hand the clock and the dialogs to the new Station,
// which owns them from then on. The dialogs draw from a sequence of their own, still fixed by the
// one seed, so a seed repeats both.
Monkey::Monkey(TestStation& t, quint32 seed) : t_(t), random_(seed) {
  auto clock = std::make_unique<ManualClock>();
  auto dialogs = std::make_unique<MonkeyDialogs>(seed ^ 0x5eedu);
  t.clock = clock.get();
  t.dialogs = nullptr;
  dialogs_ = dialogs.get();
  dialogs_->note = [this](const QString& what) { log(what); };
  dialogs_->whileOpen = [this] {
    // A message box open: the screens' timers go on, no press reaches another window.
    ++dialogsOpen_;
    // Between 200 and 2199 virtual milliseconds. The open dialogs are counted, not flagged, as a
    // timer fired in this time may open another one.
    passTime(200 + pick(2000));
    --dialogsOpen_;
  };
  t.station = std::make_unique<Station>(t.dir.path(), std::move(clock), std::move(dialogs));
  // Installed before start() loads the first window, so that stack_ learns of each window as it is
  // shown.
  qApp->installEventFilter(this);
  addNestedTimer();
}

void Monkey::addNestedTimer() {
  // A timer does not fire again while its own handler runs: each press within a wait may wait
  // in turn, and the presses within that wait come from the next timer.
  auto* timer = new QTimer(this);
  // An interval of zero fires on each turn of whichever event loop is running, including one
  // inside a program's wait. Being a child of the Monkey lets the timer past the event filter.
  timer->setInterval(0);
  const int level = int(nested_.size());
  connect(timer, &QTimer::timeout, this, [this, level] {
    // The deepest timer creates the next level before its own turn, so one idle timer is ready for
    // a wait inside that turn. With one timer, 0 + 1 == 1 adds a second; the next time, 0 + 1 != 2
    // adds none.
    if (level + 1 == int(nested_.size())) addNestedTimer();
    nestedTurn();
  });
  nested_.push_back(timer);
  timer->start();
}

Monkey::~Monkey() {
  qApp->removeEventFilter(this);
}

// Returns false when the start-up does not end in Continue or no menu is visible; run() has
// nothing to press then.
bool Monkey::start() {
  Station& st = *t_;
  // The operator may well shut the computer down: not this one.
  for (const char* key : {"power/shutdown", "power/reboot", "power/logoff"})
    st.settings.setValue(QString::fromLatin1(key), QStringLiteral("/bin/true"));
  Wire_Station(st);
  SingleInstance instance(t_.dir.path());
  if (Startup_Load(st, instance) != StartupEnd::Continue) return false;
  // Filled after Startup_Load, because the last two entries are the passkeys of the loaded
  // station, which let the random operator through the locks. The others mix plain numbers with
  // empty, negative, oversized and non-numeric text.
  dialogs_->entries = {QString(),
                       QStringLiteral("0"),
                       QStringLiteral("1"),
                       QStringLiteral("2"),
                       QStringLiteral("5"),
                       QStringLiteral("12"),
                       QStringLiteral("36.5"),
                       QStringLiteral("144"),
                       QStringLiteral("-3"),
                       QStringLiteral("99999"),
                       QStringLiteral("ABC"),
                       QStringLiteral("ORDER1001"),
                       QStringLiteral("SASH-100"),
                       st.shell.machineRecord.MyKey,
                       QString::number(st.shell.params.USER_PASSKEY)};
  auto* menu = Load_Main_Menu(st);
  return menu && menu->isVisible();
}

void Monkey::finish() {
  // Stopped first, so that no press comes in while the windows close.
  for (QTimer* timer : nested_) timer->stop();
  budget_ = 0;
  // The windows go as the program's exit takes them: closed (their focus and close handlers
  // run on whole windows) before they are deleted.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isOrdinaryWindow(w)) w->hide();
  CloseWindows();
  // The guard is shared by the whole process and outlives this run, so it must let go of the menu
  // window.
  KioskGuard::instance().setShellWindow(nullptr);
  // Deferred deletions otherwise wait for an event loop to come round; sent here, the windows are
  // gone when finish() returns.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Goes by visible windows, so a hidden screen counts as closed. run() stops on this before its
// budget is spent.
bool Monkey::programEnded() const {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isOrdinaryWindow(w)) return false;
  return true;
}

QWidget* Monkey::front() const {
  // A modal window blocks input to the others, so it comes first whatever the order of showing.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  // The window shown last is on top: the station's display has no window manager to keep
  // a window above the others.
  QWidget* top = nullptr;
  // The stack runs from the window shown first to the one shown last, so the last match wins. Null
  // comes back when no ordinary window is visible.
  for (const QPointer<QWidget>& p : stack_)
    if (isOrdinaryWindow(p.data())) top = p.data();
  return top;
}

// Returning true swallows an event. That happens to timer events of QTimers, except the Monkey's
// own children and the one event marked by sending_. Objects that are not QTimers, but started a
// timer themselves, still run on real time.
bool Monkey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow()) {
      // A window shown again moves to the end instead of being listed twice, and entries of
      // deleted windows are swept out on the way.
      std::erase_if(stack_, [w](const QPointer<QWidget>& p) { return !p || p == w; });
      stack_.emplace_back(w);
    }
  } else if (event->type() == QEvent::Timer && watched->parent() != this && event != sending_) {
    // The program's timers run on virtual time only: passTime sends their events.
    if (qobject_cast<QTimer*>(watched)) return true;
  }
  return QObject::eventFilter(watched, event);
}

// The history is kept even without tracing, so a failing run can still print its last steps.
void Monkey::log(const QString& what) {
  history_ << what;
  if (tracing()) std::fprintf(stderr, "%s\n", qPrintable(what));
}

// Counts log lines, dialog answers included, not presses alone. With 10 lines and n = 50 the start
// is clamped from -40 to 0, and all 10 come back.
QString Monkey::lastPresses(int n) const {
  return history_.mid(std::max<qsizetype>(0, history_.size() - n)).join('\n');
}

QString Monkey::pickEntry() {
  const QStringList& e = dialogs_->entries;
  return e.isEmpty() ? QStringLiteral("1") : e[pick(int(e.size()))];
}

void Monkey::fireTimers() {
  const qint64 now = t_.clock->elapsedMs();
  // Both lists are collected first and hold guarded pointers, since a handler may close windows
  // and delete timers that are still to come.
  QList<QPointer<QTimer>> timers;
  QList<QPointer<frmOPTIMIZE>> runs;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    for (QTimer* timer : w->findChildren<QTimer*>())
      if (timer->isActive()) timers << timer;
    if (auto* run = qobject_cast<frmOPTIMIZE*>(w)) runs << run;
  }
  // A timer is due once its interval has passed since it last ran (or was first seen).
  auto due = [&](const void* o, int interval) {
    // The first sight of a timer only schedules it: one of 1000 ms seen at 5000 is due at 6000. If
    // it is looked at only at 6040 it runs once and is next due at 7040; missed ticks are not made
    // up.
    auto it = dueAt_.find(o);
    if (it == dueAt_.end()) it = dueAt_.insert(o, now + std::max(interval, 1));
    if (now < it.value()) return false;
    // Moved on before the handler runs, so a wait inside the handler that passes time does not
    // find the same timer still due.
    it.value() = now + std::max(interval, 1);
    return true;
  };
  ++depth_;
  for (const QPointer<QTimer>& timer : timers) {
    if (!timer || !timer->isActive() || !due(timer, timer->interval())) continue;
    // QTimer reacts only to an event with its own timer id, so the tick carries that id.
    QTimerEvent tick(timer->timerId());
    // A handler may pass time and send ticks of its own; the outer mark is put back afterwards.
    const QEvent* outer = sending_;
    sending_ = &tick;
    QCoreApplication::sendEvent(timer, &tick);
    sending_ = outer;
  }
  for (const QPointer<frmOPTIMIZE>& run : runs)
    if (run && due(&run->engine(), 200)) run->engine().tmrProcessEngineOPT_Timer();
  --depth_;
}

// Advances in steps of at most 50 ms and fires the timers after each: 120 ms goes as 50, 50 and
// 20. The end is fixed at the start, so time a handler itself lets pass counts towards it.
void Monkey::passTime(qint64 ms) {
  const qint64 end = t_.clock->elapsedMs() + ms;
  while (t_.clock->elapsedMs() < end) {
    t_.clock->advance(std::min<qint64>(50, end - t_.clock->elapsedMs()));
    fireTimers();
    QCoreApplication::processEvents();
  }
}

bool Monkey::press(const QString& button) {
  QWidget* w = front();
  auto* b = w ? w->findChild<QAbstractButton*>(button) : nullptr;
  // findChild also reaches into child windows, so the button must belong to the front window
  // itself. A false return means that nothing was clicked or logged.
  if (!b || b->window() != w || !b->isVisible() || !b->isEnabled()) return false;
  log(QStringLiteral("press %1").arg(describe(b)));
  ++depth_;
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  --depth_;
  return true;
}

bool Monkey::chooseMenu(const QString& item) {
  auto* main = qobject_cast<QMainWindow*>(front());
  // menuWidget() is asked first, because menuBar() would create an empty bar on a window that has
  // none.
  if (!main || !main->menuWidget() || !main->menuBar()->isEnabled()) return false;
  QList<QAction*> actions;
  for (QAction* a : main->menuBar()->actions())
    if (a->isVisible() && a->isEnabled()) collectActions(a->menu(), actions);
  for (QAction* a : actions) {
    // The mnemonic mark is dropped before comparing, so "E&xit" matches the item "Exit".
    if (a->text().remove('&') != item) continue;
    log(QStringLiteral("menu %1").arg(item));
    ++depth_;
    a->trigger();
    --depth_;
    return true;
  }
  return false;
}

void Monkey::nestedTurn() {
  // At depth 0 no press or handler is under way and run() does the pressing itself.
  if (!running_ || depth_ == 0 || modalOpen()) return;
  const qint64 now = t_.clock->elapsedMs();
  // A moving clock means that the waiting code passes the time itself; the count of stalled turns
  // starts again.
  if (now != lastNestedClock_) {
    lastNestedClock_ = now;
    stalled_ = 0;
  } else if (++stalled_ >= kStalledTurns) {
    // An event loop that waits for the operator (a modal window): the operator's time passes.
    stalled_ = 0;
    t_.clock->advance(kMinGap);
    fireTimers();
  }
  // A fixed sequence's next press comes at the first turn of a wait: it is the press made
  // while the program waits.
  if (t_.clock->elapsedMs() < nextPressAt_ && scripted_.empty()) return;
  // Returning would only lead back into the same wait, so the process ends here with the last
  // steps printed. With a budget of 500, that is at press 900.
  if (presses_ >= budget_ + kUnwindPresses) {
    std::fprintf(stderr, "MONKEY HANG: a wait did not end\n%s\n", qPrintable(lastPresses()));
    std::abort();
  }
  // Set before the press, so that waits within it already see the new time: 100 to 1999 ms from
  // now.
  nextPressAt_ = t_.clock->elapsedMs() + kMinGap + pick(kGapSpread);
  log(QStringLiteral("  (in a wait, depth %1)").arg(depth_));
  pressOne();
}

void Monkey::run(int presses) {
  // Added to the presses already made, so a second run() gets its full number.
  budget_ = presses_ + presses;
  running_ = true;
  nextPressAt_ = t_.clock->elapsedMs() + kMinGap + pick(kGapSpread);
  while (presses_ < budget_ && !programEnded()) {
    // A press within a wait moves the next one on: the operator has one pair of hands.
    const qint64 now = t_.clock->elapsedMs();
    if (now < nextPressAt_) {
      passTime(nextPressAt_ - now);
      continue;
    }
    nextPressAt_ = now + kMinGap + pick(kGapSpread);
    pressOne();
    QCoreApplication::processEvents();
  }
  // From here the nested timers still fire but press nothing, even if the caller processes events.
  running_ = false;
}

void Monkey::pressOne() {
  QWidget* w = front();
  // Counted even if no window is found, so that the budget still runs down.
  ++presses_;
  if (!scripted_.empty()) {
    // Taken off before it runs: presses within its own waits are the next ones.
    const std::function<bool()> next = scripted_.front();
    scripted_.pop_front();
    ++depth_;
    if (!next()) {
      // A step that returns false could not act yet: it goes back to the front, keeping the
      // sequence in order, and is tried again on a later turn.
      scripted_.push_front(next);
      --presses_;  // nothing pressed yet
    }
    --depth_;
    return;
  }
  if (!w) return;
  ++depth_;
  QPointer<QWidget> window(w);
  // Makes the window active, so that the key presses below meet the focus an operator's typing
  // would.
  QApplication::setActiveWindow(w);

  QList<QWidget*> controls;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->window() != w || !c->isVisible() || !c->isEnabled()) continue;
    if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
        qobject_cast<QAbstractItemView*>(c) || qobject_cast<QComboBox*>(c) ||
        qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QTabBar*>(c))
      controls << c;
  }
  QList<QAction*> actions;
  if (auto* main = qobject_cast<QMainWindow*>(w);
      main && main->menuWidget() && main->menuBar()->isVisible() && main->menuBar()->isEnabled())
    for (QAction* a : main->menuBar()->actions())
      if (a->isVisible() && a->isEnabled()) collectActions(a->menu(), actions);

  // Built and logged before the action, so the line is there even if the press crashes, and it
  // shows the time of the press rather than that of its end.
  const QString at = QStringLiteral("%1 @%2 ").arg(presses_).arg(t_.clock->elapsedMs());
  // Of 100 draws, 8 go to menus, 8 to keys, 6 to scans and 78 to controls. Without menu actions a
  // draw below 8 falls through to the keys, which then get 16.
  const int kind = pick(100);
  QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
  if (kind < 8 && !actions.isEmpty()) {
    QAction* a = actions[pick(int(actions.size()))];
    log(at + QStringLiteral("menu %1 > %2").arg(describe(w), a->text()));
    a->trigger();
  } else if (kind < 16) {
    // The Ctrl+Alt entries include hot keys of the main menu, such as T for the controller type
    // and D for demonstration mode.
    static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, {}},
        {Qt::Key_Escape, {}},
        {Qt::Key_F1, {}},
        {Qt::Key_F2, {}},
        {Qt::Key_F5, {}},
        {Qt::Key_F8, {}},
        {Qt::Key_F9, {}},
        {Qt::Key_F10, {}},
        {Qt::Key_F12, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Tab, {}},
        {Qt::Key_Space, {}},
        {Qt::Key_1, {}},
        {Qt::Key_5, {}},
        {Qt::Key_Period, {}},
        {Qt::Key_Backspace, {}},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_I, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier},
    };
    const auto& [key, mods] = keys[pick(int(std::size(keys)))];
    log(at + QStringLiteral("key %1 %2 on %3")
                 .arg(QKeySequence(key | mods).toString())
                 .arg(key)
                 .arg(describe(focus)));
    QTest::keyClick(focus, Qt::Key(key), mods);
  } else if (kind < 22) {
    static const char* const scans[] = {"ORDER1001", "1001", "SASH-100", "123456789",
                                        "W1",        "0",    "A1B2C3",   "FRAME-200"};
    const QString code = QString::fromLatin1(scans[pick(int(std::size(scans)))]);
    log(at + QStringLiteral("scan %1 into %2").arg(code, describe(focus)));
    // A scan arrives as typed characters ending in Return. Each key may close the window and
    // delete the target, so the pointer is checked before the next one.
    QPointer<QWidget> target(focus);
    for (const QChar c : code) {
      if (!target) break;
      QTest::keyClick(target, c.toLatin1());
    }
    if (target) QTest::keyClick(target, Qt::Key_Return);
  } else if (!controls.isEmpty()) {
    QWidget* c = controls[pick(int(controls.size()))];
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      log(at + QStringLiteral("click %1 '%2'").arg(describe(b), b->text().replace('\n', ' ')));
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
      const QString text = pickEntry();
      const bool enter = pick(2) == 0;
      log(at + QStringLiteral("type '%1'%2 into %3")
                   .arg(text, enter ? QStringLiteral("+Enter") : QString(), describe(e)));
      // The click or the typing may run a handler that deletes the box, so it is checked again
      // before each further step.
      QPointer<QLineEdit> box(e);
      QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
      if (box) QTest::keyClicks(box, text);
      if (box && enter) QTest::keyClick(box, Qt::Key_Return);
    } else if (auto* v = qobject_cast<QAbstractItemView*>(c)) {
      QAbstractItemModel* m = v->model();
      const int rows = m ? m->rowCount(v->rootIndex()) : 0;
      const int cols = m ? m->columnCount(v->rootIndex()) : 0;
      if (rows > 0 && cols > 0) {
        const QModelIndex index = m->index(pick(rows), pick(cols), v->rootIndex());
        v->scrollTo(index);
        // Read after scrollTo(), as the rectangle depends on the scroll position. A cell that is
        // not shown gives an invalid one and is not clicked.
        const QRect r = v->visualRect(index);
        const bool twice = pick(3) == 0;
        log(at +
            QStringLiteral("%1 %2 row %3 col %4")
                .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"), describe(v))
                .arg(index.row())
                .arg(index.column()));
        if (r.isValid()) {
          // An item view receives its mouse events through the viewport. The first click may
          // already close the window, hence the check before the double-click.
          QPointer<QWidget> port(v->viewport());
          QTest::mouseClick(port, Qt::LeftButton, {}, r.center());
          if (twice && port) QTest::mouseDClick(port, Qt::LeftButton, {}, r.center());
        }
      } else {
        log(at + QStringLiteral("click empty %1").arg(describe(v)));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      }
    } else if (auto* box = qobject_cast<QComboBox*>(c)) {
      if (box->count() > 0) {
        const int i = pick(box->count());
        log(at + QStringLiteral("choose %1 '%2'").arg(describe(box), box->itemText(i)));
        box->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user,
        // so it is sent by hand to reach the handlers.
        emit box->activated(i);
      }
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(c)) {
      const QString text = pickEntry();
      log(at + QStringLiteral("type '%1'+Enter into %2").arg(text, describe(spin)));
      QPointer<QAbstractSpinBox> box(spin);
      // With the old value selected, the typed text replaces it instead of being added to it.
      spin->selectAll();
      QTest::keyClicks(spin, text);
      if (box) QTest::keyClick(box, Qt::Key_Return);
    } else if (auto* tabs = qobject_cast<QTabBar*>(c)) {
      const int i = pick(tabs->count());
      log(at + QStringLiteral("tab %1 %2").arg(describe(tabs)).arg(i));
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    }
  } else {
    log(at + QStringLiteral("nothing to press on %1").arg(describe(w)));
  }
  --depth_;
  // Lists the windows open after the press, which shows in a trace where that press led.
  if (tracing()) {
    QStringList open;
    for (QWidget* v : QApplication::topLevelWidgets())
      if (isOrdinaryWindow(v)) open << describe(v);
    log(QStringLiteral("    open: ") + open.join(' ') + QStringLiteral(" front: ") +
        describe(front()));
  }
}
