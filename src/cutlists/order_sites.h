#pragma once

#include <QStringList>

#include "cutlists/order_format.h"

// The order files of fixed layout, each made for one plant's order system. Their field
// places are fixed: the merge settings' field numbers and widths do not apply, and none of
// them filters by machine. Each reads every line before it gives anything back; a line it
// cannot read ends the parse with an error naming that line. Blank lines give no row.

// MERGE_TYPE 3: comma lines, each a count of units of two pieces.
OrderParse MERGE_COUNTED_CSV(const QStringList& lines, const OrderFormat& format);
// MERGE_TYPE 4: fixed columns, one row per line.
OrderParse MERGE_COLUMNS(const QStringList& lines, const OrderFormat& format);
// MERGE_TYPE 5: a printed report of glazing units with muntin grids.
OrderParse MERGE_GLASS_REPORT(const QStringList& lines, const OrderFormat& format);
// MERGE_TYPE 8: fixed columns under "P" lines that name the part and colour.
OrderParse MERGE_P_RECORDS(const QStringList& lines, const OrderFormat& format);
// MERGE_TYPE 9: comma lines whose first field carries the finish and the part.
OrderParse MERGE_PREFIX_CSV(const QStringList& lines, const OrderFormat& format);
// MERGE_TYPE 10: tab-separated lines.
OrderParse MERGE_TAB(const QStringList& lines, const OrderFormat& format);
