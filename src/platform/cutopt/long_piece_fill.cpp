#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/cutopt/solver_parts.h"
#include "platform/cutopt/splitmix.h"

// A plan of sticks filled exactly where nearly every stick holds one piece longer than half a
// stick: no two such pieces share a stick, so each opens one, and its room is to be filled
// exactly by short pieces. Orders made of such sticks mostly fill a room with two short
// pieces, and a room has only a handful of pairs that fill it, so the search looks at pairs
// first: the room with the fewest pairs left is filled next (a room with none ends the
// branch), and only a limited number of rooms may take three pieces instead. Rounds of growing
// work try a few such numbers above the fewest not yet proven impossible. The short
// pieces left over once every long piece has its stick must fill the other sticks exactly;
// the exact-fill search plans them. States proven dead are remembered. Where the first rounds
// fail, a relaxation of the rooms alone bounds the rooms of three from below and names the
// triples to try first.
namespace cutopt {
namespace {

// Ticks (the budget's unit) for each node, for each length looked at, for finding where a
// room's lengths start, for each room whose pairs follow a piece taken or put back, for each
// open room looked at when choosing the next one, and for each pair tried in the matching of
// rooms to pieces. Fitted to the processor time of AI orders that spend the whole search
// (311, 1.4, 3.0, 7.1 and 11.8 ns), a fifth above it.
constexpr double kNodeTicks = 375;
constexpr double kLookTicks = 1.65;
constexpr double kSeekTicks = 22;
constexpr double kUpdateTicks = 3.6;
constexpr double kPickTicks = 8.5;
constexpr double kMatchTicks = 14.3;
// The rooms' relaxation: ticks for each entry of a column added, for each row and column at
// each pivot (fitted to processor time on AI orders, 28 to 35 ns) and for each triple priced;
// its rounds of pricing at most, and the least gain that brings a triple in. It runs before
// the round of this number, on orders of at most this many rooms (on larger ones it takes
// more than half the work left), with at most this share of the work left.
constexpr double kColumnTicks = 40;
constexpr double kPivotTicks = 36;
constexpr double kPriceTicks = 3.3;
constexpr int kMostRelaxRounds = 200;
constexpr double kPriceSlack = 1e-9;
constexpr int kRelaxPass = 2;
constexpr size_t kMostRelaxRooms = 140;
constexpr double kRelaxShare = 0.5;
constexpr double kMostHinted = 0.5;
// Rooms filled by three pieces: at most this many in the last round.
constexpr int kMostTriples = 12;
// The first round's work, and how much more each round after it may take.
constexpr double kFirstRoundTicks = 4e6;
constexpr double kRoundGrowth = 2;
// Rounds try up to this many rooms of three more than the fewest not proven impossible, and
// this many more again where a single stick holds no long piece: the short pieces no pair
// takes must then fill that one stick, and more of them go three to a room (of the AI orders
// of 402 to 1002 pieces with one such stick, 18 of 43 closed, with two or three 140 of
// 157; allowing the single stick's orders two more closed two more of them).
constexpr int kTriplesAhead = 2;
constexpr int kTriplesAheadOneStick = 2;
// Each round first follows the first choice of fills nearly everywhere: it may take another one
// at as many rooms as rounds went before it, with this share of the round's work.
constexpr double kProbeShare = 0.5;
// From the round of this number on (the first finds the easy plans), with this share of the
// round's work, a full search first tries a room's triples before its pairs where at most this
// many rooms are open and it has at most this many triples open: a triple leaves one room of
// three fewer below it, so its subtree is far smaller than the pair's, and deep in the tree few
// triples are open. (With a plan's triples set, its pairs follow in one descent; a room of three
// deep in the chain that takes its pair first is otherwise undone only after the whole subtree
// below it with as many rooms of three.)
constexpr int kTriplesFirstPass = 1;
constexpr double kTriplesFirstShare = 0.25;
constexpr size_t kTriplesFirstRooms = 80;
constexpr size_t kMostTriplesFirst = 6;
// The short pieces' lengths are counted in a table of this many entries at most.
constexpr int64_t kMostLength = int64_t(1) << 21;
// Dead states remembered: at most this many (a long budget would otherwise fill the memory).
constexpr size_t kMostDead = size_t(1) << 21;
// The exact-fill search over the pieces left over may take this many ticks per stick.
constexpr double kRestTicksPerStick = 2e5;
// Sticks without a long piece: at most this many, or a twentieth of the sticks.
constexpr int64_t kMostOthers = 2;

// States proven dead, each with the most rooms of three it was dead with: open addressing over
// a table that doubles as it fills (a node looks one up, and a map's nodes and buckets took a
// tenth of the search's time).
class DeadStates {
 public:
  size_t size() const { return size_; }

