// cutopt_bench [--bpp folder] [--only text] [--time-ms budget] [--windows count]
//              [--first-window n] [--window-ms budget] [--large sizes] [--large-ms budget]
//              [--under-load] [--quiet]
//
// Runs the optimizer on every bin-packing instance under the folder, on generated window
// orders and on generated large orders, checks every plan, and prints per instance the lower
// bounds, the sticks used and the time, then a summary per set. With --under-load every
// instance is solved a second time while every processor is kept busy, and plans that
// differ are counted.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bound_check.h"
#include "instances.h"

namespace {

// Takes a copy because it sorts. An even count averages the middle two, so 1, 2, 3, 10 gives 2.5;
// an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Starts from the first element and not from 0, so a list of negative percentages gives its
// largest negative value. Only an empty list gives 0 by default.
double worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Each instance adds one to `count` and one to exactly one of atBound, plusOne, worse and faults,
// so those four sum to the count. The other counters overlap with them, and `unchecked` and
// `belowPlan` can grow twice for one instance, once for the search's bound and once for the other
// bound.
struct SetSummary {
  int count = 0, atBound = 0, plusOne = 0, worse = 0, faults = 0, worseThanFfd = 0;
  int optimal = 0, bestFound = 0, outOfStock = 0, overSecond = 0, changed = 0;
  // The reported bounds the benchmark proved by its own relaxation or by its own search over
  // the sticks close to the reported prices, could not check, found too high, or found above
  // a sound plan.
  int byRelaxation = 0, bySearch = 0, unchecked = 0, unconfirmed = 0, belowPlan = 0;
  std::vector<double> ms, cpu;

  // A new counter has to be added here as well, or the "all instances" line leaves it at zero, and
  // with it the exit status where that reads the total.
  void add(const SetSummary& s) {
    count += s.count, atBound += s.atBound, plusOne += s.plusOne, worse += s.worse;
    faults += s.faults, worseThanFfd += s.worseThanFfd, optimal += s.optimal;
    bestFound += s.bestFound, outOfStock += s.outOfStock, overSecond += s.overSecond;
    changed += s.changed;
    byRelaxation += s.byRelaxation, bySearch += s.bySearch, unchecked += s.unchecked,
        unconfirmed += s.unconfirmed;
    belowPlan += s.belowPlan;
    ms.insert(ms.end(), s.ms.begin(), s.ms.end());
    cpu.insert(cpu.end(), s.cpu.begin(), s.cpu.end());
  }
  void count_status(cutopt::SolveStatus st) {
    if (st == cutopt::SolveStatus::Optimal) ++optimal;
    if (st == cutopt::SolveStatus::BestFound) ++bestFound;
    if (st == cutopt::SolveStatus::OutOfStock) ++outOfStock;
  }
};

const char* shortStatus(cutopt::SolveStatus s) {
  switch (s) {
    case cutopt::SolveStatus::Optimal:
      return "optimal";
    case cutopt::SolveStatus::BestFound:
      return "best found";
    case cutopt::SolveStatus::OutOfStock:
      return "out of stock";
  }
  return "";
}

// The run, and with --under-load the same run again while every processor is busy.
bench::Outcome solveTwice(const bench::Instance& inst, int64_t budget, int64_t minDrop,
                          bool underLoad, bool& changed) {
  // The outcome returned, with its times, is from this first run, made before the extra load
  // starts. The second run only supplies a digest to compare.
  bench::Outcome o = bench::runInstance(inst, budget, minDrop);
  changed = false;
  if (underLoad) {
    // Lives just for the second run: its destructor joins the threads before this function
    // returns, so the next instance is timed without them.
    bench::BusyProcessors busy;
    changed = bench::runInstance(inst, budget, minDrop).digest != o.digest;
  }
  return o;
}

}  // namespace

