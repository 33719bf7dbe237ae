#include <gtest/gtest.h>

#include "bound_check.h"
#include "instances.h"

// The benchmark's reader and its plan check, on a tiny instance.
TEST(BenchChecker, ReadsAnInstanceAndChecksPlans) {
  auto inst = bench::parseBppText("tiny", "3\r\n10\r\n6\t2\r\n4\t2\r\n3\t1\r\n");
  ASSERT_TRUE(inst);
  ASSERT_EQ(inst->problem.items.size(), 3u);
  EXPECT_EQ(inst->problem.stock[0].capacity, 10);

  cutopt::Solution good;
  good.patterns = {{0, {1, 1, 0}, 2}, {0, {0, 0, 1}, 1}};
  EXPECT_STREQ(cutopt::checkSolution(inst->problem, good), "");

  cutopt::Solution tooLong = good;
  tooLong.patterns[1].counts = {1, 0, 1};  // 6 + 3 fits, but 6 is now cut three times
  EXPECT_STRNE(cutopt::checkSolution(inst->problem, tooLong), "");
  cutopt::Solution overfull;
  overfull.patterns = {{0, {1, 1, 1}, 1}, {0, {1, 1, 0}, 1}};  // 13 on a 10 stick
  EXPECT_STRNE(cutopt::checkSolution(inst->problem, overfull), "");
  cutopt::Solution missing;
  missing.patterns = {{0, {1, 1, 0}, 2}};
  EXPECT_STRNE(cutopt::checkSolution(inst->problem, missing), "");

  const bench::Outcome o = bench::runInstance(*inst, 100);
  EXPECT_EQ(o.fault, "");
  EXPECT_EQ(o.report.sticks, 3);  // 6+4, 6+4, 3
  EXPECT_EQ(o.bound, 3);

  EXPECT_FALSE(bench::parseBppText("bad", "2\n10\n4\n"));
}

namespace {

cutopt::Problem order(int64_t capacity, int64_t kerf, std::vector<cutopt::ItemType> items) {
  cutopt::Problem p;
  int64_t pieces = 0;
  for (const auto& it : items) pieces += it.demand;
  p.stock.push_back({capacity, kerf, pieces, 1.0});
  p.items = std::move(items);
  return p;
}

// One pattern cut `times` times.
cutopt::Solution plan(std::vector<int64_t> counts, int64_t times) {
  cutopt::Solution s;
  s.patterns = {{0, std::move(counts), times}};
  s.complete = true;
  return s;
}

}  // namespace

TEST(BenchChecker, OwnSimpleBounds) {
  struct Case {
    const char* what;
    cutopt::Problem p;
    int64_t l1, l2;
  };
  const Case cases[] = {
      {"pieces over half a stick need a stick each", order(10, 0, {{6, 3}}), 2, 3},
      {"the kerf counts once a piece", order(100, 2, {{49, 2}}), 2, 2},
      {"long pieces leave room for none of the rest", order(100, 0, {{60, 2}, {45, 2}}), 3, 3},
      {"three to a stick, none over half", order(100, 0, {{34, 5}}), 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bench::ownL1(c.p), c.l1) << c.what;
    EXPECT_EQ(bench::ownL2(c.p), c.l2) << c.what;
  }
}

// Five pieces of 34 fit only two to a stick: the relaxation needs 2.5 sticks, above L1 and L2.
TEST(BenchChecker, ChecksTheReportedBoundAgainstItsOwn) {
  const cutopt::Problem p = order(100, 0, {{34, 5}});
  bool checked = false;
  EXPECT_EQ(bench::relaxationBound(p, 10, checked), 3);
  EXPECT_TRUE(checked);

  const cutopt::Solution three = [] {
    cutopt::Solution s = plan({2}, 2);
    s.patterns.push_back({0, {1}, 1});
    return s;
  }();
  const cutopt::Solution none;
  struct Case {
    const char* what;
    int64_t reported;
    const cutopt::Solution& plan;
    bench::BoundCheck expected;
  };
  const Case cases[] = {
      {"at L1", 2, three, bench::BoundCheck::Confirmed},
      {"proven by the relaxation", 3, three, bench::BoundCheck::Confirmed},
      {"above the relaxation", 4, none, bench::BoundCheck::Unconfirmed},
      {"above a sound plan", 4, three, bench::BoundCheck::BelowPlan},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bench::checkBound(p, c.reported, c.plan), c.expected) << c.what;

  // A plan below the benchmark's own L2 means its bound is wrong: flagged all the same.
  EXPECT_EQ(bench::checkBound(order(10, 0, {{6, 3}}), 0, plan({1}, 2)),
            bench::BoundCheck::BelowPlan);
  // Sticks too long for an exact pricing table leave a bound above L1 and L2 unchecked,
  // unless the optimizer's prices prove it on a scaled table.
  const cutopt::Problem longSticks = order(100'000'000, 0, {{34'000'000, 5}});
  EXPECT_EQ(bench::checkBound(longSticks, 3, none), bench::BoundCheck::Unchecked);
  EXPECT_EQ(bench::checkBound(longSticks, 3, none, {0.5}), bench::BoundCheck::Confirmed);
  EXPECT_EQ(bench::checkBound(longSticks, 4, none, {0.5}), bench::BoundCheck::Unchecked);
  EXPECT_EQ(bench::checkBound(longSticks, 4, three, {0.5}), bench::BoundCheck::BelowPlan);
}