  // The most rooms of three `state` was found dead with, or -1.
  int find(uint64_t state) const {
    if (keys_.empty()) return -1;
    for (size_t at = slot(state);; at = (at + 1) & mask_) {
      if (spare_[at] == 0) return -1;
      if (keys_[at] == state) return spare_[at] - 1;
    }
  }

  // Records `state` dead with `spare` rooms of three, unless it is new and `most` are kept.
  void add(uint64_t state, int spare, size_t most) {
    if (keys_.empty()) grow();
    size_t at = slot(state);
    while (spare_[at] != 0 && keys_[at] != state) at = (at + 1) & mask_;
    if (spare_[at] == 0) {
      if (size_ >= most) return;
      ++size_;
      keys_[at] = state;
    }
    spare_[at] = uint8_t(std::max(int(spare_[at]), spare + 1));
    if (2 * size_ > keys_.size()) grow();
  }

 private:
  size_t slot(uint64_t state) const { return size_t(state >> 20) & mask_; }

  void grow() {
    std::vector<uint64_t> keys = std::move(keys_);
    std::vector<uint8_t> spare = std::move(spare_);
    const size_t n = std::max<size_t>(size_t(1) << 16, 2 * keys.size());
    keys_.assign(n, 0);
    spare_.assign(n, 0);
    mask_ = n - 1;
    for (size_t k = 0; k < keys.size(); ++k) {
      if (spare[k] == 0) continue;
      size_t at = slot(keys[k]);
      while (spare_[at] != 0) at = (at + 1) & mask_;
      keys_[at] = keys[k];
      spare_[at] = spare[k];
    }
  }

  std::vector<uint64_t> keys_;
  std::vector<uint8_t> spare_;  // per slot: the rooms of three plus one, 0 where empty
  size_t mask_ = 0, size_ = 0;
};

class LongPieceFill {
 public:
  LongPieceFill(const Problem& p, const std::vector<int64_t>& demand, double& work, double limit)
      : p_(p), demand_(demand), work_(work), limit_(limit), capacity_(p.stock[0].capacity) {
    const int64_t kerf = p.stock[0].kerf;
    for (size_t i = 0; i < demand.size(); ++i) {
      if (demand[i] <= 0) continue;
      const int64_t s = p.items[i].length + kerf;
      if (2 * s > capacity_) {
        for (int64_t k = 0; k < demand[i]; ++k)
          room_.push_back(capacity_ - s), long_.push_back(int(i));
      } else {
        lengths_.push_back(s);
      }
    }
    // Of rooms with as few pairs, the smallest goes first (the largest first closed about half
    // as many orders), whatever the order of the items.
    std::vector<size_t> order(room_.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return room_[a] < room_[b]; });
    std::vector<int64_t> room;
    std::vector<int> item;
    for (size_t k : order) room.push_back(room_[k]), item.push_back(long_[k]);
    room_ = std::move(room);
    long_ = std::move(item);
    std::sort(lengths_.begin(), lengths_.end(), std::greater<>());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
    half_ = capacity_ / 2;
  }

  bool fits() const { return !room_.empty() && half_ < kMostLength; }