// Three parts run in turn: the files, the window orders and the large orders; then come the
// summaries. Returns 2 for a bad command line, 1 when a plan or a bound failed its check, and 0
// otherwise.
int main(int argc, char** argv) {
  std::string bpp = CUTOPT_BPP_DIR, only, large = "1000,5000,20000";
  // `windows` is the number of the last order and not a count from firstWindow: --first-window 50
  // --windows 60 runs the 11 orders 50 to 60.
  int windows = 200, firstWindow = 1;
  int64_t budget = 800, windowBudget = 200, largeBudget = 800;
  bool quiet = false, underLoad = false;
  // An option that needs a value but stands last matches no branch, because of the i + 1 < argc
  // tests, and so ends in the usage text like an unknown one.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bpp" && i + 1 < argc)
      bpp = argv[++i];
    else if (a == "--windows" && i + 1 < argc)
      windows = std::atoi(argv[++i]);
    else if (a == "--first-window" && i + 1 < argc)
      firstWindow = std::atoi(argv[++i]);
    else if (a == "--time-ms" && i + 1 < argc)
      budget = std::atoll(argv[++i]);
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--window-ms" && i + 1 < argc)
      windowBudget = std::atoll(argv[++i]);
    else if (a == "--large" && i + 1 < argc)
      large = argv[++i];
    else if (a == "--large-ms" && i + 1 < argc)
      largeBudget = std::atoll(argv[++i]);
    else if (a == "--under-load")
      underLoad = true;
    else if (a == "--quiet")
      quiet = true;
    else {
      std::fprintf(stderr,
                   "usage: cutopt_bench [--bpp folder] [--only text] [--time-ms ms] "
                   "[--windows n] [--first-window n] [--window-ms ms] [--large n,n,...] "
                   "[--large-ms ms] [--under-load] [--quiet]\n");
      return 2;
    }
  }
  std::vector<int> largeSizes;
  {
    std::stringstream ss(large);
    // Entries that are not positive numbers are dropped: "1000,,x,5000" gives 1000 and 5000, and
    // "0" turns the large orders off.
    for (std::string t; std::getline(ss, t, ',');)
      if (std::atoi(t.c_str()) > 0) largeSizes.push_back(std::atoi(t.c_str()));
  }

  // The map sorts by name, so `order` remembers the sequence in which the sets were first met, for
  // the summary.
  std::map<std::string, SetSummary> sets;
  std::vector<std::string> order;
  if (!quiet)
    std::printf("%-28s %6s %6s %6s %9s %6s %6s %9s %9s %9s  %s\n", "instance", "L1", "L2", "LP",
                "LPvalue", "FFD", "used", "ms", "cpu ms", "work", "status");
  for (const std::string& path : bench::listInstanceFiles(bpp)) {
    // The text is looked for in the whole path, so a folder's name selects all the files below it.
    if (!only.empty() && path.find(only) == std::string::npos) continue;
    auto inst = bench::readBppFile(path);
    // A set is named after the folder that directly holds the file; folders of the same name in
    // different places share one summary line.
    const std::string set = std::filesystem::path(path).parent_path().filename().string();
    if (!sets.count(set)) order.push_back(set);
    SetSummary& s = sets[set];
    ++s.count;
    // An unreadable file counts as a fault and so fails the run, but adds no time to the medians.
    // It is printed even with --quiet.
    if (!inst) {
      ++s.faults;
      std::printf("%-28s unreadable\n", path.c_str());
      continue;
    }
    bool changed = false;
    const bench::Outcome o = solveTwice(*inst, budget, 0, underLoad, changed);
    s.ms.push_back(o.ms);
    s.cpu.push_back(o.cpuMs);
    s.count_status(o.report.status);
    if (o.cpuMs > 1000) ++s.overSecond;
    if (changed) ++s.changed;
    // A bound shown by the optimizer's search over the sticks close to its prices counts once
    // the benchmark's own search shows the same; until then the gap is to the bound below it.
    int64_t bound = o.bound;
    std::string coverNote;
    if (o.fault.empty() && o.report.boundCover > bound) {
      // Asks for a plan one stick below the claimed bound, since showing that there is none proves
      // the claim. With a bound of 20 and a claim of 21, the search looks for a plan of 20 sticks.
      switch (bench::checkCover(inst->problem, o.report.lpPrices, o.report.boundCover - 1)) {
        case bench::CoverCheck::NoPlan:
          bound = o.report.boundCover;
          ++s.bySearch;
          break;
        case bench::CoverCheck::Plan:
          // A plan below the claim refutes it, and this counter makes the exit status 1. A search
          // that gave up proves nothing either way, so it is only reported.
          ++s.belowPlan;
          coverNote = " (PLAN BELOW THE SEARCH'S BOUND)";
          break;
        case bench::CoverCheck::GaveUp:
          ++s.unchecked;
          coverNote = " (search's bound unchecked)";
          break;
      }
    }
    // Measured against the bound as raised above: 21 sticks give "+1" against 20, but "at bound"
    // once the search has confirmed 21.
    const int64_t gap = o.report.sticks - bound;
    std::string status = !o.fault.empty() ? "FAULT: " + o.fault
                         : gap == 0       ? "at bound"
                                          : "+" + std::to_string(gap);
    if (!o.fault.empty())
      ++s.faults;
    else if (gap == 0)
      ++s.atBound;
    else if (gap == 1)
      ++s.plusOne;
    else
      ++s.worse;
    if (o.fault.empty() && o.report.sticks > o.report.ffdSticks) {
      ++s.worseThanFfd;
      status += " (worse than FFD)";
    }
    if (o.fault.empty()) {
      // Checks o.bound, the best of L1, L2 and LP, and not the search's bound, which was handled
      // above. A faulty plan is left out, as it cannot serve as evidence against a bound.
      const bench::BoundCheck check =
          bench::checkBound(inst->problem, o.bound, o.plan, o.report.lpPrices);
      // Counted only when the bound is above what the benchmark's own L1 and L2 give; at or below
      // them the relaxation was not needed to prove it.
      if (check == bench::BoundCheck::Confirmed &&
          o.bound > std::max(bench::ownL1(inst->problem), bench::ownL2(inst->problem)))
        ++s.byRelaxation;
      // Each comparison adds 0 or 1. Unconfirmed and BelowPlan fail the run at the end, Unchecked
      // does not.
      s.unchecked += check == bench::BoundCheck::Unchecked;
      s.unconfirmed += check == bench::BoundCheck::Unconfirmed;
      s.belowPlan += check == bench::BoundCheck::BelowPlan;
      if (check != bench::BoundCheck::Confirmed)
        status += std::string(" (") + bench::boundCheckText(check) + ")";
    }
    status += coverNote;
    if (changed) status += " (another plan under load)";
    if (o.report.clockStopped) status += " (stopped by the clock)";
    // Any note appended to the status makes it differ from "at bound", so --quiet still prints
    // each instance with something to report.
    if (!quiet || status != "at bound")
      std::printf("%-28s %6lld %6lld %6lld %9.3f %6lld %6lld %9.1f %9.1f %9.1f  %s, %s\n",
                  o.name.c_str(), (long long)o.report.boundL1, (long long)o.report.boundL2,
                  (long long)o.report.boundLP, o.report.lpValue, (long long)o.report.ffdSticks,
                  (long long)o.report.sticks, o.ms, o.cpuMs, o.report.work, status.c_str(),
                  shortStatus(o.report.status));
    // Shows each row as soon as its instance is solved, even when the output goes to a pipe or a
    // file and would be buffered.
    std::fflush(stdout);
  }

  // Window orders: stock against the best proven lower bound (the linear relaxation, the
  // sticks' bounds, or the pieces laid end to end). Gross is every stick cut; net
  // ("consumed") leaves out the leftovers long enough to go back to a rack (24 in.).
  std::vector<double> winMs, winCpu, winGap, winGross;
  int winFaults = 0, winWithin = 0, winWorseThanFfd = 0, winOverBudget = 0, winChanged = 0;
  const int64_t minDrop = 24 * 10000;
  // The solver's proven bound: with one stock type in sticks, as far as the benchmark
  // confirms it; with drops in value (the generator makes it the length in inches), unchecked.
  struct BoundTally {
    int byPrices = 0, unchecked = 0, notConfirmed = 0;
  } winBounds, largeBounds;
  // Returns a lower bound in inches of stock, the unit of the plan's value, and tallies how far
  // the solver's own bound could be verified. `confirmed` turns false only when a check was made
  // and fell short, so orders with drops, which are not checked, leave it true.
  auto lpBound = [](const bench::Instance& inst, const bench::Outcome& o, BoundTally& tally,
                    bool& confirmed) {
    const auto& stock = inst.problem.stock;
    double continuous = 0;  // the pieces and their kerfs laid end to end
    // Ten pieces of 500,000 with kerf 1250 come to 501.25 in. The kerf of stock[0] serves for all
    // sticks because the generator gives every stick the same one.
    for (const auto& it : inst.problem.items)
      continuous += double(it.demand * (it.length + stock[0].kerf)) / 10000;
    confirmed = true;
    // With drops in the rack the sticks differ in value, so a bound counted in sticks does not
    // apply; the solver's bound in value is used as it stands.
    if (stock.size() != 1) {
      ++tally.unchecked;
      return std::max(continuous, o.report.bound);
    }
    const bench::StickBound b = bench::checkStickBound(inst.problem, o.report);
    // The relative tolerance absorbs rounding: a claim of 40 sticks passes with 39.99999996
    // confirmed.
    confirmed = b.confirmed >= b.claimed * (1 - 1e-9);
    if (!confirmed)
      ++tally.notConfirmed;
    else if (b.claimed > double(std::max(bench::ownL1(inst.problem), bench::ownL2(inst.problem))))
      ++tally.byPrices;
    // Uses the confirmed figure and not the claimed one, so a claim that fails its check cannot
    // make the gap look smaller. 40 confirmed sticks of 144 in. give 5760 in.
    return std::max(continuous, b.confirmed * stock[0].value);
  };
  if (windows >= firstWindow && !quiet)
    std::printf("\n%-28s %6s %6s %10s %10s %10s %8s %8s %9s %9s  %s\n", "order", "pieces", "sticks",
                "bound in.", "used in.", "kept in.", "gross %", "net %", "cpu ms", "work",
                "status");
  for (int w = firstWindow; w <= windows; ++w) {
    // The order's number is its seed, so setting --first-window and --windows to the same number
    // repeats a single row.
    const bench::Instance inst = bench::windowOrder(uint64_t(w));
    bool changed = false;
    const bench::Outcome o = solveTwice(inst, windowBudget, minDrop, underLoad, changed);
    int64_t pieces = 0;
    for (const auto& it : inst.problem.items) pieces += it.demand;
    bool confirmed = true;
    const double lp = lpBound(inst, o, winBounds, confirmed);
    // With a bound of 5000, a value of 5100 and 80 kept, gross is 2 % and net is 0.4 %. Net can
    // fall below zero, as the bound may count whole sticks while the kept leftovers are taken off
    // the value.
    const double gross = 100.0 * (o.report.value - lp) / lp;
    const double net = 100.0 * (o.report.value - o.kept - lp) / lp;
    winMs.push_back(o.ms);
    winCpu.push_back(o.cpuMs);
    winGap.push_back(net);
    winGross.push_back(gross);
    if (o.cpuMs > 250) ++winOverBudget;
    if (changed) ++winChanged;
    // The fault is tested first, so an order with a faulty plan does not count as within 0.5 %
    // however small its gap. The 1e-9 lets a gap of exactly 0.5 pass despite rounding.
    if (!o.fault.empty())
      ++winFaults;
    else if (net <= 0.5 + 1e-9)
      ++winWithin;
    // Compared by value and not by sticks, because a mill and a drop count as one stick each but
    // consume different lengths. The 1e-6 keeps rounding in the sums from counting as worse.
    cutopt::Solution ffd = cutopt::firstFitDecreasing(inst.problem);
    if (o.fault.empty() && o.report.value > cutopt::stockValue(inst.problem, ffd) + 1e-6)
      ++winWorseThanFfd;
    // With --quiet only orders with a fault, a gap over 0.5 %, a changed plan or an unconfirmed
    // bound are printed.
    if (!quiet || !o.fault.empty() || net > 0.5 || changed || !confirmed)
      std::printf("%-28s %6lld %6lld %10.2f %10.2f %10.2f %8.3f %8.3f %9.1f %9.1f  %s, %s%s%s\n",
                  o.name.c_str(), (long long)pieces, (long long)o.report.sticks, lp, o.report.value,
                  o.kept, gross, net, o.cpuMs, o.report.work,
                  o.fault.empty() ? (net <= 0.5 ? "ok" : "over 0.5 %") : o.fault.c_str(),
                  shortStatus(o.report.status), changed ? " (another plan under load)" : "",
                  confirmed ? "" : " (BOUND NOT CONFIRMED)");
  }

  // Large orders: growth of the time with the number of pieces, and the gap to the bound.
  struct LargeRow {
    std::string name;
    int64_t pieces = 0, lengths = 0, sticks = 0;
    double gap = 0, cpu = 0, fixedCpu = 0;
    cutopt::SolveStatus status{};
    bool changed = false, boundConfirmed = true;
    std::string fault;
  };
  std::vector<LargeRow> largeRows;
  // Three seeds per size, so that one unusual order does not stand for its size. Each row is
  // solved two times, or three with --under-load.
  for (int size : largeSizes)
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      const bench::Instance inst = bench::largeWindowOrder(seed, size);
      LargeRow row;
      // A minDrop of 0 credits no leftovers, so the gap below is gross, unlike the net figure that
      // window orders are judged by.
      const bench::Outcome o = solveTwice(inst, largeBudget, 0, underLoad, row.changed);
      row.name = o.name;
      // Sums the demands because the generator may pass the size asked for; the row shows the real
      // number of pieces beside the number of distinct lengths.
      for (const auto& it : inst.problem.items) row.pieces += it.demand;
      row.lengths = int64_t(inst.problem.items.size());
      row.sticks = o.report.sticks;
      bool confirmed = true;
      const double lp = lpBound(inst, o, largeBounds, confirmed);
      row.boundConfirmed = confirmed;
      row.gap = 100.0 * (o.report.value - lp) / lp;
      row.cpu = o.cpuMs;
      // The part of the work that does not depend on the budget: a solve with almost none.
      row.fixedCpu = bench::runInstance(inst, 1, 0).cpuMs;
      row.status = o.report.status;
      row.fault = o.fault;
      largeRows.push_back(row);
    }
  if (!largeRows.empty()) {
    std::printf("\n%-22s %7s %8s %7s %10s %9s %12s  %s\n", "large order", "pieces", "lengths",
                "sticks", "gross %", "cpu ms", "1 ms budget", "status");
    // The joined "FAULT: " string is a temporary that lives until the printf call is complete, so
    // its c_str() must be used inside that call and not stored.
    for (const auto& r : largeRows)
      std::printf("%-22s %7lld %8lld %7lld %10.3f %9.1f %12.1f  %s%s%s%s\n", r.name.c_str(),
                  (long long)r.pieces, (long long)r.lengths, (long long)r.sticks, r.gap, r.cpu,
                  r.fixedCpu,
                  r.fault.empty() ? shortStatus(r.status) : ("FAULT: " + r.fault).c_str(),
                  r.gap > 0.3 ? " (over 0.3 %)" : "", r.changed ? " (another plan under load)" : "",
                  r.boundConfirmed ? "" : " (BOUND NOT CONFIRMED)");
  }

  std::printf(
      "\nSummary (processor time of the optimizer's thread; ms on the clock in brackets)\n"
      "Bounds checked here: at most its own L1 or L2, or proven by a relaxation bound it checks\n"
      "(own LP: Farley's bound at the optimizer's prices, or its own column generation), or\n"
      "one above, where its own search over the sticks worth nearly 1 at those prices finds no\n"
      "plan (by search); above those on a stick too long for its own relaxation or where its\n"
      "search gives up (unchecked); above its own relaxation (too high); above a sound plan or a\n"
      "plan its search finds (above plan).\n"
      "%-20s %6s %9s %5s %5s %5s %5s %7s %7s %7s %10s %10s %5s %6s %9s %9s %8s %10s %s\n",
      "set", "count", "at bound", "+1", "+2..", "fault", ">FFD", "optimal", "best", "no stock",
      "median cpu", "worst cpu", ">1 s", "own LP", "by search", "unchecked", "too high",
      "above plan", underLoad ? "changed under load" : "");
  SetSummary all;
  // Prints one summary row. The arguments must keep the sequence of the column titles above, and a
  // set without instances shows 0 % instead of dividing by zero.
  auto line = [&](const std::string& name, const SetSummary& s) {
    std::printf(
        "%-20s %6d %8.1f%% %5d %5d %5d %5d %7d %7d %7d %10.1f %10.1f %5d %6d %9d %9d %8d %10d "
        "%s\n",
        name.c_str(), s.count, s.count ? 100.0 * s.atBound / s.count : 0, s.plusOne, s.worse,
        s.faults, s.worseThanFfd, s.optimal, s.bestFound, s.outOfStock, median(s.cpu), worst(s.cpu),
        s.overSecond, s.byRelaxation, s.bySearch, s.unchecked, s.unconfirmed, s.belowPlan,
        underLoad ? std::to_string(s.changed).c_str() : "");
  };
  // The total is gathered while the sets are printed, so `all` is complete only after this loop;
  // the exit status reads it too.
  for (const auto& name : order) {
    line(name, sets[name]);
    all.add(sets[name]);
  }
  if (all.count) line("all instances", all);
  if (!winCpu.empty())
    std::printf(
        "%-20s %6zu %8.1f%% net within 0.5 %% of bound (worst net %.3f %%, median gross "
        "%.3f %%), faults %d, >FFD %d, median cpu %.1f ms, worst cpu %.1f ms, over 250 ms %d "
        "(median %.1f ms on the clock)%s\n",
        "window orders", winCpu.size(), 100.0 * winWithin / double(winCpu.size()), worst(winGap),
        median(winGross), winFaults, winWorseThanFfd, median(winCpu), worst(winCpu), winOverBudget,
        median(winMs),
        underLoad ? (", changed under load " + std::to_string(winChanged)).c_str() : "");
  auto boundLine = [](const char* what, const BoundTally& t) {
    std::printf(
        "%-20s bounds above L1 and L2 confirmed at the reported prices %d, not confirmed %d, "
        "unchecked (stock of several lengths) %d\n",
        what, t.byPrices, t.notConfirmed, t.unchecked);
  };
  if (!winCpu.empty()) boundLine("window orders", winBounds);
  if (!largeRows.empty()) boundLine("large orders", largeBounds);
  int largeFaults = 0;
  for (const auto& r : largeRows) largeFaults += r.fault.empty() ? 0 : 1;
  // Fails on faulty plans and on bounds that were refuted or fell short of their check. Gaps above
  // the bound, plans worse than FFD, plans that changed under load, slow runs and unchecked bounds
  // are reported but leave the status at 0.
  return all.faults + all.unconfirmed + all.belowPlan + winFaults + largeFaults +
                 winBounds.notConfirmed + largeBounds.notConfirmed
             ? 1
             : 0;
}
