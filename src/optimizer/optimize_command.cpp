#include "optimizer/optimize_command.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "cutlists/cutlist_store.h"
#include "cutlists/order_fields.h"
#include "optimizer/cannibalize.h"
#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/exchange_files.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/list_patterns.h"
#include "optimizer/optimize_run.h"
#include "optimizer/plan_tables.h"
#include "optimizer/stock_study.h"
#include "optimizer/store_optimization.h"
#include "platform/db/database.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"

namespace {

const QString kWorkTable = QStringLiteral("CUTLIST");
// The pieces read back longest first, equal lengths by bin (the stored query Sortlist).
const QString kSortlistOrder = QStringLiteral("LENGTH DESC, BIN_INFO ASC, rowid");

int railOf(int rail) {
  return qBound(0, rail, 1);
}
float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}
bool metric(Station& st) {
  return st.shell.params.METRIC != 0;
}

// Rows of the work table, with the distinct lengths they make: consecutive rows of one
// length add up.
struct Uniques {
  std::vector<float> length{0};
  std::vector<qint32> qty{0};
  int count() const { return int(length.size()) - 1; }
};

// `longestFirst`: the rows come longest first, where the work table's closing row of no
// length stands before every row of a negative length (a mistyped list row): such a row is
// no piece, and offered to the optimizer it failed the whole part as out of stock.
Uniques walk(const std::vector<CUTLIST_RECORD>& rows, bool longestFirst) {
  Uniques u;
  for (const CUTLIST_RECORD& r : rows) {
    if (r.LENGTH == 0 || (longestFirst && r.LENGTH < 0)) break;  // nothing after it counts
    if (u.count() > 0 && r.LENGTH == u.length.back()) {
      u.qty.back() += r.QTY;
      continue;
    }
    u.length.push_back(r.LENGTH);
    u.qty.push_back(r.QTY);
  }
  return u;
}

// Empties the work table and writes the rows, then reads them back in `orderBy` order.
std::optional<std::vector<CUTLIST_RECORD>> fillWorkTable(Station& st,
                                                         const std::vector<CUTLIST_RECORD>& rows,
                                                         const QString& orderBy) {
  Database db;
  if (!openCutlistDatabase(st, db) || !Open_Work_Table(st, db)) return std::nullopt;
  const bool written = db.transaction() && db.exec("DELETE FROM " + kWorkTable) &&
                       appendCutlistRows(db, kWorkTable, rows) && db.commit();
  if (!written) {
    Write_Error_Log(st, "CUTLIST: " + db.lastError().description);
    db.rollback();
    return std::nullopt;
  }
  return readCutlistRows(db, kWorkTable, orderBy);
}

// The stock text of lenfit.stk (every field followed by "\"), and whether it holds drops.
struct StockFile {
  QString text;
  bool drops = false;
};

StockFile stockFile(Station& st, int rail, float h, float pieceOffset) {
  const Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  const QString part = p.CUR_PART_NAME[rail];
  const qint16 multiples = p.MAT_MAX_MULTIPLES[rail];
  const int n = o.UNIQUE_LENGTH.size() - 1;
  const int current = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  StockFile out;
  if (o.USE_DROPS) {
    int r = rail;
    QString drops = Get_Available_Drops(st, part, st.cutlists.CUR_FINISH, r, dropmode::AllRacks);
    if (drops.isEmpty()) drops = "0\\";  // the racks could not be read: no stock
    // Many drops on a material cut one at a time: the optimizer's fast mode.
    const bool fast = Val(EXTRACT(drops, 1, "\\")) > 4 && multiples < 2;
    out.text = (fast ? QStringLiteral("1") : PrintForm(multiples)) + '\\' + drops;
    out.drops = true;
  } else {
    out.text = PrintForm(multiples) + '\\' + PrintForm(1) + '\\' +
               Format(p.MAT_STOCK_SIZE[rail] - h - p.MAT_TRIM[rail], "##.###") + '\\' +
               PrintForm(p.MAT_QUANTITY[rail]) + '\\' + PrintForm(p.MAT_STOCK_WEIGHT[rail]) + '\\' +
               Format(p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[current], "##.###") + '\\';
  }
  out.text += PrintForm(n) + '\\';
  const float uf = unitFactor(st);
  o.TOTAL_PIECES = 0;
  for (int i = 1; i <= n; ++i) {
    const double length = metric(st) ? o.UNIQUE_LENGTH[i] / uf : o.UNIQUE_LENGTH[i] + pieceOffset;
    // A single prints with seven digits at most: a millimetre length in inches (1200 mm:
    // 47.24409) was written with the fifteen of its widened value (47.2440948486328).
    out.text +=
        PrintForm(o.UNIQUE_QTY[i]) + '\\' + PrintForm(Val(SingleText(float(length)))) + '\\';
    o.TOTAL_PIECES += o.UNIQUE_QTY[i];
  }
  return out;
}

