/*
 * Turns the operator's filters into reports over VRO_REPORT.MDB, and gives the report screen its
 * lists, date ranges, PDF export and product deletion. The stock usage and cutting list builders
 * put SQL and bound values into a layout, then pass it through With_Records, which reads the rows.
 * The summary and cost savings builders have SUMMARY rebuilt first and then take a layout. A
 * failed build ends in Report_Not_Made, which logs the reason, shows it and hands back null. State
 * lives in the database rather than in memory: SUM_OPT, for one, is emptied and refilled for a
 * build 25 stock usage report.
 */
#include "records/adv_reports.h"

#include <QFile>
#include <QSqlRecord>

#include "platform/db/station_db.h"
#include "platform/report/report_output.h"
#include "records/report_layout_parts.h"
#include "records/report_table.h"
#include "records/summary_tables.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/builds.h"

namespace {

const QString kReportDatabase = QStringLiteral("VRO_REPORT.MDB");

// The word may stand anywhere in the name, in any case. SUM_OPT does not contain it, so the
// gathering never reads the table it is filling.
bool Is_Record_Table(const QString& name) {
  return name.toUpper().contains(QStringLiteral("OPTIMIZATION"));
}

// A product table is whatever is left once the system, record and summary tables are ruled out.
// SUM_OPT needs its own entry because neither OPTIMIZATION nor SUMMARY occurs in it.
bool Is_Product_Table(const QString& name) {
  if (name.startsWith(QStringLiteral("MSys"))) return false;
  const QString upper = name.toUpper();
  for (const char* word : {"OPTIMIZATION", "COST", "SUMMARY", "LINK", "SUM_OPT"})
    if (upper.contains(QLatin1String(word))) return false;
  return true;
}

// The records of the period whose part, machine and (unless all) employee match, as a
// WHERE clause over `table`'s columns and its bound values.
QString Record_Filter(const ReportFilter& f, QVariantList& values) {
  QString where =
      QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\' AND xDATE BETWEEN ? AND ?").arg(kNameMatch);
  // The values must be appended in the order of the question marks: part, start, end, then the
  // employee if there is one, then the machine. The end is bound at 23:59:59 so that records
  // stamped during the last day are kept.
  values << Name_Pattern(f.part) << toDbDateTime(f.start, QTime(0, 0))
         << toDbDateTime(f.end, QTime(23, 59, 59));
  // For all employees the condition is left out rather than matched with a wildcard: LIKE is never
  // true for a null, so rows without a USER_NAME would drop out.
  if (f.employee != QStringLiteral("*")) {
    where += QStringLiteral(" AND USER_NAME LIKE ? ESCAPE '\\'");
    values << Like_Pattern(f.employee);
  }
  where += QStringLiteral(" AND Machine_No LIKE ? ESCAPE '\\'");
  values << Like_Pattern(f.machine);
  return where;
}

// The leading space matters, since this is appended directly to a table name or a WHERE clause.
const QString kRecordOrder =
    QStringLiteral(" ORDER BY [NAME] ASC, [FINISH] asc, [xDate] asc, [xTIME] asc");

// Build 25 gathers the records of every record table into SUM_OPT, in one transaction.
bool Gather_Sum_Opt(Station& st, const ReportFilter& f) {
  if (CREATE_REPORT_TABLE(st, QStringLiteral("SUM_OPT"), kReportDatabase).isEmpty()) return false;
  const QStringList tables = Database_Table_List(st, kReportDatabase);
  Database db;
  // The engine's error is read before the rollback, so that the log tells of the step that failed.
  const auto failed = [&](const QString& step) {
    Write_Error_Log(st, "Stock Usage Report - " + step + " - " + db.lastError().description);
    db.rollback();
    return false;
  };
  if (!openStationDatabase(db, st, kReportDatabase)) return failed(kReportDatabase);
  if (!db.transaction()) return failed(QStringLiteral("begin"));
  // Emptying SUM_OPT belongs to the transaction: when a later table fails, the rollback brings
  // back the rows of the previous gathering.
  if (!db.exec(QStringLiteral("DELETE FROM SUM_OPT"))) return failed(QStringLiteral("SUM_OPT"));
  QStringList into;
  for (const ColumnDef& c : db.columns(QStringLiteral("SUM_OPT"))) into << c.name.toUpper();
  for (const QString& table : tables) {
    if (!Is_Record_Table(table)) continue;
    // Across by column name: a table of an older layout gives what it has.
    QStringList shared;
    // The same list names the target and the source columns, so the values line up whatever order
    // either table holds them in. If SUM_OPT has NAME, FINISH and QTY and the table has FINISH,
    // NAME and OLD, only FINISH and NAME go across.
    for (const ColumnDef& c : db.columns(table))
      if (into.contains(c.name.toUpper())) shared << quoteIdentifier(c.name);
    // A fresh list for each table, because Record_Filter appends to what it is given.
    QVariantList values;
    const QString where = Record_Filter(f, values);
    const QString columns = shared.join(',');
    if (!db.exec("INSERT INTO SUM_OPT (" + columns + ") SELECT " + columns + " FROM " +
                     quoteIdentifier(table) + where,
                 values)) {
      return failed(table);
    }
  }
  if (!db.commit()) return failed(QStringLiteral("commit"));
  return true;
}

// Tells the operator that a report could not be made, and why: the button would otherwise
// seem to do nothing, and the error log is kept only on a station that switches it on.
ReportPtr Report_Not_Made(Station& st, const QString& report, const QString& why) {
  Log_Fault(st, report + " - " + why);
  MsgBox(st.dialogs(), report + QStringLiteral("\nTHE REPORT CANNOT BE MADE.\n") + why,
         msgbox::Critical);
  return nullptr;
}

// Why the records of the report database could not be read, as the engine tells it when the
// database itself does not open.
QString Records_Fault(Station& st) {
  Database db;
  // The database is opened again just to learn the reason, as the caller's own connection is out
  // of reach here. If it opens now, only the general text can be given.
  if (!openStationDatabase(db, st, kReportDatabase)) return db.lastError().description;
  return QStringLiteral("THE RECORDS OF ") + kReportDatabase + QStringLiteral(" CANNOT BE READ.");
}

// The report with its records read; a report whose records cannot be read is told.
ReportPtr With_Records(Station& st, ReportPtr r) {
  if (r->refresh()) return r;
  return Report_Not_Made(st, r->caption, r->lastError());
}

}  // namespace

