#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "platform/cutopt/solver_parts.h"
#include "platform/cutopt/splitmix.h"

// A plan of a given number of sticks that wastes at most what the order leaves over: when
// the pieces add up to (nearly) a whole number of sticks, every stick at that number must
// be filled (nearly) exactly, which rounding the relaxation rarely hits. The sticks are
// filled one at a time, each around the longest piece still open, with the fills of its
// room that waste no more than the slack left, fullest and longest pieces first. A state
// that is proven a dead end is remembered; the search restarts with a growing limit of
// sticks tried and a shuffled order of the fills, so that one bad early stick does not hold
// the whole search.
namespace cutopt {
namespace {

// Ticks (the budget's unit) for one step of the search over a stick's fills, and per
// length for setting up a stick.
constexpr double kStepTicks = 12;
// Ticks for each stick tried, besides its steps (its state looked up, its fills kept).
constexpr double kNodeTicks = 800;
// The fills of one stick looked at: at most this many steps and this many fills.
constexpr int64_t kStepsPerStick = 4000;
constexpr size_t kFillsPerStick = 24;
// Fills counted per room when choosing the stick to fill next.
constexpr size_t kProbeFills = 4;
// The sums the open pieces can make are kept for every group, up to this many words.
constexpr size_t kMostWords = size_t(1) << 22;
// Sticks tried in the first round, and the growth from round to round.
constexpr double kFirstRoundSticks = 2000;
constexpr double kRoundGrowth = 1.4;
// The growth stops here (far beyond any budget), before the count would overflow.
constexpr double kMostRoundSticks = 1e12;

class ExactFill {
 public:
  ExactFill(const Problem& p, const std::vector<int64_t>& demand, double& work, double limit)
      : demand_(demand), work_(work), limit_(limit) {
    capacity_ = p.stock[0].capacity;
    const int64_t kerf = p.stock[0].kerf;
    std::vector<int> order(p.items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return p.items[a].length > p.items[b].length; });
    SplitMix keys{0x5eed};
    groupOf_.assign(p.items.size(), -1);
    for (int i : order) {
      if (demand[i] <= 0) continue;
      const int64_t s = p.items[i].length + kerf;
      if (size_.empty() || size_.back() != s) {
        size_.push_back(s);
        left_.push_back(0);
        members_.emplace_back();
        key_.push_back(keys.next());
      }
      left_.back() += demand[i];
      members_.back().push_back(i);
      groupOf_[i] = int(size_.size()) - 1;
      total_ += demand[i] * s;
    }
    // Every sum of pieces is a multiple of their lengths' common divisor, so a row needs a bit
    // only for each such multiple (window orders, measured in fine units: 1 in 625).
    for (int64_t s : size_) unit_ = std::gcd(unit_, s);
    unit_ = std::max<int64_t>(unit_, 1);
    words_ = size_t(capacity_ / unit_ / 64 + 1);
    while (half_ < size_.size() && 2 * size_[half_] > capacity_) ++half_;
  }

  // Patterns tried first, most favoured first (weights from the relaxation).
  void favour(const std::vector<Counts>& patterns, const std::vector<double>& weights) {
    std::vector<size_t> order(patterns.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return weights[a] > weights[b]; });
    byGroup_.assign(size_.size(), {});
    for (size_t k : order) {
      Fill f;
      bool known = true;
      for (const auto& [i, n] : patterns[k]) {
        if (groupOf_[i] < 0)
          known = false;
        else
          f.push_back({groupOf_[i], n});
      }
      if (!known || f.empty()) continue;
      std::sort(f.begin(), f.end());
      for (size_t a = 1; a < f.size(); ++a)
        if (f[a].first == f[a - 1].first) f[a].second += f[a - 1].second, f[a - 1].second = 0;
      f.erase(std::remove_if(f.begin(), f.end(), [](const auto& e) { return e.second == 0; }),
              f.end());
      for (const auto& [g, n] : f) byGroup_[g].push_back(favoured_.size());
      favoured_.push_back(std::move(f));
    }
  }

