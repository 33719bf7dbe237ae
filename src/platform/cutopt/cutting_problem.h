#pragma once

#include <cstdint>
#include <vector>

// The one-dimensional cutting problem in whole units (lengths scaled to integers by the
// caller): stock types with a capacity, a saw kerf taken once per piece, a quantity on
// hand and a value per stick; item types with a length and a demand. A piece of item i
// cut from stock s occupies length(i) + kerf(s).
namespace cutopt {

struct StockType {
  int64_t capacity = 0;
  int64_t kerf = 0;
  int64_t quantity = 0;
  double value = 0;  // what one stick is worth; cheaper stock is cut first
};

struct ItemType {
  int64_t length = 0;
  int64_t demand = 0;
};

struct Problem {
  std::vector<StockType> stock;
  std::vector<ItemType> items;
};

// One cutting pattern: how many pieces of each item type one stick of `stock` yields,
// and how many sticks are cut that way.
struct Pattern {
  int stock = 0;
  std::vector<int64_t> counts;
  int64_t times = 0;
};

struct Solution {
  std::vector<Pattern> patterns;
  bool complete = false;  // every demand met exactly
};

struct SolveOptions {
  // The work allowed, in milliseconds of an ordinary PC's time. The work is counted, not
  // timed, so the plan depends only on the input and this budget; the clock stops the
  // search only far beyond it (see SolveReport::clockStopped).
  int64_t timeBudgetMs = 800;
  // When the stock cannot cover every piece, cut what fits instead of giving up; each
  // stick cut then uses at least `minYield` of its length.
  bool allowPartial = false;
  double minYield = 0;
  // Leftovers at least this long can go back to a rack; shorter ones are scrap.
  int64_t minDrop = 0;
};

// How a solve ended: the plan is proven optimal (it meets a lower bound), or it is the best
// found within the budget (the bound is then below it), or the stock cannot cover the pieces.
enum class SolveStatus { Optimal, BestFound, OutOfStock };

const char* statusText(SolveStatus s);

// What the solver learned, for the benchmark's report and the program's log.
struct SolveReport {
  int64_t boundL1 = 0;  // ceil(total size / capacity), single stock type only
  int64_t boundL2 = 0;  // Martello-Toth L2, single stock type only
  double lpValue = -1;  // linear relaxation (column generation), -1 when not solved
  bool lpProven = false;
  int64_t boundLP = 0;  // ceil(lpValue) when proven, with sticks of one value
  // The items' prices that gave the relaxation's bound (one stock type): anyone can check
  // the bound with them (the demand's value over the most a stick can be worth).
  std::vector<double> lpPrices;
  // Where no plan of boundCover - 1 sticks exists, shown by covering the order with every
  // stick that such a plan could hold: those worth at least 1 - (boundCover - 1 - z) at
  // lpPrices scaled so that no stick is worth more than 1 (z the demand's value then).
  // 0 when not shown.
  int64_t boundCover = 0;
  int64_t ffdSticks = 0;
  int64_t sticks = 0;
  double value = 0;
  SolveStatus status = SolveStatus::OutOfStock;
  // The plan's cost and the best lower bound on it, in sticks when every stick has the same
  // value, else in stock value; the gap is (cost - bound) / bound.
  double cost = 0;
  double bound = 0;
  bool costInSticks = true;
  double gap() const { return bound > 0 ? (cost - bound) / bound : 0; }
  double work = 0;            // work done, in the budget's milliseconds
  bool clockStopped = false;  // the clock's far cap ended the search before the budget
};

// Sticks used and their total value.
int64_t sticksUsed(const Solution& s);
double stockValue(const Problem& p, const Solution& s);

// Checks a solution against the problem: patterns fit, stock quantities respected,
// demands covered exactly (or at most, for a partial plan). Empty text when sound.
const char* checkSolution(const Problem& p, const Solution& s, bool partial = false);

// Lower bounds for a problem with a single stock type.
int64_t boundL1(const Problem& p);
int64_t boundL2(const Problem& p);

// First-fit decreasing (several stock types: cheapest suitable stick first).
Solution firstFitDecreasing(const Problem& p);

// The optimizer: the best plan it finds within the time budget; never worse than
// first-fit decreasing. Deterministic for the same input.
Solution solve(const Problem& p, const SolveOptions& options, SolveReport* report = nullptr);

}  // namespace cutopt