  bool run(int64_t sticks, std::vector<Cut>& cuts) {
    // Sticks without a long piece are planned by the exact-fill search: only a few.
    others_ = sticks - int64_t(room_.size());
    if (others_ < 0 || others_ > std::max<int64_t>(kMostOthers, sticks / 20)) return false;
    const int64_t kerf = p_.stock[0].kerf;
    left_.assign(size_t(half_) + 1, 0);
    for (size_t i = 0; i < demand_.size(); ++i) {
      const int64_t s = p_.items[i].length + kerf;
      if (demand_[i] > 0 && 2 * s <= capacity_) left_[size_t(s)] += demand_[i];
    }
    SplitMix keys{0x10e9};
    lengthKey_.assign(size_t(half_) + 1, 0);
    for (int64_t s : lengths_) lengthKey_[size_t(s)] = keys.next();
    for (size_t r = 0; r < room_.size(); ++r) roomKey_.push_back(keys.next());
    open_.assign(room_.size(), 1);
    openCount_ = room_.size();
    // The open rooms in a ring through the end mark room_.size(), in order.
    const size_t end = room_.size();
    nextOpen_.resize(end + 1);
    prevOpen_.resize(end + 1);
    for (size_t r = 0; r <= end; ++r) nextOpen_[r] = r == end ? 0 : r + 1;
    for (size_t r = 0; r <= end; ++r) prevOpen_[r] = r == 0 ? end : r - 1;
    chosen_.assign(room_.size(), {});
    fillsAt_.assign(room_.size(), {});
    countPairs();
    hint_.assign(room_.size(), {});
    // Rounds of a growing share of work, each allowing a few more rooms of three than the
    // fewest not yet proven impossible: a plan with one room of three more is often found in
    // a fraction of the work that proving none exists with fewer takes.
    int fewestTriples = 0;
    int pass = 0;
    for (double share = kFirstRoundTicks; work_ < limit_ && fewestTriples <= kMostTriples;
         share *= kRoundGrowth, ++pass) {
      // Of the AI orders of 402 pieces, the relaxation before the second round lost three
      // that the first rounds closed without it; before the third it loses none.
      if (pass == kRelaxPass && room_.size() <= kMostRelaxRooms) {
        fewestTriples = std::max(fewestTriples, relaxRooms(work_ + kRelaxShare * (limit_ - work_)));
        if (fewestTriples > kMostTriples) return false;
      }
      const int ahead = kTriplesAhead + (others_ == 1 ? kTriplesAheadOneStick : 0);
      const int most = std::min(kMostTriples, fewestTriples + ahead);
      for (int spare = fewestTriples; spare <= most && work_ < limit_; ++spare) {
        // The probe spends its discrepancies low in the tree first, then high in it first.
        for (const bool highFirst : {false, true}) {
          if (highFirst && pass == 0) break;
          highFirst_ = highFirst;
          roundLimit_ = std::min(limit_, work_ + share * kProbeShare);
          const bool found = search(spare, pass) == Outcome::Found;
          highFirst_ = false;
          if (found) {
            cuts = plan();
            return true;
          }
        }
        Outcome o = Outcome::GaveUp;
        if (pass >= kTriplesFirstPass) {
          triplesFirst_ = true;
          roundLimit_ = std::min(limit_, work_ + share * kTriplesFirstShare);
          o = search(spare, -1);
          triplesFirst_ = false;
        }
        if (o != Outcome::Found && o != Outcome::Dead) {
          roundLimit_ = std::min(limit_, work_ + share);
          o = search(spare, -1);
        }
        if (o == Outcome::Found) {
          cuts = plan();
          return true;
        }
        // Dead with this many rooms of three: dead with fewer too.
        if (o == Outcome::Dead) fewestTriples = spare + 1;
      }
    }
    return false;
  }

 private:
  enum class Outcome { Found, Dead, GaveUp, Pruned };
  // The short lengths of a room, longest first, held in place (a node lists a dozen or more).
  struct Fill {
    int64_t length[3] = {0, 0, 0};
    int count = 0;
    const int64_t* begin() const { return length; }
    const int64_t* end() const { return length + count; }
    bool operator==(const Fill& o) const {
      return count == o.count && std::equal(begin(), end(), o.begin());
    }
  };

  bool available(int64_t a, int64_t b) const {
    if (b <= 0 || b > half_) return false;
    return a == b ? left_[size_t(a)] >= 2 : left_[size_t(a)] >= 1 && left_[size_t(b)] >= 1;
  }

  // Whether pieces are open for each length of `f`, as many as it holds.
  bool open(const Fill& f) const {
    for (int64_t s : f)
      if (left_[size_t(s)] < std::count(f.begin(), f.end(), s)) return false;
    return true;
  }

  // The pairs open that fill room `r`, from its table (the longer piece longest first). The
  // work is counted as for a scan over the short lengths that could be its longer piece.
  void openPairs(size_t r, std::vector<Fill>& out) {
    const int64_t room = room_[r];
    const auto from = std::upper_bound(lengths_.begin(), lengths_.end(), room, std::greater<>());
    const auto to =
        std::partition_point(from, lengths_.end(), [&](int64_t a) { return 2 * a >= room; });
    work_ += kSeekTicks + kLookTicks * double(to - from);
    out.clear();
    for (size_t q = pairStart_[r]; q < pairStart_[r + 1]; ++q)
      if (available(pairA_[q], pairB_[q])) out.push_back({{pairA_[q], pairB_[q], 0}, 2});
  }

  // The triples of short lengths open that fill `room`.
  void triples(int64_t room, std::vector<Fill>& out) {
    size_t looked = 0;
    const auto shorter = std::upper_bound(lengths_.begin(), lengths_.end(), room, std::greater<>());
    for (auto ia = shorter; ia != lengths_.end(); ++ia) {
      const int64_t a = *ia;
      if (3 * a < room) break;
      if (left_[size_t(a)] == 0) continue;
      --left_[size_t(a)];
      const int64_t rest = room - a;
      for (auto ib = ia; ib != lengths_.end(); ++ib) {
        const int64_t b = *ib;
        if (2 * b < rest) break;
        ++looked;
        if (left_[size_t(b)] == 0 || b >= rest) continue;
        if (available(b, rest - b)) out.push_back({{a, b, rest - b}, 3});
      }
      ++left_[size_t(a)];
    }
    work_ += kLookTicks * double(looked);
  }

