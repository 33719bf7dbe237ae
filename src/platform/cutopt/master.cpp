#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>

#include <algorithm>
#include <numeric>

#include "platform/cutopt/optimizer.h"

// The master linear program: its set-up, the columns queued and flushed into it, the exchange
// columns, the patterns retired and brought back, and the sticks filled exactly by three pieces.
namespace cutopt {
namespace {

// Pair exchange columns (a piece's place handed to two shorter ones) that a round of the
// root relaxation adds at most: those whose prices break it most. More slow each solve more
// than they save rounds.
constexpr int kPairExchanges = 5;
// The work of a simplex pivot for each column of the master, with the default factorization
// and with the OSL one (large orders).
constexpr double kPivotTicks = 40;
constexpr double kOslPivotTicks = 34;
// The master starts with up to this many sticks filled exactly by three pieces for each
// length (as the longest of the three), this many in all, and one for each this much work
// of the budget: every column slows every solve of the master.
constexpr int kSeedsPerLength = 3;
constexpr int kMostSeeds = 2000;
constexpr double kSeedWork = 2e5;
// Sticks filled exactly by three pieces that a pricing round adds at most, besides the
// knapsack's patterns.
constexpr int kTriplesPerRound = 20;

// CLP keeps the list of a basis's variables (by row of its factorization) to itself. A master
// built anew takes the old one's list and factorization over: the list is reached through a
// pointer to the member, named by a class that only names it (no cast of the master itself).
struct BasisList : ClpSimplex {
  static int*& of(ClpSimplex& lp) { return lp.*(&BasisList::pivotVariable_); }
};

void setBasicList(ClpSimplex& lp, const std::vector<int>& basic) {
  int*& list = BasisList::of(lp);
  delete[] list;
  list = new int[basic.size() + 1];
  std::copy(basic.begin(), basic.end(), list);
  list[basic.size()] = -1;
}

}  // namespace

// A master without rows or columns, with the options of this order's masters (see
// setUpMaster): the first one, and each one built anew when idle patterns leave.
std::unique_ptr<ClpSimplex> Optimizer::emptyMaster() {
  auto lp = std::make_unique<ClpSimplex>();
  silence(*lp, quiet_);
  lp->scaling(0);  // small whole numbers: nothing to scale
  // Nor any range or sanity to check at each solve's set-up (about 1 % of a re-solve).
  lp->setSpecialOptions(lp->specialOptions() | 128);
  if (keepWork_) {
    lp->setPerturbation(50);
    lp->factorization()->forceOtherFactorization(3);
  }
  lp->setOptimizationDirection(1);
  return lp;
}

void Optimizer::setUpMaster(const std::vector<int64_t>& d, const std::vector<int64_t>& left) {
  const int64_t pieces = pieceCount(d);
  neighbours_.clear();
  // The masters of large orders are highly degenerate. Perturbed, the simplex ends at
  // vertices that use more patterns at least once, so a dive step fixes more of the order and
  // the re-solves after it are smaller (500-length orders of 5,000 pieces: the first step
  // leaves about half as many sticks open; plans two or more sticks above the bound 24 -> 6).
  // Their bases are dense (chains of exchange columns), and the OSL factorization solves with
  // them about a sixth faster than the default one. Smaller masters solve slower perturbed
  // and are steered no better.
  pivotTicks_ = kPivotTicks;
  if (pieces >= kManyPieces) {
    pivotTicks_ = kOslPivotTicks;
    crashFirst_ = true;
    keepWork_ = true;
  }
  // The first solve starts from a crash basis (see kCrashRowTicks) in orders of kRetirePieces
  // pieces or more whose stick holds kManyShort of the shortest piece as well: the dual
  // simplex from the slack basis took about 600 pivots there, a sixth of a fast order's work
  // (with kShortPatience, see there).
  if (retiresIdle_ && manyShort_) crashFirst_ = true;
  // And in the orders of long pieces below kRetirePieces (the 125-length ones): about half
  // the dual simplex's pivots, 4 % fewer instructions over their whole solve. The 250-length
  // ones end at other optimal prices from it and their dives lost a plan (csBA250_11).
  if (lengthCentre_ && !retiresIdle_) crashFirst_ = true;
  lp_ = emptyMaster();
  factored_ = false;
  int rows = int(m_);
  stockRow_.assign(s_, -1);
  // A stock row only where the stock on hand could run out.
  for (size_t k = 0; k < s_; ++k)
    if (left[k] < pieces) stockRow_[k] = rows++, anyStockRow_ = true;
  lp_->resize(rows, 0);
  for (int r = 0; r < rows; ++r) lp_->setRowBounds(r, 0, COIN_DBL_MAX);
  // Artificial columns keep the relaxation feasible; using one means the stock is short.
  const double maxCost = *std::max_element(cost_.begin(), cost_.end());
  const double bigM = 1000.0 * (maxCost + 1) * double(pieces + 1);
  const double one = 1.0;
  for (int r = 0; r < int(m_); ++r) queueColumn(&r, &one, 1, -1, bigM);
  // A longer piece can always stand in for a shorter one, so its price is at least the
  // shorter one's: free columns that hand a longer piece's place to the next shorter one
  // keep the prices in that order, which shortens the pattern search a great deal.
  for (size_t k = 0; k + 1 < m_; ++k) {
    const int longer = byLength_[k], shorter = byLength_[k + 1];
    if (p_.items[longer].length == p_.items[shorter].length) continue;
    const int rows[] = {shorter, longer};
    const double values[] = {1.0, -1.0};
    queueColumn(rows, values, 2, -1, 0);
    Counts e{{shorter, 1}, {longer, -1}};
    std::sort(e.begin(), e.end());
    neighbours_.push_back(e);
  }
  flushColumns();
  firstPattern_ = lp_->numberColumns();
}

// Lists once an order the pairs `priceExchanges` weighs each round (see `pairRanges_`).
void Optimizer::listPairs() {
  const size_t m = sizes_.size();
  int64_t steps = 0;
  for (size_t a = 0; a + 1 < m; ++a) {
    const int64_t room = sizes_[a];
    if (room < 2 * sizes_[m - 1]) break;
    const size_t firstB =
        size_t(std::partition_point(sizes_.begin() + long(a) + 1, sizes_.end(),
                                    [&](int64_t r) { return r + sizes_[m - 1] > room; }) -
               sizes_.begin());
    PairRange range{a, firstB, pairFits_.size(), 0};
    for (size_t b = firstB, c = m - 1; b <= c; ++b) {
      while (c > b && sizes_[c - 1] + sizes_[b] <= room) --c, ++steps;
      ++steps;
      pairFits_.push_back(uint32_t(c));
    }
    range.count = pairFits_.size() - range.from;
    pairRanges_.push_back(range);
  }
  budget_.ticks += kPairListTicks * double(steps + int64_t(m));
}

// A piece can always stand in for two shorter ones that fit in its place, so its price is
// at least theirs together, for at least one set of optimal prices. The pairs whose prices
// break that most go in as exchange columns, the best pair for each piece: with prices
// falling with the length, the longest second piece that fits beside the first. Returns
// whether any went in. One stock type only: the places are the pieces' sizes on it.
bool Optimizer::priceExchanges(const std::vector<double>& prices) {
  const size_t m = sizes_.size();
  if (pairRanges_.empty()) listPairs();
  int64_t steps = 0;
  bool added = false;
  struct Broken {
    double by;
    size_t a, b, c;
  };
  std::vector<Broken> found;
  std::vector<double> price(m);
  for (size_t q = 0; q < m; ++q) price[q] = prices[size_t(byLength_[q])];
  for (const PairRange& range : pairRanges_) {
    double best = price[range.a] + 1e-9;
    size_t bestK = range.count;
    const uint32_t* fits = pairFits_.data() + range.from;
    const double* second = price.data() + range.firstB;
    for (size_t k = 0; k < range.count; ++k) {
      const double v = second[k] + price[fits[k]];
      if (v > best) best = v, bestK = k;
    }
    steps += int64_t(range.count);
    if (bestK == range.count) continue;
    found.push_back({best - price[range.a], range.a, range.firstB + bestK, fits[bestK]});
  }
  budget_.ticks += kPairStepTicks * double(steps + int64_t(m));
  std::stable_sort(found.begin(), found.end(),
                   [](const Broken& x, const Broken& y) { return x.by > y.by; });
  if (found.size() > size_t(kPairExchanges)) found.resize(size_t(kPairExchanges));
  for (const auto& [by, a, bestB, bestC] : found) {
    Counts e{{byLength_[a], -1}};
    if (bestB == bestC)
      e.push_back({byLength_[bestB], 2});
    else
      e.push_back({byLength_[bestB], 1}), e.push_back({byLength_[bestC], 1});
    std::sort(e.begin(), e.end());
    if (addColumn({kExchange, e})) added = true, ++pairExchanges_;
  }
  return added;
}

// Whether a plan at the bound must fill every stick exactly (one stock type); notes the
// sizes of the lengths, longest first, for the search for such sticks.
bool Optimizer::fillsExactly(const std::vector<int64_t>& d) {
  if (s_ != 1) return false;
  sizes_.resize(m_);
  int64_t total = 0;
  for (size_t q = 0; q < m_; ++q) {
    sizes_[q] = size(0, byLength_[q]);
    total += sizes_[q] * d[byLength_[q]];
  }
  return double(total) == bound_ * double(p_.stock[0].capacity);
}

// Where a plan at the bound must fill every stick exactly, the relaxation's value is reached
// with exactly filled sticks, and pricing finds them one or two a round. Where pieces go
// about three to a stick, a few sticks that three pieces fill exactly for each length, taken
// beforehand, save most of those rounds.
void Optimizer::seedExactFills(const std::vector<int64_t>& d) {
  if (!tripleFills_) return;
  const int most = int(std::min(double(kMostSeeds), budget_.limit / kSeedWork));
  if (most <= 0) return;
  const int perLength = std::clamp(most / int(m_), 1, kSeedsPerLength);
  int seeded = 0;
  int64_t steps = 0;
  // Taken evenly over the length's fills, so that they cover the shorter lengths as well.
  std::vector<Counts> fills;
  for (size_t a = 0; a < m_ && seeded < most; ++a) {
    fills.clear();
    steps += exactTriples(a, [&](size_t b, size_t c) {
      if (Counts t = triple(a, b, c, d); !t.empty()) fills.push_back(std::move(t));
      return true;
    });
    const size_t n = fills.size(), taken = std::min(n, size_t(perLength));
    for (size_t k = 0; k < taken; ++k)
      if (addColumn({0, fills[k * n / taken]})) ++seeded;
  }
  budget_.ticks += 5.0 * double(steps);
}

// In the same orders, while the open pieces can still fill whole sticks, each pricing round
// also adds the exactly filled sticks of three pieces of the best reduced cost, the best for
// each longest length: the knapsack alone finds one or two a round.
bool Optimizer::priceExactTriples(const std::vector<int64_t>& d,
                                  const std::vector<double>& prices) {
  int64_t total = 0;
  for (size_t q = 0; q < m_; ++q) total += sizes_[q] * d[byLength_[q]];
  if (total % p_.stock[0].capacity != 0) return false;
  struct Found {
    double reduced;
    size_t a, b, c;
  };
  std::vector<Found> found;
  int64_t steps = 0;
  for (size_t a = 0; a < m_; ++a) {
    Found best{-1e-9, a, 0, 0};
    steps += exactTriples(a, [&](size_t b, size_t c) {
      const double reduced =
          cost_[0] - prices[byLength_[a]] - prices[byLength_[b]] - prices[byLength_[c]];
      if (reduced < best.reduced && !triple(a, b, c, d).empty()) best = {reduced, a, b, c};
      return true;
    });
    if (best.reduced < -1e-9) found.push_back(best);
  }
  budget_.ticks += 5.0 * double(steps);
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& x, const Found& y) { return x.reduced < y.reduced; });
  bool added = false;
  for (size_t k = 0; k < found.size() && k < size_t(kTriplesPerRound); ++k)
    added = addColumn({0, triple(found[k].a, found[k].b, found[k].c, d)}) || added;
  return added;
}

