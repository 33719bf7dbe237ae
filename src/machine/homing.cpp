#include "machine/homing.h"

#include "machine/hardware.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/serial_homing.h"
#include "machine/serial_network.h"
#include "platform/ports/simulated_isa.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

void EndProgram() {
  QCoreApplication::exit(0);
}

// The message window with the caption "HOMING MACHINE" while a homing runs; shown without
// blocking, its progress bar advanced by the wait.
class HomingWindow {
 public:
  explicit HomingWindow(Station& st) : st_(st) {
    frmOPTMSG& w = OPTMSG(st_);
    w.SSPanel1->setText(QStringLiteral("HOMING MACHINE"));
    w.ProgressBar->setValue(0);
    w.ProgressBar->show();
    w.setWindowModality(Qt::ApplicationModal);
    w.show();
  }
  ~HomingWindow() { OPTMSG_Unload(st_); }
  HomingWindow(const HomingWindow&) = delete;
  HomingWindow& operator=(const HomingWindow&) = delete;

 private:
  Station& st_;
};

void Advance(Station& st) {
  if (!OPTMSG_Loaded(st)) return;
  QProgressBar* bar = OPTMSG(st).ProgressBar;
  bar->setValue(bar->value() >= 99 ? 0 : bar->value() + 1);
}

// The emergency-stop test before an ISA homing; false when the operator cancelled.
bool EstopBeforeHoming(Station& st, qint16 a) {
  if (st.shell.machineRecord.Fabricate != 0) return true;
  while (Estop_Confirmed(st)) {
    if (st.machine.motion.CURRENT_TRIP == 1) {
      RESET_CURRENT_SWITCH(st, a);
      return true;
    }
    Axis_Off(st, a);
    if (MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED"), msgbox::RetryCancel) !=
        msgbox::Retry)
      return false;
  }
  return true;
}

void WorkbenchNotice(Station& st) {
  if (st.machine.motion.CUEPLAN_MODE != 0)
    MsgBox(st.dialogs(), QStringLiteral("Clear way for Machine to Home."), msgbox::OkOnly,
           QStringLiteral("SCRIPT MODE SET"));
}

// The start of an ISA jog: the axis becomes current and its inputs are read. A current
// trip is reset (with `recheck`, reported when it trips again); an emergency stop
// switches the axis off and halts it, and the jog must not start (false).
bool JogMayStart(Station& st, qint16 a, bool recheck) {
  MachineState& m = st.machine;
  m.CURRENT_AXIS = a;
  Read_Inputs(st);
  if (!CHECK_FAULT(st)) return true;
  if (m.motion.CURRENT_TRIP != 0) {
    RESET_CURRENT_SWITCH(st, a);
    if (recheck) {
      Read_Inputs(st);
      if (m.motion.CURRENT_TRIP != 0 && CHECK_FAULT(st))
        MsgBox(st.dialogs(), QStringLiteral("Current reset tripped, contact QRT for assistance."));
    }
    return true;
  }
  AXIS_OFF(st);
  MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED -08"));
  m.AXIS_HALT[size_t(a)] = 1;
  return false;
}

// An axis still moving when a homing wait's bound ran out: stopped rather than waited on
// for ever, and the homing has failed.
void NotAtRest(Station& st, qint16 a) {
  Axis_Off(st, a);
  st.machine.AXIS_HALT[size_t(a)] = 1;
  MsgBox(st.dialogs(), st.machine.AXIS_NAME[size_t(a)] + QStringLiteral(" did not come to rest."));
}

// A homing velocity of 0 sends the axis nowhere, and an axis that never moves looks to the
// wait like one resting at its stop: such a homing has failed before it starts, and the
// counter is left as it is. The axis stops, as after every failed homing, so that a homing
// script does not go on as if it had homed.
bool HomeVelocitySet(Station& st, qint16 a) {
  if (st.shell.params.HOME_VELOCITY[size_t(a)] > 0) return true;
  st.machine.MACHINE_HOMED = 0;
  st.machine.AXIS_HALT[size_t(a)] = 1;
  MsgBox(st.dialogs(), st.machine.AXIS_NAME[size_t(a)] + QStringLiteral(" HOME VELOCITY is 0."),
         msgbox::OkOnly, QStringLiteral(" Home Failed"));
  return false;
}

