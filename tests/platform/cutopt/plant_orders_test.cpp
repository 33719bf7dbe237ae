#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/cutopt/cutopt.h"
#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/splitmix.h"

// Orders as a plant sends them: several stock types (mill lengths and rack drops), limited
// quantities, values per stick, a kerf per stock type, and partial runs.
namespace {

using cutopt::Problem;
using cutopt::SolveStatus;

constexpr double kNone = std::numeric_limits<double>::infinity();

// The least cost of a plan that cuts every piece, by trying every pattern for the first open
// piece (each stick's cost from `cost`); kNone where no plan exists.
class Exhaustive {
 public:
  Exhaustive(const Problem& p, std::vector<double> cost) : p_(p), cost_(std::move(cost)) {
    for (size_t k = 0; k < p.stock.size(); ++k) {
      patterns_.emplace_back();
      std::vector<int64_t> c(p.items.size(), 0);
      list(k, 0, c, p.stock[k].capacity);
    }
  }
  double least() {
    std::vector<int64_t> d, left;
    for (const auto& it : p_.items) d.push_back(it.demand);
    for (const auto& st : p_.stock) left.push_back(st.quantity);
    return least(d, left);
  }

 private:
  void list(size_t k, size_t i, std::vector<int64_t>& c, int64_t room) {
    if (i == c.size()) {
      if (std::any_of(c.begin(), c.end(), [](int64_t n) { return n > 0; }))
        patterns_[k].push_back(c);
      return;
    }
    const int64_t size = p_.items[i].length + p_.stock[k].kerf;
    for (c[i] = 0; c[i] <= p_.items[i].demand && c[i] * size <= room; ++c[i])
      list(k, i + 1, c, room - c[i] * size);
    c[i] = 0;
  }
  double least(std::vector<int64_t>& d, std::vector<int64_t>& left) {
    const auto open = std::find_if(d.begin(), d.end(), [](int64_t n) { return n > 0; });
    if (open == d.end()) return 0;
    std::vector<int64_t> key = d;
    key.insert(key.end(), left.begin(), left.end());
    if (const auto it = seen_.find(key); it != seen_.end()) return it->second;
    const size_t first = size_t(open - d.begin());
    double best = kNone;
    for (size_t k = 0; k < left.size(); ++k) {
      if (left[k] == 0) continue;
      for (const auto& c : patterns_[k]) {
        bool fits = c[first] > 0;
        for (size_t i = 0; i < d.size() && fits; ++i) fits = c[i] <= d[i];
        if (!fits) continue;
        for (size_t i = 0; i < d.size(); ++i) d[i] -= c[i];
        --left[k];
        best = std::min(best, cost_[k] + least(d, left));
        ++left[k];
        for (size_t i = 0; i < d.size(); ++i) d[i] += c[i];
      }
    }
    return seen_[key] = best;
  }

