#include <gtest/gtest.h>

#include "cut_checks.h"
#include "platform/cutopt/solver_parts.h"
#include "platform/cutopt/splitmix.h"

namespace {

using cutcheck::flaw;
using cutcheck::sticks;
using cutopt::Counts;
using cutopt::Cut;
using cutopt::ExactFillResult;
using cutopt::Problem;

Problem order(int64_t capacity, const std::vector<std::pair<int64_t, int64_t>>& items,
              int64_t kerf = 0) {
  Problem p;
  for (const auto& [len, d] : items) p.items.push_back({len, d});
  p.stock.push_back({capacity, kerf, 1000, 1.0});
  return p;
}

// `sticks` sticks of 1000 each cut into two to five random pieces: a plan without waste
// exists, with many near misses beside it.
Problem splitSticks(int sticks, uint64_t seed) {
  cutopt::SplitMix rng{seed};
  std::vector<std::pair<int64_t, int64_t>> items;
  for (int k = 0; k < sticks; ++k) {
    int64_t room = 1000;
    const int64_t parts = rng.between(2, 5);
    for (int64_t j = 1; j < parts && room > 2; ++j) {
      const int64_t piece = rng.between(1, room / 2);
      items.push_back({piece, 1});
      room -= piece;
    }
    items.push_back({room, 1});
  }
  return order(1000, items);
}

// The same order in finer units: every length times `scale`, the stick `extra` longer.
Problem finer(const Problem& p, int64_t scale, int64_t extra) {
  Problem q = p;
  for (auto& it : q.items) it.length *= scale;
  q.stock[0].capacity = q.stock[0].capacity * scale + extra;
  return q;
}

}  // namespace

TEST(ExactFill, FillsTheSticksOrProvesItCannot) {
  struct Case {
    const char* name;
    Problem problem;
    int64_t sticks;
    ExactFillResult result;
  };
  const Case cases[] = {
      {"every stick full", order(10, {{6, 2}, {4, 2}}), 2, ExactFillResult::Found},
      {"waste up to what the sticks leave over", order(10, {{7, 1}, {6, 1}, {3, 2}}), 2,
       ExactFillResult::Found},
      {"kerf taken once per piece", order(100, {{49, 2}, {32, 3}}, 1), 2, ExactFillResult::Found},
      {"equal lengths of different items", order(10, {{5, 1}, {5, 2}, {5, 1}}), 2,
       ExactFillResult::Found},
      {"planted fills among near misses", splitSticks(40, 7), 40, ExactFillResult::Found},
      {"the total fits but no stick can be filled", order(10, {{9, 1}, {6, 1}, {5, 1}}), 2,
       ExactFillResult::Impossible},
      {"more length than the sticks", order(10, {{6, 4}}), 2, ExactFillResult::Impossible},
      {"longer than a stick", order(10, {{11, 1}}), 3, ExactFillResult::Impossible},
      // Window lengths in fine units: a stick not a whole number of the lengths' divisor.
      {"fine units, every stick full", finer(order(10, {{6, 2}, {4, 2}}), 625, 3), 2,
       ExactFillResult::Found},
      {"fine units, no stick can be filled", finer(order(10, {{9, 1}, {6, 1}, {5, 1}}), 625, 3), 2,
       ExactFillResult::Impossible},
      {"fine units, with kerf", order(100'000, {{48'750, 2}, {31'250, 3}}, 1'250), 2,
       ExactFillResult::Found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> demand;
    for (const auto& it : c.problem.items) demand.push_back(it.demand);
    std::vector<Cut> cuts;
    double work = 0;
    const ExactFillResult r =
        cutopt::exactFill(c.problem, demand, c.sticks, {}, {}, cuts, work, 1e9);
    EXPECT_EQ(r, c.result);
    if (r != ExactFillResult::Found) continue;
    EXPECT_EQ(flaw(c.problem, demand, cuts), "");
    EXPECT_LE(sticks(cuts), c.sticks);
  }
}

// The rest of an order: only the open demand is cut; favoured patterns are used where they
// fit, and passed over where they do not.
TEST(ExactFill, CutsTheOpenDemandWithTheFavouredPatterns) {
  const Problem p = order(12, {{6, 4}, {4, 3}, {2, 3}});
  const std::vector<int64_t> demand = {2, 3, 0};
  const std::vector<Counts> favoured = {{{0, 2}}, {{1, 3}}, {{0, 1}, {1, 1}, {2, 1}}};
  const std::vector<double> weights = {0.5, 0.9, 2.0};
  std::vector<Cut> cuts;
  double work = 0;
  ASSERT_EQ(cutopt::exactFill(p, demand, 2, favoured, weights, cuts, work, 1e9),
            ExactFillResult::Found);
  EXPECT_EQ(flaw(p, demand, cuts), "");
  EXPECT_EQ(sticks(cuts), 2);
}

// Out of work before a plan or a proof: it says so, and the work stops near its limit.
TEST(ExactFill, GivesUpWhenTheWorkEnds) {
  const Problem p = splitSticks(200, 3);
  std::vector<int64_t> demand;
  for (const auto& it : p.items) demand.push_back(it.demand);
  std::vector<Cut> cuts;
  double work = 0;
  EXPECT_EQ(cutopt::exactFill(p, demand, 200, {}, {}, cuts, work, 1000), ExactFillResult::GaveUp);
  EXPECT_LT(work, 1e6);
}

// Lengths in fine units (all a multiple of one divisor) cost the search no more than the same
// order in whole units: its tables count the divisor's multiples, not every unit of length.
TEST(ExactFill, FineUnitsCostNoMoreThanWholeOnes) {
  const Problem whole = splitSticks(40, 7), fine = finer(whole, 625, 3);
  double work[2] = {0, 0};
  const Problem* problems[2] = {&whole, &fine};
  for (int k = 0; k < 2; ++k) {
    std::vector<int64_t> demand;
    for (const auto& it : problems[k]->items) demand.push_back(it.demand);
    std::vector<Cut> cuts;
    ASSERT_EQ(cutopt::exactFill(*problems[k], demand, 40, {}, {}, cuts, work[k], 1e9),
              ExactFillResult::Found);
    EXPECT_EQ(flaw(*problems[k], demand, cuts), "");
  }
  EXPECT_LE(work[1], 1.5 * work[0]);
}
