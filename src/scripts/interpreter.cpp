#include "scripts/interpreter.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/moves.h"
#include "machine/serial_network.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// The number as BASIC's Str writes it: a leading blank for a value that is not negative.
QString StrForm(double value) {
  QString text = PrintForm(value);
  while (text.endsWith(' ')) text.chop(1);
  return text;
}

// A name made of the words from `from` up to the first of `stops` (to the end of the line
// without stops). Nothing when the line ends before a stop word.
struct Gathered {
  QString name;
  int stop = 0;  // the word number of the stop word
};
std::optional<Gathered> Gather(const ScriptWords& w, int from, const QStringList& stops = {}) {
  QStringList parts;
  for (int n = from; n <= w.count(); ++n) {
    if (stops.contains(w[n])) return Gathered{parts.join(' ').trimmed(), n};
    parts << w[n];
  }
  if (!stops.isEmpty()) return std::nullopt;
  return Gathered{parts.join(' ').trimmed(), w.count() + 1};
}

// "<prefix>1" to "<prefix>10": process timer 0 to 9.
std::optional<int> TimerVariable(const QString& word, const QString& prefix) {
  if (!word.startsWith(prefix)) return std::nullopt;
  const auto n = StrictInteger(word.mid(prefix.size()));
  if (!n || *n < 1 || *n > 10 || word.mid(prefix.size()) != QString::number(*n))
    return std::nullopt;
  return *n - 1;
}

bool MoveVariable(const QString& word) {
  static const QStringList names{"move_var1", "move_var2", "move_var3", "move_var4", "move_var5"};
  return names.contains(word);
}

// The last axis with that name becomes CURRENT_AXIS; unchanged (and false) when none
// has it. A line that names no axis names none, not the last axis left unnamed.
bool SelectAxis(Station& st, const QString& name) {
  if (name.isEmpty()) return false;
  for (int a = 3; a >= 0; --a) {
    if (st.machine.AXIS_NAME[size_t(a)] == name) {
      st.machine.CURRENT_AXIS = qint16(a);
      return true;
    }
  }
  return false;
}

// "BOARD n" of a WAIT or JOG line, by the numbering of the loaded I/O map.
std::optional<qint16> MappedBoard(Station& st, const QString& text) {
  if (!text.startsWith(QLatin1String("BOARD "))) return std::nullopt;
  const auto n = StrictInteger(text.mid(6));
  if (!n) return std::nullopt;
  if (st.machine.IO_MAP.BOARD0_FLAG != 0) {
    if (*n >= 0 && *n <= 3) return *n;
    return std::nullopt;
  }
  if (*n == 0) return 0;
  if (*n >= 1 && *n <= 4) return qint16(*n - 1);
  return std::nullopt;
}

// The last of the board's inputs (outputs) with that name; nothing when none has it
// (a status text then names line 0, as the workbench always showed), nor for no name.
std::optional<qint16> FindLine(const IoMap::Table<QString>& names, int count, int board,
                               const QString& name) {
  std::optional<qint16> found;
  if (name.isEmpty()) return found;
  count = std::clamp(count, 0, IoMap::kLines);
  for (int k = 0; k < count; ++k)
    if (names[size_t(k)][size_t(board)] == name) found = qint16(k);
  return found;
}

// A step that cannot be carried out fails with its own reason as the error shown, not
// the text of an earlier WAIT, which would send the operator to the wrong part of the
// machine.
qint16 Fail(Station& st, const QString& line, const QString& text) {
  st.services.SCRIPT_ERROR_TEXT = text;
  st.services.ERROR_PICTURE = QStringLiteral("NONE");
  Write_Error_Log(st, "Script_Decrypt: " + text + ": " + line);
  return 0;
}

// A line that cannot be read as its command: the reason and the line itself (without the
// stars, which would make the error dialog look for a code's file).
qint16 Refuse(Station& st, const QString& line, const QString& why) {
  return Fail(st, line, why + ": " + QString(line).remove('*').trimmed());
}

QString BoardText(int board) {
  return QStringLiteral(" ON BOARD ") + QString::number(board + 1);
}

// A step whose axis, input or output the I/O map does not have acts on nothing. A line
// that leaves the name out is told apart, so the engineer sees which word is missing.
qint16 NotFound(Station& st, const QString& line, const QString& kind, const QString& name,
                const QString& where = {}) {
  if (name.isEmpty()) return Refuse(st, line, "NO " + kind + " NAME GIVEN");
  return Fail(st, line, "NO " + kind + " NAMED " + name + where);
}

