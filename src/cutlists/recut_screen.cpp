/*
 * Builds and edits the table RECUTS for the re-cut screen. The public functions that need a
 * database open it themselves, so what passes from one step to the next lies in the tables, not in
 * memory. An order is looked up in the source lists, copied into RECUTS with a group number and a
 * reason code, then marked for cutting by lowering QTY_CUT or by adding replacement pieces.
 * Fill_First_Recut_Order empties the table, so it has to come before Add_Recut_Order.
 * Finish_Recuts belongs at the end, since it tells open rows from finished ones by comparing QTY
 * with QTY_CUT.
 */
#include "cutlists/recut_screen.h"

#include <QMap>

#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const QString kRecuts = QStringLiteral("RECUTS");

QString recuts() {
  return quoteIdentifier(kRecuts);
}

// The rows of an order in a list: " WHERE ..." with its one bound value.
QString orderCondition(const QString& order) {
  // Two dots make a full order number: "7.1.2" is compared for equality, while "7.1" is a prefix
  // and also finds "7.10.3". The ESCAPE clause belongs to the pattern that likePrefix builds.
  return order.count(u'.') >= 2 ? QStringLiteral(" WHERE \"ORDER\" = ?")
                                : QStringLiteral(" WHERE \"ORDER\" LIKE ? ESCAPE '\\'");
}
// Must branch on the same count of dots as orderCondition: a prefix pattern bound to "=" would be
// compared as plain text, and a bare number bound to LIKE would lose the prefix search.
QVariant orderValue(const QString& order) {
  return order.count(u'.') >= 2 ? QVariant(order) : QVariant(likePrefix(order));
}

// The column is checked first, so a table without ORDER holds no order and is never queried for
// one. A null scalar means that no row matched.
bool holds(Database& db, const QString& list, const QString& order) {
  if (!db.hasColumn(list, QStringLiteral("ORDER"))) return false;
  return !db.scalar(QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(list) +
                        orderCondition(order) + QStringLiteral(" LIMIT 1"),
                    {orderValue(order)})
              .isNull();
}

// Copies the order's rows of `source` into RECUTS as they are (columns both have).
bool copyOrder(Station& st, Database& db, const QString& source, const QString& order) {
  if (!db.tableExists(kRecuts) && !makeCutlistTable(st, db, {kRecuts, false})) return false;
  // Upper-cased names make the comparison ignore case. The map serves as a set; its values are not
  // read.
  QMap<QString, bool> target;
  for (const ColumnDef& c : db.columns(kRecuts)) target.insert(c.name.toUpper(), true);
  QStringList shared;
  // The row key stays behind, so the copies get row ids of their own instead of clashing with rows
  // already in RECUTS.
  for (const ColumnDef& c : db.columns(source))
    if (!c.rowKey && target.contains(c.name.toUpper())) shared << quoteIdentifier(c.name);
  const QString columns = shared.join(QStringLiteral(", "));
  return db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                         .arg(recuts(), columns, quoteIdentifier(source)) +
                     orderCondition(order) + QStringLiteral(" ORDER BY rowid"),
                 {orderValue(order)});
}

bool fail(Station& st, Database& db, const QString& what) {
  // The error is read before the rollback, which is a database call itself and could replace it.
  // The message comes after the rollback, so no transaction stays open while the operator reads
  // it.
  const DbError e = db.lastError();
  db.rollback();
  Write_Error_Log(st, QStringLiteral("RECUT ") + what + QStringLiteral(" -- ") + e.description);
  MsgBox(st.dialogs(), e.description);
  return false;
}

void run(Station& st, const QString& sql, const QVariantList& values) {
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(kRecuts)) return;
  db.exec(sql, values);
}

// GROUP and Remarks of a part's material row; nothing when it has none.
struct MaterialRow {
  QVariant group;
  QString remarks;
};
std::optional<MaterialRow> materialRow(Station& st, const QString& part) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("MATERIAL.MDB"))) return std::nullopt;
  auto q = db.select(
      QStringLiteral("SELECT \"GROUP\", REMARKS FROM EXTRUSION WHERE PART_NAME = ? LIMIT 1"),
      {part});
  if (!q || !q->next()) return std::nullopt;
  return MaterialRow{q->value(0), q->value(1).toString()};
}

}  // namespace

QStringList Recut_Source_Lists(Station& st) {
  Database db;
  if (!openCutlistDatabase(st, db)) return {};
  QStringList out;
  for (const QString& name : db.tables()) {
    const QString upper = name.toUpper();
    // The engine's prefix is matched in its exact case, the other names in any case:
    // "Final_List_2" is left out as well.
    if (name.startsWith(QStringLiteral("MSys")) || upper == QStringLiteral("CUTLIST") ||
        upper == kRecuts || upper.contains(QStringLiteral("FINAL_LIST")) ||
        upper.contains(QStringLiteral("SUMMARY")) || upper.contains(QStringLiteral("LINK")))
      continue;
    out << name;
  }
  return out;
}

