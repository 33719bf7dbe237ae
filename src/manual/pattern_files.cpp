#include "manual/pattern_files.h"

#include <QFileInfo>
#include <QProgressBar>
#include <array>
#include <cmath>

#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// The fields of a comma-separated line, blanks trimmed; a field missing at the end is
// an empty text.
QString fieldOf(const QStringList& fields, int n) {
  return n >= 1 && n <= fields.size() ? fields[n - 1].trimmed() : QString();
}

// A length field: fractions allowed, an empty or non-numeric field is 0.
double lengthOf(const QString& text) {
  QString t = text;
  return double(float(Val(GET_DECIMAL(t))));
}

QString slot(int i) {
  return QStringLiteral("L%1").arg(i);
}

// A number for a numeric column, as the database converts an imported text; nothing when
// the text is no number (the column is then left as its default).
std::optional<double> numberOf(const QString& text) {
  return StrictDouble(text);
}

}  // namespace

PatternValues Pattern_Csv_Row(const QString& line, int lineNumber) {
  const QStringList f = line.split(',');
  PatternValues v;
  v << qMakePair(QStringLiteral("PATTERN_NO"), QVariant(lineNumber));
  v << qMakePair(QStringLiteral("pattern_name"), QVariant(f.value(0)));
  for (int i = 1; i <= 24; ++i) v << qMakePair(slot(i), QVariant(lengthOf(fieldOf(f, i + 1))));
  v << qMakePair(slot(25), QVariant(0.0));
  v << qMakePair(QStringLiteral("Stock_length"), QVariant(1.0));
  v << qMakePair(QStringLiteral("Repeat"), QVariant(1));
  return v;
}

std::optional<PatternValues> Masterpl_Row(const QString& line, int number) {
  const QStringList f = line.split(',');
  if (!(Val(fieldOf(f, 1)) > 1000)) return std::nullopt;
  const double first = lengthOf(fieldOf(f, 4));
  if (first == 0) return std::nullopt;
  std::array<double, kPatternSlots + 1> L{};
  L[1] = first;
  for (int i = 2; i <= 5; ++i) L[i] = lengthOf(fieldOf(f, i + 3));
  const double sixth = lengthOf(fieldOf(f, 9));
  if (sixth != 0) {
    L[6] = 999;  // flip the board before the sixth length
    L[7] = sixth;
  }
  L[8] = lengthOf(fieldOf(f, 10));
  PatternValues v;
  v << qMakePair(QStringLiteral("PATTERN_NO"), QVariant(number));
  v << qMakePair(QStringLiteral("pattern_name"), QVariant(fieldOf(f, 1) + fieldOf(f, 3)));
  for (int i = 1; i <= kPatternSlots; ++i) v << qMakePair(slot(i), QVariant(L[i]));
  v << qMakePair(QStringLiteral("Stock_length"), QVariant(lengthOf(fieldOf(f, 11))));
  v << qMakePair(QStringLiteral("Repeat"), QVariant(1));
  return v;
}

QPair<QString, QString> Process_Order_Item(const QString& name) {
  const qsizetype dash = name.indexOf(u'-');
  if (dash < 0) return {name, name + u'-'};
  const QString rest = name.mid(dash + 1);
  const qsizetype next = rest.indexOf(u'-');
  return {name.left(dash), next < 0 ? rest : rest.left(next)};
}

