#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/knapsack.h"
#include "platform/cutopt/solver_parts.h"

// The optimizer: a greedy plan first, then the linear relaxation by column generation
// (patterns priced by a knapsack), dived into an integer plan by fixing the patterns the
// relaxation favours and re-solving the rest. The relaxation's rounded-up value proves a
// plan optimal for most orders, so the search stops as soon as it gets there.
namespace cutopt {
namespace {

using Clock = std::chrono::steady_clock;

struct Deadline {
  Clock::time_point end;
  bool passed() const { return Clock::now() >= end; }
};

struct Column {
  int stock;
  std::vector<int64_t> a;
  bool operator<(const Column& o) const { return stock != o.stock ? stock < o.stock : a < o.a; }
};

// A plan being built: its cost compares plans (value first, then sticks).
struct Plan {
  std::vector<Bin> bins;
  double cost = 0;
  bool complete = false;
};

class Optimizer {
 public:
  Optimizer(const Problem& p, const SolveOptions& o)
      : p_(p), options_(o), m_(p.items.size()), s_(p.stock.size()) {
    deadline_.end = Clock::now() + std::chrono::milliseconds(std::max<int64_t>(o.timeBudgetMs, 1));
    bool equal = true;
    double maxCap = 1;
    for (const auto& st : p.stock) {
      if (st.value != p.stock[0].value) equal = false;
      maxCap = std::max(maxCap, double(st.capacity));
    }
    // One stick costs its value; among sticks of equal value fewer and shorter ones win.
    for (const auto& st : p.stock)
      cost_.push_back(equal ? 1.0 : std::max(st.value, 0.0) + 1e-3 * (1 + st.capacity / maxCap));
    singleCost_ = equal;
  }

  Solution run(SolveReport* report);

 private:
  double binsCost(const std::vector<Bin>& bins) const {
    double c = 0;
    for (const auto& b : bins) c += cost_[b.stock];
    return c;
  }
  void consider(std::vector<Bin> bins, bool complete) {
    const double c = binsCost(bins);
    if (!complete) return;
    if (!best_.complete || c < best_.cost - 1e-9) best_ = {std::move(bins), c, true};
  }
  bool atBound() const { return best_.complete && singleCost_ && best_.cost <= bound_ + 1e-9; }

  // Linear relaxation of the residual demand over the residual stock. Returns false
  // when the relaxation cannot cover the demand.
  bool relax(const std::vector<int64_t>& d, const std::vector<int64_t>& left,
             std::vector<std::pair<Column, double>>& x, double& z, bool& proven);
  bool price(int stock, const std::vector<double>& dual, double stockDual,
             const std::vector<int64_t>& d, Column& col, bool& exact) const;
  void dive(std::vector<int64_t> d, std::vector<int64_t> left, std::vector<Bin> fixed, bool root,
            SolveReport* report);
  void partialPlan();

