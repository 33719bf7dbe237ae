/*
 * Measures how far an axis can travel and offers the result as its new maximum, from a small
 * dialog that picks the axis. The axis is homed, its direction confirmed by the operator, then run
 * to the far end, where the encoder count is turned into a distance. The dialog and the
 * measurement share the station's CURRENT_AXIS and parameters. Homing has to succeed before the
 * run, because the count is measured from the home position.
 */
#include "machine/axis_init.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "machine/hardware.h"
#include "machine/homing.h"
#include "machine/isa_board.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

std::optional<float> Measured_Maximum(float mindim, float stepinch, qint32 count) {
  if (stepinch == 0) return std::nullopt;
  // With mindim 10, stepinch 100 and a count of 20050 this is 10 + 200 - 0.5 = 209.5. The absolute
  // value keeps the travel positive when the axis counts downwards; Format then rounds to one
  // decimal.
  const float c = mindim + std::abs((float(count) - 50) / stepinch) - 0.5f;
  return float(Val(Format(c, QStringLiteral("###.0"))));
}

namespace {

// A homing that failed (the emergency stop, an axis that never came to rest) leaves the
// counter unzeroed: nothing measured from it is the travel of the rail.
bool HomingFailed(Station& st) {
  return !Demo(st) && st.machine.MACHINE_HOMED == 0;
}

void Failed(Station& st) {
  MsgBox(st.dialogs(), QStringLiteral("INITIALIZATION FAILED."));
}

}  // namespace

void Initialize_Axis(Station& st, qint16 a) {
  if (a < 0 || a > 3) return;
  Parameters& p = st.shell.params;
  const size_t i = size_t(a);
  Home_Axis(st, a);
  if (HomingFailed(st)) return Failed(st);
  if (MsgBox(st.dialogs(), QStringLiteral("DID AXIS HOME TO CORRECT END?"), msgbox::YesNo,
             QStringLiteral("DIRECTION VERIFICATION")) == msgbox::No) {
    // The first homing went to the wrong end, so the direction is flipped and the axis homed again
    // before anything is measured.
    p.AXIS_DIRECTION[i] = p.AXIS_DIRECTION[i] == 1 ? 0 : 1;
    Home_Axis(st, a);
    if (HomingFailed(st)) return Failed(st);
  }
  Update_defaults(st);
  // The end run reports its own failure through the stop flag; where a stopped run left
  // the axis is no maximum to offer.
  st.machine.AXIS_HALT[i] = 0;
  MOVE_END(st, a);
  if (st.machine.AXIS_HALT[i] != 0) return Failed(st);
  const auto c = Measured_Maximum(p.MINDIM[i], p.STEPINCH[i], Read_ENCODER(st, a).value_or(0));
  if (c && std::abs(*c) > 12) {
    const float travel = std::abs(*c);
    // Shown in the operator's unit but stored without the factor: with a UNIT_FACTOR of 25.4,
    // 209.5 is shown as 5321.3 and MAXDIM becomes 209.5.
    if (MsgBox(st.dialogs(),
               QStringLiteral("NEW MAXIMUM DISTANCE= ") + SingleText(travel * p.UNIT_FACTOR),
               msgbox::OkCancel) == msgbox::Ok) {
      p.MAXDIM[i] = travel;
      Home_Axis(st, a);
    }
    return;
  }
  MsgBox(st.dialogs(), QStringLiteral("INITIALIZATION FAILED."));
  Home_Axis(st, a);
}

frmINIT::frmINIT(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName(QStringLiteral("frmINIT"));
  Mark_Station_Screen(*this, st);
  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
  SSPanel1->setFrameShape(QFrame::Panel);
  SSCommand1 = Touch_Button(SSPanel1, QStringLiteral("SSCommand1"), QStringLiteral("INITIALIZE"));
  SSCommand6 = Touch_Button(SSPanel1, QStringLiteral("SSCommand6"), QStringLiteral("CHANGE AXIS"));
  SSCommand2 = Touch_Button(SSPanel1, QStringLiteral("SSCommand2"), QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout(SSPanel1);
  for (QPushButton* b : {SSCommand1, SSCommand6, SSCommand2}) {
    b->setMinimumWidth(180);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSPanel1);
  connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
  connect(SSCommand6, &QPushButton::clicked, this, [this] { SSCommand6_Click(); });
  connect(SSCommand2, &QPushButton::clicked, this, &QDialog::reject);

  st_.machine.CURRENT_AXIS = 0;
  caption();
  SSCommand6->setEnabled(st_.shell.machineRecord.Max_Axis > 1);
}

void frmINIT::caption() {
  setWindowTitle(QStringLiteral("INITIALIZE ") +
                 st_.machine.AXIS_NAME[size_t(std::clamp<int>(st_.machine.CURRENT_AXIS, 0, 3))]);
}

void frmINIT::SSCommand6_Click() {
  qint16& axis = st_.machine.CURRENT_AXIS;
  // Max_Axis is a count, so the last index is one less: with 3 axes the button steps 0, 1, 2 and
  // back to 0.
  axis = axis + 1 > st_.shell.machineRecord.Max_Axis - 1 ? 0 : qint16(axis + 1);
  caption();
}

void frmINIT::SSCommand1_Click() {
  // Initialize_Axis waits on messages and moves, so a further tap could arrive meanwhile; the flag
  // and the disabled dialog keep a second run from starting.
  if (running_) return;
  running_ = true;
  setEnabled(false);
  Initialize_Axis(st_, st_.machine.CURRENT_AXIS);
  setEnabled(true);
  running_ = false;
  accept();
}

// Cancel, the Escape key and closing the window all end up here. Refusing them during a run keeps
// the dialog from being deleted while SSCommand1_Click is still using it.
void frmINIT::reject() {
  if (running_) return;
  QDialog::reject();
}

void Open_Axis_Init(Station& st, QWidget* opener) {
  // One screen at a time: a second tap of INITIALIZE AXIS (a bounce of the touch screen)
  // brings the open one to the front, its axis kept.
  if (Raise_Station_Screen(st, frmINIT::staticMetaObject)) return;
  auto* screen = new frmINIT(st);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  // The destroyed signal covers every way the screen can end, finished or cancelled. With the
  // opener as context, the connection goes away if the opener is deleted first.
  if (opener)
    QObject::connect(screen, &QObject::destroyed, opener, [opener] {
      opener->setEnabled(true);
      opener->show();
    });
  screen->show();
}