  // The rows of reachable sums take this many words.
  size_t tableWords() const { return (size_.size() + 1) * words_; }

  ExactFillResult run(int64_t sticks, std::vector<Cut>& cuts) {
    if (size_.empty()) return ExactFillResult::Found;
    const int64_t slack = sticks * capacity_ - total_;
    if (size_.front() > capacity_ || slack < 0) return ExactFillResult::Impossible;
    reach_.assign(tableWords(), 0);
    reach_[size_.size() * words_] = 1;  // nothing cut: a sum of zero
    stale_ = int(size_.size()) - 1;
    double stickLimit = kFirstRoundSticks;
    for (int round = 0; work_ < limit_; ++round) {
      // Every round costs work, even one that meets only dead states at once: rounds must
      // end in the budget however little each of them looks at.
      work_ += kNodeTicks;
      shuffle_ = SplitMix{uint64_t(round) * 7919 + 1};
      round_ = round;
      sticksLeft_ = int64_t(std::min(stickLimit, kMostRoundSticks));
      const Outcome o = search(sticks, slack);
      if (o == Outcome::Found) {
        cuts = plan();
        return ExactFillResult::Found;
      }
      if (o == Outcome::Proven) return ExactFillResult::Impossible;
      stickLimit *= kRoundGrowth;
    }
    return ExactFillResult::GaveUp;
  }

 private:
  enum class Outcome { Found, Proven, GaveUp };
  using Fill = std::vector<std::pair<int, int64_t>>;  // groups and copies

  void apply(const Fill& f, int sign) {
    for (const auto& [g, n] : f) {
      left_[g] -= sign * n;
      hash_ -= uint64_t(sign * n) * key_[g];
      stale_ = std::max(stale_, g);
    }
  }

  // Row g: the sums the open pieces of groups g on can make (bit k of the row: k units).
  uint64_t* row(size_t g) { return &reach_[g * words_]; }

  // Rows from `g` on brought up to date: each is the next one shifted by every count of
  // its group's pieces, in parts of 1, 2, 4, ... pieces.
  void refresh(int g) {
    for (int r = stale_; r >= g; --r) {
      uint64_t* to = row(size_t(r));
      const uint64_t* from = row(size_t(r) + 1);
      std::copy(from, from + words_, to);
      int64_t copies = std::min(left_[r], capacity_ / size_[r]);
      int64_t shifts = 0;
      for (int64_t part = 1; copies > 0; part *= 2, ++shifts) {
        const int64_t k = std::min(part, copies);
        copies -= k;
        shiftOr(to, k * size_[r] / unit_);
      }
      // The copy and each shift pass over the whole row.
      work_ += double(words_) * double(1 + shifts);
    }
    stale_ = std::min(stale_, g - 1);
  }

  void shiftOr(uint64_t* bits, int64_t by) const {
    const size_t whole = size_t(by / 64), part = size_t(by % 64);
    if (whole >= words_) return;
    for (size_t i = words_; i-- > whole;) {
      uint64_t v = bits[i - whole] << part;
      if (part > 0 && i > whole) v |= bits[i - whole - 1] >> (64 - part);
      bits[i] |= v;
    }
  }

  // Whether row g holds a sum from `lo` to `hi` (in length; the row's bits count units).
  bool reaches(size_t g, int64_t lo, int64_t hi) {
    const uint64_t* bits = row(g);
    if (hi < 0) return false;  // a room already overfull: nothing to look at
    lo = (std::max<int64_t>(lo, 0) + unit_ - 1) / unit_;
    hi /= unit_;
    if (lo > hi) return false;  // no multiple of the unit in the range
    work_ += double(hi - lo) / 64;
    for (int64_t k = lo; k <= hi; ++k) {
      if ((k & 63) == 0 && k + 63 <= hi) {
        if (bits[k / 64]) return true;
        k += 63;
        continue;
      }
      if (bits[k / 64] >> (k & 63) & 1) return true;
    }
    return false;
  }

