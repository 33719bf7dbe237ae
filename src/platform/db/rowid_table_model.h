#pragma once

#include <QSqlTableModel>

// A grid model over one table whose rows are told apart by their rowid, read as a last column
// that the screen keeps hidden. Told apart by their values, an edit of one row was written to
// every row equal to it, and the deletion of one of them was refused.
class RowidTableModel : public QSqlTableModel {
 public:
  using QSqlTableModel::QSqlTableModel;
  void setTable(const QString& tableName) override;

 protected:
  // The table's columns and the rowid, with the filter and orderByClause() of the model.
  QString selectStatement() const override;
};
