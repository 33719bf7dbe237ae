#include "optimizer/cannibalize.h"

#include <QFile>
#include <cmath>

#include "optimizer/drop_stock.h"
#include "optimizer/optimize_run.h"
#include "platform/cutopt/cutopt.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// A drop pass may leave its drop partly uncut: every stick it cuts is used at least to
// this fraction, and the run keeps only those at the minimum yield.
constexpr double kDropPassFraction = 0.1;
// The pass over the longer stock must cut every piece left, as a plain run does.
constexpr double kLastPassFraction = 0.9;

bool missing(Station& st, const QString& file) {
  MsgBox(st.dialogs(), file + " does not exist!!", msgbox::OkOnly | msgbox::Critical,
         "File Missing");
  return false;
}

}  // namespace

bool Canibalize_Library_Run(Station& st, float maxDrop, float minYieldPercent, double minDrop) {
  const QString folder = st.files.root();
  // A result left from an earlier run must never pass for this one's.
  QFile::remove(st.files.path("lenfit.cut"));
  QFile::remove(st.files.path("lenfit.yld"));
  QFile in(st.files.path("lenfit.stk"));
  if (!in.open(QIODevice::ReadOnly)) return missing(st, "lenfit.stk");
  QString why;
  const auto parsed = cutopt::parseStockFile(in.readAll(), &why);
  if (!parsed) {
    Write_Error_Log(st, "Canibalize_Run: lenfit.stk: " + why);
    return missing(st, "lenfit.stk");
  }
  const cutopt::StockFile& f = *parsed;
  const int S = int(f.stock.size());
  auto isDrop = [&](int k) { return f.stock[k].length <= maxDrop; };
  std::vector<qint64> left;
  for (const cutopt::PieceEntry& p : f.pieces) left.push_back(cutopt::entryCount(p.quantity));
  auto piecesLeft = [&] {
    for (qint64 n : left)
      if (n > 0) return true;
    return false;
  };
  // The file as one pass offers it: the pieces still to cut, and only the stock it names.
  auto offer = [&](auto offered) {
    cutopt::StockFile g = f;
    for (int k = 0; k < S; ++k)
      if (!offered(k)) g.stock[k].quantity = 0;
    for (int j = 0; j < int(g.pieces.size()); ++j) g.pieces[j].quantity = double(left[j]);
    return g;
  };
  auto take = [&](const cutopt::CutLine& line) {
    for (int p : line.pieces) left[p - 1] -= line.times;
  };
  cutopt::RunOptions options;
  options.minDrop = minDrop > 0 ? minDrop : 24;
  const float minYield = minYieldPercent / 100.0f;

  QVector<cutopt::CutLine> accepted;
  // Each drop entry on its own; the last entry is left to the last pass.
  for (int k = 0; k + 1 < S && piecesLeft(); ++k) {
    if (!isDrop(k) || cutopt::entryCount(f.stock[k].quantity) == 0) continue;
    options.fraction = kDropPassFraction;
    const cutopt::PlanResult plan =
        cutopt::planStockFile(offer([&](int i) { return i == k; }), options);
    for (const cutopt::CutLine& line : plan.lines) {
      // The yield as lenfit.yld writes it.
      const double yield = std::round(cutopt::lineYield(f, line) * 1e4) / 1e4;
      if (float(yield) < minYield) continue;
      accepted.push_back(line);
      take(line);
    }
  }
  // The pieces left on the longer stock.
  if (piecesLeft()) {
    options.fraction = kLastPassFraction;
    const cutopt::PlanResult plan =
        cutopt::planStockFile(offer([&](int i) { return !isDrop(i); }), options);
    Log_Library_Solve(st, plan.report);
    if (plan.outOfStock || !plan.error.isEmpty()) {
      cutopt::writeResult(folder, f, {}, true);
      Optimization_Failure(st);
      return false;
    }
    for (const cutopt::CutLine& line : plan.lines) {
      accepted.push_back(line);
      take(line);
    }
  }
  if (!cutopt::writeResult(folder, f, accepted, false)) return missing(st, "lenfit.cut");
  return true;
}

bool Canibalize_Run(Station& st, int rail) {
  rail = qBound(0, rail, 1);
  const Parameters& p = st.shell.params;
  const QString part = p.CUR_PART_NAME[rail];
  Show_Optimizer_Progress(st, "OPTIMIZING - " + part);
  Delay(st.clock(), 0.03);
  return Canibalize_Library_Run(st, p.MAX_DROP_LENGTH, p.MIN_YIELD * 100,
                                Get_MinDropSize(st, part, rail));
}
