#include "optimizer/plan_tables.h"

#include <QtMath>
#include <map>

#include "cutlists/cutlist_store.h"
#include "cutlists/order_fields.h"
#include "optimizer/drop_first.h"
#include "optimizer/drop_racks.h"
#include "optimizer/exchange_files.h"
#include "optimizer/optimize_command.h"
#include "optimizer/optimize_run.h"
#include "optimizer/store_optimization.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// The pieces read back from the work table: longest first, equal lengths by bin.
const QString kSortlistOrder = QStringLiteral("LENGTH DESC, BIN_INFO ASC, rowid");

float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}

bool memoRemarks(Station& st) {
  return st.shell.machineRecord.Mfg_Number == Build::Site10 || st.files.exists("manual_run.txt");
}

// A repeated pattern whose multiples may not be stacked is cut as that many patterns.
bool expands(Station& st, int rail, int repeat) {
  return repeat > 1 && st.shell.params.MAT_MAX_MULTIPLES[rail] < 2;
}

// The pieces of one length, in the order the work table supplies them: each row once for
// each of its pieces. Each occurrence of the length in the result takes the next ones.
struct Supply {
  std::vector<const CUTLIST_RECORD*> pieces;
  size_t next = 0;
  // The rows of the next `n` pieces; null where the rows have run out.
  std::vector<const CUTLIST_RECORD*> take(int n) {
    std::vector<const CUTLIST_RECORD*> out;
    for (int i = 0; i < n; ++i) out.push_back(next < pieces.size() ? pieces[next++] : nullptr);
    return out;
  }
};

// Only blanks are trimmed, as the import trims them: the cut is booked into the list row of
// the plan's bin, so a tab or a no-break space at the end of the row's bin must stay.
QString binText(const CUTLIST_RECORD* r) {
  return r ? trimBlanks(r->BIN_INFO) : QStringLiteral("xBIN");
}
QString orderText(const CUTLIST_RECORD* r) {
  return r ? r->ORDER : QStringLiteral("xORDER");
}
QString remarksText(const CUTLIST_RECORD* r) {
  return r ? r->REMARKS : QStringLiteral("xREM");
}

// The texts of one plan line.
struct LineTexts {
  QString bin, order, remarks;
};

QString finishOrder(Station& st, QString order, const QString& remarks) {
  if (!order.isEmpty()) return order;
  // Build 2 keeps the order number in the remarks.
  if (st.shell.machineRecord.Mfg_Number == Build::Site2)
    return EXTRACT(EXTRACT(remarks, 2, "^"), 2, ",").mid(3, 6);
  return QStringLiteral("NONE");
}

// One pull item per pattern line (or per pattern an expanded line becomes).
// In the optimization-record mode each item also gives a line to print.
void addPullItems(Station& st, int rail, const CutPattern& line, float offset,
                  QStringList* printed) {
  const Parameters& p = st.shell.params;
  const auto& m = st.shell.machineRecord;
  RailWork& w = st.run.rail[rail];
  const float uf = unitFactor(st);
  const double usableMill = Usable_Mill_Length(st, rail);
  const bool expanded = expands(st, rail, line.repeat);
  for (int k = 0; k < (expanded ? line.repeat : 1); ++k) {
    QString location;
    double size = 0;
    QString s = line.stockText;
    // With drops the stock lies in a rack slot, mill lengths of a stock rack too: that slot
    // is reserved and the load takes the stick out of it.
    if (st.optimizer.USE_DROPS)
      location = Find_Drop_Location(st, s, rail, 1, st.cutlists.CUR_FINISH);
    const bool inSlot = !location.isEmpty() && location != QLatin1String("UNKNOWN");
    // Mill stock: without drops every length is, and with them a usable mill length that no
    // slot holds.
    if (!st.optimizer.USE_DROPS || (!inSlot && std::fabs(line.stock() - usableMill) < 0.0005)) {
      location = QStringLiteral("STOCK");
      size = p.MAT_STOCK_SIZE[rail] * uf;
    } else if (inSlot) {
      // The slot's length less the trim came back, in display units: the stick it holds,
      // the length the load takes out of the slot.
      size = Val(s) + p.MAT_TRIM[rail] * uf;
    } else {
      // No slot holds it: the optimizer's length (inches) made whole again.
      double length = Val(s);
      if (expanded) {
        if (m.Pusher == 0 && m.DUAL == 0 && p.MAT_SAW_KERF[rail] > 0.5 && length > 180)
          length += 2 * p.MAT_TRIM[rail];
        length += offset;
      }
      size = (length + p.MAT_TRIM[rail]) * uf;
    }
    w.lstStartSize.add(PlainForm(Round_Tenth(size)));
    w.lstStartLocation.add(location);
    w.lst_BinName.add(location == QLatin1String("STOCK") ? QStringLiteral("PULL FROM")
                                                         : st.optimizer.drops.rail[rail].DataDrop);
    if (printed)
      *printed << Optimization_Print_Line(w.lst_BinName.items.last(), w.lstStartSize.items.last(),
                                          line.line(), location);
  }
}

