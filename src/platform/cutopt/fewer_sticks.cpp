#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <span>

#include "platform/cutopt/solver_parts.h"
#include "platform/cutopt/splitmix.h"

// Fewer sticks by local search: the pieces of the least used stick go to the sticks with
// the most room even where they overfill them, and pieces are then moved and swapped
// between sticks while that lowers the total overfill. When it reaches zero the plan
// needs one stick less. When no move lowers it, the least bad move is taken, and a piece
// moved may not go back to the stick it left for a while, so the search does not turn
// back on itself.
namespace cutopt {
namespace {

class FewerSticks {
 public:
  FewerSticks(const Problem& p, double& work, double workLimit, int64_t patience)
      : capacity_(p.stock[0].capacity), work_(work), limit_(workLimit), patience_(patience) {
    for (const auto& it : p.items) size_.push_back(it.length + p.stock[0].kerf);
  }

  void run(std::vector<Cut>& cuts, int64_t target);

 private:
  struct Move {
    int from = -1, to = -1;
    int out[2] = {-1, -1};                                 // positions in `from` that go to `to`
    int back[2] = {-1, -1};                                // positions in `to` that go to `from`
    int64_t change = std::numeric_limits<int64_t>::max();  // in total overfill
    int64_t spread = 0;  // squared loads after the move: more gathers the room
  };

  // A set of up to two pieces of a stick (positions, -1 for none), its length, and its place
  // in the order listSets lists them.
  struct PieceSet {
    int first = -1, second = -1;
    int64_t length = 0;
    int order = 0;
  };

  int64_t over(int64_t load) const { return std::max<int64_t>(0, load - capacity_); }
  static size_t setCount(const std::vector<int>& stick, bool withNone);
  // Lists the sets at the start of `out` (grown to fit) and returns how many.
  size_t listSets(const std::vector<int>& stick, bool withNone, std::vector<PieceSet>& out) const;
  const std::vector<PieceSet>& setsByLength(size_t stick);
  static void sortByLength(PieceSet* sets, size_t n);
  void changed(size_t stick) { byLength_[stick].clear(); }
  void place(const std::vector<int>& pieces);
  void load(size_t stick, int64_t change);
  void listByLoad();
  void takeOut(size_t stick);
  void partners(int from);
  Move bestMove(int from, int64_t iteration);
  void apply(const Move& m, int64_t iteration);
  bool removeOverfill();

  int64_t capacity_;
  double& work_;
  double limit_;
  int64_t patience_;
  std::vector<int64_t> size_;
  std::vector<std::vector<int>> sticks_;  // the item of each piece, per stick
  std::vector<int64_t> load_;
  // The sticks by load, then number: a step finds the fullest and the roomiest sticks
  // without going over all of them. A stick goes by a number of its own there (`id_`, where
  // `at_` finds it): the numbers keep the sticks' order when one is taken out, so the others
  // need not be sorted anew.
  std::set<std::pair<int64_t, int>> byLoad_;
  std::vector<int> id_;
  std::vector<size_t> at_;
  int64_t overfill_ = 0;
  SplitMix sample_;  // the same sample for the same search
  // Per stick, the items that may not come back to it before the given iteration.
  std::vector<std::vector<std::pair<int, int64_t>>> tabu_;
  // The sets of the stick a move takes pieces from, and the sticks a move may involve, in
  // buffers kept from move to move.
  std::vector<PieceSet> outs_;
  std::vector<size_t> with_;
  // Per stick, its sets (none included) by length, listed when first asked for after the
  // stick changed: a move changes two sticks, and the next looks at mostly the same ones.
  std::vector<std::vector<PieceSet>> byLength_;
};

// Each piece, longest first, goes where it fits best, or else where the room is largest.
void FewerSticks::place(const std::vector<int>& pieces) {
  std::vector<int> order = pieces;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return size_[a] > size_[b]; });
  for (int i : order) {
    int pick = -1;
    for (size_t s = 0; s < sticks_.size(); ++s) {
      const int64_t room = capacity_ - load_[s];
      if (pick < 0) {
        pick = int(s);
        continue;
      }
      const int64_t best = capacity_ - load_[pick];
      const bool fits = room >= size_[i], bestFits = best >= size_[i];
      if (fits != bestFits ? fits : fits ? room < best : room > best) pick = int(s);
    }
    work_ += 3.0 * double(sticks_.size());
    overfill_ -= over(load_[pick]);
    sticks_[pick].insert(std::upper_bound(sticks_[pick].begin(), sticks_[pick].end(), i), i);
    changed(size_t(pick));
    load(size_t(pick), size_[i]);
    overfill_ += over(load_[pick]);
  }
}

