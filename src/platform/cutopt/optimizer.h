#pragma once

#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/solver_parts.h"

// The optimizer's state and steps, shared by its files: the master linear program (master.cpp),
// the relaxation (relaxation.cpp), the dives (dives.cpp) and the search as a whole (solver.cpp).
namespace cutopt {

using Clock = std::chrono::steady_clock;

// The pieces of a demand, all items together.
inline int64_t pieceCount(const std::vector<int64_t>& d) {
  return std::accumulate(d.begin(), d.end(), int64_t(0));
}

// Work of a pair looked at in a round (about 1.3 ns on the 500-length orders), and of a step
// of their listing, once an order (about 8 ns: it went through them every round before,
// 45 ms of a 500-length order's root against 5 now).
constexpr double kPairStepTicks = 1.5;
constexpr double kPairListTicks = 8;
// In the root of kLiftShare's orders, where a stick holds kManyShort or more of the shortest piece,
// the smoothing adapts to where the bound rises (after Pessoa, Sadykov, Uchoa and Vanderbeck): its
// weight falls by kWeightStep where Farley's bound at the prices priced rises towards the master's,
// and rises a tenth of the way to 1 otherwise; and the smoothed prices turn kTurnShare of the way
// towards the direction in which that bound rises at the centre, as far from it as before. The
// 500-length orders of short and long pieces settle their roots after about a tenth less work
// (median 0.90 and 0.89 of it); those of long pieces only (a stick holds at most 7) settle 2 to 7 %
// later and lost proofs. There the centre is the prices last priced, not those of the best bound:
// that bound stays far below the total length's there (csAB500_1: 1817.34 after 700 ms of work
// against 1817.76) and pulls the prices back to where they were; following them, the roots reach
// the bound after about a twentieth less work and far ones up to a fifth less.
constexpr double kManyShort = 20;
constexpr double kWeightStep = 0.05;
constexpr double kTurnShare = 0.3;
// In orders of at least this many pieces each dive step re-solves a large relaxation, and
// the local search at the end gains more from this share of the work left for the dives
// (it needs little: more only starves the dives).
constexpr int64_t kManyPieces = 4000;
constexpr double kLastSearchShare = 0.035;
// In the root relaxation of an order of one stock type and at least kRetirePieces pieces, the
// patterns out of the basis leave the master once they are at least this share of its
// columns, and this many: each pivot costs in proportion to the master's columns (the
// 500-length orders' roots: 1,500 to 1,700 columns at the end against 2,400 to 2,700, about a
// sixth less processor time in the re-solves; the 250-length orders about a fifth less in
// all). They come back when they price into it again. A re-solve of a large master (see
// setUpMaster) costs this much more a pivot for each row (its basis is dense; counted by the
// columns alone, that work ran a sixth below its processor time); a smaller one's work stays
// in step with its processor time without it. Shed there too, an order of 125 lengths (1,200 to
// 1,500 pieces) lost its plan.
constexpr double kRetireShare = 0.1;
constexpr int kRetireLeast = 100;
constexpr double kRetiringRowTicks = 24;
constexpr int64_t kRetirePieces = 2000;

// The work done against its limit, and the clock's far cap.
struct Budget {
  double ticks = 0;
  double limit = 0;
  // The whole budget's work: a solve of the master cannot stop at a step's own limit without
  // losing all it did, and stops here at the latest.
  double whole = 0;
  Clock::time_point cap;
  bool capped = false;
  // The work still allowed.
  double left() const { return std::max(0.0, limit - ticks); }
  // The limit for a step that may take `share` of the work left.
  double shareOfLeft(double share) const { return ticks + share * left(); }
  bool passed() {
    if (ticks >= limit) return true;
    if (!capped && Clock::now() < cap) return false;
    capped = true;
    return true;
  }
};

// A pattern cut from a stock type, or (stock kExchange) an exchange column: one piece's place
// handed to two shorter ones that fit in it (counts +1, +1 and -1, free).
constexpr int kExchange = -1;
struct Column {
  int stock;
  Counts a;
  bool operator<(const Column& o) const { return stock != o.stock ? stock < o.stock : a < o.a; }
};

// An order partly planned: the demand and stock still open, the cuts fixed so far.
struct Residual {
  std::vector<int64_t> d, left;
  std::vector<Cut> fixed;
  double cost = 0;
};

// The best complete plan so far.
struct Plan {
  std::vector<Cut> cuts;
  double cost = 0;
  bool complete = false;
};

class Optimizer {
 public:
  Optimizer(const Problem& p, const SolveOptions& o);

