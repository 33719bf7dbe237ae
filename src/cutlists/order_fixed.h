#pragma once

#include <QStringList>

#include "cutlists/order_format.h"

// A fixed-length order file: nine column slots by position, each as wide as the merge
// settings say, with the "*.out"/"*.prn" order lines, the batch lines of HOLWEND.TXT and
// the site variants. Reads every line before it gives anything back; a line it cannot
// read ends the parse with an error naming that line.
OrderParse MERGE_FIXED(const QStringList& lines, const OrderFormat& format);

// Build code 13: a finish code ("F3") as the site's finish name.
QString Decode_Finish_Code(const QString& code);
