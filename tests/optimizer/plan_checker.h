#pragma once

// A checker of the plans the OPTIMIZE command makes, written from the Parts' rules and not from
// the optimizer's code, and a seeded table of random stations to run it over: stock lengths,
// drop and stock racks, kerfs, trims, offsets, multiples, units, machines and rails. A plan is
// read back from the rail's plan table and pull lists and checked against what was asked for:
// every open piece planned exactly once, every stick holding its pieces with their kerfs, the
// trim and the machine's reach, every stick taken from where it lies (the mill stock, or a slot
// that holds it) and no stock drawn beyond what is there. A run that makes no plan must say so.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "optimizer/optimize_command.h"
#include "optimizer/plan_fixture.h"
#include "platform/cutopt/cutopt.h"
#include "services/basic.h"

namespace plancheck {

// One slot of a rack as a case makes it.
struct CaseSlot {
  int bin, slot;
  int qty;
  double length;  // display units
};

struct CaseRack {
  QString name;
  bool stock = false;                  // a stock rack: mill lengths, its rows taking "STOCK"
  double minSize = 12, maxSize = 288;  // inches
  std::vector<CaseSlot> cells;
};

struct Case {
  unsigned seed = 0;
  bool metric = false;
  int machine = 0;  // 0 plain, 1 pusher, 2 two rails
  int rail = 0;
  double mill = 144, kerf = 0.125, trim = 0, offset = 0;  // inches
  int multiples = 2;
  int millQty = 9999;
  bool drops = false;
  bool dropsFirst = false;
  bool inventory = false;
  bool cannibalize = false;
  double maxDrop = 100, minYield = 0.9;  // of a cannibalize run
  bool unsorted = false;                 // DO NOT OPTIMIZE: the result's order is kept
  bool external = false;                 // the optimizer program in the folder
  QString favourites;                    // the part's favourite drop sizes; empty: no material row
  std::vector<CaseRack> racks;
  std::vector<std::pair<double, int>> pieces;  // display length, open quantity
  // Pieces of the same part then optimized on the other rail; none: one rail only.
  std::vector<std::pair<double, int>> otherPieces;

