/*
 * Builds a cutting plan greedily, longest pieces first, and provides the checks and lower bounds a
 * plan can be held against. The greedy works stick by stick on sparse lists of (item, count); a
 * conversion step then merges equal sticks into patterns that hold one count per item. Every part
 * charges a piece its length plus the kerf of the stick it is cut from, so placement, check and
 * bounds agree on what fits. No state is kept between calls: demand and remaining stock are passed
 * in and copied before they are changed.
 */
#include <algorithm>
#include <map>
#include <numeric>

#include "platform/cutopt/cutting_problem.h"
#include "platform/cutopt/solver_parts.h"

namespace cutopt {

int64_t sticksUsed(const Solution& s) {
  int64_t n = 0;
  for (const auto& p : s.patterns) n += p.times;
  return n;
}

// Uses each pattern's stock index unchecked, so the indexes must be in range.
double stockValue(const Problem& p, const Solution& s) {
  double v = 0;
  for (const auto& pat : s.patterns) v += pat.times * p.stock[pat.stock].value;
  return v;
}

// Returns an empty string for a valid plan, never null, else the first fault found. With `partial`
// a piece may be cut too seldom, but still not too often.
const char* checkSolution(const Problem& p, const Solution& s, bool partial) {
  std::vector<int64_t> cut(p.items.size(), 0), used(p.stock.size(), 0);
  for (const auto& pat : s.patterns) {
    // The index and the size of `counts` are tested before anything is read through them.
    if (pat.stock < 0 || size_t(pat.stock) >= p.stock.size()) return "unknown stock";
    if (pat.times <= 0) return "pattern cut no times";
    if (pat.counts.size() != p.items.size()) return "pattern of the wrong size";
    const StockType& st = p.stock[pat.stock];
    int64_t length = 0, pieces = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
      if (pat.counts[i] < 0) return "negative count";
      length += pat.counts[i] * (p.items[i].length + st.kerf);
      pieces += pat.counts[i];
      cut[i] += pat.counts[i] * pat.times;
    }
    if (pieces == 0) return "empty pattern";
    if (length > st.capacity) return "pattern longer than its stock";
    used[pat.stock] += pat.times;
  }
  for (size_t k = 0; k < p.stock.size(); ++k)
    if (used[k] > p.stock[k].quantity) return "more stock used than offered";
  for (size_t i = 0; i < p.items.size(); ++i) {
    if (cut[i] > p.items[i].demand) return "piece cut too often";
    if (!partial && cut[i] < p.items[i].demand) return "piece not cut";
  }
  return "";
}

// Total length over capacity, rounded up: 28 of length on sticks of 10 gives (28 + 9) / 10 = 3.
// With several stock types it returns 0, which is still a valid lower bound.
int64_t boundL1(const Problem& p) {
  if (p.stock.size() != 1) return 0;
  const auto& st = p.stock[0];
  int64_t total = 0;
  for (const auto& it : p.items) total += it.demand * (it.length + st.kerf);
  return st.capacity > 0 ? (total + st.capacity - 1) / st.capacity : 0;
}

