#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cutopt/cutting_problem.h"

// Benchmark instances: the cutting-stock text format of the public bin-packing library
// (m, C, then m lines "length<TAB>demand") and generated window orders.
namespace bench {

struct Instance {
  std::string name;
  cutopt::Problem problem;
};

std::optional<Instance> parseBppText(const std::string& name, const std::string& text);
std::optional<Instance> readBppFile(const std::string& path);
// Every *.txt under a folder, sorted by path.
std::vector<std::string> listInstanceFiles(const std::string& folder);

// A window order drawn from `seed`: frames and sashes of a few window sizes, cut from one
// mill length (144 to 252 in.) or from a rack of drops, saw kerf 0.125 in. Lengths are in
// ten-thousandths of an inch; a stick's value is its length, so the plan's value is the
// stock it consumes.
Instance windowOrder(uint64_t seed);

// A large window order of about `pieces` pieces drawn from `seed` the same way, cut from one
// mill length.
Instance largeWindowOrder(uint64_t seed, int pieces);

// The result of one run, checked.
struct Outcome {
  std::string name;
  cutopt::SolveReport report;
  int64_t bound = 0;    // best proven lower bound on sticks (single stock type)
  double kept = 0;      // leftovers long enough to go back to a rack, in the value's unit
  double ms = 0;        // on the clock
  double cpuMs = 0;     // processor time of the thread
  std::string fault;    // empty when the plan is sound
  uint64_t digest = 0;  // the plan, hashed: equal plans have equal digests
  cutopt::Solution plan;
};

// `minDrop`: leftovers at least this long (in the instance's units) are kept as drops.
Outcome runInstance(const Instance& inst, int64_t budgetMs, int64_t minDrop = 0);

// Keeps every processor busy while it exists, to show that plans do not depend on the load.
class BusyProcessors {
 public:
  BusyProcessors();
  ~BusyProcessors();
  BusyProcessors(const BusyProcessors&) = delete;
  BusyProcessors& operator=(const BusyProcessors&) = delete;

 private:
  struct Threads;
  Threads* threads_;
};

}  // namespace bench
