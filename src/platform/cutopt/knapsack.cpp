#include "platform/cutopt/knapsack.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace cutopt {
namespace {

constexpr double kEps = 1e-12;
constexpr double kTolerance = 1e-9;
// A partial fill looked at costs about as much as this many table cells.
constexpr int64_t kFillCost = 32;
// Tables up to this size are filled at once; larger ones only when the search over fills
// gives up, up to the larger size.
constexpr int64_t kQuickTable = 300'000;
constexpr int64_t kLargestTable = 40'000'000;
// The depth-first search gives up after this share of the work limit, or this much work a
// part of an item, whichever is less.
constexpr int64_t kDepthShare = 4;
// A branch of the depth-first search costs about as much as this many table cells.
constexpr int64_t kNodeCost = 48;
constexpr int64_t kDepthWork = 2000;
// An item that search passes over for not fitting costs about this much. On long sticks of
// hundreds of lengths it passes over thousands a pattern, which took two to three times the
// work of the branches counted.
constexpr int64_t kPassCost = 1;
// Patterns of fewer pieces than this are searched piece by piece first.
constexpr int64_t kFewPieces = 8;
// Patterns of more pieces on sticks too long for the table are searched piece by piece,
// after the depth-first search, with this share of the work left (on top of the limit: the
// undominated fills keep what they had). Its branches then look over many lengths each: they
// take about half as much again as they count.
constexpr int64_t kPieceShare = 3;
constexpr int64_t kManyPiecesCost = 3, kManyPiecesPer = 2;

// std::upper_bound for an answer that usually lies near `first`: steps of doubling length, then
// a binary search within the last.
template <class It, class T>
It nearUpperBound(It first, It last, const T& value) {
  for (std::ptrdiff_t step = 1;; step *= 2) {
    if (last - first <= step) return std::upper_bound(first, last, value);
    if (value < first[step]) return std::upper_bound(first, first + step, value);
    first += step;
  }
}

// An item's copies split into parts of 1, 2, 4, ... copies, each taken at most once.
struct Part {
  int item;
  int64_t copies;
  int64_t weight;
  double value;
};

// A fill topped up with whatever still fits in `room`, entry by entry in the order of
// `list`; `entry` gives an entry's item, the weight of one copy and the copies allowed.
struct TopUpEntry {
  int item;
  int64_t unit;
  int64_t upper;
};

template <class List, class Entry>
void topUp(std::vector<int64_t>& take, int64_t room, const List& list, Entry entry) {
  for (const auto& e : list) {
    const TopUpEntry t = entry(e);
    if (t.unit > room) continue;  // most entries, once the fill is nearly full: no division
    const int64_t more = std::min(t.upper - take[t.item], room / t.unit);
    if (more > 0) take[t.item] += more, room -= more * t.unit;
  }
}

// A further fill, kept when it differs from the best and from those kept before.
void addOther(KnapsackResult& r, std::vector<int64_t> take) {
  if (take != r.take && std::find(r.others.begin(), r.others.end(), take) == r.others.end())
    r.others.push_back(std::move(take));
}

// The fill of `w` units read back from the table, topped up with whatever still fits.
std::vector<int64_t> tableFill(const std::vector<Part>& parts, const std::vector<uint8_t>& took,
                               size_t width, int64_t cap, int64_t w, size_t itemCount,
                               const std::vector<int64_t>& upper) {
  std::vector<int64_t> take(itemCount, 0);
  int64_t room = cap - w;
  for (size_t j = parts.size(); j-- > 0;) {
    if (took[j * width + w]) {
      take[parts[j].item] += parts[j].copies;
      w -= parts[j].weight;
    }
  }
  room += w;
  topUp(take, room, parts, [&](const Part& p) {
    return TopUpEntry{p.item, p.weight / p.copies, upper[p.item]};
  });
  return take;
}

// Dynamic programme over capacity; a choice table rebuilds the answer. Further fills are
// read back from the heaviest weights at which the best value rises.
KnapsackResult byTable(const std::vector<Part>& parts, int64_t cap, size_t itemCount,
                       const std::vector<int64_t>& upper, const KnapsackOptions& o) {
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
  r.value = best[cap];
  r.work = int64_t(width * parts.size());
  int64_t at = cap;
  while (at > 0 && best[at - 1] >= best[at] - kEps) --at;
  r.take = tableFill(parts, took, width, cap, at, itemCount, upper);
  for (int64_t w = at - 1; w > 0 && int(r.others.size()) < o.others; --w) {
    if (best[w] <= o.threshold + kTolerance) break;
    if (best[w] <= best[w - 1] + kEps) continue;
    addOther(r, tableFill(parts, took, width, cap, w, itemCount, upper));
  }
  return r;
}

// The undominated partial fills, part by part in order of value per unit of weight. A fill
// is dropped when a lighter one is worth at least as much, or when even its fractional
// completion cannot beat the best fill found (or the threshold).
class FillSearch {
 public:
  FillSearch(std::vector<Part> parts, int64_t cap, const KnapsackOptions& o)
      : parts_(std::move(parts)), cap_(cap), options_(o) {
    std::stable_sort(parts_.begin(), parts_.end(), [](const Part& a, const Part& b) {
      const double l = a.value * double(b.weight), r = b.value * double(a.weight);
      return l != r ? l > r : a.weight > b.weight;
    });
    weightSum_.assign(parts_.size() + 1, 0);
    valueSum_.assign(parts_.size() + 1, 0);
    for (size_t k = 0; k < parts_.size(); ++k) {
      weightSum_[k + 1] = weightSum_[k] + parts_[k].weight;
      valueSum_[k + 1] = valueSum_[k] + parts_[k].value;
    }
  }

