#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <utility>

#include "common/test_station.h"
#include "cut_checks.h"
#include "platform/cutopt/cutopt.h"
#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/knapsack.h"
#include "platform/cutopt/solver_parts.h"
#include "platform/cutopt/splitmix.h"

namespace {

using cutopt::Problem;

using Rng = cutopt::SplitMix;

double enumerateBest(const std::vector<double>& v, const std::vector<int64_t>& w,
                     const std::vector<int64_t>& u, int64_t cap) {
  double best = 0;
  std::function<void(size_t, int64_t, double)> go = [&](size_t i, int64_t room, double val) {
    if (i == v.size()) {
      best = std::max(best, val);
      return;
    }
    for (int64_t n = 0; n <= u[i] && n * w[i] <= room; ++n)
      go(i + 1, room - n * w[i], val + n * v[i]);
  };
  go(0, cap, 0);
  return best;
}

// One stock type of ample quantity; items as (length, demand).
Problem bins(int64_t capacity, const std::vector<std::pair<int64_t, int64_t>>& items,
             int64_t kerf = 0) {
  Problem p;
  int64_t pieces = 0;
  for (const auto& [len, d] : items) {
    p.items.push_back({len, d});
    pieces += d;
  }
  p.stock.push_back({capacity, kerf, pieces, 1.0});
  return p;
}

// `count` exact triplets of a stick of 1000: the optimum is `count` sticks, and first fit
// decreasing is well above it.
Problem triplets(int count, uint64_t seed) {
  Rng rng{seed};
  std::vector<std::pair<int64_t, int64_t>> items;
  for (int k = 0; k < count; ++k) {
    const int64_t a = rng.between(380, 490), b = rng.between(250, 1000 - a - 250);
    items.insert(items.end(), {{a, 1}, {b, 1}, {1000 - a - b, 1}});
  }
  return bins(1000, items);
}

}  // namespace

// The best fill against enumeration, at small capacities (filled as a table) and at the
// same capacities made large with lengths that have no common factor (searched depth first,
// and with a small work limit handed on to the undominated fills, then the table).
TEST(Knapsack, FindsTheBestFillWhateverTheCapacity) {
  Rng rng{7};
  for (int round = 0; round < 90; ++round) {
    SCOPED_TRACE(round);
    const size_t m = size_t(rng.between(1, 7));
    const int64_t scale = round % 3 ? 100003 : 1;
    const int64_t workLimit = round % 3 == 2 ? 400 : 4'000'000;
    std::vector<double> v;
    std::vector<int64_t> w, u;
    for (size_t i = 0; i < m; ++i) {
      const int64_t base = rng.between(1, 40);
      // Large lengths get a small offset that changes no fit: their sum stays below `scale`.
      w.push_back(base * scale + (scale > 1 ? rng.between(0, 9000) : 0));
      v.push_back(double(rng.between(1, 100)) / 7.0);
      u.push_back(rng.between(1, 3));
    }
    const int64_t cap = rng.between(20, 120) * scale + (scale > 1 ? scale - 1 : 0);
    const auto r = cutopt::solveKnapsack(v, w, u, cap, {0, workLimit, 3});
    // Cut short, the search still returns a sound fill no better than the best.
    if (workLimit > 400) ASSERT_TRUE(r.exact);
    if (r.exact)
      EXPECT_NEAR(r.value, enumerateBest(v, w, u, cap), 1e-9);
    else
      EXPECT_LE(r.value, enumerateBest(v, w, u, cap) + 1e-9);
    auto check = [&](const std::vector<int64_t>& take, double atLeast) {
      int64_t used = 0;
      double value = 0;
      for (size_t i = 0; i < m; ++i) {
        EXPECT_GE(take[i], 0);
        EXPECT_LE(take[i], u[i]);
        used += take[i] * w[i];
        value += double(take[i]) * v[i];
      }
      EXPECT_LE(used, cap);
      EXPECT_GE(value, atLeast - 1e-9);
    };
    check(r.take, r.value);
    for (const auto& other : r.others) {
      check(other, 0);
      EXPECT_NE(other, r.take);
    }
  }
}

// Prices from late rounds of relaxations, where many fills come within a hair of the best,
// and the search must still prove its best fill within the pricing's work limit: an order of
// 250 lengths on a stick of 1,500,000 (two to seven pieces a stick), and one of 250 lengths
// on a stick of 500,000 (up to 150 pieces a stick) at prices whose rates per unit of length
// lie within a tenth of a percent, where the best fill holds three pieces. The best values
// were proven by a table over every capacity and by the undominated fills without a work
// limit. With the threshold above the best the search proves that nothing beats it. Each
// further fill fits and differs from the others, also as many as the roots of orders of many
// short pieces ask for.
TEST(Knapsack, ProvesTheBestFillAtNearlyFlatPrices) {
  struct Case {
    const char* file;
    double best;
    int64_t workLimit;
  };
  for (const Case& c : {Case{"long_stock_prices.txt", 1.000432571717, 4'000'000},
                        Case{"near_flat_prices.txt", 1.000372705572, 16'000'000}}) {
    SCOPED_TRACE(c.file);
    std::ifstream in(fixturePath(QString("cutopt/") + c.file).toStdString());
    size_t count = 0;
    int64_t cap = 0;
    in >> count >> cap;
    std::vector<double> v(count);
    std::vector<int64_t> w(count), u(count);
    for (size_t i = 0; i < count; ++i) in >> v[i] >> w[i] >> u[i];
    ASSERT_TRUE(in);
    for (const auto& [threshold, others] :
         {std::pair{0.0, 3}, {1.0, 3}, {c.best + 1e-6, 3}, {1.0, 30}}) {
      SCOPED_TRACE(threshold);
      SCOPED_TRACE(others);
      const auto r = cutopt::solveKnapsack(v, w, u, cap, {threshold, c.workLimit, others});
      ASSERT_TRUE(r.exact);
      if (threshold < c.best)
        EXPECT_NEAR(r.value, c.best, 1e-9);
      else
        EXPECT_LE(r.value, threshold + 1e-9);
      auto valueOf = [&](const std::vector<int64_t>& take) {
        int64_t used = 0;
        double value = 0;
        for (size_t i = 0; i < count; ++i) {
          EXPECT_LE(take[i], u[i]);
          used += take[i] * w[i];
          value += double(take[i]) * v[i];
        }
        EXPECT_LE(used, cap);
        return value;
      };
      if (threshold < c.best) EXPECT_NEAR(valueOf(r.take), r.value, 1e-9);
      for (const auto& other : r.others) EXPECT_GT(valueOf(other), threshold);
      std::set<std::vector<int64_t>> distinct(r.others.begin(), r.others.end());
      distinct.insert(r.take);
      EXPECT_EQ(distinct.size(), r.others.size() + 1);
    }
  }
}

