#pragma once

#include <string>
#include <vector>

#include "platform/cutopt/solver_parts.h"

// Checks on the sticks a search of the optimizer returns.
namespace cutcheck {

// Every piece cut exactly its demand, every stick within its length; empty when sound.
inline std::string flaw(const cutopt::Problem& p, const std::vector<int64_t>& demand,
                        const std::vector<cutopt::Cut>& cuts) {
  std::vector<int64_t> cut(p.items.size(), 0);
  for (const cutopt::Cut& c : cuts) {
    int64_t used = 0;
    for (const auto& [i, n] : c.counts) used += n * (p.items[i].length + p.stock[0].kerf);
    if (used > p.stock[0].capacity) return "a stick overfilled";
    for (const auto& [i, n] : c.counts) cut[i] += n * c.times;
  }
  return cut == demand ? "" : "pieces cut differ from the demand";
}

inline int64_t sticks(const std::vector<cutopt::Cut>& cuts) {
  int64_t n = 0;
  for (const cutopt::Cut& c : cuts) n += c.times;
  return n;
}

}  // namespace cutcheck