  // Fills `r` (value, take, others, exact, work) for `itemCount` items.
  void run(KnapsackResult& r, const std::vector<int64_t>& upper,
           const std::vector<int64_t>& weight);

 private:
  struct Fill {
    int64_t weight;
    double value;
    int32_t node;
  };
  struct Node {
    int32_t part;
    int32_t parent;
  };

  double rate(size_t k) const { return parts_[k].value / double(parts_[k].weight); }
  // The fractional fill of `room` with parts k and after.
  double bound(size_t k, int64_t room) const {
    if (k >= parts_.size()) return 0;
    const auto end = nearUpperBound(weightSum_.begin() + k, weightSum_.end(), weightSum_[k] + room);
    const size_t t = size_t(end - weightSum_.begin()) - 1;
    double b = valueSum_[t] - valueSum_[k];
    if (t < parts_.size()) b += double(room - (weightSum_[t] - weightSum_[k])) * rate(t);
    return b;
  }
  bool wanted(double value) const {
    return options_.others > 0 && value > options_.threshold + kTolerance &&
           (pool_.size() <= size_t(options_.others) || value > pool_.back().value);
  }
  void offer(double value, int32_t node) {
    if (!wanted(value)) return;
    auto at = std::upper_bound(pool_.begin(), pool_.end(), value,
                               [](double v, const Fill& f) { return v > f.value; });
    pool_.insert(at, {0, value, node});
    if (pool_.size() > size_t(options_.others) + 1) pool_.pop_back();
  }
  std::vector<int64_t> takeOf(int32_t node, size_t itemCount) const {
    std::vector<int64_t> take(itemCount, 0);
    for (; node >= 0; node = nodes_[node].parent)
      take[parts_[nodes_[node].part].item] += parts_[nodes_[node].part].copies;
    return take;
  }

