#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/cutopt/solver_parts.h"

// A plan of `target` sticks needs no stick worth less than 1 - (target - z) at the
// relaxation's prices (z the relaxation's value): the sticks' shortfalls against their price
// add up to exactly target - z. Where that gap is small, few patterns qualify; they are
// listed, and a depth-first search covers the order with them, the longest open piece first.
// The listing sees every stick worth more than 1 too, so a search that ends without a plan
// shows there is none whatever the prices came from.
namespace cutopt {
namespace {

constexpr double kEps = 1e-9;

class GapFill {
 public:
  GapFill(const Problem& p, const std::vector<double>& prices, double gap, double& work,
          double limit)
      : capacity_(p.stock[0].capacity), gap_(gap), work_(work), limit_(limit) {
    const size_t m = p.items.size();
    order_.resize(m);
    std::iota(order_.begin(), order_.end(), 0);
    for (size_t i = 0; i < m; ++i) {
      size_.push_back(p.items[i].length + p.stock[0].kerf);
      price_.push_back(i < prices.size() ? std::max(0.0, prices[i]) : 0.0);
      demand_.push_back(std::max<int64_t>(0, p.items[i].demand));
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return size_[a] > size_[b]; });
    // The best price per unit of length among the pieces from each place on, longest first.
    density_.assign(m + 1, 0.0);
    for (size_t k = m; k-- > 0;) {
      const int i = order_[k];
      density_[k] = std::max(density_[k + 1], price_[i] / double(size_[i]));
    }
  }

  // The patterns (listed by their longest piece); false when there are too many.
  bool listPatterns();
  // A cover of the order by at most `sticks` listed patterns; false when none was found
  // (`exhausted` tells whether the search ended for want of work).
  bool cover(int64_t sticks, std::vector<Cut>& out, bool& exhausted);

 private:
  struct Listed {
    Counts counts;
    double shortfall;
  };
  void list(size_t k, int64_t room, double value, Counts& counts, int longest);
  bool search(int64_t sticks, double slack, std::vector<Cut>& out);

  int64_t capacity_;
  double gap_;
  double& work_;
  double limit_;
  std::vector<int> order_;  // items, longest first
  std::vector<int64_t> size_, demand_;
  std::vector<double> price_, density_;
  std::vector<std::vector<Listed>> byLongest_;
  size_t listed_ = 0;
  bool pricesHold_ = true;
  bool tooMany_ = false;
  std::vector<size_t> next_;  // per item: the first pattern the search may still use
};

constexpr size_t kMaxPatterns = 200'000;

void GapFill::list(size_t k, int64_t room, double value, Counts& counts, int longest) {
  work_ += 90;
  if (tooMany_ || work_ >= limit_) {
    tooMany_ = true;
    return;
  }
  // Even filled with the best price per length, the stick would fall short.
  if (value + double(room) * density_[k] < 1 - gap_ - kEps) return;
  if (k == order_.size()) {
    if (counts.empty()) return;
    Counts sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    byLongest_[size_t(longest)].push_back({std::move(sorted), 1 - value});
    // Every stick worth that much is listed: one worth more than 1 shows the prices do not
    // bound the relaxation, and the search can then show nothing.
    if (value > 1 + kEps) pricesHold_ = false;
    if (++listed_ > kMaxPatterns) tooMany_ = true;
    return;
  }
  const int i = order_[k];
  const int64_t most = std::min(demand_[i], room / size_[i]);
  for (int64_t n = most; n >= 0 && !tooMany_; --n) {
    if (n > 0) counts.push_back({i, n});
    list(k + 1, room - n * size_[i], value + double(n) * price_[i], counts,
         longest < 0 && n > 0 ? i : longest);
    if (n > 0) counts.pop_back();
  }
}

bool GapFill::listPatterns() {
  byLongest_.assign(size_.size(), {});
  Counts counts;
  list(0, capacity_, 0, counts, -1);
  for (auto& v : byLongest_)
    std::stable_sort(v.begin(), v.end(),
                     [](const Listed& a, const Listed& b) { return a.shortfall < b.shortfall; });
  return !tooMany_;
}

bool GapFill::search(int64_t sticks, double slack, std::vector<Cut>& out) {
  work_ += 150;
  if (work_ >= limit_) return false;
  // The longest piece still open: every pattern that can hold it has it as its longest.
  int open = -1;
  int64_t length = 0;
  double value = 0;
  for (int i : order_)
    if (demand_[i] > 0) {
      if (open < 0) open = i;
      length += demand_[i] * size_[i];
      value += double(demand_[i]) * price_[i];
    }
  work_ += 3.0 * double(order_.size());
  if (open < 0) return true;
  if (sticks <= 0 || length > sticks * capacity_ || value > double(sticks) + kEps) return false;
  const std::vector<Listed>& candidates = byLongest_[size_t(open)];
  for (size_t c = next_[size_t(open)]; c < candidates.size(); ++c) {
    const Listed& pat = candidates[c];
    if (pat.shortfall > slack + kEps) break;
    bool fits = true;
    for (const auto& [i, n] : pat.counts) fits = fits && n <= demand_[i];
    if (!fits) continue;
    for (const auto& [i, n] : pat.counts) demand_[i] -= n;
    const size_t saved = next_[size_t(open)];
    next_[size_t(open)] = c;  // the same piece's next stick: this pattern or a later one
    out.push_back({0, pat.counts, 1});
    const bool found = search(sticks - 1, slack - pat.shortfall, out);
    next_[size_t(open)] = saved;
    for (const auto& [i, n] : pat.counts) demand_[i] += n;
    if (found) return true;
    out.pop_back();
    if (work_ >= limit_) return false;
  }
  return false;
}

bool GapFill::cover(int64_t sticks, std::vector<Cut>& out, bool& exhausted) {
  next_.assign(size_.size(), 0);
  out.clear();
  const bool found = search(sticks, gap_, out);
  exhausted = !found && work_ < limit_ && pricesHold_;
  return found;
}

}  // namespace

bool fillWithinGap(const Problem& p, const std::vector<double>& prices, double relaxation,
                   int64_t target, std::vector<Cut>& cuts, double& work, double workLimit,
                   bool& proven) {
  proven = false;
  if (p.stock.size() != 1 || prices.size() != p.items.size() || relaxation <= 0) return false;
  const double gap = double(target) - relaxation;
  if (gap < -kEps) return false;
  // Prices scaled so that the demand is worth the relaxation's bound: no stick is then worth
  // more than 1.
  double demandValue = 0;
  for (size_t i = 0; i < prices.size(); ++i)
    demandValue += std::max(0.0, prices[i]) * double(std::max<int64_t>(0, p.items[i].demand));
  if (demandValue <= 0) return false;
  std::vector<double> scaled(prices.size());
  for (size_t i = 0; i < prices.size(); ++i)
    scaled[i] = std::max(0.0, prices[i]) * relaxation / demandValue;
  GapFill g(p, scaled, std::max(gap, 0.0), work, workLimit);
  if (!g.listPatterns()) return false;
  bool exhausted = false;
  if (g.cover(target, cuts, exhausted)) return true;
  proven = exhausted;
  return false;
}

}  // namespace cutopt
