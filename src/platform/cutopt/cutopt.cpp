#include "platform/cutopt/cutopt.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/cutopt/cutting_problem.h"

namespace cutopt {
namespace {

// Lengths are solved in ten-thousandths of an inch: pieces and kerfs rounded up, stock
// rounded down, so a plan that fits in whole units fits in real lengths too.
constexpr double kScale = 10000;
// No real length comes near this (in inches or millimetres); a longer one (a mistyped or
// damaged order, 1e30) is held at it, so its units and their sums stay within 64 bits: such a
// piece then fits no stick and the run ends out of stock instead of losing the piece.
constexpr double kLongest = 1e8;
int64_t unitsUp(double v) {
  return int64_t(std::ceil(std::min(v, kLongest) * kScale - 1e-6));
}
int64_t unitsDown(double v) {
  return int64_t(std::floor(std::min(v, kLongest) * kScale + 1e-6));
}

}  // namespace

PlanResult planStockFile(const StockFile& f, const RunOptions& options) {
  PlanResult r;
  Problem p;
  std::vector<std::vector<int>> stockMembers, pieceMembers;
  std::map<std::tuple<int64_t, int64_t, double>, int> stockType;
  for (int k = 0; k < f.stock.size(); ++k) {
    const StockEntry& e = f.stock[k];
    if (e.kerf < 0) {
      r.error = QStringLiteral("stock entry %1 has a negative kerf").arg(k + 1);
      return r;
    }
    if (entryCount(e.quantity) == 0 || !(e.length > 0)) continue;
    const auto key = std::make_tuple(unitsDown(e.length), unitsUp(e.kerf), e.value);
    auto [it, added] = stockType.try_emplace(key, int(p.stock.size()));
    if (added) {
      p.stock.push_back({std::get<0>(key), std::get<1>(key), 0, e.value});
      stockMembers.emplace_back();
    }
    p.stock[it->second].quantity += entryCount(e.quantity);
    stockMembers[it->second].push_back(k);
  }
  std::map<int64_t, int> pieceType;
  for (int k = 0; k < f.pieces.size(); ++k) {
    const PieceEntry& e = f.pieces[k];
    if (entryCount(e.quantity) == 0) continue;
    if (!(e.length > 0)) {
      r.error = QStringLiteral("piece entry %1 has no length").arg(k + 1);
      return r;
    }
    auto [it, added] = pieceType.try_emplace(unitsUp(e.length), int(p.items.size()));
    if (added) {
      p.items.push_back({unitsUp(e.length), 0});
      pieceMembers.emplace_back();
    }
    p.items[it->second].demand += entryCount(e.quantity);
    pieceMembers[it->second].push_back(k);
  }
  if (p.items.empty()) {  // nothing to cut: an empty plan
    r.report.status = SolveStatus::Optimal;
    return r;
  }
  if (p.stock.empty()) {
    r.outOfStock = true;
    return r;
  }

  SolveOptions so;
  so.timeBudgetMs = options.timeBudgetMs;
  so.allowPartial = options.fraction < 0.5;
  so.minYield = so.allowPartial ? std::max(0.0, options.fraction) : 0;
  so.minDrop = unitsDown(std::max(0.0, options.minDrop));
  const Solution s = solve(p, so, &r.report);
  if ((!s.complete && !so.allowPartial) || s.patterns.empty()) {
    r.outOfStock = true;
    return r;
  }

  // Spread the merged types back over the entries they came from, stick by stick, then
  // gather identical sticks again.
  std::vector<int64_t> stockLeft, pieceLeft;
  for (const auto& e : f.stock) stockLeft.push_back(entryCount(e.quantity));
  for (const auto& e : f.pieces) pieceLeft.push_back(entryCount(e.quantity));
  std::vector<int> itemOrder(p.items.size());
  for (size_t i = 0; i < itemOrder.size(); ++i) itemOrder[i] = int(i);
  std::stable_sort(itemOrder.begin(), itemOrder.end(),
                   [&](int a, int b) { return p.items[a].length > p.items[b].length; });
  std::map<std::pair<int, QVector<int>>, qint64> sticks;
  std::vector<std::pair<int, QVector<int>>> seen;
  for (const Pattern& pat : s.patterns) {
    for (int64_t t = 0; t < pat.times; ++t) {
      int entry = -1;
      for (int k : stockMembers[pat.stock])
        if (stockLeft[k] > 0) {
          entry = k;
          --stockLeft[k];
          break;
        }
      QVector<int> pieces;
      for (int i : itemOrder)
        for (int64_t c = 0; c < pat.counts[i]; ++c)
          for (int k : pieceMembers[i])
            if (pieceLeft[k] > 0) {
              --pieceLeft[k];
              pieces.push_back(k + 1);
              break;
            }
      auto key = std::make_pair(entry, pieces);
      if (sticks[key]++ == 0) seen.push_back(key);
    }
  }
  // No plan has more identical sticks than pieces: a larger multiple (a damaged file's 1e30)
  // lets every group stand as one line.
  const qint64 cap =
      f.multiples >= 1 ? qint64(std::floor(std::min(f.multiples, double(kMaxPieces)))) : 1;
  for (const auto& key : seen) {
    for (qint64 n = sticks[key]; n > 0; n -= cap)
      r.lines.push_back({key.first, std::min(n, cap), key.second});
  }
  std::stable_sort(r.lines.begin(), r.lines.end(), [](const CutLine& a, const CutLine& b) {
    return a.stock != b.stock ? a.stock < b.stock : a.times > b.times;
  });
  return r;
}

int optimizeFolder(const QString& folder, const RunOptions& options, QString* error,
                   SolveReport* report) {
  const QDir dir(folder);
  QFile in(dir.filePath(kStockFile));
  StockFile f;
  QString why;
  std::optional<StockFile> parsed;
  if (!in.open(QIODevice::ReadOnly)) {
    why = QStringLiteral("cannot read %1").arg(in.fileName());
  } else {
    parsed = parseStockFile(in.readAll(), &why);
  }
  PlanResult plan;
  if (parsed) plan = planStockFile(*parsed, options);
  if (report) *report = plan.report;
  if (!parsed || !plan.error.isEmpty()) {
    if (error) *error = parsed ? plan.error : why;
    // Whatever lenfit.cut held before must not pass for this run's result.
    writeResult(folder, f, {}, true);
    return 1;
  }
  if (!writeResult(folder, *parsed, plan.lines, plan.outOfStock)) {
    if (error) *error = QStringLiteral("cannot write the result in %1").arg(folder);
    return 1;
  }
  return 0;
}

QString statusLine(const SolveReport& r) {
  QString t = QString::fromLatin1(statusText(r.status));
  if (r.status != SolveStatus::OutOfStock) {
    t += QStringLiteral(", %1 sticks").arg(r.sticks);
    if (r.status == SolveStatus::BestFound && r.bound > 0) {
      if (r.costInSticks)
        t += QStringLiteral(", %1 above the bound").arg(qint64(std::llround(r.cost - r.bound)));
      t += QStringLiteral(" (%1 %)").arg(100.0 * r.gap(), 0, 'f', 2);
    }
  }
  if (r.clockStopped) t += QStringLiteral(", stopped by the clock before its work budget");
  return t;
}

}  // namespace cutopt

