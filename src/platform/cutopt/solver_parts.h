#pragma once

#include <cstdint>
#include <vector>

#include "platform/cutopt/cutting_problem.h"

// Pieces shared by the solver's stages.
namespace cutopt {

// One stick and the pieces cut from it.
struct Bin {
  int stock = 0;
  std::vector<int64_t> counts;
};

// First fit in decreasing length over the given demands and stock left; `complete` is
// false when some piece found no stick.
std::vector<Bin> greedyBins(const Problem& p, const std::vector<int64_t>& demand,
                            const std::vector<int64_t>& stockLeft, bool& complete);

// Identical sticks gathered into patterns, in the order first seen.
Solution toSolution(const Problem& p, const std::vector<Bin>& bins);

}  // namespace cutopt