  Outcome search(int64_t sticks, int64_t slack) {
    size_t first = 0;
    while (first < size_.size() && left_[first] == 0) ++first;
    if (first == size_.size()) return Outcome::Found;
    if (sticks == 0) return Outcome::Proven;
    const uint64_t state = hash_ ^ (uint64_t(sticks) * 0x9E3779B97F4A7C15ull);
    if (dead_.count(state)) return Outcome::Proven;
    if (work_ >= limit_ || sticksLeft_-- <= 0) return Outcome::GaveUp;
    work_ += kNodeTicks + double(first);

    // Pieces longer than half a stick each open a stick of their own, filled from the
    // shorter pieces: the one whose room has the fewest fills goes first (a room without
    // one ends the branch). Without such pieces the longest open piece opens the stick.
    refresh(int(first));
    size_t open = first;
    if (2 * size_[first] > capacity_) {
      size_t fewest = kProbeFills + 1;
      for (size_t g = first; g < half_; ++g) {
        if (left_[g] == 0) continue;
        const size_t n = fillsOf(half_, capacity_ - size_[g], slack, kProbeFills);
        if (n == 0 && !truncated_) return dead(state);
        if (n < fewest) fewest = n, open = g;
        if (n <= 1) break;
      }
    }
    const Fill opener{{int(open), 1}};
    apply(opener, 1);
    refresh(int(first));
    fillsOf(2 * size_[open] > capacity_ ? half_ : open, capacity_ - size_[open], slack,
            kFillsPerStick);
    std::vector<Fill> fills = favouredFills(open, slack);
    for (Fill& f : fills_)
      if (std::find(fills.begin(), fills.end(), f) == fills.end()) fills.push_back(std::move(f));
    const bool every = !truncated_;
    if (round_ > 0 && fills.size() > 1) {
      // Later rounds take the fills in a shuffled order that still leans to the first ones.
      std::vector<std::pair<double, size_t>> keyed;
      for (size_t k = 0; k < fills.size(); ++k)
        keyed.push_back({double(k) + double(shuffle_.next() % 1000) * 0.004 * double(round_), k});
      std::stable_sort(keyed.begin(), keyed.end());
      std::vector<Fill> shuffled;
      for (const auto& kv : keyed) shuffled.push_back(fills[kv.second]);
      fills = std::move(shuffled);
    }
    Outcome result = every ? Outcome::Proven : Outcome::GaveUp;
    for (const Fill& f : fills) {
      int64_t used = 0;
      for (const auto& [g, n] : f) used += n * size_[g];
      const int64_t waste = capacity_ - size_[open] - used;
      apply(f, 1);
      Fill stick = f;
      stick.insert(stick.begin(), {int(open), 1});
      stack_.push_back(std::move(stick));
      const Outcome o = search(sticks - 1, slack - waste);
      if (o == Outcome::Found) return o;
      stack_.pop_back();
      apply(f, -1);
      if (o == Outcome::GaveUp) {
        result = Outcome::GaveUp;
        if (work_ >= limit_ || sticksLeft_ <= 0) break;
      }
    }
    apply(opener, -1);
    return result == Outcome::Proven ? dead(state) : result;
  }

  // The favoured patterns with a piece of group `open` that fit what is open, without that
  // piece.
  std::vector<Fill> favouredFills(size_t open, int64_t slack) {
    std::vector<Fill> fills;
    if (byGroup_.empty()) return fills;
    const int64_t room = capacity_ - size_[open];
    for (size_t k : byGroup_[open]) {
      Fill rest;
      int64_t used = 0;
      bool fits = true;
      for (auto [g, n] : favoured_[k]) {
        if (size_t(g) == open) --n;
        if (n == 0) continue;
        if (n > left_[g]) fits = false;
        rest.push_back({g, n});
        used += n * size_[g];
      }
      work_ += kStepTicks * double(rest.size() + 1);
      if (!fits || used > room || room - used > slack) continue;
      if (std::find(fills.begin(), fills.end(), rest) == fills.end()) fills.push_back(rest);
      if (fills.size() >= kFillsPerStick) break;
    }
    return fills;
  }

