/*
 * Reads the rack tables and turns their rows into the text lists of sticks, lengths and rack names
 * that callers take as stock. The stock texts go through one chain: the settings for the call are
 * gathered once, each rack is queried by part and finish, and each usable row is reduced to the
 * length left after trim and allowance. The rail's lists in the station are shared state: the
 * stock queries refill List1 with every rack, while Sort_DropBins fills the List2 that
 * Get_MinDropSize walks, so the sort has to come first. A database that does not open gives an
 * empty or default result.
 */
#include "optimizer/drop_stock.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "optimizer/drop_racks.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// Display units per inch. Zero or a negative factor counts as 1, since lengths are divided by it.
float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}

bool pusherOrDual(Station& st) {
  const auto& m = st.shell.machineRecord;
  return m.Pusher != 0 || m.DUAL != 0;
}

// The number on the first line of a text file; nothing when the file cannot be read.
std::optional<double> firstLineNumber(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return Val(QString::fromLatin1(f.readLine()));
}

// The rows of a part and finish in a rack, in stored order unless `orderBy` says otherwise.
std::optional<QSqlQuery> partRows(Database& db, const QString& rack, const QString& part,
                                  const QString& finish, const QString& orderBy = "rowid") {
  // Part and finish are bound as values, but the order text goes into the SQL as it stands, so
  // pass only fixed column names.
  return db.select(QStringLiteral("SELECT LENGTH, QTY, Acceptable_Products FROM %1 "
                                  "WHERE NAME = ? AND FINISH = ? ORDER BY %2")
                       .arg(quoteIdentifier(rack), orderBy),
                   {part, finish});
}

// How the rows of one call become stock entries.
struct EntryRules {
  int rail = 0;
  float machineAllowance = 0;
  double stockValue = 99;
  double dropKerfAdjust = 0;  // the cut-adjust files, for drop rows on pusher or two-rail machines
  bool kxdSite = false;       // stock rows of value 99 count as the rail-0 mill length
};

// Gathered once per call, so the files are not read again for each row. The two cut-adjust numbers
// are added together, and a file that cannot be read adds 0.
EntryRules entryRules(Station& st, int rail, float machineAllowance) {
  EntryRules r;
  r.rail = rail;
  r.machineAllowance = machineAllowance;
  r.stockValue = Drop_Stock_Value(st);
  if (pusherOrDual(st)) {
    for (const char* file : {"FIRST_Cut_Adjust.txt", "Last_Cut_Adjust.txt"})
      r.dropKerfAdjust += firstLineNumber(st.files.path(QString::fromLatin1(file))).value_or(0);
  }
  r.kxdSite = st.shell.params.MERGE_MASK.compare(QLatin1String("*.KXD"), Qt::CaseInsensitive) == 0;
  return r;
}

// The stock entries of the rows of one rack (STOCK_TEXT fields, each followed by "\").
struct StockEntries {
  int count = 0;
  QString text;
  // Optional. Entries are appended and the list is not emptied here, so its positions match the
  // text only if the caller passes it empty.
  std::vector<StockStick>* sticks = nullptr;

  QString stockText() const { return QString::number(count) + '\\' + text; }
};

