#pragma once

#include <cstdint>
#include <vector>

namespace cutopt {

// Bounded knapsack: the most value of at most upper[i] copies of item i (weight[i] each)
// within `capacity`. Small capacities are solved by dynamic programming, large ones by
// branch and bound with a node limit; `exact` tells whether the answer is proven best.
struct KnapsackResult {
  double value = 0;
  std::vector<int64_t> take;
  bool exact = true;
  int64_t work = 0;  // table cells filled or branch nodes visited
};

KnapsackResult solveKnapsack(const std::vector<double>& value, const std::vector<int64_t>& weight,
                             const std::vector<int64_t>& upper, int64_t capacity,
                             int64_t nodeLimit = 200000);

}  // namespace cutopt
