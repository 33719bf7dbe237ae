#include "bound_check.h"

#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>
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

namespace {

// The sticks a plan of `sticks_` sticks can hold, and the search that covers the order with
// them (see checkCover).
class Cover {
 public:
  Cover(std::vector<Piece> all, std::vector<double> value, int64_t capacity, int64_t sticks,
        double least, int64_t maxNodes)
      : all_(std::move(all)), value_(std::move(value)), c_(capacity), maxNodes_(maxNodes) {
    // Longest first; the best value per length from each place on bounds a stick's value.
    order_.resize(all_.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](size_t a, size_t b) { return all_[a].size > all_[b].size; });
    density_.assign(all_.size() + 1, 0);
    lengthFrom_.assign(all_.size() + 1, 0);
    for (size_t k = all_.size(); k-- > 0;) {
      const Piece& x = all_[order_[k]];
      density_[k] = std::max(density_[k + 1], value_[order_[k]] / double(x.size));
      lengthFrom_[k] = lengthFrom_[k + 1] + x.size * x.demand;
    }
    free_ = sticks * c_ - lengthFrom_[0];
    least_ = least;
    demand_.resize(all_.size());
    for (size_t i = 0; i < all_.size(); ++i) demand_[i] = all_[i].demand;
  }

  // False when there are too many.
  bool list() {
    std::vector<int64_t> counts(all_.size(), 0);
    enumerate(0, c_, 0, counts);
    std::stable_sort(patterns_.begin(), patterns_.end(),
                     [](const Listed& a, const Listed& b) { return a.value > b.value; });
    return !gaveUp_;
  }

  CoverCheck cover(int64_t sticks) {
    std::vector<size_t> all(patterns_.size());
    std::iota(all.begin(), all.end(), 0);
    const bool found = search(sticks, all);
    return found ? CoverCheck::Plan : gaveUp_ ? CoverCheck::GaveUp : CoverCheck::NoPlan;
  }

 private:
  struct Listed {
    std::vector<int64_t> counts;
    double value;
    int64_t free;
  };
  static constexpr size_t kMostPatterns = 2'000'000;
  // Well above the rounding of the sums: it only lets more sticks in.
  static constexpr double kMargin = 1e-7;

  void enumerate(size_t k, int64_t room, double v, std::vector<int64_t>& counts) {
    if (gaveUp_ || ++nodes_ > maxNodes_ || patterns_.size() > kMostPatterns) {
      gaveUp_ = true;
      return;
    }
    // Filled with the best value per length, the stick would still fall short; or even with
    // every piece left it would keep more free length than all the sticks together.
    if (v + double(room) * density_[k] < least_ - kMargin) return;
    if (room - lengthFrom_[k] > free_) return;
    if (k == order_.size()) {
      if (v > 0) patterns_.push_back({counts, v, room});
      return;
    }
    const size_t i = order_[k];
    for (int64_t n = std::min(all_[i].demand, room / all_[i].size); n >= 0; --n) {
      counts[i] = n;
      enumerate(k + 1, room - n * all_[i].size, v + double(n) * value_[i], counts);
    }
    counts[i] = 0;
  }