  std::vector<Part> parts_;
  int64_t cap_;
  KnapsackOptions options_;
  std::vector<int64_t> weightSum_;
  std::vector<double> valueSum_;
  std::vector<Node> nodes_;
  std::vector<Fill> pool_;
};

void FillSearch::run(KnapsackResult& r, const std::vector<int64_t>& upper,
                     const std::vector<int64_t>& weight) {
  const size_t count = parts_.size();
  // The greedy fill in rate order is the first best.
  double best = 0;
  int32_t bestNode = -1;
  {
    int64_t room = cap_;
    for (size_t k = 0; k < count; ++k)
      if (parts_[k].weight <= room) {
        room -= parts_[k].weight;
        best += parts_[k].value;
        nodes_.push_back({int32_t(k), bestNode});
        bestNode = int32_t(nodes_.size()) - 1;
      }
  }
  std::vector<Fill> fills{{0, 0.0, -1}}, next;
  int64_t work = 0;
  bool exact = true;
  for (size_t j = 0; j < count && !fills.empty(); ++j) {
    work += int64_t(fills.size()) * kFillCost;
    if (work > options_.workLimit) {
      exact = false;
      break;
    }
    const Part& p = parts_[j];
    const double nextRate = j + 1 < count ? rate(j + 1) : 0.0;
    const size_t takeEnd =
        size_t(std::upper_bound(fills.begin(), fills.end(), cap_ - p.weight,
                                [](int64_t w, const Fill& f) { return w < f.weight; }) -
               fills.begin());
    next.clear();
    double top = -1;  // the most a lighter fill is worth
    size_t a = 0, b = 0;
    while (a < fills.size() || b < takeEnd) {
      bool take = false;
      if (b < takeEnd && a < fills.size()) {
        const int64_t wa = fills[a].weight, wb = fills[b].weight + p.weight;
        take = wb < wa || (wb == wa && fills[b].value + p.value > fills[a].value);
      } else {
        take = b < takeEnd;
      }
      Fill f = take ? Fill{fills[b].weight + p.weight, fills[b].value + p.value, -1} : fills[a];
      const int32_t parent = take ? fills[b].node : -1;
      take ? ++b : ++a;
      if (f.value <= top + kEps) continue;
      top = f.value;
      const bool newBest = f.value > best + kEps;
      const double floor = std::max(options_.threshold, newBest ? f.value : best);
      const int64_t room = cap_ - f.weight;
      const bool promising = f.value + double(room) * nextRate > floor + kTolerance &&
                             f.value + bound(j + 1, room) > floor + kTolerance;
      // A fill leaves the search here unless it is promising: then it is a candidate for
      // the further fills.
      const bool pooled = !promising && wanted(f.value);
      if (take && (newBest || pooled || promising)) {
        nodes_.push_back({int32_t(j), parent});
        f.node = int32_t(nodes_.size()) - 1;
      }
      if (newBest) {
        best = f.value;
        bestNode = f.node;
      }
      if (pooled) offer(f.value, f.node);
      if (promising) next.push_back(f);
    }
    fills.swap(next);
  }
  for (const Fill& f : fills) offer(f.value, f.node);
  r.work = work;
  r.exact = exact;
  r.value = best;
  r.take = takeOf(bestNode, upper.size());
  // Further fills: each topped up with whatever still fits, kept when new.
  for (const Fill& f : pool_) {
    if (int(r.others.size()) >= options_.others) break;
    std::vector<int64_t> take = takeOf(f.node, upper.size());
    int64_t room = cap_;
    for (size_t i = 0; i < take.size(); ++i) room -= take[i] * weight[i];
    topUp(take, room, parts_, [&](const Part& p) {
      return TopUpEntry{p.item, p.weight / p.copies, upper[p.item]};
    });
    addOther(r, std::move(take));
  }
}

// What the searches over items share: the items with copies allowed, the best fill and the
// further fills worth keeping, the fill the search stands on, and the work done.
class ItemSearch {
 protected:
  struct Item {
    int item;
    int64_t weight;
    double value;
    int64_t upper;
  };
  using Fill = std::vector<std::pair<size_t, int64_t>>;  // copies, by place in `items_`

  ItemSearch(const std::vector<double>& value, const std::vector<int64_t>& weight,
             const std::vector<int64_t>& upper, int64_t cap, const KnapsackOptions& o)
      : cap_(cap), options_(o) {
    for (size_t i = 0; i < value.size(); ++i)
      if (upper[i] > 0 && value[i] > kEps)
        items_.push_back({int(i), weight[i], value[i], upper[i]});
  }