// The flags tell three cases apart: no file leaves both false, a file that does not open sets
// databaseFound and the error, and an opened one sets both flags.
ReportLists GET_REPORT_TABLES(Station& st) {
  ReportLists lists;
  if (!st.files.exists(kReportDatabase)) return lists;
  lists.databaseFound = true;
  Database db;
  if (!openStationDatabase(db, st, kReportDatabase)) {
    lists.error = db.lastError().description;
    return lists;
  }
  lists.databaseRead = true;
  for (const QString& name : db.tables())
    if (Is_Product_Table(name)) lists.products << name;
  const QStringList tables = Database_Table_List(st, kReportDatabase);
  for (const auto& [column, list] :
       {std::pair<QString, QStringList*>{QStringLiteral("USER_NAME"), &lists.employees},
        std::pair<QString, QStringList*>{QStringLiteral("Machine_No"), &lists.machines}}) {
    for (const QString& table : tables) {
      if (!Is_Record_Table(table)) continue;
      // DISTINCT removes repeats within one table, and the check against the list removes those
      // between tables. A query that fails adds nothing and the next table is still read.
      auto q = db.select("SELECT DISTINCT " + quoteIdentifier(column) + " FROM " +
                         quoteIdentifier(table));
      while (q && q->next()) {
        if (q->value(0).isNull()) continue;
        const QString value = q->value(0).toString();
        if (!list->contains(value)) *list << value;
      }
    }
  }
  return lists;
}

std::optional<QDate> GET_REPORT_START_DATE(Station& st, const QString& table) {
  if (table.isEmpty() || table.contains('-')) return std::nullopt;
  Database db;
  if (!openStationDatabase(db, st, kReportDatabase)) return std::nullopt;
  // This takes the row with the lowest rowid, not the earliest date: if 5 March was stored before
  // 1 March, the result is 5 March.
  const QVariant first =
      db.scalar("SELECT xdate FROM " + quoteIdentifier(table) + " ORDER BY rowid LIMIT 1");
  const QDateTime when = fromDbDateTime(first);
  if (!when.isValid()) return std::nullopt;
  return when.date();
}

// The name is split at its first "~", so "A~B~C" has the part "A" and the finish "B~C". Without
// the mark the whole name is the part and the finish is empty.
QString Product_Part(const QString& table) {
  const int mark = table.indexOf('~');
  return mark < 0 ? table : table.left(mark);
}

QString Product_Finish(const QString& table) {
  const int mark = table.indexOf('~');
  return mark < 0 ? QString() : table.mid(mark + 1);
}

void Apply_Date_Range(Station& st, DateRange mode, const QString& firstProduct, QDate& start,
                      QDate& end) {
  const QDate today = st.clock().now().date();
  switch (mode) {
    case DateRange::Range:
      if (const auto first = GET_REPORT_START_DATE(st, firstProduct)) {
        start = *first;
        end = today;
      } else {
        start = today;
      }
      break;
    case DateRange::Weekly:
      // On 10 March this gives 3 March to 10 March.
      start = today.addDays(-7);
      end = today;
      break;
    case DateRange::Monthly:
      // On the 17th this adds 1 - 17 = -16 days, which is the 1st; on the 1st it adds nothing.
      start = today.addDays(1 - today.day());
      end = today;
      break;
  }
}

