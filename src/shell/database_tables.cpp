/*
 * Finds a database's user tables and returns them as a list of names or as one marked text. Both
 * public functions go through the same filter, so they agree on the tables kept and their order. A
 * missing file is passed over silently, while a failed open is written to the error log.
 */
#include "shell/database_tables.h"

#include <QFileInfo>
#include <optional>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// Nothing when the database does not exist or cannot be opened.
std::optional<QStringList> Listed(Station& st, const QString& DataBaseName) {
  const QString path = stationDatabasePath(st, DataBaseName);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
  Database db;
  if (!db.open(path, stationPathMapper(st))) {
    Write_Error_Log(st, QStringLiteral("GET_ADO_DATABASE_TABLES ") + DataBaseName +
                            QStringLiteral(" ") + QString::number(db.lastError().number) +
                            QStringLiteral(" ") + db.lastError().description);
    return std::nullopt;
  }
  QStringList kept;
  // The engine's prefix must match in its exact case; the other words match in any case and
  // anywhere in the name, so "Old_CutList_2" is left out.
  for (const QString& name : db.tables()) {
    if (name.startsWith(QLatin1String("MSys"))) continue;
    const QString upper = name.toUpper();
    if (upper.contains(QLatin1String("LINK")) || upper.contains(QLatin1String("FINAL_LIST")) ||
        upper.contains(QLatin1String("CUTLIST"))) {
      continue;
    }
    kept << name;
  }
  return kept;
}

}  // namespace

QStringList Listed_Database_Tables(Station& st, const QString& DataBaseName) {
  return Listed(st, DataBaseName).value_or(QStringList());
}

QString GET_ADO_DATABASE_TABLES(Station& st, const QString& DataBaseName) {
  const auto kept = Listed(st, DataBaseName);
  if (!kept) return {};
  const QChar mark = cp1252Char(250);
  // An opened database with no kept tables gives "0" and the mark, which a caller can tell from
  // the empty text of a failure.
  QString out = QString::number(kept->size()) + mark;
  for (const QString& name : *kept) out += name + mark;
  return out;
}