// The sticks a move may involve: all of them in a small plan; in a large one those with
// the most room and a changing sample of the others, so a step costs the same at any size.
void FewerSticks::partners(int from) {
  constexpr size_t kRoomiest = 64, kSample = 96;
  const size_t n = sticks_.size();
  std::vector<size_t>& out = with_;
  out.clear();
  if (n - 1 <= kRoomiest + kSample) {
    for (size_t s = 0; s < n; ++s)
      if (s != size_t(from)) out.push_back(s);
    work_ += 6.0 * double(n);
    return;
  }
  auto it = byLoad_.begin();
  for (; out.size() < kRoomiest; ++it)
    if (at_[size_t(it->second)] != size_t(from)) out.push_back(at_[size_t(it->second)]);
  // The sample is drawn from the others: a draw among the roomiest is drawn again.
  const std::pair<int64_t, int> rest = *it;
  for (size_t k = 0; k < kSample;) {
    const size_t s = size_t(sample_.next() % n);
    if (int(s) == from || std::pair<int64_t, int>(load_[s], id_[s]) < rest) continue;
    out.push_back(s), ++k;
  }
  work_ += 20.0 * double(kRoomiest + kSample);
}

// Sets of up to two pieces of a stick: none (if asked), one, or a pair; a set of the same
// items as one listed already is left out.
size_t FewerSticks::listSets(const std::vector<int>& st, bool withNone,
                             std::vector<PieceSet>& out) const {
  // Written in place: the buffer only grows.
  const size_t n = st.size();
  out.resize(std::max(out.size(), 1 + n + n * (n - 1) / 2));
  PieceSet* set = out.data();
  int order = 0;
  if (withNone) *set++ = {-1, -1, 0, order++};
  for (size_t x = 0; x < n; ++x) {
    if (x > 0 && st[x] == st[x - 1]) continue;
    *set++ = {int(x), -1, size_[st[x]], order++};
  }
  for (size_t x = 0; x < n; ++x) {
    if (x > 0 && st[x] == st[x - 1]) continue;
    for (size_t y = x + 1; y < n; ++y)
      if (y == x + 1 || st[y] != st[y - 1])
        *set++ = {int(x), int(y), size_[st[x]] + size_[st[y]], order++};
  }
  return size_t(set - out.data());
}

// Sets of equal length keep their order. A stick's sets are mostly a handful, sorted in
// place without the temporary buffer a stable sort takes.
void FewerSticks::sortByLength(PieceSet* sets, size_t n) {
  auto shorter = [](const PieceSet& x, const PieceSet& y) { return x.length < y.length; };
  if (n > 32) return std::stable_sort(sets, sets + n, shorter);
  for (size_t i = 1; i < n; ++i) {
    const PieceSet set = sets[i];
    size_t j = i;
    for (; j > 0 && shorter(set, sets[j - 1]); --j) sets[j] = sets[j - 1];
    sets[j] = set;
  }
}