// Sharpens the length bound by counting pieces that cannot share a stick. With capacity 10 and
// sizes 7, 7, 6, 4, 4 the length bound is 3. At K = 4 both 7s stand alone, the 6 leaves room for
// 4, and the 4s need 8, so one more stick is needed: 2 + 1 + 1 = 4.
int64_t boundL2(const Problem& p) {
  if (p.stock.size() != 1) return 0;
  const int64_t C = p.stock[0].capacity;
  struct S {
    int64_t size, n;
  };
  std::vector<S> s;
  for (const auto& it : p.items)
    if (it.demand > 0) s.push_back({it.length + p.stock[0].kerf, it.demand});
  // Longest first, as the prefix sums and both partition searches below depend on this order.
  std::sort(s.begin(), s.end(), [](const S& a, const S& b) { return a.size > b.size; });
  // Counts and sizes of the longest k item types, to count any length class at once.
  std::vector<int64_t> count(s.size() + 1, 0), total(s.size() + 1, 0);
  for (size_t k = 0; k < s.size(); ++k) {
    count[k + 1] = count[k] + s[k].n;
    total[k + 1] = total[k] + s[k].n * s[k].size;
  }
  // Number of item types longer than `len`, or at least `len` long.
  auto longer = [&](int64_t len) {
    return size_t(
        std::partition_point(s.begin(), s.end(), [&](const S& x) { return x.size > len; }) -
        s.begin());
  };
  auto atLeast = [&](int64_t len) {
    return size_t(
        std::partition_point(s.begin(), s.end(), [&](const S& x) { return x.size >= len; }) -
        s.begin());
  };
  int64_t best = boundL1(p);
  const size_t half = longer(C / 2);  // the types longer than half a stick
  std::vector<int64_t> thresholds{0};
  for (const auto& it : s)
    if (2 * it.size <= C) thresholds.push_back(it.size);
  // Each threshold gives a valid bound by itself, so the largest can be kept.
  for (int64_t K : thresholds) {
    // Longer than C - K: alone on a stick. Longer than half: one to a stick, with room for
    // the pieces of at least K in the rest.
    const size_t alone = std::min(longer(C - K), half);
    const size_t small = K > 0 ? atLeast(K) : s.size();
    const int64_t n1 = count[alone], n2 = count[half] - count[alone];
    const int64_t sum2 = total[half] - total[alone];
    const int64_t sum3 = small > half ? total[small] - total[half] : 0;
    // Only the sticks of the n2 pieces can take pieces of at least K; what exceeds their joint
    // room needs further sticks, counted by length.
    const int64_t room = n2 * C - sum2;
    const int64_t extra = sum3 > room ? (sum3 - room + C - 1) / C : 0;
    best = std::max(best, n1 + n2 + extra);
  }
  return best;
}

namespace {

// Max segment tree over the open sticks' room, for first fit in n log n.
struct RoomTree {
  std::vector<int64_t> t;
  size_t n = 1;
  explicit RoomTree(size_t count) {
    while (n < count) n *= 2;
    // Sticks not opened yet hold -1, so no piece length matches them.
    t.assign(2 * n, -1);
  }
  void set(size_t i, int64_t v) {
    i += n;
    t[i] = v;
    for (i /= 2; i >= 1; i /= 2) t[i] = std::max(t[2 * i], t[2 * i + 1]);
  }
  // First index whose room is at least `need`, or npos.
  size_t first(int64_t need) const {
    if (t[1] < need) return size_t(-1);
    size_t i = 1;
    while (i < n) i = t[2 * i] >= need ? 2 * i : 2 * i + 1;
    // Going left whenever the left half has enough room yields the lowest index, which is the
    // first fit.
    return i - n;
  }
};

}  // namespace