  QString text() const {
    QString s = QStringLiteral("seed %1: %2 %3 rail %4 mill %5 kerf %6 trim %7 offset %8 mult %9")
                    .arg(seed)
                    .arg(metric ? "metric" : "inch")
                    .arg(QStringList{"plain", "pusher", "two-rail"}[machine])
                    .arg(rail)
                    .arg(mill)
                    .arg(kerf)
                    .arg(trim)
                    .arg(offset)
                    .arg(multiples);
    s += QStringLiteral(" millQty %1 drops %2 first %3 inv %4 unsorted %5 fav '%6'")
             .arg(millQty)
             .arg(drops)
             .arg(dropsFirst)
             .arg(inventory)
             .arg(unsorted)
             .arg(favourites);
    if (cannibalize) s += QStringLiteral(" cannibalize %1/%2").arg(maxDrop).arg(minYield);
    if (external) s += " program";
    s += " pieces";
    for (const auto& [l, q] : pieces) s += QStringLiteral(" %1x%2").arg(l).arg(q);
    if (!otherPieces.empty()) s += " other rail";
    for (const auto& [l, q] : otherPieces) s += QStringLiteral(" %1x%2").arg(l).arg(q);
    for (const CaseRack& r : racks) {
      s += QStringLiteral(" | %1%2 [%3..%4]")
               .arg(r.name, r.stock ? "(stock)" : "")
               .arg(r.minSize)
               .arg(r.maxSize);
      for (const CaseSlot& c : r.cells)
        s += QStringLiteral(" %1/%2:%3x%4").arg(c.bin).arg(c.slot).arg(c.length).arg(c.qty);
    }
    return s;
  }
};

// ---- the checker: the Parts' rules, written out without the optimizer's code ----

struct SlotState {
  QString name, finish, products;
  int qty = 0;
  double length = 0, delta = 0;
};
using RackState = std::map<std::pair<int, int>, SlotState>;  // (bin, slot)

inline std::map<QString, RackState> readRacks(Racks& f, const std::vector<CaseRack>& racks) {
  std::map<QString, RackState> out;
  for (const CaseRack& r : racks) {
    Database db;
    openDropBinsDatabase(f.st, db);
    auto q = db.select(
        "SELECT BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, Delta_Height, "
        "Acceptable_Products FROM " +
        quoteIdentifier(r.name));
    while (q && q->next())
      out[r.name][{q->value(0).toInt(), q->value(1).toInt()}] = {
          q->value(2).toString(), q->value(3).toString(), q->value(7).toString(),
          q->value(4).toInt(),    q->value(5).toDouble(), q->value(6).toDouble()};
  }
  return out;
}

struct Checked {
  QStringList faults;
  int sticks = 0;
  // What really is left of each pattern's stick once its pieces are cut (inches): the drop.
  std::map<int, double> left;
};

// What a machine keeps of every stick (inches): the pusher's or second rail's reach.
inline double machineAllowance(const Case& c, int rail) {
  const double k = c.kerf + c.offset;
  if (c.machine == 2) return std::max(10 + k, 12.0) + k;
  if (c.machine == 1) return (rail == 0 ? 10 : 12) + k;
  return 0;
}

// The trim a stick loses before its pieces: mill stock is trimmed, and so are the lengths of a
// stock rack's slots (at both ends where a wide saw cuts on a plain machine); a drop was
// trimmed when it was a stick, but a pusher or two-rail machine trims it again.
enum class Stick { Mill, StockSlot, Drop };
inline double trimAllowance(const Case& c, Stick kind) {
  if (kind == Stick::Mill) return c.trim;
  if (kind == Stick::StockSlot) return c.machine == 0 && c.kerf > 0.5 ? 2 * c.trim : c.trim;
  return c.machine == 0 ? 0 : c.trim;
}

inline Checked checkPlan(PlanStation& f, const Case& c, int rail,
                         const std::vector<std::pair<double, int>>& pieces,
                         const std::map<QString, RackState>& before) {
  Checked out;
  QStringList& faults = out.faults;
  const double U = c.metric ? 25.4 : 1;
  const RailWork& w = f.st.run.rail[rail];
  const std::vector<CUTLIST_RECORD> plan = f.plan(rail);
  const int patterns = int(Val(w.Text12));
  if (patterns < 1) faults << "no patterns: Text12 reads '" + w.Text12 + "'";
  if (w.lstStartSize.count() != patterns || w.lstStartLocation.count() != patterns ||
      w.lst_BinName.count() != patterns)
    faults << QStringLiteral("%1 patterns but pull lists of %2/%3/%4 items")
                  .arg(patterns)
                  .arg(w.lstStartSize.count())
                  .arg(w.lstStartLocation.count())
                  .arg(w.lst_BinName.count());

  // Every open piece exactly once.
  std::map<long, int> asked, planned;
  auto key = [](double length) { return std::lround(length * 1000); };
  for (const auto& [l, q] : pieces)
    if (q > 0) asked[key(l)] += q;
  for (const CUTLIST_RECORD& r : plan) {
    if (r.BIN_INFO == "DROP") continue;
    planned[key(r.LENGTH)] += r.QTY;
  }
  if (asked != planned) {
    QString a, p;
    for (const auto& [l, q] : asked) a += QStringLiteral(" %1x%2").arg(l / 1000.0).arg(q);
    for (const auto& [l, q] : planned) p += QStringLiteral(" %1x%2").arg(l / 1000.0).arg(q);
    faults << "pieces asked" + a + " but planned" + p;
  }

  // Every pattern on a stick that holds it, taken from where it lies.
  const double k = c.kerf + c.offset;
  // Sticks taken per rack and length; a stacked pattern's sticks come from the slot named and
  // then from the next ones of that length.
  std::map<std::pair<QString, long>, int> rackUses;
  auto lengthKey = [](double length) { return std::lround(length * 10); };
  int millSticks = 0;
  static const QRegularExpression slotText(QStringLiteral("^BIN (\\d+) -- +Slot (\\d+)$"));
  for (int p = 1; p <= patterns; ++p) {
    const QString at = QStringLiteral("pattern %1: ").arg(p);
    std::vector<const CUTLIST_RECORD*> rows;
    for (const CUTLIST_RECORD& r : plan)
      if (r.PATTERN == p) rows.push_back(&r);
    if (rows.empty()) {
      faults << at + "has no rows";
      continue;
    }
    const int sticks = rows.front()->QTY;
    for (const CUTLIST_RECORD* r : rows)
      if (r->QTY != sticks) faults << at + "rows of different quantities";
    if (sticks > 1 && c.multiples < 2) faults << at + "stacks sticks the material cuts one by one";
    out.sticks += sticks;
    const double pull = Val(w.lstStartSize.items.value(p - 1));
    const QString location = w.lstStartLocation.items.value(p - 1);
    const QString rack = w.lst_BinName.items.value(p - 1);
    Stick kind = Stick::Mill;
    if (rack == "PULL FROM" || (location == "STOCK" && rack.startsWith("BIN "))) {
      millSticks += sticks;
      if (std::fabs(pull - c.mill * U) > 0.051)
        faults
            << at + QStringLiteral("pulls %1 from the mill stock of %2").arg(pull).arg(c.mill * U);
    } else if (rack == location && before.count(rack)) {
      // A piece moved onto a stick added from a stock rack: any slot of that length.
      const auto r = before.find(location);
      bool held = false;
      if (r != before.end())
        for (const auto& [where, s] : r->second)
          held = held || (s.name == "P1" && s.finish == "WHITE" && s.qty > 0 &&
                          lengthKey(s.length) == lengthKey(pull));
      if (!held)
        faults << at + QStringLiteral("adds a stick of %1 from %2, which holds none")
                           .arg(pull)
                           .arg(location);
      rackUses[{location, lengthKey(pull)}] += sticks;
    } else if (const auto m = slotText.match(location); m.hasMatch()) {
      const int bin = m.captured(1).toInt(), slot = m.captured(2).toInt();
      const auto r = before.find(rack);
      const SlotState* s = nullptr;
      if (r != before.end())
        if (auto it = r->second.find({bin, slot}); it != r->second.end()) s = &it->second;
      if (!s) {
        faults << at + "pulls from " + rack + " " + location + ", which does not exist";
        continue;
      }
      kind = s->products.toUpper().contains("STOCK") ? Stick::StockSlot : Stick::Drop;
      if (s->name != "P1" || s->finish != "WHITE" || s->qty < 1 ||
          std::fabs(s->length - pull) > 0.051)
        faults << at + QStringLiteral("pulls %1 from %2 %3, which holds %4 of %5 %6 %7")
                           .arg(pull)
                           .arg(rack, location)
                           .arg(s->qty)
                           .arg(s->length)
                           .arg(s->name, s->finish);
      rackUses[{rack, lengthKey(s->length)}] += sticks;
    } else {
      faults << at + "pulls " + QString::number(pull) + " from '" + location + "' of '" + rack +
                    "'";
      continue;
    }
    if (!c.drops && kind != Stick::Mill) faults << at + "takes a rack's stick without drops";
    // The pieces with their kerfs, the trim and the machine's reach on the stick.
    double used = machineAllowance(c, rail) + trimAllowance(c, kind);
    for (const CUTLIST_RECORD* r : rows) {
      if (r->BIN_INFO == "DROP") continue;
      used += r->LENGTH / U + k;
    }
    // The machine's reach is not cut off: it stays with the drop.
    out.left[p] = pull / U - used + machineAllowance(c, rail);
    if (used > pull / U + 0.002)
      faults << at + QStringLiteral("needs %1 in. of a stick of %2 in.").arg(used).arg(pull / U);
  }
  // No slot reserved for more sticks than it holds.
  for (const auto& [rack, cells] : readRacks(f, c.racks))
    for (const auto& [where, s] : cells) {
      const SlotState& was = before.at(rack).at(where);
      if (s.delta - was.delta > was.qty)
        faults << QStringLiteral("%1 BIN %2 Slot %3 holds %4, %5 reserved")
                      .arg(rack)
                      .arg(where.first)
                      .arg(where.second)
                      .arg(was.qty)
                      .arg(s.delta - was.delta);
    }
  if (millSticks > c.millQty)
    faults << QStringLiteral("%1 mill sticks planned, %2 there").arg(millSticks).arg(c.millQty);
  for (const auto& [where, uses] : rackUses) {
    const auto& [rack, length] = where;
    int there = 0;
    for (const auto& [at, s] : before.at(rack))
      if (s.name == "P1" && s.finish == "WHITE" && lengthKey(s.length) == length) there += s.qty;
    if (uses > there)
      faults << QStringLiteral("%1 holds %2 of %3, the plan takes %4")
                    .arg(rack)
                    .arg(there)
                    .arg(length / 10.0)
                    .arg(uses);
  }
  return out;
}

// ---- the random table ----

inline Case makeCase(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](auto... v) {
    const std::vector<std::common_type_t<decltype(v)...>> values{v...};
    return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
  };
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  Case c;
  c.seed = seed;
  c.metric = chance(0.25);
  c.machine = pick(0, 0, 0, 1, 2);
  c.rail = chance(0.3) ? 1 : 0;
  c.mill = pick(144.0, 192.0, 96.0, 240.0);
  c.kerf = pick(0.0, 0.125, 0.125, 0.25, 0.75);
  c.trim = pick(0.0, 0.0, 0.5, 1.0);
  c.offset = pick(0.0, 0.0, 0.0625);
  // A trim as wide as the kerf lets the plan's patterns move between the stock racks' lengths.
  if (chance(0.2)) c.trim = c.kerf;
  c.multiples = pick(0, 1, 1, 2, 5);
  c.drops = chance(0.5);
  c.dropsFirst = chance(0.3);
  c.inventory = chance(0.3);
  c.millQty = chance(0.8) ? 9999 : pick(1, 2, 3, 5);
  if (chance(0.6)) c.favourites = pick(QString(""), QString("36,48"), QString("24,30,60"));
  const double U = c.metric ? 25.4 : 1;
  auto display = [&](double inches) {
    // Lengths as a plant types them: whole millimetres, or sixteenths of an inch.
    return c.metric ? std::round(inches * U) : std::round(inches * 16) / 16;
  };
  const double usable = c.mill - std::max(machineAllowance(c, 0), machineAllowance(c, 1)) - c.trim;
  auto makePieces = [&] {
    std::vector<std::pair<double, int>> pieces;
    const int distinct = int(uniform(1, 6.99));
    for (int i = 0; i < distinct; ++i) {
      double length;
      const int kind = int(uniform(0, 10));
      if (kind == 0)
        // The whole usable length, less the kerf as the stock file writes it (three decimals).
        length =
            c.metric
                ? std::floor((usable - std::ceil((c.kerf + c.offset) * 1000) / 1000) * U)
                : std::floor((usable - std::ceil((c.kerf + c.offset) * 1000) / 1000) * 16) / 16;
      else if (kind == 1 && chance(0.3))
        length = display(c.mill + 1);  // longer than any stick
      else
        length = display(uniform(6, std::max(7.0, usable * pick(0.2, 0.45, 0.7, 0.95))));
      if (length / U + c.kerf + c.offset > usable)
        length = display(std::floor((usable - c.kerf - c.offset) * 16) / 16);
      if (kind == 1 && length < c.mill * U) length = display(c.mill + 1);
      pieces.push_back({length, pick(0, 1, 1, 2, 3, 5, 8)});
    }
    return pieces;
  };
  c.pieces = makePieces();
  if (chance(0.25)) c.otherPieces = makePieces();
  c.cannibalize = chance(0.2);
  c.maxDrop = pick(50.0, 100.0, 150.0);
  c.minYield = pick(0.5, 0.8, 0.9);
  c.unsorted = chance(0.2);
  c.external = chance(0.15);
  if (c.drops) {
    if (chance(0.7)) {
      CaseRack r{"RACK1", false, pick(12.0, 24.0), pick(96.0, 288.0), {}};
      const int n = int(uniform(0, 8));
      for (int i = 0; i < n; ++i)
        // A drop as it is filed: one decimal.
        r.cells.push_back({1 + i / 2, 1 + i % 2, pick(0, 1, 1, 2),
                           std::round(uniform(10, c.mill * 0.9) * U * 10) / 10});
      c.racks.push_back(r);
    }
    if (chance(0.6)) {
      CaseRack r{"STOCK", true, 12, 288, {}};
      r.cells.push_back({1, 1, pick(3, 30), display(c.mill)});
      if (chance(0.5))
        r.cells.push_back({1, 2, pick(2, 30, 30), display(pick(144.0, 150.0, 192.0, 240.0))});
      c.racks.push_back(r);
    }
  }
  return c;
}

