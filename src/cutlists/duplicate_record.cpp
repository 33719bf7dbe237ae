/*
 * Turns one delimited order line into a cut-list row and appends it to a list, with all parsing
 * done before the database is opened, so a refused line leaves the list untouched.
 */
#include "cutlists/duplicate_record.h"

#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/order_fields.h"
#include "cutlists/order_format.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/logs.h"
#include "services/station.h"

std::optional<CUTLIST_RECORD> duplicateRecordRow(const QString& LineString,
                                                 const QString& Delimiter,
                                                 const std::array<qint16, 9>& field) {
  auto text = [&](OrderColumn c) { return orderField(LineString, field[c], Delimiter); };
  const QString blank = QStringLiteral(" ");

  CUTLIST_RECORD row;
  // Only the finish is put in capitals: "bronze" is stored as "BRONZE", while order, bin and
  // remarks keep their case.
  row.FINISH = field[kFinish] == 0 ? QStringLiteral("NONE") : text(kFinish).toUpper();

  const auto length = orderLength(text(kLength));
  if (!length) return std::nullopt;
  row.LENGTH = roundLength(*length);

  const auto quantity = wholeNumber(leadingValue(text(kQuantity)));
  if (!quantity) return std::nullopt;
  row.QTY = *quantity;

  row.ORDER = field[kOrder] == 0 ? blank : text(kOrder);

  if (field[kMachine] == 0) {
    row.MACHINE = 0;
  } else {
    // Two checks in turn, since text may fail to be a number and a number may fail to fit; either
    // refuses the whole line.
    const auto number = orderNumber(text(kMachine));
    const auto machine = number ? wholeNumber(*number) : std::nullopt;
    if (!machine) return std::nullopt;
    row.MACHINE = *machine;
  }

  row.BIN_INFO = field[kBin] == 0 ? blank : trimBlanks(text(kBin));
  row.REMARKS = field[kRemarks] == 0 ? blank : text(kRemarks);
  row.QTY_CUT = 0;
  return row;
}

bool Duplicate_Record(Station& st, const QString& list, const QString& LineString,
                      const QString& Delimiter) {
  if (st.shell.machineRecord.Mfg_Number == Build::Site25)
    Write_Merge_Log(st, QStringLiteral("Duplicate Record "));

  const auto row = duplicateRecordRow(LineString, Delimiter, st.shell.params.MERGE_FIELD);
  if (!row) return false;
  qint64 added = 0;
  {
    Database db;
    if (!openCutlistDatabase(st, db) || !db.tableExists(list)) return false;
    if (!appendCutlistRows(db, list, {*row})) return false;
    // SQLite keeps this rowid per connection, so it must be asked of the same db, before the block
    // ends.
    added = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  }

  // The screen showing the list goes to the row just added.
  if (st.cutlists.cutlistScreen) {
    // cutlistScreen() makes the screen when there is none, hence the test before it.
    frmCUTLIST& screen = cutlistScreen(st);
    // showRow() reads the list again and falls back to the last row if the grid's filter hides the
    // new one.
    if (screen.caption() == list) screen.showRow(added);
  }
  return true;
}
