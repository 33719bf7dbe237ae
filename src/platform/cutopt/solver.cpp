#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <numeric>

#include "platform/cutopt/optimizer.h"

// The optimizer: a greedy plan first, improved by a local search that empties sticks, then
// the linear relaxation by column generation (patterns priced by a knapsack), dived into an
// integer plan by fixing the patterns the relaxation favours and re-solving the rest. The
// lower bounds (total length, Martello-Toth L2, the relaxation's rounded-up value) prove a
// plan optimal for most orders, so the search stops as soon as it gets there.
namespace cutopt {
namespace {

// The clock stops a search only far beyond its budget: at this many times the budget, and
// never sooner than two seconds past it.
constexpr int64_t kClockCapFactor = 10;
constexpr int64_t kClockCapMinExtraMs = 2000;
// The pair exchange columns (kPairExchanges), and the patterns rewritten to cut what the exchange
// columns hand on, serve orders of one stock type and at least this many pieces from the first
// round (large-stock orders of 250 lengths: one more at the bound, and a third less time).
constexpr int64_t kPairPieces = 1200;
// The share of the work the first local search may take. In orders of one stock type and
// kRetirePieces to kManyPieces pieces (large stock, 250 lengths) its plan stays 4 to 20 sticks
// above the one the root relaxation's dives find, whatever its share, and only gives the master
// its first patterns: there it takes a twentieth (a hundredth saved another tenth of the work
// to the proven plan, but window orders of 2,000 pieces that it plans at their bound within a
// twentieth then took 120 to 280 ms in place of 7).
constexpr double kFirstSearchShare = 0.3;
constexpr double kMidFirstSearchShare = 0.05;
// In orders of kRetirePieces to kManyPieces pieces whose stick holds kManyShort of the
// shortest piece (large stock, 250 lengths of short and long pieces), the local search gives
// up a stick after this many moves without a new low of the overfill (kSearchPatience
// elsewhere): with many short pieces a stick, the overfill that has not fallen by then rarely
// falls at all, and the first search and the completions' searches spent most of their work
// on sticks they did not save. With the crash start below, those orders' work to their plan
// 8,949 -> 8,410 ms (29 of 40 less, 8 more, none lost). The first search gives up as soon in
// smaller orders of many short pieces a stick too (Irnich 125-length orders of short and long
// pieces: 4.6 and 6.2 % less work, 2 to 3 % fewer instructions; Scholl 6 % less work; the same
// plans on every set, window and large order).
constexpr int64_t kShortPatience = 25;
// In the same orders of long pieces only (a stick holds fewer than kManyShort of the shortest),
// the first local search gives up a stick after this many moves: its plan lies 4 to 20 sticks
// above the bound either way, and the relaxation and its dives find the plan (Irnich
// 250-length orders of long pieces: 6.7 and 7.1 % less work, 4.8 and 4.9 % fewer
// instructions, most on the slowest, the same plans; with 5, csBA250_11 lost its plan).
constexpr int64_t kLongFirstPatience = 15;
// The share of the work left after the plain dive that the search over the patterns close to
// the relaxation's prices may take.
constexpr double kGapShare = 0.05;
// In orders of stock of several values (drops and mill lengths) no whole-number bound tells
// when a plan is the cheapest, so the dives that may take other choices go on after the plain
// dive with this share of the work left. Small plant orders (2 to 5 lengths, 1 to 4 stock
// types of a few sticks) checked against exhaustive search: 2,300 of 2,352 at the least value
// after the plain dive alone, some 20 % above it; 2,335 with this share (2,333 with 0.01,
// 2,338 with 0.1), their work 0.35 -> 4 ms on average, at most 25. The generated window
// orders keep their plans (three work up to 5 ms more); with the whole budget two of them
// found cheaper plans that keep no drop.
constexpr double kValueSearchShare = 0.03;
// The sticks filled exactly by three pieces (kSeedsPerLength) are looked for only in orders of at
// most this many lengths: beyond, the master's solves grow with its rows as much as with its
// columns, and the sticks added cost more time than they save.
constexpr size_t kMostTripleLengths = 300;
// The share of the work an exact-fill search over the whole order may take before the
// relaxation, where that relaxation settles late.
constexpr double kExactFirstShare = 0.1;
// Before that, the share the search for sticks of one long piece and two or three short ones
// may take: on such orders the relaxation settles too late to help, and that search closes
// about two fifths of them.
constexpr double kLongFirstShare = 0.9;

}  // namespace

Optimizer::Optimizer(const Problem& p, const SolveOptions& o)
    : p_(p), options_(o), m_(p.items.size()), s_(p.stock.size()) {
  const int64_t ms = std::max<int64_t>(o.timeBudgetMs, 1);
  budget_.cap = Clock::now() +
                std::chrono::milliseconds(std::max(kClockCapFactor * ms, ms + kClockCapMinExtraMs));
  // The search has nine tenths of the budget; the leftovers are shaped in the rest.
  budget_.limit = 0.9 * double(ms) * kTicksPerMs;
  budget_.whole = double(ms) * kTicksPerMs;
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
  byLength_.resize(m_);
  std::iota(byLength_.begin(), byLength_.end(), 0);
  std::stable_sort(byLength_.begin(), byLength_.end(),
                   [&](int a, int b) { return p.items[a].length > p.items[b].length; });
}

// Patterns close to the relaxation's prices only, where a plan at the bound must be made
// of them; with up to `share` of the work left. Where it shows that no plan at the bound
// exists, the bound rises by one. (A proof one further would have to list every stick:
// the gap to the relaxation is then above 1.)
void Optimizer::fillGap(double share) {
  if (s_ != 1 || !singleCost_ || rootLower_ <= 0 || rootPrices_.size() != m_ || gapSearched_)
    return;
  gapSearched_ = true;
  const double limit = budget_.shareOfLeft(share);
  std::vector<Cut> cuts;
  bool proven = false;
  const bool found = fillWithinGap(p_, rootPrices_, rootLower_, int64_t(bound_), cuts,
                                   budget_.ticks, limit, proven);
  if (found) consider({}, std::move(cuts), true);
  if (proven) bound_ += 1, boundCover_ = int64_t(bound_);
}

// A lower bound on the stock value of a plan from `lower`, one on its cost: for any scale,
// each stick is worth at least the scale times its cost less what that exceeds its value by,
// over no more sticks of a type than are on hand or pieces to cut; the best of the scales
// at which a type's value meets its cost, and 1. -1 (no bound) where a value is below 0.
double Optimizer::valueBound(double lower, int64_t pieces) const {
  auto at = [&](double scale) {
    double over = 0, most = 0;
    for (size_t k = 0; k < s_; ++k) {
      const StockType& st = p_.stock[k];
      if (st.quantity <= 0) continue;
      const double above = std::max(0.0, scale * cost_[k] - st.value);
      over += above * double(std::min(st.quantity, pieces));
      most = std::max(most, above);
    }
    return scale * lower - std::min(over, most * double(pieces));
  };
  double best = at(1);
  for (size_t k = 0; k < s_; ++k) {
    if (p_.stock[k].quantity <= 0) continue;
    if (p_.stock[k].value < 0) return -1;
    best = std::max(best, at(p_.stock[k].value / cost_[k]));
  }
  return std::max(0.0, best);
}

// The patience of this order's completions' local search (see kShortPatience).
int64_t Optimizer::patience() const {
  return retiresIdle_ && !manyPieces_ && manyShort_ ? kShortPatience : kSearchPatience;
}

// The patience of this order's first local search (see kShortPatience, kLongFirstPatience).
int64_t Optimizer::firstPatience() const {
  if (manyPieces_) return kSearchPatience;
  if (manyShort_) return kShortPatience;
  return retiresIdle_ ? kLongFirstPatience : kSearchPatience;
}

// Local search for a plan with fewer sticks (one stock type), with up to `share` of the
// work left.
void Optimizer::squeeze(double share, int64_t patience) {
  if (!best_.complete || s_ != 1) return;
  const double limit = budget_.shareOfLeft(share);
  std::vector<Cut> cuts = best_.cuts;
  fewerSticks(p_, cuts, int64_t(bound_), budget_.ticks, limit, patience);
  consider({}, std::move(cuts), true);
}

// A plan at the bound of sticks around the long pieces, with up to `share` of the work left.
void Optimizer::fillLongFirst(const std::vector<int64_t>& d, double share) {
  const double limit = budget_.shareOfLeft(share);
  std::vector<Cut> cuts;
  if (fillAroundLongPieces(p_, d, int64_t(bound_), cuts, budget_.ticks, limit))
    consider({}, std::move(cuts), true);
}

// A plan at the bound by the exact-fill search over the demand `d`, with up to `share` of
// the work left.
void Optimizer::fillFirst(const std::vector<int64_t>& d, double share) {
  const double limit = budget_.shareOfLeft(share);
  std::vector<Cut> cuts;
  if (exactFill(p_, d, int64_t(bound_), {}, {}, cuts, budget_.ticks, limit) ==
      ExactFillResult::Found)
    consider({}, std::move(cuts), true);
}

Solution Optimizer::run(SolveReport* report) {
  Residual start;
  for (const auto& it : p_.items) start.d.push_back(std::max<int64_t>(it.demand, 0));
  for (const auto& st : p_.stock) start.left.push_back(std::max<int64_t>(st.quantity, 0));
  const int64_t l1 = boundL1(p_), l2 = boundL2(p_);
  bound_ = double(std::max(l1, l2));
  bool complete = false;
  std::vector<Cut> ffd = greedyCuts(p_, start.d, start.left, complete);
  budget_.ticks += 100.0 * double(ffd.size() + m_);
  const int64_t ffdSticks = complete ? int64_t(ffd.size()) : 0;
  consider({}, std::move(ffd), complete);
  exactOrder_ = fillsExactly(start.d);
  tripleFills_ = exactOrder_ && m_ <= kMostTripleLengths;
  // The kind of order, by its pieces (one stock type): it sets how each search below goes.
  const int64_t pieces = pieceCount(start.d);
  manyPieces_ = s_ == 1 && pieces >= kManyPieces;
  retiresIdle_ = s_ == 1 && pieces >= kRetirePieces;
  pairOrder_ = s_ == 1 && pieces >= kPairPieces;
  handsOver_ = pairOrder_;
  if (s_ == 1) {
    int64_t shortest = p_.stock[0].capacity;
    for (size_t i = 0; i < m_; ++i) shortest = std::min(shortest, size(0, int(i)));
    manyShort_ =
        double(p_.stock[0].capacity) >= kManyShort * double(std::max<int64_t>(1, shortest));
  }
  startsDives_ = (manyPieces_ && manyShort_) || (retiresIdle_ && !manyShort_);
  // The local search empties a stick by moving pieces into the others' free length; where
  // every stick of a plan at the bound is full it rarely gets there, and the relaxation
  // does far sooner.
  const bool midOrder = retiresIdle_ && !manyPieces_;
  if (!atBound() && !exactOrder_)
    squeeze(midOrder ? kMidFirstSearchShare : kFirstSearchShare, firstPatience());
  // In orders of one stock type and kPairPieces to kManyPieces pieces, all long (a stick holds
  // fewer than kManyShort of the shortest), the root's prices are smoothed towards each piece's
  // share of the stick from the first round, until a bound above the total length's moves the
  // centre: where their plans lie one above L2, the roots prove it after a tenth less work (the
  // 125-length orders a sixth). Orders of short and long pieces took half as much work again.
  lengthCentre_ = pairOrder_ && !manyPieces_ && !manyShort_;
  exactFills_ = s_ == 1 && singleCost_ && l1 >= l2;
  boundL1_ = double(l1);
  // Without the sticks of three pieces its relaxation settles late; the search around the long
  // pieces, then a short exact-fill search, first find the plans that take few backtracks.
  if (exactOrder_ && !tripleFills_ && exactFills_ && !atBound()) {
    fillLongFirst(start.d, kLongFirstShare);
    if (!atBound()) fillFirst(start.d, kExactFirstShare);
  }
  if (!atBound()) {
    setUpMaster(start.d, start.left);
    for (const Cut& c : best_.cuts) addColumn({c.stock, c.counts});
    seedExactFills(start.d);
  }
  // Limited discrepancy search: the plain dive first, then dives that may take the
  // second or third choice at a few levels, widening while the budget lasts.
  bool root = true;
  const double limit = budget_.limit;
  if (manyPieces_) budget_.limit -= kLastSearchShare * budget_.left();
  lastSearchWork_ = limit - budget_.limit;
  lastSearchLimit_ = limit;
  for (int discrepancies = 2; discrepancies <= 64; discrepancies *= 2) {
    if (atBound() || budget_.passed()) break;
    dive(start, discrepancies, root, report, {});
    if (!root && singleCost_ && bound_ <= 0) break;
    if (!root && !singleCost_ && discrepancies == 2)
      budget_.limit = std::min(budget_.limit, budget_.shareOfLeft(kValueSearchShare));
    // After the plain dive, a short search over the patterns close to the relaxation's
    // prices: where it ends without a plan at the bound, there is none to find.
    if (discrepancies == 2 && !atBound() && !budget_.passed()) fillGap(kGapShare);
  }
  budget_.limit = lastSearchLimit_;

  if (!atBound()) squeeze(1.0);
  if (manyPieces_ && best_.complete && best_.cost >= bound_ + 2 && !budget_.passed())
    planRootRest(start);
  if (manyPieces_ && best_.complete && !atBound()) planDiveRest();
  if (best_.complete) {
    // The leftovers have the rest of the whole budget (where the root ran on, the search may
    // already have taken it all).
    budget_.limit = std::max(budget_.whole, budget_.ticks);
    shapeLeftovers(p_, options_.minDrop, best_.cuts, budget_.ticks, budget_.limit);
    best_.cost = cutsCost(best_.cuts);
  }
  if (!best_.complete && options_.allowPartial) partialPlan();
  Solution s = best_.complete || options_.allowPartial ? toSolution(p_, best_.cuts) : Solution{};
  s.complete = best_.complete;
  if (report) {
    report->boundL1 = l1;
    report->boundL2 = l2;
    report->ffdSticks = ffdSticks;
    report->sticks = sticksUsed(s);  // a partial plan's too
    report->value = stockValue(p_, s);
    // With sticks of several values the search weighs each stick a little above its value
    // (see cost_); the report gives the plan's stock value and a bound on that.
    const double lower = singleCost_ ? bound_ : rootLower_;
    const bool meetsLower = lower > 0 && best_.cost <= lower + 1e-9;
    report->cost = !best_.complete ? 0 : singleCost_ ? best_.cost : report->value;
    const double valueLower = singleCost_ ? -1 : valueBound(rootLower_, pieces);
    report->bound = singleCost_ ? bound_ : std::max(0.0, valueLower);
    // No bound lies above a plan's value (a value bound's rounding could leave one a hair above).
    if (!singleCost_ && best_.complete) report->bound = std::min(report->bound, report->cost);
    report->boundCover = boundCover_;
    report->costInSticks = singleCost_;
    // A plan of stock value 0 (or down to the bound) is the least, whatever its sticks weigh.
    const bool meetsValue =
        valueLower >= 0 && report->cost <= valueLower + 1e-9 * (1 + report->cost);
    report->status = !best_.complete            ? SolveStatus::OutOfStock
                     : meetsLower || meetsValue ? SolveStatus::Optimal
                                                : SolveStatus::BestFound;
    report->work = budget_.ticks / kTicksPerMs;
    report->clockStopped = budget_.capped;
  }
  return s;
}

namespace {

// Each of CLP's solves frees its factorization and allocates it anew. By default the C heap
// hands such freed tops back to the system at once and takes them again on the next solve:
// on a virtual machine those page faults and their TLB flushes cost several times the solve
// itself (a small order's dives five times their counted work). The heap now keeps up to
// 64 MB of free top and serves blocks below 32 MB itself; the memory in use is the same.
void keepHeapWarm() {
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)once;
}

}  // namespace

void silence(ClpSimplex& lp, CoinMessageHandler& quiet) {
  quiet.setLogLevel(0);
  lp.passInMessageHandler(&quiet);
  lp.setLogLevel(0);
}

Solution solve(const Problem& p, const SolveOptions& options, SolveReport* report) {
  if (p.stock.empty() || p.items.empty()) {
    Solution s;
    s.complete = true;
    for (const auto& it : p.items) s.complete = s.complete && it.demand <= 0;
    if (report) report->status = s.complete ? SolveStatus::Optimal : SolveStatus::OutOfStock;
    return s;
  }
  keepHeapWarm();
  Optimizer o(p, options);
  return o.run(report);
}

}  // namespace cutopt