// Calls `visit(b, c)` with each pair of lengths, no longer than the one at `a` (positions
// longest first), that fills what that length leaves of a stick, until it returns false.
// Two pointers over the lengths find them. Returns the steps taken.
template <class Visit>
int64_t Optimizer::exactTriples(size_t a, Visit visit) const {
  const int64_t room = p_.stock[0].capacity - sizes_[a];
  if (room <= 0) return 0;
  int64_t steps = 0;
  for (size_t lo = a, hi = m_ - 1; lo <= hi; ++steps) {
    const int64_t sum = sizes_[lo] + sizes_[hi];
    if (sum > room) {
      ++lo;
      continue;
    }
    if (sum == room) {
      if (!visit(lo, hi)) break;
      ++lo;
    }
    if (hi == 0) break;
    --hi;
  }
  return steps;
}

// The pattern of the lengths at three positions, or none where the demand `d` is short.
Counts Optimizer::triple(size_t a, size_t b, size_t c, const std::vector<int64_t>& d) const {
  Counts t;
  for (size_t q : {a, b, c}) {
    const int i = byLength_[q];
    auto at = std::find_if(t.begin(), t.end(), [&](const auto& e) { return e.first == i; });
    if (at == t.end())
      t.push_back({i, 1});
    else
      ++at->second;
  }
  for (const auto& [i, n] : t)
    if (n > d[i]) return {};
  std::sort(t.begin(), t.end());
  return t;
}