// A drive that does not answer during a homing: its axis is stopped and the operator told
// which drive it is.
void DriveNotAnswering(Station& st, qint16 a) {
  st.machine.AXIS_HALT[size_t(a)] = 1;
  MsgBox(st.dialogs(), QStringLiteral("Error reading I/O on DRIVE") + QString::number(a + 1) +
                           QStringLiteral("."));
}

// A board that is not there leaves the bus floating: its status reads 0xFF, the stop bit
// among the others, and its position never changes, so a homing would pass at once without
// the axis having moved. A board running a homing has its motor on and never reads so; the
// read is tried twice. A missing board stops its axis and fails the homing.
bool BoardAnswers(Station& st, int board) {
  if (isa_host::ReadStatus(st, board) != 0xFF || isa_host::ReadStatus(st, board) != 0xFF)
    return true;
  Axis_Off(st, qint16(board));
  st.machine.MACHINE_HOMED = 0;
  DriveNotAnswering(st, qint16(board));
  return false;
}

}  // namespace

quint8 Home_Direction(qint16 axisDirection) {
  return axisDirection == 1 ? kTowardNegative : kTowardPositive;
}

quint8 Jog_Direction(qint16 axisDirection, qint16 m) {
  if (axisDirection == 0) return m == 1 ? kTowardNegative : kTowardPositive;
  return m != 0 ? kTowardPositive : kTowardNegative;
}

qint32 Jog_Speed(qint32 speed, qint32 homeVelocity) {
  return RoundHalfEven(double(speed) / 300 * homeVelocity);
}

qint32 Jog_Stop_Error(qint32 speed, qint32 homeStrength) {
  return qint32(std::min<qint64>(qint64(speed) * homeStrength, 32767));
}

bool Homing_Wait(Station& st) {
  MachineState& m = st.machine;
  Parameters& p = st.shell.params;
  const size_t cur = size_t(std::clamp<int>(m.CURRENT_AXIS, 0, 3));
  // The percentage of travel needs both values.
  Check_Homing_Scale(st);
  const qint64 began = st.clock().elapsedMs();
  if (st.shell.CONTROLLER_TYPE == 0) {
    bool rested = true;
    qint64 start = began;
    double previous = NAN;
    int unchanged = 0;
    for (;;) {
      if (!BoardAnswers(st, int(cur))) return false;
      m.AXIS_STOPPED = (isa_host::ReadStatus(st, int(cur)) & isa::StatusPositionError) ? 1 : 0;
      const double percent = 100 *
                             (Read_ENCODER(st, qint16(cur)).value_or(0) / double(p.STEPINCH[cur])) /
                             p.MAXDIM[cur];
      if (percent != previous) {
        start = st.clock().elapsedMs();
        unchanged = 0;
      } else {
        ++unchanged;
      }
      previous = percent;
      Advance(st);
      const bool fault = CHECK_FAULT(st);
      if (OPTMSG_Loaded(st)) {
        OPTMSG(st).Label1->setText(PlainForm(percent));
        OPTMSG(st).Label2->setText(fault ? QStringLiteral("-1") : QStringLiteral("0"));
      }
      Delay(st.clock(), 0.1);
      const qint64 now = st.clock().elapsedMs();
      if (now - start > kHomeNoChangeMs || unchanged >= 21 || fault || m.AXIS_STOPPED != 0) break;
      if (now - began > kHomeLimitMs) {
        rested = false;
        break;
      }
    }
    if (CHECK_FAULT(st)) {
      m.AXIS_HALT[cur] = 1;
      MsgBox(st.dialogs(), QStringLiteral("HOME FAILED, ESTOP PRESSED."));
    } else if (!rested) {
      NotAtRest(st, qint16(cur));
    }
    return rested;
  }
  if (st.shell.CONTROLLER_TYPE != 3) return true;
  const int axes = std::clamp<int>(st.shell.machineRecord.Max_Axis, 1, 4);
  // A servo module that does not answer leaves its last position standing: two equal
  // readings of it are no axis at rest. A read is tried twice.
  auto position = [&st](qint16 a) -> std::optional<qint32> {
    ServoNetwork& net = Network(st);
    const quint8 address = SERVO_MODULE_ADDRESS(a);
    if (!net.NmcReadStatus(address, 1) && !net.NmcReadStatus(address, 1)) return std::nullopt;
    return net.ServoGetPos(address);
  };
  for (qint16 a = 0; a < axes; ++a) {
    // Each axis shows its own four equal pairs: one axis at rest says nothing of the next,
    // which may still be running toward its stop.
    int equal = 0;
    while (equal < 4) {
      // The emergency stop ends the homing where the axes are: their motors go off and the
      // homing has failed (the caller reports it).
      if (CHECK_FAULT(st)) {
        for (qint16 b = 0; b < axes; ++b) Axis_Off(st, b);
        return false;
      }
      const std::optional<qint32> first = position(a);
      Delay(st.clock(), 0.05);
      Advance(st);
      const std::optional<qint32> second = position(a);
      if (!first || !second) {
        for (qint16 b = 0; b < axes; ++b) Axis_Off(st, b);
        DriveNotAnswering(st, a);
        return false;
      }
      equal = *second == *first ? equal + 1 : 0;
      if (st.clock().elapsedMs() - began > kHomeLimitMs) {
        NotAtRest(st, a);
        return false;
      }
    }
  }
  return true;
}

