#include "bound_check.h"

#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace bench {
namespace {

struct Piece {
  int64_t size = 0, demand = 0;
};

// The pieces of a single-stock order, each with the kerf it takes; empty for other orders.
std::vector<Piece> pieces(const cutopt::Problem& p) {
  std::vector<Piece> out;
  if (p.stock.size() != 1) return out;
  for (const auto& it : p.items)
    if (it.demand > 0) out.push_back({it.length + p.stock[0].kerf, it.demand});
  return out;
}

// The pricing table has one byte per bundle of pieces and unit of length.
constexpr int64_t kMaxTable = 50'000'000;
// A check of given prices looks at most this many bundles and lengths on a scaled table of
// at most this many lengths first; where that falls short, on the whole table if it has at
// most this many cells.
constexpr int64_t kMaxPricedCells = 400'000'000;
constexpr int64_t kMaxPricedWidth = 4'000'000;
constexpr int64_t kMaxWholeCells = 3'000'000'000;

struct Bundle {
  int kind;
  int64_t count;
};

// Pieces of a kind in bundles of 1, 2, 4, ...: any count up to what a stick holds is a
// choice of bundles, so the most a stick can be worth is a 0-1 knapsack over them.
std::vector<Bundle> bundlesOf(const std::vector<Piece>& all, int64_t capacity) {
  std::vector<Bundle> bundles;
  for (size_t i = 0; i < all.size(); ++i) {
    int64_t n = std::min(all[i].demand, capacity / all[i].size);
    for (int64_t k = 1; n > 0; k *= 2) {
      const int64_t t = std::min(k, n);
      bundles.push_back({int(i), t});
      n -= t;
    }
  }
  return bundles;
}

}  // namespace

int64_t ownL1(const cutopt::Problem& p) {
  if (p.stock.size() != 1 || p.stock[0].capacity <= 0) return 0;
  int64_t total = 0;
  for (const Piece& x : pieces(p)) total += x.size * x.demand;
  const int64_t c = p.stock[0].capacity;
  return (total + c - 1) / c;
}

int64_t ownL2(const cutopt::Problem& p) {
  if (p.stock.size() != 1 || p.stock[0].capacity <= 0) return 0;
  const int64_t c = p.stock[0].capacity;
  const std::vector<Piece> all = pieces(p);
  // For a threshold k: pieces longer than c - k share a stick with no piece of at least k;
  // pieces longer than c/2 need a stick each; pieces of k up to c/2 fill what the latter
  // leave free, and the rest needs sticks of its own. Only thresholds at piece sizes matter.
  std::vector<int64_t> thresholds{0};
  for (const Piece& x : all)
    if (2 * x.size <= c) thresholds.push_back(x.size);
  int64_t best = 0;
  for (int64_t k : thresholds) {
    int64_t alone = 0, halfOver = 0, freeRoom = 0, small = 0;
    for (const Piece& x : all) {
      if (x.size > c - k) {
        alone += x.demand;
      } else if (2 * x.size > c) {
        halfOver += x.demand;
        freeRoom += (c - x.size) * x.demand;
      } else if (x.size >= k) {
        small += x.size * x.demand;
      }
    }
    const int64_t rest = std::max<int64_t>(0, small - freeRoom);
    best = std::max(best, alone + halfOver + (rest + c - 1) / c);
  }
  return best;
}