// A pattern into the master (and the pool when new); false when the master has it.
bool Optimizer::addColumn(const Column& c) {
  if (c.a.empty()) return false;
  auto [it, added] = index_.try_emplace(c, int(cols_.size()));
  if (added) {
    cols_.push_back(c);
    inLp_.push_back(0);
    retired_.push_back(0);
  }
  const int j = it->second;
  if (inLp_[j]) return false;
  std::vector<int> idx;
  std::vector<double> val;
  for (const auto& [i, n] : c.a) idx.push_back(i), val.push_back(double(n));
  queuePattern(c.stock, idx.data(), val.data(), idx.size());
  inLp_[j] = 1;
  retired_[j] = 0;
  lpCols_.push_back(j);
  return true;
}

// Whether a column fits the demand `d` and stock `left` of a relaxation.
bool Optimizer::usable(const Column& c, const std::vector<int64_t>& d,
                       const std::vector<int64_t>& left) const {
  if (c.stock == kExchange) return rootExchanges_;
  if (left[size_t(c.stock)] <= 0) return false;
  for (const auto& [i, n] : c.a)
    if (n > d[size_t(i)]) return false;
  return true;
}

bool Optimizer::usable(const RetiredPatterns::Pattern& c, const std::vector<int64_t>& d,
                       const std::vector<int64_t>& left) const {
  if (c.stock == kExchange) return rootExchanges_;
  if (left[size_t(c.stock)] <= 0) return false;
  for (size_t e = 0; e < c.size; ++e)
    if (c.counts[e] > double(d[size_t(c.rows[e])])) return false;
  return true;
}

