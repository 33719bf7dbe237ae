#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// What a rail panel shows of its current pattern besides the figures: the pattern graph's
// segment list (a one-rail screen paints it as shaded bars) and the stock size the operator
// types for the current pattern. The field rules of the pattern number, the drop and the
// part name are RailWork's setters.

// The segment list of the rail's current pattern: each segment its share of the bar's full
// width (".0##"), ",", its Windows colour in decimal, ",". In drawing order from the bar's
// start edge: the drop (yellow when `dropKept` is -1, else red); for every piece from the
// last down to the current one a red kerf and the piece (the current one blue, the others
// green); a red trim at the first piece of a full-length stock. The bar stands for the
// pattern's stock (300 in window-list mode), scaled against the mill length (never above 1).
QString Pattern_Segment_List(Station& st, int rail, const QString& dropText, qint16 dropKept);

// Builds the graph of the rail's current pattern into the rail's state: its segment list,
// the bars' direction (axis 0's) and number (the first quantity). Nothing is drawn when the
// rail has pull entries but no pieces.
void DRAW_PATTERN_GRAPH(Station& st, int rail);

// Writes txtNewSize of the rail; when the text changes its rule runs at once: a typed stock
// size (not while the run writes the size itself, not "0", not without a plan) becomes the
// current pattern's stock, "MANUAL ENTRY" from the "DROP" rack (not on build 25); a size
// shorter than the pattern's minimum length shows drop "0" and yield "100.0%", a longer one
// reloads the pattern on it. The pull text follows, and the rail waits halted at its load
// step (not on build 25).
void Set_txtNewSize(Station& st, int rail, const QString& text);
