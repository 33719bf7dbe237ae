#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class Station;

// What the material screen's buttons do to EXTRUSION and to the material record, without
// the window. Rows are known by their row id; every call opens MATERIAL.MDB and closes it.

// On a two-saw machine a row without a second kerf takes the first.
void Verify_Saw_KERFS(Station& st);

// The screen coming to the front for MATERIAL_AXIS: finds CUR_PART_NAME of the axis and
// loads its row (not when it is the first row); an unknown part gets a new row with the
// current trim and kerf. The row to make current, nothing for the first row.
struct MaterialLookup {
  std::optional<qint64> rowId;
  bool added = false;  // the part was unknown: the screen comes to the top for it
};
MaterialLookup Material_Lookup(Station& st);

// SELECT PART, up to leaving the screen: the row into the record of MATERIAL_AXIS (both
// saws on a two-saw machine), the row's optimize switch, the parameter files, every
// stock quantity back to 9999. Every step runs even when one before it failed.
void Select_Material(Station& st, qint64 rowId);
// SELECT PART once the screen is gone: releases the waiting caller, optimizes the rail
// when the choice was asked for that, and clears the offset correction.
void Finish_Material_Choice(Station& st);
// The screen closed without a choice: a waiting caller goes on with Cancelled.
void Cancel_Material_Choice(Station& st);

// ADD: a row "PART" with the stock length, kerf and trim of axis 0.
std::optional<qint64> Add_Material(Station& st);
// COPY, after asking: a new row with the values of `rowId` under a name the operator
// types. The record of the axis is left as it was.
std::optional<qint64> Copy_Material(Station& st, qint64 rowId);
// DELETE, after asking. False when nothing was deleted.
bool Delete_Material(Station& st, qint64 rowId);
// SEARCH: the first part, in name order, whose name starts with the typed text.
std::optional<qint64> Search_Material(Station& st);
// Ctrl+Alt+K: one kerf for every row (both saws). False when the answer was cancelled or
// not a number (which is said); nothing is changed then.
bool Global_Kerf_Change(Station& st);