  // Each room's pairs open, and for each short length the rooms it has a pair in, so that
  // taking a piece updates only the rooms it could fill.
  void countPairs() {
    roomsOf_.assign(size_t(half_) + 1, {});
    pairCount_.assign(room_.size(), 0);
    pairStart_.assign(1, 0);
    pairA_.clear();
    pairB_.clear();
    matched_.assign(room_.size(), -1);
    queued_.assign(room_.size(), 0);
    free_.clear();
    for (size_t r = 0; r < room_.size(); ++r) queue(r);
    holders_.assign(size_t(half_) + 1, {});
    seen_.assign(size_t(half_) + 1, 0);
    for (size_t r = 0; r < room_.size(); ++r) {
      const int64_t room = room_[r];
      auto a = std::upper_bound(lengths_.begin(), lengths_.end(), room, std::greater<>());
      work_ += kSeekTicks;
      for (; a != lengths_.end() && 2 * *a >= room; ++a) {
        work_ += kLookTicks;
        const int64_t b = room - *a;
        if (b > half_ || lengthKey_[size_t(b)] == 0) continue;
        roomsOf_[size_t(*a)].push_back(uint32_t(r));
        if (b != *a) roomsOf_[size_t(b)].push_back(uint32_t(r));
        pairA_.push_back(int32_t(*a));
        pairB_.push_back(int32_t(b));
        if (available(*a, b)) ++pairCount_[r];
      }
      pairStart_.push_back(uint32_t(pairA_.size()));
    }
  }

  // Pieces of length `s` open change by `change`; the rooms' pair counts follow.
  void changeLeft(int64_t s, int64_t change) {
    const std::vector<uint32_t>& rooms = roomsOf_[size_t(s)];
    work_ += kUpdateTicks * double(rooms.size());
    for (uint32_t r : rooms) pairCount_[r] -= available(s, room_[r] - s) ? 1 : 0;
    left_[size_t(s)] += change;
    for (uint32_t r : rooms) pairCount_[r] += available(s, room_[r] - s) ? 1 : 0;
    if (change > 0) return;
    // Rooms matched in a pair no longer open, or to more pieces of `s` than are open, are
    // matched anew at the next node.
    for (uint32_t r : rooms) {
      const int p = matched_[r];
      if (p >= 0 && !available(pairA_[size_t(p)], pairB_[size_t(p)])) unmatch(r), queue(r);
    }
    std::vector<uint32_t>& h = holders_[size_t(s)];
    while (int64_t(h.size()) > left_[size_t(s)]) {
      const uint32_t r = h.back();
      unmatch(r), queue(r);
    }
  }

  void take(const Fill& f, int sign) {
    for (int64_t s : f) {
      changeLeft(s, -sign);
      hash_ -= uint64_t(sign) * lengthKey_[size_t(s)];
    }
  }

