#include "machine/moves.h"

#include <QFileInfo>
#include <cmath>
#include <optional>

#include "machine/hardware.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/sample_ring.h"
#include "machine/serial_moves.h"
#include "machine/serial_network.h"
#include "platform/ports/simulated_isa.h"
#include "services/basic.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

bool Marker(Station& st, const char* name) {
  return st.files.exists(QString::fromLatin1(name));
}

qint32 Encoder(Station& st, qint16 axis) {
  return Read_ENCODER(st, axis).value_or(0);
}

void Exclamation(Station& st, const QString& text, const QString& title = {}) {
  MsgBox(st.dialogs(), text, msgbox::OkOnly | msgbox::Exclamation, title);
}

// Int of Basic: toward minus infinity.
double IntOf(double v) {
  return std::floor(v);
}

qint32 Round(double v) {
  return RoundHalfEven(v);
}

// The target count of the positioned move into ISA_TARGET_3..0: `inches` from MINDIM,
// negative on a REVERSE axis. TEMP_VALUE keeps the inches too: the next position read
// takes it as LAST_POSITION_COUNT, as it always has.
void SetTargetCount(Station& st, qint16 a, double inches) {
  const Parameters& p = st.shell.params;
  st.machine.TEMP_VALUE = inches;
  double counts = inches * p.STEPINCH[size_t(a)];
  if (p.AXIS_DIRECTION[size_t(a)] == 0) counts = -counts;
  isa_host::SetTarget(st, a, Round(counts));
}

// Sends the positioned move to board a. The chip's stop bit stays set from the last time
// it stopped the motor on its stop-error limit (a jam since cleared, a jog run into the
// end stop) until its interrupts are reset: a watch would take it for this move's stop.
void SendMove(Station& st, qint16 a) {
  isa_host::Command(st, a, isa::RSTI);
  isa_host::Word(st, a, 0x00, 0x00);
  isa_host::SendPositionedMove(st, a);
}

// Whether a move may start.
enum class Limit { Ok, Refused };

// The ISA checks of Fast_Move and HOLD_Move: a halted axis refuses, otherwise it becomes
// current and the target is held to its limits (140000 counts).
struct LimitTexts {
  QString fabTooSmall;    // Fabricate 1, below the eye-to-saw range
  QString otherTooSmall;  // below the jig range
};
Limit ShortMoveLimits(Station& st, float& p, qint16 a, const LimitTexts& texts) {
  const Parameters& par = st.shell.params;
  const size_t i = size_t(a);
  if (st.machine.AXIS_HALT[i] != 0) {
    MsgBox(st.dialogs(), QStringLiteral("E-STOP ACTIVATED "));
    return Limit::Refused;
  }
  st.machine.CURRENT_AXIS = a;
  const double c = (double(p) - par.MINDIM[i] - par.MAT_OFFSET[i]) * par.STEPINCH[i];
  if ((std::abs(c) > 140000 || p > par.MAXDIM[i]) && !Extension_Jig_Fits(st, p, a))
    return Limit::Refused;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  if (rec.Fabricate == 1 && p < par.MINDIM[i] - par.EYE_TO_SAW[i]) {
    Exclamation(st, texts.fabTooSmall + SingleText(p));
    st.machine.AXIS_HALT[i] = 1;
    return Limit::Refused;
  }
  if (rec.Fabricate != 1 && p < par.MINDIM[i]) {
    if (rec.Mfg_Number != Build::Site4 && p > par.MINDIM[i] - par.JIG_TOOL_LENGTH) {
      Exclamation(st, QStringLiteral("Insert the JIG TOOL now!!!!"),
                  QStringLiteral("JIG TOOL REQUIRED"));
      p += par.JIG_TOOL_LENGTH;
    }
    if (p < par.MINDIM[i]) {
      Exclamation(st, texts.otherTooSmall + SingleText(p));
      st.machine.AXIS_HALT[i] = 1;
      return Limit::Refused;
    }
  }
  return Limit::Ok;
}

// What an emergency stop seen before a move leads to.
enum class Estop { None, Retry, Stopped };

