#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "platform/db/database.h"

// The rows of a table, or of a SELECT, held for stepping through them: move first, next
// and last, an end-of-rows test, find the first row that meets a criterion, and (on a
// table) edit the current row or add one and save it. Column values are read and written
// by name without regard to case; an empty column reads as a null value.
class RecordSet {
 public:
  // All rows of a table, in `orderBy` order (SQL text, e.g. "ID") or as stored.
  bool openTable(Database& db, const QString& table, const QString& orderBy = {});
  // The rows of a SELECT; such a set is read-only.
  bool openSql(Database& db, const QString& sql, const QVariantList& values = {});

  int count() const { return rows_.size(); }
  bool isEOF() const { return pos_ >= rows_.size() || rows_.isEmpty(); }
  bool isBOF() const { return pos_ < 0 || rows_.isEmpty(); }
  void moveFirst() { pos_ = 0; }
  void moveNext() {
    if (pos_ < rows_.size()) ++pos_;
  }
  void movePrevious() {
    if (pos_ >= 0) --pos_;
  }
  void moveLast() { pos_ = rows_.size() - 1; }

  // Moves to the first row for which `criterion` (an SQL condition over the set's columns,
  // with "?" for each of `values`) holds. False, and noMatch(), when no row does; the
  // position is then unchanged.
  bool findFirst(const QString& criterion, const QVariantList& values = {});
  bool noMatch() const { return noMatch_; }

  QStringList columnNames() const { return names_; }
  // A value of the current row; 3265 and an invalid value when no column has that name,
  // 3021 when there is no current row.
  QVariant value(const QString& column);

  // Editing (table sets only): edit() or addNew(), setValue() for each column, update().
  bool edit();
  bool addNew();
  bool setValue(const QString& column, const QVariant& value);
  bool update();
  void cancelUpdate();

  const DbError& lastError() const { return error_; }

 private:
  int columnIndex(const QString& column) const;
  bool fail(const DbError& e);
  bool load(const QString& sql, const QVariantList& values);

  enum class EditMode { None, Edit, Add };
  Database* db_ = nullptr;
  QString table_;
  QString base_;  // the SELECT the rows come from
  QVariantList baseValues_;
  QStringList names_;
  QList<QVariantList> rows_;
  QList<qint64> rowIds_;  // table sets only
  int pos_ = 0;
  bool noMatch_ = false;
  EditMode mode_ = EditMode::None;
  QVariantList buffer_;
  QList<bool> changed_;
  DbError error_;
};