  // A plan with at most `spare` rooms of three; with `disc` at zero or more, taking other than
  // a room's first fill at that many rooms at most (a branch cut so ends Pruned, not Dead).
  Outcome search(int spare, int disc) {
    if (openCount_ == 0) return restFits() ? Outcome::Found : Outcome::Dead;
    if (work_ >= roundLimit_) return Outcome::GaveUp;
    work_ += kNodeTicks;
    const uint64_t state = hash_;
    if (dead_.find(state) >= spare) return Outcome::Dead;
    if (!roomsCanBeMatched(spare)) return dead(state, spare);
    // The room with the fewest pairs; of those with as few, one the matching left without a
    // piece first (it takes three pieces or another room's piece: deciding it early fails
    // sooner; 155 of the 200 AI orders closed, before 154).
    // Only the open rooms are looked at. (The work is added once: added room by room, it took
    // a third of this code's time.)
    const size_t end = room_.size();
    size_t pick = end, fewest = SIZE_MAX, looked = 0;
    for (size_t r = nextOpen_[end]; r != end; r = nextOpen_[r]) {
      ++looked;
      const size_t n = size_t(pairCount_[r]);
      const size_t key = 2 * n + (matched_[r] >= 0 ? 1 : 0);
      if (key < fewest) fewest = key, pick = r;
      if (n == 0) break;
    }
    work_ += kPickTicks * double(looked);
    if (fewest < 2 && spare == 0) return dead(state, spare);
    // The pairs of the most even lengths first (closed more orders than the longest piece
    // first), then the triples.
    // Each depth keeps its list of fills from node to node.
    std::vector<Fill>& fills = fillsAt_[room_.size() - openCount_];
    openPairs(pick, fills);
    std::reverse(fills.begin(), fills.end());
    const size_t pairCount = fills.size();
    open_[pick] = 0;
    nextOpen_[prevOpen_[pick]] = nextOpen_[pick];
    prevOpen_[nextOpen_[pick]] = prevOpen_[pick];
    const bool matched = matched_[pick] >= 0;
    if (matched) unmatch(pick);
    --openCount_;
    hash_ ^= roomKey_[pick];
    Outcome result = Outcome::Dead;
    // The triples are listed only once every pair has failed: most nodes never need them.
    bool triplesListed = spare == 0;
    // Spending discrepancies high first, the other fills go before the first one: the chain of
    // rooms with a single pair left is long, and a wrong pair high in it is otherwise never
    // undone within the round's work.
    const bool othersFirst = highFirst_ && disc > 0;
    if (othersFirst && !triplesListed) {
      triples(room_[pick], fills);
      triplesListed = true;
    }
    // Otherwise, in a probe, a room the matching left without a piece of its own takes three pieces
    // first while rooms of three are left: its pair would take another room's piece, and a
    // wrong pair high in the chain of rooms with a single pair left is never undone.
    if (disc >= 0 && !matched && !triplesListed) {
      triples(room_[pick], fills);
      triplesListed = true;
      std::rotate(fills.begin(), fills.begin() + std::ptrdiff_t(pairCount), fills.end());
    }
    if (triplesFirst_ && spare > 0 && !triplesListed && openCount_ < kTriplesFirstRooms) {
      triples(room_[pick], fills);
      triplesListed = true;
      if (fills.size() - pairCount <= kMostTriplesFirst)
        std::rotate(fills.begin(), fills.begin() + std::ptrdiff_t(pairCount), fills.end());
    }
    // The triple the rooms' relaxation took here goes first, while rooms of three are left (and
    // is not tried again among the others).
    const Fill& hint = hint_[pick];
    const bool hinted = spare > 0 && hint.count == 3 && open(hint);
    if (hinted) fills.insert(fills.begin(), hint);
    bool pruned = false;
    for (size_t k = 0; k < fills.size() || !triplesListed; ++k) {
      const size_t f = othersFirst ? (k + 1 < fills.size() ? k + 1 : 0) : k;
      if (hinted && f > 0 && f < fills.size() && fills[f] == hint) continue;
      const int cost = f > 0 ? 1 : 0;
      if (disc >= 0 && cost > disc) {
        pruned = true;
        break;
      }
      if (f == fills.size()) {
        triples(room_[pick], fills);
        triplesListed = true;
        if (f == fills.size()) break;
      }
      take(fills[f], 1);
      chosen_[pick] = fills[f];
      const Outcome o = search(spare - (fills[f].count == 3 ? 1 : 0), disc < 0 ? -1 : disc - cost);
      take(fills[f], -1);
      if (o == Outcome::Found) return o;
      if (o == Outcome::Pruned) pruned = true;
      if (o == Outcome::GaveUp) {
        result = o;
        break;
      }
    }
    hash_ ^= roomKey_[pick];
    open_[pick] = 1;
    nextOpen_[prevOpen_[pick]] = pick;
    prevOpen_[nextOpen_[pick]] = pick;
    queue(pick);
    ++openCount_;
    if (result == Outcome::Dead && pruned) return Outcome::Pruned;
    return result == Outcome::Dead ? dead(state, spare) : result;
  }