// An active emergency stop: an over-current trip is reset and the move tried again (at
// most twice, then the service warning); otherwise the axis stops with the message that
// names where the stop was seen.
Estop StopOrRetryOnEstop(Station& st, qint16 a, int& tripResets, const QString& where) {
  if (st.machine.motion.CURRENT_TRIP == 1 && tripResets < 2) {
    Axis_Off(st, a);
    RESET_CURRENT_SWITCH(st, a);
    Axis_Off(st, a);
    ++tripResets;
    return Estop::Retry;
  }
  Axis_Off(st, a);
  if (st.machine.motion.CURRENT_TRIP == 1)
    MsgBox(st.dialogs(),
           QStringLiteral("Please call QRT ") + Service_Telephone(st) + QStringLiteral("."),
           msgbox::OkOnly, QStringLiteral("WARNING"));
  else
    MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED ") + where);
  Halt_All_Axes(st);
  return Estop::Stopped;
}

// The emergency-stop test before a move.
Estop EstopBeforeMove(Station& st, qint16 a, int& tripResets) {
  if (st.shell.machineRecord.Fabricate != 0 || !Estop_Confirmed(st)) return Estop::None;
  return StopOrRetryOnEstop(st, a, tripResets, QStringLiteral("-07"));
}

// The present position in inches as the moves take it: |MINDIM| + |count / STEPINCH|.
double CurrentInches(Station& st, qint16 a) {
  const Parameters& p = st.shell.params;
  const double stepinch = p.STEPINCH[size_t(a)];
  const double counts = Encoder(st, a);
  return std::abs(double(p.MINDIM[size_t(a)])) + (stepinch != 0 ? std::abs(counts / stepinch) : 0);
}

// Waits for MACHINE_HOMED, homing as HOME MACHINE does. False when the machine could not
// be homed (no homing wired, or three attempts failed): the axis stops.
bool HomedWait(Station& st, qint16 a) {
  for (int attempt = 0; st.machine.MACHINE_HOMED == 0; ++attempt) {
    QString text = QStringLiteral("MACHINE NEEDS TO BE HOMED!");
    VROMSG(st, text, 255);
    if (attempt == 3 || !st.machine.motion.homeMachine) {
      st.machine.AXIS_HALT[size_t(a)] = 1;
      return false;
    }
    st.machine.motion.homeMachine(st);
  }
  // The homing addressed its own axis; this move addresses its own again.
  st.machine.CURRENT_AXIS = a;
  return true;
}

// The in-position error of a sample, in inches: the distance between the sample and the
// target count of `p`, whichever way the axis counts.
double PositionError(Station& st, qint16 a, qint32 sample, double p) {
  const Parameters& par = st.shell.params;
  const double stepinch = par.STEPINCH[size_t(a)];
  if (stepinch == 0) return 0;
  const double fromMin = p - par.MINDIM[size_t(a)];
  const double inches = sample / stepinch;
  return par.AXIS_DIRECTION[size_t(a)] == 0 ? std::abs(inches + fromMin)
                                            : std::abs(inches - fromMin);
}

// The turns of a settle watch that both watching moves share: reading the stop flag
// and sampling the encoder. The callers judge the samples their own way.
struct SettleWatch {
  SampleRing ring = SampleRing(101);
  qint64 start = 0;
  qint32 n = 0, s = 0;
  bool started = false, firstSeen = false;

  // The watch starts a moment after the move was sent.
  explicit SettleWatch(Station& st) : start(st.clock().elapsedMs()) { Delay(st.clock(), 0.003); }

  // The head of a turn: AXIS_STOPPED from the status (and forced after the time-out,
  // which also counts as started), the inputs, a tick. Returns the time of the turn.
  qint64 poll(Station& st, qint16 a) {
    MachineState& m = st.machine;
    const quint8 status = isa_host::ReadStatus(st, a);
    m.AXIS_STOPPED = (status & isa::StatusPositionError) ? 1 : 0;
    const qint64 now = st.clock().elapsedMs();
    if (now - start > kWatchTimeoutMs) {
      started = true;
      m.AXIS_STOPPED = 1;
    }
    Read_Inputs(st);
    st.clock().idle(1);
    return now;
  }

  // The next encoder sample into the ring and the settle counter; the first change of
  // the count starts the watch. Returns the sample.
  qint32 sample(Station& st, qint16 a) {
    MachineState& m = st.machine;
    m.LAST_POSITION_COUNT = ring.ago(0);
    ring.push(Encoder(st, a));
    const qint32 count = ring.ago(0);
    Settle(s, ring, st.shell.params.SETTLE_LIMIT / 100);
    if (!firstSeen && count != m.LAST_POSITION_COUNT) started = firstSeen = true;
    return count;
  }
};