const std::vector<FewerSticks::PieceSet>& FewerSticks::setsByLength(size_t stick) {
  std::vector<PieceSet>& sets = byLength_[stick];
  if (sets.empty()) {
    sets.resize(listSets(sticks_[stick], true, sets));
    sortByLength(sets.data(), sets.size());
  }
  return sets;
}

// How many sets listSets lists for a stick: its distinct items, each alone and each with
// every later distinct item or a second copy of its own.
size_t FewerSticks::setCount(const std::vector<int>& st, bool withNone) {
  size_t distinct = 0, repeated = 0;
  for (size_t x = 0; x < st.size(); ++x) {
    if (x == 0 || st[x] != st[x - 1])
      ++distinct;
    else if (x == 1 || st[x - 1] != st[x - 2])
      ++repeated;
  }
  return (withNone ? 1 : 0) + distinct + distinct * (distinct - 1) / 2 + repeated;
}

// The move of the least change in overfill, then of the most spread; of equal ones, the one
// with the first partner, set going and set coming back in the order listed.
FewerSticks::Move FewerSticks::bestMove(int from, int64_t iteration) {
  Move best;
  // The place of the best move's partner and set going among all looked at, and of its set
  // coming back among the partner's.
  size_t bestGroup = 0;
  int bestOrder = 0;
  const auto& a = sticks_[from];
  auto allowed = [&](int item, int stick) {
    for (const auto& [i, until] : tabu_[stick])
      if (i == item && until > iteration) return false;
    return true;
  };
  // The sets going, by length (each keeps its place listed).
  const size_t outCount = listSets(a, false, outs_);
  sortByLength(outs_.data(), outCount);
  const std::span<const PieceSet> outs(outs_.data(), outCount);
  const int64_t mostOut = outCount > 0 ? outs.back().length : 0;
  // Every partner is charged for all its sets against all those going, listed or not.
  auto charge = [&](size_t backs) {
    work_ += 7.0 * double(outs.size() * backs) + 10.0 * double(backs) + 100.0;
  };
  size_t groups = 0;  // the places taken by the partners looked at before
  partners(from);
  for (size_t to : with_) {
    const auto& b = sticks_[to];
    const int64_t loadA = load_[from], loadB = load_[to];
    const int64_t excess = loadA - capacity_, room = capacity_ - loadB;
    const int64_t before = over(loadA) + over(loadB);
    // A move's change in overfill and its spread depend only on the length x it takes off
    // `from`: over(loadA - x) + over(loadB + x) is max(0, excess - x, x - room, excess - room),
    // so the x from 1 to `most` that change it by at most `change` form a range [lo, hi].
    auto within = [&](int64_t change, int64_t most, int64_t& lo, int64_t& hi) {
      const int64_t t = change + before;
      lo = std::max<int64_t>(1, excess - t), hi = std::min(most, room + t);
      return t >= 0 && t >= excess - room && lo <= hi;
    };
    // A stick no move into which can beat the best so far is only counted (the spread,
    // convex in x, is largest at an end of the range that ties the best's change).
    int64_t x0 = 0, x1 = 0;
    if (best.from >= 0 && !within(best.change - 1, mostOut, x0, x1)) {
      auto squares = [&](int64_t x) {
        return __int128(loadA - x) * (loadA - x) + __int128(loadB + x) * (loadB + x);
      };
      if (!within(best.change, mostOut, x0, x1) ||
          std::max(squares(x0), squares(x1)) < __int128(1024) * (best.spread + 1)) {
        const auto& listed = byLength_[to];
        charge(listed.empty() ? setCount(b, true) : listed.size());
        continue;
      }
    }
    const std::vector<PieceSet>& backs = setsByLength(to);
    charge(backs.size());
    const size_t base = groups;
    groups += outs.size();
    // The lengths x taken off `from` that change the overfill no more than the best so far:
    // from `fewest` to `room + t` (see within), none where `t` is negative or below the
    // excess less the room. Before any move, every x from 1 on.
    int64_t fewest = 1, roomT = std::numeric_limits<int64_t>::max();
    bool any = true;
    auto bound = [&] {
      const int64_t t = best.change + before;
      fewest = std::max<int64_t>(1, excess - t), roomT = room + t;
      any = t >= 0 && t >= excess - room;
    };
    if (best.from >= 0) bound();
    // The sets going and coming back both by length: the shortest set coming back that a set
    // going may meet only grows from one set going to the next (and as the best tightens).
    size_t first = 0;
    for (const PieceSet& o : outs) {
      if (!any) break;
      const int64_t lo = o.length;
      const int64_t least = lo > roomT ? lo - roomT : 0, most = lo - fewest;
      while (first < backs.size() && backs[first].length < least) ++first;
      if (first == backs.size()) break;
      if (backs[first].length > most) continue;
      if (!allowed(a[o.first], int(to)) || (o.second >= 0 && !allowed(a[o.second], int(to))))
        continue;
      const size_t group = base + size_t(o.order);
      for (size_t k = first; k < backs.size() && backs[k].length <= most; ++k) {
        const PieceSet& back = backs[k];
        const int64_t la = loadA - lo + back.length, lb = loadB + lo - back.length;
        const int64_t change = over(la) + over(lb) - before;
        if (change > best.change) continue;
        const int64_t spread = la * la / 1024 + lb * lb / 1024;
        if (change == best.change && spread < best.spread) continue;
        if (change == best.change && spread == best.spread &&
            (group > bestGroup || (group == bestGroup && back.order >= bestOrder)))
          continue;
        if (back.first >= 0 && !allowed(b[back.first], from)) continue;
        if (back.second >= 0 && !allowed(b[back.second], from)) continue;
        const bool tighter = best.from < 0 || change < best.change;
        best.from = from, best.to = int(to);
        best.out[0] = o.first, best.out[1] = o.second;
        best.back[0] = back.first, best.back[1] = back.second;
        best.change = change, best.spread = spread;
        bestGroup = group, bestOrder = back.order;
        if (tighter) bound();
      }
    }
  }
  return best;
}