// The patterns out of the last solve's basis leave the master (see kRetireShare). The master
// is built anew with the others, their basis and values as they were: deleted in place, columns
// changed later solves in ways that depended on more than the input (the same order solved
// twice in one process ended with other plans), and a master built anew carries nothing over.
void Optimizer::retireIdle() {
  const int solved = lp_->numberColumns() - firstPattern_;
  std::vector<char> keep(lpCols_.size(), 1);
  size_t idle = 0;
  for (int k = 0; k < solved && size_t(k) < lpCols_.size(); ++k) {
    const int col = firstPattern_ + k;
    if (lp_->getColumnStatus(col) == ClpSimplex::basic || lp_->primalColumnSolution()[col] > 1e-9)
      continue;
    keep[size_t(k)] = 0, ++idle;
  }
  budget_.ticks += 4.0 * double(lpCols_.size());
  if (idle < size_t(kRetireLeast) || double(idle) < kRetireShare * double(lpCols_.size())) return;
  flushColumns();
  auto fresh = emptyMaster();
  const int rows = lp_->numberRows(), columns = lp_->numberColumns();
  fresh->resize(rows, 0);
  for (int r = 0; r < rows; ++r) fresh->setRowBounds(r, lp_->rowLower()[r], lp_->rowUpper()[r]);
  std::vector<int> which(static_cast<size_t>(firstPattern_)), kept;
  std::iota(which.begin(), which.end(), 0);
  for (size_t k = 0; k < lpCols_.size(); ++k) {
    const int j = lpCols_[k];
    if (keep[k]) {
      which.push_back(firstPattern_ + int(k)), kept.push_back(j);
      continue;
    }
    inLp_[size_t(j)] = 0, retired_[size_t(j)] = 1;
    retiredList_.add(j, cols_[size_t(j)].stock, cols_[size_t(j)].a);
    if (cols_[size_t(j)].stock == kExchange) --pairExchanges_;
  }
  const CoinPackedMatrix& a = *lp_->matrix();
  std::vector<CoinBigIndex> starts{0};
  std::vector<int> index;
  std::vector<double> value, lower, upper, cost;
  for (int c : which) {
    const CoinBigIndex from = a.getVectorStarts()[c];
    for (CoinBigIndex e = from; e < from + a.getVectorLengths()[c]; ++e)
      index.push_back(a.getIndices()[e]), value.push_back(a.getElements()[e]);
    starts.push_back(CoinBigIndex(index.size()));
    lower.push_back(lp_->columnLower()[c]), upper.push_back(lp_->columnUpper()[c]);
    cost.push_back(lp_->objective()[c]);
  }
  const int n = int(which.size());
  fresh->addColumns(n, lower.data(), upper.data(), cost.data(), starts.data(), index.data(),
                    value.data());
  fresh->createStatus();
  const unsigned char* was = lp_->statusArray();
  unsigned char* status = fresh->statusArray();
  for (int c = 0; c < n; ++c) {
    status[c] = was[which[size_t(c)]];
    fresh->primalColumnSolution()[c] = lp_->primalColumnSolution()[which[size_t(c)]];
  }
  for (int r = 0; r < rows; ++r) {
    status[n + r] = was[columns + r];
    fresh->primalRowSolution()[r] = lp_->primalRowSolution()[r];
  }
  // The basis stays, so does its factorization where CLP still holds it (see relax): the
  // same pivots as from one made anew, without making it.
  const int* basic = lp_->pivotVariable();
  bool carried = factored_ && !keepWork_ && basic;
  if (carried) {
    std::vector<int> place(size_t(columns), -1), list(size_t(rows), -1);
    for (int c = 0; c < n; ++c) place[size_t(which[size_t(c)])] = c;
    for (int r = 0; r < rows && carried; ++r) {
      const int v = basic[r];
      list[size_t(r)] = v >= factoredColumns_ ? n + (v - factoredColumns_) : place[size_t(v)];
      carried = list[size_t(r)] >= 0;
    }
    if (carried) {
      setBasicList(*fresh, list);
      lp_->swapFactorization(fresh->swapFactorization(lp_->factorization()));
      factoredColumns_ = n;
    }
  }
  factored_ = carried;
  lp_ = std::move(fresh);
  lpCols_ = std::move(kept);
  budget_.ticks += 600.0 * double(n) + 5e4 + 2.0 * double(index.size());
}

