/*
 * Keeps the rows of one designed label in memory between the label tables and the designer's
 * grids, checks single cells, and builds and starts a test print. A LabelRowsSource must be bound
 * before it reads anything; edits and added rows then collect as pending until save(), while a
 * deleted stored row leaves the table at once. Reading again drops whatever is still pending, so
 * save() has to come before refresh(). Check_Label_Cell stores nothing itself: its caller fetches
 * the page limits first and puts the returned value back. Each database operation opens its own
 * Database, so the sources hold no connection between calls.
 */
#include "records/frm_label_design_data.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "records/label_designed.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"

// The position in these lists is shared knowledge: refresh() selects in this order, Row::values is
// indexed by it, and Check_Label_Cell switches on it. Moving or inserting a column means changing
// that switch too. The lists are static, so the returned reference stays valid.
const QList<LabelGridColumn>& Label_Grid_Columns(LabelGridKind kind) {
  static const QList<LabelGridColumn> params{{"FormWidth", "formwidth"},
                                             {"FormLength", "formlength"},
                                             {"Speed", "SPEED"},
                                             {"Density", "density"},
                                             {"Direction", "Direction"}};
  static const QList<LabelGridColumn> text{
      {"Horizontal", "p1"}, {"Vertical", "p2"}, {"Rotation", "p3"}, {"FONT", "p4"},
      {"H SIZE", "p5"},     {"V SIZE", "p6"},   {"IMAGE", "p7"},    {"DATA", "Data"},
      {"TYPE", "TYPE"},     {"NAME", "name"}};
  // The extra p8 column shifts the end of this list against the text list: position 7 is TEXT here
  // but DATA there, and DATA sits at 8.
  static const QList<LabelGridColumn> barcode{
      {"Horizontal", "p1"}, {"Vertical", "p2"},       {"Rotation", "p3"}, {"BarCode", "p4"},
      {"Bar Width", "p5"},  {"Wide Bar Width", "p6"}, {"Height", "p7"},   {"TEXT", "p8"},
      {"DATA", "Data"},     {"TYPE", "TYPE"},         {"NAME", "name"}};
  switch (kind) {
    case LabelGridKind::Params:
      return params;
    case LabelGridKind::Text:
      return text;
    case LabelGridKind::Barcode:
      break;
  }
  return barcode;
}

QString Label_Database_Path(Station& st) {
  return stationDatabasePath(st, QStringLiteral("OPTIONS.MDB"));
}

// An empty list means the table was read and holds no names, while no value means the read failed,
// so callers can tell the two apart.
std::optional<QStringList> Label_Names(Station& st) {
  Database db;
  if (!db.open(Label_Database_Path(st))) return std::nullopt;
  auto q = db.select(QStringLiteral("SELECT DISTINCT Name FROM label_names"));
  if (!q) return std::nullopt;
  QStringList names;
  while (q->next())
    if (!q->value(0).isNull()) names << q->value(0).toString();
  // A damaged page ends the read early: the names past it would be missing from the list.
  if (q->lastError().isValid()) return std::nullopt;
  return names;
}

// The look-up and both inserts run in one transaction, and the commit is the last link of the
// chain, so a label never gets a name row without its page settings.
bool Add_New_Label(Station& st, const QString& name, QString& error) {
  Database db;
  // The error text is picked up before the rollback, so it describes the step that failed and not
  // the rollback.
  const auto failed = [&] {
    error = db.lastError().description;
    db.rollback();
    return false;
  };
  if (!db.open(Label_Database_Path(st)) || !db.transaction()) return failed();
  // Only the existence of a row counts, so UNION ALL need not remove duplicates. A name left over
  // in just one of the three tables is enough to refuse it.
  auto taken = db.select(QStringLiteral("SELECT 1 FROM label_names WHERE Name = ? UNION ALL "
                                        "SELECT 1 FROM labelparams WHERE Name = ? UNION ALL "
                                        "SELECT 1 FROM Eltron2642_DATA WHERE name = ?"),
                         {name, name, name});
  if (!taken) return failed();
  if (taken->next()) {
    // The query is released before the transaction ends, so no read is still open on it; the same
    // holds ahead of the inserts below.
    taken.reset();
    db.rollback();
    error = QString::fromLatin1(kLabelNameTaken).arg(name);
    return false;
  }
  taken.reset();
  if (!db.exec(QStringLiteral("INSERT INTO label_names (Name) VALUES (?)"), {name}) ||
      !db.exec(QStringLiteral("INSERT INTO labelparams (Name, formwidth, formlength, SPEED, "
                              "density, Direction) VALUES (?, '400', '400', '2', '7', 'T')"),
               {name}) ||
      !db.commit())
    return failed();
  return true;
}

