/*
 * Books records and counters in attempts: a failed attempt is logged, its cause repaired where
 * possible, and the attempt run once more. Run_Booking gives each attempt its own
 * RecordsAttachment and one transaction, with the attachment made before the transaction begins
 * and ended after it. A failure travels as a BookingResult, whose stage and error number decide
 * the repair and whose row text fills the log and names the table to repair.
 */
#include "records/booking.h"

#include "platform/db/station_db.h"
#include "records/archive.h"
#include "records/report_table.h"
#include "records/server_connection.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// The first log line of a failure, as the records have always written it.
QString Failure_Text(const QString& who, const BookingResult& r) {
  switch (r.stage) {
    case BookingStage::ReportDatabase:
      return "ADD_REPORT_DATA - FAILSAFE_ERROR --";
    case BookingStage::PartTable:
      return Is_Damaged_Database(r.error) ? "ADD_REPORT_DATA - No Permisssion --"
                                          : "ADD_REPORT_DATA - CREATE part TABLE --";
    case BookingStage::OptimizationTable:
      return "ADD_REPORT_DATA - CREATE OPT TABLE --";
    case BookingStage::Counters:
      return "Update_REPORT_DATA --";
    default:
      return who + " --";
  }
}

// Row texts start with the table name and a colon: "CURRENT: Report_Index=2" gives "CURRENT". A
// text without that separator comes back whole.
QString Table_Of(const QString& rowText) {
  return rowText.section(QStringLiteral(": "), 0, 0);
}

// True when the local VRO_REPORT.MDB cannot be opened or fails the engine's check. A write
// refused for another reason (a file or folder that takes no write, no room for the
// journal) leaves a sound file whose rows not yet sent are in no server copy.
bool Report_File_Damaged(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB")))
    return db.lastError().number != dberr::FileNotFound;
  return !db.quickCheck();
}

// Makes a retry worth while; false when nothing can change the outcome.
bool Repair(Station& st, const BookingResult& r) {
  const bool reportFile = r.stage == BookingStage::ReportDatabase ||
                          r.stage == BookingStage::PartTable ||
                          r.stage == BookingStage::OptimizationTable;
  // For a missing file neither a restore nor a table repair is tried, and Book_Twice skips the
  // second attempt.
  if (r.error.number == dberr::FileNotFound) return false;
  if (reportFile && Is_Damaged_Database(r.error)) {
    if (!Report_File_Damaged(st)) return true;  // once more: a refusal may pass
    // The copy the server update keeps in the station's server folder.
    const QString serverCopy = Server_Station_Folder(st);
    // Without the server copy the damaged file stays as it is, so a second attempt would be
    // pointless.
    if (st.shell.NETWORK_DOWN != 0 || serverCopy.isEmpty()) return false;
    Write_Error_Log(st, "Restoring VRO_REPORT.MDB from Create_Report_Table");
    RESTORE_DATABASE(st, serverCopy, "VRO_REPORT.MDB");
    // RESTORE_DATABASE reports no outcome; the second attempt shows whether the file works again.
    return true;
  }
  if (r.stage == BookingStage::PartTable || r.stage == BookingStage::OptimizationTable) {
    // Completes the table in the report layout; its rows stay.
    Database db;
    if (openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB"))) {
      // A failed table repair is only logged: the second attempt runs all the same.
      if (const DbError e = Repair_Report_Table(db, {}, Table_Of(r.row), st.clock().now().date())) {
        Write_Error_Log(st, "Repair of " + Table_Of(r.row) + " failed -- " + Error_Text(e));
      }
    }
  }
  return true;
}

}  // namespace

bool Is_Damaged_Database(const DbError& error) {
  return error.number == dberr::UnrecognizedFormat || error.number == dberr::ReadRefused;
}

BookingResult Book_Twice(Station& st, const QString& who,
                         const std::function<BookingResult()>& attempt) {
  // The attempt may run twice, so a failed one must leave nothing written, or the retry would
  // count it double.
  BookingResult r = attempt();
  if (r.written()) return r;
  Write_Error_Log(st, Failure_Text(who, r) + Error_Text(r.error));
  if (Repair(st, r)) {
    r = attempt();
    if (r.written()) return r;
    Write_Error_Log(st, Failure_Text(who, r) + Error_Text(r.error));
  }
  Write_Error_Log(st, who + " - NOT WRITTEN -- " + (r.row.isEmpty() ? who : r.row));
  return r;
}

RecordsAttachment::RecordsAttachment(Station& st, Database& db) : st_(st), db_(db) {
  // A failed attach is kept as a result instead of ending the booking, so one that uses only the
  // other database still works.
  const auto attach = [&](const QString& name, const QString& schema, BookingStage stage) {
    const QString path = stationDatabasePath(st, name);
    if (db.attach(path.isEmpty() ? name : path, schema)) return BookingResult{};
    return BookingResult::Failed(stage, db.lastError(), name);
  };
  report_ = attach(QStringLiteral("VRO_REPORT.MDB"), kReportSchema, BookingStage::ReportDatabase);
  counters_ = attach(QStringLiteral("VRORPT.MDB"), kCountersSchema, BookingStage::Counters);
}

RecordsAttachment::~RecordsAttachment() {
  if (report_.written()) db_.detach(kReportSchema);
  if (counters_.written()) db_.detach(kCountersSchema);
}

BookingResult RecordsAttachment::ADD_REPORT_DATA(ReportRecord& record) {
  // The rows are built before the attachment is checked so that a failure can name what was not
  // written.
  const QList<ReportRow> rows = Report_Rows(st_, record);
  if (!report_.written())
    return BookingResult::Failed(report_.stage, report_.error, Rows_Text(rows));
  return Write_Report_Rows(db_, kReportSchema, Part_Report_Table_Name(record.NAME, record.FINISH),
                           rows, st_.clock().now().date());
}

BookingResult RecordsAttachment::Update_REPORT_DATA(const CounterUpdate& update) {
  if (!counters_.written()) {
    return BookingResult::Failed(
        counters_.stage, counters_.error,
        "VRORPT.MDB: Report_Index=" + QString::number(update.Report_Index) +
            ", Report_DATA=" + QString::number(update.Report_DATA));
  }
  return Write_Counter_Update(st_, db_, kCountersSchema, update);
}

BookingResult Write_In_Transaction(Database& db, BookingStage stage,
                                   const std::function<BookingResult()>& write) {
  // Without a transaction the writes are not started, as they could not be undone together.
  if (!db.transaction()) return BookingResult::Failed(stage, db.lastError());
  BookingResult r = write();
  // A failed commit turns a written result into a failure, which the next line rolls back.
  if (r.written() && !db.commit()) r = BookingResult::Failed(stage, db.lastError(), r.row);
  if (!r.written()) db.rollback();
  return r;
}

BookingResult Run_Booking(Station& st, Database& db,
                          const std::function<BookingResult(RecordsAttachment&)>& book) {
  return Book_Twice(st, QStringLiteral("BOOKING"), [&]() -> BookingResult {
    // Made anew for each attempt and gone before Repair runs, so this connection no longer holds
    // VRO_REPORT.MDB while it is restored, and the retry attaches the new file.
    RecordsAttachment records(st, db);
    return Write_In_Transaction(db, BookingStage::Caller, [&] { return book(records); });
  });
}
