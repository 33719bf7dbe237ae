#pragma once

#include <QString>
#include <QStringList>

class Station;

// The optimization-record mode (STORE_OPT_MODE): the result in lenfit.cut and lenfit.yld is
// recorded in OPTLIST.mdb instead of being loaded into the rail. Table OPTIMIZATION gets one
// row per pattern; STOCK_REPORT one row per part, finish and stock size, whose YIELD is the
// mean of its patterns' yields weighted by their repeat counts and whose Drop is the waste of
// one stock length in feet. All rows of one call are written together or none is. A station
// without OPTLIST.mdb (the program never creates it) or without its two tables records
// nothing.
void Store_Optimization(Station& st);

// The line the plan reader prints for a pattern in that mode: the rack at column 5, the stock
// size at 20, the first character of the pattern's line at 30 and the location at 40 (a
// text that runs past the next column is followed by one blank).
QString Optimization_Print_Line(const QString& rack, const QString& size,
                                const QString& patternLine, const QString& location);
// Prints those lines as one job, through the report runtime.
void Print_Optimization_Lines(Station& st, const QStringList& lines);