// --- the data sources ---

QString LabelRowsSource::table() const {
  // Text and bar-code rows share one table and are told apart by their TYPE column alone.
  return kind_ == LabelGridKind::Params ? QStringLiteral("labelparams")
                                        : QStringLiteral("Eltron2642_DATA");
}

// The source stays bound even when the read fails, so a later refresh() can try the same name
// again.
bool LabelRowsSource::bind(const QString& path, const QString& name) {
  path_ = path;
  name_ = name;
  bound_ = true;
  return refresh();
}

// Pending edits are lost here without being written.
void LabelRowsSource::unbind() {
  bound_ = false;
  name_.clear();
  rows_.clear();
}

// The rows go first, so every failing exit leaves an empty source and not the rows of an earlier
// read. An unbound source counts as a successful read of nothing.
bool LabelRowsSource::refresh() {
  rows_.clear();
  error_.clear();
  if (!bound_) return true;
  // Brackets, not double quotes: a double-quoted name that is no column of the table is read
  // as a text, and a table of an older layout without the column showed its name in every
  // row. A missing column has to fail the read.
  QStringList quoted;
  for (const LabelGridColumn& c : columns()) quoted << '[' + c.column + ']';
  // For the page settings this gives SELECT rowid,
  // [formwidth],[formlength],[SPEED],[density],[Direction] FROM labelparams WHERE Name = ? ORDER
  // BY rowid.
  QString sql = "SELECT rowid, " + quoted.join(',') + " FROM " + table();
  QVariantList values{name_};
  if (kind_ == LabelGridKind::Params) {
    sql += QStringLiteral(" WHERE Name = ?");
  } else {
    // A row saved without its name or TYPE is not found by this read, so both cells have to be
    // filled before save().
    sql += QStringLiteral(" WHERE name = ? AND TYPE = ?");
    values << (kind_ == LabelGridKind::Text ? QStringLiteral("TEXT") : QStringLiteral("BARCODE"));
  }
  // The order the printing reads the rows in: the order they were added.
  sql += QStringLiteral(" ORDER BY rowid");
  Database db;
  if (!db.open(path_)) {
    error_ = db.lastError().description;
    return false;
  }
  auto q = db.select(sql, values);
  if (!q) {
    error_ = db.lastError().description;
    return false;
  }
  while (q->next()) {
    Row row;
    row.rowid = q->value(0).toLongLong();
    // The rowid takes position 0 of the result, so grid column i is read from i + 1.
    for (int i = 0; i < columns().size(); ++i) row.values << q->value(i + 1);
    rows_ << row;
  }
  // A damaged page ends the read early: the label was shown without the rows past it, as if
  // they had never been designed.
  if (q->lastError().isValid()) {
    error_ = mapSqlError(q->lastError()).description;
    rows_.clear();
    return false;
  }
  return true;
}

// A position outside the rows or columns reads as empty text, just like a cell without a value.
QString LabelRowsSource::value(int row, int column) const {
  if (row < 0 || row >= rows_.size() || column < 0 || column >= columns().size()) return {};
  return rows_[row].values[column].toString();
}

void LabelRowsSource::setValue(int row, int column, const QString& value) {
  if (row < 0 || row >= rows_.size() || column < 0 || column >= columns().size()) return;
  QVariant& cell = rows_[row].values[column];
  const QVariant stored = value.isEmpty() ? QVariant() : QVariant(value);
  // Only a real change marks the row pending. Setting "400" over "400" does nothing, but an empty
  // text over a stored "" still counts, since the cell turns from a text into no value.
  if (cell.isNull() == stored.isNull() && cell.toString() == value) return;
  cell = stored;
  rows_[row].pending = true;
}

// The heading must match exactly, including case. The -1 for an unknown one can be passed on:
// value() then returns an empty text and setValue() does nothing.
int LabelRowsSource::columnOf(const QString& heading) const {
  for (int i = 0; i < columns().size(); ++i)
    if (columns()[i].heading == heading) return i;
  return -1;
}

