#pragma once

#include <algorithm>
#include <cstddef>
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

// Patterns that left a master, in the order they left, their entries kept together: a pass
// that prices them all reads one array straight through (each pattern's own small vector,
// scattered over the heap, took it several times as long in cache misses).
class RetiredPatterns {
 public:
  struct Pattern {
    int column, stock;  // the pattern's number in the solver's pool, its stock
    const int* rows;    // its items
    const double* counts;
    size_t size;
  };
  bool empty() const { return columns_.empty(); }
  const std::vector<int>& columns() const { return columns_; }
  void add(int column, int stock, const Counts& a) {
    columns_.push_back(column), stocks_.push_back(stock);
    for (const auto& [i, n] : a) rows_.push_back(i), counts_.push_back(double(n));
    starts_.push_back(rows_.size());
  }
  void clear() { *this = RetiredPatterns(); }
  // Hands each pattern to `leaves` in the order they were added; those it returns true for
  // leave, the others stay in their order (moved up in place).
  template <class Leaves>
  void sweep(Leaves&& leaves) {
    size_t kept = 0, at = 0;
    for (size_t k = 0; k < columns_.size(); ++k) {
      const size_t from = starts_[k], to = starts_[k + 1];
      if (leaves(Pattern{columns_[k], stocks_[k], rows_.data() + from, counts_.data() + from,
                         to - from}))
        continue;
      columns_[kept] = columns_[k], stocks_[kept] = stocks_[k], starts_[kept] = at;
      std::copy(rows_.begin() + std::ptrdiff_t(from), rows_.begin() + std::ptrdiff_t(to),
                rows_.begin() + std::ptrdiff_t(at));
      std::copy(counts_.begin() + std::ptrdiff_t(from), counts_.begin() + std::ptrdiff_t(to),
                counts_.begin() + std::ptrdiff_t(at));
      ++kept, at += to - from;
    }
    columns_.resize(kept), stocks_.resize(kept), starts_.resize(kept + 1);
    starts_[kept] = at;
    rows_.resize(at), counts_.resize(at);
  }

 private:
  std::vector<int> columns_, stocks_;
  std::vector<size_t> starts_{0};  // pattern k's entries are starts_[k] to starts_[k + 1]
  std::vector<int> rows_;
  std::vector<double> counts_;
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
