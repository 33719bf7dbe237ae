#include "optimizer/drop_first.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/exchange_files.h"
#include "optimizer/plan_tables.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// What both drop-first procedures need of the rail. The racks hold display units, lenfit.cut
// and the plan inches: the rack lengths are taken in inches, and a line's length goes into
// display units only to be looked up in the list.
struct Rework {
  QString list;  // the stock-rack lengths of the part and finish, each followed by ","
  std::vector<double> lengths;  // the same lengths, inches
  double positionAllowance = 0;
  double stockAllowance = 0;
  double positionOffset = 0;
  double kerf = 0;
  double pieceKerf = 0;  // what a piece takes of the stick beside its length: the stock's kerf
  double unit = 1;
};

std::optional<Rework> rework(Station& st, int rail) {
  const auto& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  Rework r;
  int listRail = rail;
  r.list = Get_Available_Drops(st, p.CUR_PART_NAME[rail], st.cutlists.CUR_FINISH, listRail,
                               dropmode::StockLengths);
  r.unit = p.METRIC != 0 && p.UNIT_FACTOR > 0 ? p.UNIT_FACTOR : 1;
  for (const QString& f : r.list.split(',', Qt::SkipEmptyParts))
    r.lengths.push_back(Val(f) / r.unit);
  if (r.list.size() <= 2 || r.lengths.size() < 2 || r.lengths.front() == 0) return std::nullopt;
  r.kerf = p.MAT_SAW_KERF[rail];
  r.pieceKerf = r.kerf + p.MAT_OFFSET[rail];
  if (m.DUAL != 0)
    r.positionAllowance = qMax(p.MINDIM[0], p.MINDIM[1]) + r.kerf;
  else if (m.Pusher != 0)
    r.positionAllowance = p.MINDIM[rail] + r.kerf;
  const bool plain = m.DUAL == 0 && m.Pusher == 0;
  r.stockAllowance = plain && r.kerf > 0.5 ? 2 * p.MAT_TRIM[rail] : r.kerf;
  r.positionOffset = Plan_Position_Offset(st, rail);
  return r;
}

// A line's stock length as the plan holds it, with the allowances, in inches: the length the
// racks list it under. Lines holding a whole-stock drop take no part.
std::optional<double> rackLength(const Rework& r, const CutPattern& line) {
  if (line.pieces.contains(0)) return std::nullopt;
  const double L = Round_Tenth(
      (line.stock() + r.positionOffset + r.positionAllowance + r.stockAllowance) * r.unit);
  if (Stock_Length_Position(r.list, L) == 0) return std::nullopt;
  return L / r.unit;
}

bool sameLength(double a, double b) {
  return std::fabs(a - b) < kLengthTolerance;
}

// The length the line's pieces use, inches: each piece and one kerf between two pieces. The
// pieces' lengths are the list's, millimetres on a metric station.
double usedLength(Station& st, const Rework& r, const CutPattern& line) {
  double used = 0;
  for (int piece : line.pieces) used += st.optimizer.pieceLength(piece) / r.unit + r.kerf;
  return line.pieces.isEmpty() ? 0 : used - r.kerf;
}

// Reads lenfit.cut, lets `move` change each line that takes part, and writes it back when
// a line changed.
template <typename Move>
qint16 moveLines(Station& st, int rail, int count, Move move) {
  const auto r = rework(st, rail);
  if (!r) return 0;
  auto file = Read_Cut_File(st);
  if (!file) return 0;
  bool changed = false;
  for (int i = 0; i < qMin(count, int(file->patterns.size())); ++i) {
    CutPattern& line = file->patterns[i];
    const auto L = rackLength(*r, line);
    if (!L) continue;
    const auto to = move(*r, *L, usedLength(st, *r, line));
    // The yields count a kerf between two pieces; the stick must hold a kerf for each piece
    // (as the optimizer cuts them) besides the trim. A line moved onto a stick its pieces
    // overfilled had its last piece cut short.
    double needed = 0;
    for (int piece : line.pieces)
      needed += st.optimizer.pieceLength(piece) / r->unit + r->pieceKerf;
    if (to && needed <= *to - r->stockAllowance + 0.0005) {
      // Thousandths, as the optimizer writes lengths (a rack length in millimetres comes back
      // in inches with a float's tail).
      line.stockText = PlainForm(std::round((*to - r->stockAllowance) * 1000) / 1000);
      changed = true;
    }
  }
  if (!changed || !Write_Cut_File(st, *file)) return 0;
  return -1;
}

