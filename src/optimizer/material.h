#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <optional>

class Database;
class RecordSet;
class Station;

// The material master: table EXTRUSION of MATERIAL.MDB, one row per profile, and the
// material record of each axis that the cutting, optimizing and labelling code reads.
// Rows hold lengths in the display unit (millimetres when METRIC is set); the record
// holds inches.

// The row, other than `exceptRowId`, that holds a part name already (names compare
// without regard to case); nothing when the name is free. Every lookup by name finds one
// row only, so a second row of a name would never be loaded.
std::optional<qint64> Material_Name_Row(Database& db, const QString& name, qint64 exceptRowId = -1);
// Says that a part name is taken: "PART <name> IS ALREADY IN THE MATERIAL LIST."
void Material_Name_Taken(Station& st, const QString& name);

// Renames the part of row `rowId`. When no other row keeps the old name (and it is not the
// name "PART" that ADD gives a new row), the drop racks follow: their drops of the part and
// their accepted-product entries take the new name, so that the stock filed under the old
// name still reaches the optimizer. The master and the racks change in one transaction: all
// of it or nothing. False, with `error`, on failure.
bool Rename_Material_Part(Station& st, qint64 rowId, const QString& newName, QString& error);

// The ways a row is loaded into the record of MATERIAL_AXIS; they differ in what they
// take (see LoadMaterialRow).
enum class MaterialLoader {
  SelectPart,  // the material screen's SELECT PART: everything, both saws on a two-saw machine
  Activate,    // the material screen coming to the front
  Copy,        // the material screen's COPY: no multiplier, no switch, no parameter save
  LoadPart,    // LOAD_PART_MATERIAL
  LoadPart2,   // LOAD_PART_MATERIAL2
};

// Loads the current row of a set over EXTRUSION into the record of MATERIAL_AXIS. `name`
// replaces the row's PART_NAME when given (the material screen passes the trimmed name).
void LoadMaterialRow(Station& st, RecordSet& row, MaterialLoader loader, const QString& name = {});

// Adds a row to EXTRUSION of an open MATERIAL.MDB with the given column values (columns
// the table lacks are left out, the others keep their defaults). Its row id; nothing, and
// the error logged, when it could not be added.
std::optional<qint64> Insert_Material_Row(Station& st, Database& db, const QVariantMap& values);

// The material of a part into the record of MATERIAL_AXIS; a missing part leaves the axis
// with an empty CUR_PART_NAME and its other values as they were.
void LOAD_PART_MATERIAL(Station& st, const QString& partName);

// As LOAD_PART_MATERIAL, with the window-list stock rule; a missing part gets a new row
// and the material screen (not on build 25), and the call returns when the screen ends.
void LOAD_PART_MATERIAL2(Station& st, const QString& partName);

// Asks for an offset correction (in the display unit) and adds it to the part's OFFSET and
// to MAT_OFFSET of axis `Index`. False when nothing changed (keypad left, part missing).
bool Adjust_Part_OFFSET(Station& st, const QString& PT_NAME, int Index);

// Corrects the offset from a measured piece; -1 when rail 0's stock was re-filed.
qint16 Adjust_OFFSET(Station& st, const QString& PT_NAME, const QString& Expected_Size, int Index);

void CHANGE_MATERIAL_PARAMETERS(Station& st, const QString& dPART, const QString& dSTOCK_SIZE,
                                const QString& dKerf);
QString GET_Match_Name(Station& st, const QString& partName);
// Every non-empty REMARKS of the table, each followed by character 250.
QString GET_Match_Parts(Station& st);
float GET_DROP_ADJUST(Station& st, const QString& partName);

// Imports a comma-separated profile list into EXTRUSION; `EMPTY_DATABASE` 6 (Yes)
// empties the table first.
void MERGE_MATERIAL(Station& st, const QString& MergeFile, int EMPTY_DATABASE);
