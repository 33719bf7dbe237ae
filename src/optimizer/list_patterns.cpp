#include "optimizer/list_patterns.h"

#include <algorithm>
#include <map>

#include "cutlists/cutlist_store.h"
#include "optimizer/optimize_command.h"
#include "optimizer/plan_tables.h"
#include "platform/db/database.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

bool windowListMode(Station& st) {
  return st.shell.machineRecord.WND_LIST_MODE != 0;
}

// The stock length a remark carries for its pattern.
double remarkStock(const QString& remarks) {
  return Val(EXTRACT(remarks, 3, "^"));
}

std::vector<CUTLIST_RECORD> workRows(Station& st, const QString& orderBy) {
  Database db;
  if (!openCutlistDatabase(st, db) || !Open_Work_Table(st, db)) return {};
  return readCutlistRows(db, "CUTLIST", orderBy);
}

// The rail a list's own patterns are planned for: rail 1, or on a two-rail machine the rail
// the part was selected for (rail 2's part planned as rail 1's was cut on rail 1 from rail 1's
// material and booked under rail 1's part, and rail 1's own plan was lost).
int planRail(const Station& st, int rail) {
  return st.shell.machineRecord.DUAL != 0 ? qBound(0, rail, 1) : 0;
}

// The plan's pattern column is 16-bit. A list with more patterns of its own than that (a
// stick for each of tens of thousands of pieces) is refused as an optimized plan of that
// size is, and the rail keeps no plan: its numbers would wrap round to negative patterns.
constexpr int kMostPatterns = 32767;

void refuseOverflow(Station& st, int rail) {
  MsgBox(st.dialogs(), QStringLiteral("Optimization Error --6\r\nOverflow"));
  Drop_Rail_Plan(st, rail);
  st.run.rail[rail].clearPieceLists();
}

// The plan into the rail's table in one step, one pull item per pattern, the rail on its
// first.
void finish(Station& st, int rail, const std::vector<CUTLIST_RECORD>& plan,
            const std::vector<double>& patternStock) {
  RailWork& w = st.run.rail[rail];
  const double mill = st.shell.params.MAT_STOCK_SIZE[rail];
  w.clearPullLists();
  for (double stock : patternStock) {
    // The stock to pull is shown in the display unit.
    w.lstStartSize.add(SingleText(float(stock * st.shell.params.unitFactor())));
    w.lstStartLocation.add(stock == mill ? QStringLiteral("STOCK") : QStringLiteral("DROP"));
    w.lst_BinName.add(QStringLiteral(" "));
  }
  const int count = qMax<int>(1, int(patternStock.size()));
  w.PATTERN_COUNT = qint16(count);

  Database db;
  const QString table = Plan_Table_Name(rail);
  const bool written = Open_Plan_Table(st, db, table) && db.transaction() &&
                       db.exec("DELETE FROM " + quoteIdentifier(table)) &&
                       appendCutlistRows(db, table, plan) && db.commit();
  if (!written) {
    // The table still holds the plan before this one: the rail must not show or cut it
    // as this part's.
    const DbError e = db.lastError();
    Write_Error_Log(st, "READ_PREOPTIMIZED_FILE: " + e.description);
    db.rollback();
    db.close();
    w.dropPlan();
    w.clearPieceLists();
    MsgBox(st.dialogs(),
           QStringLiteral("Optimization Error --%1\r\n%2").arg(e.number).arg(e.description));
    return;
  }
  db.close();

  w.FIRST_PATTERN = 1;
  w.Text12 = QString::number(count);
  // A window list's mill length is the stock of the pattern shown.
  if (windowListMode(st) && !patternStock.empty())
    st.shell.params.MAT_STOCK_SIZE[rail] = float(patternStock.front());
  Show_First_Pattern(st, rail);
}

}  // namespace