// The milliseconds of a wait given in seconds: none for a negative time, and beyond any
// sensible time (some thirty years) simply endless.
qint64 WaitMs(double seconds) {
  constexpr double kLongest = 1e9;
  return std::llround(std::clamp(seconds, 0.0, kLongest) * 1000);
}

// A script's DELAY step. The stop of the rail whose script runs (or of rail 0, which stops
// every script) and the emergency stop end it early: the runner refuses the next line
// anyway, and a machine told to stop must not sit out the rest of a long delay with its
// saw or clamps as the script left them.
void ScriptDelay(Station& st, double seconds, qint16 index) {
  const auto stopped = [&] {
    const MachineState& m = st.machine;
    return (index >= 0 && index < 4 && m.AXIS_HALT[size_t(index)] != 0) || m.AXIS_HALT[0] == 1 ||
           CHECK_FAULT(st);
  };
  const qint64 until = st.clock().elapsedMs() + WaitMs(seconds);
  for (qint64 left = until - st.clock().elapsedMs(); left > 0 && !stopped();
       left = until - st.clock().elapsedMs())
    Delay(st.clock(), double(std::min<qint64>(left, 50)) / 1000);
}

// Parses one line and, with `execute`, carries it out. Sets SCRIPT_STATUS for the
// commands that have a status text.
qint16 RunLine(Station& st, const QString& line, bool execute, qint16 index) {
  const ScriptWords w(line);
  const QString command = w[2];
  MachineState& m = st.machine;
  Parameters& p = st.shell.params;
  QString& status = st.scripts.SCRIPT_STATUS;

  if (command == QLatin1String("MOTOR")) {
    if (execute) NMC_AXIS_OFF(st, m.CURRENT_AXIS);
    return 1;
  }

  if (command == QLatin1String("DELAY")) {
    std::optional<double> seconds;
    if (const auto timer = TimerVariable(w[4], QStringLiteral("del_var")))
      seconds = p.TIMER_VALUE[size_t(*timer)];
    else
      seconds = StrictDouble(w[4]);
    status = "DELAY FOR " + StrForm(seconds.value_or(0)) + " SECONDS.";
    if (!seconds) return Refuse(st, line, QStringLiteral("DELAY WITHOUT A NUMBER OF SECONDS"));
    if (execute) ScriptDelay(st, *seconds, index);
    return 1;
  }

  if (command == QLatin1String("HOME") || command == QLatin1String("RESET")) {
    const QString name = Gather(w, 3)->name;
    const bool named = SelectAxis(st, name);
    if (execute && !named) return NotFound(st, line, QStringLiteral("AXIS"), name);
    if (command == QLatin1String("HOME")) {
      status = "HOMING " + name;
      if (execute) {
        Home_Axis(st, m.CURRENT_AXIS);
        UPDATE_CURRENT_SCREEN(st);
      }
    } else {
      status = name + " RESET";
      if (execute) RESET_COUNTER(st, m.CURRENT_AXIS);
    }
    return 1;
  }

  if (command == QLatin1String("JOG")) {
    const auto axisName = Gather(w, 3, {"FORWARD", "REVERSE"});
    if (!axisName) return Refuse(st, line, "JOG WITHOUT FORWARD OR REVERSE");
    if (!SelectAxis(st, axisName->name) && execute)
      return NotFound(st, line, QStringLiteral("AXIS"), axisName->name);
    const qint16 axis = m.CURRENT_AXIS;
    const qint16 direction = w[axisName->stop] == QLatin1String("FORWARD") ? 1 : 0;
    qint32 speed = RoundHalfEven(Val(w[axisName->stop + 1]));
    const QString mode = w[axisName->stop + 2];
    if (mode == QLatin1String("FOR")) {
      // Not the whole line either, which would jog for as many seconds as its line number.
      if (axisName->stop + 3 > w.count()) return Refuse(st, line, "JOG FOR WITHOUT SECONDS");
      const QString seconds = w[axisName->stop + 3];
      status = "MOVING FOR " + seconds + (execute ? " SECONDS." : " SECONDS");
      if (!execute) return 1;
      st.front().calibrationMessage(QStringLiteral(" Remove all Parts..."));
      Jog_Axis(st, axis, direction, speed);
      // The jog runs until its motor is switched off: the emergency stop and the axis's
      // stop flag end it early.
      const qint64 until = st.clock().elapsedMs() + WaitMs(Val(seconds));
      while (st.clock().elapsedMs() < until && m.AXIS_HALT[size_t(axis)] == 0 && !CHECK_FAULT(st))
        Delay(st.clock(), 0.05);
      m.CURRENT_AXIS = axis;
      AXIS_OFF(st);
      return 1;
    }
    if (mode != QLatin1String("UNTIL") && mode != QLatin1String("WHILE"))
      return Refuse(st, line, "JOG WITHOUT FOR, UNTIL OR WHILE");
    const auto board = MappedBoard(st, w[axisName->stop + 3] + ' ' + w[axisName->stop + 4]);
    if (!board) return Refuse(st, line, "NO SUCH BOARD");
    const auto inputName = Gather(w, axisName->stop + 5, {"(NORMAL)", "(INVERT)"});
    if (!inputName) return Refuse(st, line, "JOG WITHOUT (NORMAL) OR (INVERT)");
    const auto found = FindLine(m.IO_MAP.INPUT_NAME, m.IO_MAP.INPUT_COUNT, *board, inputName->name);
    qint16 input = found.value_or(0);
    const qint16 state = w[inputName->stop] == QLatin1String("(NORMAL)") ? 0 : 1;
    status = "MOVING " + mode + ' ' + inputName->name;
    if (!execute) return 1;
    if (!found)
      return NotFound(st, line, QStringLiteral("INPUT"), inputName->name, BoardText(*board));
    Jog_Axis(st, axis, direction, speed);
    const qint16 reached = Wait_For_Input(st, *board, input, 500, state);
    m.CURRENT_AXIS = axis;
    AXIS_OFF(st);
    // A jog whose input never came fails with that input, not with the error of some
    // earlier WAIT, which would send the operator to another part of the machine.
    if (reached == 0)
      return Fail(st, line, "JOG TIMED OUT WAITING FOR " + inputName->name + BoardText(*board));
    return reached;
  }

  if (command == QLatin1String("MOVE")) {
    const bool relative = w[3] == QLatin1String("RELATIVE");
    const auto axisName = Gather(w, 4, {"TO"});
    if (!axisName) return Refuse(st, line, "MOVE WITHOUT TO");
    // A word beyond the last reads as the whole line, whose number starts with the line's
    // own: a line that ends early would move the axis to its line number.
    if (axisName->stop + 2 > w.count())
      return Refuse(st, line, "MOVE WITHOUT A POSITION OR VARIABLE");
    if (!SelectAxis(st, axisName->name) && execute)
      return NotFound(st, line, QStringLiteral("AXIS"), axisName->name);
    const qint16 axis = m.CURRENT_AXIS;
    const size_t a = size_t(axis);
    double value = 0;
    double shownValue = 0;
    if (w[axisName->stop + 1] == QLatin1String("VARIABLE:")) {
      const QString variable = w[axisName->stop + 2];
      const bool workbench = m.motion.CUEPLAN_MODE != 0;
      if (workbench && !execute) {
        // A distance written with a fraction (12 1/2) is its decimal.
        QString typed =
            InputBox(st.dialogs(), QStringLiteral("Enter the distance to move")).trimmed();
        const auto distance = StrictSingle(GET_DECIMAL(typed));
        if (!distance) {
          status.clear();
          st.scripts.DISTANCE_CANCELLED = true;
          return 0;
        }
        m.AXIS_TARGET[a] = *distance;
      }
      if (workbench || MoveVariable(variable)) {
        value = m.AXIS_TARGET[a];
        shownValue = m.AXIS_TARGET[a] - p.MAT_OFFSET[a];
      } else {
        value = shownValue = Val(variable);
      }
    } else {
      value = shownValue = Val(w[axisName->stop + 2]);
    }
    // A relative move starts from where the axis stands: MINDIM plus its travel from
    // home, the same measure every absolute target is given in.
    double base = 0;
    if (relative) {
      const double count = Read_ENCODER(st, axis).value_or(0);
      base = p.MINDIM[a] + (p.STEPINCH[a] != 0 ? std::fabs(count / p.STEPINCH[a]) : 0);
    }
    const double target = base + value;
    const double shown = base + (execute ? value : shownValue);
    status = QString(relative ? "RELATIVE MOVE " : "ABSOLUTE MOVE ") + axisName->name + " TO " +
             (p.METRIC != 0 ? Format(shown * p.UNIT_FACTOR, "###.0") + " mm."
                            : Format(shown, "###.000") + " in.");
    if (!execute) return 1;
    float position = float(target);
    const qint16 direction = p.AXIS_DIRECTION[a];
    if (st.shell.machineRecord.DUAL == 0)
      MOVE_AXIS(st, position, axis, direction, 0);
    else if (m.motion.VERIFY_MOVE_FLAG == -1)
      VErify_Move(st, position, axis, direction);
    else
      Fast_Move(st, position, axis, direction);
    UPDATE_CURRENT_SCREEN(st);
    return 1;
  }

  if (command == QLatin1String("WAIT")) {
    double seconds = 0;
    if (w[3].contains(QLatin1String("VAR"))) {
      if (const auto timer = TimerVariable(w[4], QStringLiteral("wait_var")))
        seconds = p.TIMER_VALUE[size_t(*timer)];
    } else {
      seconds = Val(w[4]);
    }
    const auto board = MappedBoard(st, w[5] + ' ' + w[6]);
    if (!board) return Refuse(st, line, "NO SUCH BOARD");
    m.CURRENT_AXIS = *board;
    const auto inputName = Gather(w, 7, {"NOR", "INV"});
    if (!inputName) return Refuse(st, line, "WAIT WITHOUT NOR OR INV");
    const auto found = FindLine(m.IO_MAP.INPUT_NAME, m.IO_MAP.INPUT_COUNT, *board, inputName->name);
    qint16 input = found.value_or(0);
    const qint16 state = w[inputName->stop] == QLatin1String("NOR") ? 0 : 1;
    status = "WAITING FOR " + inputName->name;
    if (!execute) return 1;
    if (!found)
      return NotFound(st, line, QStringLiteral("INPUT"), inputName->name, BoardText(*board));
    QString errorText;
    int n = inputName->stop + 3;
    for (; n <= w.count() && w[n] != QLatin1String(":ERR"); ++n) errorText += ' ' + w[n];
    st.services.SCRIPT_ERROR_TEXT = errorText;
    st.services.ERROR_PICTURE = n + 2 <= w.count() ? w[n + 2] : QStringLiteral("NONE");
    const qint16 time = qint16(RoundHalfEven(std::clamp(seconds, 0.0, 32000.0)));
    return Wait_For_Input(st, m.CURRENT_AXIS, input, time, state);
  }

  if (command == QLatin1String("TURN")) {
    const qint16 state = w[3] == QLatin1String("ON") ? 1 : 0;
    const auto number = StrictInteger(w[5]);
    if (!number || *number < 0 || *number > 4) return Refuse(st, line, "NO SUCH BOARD");
    const qint16 board = *number == 0 ? 0 : qint16(*number - 1);
    m.CURRENT_AXIS = board;
    const QString name = Gather(w, 6)->name;
    const auto found = FindLine(m.IO_MAP.OUTPUT_NAME, m.IO_MAP.OUTPUT_COUNT, board, name);
    qint16 output = found.value_or(0);
    status = (state ? "ACTIVATING " : "DE-ACTIVATING ") + name;
    if (!execute) return 1;
    if (!found) return NotFound(st, line, QStringLiteral("OUTPUT"), name, BoardText(board));
    Activate_Output(st, board, output, state);
    return 1;
  }

  // LOOP lines are the runners' own: one reaching here lies inside a later loop's range.
  if (command == QLatin1String("LOOP"))
    return Refuse(st, line, QStringLiteral("LOOPS DO NOT NEST"));
  return Refuse(st, line, QStringLiteral("UNKNOWN COMMAND"));
}

}  // namespace

qint16 Script_Decrypt(Station& st, const QString& Textline, qint16 index) {
  if (st.shell.DEMO != 0 || Textline.isEmpty()) return 0;
  if (st.machine.AXIS_HALT[0] == 1) {
    st.services.SCRIPT_ERROR_TEXT = QStringLiteral("RAIL 1 IS STOPPED");
    st.services.ERROR_PICTURE = QStringLiteral("NONE");
    return 0;
  }
  return RunLine(st, Textline, true, index);
}

QString Script_Status(Station& st, const QString& Textline, qint16 index) {
  st.scripts.DISTANCE_CANCELLED = false;
  if (st.shell.DEMO != 0 || Textline.isEmpty()) return {};
  RunLine(st, Textline, false, index);
  return st.scripts.SCRIPT_STATUS;
}