enum class Watch { Done, Stopped, Estop, TripReset };

}  // namespace

qint32 Move_Accel(qint32 moveAccel, double current, double target) {
  if (std::abs(current - target) <= 10) return moveAccel;
  const double v = moveAccel - std::abs(IntOf((current - target) / 2));
  return std::max(Round(v), 35);
}

qint32 Fast_Move_Accel(qint32 moveAccel, double current, double target) {
  const double delta = current - target;
  const double d = std::abs(delta);
  double v = moveAccel;
  if (d <= 10)
    return moveAccel;
  else if (d < 45)
    v = moveAccel - std::abs(IntOf(delta / 2));
  else if (d < 100)
    v = moveAccel - std::abs(IntOf(delta / 1.5));
  else if (d < 150)
    v = moveAccel - std::abs(IntOf(delta / 1.25)) + 35;
  else if (d < 200)
    v = 90 - 55 * d / 200;
  else
    v = 42;
  // Two bytes of the chip cannot take a value of 0 or less.
  return std::max(Round(v), 35);
}

float Load_Position(Station& st, float L, qint16 a) {
  const Parameters& p = st.shell.params;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  if (L < 10) return p.MIN_CUT_LENGTH[size_t(a)] + 15;
  if (L > p.MAXDIM[size_t(a)])
    return rec.Mfg_Number == Build::Site10 || rec.Machine_TYPE == 1 ? p.MAXDIM[size_t(a)]
                                                                    : p.MAXDIM[size_t(a)] - 0.5f;
  return L;
}

bool QuickCheck(Station& st, qint16 a) {
  if (Demo(st) || Marker(st, "No_Pos.txt")) return true;
  if (!ValidAxis(a)) return false;
  const Parameters& p = st.shell.params;
  const double stepinch = p.STEPINCH[size_t(a)];
  if (stepinch == 0) return false;
  const double v = std::abs(double(Encoder(st, a))) / stepinch -
                   std::abs(double(st.machine.AXIS_TARGET[size_t(a)])) - p.MINDIM[size_t(a)];
  return v < 100 * double(p.MAT_TOLERANCE[size_t(a)]);
}

bool Extension_Jig_Fits(Station& st, float& position, qint16 a) {
  const Parameters& p = st.shell.params;
  const size_t i = size_t(a);
  if (position > p.MAXDIM[i] + p.EXTENSION_JIG_LENGTH) {
    Exclamation(st, QStringLiteral("Length is too large!"));
    st.machine.AXIS_HALT[i] = 1;
    return false;
  }
  Exclamation(st, QStringLiteral("INSERT EXTENSION JIG"), QStringLiteral("EXTENSION JIG REQUIRED"));
  position -= p.EXTENSION_JIG_LENGTH;
  return true;
}

float GET_POSITION(Station& st) {
  const qint16 a = st.machine.CURRENT_AXIS;
  if (!ValidAxis(a)) return 0;
  const Parameters& p = st.shell.params;
  const double stepinch = p.STEPINCH[size_t(a)];
  if (stepinch == 0) return 0;
  return float(Encoder(st, a) / stepinch - p.MINDIM[size_t(a)]);
}

qint16 Any_Rail_Cutting(Station& st) {
  const int rails = std::clamp<int>(st.shell.machineRecord.Max_Axis, 0, 4);
  for (int r = 0; r < rails; ++r) {
    const qint16 step = st.run.RAIL_STEP[size_t(r)];
    if (step == STEP_CUT || step == STEP_TRIM_CUT) return 1;
  }
  return 0;
}

void UPDATE_CURRENT_SCREEN(Station& st) {
  if (st.machine.motion.HOMING_FLAG == 0) st.front().refreshPositions();
}