void FewerSticks::load(size_t stick, int64_t change) {
  byLoad_.erase({load_[stick], id_[stick]});
  load_[stick] += change;
  byLoad_.insert({load_[stick], id_[stick]});
}

void FewerSticks::listByLoad() {
  byLoad_.clear();
  id_.resize(sticks_.size());
  at_.resize(sticks_.size());
  for (size_t s = 0; s < sticks_.size(); ++s) {
    id_[s] = int(s), at_[s] = s;
    byLoad_.insert({load_[s], int(s)});
  }
}

// Takes a stick out of the plan: the sticks after it move up one place.
void FewerSticks::takeOut(size_t stick) {
  byLoad_.erase({load_[stick], id_[stick]});
  sticks_.erase(sticks_.begin() + long(stick));
  byLength_.erase(byLength_.begin() + long(stick));
  load_.erase(load_.begin() + long(stick));
  id_.erase(id_.begin() + long(stick));
  for (size_t s = stick; s < id_.size(); ++s) at_[size_t(id_[s])] = s;
}

void FewerSticks::apply(const Move& m, int64_t iteration) {
  auto take = [&](int stick, const int(&pos)[2]) {
    std::vector<int> items;
    int p[2] = {pos[0], pos[1]};
    if (p[0] < p[1]) std::swap(p[0], p[1]);
    for (int k : p)
      if (k >= 0) {
        items.push_back(sticks_[stick][k]);
        sticks_[stick].erase(sticks_[stick].begin() + k);
        changed(size_t(stick));
        load(size_t(stick), -size_[items.back()]);
      }
    return items;
  };
  overfill_ -= over(load_[m.from]) + over(load_[m.to]);
  const std::vector<int> out = take(m.from, m.out), back = take(m.to, m.back);
  auto forbid = [&](int item, int stick) {
    auto& list = tabu_[stick];
    std::erase_if(list, [&](const auto& t) { return t.second <= iteration; });
    list.push_back({item, iteration + 10});
  };
  for (int i : out) {
    sticks_[m.to].push_back(i), load(size_t(m.to), size_[i]), changed(size_t(m.to));
    forbid(i, m.from);
  }
  for (int i : back) {
    sticks_[m.from].push_back(i), load(size_t(m.from), size_[i]), changed(size_t(m.from));
    forbid(i, m.to);
  }
  std::sort(sticks_[m.from].begin(), sticks_[m.from].end());
  std::sort(sticks_[m.to].begin(), sticks_[m.to].end());
  overfill_ += over(load_[m.from]) + over(load_[m.to]);
}