bool Homing_Window_Wait(Station& st) {
  HomingWindow window(st);
  return Homing_Wait(st);
}

void Home_Axis(Station& st, qint16 a) {
  const qint16 type = st.shell.CONTROLLER_TYPE;
  if (Demo(st) || type == kNoHomingController || !ValidAxis(a)) return;
  if (type == kEndProgramController) return EndProgram();
  if (!HomeVelocitySet(st, a)) return;
  MachineState& m = st.machine;
  // The wait watches the axis being homed.
  m.CURRENT_AXIS = a;
  if (type == 0) {
    for (int k = 0; k < 5; ++k) {
      CLOSE_R8(st);
      Delay(st.clock(), 0.1);
      OPEN_R8(st);
    }
  }
  if (type == 3) {
    NMC_HOME_AXIS(st, a);
    Delay(st.clock(), 0.15);
    RESET_COUNTER(st, a);
    return;
  }
  if (!EstopBeforeHoming(st, a)) return;
  m.HOME_POSITION_COUNT = 0;
  m.LAST_POSITION_COUNT = 0;
  m.CURRENT_AXIS = a;
  Reset_Interrupts(st);
  const quint8 direction = Home_Direction(st.shell.params.AXIS_DIRECTION[size_t(a)]);
  WorkbenchNotice(st);
  isa_host::SendHomingMove(st, a, direction);
  m.LAST_POSITION_COUNT = m.HOME_POSITION_COUNT;
  m.HOME_POSITION_COUNT = isa_host::ReadPosition(st, a);
  const bool rested = Homing_Window_Wait(st);
  if (CHECK_FAULT(st)) {
    MsgBox(st.dialogs(), QStringLiteral("Emergency Stop Activated."), msgbox::OkOnly,
           QStringLiteral(" Home Failed"));
    m.MACHINE_HOMED = 0;
    m.AXIS_HALT[size_t(std::clamp<int>(m.CURRENT_AXIS, 0, 3))] = 1;
    return;
  }
  if (!rested) {
    m.MACHINE_HOMED = 0;
    return;
  }
  m.MACHINE_HOMED = -1;
  Delay(st.clock(), 0.1);
  RESET_COUNTER(st, a);
}