// The plan rows of the result, in pattern order.
std::vector<CUTLIST_RECORD> planRows(Station& st, int rail, const QList<CutPattern>& lines,
                                     const std::vector<CUTLIST_RECORD>& sortlist, float offset) {
  const Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  const float uf = unitFactor(st);
  const qint16 group = qMax<qint16>(1, o.GROUP[rail]);
  const bool memo = memoRemarks(st);

  std::map<float, Supply> supply;
  for (const CUTLIST_RECORD& r : sortlist)
    for (int i = 0; i < r.QTY; ++i) supply[r.LENGTH].pieces.push_back(&r);

  std::vector<CUTLIST_RECORD> plan;
  int expansion = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const CutPattern& line = lines[i];
    Advance_Optimizer_Progress(st, 250 / qMax(1, int(o.TOTAL_PIECES)) + 1);
    const int r = qMax(1, line.repeat);
    // The plan is in the display unit, as the list; the optimizer's stock and the position
    // offset are inches.
    const double unit = p.METRIC != 0 ? uf : 1.0;
    const double stock = line.stock() * unit;
    const int base = i + 1 + expansion;
    const bool expanded = expands(st, rail, r);
    for (int piece : line.pieces) {
      CUTLIST_RECORD row;
      row.PATTERN = qint16(base);
      row.PATTERN_LENGTH = float(stock + offset * unit);
      if (piece == 0) {
        // The whole stock length goes to a drop bin.
        if (!sortlist.empty()) {
          row.NAME = sortlist.front().NAME;
          row.FINISH = sortlist.front().FINISH;
        }
        row.LENGTH = row.PATTERN_LENGTH = float(line.stock());
        row.QTY = qint16(r * group);
        row.ORDER = row.REMARKS = row.BIN_INFO = QStringLiteral("DROP");
        plan.push_back(row);
        continue;
      }
      const float length = o.pieceLength(piece);
      const std::vector<const CUTLIST_RECORD*> from = supply[length].take(r);
      if (!from.front())
        Write_Error_Log(st, QStringLiteral("READ_OPTIMIZED_FILE: no row left for a piece of %1")
                                .arg(PlainForm(length)));
      const CUTLIST_RECORD* first = from.front();
      row.NAME = first ? first->NAME : (sortlist.empty() ? row.NAME : sortlist.front().NAME);
      row.FINISH =
          first ? first->FINISH : (sortlist.empty() ? row.FINISH : sortlist.front().FINISH);
      row.LENGTH = length;
      for (const CUTLIST_RECORD* s : from)
        if (s) o.drops.PLAN_FINISH = s->FINISH.isNull() ? QStringLiteral("xFIN") : s->FINISH;

      if (expanded) {
        QString joinedOrder;
        for (const CUTLIST_RECORD* s : from) joinedOrder += orderText(s) + '\\';
        for (int v = 0; v < r; ++v) {
          CUTLIST_RECORD line = row;
          line.PATTERN = qint16(base + v);
          line.QTY = group;
          line.BIN_INFO = trimBlanks(binText(from[v]).left(255));
          line.REMARKS = memo ? remarksText(from[v]) : remarksText(from[v]).left(255);
          line.ORDER =
              finishOrder(st,
                          st.shell.machineRecord.Mfg_Number == Build::Site10 ? joinedOrder.left(255)
                                                                             : orderText(from[v]),
                          line.REMARKS);
          plan.push_back(line);
        }
        continue;
      }
      LineTexts t;
      if (r == 1) {
        t = {binText(first), orderText(first), remarksText(first)};
      } else {
        for (const CUTLIST_RECORD* s : from) {
          t.bin += binText(s) + kPlanBinJoint;
          t.order += orderText(s) + '\\';
          t.remarks += remarksText(s) + '\\';
        }
      }
      row.QTY = qint16(r * group);
      // A line for several pieces keeps the bin of every one: each stroke is booked to its own
      // bin, and the bins past 255 characters, once cut off, left their pieces unbooked.
      row.BIN_INFO = trimBlanks(r == 1 ? t.bin.left(255) : t.bin);
      row.REMARKS = memo ? t.remarks : t.remarks.left(255);
      row.ORDER = finishOrder(st, t.order.left(250), row.REMARKS);
      plan.push_back(row);
    }
    if (expanded) expansion += r - 1;
  }
  return plan;
}

