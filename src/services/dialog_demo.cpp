#include "services/dialog_demo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "services/keypad.h"
#include "services/keypad_alt.h"
#include "services/keypad_grid.h"
#include "services/login_confirm.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// Keeps a reference to the Station and uses it in every button action, so the Station must outlive
// the window.
class DialogDemo : public QWidget {
 public:
  DialogDemo(Station& st, QWidget* parent) : QWidget(parent, Qt::Window), st_(st) {
    setObjectName("DialogDemo");
    setWindowTitle("OPERATOR DIALOGS");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName("log");
    log_->setReadOnly(true);
    layout->addWidget(log_);

    int n = 0;
    // Places each new button in the next cell of three columns: the fifth one (n = 4) goes to row
    // 1, column 1. The actions capture only `this`, because they run long after the constructor's
    // locals are gone.
    auto add = [&](const QString& caption, std::function<void()> action) {
      auto* button = new QPushButton(caption, this);
      button->setMinimumHeight(60);
      button->setFont(QFont("Arial", 12, QFont::Bold));
      connect(button, &QPushButton::clicked, this, std::move(action));
      grid->addWidget(button, n / 3, n % 3);
      ++n;
    };
    add("MESSAGE (WARNING)", [this] {
      QString msg = "*CHECK WASTE BIN!";
      note("VROMSG returned '" + VROMSG(st_, msg, wincolor::Red) + "'");
    });
    add("MESSAGE WITH DRAWINGS (OK / NO)", [this] {
      QString msg = "MEASURE PART SASH-100";
      note("VROMSG returned '" + VROMSG(st_, msg, wincolor::Yellow, "SASH-100", "NO-DIE") + "'");
    });
    add("PROMPT", [this] {
      Show_Message_Caption(st_, "INSERT JIG TOOL!");
      note("prompt answered");
    });
    add("PROGRESS WINDOW", [this] { runProgress(); });
    add("ERROR PICTURE", [this] {
      QString code = "*1*";
      note("ERROR_MSGBOX answered " + QString::number(ERROR_MSGBOX(st_, code)));
    });
    add("KEYPAD: CUT SIZE", [this] {
      borrowing([this] { Show_Keypad(st_, {KP_CUT_SIZE_1, "ENTER CUT SIZE"}); });
    });
    add("KEYPAD: MILL SIZE", [this] {
      borrowing([this] { Show_Keypad(st_, {KP_MILL_SIZE_1, "ENTER MILL SIZE"}); });
    });
    add("KEYPAD: PASSKEY", [this] {
      borrowing([this] { Show_Keypad(st_, {KP_MENU_PASSKEY, "ENTER PASSKEY"}); });
    });
    // This request answers through DIALOG_RESULT, so no target has to be borrowed for it.
    add("KEYPAD: ORDER NUMBER", [this] {
      Show_Keypad(st_, {KP_FREE_TEXT, "ENTER ORDER NUMBER"});
      note("DIALOG_RESULT '" + st_.services.DIALOG_RESULT + "'");
    });
    add("GRID KEYPAD", [this] { borrowing([this] { Show_Grid_Keypad(st_, KP_CUT_SIZE_1); }); });
    add("ALTERNATIVE KEYPAD", [this] {
      borrowing([this] {
        note("alternative keypad returned '" + Show_New_Keypad(st_, {1, "ENTER A VALUE"}) + "'");
      });
    });
    add("LOG-IN CONFIRMATION", [this] {
      note(Confirm_Login(st_, "DEMO OPERATOR") ? "log-in confirmed" : "log-in refused");
    });
  }

 private:
  void note(const QString& line) { log_->appendPlainText(line); }

  // Stand-in fields for the screens that own these requests, in place only while one of
  // this window's keypads is up: held longer, they outlived the window (a second demo
  // window, or a screen closed meanwhile, got back fields that were gone).
  void borrowing(const std::function<void()>& keypad) {
    ServicesState& s = st_.services;
    // Full copies, because the entries themselves are overwritten below.
    const std::map<int, KeypadTarget> saved = s.KEYPAD_TARGETS;
    const GridKeypadTargets savedGrid = s.GRID_KEYPAD_TARGETS;
    // Only these three codes are replaced; targets registered for other codes stay in place
    // meanwhile. Each callback holds its code by value, since the loop variable ends before the
    // keypad calls it.
    for (qint16 code : {KP_CUT_SIZE_1, KP_MILL_SIZE_1, KP_MENU_PASSKEY})
      s.KEYPAD_TARGETS[code] = {[this, code](const QString& text) {
                                  note(QString("code %1 wrote '%2' (value %3)")
                                           .arg(code)
                                           .arg(text)
                                           .arg(st_.services.KEYPAD_VALUE));
                                },
                                {}};
    s.GRID_KEYPAD_TARGETS = {
        [this](int axis, const QString& t) { note(QString("status %1: '%2'").arg(axis).arg(t)); },
        [this](int axis, const QString& t) { note(QString("cut size %1: '%2'").arg(axis).arg(t)); },
        [this](const QString& t) { note("status bar: '" + t + "'"); },
        [this](const QStringList& l) { note("pattern: " + l.join(',')); }};
    keypad();
    // Assigning the whole map also removes codes that had no target before the loop added them.
    s.KEYPAD_TARGETS = saved;
    s.GRID_KEYPAD_TARGETS = savedGrid;
  }

  // Fills the bar from 0 to 100 in steps of 5 every 100 ms, so 20 ticks or about two seconds. The
  // function itself returns at once.
  void runProgress() {
    frmOPTMSG& window = OPTMSG(st_);
    window.SSPanel1->setText("OPTIMIZING!");
    window.ProgressBar->setValue(0);
    window.show();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
      // The window can be unloaded between two ticks, so each tick asks first and ends the timer
      // instead of touching it.
      if (!OPTMSG_Loaded(st_)) return timer->deleteLater();
      frmOPTMSG& w = OPTMSG(st_);
      w.ProgressBar->setValue(w.ProgressBar->value() + 5);
      if (w.ProgressBar->value() >= 100) {
        OPTMSG_Unload(st_);
        note("progress finished");
        // Deferred deletion, because this code runs inside the timer's own signal.
        timer->deleteLater();
      }
    });
    timer->start(100);
  }

  Station& st_;
  QPlainTextEdit* log_ = nullptr;
};

}  // namespace

// Returns without waiting for the window to close. The window deletes itself on closing, so the
// returned pointer is valid only until then.
QWidget* Open_Dialog_Demo(Station& st, QWidget* parent) {
  auto* demo = new DialogDemo(st, parent);
  demo->show();
  return demo;
}