  // Fills `r` for `itemCount` items; false when the work limit cut the search short.
  bool report(KnapsackResult& r, size_t itemCount) const {
    r.work = work_;
    r.exact = !stopped_;
    r.value = best_;
    r.take.assign(itemCount, 0);
    for (const auto& [k, c] : bestFill_) r.take[items_[k].item] += c;
    for (const auto& [v, fill] : pool_) {
      if (int(r.others.size()) >= options_.others) break;
      std::vector<int64_t> take(itemCount, 0);
      int64_t room = cap_;
      for (const auto& [k, c] : fill) take[items_[k].item] += c, room -= c * items_[k].weight;
      topUp(take, room, items_, [](const Item& it) {
        return TopUpEntry{it.item, it.weight, it.upper};
      });
      addOther(r, std::move(take));
    }
    return r.exact;
  }
  bool wanted(double value) const {
    return options_.others > 0 && value > options_.threshold + kTolerance &&
           (pool_.size() <= size_t(options_.others) || value > pool_.back().first);
  }
  // The fill the search stands on is complete and worth `value`.
  void leaf(double value) {
    if (value > best_ + kEps) {
      if (!bestFill_.empty() && wanted(best_)) offer(best_, std::move(bestFill_));
      best_ = value;
      bestFill_ = path_;
    } else if (wanted(value)) {
      offer(value, path_);
    }
  }
  // Takes `fill` by reference: with one per first piece most offers are turned down, and only
  // those kept are copied.
  template <class F>
  void offer(double value, F&& fill) {
    if (onePerFirst_ && !fill.empty()) {
      // The pool's fill of the same first piece, if any, is found only when it is replaced.
      double& kept = firstKept_[fill[0].first];
      if (kept >= value) return;
      if (kept != kNoneKept)
        pool_.erase(std::find_if(pool_.begin(), pool_.end(), [&](const auto& f) {
          return !f.second.empty() && f.second[0].first == fill[0].first;
        }));
      kept = value;
    }
    auto at = std::upper_bound(pool_.begin(), pool_.end(), value,
                               [](double v, const auto& f) { return v > f.first; });
    pool_.insert(at, {value, Fill(std::forward<F>(fill))});
    if (pool_.size() > size_t(options_.others) + 1) {
      if (onePerFirst_ && !pool_.back().second.empty())
        firstKept_[pool_.back().second[0].first] = kNoneKept;
      pool_.pop_back();
    }
  }
  // False once the work limit is reached.
  bool spend(int64_t work) {
    work_ += work;
    if (work_ > options_.workLimit) stopped_ = true;
    return !stopped_;
  }
  // Fills worth at most this are of no interest.
  double floor() const { return std::max(options_.threshold, best_) + kTolerance; }
  // Puts the items in the search's order, and their weights beside them in `weights_`.
  template <class Less>
  void orderItems(Less less) {
    std::stable_sort(items_.begin(), items_.end(), less);
    weights_.clear();
    for (const Item& it : items_) weights_.push_back(it.weight);
  }

  int64_t cap_;
  KnapsackOptions options_;
  std::vector<Item> items_;
  std::vector<int64_t> weights_;  // the items' weights, in the same order (looked over most)
  double best_ = 0;
  Fill bestFill_, path_;  // the best fill, and the one the search stands on
  std::vector<std::pair<double, Fill>> pool_;
  int64_t work_ = 0;
  bool stopped_ = false;
  // Keep at most one further fill for each first piece: the value of the one kept, by place in
  // `items_`, or kNoneKept.
  bool onePerFirst_ = false;
  static constexpr double kNoneKept = -std::numeric_limits<double>::infinity();
  std::vector<double> firstKept_;
};

// Depth first over the items in order of value per unit of weight, as many copies of each
// as fit first, each branch cut off by its fractional bound. When a pattern holds few
// pieces of many lengths this proves the best fill long before the undominated fills would
// be listed; when it does not, it gives up at its work limit.
class DepthSearch : ItemSearch {
 public:
  DepthSearch(const std::vector<double>& value, const std::vector<int64_t>& weight,
              const std::vector<int64_t>& upper, int64_t cap, const KnapsackOptions& o)
      : ItemSearch(value, weight, upper, cap, o) {
    orderItems([](const Item& a, const Item& b) {
      const double l = a.value * double(b.weight), r = b.value * double(a.weight);
      return l != r ? l > r : a.weight > b.weight;
    });
    const size_t n = items_.size();
    weightSum_.assign(n + 1, 0);
    valueSum_.assign(n + 1, 0);
    lightest_.assign(n + 1, std::numeric_limits<int64_t>::max());
    for (size_t k = 0; k < n; ++k) {
      weightSum_[k + 1] = weightSum_[k] + items_[k].weight * items_[k].upper;
      valueSum_[k + 1] = valueSum_[k] + items_[k].value * double(items_[k].upper);
    }
    for (size_t k = n; k-- > 0;) lightest_[k] = std::min(lightest_[k + 1], items_[k].weight);
    // Each item's next lighter one: from the last item back, a stack of the later items each
    // lighter than those between it and the item.
    lighter_.assign(n, n);
    std::vector<size_t> after;
    for (size_t k = n; k-- > 0;) {
      while (!after.empty() && weights_[after.back()] >= weights_[k]) after.pop_back();
      if (!after.empty()) lighter_[k] = after.back();
      after.push_back(k);
    }
  }

