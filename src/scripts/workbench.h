#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "machine/io_map.h"

class Station;

// The logic of the workbench's start, I/O naming and axis naming screens: the
// workbench's copy of the I/O map, and names, levels and directions changed in the live
// I/O map and the copy together.

// Fills the workbench's copy from the live I/O map (the start screen does it whenever it
// comes to the front).
void Copy_IO_Map_To_Workbench(Station& st);

// A name typed for a signal or an axis, as it is stored: blanks at either end dropped.
// Nothing for an empty answer (nothing changes). A name that holds a comma is refused
// with a message: the header's fields are separated by commas, so such a name would
// shift the level behind it and end the loading of the I/O map at the next start.
std::optional<QString> Typed_Signal_Name(Station& st, const QString& answer, const QString& title);

enum class Signal { Input, Output };
// Names input or output k of a board in the live map and the copy.
void Set_Signal_Name(Station& st, Signal kind, int board, int k, const QString& name);
// Switches the level of input or output k of a board between NORMAL and INVERT in the
// live map and the copy; true when it is NORMAL afterwards. The live level is in force
// at once for every input read and output switched.
bool Toggle_Signal_Level(Station& st, Signal kind, int board, int k);

void Set_Axis_Name(Station& st, int axis, const QString& name);
// Switches the direction of an axis; true when it is FORWARD afterwards.
bool Toggle_Axis_Direction(Station& st, int axis);

// The inputs the Move, Jog and Loop dialogs offer: per board and input, first
// "BOARD 1 NAME (NORMAL)", then the same with " (INVERT)".
QStringList Input_Entries(const CuePlanHeader& copy);

// The caption of a board button: "BOARD" and the board number (index + 1).
QString Board_Caption(int board);
// The board of an input as WAIT and JOG lines name it: numbered as the main script's header
// numbers its boards (from 0 or from 1), which is how the interpreter reads it back.
QString Input_Board_Caption(const CuePlanHeader& copy, int board);