// The row is pending from the start, so save() inserts it even if nothing was typed into it.
int LabelRowsSource::addRow() {
  Row row;
  for (int i = 0; i < columns().size(); ++i) row.values << QVariant();
  row.pending = true;
  rows_ << row;
  return int(rows_.size()) - 1;
}

// A row out of range returns false with an empty lastError, unlike a refusal by the database.
bool LabelRowsSource::deleteRow(int row) {
  error_.clear();
  if (row < 0 || row >= rows_.size()) return false;
  // The test asks whether a rowid is present, not whether it differs from 0. A row never stored
  // has none and is only dropped from memory.
  if (const auto rowid = rows_[row].rowid) {
    Database db;
    if (!db.open(path_) ||
        !db.exec("DELETE FROM " + table() + QStringLiteral(" WHERE rowid = ?"), {*rowid})) {
      error_ = db.lastError().description;
      return false;
    }
  }
  // The rows below move up by one, so row numbers a caller kept from before no longer fit.
  rows_.removeAt(row);
  return true;
}

bool LabelRowsSource::isPending(int row) const {
  return row >= 0 && row < rows_.size() && rows_[row].pending;
}

bool LabelRowsSource::hasPending() const {
  for (const Row& r : rows_)
    if (r.pending) return true;
  return false;
}

bool LabelRowsSource::save() {
  error_.clear();
  if (!hasPending()) return true;
  Database db;
  if (!db.open(path_)) {
    error_ = db.lastError().description;
    return false;
  }
  QStringList names;
  for (const LabelGridColumn& c : columns()) names << c.column;
  QList<RowWrite> writes;
  for (const Row& row : rows_) {
    if (!row.pending) continue;
    // All grid columns of the row are written, not just the edited cells.
    RowWrite write{row.rowid, names, row.values};
    // The page-settings grid shows no name: a row added there belongs to the bound label.
    if (!row.rowid && kind_ == LabelGridKind::Params) {
      write.columns << QStringLiteral("Name");
      write.values << name_;
    }
    writes.append(write);
  }
  const auto added = Write_Rows(db, table(), writes, false, error_);
  if (!added) return false;
  // New rowids are handed out in row order to the rows that had none. With pending rows 5, new,
  // new and returned ids 8 and 9, the first keeps 5 and the others become 8 and 9; the next save()
  // then updates them instead of inserting them twice.
  int next = 0;
  for (Row& row : rows_) {
    if (!row.pending) continue;
    if (!row.rowid) row.rowid = (*added)[next++];
    row.pending = false;
  }
  return true;
}

// --- cell checks ---

LabelPageLimits Label_Page_Limits(const LabelRowsSource& params, int row) {
  LabelPageLimits limits;
  if (row < 0 || row >= params.count()) return limits;
  const QString width = params.value(row, params.columnOf("FormWidth"));
  const QString length = params.value(row, params.columnOf("FormLength"));
  if (!width.trimmed().isEmpty()) limits.formWidth = Val(width);
  if (!length.trimmed().isEmpty()) limits.formLength = Val(length);
  return limits;
}

namespace {

// A number held between its limits: the limit it passed, or the value as typed. The lower
// limit wins over an upper one below it: a page width stored below 0 would otherwise have
// turned every start left into that negative width, off the label.
QString Held(const QString& value, double low, std::optional<double> high) {
  const double number = Val(value);
  // With limits 0 and 400, 450 becomes 400, -5 becomes 0 and 12 comes back as typed. With an upper
  // limit of -10, a typed 5 becomes 0.
  if (high && number > *high) return PlainForm(std::max(*high, low));
  if (number < low) return PlainForm(low);
  return value;
}

}  // namespace

