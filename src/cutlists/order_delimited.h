#pragma once

#include <QStringList>

#include "cutlists/order_format.h"

// A delimited order file: one order line per text line, its fields split at the merge
// delimiter, with the site variants the format settings and marker files select. Reads
// every line before it gives anything back; a line it cannot read ends the parse with an
// error naming that line.
OrderParse MERGE_DELIMITED(const QStringList& lines, const OrderFormat& format);
