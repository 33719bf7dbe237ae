// cutopt_bench [--bpp folder] [--windows count] [--time-ms budget] [--window-ms budget]
//              [--only text] [--quiet]
//
// Runs the optimizer on every bin-packing instance under the folder and on generated
// window orders, checks every plan, and prints per instance the lower bounds, the sticks
// used and the time, then a summary per set.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "instances.h"

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct SetSummary {
  int count = 0, atBound = 0, plusOne = 0, worse = 0, faults = 0, worseThanFfd = 0;
  std::vector<double> ms, cpu;
};

}  // namespace

int main(int argc, char** argv) {
  std::string bpp = CUTOPT_BPP_DIR, only;
  int windows = 200;
  int64_t budget = 900, windowBudget = 200;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bpp" && i + 1 < argc)
      bpp = argv[++i];
    else if (a == "--windows" && i + 1 < argc)
      windows = std::atoi(argv[++i]);
    else if (a == "--time-ms" && i + 1 < argc)
      budget = std::atoll(argv[++i]);
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--window-ms" && i + 1 < argc)
      windowBudget = std::atoll(argv[++i]);
    else if (a == "--quiet")
      quiet = true;
    else {
      std::fprintf(
          stderr,
          "usage: cutopt_bench [--bpp folder] [--windows n] [--time-ms ms] [--window-ms ms] "
          "[--only text] [--quiet]\n");
      return 2;
    }
  }

  if (windows <= 0 && bench::listInstanceFiles(bpp).empty()) {
    std::fprintf(stderr, "cutopt_bench: no instances under %s (name the folder with --bpp)\n",
                 bpp.c_str());
    return 2;
  }
  std::map<std::string, SetSummary> sets;
  std::vector<std::string> order;
  if (!quiet)
    std::printf("%-28s %6s %6s %6s %9s %6s %6s %9s %9s  %s\n", "instance", "L1", "L2", "LP",
                "LPvalue", "FFD", "used", "ms", "cpu ms", "status");
  for (const std::string& path : bench::listInstanceFiles(bpp)) {
    if (!only.empty() && path.find(only) == std::string::npos) continue;
    auto inst = bench::readBppFile(path);
    const std::string set = std::filesystem::path(path).parent_path().filename().string();
    if (!sets.count(set)) order.push_back(set);
    SetSummary& s = sets[set];
    ++s.count;
    if (!inst) {
      ++s.faults;
      std::printf("%-28s unreadable\n", path.c_str());
      continue;
    }
    const bench::Outcome o = bench::runInstance(*inst, budget);
    s.ms.push_back(o.ms);
    s.cpu.push_back(o.cpuMs);
    const int64_t gap = o.report.sticks - o.bound;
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
    if (!quiet || status != "at bound")
      std::printf("%-28s %6lld %6lld %6lld %9.3f %6lld %6lld %9.1f %9.1f  %s\n", o.name.c_str(),
                  (long long)o.report.boundL1, (long long)o.report.boundL2,
                  (long long)o.report.boundLP, o.report.lpValue, (long long)o.report.ffdSticks,
                  (long long)o.report.sticks, o.ms, o.cpuMs, status.c_str());
    std::fflush(stdout);
  }

  // Window orders: stock against the best lower bound (the linear relaxation, or with one
  // stock type the sticks' bound when higher). Gross is every stick cut; net
  // ("consumed") leaves out the leftovers long enough to go back to a rack (24 in.).
  std::vector<double> winMs, winCpu, winGap, winGross;
  int winFaults = 0, winWithin = 0, winWorseThanFfd = 0, winOverBudget = 0;
  const int64_t minDrop = 24 * 10000;
  if (windows > 0 && !quiet)
    std::printf("\n%-28s %6s %6s %10s %10s %10s %8s %8s %9s  %s\n", "order", "pieces", "sticks",
                "bound in.", "used in.", "kept in.", "gross %", "net %", "ms", "status");
  for (int w = 1; w <= windows; ++w) {
    const bench::Instance inst = bench::windowOrder(uint64_t(w));
    const bench::Outcome o = bench::runInstance(inst, windowBudget, minDrop);
    int64_t pieces = 0;
    double continuous = 0;  // the pieces and their kerfs laid end to end
    for (const auto& it : inst.problem.items) {
      pieces += it.demand;
      continuous += double(it.demand * (it.length + inst.problem.stock[0].kerf)) / 10000;
    }
    // With one stock type the relaxation counts sticks; with drops it counts value, which
    // the generator makes equal to length in inches.
    double lp = inst.problem.stock.size() == 1 ? o.report.lpValue * inst.problem.stock[0].value
                                               : o.report.lpValue;
    lp = std::max(lp, continuous);
    // With one stock type the sticks' bounds count as well (long pieces one to a stick).
    if (inst.problem.stock.size() == 1)
      lp = std::max(lp, double(o.bound) * inst.problem.stock[0].value);
    const double gross = 100.0 * (o.report.value - lp) / lp;
    const double net = 100.0 * (o.report.value - o.kept - lp) / lp;
    winMs.push_back(o.ms);
    winCpu.push_back(o.cpuMs);
    winGap.push_back(net);
    winGross.push_back(gross);
    if (o.ms > 250) ++winOverBudget;
    if (!o.fault.empty())
      ++winFaults;
    else if (net <= 0.5 + 1e-9)
      ++winWithin;
    cutopt::Solution ffd = cutopt::firstFitDecreasing(inst.problem);
    if (o.fault.empty() && o.report.value > cutopt::stockValue(inst.problem, ffd) + 1e-6)
      ++winWorseThanFfd;
    if (!quiet || !o.fault.empty() || net > 0.5)
      std::printf("%-28s %6lld %6lld %10.2f %10.2f %10.2f %8.3f %8.3f %9.1f  %s\n", o.name.c_str(),
                  (long long)pieces, (long long)o.report.sticks, lp, o.report.value, o.kept, gross,
                  net, o.ms,
                  o.fault.empty() ? (net <= 0.5 ? "ok" : "over 0.5 %") : o.fault.c_str());
  }

  std::printf(
      "\nSummary (ms on the clock; cpu: processor time of the optimizer's thread)\n"
      "%-22s %6s %9s %6s %6s %6s %6s %10s %10s %10s %10s\n",
      "set", "count", "at bound", "+1", "+2..", "fault", ">FFD", "median ms", "worst ms",
      "median cpu", "worst cpu");
  SetSummary all;
  for (const auto& name : order) {
    const SetSummary& s = sets[name];
    std::printf("%-22s %6d %8.1f%% %6d %6d %6d %6d %10.1f %10.1f %10.1f %10.1f\n", name.c_str(),
                s.count, s.count ? 100.0 * s.atBound / s.count : 0, s.plusOne, s.worse, s.faults,
                s.worseThanFfd, median(s.ms), worst(s.ms), median(s.cpu), worst(s.cpu));
    all.count += s.count;
    all.atBound += s.atBound;
    all.plusOne += s.plusOne;
    all.worse += s.worse;
    all.faults += s.faults;
    all.worseThanFfd += s.worseThanFfd;
    all.ms.insert(all.ms.end(), s.ms.begin(), s.ms.end());
    all.cpu.insert(all.cpu.end(), s.cpu.begin(), s.cpu.end());
  }
  if (all.count)
    std::printf("%-22s %6d %8.1f%% %6d %6d %6d %6d %10.1f %10.1f %10.1f %10.1f\n", "all instances",
                all.count, 100.0 * all.atBound / all.count, all.plusOne, all.worse, all.faults,
                all.worseThanFfd, median(all.ms), worst(all.ms), median(all.cpu), worst(all.cpu));
  if (windows > 0)
    std::printf(
        "%-22s %6d %8.1f%% net within 0.5 %% of bound (worst net %.3f %%, median gross "
        "%.3f %%), faults %d, >FFD %d, median %.1f ms, worst %.1f ms, over 250 ms %d, "
        "median cpu %.1f ms, worst cpu %.1f ms\n",
        "window orders", windows, 100.0 * winWithin / windows,
        *std::max_element(winGap.begin(), winGap.end()), median(winGross), winFaults,
        winWorseThanFfd, median(winMs), *std::max_element(winMs.begin(), winMs.end()),
        winOverBudget, median(winCpu), worst(winCpu));
  return all.faults + winFaults ? 1 : 0;
}