  // The rooms' relaxation: each room filled once, by a pair or by three pieces, no length cut
  // more often than it has pieces, as few rooms of three as can be. Triples enter as columns
  // while one is worth more at the relaxation's prices than it costs. Returns its value rounded
  // up, a lower bound on the rooms of three (kMostTriples + 1 where the rooms cannot all be
  // filled), or 0 where it did not settle within `workLimit`; a triple a room takes more than
  // half goes into hint_ (every triple it takes at all: 42 of the 402-piece orders against 43;
  // more than three quarters or all of it: 41). (On 402_10000_DI_3 it is worth 2.5, and of the
  // three triples of the plan found two are ones it takes; the search had never come back to
  // them.)
  int relaxRooms(double workLimit) {
    const int rooms = int(room_.size());
    const int rows = rooms + int(lengths_.size());
    std::vector<int> rowOf(size_t(half_) + 1, -1);
    for (size_t k = 0; k < lengths_.size(); ++k) rowOf[size_t(lengths_[k])] = rooms + int(k);
    ClpSimplex lp;
    CoinMessageHandler quiet;
    silence(lp, quiet);
    lp.resize(rows, 0);
    for (int r = 0; r < rooms; ++r) lp.setRowBounds(r, 1.0, 1.0);
    for (size_t k = 0; k < lengths_.size(); ++k)
      lp.setRowBounds(rooms + int(k), 0.0, double(left_[size_t(lengths_[k])]));
    // Columns: per room an empty fill (dearer than any rooms of three), its pairs, and the
    // triples priced in.
    const double emptyCost = 1e3 * (double(rooms) + 1.0);
    std::vector<Fill> columnFill;
    std::vector<int> columnRoom;
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> index;
    std::vector<double> value, cost, lower, upper;
    auto add = [&](int r, const Fill& f, double c) {
      index.push_back(r), value.push_back(1.0);
      for (int j = 0; j < f.count; ++j) {
        if (j > 0 && f.length[j] == f.length[j - 1])
          value.back() += 1.0;
        else
          index.push_back(rowOf[size_t(f.length[j])]), value.push_back(1.0);
      }
      starts.push_back(CoinBigIndex(index.size()));
      cost.push_back(c), lower.push_back(0.0), upper.push_back(1.0);
      columnFill.push_back(f), columnRoom.push_back(r);
    };
    auto flush = [&]() {
      lp.addColumns(int(cost.size()), lower.data(), upper.data(), cost.data(), starts.data(),
                    index.data(), value.data());
      work_ += kColumnTicks * double(index.size());
      starts.assign(1, 0), index.clear(), value.clear(), cost.clear(), lower.clear(), upper.clear();
    };
    // The first basis: each room in turn takes its first pair whose pieces are still left
    // (its empty fill where none is), the lengths' slack basic. It is feasible, so the solve
    // skips the search for a feasible start (on the 402-piece orders 490 to 905 pivots in
    // place of 1,056 to 1,417, the same plans).
    std::vector<int64_t> taken(size_t(half_) + 1, 0);
    std::vector<int> basic;
    for (int r = 0; r < rooms; ++r) {
      basic.push_back(int(columnFill.size()));
      add(r, Fill{}, emptyCost);
      for (size_t q = pairStart_[size_t(r)]; q < pairStart_[size_t(r) + 1]; ++q) {
        const int64_t a = pairA_[q], b = pairB_[q];
        if (!available(a, b)) continue;
        const int64_t need = a == b ? 2 : 1;
        if (columnFill[size_t(basic.back())].count == 0 &&
            taken[size_t(a)] + need <= left_[size_t(a)] &&
            taken[size_t(b)] + need <= left_[size_t(b)]) {
          ++taken[size_t(a)], ++taken[size_t(b)];
          basic.back() = int(columnFill.size());
        }
        add(r, {{a, b, 0}, 2}, 0.0);
      }
    }
    flush();
    lp.createStatus();
    for (int r = 0; r < rooms; ++r) lp.setRowStatus(r, ClpSimplex::atLowerBound);
    for (int c : basic) lp.setColumnStatus(c, ClpSimplex::basic);
    bool settled = false;
    for (int round = 0; round < kMostRelaxRounds && work_ < workLimit; ++round) {
      // A solve stops at the work left.
      const double pivotTicks = kPivotTicks * double(rows + lp.numberColumns());
      lp.setMaximumIterations(int(std::min(1e8, std::ceil((workLimit - work_) / pivotTicks))));
      lp.primal();
      work_ += pivotTicks * double(lp.numberIterations());
      if (lp.status() != 0) return 0;
      // The best triple of each room, where it is worth more than it costs (the lengths'
      // prices are at most zero, so a room priced at 1 or less has none).
      const double* price = lp.dualRowSolution();
      size_t looked = 0;
      for (int r = 0; r < rooms; ++r) {
        const double worth = price[r] - 1.0;
        if (worth <= kPriceSlack) continue;
        const int64_t room = room_[size_t(r)];
        Fill best;
        double bestGain = kPriceSlack;
        const auto shorter =
            std::upper_bound(lengths_.begin(), lengths_.end(), room, std::greater<>());
        for (auto ia = shorter; ia != lengths_.end(); ++ia) {
          const int64_t a = *ia;
          if (3 * a < room) break;
          const double withA = worth + price[rowOf[size_t(a)]];
          if (withA <= bestGain) continue;
          const int64_t rest = room - a;
          for (auto ib = ia; ib != lengths_.end(); ++ib) {
            const int64_t b = *ib;
            if (2 * b < rest) break;
            ++looked;
            const int64_t c = rest - b;
            if (c > b || c <= 0 || c > half_ || rowOf[size_t(c)] < 0) continue;
            const double gain = withA + price[rowOf[size_t(b)]] + price[rowOf[size_t(c)]];
            const Fill f{{a, b, c}, 3};
            if (gain > bestGain && open(f)) bestGain = gain, best = f;
          }
        }
        if (best.count == 3) add(r, best, 1.0);
      }
      work_ += kPriceTicks * double(looked);
      if (cost.empty()) {
        settled = true;
        break;
      }
      flush();
    }
    if (!settled) return 0;
    const double* x = lp.primalColumnSolution();
    std::vector<double> most(size_t(rooms), kMostHinted);
    for (size_t c = 0; c < columnFill.size(); ++c) {
      const size_t r = size_t(columnRoom[c]);
      if (columnFill[c].count == 0 && x[c] > 1e-6) return kMostTriples + 1;
      if (columnFill[c].count == 3 && x[c] > most[r]) most[r] = x[c], hint_[r] = columnFill[c];
    }
    return int(std::ceil(lp.objectiveValue() - 1e-6));
  }