// Adds one entry per usable row: length, whole pieces, value, and kerf plus offset. With a factor
// of 1, an allowance of 5 and a trim of 1, a 120 slot is offered as 114. Returns false only when
// the query fails.
bool addRackEntries(Station& st, Database& db, const QString& rack, const QString& part,
                    const QString& finish, const EntryRules& rules, StockEntries& out) {
  const Parameters& p = st.shell.params;
  const int r = rules.rail;
  const float uf = unitFactor(st);
  const bool pd = pusherOrDual(st);
  // On a machine that is neither pusher nor two-rail, a kerf above 0.5 makes stock rows lose the
  // trim twice.
  const bool plainWideKerf = !pd && p.MAT_SAW_KERF[r] > 0.5f;
  auto q = partRows(db, rack, part, finish);
  if (!q) return false;
  while (q->next()) {
    const double length = q->value(0).toDouble();
    const double qty = q->value(1).toDouble();
    // An empty field reads as 0, so a slot without a length or a quantity is left out here.
    if (!(length > 0 && qty > 0)) continue;
    const bool stockRow = isStockProducts(q->value(2).toString());
    const double value = stockRow ? rules.stockValue : 1.0;
    // Stays 0 for a drop on a machine that is neither pusher nor two-rail; stock rows lose the
    // trim on every machine.
    double trim = 0;
    if (stockRow)
      trim = plainWideKerf ? 2.0 * p.MAT_TRIM[r] : p.MAT_TRIM[r];
    else if (pd)
      trim = p.MAT_TRIM[r];
    double kerf = p.MAT_SAW_KERF[r];
    if (!stockRow && pd) kerf += rules.dropKerfAdjust;
    double inches = length / uf;
    // Needs a stock value of exactly 99: if DropValue.ini gives 50, the row keeps its slot's own
    // length.
    const bool millStick = rules.kxdSite && stockRow && value == 99;
    if (millStick) inches = p.MAT_STOCK_SIZE[0];
    const double usable = inches - rules.machineAllowance - trim;
    // The text and the stick list both take the length from this rounded form, so they agree to
    // the last digit.
    const QString usableText = Format(usable, QStringLiteral("##.###"));
    // The stick pulled for the entry: the slot's, or the mill length it was offered as.
    if (out.sticks) out.sticks->push_back({Val(usableText), millStick ? inches * uf : length});
    // Part pieces are cut off: a quantity of 2.7 is offered as 2.
    out.text += usableText + '\\' + Format(std::floor(qty), QStringLiteral("#0")) + '\\' +
                PlainForm(value) + '\\' + Format(kerf + p.MAT_OFFSET[r], QStringLiteral("##.###")) +
                '\\';
    ++out.count;
  }
  return true;
}

// The stock length list of one stock rack: rows holding more than 25 pieces, shortest first.
bool addStockLengths(Station& st, Database& db, const QString& rack, const QString& part,
                     const QString& finish, bool kxdSite, QString& out) {
  auto q = partRows(db, rack, part, finish, QStringLiteral("LENGTH ASC, rowid"));
  if (!q) return false;
  while (q->next()) {
    // A row of exactly 25 pieces is left out; 26 is the first quantity listed.
    if (!(q->value(1).toDouble() > 25)) continue;
    const float length = kxdSite ? st.shell.params.MAT_STOCK_SIZE[0] : q->value(0).toFloat();
    out += SingleText(length) + ',';
  }
  return true;
}

// Reads the database's last error, so call it right after the failed statement, before another one
// can replace it.
void failed(Station& st, const char* routine, Database& db) {
  Write_Error_Log(st,
                  QStringLiteral("%1: %2").arg(QLatin1String(routine), db.lastError().description));
}

}  // namespace

// Accepts a value above 0 and up to 99. A missing file, 0 or 120 all give 99, while 50 is kept.
double Drop_Stock_Value(Station& st) {
  const auto v = firstLineNumber(st.files.path(QStringLiteral("ini/DropValue.ini")));
  return v && *v > 0 && *v <= 99 ? *v : 99;
}

// Inches taken off each entry. The two-rail test comes first, so a machine with both flags uses
// that formula and ignores `rail`. With minimums 4 and 5, kerfs 0.2 and offsets 0.3 on both rails,
// the larger of 4.5 and 5 is 5, and the result is 5.5.
float Stock_Text_Machine_Allowance(Station& st, int rail) {
  const auto& m = st.shell.machineRecord;
  const Parameters& p = st.shell.params;
  if (m.DUAL != 0)
    return qMax(p.MINDIM[0] + p.MAT_SAW_KERF[0] + p.MAT_OFFSET[0], p.MINDIM[1]) +
           p.MAT_SAW_KERF[1] + p.MAT_OFFSET[1];
  // The rail's own reach, as its mill length and the slot search take it: rail 2's drops
  // offered with rail 1's came back from the optimizer at lengths no slot holds.
  if (m.Pusher != 0) return p.MINDIM[rail] + p.MAT_SAW_KERF[rail] + p.MAT_OFFSET[rail];
  return 0;
}