int64_t relaxationBound(const cutopt::Problem& p, int64_t target, bool& checked,
                        const std::vector<cutopt::Pattern>& start) {
  checked = false;
  std::vector<Piece> all;
  std::vector<int> row(p.items.size(), -1);  // item type to row
  if (p.stock.size() == 1)
    for (size_t i = 0; i < p.items.size(); ++i)
      if (p.items[i].demand > 0) {
        row[i] = int(all.size());
        all.push_back({p.items[i].length + p.stock[0].kerf, p.items[i].demand});
      }
  if (all.empty()) return 0;
  const int64_t c = p.stock[0].capacity;
  for (const Piece& x : all)
    if (x.size > c) return 0;
  const std::vector<Bundle> bundles = bundlesOf(all, c);
  const size_t width = size_t(c) + 1;
  if (int64_t(bundles.size()) * int64_t(width) > kMaxTable) return 0;

  const int rows = int(all.size());
  ClpSimplex lp;
  CoinMessageHandler quiet;
  quiet.setLogLevel(0);
  lp.passInMessageHandler(&quiet);
  lp.setLogLevel(0);
  lp.resize(rows, 0);
  for (int r = 0; r < rows; ++r) lp.setRowBounds(r, double(all[size_t(r)].demand), COIN_DBL_MAX);
  // A start: sticks of one kind of piece each.
  for (int r = 0; r < rows; ++r) {
    const double n = double(std::min(all[size_t(r)].demand, c / all[size_t(r)].size));
    lp.addColumn(1, &r, &n, 0.0, COIN_DBL_MAX, 1.0);
  }
  for (const cutopt::Pattern& pat : start) {
    std::vector<int> idx;
    std::vector<double> counts;
    for (size_t i = 0; i < pat.counts.size() && i < row.size(); ++i)
      if (pat.counts[i] > 0 && row[i] >= 0)
        idx.push_back(row[i]), counts.push_back(double(pat.counts[i]));
    lp.addColumn(int(idx.size()), idx.data(), counts.data(), 0.0, COIN_DBL_MAX, 1.0);
  }
  std::vector<double> value(width);
  std::vector<uint8_t> took(bundles.size() * width);
  int64_t best = 0;
  for (int round = 0; round < 20000; ++round) {
    lp.primal(round == 0 ? 0 : 1);
    if (lp.status() != 0) return best;
    std::vector<double> y(lp.dualRowSolution(), lp.dualRowSolution() + rows);
    double demandValue = 0;
    for (int r = 0; r < rows; ++r) {
      y[size_t(r)] = std::max(0.0, y[size_t(r)]);
      demandValue += y[size_t(r)] * double(all[size_t(r)].demand);
    }
    std::fill(value.begin(), value.end(), 0.0);
    std::fill(took.begin(), took.end(), 0);
    for (size_t b = 0; b < bundles.size(); ++b) {
      const int64_t s = all[size_t(bundles[b].kind)].size * bundles[b].count;
      const double v = y[size_t(bundles[b].kind)] * double(bundles[b].count);
      uint8_t* mark = &took[b * width];
      for (int64_t room = c; room >= s; --room)
        if (value[size_t(room - s)] + v > value[size_t(room)])
          value[size_t(room)] = value[size_t(room - s)] + v, mark[room] = 1;
    }
    const double stick = value[size_t(c)];
    if (stick <= 0) return best;
    // Whole sticks: rounded up, less a margin well above the sums' rounding error.
    checked = true;
    best = std::max(best, int64_t(std::ceil(demandValue / stick - 1e-6)));
    if (best >= target || stick <= 1 + 1e-9) return best;
    // The most valuable stick goes into the relaxation.
    std::vector<int> idx;
    std::vector<double> counts;
    std::vector<double> perKind(size_t(rows), 0);
    int64_t room = c;
    for (size_t b = bundles.size(); b-- > 0;)
      if (took[b * width + size_t(room)]) {
        perKind[size_t(bundles[b].kind)] += double(bundles[b].count);
        room -= all[size_t(bundles[b].kind)].size * bundles[b].count;
      }
    for (int r = 0; r < rows; ++r)
      if (perKind[size_t(r)] > 0) idx.push_back(r), counts.push_back(perKind[size_t(r)]);
    lp.addColumn(int(idx.size()), idx.data(), counts.data(), 0.0, COIN_DBL_MAX, 1.0);
  }
  return best;
}