  const Problem& p_;
  SolveOptions options_;
  size_t m_, s_;
  Deadline deadline_;
  std::vector<double> cost_;
  bool singleCost_ = true;
  double bound_ = 0;
  Plan best_;
  std::set<Column> pool_;
};

bool Optimizer::price(int stock, const std::vector<double>& dual, double stockDual,
                      const std::vector<int64_t>& d, Column& col, bool& exact) const {
  const auto& st = p_.stock[stock];
  std::vector<int64_t> w(m_);
  for (size_t i = 0; i < m_; ++i) w[i] = p_.items[i].length + st.kerf;
  KnapsackResult k = solveKnapsack(dual, w, d, st.capacity);
  if (!k.exact) exact = false;
  if (cost_[stock] - k.value - stockDual >= -1e-9) return false;
  col = {stock, k.take};
  return true;
}

bool Optimizer::relax(const std::vector<int64_t>& d, const std::vector<int64_t>& left,
                      std::vector<std::pair<Column, double>>& x, double& z, bool& proven) {
  std::vector<int> rowOf(m_, -1);
  int rows = 0;
  int64_t pieces = 0;
  for (size_t i = 0; i < m_; ++i)
    if (d[i] > 0) {
      rowOf[i] = rows++;
      pieces += d[i];
    }
  std::vector<int> stockRow(s_, -1);
  for (size_t k = 0; k < s_; ++k)
    if (left[k] < pieces) stockRow[k] = rows++;

  ClpSimplex lp;
  CoinMessageHandler quiet;
  quiet.setLogLevel(0);
  lp.passInMessageHandler(&quiet);
  lp.setLogLevel(0);
  std::vector<double> rowLo(rows), rowUp(rows);
  for (size_t i = 0; i < m_; ++i)
    if (rowOf[i] >= 0) rowLo[rowOf[i]] = double(d[i]), rowUp[rowOf[i]] = COIN_DBL_MAX;
  for (size_t k = 0; k < s_; ++k)
    if (stockRow[k] >= 0) rowLo[stockRow[k]] = -COIN_DBL_MAX, rowUp[stockRow[k]] = double(left[k]);
  lp.resize(rows, 0);
  for (int r = 0; r < rows; ++r) lp.setRowBounds(r, rowLo[r], rowUp[r]);
  lp.setOptimizationDirection(1);

  // Artificial columns keep the relaxation feasible; using one means the stock is short.
  double maxCost = *std::max_element(cost_.begin(), cost_.end());
  const double bigM = 1000.0 * (maxCost + 1) * double(pieces + 1);
  for (size_t i = 0; i < m_; ++i)
    if (rowOf[i] >= 0) {
      int r = rowOf[i];
      double one = 1;
      lp.addColumn(1, &r, &one, 0, COIN_DBL_MAX, bigM);
    }
  const int artificials = lp.numberColumns();
  std::vector<Column> cols;
  auto addColumn = [&](const Column& c) {
    std::vector<int> idx;
    std::vector<double> val;
    for (size_t i = 0; i < m_; ++i)
      if (c.a[i] > 0 && rowOf[i] >= 0) idx.push_back(rowOf[i]), val.push_back(double(c.a[i]));
    if (idx.empty()) return;
    if (stockRow[c.stock] >= 0) idx.push_back(stockRow[c.stock]), val.push_back(1);
    lp.addColumn(int(idx.size()), idx.data(), val.data(), 0, COIN_DBL_MAX, cost_[c.stock]);
    cols.push_back(c);
  };
  std::set<Column> seen;
  for (const Column& c : pool_) {
    if (left[c.stock] <= 0) continue;
    Column t = c;
    bool any = false;
    for (size_t i = 0; i < m_; ++i) {
      t.a[i] = std::min(t.a[i], d[i]);
      any = any || t.a[i] > 0;
    }
    if (any && seen.insert(t).second) addColumn(t);
  }

  proven = false;
  bool solved = false;
  for (int iter = 0; iter < 2000; ++iter) {
    lp.primal(1);
    solved = lp.status() == 0;
    if (lp.status() != 0) break;
    z = lp.objectiveValue();
    const double* y = lp.dualRowSolution();
    std::vector<double> dual(m_, 0.0);
    for (size_t i = 0; i < m_; ++i)
      if (rowOf[i] >= 0) dual[i] = std::max(0.0, y[rowOf[i]]);
    bool added = false, exact = true;
    double bestRatio = 0;
    for (size_t k = 0; k < s_; ++k) {
      if (left[k] <= 0) continue;
      const double sd = stockRow[k] >= 0 ? std::min(0.0, y[stockRow[k]]) : 0.0;
      Column c;
      if (price(int(k), dual, sd, d, c, exact)) {
        double v = 0;
        for (size_t i = 0; i < m_; ++i) v += dual[i] * c.a[i];
        bestRatio = std::max(bestRatio, v / cost_[k]);
        if (seen.insert(c).second) {
          pool_.insert(c);
          addColumn(c);
          added = true;
        }
      }
    }
    if (!added) {
      proven = exact;
      break;
    }
    // Farley's bound: once it rounds up to the same whole number the rest is polish.
    if (singleCost_ && exact && bestRatio > 1 &&
        std::ceil(z / bestRatio - 1e-6) >= std::ceil(z - 1e-6))
      break;
    if (deadline_.passed()) break;
  }
  if (!solved) return false;
  const double* sol = lp.primalColumnSolution();
  for (int j = 0; j < artificials; ++j)
    if (sol[j] > 1e-6) return false;
  x.clear();
  for (size_t j = 0; j < cols.size(); ++j)
    if (sol[artificials + j] > 1e-9) x.push_back({cols[j], sol[artificials + j]});
  return true;
}

void Optimizer::dive(std::vector<int64_t> d, std::vector<int64_t> left, std::vector<Bin> fixed,
                     bool root, SolveReport* report) {
  while (!deadline_.passed() && !atBound()) {
    bool anyLeft = false;
    for (int64_t v : d) anyLeft = anyLeft || v > 0;
    if (!anyLeft) {
      consider(fixed, true);
      return;
    }
    std::vector<std::pair<Column, double>> x;
    double z = 0;
    bool proven = false;
    const bool relaxed = relax(d, left, x, z, proven);
    if (!relaxed) return;
    const double fixedCost = binsCost(fixed);
    if (root) {
      root = false;
      if (singleCost_ && proven) bound_ = std::max(bound_, std::ceil(z - 1e-6));
      if (report) {
        report->lpValue = z;
        report->lpProven = proven;
        report->boundLP = proven ? int64_t(std::ceil(z - 1e-6)) : 0;
      }
    }
    if (best_.complete) {
      const double lower = singleCost_ ? std::ceil(z - 1e-6) : z;
      if (fixedCost + lower >= best_.cost - 1e-9) return;
    }
    // Fix the whole part of every pattern; with none, the most favoured pattern once,
    // plus any other strongly favoured one that still fits what is left.
    std::stable_sort(x.begin(), x.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    bool fixedSome = false;
    auto take = [&](const Column& c, int64_t times) {
      for (size_t i = 0; i < m_; ++i) times = c.a[i] > 0 ? std::min(times, d[i] / c.a[i]) : times;
      times = std::min(times, left[c.stock]);
      if (times <= 0) return;
      for (size_t i = 0; i < m_; ++i) d[i] -= c.a[i] * times;
      left[c.stock] -= times;
      for (int64_t t = 0; t < times; ++t) fixed.push_back({c.stock, c.a});
      fixedSome = true;
    };
    for (const auto& [c, v] : x)
      if (v >= 1 - 1e-6) take(c, int64_t(std::floor(v + 1e-6)));
    if (!fixedSome) {
      take(x.front().first, 1);
      for (size_t j = 1; j < x.size(); ++j)
        if (x[j].second >= 0.75) take(x[j].first, 1);
    }
    if (!fixedSome) return;
    bool complete = false;
    std::vector<Bin> rest = greedyBins(p_, d, left, complete);
    std::vector<Bin> all = fixed;
    all.insert(all.end(), rest.begin(), rest.end());
    consider(std::move(all), complete);
  }
}

// Stock too short for the whole order: each stick, cheapest first, takes the pieces that
// fill it best, so long as it is used well enough.
void Optimizer::partialPlan() {
  std::vector<int64_t> d, left;
  for (const auto& it : p_.items) d.push_back(it.demand);
  for (const auto& st : p_.stock) left.push_back(st.quantity);
  std::vector<int> order(s_);
  for (size_t k = 0; k < s_; ++k) order[k] = int(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return p_.stock[a].value < p_.stock[b].value; });
  std::vector<Bin> bins;
  for (int k : order) {
    const auto& st = p_.stock[k];
    std::vector<double> v(m_);
    std::vector<int64_t> w(m_);
    for (size_t i = 0; i < m_; ++i) v[i] = double(w[i] = p_.items[i].length + st.kerf);
    while (left[k] > 0) {
      KnapsackResult r = solveKnapsack(v, w, d, st.capacity);
      if (r.value <= 0 || r.value < options_.minYield * double(st.capacity)) break;
      for (size_t i = 0; i < m_; ++i) d[i] -= r.take[i];
      --left[k];
      bins.push_back({k, r.take});
    }
  }
  best_ = {bins, binsCost(bins), false};
}

Solution Optimizer::run(SolveReport* report) {
  std::vector<int64_t> d, left;
  for (const auto& it : p_.items) d.push_back(std::max<int64_t>(it.demand, 0));
  for (const auto& st : p_.stock) left.push_back(std::max<int64_t>(st.quantity, 0));
  bound_ = double(std::max(boundL1(p_), boundL2(p_)));
  if (report) {
    report->boundL1 = boundL1(p_);
    report->boundL2 = boundL2(p_);
  }
  bool complete = false;
  std::vector<Bin> ffd = greedyBins(p_, d, left, complete);
  if (report) report->ffdSticks = complete ? int64_t(ffd.size()) : 0;
  consider(ffd, complete);
  for (const Bin& b : ffd) pool_.insert({b.stock, b.counts});
  if (!atBound()) dive(d, left, {}, true, report);

  if (!best_.complete && options_.allowPartial) partialPlan();
  Solution s = best_.complete || options_.allowPartial ? toSolution(p_, best_.bins) : Solution{};
  s.complete = best_.complete;
  if (report) {
    report->sticks = best_.complete ? sticksUsed(s) : 0;
    report->value = stockValue(p_, s);
  }
  return s;
}

}  // namespace

Solution solve(const Problem& p, const SolveOptions& options, SolveReport* report) {
  if (p.stock.empty() || p.items.empty()) {
    Solution s;
    s.complete = true;
    for (const auto& it : p.items) s.complete = s.complete && it.demand <= 0;
    return s;
  }
  Optimizer o(p, options);
  return o.run(report);
}

}  // namespace cutopt