  // Whether the open demand can be cut from at most `sticks` listed sticks, of those in
  // `parent` (the ones that fit at the node above: the demand and the sticks' shortfall and
  // free length left only shrink below it).
  bool search(int64_t sticks, const std::vector<size_t>& parent) {
    if (++nodes_ > maxNodes_) {
      gaveUp_ = true;
      return false;
    }
    int64_t length = 0;
    double v = 0;
    for (size_t i = 0; i < all_.size(); ++i) {
      length += demand_[i] * all_[i].size;
      v += double(demand_[i]) * value_[i];
    }
    if (length == 0) return true;
    // No stick is worth more than 1, so the sticks fall short of 1 by sticks - v together.
    const double slack = double(sticks) - v;
    const int64_t free = sticks * c_ - length;
    if (sticks <= 0 || free < 0 || slack < -kMargin) return false;
    std::string key(reinterpret_cast<const char*>(demand_.data()),
                    demand_.size() * sizeof(int64_t));
    auto dead = deadUpTo_.find(key);
    if (dead != deadUpTo_.end() && dead->second >= sticks) return false;
    std::vector<size_t> alive;
    std::vector<int64_t> choices(all_.size(), 0);
    double best = 0;
    for (size_t q : parent) {
      const Listed& pat = patterns_[q];
      if (1 - pat.value > slack + kMargin || pat.free > free) continue;
      bool fits = true;
      for (size_t i = 0; i < all_.size() && fits; ++i) fits = pat.counts[i] <= demand_[i];
      if (!fits) continue;
      alive.push_back(q);
      best = std::max(best, pat.value);
      for (size_t i = 0; i < all_.size(); ++i) choices[i] += pat.counts[i] > 0;
    }
    // Some stick of the plan cuts each open piece: the one with the fewest sticks left is
    // branched on. And the sticks, none worth more than the best left, must make up v.
    int open = -1;
    for (size_t i = 0; i < all_.size(); ++i)
      if (demand_[i] > 0 && (open < 0 || choices[i] < choices[size_t(open)])) open = int(i);
    bool found = false;
    if (double(sticks) * best >= v - kMargin)
      for (size_t q : alive) {
        const Listed& pat = patterns_[q];
        if (pat.counts[size_t(open)] == 0) continue;
        for (size_t i = 0; i < all_.size(); ++i) demand_[i] -= pat.counts[i];
        found = search(sticks - 1, alive);
        for (size_t i = 0; i < all_.size(); ++i) demand_[i] += pat.counts[i];
        if (found || gaveUp_) return found;
      }
    int64_t& upTo = deadUpTo_[key];
    upTo = std::max(upTo, sticks);
    return false;
  }

  std::vector<Piece> all_;
  std::vector<double> value_;
  int64_t c_;
  int64_t maxNodes_;
  int64_t nodes_ = 0;
  bool gaveUp_ = false;
  std::vector<size_t> order_;
  std::vector<double> density_;
  std::vector<int64_t> lengthFrom_;
  int64_t free_ = 0;
  double least_ = 0;
  std::vector<Listed> patterns_;
  std::vector<int64_t> demand_;
  // The most sticks an open demand is known not to be cut from.
  std::unordered_map<std::string, int64_t> deadUpTo_;
};

}  // namespace

CoverCheck checkCover(const cutopt::Problem& p, const std::vector<double>& prices, int64_t sticks,
                      int64_t maxNodes) {
  // The demand's value over the most a stick is worth: scaled to it, no stick is worth more
  // than 1 and the demand is worth z. (A table scaled down only finds a stick worth more,
  // which leaves z lower: the search then lists more sticks.)
  const double z = pricedValue(p, prices, std::numeric_limits<double>::infinity());
  if (z <= 0) return CoverCheck::GaveUp;
  if (z > double(sticks) + 1e-6) return CoverCheck::NoPlan;
  std::vector<Piece> all;
  std::vector<double> value;
  double demandValue = 0;
  for (size_t i = 0; i < p.items.size(); ++i)
    if (p.items[i].demand > 0) {
      all.push_back({p.items[i].length + p.stock[0].kerf, p.items[i].demand});
      value.push_back(std::max(0.0, prices[i]));
      demandValue += value.back() * double(p.items[i].demand);
    }
  for (double& v : value) v *= z / demandValue;
  // A plan's sticks are worth z together (its pieces are the demand), so each falls short of
  // 1 by no more than sticks - z.
  Cover c(std::move(all), std::move(value), p.stock[0].capacity, sticks, 1 - (double(sticks) - z),
          maxNodes);
  if (!c.list()) return CoverCheck::GaveUp;
  return c.cover(sticks);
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