  Outcome dead(uint64_t state) {
    dead_.insert(state);
    return Outcome::Proven;
  }

  // How many fills of `room` from group `g` on there are, counting up to `most` (into
  // `fills_`; `truncated_` when the count stopped short).
  size_t fillsOf(size_t g, int64_t room, int64_t slack, size_t most) {
    fills_.clear();
    steps_ = 0;
    truncated_ = false;
    current_.clear();
    mostFills_ = most;
    collect(g, room, slack);
    work_ += kStepTicks * double(steps_);
    return fills_.size();
  }

  // The fills of `room` from group `g` on (longer pieces first, as many copies as fit
  // first) that leave at most `slack` of it unused.
  void collect(size_t g, int64_t room, int64_t slack) {
    for (; g < size_.size(); ++g) {
      if (fills_.size() >= mostFills_ || ++steps_ > kStepsPerStick) {
        truncated_ = true;
        return;
      }
      if (!reaches(g, room - slack, room)) return;  // the rest cannot fill it
      if (left_[g] == 0 || size_[g] > room) continue;
      const int64_t most = std::min(left_[g], room / size_[g]);
      for (int64_t n = most; n >= 1; --n) {
        const int64_t rest = room - n * size_[g];
        if (!reaches(g + 1, rest - slack, rest)) continue;
        current_.push_back({int(g), n});
        collect(g + 1, room - n * size_[g], slack);
        current_.pop_back();
        if (truncated_) return;
      }
    }
    if (room <= slack) fills_.push_back(current_);
  }

  std::vector<Cut> plan() const {
    std::vector<int64_t> demand = demand_;
    std::vector<Cut> cuts;
    for (const Fill& stick : stack_) {
      Counts c;
      for (const auto& [g, n] : stick) {
        int64_t want = n;
        for (int i : members_[g]) {
          const int64_t k = std::min(want, demand[i]);
          if (k <= 0) continue;
          demand[i] -= k, want -= k;
          auto at = std::lower_bound(c.begin(), c.end(), std::make_pair(i, int64_t(0)));
          if (at != c.end() && at->first == i)
            at->second += k;
          else
            c.insert(at, {i, k});
          if (want == 0) break;
        }
      }
      cuts.push_back({0, std::move(c), 1});
    }
    return cuts;
  }

  const std::vector<int64_t>& demand_;
  double& work_;
  double limit_;
  int64_t capacity_ = 0, total_ = 0;
  std::vector<int64_t> size_, left_;  // per group of equal sizes, longest first
  std::vector<std::vector<int>> members_;
  std::vector<int> groupOf_;  // per item; -1 when it has nothing open
  std::vector<Fill> favoured_;
  std::vector<std::vector<size_t>> byGroup_;  // per group, the favoured patterns with it
  std::vector<uint64_t> key_;
  int64_t unit_ = 0;  // the pieces' lengths' common divisor: one bit of a row
  size_t words_ = 0;
  std::vector<uint64_t> reach_;  // per group, then one empty row: see row()
  int stale_ = -1;               // rows up to this one need refreshing
  uint64_t hash_ = 0;
  std::unordered_set<uint64_t> dead_;
  std::vector<Fill> stack_, fills_;
  Fill current_;
  int64_t steps_ = 0, sticksLeft_ = 0;
  size_t mostFills_ = 0;
  size_t half_ = 0;  // the first group of at most half a stick
  bool truncated_ = false;
  int round_ = 0;
  SplitMix shuffle_;
};

}  // namespace

ExactFillResult exactFill(const Problem& p, const std::vector<int64_t>& demand, int64_t sticks,
                          const std::vector<Counts>& favoured, const std::vector<double>& weights,
                          std::vector<Cut>& cuts, double& work, double workLimit) {
  if (p.stock.size() != 1) return ExactFillResult::GaveUp;
  ExactFill search(p, demand, work, workLimit);
  if (search.tableWords() > kMostWords) return ExactFillResult::GaveUp;
  search.favour(favoured, weights);
  return search.run(sticks, cuts);
}

}  // namespace cutopt
