#include "scripts/home_machine.h"

#include <QCoreApplication>
#include <QProgressBar>

#include "machine/homing.h"
#include "machine/machine_io.h"
#include "scripts/runners.h"
#include "services/clock.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// The message window, shown without holding anything up, with a homing caption.
void HomingNotice(Station& st, const QString& caption) {
  frmOPTMSG& w = OPTMSG(st);
  w.SSPanel1->setText(caption);
  w.ProgressBar->hide();
  w.show();
  QCoreApplication::processEvents();
}

}  // namespace

void Home_Machine(Station& st) {
  st.front().homingStarted();
  const ShellState& sh = st.shell;
  Read_Inputs(st);
  st.machine.CURRENT_AXIS = 0;
  HomingNotice(st, QStringLiteral("HOMING MACHINE"));
  // A homing script stopped or cancelled before its end leaves the machine unhomed.
  st.machine.MACHINE_HOMED = READ_HOME(st, 0) ? -1 : 0;
  // The homing script serves notcher builds; the others home their axes, as the button
  // says (a build whose encoder gives 700 counts an inch or fewer has no home switch).
  const qint16 fab = sh.machineRecord.Fabricate;
  if (fab != 1 && fab != 3 && sh.params.STEPINCH[0] > 700) {
    if (sh.machineRecord.DUAL == 1 && sh.machineRecord.Max_Axis > 1)
      Home_DUAL_Axis(st);
    else
      Home_Axis(st, 0);
  }
  HomingNotice(st, st.machine.MACHINE_HOMED != 0 ? QStringLiteral("MACHINE HOMED")
                                                 : QStringLiteral("MACHINE NOT HOMED"));
  Delay(st.clock(), 1.5);
  OPTMSG_Unload(st);
}
