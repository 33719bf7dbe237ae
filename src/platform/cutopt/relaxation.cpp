#include <ClpSimplex.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/cutopt/knapsack.h"
#include "platform/cutopt/optimizer.h"

// The relaxation by column generation over the master, and the smoothing of its prices.
namespace cutopt {
namespace {

// Work a single pricing may take before it gives up its proof.
constexpr int64_t kPricingWork = 16'000'000;
// Further patterns taken from one pricing besides the best one. In the root relaxation of an
// order of kManyPieces or more whose stick holds kManyShort of the shortest piece (see
// adapting below), kManyShortExtraColumns: its master sheds the patterns left out of its basis
// (kRetireShare), so more a round no longer slow each solve as they did, and the roots of the
// 500-length orders of short and long pieces settle after less work (median 0.96 and 0.92).
constexpr int kExtraColumns = 10;
constexpr int kManyShortExtraColumns = 30;
// There each further pattern is charged this much for each length: the knapsack's pool keeps
// and tops it up, and it is read back and offered to the master (about 2 to 3 microseconds a
// pattern on 500 lengths, left out of the pricing's count).
constexpr double kFurtherPatternTicks = 12;
// Orders smaller than kPairPieces take the pair exchange columns, and from then on rewrite the
// patterns, only once their root relaxation has spent this share of the work without settling: most
// settle sooner and plan as before. From the first round, or from a fiftieth of the work, a random
// order of 1,000 pieces and three orders filled exactly lost their bound; from a twentieth, one
// filled exactly.
constexpr double kLatePairShare = 0.08;
// Prices are smoothed this far towards those of the best bound so far.
constexpr double kSmoothing = 0.8;
// In the root relaxation of an order of kManyPieces or more the smoothed prices are then raised
// this far towards what the shorter pieces that fit in each piece's place are worth (see
// liftPrices): the 500-length orders' roots settle after about a tenth less work (raised all
// the way, their pricing slows down on prices so even by length; in the orders of 125 and 250
// lengths three plans lost a stick). Where a pricing at such prices takes more than this much
// work, they are no longer raised in that relaxation. Late in the roots of orders of short and
// long pieces the raised prices grow even and their pricing takes 8 to 12 million ticks: at 8
// million nearly every root that ended the budget unsettled gave up raising after 40 to 55
// rounds, and its smoothing (then started anew) lost its centre.
constexpr double kLiftShare = 0.5;
constexpr int64_t kLiftedPricingWork = 12'000'000;
// The re-solves of a large master keep CLP's factorization and work areas from one pricing
// round to the next (the same pivots, about 6 % less processor time), and a pivot there is
// charged this much a column.
constexpr double kKeptPivotTicks = 32;
// The first solve of a large master starts from a crash basis with the primal simplex, in
// about half the pivots of the dual simplex from the slack basis (500-length orders: 500 to
// 600 against 1,000 to 1,400). Its basis is dense from the first pivot on, and each pivot
// costs this much more for each row.
constexpr double kCrashRowTicks = 24;
// In the orders kDiveRoundUp serves, the root relaxation whose value reaches the bound goes on
// until it lies this far below it (or settles, or the budget stops it): a root stopped a few
// thousandths below the bound leaves every rest of its dives as close below a whole number, and
// those dives ran out of work short of a plan (settled with 0.03 to spare, csAB500_13's plan came
// 45 ms of work after its root; with 0.004, not within 150 ms). Its dive then goes on in the work
// kept for the leftovers as any dive the budget stopped.
constexpr double kRootSlack = 0.015;
// Where idle patterns leave the master (kRetirePieces), the artificial columns are held at zero as
// well (the solver then passes them over in its pricing: about a twelfth less processor time in the
// re-solves, the same pivots), and such a column counts as this share of one.
constexpr double kHeldArtificialShare = 0.75;
// A dive step of an order of many short and long pieces re-solves from the open part of the
// relaxation before it (see DiveStart): after a single pattern is cut that takes a few dozen
// pivots, and the call's set-up, counted at 600 ticks a column, then weighs most. It took
// 1.3 ms on the 500-length orders' masters (about 1,350 columns), so such a call is charged
// this much more a column.
constexpr double kStartSetUpTicks = 1000;
// The share of the master's patterns that may be held at zero before they leave it.
constexpr double kMostHeld = 0.75;

// The direction in which Farley's bound (the prices' value over the best pattern's, for
// demand `d`) rises at prices whose bound is `bound` and best pattern `best`, of cost `cost`.
std::vector<double> farleyRise(const std::vector<int64_t>& d, const std::vector<int64_t>& best,
                               double bound, double cost) {
  std::vector<double> rise(d.size(), 0.0);
  for (size_t i = 0; i < d.size() && best.size() == d.size(); ++i)
    if (d[i] > 0) rise[i] = double(d[i]) - bound / cost * double(best[i]);
  return rise;
}

// Turns the smoothed prices `sep` (`alpha` of the way from the master's prices `out` to the
// `center`) kTurnShare of the way towards the bound's rise at the centre, as far from it.
// Prices stay at or above zero, so that they still bound the relaxation.
void turnTowardsRise(const std::vector<double>& center, const std::vector<double>& rise,
                     const std::vector<double>& out, const std::vector<int64_t>& d, double alpha,
                     std::vector<double>& sep) {
  if (rise.size() != center.size()) return;
  auto norm = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum);
  };
  std::vector<double> toOut(center.size());
  for (size_t i = 0; i < center.size(); ++i) toOut[i] = out[i] - center[i];
  const double outDist = norm(toOut), riseNorm = norm(rise);
  if (outDist < 1e-12 || riseNorm < 1e-12) return;
  std::vector<double> way(center.size());
  for (size_t i = 0; i < center.size(); ++i)
    way[i] = kTurnShare * outDist / riseNorm * rise[i] + (1 - kTurnShare) * toOut[i];
  const double wayNorm = norm(way);
  if (wayNorm < 1e-12) return;
  for (size_t i = 0; i < center.size(); ++i)
    sep[i] = d[i] > 0 ? std::max(0.0, center[i] + (1 - alpha) * outDist / wayNorm * way[i]) : 0.0;
}

}  // namespace

