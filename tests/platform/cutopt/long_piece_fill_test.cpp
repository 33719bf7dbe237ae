#include <gtest/gtest.h>

#include "cut_checks.h"
#include "platform/cutopt/solver_parts.h"
#include "platform/cutopt/splitmix.h"

namespace {

using cutopt::Cut;
using cutopt::Problem;

Problem order(int64_t capacity, const std::vector<int64_t>& lengths, int64_t kerf = 0) {
  Problem p;
  for (int64_t len : lengths) p.items.push_back({len, 1});
  p.stock.push_back({capacity, kerf, 1000, 1.0});
  return p;
}

// `sticks` sticks of 10,000 (less the kerf of their pieces), each a piece longer than half of
// it and two short ones (every thirtieth three), then `others` sticks of four short pieces: a plan
// without waste exists, with other fills of most rooms beside it. Short pieces of whole `grain`s
// (kerf 0) repeat their lengths, so that rooms compete for pieces of one length.
Problem plantedOrder(int sticks, int others, int64_t kerf, uint64_t seed, int64_t grain = 1) {
  cutopt::SplitMix rng{seed};
  std::vector<int64_t> lengths;
  auto split = [&](int64_t room, int parts) {
    for (int k = 1; k < parts; ++k) {
      const int64_t piece = grain * rng.between(1, room / (parts - k + 1) / grain);
      lengths.push_back(piece);
      room -= piece + kerf;
    }
    lengths.push_back(room);
  };
  for (int k = 0; k < sticks; ++k) {
    const int64_t longPiece = grain * rng.between(5200 / grain + 1, 9000 / grain);
    lengths.push_back(longPiece);
    split(10000 - longPiece - kerf - kerf, k % 30 == 29 ? 3 : 2);
  }
  for (int k = 0; k < others; ++k) {
    int64_t room = 10000;
    for (int j = 0; j < 3; ++j) {
      const int64_t piece = rng.between(1800, 2800);
      lengths.push_back(piece);
      room -= piece + kerf;
    }
    lengths.push_back(room - kerf);
  }
  return order(10000, lengths, kerf);
}

std::vector<int64_t> demandOf(const Problem& p) {
  std::vector<int64_t> d;
  for (const auto& it : p.items) d.push_back(it.demand);
  return d;
}

}  // namespace

TEST(LongPieceFill, FindsThePlantedPlanOrSaysNone) {
  struct Case {
    const char* name;
    Problem problem;
    int64_t sticks;
    bool found;
  };
  const Case cases[] = {
      {"long pieces with two or three short ones", plantedOrder(60, 0, 0, 5), 60, true},
      {"and sticks of short pieces only", plantedOrder(60, 2, 0, 9), 62, true},
      {"kerf taken once per piece", plantedOrder(40, 1, 3, 11), 41, true},
      {"many pieces of each short length", plantedOrder(60, 0, 0, 13, 50), 60, true},
      {"no piece longer than half a stick", order(10, {5, 5, 4, 3, 3}), 2, false},
      {"a room no short pieces fill", order(10, {7, 6, 5, 1, 1}), 2, false},
      {"more long pieces than sticks", order(10, {6, 6, 6, 6, 4, 2}), 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Cut> cuts;
    double work = 0;
    const bool found =
        cutopt::fillAroundLongPieces(c.problem, demandOf(c.problem), c.sticks, cuts, work, 3e9);
    EXPECT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_EQ(cutcheck::flaw(c.problem, demandOf(c.problem), cuts), "");
    EXPECT_EQ(cutcheck::sticks(cuts), c.sticks);
  }
}

// Out of work before a plan: it says so, and stops near its limit.
TEST(LongPieceFill, StopsWhenTheWorkEnds) {
  const Problem p = plantedOrder(300, 2, 0, 3);
  std::vector<Cut> cuts;
  double work = 0;
  EXPECT_FALSE(cutopt::fillAroundLongPieces(p, demandOf(p), 302, cuts, work, 1000));
  EXPECT_LT(work, 1e6);
}

// Orders whose first rounds go down a long chain of rooms with a single pair left, where the
// rooms of three sit below the top of it: the relaxation of the rooms names them, and the plan
// comes within half the work the rounds alone need (they found none of these within 3e8).
TEST(LongPieceFill, TriesTheTriplesOfTheRoomsRelaxationFirst) {
  for (const uint64_t seed : {1, 2, 5}) {
    SCOPED_TRACE(seed);
    const Problem p = plantedOrder(70, 1, 0, seed);
    std::vector<Cut> cuts;
    double work = 0;
    ASSERT_TRUE(cutopt::fillAroundLongPieces(p, demandOf(p), 71, cuts, work, 1.5e8));
    EXPECT_EQ(cutcheck::flaw(p, demandOf(p), cuts), "");
    EXPECT_EQ(cutcheck::sticks(cuts), 71);
  }
}

// A planted order where the full search that tries a deep room's few triples before its pair
// finds the plan within work that the rounds without it fall short of (they need 6.1e8).
TEST(LongPieceFill, TriesTheFewTriplesOfDeepRoomsFirst) {
  const Problem p = plantedOrder(70, 1, 0, 16);
  std::vector<Cut> cuts;
  double work = 0;
  ASSERT_TRUE(cutopt::fillAroundLongPieces(p, demandOf(p), 71, cuts, work, 4.5e8));
  EXPECT_EQ(cutcheck::flaw(p, demandOf(p), cuts), "");
  EXPECT_EQ(cutcheck::sticks(cuts), 71);
}
