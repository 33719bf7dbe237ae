#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cutopt/cutting_problem.h"

class ClpSimplex;
class CoinMessageHandler;

// Pieces shared by the solver's stages.
namespace cutopt {

// Keeps a linear program quiet: its messages go to `quiet`, which must outlive it.
void silence(ClpSimplex& lp, CoinMessageHandler& quiet);

// Work is counted in ticks, about a nanosecond of an ordinary PC each; the budget's
// milliseconds allow this many ticks each.
constexpr double kTicksPerMs = 1e6;

// How many pieces of each item one stick yields, by item number; items not cut are left out.
using Counts = std::vector<std::pair<int, int64_t>>;

// `times` sticks of one stock type, each cut the same way.
struct Cut {
  int stock = 0;
  Counts counts;
  int64_t times = 1;
};

// First fit in decreasing length over the given demands and stock left, one cut per stick;
// `complete` is false when some piece found no stick.
std::vector<Cut> greedyCuts(const Problem& p, const std::vector<int64_t>& demand,
                            const std::vector<int64_t>& stockLeft, bool& complete);

// Identical sticks gathered into patterns, in the order first seen.
Solution toSolution(const Problem& p, const std::vector<Cut>& cuts);

// Leftovers either go back to a rack (at least `minDrop`) or are scrap. Pieces move or swap
// between sticks while that lowers the scrap or gathers free length into fewer sticks; a
// stick emptied that way is saved. `work` counts the moves looked at, up to `workLimit`.
void shapeLeftovers(const Problem& p, int64_t minDrop, std::vector<Cut>& cuts, double& work,
                    double workLimit);

// Cuts the pieces of `cuts` from fewer sticks by local search (a problem of one stock type),
// down to `target` sticks at best; `work` counts the steps, up to `workLimit`. The cuts are
// left as they are when no stick could be saved. A stick is given up once `patience` moves
// in a row found no new low of the overfill.
constexpr int64_t kSearchPatience = 100;
void fewerSticks(const Problem& p, std::vector<Cut>& cuts, int64_t target, double& work,
                 double workLimit, int64_t patience = kSearchPatience);

// The pieces of `demand` cut from the stock left (`stockLeft`, by stock type) as an order of
// their own by the whole optimizer, with a budget of up to `mostMs` milliseconds and no more
// work than `workLimit` allows (`work` counts it); `complete` is false when it found no plan.
std::vector<Cut> planAsOrder(const Problem& p, const std::vector<int64_t>& demand,
                             const std::vector<int64_t>& stockLeft, int64_t mostMs, double& work,
                             double workLimit, bool& complete);

// A plan of `target` sticks (one stock type) whose every stick is worth at least
// 1 - (target - relaxation) at the relaxation's `prices` (scaled so that the demand is worth
// `relaxation`), as any plan of that many sticks must be; false when none is found within the
// work (`proven` when the search ended without one before its work did).
bool fillWithinGap(const Problem& p, const std::vector<double>& prices, double relaxation,
                   int64_t target, std::vector<Cut>& cuts, double& work, double workLimit,
                   bool& proven);

// Cuts the pieces of `demand` (a problem of one stock type) from `sticks` sticks with no
// more waste than that many sticks leave over them: Found (into `cuts`), Impossible (proven
// that none exists), or GaveUp when `work` reached `workLimit` first. The `favoured`
// patterns are tried first where they fit, those of the highest weight first.
enum class ExactFillResult { Found, Impossible, GaveUp };
ExactFillResult exactFill(const Problem& p, const std::vector<int64_t>& demand, int64_t sticks,
                          const std::vector<Counts>& favoured, const std::vector<double>& weights,
                          std::vector<Cut>& cuts, double& work, double workLimit);

// Cuts the pieces of `demand` (a problem of one stock type whose pieces add up to `sticks`
// sticks exactly) from that many sticks each filled exactly, where nearly every stick holds a
// piece longer than half a stick with two or three short ones; false when no such plan was
// found before `work` reached `workLimit`.
bool fillAroundLongPieces(const Problem& p, const std::vector<int64_t>& demand, int64_t sticks,
                          std::vector<Cut>& cuts, double& work, double workLimit);

}  // namespace cutopt