  const Problem& p_;
  std::vector<double> cost_;
  std::vector<std::vector<std::vector<int64_t>>> patterns_;
  std::map<std::vector<int64_t>, double> seen_;
};

double leastValue(const Problem& p) {
  std::vector<double> value;
  for (const auto& st : p.stock) value.push_back(st.value);
  return Exhaustive(p, value).least();
}

double leastSticks(const Problem& p) {
  return Exhaustive(p, std::vector<double>(p.stock.size(), 1.0)).least();
}

bool sameValues(const Problem& p) {
  return std::all_of(p.stock.begin(), p.stock.end(),
                     [&](const auto& st) { return st.value == p.stock[0].value; });
}

// With sticks of several values the plan is the cheapest and the report speaks in stock
// value: the plan's cost is its value, and the bound is one on the least value (the search's
// own weighing of the sticks, a little above their values, stays inside). Each case was wrong
// before: a plan of free drops at the least value 0 reported as 20 % above its bound, bounds
// above the least value, and plans above it where the relaxation's plain dive ended there.
TEST(PlantOrders, ReportSpeaksInStockValue) {
  struct Case {
    const char* what;
    Problem p;
    SolveStatus status;
    double value;
  };
  const Case cases[] = {
      {"free drops hold the order: 0 is the least value, whatever the relaxation",
       {{{100, 0, 3, 0}, {100, 0, 5, 2}}, {{40, 5}}},
       SolveStatus::Optimal,
       0},
      {"the relaxation cuts whole sticks: the bound stays at or below the value",
       {{{100, 0, 9, 5}, {100, 0, 9, 6}}, {{50, 6}}},
       SolveStatus::Optimal,
       15},
      {"free drops, their bound computed from sticks of other values",
       {{{167, 4, 10, 4}, {80, 3, 5, 0}, {166, 3, 7, 1.75}, {139, 3, 10, 2}},
        {{28, 1}, {49, 4}, {38, 1}}},
       SolveStatus::Optimal,
       0},
      {"drops of two values and mill stock, kerf on each",
       {{{120, 3, 2, 1.5}, {80, 3, 2, 0.75}, {240, 3, 9, 10}}, {{57, 3}, {37, 4}, {20, 2}}},
       SolveStatus::Optimal,
       4.5},
      {"one mill stick and one drop, not two drops and a dear short one",
       {{{174, 5, 1, 4.75}, {46, 0, 2, 4.5}, {133, 4, 2, 2}}, {{38, 4}, {58, 2}}},
       SolveStatus::BestFound,
       6.75},
      {"two cheap drops, not a dear long one",
       {{{127, 0, 5, 3.25}, {102, 3, 5, 0.75}, {51, 1, 1, 0.25}}, {{17, 3}, {19, 4}}},
       SolveStatus::BestFound,
       1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_DOUBLE_EQ(leastValue(c.p), c.value);
    cutopt::SolveReport r;
    const cutopt::Solution s = cutopt::solve(c.p, {}, &r);
    ASSERT_STREQ(cutopt::checkSolution(c.p, s), "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.costInSticks);
    EXPECT_DOUBLE_EQ(r.value, c.value);
    EXPECT_DOUBLE_EQ(r.cost, r.value);
    EXPECT_LE(r.bound, c.value + 1e-9);
    EXPECT_GE(r.gap(), 0);
    EXPECT_EQ(r.sticks, cutopt::sticksUsed(s));
  }
}

// Small random plant orders (2 to 5 lengths, 1 to 4 stock types of 0 to 8 sticks, kerf 0 to
// 5, sticks filled exactly, pieces that fit only the long stock or none at all) against
// exhaustive search: a sound plan; a plan whenever one exists, else out of stock (with a
// partial run, a partial plan whose every stick meets the yield and where no open piece
// fits a stick cut and no stick left could take a fill meeting the yield); proven optimal
// only at the least cost (sticks where the values are equal, else stock value) and a bound
// never above it; never worse than first fit decreasing; the same plan on a second solve.
TEST(PlantOrders, SmallOrdersAgainstExhaustiveSearch) {
  cutopt::SplitMix rng{2026};
  int plans = 0, partial = 0, proven = 0;
  for (int order = 0; order < 150; ++order) {
    SCOPED_TRACE(order);
    Problem p;
    const int64_t mill = rng.between(100, 300);
    const bool equal = rng.between(0, 3) == 0;
    for (int64_t k = 0, types = rng.between(1, 4); k < types; ++k) {
      const int64_t capacity = k == 0 ? mill : rng.between(30, mill);
      p.stock.push_back({capacity, rng.between(0, 5), rng.between(0, 8),
                         equal ? 1.0 : double(rng.between(0, 20)) / 4});
    }
    for (int64_t i = 0, lengths = rng.between(2, 5); i < lengths; ++i) {
      const auto& st = p.stock[size_t(rng.between(0, int64_t(p.stock.size()) - 1))];
      int64_t length = rng.between(5, mill * 2 / 3);
      switch (rng.between(0, 7)) {
        case 0:
          length = mill + rng.between(1, 20);  // longer than every stick
          break;
        case 1:
          length = std::max<int64_t>(1, st.capacity / rng.between(1, 3) - st.kerf);  // fills
          break;
        case 2:
          length = rng.between(mill / 2, mill);  // fits the mill length alone, if that
          break;
      }
      p.items.push_back({length, rng.between(1, 4)});
    }
    cutopt::SolveOptions o;
    o.timeBudgetMs = 50;
    o.minDrop = rng.between(0, 1) * rng.between(5, mill / 3);
    o.allowPartial = rng.between(0, 2) == 0;
    o.minYield = o.allowPartial ? double(rng.between(0, 9)) / 10 : 0;

    cutopt::SolveReport r;
    const cutopt::Solution s = cutopt::solve(p, o, &r);
    ASSERT_STREQ(cutopt::checkSolution(p, s, !s.complete), "");
    const cutopt::Solution again = cutopt::solve(p, o);
    ASSERT_EQ(again.patterns.size(), s.patterns.size());
    for (size_t j = 0; j < s.patterns.size(); ++j) {
      EXPECT_EQ(again.patterns[j].stock, s.patterns[j].stock);
      EXPECT_EQ(again.patterns[j].counts, s.patterns[j].counts);
      EXPECT_EQ(again.patterns[j].times, s.patterns[j].times);
    }
    EXPECT_EQ(r.sticks, cutopt::sticksUsed(s));
    EXPECT_NEAR(r.value, cutopt::stockValue(p, s), 1e-9);

    const double least = sameValues(p) ? leastSticks(p) : leastValue(p);
    ASSERT_EQ(s.complete, least < kNone);
    if (s.complete) {
      ++plans;
      const double cost = sameValues(p) ? double(cutopt::sticksUsed(s)) : cutopt::stockValue(p, s);
      EXPECT_EQ(r.costInSticks, sameValues(p));
      EXPECT_NEAR(r.cost, cost, 1e-9);
      EXPECT_LE(r.bound, least + 1e-9);
      EXPECT_NE(r.status, SolveStatus::OutOfStock);
      if (r.status == SolveStatus::Optimal) {
        ++proven;
        EXPECT_NEAR(cost, least, 1e-9);
      }
      const cutopt::Solution ffd = cutopt::firstFitDecreasing(p);
      if (ffd.complete)
        EXPECT_LE(cost, sameValues(p) ? double(cutopt::sticksUsed(ffd))
                                      : cutopt::stockValue(p, ffd) + 1e-9);
      continue;
    }
    EXPECT_EQ(r.status, SolveStatus::OutOfStock);
    if (!o.allowPartial) {
      EXPECT_TRUE(s.patterns.empty());
      continue;
    }
    ++partial;
    Problem rest = p;
    for (const auto& pat : s.patterns) {
      const auto& st = p.stock[size_t(pat.stock)];
      int64_t used = 0;
      for (size_t i = 0; i < p.items.size(); ++i) {
        used += pat.counts[i] * (p.items[i].length + st.kerf);
        rest.items[i].demand -= pat.counts[i] * pat.times;
      }
      rest.stock[size_t(pat.stock)].quantity -= pat.times;
      EXPECT_GE(double(used), o.minYield * double(st.capacity));
      for (size_t i = 0; i < p.items.size(); ++i)
        if (rest.items[i].demand > 0) EXPECT_GT(p.items[i].length + st.kerf, st.capacity - used);
    }
    // No stick left takes a fill that meets the yield: the best fill of each is short of it.
    for (size_t k = 0; k < rest.stock.size(); ++k) {
      if (rest.stock[k].quantity == 0) continue;
      Problem one = rest;  // the best fill of one stick, by a table over its length
      one.stock = {rest.stock[k]};
      std::vector<int64_t> best(size_t(one.stock[0].capacity + 1), 0);
      for (size_t i = 0; i < one.items.size(); ++i) {
        const int64_t size = one.items[i].length + one.stock[0].kerf;
        for (int64_t n = 0; n < one.items[i].demand; ++n)
          for (int64_t room = one.stock[0].capacity; room >= size; --room)
            best[size_t(room)] = std::max(best[size_t(room)], best[size_t(room - size)] + size);
      }
      const int64_t most = best.back();
      EXPECT_TRUE(most == 0 || double(most) < o.minYield * double(one.stock[0].capacity))
          << "stock " << k << " could still cut " << most;
    }
  }
  // The orders reach every kind of outcome.
  EXPECT_GT(plans, 20);
  EXPECT_GT(partial, 5);
  EXPECT_GT(proven, 10);
}

}  // namespace
