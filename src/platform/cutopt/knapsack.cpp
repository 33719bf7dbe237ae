#include "platform/cutopt/knapsack.h"

#include <algorithm>
#include <numeric>

namespace cutopt {
namespace {

constexpr double kEps = 1e-12;

struct Candidate {
  int item;
  double value;
  int64_t weight;
  int64_t upper;
};

// Dynamic programme over capacity, items split into binary parts so each part is taken
// at most once; a choice table rebuilds the answer.
KnapsackResult byTable(const std::vector<Candidate>& c, int64_t cap, size_t itemCount) {
  struct Part {
    int item;
    int64_t copies;
    double value;
    int64_t weight;
  };
  std::vector<Part> parts;
  for (const auto& it : c) {
    int64_t left = it.upper;
    for (int64_t k = 1; left > 0; k *= 2) {
      const int64_t n = std::min(k, left);
      parts.push_back({it.item, n, it.value * n, it.weight * n});
      left -= n;
    }
  }
  const size_t width = static_cast<size_t>(cap) + 1;
  std::vector<double> best(width, 0.0);
  std::vector<uint8_t> took(parts.size() * width, 0);
  for (size_t j = 0; j < parts.size(); ++j) {
    const Part& p = parts[j];
    if (p.weight > cap) continue;
    uint8_t* row = &took[j * width];
    for (int64_t w = cap; w >= p.weight; --w) {
      const double v = best[w - p.weight] + p.value;
      if (v > best[w] + kEps) {
        best[w] = v;
        row[w] = 1;
      }
    }
  }
  KnapsackResult r;
  r.take.assign(itemCount, 0);
  int64_t w = cap;
  for (size_t j = parts.size(); j-- > 0;) {
    if (took[j * width + w]) {
      r.take[parts[j].item] += parts[j].copies;
      w -= parts[j].weight;
    }
  }
  r.value = best[cap];
  return r;
}

// Depth-first branch and bound, items by value density, bounded by the fractional fill.
struct BranchAndBound {
  const std::vector<Candidate>& c;
  int64_t nodeLimit;
  int64_t nodes = 0;
  double bestValue = 0;
  std::vector<int64_t> bestTake, take;

  double fractional(size_t k, int64_t cap) const {
    double v = 0;
    for (; k < c.size() && cap > 0; ++k) {
      const int64_t n = std::min(c[k].upper, cap / c[k].weight);
      v += n * c[k].value;
      cap -= n * c[k].weight;
      if (n < c[k].upper && cap > 0) {
        v += c[k].value * double(cap) / double(c[k].weight);
        break;
      }
    }
    return v;
  }

  void run(size_t k, int64_t cap, double value) {
    if (value > bestValue + kEps) {
      bestValue = value;
      bestTake = take;
    }
    if (k == c.size() || ++nodes > nodeLimit) return;
    if (value + fractional(k, cap) <= bestValue + 1e-9) return;
    const int64_t most = std::min(c[k].upper, cap / c[k].weight);
    for (int64_t n = most; n >= 0; --n) {
      take[k] = n;
      run(k + 1, cap - n * c[k].weight, value + n * c[k].value);
      if (nodes > nodeLimit) break;
    }
    take[k] = 0;
  }
};

}  // namespace

KnapsackResult solveKnapsack(const std::vector<double>& value, const std::vector<int64_t>& weight,
                             const std::vector<int64_t>& upper, int64_t capacity,
                             int64_t nodeLimit) {
  KnapsackResult r;
  r.take.assign(value.size(), 0);
  if (capacity <= 0) return r;
  std::vector<Candidate> c;
  int64_t g = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] <= kEps || upper[i] <= 0 || weight[i] <= 0 || weight[i] > capacity) continue;
    c.push_back({int(i), value[i], weight[i], std::min(upper[i], capacity / weight[i])});
    g = std::gcd(g, weight[i]);
  }
  if (c.empty()) return r;
  // Common factor of the weights: the capacity counts only in whole multiples of it.
  const int64_t cap = capacity / g;
  int64_t partCount = 0;
  for (auto& it : c) {
    it.weight /= g;
    for (int64_t left = it.upper, k = 1; left > 0; k *= 2) {
      left -= std::min(k, left);
      ++partCount;
    }
  }
  if ((cap + 1) * partCount <= 6'000'000) {
    KnapsackResult t = byTable(c, cap, value.size());
    t.work = (cap + 1) * partCount;
    return t;
  }

  std::stable_sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
    return a.value * b.weight > b.value * a.weight;
  });
  BranchAndBound bb{c, nodeLimit, 0, 0, {}, {}};
  bb.take.assign(c.size(), 0);
  bb.bestTake = bb.take;
  bb.run(0, cap, 0);
  r.exact = bb.nodes <= nodeLimit;
  r.work = bb.nodes * int64_t(c.size());
  r.value = bb.bestValue;
  for (size_t k = 0; k < c.size(); ++k) r.take[c[k].item] = bb.bestTake[k];
  return r;
}

}  // namespace cutopt
