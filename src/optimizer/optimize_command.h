#pragma once

#include <QtGlobal>

class Station;

// The rail's OPTIMIZE command: the pieces the part selection put on the rail become the
// rail's cutting plan. The material screen runs it after a choice made for that.
void Optimize_Rail(Station& st, qint16 rail);
