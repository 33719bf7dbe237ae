#pragma once

#include <QString>
#include <QtGlobal>

class Station;
namespace cutopt {
struct SolveReport;
}

// The optimizer run over the exchange files of the program folder: lenfit.stk (written by
// the caller), lenfit.cut and lenfit.yld (written by the optimizer library, or by the
// external optimizer program "lenfit16.exe" when the program folder holds one).

// The one guard over the exchange files: every user of them (the rails' OPTIMIZE, the pull
// reports, the studies) holds it from writing lenfit.stk to reading the result, so a
// second run never mixes into the first one's files. Taken while another run holds it,
// it tells the operator and holds nothing; the command is then refused.
class ExchangeFilesGuard {
 public:
  explicit ExchangeFilesGuard(Station& st, bool tellOperator = true);
  ~ExchangeFilesGuard();
  ExchangeFilesGuard(const ExchangeFilesGuard&) = delete;
  ExchangeFilesGuard& operator=(const ExchangeFilesGuard&) = delete;
  explicit operator bool() const { return held_; }

 private:
  Station& st_;
  bool held_ = false;
};

// True when the program folder holds the external optimizer program, which then runs in
// place of the optimizer library.
bool External_Optimizer_Present(Station& st);

// The progress window of an optimization: the message window with its caption and its
// bar at 1, in front of the other screens.
void Show_Optimizer_Progress(Station& st, const QString& caption);
// Sets its bar (and the front screen's) to `value`.
void Set_Optimizer_Progress(Station& st, int value);
// Moves its bar on by `step`; from 99, and past 99, it starts again at 1.
void Advance_Optimizer_Progress(Station& st, int step);
// Closes it when it is open.
void Close_Optimizer_Progress(Station& st);

// A failed optimization: the progress window closes and the operator is told why, in a
// message titled "Optimization Failure". Returns 0, OPTIMIZE_RUN's result for a failure.
qint16 Optimization_Failure(Station& st, const QString& text = QStringLiteral("OUT OF STOCK"));

// How a solve of the optimizer library ended: its status line in the status log, and a
// line in the error log where the clock stopped it before its work budget.
void Log_Library_Solve(Station& st, const cutopt::SolveReport& report);

// Runs the optimizer and waits for its complete result: -1 when lenfit.cut holds one, 0
// on failure, after the progress window closed and the operator was told why (out of
// stock, no result, stopped without its end line, too slow, or a result that does not cut
// the pieces of lenfit.stk). An optimizer program still running once its patterns are
// complete may be writing their yields: it is stopped only once lenfit.yld holds one for
// each pattern, or at the time-out (the plan is then taken without the missing yields).
// `minDropLength` 0 means none given (24 in. is used); mode -1
// renumbers the patterns in the order of the stock entries. The caller holds the
// ExchangeFilesGuard (a call without one takes it).
qint16 OPTIMIZE_RUN(Station& st, float minDropLength, int mode);

// Replaces lenfit.stk, the stock and pieces of the next OPTIMIZE_RUN. False, logged under
// `caller` and told to the operator when it cannot be written: the run would otherwise plan
// on the stock file an earlier run left.
bool Write_Stock_File(Station& st, const QString& text, const QString& caller);

// Puts back the stock lengths of lenfit.stk where a pattern's length differs from its
// entry by less than 1/64 in.
void MATCH_OPT_STOCK(Station& st);

// Sorts the patterns of lenfit.cut by repeat count and stock length (ascending with
// DROPS_FIRST, else descending).
void PRE_SORT_LENFIT(Station& st);

// Puts the patterns of lenfit.cut in the order of the stock entries that take them.
void RENUMBER_OPT_STOCK(Station& st);
