#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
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

// The search stops on whichever comes first: its share of the time budget on the clock,
// or the same share in work done (knapsack table cells and simplex pivots, weighed to
// take about a millisecond per unit). The work count makes the plan the same on every run
// of the same input; the clock only steps in on a machine far slower than usual.
struct Deadline {
  Clock::time_point end;
  double workLimit = 0;
  double work = 0;
  bool passed() const { return work >= workLimit || Clock::now() >= end; }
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
    // The search has nine tenths of the budget; the leftovers are shaped in the rest.
    const auto start = Clock::now();
    finalEnd_ = start + std::chrono::milliseconds(std::max<int64_t>(o.timeBudgetMs, 1));
    deadline_.end = start + std::chrono::microseconds(std::max<int64_t>(o.timeBudgetMs, 1) * 900);
    deadline_.workLimit = 0.9 * double(std::max<int64_t>(o.timeBudgetMs, 1));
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
  // Good enough to stop: at the proven bound on sticks, or (stock of several values)
  // within 0.2 % of the relaxation's value.
  bool atBound() const {
    if (!best_.complete) return false;
    if (singleCost_) return best_.cost <= bound_ + 1e-9;
    return rootLower_ > 0 && best_.cost <= rootLower_ * 1.002;
  }

  // Linear relaxation of the residual demand over the residual stock. Returns false
  // when the relaxation cannot cover the demand.
  bool relax(const std::vector<int64_t>& d, const std::vector<int64_t>& left,
             std::vector<std::pair<Column, double>>& x, double& z, double& lower);
  void setUpMaster(const std::vector<int64_t>& d, const std::vector<int64_t>& left);
  bool addColumn(const Column& c);
  bool price(int stock, const std::vector<double>& dual, double stockDual,
             const std::vector<int64_t>& d, Column& col, bool& exact);
  void dive(std::vector<int64_t> d, std::vector<int64_t> left, std::vector<Bin> fixed,
            int discrepancies, bool& root, SolveReport* report);
  void partialPlan();
  void shapeLeftovers(std::vector<Bin>& bins) const;

  const Problem& p_;
  SolveOptions options_;
  size_t m_, s_;
  Deadline deadline_;
  Clock::time_point finalEnd_;
  std::vector<double> cost_;
  bool singleCost_ = true;
  double bound_ = 0;
  double rootLower_ = -1;
  Plan best_;
  // The master problem: one row per item type, then the stock rows; artificial columns
  // first, then the patterns in `cols_`.
  std::unique_ptr<ClpSimplex> lp_;
  CoinMessageHandler quiet_;
  std::vector<int> stockRow_;
  int artificials_ = 0;
  std::vector<Column> cols_;
  std::map<Column, int> index_;
};

bool Optimizer::price(int stock, const std::vector<double>& dual, double stockDual,
                      const std::vector<int64_t>& d, Column& col, bool& exact) {
  const auto& st = p_.stock[stock];
  std::vector<int64_t> w(m_);
  for (size_t i = 0; i < m_; ++i) w[i] = p_.items[i].length + st.kerf;
  KnapsackResult k = solveKnapsack(dual, w, d, st.capacity);
  deadline_.work += double(k.work) / 1e6;
  if (!k.exact) exact = false;
  if (cost_[stock] - k.value - stockDual >= -1e-9) return false;
  col = {stock, k.take};
  return true;
}

void Optimizer::setUpMaster(const std::vector<int64_t>& d, const std::vector<int64_t>& left) {
  int64_t pieces = 0;
  for (int64_t v : d) pieces += v;
  lp_ = std::make_unique<ClpSimplex>();
  quiet_.setLogLevel(0);
  lp_->passInMessageHandler(&quiet_);
  lp_->setLogLevel(0);
  int rows = int(m_);
  stockRow_.assign(s_, -1);
  // A stock row only where the stock on hand could run out.
  for (size_t k = 0; k < s_; ++k)
    if (left[k] < pieces) stockRow_[k] = rows++;
  lp_->resize(rows, 0);
  for (int r = 0; r < rows; ++r) lp_->setRowBounds(r, 0, COIN_DBL_MAX);
  lp_->setOptimizationDirection(1);
  // Artificial columns keep the relaxation feasible; using one means the stock is short.
  const double maxCost = *std::max_element(cost_.begin(), cost_.end());
  const double bigM = 1000.0 * (maxCost + 1) * double(pieces + 1);
  for (int r = 0; r < int(m_); ++r) {
    double one = 1;
    lp_->addColumn(1, &r, &one, 0, COIN_DBL_MAX, bigM);
  }
  artificials_ = int(m_);
}

