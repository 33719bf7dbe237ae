#include "optimizer/stock_upload.h"

#include <QHash>
#include <cmath>
#include <vector>

#include "optimizer/drop_racks.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kFile = QStringLiteral("UPLOAD.CSV");
const QString kStockRack = QStringLiteral("STOCK");

struct UploadLine {
  qint16 bin = 0;
  QString name, finish;
  double length = 0;
  qint16 qty = 0;
};

// A number field of the file: empty reads as 0, anything else must be a whole number.
std::optional<double> numberField(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0.0;
  const auto v = StrictDouble(t);
  if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
  return v;
}

std::optional<UploadLine> parseLine(const QString& line) {
  const QStringList f = line.split(',');
  if (f.size() < 5) return std::nullopt;
  // Anything after the fifth field means a shifted line (a comma inside a name).
  for (int i = 5; i < f.size(); ++i)
    if (!f[i].trimmed().isEmpty()) return std::nullopt;
  const auto bin = numberField(f[0]);
  const auto length = numberField(f[3]);
  const auto qty = numberField(f[4]);
  if (!bin || !length || !qty || *bin != std::floor(*bin) || *qty != std::floor(*qty) ||
      *bin > 32767 || *qty > 32767)
    return std::nullopt;
  UploadLine u;
  u.bin = qint16(*bin);
  u.name = f[1].trimmed();
  u.finish = f[2].trimmed();
  // Cut down to the tenth the racks hold, as a filed drop is: the slot search and the load
  // look a stick up by its length in tenths, and one of 143.25 was planned but never found
  // in its slot nor taken out of the rack.
  u.length = Floor_Tenth(*length);
  u.qty = qint16(*qty);
  if (u.name.size() > 50 || u.finish.size() > 25) return std::nullopt;
  return u;
}

bool noStockRack(Station& st) {
  MsgBox(st.dialogs(), QStringLiteral("THERE IS NO STOCK RACK."), msgbox::Critical);
  return false;
}

QString fieldText(const QVariant& v, bool single) {
  if (v.isNull()) return {};
  return single ? SingleText(v.toFloat()) : v.toString();
}

}  // namespace

bool Export_Stock_Inventory(Station& st) {
  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, kStockRack)) return noStockRack(st);
  auto q = db.select(QStringLiteral("SELECT BIN_NUMBER, NAME, FINISH, LENGTH, QTY FROM %1 "
                                    "ORDER BY rowid")
                         .arg(quoteIdentifier(kStockRack)));
  if (!q) return noStockRack(st);
  QString text;
  while (q->next())
    text += fieldText(q->value(0), false) + ',' + fieldText(q->value(1), false) + ',' +
            fieldText(q->value(2), false) + ',' + fieldText(q->value(3), true) + ',' +
            fieldText(q->value(4), false) + QStringLiteral(",\r\n");
  q.reset();
  if (!writeFileAtomic(st.files.path(kFile), toCp1252(text))) {
    MsgBox(st.dialogs(), QStringLiteral("UPLOAD.CSV COULD NOT BE WRITTEN."), msgbox::Critical);
    return false;
  }
  MsgBox(st.dialogs(), QStringLiteral("EXPORT COMPLETE"));
  return true;
}

bool Import_Stock_Inventory(Station& st) {
  const auto text = readTextFileAsWritten(st.files.path(kFile));
  if (!text) {
    MsgBox(st.dialogs(), QStringLiteral("UPLOAD.CSV WAS NOT FOUND."), msgbox::Critical);
    return false;
  }
  std::vector<UploadLine> lines;
  const QStringList raw = splitLines(*text);
  for (int i = 0; i < raw.size(); ++i) {
    if (raw[i].trimmed().isEmpty()) continue;
    const auto line = parseLine(raw[i]);
    if (!line) {
      MsgBox(st.dialogs(),
             QStringLiteral("LINE %1 OF UPLOAD.CSV CANNOT BE READ:\r\n%2\r\nNOTHING WAS IMPORTED.")
                 .arg(i + 1)
                 .arg(raw[i]),
             msgbox::Critical);
      return false;
    }
    lines.push_back(*line);
  }

  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, kStockRack)) return noStockRack(st);
  const QString table = quoteIdentifier(kStockRack);
  // The file names no slot: the lines of a bin are its slots in the order they were
  // exported (slot by slot), so the k-th line of a bin is slot k. Every line slot 1 left
  // the rack with several slots 1 in a bin and told the operator wrong slots.
  QHash<qint16, qint16> slotsOfBin;
  bool ok = db.transaction() && db.exec(QStringLiteral("DELETE FROM %1").arg(table));
  for (size_t i = 0; ok && i < lines.size(); ++i) {
    const UploadLine& u = lines[i];
    const qint16 slot = ++slotsOfBin[u.bin];
    ok = db.exec(QStringLiteral("INSERT INTO %1 (BIN_NUMBER, NAME, FINISH, LENGTH, QTY, SLOT, "
                                "Acceptable_Products, Preference) VALUES (?, ?, ?, ?, ?, ?, "
                                "'STOCK', 1)")
                     .arg(table),
                 {u.bin, u.name, u.finish, u.length, u.qty, slot});
  }
  if (ok) ok = db.commit();
  if (!ok) {
    const QString why = db.lastError().description;
    db.rollback();
    Write_Error_Log(st, QStringLiteral("Import_Stock_Inventory: ") + why);
    MsgBox(st.dialogs(), QStringLiteral("THE STOCK RACK COULD NOT BE WRITTEN: ") + why,
           msgbox::Critical);
  }
  return ok;
}
