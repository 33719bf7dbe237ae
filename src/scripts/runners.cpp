#include "scripts/runners.h"

#include <QLineEdit>
#include <QPointer>

#include "machine/machine_io.h"
#include "scripts/error_picture.h"
#include "scripts/interpreter.h"
#include "scripts/load_prompt.h"
#include "scripts/script_file.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

const QString kNoScript = QStringLiteral("NO SCRIPT LOADED!!!");

// A file that cannot be run as a script: the operator is told why and the rail stops, so
// the caller does not carry on with a machine that did not do its step.
void RefuseScript(Station& st, const QString& name, qint16 rail, const QString& why) {
  if (rail >= 0 && rail < 4) st.machine.AXIS_HALT[size_t(rail)] = 1;
  Write_Error_Log(st, name + ": " + why);
  MsgBox(st.dialogs(), "SCRIPT " + name + ": " + why, msgbox::Critical, name);
}

std::optional<QStringList> LoadScript(Station& st, const QString& name, const QString& path,
                                      qint16 rail, const QString& title) {
  const ScriptLines file = Read_Script_Lines(path);
  switch (file.status) {
    case ScriptLines::Status::Ok:
      return file.lines;
    case ScriptLines::Status::Unreadable:
      // Not run is not done: the rail stops, so the caller does not go on as if the step had
      // been carried out (a saw stroke booked as a cut piece).
      if (rail >= 0 && rail < 4) st.machine.AXIS_HALT[size_t(rail)] = 1;
      Write_Error_Log(st, name + ": cannot be read");
      MsgBox(st.dialogs(), kNoScript, msgbox::OkOnly, title);
      return std::nullopt;
    case ScriptLines::Status::NoMarker:
      RefuseScript(st, name, rail, QStringLiteral("NO START LINE \"--- Start CuePlan ---\""));
      return std::nullopt;
    case ScriptLines::Status::TooLong:
      RefuseScript(st, name, rail,
                   QStringLiteral("MORE THAN %1 COMMAND LINES").arg(kMaxScriptLines));
      return std::nullopt;
  }
  return std::nullopt;
}

bool IsSawOff(const QString& name) {
  return name.toUpper().contains(QLatin1String("SAW_OFF"));
}

}  // namespace

void READ_SCRIPT(Station& st, const QString& FILE_NAME, qint16 index) {
  if (st.shell.DEMO != 0 || st.shell.MENU_BUSY != 0) return;
  if (index < 0 || index > 3) return;
  const size_t rail = size_t(index);
  MachineState& m = st.machine;
  Write_Motion_Log(st, FILE_NAME);
  // The flag holds the screens' position display while the homing script runs, and only
  // then: a homing script that is missing, cannot be run or is stopped part way must not
  // leave every later move without its display.
  struct HomingRun {
    qint16* flag = nullptr;
    ~HomingRun() {
      if (flag) *flag = 0;
    }
  } homing;
  if (FILE_NAME == QLatin1String("home.scr")) {
    m.motion.HOMING_FLAG = -1;
    homing.flag = &m.motion.HOMING_FLAG;
  }

  const auto path = Find_Script(st, FILE_NAME);
  if (!path) return;
  const auto lines = LoadScript(st, FILE_NAME, *path, index, FILE_NAME);
  if (!lines) return;
  const ScriptOrder order = Script_Order(*lines);
  if (!order.error.isEmpty()) {
    RefuseScript(st, FILE_NAME, index, order.error);
    return;
  }
  Install_Error_Picture(st);

  const bool sawOff = IsSawOff(FILE_NAME);
  for (size_t step = 0; step < order.indices.size();) {
    // The saw-off script runs under the emergency stop too: switching the saw and the clamps
    // off is what it is for, and an output left on comes back on with the release.
    if (!sawOff && m.AXIS_HALT[rail] == 0 && CHECK_FAULT(st)) Halt_All_Axes(st);
    if (m.AXIS_HALT[rail] != 0) {
      m.AXIS_HALT[rail] = 1;
      if (!sawOff) Saw_Off(st);
      return;
    }
    if (Script_Decrypt(st, (*lines)[order.indices[step]], index) != 0) {
      // Queued presses run after every step, so that STOP also ends a loop of steps that
      // never wait (outputs switched over and over). Not in the saw-off script: a second
      // STOP pressed while it runs must not leave the rest of the machine switched on.
      if (!sawOff) st.clock().idle(0);
      ++step;
      continue;
    }
    switch (ERROR_MSGBOX(st, st.services.SCRIPT_ERROR_TEXT)) {
      case msgbox::Retry:
        continue;
      case msgbox::Abort:
        if (!sawOff) {
          Saw_Off(st);
          st.run.RAIL_ONLINE[rail] = 0;
          // The saw-off stops rail 0 only: the aborted rail must not go on with the next
          // script of its step (a move, a cut).
          m.AXIS_HALT[rail] = 1;
        }
        return;
      case msgbox::Cancel:
        return;
      default:
        ++step;
        break;
    }
  }
  // The emergency stop may have cut the last step short (a delay, a wait for an input): the
  // script ends as at any other step, every axis halted, so that the caller's halt check does
  // not take it for done (a saw stroke for a cut piece).
  if (m.AXIS_HALT[rail] == 0 && CHECK_FAULT(st)) {
    Halt_All_Axes(st);
    if (!sawOff) Saw_Off(st);
  }
  m.motion.HOMING_FLAG = 0;
}

