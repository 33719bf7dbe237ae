/*
 * Lets an operator jog an axis by hand, drive it to a typed position and run an encoder test.
 * AxisDiagnostics holds the logic and frmAXISDIAG the window around it. Jog buttons only record a
 * mode; the window's timer calls Tick, which starts the motor, watches for faults and switches it
 * off. Positioning and the encoder test block until they are done, so the window runs them through
 * runMove with the timer stopped. Both sides share the station's CURRENT_AXIS and its AXIS_HALT
 * flags, where 1 asks the running motion to end.
 */
#include "scripts/axis_diagnostics.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/moves.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/keypad.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/builds.h"

namespace {

// The screen's timer asks for the fastest tick; this is the rate the touch panels' platform
// gave it.
constexpr int kTickMs = 16;

}  // namespace

// --- the logic --------------------------------------------------------------------------

QString Clamp_Jog_Speed(const QString& text, bool serial) {
  // An entry of 8 becomes 9 on the serial controller and 7 elsewhere; 0 becomes 1. A result passed
  // in again comes back unchanged, which the window's text handler relies on to come to rest.
  const double value = Val(text);
  if (value > 7) return serial ? QStringLiteral("9") : QStringLiteral("7");
  if (value < 1) return QStringLiteral("1");
  return text;
}

// Accepts a count within two steps of zero on either side. Seen as unsigned, -2 is 4294967294 and
// passes, while -3 is 4294967293 and fails.
bool Encoder_Count_Ok(qint32 count) {
  const quint32 raw = quint32(count);
  return raw < 3 || raw > 4294967293u;
}

// Held to 0 to 3 because the result indexes the per-axis arrays, whatever CURRENT_AXIS contains.
qint16 AxisDiagnostics::axis() const {
  return qint16(std::clamp<int>(st_.machine.CURRENT_AXIS, 0, 3));
}

QString AxisDiagnostics::Caption() const {
  return st_.machine.AXIS_NAME[size_t(axis())] + QStringLiteral(" DIAGNOSTICS");
}

QString AxisDiagnostics::Axis_Line() const {
  return st_.machine.AXIS_NAME[size_t(axis())] + QStringLiteral(" AXIS - ") +
         QString::number(st_.machine.CURRENT_AXIS);
}

// The base is in inches and is added before the unit factor. With 1000 steps per inch, a count of
// -2000 and a base of 8, the result is 10 inches, or 254 at a factor of 25.4. The sign of the
// count is dropped, and a failed reading or a zero STEPINCH counts as no travel.
QString AxisDiagnostics::position(float base) const {
  const Parameters& p = st_.shell.params;
  const size_t a = size_t(axis());
  const double count = std::abs(double(Read_ENCODER(st_, axis()).value_or(0)));
  const double inches = p.STEPINCH[a] != 0 ? count / p.STEPINCH[a] : 0;
  return Format(p.UNIT_FACTOR * (base + inches), QStringLiteral("###.000"));
}

// Modes 1 and 2 are the slow jogs, 3 and 4 the fast ones; odd and even modes run in opposite
// directions. The motor itself starts in the next Tick.
void AxisDiagnostics::Press(qint16 mode) {
  JOG_MODE = mode;
  // Every press issues its own jog: one refused or stopped before must not swallow it.
  JOG_STARTED = false;
  // Without this, a halt left from an earlier stop would make Tick return before it starts the
  // jog.
  st_.machine.AXIS_HALT[size_t(axis())] = 0;
}

// A slow jog stops at once. A fast one runs on until the next Tick finds mode 0 and switches the
// motor off.
void AxisDiagnostics::Release(bool slow) {
  JOG_MODE = 0;
  if (slow) AXIS_OFF(st_);
}