ReportPtr Stock_Usage_Report(Station& st, const ReportFilter& f) {
  ReportPtr r = rptStock_Usage(st);
  r->at("txtStartDate").value = f.start.toString(QStringLiteral("M/d/yy"));
  r->at("txtEndDate").value = f.end.toString(QStringLiteral("MM/d/yy"));
  if (st.shell.machineRecord.Mfg_Number == Build::Site25) {
    if (!Gather_Sum_Opt(st, f)) return Report_Not_Made(st, r->caption, Records_Fault(st));
    // The filter was applied while gathering, so SUM_OPT is read whole and there are no values to
    // bind.
    r->recordSource = "SELECT * FROM [SUM_OPT]" + kRecordOrder;
  } else {
    QVariantList values;
    r->recordSource = "SELECT * FROM OPTIMIZATION" + Record_Filter(f, values) + kRecordOrder;
    // Record_Filter fills the list while the SQL above is put together, so it can be handed over
    // only afterwards.
    r->values = values;
  }
  return With_Records(st, std::move(r));
}

ReportPtr Cutting_List_Report(Station& st, const QString& table, const QDate& start,
                              const QDate& end) {
  // No product chosen is not a fault, so null is returned without a message.
  if (table.isEmpty()) return nullptr;
  ReportPtr r = rptStock_Usage2(st);
  r->databasePath = Station_File(st, "VRO_REPORT.mdb");
  r->at("txtStartDate").value = start;
  r->at("txtEndDate").value = end;
  r->recordSource = "SELECT * FROM " + quoteIdentifier(table) + " WHERE xDate >= ? AND xDate <= ?";
  r->values = {toDbDateTime(start, QTime(0, 0)), toDbDateTime(end, QTime(23, 59, 59))};
  return With_Records(st, std::move(r));
}

// The employee and machine filters apply to both forms; byEmployee selects only the layout and the
// title in the message.
ReportPtr Summary_Report(Station& st, const ReportFilter& f, bool byEmployee) {
  SummaryFilter s;
  s.name = f.part;
  s.start = f.start;
  s.end = f.end;
  s.user = f.employee;
  s.machine = f.machine;
  if (!Individual_SUMMARY_REPORT(st, s, true)) {
    return Report_Not_Made(st,
                           byEmployee ? QStringLiteral("SUMMARY REPORT BY EMPLOYEE")
                                      : QStringLiteral("SUMMARY REPORT BY LINE"),
                           Records_Fault(st));
  }
  return byEmployee ? rptSUMMARY2(st) : rptSUMMARY(st);
}

ReportPtr Cost_Savings_Report(Station& st, const ReportFilter& f, bool byEmployee) {
  SummaryFilter s;
  s.name = f.part;
  s.start = f.start;
  s.end = f.end;
  // The report by line leaves the user and machine of the summary filter at their defaults and is
  // built by SUMMARY_REPORT instead.
  if (byEmployee) {
    s.user = f.employee;
    s.machine = f.machine;
  }
  ReportPtr r;
  if (byEmployee ? Individual_SUMMARY_REPORT(st, s, true) : SUMMARY_REPORT(st, s))
    r = byEmployee ? rptCOSTSAVINGS(st) : rptCOSTSAVINGS2(st);
  if (r) return r;
  return Report_Not_Made(st,
                         byEmployee ? QStringLiteral("COST SAVINGS SUMMARY BY EMPLOYEE")
                                    : QStringLiteral("COST SAVINGS SUMMARY BY LINE"),
                         Records_Fault(st));
}

bool Export_Report(Station& st, report::Report& r, const QString& file) {
  const QString path = st.files.path(file);
  // The old file goes first, so that a failed export does not leave an earlier PDF to be taken for
  // the new one.
  QFile::remove(path);
  return report::Export_Pdf(r, path);
}

bool Delete_Product(Station& st, const QString& table) {
  if (table.isEmpty()) return false;
  Database db;
  const auto failed = [&](const QString& step) {
    Write_Error_Log(st, "Delete " + table + " - " + step + " - " + db.lastError().description);
    db.rollback();
    return false;
  };
  if (!openStationDatabase(db, st, kReportDatabase)) return failed(kReportDatabase);
  if (!db.transaction()) return failed(QStringLiteral("begin"));
  // Brings a stored FINISH into the form used in table names, by dropping spaces and turning
  // hyphens into underscores: "DARK OAK-2" becomes "DARKOAK_2" and matches the table
  // "SASH~DARKOAK_2".
  const QString finishMatch = QStringLiteral("REPLACE(REPLACE(FINISH, ' ', ''), '-', '_')");
  // A database without OPTIMIZATION is no failure; the part table is still dropped.
  if (db.tableExists(kOptimizationTable) &&
      !db.exec(QStringLiteral("DELETE FROM OPTIMIZATION WHERE %1 = ? COLLATE NOCASE AND %2 = ? "
                              "COLLATE NOCASE")
                   .arg(kNameMatch, finishMatch),
               {Product_Part(table), Product_Finish(table)})) {
    return failed(QStringLiteral("OPTIMIZATION"));
  }
  // A table already gone leaves only its OPTIMIZATION rows to delete.
  if (db.tableExists(table) && !db.dropTable(table)) return failed(QStringLiteral("drop"));
  if (!db.commit()) return failed(QStringLiteral("commit"));
  return true;
}
