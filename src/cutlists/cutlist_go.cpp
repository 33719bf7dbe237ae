/*
 * Turns a cut list into the groups the operator picks from. NGO binds the list in the station's
 * cutlists state, reads its open rows in the order openRowsSource gives, folds them with groupRows
 * and hands the result to the part selection screen. Order and folding depend on each other: a row
 * is compared with the last group alone, so rows that belong together must arrive side by side,
 * and a change to one calls for a look at the other.
 */
#include "cutlists/cutlist_go.h"

#include <cstdlib>

#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/screen_names.h"
#include "services/station.h"

// One pass, in the order given. Two neighbouring rows of the same name, finish and batch with QTY
// 10, cut 4 and QTY 5, cut 0 give one group of 6 + 5 = 11; the parts A, B, A give three groups.
std::vector<CutlistGroup> groupRows(const std::vector<GoRow>& rows, bool recuts) {
  std::vector<CutlistGroup> groups;
  for (const GoRow& row : rows) {
    const qint32 open = std::abs(row.qty - row.qtyCut);
    // An empty batch matches nothing, so such a row never joins a group.
    const bool hasBatch = row.batch && !row.batch->isEmpty();
    if (!groups.empty()) {
      CutlistGroup& last = groups.back();
      if (row.name == last.name && row.finish == last.finish &&
          (recuts || (hasBatch && *row.batch == last.batch))) {
        last.qty += open;
        continue;
      }
    }
    // A row without a batch opens a group under "0". In a re-cut list the batch is not compared,
    // so a group carries the batch of its first row.
    groups.push_back({row.name, row.finish, open, hasBatch ? *row.batch : QStringLiteral("0")});
  }
  return groups;
}

namespace {

// The list's texts sort without regard to case, while GO groups them as they are written:
// "White" and "WHITE" sort as equals and came interleaved, each run a group of its own, so
// one part, finish and batch was offered twice, and each entry loaded all of its rows. Every
// text key is followed by itself in exact order, which keeps such rows together.
QString exactTies(const QStringList& keys) {
  // The keys NAME DESC and FINISH become NAME DESC, NAME COLLATE BINARY DESC, FINISH, FINISH
  // COLLATE BINARY: the exact key repeats the direction of its own key, and a key of one word has
  // none to repeat.
  QStringList out;
  for (const QString& key : keys) {
    out << key;
    const QStringList words = key.split(u' ');
    if (words.first() == QLatin1String("BIN_INFO")) continue;  // no group is parted by it
    out << words.first() + QStringLiteral(" COLLATE BINARY") +
               (words.size() > 1 ? u' ' + words.last() : QString());
  }
  return out.join(QStringLiteral(", "));
}

}  // namespace

ListSource openRowsSource(qint16 buildCode, const QString& list) {
  const QString open = QStringLiteral("QTY_CUT < QTY");
  const bool recuts = Is_Recut_List(list);
  // The first match wins. Site8 and Site16 keep their own order for re-cut lists too, while an
  // ordinary Site25 list falls through to the last line. The general re-cut order leaves BATCH out
  // because groupRows does not compare it there.
  if (buildCode == Build::Site8) return {open, exactTies({"BATCH DESC", "FINISH ASC"})};
  if (buildCode == Build::Site25 && recuts) return {open, exactTies({"NAME DESC", "FINISH"})};
  if (buildCode == Build::Site16) return {open, QStringLiteral("Sort_Order ASC")};
  if (recuts) return {open, exactTies({"NAME DESC", "FINISH", "BIN_INFO DESC"})};
  return {open, exactTies({"BATCH", "NAME DESC", "FINISH", "BIN_INFO DESC"})};
}

ListSource fallbackSource() {
  return {QStringLiteral("QTY_CUT < QTY"), exactTies({"NAME DESC", "FINISH", "BIN_INFO DESC"})};
}