void MOVE_AXIS(Station& st, float& p, qint16 a, qint16 /*direction*/, qint32 mode) {
  if (Demo(st) || !ValidAxis(a)) return;
  MachineState& m = st.machine;
  Parameters& par = st.shell.params;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const size_t i = size_t(a);
  if (Marker(st, "PUNCH.txt") || Marker(st, "Fast_set.txt")) {
    if (ValidAxis(m.CURRENT_AXIS)) par.MAT_TOLERANCE[size_t(m.CURRENT_AXIS)] = 0.15f;
  }
  m.CURRENT_AXIS = a;
  par.MAT_TOLERANCE[i] = 0.15f;

  if (!HomedWait(st, a)) return;
  if (Serial(st)) {
    NMC_AXIS_MOVE(st, a, p, mode);
    return;
  }

  // Limits: beyond MAXDIM the extension jig, below MINDIM the jig tool.
  const double c = (double(p) - par.MINDIM[i] - par.MAT_OFFSET[i]) * par.STEPINCH[i];
  if (std::abs(c) > 250000 || p > par.MAXDIM[i]) {
    if (p > par.MAXDIM[i] + par.EXTENSION_JIG_LENGTH) {
      Show_Message_Caption(st, QStringLiteral("LENGTH TOO LARGE!"));
      m.AXIS_HALT[i] = 1;
      st.run.RAIL_ONLINE[i] = 0;
      st.run.RAIL_STEP[i] = STEP_IDLE;
      return;
    }
    Show_Message_Caption(st, QStringLiteral("INSERT EXTENSION JIG"));
    p -= par.EXTENSION_JIG_LENGTH;
  }
  if (rec.Fabricate == 1 && p < par.MINDIM[i] - par.EYE_TO_SAW[i]) {
    Exclamation(st, QStringLiteral("Length is too small! -- ") + SingleText(p));
    m.AXIS_HALT[i] = 1;
    return;
  }
  if (rec.Fabricate != 1 && p < par.MINDIM[i]) {
    if (p > par.MINDIM[i] - par.JIG_TOOL_LENGTH) {
      Show_Message_Caption(st, QStringLiteral("INSERT JIG TOOL!"));
      p += par.JIG_TOOL_LENGTH;
    }
    if (p < par.MINDIM[i]) {
      if (rec.Mfg_Number == Build::Site25)
        Show_Message_Caption(st, QStringLiteral("LENGTH TOO SMALL!"));
      else
        Exclamation(st, QStringLiteral("Length is too small! -__- ") + SingleText(p));
      m.AXIS_HALT[i] = 1;
      return;
    }
  }

  int tripResets = 0;
  for (;;) {
    if (!HomedWait(st, a)) return;
    const Estop before = EstopBeforeMove(st, a, tripResets);
    if (before == Estop::Stopped) return;
    if (before == Estop::Retry) continue;

    // A long move on a saw build starts gentler; the image is restored at the end.
    const double cur = CurrentInches(st, a);
    bool accelChanged = false;
    if (st.shell.SAW_BUILD != 0 && std::abs(cur - p) > 10) {
      Change_ACCEL(st, a, Move_Accel(par.MOVE_ACCEL[i], cur, p));
      accelChanged = true;
    }
    auto restoreAccel = [&] {
      if (accelChanged) Change_ACCEL(st, a, par.MOVE_ACCEL[i]);
    };
    const double inches = double(p) - par.MINDIM[i];

    if (rec.Mfg_Number != Build::Site25 && rec.Pusher == 0 && rec.DUAL == 0 && rec.Fabricate == 0) {
      const double stepinch = par.STEPINCH[i];
      const double fromMin = stepinch != 0 ? std::abs(Encoder(st, a) / stepinch) : 0;
      if (std::abs(inches) < par.MIN_CUT_LENGTH[i] && fromMin > par.MIN_CUT_LENGTH[i]) {
        MsgBox(st.dialogs(),
               rec.Mfg_Number == Build::Site1 ? QStringLiteral("Please Clear Space Between Heads!")
                                              : QStringLiteral("Please Clear Positioner Path!"),
               msgbox::OkOnly, QStringLiteral("Close Move"));
      }
    }
    SetTargetCount(st, a, inches);
    SendMove(st, a);

    // The settle watch.
    SettleWatch w(st);
    const qint64 watchStart = w.start;
    Watch outcome = Watch::Done;
    for (;;) {
      const qint64 now = w.poll(st, a);

      if (m.AXIS_STOPPED == 1 || (w.started && w.s > par.SETTLE_LIMIT)) {
        if (rec.Fabricate == 0 && Estop_Confirmed(st)) {
          outcome = Watch::Estop;
          break;
        }
        // An autonotcher skips the emergency-stop test, but a head that stopped short is
        // still jammed there: the notch must not be punched where it stands.
        // Build code 1 keeps watching a stopped axis, within a bound.
        if (rec.Mfg_Number == Build::Site1 && now - watchStart < kWatchLimitMs) {
          m.AXIS_HALT[i] = 0;
          m.AXIS_STOPPED = 0;
          w.s = 0;
          continue;
        }
        // Switched off twice, as the machine has always done it; the second one is harmless.
        Axis_Off(st, a);
        Axis_Off(st, a);
        MsgBox(st.dialogs(), QStringLiteral("Head Jammed!"));
        m.AXIS_HALT[i] = 1;
        restoreAccel();
        return;
      }

      const qint32 count = w.sample(st, a);
      if (Demo(st) || PositionError(st, a, count, p) < 2 * double(par.MAT_TOLERANCE[i])) {
        w.s = 0;
        ++w.n;
      }
      if (w.n > 5) break;
      if (m.AXIS_HALT[i] != 0) {
        Axis_Off(st, a);
        restoreAccel();
        return;
      }
      Read_Inputs(st);
      if (CHECK_FAULT(st)) {
        if (m.motion.CURRENT_TRIP != 0 && tripResets < 2) {
          RESET_CURRENT_SWITCH(st, a);
          ++tripResets;
          SendMove(st, a);
          w.start = st.clock().elapsedMs();
          w.ring.clear();
        } else {
          w.s = par.SETTLE_LIMIT + 1;
        }
      }
    }

    if (outcome == Watch::Estop) {
      const Estop estop = StopOrRetryOnEstop(st, a, tripResets, QStringLiteral("-11"));
      restoreAccel();
      if (estop == Estop::Retry) continue;
      return;
    }
    // In position: the motor stays on and holds.
    Delay(st.clock(), 0.005);
    restoreAccel();
    return;
  }
}