// The most patterns a plan holds: the patterns are numbered by 16-bit integers.
constexpr int kMostPlanPatterns = 32767;

// The rows of each pattern of a plan held in memory, in plan order, kept up to date as pieces
// move between patterns. The rework looks up two patterns for every pattern of every pass: a
// walk over the whole plan for each made it grow with the square of the plan.
class PatternRows {
 public:
  explicit PatternRows(std::vector<CUTLIST_RECORD>& plan) {
    for (CUTLIST_RECORD& row : plan) rows_[row.PATTERN].push_back(&row);
  }

  std::vector<CUTLIST_RECORD*> of(int pattern) const {
    const auto it = rows_.find(pattern);
    return it == rows_.end() ? std::vector<CUTLIST_RECORD*>{} : it->second;
  }

  void move(CUTLIST_RECORD* row, int pattern) {
    auto& from = rows_[row->PATTERN];
    from.erase(std::find(from.begin(), from.end(), row));
    // The rows point into one vector, so their addresses are their plan order.
    auto& into = rows_[pattern];
    into.insert(std::lower_bound(into.begin(), into.end(), row), row);
    row->PATTERN = qint16(pattern);
  }

 private:
  std::unordered_map<int, std::vector<CUTLIST_RECORD*>> rows_;
};

}  // namespace

qint16 DROP_FIRST_OPTIMIZE(Station& st, int rail, int count) {
  return moveLines(st, rail, count,
                   [](const Rework& r, double L, double used) -> std::optional<double> {
                     const double longest = *std::max_element(r.lengths.begin(), r.lengths.end());
                     if (sameLength(L, longest)) return std::nullopt;
                     if (used / L < 0.85 && longest - used > 24) return longest;
                     return std::nullopt;
                   });
}

qint16 DROP_FIRST_OPTIMIZE2(Station& st, int rail, int count) {
  return moveLines(st, rail, count,
                   [](const Rework& r, double L, double used) -> std::optional<double> {
                     std::optional<double> to;
                     for (double S : r.lengths) {
                       const double y = used / S;
                       if (y > 0.93 && y < 0.995 && !sameLength(S, L)) to = S;
                     }
                     return to;
                   });
}