void Sort_DropBins(Station& st, int) {
  Database db;
  if (!openDropBinsDatabase(st, db)) return;
  const QStringList racks = List_Racks(db);
  for (int rail = 0; rail <= 1; ++rail) {
    DropRail& r = st.optimizer.drops.rail[rail];
    const QString part = st.shell.params.CUR_PART_NAME[rail];
    struct Kept {
      QString rack;
      bool preferenceSet;
      qint16 preference;
    };
    std::vector<Kept> kept;
    for (const QString& rack : racks) {
      const auto s = Read_Rack_Settings(db, rack);
      // A rack without rows has no settings, so it never gets into the list.
      if (!s) continue;
      if (Products_Hold(s->Acceptable_Products, QStringLiteral("ALL")) ||
          Products_Hold(s->Acceptable_Products, part))
        kept.push_back({rack, s->preferenceSet, s->Preference});
    }
    // Racks without a preference come first, then the lowest number. The sort is stable, so ties
    // keep name order: A with 2, B unset, C with 1 and D with 2 become B, C, A, D.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
      if (a.preferenceSet != b.preferenceSet) return !a.preferenceSet;
      return a.preference < b.preference;
    });
    QStringList names;
    for (const Kept& k : kept) names << k.rack;
    r.List2.fill(names);
    // When no rack accepts the part, `DataDrop` is left as it was.
    if (!names.isEmpty()) {
      r.List2.index = 0;
      r.DataDrop = names.first();
    }
  }
}

// `rail` is also an output: the stock-rack mode sets it to 0, and the other modes bring it into 0
// to 1. An empty text means failure in the entry modes, because a search that finds nothing still
// returns a count of 0 and a backslash.
QString Get_Available_Drops(Station& st, const QString& part, const QString& finish, int& rail,
                            int mode, std::vector<StockStick>* sticks) {
  if (mode == dropmode::StockRacks) {
    rail = 0;
    st.optimizer.MATERIAL_AXIS = 1;
  } else if (mode != dropmode::StockLengths) {
    st.optimizer.MATERIAL_AXIS = qint16(rail);
  }
  rail = qBound(0, rail, 1);
  Database db;
  if (!openDropBinsDatabase(st, db)) return {};
  DropRail& r = st.optimizer.drops.rail[rail];
  r.List1.fill(List_Racks(db));
  // Needed in the stock-length mode too, which takes `kxdSite` from it.
  const EntryRules rules = entryRules(st, rail, Stock_Text_Machine_Allowance(st, rail));
  StockEntries entries;
  entries.sticks = sticks;
  QString lengths;
  for (const QString& rack : r.List1.items) {
    if (mode == dropmode::StockLengths || mode == dropmode::StockRacks) {
      if (!isStockRackName(rack)) continue;
    }
    const bool ok = mode == dropmode::StockLengths
                        ? addStockLengths(st, db, rack, part, finish, rules.kxdSite, lengths)
                        : addRackEntries(st, db, rack, part, finish, rules, entries);
    if (!ok) {
      failed(st, "Get_Available_Drops", db);
      // One failed rack discards the whole text, so the caller never gets a partial list.
      return {};
    }
  }
  return mode == dropmode::StockLengths ? lengths : entries.stockText();
}

