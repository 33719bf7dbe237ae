/*
 * Shows the input and output lines of one controller board and switches its outputs by hand.
 * Open_Io_Diagnostics creates the screen, whose constructor only builds widgets; Form_Load then
 * writes the captions and starts the timer, and from there each tick reads the board and repaints
 * the lamps. The board is chosen by CURRENT_AXIS in the station itself, so CHANGE BOARD moves that
 * shared axis, not a copy kept by the screen. A tap on an output goes through Io_Toggle_Output to
 * the relay calls, and its lamp follows on the next tick.
 */
#include "machine/io_diagnostics.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "machine/hardware.h"
#include "machine/machine_io.h"
#include "services/clock.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/window_helpers.h"

namespace {

// Keeps CURRENT_AXIS within the tables before it serves as an index: -1 gives board 0.
size_t Board(const Station& st) {
  return size_t(std::clamp<int>(st.machine.CURRENT_AXIS, 0, IoMap::kBoards - 1));
}
// The counts come from a script, so they are limited to the table size before a loop runs over
// them.
int Lines(qint16 count) {
  return std::clamp<int>(count, 0, IoMap::kLines);
}
// A style sheet sets both colours at once, so each widget remembers its own pair in these
// properties; changing one colour can then write the other back unchanged.
const char* const kColour = "systemColour";
const char* const kTextColour = "systemTextColour";

// A widget without a stored text colour gets 0, black, because an unset property converts to 0.
void SetBack(QWidget* w, quint32 colour) {
  w->setProperty(kColour, colour);
  const QColor c = FromSystemColour(colour);
  const QColor text = FromSystemColour(w->property(kTextColour).toUInt());
  w->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(c.name(), text.name()));
}
// Stores the text colour first, since SetBack reads it from the property when it builds the style
// sheet. A widget that has no background yet gets the grey 0xC0C0C0.
void SetFore(QWidget* w, quint32 colour) {
  w->setProperty(kTextColour, colour);
  SetBack(w, w->property(kColour).isValid() ? w->property(kColour).toUInt() : 0xC0C0C0);
}

QFrame* Panel(QWidget* parent, const QString& name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::Panel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

}  // namespace

QString Io_Load_Caption(const Station& st) {
  return QStringLiteral("DIAGNOSTICS -- CONTROLLER ") + QString::number(st.machine.CURRENT_AXIS);
}

// The name is looked up with the limited board index, while the number shown is CURRENT_AXIS as it
// stands.
QString Io_Board_Caption(const Station& st) {
  return QStringLiteral("DIAGNOSTICS -- CONTROLLER ") + st.machine.AXIS_NAME[Board(st)] +
         QStringLiteral(" AXIS=") + QString::number(st.machine.CURRENT_AXIS);
}

quint32 Io_Caption_Colour(qint16 level) {
  return level != 0 ? io_colour::Normal : io_colour::Invert;
}

// With two axes or more, input 3 of board 1 is entry 8 + 3 = 11; on board 0 it stays entry 3. An
// index outside the table gives 0, which the screen paints as InputOn.
qint16 Io_Input_State(const Station& st, int k) {
  const auto& states = st.machine.motion.INPUT_STATE;
  if (st.shell.machineRecord.Max_Axis > 1 && st.machine.CURRENT_AXIS != 0) k += 8 * int(Board(st));
  return k >= 0 && k < int(states.size()) ? states[size_t(k)] : 0;
}

// The stored state decides the direction: 0 means the output is switched on, anything else that it
// is switched off. Relay numbers start at 1, so index 0 is relay 1. On the ISA board an index from
// 8 up switches nothing, but the outputs are still read back.
void Io_Toggle_Output(Station& st, int index) {
  if (index < 0 || index >= IoMap::kLines) return;
  MotionState& m = st.machine.motion;
  qint16& state = m.OUTPUT_STATE[size_t(index)];
  if (Serial(st)) {
    // The module's relay routines take the raw bit: an INVERT output is on while its bit is
    // clear, so switching it off sets the bit.
    const bool turnOn = state == 0;
    const bool normal = st.machine.IO_MAP.OUTPUT_LEVEL[size_t(index)][Board(st)] != 0;
    state = turnOn ? -1 : 0;
    // Close when both agree, open when they differ: switching on a NORMAL output closes, switching
    // on an INVERT output opens, and switching off does the reverse in each case.
    if (turnOn == normal)
      CLOSE_RLY(st, qint16(index + 1));
    else
      OPEN_RLY(st, qint16(index + 1));
  } else if (index < 8) {
    if (state != 0)
      OPEN_R(st, index + 1);
    else
      CLOSE_R(st, index + 1);
  }
  Delay(st.clock(), 0.01);
  Read_Outputs(st);
}