// The rail's status line: the stock to pull for the pattern shown, coloured by where its
// length stands in the racks' list of stock lengths.
void showPullStatus(Station& st, int rail) {
  RailWork& w = st.run.rail[rail];
  const QString part = st.shell.params.CUR_PART_NAME[rail];
  const double stock = Round_Tenth(Val(w.lstStartSize.selected()));
  w.txtSTATUS = "PULL " + PrintForm(stock).chopped(1) + QChar(34) + "-" + part + "--Rack " +
                w.lst_BinName.selected().toUpper() + "-" + w.lstStartLocation.selected();
  int r = rail;
  const QString lengths =
      Get_Available_Drops(st, part, st.cutlists.CUR_FINISH, r, dropmode::StockLengths);
  w.txtSTATUS_BackColor =
      lengths.isEmpty() ? wincolor::LightGrey : Stock_Length_Colour(lengths, stock);
}

}  // namespace

bool Open_Work_Table(Station& st, Database& db) {
  if (db.tableExists(kWorkTable)) {
    completeListColumns(st, db, kWorkTable);
    return true;
  }
  return makeCutlistTable(st, db, {kWorkTable, false});
}

float Optimize_Machine_Allowance(Station& st, int rail) {
  const auto& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  if (m.DUAL == 0 && m.Pusher == 0) return 0;
  if (m.Fabricate == 1) {
    const QString finish = st.cutlists.CUR_FINISH;
    // Three inches beyond the jig: the allowance is taken off the mill length, which is
    // kept in inches on a metric station too.
    if (finish.endsWith("TO") || finish.endsWith("MG")) return p.MINDIM[rail] + 3;
  }
  if (m.DUAL != 0)
    return qMax(p.MINDIM[0] + p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail], p.MINDIM[1]) +
           p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail];
  return p.MINDIM[rail] + p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail];
}

double Usable_Mill_Length(Station& st, int rail) {
  const Parameters& p = st.shell.params;
  const double buildTrim = st.shell.machineRecord.Mfg_Number == Build::Site9 ? 1.2 : 0;
  return Val(Format(p.MAT_STOCK_SIZE[rail] - Optimize_Machine_Allowance(st, rail) -
                        (p.MAT_TRIM[rail] + buildTrim),
                    "##.###"));
}

qint16 Determine_Uniques(Station& st, int rail) {
  rail = railOf(rail);
  st.optimizer.MATERIAL_AXIS = qint16(rail);
  RailWork& w = st.run.rail[rail];
  std::vector<CUTLIST_RECORD> rows;
  for (int i = 0; i < w.LST_OPT.count(); ++i) {
    const qint32 qty = RoundHalfEven(Val(w.lst_Qty.items.value(i)));
    if (qty == 0) continue;
    CUTLIST_RECORD r;
    r.NAME = w.lst_NAME.items.value(i);
    r.FINISH = w.lst_FINISH.items.value(i);
    r.LENGTH = float(Val(w.LST_OPT.items[i]));
    r.QTY = qint16(qBound(-32768, qty, 32767));
    r.BIN_INFO = trimBlanks(w.lst_Tag_ID.items.value(i));  // blanks only: the bin books the cut
    r.ORDER = w.lst_ORDER.items.value(i);
    // The rail's items are texts: a piece without remarks has empty ones, not none (a row of
    // no remarks is no piece of the rail to the list-pattern plan, which passed over them all).
    r.REMARKS = w.lst_REMARKS.items.value(i);
    if (r.REMARKS.isNull()) r.REMARKS = QString(QLatin1String(""));
    // An empty item leaves the column at its default.
    if (const QString m = w.lst_Machine.items.value(i); !m.isEmpty()) r.MACHINE = qint16(Val(m));
    if (const QString p = w.lstPATTERN.items.value(i); !p.isEmpty()) r.PATTERN = qint16(Val(p));
    rows.push_back(r);
  }
  const bool optimized = !List_Pattern_Plan(st);
  const auto back = fillWorkTable(st, rows, optimized ? kSortlistOrder : "rowid");
  const Uniques u = walk(back.value_or(std::vector<CUTLIST_RECORD>{}), optimized);
  st.optimizer.UNIQUE_LENGTH = u.length;
  st.optimizer.UNIQUE_QTY = u.qty;
  w.clearPieceLists();
  return qint16(u.count());
}