// Offers the drops for rail 0. Unlike Get_Available_Drops, it returns an empty text both on
// failure and when no row fits.
QString Get_Drops_For(Station& st, const QString& part, const QString& finish, int& rail,
                      std::vector<StockStick>* sticks) {
  rail = 0;
  Database db;
  if (!openDropBinsDatabase(st, db)) return {};
  DropRail& r = st.optimizer.drops.rail[0];
  r.List1.fill(List_Racks(db));
  // No machine allowance here; trim and kerf still count.
  const EntryRules rules = entryRules(st, 0, 0);
  StockEntries entries;
  entries.sticks = sticks;
  for (const QString& rack : r.List1.items) {
    if (rack == QLatin1String("STOCK")) continue;
    // Resets every row of the rack, whatever its part. It runs before the stock-name test below,
    // so STOCK2 is reset although its sticks are not offered; only the rack named exactly STOCK is
    // passed over.
    if (!db.exec(QStringLiteral("UPDATE %1 SET Delta_Height = 0").arg(quoteIdentifier(rack)))) {
      failed(st, "Get_Drops_For", db);
      return {};
    }
    // The stock racks by name are the report's stock already (Get_Available_Drops for the
    // stock racks): a second one, STOCK2, offered its sticks twice over.
    if (isStockRackName(rack)) continue;
    if (!addRackEntries(st, db, rack, part, finish, rules, entries)) {
      failed(st, "Get_Drops_For", db);
      return {};
    }
  }
  return entries.count ? entries.stockText() : QString();
}

// Lists lengths in display units and stored order, each followed by a backslash. The quantity is
// not looked at, and equal lengths are repeated.
QString GET_STOCK_SIZES(Station& st, const QString& part, const QString& finish, int) {
  st.optimizer.MATERIAL_AXIS = 1;
  Database db;
  if (!openDropBinsDatabase(st, db)) return {};
  DropRail& r = st.optimizer.drops.rail[0];
  r.List1.fill(List_Racks(db));
  QString sizes;
  for (const QString& rack : r.List1.items) {
    if (!isStockRackName(rack)) continue;
    auto q = partRows(db, rack, part, finish);
    if (!q) {
      failed(st, "GET_STOCK_SIZES", db);
      return {};
    }
    while (q->next())
      if (isStockProducts(q->value(2).toString()))
        sizes += Format(q->value(0).toDouble(), QStringLiteral("##.0##")) + '\\';
  }
  return sizes;
}

// Starts from the rail's mill length, which is also the answer when List2 is empty or the database
// does not open. With a mill length of 240 inches and rack minimums of 24 and 12 inches, the
// result is 12.
float Get_MinDropSize(Station& st, const QString&, int rail) {
  rail = qBound(0, rail, 1);
  float smallest = st.shell.params.MAT_STOCK_SIZE[rail];
  Database db;
  if (!openDropBinsDatabase(st, db)) return smallest;
  // Racks hold display units; the optimizer works in inches.
  const float uf = unitFactor(st);
  for (const QString& rack : st.optimizer.drops.rail[rail].List2.items) {
    const auto s = Read_Rack_Settings(db, rack);
    if (s && float(s->Min_Size) / uf < smallest) smallest = float(s->Min_Size) / uf;
  }
  return smallest;
}

// Takes in racks whose first row accepts STOCK as well as those named so, a wider test than the
// name test used above. Every name is followed by a comma, the last one too.
QString GET_STOCK_BIN_TABLES(Station& st) {
  Database db;
  if (!openDropBinsDatabase(st, db)) return {};
  QString list;
  for (const QString& rack : List_Racks(db))
    if (isStockRack(db, rack)) list += rack + ',';
  return list;
}

// Counts from 1, and 0 means not found. Blank entries are not counted, so 240 in "144,,240," is at
// position 2; of equal entries the first wins.
int Stock_Length_Position(const QString& list, double length) {
  int position = 0;
  for (const QString& entry : list.split(',')) {
    if (entry.trimmed().isEmpty()) continue;
    ++position;
    if (std::fabs(Val(entry) - length) < kLengthTolerance) return position;
  }
  return 0;
}

// With "144,192,240,", 144 is grey, 192 aqua, 240 and anything later green, and a length not
// listed yellow.
quint32 Stock_Length_Colour(const QString& list, double length) {
  switch (Stock_Length_Position(list, length)) {
    case 0:
      return wincolor::Yellow;
    case 1:
      return wincolor::LightGrey;
    case 2:
      return 0xFFFF80;  // light aqua
    default:
      return wincolor::Green;
  }
}