void Fast_Move(Station& st, float& p, qint16 a, qint16 /*direction*/) {
  if (Demo(st) || !ValidAxis(a)) return;
  if (Serial(st)) {
    NMC_FAST_AXIS_MOVE(st, a, p);
    return;
  }
  const Parameters& par = st.shell.params;
  const size_t i = size_t(a);
  if (ShortMoveLimits(st, p, a,
                      {QStringLiteral("Length is too small! -- FM - "),
                       QStringLiteral("Length is too small! -- FM --")}) == Limit::Refused)
    return;
  int tripResets = 0;
  for (;;) {
    const Estop before = EstopBeforeMove(st, a, tripResets);
    if (before == Estop::Stopped) return;
    if (before == Estop::None) break;
  }
  const double cur = CurrentInches(st, a);
  const qint32 accel = Fast_Move_Accel(par.MOVE_ACCEL[i], cur, p);
  const bool accelChanged = accel != par.MOVE_ACCEL[i];
  if (accelChanged) Change_ACCEL(st, a, accel);
  SetTargetCount(st, a, double(p) - par.MINDIM[i]);
  SendMove(st, a);
  // The chip keeps what it was sent; the image goes back for the next move.
  if (accelChanged) Change_ACCEL(st, a, par.MOVE_ACCEL[i]);
}

void HOLD_Move(Station& st, float& p, qint16 a, qint16 /*direction*/) {
  if (Demo(st) || !ValidAxis(a)) return;
  const Parameters& par = st.shell.params;
  const size_t i = size_t(a);
  for (int k = 0; k < 1000 && !QuickCheck(st, a); ++k) st.clock().idle(1);
  Change_KI(st, a, par.GAIN_KI[i] + 1);
  Change_KP(st, a, par.GAIN_KP[i] + 50);
  Change_IL(st, a, par.GAIN_IL[i] + 100);
  if (ShortMoveLimits(st, p, a,
                      {QStringLiteral("Length is too small! -- Hold POS --"),
                       QStringLiteral("Length is too small! - ")}) == Limit::Refused)
    return;
  SetTargetCount(st, a, double(p) - par.MINDIM[i]);
  SendMove(st, a);
  Change_ACCEL(st, a, par.MOVE_ACCEL[i]);
  Change_KI(st, a, par.GAIN_KI[i]);
  Change_KP(st, a, par.GAIN_KP[i]);
  Change_IL(st, a, par.GAIN_IL[i]);
}

