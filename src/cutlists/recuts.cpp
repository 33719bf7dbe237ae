#include "cutlists/recuts.h"

#include <QFile>

#include "cutlists/cutlist_store.h"
#include "platform/db/database.h"
#include "services/clock.h"
#include "services/logs.h"
#include "services/station.h"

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

// The UPDATE that copies the counts of the matching RECUTS row into `list`.
QString integrateSql(const QString& list) {
  const QString t = quoteIdentifier(list), r = quoteIdentifier(kRecuts);
  QStringList match;
  for (const QString& c : kMatchColumns) {
    const QString column = quoteIdentifier(c);
    match << QStringLiteral("R.%1 = %2.%1").arg(column, t);
  }
  const QString rows =
      QStringLiteral("FROM %1 AS R WHERE %2").arg(r, match.join(QStringLiteral(" AND ")));
  return QStringLiteral(
             "UPDATE %1 SET QTY_CUT = (SELECT R.QTY_CUT %2 LIMIT 1), "
             "PATTERN_LENGTH = (SELECT R.PATTERN_LENGTH %2 LIMIT 1) "
             "WHERE NAME NOT LIKE 'PART' AND EXISTS (SELECT 1 %2)")
      .arg(t, rows);
}

void logIntegration(Station& st) {
  if (!st.files.exists(QStringLiteral("debug.txt"))) return;
  QFile log(st.files.path(QStringLiteral("MERGE.log")));
  if (!log.open(QIODevice::Append | QIODevice::Text)) return;
  const QDateTime now = st.clock().now();
  log.write((QStringLiteral("Integrating Recuts -  -- ") + ShortDateText(now) +
             QStringLiteral("  ") + LongTimeText(now) + u'\n')
                .toLocal8Bit());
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
  for (const QString& table : db.tables()) {
    if (table.trimmed().isEmpty() || table.toUpper() == kRecuts) continue;
    if (!columnsMatch(recuts, columnKinds(db, table))) continue;
    if (!db.exec(integrateSql(table))) {
      Write_Error_Log(st, QStringLiteral("INTEGRATE_RECUTS: ") + table + QStringLiteral(" -- ") +
                              db.lastError().description);
      return;
    }
  }
  logIntegration(st);
}
