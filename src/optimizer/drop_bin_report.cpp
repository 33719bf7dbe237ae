/*
 * Copies the occupied slots of the racks into one working table, shows a report over it and drops
 * the table afterwards. The gathering and the report share nothing but that table in the rack
 * database, so it must be filled before the report refreshes and dropped only once the viewer
 * returns.
 */
#include "optimizer/drop_bin_report.h"

#include "optimizer/drop_racks.h"
#include "platform/db/station_db.h"
#include "records/report_layouts.h"
#include "records/report_viewer.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kBinSum = QStringLiteral("BIN_SUM");

}  // namespace

bool Gather_Bin_Sum(Station& st) {
  Database db;
  if (!openDropBinsDatabase(st, db)) return false;
  if (!db.tableExists(kBinSum)) {
    // Create_Bin_Table opens a connection of its own, so this one is closed first and opened again
    // after.
    db.close();
    if (Create_Bin_Table(st, kBinSum).isEmpty()) return false;
    if (!openDropBinsDatabase(st, db)) return false;
  }
  const QStringList columns = DropbinColumnNames();
  // The emptying and the refilling commit together, so a failed commit does not leave a
  // half-filled table.
  if (!db.transaction()) return false;
  if (!db.exec(QStringLiteral("DELETE FROM BIN_SUM"))) {
    db.rollback();
    return false;
  }
  // Each rack's rows are named before the next rack is copied, so a null BIN_NAME marks the rows
  // just inserted.
  for (const QString& rack : List_Racks(db)) {
    if (rack.toUpper().contains(kBinSum)) continue;
    QStringList shared;
    for (const QString& c : columns)
      if (db.hasColumn(rack, c)) shared << quoteIdentifier(c);
    const QString list = shared.join(',');
    // A rack lacking even one column is logged and skipped.
    if (shared.size() != columns.size() ||
        !db.exec("INSERT INTO BIN_SUM (" + list + ") SELECT " + list + " FROM " +
                 quoteIdentifier(rack) + " WHERE QTY <> 0")) {
      Write_Error_Log(st, "Drop Bins - " + rack + " - " + db.lastError().description);
      continue;
    }
    // The rack's name as the inventory has always stored it: with one trailing blank.
    db.exec(QStringLiteral("UPDATE BIN_SUM SET BIN_NAME = ? WHERE BIN_NAME IS NULL"), {rack + ' '});
  }
  return db.commit();
}

void Show_Drop_Bin_Inventory(Station& st) {
  {
    // A rack database that cannot be read (damaged, locked) is named: the inventory would
    // come up empty, as if no rack held a drop.
    Database db;
    if (!openDropBinsDatabase(st, db)) {
      reportUnreadableDatabase(st, stationDatabasePath(st, kDropBinsDatabase), db.lastError());
      return;
    }
  }
  Gather_Bin_Sum(st);
  ReportPtr r = rptDROP_BINS(st);
  r->recordSource =
      QStringLiteral("SELECT * FROM [BIN_SUM] ORDER BY [BIN_NAME] asc, [BIN_NUMBER] asc;");
  r->refresh();
  r->at("txtDate").value = st.clock().now().date();
  Show_Report(st, std::move(r), true);
  Database db;
  if (openDropBinsDatabase(st, db) && db.tableExists(kBinSum)) db.dropTable(kBinSum);
}
