/*
 * Decides what stands behind the controller, real ports, a simulation or nothing, and keeps the
 * choice in the machine state, where Ports and Network fetch it. Start_Hardware sets the port map,
 * drops the old backends, builds new ones and last readies the I/O chips, which needs both the map
 * and the ports. An unusable address or ports that do not open switch the station to demonstration
 * mode instead of ending the start. Simulated rails are derived from the axis parameters first and
 * then refined by the description file.
 */
#include "machine/hardware.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "platform/ports/simulated_isa.h"
#include "platform/servonet/simulated_network.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/parameter_files.h"

namespace {

// The base port of board 0; nothing when HEX.ini names no usable base.
std::optional<qint32> BasePort(Station& st, QString* line) {
  const QString path = st.files.path(QStringLiteral("HEX.ini"));
  // Only a missing file gives the default; a first line that is no valid base is refused, not
  // replaced by 768.
  if (!QFile::exists(path)) return 768;
  const std::optional<QString> text = readTextFile(path);
  *line = text ? text->section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
  const std::optional<qint32> base = StrictLong(*line);
  if (!base || !IsValidBoardBase(*base)) return std::nullopt;
  return *base;
}

}  // namespace

// The reference is good only until Start_Hardware runs again, since that destroys the backend.
// Callers need no null test.
PortIo& Ports(Station& st) {
  static NullPortIo none;
  return st.machine.ports ? *st.machine.ports : none;
}

ServoNetwork& Network(Station& st) {
  static NullServoNetwork none;
  return st.machine.network ? *st.machine.network : none;
}

void Describe_Simulation(Station& st, SimMachine& machine) {
  const Parameters& p = st.shell.params;
  for (int a = 0; a < SimMachine::kAxes; ++a) {
    const double span = double(p.MAXDIM[size_t(a)]) - double(p.MINDIM[size_t(a)]);
    // STEPINCH may be negative, while a rail length needs only its size.
    const double perInch = std::abs(double(p.STEPINCH[size_t(a)]));
    qint64 travel = 200000;
    // The rail is 2 inches longer than the span: MINDIM 4, MAXDIM 124 and 1000 counts per inch
    // give 122 * 1000 = 122000 counts. Without a usable span or scale it stays at 200000.
    if (span > 0 && perInch > 0) travel = qint64(std::llround((span + 2.0) * perInch));
    // On the ISA board a forward axis counts up away from home (home stop at the low
    // end); the network counts a forward axis down from home and homes toward positive
    // counts (home stop at the high end).
    const bool forward = p.AXIS_DIRECTION[size_t(a)] != 0;
    const bool homeLow = st.shell.CONTROLLER_TYPE == 3 ? !forward : forward;
    machine.setRail(a, travel, homeLow, travel / 2);
  }
  const QString path = st.files.path(kMachineDescription);
  if (!QFile::exists(path)) return;
  const std::optional<QString> text = readTextFile(path);
  if (!text) return;
  // A problem in the description is logged and the start goes on.
  for (const QString& problem : machine.loadDescription(*text))
    Write_Error_Log(st, kMachineDescription + QStringLiteral(" ") + problem);
}

void Start_Hardware(Station& st) {
  MachineState& m = st.machine;
  const qint16 type = st.shell.CONTROLLER_TYPE;
  // Other controller types leave here, before any backend already chosen is touched.
  if (type != 0 && type != 3) return;
  computeIsaImages(st.shell.params);

  QString line;
  const std::optional<qint32> base = BasePort(st, &line);
  if (!base) {
    MsgBox(st.dialogs(), QStringLiteral("HEX.ini names no ISA board address: \"%1\"").arg(line) +
                             QStringLiteral("\nPlacing the system in DEMO mode!"));
    Write_Error_Log(st, QStringLiteral("SET TO DEMO - Invalid HEX.ini ") + line);
    st.shell.DEMO = -1;
  }
  // After a refused base the map is still filled, from 768, but the empty `base` keeps the real
  // ports below from being opened.
  const std::vector<PortWindow> windows = BoardWindows(quint32(base.value_or(768)));
  for (size_t b = 0; b < 4; ++b) {
    // Board 1 at 776 gets output 777, input 778, command and status both 780, and data 781.
    const qint32 at = qint32(windows[b].base);
    m.ISA_BASE_PORT[b] = at;
    m.ISA_OUT_PORT[b] = at + 1;
    m.ISA_IN_PORT[b] = at + 2;
    m.ISA_CMD_PORT[b] = at + 4;
    m.ISA_STATUS_PORT[b] = at + 4;
    m.ISA_DATA_PORT[b] = at + 5;
  }

  m.ports.reset();
  m.network.reset();
  // This pointer owns nothing and points into one of the two backends just destroyed, so it must
  // be cleared with them.
  m.simulation = nullptr;
  const bool real = st.settings.value(QStringLiteral("hardware/real"), false).toBool();
  if (real && type == 0 && base) {
    auto raw = std::make_unique<RawPortIo>(windows);
    if (raw->isOpen()) {
      m.ports = std::move(raw);
    } else {
      // `raw` is not handed over when opening fails, so m.ports stays empty and Ports returns the
      // null backend.
      MsgBox(st.dialogs(), QStringLiteral("Unable to open the ISA board ports: ") + raw->error() +
                               QStringLiteral("\nPlacing the system in DEMO mode!"));
      Write_Error_Log(st, QStringLiteral("SET TO DEMO - Unable to open ports ") + raw->error());
      st.shell.DEMO = -1;
    }
  } else if (!real) {
    // The simulated boards are made for type 3 as well, but there the network's machine is the one
    // described and published.
    auto boards = std::make_unique<SimulatedIsaBoards>(st.clock(), windows);
    if (type == 0) {
      Describe_Simulation(st, boards->machine());
      m.simulation = &boards->machine();
    }
    m.ports = std::move(boards);
  }
  if (type == 3) {
    if (real) {
      // No driver for real modules exists here: the network start finds none.
      m.network = std::make_unique<NullServoNetwork>();
    } else {
      // A record with no axes still gets a network of one.
      const int axes = std::max<int>(st.shell.machineRecord.Max_Axis, 1);
      auto net = std::make_unique<SimulatedNetwork>(st.clock(), axes);
      Describe_Simulation(st, net->machine());
      m.simulation = &net->machine();
      m.network = std::move(net);
    }
  }

  // New backends have had no setup. The flag must fall before the call below, or Ready_Io_Chips
  // would return without writing anything.
  m.ioChipsReady = false;
  m.networkStarted = false;
  if (st.shell.DEMO == 0) Ready_Io_Chips(st);
}

void Ready_Io_Chips(Station& st) {
  MachineState& m = st.machine;
  if (m.ioChipsReady) return;
  // The control word goes to the board's base plus 3, 771 for a base of 768.
  for (size_t b = 0; b < 4; ++b)
    DlPortWritePortUchar(Ports(st), quint32(m.ISA_BASE_PORT[b] + 3), 0x99);
  m.ioChipsReady = true;
}

bool Demo(const Station& st) {
  // Any nonzero value counts; the failures in Start_Hardware set -1.
  return st.shell.DEMO != 0;
}

bool Serial(const Station& st) {
  return st.shell.CONTROLLER_TYPE == 3;
}

bool ValidAxis(int axis) {
  return axis >= 0 && axis < 4;
}

bool MissingAxis(const Station& st, int axis) {
  // On a one-axis machine axis 0 is present and 1 to 3 are missing.
  return !ValidAxis(axis) || (axis >= 1 && st.shell.machineRecord.Max_Axis == 1);
}