void C_SETUP_BUF(void*) {}

qint32 C_LINEAR_OPTIMIZER(const QString& folder, qint32, double minDrop, double fraction, qint32,
                          const QString&, const QString&, qint32) {
  cutopt::RunOptions o;
  o.minDrop = minDrop;
  o.fraction = fraction;
  return cutopt::optimizeFolder(folder, o);
}

namespace {

// The fields of a text; a delimiter at the very end closes the last field.
QStringList fieldsOf(const QString& text, const QString& delimiter, bool& closed) {
  QStringList f = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
  closed = f.size() > 1 && f.last().isEmpty();
  if (closed) f.removeLast();
  return f;
}

}  // namespace

QString C_EXTRACT(const QString& text, int n, const QString& delimiter) {
  bool closed = false;
  const QStringList f = fieldsOf(text, delimiter, closed);
  if (n < 1 || n > f.size() || text.isEmpty()) return QStringLiteral("0");
  return f[n - 1];
}

QString C_INSERT(const QString& value, const QString& text, int n, const QString& delimiter) {
  if (n < 1 || delimiter.isEmpty()) return text;
  bool closed = false;
  QStringList f = text.isEmpty() ? QStringList{} : fieldsOf(text, delimiter, closed);
  while (f.size() < n) f.push_back(QString());
  f[n - 1] = value;
  return f.join(delimiter) + (closed ? delimiter : QString());
}

QString C_INSERT(double value, const QString& text, int n, const QString& delimiter) {
  return C_INSERT(QString::number(value, 'g', 15), text, n, delimiter);
}

QString C_STRING_SUBTRACT(const QString& text, const QString& part) {
  if (part.isEmpty()) return text;
  QString t = text;
  return t.remove(part);
}
