#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <utility>

#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/knapsack.h"
#include "platform/cutopt/solver_parts.h"

// The optimizer: a greedy plan first, improved by a local search that empties sticks, then
// the linear relaxation by column generation (patterns priced by a knapsack), dived into an
// integer plan by fixing the patterns the relaxation favours and re-solving the rest. The
// lower bounds (total length, Martello-Toth L2, the relaxation's rounded-up value) prove a
// plan optimal for most orders, so the search stops as soon as it gets there.
namespace cutopt {
namespace {

using Clock = std::chrono::steady_clock;

// The pieces of a demand, all items together.
int64_t pieceCount(const std::vector<int64_t>& d) {
  return std::accumulate(d.begin(), d.end(), int64_t(0));
}

// The clock stops a search only far beyond its budget: at this many times the budget, and
// never sooner than two seconds past it.
constexpr int64_t kClockCapFactor = 10;
constexpr int64_t kClockCapMinExtraMs = 2000;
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
// Pair exchange columns (a piece's place handed to two shorter ones) that a round of the
// root relaxation adds at most: those whose prices break it most. More slow each solve more
// than they save rounds.
constexpr int kPairExchanges = 5;
// Work of a pair looked at in a round (about 1.3 ns on the 500-length orders), and of a step
// of their listing, once an order (about 8 ns: it went through them every round before,
// 45 ms of a 500-length order's root against 5 now).
constexpr double kPairStepTicks = 1.5;
constexpr double kPairListTicks = 8;
// They, and the patterns rewritten to cut what the exchange columns hand on, serve orders of
// one stock type and at least this many pieces from the first round (large-stock orders of 250
// lengths: one more at the bound, and a third less time).
constexpr int64_t kPairPieces = 1200;
// Smaller orders take them, and from then on rewrite the patterns, only once their root
// relaxation has spent this share of the work without settling: most settle sooner and plan as
// before. From the first round, or from a fiftieth of the work, a random order of 1,000 pieces
// and three orders filled exactly lost their bound; from a twentieth, one filled exactly.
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
// In that root, where a stick holds kManyShort or more of the shortest piece, the smoothing
// adapts to where the bound rises (after Pessoa, Sadykov, Uchoa and Vanderbeck): its weight
// falls by kWeightStep where Farley's bound at the prices priced rises towards the master's,
// and rises a tenth of the way to 1 otherwise; and the smoothed prices turn kTurnShare of the
// way towards the direction in which that bound rises at the centre, as far from it as before.
// The 500-length orders of short and long pieces settle their roots after about a tenth less
// work (median 0.90 and 0.89 of it); those of long pieces only (a stick holds at most 7) settle
// 2 to 7 % later and lost proofs. There the centre is the prices last priced, not those of the
// best bound: that bound stays far below the total length's there (csAB500_1: 1817.34 after
// 700 ms of work against 1817.76) and pulls the prices back to where they were; following them,
// the roots reach the bound after about a twentieth less work and far ones up to a fifth less.
constexpr double kManyShort = 20;
constexpr double kWeightStep = 0.05;
constexpr double kTurnShare = 0.3;
// In orders of kPairPieces or more where a stick holds kManyShort of the shortest piece, the
// local search cuts the open part of each dive step's completion (the sticks of the patterns
// used in part and of first fit; the whole parts stay) from fewer sticks, with up to this much
// work a step: with many short pieces a few moves often empty a stick there, many steps before
// the dive gets to a plan at the bound (250-length orders of short and long pieces: median
// work 243 -> 190 ms).
constexpr double kCompletionSearchWork = 2e6;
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
// The work of a simplex pivot for each column of the master, with the default factorization
// and with the OSL one (large orders).
constexpr double kPivotTicks = 40;
constexpr double kOslPivotTicks = 34;
// The re-solves of a large master keep CLP's factorization and work areas from one pricing
// round to the next (the same pivots, about 6 % less processor time), and a pivot there is
// charged this much a column.
constexpr double kKeptPivotTicks = 32;
// The first solve of a large master starts from a crash basis with the primal simplex, in
// about half the pivots of the dual simplex from the slack basis (500-length orders: 500 to
// 600 against 1,000 to 1,400). Its basis is dense from the first pivot on, and each pivot
// costs this much more for each row.
constexpr double kCrashRowTicks = 24;
// In orders of at least this many pieces each dive step re-solves a large relaxation, and
// the local search at the end gains more from this share of the work left for the dives
// (it needs little: more only starves the dives).
constexpr int64_t kManyPieces = 4000;
constexpr double kLastSearchShare = 0.035;
// Where their plan is still two or more sticks above the bound after it, the work left goes
// to the completion of the whole order's relaxation planned anew: the whole part of each
// pattern, each pattern used at least this much in part once more, and the rest (up to this
// many pieces) as an order of its own, with up to this many milliseconds of the budget. First
// fit leaves the last pieces of such a rest without partners; planned on its own, the rest's
// relaxation settles in a few milliseconds and its dives pair them over the whole rest.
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
// In the same orders the root relaxation whose value reaches the bound goes on until it lies
// this far below it (or settles, or the budget stops it): a root stopped a few thousandths
// below the bound leaves every rest of its dives as close below a whole number, and those dives
// ran out of work short of a plan (settled with 0.03 to spare, csAB500_13's plan came 45 ms of
// work after its root; with 0.004, not within 150 ms). Its dive then goes on in the work kept
// for the leftovers as any dive the budget stopped.
constexpr double kRootSlack = 0.015;
// The share of the work left after the plain dive that the search over the patterns close to
// the relaxation's prices may take.
constexpr double kGapShare = 0.05;
// Where the root relaxation falls short of the bound by this little, that search comes before
// the dives, with this share (not where a plan at the bound fills every stick exactly: the
// sticks that do are too many to list, and the exact-fill search looks for those).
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
// The master starts with up to this many sticks filled exactly by three pieces for each
// length (as the longest of the three), this many in all, and one for each this much work
// of the budget: every column slows every solve of the master.
constexpr int kSeedsPerLength = 3;
constexpr int kMostSeeds = 2000;
constexpr double kSeedWork = 2e5;
// Those sticks are looked for only in orders of at most this many lengths: beyond, the
// master's solves grow with its rows as much as with its columns, and the sticks added cost
// more time than they save.
constexpr size_t kMostTripleLengths = 300;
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
// There the artificial columns are held at zero as well (the solver then passes them over in
// its pricing: about a twelfth less processor time in the re-solves, the same pivots), and
// such a column counts as this share of one.
constexpr double kHeldArtificialShare = 0.75;
// A dive step of an order of many short and long pieces re-solves from the open part of the
// relaxation before it (see DiveStart): after a single pattern is cut that takes a few dozen
// pivots, and the call's set-up, counted at 600 ticks a column, then weighs most. It took
// 1.3 ms on the 500-length orders' masters (about 1,350 columns), so such a call is charged
// this much more a column.
constexpr double kStartSetUpTicks = 1000;
// The share of the master's patterns that may be held at zero before they leave it.
constexpr double kMostHeld = 0.75;
// Sticks filled exactly by three pieces that a pricing round adds at most, besides the
// knapsack's patterns.
constexpr int kTriplesPerRound = 20;
// When the pieces fill the bound's sticks all but exactly, a dive down to this many sticks
// left searches them for such fills, with this share of the work left.
constexpr int64_t kExactFillSticks = 25;
constexpr double kExactFillShare = 0.1;
// The share of the work an exact-fill search over the whole order may take before the
// relaxation, where that relaxation settles late.
constexpr double kExactFirstShare = 0.1;
// Before that, the share the search for sticks of one long piece and two or three short ones
// may take: on such orders the relaxation settles too late to help, and that search closes
// about two fifths of them.
constexpr double kLongFirstShare = 0.9;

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
  Optimizer(const Problem& p, const SolveOptions& o)
      : p_(p), options_(o), m_(p.items.size()), s_(p.stock.size()) {
    const int64_t ms = std::max<int64_t>(o.timeBudgetMs, 1);
    budget_.cap = Clock::now() + std::chrono::milliseconds(
                                     std::max(kClockCapFactor * ms, ms + kClockCapMinExtraMs));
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
  // Patterns close to the relaxation's prices only, where a plan at the bound must be made
  // of them; with up to `share` of the work left. Where it shows that no plan at the bound
  // exists, the bound rises by one. (A proof one further would have to list every stick:
  // the gap to the relaxation is then above 1.)
  void fillGap(double share) {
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
  // The root relaxation (`x`, value `z`, proven part `lower`) run on until it settles, where it
  // stopped within a hair of a whole number (see kSettleShare); true when it settled. A run that
  // does not settle leaves the relaxation as it was.
  bool settleRoot(const Residual& r, double ub, std::vector<std::pair<int, double>>& x, double& z,
                  double& lower, bool& converged) {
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
  bool runOnRoot(double z, double lower) {
    if (!rootExchanges_ || ranOn_ || settling_ || budget_.capped || options_.minDrop > 0 ||
        s_ != 1 || !singleCost_ || lower <= 0 || !best_.complete)
      return false;
    const double whole = std::ceil(z - 1e-6) - 1;
    if (z - whole > kRunOnAbove || whole - lower > kRunOnBelow) return false;
    ranOn_ = true;
    limitBeforeRunOn_ = budget_.limit;
    budget_.limit += kRunOnShare * (budget_.whole - budget_.limit);
    return !budget_.passed();
  }
  // The patience of this order's completions' local search (see kShortPatience).
  int64_t patience() const {
    return retiresIdle_ && !manyPieces_ && manyShort_ ? kShortPatience : kSearchPatience;
  }
  // The patience of this order's first local search (see kShortPatience, kLongFirstPatience).
  int64_t firstPatience() const {
    if (manyPieces_) return kSearchPatience;
    if (manyShort_) return kShortPatience;
    return retiresIdle_ ? kLongFirstPatience : kSearchPatience;
  }
  // Local search for a plan with fewer sticks (one stock type), with up to `share` of the
  // work left.
  void squeeze(double share, int64_t patience = kSearchPatience) {
    if (!best_.complete || s_ != 1) return;
    const double limit = budget_.shareOfLeft(share);
    std::vector<Cut> cuts = best_.cuts;
    fewerSticks(p_, cuts, int64_t(bound_), budget_.ticks, limit, patience);
    consider({}, std::move(cuts), true);
  }
  // The open part of a completion (`fixed` from `whole` on, then `rest`) cut from fewer sticks
  // by the local search, the sticks before it kept (see kCompletionSearchWork).
  void squeezeOpen(const std::vector<Cut>& fixed, size_t whole, const std::vector<Cut>& rest) {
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
  void planRootRest(Residual f) {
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
  void planDiveRest() {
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
      std::vector<Cut> rest = planAsOrder(p_, diveRest_.d, diveRest_.left, kDiveRestMs,
                                          budget_.ticks, budget_.limit, complete);
      consider(diveRest_.fixed, std::move(rest), complete);
    }
    budget_.limit = limit;
  }
  // When the pieces fill the bound's sticks all but exactly, the rest of a dive is searched
  // for such fills; true when that settles the branch (a plan at the bound, or proof that
  // the rest cannot meet it).
  bool fillRest(const Residual& r, const std::vector<std::pair<int, double>>& x) {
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

  // A plan at the bound of sticks around the long pieces, with up to `share` of the work left.
  void fillLongFirst(const std::vector<int64_t>& d, double share) {
    const double limit = budget_.shareOfLeft(share);
    std::vector<Cut> cuts;
    if (fillAroundLongPieces(p_, d, int64_t(bound_), cuts, budget_.ticks, limit))
      consider({}, std::move(cuts), true);
  }

  // A plan at the bound by the exact-fill search over the demand `d`, with up to `share` of
  // the work left.
  void fillFirst(const std::vector<int64_t>& d, double share) {
    const double limit = budget_.shareOfLeft(share);
    std::vector<Cut> cuts;
    if (exactFill(p_, d, int64_t(bound_), {}, {}, cuts, budget_.ticks, limit) ==
        ExactFillResult::Found)
      consider({}, std::move(cuts), true);
  }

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
  lp_ = std::move(fresh);
  factored_ = false;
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
    if (size_t(j) < started.size() && started[size_t(j)] && left[size_t(c.stock)] > 0) return true;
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
      // same pivots. Added columns renumber the rows' slacks, so not while a slack is basic.
      // (The large masters, perturbed and with their own factorization, pivot otherwise so.)
      bool reuse = factored_ && !keepWork_;
      for (int r = 0; r < lp_->numberRows() && reuse; ++r)
        reuse = lp_->getRowStatus(r) != ClpSimplex::basic;
      if (reuse) lp_->setWhatsChanged(int(lp_->whatsChanged()) | MATRIX_SAME | BASIS_SAME);
      lp_->primal(1, 3);
      pivots = lp_->numberIterations();
      factored_ = lp_->status() == 0;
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
    if (!root && (!singleCost_ || bound_ <= 0)) break;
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
    budget_.limit = std::max(budget_.limit / 0.9, budget_.ticks);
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
    report->sticks = best_.complete ? sticksUsed(s) : 0;
    report->value = stockValue(p_, s);
    report->cost = best_.complete ? best_.cost : 0;
    report->bound = singleCost_ ? bound_ : std::max(0.0, rootLower_);
    report->boundCover = boundCover_;
    report->costInSticks = singleCost_;
    report->status = !best_.complete ? SolveStatus::OutOfStock
                     : report->bound > 0 && best_.cost <= report->bound + 1e-9
                         ? SolveStatus::Optimal
                         : SolveStatus::BestFound;
    report->work = budget_.ticks / kTicksPerMs;
    report->clockStopped = budget_.capped;
  }
  return s;
}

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
