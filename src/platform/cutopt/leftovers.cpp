#include <algorithm>
#include <numeric>

#include "platform/cutopt/solver_parts.h"

namespace cutopt {
namespace {

// One stick while its leftovers are shaped.
struct Stick {
  int stock;
  Counts counts;
  int64_t room;
  int64_t pieces;
};

void changeCount(Counts& c, int item, int64_t by) {
  auto at = std::lower_bound(c.begin(), c.end(), std::make_pair(item, int64_t(0)));
  if (at != c.end() && at->first == item) {
    at->second += by;
    if (at->second == 0) c.erase(at);
  } else {
    c.insert(at, {item, by});
  }
}

}  // namespace

void shapeLeftovers(const Problem& p, int64_t minDrop, std::vector<Cut>& cuts, double& work,
                    double workLimit) {
  if (minDrop <= 0) return;
  std::vector<Stick> sticks;
  for (const Cut& c : cuts) {
    int64_t room = p.stock[c.stock].capacity, pieces = 0;
    for (const auto& [i, n] : c.counts) {
      room -= n * (p.items[i].length + p.stock[c.stock].kerf);
      pieces += n;
    }
    for (int64_t t = 0; t < c.times; ++t) sticks.push_back({c.stock, c.counts, room, pieces});
  }
  if (sticks.size() < 2) return;
  auto size = [&](const Stick& s, int i) { return p.items[i].length + p.stock[s.stock].kerf; };
  // A move is taken when it lowers the scrap, or keeps it and gathers the free length of
  // the two sticks into one of them (which is how a rackable drop grows).
  auto scrap = [&](int64_t r, int64_t n) { return n == 0 || r >= minDrop ? int64_t(0) : r; };
  auto better = [&](const Stick& a, const Stick& b, int64_t ra, int64_t na, int64_t rb,
                    int64_t nb) {
    const int64_t before = scrap(a.room, a.pieces) + scrap(b.room, b.pieces);
    const int64_t after = scrap(ra, na) + scrap(rb, nb);
    if (after != before) return after < before;
    const double sq = double(a.room) * double(a.room) + double(b.room) * double(b.room);
    return before > 0 && double(ra) * double(ra) + double(rb) * double(rb) > sq * (1 + 1e-12);
  };
  // Tries to move one piece of `a` to `b`, or to swap one with `b`.
  auto improve = [&](Stick& a, Stick& b) {
    for (size_t x = 0; x < a.counts.size(); ++x) {
      const int i = a.counts[x].first;  // a copy: the counts change below
      work += 6.0 * (1 + double(b.counts.size()));
      const int64_t sa = size(a, i), sb = size(b, i);
      if (sb <= b.room && better(a, b, a.room + sa, a.pieces - 1, b.room - sb, b.pieces + 1)) {
        changeCount(a.counts, i, -1), changeCount(b.counts, i, 1);
        a.room += sa, b.room -= sb, --a.pieces, ++b.pieces;
        return true;
      }
      for (size_t y = 0; y < b.counts.size(); ++y) {
        const int j = b.counts[y].first;
        if (j == i) continue;
        const int64_t ra = a.room + sa - size(a, j), rb = b.room + size(b, j) - sb;
        if (ra < 0 || rb < 0 || !better(a, b, ra, a.pieces, rb, b.pieces)) continue;
        changeCount(a.counts, i, -1), changeCount(a.counts, j, 1);
        changeCount(b.counts, j, -1), changeCount(b.counts, i, 1);
        a.room = ra, b.room = rb;
        return true;
      }
    }
    return false;
  };
  // Each stick with scrap is paired with its neighbours in the plan and with the sticks of
  // most room, so a pass grows linearly with the number of sticks.
  constexpr size_t kNeighbours = 8, kRoomiest = 16;
  std::vector<size_t> byRoom(sticks.size());
  bool improved = true;
  for (int pass = 0; improved && pass < 50 && work < workLimit; ++pass) {
    improved = false;
    std::iota(byRoom.begin(), byRoom.end(), size_t(0));
    const size_t top = std::min(kRoomiest, byRoom.size());
    std::partial_sort(byRoom.begin(), byRoom.begin() + top, byRoom.end(), [&](size_t x, size_t y) {
      return sticks[x].room != sticks[y].room ? sticks[x].room > sticks[y].room : x < y;
    });
    for (size_t a = 0; a < sticks.size() && work < workLimit; ++a) {
      if (scrap(sticks[a].room, sticks[a].pieces) == 0) continue;
      std::vector<size_t> partners;
      for (size_t b = a >= kNeighbours ? a - kNeighbours : 0;
           b < std::min(sticks.size(), a + kNeighbours + 1); ++b)
        partners.push_back(b);
      partners.insert(partners.end(), byRoom.begin(), byRoom.begin() + top);
      for (size_t b : partners) {
        if (a == b || sticks[a].pieces == 0 || sticks[b].pieces == 0) continue;
        if (scrap(sticks[a].room, sticks[a].pieces) + scrap(sticks[b].room, sticks[b].pieces) == 0)
          continue;
        if (improve(sticks[a], sticks[b])) improved = true;
      }
    }
  }
  cuts.clear();
  for (Stick& s : sticks)
    if (s.pieces > 0) cuts.push_back({s.stock, std::move(s.counts), 1});
}

}  // namespace cutopt