std::vector<UniqueRecord> WRITE_PIECE_TABLE(Station& st, const std::vector<PieceRecord>& pieces) {
  std::vector<CUTLIST_RECORD> rows;
  for (const PieceRecord& p : pieces) {
    CUTLIST_RECORD r;
    r.NAME = p.name;
    r.FINISH = p.finish;
    r.QTY = qint16(qBound(-32768, p.quantity, 32767));
    r.LENGTH = p.length;
    rows.push_back(r);
  }
  const Uniques u = walk(fillWorkTable(st, rows, kSortlistOrder).value_or(rows), true);
  std::vector<UniqueRecord> out(1);
  QStringList lines{PrintForm(u.count())};
  for (int i = 1; i <= u.count(); ++i) {
    out.push_back({u.length[i], u.qty[i], u.count()});
    lines << PlainForm(u.length[i]) + ',' + QString::number(u.qty[i]) + ',';
  }
  for (UniqueRecord& r : out) r.count = u.count();
  Write_Exchange_Lines(st.files.path("UNiQUE.txt"), lines);
  return out;
}

void Fill_Uniques(Station& st) {
  const auto lines = Read_Exchange_Lines(st.files.path("Unique.txt"));
  if (!lines || lines->isEmpty()) return;
  const int n = qMin(int(Val((*lines)[0])), int(lines->size()) - 1);
  OptimizerState& o = st.optimizer;
  o.UNIQUE_LENGTH.assign(1, 0);
  o.UNIQUE_QTY.assign(1, 0);
  for (int i = 1; i <= n; ++i) {
    o.UNIQUE_LENGTH.push_back(float(Val(EXTRACT((*lines)[i], 1, ","))));
    o.UNIQUE_QTY.push_back(qint32(Val(EXTRACT((*lines)[i], 2, ","))));
  }
}

bool OUT_OF_MATERIAL(Station& st, const QString& Material_list) {
  const QStringList f = Exchange_Fields(Remove_BYTE(Material_list, " "));
  const int entries = int(Val(f.value(1)));
  if (entries <= 0) return true;
  double available = 0, longestStock = 0;
  for (int k = 0; k < entries; ++k) {
    const double length = Val(f.value(2 + 4 * k)), qty = Val(f.value(3 + 4 * k));
    // A drop shorter than the machine's allowance and trim has no usable length: it adds no
    // stock, and must not take away from what the others hold.
    if (!(length > 0 && qty > 0)) continue;
    available += length * qty;
    longestStock = std::max(longestStock, length);
  }
  const double kerf = Val(f.value(5));
  const int pieceAt = 2 + 4 * entries;
  const int pieces = int(Val(f.value(pieceAt)));
  double needed = 0, longestPiece = 0;
  for (int i = 0; i < pieces; ++i) {
    const double qty = Val(f.value(pieceAt + 1 + 2 * i)),
                 length = Val(f.value(pieceAt + 2 + 2 * i));
    needed += qty * (length + kerf);
    longestPiece = std::max(longestPiece, length);
  }
  if (longestPiece > longestStock) return true;
  // The flag is on at -1, as the parameter file and the options screen set it.
  return st.shell.params.INVENTORY_CONTROL != 0 && available < 1.1 * needed;
}