void VErify_Move(Station& st, float& p, qint16 a, qint16 direction) {
  if (!ValidAxis(a)) return;
  if (Serial(st)) {
    NMC_AXIS_MOVE(st, a, p, 0);
    return;
  }
  if (Demo(st)) return;
  HOLD_Move(st, p, a, direction);
  MachineState& m = st.machine;
  const Parameters& par = st.shell.params;
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  const size_t i = size_t(a);

  SettleWatch w(st);
  for (;;) {
    const qint64 now = w.poll(st, a);

    const bool overtime = now - w.start > kWatchLimitMs;
    if ((w.n < 50 &&
         ((m.AXIS_STOPPED == 1 && w.n == 0) || (w.started && w.s > par.SETTLE_LIMIT))) ||
        overtime) {
      if (rec.Fabricate == 0 && Estop_Confirmed(st)) {
        Axis_Off(st, a);
        if (m.motion.CURRENT_TRIP == 1) {
          RESET_CURRENT_SWITCH(st, a);
          Axis_Off(st, a);
        } else {
          MsgBox(st.dialogs(), QStringLiteral("EMERGENCY STOP PRESSED -11"));
          m.AXIS_HALT[i] = 1;
        }
        return;
      }
      if (rec.Mfg_Number == Build::Site1 && now - w.start < kWatchLimitMs) {
        m.AXIS_HALT[i] = 0;
        m.AXIS_STOPPED = 0;
        w.s = 0;
        continue;
      }
      Axis_Off(st, a);
      Axis_Off(st, a);
      MsgBox(st.dialogs(), m.AXIS_NAME[i] + QStringLiteral(" did not move to position!"));
      m.AXIS_HALT[i] = 1;
      return;
    }

    const qint32 count = w.sample(st, a);
    if (par.STEPINCH[i] != 0)
      st.front().showRailPosition(
          a, Format(std::abs(count / double(par.STEPINCH[i])), QStringLiteral("###.00#")));
    if (Demo(st) || st.run.RAIL_STEP[i] == STEP_CHECK_LOAD ||
        PositionError(st, a, count, p) < 1.5 * double(par.MAT_TOLERANCE[i])) {
      w.s = 0;
      ++w.n;
    }
    if (w.n > 50) {
      Axis_Off(st, a);
      return;
    }
    if (m.AXIS_HALT[i] != 0) {
      Axis_Off(st, a);
      return;
    }
    if (CHECK_FAULT(st)) w.s = par.SETTLE_LIMIT + 1;
  }
}

void Load_Machine(Station& st, float L, qint16 a) {
  if (!ValidAxis(a)) return;
  MachineState& m = st.machine;
  const size_t i = size_t(a);
  m.motion.VERIFY_MOVE_FLAG = 0;
  m.AXIS_TARGET[i] = L;
  if (st.run.RAIL_ONLINE[i] == -1) m.AXIS_HALT[i] = 0;
  m.AXIS_TARGET[i] = Load_Position(st, L, a);
  if (Demo(st)) return;

  // Wait until the axis stands still: two readings 0.05 s apart within 3 counts.
  const qint64 until = st.clock().elapsedMs() + kWatchTimeoutMs;
  for (;;) {
    const qint32 first = Encoder(st, a);
    Delay(st.clock(), 0.05);
    if (std::abs(qint64(Encoder(st, a)) - first) < 3) break;
    if (st.clock().elapsedMs() >= until) {
      Axis_Off(st, a);
      m.AXIS_HALT[i] = 1;
      MsgBox(st.dialogs(), m.AXIS_NAME[i] + QStringLiteral(" did not come to rest."));
      return;
    }
  }
  float target = m.AXIS_TARGET[i];
  const qint16 direction = st.shell.params.AXIS_DIRECTION[i];
  const MACHINE_RECORD& rec = st.shell.machineRecord;
  if (rec.Max_Axis == 2 && rec.Mfg_Number != Build::Site10) {
    Fast_Move(st, target, a, direction);
    return;
  }
  MOVE_AXIS(st, target, a, direction, 2);
  if (Serial(st))
    NMC_AXIS_OFF(st, a);
  else
    Axis_Off(st, a);
}