std::optional<QString> Recut_Order_Source(Station& st, const QStringList& lists,
                                          const QString& order) {
  Database db;
  // An empty entry is refused because, taken as a prefix, it would fit every order.
  if (order.isEmpty() || !openCutlistDatabase(st, db)) return std::nullopt;
  const QStringList tables = db.tables();
  // The caller's order of `lists` decides when several hold the order. Names the database does not
  // have are skipped before they reach a query.
  for (const QString& list : lists)
    if (tables.contains(list) && holds(db, list, order)) return list;
  return std::nullopt;
}

bool Recuts_Hold_Order(Station& st, const QString& order) {
  Database db;
  return openCutlistDatabase(st, db) && db.tableExists(kRecuts) && holds(db, kRecuts, order);
}

// Finish_Recuts writes 0 to rows cut in full, so an entry without a value is stored as 999 and
// stays distinct from them.
float Recut_Reason(const QString& typed) {
  const double value = Val(typed);
  return value == 0 ? 999.0f : float(value);
}

std::optional<QStringList> Recut_Reason_Choices(Station& st) {
  // Looked for, never made: opening a database file that is not there would create it.
  if (!st.files.exists(QStringLiteral("OPTIONS.MDB"))) return std::nullopt;
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB")) ||
      !db.tableExists(QStringLiteral("REASON_CODES")))
    return std::nullopt;
  QStringList choices;
  // Rows sharing an ID keep their table order. A row with ID 3 and reason " SCRATCH " becomes
  // "3.SCRATCH", from which Recut_Reason_Code takes back "3".
  auto q = db.select(QStringLiteral("SELECT ID, REASON FROM REASON_CODES ORDER BY ID, rowid"));
  while (q && q->next())
    choices << q->value(0).toString() + u'.' + q->value(1).toString().trimmed();
  if (choices.isEmpty()) return std::nullopt;
  return choices;
}

QString Recut_Reason_Code(const QString& choice) {
  return choice.section(u'.', 0, 0).trimmed();
}

bool Fill_First_Recut_Order(Station& st, const QString& source, const QString& order,
                            float reason) {
  Database db;
  if (!openCutlistDatabase(st, db)) return false;
  // The steps run left to right and the first that fails leads to the rollback. The DELETE comes
  // before the copy, so the UPDATE needs no WHERE: every row left is of this order. QTY_CUT keeps
  // the source's count; nothing is marked for cutting here.
  if (!db.transaction() ||
      (!db.tableExists(kRecuts) && !makeCutlistTable(st, db, {kRecuts, false})) ||
      !db.exec(QStringLiteral("DELETE FROM ") + recuts()) || !copyOrder(st, db, source, order) ||
      !db.exec(QStringLiteral("UPDATE ") + recuts() +
                   QStringLiteral(" SET PATTERN_LENGTH = ?, PATTERN = 99"),
               {reason}) ||
      !db.commit())
    return fail(st, db, order);
  return true;
}

bool Add_Recut_Order(Station& st, const QString& source, const QString& order, int group,
                     float reason) {
  Database db;
  if (!openCutlistDatabase(st, db)) return false;
  if (!db.transaction()) return fail(st, db, order);
  // The highest row id before the copy separates old rows from new. With 40 as the highest, the
  // copies come after it and take the new group, while rows up to 40 keep theirs. A missing table
  // gives 0, so every row copied into the newly made one counts as new.
  const qint64 last =
      db.tableExists(kRecuts)
          ? db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM ") + recuts())
                .toLongLong()
          : 0;
  // Only the rows added now take the new group and its reason.
  if (!copyOrder(st, db, source, order) ||
      !db.exec(QStringLiteral("UPDATE ") + recuts() +
                   QStringLiteral(" SET PATTERN = ?, PATTERN_LENGTH = ? WHERE rowid > ?"),
               {group, reason, last}) ||
      !db.commit())
    return fail(st, db, order);
  return true;
}

std::optional<int> Lowest_Recut_Group(Station& st) {
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(kRecuts)) return std::nullopt;
  // Groups 99, 98 and 97 give 97. The further sort keys choose among rows of that group and cannot
  // change the number.
  const QVariant g = db.scalar(QStringLiteral("SELECT PATTERN FROM ") + recuts() +
                               QStringLiteral(" ORDER BY PATTERN, BIN_INFO, NAME LIMIT 1"));
  if (g.isNull()) return std::nullopt;
  return g.toInt();
}

