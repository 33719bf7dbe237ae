#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "common/test_station.h"
#include "services/dialogs.h"

class QEvent;
class QTimer;

// A seeded operator who presses anything within reach: the visible, enabled controls of the
// window in front (or of its modal dialog), that window's menus, keys of the keyboard and
// scans through the bar-code wedge, with virtual time passing between presses so the screens'
// timers, the engines and every wait run. The program's dialogs are answered at random through
// the dialog seam. The same seed presses the same things: a run that crashes can be replayed.
//
// The operator also presses inside the program's waits (a move, a script, a merge that lets
// events run), as a person at the machine would, once the virtual time for the next press has
// come.

// The answers of an operator at the program's dialogs: a button of the box's set, an entry
// from a few lengths, counts, names and the passkey.
class MonkeyDialogs : public DialogSeam {
 public:
  explicit MonkeyDialogs(quint32 seed) : random_(seed) {}
  DialogReply ask(const DialogRequest& request,
                  const std::function<DialogReply()>& showWindow = {}) override;

  QStringList entries;  // what the operator may type into an input box or a keypad
  // Called while a dialog waits for its answer: the time the operator takes to read it.
  std::function<void()> whileOpen;
  std::function<void(const QString&)> note;

 private:
  QRandomGenerator random_;
};

class Monkey : public QObject {
 public:
  // The station of `t` is replaced by one whose dialogs the monkey answers.
  Monkey(TestStation& t, quint32 seed);
  ~Monkey() override;

  // Starts the program on the station as the operator finds it: start-up, main menu, the
  // start-up timer. False when the program does not come up.
  bool start();
  // Presses up to `presses` times; stops early when the program has ended (no window left).
  void run(int presses);
  // Closes every window left open.
  void finish();

  // A fixed sequence: the next presses, at the top or within a wait, are these, in order. A
  // press that returns false has not found what it waits for and is tried again at the next
  // turn.
  void script(std::initializer_list<std::function<bool()>> presses) {
    scripted_.insert(scripted_.end(), presses);
  }
  bool scriptDone() const { return scripted_.empty(); }
  // Virtual time passes: the due timers of the open windows and the production run tick.
  void passTime(qint64 ms);

  // Presses, as the operator would, the button of that object name in the window in front;
  // false when it has none the operator can see and use.
  bool press(const QString& button);
  // Chooses the menu item of that caption (without the '&') in the window in front's menus.
  bool chooseMenu(const QString& item);

  // The window an operator can reach: the modal dialog, else the window in front.
  QWidget* front() const;

  const QStringList& history() const { return history_; }
  // The last presses, for a failure message.
  QString lastPresses(int n = 40) const;
  int pressCount() const { return presses_; }
  bool programEnded() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pressOne();
  void nestedTurn();
  void addNestedTimer();
  void fireTimers();
  void log(const QString& what);
  int pick(int n) { return n > 0 ? int(random_.bounded(quint32(n))) : 0; }
  QString pickEntry();
  bool modalOpen() const { return dialogsOpen_ > 0; }

  TestStation& t_;
  QRandomGenerator random_;
  MonkeyDialogs* dialogs_ = nullptr;
  std::vector<QTimer*> nested_;           // the presses within waits, one timer a level
  std::vector<QPointer<QWidget>> stack_;  // top-level windows, the one shown last at the end
  QStringList history_;
  std::deque<std::function<bool()>> scripted_;
  int presses_ = 0;
  int budget_ = 0;
  bool running_ = false;             // within run(): the operator presses within waits too
  int depth_ = 0;                    // presses and timer events under way
  const QEvent* sending_ = nullptr;  // the timer event the monkey sends now
  qint64 nextPressAt_ = 0;           // virtual time of the next press inside a wait
  qint64 lastNestedClock_ = -1;
  int stalled_ = 0;
  int dialogsOpen_ = 0;  // a program dialog waits for its answer: no press reaches a window
  QHash<const void*, qint64> dueAt_;  // virtual time each timer runs next
};