  Solution run(SolveReport* report);

 private:
  int64_t size(int stock, int item) const { return p_.items[item].length + p_.stock[stock].kerf; }
  double cutsCost(const std::vector<Cut>& cuts) const {
    double c = 0;
    for (const auto& cut : cuts) c += cost_[cut.stock] * double(cut.times);
    return c;
  }
  void consider(const std::vector<Cut>& fixed, std::vector<Cut> rest, bool complete) {
    if (!complete) return;
    const double c = cutsCost(fixed) + cutsCost(rest);
    if (best_.complete && c >= best_.cost - 1e-9) return;
    rest.insert(rest.begin(), fixed.begin(), fixed.end());
    best_ = {std::move(rest), c, true};
  }
  // Good enough to stop: at the proven bound on sticks, or (stock of several values)
  // within 0.2 % of the relaxation's value.
  bool atBound() const {
    if (!best_.complete) return false;
    if (singleCost_) return best_.cost <= bound_ + 1e-9;
    return rootLower_ > 0 && best_.cost <= rootLower_ * 1.002;
  }

  void setUpMaster(const std::vector<int64_t>& d, const std::vector<int64_t>& left);
  std::unique_ptr<ClpSimplex> emptyMaster();
  bool addColumn(const Column& c);
  bool priceExchanges(const std::vector<double>& prices);
  void liftPrices(std::vector<double>& prices);
  void handOver(std::vector<std::pair<int, double>>& x,
                std::vector<std::pair<Counts, double>> handed);
  void queueColumn(const int* rows, const double* values, size_t n, int stockRow, double cost);
  void queuePattern(int stock, const int* rows, const double* counts, size_t n);
  void flushColumns();
  void retireIdle();
  void holdArtificials(bool hold);
  bool bringBackRetired(const std::vector<int64_t>& d, const std::vector<int64_t>& left,
                        const std::vector<double>& prices);
  bool usable(const Column& c, const std::vector<int64_t>& d,
              const std::vector<int64_t>& left) const;
  bool usable(const RetiredPatterns::Pattern& c, const std::vector<int64_t>& d,
              const std::vector<int64_t>& left) const;
  bool relax(const std::vector<int64_t>& d, const std::vector<int64_t>& left, double ub,
             double enough, std::vector<std::pair<int, double>>& x, double& z, double& lower,
             bool& converged);
  Counts fitted(int stock, const Counts& a, const std::vector<int64_t>& d) const;
  int64_t take(Residual& r, int stock, const Counts& a, int64_t times) const;
  // The open part of a dive step's relaxation once the step has cut its patterns: each
  // pattern's value less what was cut. It still covers the rest, so the next step's
  // relaxation starts from it, its patterns kept in the master though some now cut more of a
  // length than is left (a relaxation with them still bounds the rest from below). Without
  // them the first step below the root of a 500-length order of short and long pieces
  // re-solved from far off: 15 to 20 rounds and about 2,000 pivots (69 ms of work on
  // average, half the dives' work), now 3 rounds and about 450 pivots.
  struct DiveStart {
    std::vector<std::pair<int, double>> x;
    bool values = false;  // from these values by a values pass (whole parts cut), else the basis
  };
  DiveStart openPart(const std::vector<std::pair<int, double>>& x, int cut, int count = 1) const;
  void startFromValues(const DiveStart& start);
  void dive(Residual r, int discrepancies, bool& root, SolveReport* report, DiveStart start);
  void partialPlan();
  bool fillsExactly(const std::vector<int64_t>& d);
  void seedExactFills(const std::vector<int64_t>& d);
  bool priceExactTriples(const std::vector<int64_t>& d, const std::vector<double>& prices);
  template <class Visit>
  int64_t exactTriples(size_t a, Visit visit) const;
  Counts triple(size_t a, size_t b, size_t c, const std::vector<int64_t>& d) const;
  void fillGap(double share);
  bool settleRoot(const Residual& r, double ub, std::vector<std::pair<int, double>>& x, double& z,
                  double& lower, bool& converged);
  bool runOnRoot(double z, double lower);
  double valueBound(double lower, int64_t pieces) const;
  int64_t patience() const;
  int64_t firstPatience() const;
  void squeeze(double share, int64_t patience = kSearchPatience);
  void squeezeOpen(const std::vector<Cut>& fixed, size_t whole, const std::vector<Cut>& rest);
  void planRootRest(Residual f);
  void planDiveRest();
  bool fillRest(const Residual& r, const std::vector<std::pair<int, double>>& x);
  void fillLongFirst(const std::vector<int64_t>& d, double share);
  void fillFirst(const std::vector<int64_t>& d, double share);