// Returns the position text read at the start of the tick, so a jog started here shows its travel
// only from the next tick on.
QString AxisDiagnostics::Tick(const QString& speedText) {
  MachineState& m = st_.machine;
  const qint16 a = axis();
  const bool flipped = st_.files.exists(QStringLiteral("FLIP_JOG.txt"));
  // The file swaps the two directions: modes 1 and 3 use direction 1 without it and 0 with it.
  const qint16 first = flipped ? 0 : 1, second = flipped ? 1 : 0;
  const QString shown = position(0);
  // Button events can run during this call, so JOG_MODE is tested only after it.
  st_.clock().idle(0);
  // No button held: the motor goes off, also when the axis was stopped meanwhile (a STOP
  // elsewhere sets the flag and leaves a FAST jog running until this tick switches it off).
  if (JOG_MODE == 0) {
    AXIS_OFF(st_);
    JOG_STARTED = false;
    return shown;
  }
  if (m.AXIS_HALT[size_t(a)] != 0) return shown;
  if (JOG_MODE < 1 || JOG_MODE > 4) return shown;
  if (!JOG_STARTED) {
    // A fast jog doubles the speed after the text was limited: an entry of 3 runs at 6.
    qint32 speed = RoundHalfEven(Val(speedText));
    if (JOG_MODE >= 3) speed *= 2;
    // Set before the call, so a refused jog is tried once per press and not on every tick.
    JOG_STARTED = true;
    Jog_Axis(st_, a, JOG_MODE == 1 || JOG_MODE == 3 ? first : second, speed);
    return shown;
  }
  // A held jog runs until its motor is switched off: the emergency stop must do that too.
  if (CHECK_FAULT(st_)) {
    // AXIS_OFF takes no axis, so the jogged one is made current again in case it changed during
    // the idle call above.
    m.CURRENT_AXIS = a;
    AXIS_OFF(st_);
    m.AXIS_HALT[size_t(a)] = 1;
    // Cleared before the message, so a button still held does not resume the jog once the message
    // is closed.
    JOG_MODE = 0;
    MsgBox(st_.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED -08"));
  }
  return shown;
}

void AxisDiagnostics::Change_Axis() {
  qint16& current = st_.machine.CURRENT_AXIS;
  // With three axes the order is 0, 1, 2 and back to 0; with one axis it stays 0.
  current = current < st_.shell.machineRecord.Max_Axis - 1 ? qint16(current + 1) : 0;
}

void AxisDiagnostics::Position_Axis(const QString& entered) {
  // The keypad has no cancel key: an operator who opened it by mistake leaves it with ENTER
  // on the blank entry, which is no position to drive the axis to.
  if (!std::any_of(entered.begin(), entered.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return;
  MachineState& m = st_.machine;
  const Parameters& p = st_.shell.params;
  const qint16 a = axis();
  const size_t i = size_t(a);
  // A move script that is missing ends quietly: the axis would stand still with no word why
  // (a second axis whose move1.scr was never written).
  const QString script = QStringLiteral("move%1.scr").arg(a);
  // Demonstration mode skips this check and goes on without the script.
  if (st_.shell.DEMO == 0 && !Find_Script(st_, script)) {
    Tell_Missing_Script(st_, QStringLiteral("Position_Axis"), script);
    return;
  }
  m.motion.VERIFY_MOVE_FLAG = -1;
  m.AXIS_HALT[i] = 0;
  // Typed as a length on the keypad, fractions included ("12 3/4").
  const double distance = Typed_Length(entered);
  // The entry is in displayed units and counts from the axis's lower limit: 254 at a factor of
  // 25.4 with MINDIM 5 gives 15 inches.
  float target = float(distance / p.unitFactor() + p.MINDIM[i]);
  Delay(st_.clock(), 0.1);
  // std::clamp needs a lower bound that is not above the upper one. The inner max keeps that true
  // when MAXDIM is smaller than MINDIM, and the target is then MINDIM.
  target = std::clamp(target, p.MINDIM[i], std::max(p.MINDIM[i], p.MAXDIM[i]));
  // The script call carries just a name and an axis, so the target has to be stored before it.
  m.AXIS_TARGET[i] = target;
  READ_SCRIPT(st_, script, a);
  Delay(st_.clock(), 1);
}

// Homes the axis, makes up to six random moves, runs to one end and back, and then expects the
// encoder near zero again. The callback takes an axis line and a position; an empty string leaves
// that field as it is.
void AxisDiagnostics::Encoder_Test(
    const std::function<void(const QString&, const QString&)>& showPosition) {
  MachineState& m = st_.machine;
  Parameters& p = st_.shell.params;
  const qint16 a = axis();
  const size_t i = size_t(a);
  if (m.ENCODER_TEST_RUNNING != 0) return;
  MsgBox(st_.dialogs(),
         QStringLiteral("Please clear the ENTIRE positioner path prior to encoder test!"));
  m.ENCODER_TEST_RUNNING = 1;
  m.AXIS_HALT[i] = 0;
  READ_SCRIPT(st_, QStringLiteral("home.scr"), a);
  // The halt flag is looked at between moves, so a stop also ends the remaining ones.
  for (int move = 0; move < 6 && m.AXIS_HALT[i] != 1; ++move) {
    float work =
        float(QRandomGenerator::global()->generateDouble() * (p.MAXDIM[i] - 10) + p.MINDIM[i] + 8);
    m.AXIS_TARGET[i] = work;
    showPosition(QStringLiteral("Moving to ") + Format(work, QStringLiteral("###.###")), {});
    MOVE_AXIS(st_, work, a, p.AXIS_DIRECTION[i], 0);
    Delay(st_.clock(), 0.05);
    showPosition({}, position(p.MINDIM[i]));
    Delay(st_.clock(), 0.3);
  }
  if (m.AXIS_HALT[i] == 1) return;
  st_.clock().idle(0);
  Delay(st_.clock(), 0.2);
  MOVE_END(st_, a);
  Delay(st_.clock(), 0.2);
  // MOVE_END gets no direction argument, so the way back is chosen by changing the stored
  // parameter for one call. The old value is kept here to be put back.
  const qint16 direction = p.AXIS_DIRECTION[i];
  // Back toward the home end: the far end of the reversed axis.
  p.AXIS_DIRECTION[i] = direction == 1 ? 0 : 1;
  if (m.AXIS_HALT[i] != 1) MOVE_END(st_, a);
  // A stopped test must not leave the axis's direction reversed for the next save.
  p.AXIS_DIRECTION[i] = direction;
  if (m.AXIS_HALT[i] == 1) return;
  // The axis is back at the home end, so the count left over is the error gathered over all the
  // moves.
  const qint32 count = Read_ENCODER(st_, a).value_or(0);
  m.TEMP_VALUE = count;
  MsgBox(st_.dialogs(), Encoder_Count_Ok(count) ? QStringLiteral("ENCODER IS FUNCTIONING PROPERLY!")
                                                : QStringLiteral("ENCODER TEST FAILED. ") +
                                                      Format(count, QStringLiteral("####")));
  m.ENCODER_TEST_RUNNING = 0;
}

// --- the screen -------------------------------------------------------------------------

frmAXISDIAG::frmAXISDIAG(Station& st, QWidget* opener)
    : QWidget(nullptr), st_(st), logic_(st), opener_(opener) {
  setObjectName(QStringLiteral("frmAXISDIAG"));
  setWindowTitle(QStringLiteral("AXIS DIAGNOSTICS"));
  QFont f = font();
  f.setBold(true);
  f.setPointSize(12);
  setFont(f);

  auto panel = [this](const QString& name) {
    auto* p = new QFrame(this);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    return p;
  };
  auto box = [](QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Read only, as values come from the program or the on-screen keypad.
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    return e;
  };
  SSPanel1 = panel(QStringLiteral("SSPanel1"));
  auto* jogCaption = new QLabel(QStringLiteral("JOG AXIS"), SSPanel1);
  jogCaption->setAlignment(Qt::AlignCenter);
  sscmdJOGLEFT = Touch_Button(SSPanel1, QStringLiteral("sscmdJOGLEFT"), QStringLiteral("SLOW"));
  sscmdJOGRIGHT = Touch_Button(SSPanel1, QStringLiteral("sscmdJOGRIGHT"), QStringLiteral("SLOW"));
  SSCommand2 = Touch_Button(SSPanel1, QStringLiteral("SSCommand2"), QStringLiteral("FAST"));
  SSCommand3 = Touch_Button(SSPanel1, QStringLiteral("SSCommand3"), QStringLiteral("FAST"));
  Label1 = new QLabel(QStringLiteral("POSITION"), SSPanel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = box(SSPanel1, QStringLiteral("Text1"));
  SSCommand4 = Touch_Button(SSPanel1, QStringLiteral("SSCommand4"), QStringLiteral("SPEED"));
  Text3 = box(SSPanel1, QStringLiteral("Text3"));
  Text3->setText(QStringLiteral("1"));
  Text2 = box(SSPanel1, QStringLiteral("Text2"));
  Text2->hide();
  Text4 = box(SSPanel1, QStringLiteral("Text4"));
  Text4->hide();
  auto* jog = new QGridLayout(SSPanel1);
  jog->addWidget(jogCaption, 0, 0, 1, 4);
  jog->addWidget(sscmdJOGLEFT, 1, 0);
  jog->addWidget(SSCommand2, 1, 1);
  jog->addWidget(SSCommand3, 1, 2);
  jog->addWidget(sscmdJOGRIGHT, 1, 3);
  jog->addWidget(Label1, 2, 0);
  jog->addWidget(Text1, 2, 1);
  jog->addWidget(SSCommand4, 2, 2);
  jog->addWidget(Text3, 2, 3);

  SSPanel2 = panel(QStringLiteral("SSPanel2"));
  txtAXIS = box(SSPanel2, QStringLiteral("txtAXIS"));
  SSCommand10 =
      Touch_Button(SSPanel2, QStringLiteral("SSCommand10"), QStringLiteral("ENCODER TEST"));
  sscmdChangeAxis =
      Touch_Button(SSPanel2, QStringLiteral("sscmdChangeAxis"), QStringLiteral("CHANGE AXIS"));
  ssdmManPOS =
      Touch_Button(SSPanel2, QStringLiteral("ssdmManPOS"), QStringLiteral("POSITION AXIS"));
  SSCommand1 = Touch_Button(SSPanel2, QStringLiteral("SSCommand1"), QStringLiteral("EXIT"));
  auto* lower = new QVBoxLayout(SSPanel2);
  lower->addWidget(txtAXIS);
  for (QPushButton* b : {SSCommand10, sscmdChangeAxis, ssdmManPOS, SSCommand1})
    lower->addWidget(b, 0, Qt::AlignHCenter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSPanel1);
  layout->addWidget(SSPanel2);

  // A jog runs while its button is held.
  const struct {
    QPushButton* button;
    qint16 mode;
    bool slow;
  } jogs[] = {{sscmdJOGLEFT, 1, true},
              {sscmdJOGRIGHT, 2, true},
              {SSCommand2, 3, false},
              {SSCommand3, 4, false}};
  for (const auto& j : jogs) {
    // The mode is copied into the handler because the jogs table is gone once the constructor
    // returns.
    connect(j.button, &QPushButton::pressed, this, [this, mode = j.mode] { logic_.Press(mode); });
    connect(j.button, &QPushButton::released, this,
            [this, slow = j.slow] { logic_.Release(slow); });
  }
  connect(SSCommand4, &QPushButton::clicked, this, [this] { SSCommand4_Click(); });
  // Setting the text fires this signal again. The second pass finds the limited value unchanged
  // and ends there.
  connect(Text3, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString held = Clamp_Jog_Speed(text, st_.shell.CONTROLLER_TYPE == 3);
    if (held != text) Text3->setText(held);
  });
  connect(sscmdChangeAxis, &QPushButton::clicked, this, [this] { sscmdChangeAxis_Click(); });
  connect(ssdmManPOS, &QPushButton::clicked, this, [this] { ssdmManPOS_Click(); });
  connect(SSCommand10, &QPushButton::clicked, this, [this] { SSCommand10_Click(); });
  connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });

  // These functions hold a pointer to this window, so the entry must not outlive it; the
  // destructor removes it.
  st_.services.KEYPAD_TARGETS[KP_DIAG_SPEED] = {
      [this](const QString& text) { Text3->setText(text); }, [this] { return Text3->text(); }};

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

  // Load.
  const MACHINE_RECORD& rec = st_.shell.machineRecord;
  sscmdChangeAxis->setVisible(!(rec.Max_Axis == 1 || rec.Mfg_Number == Build::Site10));
  SSCommand10->hide();
  showAxis();
  adjustSize();
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  Timer1->start();
}

frmAXISDIAG::~frmAXISDIAG() {
  st_.services.KEYPAD_TARGETS.erase(KP_DIAG_SPEED);
}

void frmAXISDIAG::showAxis() {
  setWindowTitle(logic_.Caption());
  txtAXIS->setText(logic_.Axis_Line());
}

// The speed text is read anew each tick, but Tick uses it just when a jog starts, so a change
// during a held jog waits for the next press.
void frmAXISDIAG::Timer1_Timer() {
  // The tick lets window events run; a tick must not start inside another.
  if (ticking_) return;
  ticking_ = true;
  Text2->setText(QString::number(logic_.JOG_MODE));
  Text1->setText(logic_.Tick(Text3->text()));
  ticking_ = false;
}

void frmAXISDIAG::SSCommand4_Click() {
  Show_Keypad(st_,
              {KP_DIAG_SPEED, QStringLiteral("ENTER SPEED"), wincolor::LightGrey, Text3->text()});
}

void frmAXISDIAG::sscmdChangeAxis_Click() {
  logic_.Change_Axis();
  showAxis();
}

void frmAXISDIAG::ssdmManPOS_Click() {
  // The window gives up its place on top while the keypad is open and takes it back before any
  // move starts.
  ClearFormOnTopHWND(st_, this);
  const bool entered = Show_Keypad(st_, {KP_FREE_TEXT, QStringLiteral("ENTER POSITION")});
  SetFormOnTopHWND(st_, this);
  if (!entered) return;
  runMove([this] { logic_.Position_Axis(st_.services.DIALOG_RESULT); });
}

void frmAXISDIAG::SSCommand10_Click() {
  runMove([this] {
    logic_.Encoder_Test([this](const QString& axisLine, const QString& position) {
      if (!axisLine.isEmpty()) txtAXIS->setText(axisLine);
      if (!position.isEmpty()) Text1->setText(position);
    });
  });
}

// The timer must stand still during a move: with no jog button held, Tick would call AXIS_OFF and
// cut the motor. A second request during a move is dropped.
void frmAXISDIAG::runMove(const std::function<void()>& move) {
  if (moving_) return;
  Timer1->stop();
  moving_ = true;
  move();
  moving_ = false;
  // A close asked for during the move was refused then and is carried out now. The timer stays
  // off, as the window is going away.
  if (closePending_) {
    close();
    return;
  }
  Timer1->start();
}

void frmAXISDIAG::SSCommand1_Click() {
  // Raised before closing, so the halt is set on the current axis even when no move is running.
  st_.machine.AXIS_HALT[size_t(std::clamp<int>(st_.machine.CURRENT_AXIS, 0, 3))] = 1;
  close();
}

void frmAXISDIAG::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Paint_Gradient(this, QStringLiteral("V"));
}

void frmAXISDIAG::closeEvent(QCloseEvent* event) {
  // The move is still on the call stack and returns into this window, so closing now could destroy
  // it too early. The axis is halted, the event refused, and runMove closes the window afterwards.
  if (moving_) {
    st_.machine.AXIS_HALT[size_t(std::clamp<int>(st_.machine.CURRENT_AXIS, 0, 3))] = 1;
    AXIS_OFF(st_);
    closePending_ = true;
    event->ignore();
    return;
  }
  // The timer stops first, so no later tick touches the motor after the final AXIS_OFF.
  Timer1->stop();
  logic_.JOG_MODE = 0;
  AXIS_OFF(st_);
  if (opener_) opener_->setEnabled(true);
  QWidget::closeEvent(event);
}

// The window has no parent and deletes itself on closing, so no pointer to it is kept. The opener,
// if given, is enabled again when the close goes through.
void Open_Axis_Diagnostics(Station& st, QWidget* opener) {
  auto* screen = new frmAXISDIAG(st, opener);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->show();
  SetFormOnTopHWND(st, screen);
}
