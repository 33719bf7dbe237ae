#pragma once

#include <cstdint>

namespace cutopt {

// splitmix64: the same numbers on every platform, unlike the standard distributions, so a
// search or a generated order that draws from it is the same everywhere.
struct SplitMix {
  uint64_t s = 0;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int64_t between(int64_t lo, int64_t hi) { return lo + int64_t(next() % uint64_t(hi - lo + 1)); }
};

}  // namespace cutopt