// `demand` runs parallel to the items and `stockLeft` to the stock types. A piece that no stick
// can take clears `complete`, and the remaining pieces are still tried.
std::vector<Cut> greedyCuts(const Problem& p, const std::vector<int64_t>& demand,
                            const std::vector<int64_t>& stockLeft, bool& complete) {
  complete = true;
  std::vector<int> order(p.items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return p.items[a].length > p.items[b].length; });
  int64_t pieces = 0;
  for (int64_t d : demand) pieces += std::max<int64_t>(d, 0);
  std::vector<int64_t> left = stockLeft;
  std::vector<Cut> cuts;
  // Room of a stick as seen by a piece: free length less the stick's kerf.
  RoomTree tree(size_t(std::max<int64_t>(pieces, 1)));
  std::vector<int64_t> freeLen;
  for (int i : order) {
    const int64_t len = p.items[i].length;
    for (int64_t c = 0; c < demand[i]; ++c) {
      size_t b = tree.first(len);
      if (b == size_t(-1)) {
        int pick = -1;
        for (size_t k = 0; k < p.stock.size(); ++k) {
          const auto& st = p.stock[k];
          if (left[k] <= 0 || st.capacity < len + st.kerf) continue;
          // The cheapest stock that holds the piece wins; among equals the longest, which leaves
          // more room for later pieces.
          if (pick < 0 || st.value < p.stock[pick].value ||
              (st.value == p.stock[pick].value && st.capacity > p.stock[pick].capacity))
            pick = int(k);
        }
        if (pick < 0) {
          complete = false;
          continue;
        }
        --left[pick];
        // The new stick has the same index in `cuts`, `freeLen` and the tree.
        b = cuts.size();
        cuts.push_back({pick, {}, 1});
        freeLen.push_back(p.stock[pick].capacity);
      }
      Cut& cut = cuts[b];
      // Pieces arrive item by item, so an item's pieces are together at the end.
      if (!cut.counts.empty() && cut.counts.back().first == i)
        ++cut.counts.back().second;
      else
        cut.counts.push_back({i, 1});
      freeLen[b] -= len + p.stock[cut.stock].kerf;
      // With the kerf taken off, the search can compare bare lengths. After a piece of 40 on a
      // stick of 100 with kerf 3, 57 is free and 54 is stored: a piece of 54 still fits exactly.
      tree.set(b, freeLen[b] - p.stock[cut.stock].kerf);
    }
  }
  // Sorted by item, so that sticks with the same pieces compare equal when they are grouped.
  for (Cut& cut : cuts) std::sort(cut.counts.begin(), cut.counts.end());
  // A stick may be swapped for a cheaper or shorter one that still holds its pieces.
  if (p.stock.size() > 1) {
    for (Cut& cut : cuts) {
      int64_t lengthSum = 0, count = 0;
      for (const auto& [i, n] : cut.counts) {
        lengthSum += n * p.items[i].length;
        count += n;
      }
      int best = cut.stock;
      for (size_t k = 0; k < p.stock.size(); ++k) {
        const auto& st = p.stock[k];
        // Kerf may differ between stock types, so the length needed is worked out anew for each.
        if (left[k] <= 0 || lengthSum + count * st.kerf > st.capacity) continue;
        const auto& b = p.stock[best];
        if (st.value < b.value || (st.value == b.value && st.capacity < b.capacity)) best = int(k);
      }
      if (best != cut.stock) {
        // The stick given back is available to the cuts that follow.
        ++left[cut.stock];
        --left[best];
        cut.stock = best;
      }
    }
  }
  return cuts;
}

// Equal cuts become one pattern with their times added up, in order of first appearance. An item
// may appear only once in a cut's counts.
Solution toSolution(const Problem& p, const std::vector<Cut>& cuts) {
  std::map<std::pair<int, Counts>, int64_t> grouped;
  std::vector<std::pair<int, Counts>> order;
  std::vector<int64_t> cut(p.items.size(), 0);
  for (const Cut& c : cuts) {
    if (c.times <= 0 || c.counts.empty()) continue;
    auto key = std::make_pair(c.stock, c.counts);
    int64_t& n = grouped[key];
    // Only cuts with positive times get here, so zero marks a key just created.
    if (n == 0) order.push_back(key);
    n += c.times;
    for (const auto& [i, k] : c.counts) cut[i] += k * c.times;
  }
  Solution s;
  for (auto& key : order) {
    Pattern pat{key.first, std::vector<int64_t>(p.items.size(), 0), grouped[key]};
    for (const auto& [i, k] : key.second) pat.counts[i] = k;
    s.patterns.push_back(std::move(pat));
  }
  s.complete = true;
  for (size_t i = 0; i < cut.size(); ++i)
    if (cut[i] != p.items[i].demand) s.complete = false;
  return s;
}

Solution firstFitDecreasing(const Problem& p) {
  std::vector<int64_t> demand, left;
  for (const auto& it : p.items) demand.push_back(it.demand);
  for (const auto& st : p.stock) left.push_back(st.quantity);
  bool complete = false;
  Solution s = toSolution(p, greedyCuts(p, demand, left, complete));
  // The greedy's own flag replaces the one from the conversion: it tells whether each piece found
  // a stick.
  s.complete = complete;
  return s;
}

const char* statusText(SolveStatus s) {
  switch (s) {
    case SolveStatus::Optimal:
      return "proven optimal";
    case SolveStatus::BestFound:
      return "best found within the budget";
    case SolveStatus::OutOfStock:
      return "out of stock";
  }
  return "";
}

}  // namespace cutopt
