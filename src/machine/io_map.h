#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "machine/motion_state.h"

class Station;

// The marker that ends the header of a machine script and starts its command lines.
inline const QString kCuePlanMarker = QStringLiteral("--- Start CuePlan ---");

// Where the machine's main script is: CUEPLAN\cp.scr, else cp.scr in the program folder.
QString CuePlan_Main_File(Station& st);

// Fills the I/O map (and the axis names and directions) from the header of cp.scr. Stops
// quietly where the file ends or a line cannot be used; what was stored so far stays.
void Load_IO_Map(Station& st);
// The same from the text of a header; boards numbered from 1 or from 0.
void Read_IO_Map(Station& st, const QString& text);

// The names offered by the workbench's Move, Wait and Delay dialogs, from MOVE_VAR.ini,
// WAIT_VAR.ini or DEL_VAR.INI (the ini folder's copy first): items separated by commas or
// line ends, double quotes around an item removed, in file order. Empty when the file is
// missing.
QStringList Variable_List(Station& st, const QString& fileName);

// The header as the workbench writes it: levels and directions as booleans (true NORMAL,
// true FORWARD).
struct CuePlanHeader {
  IoMap::Table<QString> inputName, outputName;
  IoMap::Table<bool> inputNormal{}, outputNormal{};
  std::array<QString, IoMap::kBoards> axisName;
  std::array<bool, IoMap::kBoards> axisForward{};
  qint16 inputCount = 0, outputCount = 0;
  // The boards are written as BOARD 0 to 3, as the station's main script numbers them, so
  // that the board numbers of its WAIT and JOG lines keep pointing at the same boards.
  bool boardsFromZero = false;
};
// The workbench's copy of the present I/O map.
CuePlanHeader Header_From_IO_Map(Station& st);

// The whole text of a machine-script file (lines ended by CR LF): the stamp, the file
// name, the four board blocks, the marker and the command lines.
QString CuePlan_Text(const CuePlanHeader& header, const QString& fileName,
                     const QStringList& commandLines, const QDateTime& when);
// Writes the file under `path` and again as cp.scr in the same folder (the saved script
// becomes the machine's main file). False when either file could not be written.
bool Write_CuePlan_File(Station& st, const QString& path, const CuePlanHeader& header,
                        const QStringList& commandLines);