bool FewerSticks::removeOverfill() {
  // The search gives up when the overfill has not reached a new low for a while.
  int64_t lowest = overfill_, lowAt = 0;
  for (int64_t it = 0; overfill_ > 0 && work_ < limit_ && it - lowAt < patience_; ++it) {
    if (overfill_ < lowest) lowest = overfill_, lowAt = it;
    // The most overfilled stick gives pieces away (the first of them by number).
    const int64_t most = byLoad_.rbegin()->first;
    if (over(most) == 0) return false;
    const int from = int(at_[size_t(byLoad_.lower_bound({most, -1})->second)]);
    Move m = bestMove(from, it);
    if (m.from < 0) return false;
    // Choosing the move's pieces and moving them, besides the moves looked at.
    work_ += 3000.0;
    apply(m, it);
  }
  return overfill_ == 0;
}

void FewerSticks::run(std::vector<Cut>& cuts, int64_t target) {
  for (const Cut& c : cuts)
    for (int64_t t = 0; t < c.times; ++t) {
      std::vector<int> pieces;
      int64_t load = 0;
      for (const auto& [i, n] : c.counts)
        for (int64_t k = 0; k < n; ++k) pieces.push_back(i), load += size_[i];
      sticks_.push_back(std::move(pieces));
      load_.push_back(load);
    }
  byLength_.assign(sticks_.size(), {});
  if (int64_t(sticks_.size()) > target) listByLoad();
  work_ += 50.0 * double(sticks_.size());
  const size_t before = sticks_.size();
  std::vector<std::vector<int>> kept = sticks_;
  // The last stick is never emptied: its pieces would have no stick left to go to (a
  // completion whose fixed sticks already reach the bound asks for none).
  const int64_t fewest = std::max<int64_t>(target, 1);
  while (int64_t(sticks_.size()) > fewest && work_ < limit_) {
    // The lightest stick, the first of them by place (the numbers keep the places' order).
    const size_t least = at_[size_t(byLoad_.begin()->second)];
    const std::vector<int> pieces = sticks_[least];
    takeOut(least);
    tabu_.assign(sticks_.size(), {});
    work_ += 80.0 * double(sticks_.size());
    place(pieces);
    // The sticks' order by load is up to date (counted as sorting them anew).
    work_ += 100.0 * double(sticks_.size());
    const bool ok = removeOverfill();
    if (!ok) break;
    kept = sticks_;
  }
  if (kept.size() >= before) return;
  cuts.clear();
  for (auto& st : kept) {
    std::sort(st.begin(), st.end());
    Cut c{0, {}, 1};
    for (int i : st) {
      if (!c.counts.empty() && c.counts.back().first == i)
        ++c.counts.back().second;
      else
        c.counts.push_back({i, 1});
    }
    cuts.push_back(std::move(c));
  }
}

}  // namespace

void fewerSticks(const Problem& p, std::vector<Cut>& cuts, int64_t target, double& work,
                 double workLimit, int64_t patience) {
  if (p.stock.size() != 1) return;
  FewerSticks f(p, work, workLimit, patience);
  f.run(cuts, target);
}

}  // namespace cutopt