  // The items passed over count as work done, but not towards the search's own limit, which
  // is set in branches.
  bool run(KnapsackResult& r, size_t itemCount) {
    visit(0, cap_, 0.0);
    const bool settled = report(r, itemCount);
    r.work += passed_ * kPassCost;
    return settled;
  }

 private:
  double bound(size_t k, int64_t room) const {
    const auto end = nearUpperBound(weightSum_.begin() + k, weightSum_.end(), weightSum_[k] + room);
    const size_t t = size_t(end - weightSum_.begin()) - 1;
    double b = valueSum_[t] - valueSum_[k];
    if (t < items_.size())
      b += double(room - (weightSum_[t] - weightSum_[k])) * items_[t].value /
           double(items_[t].weight);
    return b;
  }
  void visit(size_t k, int64_t room, double value) {
    if (stopped_ || !spend(kNodeCost)) return;
    const size_t from = k;
    k = firstFitting(k, room);
    passed_ += int64_t(k - from);
    if (k >= items_.size() || room < lightest_[k]) {
      leaf(value);
      return;
    }
    if (value + bound(k, room) <= floor()) return;
    const Item& it = items_[k];
    for (int64_t c = std::min(it.upper, room / it.weight); c >= 0 && !stopped_; --c) {
      if (c > 0) path_.push_back({k, c});
      visit(k + 1, room - c * it.weight, value + double(c) * it.value);
      if (c > 0) path_.pop_back();
      if (c > 0 &&
          value + double(c - 1) * it.value + bound(k + 1, room - (c - 1) * it.weight) <= floor())
        break;
    }
  }

  // The first item from `k` on that fits in `room`: the items up to the next lighter one weigh
  // at least as much as one too heavy, and are passed at once.
  size_t firstFitting(size_t k, int64_t room) const {
    const size_t n = weights_.size();
    while (k < n && weights_[k] > room) k = lighter_[k];
    return k;
  }

  std::vector<int64_t> weightSum_, lightest_;
  std::vector<size_t> lighter_;  // each item's next lighter one (the item count if none)
  std::vector<double> valueSum_;
  int64_t passed_ = 0;  // items passed over for not fitting
};

// Piece by piece, each fill's pieces in order of falling weight. Where at most one more
// piece fits, the best of the lengths short enough is looked up at once, which settles
// fills of a few long pieces out of hundreds of lengths; each branch is cut off by the best
// value per unit of weight of the pieces still allowed.
class PieceSearch : ItemSearch {
 public:
  PieceSearch(const std::vector<double>& value, const std::vector<int64_t>& weight,
              const std::vector<int64_t>& upper, int64_t cap, const KnapsackOptions& o)
      : ItemSearch(value, weight, upper, cap, o) {
    // Fills that share their longest piece are near copies to a relaxation; one of each
    // longest piece gives it more to choose from.
    onePerFirst_ = true;
    firstKept_.assign(items_.size(), kNoneKept);
    orderItems([](const Item& a, const Item& b) {
      return a.weight != b.weight ? a.weight > b.weight : a.value > b.value;
    });
    const size_t n = items_.size();
    bestRate_.assign(n + 1, 0.0);
    bestAt_.assign(n + 1, n);
    for (size_t k = n; k-- > 0;) {
      bestRate_[k] = std::max(bestRate_[k + 1], items_[k].value / double(items_[k].weight));
      bestAt_[k] = bestAt_[k + 1] < n && items_[bestAt_[k + 1]].value >= items_[k].value
                       ? bestAt_[k + 1]
                       : k;
    }
    for (const Item& it : items_) values_.push_back(it.value), left_.push_back(it.upper);
    while ((cap_ >> shift_) > kFitBuckets) ++shift_;
    fitFrom_.assign(size_t(cap_ >> shift_) + 2, 0);
    for (size_t b = 0, i = n; b < fitFrom_.size(); ++b) {
      while (i > 0 && weights_[i - 1] <= int64_t(b) << shift_) --i;
      fitFrom_[b] = i;
    }
  }

