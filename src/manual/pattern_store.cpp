/*
 * Reads and writes the rows of PATTERN_LIST, opening the database anew for each cursor read or
 * length write rather than holding a connection. Open_Pattern_Store runs first there and the row
 * readers work on the database it opened. PatternCursor keeps the rows of its last reload for
 * position and name search, and goes back to the table by row id when the current row is asked
 * for.
 */
#include "manual/pattern_store.h"

#include <QSqlRecord>

#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/station.h"

bool Process_Layout(Station& st) {
  return st.files.exists(kProcessLayoutMarker);
}

// On Ready the database is left open for the caller. The file test comes first, so an absent file
// gives NoFile and never reaches openStationDatabase.
PatternStoreState Open_Pattern_Store(Station& st, Database& db) {
  if (!st.files.exists(kPatternDatabase)) return PatternStoreState::NoFile;
  if (!openStationDatabase(db, st, kPatternDatabase)) return PatternStoreState::Unreadable;
  if (!db.tableExists(kPatternTable)) {
    // A file that is no database at all shows up here as a table that cannot be found.
    if (!db.quickCheck()) return PatternStoreState::Unreadable;
    return PatternStoreState::NoTable;
  }
  return PatternStoreState::Ready;
}

QString Pattern_Store_Problem(PatternStoreState state) {
  switch (state) {
    case PatternStoreState::Ready:
      return {};
    case PatternStoreState::NoFile:
      return QStringLiteral(
          "THE PATTERN DATABASE pattern.mdb IS NOT IN THE PROGRAM FOLDER.\n"
          "IT COMES WITH THE INSTALLATION: COPY IT THERE (OR RESTORE IT FROM Pattern.mak).");
    case PatternStoreState::NoTable:
      return QStringLiteral(
          "THE PATTERN DATABASE pattern.mdb HAS NO TABLE PATTERN_LIST.\n"
          "IT COMES WITH THE INSTALLATION: REPLACE THE FILE (OR RESTORE IT FROM Pattern.mak).");
    case PatternStoreState::Unreadable:
      return QStringLiteral(
          "THE PATTERN DATABASE pattern.mdb CANNOT BE READ.\nTHE FILE WAS LEFT AS IT IS.");
  }
  return {};
}

namespace {

QVariant field(const QSqlRecord& r, const QSqlQuery& q, const char* name) {
  const int i = r.indexOf(QLatin1String(name));  // without regard to case
  return i < 0 ? QVariant() : q.value(i);
}

PatternRow rowOf(const QSqlQuery& q) {
  const QSqlRecord r = q.record();
  PatternRow row;
  // Index 0 is the row id because selectRows names it ahead of the table's own columns; the other
  // values are looked up by name, so their order does not matter.
  row.rowId = q.value(0).toLongLong();
  row.PATTERN_NO = field(r, q, "PATTERN_NO");
  row.pattern_name = field(r, q, "pattern_name");
  row.PART_NAME = field(r, q, "PART_NAME");
  row.Part_Desc = field(r, q, "Part_Desc");
  row.Repeat = field(r, q, "Repeat");
  row.Weight = field(r, q, "Weight");
  row.Stock_length = field(r, q, "Stock_length");
  for (int i = 0; i < kPatternSlots; ++i) {
    const QVariant v = field(r, q, QByteArray("L" + QByteArray::number(i + 1)).constData());
    // A null slot counts as 0, a number is taken directly and text goes through Val. Slot i holds
    // column L(i + 1), so L[0] is L1 and L[24] is L25.
    row.L[i] = v.isNull() ? 0 : float(IsNumberVariant(v) ? v.toDouble() : Val(v.toString()));
  }
  row.Process_Number = field(r, q, "Process_Number");
  row.Order = field(r, q, "Order");
  row.Item = field(r, q, "Item");
  return row;
}

QString selectRows() {
  return QStringLiteral("SELECT rowid AS cl_rowid, * FROM ") + quoteIdentifier(kPatternTable);
}

}  // namespace