// True when the plan of the result fits the plan table: its quantities (repeat count times
// GROUP) and its pattern numbers are 16-bit. A damaged result's repeat count must neither
// wrap round into a negative quantity nor have millions of rows built.
bool fitsPlanTable(Station& st, int rail, const QList<CutPattern>& lines) {
  constexpr qint64 most = 32767;
  const qint64 group = qMax<qint16>(1, st.optimizer.GROUP[rail]);
  qint64 patterns = 0;
  for (const CutPattern& line : lines) {
    const qint64 r = qMax(1, line.repeat);
    patterns += expands(st, rail, line.repeat) ? r : 1;
    if (r * group > most || patterns > most) return false;
  }
  return true;
}

// Writes the plan into the rail's table in one step: the old rows go, the new ones come.
// A failure is told unless `tell` is false.
bool writePlan(Station& st, const QString& table, const std::vector<CUTLIST_RECORD>& plan,
               bool tell = true) {
  Database db;
  if (!Open_Plan_Table(st, db, table)) return false;
  std::vector<CUTLIST_RECORD> kept;
  if (st.shell.machineRecord.Mfg_Number == Build::Site100)
    kept = readCutlistRows(db, table, "rowid");  // build 100 adds to it
  const bool ok = db.transaction() && db.exec("DELETE FROM " + quoteIdentifier(table)) &&
                  appendCutlistRows(db, table, kept) && appendCutlistRows(db, table, plan) &&
                  db.exec("DELETE FROM " + quoteIdentifier(table) + " WHERE LENGTH = 0") &&
                  db.commit();
  if (!ok) {
    const DbError e = db.lastError();
    db.rollback();
    if (tell)
      MsgBox(st.dialogs(),
             QStringLiteral("Optimization Error --%1\r\n%2").arg(e.number).arg(e.description));
  }
  return ok;
}

void loadPattern(Station& st, int rail) {
  RailWork& w = st.run.rail[rail];
  st.optimizer.MATERIAL_AXIS = qint16(rail);
  const qint16 b = st.shell.machineRecord.Mfg_Number;
  if (b != 2 && b != 10 && b != 25) st.machine.AXIS_HALT[rail] = 1;
  st.run.RAIL_STEP[rail] = STEP_LOAD;
  if (w.Text9.isEmpty()) return;
  const int pattern = int(Val(w.Text9));
  for (RailList* l : {&w.lstStartSize, &w.lstStartLocation, &w.lst_BinName}) l->select(pattern - 1);
  w.clearPieceLists();

  Read_Pattern_Rows(st, rail, pattern);
  for (RailList* l : {&w.lst_NAME, &w.lst_FINISH, &w.LST_OPT, &w.lst_Qty, &w.lst_Tag_ID,
                      &w.lst_ORDER, &w.lst_Machine, &w.lst_REMARKS, &w.lstPATTERN})
    l->select(0);
}

// The rows of one pattern of a plan table, in table order. Only that pattern's rows are
// read: the pattern step reads its pattern, and reading the whole plan at every step made a
// list of a thousand patterns cost a thousand whole-plan reads.
std::vector<CUTLIST_RECORD> Read_Plan_Pattern(Station& st, const QString& table, int pattern) {
  Database db;
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st))) return {};
  if (!db.hasColumn(table, QStringLiteral("PATTERN"))) return readCutlistRows(db, table, "rowid");
  return readCutlistRows(db, table, QStringLiteral("rowid"), QStringLiteral("PATTERN = ?"),
                         {pattern});
}

}  // namespace

QString Plan_Table_Name(int rail) {
  return rail == 1 ? QStringLiteral("FINAL_LIST1") : QStringLiteral("FINAL_LIST0");
}