std::optional<PatternValues> Process_File_Row(const QString& line, int lineNumber) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || !line.contains(u',') || trimmed.startsWith(u'*')) return std::nullopt;
  const QStringList f = line.split(',');
  PatternValues v;
  v << qMakePair(QStringLiteral("PATTERN_NO"), QVariant(lineNumber));
  v << qMakePair(QStringLiteral("Process_Number"), QVariant(fieldOf(f, 1)));
  v << qMakePair(QStringLiteral("PART_NAME"), QVariant(fieldOf(f, 2)));
  v << qMakePair(QStringLiteral("Part_Desc"), QVariant(fieldOf(f, 3)));
  const QString name = fieldOf(f, 4);
  const auto [order, item] = Process_Order_Item(name);
  v << qMakePair(QStringLiteral("pattern_name"), QVariant(name));
  v << qMakePair(QStringLiteral("Order"), QVariant(order));
  v << qMakePair(QStringLiteral("Item"), QVariant(item));
  if (const auto r = numberOf(fieldOf(f, 5)))
    v << qMakePair(QStringLiteral("Repeat"), QVariant(int(std::lround(*r))));
  if (const auto w = numberOf(fieldOf(f, 6)))
    v << qMakePair(QStringLiteral("Weight"), QVariant(*w));
  if (const auto s = numberOf(fieldOf(f, 7)))
    v << qMakePair(QStringLiteral("Stock_length"), QVariant(*s));
  // Lengths run on to the first missing field; it and all after it are 0.
  bool ended = false;
  for (int i = 1; i <= kPatternSlots; ++i) {
    const int n = i + 7;
    if (i > 18 || n > f.size()) ended = true;
    v << qMakePair(slot(i), QVariant(ended ? 0.0 : lengthOf(fieldOf(f, n))));
  }
  for (int i = 1; i <= kPatternSlots; ++i)
    v << qMakePair(QStringLiteral("Q%1").arg(i), QVariant(1));
  return v;
}

namespace {

// Adds rows to PATTERN_LIST inside the caller's transaction, writing only the columns the
// installed table has.
class PatternInserter {
 public:
  explicit PatternInserter(Database& db) : db_(db) {
    for (const QString& c : Pattern_Columns(db)) columns_ << c.toUpper();
  }
  bool insert(const PatternValues& values) {
    QStringList names, marks;
    QVariantList bound;
    for (const auto& [name, value] : values) {
      if (!columns_.contains(name.toUpper())) continue;
      names << quoteIdentifier(name);
      marks << QStringLiteral("?");
      bound << value;
    }
    if (names.isEmpty())
      return db_.exec(QStringLiteral("INSERT INTO ") + quoteIdentifier(kPatternTable) +
                      QStringLiteral(" DEFAULT VALUES"));
    return db_.exec(QStringLiteral("INSERT INTO ") + quoteIdentifier(kPatternTable) +
                        QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
                        marks.join(u',') + u')',
                    bound);
  }

 private:
  Database& db_;
  QStringList columns_;
};

bool emptyTable(Database& db) {
  return db.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(kPatternTable));
}

// The import's placeholder: an empty table, or a first row without a name, gets the row
// "NONE", so the editor's ADD always has a last row to follow.
bool placeholderRow(Database& db) {
  const PatternValues none{{QStringLiteral("pattern_name"), QStringLiteral("NONE")},
                           {QStringLiteral("Stock_length"), 0.0},
                           {QStringLiteral("PATTERN_NO"), 1},
                           {QStringLiteral("Repeat"), 0},
                           {QStringLiteral("PART_NAME"), QStringLiteral("NONE")},
                           {QStringLiteral("Process_Number"), QStringLiteral("NONE")},
                           {QStringLiteral("Part_Desc"), QStringLiteral("NONE")},
                           {QStringLiteral("Order"), QStringLiteral("NONE")},
                           {QStringLiteral("Item"), QStringLiteral("X")},
                           {QStringLiteral("Weight"), 0.0}};
  const QList<PatternRow> rows = Read_Pattern_Rows(db, false);
  if (rows.isEmpty()) return PatternInserter(db).insert(none);
  if (!rows.first().pattern_name.toString().isEmpty()) return true;
  const QStringList columns = Pattern_Columns(db);
  QStringList sets;
  QVariantList values;
  for (const auto& [name, value] : none) {
    if (!columns.contains(name, Qt::CaseInsensitive)) continue;
    sets << quoteIdentifier(name) + QStringLiteral(" = ?");
    values << value;
  }
  values << rows.first().rowId;
  return db.exec(QStringLiteral("UPDATE ") + quoteIdentifier(kPatternTable) +
                     QStringLiteral(" SET ") + sets.join(u',') + QStringLiteral(" WHERE rowid = ?"),
                 values);
}

}  // namespace