double pricedValue(const cutopt::Problem& p, const std::vector<double>& prices, double enough) {
  if (p.stock.size() != 1 || prices.size() != p.items.size()) return 0;
  std::vector<Piece> all;
  std::vector<double> price;
  double demandValue = 0;
  int64_t c = p.stock[0].capacity;
  for (size_t i = 0; i < p.items.size(); ++i)
    if (p.items[i].demand > 0) {
      all.push_back({p.items[i].length + p.stock[0].kerf, p.items[i].demand});
      price.push_back(std::max(0.0, prices[i]));
      demandValue += price.back() * double(p.items[i].demand);
    }
  for (const Piece& x : all)
    if (x.size > c) return 0;
  // Lengths in their greatest common unit (sixteenths of an inch, say) lose nothing.
  int64_t common = c;
  for (const Piece& x : all) common = std::gcd(common, x.size);
  for (Piece& x : all) x.size /= common;
  c /= common;
  const std::vector<Bundle> bundles = bundlesOf(all, c);
  // Lengths in units of `unit`, pieces rounded down: every stick that fits still fits.
  auto bound = [&](int64_t unit) {
    const int64_t width = c / unit;
    std::vector<double> value(size_t(width) + 1, 0.0);
    for (const Bundle& b : bundles) {
      const int64_t s = all[size_t(b.kind)].size * b.count / unit;
      const double v = price[size_t(b.kind)] * double(b.count);
      for (int64_t room = width; room >= s; --room)
        value[size_t(room)] = std::max(value[size_t(room)], value[size_t(room - s)] + v);
    }
    const double stick = value[size_t(width)];
    return stick > 0 ? demandValue / stick : 0.0;
  };
  const int64_t cells = int64_t(bundles.size()) * (c + 1);
  const int64_t unit = std::max({int64_t(1), (cells + kMaxPricedCells - 1) / kMaxPricedCells,
                                 (c + kMaxPricedWidth) / kMaxPricedWidth});
  const double scaled = bound(unit);
  return unit > 1 && scaled < enough && cells <= kMaxWholeCells ? bound(1) : scaled;
}

int64_t pricedBound(const cutopt::Problem& p, const std::vector<double>& prices, int64_t target) {
  // Whole sticks: rounded up, less a margin well above the sums' rounding error.
  return int64_t(std::ceil(pricedValue(p, prices, double(target - 1) + 1e-6) - 1e-6));
}

StickBound checkStickBound(const cutopt::Problem& p, const cutopt::SolveReport& r) {
  StickBound b;
  const double proven = r.lpProven ? r.lpValue : 0;
  b.claimed = std::max(proven, r.bound);
  const double priced = pricedValue(p, r.lpPrices, b.claimed * (1 - 1e-9));
  const double own = double(std::max({ownL1(p), ownL2(p), int64_t(std::ceil(priced - 1e-6))}));
  b.confirmed = std::max(std::min(r.bound, own), std::min(proven, priced * (1 + 1e-9)));
  return b;
}

const char* boundCheckText(BoundCheck c) {
  switch (c) {
    case BoundCheck::Confirmed:
      return "confirmed";
    case BoundCheck::Unconfirmed:
      return "BOUND NOT CONFIRMED";
    case BoundCheck::Unchecked:
      return "bound unchecked";
    case BoundCheck::BelowPlan:
      return "PLAN BELOW A BOUND";
  }
  return "";
}

BoundCheck checkBound(const cutopt::Problem& p, int64_t reported, const cutopt::Solution& plan,
                      const std::vector<double>& prices) {
  const int64_t sticks = plan.complete ? cutopt::sticksUsed(plan) : 0;
  const int64_t own = std::max(ownL1(p), ownL2(p));
  if (sticks > 0 && sticks < std::max(own, reported)) return BoundCheck::BelowPlan;
  if (reported <= own) return BoundCheck::Confirmed;
  const int64_t priced = pricedBound(p, prices, reported);
  if (sticks > 0 && sticks < priced) return BoundCheck::BelowPlan;
  if (priced >= reported) return BoundCheck::Confirmed;
  bool checked = false;
  const int64_t relaxed = relaxationBound(p, reported, checked, plan.patterns);
  if (!checked) return BoundCheck::Unchecked;
  if (sticks > 0 && sticks < relaxed) return BoundCheck::BelowPlan;
  return relaxed >= reported ? BoundCheck::Confirmed : BoundCheck::Unconfirmed;
}

}  // namespace bench
