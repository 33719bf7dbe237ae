#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class Database;
class Station;

// The OPTIONS row: the one row of table OPTIONS in OPTIONS.MDB, holding the operator
// options of the options screen.

// Creates OPTIONS.MDB with table OPTIONS and its row when the database does not exist.
// Always true; a step that fails is reported with the engine's error and the next runs.
bool Check_Options_DB(Station& st);

// What became of the options row at a write.
enum class OptionsRowWrite {
  Written,
  // No database, table or row to write (the next start makes the row again from the values
  // the parameter files hold).
  Absent,
  // The row is there and refused the values (the database held by another program, a full
  // disk): the next start reads the old ones from it.
  Refused,
};

// Writes the current values into the row (ENABLE_REPORTING is not written).
OptionsRowWrite Update_Options(Station& st);

// Sets columns of the first row of table OPTIONS in the open OPTIONS.MDB, each one the table
// holds: a table of an older layout lacks some of the later columns, and the values of the
// others are kept all the same. False when the row cannot be written.
bool Write_Options_Columns(Database& db, const QList<std::pair<QString, QVariant>>& values);

// Sets column DEMO of the row on or off, ignoring every error.
void Set_Demo_On(Station& st);
void Set_Demo_Off(Station& st);

// The last step of Load_Defaults: the row's values override those of the parameter files.
// A row that cannot be read is reported once and read again; one that still cannot be read is
// made again from the values held (a damaged database is first restored from OPTIONS.mak when
// that copy exists; a locked one is named and left as it is).
void readOptionsRow(Station& st);