qint16 SELECT_STOCK_FOR_PATTERN(Station& st, int rail, std::vector<CUTLIST_RECORD>& plan,
                                qint16 count, float positionOffset, const QString& finish) {
  const Parameters& p = st.shell.params;
  const QString part = p.CUR_PART_NAME[rail];

  // The material's limits.
  double target = 50, waste = 10;
  QList<double> favourites;
  {
    Database db;
    if (openStationDatabase(db, st, "MATERIAL.MDB")) {
      auto q = db.select(
          "SELECT MAX_OPT_LENGTH, MIN_OPT_LENGTH, COMMON_SIZE_LIST FROM EXTRUSION "
          "WHERE PART_NAME = ?",
          {part});
      if (q && q->next()) {
        if (q->value(0).isNull()) return count;
        if (q->value(0).toDouble() != 0) target = q->value(0).toDouble();
        if (q->value(1).toDouble() != 0) waste = q->value(1).toDouble();
        for (const QString& f : q->value(2).toString().split(',', Qt::SkipEmptyParts))
          if (favourites.size() < 25 && !f.trimmed().isEmpty()) favourites << Val(f);
      }
    }
  }
  if (favourites.isEmpty()) favourites << target;

  // The added stock: the first stock rack holding the part and finish, else mill stock.
  const QStringList racks = GET_STOCK_BIN_TABLES(st).split(',', Qt::SkipEmptyParts);
  if (racks.isEmpty()) return count;
  // The plan's lengths, H and the pull list are in the display unit, as the list and the
  // racks (millimetres on a metric station); the material's kerf, trim and the position offset
  // are inches.
  const double uf = p.METRIC != 0 ? p.unitFactor() : 1.0;
  double pullSize = p.MAT_STOCK_SIZE[rail] * uf;
  double H = pullSize;
  QString location = "STOCK", binText = "BIN x";
  RailWork& w = st.run.rail[rail];
  // How many more sticks the added patterns may take; unlimited from the mill stock.
  std::optional<qint64> sticksLeft;
  {
    Database db;
    if (openDropBinsDatabase(st, db)) {
      for (const QString& rack : racks) {
        if (!rackExists(db, rack)) continue;
        // Only a slot that holds sticks: one of length 0 would start patterns on no stock.
        auto q = db.select("SELECT LENGTH, SUM(QTY) FROM " + quoteIdentifier(rack) +
                               " WHERE NAME = ? AND FINISH = ? AND LENGTH > 0 AND QTY > 0 "
                               "GROUP BY LENGTH ORDER BY MIN(rowid)",
                           {part, finish});
        while (q && q->next()) {
          const double length = q->value(0).toDouble();
          // The sticks of that length the plan already pulls from the rack are not there
          // for an added pattern: taking them again sent the operator to an empty slot.
          qint64 left = q->value(1).toLongLong();
          for (int i = 0; i < w.lst_BinName.count(); ++i)
            if (w.lst_BinName.items[i] == rack &&
                Round_Tenth(Val(w.lstStartSize.items.value(i))) == Round_Tenth(length))
              --left;
          if (left <= 0) continue;
          // The rack goes in as the stick's rack too, as a drop's does: the load takes the
          // stick out of that rack by it (a bin text of its own left the stick in the rack
          // after it was cut).
          pullSize = length;
          H = pullSize;
          location = rack;
          binText = rack;
          sticksLeft = left;
          break;
        }
        if (sticksLeft) break;
      }
    }
  }

  const double kerf = p.MAT_SAW_KERF[rail] * uf, trim = p.MAT_TRIM[rail] * uf;
  // What a piece takes of a stick beside its length, as the optimizer cuts it: the kerf and
  // the material's offset. The fits below take it; a stick filled by the kerfs alone was
  // overfilled by an offset per piece.
  const double pieceKerf = (p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail]) * uf;
  const double r = positionOffset * uf;
  PatternRows patterns(plan);
  for (int pass = 0; pass < 5; ++pass) {
    int j = 0;
    int pattern = 1;
    for (;; ++pattern) {
      const std::vector<CUTLIST_RECORD*> rows = patterns.of(pattern);
      if (rows.empty()) break;
      const double E = rows.front()->PATTERN_LENGTH + trim;
      double used = -kerf;
      for (const CUTLIST_RECORD* row : rows) used += row->LENGTH + kerf;
      const double t = E - used;
      if (rows.size() < 2 || !(t < target && t > waste)) continue;

      CUTLIST_RECORD* chosen = nullptr;
      double best = std::numeric_limits<double>::max();
      for (CUTLIST_RECORD* row : rows) {
        for (double F : favourites) {
          const double margin = t + row->LENGTH - F;
          if (margin > 0 && margin < best) {
            best = margin;
            chosen = row;
          }
        }
      }
      if (!chosen) continue;

      const int targetPattern = count + j;
      const std::vector<CUTLIST_RECORD*> targetRows = patterns.of(targetPattern);
      double W = 0;
      for (const CUTLIST_RECORD* row : targetRows) W += row->LENGTH + pieceKerf;
      const double piece = chosen->LENGTH;
      // A piece goes into a pattern only where it fits that pattern's own stick as well: an
      // added stick from a stock rack may be shorter than the pattern the piece leaves.
      double room = chosen->PATTERN_LENGTH;
      if (!targetRows.empty()) room = std::min(room, double(targetRows.front()->PATTERN_LENGTH));
      if (pattern != targetPattern && W + piece + pieceKerf < room - trim - r) {
        patterns.move(chosen, targetPattern);
        continue;
      }
      // Nor onto an added stick shorter than itself: the pattern stays.
      if (piece + pieceKerf + r > H - trim) continue;
      if (j == 0 || pattern == count || piece + W + pieceKerf + r > H - trim) {
        // No stick left to add, or no pattern number left for it: the pattern stays.
        if (sticksLeft && *sticksLeft <= 0) continue;
        if (count + j >= kMostPlanPatterns) continue;
        if (sticksLeft) --*sticksLeft;
        ++j;
        w.lstStartLocation.add(location);
        w.lstStartSize.add(PlainForm(Round_Tenth(pullSize)));
        w.lst_BinName.add(binText);
      }
      patterns.move(chosen, count + j);
      chosen->PATTERN_LENGTH = float(H - trim);
    }
    count = qint16(pattern - 1);
  }
  return count;
}