PatternMergeResult Merge_Pattern_Csv(Station& st, const QString& path, bool masterpl) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return PatternMergeResult::NoFile;
  // A spreadsheet or an order system may save the file in UTF-8: its accented names are
  // read as written.
  const auto text = readTextFileAsWritten(path);
  if (!text) return PatternMergeResult::NoFile;
  Database db;
  if (Open_Pattern_Store(st, db) != PatternStoreState::Ready)
    return PatternMergeResult::StoreUnusable;
  const QStringList lines = splitLines(*text);
  // The table's columns are read first: reading them clears the error of a refused start.
  PatternInserter inserter(db);
  bool ok = db.transaction() && emptyTable(db);
  int used = 0;
  for (int i = 0; ok && i < lines.size(); ++i) {
    std::optional<PatternValues> row;
    if (masterpl) {
      row = Masterpl_Row(lines[i], used + 1);
    } else {
      row = Pattern_Csv_Row(lines[i], i + 1);
    }
    if (!row) continue;
    if (masterpl) ++used;
    // A line the table refuses is passed over; the merge goes on with the next one.
    if (!inserter.insert(*row))
      Write_Error_Log(
          st, QStringLiteral("PATTERN MERGE LINE %1: ").arg(i + 1) + db.lastError().description);
  }
  if (ok) ok = db.commit();
  if (!ok) {
    Log_Fault(st, QStringLiteral("PATTERN MERGE FAILED: ") + db.lastError().description);
    db.rollback();
    return PatternMergeResult::Failed;
  }
  return PatternMergeResult::Merged;
}

QString MERGE_PATTERN_FILE(Station& st, const QString& path) {
  frmOPTMSG& window = OPTMSG(st);
  window.SSPanel1->setText(QStringLiteral("MERGING PATTERNS"));
  window.show();
  st.clock().idle(0);

  const auto text = QFileInfo(path).isFile() ? readTextFileAsWritten(path) : std::nullopt;
  Database db;
  if (!text || Open_Pattern_Store(st, db) != PatternStoreState::Ready) {
    OPTMSG_Unload(st);
    return text ? path : QString();
  }
  const QStringList lines = splitLines(*text);
  // The table's columns are read first: reading them clears the error of a refused start.
  PatternInserter inserter(db);
  bool ok = db.transaction() && emptyTable(db);
  for (int i = 0; ok && i < lines.size(); ++i) {
    const int number = i + 1;  // every line read counts, skipped ones too
    const auto row = Process_File_Row(lines[i], number);
    if (!row) continue;
    window.SSPanel1->setText(QStringLiteral("ADDING LINE %1").arg(number));
    if (number < 100) window.ProgressBar->setValue(number);
    if (!inserter.insert(*row))
      Write_Error_Log(
          st, QStringLiteral("PATTERN IMPORT LINE %1: ").arg(number) + db.lastError().description);
  }
  if (ok) ok = placeholderRow(db) && db.commit();
  QString failure;
  if (!ok) {
    failure = db.lastError().description;
    Log_Fault(st, QStringLiteral("PATTERN IMPORT FAILED: ") + failure);
    db.rollback();
  }
  OPTMSG_Unload(st);
  // The pattern screen shows the store next: the patterns there must not pass for the file's.
  if (!ok)
    MsgBox(st.dialogs(),
           QStringLiteral("THE PATTERNS OF ") + QFileInfo(path).fileName() +
               QStringLiteral(" COULD NOT BE TAKEN IN; THE PATTERNS THERE WERE KEPT.\n") + failure,
           msgbox::Critical);
  return path;
}