bool Optimizer::addColumn(const Column& c) {
  if (index_.count(c)) return false;
  std::vector<int> idx;
  std::vector<double> val;
  for (size_t i = 0; i < m_; ++i)
    if (c.a[i] > 0) idx.push_back(int(i)), val.push_back(double(c.a[i]));
  if (idx.empty()) return false;
  if (stockRow_[c.stock] >= 0) idx.push_back(stockRow_[c.stock]), val.push_back(1);
  lp_->addColumn(int(idx.size()), idx.data(), val.data(), 0, COIN_DBL_MAX, cost_[c.stock]);
  index_[c] = int(cols_.size());
  cols_.push_back(c);
  return true;
}

// The relaxation of the residual demand over the residual stock, on the one master
// problem kept for the whole search: demands and stock become row bounds, patterns that
// no longer fit are held at zero, and the last basis is the warm start.
bool Optimizer::relax(const std::vector<int64_t>& d, const std::vector<int64_t>& left,
                      std::vector<std::pair<Column, double>>& x, double& z, double& lower) {
  for (size_t i = 0; i < m_; ++i) lp_->setRowLower(int(i), double(d[i]));
  for (size_t k = 0; k < s_; ++k)
    if (stockRow_[k] >= 0) lp_->setRowBounds(stockRow_[k], -COIN_DBL_MAX, double(left[k]));
  std::vector<char> usable(cols_.size());
  for (size_t j = 0; j < cols_.size(); ++j) {
    const Column& c = cols_[j];
    bool fits = left[c.stock] > 0;
    for (size_t i = 0; i < m_ && fits; ++i) fits = c.a[i] <= d[i];
    usable[j] = fits;
    lp_->setColumnUpper(artificials_ + int(j), fits ? COIN_DBL_MAX : 0.0);
  }

  // `lower` is a proven lower bound on the relaxation: its value once no pattern can
  // improve it, or (one stock value) Farley's bound z / best pattern ratio before that.
  lower = -1;
  bool solved = false, first = true;
  for (int iter = 0; iter < 5000; ++iter) {
    if (first) {
      lp_->dual(0);
      if (lp_->status() != 0) lp_->primal(0);
      first = false;
    } else {
      lp_->primal(1);
    }
    solved = lp_->status() == 0;
    deadline_.work += double(lp_->numberIterations()) * double(lp_->numberRows()) / 4000.0;
    if (!solved) break;
    z = lp_->objectiveValue();
    const double* y = lp_->dualRowSolution();
    std::vector<double> dual(m_, 0.0);
    for (size_t i = 0; i < m_; ++i)
      if (d[i] > 0) dual[i] = std::max(0.0, y[i]);
    bool added = false, exact = true;
    double bestRatio = 0;
    for (size_t k = 0; k < s_; ++k) {
      if (left[k] <= 0) continue;
      const double sd = stockRow_[k] >= 0 ? std::min(0.0, y[stockRow_[k]]) : 0.0;
      Column c;
      if (price(int(k), dual, sd, d, c, exact)) {
        double v = 0;
        for (size_t i = 0; i < m_; ++i) v += dual[i] * c.a[i];
        bestRatio = std::max(bestRatio, v / cost_[k]);
        if (addColumn(c)) {
          usable.push_back(1);
          added = true;
        }
      }
    }
    if (!added) {
      if (exact) lower = z;
      break;
    }
    // Once Farley's bound rounds up to the same whole number the rest is polish.
    if (singleCost_ && exact) {
      lower = std::max(lower, z / std::max(1.0, bestRatio));
      if (std::ceil(lower - 1e-6) >= std::ceil(z - 1e-6)) break;
    }
    if (deadline_.passed()) break;
  }
  if (!solved) return false;
  const double* sol = lp_->primalColumnSolution();
  for (int j = 0; j < artificials_; ++j)
    if (sol[j] > 1e-6) return false;
  x.clear();
  for (size_t j = 0; j < cols_.size(); ++j)
    if (usable[j] && sol[artificials_ + j] > 1e-9) x.push_back({cols_[j], sol[artificials_ + j]});
  return true;
}

