#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <vector>

#include "optimizer/material.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// One profile of the merge file, read and checked before anything is written.
struct MergeLine {
  QString name, remarks;
  double feet = 0, kerf = 0, trim = 0;
  qint32 multiples = 0;
};

// A number field of the file: empty reads as 0; a length may be written with a fraction
// (a kerf of 1/8); anything else must be a number of 0 or more.
std::optional<double> numberField(const QString& field) {
  QString text = field.trimmed();
  if (text.isEmpty()) return 0.0;
  const auto v = StrictDouble(GET_DECIMAL(text));
  if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
  return v;
}

// A line of six fields: part name, match part, mill length in feet, kerf, trim, multiples.
// Nothing for a line that would store something other than what it says: a field missing,
// a number that is not one or is negative, multiples that are no whole number in the
// column's range, a part name empty or wider than the column.
std::optional<MergeLine> parseLine(QString line) {
  line.remove('"');
  const QStringList f = line.split(',');
  if (f.size() < 6) return std::nullopt;
  MergeLine m;
  m.name = f[0];
  m.name.remove('\'');
  m.name = m.name.trimmed();
  if (m.name.isEmpty() || m.name.size() > 50) return std::nullopt;
  m.remarks = f[1].left(25).trimmed();
  const auto feet = numberField(f[2]);
  const auto kerf = numberField(f[3]);
  const auto trim = numberField(f[4]);
  const auto multiples = numberField(f[5]);
  if (!feet || !kerf || !trim || !multiples || *multiples != std::floor(*multiples) ||
      *multiples > 32767)
    return std::nullopt;
  m.feet = *feet;
  m.kerf = *kerf;
  m.trim = *trim;
  m.multiples = qint32(*multiples);
  return m;
}

// A part name as the master's PART_NAME column compares it: without regard to the case of
// the letters A to Z (and of those alone).
QString nameKey(const QString& name) {
  QString key = name;
  for (QChar& c : key)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
  return key;
}

// The first row of each part name of the master, read once: looked up in the table line by
// line, a merge of thousands of profiles took seconds to minutes.
QHash<QString, qint64> firstRows(Database& db) {
  QHash<QString, qint64> rows;
  auto q = db.select(
      "SELECT rowid, PART_NAME FROM EXTRUSION WHERE PART_NAME IS NOT NULL ORDER BY rowid");
  while (q && q->next()) {
    const QString key = nameKey(q->value(1).toString());
    if (!rows.contains(key)) rows.insert(key, q->value(0).toLongLong());
  }
  return rows;
}

}  // namespace

void MERGE_MATERIAL(Station& st, const QString& MergeFile, int EMPTY_DATABASE) {
  Database db;
  if (!openStationDatabase(db, st, "MATERIAL.MDB")) {
    Write_Error_Log(st, QStringLiteral("MATERIAL.MDB: %1").arg(db.lastError().description));
    return;
  }
  // The file is looked for before the table is emptied, so a mistyped path costs nothing.
  const auto content =
      QFileInfo(MergeFile).isFile() ? readTextFileAsWritten(MergeFile) : std::nullopt;
  if (!content) {
    MsgBox(st.dialogs(), "Merge file " + MergeFile + " not found.");
    return;
  }
  // Every line is read first: a damaged line stops the merge before the table is touched.
  std::vector<MergeLine> parts;
  const QStringList lines = splitLines(*content);
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // A spreadsheet saves its empty rows as lines of bare commas: they name nothing.
    const bool blank =
        QString(line).remove(QRegularExpression(QStringLiteral("[\\s,\"]"))).isEmpty();
    if (blank || line.toUpper().contains("PART NAME")) continue;
    const auto part = parseLine(line);
    if (!part) {
      MsgBox(st.dialogs(),
             QStringLiteral("LINE %1 OF %2 CANNOT BE READ:\r\n%3\r\nNOTHING WAS MERGED.")
                 .arg(i + 1)
                 .arg(MergeFile, line),
             msgbox::Critical);
      return;
    }
    parts.push_back(*part);
  }

  // Lengths in the file are inches (the mill length in feet); the table holds the
  // display unit. The emptying and every row go in together: a merge that fails or is
  // cut off leaves the master as it was.
  const float uf = st.shell.params.unitFactor();
  bool ok = db.transaction();
  if (ok && EMPTY_DATABASE == msgbox::Yes) ok = db.exec("DELETE FROM EXTRUSION");
  QHash<QString, qint64> rows;
  if (ok) rows = firstRows(db);
  for (size_t i = 0; ok && i < parts.size(); ++i) {
    const MergeLine& m = parts[i];
    const QString key = nameKey(m.name);
    const auto row = rows.constFind(key);
    const QVariantList values{1,
                              float(m.feet * 12 * uf),
                              9999,
                              float(m.kerf * uf),
                              float(st.shell.params.MAT_TOLERANCE[0] * uf),
                              1,
                              float(m.trim * uf),
                              m.multiples,
                              m.remarks};
    if (row == rows.constEnd()) {
      ok = db.exec(
          "INSERT INTO EXTRUSION (PART_NAME, \"GROUP\", STOCK_SIZE, QUANTITY, SAW_kerf, "
          "TOLERANCE, Stock_Weight, TRIM, MAX_MULTIPLES, REMARKS) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          QVariantList{m.name} + values);
      // A later line of the same part changes this row.
      if (ok) rows.insert(key, db.scalar("SELECT last_insert_rowid()").toLongLong());
    } else {
      ok = db.exec(
          "UPDATE EXTRUSION SET \"GROUP\" = ?, STOCK_SIZE = ?, QUANTITY = ?, "
          "SAW_kerf = ?, TOLERANCE = ?, Stock_Weight = ?, TRIM = ?, MAX_MULTIPLES = ?, "
          "REMARKS = ? WHERE rowid = ?",
          values + QVariantList{*row});
    }
  }
  if (ok) ok = db.commit();
  if (!ok) {
    const QString why = db.lastError().description;
    db.rollback();
    Write_Error_Log(st, QStringLiteral("MERGE_MATERIAL: %1").arg(why));
    MsgBox(st.dialogs(), "Merge file " + MergeFile + " could not be added: " + why,
           msgbox::Critical);
    return;
  }
  MsgBox(st.dialogs(), "Merge file " + MergeFile + " has been added.");
}