// More lengths than a few on a long stick, one piece each (the searches over items pass over
// those too long by blocks and by steps of room), against enumeration. Long lengths leave a
// few pieces a stick (searched piece by piece), shorter ones more (depth first); the last
// length fills the stick exactly with two others, as a stick may at the best fill.
TEST(Knapsack, ManyLengthsOnALongStickAgainstEnumeration) {
  Rng rng{11};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const int64_t cap = rng.between(5'000'000, 9'000'000);
    const int64_t shortest = round % 2 == 0 ? cap / 8 + 1 : cap / 30;
    const int64_t longest = round % 2 == 0 ? cap / 3 : cap / 6;
    std::vector<double> v;
    std::vector<int64_t> w, u;
    for (int i = 0; i < 21; ++i) {
      w.push_back(i < 20 ? rng.between(shortest, longest) : cap - w[3] - w[17]);
      v.push_back(double(w.back()) * (1 + double(rng.between(0, 50)) / 1000.0) / double(cap));
      u.push_back(1);
    }
    const auto r = cutopt::solveKnapsack(v, w, u, cap, {0, 16'000'000, 3});
    ASSERT_TRUE(r.exact);
    EXPECT_NEAR(r.value, enumerateBest(v, w, u, cap), 1e-9);
  }
}

// Nearly flat prices, a few copies of each length, long and short lengths on a long stick,
// against enumeration. The depth-first search ends its loop over an item's copies at the first
// count whose bound falls short, so its bound there must never rise as the copies fall, as one
// that leaves out the lengths too long for the room left would.
TEST(Knapsack, SeveralCopiesAtNearlyFlatPricesAgainstEnumeration) {
  Rng rng{13};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const int64_t cap = rng.between(150'000, 300'000);
    std::vector<double> v;
    std::vector<int64_t> w, u;
    for (int i = 0; i < 9; ++i) {
      w.push_back(i % 3 == 0 ? rng.between(cap / 2, cap) : rng.between(cap / 20, cap / 4));
      v.push_back(double(w.back()) * (1 + double(rng.between(0, 400)) / 100000.0) / double(cap));
      u.push_back(rng.between(1, 4));
    }
    const auto r = cutopt::solveKnapsack(v, w, u, cap, {0, 16'000'000, 3});
    ASSERT_TRUE(r.exact);
    EXPECT_NEAR(r.value, enumerateBest(v, w, u, cap), 1e-9);
  }
}

// A threshold below the best fill leaves the best to be found; one above it gets an exact
// "nothing better".
TEST(Knapsack, Threshold) {
  const std::vector<double> v{3, 4, 5};
  const std::vector<int64_t> w{300001, 400003, 500007}, u{2, 2, 2};
  const double best = enumerateBest(v, w, u, 1000011);  // 10: two of the first, one of the second
  for (double threshold : {5.0, 9.5, 12.5}) {
    SCOPED_TRACE(threshold);
    const auto r = cutopt::solveKnapsack(v, w, u, 1000011, {threshold, 4'000'000, 0});
    EXPECT_TRUE(r.exact);
    if (threshold < best)
      EXPECT_NEAR(r.value, best, 1e-9);
    else
      EXPECT_LE(r.value, threshold);
  }
}