void Optimizer::dive(std::vector<int64_t> d, std::vector<int64_t> left, std::vector<Bin> fixed,
                     int discrepancies, bool& root, SolveReport* report) {
  while (!deadline_.passed() && !atBound()) {
    bool anyLeft = false;
    for (int64_t v : d) anyLeft = anyLeft || v > 0;
    if (!anyLeft) {
      consider(fixed, true);
      return;
    }
    std::vector<std::pair<Column, double>> x;
    double z = 0, lower = -1;
    const double fixedCost = binsCost(fixed);
    if (!relax(d, left, x, z, lower)) return;
    if (root) {
      root = false;
      if (singleCost_ && lower > 0) bound_ = std::max(bound_, std::ceil(lower - 1e-6));
      rootLower_ = lower;
      if (report) {
        report->lpValue = z;
        report->lpProven = lower >= z - 1e-9;
        report->boundLP = singleCost_ && lower > 0 ? int64_t(std::ceil(lower - 1e-6)) : 0;
      }
    }
    if (best_.complete) {
      const double lower = singleCost_ ? std::ceil(z - 1e-6) : z;
      if (fixedCost + lower >= best_.cost - 1e-9) return;
    }
    if (x.empty()) return;
    // The patterns the relaxation favours most, most first; the whole part of a pattern
    // used more than once is fixed in one step.
    std::stable_sort(x.begin(), x.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    auto take = [&](std::vector<int64_t>& dd, std::vector<int64_t>& ll, std::vector<Bin>& ff,
                    const Column& c, int64_t times) {
      for (size_t i = 0; i < m_; ++i)
        if (c.a[i] > 0) times = std::min(times, dd[i] / c.a[i]);
      times = std::min(times, ll[c.stock]);
      if (times <= 0) return false;
      for (size_t i = 0; i < m_; ++i) dd[i] -= c.a[i] * times;
      ll[c.stock] -= times;
      for (int64_t t = 0; t < times; ++t) ff.push_back({c.stock, c.a});
      return true;
    };
    auto copies = [](double v) { return std::max<int64_t>(1, int64_t(std::floor(v + 1e-6))); };
    {
      std::vector<int64_t> dd = d, ll = left;
      std::vector<Bin> ff = fixed;
      bool complete = false;
      // A quick completion at every level keeps a good plan in hand.
      for (const auto& [c, v] : x)
        if (v >= 1 - 1e-6) take(dd, ll, ff, c, copies(v));
      std::vector<Bin> rest = greedyBins(p_, dd, ll, complete);
      ff.insert(ff.end(), rest.begin(), rest.end());
      consider(std::move(ff), complete);
      if (atBound()) return;
    }
    const int alternatives = std::min<int>(discrepancies, int(x.size()) - 1);
    for (int k = 1; k <= alternatives && !deadline_.passed() && !atBound(); ++k) {
      std::vector<int64_t> dd = d, ll = left;
      std::vector<Bin> ff = fixed;
      if (take(dd, ll, ff, x[k].first, copies(x[k].second)))
        dive(dd, ll, ff, discrepancies - k, root, report);
    }
    if (!take(d, left, fixed, x.front().first, copies(x.front().second))) return;
  }
}

// Leftovers either go back to a rack (at least the minimum drop) or are scrap; scrap
// that could have been part of a rackable drop is stock lost. Pieces are moved or swapped
// between sticks while that lowers the total scrap, and a stick emptied that way is saved.
void Optimizer::shapeLeftovers(std::vector<Bin>& bins) const {
  const int64_t minDrop = options_.minDrop;
  if (minDrop <= 0 || bins.size() < 2) return;
  auto size = [&](const Bin& b, size_t i) { return p_.items[i].length + p_.stock[b.stock].kerf; };
  std::vector<int64_t> room(bins.size());
  for (size_t b = 0; b < bins.size(); ++b) {
    room[b] = p_.stock[bins[b].stock].capacity;
    for (size_t i = 0; i < m_; ++i) room[b] -= bins[b].counts[i] * size(bins[b], i);
  }
  std::vector<int64_t> pieces(bins.size(), 0);
  for (size_t b = 0; b < bins.size(); ++b)
    for (int64_t c : bins[b].counts) pieces[b] += c;
  // A move is taken when it lowers the scrap, or keeps it and gathers the free length of
  // the two sticks into one of them (which is how a rackable drop grows).
  auto scrap = [&](int64_t r, int64_t n) { return n == 0 || r >= minDrop ? int64_t(0) : r; };
  auto better = [&](int64_t ra, int64_t na, int64_t rb, int64_t nb, size_t a, size_t b) {
    const int64_t before = scrap(room[a], pieces[a]) + scrap(room[b], pieces[b]);
    const int64_t after = scrap(ra, na) + scrap(rb, nb);
    if (after != before) return after < before;
    const double sq = double(room[a]) * double(room[a]) + double(room[b]) * double(room[b]);
    return before > 0 && double(ra) * double(ra) + double(rb) * double(rb) > sq * (1 + 1e-12);
  };
  bool improved = true;
  for (int pass = 0; improved && pass < 50 && !deadline_.passed(); ++pass) {
    improved = false;
    for (size_t a = 0; a < bins.size(); ++a) {
      if (deadline_.passed()) break;
      for (size_t b = 0; b < bins.size(); ++b) {
        if (a == b || pieces[a] == 0 || pieces[b] == 0) continue;
        if (scrap(room[a], pieces[a]) + scrap(room[b], pieces[b]) == 0) continue;
        bool moved = false;
        for (size_t i = 0; i < m_ && !moved; ++i) {
          if (bins[a].counts[i] == 0) continue;
          const int64_t sa = size(bins[a], i), sb = size(bins[b], i);
          if (sb <= room[b] &&
              better(room[a] + sa, pieces[a] - 1, room[b] - sb, pieces[b] + 1, a, b)) {
            --bins[a].counts[i], ++bins[b].counts[i];
            room[a] += sa, room[b] -= sb, --pieces[a], ++pieces[b];
            moved = true;
            break;
          }
          for (size_t j = 0; j < m_; ++j) {
            if (bins[b].counts[j] == 0 || j == i) continue;
            const int64_t ta = size(bins[a], j), tb = size(bins[b], j);
            const int64_t ra = room[a] + sa - ta, rb = room[b] + tb - sb;
            if (ra < 0 || rb < 0 || !better(ra, pieces[a], rb, pieces[b], a, b)) continue;
            --bins[a].counts[i], ++bins[a].counts[j];
            --bins[b].counts[j], ++bins[b].counts[i];
            room[a] = ra, room[b] = rb;
            moved = true;
            break;
          }
        }
        improved = improved || moved;
      }
    }
  }
  std::vector<Bin> kept;
  for (size_t b = 0; b < bins.size(); ++b)
    if (pieces[b] > 0) kept.push_back(std::move(bins[b]));
  bins = std::move(kept);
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
  if (!atBound()) {
    setUpMaster(d, left);
    for (const Bin& b : ffd) addColumn({b.stock, b.counts});
  }
  // Limited discrepancy search: the plain dive first, then dives that may take the
  // second or third choice at a few levels, widening while time is left.
  bool root = true;
  for (int discrepancies : {2, 4, 8}) {
    if (atBound() || deadline_.passed()) break;
    dive(d, left, {}, discrepancies, root, report);
    if (!root && (!singleCost_ || bound_ <= 0)) break;
  }

  if (best_.complete) {
    deadline_.end = finalEnd_;
    deadline_.workLimit = std::numeric_limits<double>::infinity();
    shapeLeftovers(best_.bins);
    best_.cost = binsCost(best_.bins);
  }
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
