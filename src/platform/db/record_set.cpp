/*
 * Reads the whole result of a SELECT into memory and steps through it by an index, pos_. Both open
 * methods end in load(), which keeps the SELECT and its values so that findFirst() can run them
 * again inside a larger query. Edits go through a buffer: edit() or addNew() fills it, setValue()
 * marks the columns it changes, and update() writes the marked ones to the table and then brings
 * the rows in memory into line. The set holds only a pointer to the Database, which must outlive
 * its use here.
 */
#include "platform/db/record_set.h"

#include <QSqlRecord>

namespace {
const QString kRowNumber = QStringLiteral("cl_rn");
const QString kRowId = QStringLiteral("cl_rowid");
}  // namespace

bool RecordSet::fail(const DbError& e) {
  error_ = e;
  return false;
}

// The former rows and any edit under way are dropped before the query runs, so a failed load
// leaves an empty set, not the old one.
bool RecordSet::load(const QString& sql, const QVariantList& values) {
  error_.clear();
  names_.clear();
  rows_.clear();
  rowIds_.clear();
  pos_ = 0;
  mode_ = EditMode::None;
  base_ = sql;
  baseValues_ = values;
  auto q = db_->select(sql, values);
  if (!q) return fail(db_->lastError());
  const QSqlRecord rec = q->record();
  int rowIdColumn = -1;
  // Positions in the query of the columns callers may see. With the rowid first, visible columns 0
  // and 1 are read from 1 and 2.
  QList<int> keep;
  for (int i = 0; i < rec.count(); ++i) {
    if (rec.fieldName(i) == kRowId) {
      rowIdColumn = i;
    } else {
      keep << i;
      names_ << rec.fieldName(i);
    }
  }
  while (q->next()) {
    QVariantList row;
    for (int i : keep) row << q->value(i);
    rows_ << row;
    // Grows in step with rows_, so that one index serves both lists.
    if (rowIdColumn >= 0) rowIds_ << q->value(rowIdColumn).toLongLong();
  }
  return true;
}

bool RecordSet::openTable(Database& db, const QString& table, const QString& orderBy) {
  db_ = &db;
  table_ = table;
  if (db.linkedTables().contains(table, Qt::CaseInsensitive)) {
    // A linked table is read and written through statements on its source.
    table_.clear();
    return load(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(table)), {});
  }
  // The alias gives the rowid a fixed name by which load() finds it and keeps it out of names_.
  QString sql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(kRowId, quoteIdentifier(table));
  if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
  return load(sql, {});
}

bool RecordSet::openSql(Database& db, const QString& sql, const QVariantList& values) {
  db_ = &db;
  // An empty table_ is what makes a set read-only: edit() and addNew() refuse it.
  table_.clear();
  // findFirst() puts this text in parentheses as a subquery, where a closing semicolon would be a
  // syntax error.
  QString s = sql.trimmed();
  while (s.endsWith(';')) s.chop(1);
  return load(s, values);
}