// A piece can stand in for the next shorter one, or for two shorter ones that fit in its
// place, so prices that value it below them are not optimal. Raises each price (shortest
// first, so that sets of more pieces count too) towards the most of those, at their own
// raised prices, by kLiftShare. Any prices bound the relaxation, so the bounds stay sound.
void Optimizer::liftPrices(std::vector<double>& prices) {
  const size_t m = sizes_.size();
  if (pairRanges_.empty()) listPairs();
  std::vector<double> lifted(m);
  int64_t steps = 0;
  for (size_t q = m; q-- > 0;) {
    double most = prices[size_t(byLength_[q])];
    if (q + 1 < m) most = std::max(most, lifted[q + 1]);
    if (q < pairRanges_.size()) {
      const PairRange& range = pairRanges_[q];
      const uint32_t* fits = pairFits_.data() + range.from;
      for (size_t k = 0; k < range.count; ++k)
        most = std::max(most, lifted[range.firstB + k] + lifted[fits[k]]);
      steps += int64_t(range.count);
    }
    lifted[q] = most;
  }
  for (size_t q = 0; q < m; ++q) {
    double& price = prices[size_t(byLength_[q])];
    price += kLiftShare * (lifted[q] - price);
  }
  budget_.ticks += kPairStepTicks * double(steps + int64_t(m));
}