void Home_DUAL_Axis(Station& st) {
  const qint16 type = st.shell.CONTROLLER_TYPE;
  if (Demo(st) || type == kNoHomingController) return;
  if (type == kEndProgramController) return EndProgram();
  for (qint16 b = 0; b < std::clamp<int>(st.shell.machineRecord.Max_Axis, 1, 4); ++b)
    if (!HomeVelocitySet(st, b)) return;
  if (type == 3) {
    NMC_HOME_Dual_AXIS(st);
    return;
  }
  MachineState& m = st.machine;
  const Parameters& p = st.shell.params;
  const int boards = std::clamp<int>(st.shell.machineRecord.Max_Axis, 1, 4);
  std::array<quint8, 4> direction{};
  for (qint16 b = 0; b < boards; ++b) {
    if (st.shell.machineRecord.Fabricate == 0 && Estop_Confirmed(st)) {
      if (m.motion.CURRENT_TRIP == 1) {
        RESET_CURRENT_SWITCH(st, b);
      } else {
        Axis_Off(st, b);
        MsgBox(st.dialogs(),
               m.AXIS_NAME[size_t(b)] + QStringLiteral(" -- EMERGENCY STOP PRESSED "));
        m.AXIS_HALT[size_t(b)] = 1;
        return;
      }
    }
    direction[size_t(b)] = Home_Direction(p.AXIS_DIRECTION[size_t(b)]);
  }
  WorkbenchNotice(st);

  // Passes until no board has moved since the last: the first pass brings every axis
  // against its stop, the next one confirms it stays there.
  std::array<qint32, 4> previous{};
  const qint16 current = m.CURRENT_AXIS;
  for (int pass = 0; pass < kMoveEndPasses; ++pass) {
    // Every board's stop bit is cleared, or a bit left from before would end its wait.
    for (qint16 b = 0; b < boards; ++b) {
      m.CURRENT_AXIS = b;
      Reset_Interrupts(st);
    }
    m.CURRENT_AXIS = current;
    for (int b = 0; b < boards; ++b) isa_host::SendHomingMove(st, b, direction[size_t(b)]);
    bool settled = true;
    for (int b = 0; b < boards; ++b) {
      if (!BoardAnswers(st, b)) {
        for (qint16 other = 0; other < boards; ++other) Axis_Off(st, other);
        return;
      }
      const qint64 until = st.clock().elapsedMs() + kHomeNoChangeMs;
      while (!(isa_host::ReadStatus(st, b) & isa::StatusPositionError)) {
        if (st.clock().elapsedMs() >= until) {
          Axis_Off(st, qint16(b));
          m.AXIS_HALT[size_t(b)] = 1;
          MsgBox(st.dialogs(), m.AXIS_NAME[size_t(b)] + QStringLiteral(" did not come to rest."));
          return;
        }
        st.clock().idle(10);
      }
      const qint32 now = isa_host::ReadPosition(st, b);
      if (std::abs(qint64(now) - previous[size_t(b)]) >= 2) settled = false;
      previous[size_t(b)] = now;
    }
    if (settled) break;
  }
  m.MACHINE_HOMED = -1;
  Delay(st.clock(), 0.5);
  for (qint16 b = 0; b < boards; ++b) RESET_COUNTER(st, b);
}

void Jog_Axis(Station& st, qint16 a, qint16 moveDirection, qint32& speed) {
  if (Demo(st) || !ValidAxis(a)) return;
  if (st.shell.CONTROLLER_TYPE == 3) {
    NMC_JOG_AXIS(st, a, moveDirection, speed);
    return;
  }
  const Parameters& p = st.shell.params;
  if (!JogMayStart(st, a, true)) return;
  speed = Jog_Speed(speed, p.HOME_VELOCITY[size_t(a)]);
  const qint32 stopError = Jog_Stop_Error(speed, p.HOME_STRENGTH[size_t(a)]);
  Reset_Interrupts(st);
  isa_host::SendJog(st, a, stopError, speed,
                    Jog_Direction(p.AXIS_DIRECTION[size_t(a)], moveDirection));
}

void TEMP_MOVE(Station& st, float /*position*/, qint16 a, qint16 /*moveDirection*/, qint32& speed) {
  if (Demo(st) || !ValidAxis(a)) return;
  const Parameters& p = st.shell.params;
  if (!JogMayStart(st, a, false)) return;
  speed = Jog_Speed(speed, p.HOME_VELOCITY[size_t(a)]);
  Reset_Interrupts(st);
  isa_host::SendJog(st, a, Jog_Stop_Error(speed, p.HOME_STRENGTH[size_t(a)]), speed, 0, true);
  AXIS_OFF(st);
}