inline const char* kProgramVariable = "CUTLINE_PLAN_VALIDITY_PROGRAM";

// The optimizer program a station may keep in its folder: this test binary, run as the child
// below, which optimizes the exchange files of the folder it is started in.
inline void installProgram(PlanStation& f) {
  const QString path = f.t.path("lenfit16.exe");
  f.t.write("lenfit16.exe", "#!/bin/sh\n" + QByteArray(kProgramVariable) + "=1 exec '" +
                                QCoreApplication::applicationFilePath().toUtf8() +
                                "' --gtest_filter=PlanValidityProgram.* >/dev/null 2>&1\n");
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

inline void setUp(PlanStation& f, const Case& c) {
  Station& st = f.st;
  Parameters& p = st.shell.params;
  f.setMachine(c.machine == 1, c.machine == 2);
  p.METRIC = c.metric;
  p.UNIT_FACTOR = c.metric ? 25.4f : 1;
  for (int a = 0; a < 4; ++a) {
    p.MAT_STOCK_SIZE[a] = float(c.mill);
    p.MAT_SAW_KERF[a] = float(c.kerf);
    p.MAT_TRIM[a] = float(c.trim);
    p.MAT_OFFSET[a] = float(c.offset);
    p.MAT_MAX_MULTIPLES[a] = qint16(c.multiples);
    p.MAT_QUANTITY[a] = qint16(c.millQty);
  }
  st.optimizer.USE_DROPS = c.drops;
  st.shell.options.DROPS_FIRST = c.dropsFirst ? -1 : 0;
  p.INVENTORY_CONTROL = c.inventory ? -1 : 0;
  p.CANNIBALIZE = c.cannibalize ? -1 : 0;
  p.MAX_DROP_LENGTH = float(c.maxDrop);
  p.MIN_YIELD = float(c.minYield);
  p.DONT_OPTIMIZE = c.unsorted ? -1 : 0;
  if (c.external) installProgram(f);
  const double U = c.metric ? 25.4 : 1;
  if (!c.favourites.isNull())
    addPart(f.t, "P1",
            {{"STOCK_SIZE", c.mill * U},
             {"MAX_OPT_LENGTH", 50 * U},
             {"MIN_OPT_LENGTH", 10 * U},
             {"COMMON_SIZE_LIST", c.favourites}});
  for (const CaseRack& r : c.racks) {
    std::vector<SlotRow> rows;
    for (const CaseSlot& s : r.cells)
      rows.push_back({s.bin, s.slot, "P1", "WHITE", s.qty, s.length});
    f.makeRack(r.name, rows,
               {r.stock ? "STOCK" : "ALL", r.stock ? 2 : 1, r.minSize * U, r.maxSize * U});
  }
}

inline void railPieces(PlanStation& f, int rail,
                       const std::vector<std::pair<double, int>>& pieces) {
  std::vector<PlanStation::Piece> lists;
  int i = 0;
  for (const auto& [l, q] : pieces)
    lists.push_back({l, q, QStringLiteral("B%1").arg(++i), QStringLiteral("O%1").arg(i)});
  f.railPieces(rail, lists);
}

inline const QStringList kFailures{"NOT ENOUGH STOCK MATERIAL", "Optimization Failure",
                                   "Optimization Failed", "OUT OF STOCK", "NOTHING TO OPTIMIZE"};

// Optimizes one rail's pieces and checks the outcome: a plan that is whole and valid, or a
// failure the operator was told of that left no plan. Returns the faults found.
inline QStringList optimizeAndCheck(PlanStation& f, const Case& c, int rail,
                                    const std::vector<std::pair<double, int>>& pieces,
                                    const std::map<QString, RackState>& before, bool& planned) {
  const int told = int(f.t.dialogs->seen().size());
  railPieces(f, rail, pieces);
  SSCommand5_Click(f.st, rail);
  delete f.st.optimizer.drops.screen.data();
  bool failure = false;
  for (size_t i = size_t(told); i < f.t.dialogs->seen().size(); ++i)
    for (const QString& s : kFailures)
      failure = failure || f.t.dialogs->seen()[i].text.contains(s) ||
                f.t.dialogs->seen()[i].title.contains(s);

  const double U = c.metric ? 25.4 : 1;
  const double usable = c.mill - machineAllowance(c, rail) - c.trim;
  bool anyPiece = false, tooLong = false;
  for (const auto& [l, q] : pieces) {
    if (q <= 0) continue;
    anyPiece = true;
    double longest = usable;
    if (c.drops) {
      longest = 0;
      for (const CaseRack& r : c.racks)
        for (const CaseSlot& s : r.cells)
          if (s.qty > 0)
            longest =
                std::max(longest, s.length / U - machineAllowance(c, rail) -
                                      trimAllowance(c, r.stock ? Stick::StockSlot : Stick::Drop));
    }
    if (l / U + c.kerf + c.offset > longest + 0.002) tooLong = true;
  }
  // A cannibalize run takes a mill length no longer than its longest drop for a drop, and
  // offers no stock after its drops.
  const bool mustPlan = anyPiece && !tooLong && !c.drops && c.millQty == 9999 &&
                        !(c.cannibalize && c.mill <= c.maxDrop);
  QStringList faults;
  planned = !failure && anyPiece;
  if (!planned) {
    if (mustPlan) faults << "no plan, though the mill stock covers the pieces";
    if (!f.plan(rail).empty()) faults << "a failed run left a plan";
  } else {
    if (tooLong) faults << "a piece longer than any stick was planned";
    faults << checkPlan(f, c, rail, pieces, before).faults;
  }
  for (QString& fault : faults) fault.prepend(QStringLiteral("rail %1: ").arg(rail));
  return faults;
}

}  // namespace plancheck