QString Rail_Plan_Table(const Station& st, int rail) {
  return Plan_Table_Name(st.run.BOTH_RAILS != 0 ? 0 : rail);
}

bool List_Pattern_Plan(const Station& st) {
  return st.shell.params.OPTIMIZE != -1;
}

PatternRowSums Read_Pattern_Rows(Station& st, int rail, int pattern) {
  RailWork& w = st.run.rail[rail];
  Parameters& p = st.shell.params;
  const bool listPatterns = List_Pattern_Plan(st);
  // The plan's lengths are in the display unit, the material's offset in inches.
  const double uf = p.unitFactor();
  PatternRowSums sums;
  w.planPattern = true;
  for (const CUTLIST_RECORD& r : Read_Plan_Pattern(st, Rail_Plan_Table(st, rail), pattern)) {
    if (r.PATTERN != pattern || (listPatterns && r.LENGTH == 0)) continue;
    sums.any = true;
    sums.P += double(r.LENGTH) + double(p.MAT_OFFSET[rail]) * uf;
    sums.Sstar = r.PATTERN_LENGTH;
    if (listPatterns) {
      if (st.shell.machineRecord.WND_LIST_MODE != 0) {
        // A window list's remarks carry the stock length in inches.
        const double stock = Val(EXTRACT(r.REMARKS, 3, QStringLiteral("^")));
        p.MAT_STOCK_SIZE[rail] = float(stock);
        sums.Sstar = stock * uf;
      }
      w.lst_NAME.add(r.NAME);
      w.lst_Machine.add(QString::number(r.MACHINE));
    }
    w.LST_OPT.add(SingleText(r.LENGTH));
    w.lst_Qty.add(QString::number(r.QTY));
    w.lst_Tag_ID.add(r.BIN_INFO);
    w.lst_REMARKS.add(r.REMARKS);
    w.lst_ORDER.add(r.ORDER);
    w.lst_FINISH.add(r.FINISH);
  }
  return sums;
}

bool Open_Plan_Table(Station& st, Database& db, const QString& table) {
  if (!openCutlistDatabase(st, db)) return false;
  if (db.tableExists(table) && st.shell.machineRecord.Mfg_Number != Build::Site100 &&
      st.shell.machineRecord.Mfg_Number != Build::Site10 && !st.files.exists("MANUAL_RUN.TXT")) {
    // A table of an older layout holds shorter bin texts: it is made anew.
    for (const ColumnDef& c : db.columns(table))
      if (c.name.compare("BIN_INFO", Qt::CaseInsensitive) == 0 && c.size > 0 && c.size < 255)
        db.dropTable(table);
  }
  if (db.tableExists(table)) {
    completeListColumns(st, db, table);
    return true;
  }
  return makeCutlistTable(st, db, {table, false});
}

float Plan_Position_Offset(Station& st, int rail) {
  const auto& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  if (m.Pusher != 0) return p.MINDIM[rail] + p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail];
  if (m.DUAL != 0)
    return qMax(p.MINDIM[0] + p.MAT_SAW_KERF[0] + p.MAT_OFFSET[0], p.MINDIM[1]) +
           p.MAT_SAW_KERF[1] + p.MAT_OFFSET[1];
  return 0;
}

std::vector<CUTLIST_RECORD*> Pattern_Rows(std::vector<CUTLIST_RECORD>& plan, int pattern) {
  std::vector<CUTLIST_RECORD*> rows;
  for (CUTLIST_RECORD& r : plan)
    if (r.PATTERN == pattern) rows.push_back(&r);
  return rows;
}

