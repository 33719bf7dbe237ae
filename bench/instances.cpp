#include "instances.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    if (!(in >> w >> d) || w <= 0 || d < 0) return std::nullopt;
    inst.problem.items.push_back({w, d});
    pieces += d;
  }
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
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".txt")
      files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int64_t between(int64_t lo, int64_t hi) { return lo + int64_t(next() % uint64_t(hi - lo + 1)); }
};

constexpr int64_t kInch = 10000;
constexpr int64_t kSixteenth = kInch / 16;

}  // namespace

Instance windowOrder(uint64_t seed) {
  Rng rng{seed * 7919 + 17};
  Instance inst;
  inst.name = "window_" + std::to_string(seed);
  std::vector<int64_t> pieces;
  const int windows = int(rng.between(8, 60));
  for (int w = 0; w < windows; ++w) {
    const int64_t width = rng.between(20 * 16, 100 * 16) * kSixteenth;
    const int64_t height = rng.between(20 * 16, 100 * 16) * kSixteenth;
    const int qty = int(rng.between(1, 4));
    for (int q = 0; q < qty; ++q) {
      pieces.insert(pieces.end(), {width, width, height, height});
      if (rng.between(0, 3) == 0) pieces.push_back(rng.between(12 * 16, 40 * 16) * kSixteenth);
    }
  }
  std::sort(pieces.begin(), pieces.end(), std::greater<>());
  for (int64_t len : pieces) {
    if (!inst.problem.items.empty() && inst.problem.items.back().length == len)
      ++inst.problem.items.back().demand;
    else
      inst.problem.items.push_back({len, 1});
  }
  const int64_t mills[] = {144, 168, 192, 216, 240, 252};
  const int64_t mill = mills[rng.between(0, 5)] * kInch;
  const int64_t kerf = kInch / 8;
  inst.problem.stock.push_back({mill, kerf, int64_t(pieces.size()), double(mill) / kInch});
  if (rng.between(0, 1) == 1) {
    const int drops = int(rng.between(3, 15));
    for (int d = 0; d < drops; ++d) {
      const int64_t len = rng.between(30 * 16, 120 * 16) * kSixteenth;
      inst.problem.stock.push_back({len, kerf, 1, double(len) / kInch});
    }
  }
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
  o.cpuMs = double(cpu1.tv_sec - cpu0.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
  o.fault = cutopt::checkSolution(inst.problem, s);
  if (o.fault.empty() && !s.complete) o.fault = "no complete plan";
  for (const auto& pat : s.patterns) {
    const auto& st = inst.problem.stock[pat.stock];
    int64_t left = st.capacity;
    for (size_t i = 0; i < pat.counts.size(); ++i)
      left -= pat.counts[i] * (inst.problem.items[i].length + st.kerf);
    if (minDrop > 0 && left >= minDrop)
      o.kept += double(pat.times) * st.value * double(left) / double(st.capacity);
  }
  o.bound = std::max({o.report.boundL1, o.report.boundL2, o.report.boundLP});
  return o;
}

}  // namespace bench