  const Problem& p_;
  SolveOptions options_;
  size_t m_, s_;
  Budget budget_;
  std::vector<double> cost_;
  std::vector<int> byLength_;   // items, longest first
  std::vector<int64_t> sizes_;  // their sizes on the one stock type, in that order
  // For each piece whose place two shorter ones can take: the first of the second-longest
  // pieces, and for each such piece from there on the longest that fits beside it (until it
  // would be the longer of the two), in `pairFits_` (`count` of them from `from`); listed once
  // an order.
  struct PairRange {
    size_t a, firstB, from, count;
  };
  std::vector<PairRange> pairRanges_;
  std::vector<uint32_t> pairFits_;
  void listPairs();
  bool rootExchanges_ = true;       // the master still holds the root's exchange columns
  int pairExchanges_ = 0;           // ... this many of them
  std::vector<Counts> neighbours_;  // the master's first exchange columns, in its order
  bool exactOrder_ = false;         // a plan at the bound fills every stick exactly
  bool tripleFills_ = false;        // ... and the master looks for sticks three pieces fill
  bool singleCost_ = true;
  bool exactFills_ = false;  // one stock type, and the total length sets the bound
  double boundL1_ = 0;
  double bound_ = 0;  // proven lower bound on sticks (one stick value)
  double rootLower_ = -1;
  std::vector<double> lowerPrices_;  // the prices that gave the last relaxation's bound
  std::vector<double> rootPrices_;   // those of the first relaxation
  bool gapSearched_ = false;
  bool settling_ = false;  // the root relaxation runs on until it settles (see kSettleShare)
  bool ranOn_ = false;     // ... or ran on into the leftovers' work (see kRunOnAbove)
  double limitBeforeRunOn_ = 0;
  double lastSearchWork_ = 0;   // the work kept from the dives for the local search at the end
  double lastSearchLimit_ = 0;  // where that search's work ends (later where the root ran on)
  bool pairOrder_ = false;      // one stock type, at least kPairPieces pieces
  bool handsOver_ = false;      // relaxations' patterns cut what exchanges hand on
  bool manyPieces_ = false;     // one stock type, at least kManyPieces pieces
  bool manyShort_ = false;      // one stock type holding kManyShort of the shortest piece
  bool retiresIdle_ = false;    // the root's master sheds its idle patterns (kRetirePieces)
  bool startsDives_ = false;    // dive steps start from the step before (see DiveStart)
  DiveStart diveStart_;         // ... the start of the next relaxation
  std::vector<std::pair<int, double>> rootX_;  // the root's relaxation (large orders)
  struct StoppedDive {
    Residual r;
    DiveStart start;
  };
  StoppedDive stoppedDive_;  // the first dive the budget stopped (large orders)
  Residual diveRest_;  // the last rest of a dive small enough to plan as an order (large orders)
  int64_t boundCover_ = 0;  // the bound the search near the prices proved, if any
  Plan best_;
  // The master problem: one row per item type, then the stock rows; artificial columns
  // first, then the exchange columns, then the patterns. Every pattern generated stays in
  // `cols_`; the master holds those that fit the open demand (`lpCols_`, in its order).
  std::unique_ptr<ClpSimplex> lp_;
  double pivotTicks_ = 0;      // the work of a pivot for each column of the master
  bool keepWork_ = false;      // re-solves keep CLP's factorization and work areas
  bool crashFirst_ = false;    // the next solve starts from a crash basis
  bool factored_ = false;      // CLP still holds the factorization of the master's basis
  int factoredColumns_ = 0;    // ... of this many columns
  bool lengthCentre_ = false;  // the root's prices are smoothed towards the lengths at first
  CoinMessageHandler quiet_;
  std::vector<int> stockRow_;
  bool anyStockRow_ = false;
  size_t firstType_ = 0;  // the stock type priced first in the next round
  int firstPattern_ = 0;
  struct {
    std::vector<CoinBigIndex> starts;
    std::vector<int> rows;
    std::vector<double> values, costs;
  } queued_;
  std::vector<Column> cols_;
  std::vector<char> inLp_;
  std::vector<char> retired_;  // patterns that left the master until they price into it again
  RetiredPatterns retiredList_;
  int heldArtificials_ = 0;  // artificial columns held at zero (see kHeldArtificialShare)
  std::vector<int> lpCols_;
  std::map<Column, int> index_;
};

}  // namespace cutopt