  bool run(KnapsackResult& r, size_t itemCount) {
    size_t first = 0;
    if (!items_.empty() && enter(0, cap_, 0.0, first)) branch(first, cap_, 0.0);
    return report(r, itemCount);
  }

 private:
  // The first piece from `k` on that fits in `room` (weights fall along `items_`).
  size_t firstFitting(size_t k, int64_t room) const {
    const size_t b = size_t(room >> shift_);
    const auto from = weights_.begin() + long(std::max(k, fitFrom_[b + 1]));
    const auto to = weights_.begin() + long(std::max(k, fitFrom_[b]));
    return size_t(std::partition_point(from, to, [&](int64_t w) { return w > room; }) -
                  weights_.begin());
  }
  // A fill worth `value` with `room` left, its pieces from `k` on: settled here when nothing or
  // at most one more piece fits or its bound falls short, else true with the first piece to
  // branch on. Most fills are settled here: inlined, they cost no call.
  [[gnu::always_inline]] bool enter(size_t k, int64_t room, double value, size_t& first) {
    if (!spend(kNodeCost)) return false;
    const size_t n = items_.size();
    first = firstFitting(k, room);
    if (first == k && first < n && left_[k] == 0) ++first;
    if (first >= n) {
      leaf(value);
      return false;
    }
    if (value + double(room) * bestRate_[first] <= floor()) return false;
    if (room < 2 * weights_[n - 1]) {
      // One more piece at most: the best of those that fit. Only it may become a further
      // fill: the same fill with another last piece adds little to a relaxation.
      path_.push_back({bestAt_[first], 1});
      leaf(value + values_[bestAt_[first]]);
      path_.pop_back();
      return false;
    }
    return true;
  }
  void branch(size_t first, int64_t room, double value) {
    const size_t n = items_.size();
    // The floor only rises in the branches below: it is read again after each.
    const int64_t* weights = weights_.data();
    const double* values = values_.data();
    const double* rate = bestRate_.data();
    int64_t* left = left_.data();
    double least = floor();
    for (size_t t = first; t < n && !stopped_; ++t) {
      if (value + double(room) * rate[t] <= least) break;
      if (left[t] == 0 || value + values[t] + double(room - weights[t]) * rate[t] <= least)
        continue;
      --left[t];
      path_.push_back({t, 1});
      size_t next = 0;
      if (enter(t, room - weights[t], value + values[t], next))
        branch(next, room - weights[t], value + values[t]);
      path_.pop_back();
      ++left[t];
      least = floor();
    }
  }

  std::vector<double> bestRate_;  // the best value per unit of weight from here on
  std::vector<size_t> bestAt_;    // the piece of most value from here on
  std::vector<double> values_;    // the items' values, in the order of `items_`
  std::vector<int64_t> left_;     // the copies of each item the fill may still take
  // For rooms in steps of 2^shift_ the first item that fits: a room's first fitting item lies
  // between those of the steps around it.
  static constexpr int64_t kFitBuckets = 1024;
  std::vector<size_t> fitFrom_;
  int shift_ = 0;
};

}  // namespace

