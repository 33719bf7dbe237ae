/*
 * Builds cutting-stock problems and runs the solver on them. A problem comes from a text file or
 * from a seeded generator, which draws the pieces, sorts them and folds equal lengths into one
 * item with a demand. runInstance then solves it, times the solve alone, checks the plan and
 * hashes it, so that two runs can be compared by one number. BusyProcessors can load the machine
 * meanwhile, with threads that share one stop flag from its constructor to its destructor.
 */
#include "instances.h"

#include "platform/cutopt/splitmix.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

std::optional<Instance> parseBppText(const std::string& name, const std::string& text) {
  std::istringstream in(text);
  int64_t m = 0, c = 0;
  if (!(in >> m >> c) || m <= 0 || c <= 0) return std::nullopt;
  Instance inst;
  inst.name = name;
  int64_t pieces = 0;
  for (int64_t i = 0; i < m; ++i) {
    int64_t w = 0, d = 0;
    // A list that ends early or holds one bad line rejects the whole text; a demand of 0 is
    // accepted, a length of 0 is not.
    if (!(in >> w >> d) || w <= 0 || d < 0) return std::nullopt;
    inst.problem.items.push_back({w, d});
    pieces += d;
  }
  // One stick per piece, so the supply does not limit pieces that fit: demands 3 and 2 give 5
  // sticks. With value 1.0 a plan's value is its number of sticks.
  inst.problem.stock.push_back({c, 0, pieces, 1.0});
  return inst;
}

std::optional<Instance> readBppFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream ss;
  ss << f.rdbuf();
  return parseBppText(std::filesystem::path(path).stem().string(), ss.str());
}

std::vector<std::string> listInstanceFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".txt")
      files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

using Rng = cutopt::SplitMix;

constexpr int64_t kInch = 10000;
constexpr int64_t kSixteenth = kInch / 16;

}  // namespace

namespace {

// Frames and sashes of `windows` windows (or, with `pieces` above 0, of as many windows as
// make that many pieces), longest first with equal lengths together.
std::vector<int64_t> windowPieces(Rng& rng, int windows, int pieces) {
  std::vector<int64_t> out;
  // Windows are added whole, so the total can pass `pieces`: at 999 of 1000, four more pieces make
  // 1003.
  for (int w = 0; pieces > 0 ? int(out.size()) < pieces : w < windows; ++w) {
    const int64_t width = rng.between(20 * 16, 100 * 16) * kSixteenth;
    const int64_t height = rng.between(20 * 16, 100 * 16) * kSixteenth;
    const int qty = int(rng.between(1, 4));
    for (int q = 0; q < qty; ++q) {
      out.insert(out.end(), {width, width, height, height});
      if (rng.between(0, 3) == 0) out.push_back(rng.between(12 * 16, 40 * 16) * kSixteenth);
    }
  }
  // addPieces needs this order, as it compares a piece only with the last item.
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

void addPieces(cutopt::Problem& p, const std::vector<int64_t>& pieces) {
  for (int64_t len : pieces) {
    if (!p.items.empty() && p.items.back().length == len)
      ++p.items.back().demand;
    else
      p.items.push_back({len, 1});
  }
}

constexpr int64_t kMills[] = {144, 168, 192, 216, 240, 252};
constexpr int64_t kKerf = kInch / 8;

}  // namespace

Instance windowOrder(uint64_t seed) {
  // The same seed gives the same order only while the draws keep their sequence: window count,
  // pieces, mill, then drops.
  Rng rng{seed * 7919 + 17};
  Instance inst;
  inst.name = "window_" + std::to_string(seed);
  const int windows = int(rng.between(8, 60));
  const std::vector<int64_t> pieces = windowPieces(rng, windows, 0);
  addPieces(inst.problem, pieces);
  const int64_t mill = kMills[rng.between(0, 5)] * kInch;
  // The mill stays at index 0, ahead of the drops. Its value is in inches: 1,440,000 units count
  // as 144.
  inst.problem.stock.push_back({mill, kKerf, int64_t(pieces.size()), double(mill) / kInch});
  if (rng.between(0, 1) == 1) {
    const int drops = int(rng.between(3, 15));
    for (int d = 0; d < drops; ++d) {
      const int64_t len = rng.between(30 * 16, 120 * 16) * kSixteenth;
      inst.problem.stock.push_back({len, kKerf, 1, double(len) / kInch});
    }
  }
  return inst;
}

Instance largeWindowOrder(uint64_t seed, int pieces) {
  Rng rng{seed * 104729 + uint64_t(pieces)};
  Instance inst;
  inst.name = "order_" + std::to_string(pieces) + "_" + std::to_string(seed);
  const std::vector<int64_t> cut = windowPieces(rng, 0, pieces);
  addPieces(inst.problem, cut);
  const int64_t mill = kMills[rng.between(0, 5)] * kInch;
  inst.problem.stock.push_back({mill, kKerf, int64_t(cut.size()), double(mill) / kInch});
  return inst;
}

Outcome runInstance(const Instance& inst, int64_t budgetMs, int64_t minDrop) {
  Outcome o;
  o.name = inst.name;
  cutopt::SolveOptions options;
  options.timeBudgetMs = budgetMs;
  options.minDrop = minDrop;
  timespec cpu0{}, cpu1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
  const auto start = std::chrono::steady_clock::now();
  const cutopt::Solution s = cutopt::solve(inst.problem, options, &o.report);
  o.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
  // The nanosecond part may be negative: from 1.9 s to 2.1 s gives 1000 - 800 = 200 ms.
  o.cpuMs = double(cpu1.tv_sec - cpu0.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
  o.fault = cutopt::checkSolution(inst.problem, s);
  if (o.fault.empty() && !s.complete) o.fault = "no complete plan";
  for (const auto& pat : s.patterns) {
    const auto& st = inst.problem.stock[pat.stock];
    int64_t left = st.capacity;
    // Every piece takes its length plus a kerf. Two pieces of 500,000 with kerf 1250 leave 437,500
    // of 1,440,000, which at value 144 is worth 43.75.
    for (size_t i = 0; i < pat.counts.size(); ++i)
      left -= pat.counts[i] * (inst.problem.items[i].length + st.kerf);
    if (minDrop > 0 && left >= minDrop)
      o.kept += double(pat.times) * st.value * double(left) / double(st.capacity);
  }
  o.bound = std::max({o.report.boundL1, o.report.boundL2, o.report.boundLP});
  // FNV-1a over the patterns in their order.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](int64_t v) {
    for (int b = 0; b < 8; ++b) h = (h ^ uint64_t((v >> (8 * b)) & 0xff)) * 1099511628211ull;
  };
  for (const auto& pat : s.patterns) {
    mix(pat.stock);
    mix(pat.times);
    for (int64_t c : pat.counts) mix(c);
  }
  o.digest = h;
  o.plan = s;
  return o;
}

struct BusyProcessors::Threads {
  std::atomic<bool> stop{false};
  std::vector<std::thread> all;
};

BusyProcessors::BusyProcessors() : threads_(new Threads) {
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned k = 0; k < n; ++k)
    threads_->all.emplace_back([t = threads_] {
      // Volatile keeps the compiler from dropping the counting.
      volatile uint64_t x = 0;
      while (!t->stop.load(std::memory_order_relaxed)) x = x + 1;
    });
}

BusyProcessors::~BusyProcessors() {
  // The flag must be set before the joins, which would otherwise wait forever, and the threads
  // read it until they end, so the delete comes last.
  threads_->stop = true;
  for (auto& t : threads_->all) t.join();
  delete threads_;
}

}  // namespace bench
