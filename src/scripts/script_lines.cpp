#include "scripts/script_lines.h"

#include "scripts/command_dialogs.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/station.h"

namespace {

const QString kNull = QStringLiteral("null");
const QString kPrefixEnd = QStringLiteral(": ");

// Typed seconds as the one word the interpreter reads: a time typed with a fraction (1 1/2)
// is written as its decimal; text that is no number gives nothing. The words after the
// seconds are read by their place, so a blank in the time would shift the board of a WAIT
// (the step refused), and a DELAY of 1 1/2 would wait 1 s.
std::optional<QString> Seconds_Word(const QString& typed) {
  QString seconds = typed.trimmed();
  if (seconds.isEmpty()) return std::nullopt;
  GET_DECIMAL(seconds);
  if (!StrictDouble(seconds)) return std::nullopt;
  return seconds;
}

// A typed line number or count of a LOOP line: the runners read each as one whole number
// at its place among the line's words, so blanks around it (which shift the count off its
// place) are dropped, and text that is no whole number gives nothing: such a loop line
// could not be run, and no script holding it would run at all.
std::optional<QString> Whole_Word(const QString& typed) {
  const QString number = typed.trimmed();
  if (number.isEmpty() || !StrictInteger(number)) return std::nullopt;
  return number;
}

}  // namespace

QString Line_Prefix(int number) {
  return QStringLiteral("%1: ").arg(number, 3, 10, QLatin1Char('0'));
}

void ScriptLineList::add(const QString& command) {
  if (selected < 0 || selected >= lines.size()) {
    lines << Line_Prefix(int(lines.size()) + 1) + command;
  } else {
    lines.insert(selected, command);
    renumber();
  }
  selected = -1;
}

void ScriptLineList::renumber() {
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // A number prefix is ": " within the first four characters; from line 1000 on the
    // number is too long to be seen as one.
    const qsizetype at = line.indexOf(kPrefixEnd);
    if (at >= 0 && at <= 3) line = line.mid(at + kPrefixEnd.size());
    lines[i] = Line_Prefix(i + 1) + line;
  }
}

void ScriptLineList::deleteSelected() {
  if (selected < 0 || selected >= lines.size()) return;
  lines.removeAt(selected);
  selected = -1;
  renumber();
}

void ScriptLineList::scroll() {
  if (lines.isEmpty()) {
    selected = -1;
  } else if (selected < 0) {
    selected = 0;
  } else if (selected >= lines.size() - 1) {
    selected = -1;
  } else {
    ++selected;
  }
}

QString Build_Motor_Off() {
  return QStringLiteral("MOTOR OFF");
}
QString Build_Home(const QString& axisName) {
  return QStringLiteral("HOME ") + axisName;
}
QString Build_Reset(const QString& axisName) {
  return QStringLiteral("RESET ") + axisName;
}

std::optional<QString> Build_Jog(Station& st, const QString& axisName, QWidget* parent) {
  form_CP_JOG_CONTROL dialog(st, parent);
  Show_Command_Dialog(st, dialog);
  const WorkbenchState& wb = st.scripts.workbench;
  if (wb.CP_JOG_DIRECTION == kNull || wb.CP_JOG_MODE == kNull) return std::nullopt;
  return QStringLiteral("JOG ") + axisName + ' ' + wb.CP_JOG_DIRECTION + ' ' + wb.CP_JOG_MODE +
         ' ' + wb.CP_JOG_ARGUMENT;
}

std::optional<QString> Build_Delay(Station& st, QWidget* parent) {
  form_CP_DELAY_CONTROL dialog(st, parent);
  Show_Command_Dialog(st, dialog);
  const QString choice = st.scripts.workbench.CP_DELAY_CHOICE;
  if (choice == kNull) return std::nullopt;
  if (choice == QLatin1String("SECONDS")) {
    const auto seconds =
        Seconds_Word(InputBox(st.dialogs(), QStringLiteral("Enter Delay in Seconds"),
                              QStringLiteral("Delay"), QStringLiteral("0.0")));
    if (!seconds) return std::nullopt;
    return QStringLiteral("DELAY SEC: ") + *seconds;
  }
  return QStringLiteral("DELAY VAR: ") + choice;
}