KnapsackResult solveKnapsack(const std::vector<double>& value, const std::vector<int64_t>& weight,
                             const std::vector<int64_t>& upper, int64_t capacity,
                             const KnapsackOptions& options) {
  KnapsackResult r;
  r.take.assign(value.size(), 0);
  if (capacity <= 0) return r;
  int64_t g = 0;
  for (size_t i = 0; i < value.size(); ++i)
    if (value[i] > kEps && upper[i] > 0 && weight[i] > 0 && weight[i] <= capacity)
      g = std::gcd(g, weight[i]);
  if (g == 0) return r;
  // Common factor of the weights: the capacity counts only in whole multiples of it.
  const int64_t cap = capacity / g;
  std::vector<Part> parts;
  std::vector<int64_t> unitWeight(value.size(), 0), bound(value.size(), 0);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] <= kEps || upper[i] <= 0 || weight[i] <= 0 || weight[i] > capacity) continue;
    unitWeight[i] = weight[i] / g;
    bound[i] = std::min(upper[i], cap / unitWeight[i]);
    int64_t left = bound[i];
    for (int64_t k = 1; left > 0; k *= 2) {
      const int64_t n = std::min(k, left);
      parts.push_back({int(i), n, unitWeight[i] * n, value[i] * double(n)});
      left -= n;
    }
  }
  const int64_t cells = (cap + 1) * int64_t(parts.size());
  if (cells <= kQuickTable) return byTable(parts, cap, value.size(), bound, options);

  std::vector<double> unitValue(value.size(), 0);
  int64_t lightest = cap;
  for (size_t i = 0; i < value.size(); ++i) {
    unitValue[i] = bound[i] > 0 ? value[i] : 0;
    if (bound[i] > 0) lightest = std::min(lightest, unitWeight[i]);
  }
  int64_t spent = 0;
  KnapsackOptions o = options;
  if (cap < kFewPieces * lightest) {
    // A few long pieces a pattern: piece by piece, with the last one looked up. Its further
    // fills each have another longest piece, so twice as many are worth returning.
    o.workLimit = options.workLimit / 2;
    o.others = 2 * options.others;
    PieceSearch pieces(unitValue, unitWeight, bound, cap, o);
    if (pieces.run(r, value.size())) return r;
    spent = r.work;
    r = KnapsackResult{};
    r.take.assign(value.size(), 0);
  }
  // The depth-first search settles most patterns with a small part of the work; failing
  // that, the undominated fills.
  o.workLimit =
      std::min((options.workLimit - spent) / kDepthShare, int64_t(parts.size()) * kDepthWork);
  DepthSearch depth(unitValue, unitWeight, bound, cap, o);
  const bool settled = depth.run(r, value.size());
  r.work += spent;
  if (settled) return r;
  spent = r.work;
  int64_t extra = 0;  // work beyond the limit: the undominated fills keep theirs
  if (cap >= kFewPieces * lightest && cells > kLargestTable) {
    // Where no table can settle it: at nearly flat prices (a relaxation's late rounds) every
    // fill's fractional bound comes within a hair of the best and the undominated fills grow
    // many, while the best fill often holds a few long pieces and wastes next to nothing:
    // longest first finds it early and its bound then cuts off the fills of many short pieces.
    r = KnapsackResult{};
    r.take.assign(value.size(), 0);
    o = options;
    o.workLimit = std::max<int64_t>(0, options.workLimit - spent) / kPieceShare;
    PieceSearch pieces(unitValue, unitWeight, bound, cap, o);
    const bool done = pieces.run(r, value.size());
    extra = r.work * kManyPiecesCost / kManyPiecesPer;
    r.work = extra + spent;
    if (done) return r;
  }
  r = KnapsackResult{};
  r.take.assign(value.size(), 0);
  o = options;
  o.workLimit = std::max<int64_t>(0, options.workLimit - spent);
  if (cells <= kLargestTable) o.workLimit = std::min(o.workLimit, cells);
  FillSearch search(parts, cap, o);
  search.run(r, bound, unitWeight);
  r.work += spent + extra;
  if (r.exact || cells > kLargestTable) return r;
  // The fills grew too many: the table settles it.
  spent = r.work;
  KnapsackResult t = byTable(parts, cap, value.size(), bound, options);
  t.work += spent;
  return t;
}

}  // namespace cutopt