QString STOCK_USAGE_SUMMARY(Station& st) {
  const auto file = Read_Cut_File(st);
  if (!file || Val(file->countLine) == 0) return " ";
  std::vector<std::pair<double, qint64>> totals;
  for (const CutPattern& p : file->patterns) {
    const double s = p.stock();
    auto it =
        std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == s; });
    if (it == totals.end()) it = totals.insert(totals.end(), {s, 0});
    it->second += p.repeat;
  }
  const int current = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  QString out;
  for (const auto& [s, total] : totals) {
    // The optimizer's lengths are inches; a metric station names its stock in millimetres, as
    // the sizes to pull.
    double stock = s + st.shell.params.MAT_TRIM[current];
    if (metric(st)) stock = Round_Tenth(stock * unitFactor(st));
    out += "Stock " + PlainForm(float(stock)) + "  -  QTY  " + QString::number(total) + "\r\n";
  }
  return out;
}

void SSCommand5_Click(Station& st, int rail) {
  rail = railOf(rail);
  const ExchangeFilesGuard guard(st);
  if (!guard) return;
  // A study station studies stock lengths instead of planning.
  if (st.shell.CONTROLLER_TYPE == 1000) {
    STOCK_LENGTH_OPTIMIZE(st, st.cutlists.DUAL_MIN_LENGTH, st.cutlists.DUAL_MAX_LENGTH);
    return;
  }
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  const auto& m = st.shell.machineRecord;

  o.MATERIAL_AXIS = qint16(rail);
  Determine_Uniques(st, rail);
  o.TOTAL_PIECES = 0;
  const float h = Optimize_Machine_Allowance(st, rail);
  const int current = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const float pieceOffset = m.Mfg_Number == Build::Site6 ? p.MAT_OFFSET[current] : 0.0f;

  if (List_Pattern_Plan(st)) {
    // The list keeps its own patterns; that plan is rail 0's but on a two-rail machine.
    int planRail = rail;
    READ_PREOPTIMIZED_FILE(st, planRail);
    rail = planRail;
  } else {
    // Build 9 cuts a longer trim; the material keeps its own.
    const float trim = p.MAT_TRIM[rail];
    if (m.Mfg_Number == Build::Site9) p.MAT_TRIM[rail] = trim + 1.2f;
    const StockFile stock = stockFile(st, rail, h, pieceOffset);
    p.MAT_TRIM[rail] = trim;
    // The rail's pieces are this run's from here on: a run that makes no plan for them leaves
    // the rail without one (the plan before, of other pieces and maybe another material, was
    // still shown and cut as theirs).
    if (!Write_Stock_File(st, stock.text, "SSCommand5_Click")) return Drop_Rail_Plan(st, rail);

    if (OUT_OF_MATERIAL(st, stock.text)) {
      Drop_Rail_Plan(st, rail);
      MsgBox(st.dialogs(),
             "TOTAL CUT LENGTH EXCEEDS AVAILABLE MATERIAL.\r\nADD MORE STOCK AND RETRY.",
             msgbox::OkOnly, "NOT ENOUGH STOCK MATERIAL");
      Close_Optimizer_Progress(st);
      Open_DropBins(st);
      return;
    }

    const QString part = p.CUR_PART_NAME[rail];
    const bool cannibalize = p.CANNIBALIZE != 0;
    Show_Optimizer_Progress(st, (cannibalize ? "CANIBALIZING - " : "OPTIMIZING - ") + part);
    Delay(st.clock(), 0.3);
    const bool optimized = cannibalize ? Canibalize_Run(st, rail)
                                       : OPTIMIZE_RUN(st, Get_MinDropSize(st, part, rail), 0) != 0;
    if (!optimized) {
      Drop_Rail_Plan(st, rail);
      MsgBox(st.dialogs(), "Optimization Failed, Please Verify Data and retry.");
      Close_Optimizer_Progress(st);
      return;
    }
    if (o.STORE_OPT_MODE) {
      // Recorded, not loaded: the rail keeps no plan of it.
      Store_Optimization(st);
      Close_Optimizer_Progress(st);
      Delay(st.clock(), 0.05);
      return;
    }
    READ_OPTIMIZED_FILE(st, rail, false);
    Close_Optimizer_Progress(st);
    Delay(st.clock(), 0.05);
  }

  showPullStatus(st, rail);
  // Patterns without pieces are passed over.
  for (int i = 0; i < 100 && st.run.rail[rail].LST_OPT.selected().isEmpty(); ++i)
    if (!Show_Next_Pattern(st, rail)) break;
}