void Saw_Off(Station& st) {
  st.machine.AXIS_HALT[0] = 0;
  READ_SCRIPT(st, QStringLiteral("saw_OFF.scr"), 0);
  st.machine.AXIS_HALT[0] = 1;
}

void VErify_Position(Station& st, qint16 index) {
  st.machine.motion.VERIFY_MOVE_FLAG = -1;
  READ_SCRIPT(st, "MOVE" + QString::number(index) + ".scr", index);
  Write_Motion_Log(st, QStringLiteral("VERIFY MOVE0"));
}

void Run_Notch_Script(Station& st, float position) {
  st.machine.AXIS_TARGET[0] = position;
  READ_SCRIPT(st, QStringLiteral("notch.scr"), 0);
}

namespace {

bool Active(Station& st, int input) {
  return st.machine.motion.INPUT_STATE[size_t(input)] == -1;
}

// The load-material prompt of a homing: shown while the load inputs ask for material,
// with a scrolling message. The prompt's button stops the axis, which ends the wait too
// (on the ISA controller nothing refreshes the inputs here).
void LoadMaterialPrompt(Station& st, qint16 axis) {
  Read_Inputs(st);
  if (!Active(st, 4)) return;
  QPointer<frmLOAD_MACHINE> prompt = new frmLOAD_MACHINE(st);
  prompt->show();
  while (prompt && Active(st, 0) && Active(st, 4) && Active(st, 5) &&
         st.machine.AXIS_HALT[size_t(axis)] == 0) {
    QString text = prompt->text1->text();
    if (text == QLatin1String("  "))
      text = QString(49, ' ') + "PLEASE LOAD MATERIAL INTO MACHINE AND PRESS CONTINUE!" +
             QString(3, ' ');
    prompt->text1->setText(text.mid(1));
    Delay(st.clock(), 0.1);
    Read_Inputs(st);
  }
  st.front().enableAfterLoad();
  delete prompt.data();
}

}  // namespace

bool READ_HOME(Station& st, qint16 axis) {
  if (st.shell.MENU_BUSY != 0 || st.shell.DEMO != 0) return true;
  if (st.shell.machineRecord.Fabricate != 1) return true;
  if (axis < 0 || axis > 3) return true;
  MachineState& m = st.machine;
  m.motion.HOMING_FLAG = -1;
  m.AXIS_HALT[size_t(axis)] = 0;

  // A homing that did not run to its end has not homed the machine: the moves must not
  // take the axis's counts as positions, and the caller's run stops here. Nor has a homing
  // script that is missing or cannot be run.
  const auto notHomed = [&] {
    m.motion.HOMING_FLAG = 0;
    m.MACHINE_HOMED = 0;
    m.AXIS_HALT[size_t(axis)] = 1;
    return false;
  };

  const QString name = "HOME" + QString::number(axis) + ".scr";
  const auto path = Find_Script(st, name);
  if (!path) {
    MsgBox(st.dialogs(), kNoScript, msgbox::OkOnly, QStringLiteral("READ_HOME"));
    return notHomed();
  }
  const auto lines = LoadScript(st, name, *path, axis, QStringLiteral("READ_HOME"));
  if (!lines) return notHomed();
  const ScriptOrder order = Script_Order(*lines);
  if (!order.error.isEmpty()) {
    RefuseScript(st, name, axis, order.error);
    return notHomed();
  }

  LoadMaterialPrompt(st, axis);

  // The stop flag is tested once per line of the file, a LOOP line before its repetitions, not
  // inside them. The emergency stop ends the homing before any step: the delays it cuts short
  // must not hurry the rest of the script on, switching on outputs that come on with the
  // release.
  int lastLine = -1;
  for (size_t step = 0; step < order.indices.size(); ++step) {
    const int line = order.indices[step];
    if (CHECK_FAULT(st)) return notHomed();
    if (order.fileLines[step] != lastLine) {
      if (m.AXIS_HALT[size_t(axis)] != 0) return notHomed();
      lastLine = order.fileLines[step];
    }
    for (;;) {
      if (Script_Decrypt(st, (*lines)[line], m.CURRENT_AXIS) != 0) {
        st.clock().idle(0);
        break;
      }
      const int answer = MsgBox(st.dialogs(), st.services.SCRIPT_ERROR_TEXT, msgbox::RetryCancel);
      if (answer == msgbox::Retry) continue;
      if (answer == msgbox::Cancel) return notHomed();
      break;
    }
  }
  m.motion.HOMING_FLAG = 0;
  // The last line may have stopped the axis (a failed move), or the emergency stop cut it
  // short: no line is left to test it.
  if (m.AXIS_HALT[size_t(axis)] != 0 || CHECK_FAULT(st)) return notHomed();
  return true;
}
