#include "optimizer/cannibalize.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "optimizer/drop_stock.h"
#include "optimizer/exchange_files.h"
#include "optimizer/optimize_run.h"
#include "platform/cutopt/cutopt.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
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

bool isEndLine(const QString& line) {
  return line.contains("END OF RUN") || line.contains("OUT OF STOCK");
}

// The greedy variant's exchange files are written whole or not at all; a file that cannot
// be written is logged and the run goes on with the next step.
void writeOrLog(Station& st, const QString& name, const QByteArray& bytes) {
  if (!writeFileAtomic(st.files.path(name), bytes))
    Write_Error_Log(st, "Canibalize_Run: " + name + " could not be written");
}
void writeLinesOrLog(Station& st, const QString& name, const QStringList& lines) {
  if (!Write_Exchange_Lines(st.files.path(name), lines))
    Write_Error_Log(st, "Canibalize_Run: " + name + " could not be written");
}

bool greedyRun(Station& st, int rail, const QByteArray& original) {
  const Parameters& p = st.shell.params;
  QString why;
  const auto parsed = cutopt::parseStockFile(original, &why);
  if (!parsed) {
    Write_Error_Log(st, "Canibalize_Run: lenfit.stk: " + why);
    return missing(st, "lenfit.stk");
  }
  const GreedyPass pass = Greedy_Drop_Pass(*parsed, p.MAX_DROP_LENGTH, p.MIN_YIELD);
  // The stock file as the command wrote it comes back at the end.
  writeOrLog(st, "lenfit.bak", original);
  // The optimizer gets only what the drops left: offered the whole stock file, it would cut
  // the drop sticks' pieces once more.
  const QByteArray rest = Greedy_Rest_Stock(pass);
  if (!pass.piecesLeft())
    writeOrLog(st, "lenfit.stk", rest);
  else if (!Write_Stock_File(st, QString::fromLatin1(rest), "Canibalize_Run"))
    return false;

  QStringList cut{QString::fromLatin1(cutopt::kEndLine)}, yld;
  if (pass.piecesLeft()) {
    const QString part = p.CUR_PART_NAME[rail];
    Show_Optimizer_Progress(st, "OPTIMIZING - " + part);
    Delay(st.clock(), 0.03);
    // A failed run has told the operator; lenfit.stk keeps what was left for it.
    if (OPTIMIZE_RUN(st, Get_MinDropSize(st, part, rail), 0) == 0) return false;
    cut = Read_Exchange_Lines(st.files.path("lenfit.cut")).value_or(QStringList{});
    yld = Read_Exchange_Lines(st.files.path("lenfit.yld")).value_or(QStringList{});
  }
  const MergedResult merged = Merge_Greedy_Result(cut, yld, pass);
  writeLinesOrLog(st, "canopt.cut", merged.cut);
  writeLinesOrLog(st, "CanRPT.txt", Greedy_Report(p.MIN_YIELD, p.MAX_DROP_LENGTH, pass.patterns));

  writeOrLog(st, "lenfit.stk", original);
  // The yields first: a reader that sees the new patterns sees their yields.
  writeLinesOrLog(st, "lenfit.yld", merged.yld);
  writeLinesOrLog(st, "lenfit.cut", merged.cut);
  return true;
}

}  // namespace

QString DropPattern::line() const {
  QString t = "1\\" + PlainForm(stock) + '\\';
  for (int n : pieces) t += QString::number(n) + '\\';
  return t;
}

bool GreedyPass::piecesLeft() const {
  for (int j = 0; j < rest.pieces.size(); ++j)
    if (!exhausted.contains(j + 1) && cutopt::entryCount(rest.pieces[j].quantity) > 0) return true;
  return false;
}

