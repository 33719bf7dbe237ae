#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "platform/cutopt/solver_parts.h"

// A plan of `target` sticks needs no stick worth less than 1 - (target - z) at the
// relaxation's prices (z the relaxation's value): the sticks' shortfalls against their price
// add up to exactly target - z. Where that gap is small, few patterns qualify; they are
// listed, and a depth-first search covers the order with them, the piece with the fewest
// patterns left first. No stick of the plan leaves more free length than all its sticks
// together, which drops more of them where the order nearly fills the sticks.
// The listing sees every such stick worth more than 1 too, so a search that ends without a
// plan shows there is none whatever the prices came from.
// At each node the relaxation over the sticks still listed, every open piece cut exactly its
// demand, must need no more than the sticks left; a stick whose reduced cost there exceeds the
// difference is in no cover below. Over near-full sticks that settles most nodes at once. Below
// the first levels it is solved every few levels only, the nodes between bounded by its prices.
namespace cutopt {
namespace {

constexpr double kEps = 1e-9;
// The relaxation is solved at every node of the first levels of the search (where it settles
// most proofs at once), then at every this many levels: the nodes between bound the sticks they
// need by the prices of the last one solved above them, which are a few hundred microseconds
// cheaper and on a plan a thousand sticks deep prune nearly as well.
constexpr int kSolveAll = 8;
constexpr int kSolveEvery = 4;

class GapFill {
 public:
  GapFill(const Problem& p, const std::vector<double>& prices, int64_t sticks, double gap,
          double& work, double limit)
      : capacity_(p.stock[0].capacity),
        gap_(gap),
        margin_(kEps * double(sticks + 1)),
        work_(work),
        limit_(limit) {
    const size_t m = p.items.size();
    order_.resize(m);
    std::iota(order_.begin(), order_.end(), 0);
    for (size_t i = 0; i < m; ++i) {
      size_.push_back(p.items[i].length + p.stock[0].kerf);
      price_.push_back(i < prices.size() ? std::max(0.0, prices[i]) : 0.0);
      demand_.push_back(std::max<int64_t>(0, p.items[i].demand));
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return size_[a] > size_[b]; });
    // The best price per unit of length among the pieces from each place on, longest first.
    density_.assign(m + 1, 0.0);
    lengthFrom_.assign(m + 1, 0);
    for (size_t k = m; k-- > 0;) {
      const int i = order_[k];
      density_[k] = std::max(density_[k + 1], price_[i] / double(size_[i]));
      lengthFrom_[k] = lengthFrom_[k + 1] + demand_[i] * size_[i];
    }
    // The sticks' free length together: no stick of the plan leaves more.
    freeLength_ = sticks * capacity_ - lengthFrom_[0];
  }

  // Lists the patterns; false when there are too many.
  bool listPatterns();
  // A cover of the order by at most `sticks` listed patterns; false when none was found
  // (`exhausted` tells whether the search ended for want of work).
  bool cover(int64_t sticks, std::vector<Cut>& out, bool& exhausted);

 private:
  struct Listed {
    Counts counts;
    double shortfall;
    int64_t free;  // length left on the stick
  };
  void list(size_t k, int64_t room, double value, Counts& counts);
  void tabulateBest();
  // The most the pieces from place k on (longest first) can be worth in `room`, where the
  // table is kept; else the best price per length over the room.
  double bestFrom(size_t k, int64_t room) const {
    return bestFrom_.empty() ? double(room) * density_[k]
                             : bestFrom_[k * size_t(capacity_ + 1) + size_t(room)];
  }
  void setUpRelaxation();
  // The prices of a relaxation solved at a node, and the patterns' reduced costs there: they
  // bound every node below it (its patterns are among those of the node).
  struct Duals {
    std::vector<double> prices, reduced;
  };
  bool relaxationRulesOut(std::vector<int>& alive, int64_t sticks, Duals* keep);
  bool dualsRuleOut(std::vector<int>& alive, int64_t sticks, const Duals& d);
  bool search(const std::vector<int>& parent, int64_t sticks, double slack, std::vector<Cut>& out,
              const Duals* above = nullptr, int depth = 0);

