#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/db/database.h"

class Station;

// The rows of OPTIMIZATION held for editing one record at a time, as the record browser
// edits them: edits and added records stay pending until update() writes them all in one
// transaction; a delete goes at once.
class OptimizationBrowser {
 public:
  // The fifteen columns shown, in order.
  static const QStringList kColumns;

  // Reads the rows of OPTIMIZATION in VRO_REPORT.MDB of the program folder; pending changes
  // are dropped. False (with lastError) when they cannot be read: the rows held, pending
  // changes and all, stay as they were.
  bool refresh(Station& st);

  int count() const { return int(rows_.size()); }
  // The current record, -1 when there is none.
  int position() const { return pos_; }
  void move(int position);
  // "Record: 3" for the third record; "Record: " alone when there is none.
  QString caption() const;

  QVariant value(const QString& column) const;
  void setValue(const QString& column, const QVariant& value);
  // A value typed for a column of the current record, taken as the column holds it: empty
  // is null, a number column takes a number (whole in a whole-number column), a date column
  // a date in the stored form, a text column no more than its width. False, with lastError
  // and nothing changed, when the column cannot hold it.
  bool setTyped(const QString& column, const QString& typed);

  // Appends an empty record and makes it current.
  void addNew();
  // Deletes the current record, then makes the next current (the last one when it was the
  // last). False, with lastError and nothing changed, when the database refuses.
  bool deleteCurrent();
  // Writes every pending edit and added record in one transaction; false, with lastError
  // and nothing written, when any of them fails.
  bool update();

  const QString& lastError() const { return error_; }

 private:
  struct Row {
    std::optional<qint64> rowid;  // none: added, not yet written
    QVariantList values;
    bool changed = false;
  };
  QString path_;
  QList<ColumnDef> types_;  // of kColumns, in order, as the table declares them
  QList<Row> rows_;
  int pos_ = -1;
  QString error_;
};
