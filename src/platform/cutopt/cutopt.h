#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/exchange_files.h"

// The optimizer library: one-dimensional cut optimization over the exchange files of a
// folder, and the text-field helpers that go with it.

// Buffer set-up at start-up. The optimizer keeps no buffer of the caller's; accepted and
// ignored so the start-up sequence can call it unconditionally.
void C_SETUP_BUF(void* buffer);

// Reads lenfit.stk in `folder`, writes lenfit.yld and then lenfit.cut (its last line
// "END OF RUN\", or the single line "OUT OF STOCK\" when the stock cannot cover the
// pieces). `minDrop`: leftovers at least this long are kept as drops. `fraction` at or
// above 0.5 asks for every piece; below it the stock offered may fall short, and every
// stick cut must then be used at least to that fraction (a cannibalize pass). `flag` -1:
// renumbering mode (no difference to the plan). Returns 0 when the files were written
// from a readable stock file, 1 otherwise (then lenfit.cut reads "OUT OF STOCK\" when it
// could be written).
qint32 C_LINEAR_OPTIMIZER(const QString& folder, qint32 reserved1, double minDrop, double fraction,
                          qint32 reserved2, const QString& reserved3, const QString& reserved4,
                          qint32 flag);

// Field n (from 1) of a text split by a delimiter; "0" for a field past the last one
// (a delimiter that ends the text closes the last field and opens none).
QString C_EXTRACT(const QString& text, int n, const QString& delimiter);

// The text with field n replaced by `value`; missing fields are added empty.
QString C_INSERT(const QString& value, const QString& text, int n, const QString& delimiter);
QString C_INSERT(double value, const QString& text, int n, const QString& delimiter);

// The text with every occurrence of `part` removed.
QString C_STRING_SUBTRACT(const QString& text, const QString& part);

namespace cutopt {

struct RunOptions {
  double minDrop = 24;
  double fraction = 0.9;
  qint64 timeBudgetMs = 800;
};

// The plan for a stock file, as the lines of lenfit.cut; `outOfStock` when the stock
// cannot cover it (or, for a partial run, nothing could be cut).
struct PlanResult {
  QVector<CutLine> lines;
  bool outOfStock = false;
  QString error;  // the stock file cannot be used
  SolveReport report;
};

PlanResult planStockFile(const StockFile& f, const RunOptions& options);

// The whole run over a folder; 0 on success (see C_LINEAR_OPTIMIZER). `report` gets how the
// solve ended.
int optimizeFolder(const QString& folder, const RunOptions& options, QString* error = nullptr,
                   SolveReport* report = nullptr);

// How a solve ended, in one line for a log: "proven optimal, 12 sticks", "best found within
// the budget, 13 sticks, 1 above the bound (8.33 %)", "out of stock"; the clock's cap is
// named when it stopped the search.
QString statusLine(const SolveReport& r);

}  // namespace cutopt