void Redo_Same_Part(Station& st, const QString& part) {
  run(st, QStringLiteral("UPDATE ") + recuts() + QStringLiteral(" SET QTY_CUT = 0 WHERE NAME = ?"),
      {part});
}

void Redo_Group(Station& st, int group) {
  run(st,
      QStringLiteral("UPDATE ") + recuts() + QStringLiteral(" SET QTY_CUT = 0 WHERE PATTERN = ?"),
      {group});
}

void Remove_Recut_Group(Station& st, int group) {
  run(st, QStringLiteral("DELETE FROM ") + recuts() + QStringLiteral(" WHERE PATTERN = ?"),
      {group});
}

QStringList Split_Choices(Station& st, const QString& part) {
  const auto row = materialRow(st, part);
  if (!row) return {};
  // The part leads the list because Split_Tiles reads the tile count from the first choice. For
  // part X10, remarks of "X12, ,Y7" give X10, X12, Y7. Repeated names are kept.
  QStringList choices{part};
  for (const QString& c : row->remarks.trimmed().split(u',', Qt::SkipEmptyParts))
    if (!c.trimmed().isEmpty()) choices << c.trimmed();
  return choices;
}

QStringList Split_Tiles(Station& st, const QStringList& choices) {
  if (choices.isEmpty()) return {};
  int perChoice = 1;
  if (const auto row = materialRow(st, choices.first()))
    perChoice = int(Val(row->group.toString()));
  QStringList tiles;
  // The limit of five counts tiles over all choices: a GROUP of 2 with choices A, B, C gives A, A,
  // B, B, C. An empty GROUP reads as 0 and gives no tiles.
  for (const QString& choice : choices)
    for (int k = 0; k < perChoice && tiles.size() < 5; ++k) tiles << choice;
  return tiles;
}

QString Recut_Drawing_Name(const QString& part) {
  return EXTRACT(part, 1, QStringLiteral("-")) + u'-' + EXTRACT(part, 2, QStringLiteral("-"));
}

bool Add_Split_Piece(Station& st, qint64 rowId, const QString& choice) {
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(kRecuts)) return false;
  QStringList columns;
  for (const ColumnDef& c : db.columns(kRecuts)) {
    const QString upper = c.name.toUpper();
    // These three get values of their own in the INSERT, so copying them too would name a column
    // twice. The remaining columns carry over, which keeps the new piece in the order, group and
    // reason of the row it replaces.
    if (c.rowKey || upper == QStringLiteral("NAME") || upper == QStringLiteral("QTY") ||
        upper == QStringLiteral("QTY_CUT"))
      continue;
    columns << quoteIdentifier(c.name);
  }
  const QString kept = columns.join(QStringLiteral(", "));
  return db.exec(QStringLiteral("INSERT INTO %1 (NAME, QTY, QTY_CUT, %2) SELECT ?, 1, 0, %2 "
                                "FROM %1 WHERE rowid = ?")
                     .arg(recuts(), kept),
                 {QStringLiteral("s-") + choice, rowId});
}

bool Set_Recut_Value(Station& st, qint64 rowId, const QString& column, int value) {
  // A column name cannot be bound as a value and goes into the SQL text, so it must be one of
  // these two, in exactly this spelling.
  static const QStringList editable{QStringLiteral("QTY"), QStringLiteral("QTY_CUT")};
  if (!editable.contains(column)) return false;
  Database db;
  return openCutlistDatabase(st, db) && db.tableExists(kRecuts) &&
         db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                     .arg(recuts(), quoteIdentifier(column)),
                 {value, rowId});
}

void Finish_Recuts(Station& st) {
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(kRecuts)) return;
  const QVariant batch = db.scalar(QStringLiteral("SELECT BATCH FROM ") + recuts() +
                                   QStringLiteral(" ORDER BY rowid LIMIT 1"));
  // The first row's batch is compared with the rest: B1, B1, B2 counts as mixed, B1 throughout
  // does not. Rows with a null batch do not count as different, since "<>" is not true for null.
  if (!batch.isNull() && !db.scalar(QStringLiteral("SELECT 1 FROM ") + recuts() +
                                        QStringLiteral(" WHERE BATCH <> ? LIMIT 1"),
                                    {batch})
                              .isNull())
    db.exec(QStringLiteral("UPDATE ") + recuts() +
            QStringLiteral(" SET BATCH = 'RECUTS' WHERE QTY <> QTY_CUT"));
  // INTEGRATE_RECUTS copies PATTERN_LENGTH into the matching list rows, so a row with QTY 3 and
  // QTY_CUT 3 hands back 0, while one with QTY_CUT 2 keeps its reason.
  db.exec(QStringLiteral("UPDATE ") + recuts() +
          QStringLiteral(" SET PATTERN_LENGTH = 0 WHERE QTY = QTY_CUT"));
}