std::optional<QString> Build_Loop(Station& st, QWidget* parent) {
  const auto line =
      Whole_Word(InputBox(st.dialogs(), QStringLiteral("Enter Line Number to Loop to..."),
                          QStringLiteral("Loop to Line Number")));
  if (!line) return std::nullopt;
  form_CP_LOOP_CONTROL dialog(st, parent);
  Show_Command_Dialog(st, dialog);
  const WorkbenchState& wb = st.scripts.workbench;
  const QString head = QStringLiteral("LOOP TO LINE NUM: ") + *line;
  if (wb.CP_LOOP_CONDITION == kNull) {
    const auto count = Whole_Word(
        InputBox(st.dialogs(), QStringLiteral("Enter Number of Times to Perform Loop..."),
                 QStringLiteral("Number of Loops")));
    if (!count) return std::nullopt;
    return head + QStringLiteral(" LOOP CNT: ") + *count;
  }
  return head + ' ' + wb.CP_LOOP_CONDITION + ' ' + wb.CP_LOOP_CONDITION_INPUT;
}

std::optional<QString> Build_Move(Station& st, const QString& axisCaption, QWidget* parent) {
  WorkbenchState& wb = st.scripts.workbench;
  wb.CP_MOVE_MODE.clear();
  form_CP_MOVE_CONTROL dialog(st, parent);
  Show_Command_Dialog(st, dialog);
  QString target;
  if (wb.CP_MOVE_TARGET == kNull) return std::nullopt;
  if (wb.CP_MOVE_TARGET == QLatin1String("POSITION")) {
    if (wb.CP_MOVE_MODE.isEmpty()) return std::nullopt;
    QString position =
        InputBox(st.dialogs(), QStringLiteral("Enter Position in Inches"),
                 wb.CP_MOVE_MODE + QStringLiteral(" Move to Position"), QStringLiteral("0.000"));
    if (position.isEmpty()) return std::nullopt;
    // The interpreter reads the position as one word: a position typed with a fraction (12
    // 1/2) is written as its decimal, and one that is no number is not written at all (the
    // axis would go to the number it starts with, 12).
    position = GET_DECIMAL(position);
    if (!StrictDouble(position)) return std::nullopt;
    target = QStringLiteral(" TO POSITION: ") + position + QStringLiteral(" INCHES");
  } else {
    target = QStringLiteral(" TO VARIABLE: ") + wb.CP_MOVE_TARGET;
  }
  QString line = QStringLiteral("MOVE ") + wb.CP_MOVE_MODE.toUpper() + ' ' + axisCaption + target;
  if (wb.CP_MOVE_CONDITION != kNull)
    line += ' ' + wb.CP_MOVE_CONDITION + ' ' + wb.CP_MOVE_CONDITION_INPUT;
  return line;
}

std::optional<QString> Build_Wait(Station& st, const QString& boardCaption,
                                  const QString& inputName, QWidget* parent) {
  form_CP_WAIT_CONTROL dialog(st, parent);
  Show_Command_Dialog(st, dialog);
  const WorkbenchState& wb = st.scripts.workbench;
  const QString mode = wb.CP_WAIT_MODE;
  QString value;
  if (mode == QLatin1String("SEC1") || mode == QLatin1String("SEC0")) {
    value = Seconds_Word(InputBox(st.dialogs(), QStringLiteral("Enter Wait Time in Seconds"),
                                  QStringLiteral("Wait for Input"), QStringLiteral("0.0")))
                .value_or(QString());
  } else if (mode == QLatin1String("VAR1") || mode == QLatin1String("VAR0")) {
    value = wb.CP_WAIT_VALUE;
  } else {
    return std::nullopt;
  }
  if (value.isEmpty()) return std::nullopt;
  const QString code =
      InputBox(st.dialogs(), QStringLiteral("Enter Error Code"), QStringLiteral("Error Code"));
  if (code.isEmpty()) return std::nullopt;
  QString picture;
  if (MsgBox(st.dialogs(), QStringLiteral("Attach Error Picture?"), msgbox::YesNo,
             QStringLiteral("Error Picture")) == msgbox::Yes)
    picture = InputBox(st.dialogs(), QStringLiteral("Enter Error Picture Name"),
                       QStringLiteral("Error Picture"));
  QString line = QStringLiteral("WAIT ") + mode + QStringLiteral(": ") + value + ' ' +
                 boardCaption + ' ' + inputName +
                 (mode.endsWith('1') ? QStringLiteral(" NOR") : QStringLiteral(" INV")) +
                 QStringLiteral(" ERR CODE: ") + code;
  if (!picture.isEmpty()) line += QStringLiteral(" :ERR PICT: ") + picture;
  return line;
}

std::optional<QString> Build_Output(Station& st, const QString& boardCaption,
                                    const QString& outputName, QWidget* parent) {
  form_CP_ON_OFF dialog(st, parent);
  Show_Command_Dialog(st, dialog);
  const QString command = st.scripts.workbench.CP_OUTPUT_COMMAND;
  if (command.isEmpty()) return std::nullopt;
  return command + boardCaption + ' ' + outputName;
}