// Any prices give a sound bound: the demand's value over the most a stick is worth.
TEST(BenchChecker, BoundOfGivenPrices) {
  struct Case {
    const char* what;
    cutopt::Problem p;
    std::vector<double> prices;
    int64_t bound;
  };
  const Case cases[] = {
      {"two to a stick", order(100, 0, {{34, 5}}), {0.5}, 3},
      {"prices too high only scale down", order(100, 0, {{34, 5}}), {7}, 3},
      {"negative prices count as none", order(100, 0, {{34, 5}, {60, 1}}), {0.5, -1}, 3},
      {"a stick scaled down still holds what it held",
       order(100'000'000, 0, {{50'000'000, 2}}),
       {0.5},
       1},
      {"no prices", order(100, 0, {{34, 5}}), {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(bench::pricedBound(c.p, c.prices), c.bound) << c.what;
}

// The bound a window order's gap is measured against counts only as far as it is confirmed.
TEST(BenchChecker, ConfirmsTheClaimedStickBound) {
  const cutopt::Problem p = order(100, 0, {{34, 5}});  // relaxation 2.5, at prices of 1/2
  struct Case {
    const char* what;
    double lpValue;
    bool proven;
    double bound;
    std::vector<double> prices;
    double claimed, confirmed;
  };
  const Case cases[] = {
      {"the relaxation rounded up", 2.5, true, 3, {0.5}, 3, 3},
      {"the relaxation's value", 2.5, true, 2, {0.5}, 2.5, 2.5},
      {"a bound above the prices' bound", 2.5, true, 4, {0.5}, 4, 3},
      {"a relaxation above the prices' bound", 2.9, true, 2, {0.5}, 2.9, 2.5},
      {"no prices: L1 and L2 only", 2.5, true, 3, {}, 3, 2},
  };
  for (const Case& c : cases) {
    cutopt::SolveReport r;
    r.lpValue = c.lpValue, r.lpProven = c.proven, r.bound = c.bound, r.lpPrices = c.prices;
    const bench::StickBound b = bench::checkStickBound(p, r);
    EXPECT_DOUBLE_EQ(b.claimed, c.claimed) << c.what;
    EXPECT_NEAR(b.confirmed, c.confirmed, 1e-6) << c.what;
  }
}

// The benchmark's own search over the sticks close to given prices. Fifteen pieces, one for
// each pair of six groups, whose five pieces a group fill a stick exactly: the relaxation
// needs 3 sticks, but any two groups share a piece, so 3 sticks need other exact fills.
TEST(BenchChecker, CoversTheOrderWithTheSticksCloseToThePrices) {
  auto pieces = [](std::vector<int64_t> lengths) {
    std::vector<cutopt::ItemType> items;
    for (int64_t l : lengths) items.push_back({l, 1});
    return order(100'000, 0, items);
  };
  // No five of these pieces fill a stick but the groups': 4 sticks at least.
  const cutopt::Problem onlyGroups = pieces({20710, 20092, 19916, 19839, 19443, 19392, 19408, 20439,
                                             20051, 20105, 19946, 20465, 20153, 20418, 19623});
  // Three other fills share no piece: 3 sticks.
  const cutopt::Problem threeFills = pieces({20004, 19880, 19937, 20183, 19996, 19958, 20095, 20000,
                                             19943, 19989, 19955, 20218, 19999, 19980, 19863});
  const std::vector<double> byLength(15, 1.0);  // the pieces are about equally long
  std::vector<double> exact;
  for (const auto& it : onlyGroups.items) exact.push_back(double(it.length));
  struct Case {
    const char* what;
    cutopt::Problem p;
    std::vector<double> prices;
    int64_t sticks, maxNodes;
    bench::CoverCheck expected;
  };
  const Case cases[] = {
      {"no plan of 3 sticks", onlyGroups, exact, 3, 1'000'000, bench::CoverCheck::NoPlan},
      {"nor at equal prices", onlyGroups, byLength, 3, 1'000'000, bench::CoverCheck::NoPlan},
      {"a plan of 4", onlyGroups, exact, 4, 1'000'000, bench::CoverCheck::Plan},
      {"a plan of 3 from other fills", threeFills, byLength, 3, 1'000'000, bench::CoverCheck::Plan},
      {"the prices' bound alone",
       order(100, 0, {{34, 5}}),
       {0.5},
       2,
       1'000'000,
       bench::CoverCheck::NoPlan},
      {"two to a stick", order(100, 0, {{34, 5}}), {0.5}, 3, 1'000'000, bench::CoverCheck::Plan},
      {"out of nodes", onlyGroups, exact, 3, 10, bench::CoverCheck::GaveUp},
      {"no prices", onlyGroups, {}, 3, 1'000'000, bench::CoverCheck::GaveUp},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bench::checkCover(c.p, c.prices, c.sticks, c.maxNodes), c.expected) << c.what;
}
