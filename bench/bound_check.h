#pragma once

#include <cstdint>
#include <vector>

#include "platform/cutopt/cutting_problem.h"

// The benchmark's own lower bounds on the sticks of an order of one stock type, computed
// without the optimizer's code, so that a bound it reports too high cannot make a plan look
// optimal.
namespace bench {

// The pieces laid end to end.
int64_t ownL1(const cutopt::Problem& p);
// Martello and Toth's L2: the pieces longer than half a stick need a stick each, and what
// they leave free takes at most the pieces that could share it.
int64_t ownL2(const cutopt::Problem& p);

// Farley's bound of the linear relaxation, found by column generation with exact pricing:
// for any prices y >= 0, (sum of demand times price) / (the most one stick can be worth)
// is a lower bound. It stops as soon as it proves `target` sticks. `checked` is false when
// the stick is too long for an exact pricing table (the result is then 0). `start`: patterns
// to begin with (any plan's; the bound does not depend on them, only its speed).
int64_t relaxationBound(const cutopt::Problem& p, int64_t target, bool& checked,
                        const std::vector<cutopt::Pattern>& start = {});

// Farley's bound for the given prices of the items (the optimizer's, say): the demand's
// value over the most a stick can be worth, found on a table of the stick's length, or where
// that is too long, of lengths scaled down with every piece rounded down (a stick can then
// only be worth more, so the bound stays sound), and where that falls short of `target`, on
// the whole table if it is not too large. 0 without prices.
int64_t pricedBound(const cutopt::Problem& p, const std::vector<double>& prices,
                    int64_t target = 0);
// The same bound before it is rounded up to whole sticks; the whole table is tried where the
// scaled one gives less than `enough`.
double pricedValue(const cutopt::Problem& p, const std::vector<double>& prices, double enough);

// The lower bound on sticks that the optimizer's report claims for an order of one stock
// type (the relaxation's value where proven, or the whole number it proved), and as much of it
// as the benchmark confirms with its own L1 and L2 and the bound at the reported prices.
struct StickBound {
  double claimed = 0, confirmed = 0;
};
StickBound checkStickBound(const cutopt::Problem& p, const cutopt::SolveReport& r);

// Whether an order of one stock type can be cut from at most `sticks` sticks, settled with
// the items' `prices` (the optimizer's, say) by a search of the benchmark's own: scaled so
// that the best stick is worth 1, the demand is worth z, and the sticks of such a plan fall
// short of 1 by k - z at most together (k the sticks). Every stick within that of 1 is listed
// by enumeration, and a depth-first search tries every way to cover the order with them:
// NoPlan proves a bound of `sticks` + 1. GaveUp past `maxNodes` nodes or too many sticks.
enum class CoverCheck { NoPlan, Plan, GaveUp };
CoverCheck checkCover(const cutopt::Problem& p, const std::vector<double>& prices, int64_t sticks,
                      int64_t maxNodes = 50'000'000);

// How the bound the optimizer reports stands against the benchmark's own.
enum class BoundCheck {
  Confirmed,    // at most L1, L2, the reported prices' bound or the relaxation found here
  Unconfirmed,  // above the relaxation bound found here: a bound too high
  Unchecked,    // above L1, L2 and the bound of the reported prices, on a stick too long for
                // the benchmark's own relaxation
  BelowPlan,    // a sound plan uses fewer sticks than a bound: one of them is wrong
};

const char* boundCheckText(BoundCheck c);

// `reported`: the optimizer's bound; `plan`: its plan (empty without one); `prices`: the
// items' prices it reports for its relaxation (tried first, then the benchmark's own).
BoundCheck checkBound(const cutopt::Problem& p, int64_t reported, const cutopt::Solution& plan,
                      const std::vector<double>& prices = {});

}  // namespace bench
