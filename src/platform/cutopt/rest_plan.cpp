#include <algorithm>

#include "platform/cutopt/solver_parts.h"

// The rest of a partly planned order, planned as an order of its own: a small order's
// relaxation settles in a fraction of the work a large one needs, and its dives pair the
// pieces over the whole rest at once, where first fit leaves the last pieces without
// partners.
namespace cutopt {

std::vector<Cut> planAsOrder(const Problem& p, const std::vector<int64_t>& demand,
                             const std::vector<int64_t>& stockLeft, int64_t mostMs, double& work,
                             double workLimit, bool& complete) {
  complete = false;
  const int64_t ms = std::min<int64_t>(mostMs, int64_t((workLimit - work) / kTicksPerMs));
  if (ms < 1) return {};
  Problem rest;
  std::vector<int> itemOf;  // the order's item of each of the rest's
  for (size_t i = 0; i < p.items.size(); ++i)
    if (demand[i] > 0) {
      rest.items.push_back({p.items[i].length, demand[i]});
      itemOf.push_back(int(i));
    }
  for (size_t k = 0; k < p.stock.size(); ++k) {
    rest.stock.push_back(p.stock[k]);
    rest.stock.back().quantity = stockLeft[k];
  }
  SolveOptions o;
  o.timeBudgetMs = ms;
  SolveReport report;
  const Solution s = solve(rest, o, &report);
  work += report.work * kTicksPerMs;
  if (!s.complete) return {};
  std::vector<Cut> cuts;
  for (const Pattern& pat : s.patterns) {
    Cut c{pat.stock, {}, pat.times};
    for (size_t i = 0; i < pat.counts.size(); ++i)
      if (pat.counts[i] > 0) c.counts.push_back({itemOf[i], pat.counts[i]});
    cuts.push_back(std::move(c));
  }
  complete = true;
  return cuts;
}

}  // namespace cutopt