  // A room filled by a pair takes a longer piece (half its room or more) no other room takes.
  // So every open room but at most `spare` (those of three) must find a piece open of its own
  // as the longer piece of a pair open for it. The matching is kept from node to node: only
  // rooms whose piece was taken, and rooms opened again, are matched anew.
  bool roomsCanBeMatched(int spare) {
    std::vector<uint32_t> failed;
    bool fits = true;
    pairsTried_ = 0;
    // Lengths seen by a search that failed lead nowhere until the matching changes.
    ++stamp_;
    while (!free_.empty()) {
      const uint32_t r = free_.back();
      free_.pop_back();
      queued_[r] = 0;
      if (!open_[r] || matched_[r] >= 0) continue;
      if (augment(r)) {
        ++stamp_;
        continue;
      }
      failed.push_back(r);
      if (int64_t(failed.size()) > int64_t(spare)) {
        fits = false;
        break;
      }
    }
    for (uint32_t r : failed) queue(r);
    work_ += kMatchTicks * double(pairsTried_);
    return fits;
  }

  void queue(size_t r) {
    if (queued_[r]) return;
    queued_[r] = 1;
    free_.push_back(uint32_t(r));
  }

  void unmatch(size_t r) {
    std::vector<uint32_t>& h = holders_[size_t(pairA_[size_t(matched_[r])])];
    *std::find(h.begin(), h.end(), uint32_t(r)) = h.back();
    h.pop_back();
    matched_[r] = -1;
  }

  void match(size_t r, size_t pair) {
    matched_[r] = int(pair);
    holders_[size_t(pairA_[pair])].push_back(uint32_t(r));
  }

  // An augmenting path from room `r`: a piece of its own, or one another room can give up.
  bool augment(size_t r) {
    const size_t from = pairStart_[r], to = pairStart_[r + 1];
    for (size_t pair = from; pair < to; ++pair) {
      const int64_t a = pairA_[pair];
      if (!available(a, pairB_[pair]) || seen_[size_t(a)] == stamp_) continue;
      seen_[size_t(a)] = stamp_;
      std::vector<uint32_t>& h = holders_[size_t(a)];
      // A piece of its own, or the rooms holding it look elsewhere (it is seen now, so not
      // here again).
      bool found = int64_t(h.size()) < left_[size_t(a)];
      for (size_t k = 0; !found && k < h.size(); ++k) found = augment(h[k]);
      if (found) {
        pairsTried_ += pair - from + 1;
        if (matched_[r] >= 0) unmatch(r);
        match(r, pair);
        return true;
      }
    }
    pairsTried_ += to - from;
    return false;
  }

  Outcome dead(uint64_t state, int spare) {
    dead_.add(state, spare, kMostDead);
    return Outcome::Dead;
  }

  // The short pieces left over, by item.
  std::vector<int64_t> restDemand() const {
    std::vector<int64_t> left = left_;
    std::vector<int64_t> rest(demand_.size(), 0);
    const int64_t kerf = p_.stock[0].kerf;
    for (size_t i = 0; i < demand_.size(); ++i) {
      const int64_t s = p_.items[i].length + kerf;
      if (demand_[i] <= 0 || 2 * s > capacity_) continue;
      rest[i] = std::min(demand_[i], left[size_t(s)]);
      left[size_t(s)] -= rest[i];
    }
    return rest;
  }