int RecordSet::columnIndex(const QString& column) const {
  for (int i = 0; i < names_.size(); ++i) {
    if (names_[i].compare(column, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QVariant RecordSet::value(const QString& column) {
  error_.clear();
  const int c = columnIndex(column);
  if (c < 0) {
    fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
    return {};
  }
  // During an edit the pending values are read. This comes before the test for a current row
  // because addNew() works on an empty set too.
  if (mode_ != EditMode::None) return buffer_[c];
  if (isEOF() || isBOF()) {
    fail({dberr::NoCurrentRecord, QStringLiteral("No current record.")});
    return {};
  }
  return rows_[pos_][c];
}

bool RecordSet::findFirst(const QString& criterion, const QVariantList& values) {
  error_.clear();
  noMatch_ = true;
  if (!db_) return fail({dberr::Generic, QStringLiteral("Record set not open.")});
  // Number the rows of the set in its order and ask the engine which rows match, so the
  // criterion compares with the columns' own rules (text without regard to case).
  const QString sql = QStringLiteral(
                          "SELECT %1 FROM (SELECT row_number() OVER () - 1 AS %1, * FROM (%2)) "
                          "WHERE (%3) ORDER BY %1 LIMIT 1")
                          .arg(kRowNumber, base_, criterion);
  // Placeholders are bound in the order they stand in the text, and the base SELECT comes before
  // the criterion.
  QVariantList all = baseValues_;
  all += values;
  auto q = db_->select(sql, all);
  if (!q) return fail(db_->lastError());
  // Finding no row is not an error: lastError() stays clear and noMatch_ stays true.
  if (!q->next()) return false;
  const int row = q->value(0).toInt();
  // Numbers start at 0 like the indexes of rows_, so the third row gives 2. The query reads the
  // data afresh, so a number beyond the rows held counts as no match.
  if (row < 0 || row >= rows_.size()) return false;
  pos_ = row;
  noMatch_ = false;
  return true;
}

bool RecordSet::edit() {
  error_.clear();
  if (table_.isEmpty()) return fail({dberr::Generic, QStringLiteral("Record set is read-only.")});
  if (isEOF() || isBOF())
    return fail({dberr::NoCurrentRecord, QStringLiteral("No current record.")});
  mode_ = EditMode::Edit;
  // A copy, so the row in rows_ keeps its old values until update() has succeeded.
  buffer_ = rows_[pos_];
  changed_ = QList<bool>(names_.size(), false);
  return true;
}

bool RecordSet::addNew() {
  error_.clear();
  if (table_.isEmpty()) return fail({dberr::Generic, QStringLiteral("Record set is read-only.")});
  mode_ = EditMode::Add;
  // One null value per column; those never set are left out of the INSERT and get the table's
  // defaults.
  buffer_ = QVariantList(names_.size());
  changed_ = QList<bool>(names_.size(), false);
  return true;
}

bool RecordSet::setValue(const QString& column, const QVariant& value) {
  error_.clear();
  if (mode_ == EditMode::None) {
    return fail({dberr::Generic, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")});
  }
  const int c = columnIndex(column);
  if (c < 0)
    return fail({dberr::ItemNotFound, QStringLiteral("Item not found in this collection.")});
  buffer_[c] = value;
  changed_[c] = true;
  return true;
}

// The buffer can stay as it is: it is read only during an edit, and the next edit() or addNew()
// refills it.
void RecordSet::cancelUpdate() {
  mode_ = EditMode::None;
}

// A failed statement returns with the mode and buffer kept, so the caller can correct a value and
// try again, or cancel.
bool RecordSet::update() {
  error_.clear();
  if (mode_ == EditMode::None) {
    return fail({dberr::Generic, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")});
  }
  QStringList cols;
  QVariantList vals;
  for (int i = 0; i < names_.size(); ++i) {
    if (!changed_[i]) continue;
    cols << quoteIdentifier(names_[i]);
    vals << buffer_[i];
  }
  if (mode_ == EditMode::Edit) {
    if (!cols.isEmpty()) {
      QStringList sets;
      for (const auto& c : cols) sets << c + QStringLiteral(" = ?");
      // The rowid goes last because its placeholder follows the SET list: two changed columns make
      // three values.
      vals << rowIds_[pos_];
      if (!db_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                         .arg(quoteIdentifier(table_), sets.join(", ")),
                     vals)) {
        return fail(db_->lastError());
      }
    }
    rows_[pos_] = buffer_;
  } else {
    // With no column set, an empty column list would not be valid SQL, hence DEFAULT VALUES.
    const QString sql =
        cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table_))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(table_), cols.join(", "),
                       QStringList(cols.size(), QStringLiteral("?")).join(", "));
    if (!db_->exec(sql, vals)) return fail(db_->lastError());
    // The new row, with the defaults the engine filled in, goes to the end of the set.
    const QVariant id = db_->scalar(QStringLiteral("SELECT last_insert_rowid()"));
    auto q = db_->select(
        QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(table_)), {id});
    // The buffer stands in if the row cannot be read back, so rows_ and rowIds_ still grow
    // together.
    QVariantList row = buffer_;
    if (q && q->next()) {
      for (int i = 0; i < names_.size(); ++i) row[i] = q->value(i);
    }
    // pos_ is not moved: with three rows and pos_ at 1, the new row gets index 3 and pos_ stays 1.
    rows_ << row;
    rowIds_ << id.toLongLong();
  }
  mode_ = EditMode::None;
  return true;
}