GreedyPass Greedy_Drop_Pass(const cutopt::StockFile& file, float maxDrop, float minYield) {
  GreedyPass pass;
  pass.rest = file;
  if (!file.stock.isEmpty()) pass.kerf = float(file.stock.last().kerf);
  const float k = pass.kerf;
  QVector<cutopt::StockEntry>& stock = pass.rest.stock;
  std::stable_sort(stock.begin(), stock.end(),
                   [](const auto& a, const auto& b) { return a.length < b.length; });
  std::vector<qint64> sq, pq;
  for (const auto& e : stock) sq.push_back(cutopt::entryCount(e.quantity));
  for (const auto& e : pass.rest.pieces) pq.push_back(cutopt::entryCount(e.quantity));
  const int P = int(pq.size());

  int d = 1;
  for (int i = 0; i < int(stock.size()); ++i) {
    if (sq[size_t(i)] <= 0) continue;
    const float L = float(stock[i].length);
    if (L > maxDrop) break;
    for (;;) {
      // One stick: the longest pieces from d on that still fit with their kerf.
      float sum = 0;
      QList<int> taken;
      for (int j = d; j <= P; ++j) {
        const float length = float(pass.rest.pieces[j - 1].length);
        if (pq[size_t(j - 1)] > 0 && L - sum > length + k) {
          sum += length + k;
          --pq[size_t(j - 1)];
          taken << j;
        }
      }
      if (taken.isEmpty()) break;
      const float yield = sum / L;
      // Strictly above: a stick used to exactly the minimum is not kept.
      if (yield > minYield) {
        pass.patterns.push_back({L, taken, yield});
        --sq[size_t(i)];
        d = 1;
        break;
      }
      for (int j : taken) ++pq[size_t(j - 1)];
      // Tried again without its first piece, until that was one of the last two: the next
      // drop then starts from the longest piece again (a start past the last piece would
      // leave every later drop uncut).
      if (taken.first() >= P - 1) {
        d = 1;
        break;
      }
      d = taken.first() + 1;
    }
  }
  for (int i = 0; i < int(stock.size()); ++i) stock[i].quantity = double(sq[size_t(i)]);
  for (int j = 0; j < P; ++j) {
    pass.rest.pieces[j].quantity = double(pq[size_t(j)]);
    if (pq[size_t(j)] == 0 && cutopt::entryCount(file.pieces[j].quantity) > 0)
      pass.exhausted << j + 1;
  }
  return pass;
}

QByteArray Greedy_Rest_Stock(const GreedyPass& pass) {
  const cutopt::StockFile& f = pass.rest;
  QString t = PlainForm(f.multiples) + '\\' + QString::number(f.stock.size()) + '\\';
  for (const cutopt::StockEntry& e : f.stock)
    t += PlainForm(float(e.length)) + '\\' + PlainForm(e.quantity) + '\\' + PlainForm(e.value) +
         '\\' + PlainForm(pass.kerf) + '\\';
  t += QString::number(f.pieces.size()) + '\\';
  int n = 0;
  for (int j = 0; j < f.pieces.size(); ++j) {
    if (pass.exhausted.contains(j + 1))
      t += "1\\" + PlainForm(float(0.016 + ++n / 1000.0)) + '\\';
    else
      t += PlainForm(f.pieces[j].quantity) + '\\' + PlainForm(float(f.pieces[j].length)) + '\\';
  }
  return t.toLatin1();
}

MergedResult Merge_Greedy_Result(const QStringList& optimizerCut, const QStringList& optimizerYld,
                                 const GreedyPass& pass) {
  MergedResult out;
  for (int i = 1; i < optimizerCut.size() && !isEndLine(optimizerCut[i]); ++i) {
    QStringList fields = Exchange_Fields(optimizerCut[i]);
    for (int n : pass.exhausted) {
      const QString number = QString::number(n);
      for (int f = 2; f < fields.size(); ++f) {
        if (fields[f].trimmed() == number) {
          fields.removeAt(f);
          break;
        }
      }
    }
    // A stick whose only pieces were used up already is nothing to cut.
    if (fields.size() < 3) continue;
    out.cut << fields.join('\\') + '\\';
    out.yld << optimizerYld.value(i - 1, QStringLiteral("0"));
  }
  for (const DropPattern& d : pass.patterns) {
    out.cut << d.line();
    out.yld << PlainForm(d.yield);
  }
  out.cut.prepend(QString::number(out.cut.size()));
  out.cut << QString::fromLatin1(cutopt::kEndLine);
  return out;
}

QStringList Greedy_Report(float minYield, float maxDrop, const QList<DropPattern>& patterns) {
  QStringList lines{"CANABALIZE REPORT     Minimum Yield -" + PlainForm(minYield) +
                    "   MAX DROP SIZE - " + PlainForm(maxDrop)};
  for (const DropPattern& d : patterns)
    lines << d.line() + "---" + Format(double(d.yield) * 100, "##.00") + "%";
  return lines;
}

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
  if (External_Optimizer_Present(st)) {
    QFile in(st.files.path("lenfit.stk"));
    if (!in.open(QIODevice::ReadOnly)) return missing(st, "lenfit.stk");
    return greedyRun(st, rail, in.readAll());
  }
  const QString part = p.CUR_PART_NAME[rail];
  Show_Optimizer_Progress(st, "OPTIMIZING - " + part);
  Delay(st.clock(), 0.03);
  return Canibalize_Library_Run(st, p.MAX_DROP_LENGTH, p.MIN_YIELD * 100,
                                Get_MinDropSize(st, part, rail));
}
