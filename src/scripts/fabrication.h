#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class Station;

// Fabrication codes: the holes, punches and other tool operations of a piece, as
// records "tool<FAB_DELIM>position" separated by RECORD_DELIM. A position is a number
// (from the start of the piece), "E" and a number (from its end), a percentage of the
// length with an optional "+a" or "-a", or "@" and a spacing (a row of equal steps). A place
// outside the piece (below 0 or beyond its length) makes no operation.

struct FabOperation {
  int tool = 0;         // 1 to 10
  double position = 0;  // along the piece, with the tool and pivot offsets
  QString toolText;     // the tool number as the record writes it ("04"): FAB<toolText>.scr
};

struct FabPlan {
  std::vector<FabOperation> operations;  // sorted by position; equal positions keep order
  QString error;                         // a record or length that cannot be used
};

// The operations of a code for a piece of length strLEN, sorted. Appends RECORD_DELIM
// to strFAB when it does not end with it.
FabPlan Fabrication_Plan(Station& st, QString& strFAB, const QString& strLEN, float PIVOT_OFFSET);

// Runs every operation along axis 0: move0.scr to the operation's place, then the tool's
// script, FAB and the tool number as the record writes it (FAB4.scr, FAB04.scr). True (-1) when
// every operation ran; False (0) for a code of two characters or fewer, an unusable record, a
// missing move or tool script (then no tool works), a position below the axis's minimum, or a stop
// of rail 0. The material tolerance of axis 0 is the same after the run as before.
qint16 Run_Fabrication(Station& st, QString& strFAB, const QString& strLEN, float PIVOT_OFFSET);
