#include "records/record_browser.h"

#include "platform/db/station_db.h"
#include "services/station.h"

const QStringList OptimizationBrowser::kColumns{
    "BATCH",   "BIN_INFO",       "DROP", "FINISH",  "JOB_NAME", "LENGTH", "NAME", "ORDER",
    "PATTERN", "PATTERN_LENGTH", "QTY",  "REMARKS", "xDATE",    "xTIME",  "Yield"};

namespace {

QString Column_List() {
  QStringList quoted;
  for (const QString& c : OptimizationBrowser::kColumns) quoted << quoteIdentifier(c);
  return quoted.join(',');
}

}  // namespace

bool OptimizationBrowser::refresh(Station& st) {
  rows_.clear();
  pos_ = -1;
  error_.clear();
  path_ = stationDatabasePath(st, QStringLiteral("VRO_REPORT.MDB"));
  Database db;
  if (!db.open(path_)) {
    error_ = db.lastError().description;
    return false;
  }
  auto q = db.select("SELECT rowid, " + Column_List() + " FROM OPTIMIZATION ORDER BY rowid");
  if (!q) {
    error_ = db.lastError().description;
    return false;
  }
  while (q->next()) {
    Row row;
    row.rowid = q->value(0).toLongLong();
    for (int i = 0; i < kColumns.size(); ++i) row.values << q->value(i + 1);
    rows_ << row;
  }
  pos_ = rows_.isEmpty() ? -1 : 0;
  return true;
}

void OptimizationBrowser::move(int position) {
  if (rows_.isEmpty()) {
    pos_ = -1;
    return;
  }
  pos_ = qBound(0, position, int(rows_.size()) - 1);
}

QString OptimizationBrowser::caption() const {
  return QStringLiteral("Record: ") + (pos_ < 0 ? QString() : QString::number(pos_ + 1));
}

QVariant OptimizationBrowser::value(const QString& column) const {
  const int i = kColumns.indexOf(column);
  if (pos_ < 0 || i < 0) return {};
  return rows_[pos_].values[i];
}

void OptimizationBrowser::setValue(const QString& column, const QVariant& value) {
  const int i = kColumns.indexOf(column);
  if (pos_ < 0 || i < 0 || rows_[pos_].values[i] == value) return;
  rows_[pos_].values[i] = value;
  rows_[pos_].changed = true;
}

void OptimizationBrowser::addNew() {
  Row row;
  for (int i = 0; i < kColumns.size(); ++i) row.values << QVariant();
  row.changed = true;
  rows_ << row;
  pos_ = int(rows_.size()) - 1;
}

bool OptimizationBrowser::deleteCurrent() {
  error_.clear();
  if (pos_ < 0) {
    error_ = QStringLiteral("No current record.");
    return false;
  }
  if (const auto rowid = rows_[pos_].rowid) {
    Database db;
    if (!db.open(path_) ||
        !db.exec(QStringLiteral("DELETE FROM OPTIMIZATION WHERE rowid = ?"), {*rowid})) {
      error_ = db.lastError().description;
      return false;
    }
  }
  rows_.removeAt(pos_);
  move(pos_);
  return true;
}

bool OptimizationBrowser::update() {
  error_.clear();
  Database db;
  if (!db.open(path_)) {
    error_ = db.lastError().description;
    return false;
  }
  QList<RowWrite> writes;
  for (const Row& row : rows_)
    if (row.changed) writes.append({row.rowid, kColumns, row.values});
  // Columns left empty in an added record take the table's defaults.
  const auto added = Write_Rows(db, QStringLiteral("OPTIMIZATION"), writes, true, error_);
  if (!added) return false;
  int next = 0;
  for (Row& row : rows_) {
    if (!row.changed) continue;
    if (!row.rowid) row.rowid = (*added)[next++];
    row.changed = false;
  }
  return true;
}