TEST(Solve, ReachesAndProvesTheOptimum) {
  // A small order made large: lengths times 100003 plus an offset that changes no fit, so
  // that no common factor brings the stick back to a small number.
  auto large = [] {
    Problem p = bins(10, {{5, 2}, {4, 2}, {3, 4}});
    int64_t offset = 0;
    for (auto& it : p.items) it.length = it.length * 100003 + ++offset;
    p.stock[0].capacity = 10 * 100003 + 100002;
    return p;
  };
  struct Case {
    const char* name;
    Problem problem;
    int64_t sticks;
  };
  const Case cases[] = {
      {"two to a stick", bins(10, {{6, 2}, {4, 2}}), 2},
      {"first fit decreasing needs one more", bins(10, {{5, 2}, {4, 2}, {3, 4}}), 3},
      {"the same with a stick of a million units", large(), 3},
      {"kerf taken once per piece", bins(100, {{49, 2}, {30, 3}}, 1), 2},
      {"exact triplets", triplets(12, 3), 12},
      {"exact triplets that cut a length twice", bins(1000, {{400, 1}, {350, 2}, {300, 3}}), 2},
      {"many exact triplets", triplets(60, 5), 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cutopt::SolveOptions o;
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(c.problem, o, &report);
    EXPECT_STREQ(cutopt::checkSolution(c.problem, s), "");
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(cutopt::sticksUsed(s), c.sticks);
    EXPECT_EQ(report.status, cutopt::SolveStatus::Optimal);
    EXPECT_EQ(report.bound, double(c.sticks));
    EXPECT_FALSE(report.clockStopped);
  }
}

// A budget too small to finish: a sound plan, no worse than first fit decreasing, reported
// as the best found with its gap; the same plan on every run.
TEST(Solve, BestFoundWhenTheBudgetEnds) {
  const Problem p = triplets(300, 11);
  cutopt::SolveOptions o;
  o.timeBudgetMs = 1;
  cutopt::SolveReport report;
  const cutopt::Solution s = cutopt::solve(p, o, &report);
  EXPECT_STREQ(cutopt::checkSolution(p, s), "");
  EXPECT_EQ(report.status, cutopt::SolveStatus::BestFound);
  EXPECT_GT(report.gap(), 0);
  EXPECT_EQ(report.bound, 300);
  EXPECT_LE(cutopt::sticksUsed(s), cutopt::sticksUsed(cutopt::firstFitDecreasing(p)));
  const cutopt::Solution again = cutopt::solve(p, o);
  ASSERT_EQ(again.patterns.size(), s.patterns.size());
  for (size_t k = 0; k < s.patterns.size(); ++k) {
    EXPECT_EQ(again.patterns[k].counts, s.patterns[k].counts);
    EXPECT_EQ(again.patterns[k].times, s.patterns[k].times);
  }
}

// An order of thousands of pieces, whose master is solved perturbed and with its own
// factorization, sheds the patterns out of its basis at the root (the master built anew, the
// same way on every run, with its own options: a smaller order's master, at 2,500 pieces, keeps
// the default ones, and its dives get the shed patterns back), and whose relaxation hands
// pieces' places on to shorter ones (its patterns rewritten to cut them, which must still fit
// with the kerf): a sound plan, no worse than first fit decreasing, a relaxation (where it
// settles) no lower than the pieces laid end to end, no more work than the budget (with a
// budget too small for the master's first solve, that solve stops at it), and the same plan on
// every run. Where a stick holds many short pieces, the dives' completions are also cut from
// fewer sticks by the local search (with the kerf too).
TEST(Solve, LargeOrderSameSoundPlanEveryRun) {
  struct Case {
    int lengths;
    int64_t shortest, longest, demand, kerf, budgetMs;
  };
  for (const Case& c :
       {Case{300, 5'000, 40'000, 15, 0, 300}, Case{300, 5'000, 40'000, 15, 0, 5},
        Case{300, 5'000, 40'000, 15, 400, 300}, Case{250, 10'000, 40'000, 10, 0, 300},
        Case{250, 1'000, 66'000, 10, 0, 300}, Case{250, 1'000, 66'000, 10, 400, 300}}) {
    const auto [lengths, shortest, longest, demand, kerf, budgetMs] = c;
    SCOPED_TRACE(testing::Message()
                 << lengths << " lengths, kerf " << kerf << ", budget " << budgetMs);
    Rng rng{7};
    std::vector<std::pair<int64_t, int64_t>> items;
    for (int k = 0; k < lengths; ++k) items.push_back({rng.between(shortest, longest), demand});
    const Problem p = bins(100'000, items, kerf);
    double endToEnd = 0;
    for (const auto& it : p.items) endToEnd += double((it.length + kerf) * it.demand) / 100'000;
    cutopt::SolveOptions o;
    o.timeBudgetMs = budgetMs;
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(p, o, &report);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    EXPECT_TRUE(s.complete);
    EXPECT_LE(cutopt::sticksUsed(s), cutopt::sticksUsed(cutopt::firstFitDecreasing(p)));
    if (report.lpValue > 0) EXPECT_GE(report.lpValue, endToEnd - 1e-6);
    EXPECT_LE(report.work, 1.1 * double(budgetMs));
    const cutopt::Solution again = cutopt::solve(p, o);
    ASSERT_EQ(again.patterns.size(), s.patterns.size());
    for (size_t k = 0; k < s.patterns.size(); ++k) {
      EXPECT_EQ(again.patterns[k].counts, s.patterns[k].counts);
      EXPECT_EQ(again.patterns[k].times, s.patterns[k].times);
    }
  }
}

// The store of the patterns that left a master: each sweep hands over every pattern with its own
// stock and entries, in the order they were added; those that leave are gone, and the others
// keep their order and entries (moved up over the ones that left), also across patterns added
// between sweeps.
TEST(RetiredPatterns, SweepsKeepTheOthersInOrderWithTheirEntries) {
  const std::vector<cutopt::Counts> a = {{{0, 3}, {4, 1}},         {{2, 7}},
                                         {{1, 1}, {3, 2}, {5, 9}}, {{6, 4}},
                                         {{0, 1}, {2, 2}},         {{3, 5}, {4, 6}}};
  cutopt::RetiredPatterns r;
  const auto add = [&](size_t k) { r.add(int(10 + k), int(k % 3), a[k]); };
  for (size_t k = 0; k < 5; ++k) add(k);
  const auto sweep = [&](std::vector<int> leaving) {
    std::vector<int> seen;
    r.sweep([&](const cutopt::RetiredPatterns::Pattern& p) {
      const size_t k = size_t(p.column - 10);
      EXPECT_EQ(p.stock, int(k % 3));
      cutopt::Counts entries;
      for (size_t e = 0; e < p.size; ++e) entries.push_back({p.rows[e], int64_t(p.counts[e])});
      EXPECT_EQ(entries, a[k]) << "pattern " << p.column;
      seen.push_back(p.column);
      return std::count(leaving.begin(), leaving.end(), p.column) > 0;
    });
    return seen;
  };
  EXPECT_EQ(sweep({10, 12}), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(sweep({14}), (std::vector<int>{11, 13, 14}));
  add(5);
  EXPECT_EQ(sweep({}), (std::vector<int>{11, 13, 15}));
  EXPECT_EQ(r.columns(), (std::vector<int>{11, 13, 15}));
  EXPECT_EQ(sweep({11, 13, 15}), (std::vector<int>{11, 13, 15}));
  EXPECT_TRUE(r.empty());
  add(0), add(1);
  r.clear();
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(sweep({}), std::vector<int>{});
}

// A relaxation that settles is worth what its prices prove: the demand at the reported prices
// adds up to its value, and no stick is worth more than 1 at them (its re-solves keep the
// master's factorization from one round to the next, also where a row's slack turns basic; a
// factorization that no longer fitted the basis would give a value no prices prove). Orders of
// long pieces, one to six a stick, so that every stick can be listed.
TEST(Solve, SettledRelaxationIsWorthWhatItsPricesProve) {
  int settled = 0;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Rng rng{seed};
    const int lengths = int(rng.between(12, 30));
    std::vector<std::pair<int64_t, int64_t>> items;
    for (int k = 0; k < lengths; ++k) items.push_back({rng.between(160, 620), rng.between(1, 9)});
    const Problem p = bins(1000, items);
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(p, cutopt::SolveOptions{}, &report);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    if (!report.lpProven) continue;
    ++settled;
    ASSERT_EQ(report.lpPrices.size(), p.items.size());
    std::vector<double> prices;
    std::vector<int64_t> sizes, demands;
    double worth = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
      prices.push_back(std::max(0.0, report.lpPrices[i]));
      sizes.push_back(p.items[i].length);
      demands.push_back(p.items[i].demand);
      worth += prices.back() * double(p.items[i].demand);
    }
    EXPECT_NEAR(worth, report.lpValue, 1e-6 * report.lpValue);
    EXPECT_LE(enumerateBest(prices, sizes, demands, 1000), 1 + 1e-7);
    EXPECT_LE(report.bound, double(cutopt::sticksUsed(s)));
  }
  EXPECT_GT(settled, 0);
}

TEST(Solve, OutOfStockWhenTheStockIsShort) {
  Problem p = bins(10, {{6, 3}});
  p.stock[0].quantity = 2;
  cutopt::SolveReport report;
  const cutopt::Solution s = cutopt::solve(p, {}, &report);
  EXPECT_FALSE(s.complete);
  EXPECT_EQ(report.status, cutopt::SolveStatus::OutOfStock);
}

// The rest of a partly planned order, planned on its own: the pieces of the rest (not the
// order's) from the stock left, each stick within its length with the kerf, at the optimum
// where first fit decreasing needs a stick more; no plan once the work is spent.
TEST(PlanAsOrder, PlansTheRestAtItsOptimum) {
  // Sizes with the kerf 7 (not in the rest), 5, 4 and 3: first fit decreasing cuts 5+5, 4+4,
  // 3+3+3 and 3; the optimum 5+5, 4+3+3 and 4+3+3.
  const Problem p = bins(10, {{6, 2}, {4, 2}, {3, 2}, {2, 4}}, 1);
  const std::vector<int64_t> rest{0, 2, 2, 4};
  bool complete = false;
  ASSERT_EQ(cutcheck::sticks(cutopt::greedyCuts(p, rest, {8}, complete)), 4);

  const double limit = 50 * cutopt::kTicksPerMs;
  double work = 0;
  const std::vector<cutopt::Cut> cuts =
      cutopt::planAsOrder(p, rest, {3}, 50, work, limit, complete);
  ASSERT_TRUE(complete);
  EXPECT_EQ(cutcheck::flaw(p, rest, cuts), "");
  EXPECT_EQ(cutcheck::sticks(cuts), 3);

  work = limit;
  EXPECT_TRUE(cutopt::planAsOrder(p, rest, {3}, 50, work, limit, complete).empty());
  EXPECT_FALSE(complete);
}

TEST(Solve, StatusLines) {
  cutopt::SolveReport optimal;
  optimal.status = cutopt::SolveStatus::Optimal;
  optimal.sticks = 12;
  optimal.cost = optimal.bound = 12;
  cutopt::SolveReport best = optimal;
  best.status = cutopt::SolveStatus::BestFound;
  best.sticks = 13;
  best.cost = 13;
  cutopt::SolveReport value = best;
  value.costInSticks = false;
  value.cost = 1010;
  value.bound = 1000;
  value.clockStopped = true;
  cutopt::SolveReport none;
  none.status = cutopt::SolveStatus::OutOfStock;
  EXPECT_EQ(cutopt::statusLine(optimal), "proven optimal, 12 sticks");
  EXPECT_EQ(cutopt::statusLine(best),
            "best found within the budget, 13 sticks, 1 above the bound (8.33 %)");
  EXPECT_EQ(cutopt::statusLine(value),
            "best found within the budget, 13 sticks (1.00 %), stopped by the clock before its "
            "work budget");
  EXPECT_EQ(cutopt::statusLine(none), "out of stock");
}

// Every stick of a plan of `target` sticks is worth at least 1 - (target - relaxation) at the
// relaxation's prices: the search over such sticks finds a plan where one exists, and shows
// where none does.
TEST(GapFill, FindsAPlanAtTheTargetOrShowsThereIsNone) {
  std::vector<cutopt::Cut> cuts;
  double work = 0;
  bool proven = false;
  auto sound = [&](const Problem& p, int64_t sticks) {
    const cutopt::Solution s = cutopt::toSolution(p, cuts);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    EXPECT_EQ(cutopt::sticksUsed(s), sticks);
  };
  const Problem pairs = bins(100, {{34, 5}});  // two to a stick: the relaxation needs 2.5
  ASSERT_TRUE(cutopt::fillWithinGap(pairs, {0.5}, 2.5, 3, cuts, work, 1e9, proven));
  sound(pairs, 3);
  // Two sticks would each have to be worth all of a bound of 2 (prices 0.4), and none is.
  EXPECT_FALSE(cutopt::fillWithinGap(pairs, {0.5}, 2, 2, cuts, work, 1e9, proven));
  EXPECT_TRUE(proven);
  // Prices under which a stick is worth more than 1 bound nothing: nothing is shown.
  const Problem mixed = bins(103, {{34, 4}, {60, 1}});
  EXPECT_FALSE(cutopt::fillWithinGap(mixed, {0, 1}, 2, 2, cuts, work, 1e9, proven));
  EXPECT_FALSE(proven);
  // Without the work to look, nothing is shown.
  work = 0;
  EXPECT_FALSE(cutopt::fillWithinGap(pairs, {0.5}, 2, 2, cuts, work, 0, proven));
  EXPECT_FALSE(proven);

  // Exact triplets at prices by length: no gap, only sticks filled exactly, and the search
  // has to pick the right ones among them.
  const Problem exact = triplets(12, 7);
  std::vector<double> byLength;
  for (const auto& it : exact.items) byLength.push_back(double(it.length) / 1000);
  ASSERT_TRUE(cutopt::fillWithinGap(exact, byLength, 12, 12, cuts, work, 1e9, proven));
  sound(exact, 12);
}

// Below its first levels the search solves the relaxation every few levels only and bounds the
// nodes between by the prices of the last one solved: it still finds the plans deeper than that
// (planted exact triplets, filled exactly; and 39 pieces two to a stick, whose last stick, with
// one piece, falls short of 1 by all of the gap).
TEST(GapFill, FindsPlansBelowTheLevelsItSolvesAtEveryNode) {
  struct Case {
    Problem problem;
    std::vector<double> prices;
    double relaxation;
    int64_t sticks;
  };
  std::vector<Case> cases;
  for (const int planted : {9, 13, 30}) {
    for (const uint64_t seed : {3, 4}) {
      Case c{triplets(planted, seed), {}, double(planted), planted};
      for (const auto& it : c.problem.items) c.prices.push_back(double(it.length) / 1000);
      cases.push_back(std::move(c));
    }
  }
  cases.push_back({bins(100, {{34, 39}}), {0.5}, 19.5, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sticks);
    std::vector<cutopt::Cut> cuts;
    double work = 0;
    bool proven = false;
    ASSERT_TRUE(cutopt::fillWithinGap(c.problem, c.prices, c.relaxation, c.sticks, cuts, work, 1e12,
                                      proven));
    const cutopt::Solution s = cutopt::toSolution(c.problem, cuts);
    EXPECT_STREQ(cutopt::checkSolution(c.problem, s), "");
    EXPECT_EQ(cutopt::sticksUsed(s), c.sticks);
  }
}

namespace {

// The fewest sticks for a few pieces, by trying every stick for each piece, longest first.
int64_t fewestSticks(std::vector<int64_t> pieces, int64_t capacity) {
  std::sort(pieces.rbegin(), pieces.rend());
  int64_t best = int64_t(pieces.size());
  std::vector<int64_t> loads;
  std::function<void(size_t)> place = [&](size_t j) {
    if (int64_t(loads.size()) >= best) return;
    if (j == pieces.size()) {
      best = int64_t(loads.size());
      return;
    }
    for (size_t b = 0; b < loads.size(); ++b)
      if (loads[b] + pieces[j] <= capacity) {
        loads[b] += pieces[j];
        place(j + 1);
        loads[b] -= pieces[j];
      }
    loads.push_back(pieces[j]);
    place(j + 1);
    loads.pop_back();
  };
  place(0);
  return best;
}

}  // namespace

// Against the fewest sticks found by trying every placement, at prices no stick is worth more
// than 1 at: the search finds a plan of that many sticks, and shows there is none of one less.
TEST(GapFill, AgreesWithAnExhaustivePlacementOnSmallOrders) {
  Rng rng{28};
  for (int round = 0; round < 300; ++round) {
    const int64_t capacity = 100;
    std::vector<std::pair<int64_t, int64_t>> items;
    std::vector<int64_t> pieces, lengths, demands;
    const int kinds = int(rng.between(2, 5));
    for (int k = 0; k < kinds; ++k) {
      const int64_t len = rng.between(12, 70), d = rng.between(1, 3);
      items.push_back({len, d});
      lengths.push_back(len);
      demands.push_back(d);
      for (int64_t n = 0; n < d; ++n) pieces.push_back(len);
    }
    const Problem p = bins(capacity, items);
    // Prices by length on even rounds (sticks filled near exactly), at random on odd ones.
    std::vector<double> prices;
    for (int64_t len : lengths)
      prices.push_back(round % 2 == 0 ? double(len) : double(rng.between(1, 1000)));
    const double top = enumerateBest(prices, lengths, demands, capacity);
    double relaxation = 0;
    for (size_t i = 0; i < prices.size(); ++i) {
      prices[i] /= top;
      relaxation += prices[i] * double(demands[i]);
    }
    const int64_t fewest = fewestSticks(pieces, capacity);
    SCOPED_TRACE(round);
    std::vector<cutopt::Cut> cuts;
    double work = 0;
    bool proven = false;
    ASSERT_TRUE(cutopt::fillWithinGap(p, prices, relaxation, fewest, cuts, work, 1e12, proven));
    const cutopt::Solution s = cutopt::toSolution(p, cuts);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    EXPECT_LE(cutopt::sticksUsed(s), fewest);
    if (double(fewest - 1) < relaxation - 1e-9) continue;
    EXPECT_FALSE(
        cutopt::fillWithinGap(p, prices, relaxation, fewest - 1, cuts, work, 1e12, proven));
    EXPECT_TRUE(proven);
  }
}

namespace {

// Fifteen pieces, one for each pair of six groups: piece {i, j} is 20,000 long, changed by
// steps of up to `step` around random cycles of four groups (+t, -t, +t, -t), so that the five
// pieces of each group still fill a stick of 100,000 exactly. The relaxation cuts each group's
// stick half a time, 3 sticks in all; but any two groups share a piece, so a plan of 3 needs
// other exact fills, which the changes make only now and then.
Problem sharedGroups(Rng& rng, int64_t step) {
  int64_t length[6][6] = {};
  for (int n = 0; n < 10; ++n) {
    int g[4];
    for (int k = 0; k < 4; ++k) {
      bool again = true;
      while (again) {
        g[k] = int(rng.between(0, 5));
        again = std::count(g, g + k, g[k]) > 0;
      }
    }
    const int64_t t = rng.between(1, step);
    for (int k = 0; k < 4; ++k) {
      const int a = g[k], b = g[(k + 1) % 4];
      length[a][b] += k % 2 ? -t : t;
      length[b][a] = length[a][b];
    }
  }
  std::vector<std::pair<int64_t, int64_t>> items;
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) items.push_back({20'000 + length[a][b], 1});
  return bins(100'000, items);
}

}  // namespace

// The solve raises its bound above the relaxation's only where there is no plan at it: against
// the fewest sticks found by trying every placement, on orders whose relaxation needs 3 sticks
// and whose plans need 3 or 4.
TEST(GapFill, RaisesTheBoundOnlyWhereNoPlanMeetsIt) {
  Rng rng{15};
  int raised = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const Problem p = sharedGroups(rng, round % 2 ? 600 : 60);
    std::vector<int64_t> pieces;
    for (const auto& it : p.items) pieces.push_back(it.length);
    const int64_t fewest = fewestSticks(pieces, 100'000);
    cutopt::SolveOptions o;
    o.timeBudgetMs = 50;
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(p, o, &report);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    EXPECT_EQ(cutopt::sticksUsed(s), fewest);
    EXPECT_LE(report.bound, double(fewest) + 1e-9);
    EXPECT_LE(report.boundCover, fewest);
    EXPECT_EQ(report.status, cutopt::SolveStatus::Optimal);
    raised += report.boundCover > 0;
  }
  EXPECT_GT(raised, 0);
}

namespace {

// An order of the fixtures in the bin-packing library's text form (count, stick, then length
// and demand a line); no items when it cannot be read.
Problem fixtureOrder(const char* name) {
  std::ifstream in(fixturePath(QString("cutopt/") + name).toStdString());
  size_t count = 0;
  int64_t capacity = 0;
  in >> count >> capacity;
  std::vector<std::pair<int64_t, int64_t>> items(count);
  for (auto& [length, demand] : items) in >> length >> demand;
  return in ? bins(capacity, items) : Problem{};
}

// Solves a fixture order at the default budget: a sound plan of `sticks`, proven optimal, within
// the budget (a step of a dive may end a little past its limit) and without the clock acting.
cutopt::SolveReport expectProvenPlan(const char* file, int64_t sticks) {
  SCOPED_TRACE(file);
  const Problem p = fixtureOrder(file);
  cutopt::SolveOptions o;
  cutopt::SolveReport report;
  EXPECT_FALSE(p.items.empty());
  if (p.items.empty()) return report;
  const cutopt::Solution s = cutopt::solve(p, o, &report);
  EXPECT_STREQ(cutopt::checkSolution(p, s), "");
  EXPECT_EQ(cutopt::sticksUsed(s), sticks);
  EXPECT_EQ(report.status, cutopt::SolveStatus::Optimal);
  EXPECT_LE(report.work, 1.05 * double(o.timeBudgetMs));
  EXPECT_FALSE(report.clockStopped);
  return report;
}

// A fixture order and the sticks of its proven plan.
struct FixturePlan {
  const char* file;
  int64_t sticks;
};

void expectProvenPlans(std::initializer_list<FixturePlan> plans) {
  for (const FixturePlan& p : plans) expectProvenPlan(p.file, p.sticks);
}

}  // namespace

// An order where the exact-fill search at the end of a dive soon meets only states it has
// proven dead: its rounds still cost work, so the solve ends within its budget with a sound
// plan (it once went round without end there).
TEST(Solve, EndsWithinTheBudgetWhereTheExactFillSearchFindsOnlyDeadEnds) {
  const Problem p = fixtureOrder("waescher_test0065.txt");
  ASSERT_FALSE(p.items.empty()) << "waescher_test0065.txt";
  cutopt::SolveOptions o;
  cutopt::SolveReport report;
  const cutopt::Solution s = cutopt::solve(p, o, &report);
  EXPECT_STREQ(cutopt::checkSolution(p, s), "");
  EXPECT_FALSE(report.clockStopped);
  EXPECT_LE(report.work, 1.2 * double(o.timeBudgetMs));
  EXPECT_LE(cutopt::sticksUsed(s), cutopt::sticksUsed(cutopt::firstFitDecreasing(p)));
}

// Irnich orders of 500 lengths whose root relaxation the budget stops just above a whole
// number, its proven part a little below it, with the plan a stick above: csAA500_4 (value
// 1981.10, plan 1982) and csAA500_12 (2046.15, plan 2047). Where no drops are kept, the root runs
// on into the work kept for them until its proven part passes that number, and the bound rises
// to the plan, within the whole budget. csAA500_12 gets there late, when the dives can no longer
// improve its plan: the local search at the end must keep its share of the work, or the plan
// stays at the first local search's 2048.
TEST(Solve, RootStoppedJustAboveAWholeNumberRunsOnToProveItsPlan) {
  const FixturePlan cases[] = {{"irnich_csaa500_4.txt", 1982}, {"irnich_csaa500_12.txt", 2047}};
  for (const auto& c : cases) {
    const cutopt::SolveReport report = expectProvenPlan(c.file, c.sticks);
    EXPECT_EQ(report.boundLP, c.sticks) << c.file;
  }
}

// Irnich csBB500_11 (5,000 pieces of 500 lengths on a stick of 1,500,000, about three a stick;
// a plan of 1,815 sticks exists): its root relaxation prices at smoothed prices, turned towards
// where the bound rises (a stick holds many of its shortest pieces) and raised towards what the
// shorter pieces that fit in each piece's place are worth. A pricing held to the
// threshold of a stick's cost cannot show the best stick at other prices than the relaxation's
// own: raised there too, the bound rose to 1,818 after 60 ms. The bound stays at most the plan
// that exists, and the plan is sound, whatever the budget.
TEST(Solve, RaisedPricesKeepTheBoundSound) {
  const Problem p = fixtureOrder("irnich_csbb500_11.txt");
  ASSERT_FALSE(p.items.empty()) << "irnich_csbb500_11.txt";
  for (const int64_t budgetMs : {100, 300}) {
    SCOPED_TRACE(testing::Message() << "budget " << budgetMs);
    cutopt::SolveOptions o;
    o.timeBudgetMs = budgetMs;
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(p, o, &report);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    EXPECT_LE(report.boundLP, 1815);
    EXPECT_LE(report.bound, 1815);
    EXPECT_LE(cutopt::sticksUsed(s), cutopt::sticksUsed(cutopt::firstFitDecreasing(p)));
  }
}

// Irnich csBB500_10 (5,000 pieces of 500 lengths, short and long, on a stick of 1,500,000; its
// root settles at 1725.997): each dive step re-solves from the open part of the step before.
// The first step below the root, after its whole parts are cut, took 20 rounds of pricing from
// a basis far off; from the open part it takes a few, the dives get many more steps, and the
// plan at the bound, 1,726 sticks, comes after about 430 ms of work (it took 550, past the
// search's share of a 600 ms budget). The same plan every run.
TEST(Solve, DiveStepsStartFromTheStepBefore) {
  const Problem p = fixtureOrder("irnich_csbb500_10.txt");
  ASSERT_FALSE(p.items.empty()) << "irnich_csbb500_10.txt";
  cutopt::SolveOptions o;
  o.timeBudgetMs = 600;
  cutopt::SolveReport report;
  const cutopt::Solution s = cutopt::solve(p, o, &report);
  EXPECT_STREQ(cutopt::checkSolution(p, s), "");
  EXPECT_EQ(cutopt::sticksUsed(s), 1726);
  EXPECT_EQ(report.status, cutopt::SolveStatus::Optimal);
  EXPECT_FALSE(report.clockStopped);
  const cutopt::Solution again = cutopt::solve(p, o);
  ASSERT_EQ(again.patterns.size(), s.patterns.size());
  for (size_t k = 0; k < s.patterns.size(); ++k) {
    EXPECT_EQ(again.patterns[k].counts, s.patterns[k].counts);
    EXPECT_EQ(again.patterns[k].times, s.patterns[k].times);
  }
}

// Irnich csBB500_3 and csBB500_13 (5,000 pieces of 500 lengths, short and long, on a stick of
// 1,500,000; plans at L2 exist). Late in their roots the raised prices grow so even that a
// pricing at them takes 8 to 12 million ticks. Given up sooner, the roots dropped the raised
// prices and started their smoothing anew, which cost them the centre of 40 rounds: they
// settled too late for the dives and ended a stick above. Now csBB500_3's pricing proves its
// fills at the raised prices, and csBB500_13's, which still gives up late, keeps its centre;
// both settle their root in time and reach their bound at the default budget.
TEST(Solve, RaisedPricesThatTheirPricingGivesUpOnKeepTheSmoothingsCentre) {
  expectProvenPlans({{"irnich_csbb500_3.txt", 1773}, {"irnich_csbb500_13.txt", 1844}});
}

// Irnich csAB500_16 and csBB500_12 (5,000 pieces of 500 lengths, short and long, on a stick of
// 1,500,000): their roots settle about a hundredth below L2 after some 600 ms of work, and plans
// at L2 exist. Cutting a single pattern a step once the whole parts were gone, their dives were
// still 60 to 90 sticks short of a plan when the budget ended, and that rest planned anew came a
// stick above. Each step now also cuts the patterns its relaxation uses nearly whole, and the
// dive the budget stopped goes on in the work kept for the leftovers: both reach their bound.
TEST(Solve, DivesOfASettledRootCutTheNearlyWholePatternsTogether) {
  expectProvenPlans({{"irnich_csab500_16.txt", 1840}, {"irnich_csbb500_12.txt", 1862}});
}

// Irnich csAB500_13 and csAB500_2 (5,000 pieces of 500 lengths, short and long, on a stick of
// 500,000; plans at L2, 1,879 and 1,731 sticks, exist): their roots reach L2 late, after 650 to
// 680 ms of work, and stopped there a few thousandths below it (1878.9956, 1730.9932), every rest
// of their dives lay as close below a whole number and the budget ended them short of a plan
// (csAB500_13 47 sticks short). The root now goes on until it lies a little further below L2, and
// its dive, stopped by the budget, goes on in the work kept for the leftovers even when no rest
// small enough to plan on its own was kept yet: both reach their bound.
TEST(Solve, RootAtTheBoundGoesOnUntilItsDivesHaveRoomBelowIt) {
  expectProvenPlans({{"irnich_csab500_13.txt", 1879}, {"irnich_csab500_2.txt", 1731}});
}

// Irnich csBB500_7 and csBB500_20 (5,000 pieces of 500 lengths, short and long, on a stick of
// 500,000; plans at L2, 1,768 and 1,800 sticks, exist): the best Farley bound of their root stays
// far below the total length's, and prices smoothed towards that bound's were held back where it
// was found; the roots reached L2 only after 715 to 760 ms of work and the budget ended their
// dives a stick above. Smoothed towards the prices of the round before, the roots get there
// after about 630 to 640 ms and the dives reach the bound.
TEST(Solve, SmoothingFollowsThePricesInRootsOfShortAndLongPieces) {
  expectProvenPlans({{"irnich_csbb500_7.txt", 1768}, {"irnich_csbb500_20.txt", 1800}});
}

// Orders whose relaxation falls a hair short of a whole number, solved at the default budget.
// Wäscher TEST0065: the relaxation needs 14.9966 sticks at its prices, and its 15 sticks would
// leave 26 units free; a plan of 16 is optimal. Of the 8,071 sticks worth nearly 1, the
// relaxation over those still open at each node of the search keeps about a hundred; three
// nodes show that no plan of 15 exists (the bound rises to 16).
// Irnich csBA250_11: the root relaxation stops within a hair of 1091 with its proven part at
// 1090.74 (its prices smoothed towards the lengths); its bound of 1091 lies above the total
// length's (1090), and the dives end a stick above it. Run on, the root settles at 1091, and
// the few sticks near its prices cover the order with 1091.
TEST(GapFill, PlansOrdersWhoseRelaxationFallsJustShortOfAWholeNumber) {
  struct Case {
    const char* fixture;
    int64_t boundLP, boundCover, sticks;
  };
  const Case cases[] = {
      {"waescher_test0065.txt", 15, 16, 16},
      {"irnich_csba250_11.txt", 1091, 0, 1091},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Problem p = fixtureOrder(c.fixture);
    ASSERT_FALSE(p.items.empty());
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(p, {}, &report);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    EXPECT_EQ(report.boundLP, c.boundLP);
    EXPECT_EQ(report.boundCover, c.boundCover);
    EXPECT_EQ(cutopt::sticksUsed(s), c.sticks);
    EXPECT_EQ(report.status, cutopt::SolveStatus::Optimal);
  }
}

// The local search saves a stick where one move clears the overfill that emptying the least
// used stick leaves, and leaves the cuts as they were once its patience ends first.
TEST(FewerSticks, SavesAStickUnlessItsPatienceEndsFirst) {
  // Sticks of 10: {6, 2} twice and {4}. The 4 overfills either full stick by 2 until a 2
  // moves over: {6, 4} and {6, 2, 2}.
  const Problem p = bins(10, {{6, 2}, {4, 1}, {2, 2}});
  const std::vector<int64_t> demand = {2, 1, 2};
  for (const auto& [patience, sticks] : {std::pair<int64_t, int64_t>{0, 3}, {1, 2}, {100, 2}}) {
    SCOPED_TRACE(testing::Message() << "patience " << patience);
    std::vector<cutopt::Cut> cuts = {{0, {{0, 1}, {2, 1}}, 2}, {0, {{1, 1}}, 1}};
    double work = 0;
    cutopt::fewerSticks(p, cuts, 2, work, 1e9, patience);
    EXPECT_EQ(cutcheck::flaw(p, demand, cuts), "");
    EXPECT_EQ(cutcheck::sticks(cuts), sticks);
  }
}

// A completion whose fixed sticks already reach the bound asks the search for the open part in
// no stick at all: it saves what it can and keeps the last stick, whose pieces have nowhere
// else to go, instead of emptying it into a plan of no sticks.
TEST(FewerSticks, KeepsTheLastStickWhenAskedForNone) {
  struct Case {
    const char* name;
    std::vector<cutopt::Cut> cuts;
  };
  // Sticks of 10 for pieces of 3 and 2: each case fits in one stick.
  const Problem p = bins(10, {{3, 2}, {2, 1}});
  const std::vector<int64_t> demand = {2, 1};
  const Case cases[] = {
      {"one stick", {{0, {{0, 2}, {1, 1}}, 1}}},
      {"two sticks that fit in one", {{0, {{0, 2}}, 1}, {0, {{1, 1}}, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<cutopt::Cut> cuts = c.cuts;
    double work = 0;
    cutopt::fewerSticks(p, cuts, 0, work, 1e9, 100);
    EXPECT_EQ(cutcheck::flaw(p, demand, cuts), "");
    EXPECT_EQ(cutcheck::sticks(cuts), 1);
  }
}

// In a plan of more than 160 sticks a move looks at a sample of the others: the search still
// empties stick after stick (each emptied one taken out of the plan while the others keep
// their order by load), here from one piece a stick down to the total length's bound, and
// the plan it hands back cuts the order exactly.
TEST(FewerSticks, EmptiesManySticksOfALargePlan) {
  Rng rng{7};
  std::vector<std::pair<int64_t, int64_t>> items;
  std::set<int64_t> seen;
  int64_t total = 0;
  while (items.size() < 200) {
    const int64_t len = rng.between(150, 450);
    if (seen.insert(len).second) items.push_back({len, 1}), total += len;
  }
  const Problem p = bins(1000, items);
  const std::vector<int64_t> demand(items.size(), 1);
  std::vector<cutopt::Cut> cuts;
  for (int i = 0; i < int(items.size()); ++i) cuts.push_back({0, {{i, 1}}, 1});
  const int64_t bound = (total + 999) / 1000;
  double work = 0;
  cutopt::fewerSticks(p, cuts, bound, work, 2e7, 100);
  EXPECT_EQ(cutcheck::flaw(p, demand, cuts), "");
  EXPECT_EQ(cutcheck::sticks(cuts), bound);
}

// Orders of long pieces (a stick holds fewer than 20 of the shortest) of 125 and 250 lengths
// start their root relaxation in two ways (a crash basis, or the dual simplex without the
// artificial columns once the first plan covers the order): either way the root settles with
// prices that prove its value, and where the stock is short the order still reports it.
TEST(Solve, LongPieceOrdersSettleTheirRootFromEitherFirstSolve) {
  for (const int lengths : {125, 250}) {
    SCOPED_TRACE(testing::Message() << lengths << " lengths");
    Rng rng{uint64_t(lengths)};
    std::vector<std::pair<int64_t, int64_t>> items;
    std::set<int64_t> seen;
    while (int(items.size()) < lengths) {
      const int64_t len = rng.between(1000, 8000);
      if (seen.insert(len).second) items.push_back({len, rng.between(8, 12)});
    }
    const Problem p = bins(10000, items);
    cutopt::SolveReport report;
    const cutopt::Solution s = cutopt::solve(p, cutopt::SolveOptions{}, &report);
    EXPECT_STREQ(cutopt::checkSolution(p, s), "");
    ASSERT_TRUE(report.lpProven);
    double worth = 0, total = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
      worth += std::max(0.0, report.lpPrices[i]) * double(p.items[i].demand);
      total += double(p.items[i].length * p.items[i].demand);
    }
    EXPECT_NEAR(worth, report.lpValue, 1e-6 * report.lpValue);
    EXPECT_GE(report.lpValue, total / 10000.0 - 1e-6);
    EXPECT_LE(report.bound, double(cutopt::sticksUsed(s)));

    Problem shortOf = p;
    shortOf.stock[0].quantity = int64_t(total / 10000.0) - 1;
    cutopt::SolveReport shortReport;
    EXPECT_FALSE(cutopt::solve(shortOf, cutopt::SolveOptions{}, &shortReport).complete);
    EXPECT_EQ(shortReport.status, cutopt::SolveStatus::OutOfStock);
  }
}