QList<PatternRow> Read_Pattern_Rows(Database& db, bool byNumber) {
  QList<PatternRow> rows;
  QString sql = selectRows();
  // A table of an older layout without the pattern numbers keeps its stored order.
  byNumber =
      byNumber && Pattern_Columns(db).contains(QStringLiteral("PATTERN_NO"), Qt::CaseInsensitive);
  // The row id breaks ties, so rows with equal pattern numbers keep a steady order between
  // reloads.
  sql += byNumber ? QStringLiteral(" ORDER BY PATTERN_NO ASC, rowid")
                  : QStringLiteral(" ORDER BY rowid");
  // A failed select ends as an empty list, just as an empty table does.
  auto q = db.select(sql);
  while (q && q->next()) rows << rowOf(*q);
  return rows;
}

std::optional<PatternRow> Read_Pattern_Row(Database& db, qint64 rowId) {
  auto q = db.select(selectRows() + QStringLiteral(" WHERE rowid = ?"), {rowId});
  if (!q || !q->next()) return std::nullopt;
  return rowOf(*q);
}

QString Pattern_Length_Text(float value) {
  return SingleText(value);
}

QStringList Pattern_Lengths(const PatternRow& row) {
  QStringList lines;
  for (float v : row.L)
    if (v != 0) lines << Pattern_Length_Text(v);
  return lines;
}

QStringList Pattern_Columns(Database& db) {
  QStringList names;
  for (const ColumnDef& c : db.columns(kPatternTable)) names << c.name;
  return names;
}

// Replaces every slot by position: entry i goes to L(i + 1), whatever slot it was read from.
bool Write_Pattern_Lengths(Station& st, qint64 rowId, const QStringList& lengths) {
  Database db;
  if (Open_Pattern_Store(st, db) != PatternStoreState::Ready) return false;
  QStringList sets;
  QVariantList values;
  for (int i = 0; i < kPatternSlots; ++i) {
    sets << QStringLiteral("L%1 = ?").arg(i + 1);
    // Narrowed to float first, so the table holds the same value that a PatternRow slot can carry.
    values << double(float(Val(lengths.value(i))));
  }
  // The row id is bound last because its placeholder follows those of the lengths.
  values << rowId;
  return db.exec(QStringLiteral("UPDATE ") + quoteIdentifier(kPatternTable) +
                     QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE rowid = ?"),
                 values);
}

bool PatternCursor::reload(bool byNumber) {
  byNumber_ = byNumber;
  // Cleared before the store is opened, so a failed reload leaves no rows and no current position.
  rows_.clear();
  pos_ = -1;
  Database db;
  state_ = Open_Pattern_Store(st_, db);
  if (state_ != PatternStoreState::Ready) return false;
  rows_ = Read_Pattern_Rows(db, byNumber);
  pos_ = rows_.isEmpty() ? -1 : 0;
  return true;
}

std::optional<PatternRow> PatternCursor::current() {
  // Guards the indexing below, as setPosition accepts any number.
  if (!hasCurrent()) return std::nullopt;
  Database db;
  if (Open_Pattern_Store(st_, db) != PatternStoreState::Ready) return std::nullopt;
  auto row = Read_Pattern_Row(db, rows_[pos_].rowId);
  // A table emptied and filled again (a merge or an import) numbers its rows from 1 anew:
  // a row id that now carries another pattern is the old row gone, not that pattern.
  const PatternRow& read = rows_[pos_];
  // Only name and number identify the row; changes in other columns are returned as the row's new
  // values.
  if (row && (row->pattern_name != read.pattern_name || row->PATTERN_NO != read.PATTERN_NO))
    return std::nullopt;
  return row;
}

bool PatternCursor::findName(const QString& name, const std::optional<QString>& item) {
  // Searches the rows of the last reload from the top, not from the current position, so repeating
  // a search finds the same row again.
  for (int i = 0; i < rows_.size(); ++i) {
    const PatternRow& r = rows_[i];
    if (r.pattern_name.toString().compare(name, Qt::CaseInsensitive) != 0) continue;
    if (item && r.Item.toString().compare(*item, Qt::CaseInsensitive) != 0) continue;
    pos_ = i;
    return true;
  }
  return false;
}