void READ_OPTIMIZED_FILE(Station& st, int rail, bool noSort) {
  rail = qBound(0, rail, 1);
  const int other = rail == 0 ? 1 : 0;
  OptimizerState& o = st.optimizer;
  RunState& run = st.run;
  RailWork& w = run.rail[rail];

  // A result that cannot be read leaves the rail without a plan: the plan read before, whose
  // pieces may have been cut, must not be run again.
  auto refuse = [&](const QString& message) {
    MsgBox(st.dialogs(), message);
    Drop_Rail_Plan(st, rail);
  };
  std::optional<CutFile> file;
  for (bool improve = true;; improve = false) {
    if (st.shell.machineRecord.Mfg_Number == Build::Site100) Fill_Uniques(st);
    Show_Optimizer_Progress(st, "SORTING!");
    Delay(st.clock(), 0.1);
    if (st.shell.params.DONT_OPTIMIZE == 0 && !noSort) PRE_SORT_LENFIT(st);
    file = Read_Cut_File(st);
    if (!file) return refuse("Optimization Error --53\r\nlenfit.cut cannot be read.");
    if (!fitsPlanTable(st, rail, file->patterns))
      return refuse("Optimization Error --6\r\nOverflow");
    // Patterns on poor or near-complete yields move onto the racks' stock lengths once;
    // the result is then read again from the start.
    if (!improve || !o.USE_DROPS) break;
    const qint16 first = DROP_FIRST_OPTIMIZE(st, rail, file->patterns.size());
    const qint16 second = DROP_FIRST_OPTIMIZE2(st, rail, file->patterns.size());
    if (first != -1 && second != -1) break;
  }

  o.MATERIAL_AXIS = qint16(rail);
  w.PATTERN_COUNT = qint16(file->patterns.size());
  w.clearPullLists();
  if (run.BOTH_RAILS != 0) run.rail[other].clearPullLists();

  const float offset = Plan_Position_Offset(st, rail);
  int expansion = 0;
  bool repeats = false;
  QStringList printed;
  for (const CutPattern& line : file->patterns) {
    addPullItems(st, rail, line, offset, o.STORE_OPT_MODE ? &printed : nullptr);
    if (expands(st, rail, line.repeat)) expansion += line.repeat - 1;
    repeats = repeats || line.repeat > 1;
  }
  if (!printed.isEmpty()) Print_Optimization_Lines(st, printed);
  qint16 total = qint16(w.PATTERN_COUNT + expansion);
  if (w.PATTERN_COUNT == 1) run.BOTH_RAILS = 0;

  std::vector<CUTLIST_RECORD> sortlist;
  {
    Database db;
    if (openCutlistDatabase(st, db) && Open_Work_Table(st, db))
      sortlist = readCutlistRows(db, "CUTLIST", kSortlistOrder);
  }
  // The pieces shown go with the plan they come from: a new plan for rail 2 leaves rail 1's
  // pattern in its lists (emptied, rail 1 had a pattern shown with nothing to cut).
  w.clearPieceLists();
  if (run.BOTH_RAILS != 0) run.rail[other].clearPieceLists();
  std::vector<CUTLIST_RECORD> plan = planRows(st, rail, file->patterns, sortlist, offset);
  if (!repeats)
    total = SELECT_STOCK_FOR_PATTERN(st, rail, plan, total, offset, o.drops.PLAN_FINISH);
  if (!writePlan(st, Plan_Table_Name(rail), plan)) {
    // The plan before stays in the table: it must not be shown or cut as this one. The
    // emptying may fail as well; that was told already.
    writePlan(st, Plan_Table_Name(rail), {}, false);
    w.dropPlan();
    return;
  }

  if (run.BOTH_RAILS != 0) {
    RailWork& o2 = run.rail[other];
    o2.PATTERN_COUNT = total;
    o2.lstStartSize = w.lstStartSize;
    o2.lstStartLocation = w.lstStartLocation;
    o2.lst_BinName = w.lst_BinName;
    // The first half (rounded up) on this rail, the rest on the other.
    const int half = (total + 1) / 2;
    w.Text12 = QString::number(half);
    o2.Text12 = QString::number(total);
    o2.FIRST_PATTERN = qint16(half + 1);
  } else {
    w.Text12 = QString::number(total);
  }
  w.FIRST_PATTERN = 1;
  Show_First_Pattern(st, rail);
  if (run.BOTH_RAILS != 0) Show_First_Pattern(st, other);
}

void Drop_Rail_Plan(Station& st, int rail) {
  rail = qBound(0, rail, 1);
  writePlan(st, Plan_Table_Name(rail), {});
  st.run.rail[rail].dropPlan();
}

void Show_First_Pattern(Station& st, int rail) {
  RailWork& w = st.run.rail[rail];
  w.setText9(QString::number(w.FIRST_PATTERN));
  loadPattern(st, rail);
  st.front().patternShown(rail);
}

bool Show_Next_Pattern(Station& st, int rail) {
  RailWork& w = st.run.rail[rail];
  if (w.Text9.isEmpty()) return false;
  int next = int(Val(w.Text9)) + 1;
  if (next > int(Val(w.Text12))) next = 1;
  w.setText9(QString::number(next));
  loadPattern(st, rail);
  st.front().patternShown(rail);
  return true;
}