// The case numbers are positions in Label_Grid_Columns, and the same number can mean different
// cells for the two kinds. Page settings and the columns after position 7 come back unchanged.
LabelCellCheck Check_Label_Cell(LabelGridKind kind, int column, const QString& value,
                                const LabelPageLimits& page) {
  LabelCellCheck result{value, {}};
  if (kind == LabelGridKind::Params) return result;
  const bool text = kind == LabelGridKind::Text;
  switch (column) {
    case 0:  // Horizontal
      result.value = Held(value, 0, page.formWidth);
      break;
    case 1:  // Vertical
      result.value = Held(value, 0, page.formLength);
      break;
    case 2:  // Rotation
      result.value = Held(value, 0, 3);
      break;
    case 3:  // FONT; a bar-code selection is not checked
      if (text) result.value = Held(value, 0, 5);
      break;
    case 4:  // H SIZE / Bar Width
      if (text) {
        // 7 is replaced although it lies between the limits, so it needs its own test before Held:
        // 7 gives 6, while 9 gives 8. V SIZE below has the same limits but keeps a 7.
        result.value = Val(value) == 7 ? QStringLiteral("6") : Held(value, 1, 8);
      } else {
        result.value = Held(value, 1, 10);
      }
      break;
    case 5:  // V SIZE / Wide Bar Width
      result.value = text ? Held(value, 1, 8) : Held(value, 2, 30);
      break;
    case 6:  // IMAGE / Height
      if (text) {
        // Lower case is accepted and stored as a capital. An empty cell is not accepted: it brings
        // the message and becomes N.
        result.value = value.toUpper();
        if (result.value != "N" && result.value != "R") {
          result.message =
              QStringLiteral("Use 'N' for a NORMAL IMAGE and \nuse 'R' for REVERSE IMAGE!");
          result.value = QStringLiteral("N");
        }
      } else {
        result.value = Held(value, 10, 500);
      }
      break;
    case 7:  // the bar code's readable line
      // For a text row this position is DATA, which may hold anything. An empty bar-code cell is
      // left empty without a message.
      if (!text && !value.isEmpty()) {
        result.value = value.toUpper();
        if (result.value != "N" && result.value != "B") {
          result.message =
              QStringLiteral("Use 'N' for NO READABLE CODE and \nuse 'B' for READABLE CODE!");
          result.value = QStringLiteral("B");
        }
      }
      break;
    default:
      break;
  }
  return result;
}

// --- test print ---

QString Test_Print_List(const QList<QVariant>& defaults, const QString& word, int first) {
  // The number advances for rows with a default too, so it stays the row's position: defaults "",
  // "ABC", "" with TEXT and 1 give TEXT1, an empty value and TEXT3, each followed by the
  // separator. A default of blanks alone counts as empty.
  QString list;
  int k = first;
  for (const QVariant& data : defaults) {
    if (data.toString().trimmed().isEmpty()) list += word + QString::number(k);
    list += kLabelFieldSeparator;
    ++k;
  }
  return list;
}

namespace {

// A text as an SQL literal: the stored selections are SQL text of their own, so the name
// goes in quoted, never as it was typed.
QString SqlLiteral(const QString& text) {
  // A quote inside the name is doubled so it cannot end the literal: 5' ROLL becomes '5'' ROLL'.
  QString quoted = text;
  quoted.replace('\'', QStringLiteral("''"));
  return '\'' + quoted + '\'';
}

// The label name is part of the stored query's text, so the query is dropped and created again for
// each print. Failures are not reported; a query that cannot be read gives an empty list.
QList<QVariant> StoredSelection(Database& db, const QString& query, const QString& name,
                                const QString& type) {
  db.dropQuery(query);
  db.createQuery(query, "SELECT * FROM Eltron2642_DATA WHERE name = " + SqlLiteral(name) +
                            " AND TYPE = " + SqlLiteral(type) + " ORDER BY rowid");
  QList<QVariant> defaults;
  auto q = db.select("SELECT Data FROM " + quoteIdentifier(query));
  while (q && q->next()) defaults << q->value(0);
  return defaults;
}

}  // namespace

void Test_Print_Label(Station& st, const QString& name) {
  if (name.isEmpty()) return;
  const QString path = Label_Database_Path(st);
  QString texts, codes;
  {
    // This block ends the life of the Database before the print call, which is given the path. If
    // opening fails, the error is logged and the print still goes ahead with both lists empty.
    Database db;
    if (db.open(path)) {
      codes = Test_Print_List(StoredSelection(db, "qryFilter", name, "BARCODE"), "BARCODE", 0);
      texts = Test_Print_List(StoredSelection(db, "qryFilter2", name, "TEXT"), "TEXT", 1);
    } else {
      Write_Error_Log(st, "Label test print " + name + ": " + db.lastError().description);
    }
  }
  qint16 qty = 1;
  Print_SL_ELTRON2642_LABEL(st, path, texts, codes, name,
                            "TEST_LABEL" + LongTimeText(st.clock().now()), qty, "LPT1");
}
