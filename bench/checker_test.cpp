#include <gtest/gtest.h>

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