// Holds the artificial columns that the last solve leaves at zero there (or frees them all).
void Optimizer::holdArtificials(bool hold) {
  const double* sol = lp_->primalColumnSolution();
  heldArtificials_ = 0;
  for (size_t r = 0; r < m_; ++r) {
    const bool held = hold && sol[r] <= 1e-9;
    lp_->setColumnUpper(int(r), held ? 0.0 : COIN_DBL_MAX);
    heldArtificials_ += held;
  }
}

// Retired patterns that fit and improve the relaxation at `prices` come back into the master;
// true when any did. The pass costs about 16 ticks an entry, those coming back (about a third)
// queued for the master from the store's entries.
bool Optimizer::bringBackRetired(const std::vector<int64_t>& d, const std::vector<int64_t>& left,
                                 const std::vector<double>& prices) {
  bool back = false;
  size_t steps = 0;
  retiredList_.sweep([&](const RetiredPatterns::Pattern& c) {
    const size_t j = size_t(c.column);
    if (!retired_[j]) return true;  // priced back in since
    double reduced = c.stock == kExchange ? 0.0 : cost_[size_t(c.stock)];
    for (size_t e = 0; e < c.size; ++e) reduced -= prices[size_t(c.rows[e])] * c.counts[e];
    steps += c.size;
    if (reduced >= -1e-9 || !usable(c, d, left)) return false;
    queuePattern(c.stock, c.rows, c.counts, c.size);
    inLp_[j] = 1, retired_[j] = 0, lpCols_.push_back(c.column);
    back = true;
    if (c.stock == kExchange) ++pairExchanges_;
    return true;
  });
  budget_.ticks += 16.0 * double(steps);
  return back;
}

// Columns go into the master together: one at a time, each would copy the whole matrix. A
// pattern's column also counts one in its stock's row (`stockRow`; -1 where there is none).
void Optimizer::queueColumn(const int* rows, const double* values, size_t n, int stockRow,
                            double cost) {
  if (queued_.starts.empty()) queued_.starts.push_back(0);
  queued_.rows.insert(queued_.rows.end(), rows, rows + n);
  queued_.values.insert(queued_.values.end(), values, values + n);
  if (stockRow >= 0) queued_.rows.push_back(stockRow), queued_.values.push_back(1);
  queued_.starts.push_back(CoinBigIndex(queued_.rows.size()));
  queued_.costs.push_back(cost);
}

// A pattern's column: its pieces, then its stock's row (an exchange column has neither stock nor
// cost).
void Optimizer::queuePattern(int stock, const int* rows, const double* counts, size_t n) {
  if (stock == kExchange) return queueColumn(rows, counts, n, -1, 0);
  queueColumn(rows, counts, n, stockRow_[size_t(stock)], cost_[size_t(stock)]);
}

void Optimizer::flushColumns() {
  const int n = int(queued_.costs.size());
  if (n == 0) return;
  const std::vector<double> lower(size_t(n), 0.0), upper(size_t(n), COIN_DBL_MAX);
  lp_->addColumns(n, lower.data(), upper.data(), queued_.costs.data(), queued_.starts.data(),
                  queued_.rows.data(), queued_.values.data());
  queued_ = {};
}

}  // namespace cutopt