void READ_PREOPTIMIZED_FILE(Station& st, int& rail) {
  if (st.shell.machineRecord.Mfg_Number == Build::Site16) {
    READ_PREOPTIMIZED_MULTIPLE_FILE(st, rail);
    return;
  }
  rail = planRail(st, rail);
  const Parameters& p = st.shell.params;
  const auto& m = st.shell.machineRecord;
  const bool windows = windowListMode(st);
  std::vector<CUTLIST_RECORD> rows = workRows(
      st, windows ? QStringLiteral("NAME, PATTERN, LENGTH, rowid") : QStringLiteral("rowid"));
  if (m.Mfg_Number == Build::Site8) std::reverse(rows.begin(), rows.end());

  // The capacity and the stock lengths are inches; the list's lengths are in the display
  // unit, and so are the plan's stock lengths (as in an optimized plan).
  const double uf = p.unitFactor();
  const double kerf = p.MAT_SAW_KERF[rail];
  const double start = m.Pusher != 0 ? p.MINDIM[rail] : 0;
  const double capacity = p.MAT_STOCK_SIZE[rail] - p.MAT_TRIM[rail] + kerf - start;
  const double mill = p.MAT_STOCK_SIZE[rail];

  // The stock length of a list pattern: the first one's is the mill length (a window
  // list's from its first row), every other one's from the row that starts it; a remark
  // without one leaves the mill length.
  auto stockOf = [&](const CUTLIST_RECORD& first, bool firstPattern) {
    if (firstPattern && !windows) return mill;
    const double v = remarkStock(first.REMARKS);
    return v > 0 ? v : mill;
  };

  std::vector<CUTLIST_RECORD> plan;
  std::vector<double> patternStock;
  std::vector<CUTLIST_RECORD> collected;
  int counter = 0;
  qint16 listPattern = 0;
  double used = start;
  auto close = [&]() {
    if (collected.empty()) return;
    if (p.MERGE_MASK != QLatin1String("*.wnd"))
      std::stable_sort(
          collected.begin(), collected.end(),
          [](const CUTLIST_RECORD& a, const CUTLIST_RECORD& b) { return a.LENGTH > b.LENGTH; });
    // Shortest first, except where the plant cuts longest first.
    if (m.Mfg_Number != Build::Site8 && m.Mfg_Number != Build::Site10)
      std::reverse(collected.begin(), collected.end());
    for (CUTLIST_RECORD piece : collected) {
      piece.QTY = 1;
      piece.QTY_CUT = 0;
      piece.PATTERN = qint16(counter);
      piece.PATTERN_LENGTH = float(patternStock.back() * uf);
      if (piece.REMARKS.isEmpty()) piece.REMARKS = QStringLiteral(" ");
      plan.push_back(piece);
    }
    collected.clear();
  };

  bool skipping = true;  // rows without remarks before the first piece are passed over
  for (const CUTLIST_RECORD& row : rows) {
    if (skipping && row.REMARKS.isNull()) continue;
    skipping = false;
    const int pieces = std::abs(row.QTY - row.QTY_CUT);
    for (int i = 0; i < pieces; ++i) {
      used += row.LENGTH / uf + kerf;
      const bool newListPattern = counter == 0 || row.PATTERN != listPattern;
      if (newListPattern || (!windows && used > capacity)) {
        close();
        if (++counter > kMostPatterns) return refuseOverflow(st, rail);
        used = start + row.LENGTH / uf + kerf;
        patternStock.push_back(newListPattern ? stockOf(row, counter == 1) : patternStock.back());
        listPattern = row.PATTERN;
      }
      if (row.LENGTH != 0) collected.push_back(row);
    }
  }
  close();
  finish(st, rail, plan, patternStock);
}

void READ_PREOPTIMIZED_MULTIPLE_FILE(Station& st, int& rail) {
  rail = planRail(st, rail);
  const Parameters& p = st.shell.params;
  // The part and finish compare as the list's query compares them, without regard to case:
  // the material's name of a list's "p1" is "P1", and its rows were all left out of the plan.
  const auto same = [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
  };
  std::vector<CUTLIST_RECORD> rows;
  for (const CUTLIST_RECORD& r : workRows(st, QStringLiteral("NAME, PATTERN, LENGTH, rowid")))
    if (same(r.NAME, p.CUR_PART_NAME[rail]) && same(r.FINISH, st.cutlists.CUR_FINISH))
      rows.push_back(r);

  st.run.rail[rail].clearPieceLists();
  std::vector<CUTLIST_RECORD> plan;
  int offset = 0, last = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const CUTLIST_RECORD& row = rows[i];
    // Stacks of at most six: the full ones, then what is left.
    std::vector<qint16> stacks(size_t(qMax(0, int(row.QTY)) / 6), 6);
    if (row.QTY > 0 && row.QTY % 6 != 0) stacks.push_back(qint16(row.QTY % 6));
    for (size_t j = 0; j < stacks.size(); ++j) {
      const int pattern = offset + int(j) + 1;
      if (pattern > kMostPatterns) return refuseOverflow(st, rail);
      CUTLIST_RECORD line = row;
      line.QTY = stacks[j];
      line.PATTERN = qint16(pattern);
      if (line.REMARKS.isEmpty()) line.REMARKS = QStringLiteral(" ");
      last = qMax(last, pattern);
      plan.push_back(line);
    }
    // Rows of one list pattern share their stacks' patterns; the next one starts after.
    if (i + 1 < rows.size() && rows[i + 1].PATTERN != row.PATTERN) offset = last;
  }
  std::vector<double> stock(size_t(qMax(1, last)), p.MAT_STOCK_SIZE[rail]);
  finish(st, rail, plan, stock);
}