// The relaxation of the residual demand over the residual stock, on the one master
// problem kept for the whole search: demands and stock become row bounds, patterns that
// no longer fit are held at zero, and the last basis is the warm start. `x` gets the
// patterns used (by number) and their values.
bool Optimizer::relax(const std::vector<int64_t>& d, const std::vector<int64_t>& left, double ub,
                      double enough, std::vector<std::pair<int, double>>& x, double& z,
                      double& lower, bool& converged) {
  factored_ = false;
  for (size_t i = 0; i < m_; ++i) lp_->setRowLower(int(i), double(d[i]));
  for (size_t k = 0; k < s_; ++k)
    if (stockRow_[k] >= 0) lp_->setRowBounds(stockRow_[k], -COIN_DBL_MAX, double(left[k]));
  const DiveStart start = std::exchange(diveStart_, DiveStart{});
  std::vector<char> started(start.x.empty() ? 0 : cols_.size(), 0);
  for (const auto& [j, v] : start.x) started[size_t(j)] = 1;
  auto usable = [&](int j) {
    const Column& c = cols_[size_t(j)];
    if (c.stock != kExchange && size_t(j) < started.size() && started[size_t(j)] &&
        left[size_t(c.stock)] > 0)
      return true;
    return this->usable(c, d, left);
  };
  // Patterns that no longer fit are held at zero: only bounds change, so the last basis
  // stays a warm start that the dual simplex repairs in a few steps. Once most of the
  // master's patterns are held, they leave it (each solve costs in proportion to its
  // columns). Patterns of the pool that fit again come back. Only the small masters of
  // orders filled by three pieces a stick gain by holding; in others (long sticks of many
  // pieces, hundreds of lengths) held patterns slow the solves more than the warm start
  // saves, and the patterns leave at once.
  flushColumns();
  std::vector<char> fits(lpCols_.size());
  size_t held = 0;
  for (size_t k = 0; k < lpCols_.size(); ++k) {
    fits[k] = usable(lpCols_[k]);
    if (!fits[k]) ++held;
  }
  if (double(held) > (tripleFills_ ? kMostHeld : 0.0) * double(lpCols_.size())) {
    std::vector<int> drop, keep;
    for (size_t k = 0; k < lpCols_.size(); ++k) {
      if (fits[k]) {
        keep.push_back(lpCols_[k]);
      } else {
        drop.push_back(firstPattern_ + int(k));
        inLp_[lpCols_[k]] = 0;
      }
    }
    lp_->deleteColumns(int(drop.size()), drop.data());
    lpCols_ = std::move(keep);
    held = 0;
  } else {
    for (size_t k = 0; k < lpCols_.size(); ++k)
      lp_->setColumnUpper(firstPattern_ + int(k), fits[k] ? COIN_DBL_MAX : 0.0);
  }
  for (size_t j = 0; j < cols_.size(); ++j)
    if (!inLp_[j] && !retired_[j] && usable(int(j))) addColumn(cols_[j]);
  budget_.ticks += 20.0 * double(cols_.size());

  // `lower` is a proven lower bound on the relaxation: its value once no pattern can
  // improve it, or before that Farley's bound for the prices of any pricing round.
  // Prices are smoothed towards the prices of the best such bound so far, which steadies
  // them and saves many rounds; a round that finds no pattern at the smoothed prices is
  // priced again at the relaxation's own.
  lower = -1;
  lowerPrices_.clear();
  converged = false;
  bool solved = false, first = true;
  std::vector<double> out(m_, 0.0), sep(m_, 0.0), center, centerRise;
  double centerBound = -1;
  std::vector<int64_t> w(m_);
  const double startTicks = budget_.ticks;
  bool lifting = manyPieces_ && rootExchanges_;
  // The smoothing's weight, and whether it adapts (see kManyShort).
  double alpha = kSmoothing;
  const bool adapting = lifting && manyShort_;
  if (lengthCentre_ && enough > 0) {
    // Each piece's share of the stick proves the total length's bound (no pattern is worth
    // more than 1 at those prices).
    center.assign(m_, 0.0);
    centerBound = 0;
    for (size_t i = 0; i < m_; ++i) {
      if (d[i] > 0) center[i] = double(size(0, int(i))) / double(p_.stock[0].capacity);
      centerBound += center[i] * double(d[i]);
    }
  }
  const bool retiring = retiresIdle_ && rootExchanges_;
  if (!retiring && heldArtificials_ > 0) holdArtificials(false);
  // The root's first solve by the dual simplex need not price the artificial columns where
  // the first plan's patterns already cover the order: the same pivots, fewer columns.
  if (retiring && !crashFirst_ && best_.complete && heldArtificials_ == 0) holdArtificials(true);
  for (int iter = 0; iter < 5000; ++iter) {
    flushColumns();
    // A solve stops at the whole budget's work, its pivots counted as below (one that stops
    // there leaves no relaxation: the plan so far stands).
    const double columns = std::max(1.0, double(lp_->numberColumns() - int(held)) -
                                             (1 - kHeldArtificialShare) * double(heldArtificials_));
    const bool crash = first && crashFirst_;
    const double rowWork = crash ? kCrashRowTicks * double(lp_->numberRows())
                           : retiring && !first && keepWork_
                               ? kRetiringRowTicks * double(lp_->numberRows())
                               : 0.0;
    const double pivotTicks = !first && keepWork_ ? kKeptPivotTicks : pivotTicks_;
    const double most = ((budget_.whole - budget_.ticks - 5e4) / columns - 600.0) /
                        (pivotTicks + rowWork / columns);
    lp_->setMaximumIterations(int(std::clamp(most, 1.0, 1e9)));
    int64_t pivots = 0;
    if (crash) {
      crashFirst_ = false;
      lp_->crash(1000.0, 2);
      lp_->primal(0);
      pivots = lp_->numberIterations();
      first = false;
    } else if (first && start.values) {
      startFromValues(start);
      lp_->primal(1);
      pivots = lp_->numberIterations();
      first = false;
    } else if (first) {
      if (!start.x.empty()) budget_.ticks += kStartSetUpTicks * columns;
      lp_->dual(0);
      pivots = lp_->numberIterations();
      if (lp_->status() != 0 && lp_->status() != 3) {
        lp_->primal(0);
        pivots += lp_->numberIterations();
      }
      first = false;
    } else {
      // Between re-solves the master only gains columns (out of the basis, at zero) and
      // bounds, so the factorization the last re-solve ended with is still its basis's. CLP
      // drops it whenever columns are added and factorizes the same basis again at the start
      // (about a tenth of a re-solve); told that the matrix and basis stand, it keeps it: the
      // same pivots. A row's slack is numbered after the columns, so the basic slacks move up
      // by the columns added in the basis's list of its variables.
      // (The large masters, perturbed and with their own factorization, pivot otherwise so.)
      const bool reuse = factored_ && !keepWork_ && lp_->pivotVariable();
      if (reuse) {
        int* basic = lp_->pivotVariable();
        const int added = lp_->numberColumns() - factoredColumns_;
        for (int r = 0; r < lp_->numberRows(); ++r)
          if (basic[r] >= factoredColumns_) basic[r] += added;
        lp_->setWhatsChanged(int(lp_->whatsChanged()) | MATRIX_SAME | BASIS_SAME);
      }
      lp_->primal(1, 3);
      pivots = lp_->numberIterations();
      factored_ = lp_->status() == 0;
      factoredColumns_ = lp_->numberColumns();
    }
    solved = lp_->status() == 0;
    // A pivot costs about 40 ticks a column (34 with the OSL factorization, 32 with its work
    // kept), a call's set-up 600 a column and 50000 more (columns held at zero take no part).
    // Pair exchange columns cost twice that a pivot: they fill the factorization in.
    budget_.ticks += (pivotTicks * double(pivots) + 600.0) * columns + 5e4 +
                     pivotTicks * double(pivots) * double(pairExchanges_) +
                     rowWork * double(pivots);
    if (!solved) break;
    z = lp_->objectiveValue();
    const double* y = lp_->dualRowSolution();
    for (size_t i = 0; i < m_; ++i) out[i] = d[i] > 0 ? std::max(0.0, y[i]) : 0.0;
    bool added = false, exact = true, smoothed = !center.empty();
    if (!retiredList_.empty()) added = bringBackRetired(d, left, out);
    for (;;) {
      // Each pass proves its own prices: one at the relaxation's own prices that finds no
      // pattern settles the relaxation even where the smoothed ones gave up their proof.
      exact = true;
      for (size_t i = 0; i < m_; ++i)
        sep[i] = smoothed ? alpha * center[i] + (1 - alpha) * out[i] : out[i];
      if (smoothed && adapting) turnTowardsRise(center, centerRise, out, d, alpha, sep);
      // Only smoothed prices are raised: where the relaxation's own find nothing, its bound is
      // its value, and a pricing held to a threshold cannot show that for other prices.
      const bool lift = lifting && smoothed;
      if (lift) liftPrices(sep);
      // Farley's bound (no stock rows, one stick value) needs the best ratio of price to
      // cost; the Lagrangian bound, for any order, the least reduced cost per unit of cost.
      double bestRatio = 0, value = 0, leastRate = 0;
      for (size_t i = 0; i < m_; ++i) value += sep[i] * double(d[i]);
      for (size_t k = 0; k < s_; ++k)
        if (stockRow_[k] >= 0) value += std::min(0.0, y[stockRow_[k]]) * double(left[k]);
      // With several stock types a round stops at the first types that give patterns,
      // starting one type further each round, but every fourth round prices them all: only
      // such a round bounds the relaxation.
      size_t priced = 0;
      bool all = true;
      std::vector<int64_t> best;  // the pattern of the best ratio
      double bestCost = 1;
      for (size_t step = 0; step < s_; ++step) {
        const size_t k = (step + firstType_) % s_;
        if (left[k] <= 0) continue;
        if (added && priced >= 2 && iter % 4 != 3) {
          all = false;
          break;
        }
        ++priced;
        const double stockDual = stockRow_[k] >= 0 ? std::min(0.0, y[stockRow_[k]]) : 0.0;
        for (size_t i = 0; i < m_; ++i) w[i] = size(int(k), int(i));
        KnapsackOptions ko;
        ko.threshold = smoothed ? 0 : cost_[k] - stockDual;
        ko.workLimit = lift ? kLiftedPricingWork : kPricingWork;
        ko.others = adapting ? kManyShortExtraColumns : kExtraColumns;
        const KnapsackResult r = solveKnapsack(sep, w, d, p_.stock[k].capacity, ko);
        budget_.ticks += double(r.work);
        if (!r.exact) exact = false;
        if (r.value / cost_[k] > bestRatio) best = r.take, bestCost = cost_[k];
        bestRatio = std::max(bestRatio, r.value / cost_[k]);
        leastRate = std::min(leastRate, (cost_[k] - stockDual - r.value) / cost_[k]);
        // Patterns that improve the relaxation at its own prices go in.
        auto offer = [&](const std::vector<int64_t>& take) {
          Counts a;
          double priced = 0;
          for (size_t i = 0; i < m_; ++i)
            if (take[i] > 0) a.push_back({int(i), take[i]}), priced += out[i] * double(take[i]);
          if (priced > cost_[k] - stockDual + 1e-9) added = addColumn({int(k), a}) || added;
        };
        offer(r.take);
        for (const auto& more : r.others) offer(more);
        if (adapting) budget_.ticks += kFurtherPatternTicks * double(m_ * r.others.size());
      }
      firstType_ = (firstType_ + 1) % s_;
      if (tripleFills_) added = priceExactTriples(d, out) || added;
      if (exact && all && !anyStockRow_ && bestRatio > 1e-9) {
        const double bound = value / bestRatio;
        if (bound > lower) lowerPrices_ = sep;
        lower = std::max(lower, bound);
        std::vector<double> rise;
        if (adapting) rise = farleyRise(d, best, bound, bestCost);
        if (smoothed && adapting) {
          double towardsOut = 0;
          for (size_t i = 0; i < m_; ++i) towardsOut += rise[i] * (out[i] - sep[i]);
          alpha = towardsOut > 0 ? std::max(0.0, alpha - kWeightStep)
                                 : std::min(0.99, alpha + 0.1 * (1 - alpha));
        }
        if (bound > centerBound || (smoothed && adapting))
          centerBound = std::max(centerBound, bound), center = sep, centerRise = std::move(rise);
      }
      if (exact && all && !smoothed && ub > 0 && value + ub * leastRate > lower) {
        lower = value + ub * leastRate;
        lowerPrices_ = sep;
      }
      if (lift && !exact) {
        // Prices too even for the pricing: no longer raised. A centre that bounds the relaxation
        // stays (the rounds that found it are worth keeping: started anew, a late root lost
        // them), with the smoothing's first weight; else smoothing starts anew from the
        // relaxation's own prices.
        lifting = false, exact = true;
        if (centerBound > 0) {
          alpha = kSmoothing;
          continue;
        }
        smoothed = false;
        center.clear(), centerBound = -1;
        continue;
      }
      if (added || !smoothed) break;
      smoothed = false;  // nothing at the smoothed prices: price at the relaxation's own
    }
    // While patterns still improve the relaxation, its prices are kept closer to the
    // optimal ones by the exchanges they break (see kPairPieces and kLatePairShare).
    const bool late = budget_.ticks - startTicks > kLatePairShare * budget_.limit;
    if (added && rootExchanges_ && s_ == 1 && (pairOrder_ || late) && priceExchanges(out))
      handsOver_ = true;
    if (!added) {
      if (exact) lower = z, lowerPrices_ = out;
      converged = true;
      break;
    }
    // A pricing that gave up its proof cannot raise the bound: below the root the rest only
    // steers, and the search makes better use of the work. The root's patterns go on steering
    // every dive, and its pricing still finds them.
    if (singleCost_ && !exact && enough <= 0) break;
    // A root at the bound but not yet kRootSlack below it goes on (see kRootSlack).
    const bool wantsSlack = adapting && enough > 0 && z <= enough + 1e-6 && z > enough - kRootSlack;
    // Once the bound rounds up to the same whole number the rest is polish.
    if (!settling_ && singleCost_ && lower > 0 && std::ceil(lower - 1e-6) >= std::ceil(z - 1e-6) &&
        !wantsSlack)
      break;
    // A relaxation that can no longer raise the bound `enough` only steers the search.
    if (singleCost_ && enough > 0 && std::ceil(z - 1e-6) <= enough && !wantsSlack) break;
    // With sticks of several values, a relaxation within a tenth of a percent of its
    // bound is close enough to steer the search.
    if (!singleCost_ && lower > 0 && z - lower <= 1e-3 * z) break;
    if (budget_.passed() && !runOnRoot(z, lower)) break;
    if (retiring) retireIdle(), holdArtificials(true);
  }
  if (!solved) return false;
  // Pieces left to the artificial columns once no pattern helps: the stock is short. Cut
  // off before that, the patterns so far are still a start.
  const double* sol = lp_->primalColumnSolution();
  for (size_t r = 0; r < m_ && converged; ++r)
    if (sol[r] > 1e-6) return false;
  x.clear();
  // Patterns still queued have no value yet.
  const size_t inMaster = size_t(lp_->numberColumns() - firstPattern_);
  std::vector<std::pair<Counts, double>> handed;
  for (size_t k = 0; k < neighbours_.size(); ++k)
    if (sol[m_ + k] > 1e-9) handed.push_back({neighbours_[k], sol[m_ + k]});
  for (size_t k = 0; k < std::min(inMaster, lpCols_.size()); ++k) {
    if (sol[firstPattern_ + k] <= 1e-9) continue;
    const Column& c = cols_[lpCols_[k]];
    if (c.stock == kExchange)
      handed.push_back({c.a, sol[firstPattern_ + k]});
    else
      x.push_back({lpCols_[k], sol[firstPattern_ + k]});
  }
  if (handsOver_) handOver(x, std::move(handed));
  return true;
}

}  // namespace cutopt