namespace {

QString selectSql(const QString& list, const ListSource& source) {
  // The three-argument arg fills the places in one pass, so a percent sign in a list name, which
  // cleanListName keeps, is not taken for a place marker.
  return QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
      .arg(quoteIdentifier(list), source.filter, source.orderBy);
}

}  // namespace

std::optional<ListSource> NGO(Station& st, const QString& caption) {
  auto& c = st.cutlists;
  c.DUAL_LIMITS_ASKED = false;
  const bool recuts = Is_Recut_List(caption);
  if (!recuts) c.PRODUCTION_LIST = caption;
  c.LIST_COMPLETED = 0;
  // Runs before the rows are read, so that the select below sorts by the filled-in bins.
  FILL_BLANK_BIN_ORDER(st, caption);
  c.SELECTED_LIST = caption;
  c.CURRENT_LIST = caption;

  Database db;
  auto fail = [&](const QString& why) -> std::optional<ListSource> {
    MsgBox(st.dialogs(), QStringLiteral("PLEASE ENTER OR LOAD A LIST \n") + why);
    return std::nullopt;
  };
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st)))
    return fail(db.lastError().description);
  if (caption.isEmpty() || !db.tableExists(caption))
    return fail(QStringLiteral("The list '") + caption + QStringLiteral("' does not exist."));

  ListSource source = openRowsSource(st.shell.machineRecord.Mfg_Number, caption);
  auto q = db.select(selectSql(caption, source));
  // This error alone leads to the second order; source is replaced with it, so the caller gets the
  // order that worked.
  if (!q && db.lastError().number == dberr::TooFewParameters) {
    source = fallbackSource();
    q = db.select(selectSql(caption, source));
  }
  if (!q) return fail(db.lastError().description);
  c.JOB_NAME = caption;

  std::vector<GoRow> rows;
  // Without a BATCH column the batch stays unset, and outside a re-cut list each row then becomes
  // a group of its own.
  const bool hasBatch = db.hasColumn(caption, QStringLiteral("BATCH"));
  while (q->next()) {
    GoRow r;
    r.name = q->value(QStringLiteral("NAME")).toString();
    r.finish = q->value(QStringLiteral("FINISH")).toString();
    r.qty = q->value(QStringLiteral("QTY")).toInt();
    r.qtyCut = q->value(QStringLiteral("QTY_CUT")).toInt();
    if (hasBatch) r.batch = q->value(QStringLiteral("BATCH")).toString();
    rows.push_back(r);
  }
  const auto groups = groupRows(rows, recuts);

  // Index 0 of the arrays is an empty filler, so groups count from 1 and COUNTER_I is the last
  // index: three groups give four elements and a COUNTER_I of 3.
  c.GROUP_NAME.assign(1, QString());
  c.GROUP_FINISH.assign(1, QString());
  c.GROUP_QTY.assign(1, 0);
  c.GROUP_BATCH.assign(1, QString());
  PartSelectionFill fill;
  fill.caption = recuts ? QStringLiteral("SELECT PART - RECUT") : QStringLiteral("SELECT BATCH");
  for (const auto& g : groups) {
    c.GROUP_NAME.push_back(g.name);
    c.GROUP_FINISH.push_back(g.finish);
    c.GROUP_QTY.push_back(g.qty);
    c.GROUP_BATCH.push_back(g.batch);
    if (g.qty == 0) continue;
    fill.lstRUN_NAME << g.name;
    fill.lstRUN_FINISH << g.finish;
    fill.lstRUN_QTY << QString::number(g.qty);
    fill.lstBATCH << g.batch;
  }
  c.COUNTER_I = qint16(qMin<size_t>(groups.size(), 32767));
  fill.index = fill.lstRUN_NAME.isEmpty() ? -1 : 0;
  c.partSelection = fill;

  // A list with nothing left to cut is told as completed, yet its source is still returned.
  if (fill.lstRUN_NAME.isEmpty()) {
    MsgBox(st.dialogs(), QStringLiteral("LIST COMPLETED!"));
  } else {
    Open_Screen(st, screen::kPartSelection);
  }
  return source;
}