  int64_t capacity_;
  double gap_;
  // Sticks may be worth up to kEps more than 1 (rounding), which leaves the others that much
  // more shortfall each.
  double margin_;
  double& work_;
  double limit_;
  std::vector<int> order_;  // items, longest first
  std::vector<int64_t> size_, demand_;
  std::vector<double> price_, density_;
  std::vector<int64_t> lengthFrom_;  // the open demand's length from each place on, longest first
  std::vector<double> bestFrom_;     // by place and room, where the stick is short enough
  int64_t freeLength_ = 0;
  std::vector<Listed> patterns_;  // least shortfall first
  size_t listed_ = 0;
  bool pricesHold_ = true;
  bool tooMany_ = false;
  std::vector<bool> banned_;  // patterns the search has already tried at a node above
  // The relaxation over the listed patterns, one column each, one row per item.
  std::unique_ptr<ClpSimplex> lp_;
  CoinMessageHandler quiet_;
};

constexpr size_t kMaxPatterns = 15'000;

void GapFill::list(size_t k, int64_t room, double value, Counts& counts) {
  work_ += bestFrom_.empty() ? 10 : 30;
  if (tooMany_ || work_ >= limit_) {
    tooMany_ = true;
    return;
  }
  // Even filled as well as the pieces left allow, the stick would fall short.
  if (value + bestFrom(k, room) < 1 - gap_ - margin_) return;
  // Even with all the pieces left, the stick would keep more free length than the plan has.
  if (room - lengthFrom_[k] > freeLength_) return;
  if (k == order_.size()) {
    if (counts.empty()) return;
    Counts sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    patterns_.push_back({std::move(sorted), 1 - value, room});
    work_ += 250;
    // Every stick worth that much is listed: one worth more than 1 shows the prices do not
    // bound the relaxation, and the search can then show nothing.
    if (value > 1 + kEps) pricesHold_ = false;
    if (++listed_ > kMaxPatterns) tooMany_ = true;
    return;
  }
  const int i = order_[k];
  const int64_t most = std::min(demand_[i], room / size_[i]);
  for (int64_t n = most; n >= 0 && !tooMany_; --n) {
    if (n > 0) counts.push_back({i, n});
    list(k + 1, room - n * size_[i], value + double(n) * price_[i], counts);
    if (n > 0) counts.pop_back();
  }
}

// Stick lengths up to this many cells for each place in the order are tabulated.
constexpr int64_t kMostBoundCells = 2'000'000;

void GapFill::tabulateBest() {
  const size_t m = order_.size(), width = size_t(capacity_ + 1);
  if (int64_t(m + 1) * int64_t(width) > kMostBoundCells) return;
  // It must leave most of the work to the listing.
  double cost = double(m) * double(width);
  for (size_t i = 0; i < m; ++i)
    for (int64_t left = std::min(demand_[i], capacity_ / size_[i]); left > 0; left /= 2)
      cost += 2.0 * double(width);
  if (cost > 0.25 * (limit_ - work_)) return;
  bestFrom_.assign((m + 1) * width, 0.0);
  for (size_t k = m; k-- > 0;) {
    double* row = &bestFrom_[k * width];
    std::copy_n(&bestFrom_[(k + 1) * width], width, row);
    work_ += double(width);
    const int i = order_[k];
    // Up to the demand, in bundles of 1, 2, 4, ... pieces: a 0-1 choice each.
    int64_t left = std::min(demand_[i], capacity_ / size_[i]);
    for (int64_t n = 1; left > 0; n *= 2) {
      const int64_t take = std::min(n, left);
      left -= take;
      const size_t w = size_t(take * size_[i]);
      const double v = double(take) * price_[i];
      for (size_t r = width; r-- > w;) row[r] = std::max(row[r], row[r - w] + v);
      work_ += 2.0 * double(width);
    }
  }
}

bool GapFill::listPatterns() {
  tabulateBest();
  Counts counts;
  list(0, capacity_, 0, counts);
  std::stable_sort(patterns_.begin(), patterns_.end(),
                   [](const Listed& a, const Listed& b) { return a.shortfall < b.shortfall; });
  return !tooMany_;
}

bool GapFill::search(const std::vector<int>& parent, int64_t sticks, double slack,
                     std::vector<Cut>& out, const Duals* above, int depth) {
  work_ += 150 + 3.0 * double(order_.size());
  if (work_ >= limit_) return false;
  int64_t length = 0;
  double value = 0;
  for (int i : order_) {
    length += demand_[i] * size_[i];
    value += double(demand_[i]) * price_[i];
  }
  if (length == 0) return true;
  // The sticks still to cut are worth the open demand's value and fall short of 1 by no more
  // than the slack together: their number lies between the two, and within the sticks left.
  const double most = std::min(double(sticks), value + slack);
  const int64_t free = sticks * capacity_ - length;
  if (sticks <= 0 || free < 0 || std::ceil(value - kEps) > most + kEps) return false;
  // The patterns that still fit the open demand and the slack; one piece with none fails here.
  std::vector<int> alive;
  for (int q : parent) {
    const Listed& pat = patterns_[size_t(q)];
    work_ += 8 + 4.0 * double(pat.counts.size());
    if (banned_[size_t(q)] || pat.shortfall > slack + margin_ || pat.free > free) continue;
    bool fits = true;
    for (const auto& [i, n] : pat.counts) fits = fits && n <= demand_[i];
    if (!fits) continue;
    alive.push_back(q);
  }
  if (alive.empty()) return false;
  // Even the best of them, as often as sticks are left, must be worth the open demand.
  if (std::floor(most + kEps) * (1 - patterns_[size_t(alive[0])].shortfall) < value - kEps)
    return false;
  Duals here;
  const bool solve = !above || depth < kSolveAll || depth % kSolveEvery == 0;
  if (solve ? relaxationRulesOut(alive, sticks, &here) : dualsRuleOut(alive, sticks, *above))
    return false;
  const Duals* below = here.prices.empty() ? above : &here;
  std::vector<int> choices(size_.size(), 0);
  for (int q : alive)
    for (const auto& [i, n] : patterns_[size_t(q)].counts) ++choices[size_t(i)];
  // The open piece with the fewest patterns left (the longest among equals): every plan cuts
  // it in one of them.
  int open = -1;
  for (int i : order_)
    if (demand_[i] > 0 && (open < 0 || choices[size_t(i)] < choices[size_t(open)])) open = i;
  if (choices[size_t(open)] == 0) return false;
  std::vector<int> tried;
  bool found = false;
  for (int q : alive) {
    const Listed& pat = patterns_[size_t(q)];
    bool holds = false;
    for (const auto& [i, n] : pat.counts) holds = holds || i == open;
    if (!holds) continue;
    for (const auto& [i, n] : pat.counts) demand_[i] -= n;
    out.push_back({0, pat.counts, 1});
    found = search(alive, sticks - 1, slack - pat.shortfall, out, below, depth + 1);
    for (const auto& [i, n] : pat.counts) demand_[i] += n;
    if (found) break;
    out.pop_back();
    if (work_ >= limit_) break;
    // Plans with this pattern were all seen; its siblings need not use it again.
    banned_[size_t(q)] = true;
    tried.push_back(q);
  }
  for (int q : tried) banned_[size_t(q)] = false;
  return found;
}

void GapFill::setUpRelaxation() {
  lp_ = std::make_unique<ClpSimplex>();
  silence(*lp_, quiet_);
  lp_->resize(int(size_.size()), 0);
  std::vector<CoinBigIndex> starts{0};
  std::vector<int> rows;
  std::vector<double> counts, costs(patterns_.size(), 1.0), lower(patterns_.size(), 0.0),
      upper(patterns_.size(), COIN_DBL_MAX);
  for (const Listed& pat : patterns_) {
    for (const auto& [i, n] : pat.counts) rows.push_back(i), counts.push_back(double(n));
    starts.push_back(CoinBigIndex(rows.size()));
  }
  lp_->addColumns(int(patterns_.size()), lower.data(), upper.data(), costs.data(), starts.data(),
                  rows.data(), counts.data());
  work_ += 50.0 * double(rows.size());
}

// Whether no cover by the `alive` patterns of the open demand with at most `sticks` sticks can
// exist, as the prices `d` of a relaxation above show: they price every pattern still alive at
// most 1 (less its reduced cost there), so the open demand's value bounds the sticks it needs.
// `alive` keeps only the patterns such a cover could cut.
bool GapFill::dualsRuleOut(std::vector<int>& alive, int64_t sticks, const Duals& d) {
  double value = 0;
  for (size_t i = 0; i < size_.size(); ++i) value += d.prices[i] * double(demand_[i]);
  work_ += 2.0 * double(size_.size()) + 2.0 * double(alive.size());
  const double room = double(sticks) - value;
  const double tolerance = 1e-6 + 1e-7 * double(sticks);
  if (room < -tolerance) return true;
  size_t kept = 0;
  for (int q : alive)
    if (d.reduced[size_t(q)] <= room + tolerance) alive[kept++] = q;
  alive.resize(kept);
  return alive.empty();
}

// The same, as the relaxation over the `alive` patterns shows; its prices go to `keep`.
bool GapFill::relaxationRulesOut(std::vector<int>& alive, int64_t sticks, Duals* keep) {
  if (!lp_) setUpRelaxation();
  for (size_t i = 0; i < size_.size(); ++i)
    lp_->setRowBounds(int(i), double(demand_[i]), double(demand_[i]));
  std::vector<char> on(patterns_.size(), 0);
  for (int q : alive) on[size_t(q)] = 1;
  for (size_t q = 0; q < patterns_.size(); ++q)
    lp_->setColumnUpper(int(q), on[q] ? COIN_DBL_MAX : 0.0);
  // A solve cannot stop at the limit without losing its work: it stops there at the latest.
  const double rows = double(size_.size()), columns = double(patterns_.size());
  const double perIteration = 20.0 * columns + 100.0 * rows;
  work_ += 100.0 * rows + 40.0 * columns;
  lp_->setMaximumIterations(int(std::clamp((limit_ - work_) / perIteration, 1.0, 1e9)));
  // The work areas and factorization stay from one node to the next (only bounds change).
  lp_->dual(0, 7);
  work_ += perIteration * double(lp_->numberIterations());
  if (lp_->status() == 1) return true;  // the open demand cannot be cut exactly
  if (lp_->status() != 0) return false;
  const double room = double(sticks) - lp_->objectiveValue();
  if (room < -1e-6) return true;
  // A cover of the sticks left uses each pattern fewer times than the room over its reduced
  // cost: less than once beyond it.
  const double* reduced = lp_->dualColumnSolution();
  if (keep) {
    keep->prices.assign(lp_->dualRowSolution(), lp_->dualRowSolution() + size_.size());
    keep->reduced.assign(reduced, reduced + patterns_.size());
    work_ += double(size_.size() + patterns_.size());
  }
  size_t kept = 0;
  // (Reduced costs may fall below zero by the solver's tolerance, once for each stick.)
  const double tolerance = 1e-6 + 1e-7 * double(sticks);
  for (int q : alive)
    if (reduced[q] <= room + tolerance) alive[kept++] = q;
  alive.resize(kept);
  return alive.empty();
}

bool GapFill::cover(int64_t sticks, std::vector<Cut>& out, bool& exhausted) {
  out.clear();
  std::vector<int> all(patterns_.size());
  std::iota(all.begin(), all.end(), 0);
  banned_.assign(patterns_.size(), false);
  const bool found = search(all, sticks, gap_, out);
  exhausted = !found && work_ < limit_ && pricesHold_;
  return found;
}

}  // namespace

bool fillWithinGap(const Problem& p, const std::vector<double>& prices, double relaxation,
                   int64_t target, std::vector<Cut>& cuts, double& work, double workLimit,
                   bool& proven) {
  proven = false;
  if (p.stock.size() != 1 || prices.size() != p.items.size() || relaxation <= 0) return false;
  const double gap = double(target) - relaxation;
  if (gap < -kEps) return false;
  // Prices scaled so that the demand is worth the relaxation's bound: no stick is then worth
  // more than 1.
  double demandValue = 0;
  for (size_t i = 0; i < prices.size(); ++i)
    demandValue += std::max(0.0, prices[i]) * double(std::max<int64_t>(0, p.items[i].demand));
  if (demandValue <= 0) return false;
  std::vector<double> scaled(prices.size());
  for (size_t i = 0; i < prices.size(); ++i)
    scaled[i] = std::max(0.0, prices[i]) * relaxation / demandValue;
  GapFill g(p, scaled, target, std::max(gap, 0.0), work, workLimit);
  if (!g.listPatterns()) return false;
  bool exhausted = false;
  if (g.cover(target, cuts, exhausted)) return true;
  proven = exhausted;
  return false;
}

}  // namespace cutopt
