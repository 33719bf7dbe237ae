#pragma once

class Station;

// Plans from the list's own patterns, for lists that come already optimized (OPTIMIZE
// off): the rail's plan is built from the pieces of the work table in list order, keeping
// the list's pattern numbers and, outside window-list mode, closing a pattern where a
// stock length is full. Each pattern's stock length comes from field 3 of the "^" remarks
// of the row that starts it (the mill length for the first pattern outside window lists).
// The pull lists get exactly one item per pattern. Build 16 cuts each row into stacks of
// at most six pieces instead. The plan is rail 0's (`rail` becomes 0), except on a two-rail
// machine, where it is the plan of the rail asked for.
void READ_PREOPTIMIZED_FILE(Station& st, int& rail);
void READ_PREOPTIMIZED_MULTIPLE_FILE(Station& st, int& rail);
