/*
 * Makes the table model identify rows by rowid: setTable() declares it the primary key, and
 * selectStatement() reads it with the columns so that each row has its key value.
 */
#include "platform/db/rowid_table_model.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

void RowidTableModel::setTable(const QString& tableName) {
  // The base class sets a primary key of its own here, so ours must follow.
  QSqlTableModel::setTable(tableName);
  QSqlIndex key(tableName, QStringLiteral("rowid"));
  key.append(QSqlField(QStringLiteral("rowid"), QMetaType(QMetaType::LongLong), tableName));
  setPrimaryKey(key);
}

QString RowidTableModel::selectStatement() const {
  if (tableName().isEmpty()) return QSqlTableModel::selectStatement();
  QSqlRecord fields = database().record(tableName());
  if (fields.isEmpty()) return QSqlTableModel::selectStatement();
  // Appended last so the table's columns keep their numbers: three stay 0 to 2, and the rowid is
  // 3.
  fields.append(primaryKey().field(0));
  QString sql =
      database().driver()->sqlStatement(QSqlDriver::SelectStatement, tableName(), fields, false);
  if (!filter().isEmpty()) sql += QStringLiteral(" WHERE ") + filter();
  const QString order = orderByClause();
  if (!order.isEmpty()) sql += u' ' + order;
  return sql;
}
