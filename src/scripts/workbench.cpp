/*
 * Keeps the workbench's copy of the I/O names, levels and axis settings in step with the values
 * held by the machine and the shell parameters. One call fills the copy from the I/O map; after
 * that each setter or toggle changes both sides together, so the captions built from the copy
 * match what the machine uses. The remaining functions check a typed name and build captions and
 * list entries without changing any state.
 */
#include "scripts/workbench.h"

#include <algorithm>

#include "services/dialogs.h"
#include "services/station.h"

namespace {

// Out-of-range numbers go to the nearest end instead of outside the array: with size 4, -1 becomes
// 0 and 7 becomes 3.
size_t Index(int value, int size) {
  return size_t(std::clamp(value, 0, size - 1));
}

}  // namespace

void Copy_IO_Map_To_Workbench(Station& st) {
  st.scripts.workbench.copy = Header_From_IO_Map(st);
}

// A blank answer gives nothing without a message; only a comma is reported. Storing the name is
// left to the caller.
std::optional<QString> Typed_Signal_Name(Station& st, const QString& answer, const QString& title) {
  const QString name = answer.trimmed();
  if (name.isEmpty()) return std::nullopt;
  if (name.contains(QLatin1Char(','))) {
    MsgBox(st.dialogs(), QStringLiteral("A NAME CANNOT HOLD A COMMA."), msgbox::Exclamation, title);
    return std::nullopt;
  }
  return name;
}

void Set_Signal_Name(Station& st, Signal kind, int board, int k, const QString& name) {
  const size_t b = Index(board, IoMap::kBoards), line = Index(k, IoMap::kLines);
  IoMap& map = st.machine.IO_MAP;
  CuePlanHeader& copy = st.scripts.workbench.copy;
  if (kind == Signal::Input) {
    map.INPUT_NAME[line][b] = name;
    copy.inputName[line][b] = name;
  } else {
    map.OUTPUT_NAME[line][b] = name;
    copy.outputName[line][b] = name;
  }
}

bool Toggle_Signal_Level(Station& st, Signal kind, int board, int k) {
  const size_t b = Index(board, IoMap::kBoards), line = Index(k, IoMap::kLines);
  IoMap& map = st.machine.IO_MAP;
  CuePlanHeader& copy = st.scripts.workbench.copy;
  // The copy's flag decides the new level and the map follows it, so even if the two differed
  // before, they agree after one toggle.
  bool& normal = kind == Signal::Input ? copy.inputNormal[line][b] : copy.outputNormal[line][b];
  qint16& level = kind == Signal::Input ? map.INPUT_LEVEL[line][b] : map.OUTPUT_LEVEL[line][b];
  normal = !normal;
  level = normal ? 1 : 0;
  return normal;
}

void Set_Axis_Name(Station& st, int axis, const QString& name) {
  const size_t a = Index(axis, IoMap::kBoards);
  st.machine.AXIS_NAME[a] = name;
  st.scripts.workbench.copy.axisName[a] = name;
}

bool Toggle_Axis_Direction(Station& st, int axis) {
  const size_t a = Index(axis, IoMap::kBoards);
  bool& forward = st.scripts.workbench.copy.axisForward[a];
  forward = !forward;
  st.shell.params.AXIS_DIRECTION[a] = forward ? 1 : 0;
  return forward;
}

QStringList Input_Entries(const CuePlanHeader& copy) {
  QStringList entries;
  // The count comes from the header and indexes the name arrays, so it is held within their size.
  const int count = std::clamp<int>(copy.inputCount, 0, IoMap::kLines);
  for (int b = 0; b < IoMap::kBoards; ++b)
    for (int j = 0; j < count; ++j) {
      const QString entry =
          Input_Board_Caption(copy, b) + QLatin1Char(' ') + copy.inputName[size_t(j)][size_t(b)];
      // Entries run by board, then by input, in NORMAL and INVERT pairs: with two inputs per
      // board, the first input of the second board is at 4 and 5.
      entries << entry + QStringLiteral(" (NORMAL)") << entry + QStringLiteral(" (INVERT)");
    }
  return entries;
}

QString Board_Caption(int board) {
  return QStringLiteral("BOARD %1").arg(board + 1);
}

QString Input_Board_Caption(const CuePlanHeader& copy, int board) {
  return copy.boardsFromZero ? QStringLiteral("BOARD %1").arg(board) : Board_Caption(board);
}
