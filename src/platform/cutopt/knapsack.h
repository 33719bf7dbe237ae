#pragma once

#include <cstdint>
#include <vector>

namespace cutopt {

// Bounded knapsack: the most value of at most upper[i] copies of item i (weight[i] each)
// within `capacity`. Small capacities are solved over a table of capacities; large ones by
// searches whose work does not depend on the size of the capacity: piece by piece where a
// fill holds a few long pieces, else depth first, then piece by piece, then over the
// undominated partial fills, each pruned by its bound.
struct KnapsackOptions {
  // Only fills worth more than this are of interest; the search drops what cannot beat it.
  double threshold = 0;
  // Work after which the search gives up its proof and returns the best fill found (on a long
  // stick of many pieces a search piece by piece may take up to half as much again first).
  int64_t workLimit = 4'000'000;
  // How many further fills above the threshold to return besides the best (twice as many
  // where a fill holds a few long pieces: those differ in their longest piece).
  int others = 0;
};

struct KnapsackResult {
  double value = 0;
  std::vector<int64_t> take;
  // The value is the proven best, or (when at most the threshold) no fill beats the
  // threshold.
  bool exact = true;
  int64_t work = 0;                          // table cells or partial fills looked at
  std::vector<std::vector<int64_t>> others;  // further fills above the threshold, best first
};

KnapsackResult solveKnapsack(const std::vector<double>& value, const std::vector<int64_t>& weight,
                             const std::vector<int64_t>& upper, int64_t capacity,
                             const KnapsackOptions& options = {});

}  // namespace cutopt
