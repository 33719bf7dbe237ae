#include <ClpSimplex.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <span>
#include <utility>

#include "platform/cutopt/knapsack.h"
#include "platform/cutopt/optimizer.h"

// The dives from the relaxation into integer plans, their completions and rests, and the
// plan of what short stock can cut.
namespace cutopt {
namespace {

// In orders of kPairPieces or more where a stick holds kManyShort of the shortest piece, the
// local search cuts the open part of each dive step's completion (the sticks of the patterns
// used in part and of first fit; the whole parts stay) from fewer sticks, with up to this much
// work a step: with many short pieces a few moves often empty a stick there, many steps before
// the dive gets to a plan at the bound (250-length orders of short and long pieces: median
// work 243 -> 190 ms).
constexpr double kCompletionSearchWork = 2e6;
// Where the plan of an order of kManyPieces is still two or more sticks above the bound after its
// last local search, the work left goes to the completion of the whole order's relaxation planned
// anew: the whole part of each pattern, each pattern used at least this much in part once more, and
// the rest (up to this many pieces) as an order of its own, with up to this many milliseconds of
// the budget. First fit leaves the last pieces of such a rest without partners; planned on its own,
// the rest's relaxation settles in a few milliseconds and its dives pair them over the whole rest.
constexpr double kRestFraction = 0.5;
constexpr int64_t kRestPieces = 1000;
constexpr int64_t kRestMs = 50;
// The last rest of a dive planned the same way at the end takes up to this many milliseconds,
// out of the tenth of the budget kept for the leftovers.
constexpr int64_t kDiveRestMs = 60;
// In orders of kManyPieces pieces or more whose stick holds kManyShort or more of the shortest
// piece, a dive step without whole parts cuts, besides the pattern favoured most, every pattern
// used at least this much once: one at a time, the dive of a settled root got 30 to 60 sticks
// into a rest of 100 to 140 before the budget ended, while the relaxation of the rest barely
// moves when a dozen such patterns are cut together (at 0.6 or less it does, and plans are lost).
// The dive that the budget stopped then goes on in the work kept for the leftovers, in place of
// planning its last rest anew (a rest planned from scratch settled a fifth of a stick higher).
constexpr double kDiveRoundUp = 0.7;
// Where the root relaxation falls short of the bound by this little, the search over the patterns
// close to its prices (kGapShare) comes before the dives, with this share (not where a plan at the
// bound fills every stick exactly: the sticks that do are too many to list, and the exact-fill
// search looks for those).
constexpr double kEarlyGapLeast = 1e-4;
constexpr double kEarlyGapMost = 0.01;
constexpr double kEarlyGapShare = 0.1;
// A root relaxation stopped once its bound rounded up to its value, where that value lies
// within kEarlyGapMost below a whole number above the bounds by length (L1, L2) and its proven
// part within this much, runs on to settle with up to this share of the work left: settled, the
// sticks near its prices are few, and the search over them gets this larger share. (Where the
// total length sets the bound, a plan at it is bound by its free length more than by the
// prices, and the dives and their exact fills look for it better.)
constexpr double kSettleGapMost = 0.25;
// A root relaxation stopped by the budget with its value at most this far above a whole number
// and its proven part at most this far below it runs on into the tenth of the budget kept for
// the leftovers, where no drops are kept (the leftovers then need no work): once its proven part
// passes that number, a plan one stick above it is optimal. Roots of 500-length orders of large
// stock get there at 790-950 ms of work of an 800 ms budget.
constexpr double kRunOnAbove = 0.2;
constexpr double kRunOnBelow = 0.25;
// It may take this share of that tenth (a solve of the master must still end within the whole
// budget; with half of it csAA500_3, _12 and _15 fell 15 to 65 ms of work short of their proof).
// Once the proof is in, the dives may take the rest to find the plan, but for the local search's
// share at the end.
constexpr double kRunOnShare = 0.9;
constexpr double kSettleShare = 0.015;
constexpr double kSettledGapShare = 0.25;
// When the pieces fill the bound's sticks all but exactly, a dive down to this many sticks
// left searches them for such fills, with this share of the work left.
constexpr int64_t kExactFillSticks = 25;
constexpr double kExactFillShare = 0.1;

}  // namespace

// The root relaxation (`x`, value `z`, proven part `lower`) run on until it settles, where it
// stopped within a hair of a whole number (see kSettleShare); true when it settled. A run that
// does not settle leaves the relaxation as it was.
bool Optimizer::settleRoot(const Residual& r, double ub, std::vector<std::pair<int, double>>& x,
                           double& z, double& lower, bool& converged) {
  const double whole = std::ceil(z - 1e-6);
  // With the lengths as the centre the proven part stops just past the whole number below,
  // however close the relaxation is to settling: there only the value tells.
  if (!singleCost_ || exactOrder_ || converged || lower <= 0 || whole <= bound_ ||
      whole - z > kEarlyGapMost || whole - lower <= kEarlyGapMost ||
      (!lengthCentre_ && whole - lower > kSettleGapMost))
    return false;
  std::vector<std::pair<int, double>> settledX;
  double settledZ = 0, settledLower = -1;
  bool settled = false;
  const std::vector<double> prices = lowerPrices_;
  const double limit = budget_.limit;
  budget_.limit = budget_.shareOfLeft(kSettleShare);
  settling_ = true;
  const bool solved = relax(r.d, r.left, ub, -1, settledX, settledZ, settledLower, settled);
  settling_ = false;
  budget_.limit = limit;
  if (!solved || !settled || settledLower < lower) {
    lowerPrices_ = prices;
    return false;
  }
  x = std::move(settledX), z = settledZ, lower = settledLower, converged = true;
  return true;
}

// Whether the root relaxation (value `z`, proven part `lower`), stopped by the budget, runs
// on into the work kept for the leftovers (see kRunOnAbove); once an order.
bool Optimizer::runOnRoot(double z, double lower) {
  if (!rootExchanges_ || ranOn_ || settling_ || budget_.capped || options_.minDrop > 0 || s_ != 1 ||
      !singleCost_ || lower <= 0 || !best_.complete)
    return false;
  const double whole = std::ceil(z - 1e-6) - 1;
  if (z - whole > kRunOnAbove || whole - lower > kRunOnBelow) return false;
  ranOn_ = true;
  limitBeforeRunOn_ = budget_.limit;
  budget_.limit += kRunOnShare * (budget_.whole - budget_.limit);
  return !budget_.passed();
}

// The open part of a completion (`fixed` from `whole` on, then `rest`) cut from fewer sticks
// by the local search, the sticks before it kept (see kCompletionSearchWork).
void Optimizer::squeezeOpen(const std::vector<Cut>& fixed, size_t whole,
                            const std::vector<Cut>& rest) {
  std::vector<Cut> kept(fixed.begin(), fixed.begin() + ptrdiff_t(whole));
  std::vector<Cut> open(fixed.begin() + ptrdiff_t(whole), fixed.end());
  open.insert(open.end(), rest.begin(), rest.end());
  budget_.ticks += 50.0 * double(fixed.size() + rest.size());
  const double target = std::max(0.0, bound_ - cutsCost(kept));
  fewerSticks(p_, open, int64_t(target + 0.5), budget_.ticks,
              std::min(budget_.limit, budget_.ticks + kCompletionSearchWork), patience());
  consider(kept, std::move(open), true);
}

// The completion of the whole order's relaxation with its rest planned as an order of its
// own (see kRestFraction), from the demand and stock of `f`.
void Optimizer::planRootRest(Residual f) {
  if (rootX_.empty()) return;
  for (const auto& [j, v] : rootX_)
    if (v >= 1 - 1e-6) take(f, 0, fitted(0, cols_[j].a, f.d), int64_t(std::floor(v + 1e-6)));
  for (const auto& [j, v] : rootX_)
    if (v - std::floor(v + 1e-6) >= kRestFraction) take(f, 0, fitted(0, cols_[j].a, f.d), 1);
  budget_.ticks += 200.0 * double(m_ + f.fixed.size());
  const int64_t open = pieceCount(f.d);
  if (open == 0 || open > kRestPieces) return;
  bool complete = false;
  std::vector<Cut> rest =
      planAsOrder(p_, f.d, f.left, kRestMs, budget_.ticks, budget_.limit, complete);
  consider(f.fixed, std::move(rest), complete);
}

// The last rest of a dive small enough, planned as an order of its own after the fixed
// sticks before it (in orders of many short pieces, the dive the budget stopped goes on
// instead, one stopped right after its root's whole parts too: see kDiveRoundUp). Only plans
// still above the bound get here: they may take the work kept for the leftovers (a stick saved is
// worth more than drops).
void Optimizer::planDiveRest() {
  const bool goesOn = manyShort_ && !stoppedDive_.r.fixed.empty();
  if (diveRest_.fixed.empty() && !goesOn) return;
  const double limit = budget_.limit;
  budget_.limit = budget_.whole;
  if (goesOn) {
    StoppedDive stopped = std::exchange(stoppedDive_, StoppedDive{});
    bool root = false;
    dive(std::move(stopped.r), 0, root, nullptr, std::move(stopped.start));
  } else {
    bool complete = false;
    std::vector<Cut> rest = planAsOrder(p_, diveRest_.d, diveRest_.left, kDiveRestMs, budget_.ticks,
                                        budget_.limit, complete);
    consider(diveRest_.fixed, std::move(rest), complete);
  }
  budget_.limit = limit;
}

// When the pieces fill the bound's sticks all but exactly, the rest of a dive is searched
// for such fills; true when that settles the branch (a plan at the bound, or proof that
// the rest cannot meet it).
bool Optimizer::fillRest(const Residual& r, const std::vector<std::pair<int, double>>& x) {
  if (!exactFills_ || bound_ > boundL1_ || atBound() || !best_.complete ||
      best_.cost > bound_ + 1.5)
    return false;
  const int64_t sticks = std::min(int64_t(bound_ - r.cost + 0.5), r.left[0]);
  if (sticks > kExactFillSticks) return false;
  // The search is made for sticks filled all but exactly; with more room to spare the
  // fills of a stick are too many to go through.
  int64_t open = 0;
  for (size_t i = 0; i < m_; ++i) open += r.d[i] * size(0, int(i));
  if (100 * (sticks * p_.stock[0].capacity - open) > p_.stock[0].capacity) return false;
  const double limit = budget_.shareOfLeft(kExactFillShare);
  std::vector<Counts> patterns;
  std::vector<double> weights;
  for (const auto& [j, v] : x) patterns.push_back(cols_[size_t(j)].a), weights.push_back(v);
  budget_.ticks += 50.0 * double(patterns.size());
  std::vector<Cut> cuts;
  const ExactFillResult result =
      exactFill(p_, r.d, sticks, patterns, weights, cuts, budget_.ticks, limit);
  if (result == ExactFillResult::Found) consider(r.fixed, std::move(cuts), true);
  return result != ExactFillResult::GaveUp;
}

// The relaxation's exchange columns hand a piece's place in some pattern to shorter pieces;
// the patterns are rewritten to cut those instead, so that they cut what the relaxation
// covers (see kPairPieces). Places are taken from the patterns' fractional parts first, so
// that the whole parts stay whole.
void Optimizer::handOver(std::vector<std::pair<int, double>>& x,
                         std::vector<std::pair<Counts, double>> handed) {
  auto given = [](const Counts& e) {
    return std::find_if(e.begin(), e.end(), [](const auto& c) { return c.second < 0; })->first;
  };
  std::vector<int> place(m_);
  for (size_t q = 0; q < m_; ++q) place[size_t(byLength_[q])] = int(q);
  std::stable_sort(handed.begin(), handed.end(), [&](const auto& a, const auto& b) {
    return place[size_t(given(a.first))] < place[size_t(given(b.first))];
  });
  int64_t steps = 0;
  for (const auto& [e, value] : handed) {
    const int from = given(e);
    double v = value;
    for (int pass = 0; pass < 2 && v > 1e-9; ++pass) {
      for (size_t k = 0; k < x.size() && v > 1e-9; ++k) {
        ++steps;
        const Column& c = cols_[size_t(x[k].first)];
        const auto at = std::lower_bound(c.a.begin(), c.a.end(), std::make_pair(from, int64_t(0)));
        if (at == c.a.end() || at->first != from) continue;
        const double xv = x[k].second;
        const double avail = pass == 0 ? xv - std::floor(xv + 1e-6) : xv;
        const double t = std::min(v, avail);
        if (t <= 1e-9) continue;
        std::map<int, int64_t> counts(c.a.begin(), c.a.end());
        for (const auto& [i, n] : e) counts[i] += n;
        Counts a;
        for (const auto& [i, n] : counts)
          if (n > 0) a.push_back({i, n});
        const Column pattern{c.stock, a};
        addColumn(pattern);
        x[k].second -= t;
        x.push_back({index_.at(pattern), t});
        v -= t;
      }
    }
  }
  budget_.ticks += 20.0 * double(steps);
  // One entry a pattern, in the order first seen.
  std::map<int, size_t> first;
  std::vector<std::pair<int, double>> merged;
  for (const auto& [j, v] : x) {
    auto [it, added] = first.try_emplace(j, merged.size());
    if (added)
      merged.push_back({j, v});
    else
      merged[it->second].second += v;
  }
  x.clear();
  for (const auto& [j, v] : merged)
    if (v > 1e-9) x.push_back({j, v});
}

// A pattern made to fit the open demand: counts above it cut back, and the room freed
// filled with the longest open pieces that fit.
Counts Optimizer::fitted(int stock, const Counts& a, const std::vector<int64_t>& d) const {
  Counts c;
  int64_t room = p_.stock[stock].capacity;
  bool trimmed = false;
  for (const auto& [i, n] : a) {
    const int64_t k = std::min(n, d[i]);
    trimmed = trimmed || k < n;
    if (k > 0) c.push_back({i, k}), room -= k * size(stock, i);
  }
  if (!trimmed) return c;
  // Only the lengths from the longest that fits the room on, while any fits.
  const int64_t shortest = size(stock, byLength_.back());
  const auto fits = std::partition_point(byLength_.begin(), byLength_.end(),
                                         [&](int i) { return size(stock, i) > room; });
  for (int i : std::span<const int>(fits, byLength_.end())) {
    if (room < shortest) break;
    const int64_t s = size(stock, i);
    if (s > room || d[i] <= 0) continue;
    auto at = std::lower_bound(c.begin(), c.end(), std::make_pair(i, int64_t(0)));
    const int64_t have = at != c.end() && at->first == i ? at->second : 0;
    const int64_t more = std::min(d[i] - have, room / s);
    if (more <= 0) continue;
    if (have > 0)
      at->second += more;
    else
      c.insert(at, {i, more});
    room -= more * s;
  }
  return c;
}

// The open part of the relaxation `x` once its whole parts (`cut` < 0) or one stick of each of
// its `count` patterns from the `cut`-th on are cut; nothing where dive steps start afresh.
Optimizer::DiveStart Optimizer::openPart(const std::vector<std::pair<int, double>>& x, int cut,
                                         int count) const {
  DiveStart start;
  // In orders of long pieces alone a step after a single pattern re-solves no cheaper.
  if (!startsDives_ || (cut >= 0 && !manyShort_)) return start;
  for (size_t k = 0; k < x.size(); ++k) {
    const double v = x[k].second;
    const bool once = int(k) >= cut && int(k) < cut + count;
    const double open = cut < 0 ? v - std::floor(v + 1e-6) : once ? v - 1 : v;
    if (open > 1e-9) start.x.push_back({x[k].first, open});
  }
  start.values = cut < 0;
  return start;
}

// The master's values set to the open part `start`, the artificial columns taking what it
// leaves short, for a values pass from there.
void Optimizer::startFromValues(const DiveStart& start) {
  std::vector<int> at(cols_.size(), -1);
  for (size_t k = 0; k < lpCols_.size(); ++k) at[size_t(lpCols_[k])] = firstPattern_ + int(k);
  double* sol = lp_->primalColumnSolution();
  std::fill(sol, sol + lp_->numberColumns(), 0.0);
  std::vector<double> cover(m_, 0.0);
  int64_t steps = lp_->numberColumns();
  for (const auto& [j, v] : start.x) {
    if (at[size_t(j)] < 0) continue;
    sol[at[size_t(j)]] = v;
    for (const auto& [i, n] : cols_[size_t(j)].a) cover[size_t(i)] += v * double(n);
    steps += int64_t(cols_[size_t(j)].a.size());
  }
  for (size_t r = 0; r < m_; ++r) sol[r] = std::max(0.0, lp_->rowLower()[r] - cover[r]);
  budget_.ticks += 4.0 * double(steps + int64_t(cols_.size()));
}

// Cuts up to `times` sticks of a pattern from the residual order; how many were cut.
int64_t Optimizer::take(Residual& r, int stock, const Counts& a, int64_t times) const {
  times = std::min(times, r.left[stock]);
  for (const auto& [i, n] : a) times = std::min(times, r.d[i] / n);
  if (times <= 0 || a.empty()) return 0;
  for (const auto& [i, n] : a) r.d[i] -= n * times;
  r.left[stock] -= times;
  r.fixed.push_back({stock, a, times});
  r.cost += cost_[stock] * double(times);
  return times;
}

void Optimizer::dive(Residual r, int discrepancies, bool& root, SolveReport* report,
                     DiveStart start) {
  auto copies = [](double v) { return std::max<int64_t>(1, int64_t(std::floor(v + 1e-6))); };
  while (!budget_.passed() && !atBound()) {
    bool anyLeft = false;
    for (int64_t v : r.d) anyLeft = anyLeft || v > 0;
    if (!anyLeft) {
      consider(r.fixed, {}, true);
      return;
    }
    std::vector<std::pair<int, double>> x;
    double z = 0, lower = -1;
    bool converged = false;
    const double ub = best_.complete ? best_.cost - r.cost : -1;
    diveStart_ = std::exchange(start, DiveStart{});
    // At the root, a relaxation within the bound already known needs no more polish.
    if (!relax(r.d, r.left, ub, root ? bound_ : -1, x, z, lower, converged)) return;
    const bool settled = root && settleRoot(r, ub, x, z, lower, converged);
    if (root) {
      root = false;
      // Once the proof is in, the dives may take the rest of the budget to find the plan, but
      // for the local search's share at the end; a run that fell short leaves the search after
      // the dives the work it had.
      if (ranOn_ && std::ceil(lower - 1e-6) >= std::ceil(z - 1e-6)) {
        lastSearchLimit_ = budget_.whole;
        budget_.limit = budget_.whole - lastSearchWork_;
      } else if (ranOn_) {
        const double ranOnWork = std::max(0.0, budget_.ticks - limitBeforeRunOn_);
        lastSearchLimit_ += ranOnWork;
        budget_.limit = limitBeforeRunOn_ + ranOnWork;
      }
      // The pair exchange columns only speed up the root: the dives' relaxations are small,
      // and re-solved with them, they cost more than they save.
      rootExchanges_ = false;
      pairExchanges_ = 0;
      // The dives of an order below kManyPieces start with all the root's patterns again
      // (without the retired ones, csAB250_13 lost its plan at every budget).
      if (!manyPieces_) {
        for (int j : retiredList_.columns()) retired_[size_t(j)] = 0;
        retiredList_.clear();
      }
      if (singleCost_ && lower > 0) bound_ = std::max(bound_, std::ceil(lower - 1e-6));
      rootLower_ = lower;
      rootPrices_ = lowerPrices_;
      if (report) {
        report->lpValue = z;
        report->lpProven = lower >= z - 1e-9;
        report->boundLP = singleCost_ && lower > 0 ? int64_t(std::ceil(lower - 1e-6)) : 0;
        if (s_ == 1) report->lpPrices = lowerPrices_;
      }
      // A relaxation within a hair of the bound leaves few sticks that a plan at the bound
      // can hold: they are searched before the dives spend the work.
      const double gap = bound_ - rootLower_;
      if (singleCost_ && !exactOrder_ && gap >= kEarlyGapLeast && gap <= kEarlyGapMost) {
        fillGap(settled ? kSettledGapShare : kEarlyGapShare);
        if (atBound()) return;
      }
    }
    // A relaxation cut off early only bounds the rest by its proven part.
    const double rest = converged ? z : lower;
    if (best_.complete && rest > 0) {
      if (r.cost + (singleCost_ ? std::ceil(rest - 1e-6) : rest) >= best_.cost - 1e-9) return;
    }
    if (fillRest(r, x)) return;
    if (x.empty()) return;
    // The patterns the relaxation favours most, most first.
    std::stable_sort(x.begin(), x.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    {
      // A quick completion at every level keeps a good plan in hand: the whole part of each
      // pattern, then each pattern used in part once (most used first, cut back to what is
      // left and topped up), then first fit for the rest.
      Residual q = r;
      for (const auto& [j, v] : x)
        if (v >= 1 - 1e-6)
          take(q, cols_[j].stock, fitted(cols_[j].stock, cols_[j].a, q.d), copies(v));
      const size_t whole = q.fixed.size();
      for (const auto& [j, v] : x)
        if (v - std::floor(v + 1e-6) > 1e-6)
          take(q, cols_[j].stock, fitted(cols_[j].stock, cols_[j].a, q.d), 1);
      bool complete = false;
      std::vector<Cut> rest = greedyCuts(p_, q.d, q.left, complete);
      consider(q.fixed, rest, complete);
      if (complete && manyShort_ && pairOrder_ && singleCost_ && !atBound())
        squeezeOpen(q.fixed, whole, rest);
      budget_.ticks += 200.0 * double(m_ + q.fixed.size());
      if (manyPieces_ && r.fixed.empty()) rootX_ = x;
      // The deepest rest small enough to be planned as an order is kept for planDiveRest.
      if (manyPieces_ && !r.fixed.empty() && pieceCount(r.d) <= kRestPieces) diveRest_ = r;
      if (atBound()) return;
    }
    // Patterns used at least once are cut that often, all in one step; otherwise the one
    // favoured most is cut once, and the next ones are tried in its place while
    // discrepancies are left. Where cutting them all leads nowhere, cutting only the one
    // favoured most (or one of the next) is a discrepancy too.
    if (x.front().second >= 1 - 1e-6) {
      Residual all = r;
      bool any = false;
      for (const auto& [j, v] : x)
        if (v >= 1 - 1e-6)
          any =
              take(all, cols_[j].stock, fitted(cols_[j].stock, cols_[j].a, all.d), copies(v)) > 0 ||
              any;
      if (any && discrepancies <= 0) {
        r = std::move(all);
        start = openPart(x, -1);
        continue;
      }
      if (any) {
        dive(std::move(all), discrepancies, root, report, openPart(x, -1));
        if (budget_.passed() || atBound()) return;
        --discrepancies;
      }
    }
    const int alternatives = std::min<int>(discrepancies, int(x.size()) - 1);
    for (int k = 1; k <= alternatives && !budget_.passed() && !atBound(); ++k) {
      Residual alt = r;
      const Column& c = cols_[x[k].first];
      if (take(alt, c.stock, fitted(c.stock, c.a, alt.d), 1) > 0)
        dive(std::move(alt), discrepancies - k, root, report, openPart(x, k));
    }
    const Column& c = cols_[x.front().first];
    if (take(r, c.stock, fitted(c.stock, c.a, r.d), 1) == 0) return;
    int count = 1;
    if (manyPieces_ && manyShort_)
      for (; size_t(count) < x.size() && x[size_t(count)].second >= kDiveRoundUp; ++count) {
        const Column& next = cols_[x[size_t(count)].first];
        take(r, next.stock, fitted(next.stock, next.a, r.d), 1);
      }
    start = openPart(x, 0, count);
  }
  // The first dive the budget stops is kept for planDiveRest.
  if (budget_.passed() && !atBound() && manyPieces_ && !r.fixed.empty() &&
      stoppedDive_.r.fixed.empty())
    stoppedDive_ = {std::move(r), std::move(start)};
}

// Stock too short for the whole order: each stick, cheapest first, takes the pieces that
// fill it best, so long as it is used well enough.
void Optimizer::partialPlan() {
  std::vector<int64_t> d, left;
  for (const auto& it : p_.items) d.push_back(it.demand);
  for (const auto& st : p_.stock) left.push_back(st.quantity);
  std::vector<int> order(s_);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return p_.stock[a].value < p_.stock[b].value; });
  std::vector<Cut> cuts;
  for (int k : order) {
    const auto& st = p_.stock[k];
    std::vector<double> v(m_);
    std::vector<int64_t> w(m_);
    for (size_t i = 0; i < m_; ++i) v[i] = double(w[i] = size(k, int(i)));
    while (left[k] > 0) {
      KnapsackResult r = solveKnapsack(v, w, d, st.capacity);
      if (r.value <= 0 || r.value < options_.minYield * double(st.capacity)) break;
      Counts a;
      for (size_t i = 0; i < m_; ++i)
        if (r.take[i] > 0) a.push_back({int(i), r.take[i]}), d[i] -= r.take[i];
      --left[k];
      cuts.push_back({k, a, 1});
    }
  }
  best_ = {cuts, cutsCost(cuts), false};
}

}  // namespace cutopt
