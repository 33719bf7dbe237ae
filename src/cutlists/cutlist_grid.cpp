/*
 * Holds the rules behind the cut-list grid: which table column a grid column stands for, what text
 * a cell is stored as, and how a row is copied and the cut counts are reset. The column indexes 0
 * to 7 are the common key, so the field names, the captions, the minimum widths and the cases of
 * TDBGridS1_BeforeUpdate have to be changed together. The functions that touch a table open the
 * database for themselves.
 */
#include "cutlists/cutlist_grid.h"

#include <QStringList>

#include "cutlists/cutlist_store.h"
#include "cutlists/order_fields.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"

QString gridColumnField(int gridColumn) {
  static const QStringList fields{"NAME",   "FINISH",   "QTY",   "QTY_CUT",
                                  "LENGTH", "BIN_INFO", "ORDER", "REMARKS"};
  return fields.value(gridColumn);
}

QString gridColumnCaption(Station& st, int gridColumn) {
  static const QStringList captions{"NAME",   "FINISH", "QTY",   "CUT",
                                    "LENGTH", "BIN",    "ORDER", "REMARKS"};
  if (gridColumn == 7 && st.shell.machineRecord.Fabricate == 1) return QStringLiteral("NOTCHES");
  return captions.value(gridColumn);
}

QStringList cutlistPartNames(Station& st) {
  QStringList names;
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("MATERIAL.MDB"))) return names;
  auto q = db.select(QStringLiteral("SELECT PART_NAME FROM EXTRUSION ORDER BY rowid"));
  if (!q) return names;
  while (q->next()) {
    const QString name = q->value(0).toString().trimmed();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

std::optional<QString> TDBGridS1_BeforeUpdate(Station& st, int gridColumn, const QString& text,
                                              qint16 rowQty, const QString& storedName) {
  // The cell passes through three steps: the column's own check, which may refuse it, then the
  // text itself when some is left, then the column's default for a blank.
  QString cell = text.trimmed();
  const bool notch = st.shell.machineRecord.Fabricate != 0;
  if (gridColumn == 2 || gridColumn == 3) {
    const auto n = orderNumber(cell);
    if (!n || !wholeNumber(*n)) return std::nullopt;
    if (gridColumn == 3) {
      qint16 cut = *wholeNumber(*n);
      // CUT is held between 0 and the row's QTY: with a QTY of 5, 8 becomes 5 and -2 becomes 0.
      // The lower limit comes last, so a negative QTY gives 0 as well.
      if (rowQty < cut) cut = rowQty;
      if (cut < 0) cut = 0;
      if (!cell.isEmpty()) cell = QString::number(cut);
    }
  } else if (gridColumn == 4) {
    const auto n = orderLength(cell);
    if (!n) return std::nullopt;
    if (!cell.isEmpty()) cell = Format(*n, QStringLiteral("###.00#"));
  } else if (gridColumn == 7 && notch && cell.contains(u'/')) {
    // The notch places are read as plain numbers (12 1/2 read as 121): a place typed with a
    // fraction goes in as its decimal. Backslashes part the places: only "/" makes a fraction.
    QStringList places = cell.split(u'\\');
    for (QString& place : places)
      if (place.contains(u'/')) GET_DECIMAL(place);
    cell = places.join(u'\\');
  }
  if (!cell.isEmpty()) return cell;

  // Reached with a blank cell. Apart from the part name and the "0" that notch mode puts in column
  // 7, the texts equal the defaults of CUTLIST_RECORD.
  switch (gridColumn) {
    case 0: {
      // The reference is to the station's own value, so PART stays there for later rows too. A row
      // with a stored name gets the blank back, not the current part.
      QString& current = st.shell.params.CUR_PART_NAME[0];
      if (!notch && current.isEmpty()) current = QStringLiteral("PART");
      const QString part = current;
      return storedName.isEmpty() ? part : cell;
    }
    case 1:
      return QStringLiteral("WHITE");
    case 2:
      return QStringLiteral("1");
    case 3:
      return QStringLiteral("0");
    case 4:
      return QStringLiteral("0");
    case 5:
      return QStringLiteral("NONE");
    case 6:
      return QStringLiteral("NONE");
    case 7:
      return notch ? QStringLiteral("0") : QStringLiteral("\\");
  }
  return cell;
}

std::optional<qint64> copyLastCutlistRow(Station& st, const QString& list,
                                         std::optional<qint64> lastRow) {
  Database db;
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st))) return std::nullopt;
  const QString t = quoteIdentifier(list);
  const QString which = lastRow ? QStringLiteral("WHERE rowid = ?") : QString();
  const QVariantList values = lastRow ? QVariantList{*lastRow} : QVariantList{};
  // QTY_CUT and BATCH are left out of the columns, so the new row starts with the table's defaults
  // for them. Without lastRow the row with the highest rowid is copied.
  if (!db.exec(QStringLiteral("INSERT INTO %1 (NAME, FINISH, LENGTH, QTY, BIN_INFO, \"ORDER\", "
                              "MACHINE, REMARKS) SELECT NAME, FINISH, LENGTH, QTY, "
                              "TRIM(BIN_INFO), \"ORDER\", MACHINE, REMARKS FROM %1 %2 "
                              "ORDER BY rowid DESC LIMIT 1")
                   .arg(t, which),
               values))
    return std::nullopt;
  // An insert that selects no row succeeds as well, and last_insert_rowid would then not belong to
  // a new row. Both questions have to go through the connection that made the insert.
  if (db.scalar(QStringLiteral("SELECT changes()")).toInt() == 0) return std::nullopt;
  return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

bool resetCutlist(Station& st, const QString& list) {
  // The current list and the log line are set before the update, so both stand even when it fails.
  st.cutlists.CURRENT_LIST = list;
  if (st.shell.machineRecord.Mfg_Number == Build::Site25)
    Write_Merge_Log(st, QStringLiteral("Manual Reset "));
  Database db;
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st)) ||
      !db.exec(QStringLiteral("UPDATE %1 SET QTY_CUT = 0").arg(quoteIdentifier(list)))) {
    // Asked for and agreed to: a reset that did not happen is told.
    reportGridNotSaved(st, list, db.lastError());
    return false;
  }
  return true;
}

int gridColumnWidth(int gridColumn, const QString& cellText) {
  static const int minimum[kGridColumns] = {1200, 1100, 550, 550, 1100, 700, 700, 1400};
  const int perChar = gridColumn == 0 ? 150 : 120;
  // Checked before the array is indexed. Ten characters in NAME give 150 * 10 = 1500, over the
  // minimum of 1200; four in QTY give 480 and stay at 550.
  if (gridColumn < 0 || gridColumn >= kGridColumns) return 0;
  return qMax(minimum[gridColumn], perChar * int(cellText.trimmed().size()));
}
