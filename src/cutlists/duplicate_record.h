#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

#include "cutlists/cutlist_record.h"

class Station;

// A cut-list row filled from one delimited order line with the merge field numbers
// (MERGE_FIELD, in OrderColumn order). A column whose field number is 0 takes its
// stand-in: FINISH "NONE", ORDER, BIN_INFO and REMARKS a blank, MACHINE 0. The part name
// and the columns the line does not give keep the table's defaults. Nothing when the
// length or the machine number is not a number, or the quantity or machine number does
// not fit its column.
std::optional<CUTLIST_RECORD> duplicateRecordRow(const QString& LineString,
                                                 const QString& Delimiter,
                                                 const std::array<qint16, 9>& field);

// Adds the row of one delimited order line to the list table `list` of the station's list
// database, and, when the cut-list screen shows that list, moves the screen to the new
// row. On build code 25 the line "Duplicate Record  -- <date>  <time>" is appended to
// MERGE.log first. False when the line gives no row or the row could not be stored.
bool Duplicate_Record(Station& st, const QString& list, const QString& LineString,
                      const QString& Delimiter);
