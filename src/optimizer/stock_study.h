#pragma once

#include <QString>
#include <QStringList>

class Station;

// The stock-length study of a study station (controller type 1000): which mill length, and
// which pair of mill lengths, would cut rail 0's pieces with the best yield. The optimizer
// runs once for every whole length of the range, then once for every length paired with
// the best single candidate; each run is scored and appended to YIELD_REPORT.DAT, and the
// study's result goes to YIELD_REPORT_SUM.DAT and a row of STOCK_OPT in VRO_REPORT.MDB.
// Nothing is cut and no plan is written. The caller holds the ExchangeFilesGuard.
void STOCK_LENGTH_OPTIMIZE(Station& st, float firstLength, float lastLength);

// Makes the study's table `New_Name` in VRO_REPORT.MDB when it is missing; returns the name
// (empty when the database cannot be opened or the table made).
QString CREATE_YIELD_REPORT(Station& st, const QString& New_Name);

// The study's questions of the part selection: the range, whether to study pairs, and
// whether to empty STOCK_OPT first.
void Ask_Study_Limits(Station& st);

// How the study scores one optimizer run on sticks of `stickLength`: a pattern's yield
// counts as 0.9891 when the rest of its stick is longer than the minimum drop (the rest is
// a usable drop).
struct StudyPattern {
  int repeat = 0;
  double yield = 0;  // a fraction
};
struct StudyScore {
  int sticks = 0;
  double meanYield = 0;     // a fraction; 0 without sticks
  double goodYieldSum = 0;  // adjusted yield x repeat over the patterns of 95 % or more
};
double Study_Adjusted_Yield(double yield, double stickLength, double minDrop);
StudyScore Score_Study_Run(const QList<StudyPattern>& patterns, double stickLength, double minDrop);