  // The pieces left over fill the other sticks exactly.
  bool restFits() {
    const std::vector<int64_t> rest = restDemand();
    double limit = std::min(limit_, work_ + kRestTicksPerStick * double(others_ + 1));
    rest_.clear();
    return exactFill(p_, rest, others_, {}, {}, rest_, work_, limit) == ExactFillResult::Found;
  }

  std::vector<Cut> plan() const {
    // Lengths to items: each length's items in turn, as many as the demand less what the
    // sticks of the pieces left over cut.
    const int64_t kerf = p_.stock[0].kerf;
    std::vector<int64_t> open = demand_;
    for (const Cut& c : rest_)
      for (const auto& [i, n] : c.counts) open[size_t(i)] -= n * c.times;
    std::vector<std::vector<int>> itemsOf(size_t(half_) + 1);
    for (size_t i = 0; i < demand_.size(); ++i) {
      const int64_t s = p_.items[i].length + kerf;
      if (2 * s <= capacity_) itemsOf[size_t(s)].push_back(int(i));
    }
    std::vector<Cut> cuts = rest_;
    for (size_t r = 0; r < room_.size(); ++r) {
      Counts c{{long_[r], 1}};
      for (int64_t s : chosen_[r]) {
        for (int i : itemsOf[size_t(s)]) {
          if (open[size_t(i)] <= 0) continue;
          --open[size_t(i)];
          auto at = std::lower_bound(c.begin(), c.end(), std::make_pair(i, int64_t(0)));
          if (at != c.end() && at->first == i)
            ++at->second;
          else
            c.insert(at, {i, 1});
          break;
        }
      }
      cuts.push_back({0, std::move(c), 1});
    }
    return cuts;
  }

  const Problem& p_;
  const std::vector<int64_t>& demand_;
  double& work_;
  double limit_, roundLimit_ = 0;
  bool highFirst_ = false;     // the probe spends its discrepancies high in the tree first
  bool triplesFirst_ = false;  // deep in the tree, a room's few triples go before its pairs
  int64_t capacity_, half_ = 0;
  std::vector<int64_t> room_;                   // per long piece: the stick's length less the piece
  std::vector<int> long_;                       // per long piece: its item
  std::vector<int64_t> lengths_;                // the short lengths, longest first
  std::vector<int64_t> left_;                   // per short length: pieces open
  std::vector<std::vector<uint32_t>> roomsOf_;  // per short length: the rooms it pairs in
  std::vector<int32_t> pairCount_;              // per room: its pairs open
  std::vector<uint32_t> pairStart_;             // per room: where its pairs start in pairA_, pairB_
  std::vector<int32_t> pairA_, pairB_;          // the rooms' pairs: longer and shorter length
  std::vector<int> matched_;                    // per room: the pair it is matched in
  std::vector<std::vector<uint32_t>> holders_;  // per short length: the rooms matched to it
  std::vector<uint32_t> seen_;                  // per short length: the last search it was seen in
  uint32_t stamp_ = 0;
  size_t pairsTried_ = 0;       // by the matching at this node
  std::vector<uint32_t> free_;  // rooms perhaps not matched, to be matched at the next node
  std::vector<char> queued_;    // per room: in free_
  int64_t others_ = 0;
  std::vector<uint64_t> lengthKey_, roomKey_;
  uint64_t hash_ = 0;
  std::vector<char> open_;
  std::vector<size_t> nextOpen_, prevOpen_;  // the ring of open rooms
  size_t openCount_ = 0;
  std::vector<Fill> chosen_;
  std::vector<Fill> hint_;  // per room: a triple the rooms' relaxation takes more than half
  std::vector<std::vector<Fill>> fillsAt_;  // per depth: the fills of its room
  std::vector<Cut> rest_;
  DeadStates dead_;
};

}  // namespace

bool fillAroundLongPieces(const Problem& p, const std::vector<int64_t>& demand, int64_t sticks,
                          std::vector<Cut>& cuts, double& work, double workLimit) {
  if (p.stock.size() != 1) return false;
  LongPieceFill search(p, demand, work, workLimit);
  if (!search.fits() || !search.run(sticks, cuts)) return false;
  // The plan is checked piece by piece before it is handed on: every piece of the demand cut
  // exactly, every stick within its length, no more sticks than asked.
  Problem asked = p;
  for (size_t i = 0; i < demand.size(); ++i)
    asked.items[i].demand = std::max<int64_t>(demand[i], 0);
  asked.stock[0].quantity = sticks;
  return *checkSolution(asked, toSolution(asked, cuts)) == '\0';
}

}  // namespace cutopt
