#include "cutlists/recuts.h"

#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "platform/db/database.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/database_tables.h"

namespace {

const QString kRecuts = QStringLiteral("RECUTS");

// The columns a re-cut row is matched on, and those it hands over.
const QStringList kMatchColumns = {QStringLiteral("MACHINE"),  QStringLiteral("ORDER"),
                                   QStringLiteral("BIN_INFO"), QStringLiteral("LENGTH"),
                                   QStringLiteral("FINISH"),   QStringLiteral("NAME")};
const QStringList kCopiedColumns = {QStringLiteral("QTY_CUT"), QStringLiteral("PATTERN_LENGTH")};

bool textual(ColumnType type) {
  return type == ColumnType::Text || type == ColumnType::Memo;
}

// The kind (text or number) of each column of a table, by upper-cased name.
QMap<QString, bool> columnKinds(Database& db, const QString& table) {
  QMap<QString, bool> kinds;
  for (const ColumnDef& c : db.columns(table)) kinds.insert(c.name.toUpper(), textual(c.type));
  return kinds;
}

// A list can take the re-cut counts when it has every column involved, each of the kind
// (text or number) RECUTS has: a list of another layout is passed over.
bool columnsMatch(const QMap<QString, bool>& recuts, const QMap<QString, bool>& list) {
  for (const QStringList* names : {&kMatchColumns, &kCopiedColumns})
    for (const QString& name : *names)
      if (!recuts.contains(name) || !list.contains(name) || recuts[name] != list[name])
        return false;
  return true;
}

// The UPDATE that copies the counts of the matching RECUTS row into `list`; with `sameBatch`
// only a RECUTS row of the list row's own batch. Joined, so that the engine looks the rows up
// through an index of its own rather than scanning RECUTS for every row of every list.
QString integrateSql(const QString& list, bool sameBatch) {
  const QString t = quoteIdentifier(list), r = quoteIdentifier(kRecuts);
  QStringList match;
  for (const QString& c : kMatchColumns) {
    const QString column = quoteIdentifier(c);
    match << QStringLiteral("%1.%2 = %3.%2").arg(r, column, t);
  }
  if (sameBatch) match << QStringLiteral("%1.BATCH IS %2.BATCH").arg(r, t);
  // RECUTS by its own name, which no other list has: an alias could be a list's name.
  return QStringLiteral(
             "UPDATE %1 SET QTY_CUT = %2.QTY_CUT, PATTERN_LENGTH = %2.PATTERN_LENGTH "
             "FROM %2 WHERE %3 AND %1.NAME NOT LIKE 'PART'")
      .arg(t, r, match.join(QStringLiteral(" AND ")));
}

// The order's rows of a list, for "SELECT ... FROM list" + this, with likePrefix(order).
const QString kOrderRows = QStringLiteral(" WHERE \"ORDER\" LIKE ? ESCAPE '\\'");

bool holdsOrder(Database& db, const QString& list, const QString& order) {
  if (!db.hasColumn(list, QStringLiteral("ORDER"))) return false;
  return !db.scalar(QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(list) + kOrderRows +
                        QStringLiteral(" LIMIT 1"),
                    {likePrefix(order)})
              .isNull();
}

bool mayBeOrderSource(const QString& list) {
  return !list.trimmed().isEmpty() && !Is_Recut_List(list) &&
         !list.toUpper().contains(QStringLiteral("FINAL_LIST"));
}

void logIntegration(Station& st) {
  if (!st.files.exists(QStringLiteral("debug.txt"))) return;
  Write_Merge_Log(st, QStringLiteral("Integrating Recuts - "));
}

}  // namespace

bool Is_Recut_List(const QString& list) {
  return list == kRecuts;
}

void INTEGRATE_RECUTS(Station& st) {
  if (!Is_Recut_List(st.cutlists.CURRENT_LIST)) return;
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(kRecuts)) return;
  const QMap<QString, bool> recuts = columnKinds(db, kRecuts);
  // The lists as the table lister gives them: never the rails' plans, whose PATTERN_LENGTH is
  // the stock length a rail still cutting reads at its next pattern, nor the work table.
  const QStringList tables = db.tables();
  for (const QString& table : Listed_Database_Tables(st, cutlistDatabaseName(st))) {
    if (table.trimmed().isEmpty() || table.toUpper() == kRecuts || !tables.contains(table))
      continue;
    const QMap<QString, bool> kinds = columnKinds(db, table);
    if (!columnsMatch(recuts, kinds)) continue;
    // The same piece of an order in two batches: each of the list's rows matches both re-cut
    // rows, and takes the counts of the one of its own batch, not of either.
    const bool byBatch =
        recuts.contains(QStringLiteral("BATCH")) && kinds.contains(QStringLiteral("BATCH"));
    if (!db.transaction() || !db.exec(integrateSql(table, false)) ||
        (byBatch && !db.exec(integrateSql(table, true))) || !db.commit()) {
      const DbError e = db.lastError();
      db.rollback();
      Write_Error_Log(st, QStringLiteral("INTEGRATE_RECUTS: ") + table + QStringLiteral(" -- ") +
                              e.description);
      return;
    }
  }
  logIntegration(st);
}

std::optional<QString> Find_Order_List(Station& st, const QString& order, const QString& first) {
  Database db;
  if (!openCutlistDatabase(st, db)) return std::nullopt;
  const QStringList tables = db.tables();
  QStringList candidates;
  // Only names the database itself gives: the entry never names a table.
  if (!first.isEmpty() && tables.contains(first)) candidates << first;
  // Then the lists as the table lister gives them, which leaves out the optimizer's work
  // table CUTLIST: it holds the pieces of the part optimized last under their orders, so an
  // order found there first would be re-cut as that one part.
  for (const QString& list : Listed_Database_Tables(st, cutlistDatabaseName(st)))
    if (tables.contains(list)) candidates << list;
  for (const QString& list : candidates)
    if (mayBeOrderSource(list) && holdsOrder(db, list, order)) return list;
  return std::nullopt;
}

bool Copy_Order_To_Recuts(Station& st, const QString& source, const QString& order) {
  Database db;
  if (!openCutlistDatabase(st, db)) return false;
  auto fail = [&] {
    const DbError e = db.lastError();
    db.rollback();
    Write_Error_Log(st,
                    QStringLiteral("RECUTS: ") + source + QStringLiteral(" -- ") + e.description);
    MsgBox(st.dialogs(), e.description);
    return false;
  };
  // The cut-list screen may show RECUTS; it lets go of it before the rows are replaced.
  releaseShownList(st);
  if (!db.transaction()) return fail();
  if (!db.tableExists(kRecuts) && !makeCutlistTable(st, db, {kRecuts, false})) return fail();
  // The columns both tables have, so that a list of an older layout still copies.
  QStringList shared;
  const QMap<QString, bool> target = columnKinds(db, kRecuts);
  for (const ColumnDef& c : db.columns(source))
    if (!c.rowKey && target.contains(c.name.toUpper())) shared << quoteIdentifier(c.name);
  const QString columns = shared.join(QStringLiteral(", "));
  const QString recuts = quoteIdentifier(kRecuts);
  if (!db.exec(QStringLiteral("DELETE FROM ") + recuts) ||
      !db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                       .arg(recuts, columns, quoteIdentifier(source)) +
                   kOrderRows + QStringLiteral(" ORDER BY rowid"),
               {likePrefix(order)}) ||
      !db.exec(QStringLiteral("UPDATE %1 SET QTY_CUT = 0").arg(recuts)) || !db.commit())
    return fail();
  return true;
}