// With Max_Axis 3 the axis runs 0, 1, 2, 0; with Max_Axis 1 it stays at 0.
void Io_Next_Board(Station& st) {
  qint16& axis = st.machine.CURRENT_AXIS;
  axis = axis + 1 > st.shell.machineRecord.Max_Axis - 1 ? 0 : qint16(axis + 1);
}

// Nothing is read from the board here and the timer is left stopped; Form_Load must follow before
// the screen shows live values.
DIAGS::DIAGS(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("DIAGS"));
  Mark_Station_Screen(*this, st);
  setWindowTitle(QStringLiteral("DIAGNOSTICS"));
  setProperty("tag", QStringLiteral("DIAGNOSTICS SCREEN"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FromSystemColour(0xC0C0C0));
  setPalette(pal);

  SSPanel4 = Panel(this, QStringLiteral("SSPanel4"));
  SSPanel1 = Panel(SSPanel4, QStringLiteral("SSPanel1"));
  SSPanel1->setProperty("tag", QStringLiteral("OUTPUT BUTTONS"));
  SSPanel2 = Panel(SSPanel4, QStringLiteral("SSPanel2"));
  SSPanel2->setProperty("tag", QStringLiteral("INPUT BUTTON"));
  SSPanel3 = Panel(SSPanel4, QStringLiteral("SSPanel3"));

  auto* outputs = new QGridLayout(SSPanel1);
  outputs->addWidget(new QLabel(QStringLiteral("OUTPUTS"), SSPanel1), 0, 0, 1, 4, Qt::AlignCenter);
  auto* inputs = new QGridLayout(SSPanel2);
  inputs->addWidget(new QLabel(QStringLiteral("INPUTS"), SSPanel2), 0, 0, 1, 2, Qt::AlignCenter);
  for (int k = 0; k < 16; ++k) {
    // Eight lines to a column under the heading in row 0: k = 10 lands in row 3, column 1, which
    // for the outputs means grid columns 2 (button) and 3 (lamp).
    const int row = 1 + k % 8, column = k / 8;
    auto* out = Touch_Button(SSPanel1, QStringLiteral("sscmdOUTPUT_%1").arg(k),
                             QStringLiteral("OUTPUT %1").arg(k + 1));
    out->setProperty("index", k);
    sscmdOUTPUT[size_t(k)] = out;
    auto* lamp = Panel(SSPanel1, QStringLiteral("sspnlIN_%1").arg(k));
    lamp->setFixedSize(32, 32);
    sspnlIN[size_t(k)] = lamp;
    outputs->addWidget(out, row, column * 2);
    outputs->addWidget(lamp, row, column * 2 + 1);
    auto* in = Touch_Button(SSPanel2, QStringLiteral("sscmdINPUT_%1").arg(k),
                            QStringLiteral("INPUT %1").arg(k + 1));
    in->setProperty("index", k);
    sscmdINPUT[size_t(k)] = in;
    inputs->addWidget(in, row, column);
    // The output buttons get no SetBack of their own: they keep the grey that SetFore falls back
    // on, because their state is shown by the lamp beside them. The input buttons are their own
    // lamps.
    SetFore(out, 0);
    SetFore(in, 0);
    SetBack(in, io_colour::InputGrey);
    SetBack(lamp, io_colour::OutputOff);
    connect(out, &QPushButton::clicked, this, [this, k] { sscmdOUTPUT_Click(k); });
  }

  RESETWELD = Touch_Button(SSPanel3, QStringLiteral("RESETWELD"), QStringLiteral("CHANGE BOARD"));
  RESETWELD->setProperty("tag", QStringLiteral("CHANGE BOARD BUTTON"));
  cmd3 = Touch_Button(SSPanel3, QStringLiteral("cmd3"), QStringLiteral("DONE"));
  auto* bottom = new QVBoxLayout(SSPanel3);
  bottom->addStretch();
  bottom->addWidget(RESETWELD);
  bottom->addWidget(cmd3);
  bottom->addStretch();
  connect(RESETWELD, &QPushButton::clicked, this, [this] { RESETWELD_Click(); });
  connect(cmd3, &QPushButton::clicked, this, &QWidget::close);

  auto* frame = new QGridLayout(SSPanel4);
  frame->addWidget(SSPanel1, 0, 0);
  frame->addWidget(SSPanel2, 0, 1);
  frame->addWidget(SSPanel3, 1, 0, 1, 2);
  auto* outer = new QGridLayout(this);
  outer->addWidget(SSPanel4, 0, 0, Qt::AlignCenter);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

DIAGS::~DIAGS() = default;

// Returns the number last stored, not a colour taken from the screen; a widget never coloured
// gives 0.
quint32 DIAGS::backColour(const QWidget* w) {
  return w->property(kColour).toUInt();
}
quint32 DIAGS::foreColour(const QWidget* w) {
  return w->property(kTextColour).toUInt();
}

void DIAGS::Form_Load() {
  // With one board there is nothing to change to: DONE alone, centred.
  RESETWELD->setVisible(st_.shell.machineRecord.Max_Axis > 1);
  RESETWELD->setEnabled(st_.shell.machineRecord.Max_Axis > 1);
  Delay(st_.clock(), 0.2);
  setWindowTitle(Io_Load_Caption(st_));
  label();
  // The inputs are first read by the first timer tick, and until then the lamps keep the colours
  // the constructor gave them.
  Read_Outputs(st_);
  Timer1->start();
}

// Lines beyond the counts keep the plain captions from the constructor, such as OUTPUT 12.
void DIAGS::label() {
  const IoMap& map = st_.machine.IO_MAP;
  const size_t board = Board(st_);
  for (int k = 0; k < Lines(map.OUTPUT_COUNT); ++k) {
    QPushButton* b = sscmdOUTPUT[size_t(k)];
    b->setText(map.OUTPUT_NAME[size_t(k)][board]);
    SetFore(b, Io_Caption_Colour(map.OUTPUT_LEVEL[size_t(k)][board]));
    b->setEnabled(true);
  }
  for (int k = 0; k < Lines(map.INPUT_COUNT); ++k) {
    QPushButton* b = sscmdINPUT[size_t(k)];
    b->setText(map.INPUT_NAME[size_t(k)][board]);
    SetFore(b, Io_Caption_Colour(map.INPUT_LEVEL[size_t(k)][board]));
    b->setEnabled(true);
  }
}

void DIAGS::Timer1_Timer() {
  const IoMap& map = st_.machine.IO_MAP;
  Read_Inputs(st_);
  // An input lamp lights on state 0, whatever the line's level; the level only colours the
  // caption.
  for (int k = 0; k < Lines(map.INPUT_COUNT); ++k)
    SetBack(sscmdINPUT[size_t(k)],
            Io_Input_State(st_, k) != 0 ? io_colour::InputGrey : io_colour::InputOn);
  Read_Outputs(st_);
  // The lamp lights on exactly -1, the value Io_Toggle_Output stores for an output that is on.
  for (int k = 0; k < Lines(map.OUTPUT_COUNT); ++k)
    SetBack(sspnlIN[size_t(k)], st_.machine.motion.OUTPUT_STATE[size_t(k)] == -1
                                    ? io_colour::OutputOn
                                    : io_colour::OutputOff);
}

void DIAGS::sscmdOUTPUT_Click(int index) {
  Io_Toggle_Output(st_, index);
}

void DIAGS::RESETWELD_Click() {
  Io_Next_Board(st_);
  setWindowTitle(Io_Board_Caption(st_));
  label();
}

void DIAGS::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Paint_Gradient(this, QStringLiteral("V"));
}

void DIAGS::closeEvent(QCloseEvent* event) {
  // Stops the polling at once, as the widget itself is deleted only after the close.
  Timer1->stop();
  QWidget::closeEvent(event);
}

void Open_Io_Diagnostics(Station& st, QWidget* opener) {
  // One screen at a time: a second tap of I/O TESTING (a bounce of the touch screen), or the
  // key of another screen, brings the open one to the front. Two screens polled the board
  // twice over, and CHANGE BOARD on one left the other's names on another board's lamps.
  if (QWidget* open = Raise_Station_Screen(st, DIAGS::staticMetaObject)) {
    if (opener)
      QObject::connect(open, &QObject::destroyed, opener, [opener] { opener->setEnabled(true); });
    return;
  }
  auto* screen = new DIAGS(st);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  // The opener is the context of the connection, so if it is destroyed first, the lambda is never
  // called on a dead widget.
  if (opener)
    QObject::connect(screen, &QObject::destroyed, opener, [opener] { opener->setEnabled(true); });
  // Runs before the screen is shown, so the captions are in place when it appears.
  screen->Form_Load();
  Fill_Screen(screen);
  screen->showMaximized();
}
