/*
 * Opens the servo-module network on the port named in SERIAL.ini, checks what answers, and gives
 * the rest of the program small per-axis commands addressed to its modules. Start-up runs in a
 * fixed order: settings, module count, type of module 1, then the I/O directions. A failed module
 * check sets the demonstration flag, which the start-up, switch-off and emergency-stop functions
 * test before they touch the network. The I/O reads share one fault mask in the machine state,
 * which keeps a module that stays silent from raising its box again and again.
 */
#include "machine/serial_network.h"

#include <QFile>
#include <algorithm>

#include "machine/hardware.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/options_row.h"

namespace {

// Limits instead of casting, because a cast would wrap and could turn the sign: 40000 becomes
// 32767 here, not -25536.
qint16 Int16(qint64 v) {
  return qint16(std::clamp<qint64>(v, -32768, 32767));
}

// The flag is set only after both boxes are answered and the front screen has changed. `count`
// serves the message alone.
void FallBackToDemo(Station& st, int count, bool disableButtons) {
  MsgBox(st.dialogs(),
         QStringLiteral("Unable to validate controller. ") + QString::number(count) +
             QStringLiteral(" Module Found."),
         msgbox::OkOnly, kProgramTitle);
  MsgBox(st.dialogs(), QStringLiteral("Placing the system in DEMO mode!"));
  st.front().showDemoMode(disableButtons);
  st.shell.DEMO = -1;
  Write_Error_Log(st, QStringLiteral("SET TO DEMO - Unable to Validate"));
}

}  // namespace

std::optional<SerialSettings> Read_Serial_Settings(Station& st) {
  const QString path = st.files.iniPath(QStringLiteral("SERIAL.ini"));
  if (!QFile::exists(path)) return std::nullopt;
  const std::optional<QString> text = readTextFile(path);
  if (!text) return std::nullopt;
  // Only the first line counts; trimming also removes the carriage return of a Windows line end.
  const QString line = text->section(QLatin1Char('\n'), 0, 0).trimmed();
  const QString comma = QStringLiteral(",");
  // The port only ever names a configured serial device: a plain number.
  const std::optional<qint16> port = StrictInteger(EXTRACT(line, 1, comma));
  // Zero and negative numbers are refused too, so the caller can build the COM name without a
  // further check.
  if (!port || *port < 1) return std::nullopt;
  SerialSettings s;
  s.port = *port;
  // The second field is skipped: in "1,NONE,9600,NONE,8,1," field 1 is the port and field 3 the
  // rate, 9600. Limiting comes before the cast, since converting a double outside the qint32 range
  // is undefined.
  s.baud = qint32(std::clamp(Val(EXTRACT(line, 3, comma)), 0.0, 2147483647.0));
  s.parity = EXTRACT(line, 4, comma);
  s.dataBits = EXTRACT(line, 5, comma);
  s.stopBits = EXTRACT(line, 6, comma);
  return s;
}

void NMC_INIT_COMM_PORT(Station& st) {
  if (Demo(st)) return;
  // Set before anything can fail, so a start that ends early also counts as done and Ready_Network
  // does not repeat it with its boxes.
  st.machine.networkStarted = true;
  const std::optional<SerialSettings> settings = Read_Serial_Settings(st);
  if (!settings) {
    Write_Error_Log(st, QStringLiteral("NMC_INIT_COMM_PORT - SERIAL.ini missing or unreadable"));
    MsgBox(st.dialogs(),
           QStringLiteral("SERIAL.ini is missing or names no serial port. The serial network "
                          "was not started."));
    return;
  }
  ServoNetwork& net = Network(st);
  const QString portName = QStringLiteral("COM%1:").arg(settings->port);
  int count = net.NmcInit(portName, settings->baud);
  // A lone answering module is reset and the network opened once more; the second count is the one
  // judged below.
  if (count == 1) {
    net.NmcHardReset(1);
    count = net.NmcInit(portName, settings->baud);
  }
  // A reference, so the change from 0 to 1 stays in the machine record. It also keeps the
  // remainder below from dividing by zero.
  qint16& maxAxis = st.shell.machineRecord.Max_Axis;
  if (maxAxis == 0) maxAxis = 1;

  // Zero needs its own test, because 0 leaves no remainder and would pass the next check.
  if (count == 0) {
    FallBackToDemo(st, count, st.shell.machineRecord.WND_LIST_MODE == 1);
    return;
  }
  // Each axis has two modules, so the count must be a multiple of twice the axes. With two axes, 4
  // passes, while 6 leaves 2 and ends in demonstration mode.
  if (count % (2 * maxAxis) != 0) {
    FallBackToDemo(st, count, true);
    return;
  }
  // Retry only asks module 1 for its type again; the port is not reopened and the modules are not
  // recounted.
  while (net.NmcGetModType(1) != module::Servo) {
    const int answer = MsgBox(st.dialogs(),
                              QStringLiteral("Unable to communicate with VRO3 controller.\n"
                                             "     Check power and cable connections."),
                              msgbox::RetryCancel, QStringLiteral("Communication Problem"));
    if (answer != msgbox::Retry) {
      st.shell.DEMO = -1;
      Write_Error_Log(st, QStringLiteral("SET TO DEMO - Unable to COMMUNICATE"));
      Update_Options(st);  // demonstration mode holds at the next start too
      return;
    }
  }
  NMC_INIT_IO(st);
}

