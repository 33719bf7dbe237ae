/*
 * Holds the rows of OPTIMIZATION in memory and lets one at a time be edited, added or deleted.
 * refresh() has to succeed first, since it sets the database path, the column types and the rows
 * that the other calls work on. An edit changes the held row and marks it; update() collects the
 * marked rows, writes them together and clears the marks. Each call that needs the database opens
 * its own connection.
 */
#include "records/record_browser.h"

#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/station.h"

// A column's place in this list is also its index in a row's values and in types_, and the select
// in refresh() names the columns in the same order.
const QStringList OptimizationBrowser::kColumns{
    "BATCH",   "BIN_INFO",       "DROP", "FINISH",  "JOB_NAME", "LENGTH", "NAME", "ORDER",
    "PATTERN", "PATTERN_LENGTH", "QTY",  "REMARKS", "xDATE",    "xTIME",  "Yield"};

namespace {

QString Column_List() {
  QStringList quoted;
  for (const QString& c : OptimizationBrowser::kColumns) quoted << quoteIdentifier(c);
  return quoted.join(',');
}

// A typed text as a column of its type stores it; none, with `why`, when the column cannot
// hold it. The engine does not refuse a text in a number or date column, and the reports
// would read such a record as 0 or leave it out of every period.
std::optional<QVariant> Column_Value(const ColumnDef& c, const QString& typed, QString& why) {
  if (typed.isEmpty()) return QVariant();
  const auto refuse = [&](const QString& text) -> std::optional<QVariant> {
    why = c.name + ": \"" + typed + "\" " + text;
    return std::nullopt;
  };
  switch (c.type) {
    case ColumnType::Text: {
      // A text column declared without a size is held to 255 characters.
      const int width = c.size > 0 ? c.size : 255;
      if (typed.size() > width)
        return refuse(QStringLiteral("IS LONGER THAN %1 CHARACTERS.").arg(width));
      return typed;
    }
    case ColumnType::Memo:
      return typed;
    case ColumnType::Byte: {
      const auto v = StrictInteger(typed);
      if (!v || *v < 0 || *v > 255) return refuse(QStringLiteral("IS NOT A NUMBER FROM 0 TO 255."));
      return int(*v);
    }
    case ColumnType::Integer: {
      const auto v = StrictInteger(typed);
      if (!v) return refuse(QStringLiteral("IS NOT A WHOLE NUMBER FROM -32768 TO 32767."));
      return int(*v);
    }
    case ColumnType::Long: {
      const auto v = StrictLong(typed);
      if (!v) return refuse(QStringLiteral("IS NOT A WHOLE NUMBER."));
      return *v;
    }
    case ColumnType::Single:
      // Kept as typed (0.1, not its nearest single), within the single's range.
      if (!StrictSingle(typed)) return refuse(QStringLiteral("IS NOT A NUMBER."));
      return *StrictDouble(typed);
    case ColumnType::Double:
    case ColumnType::Currency: {
      const auto v = StrictDouble(typed);
      if (!v) return refuse(QStringLiteral("IS NOT A NUMBER."));
      return *v;
    }
    case ColumnType::DateTime: {
      const QString t = typed.trimmed();
      const QDateTime v = fromDbDateTime(t);
      if (v.isValid()) return toDbDateTime(v);
      // A time of day alone (xTIME) is kept as the engine keeps one.
      for (const char* form : {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP"}) {
        // Upper-cased so that "2:30 pm" fits the AP forms: the two 24-hour forms fail on the
        // trailing letters, and "h:mm AP" then gives 14:30.
        const QTime time = QTime::fromString(t.toUpper(), QString::fromLatin1(form));
        if (time.isValid()) return toDbTime(time);
      }
      return refuse(QStringLiteral("IS NOT A DATE (YYYY-MM-DD HH:MM:SS) OR A TIME (HH:MM:SS)."));
    }
    case ColumnType::YesNo: {
      const auto v = StrictLong(typed);
      if (!v) return refuse(QStringLiteral("IS NOT A NUMBER."));
      return toDbYesNo(*v != 0);
    }
  }
  return typed;
}

}  // namespace

bool OptimizationBrowser::refresh(Station& st) {
  error_.clear();
  const QString path = stationDatabasePath(st, QStringLiteral("VRO_REPORT.MDB"));
  Database db;
  if (!db.open(path)) {
    error_ = db.lastError().description;
    return false;
  }
  auto q = db.select("SELECT rowid, " + Column_List() + " FROM OPTIMIZATION ORDER BY rowid");
  if (!q) {
    error_ = db.lastError().description;
    return false;
  }
  // Rows and types are built in locals and taken over only at the end, so a failed read leaves the
  // held rows and their pending edits alone.
  QList<Row> rows;
  while (q->next()) {
    Row row;
    row.rowid = q->value(0).toLongLong();
    for (int i = 0; i < kColumns.size(); ++i) row.values << q->value(i + 1);
    rows << row;
  }
  q.reset();
  const QList<ColumnDef> declared = db.columns(QStringLiteral("OPTIMIZATION"));
  QList<ColumnDef> types;
  for (const QString& column : kColumns) {
    // A column that the table does not declare is treated as text of 255 characters. The match
    // ignores letter case, and the name is then set back to the spelling of kColumns, which
    // refusal messages show.
    ColumnDef c = textColumn(column, 255);
    for (const ColumnDef& d : declared)
      if (d.name.compare(column, Qt::CaseInsensitive) == 0) c = d;
    c.name = column;
    types << c;
  }
  path_ = path;
  types_ = types;
  rows_ = rows;
  pos_ = rows_.isEmpty() ? -1 : 0;
  return true;
}

void OptimizationBrowser::move(int position) {
  if (rows_.isEmpty()) {
    pos_ = -1;
    return;
  }
  // Out-of-range positions go to the nearest end: with 3 rows, 7 gives 2 and -1 gives 0.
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
  // Setting the value already held does not mark the row, so update() will not write it for that.
  if (pos_ < 0 || i < 0 || rows_[pos_].values[i] == value) return;
  rows_[pos_].values[i] = value;
  rows_[pos_].changed = true;
}

bool OptimizationBrowser::setTyped(const QString& column, const QString& typed) {
  error_.clear();
  const int i = kColumns.indexOf(column);
  // With no current record or an unknown column there is nothing to refuse, so this counts as
  // success.
  if (pos_ < 0 || i < 0 || i >= types_.size()) return true;
  const auto value = Column_Value(types_[i], typed, error_);
  if (!value) return false;
  setValue(column, *value);
  return true;
}

void OptimizationBrowser::addNew() {
  Row row;
  for (int i = 0; i < kColumns.size(); ++i) row.values << QVariant();
  // Marked at once, so update() writes the record even if no value is ever set in it.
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
  // A record without a rowid exists only in memory, so removing it needs no database call.
  if (const auto rowid = rows_[pos_].rowid) {
    Database db;
    if (!db.open(path_) ||
        !db.exec(QStringLiteral("DELETE FROM OPTIMIZATION WHERE rowid = ?"), {*rowid})) {
      error_ = db.lastError().description;
      return false;
    }
  }
  rows_.removeAt(pos_);
  // The same index now names the following record; move() pulls it back when the last one went (2
  // becomes 1 of the two left) and gives -1 for an empty list.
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
  // The new rowids are taken in the order in which the added rows were collected, so this loop
  // must walk rows_ the same way. With an edited row followed by two added ones, the added rows
  // get entries 0 and 1. Without its rowid, a later edit of such a row would be written as another
  // new record.
  int next = 0;
  for (Row& row : rows_) {
    if (!row.changed) continue;
    if (!row.rowid) row.rowid = (*added)[next++];
    row.changed = false;
  }
  return true;
}