void Ready_Network(Station& st) {
  if (st.machine.networkStarted || !st.machine.network || Demo(st) || !Serial(st)) return;
  NMC_INIT_COMM_PORT(st);
}

void NMC_INIT_IO(Station& st) {
  ServoNetwork& net = Network(st);
  MachineState& m = st.machine;
  // The loop runs on the shared COUNTER_I, which stands at Max_Axis afterwards.
  for (m.COUNTER_I = 0; m.COUNTER_I < st.shell.machineRecord.Max_Axis; ++m.COUNTER_I) {
    const quint8 address = IO_MODULE_ADDRESS(m.COUNTER_I);
    for (int bit = 0; bit <= 7; ++bit) net.IoBitDirIn(address, bit);
    for (int bit = 8; bit <= 11; ++bit) net.IoBitDirOut(address, bit);
  }
}

// Sends without testing for demonstration mode or a missing axis, as NMC_RESET_COUNTER does, so
// that decision lies with the caller.
void NMC_ENABLE_SERVO(Station& st, qint16& axis) {
  const quint8 address = SERVO_MODULE_ADDRESS(axis);
  for (quint8 stop : {quint8(0), quint8(1), quint8(5)}) Network(st).ServoStopMotor(address, stop);
}

void NMC_AXIS_OFF(Station& st, qint16 axis) {
  if (Demo(st) || MissingAxis(st, axis)) return;
  Network(st).ServoStopMotor(SERVO_MODULE_ADDRESS(axis), module::StopMotorOff);
}

void NMC_AXIS_OFF_HARD(Station& st, qint16 axis) {
  if (Demo(st) || MissingAxis(st, axis)) return;
  Network(st).ServoStopMotor(SERVO_MODULE_ADDRESS(axis), 5);
}

void NMC_RESET_COUNTER(Station& st, qint16 axis) {
  Network(st).ServoResetPos(SERVO_MODULE_ADDRESS(axis));
}

namespace {

// One mask bit per module address. Shifting a 32-bit value by 32 or more is undefined, so higher
// addresses get no bit and their faults are not remembered.
quint32 ModuleBit(quint8 address) {
  return address < 32 ? 1u << address : 0u;
}

}  // namespace

void Io_Read_Failed(Station& st, quint8 address) {
  quint32& shown = st.machine.motion.ioReadFaultShown;
  if (shown & ModuleBit(address)) return;
  // Marked before the box opens, so a read that fails while it is still showing does not open a
  // second one. The drive number in the text comes from CURRENT_AXIS, not from `address`.
  shown |= ModuleBit(address);
  MsgBox(st.dialogs(), QStringLiteral("Error reading I/O on DRIVE") +
                           QString::number(st.machine.CURRENT_AXIS + 1) + QStringLiteral("."));
}

void Io_Read_Succeeded(Station& st, quint8 address) {
  st.machine.motion.ioReadFaultShown &= ~ModuleBit(address);
}

bool Serial_Estop_Active(Station& st) {
  if (Demo(st)) return false;
  ServoNetwork& net = Network(st);
  if (!net.NmcReadStatus(2, 1)) {
    Io_Read_Failed(st, 2);
    return true;
  }
  Io_Read_Succeeded(st, 2);
  return !net.IoInBitVal(2, 0);
}

qint16 NMC_EMERGENCY_STOP(Station& st) {
  const QString text =
      st.shell.machineRecord.DUAL != 0
          ? QStringLiteral(
                "EMERGENCY STOP ACTIVATED.\n"
                "Check Saw and Controller Power or Release Emergency Stop to Continue.")
          : QStringLiteral(
                "EMERGENCY STOP BUTTON PRESSED\n"
                "Check Power or Release Emergency Stop to Continue.");
  // Each pass reads the circuit afresh, so Retry ends the loop only if the stop has really been
  // released.
  while (Serial_Estop_Active(st)) {
    if (MsgBox(st.dialogs(), text, msgbox::RetryCancel, kProgramTitle) != msgbox::Retry) return -1;
  }
  return 0;
}

void NMC_OVERCURRENT_RESET(Station&, qint16) {}

void NMC_SHUTDOWN(Station& st) {
  Network(st).NmcShutdown();
}

// The range test comes first because it guards the index into STEPINCH; an axis outside 0 to 3 is
// simply not high resolution.
bool High_Resolution(Station& st, int axis) {
  return axis >= 0 && axis < 4 && st.shell.params.STEPINCH[size_t(axis)] >= 700;
}

void Send_Gains(Station& st, int axis, qint64 kp, qint64 kd, qint64 ki, qint64 il,
                qint64 errorLimit) {
  Network(st).ServoSetGain(SERVO_MODULE_ADDRESS(axis), Int16(kp), Int16(kd), Int16(ki), Int16(il),
                           255, 0, Int16(errorLimit), 1, 0);
}

void Send_Trajectory(Station& st, int axis, qint32 position, qint32 velocity, qint32 acceleration) {
  Network(st).ServoLoadTraj(SERVO_MODULE_ADDRESS(axis), module::TrajectoryMode, position, velocity,
                            acceleration, 0);
}
