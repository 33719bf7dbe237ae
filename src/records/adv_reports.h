#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "records/report_layouts.h"

class Station;

// What the advanced report screen works with: the product tables, machines and employees of
// the production records, the filters the operator chose, and the reports built from them.
// Every filter value reaches the database as a bound value.

// The lists of the screen, read from VRO_REPORT.MDB.
struct ReportLists {
  bool databaseFound = false;
  bool databaseRead = false;  // false with databaseFound: damaged, locked or unreadable
  QString error;              // why it could not be read
  QStringList products;       // the part tables, in the database's order
  QStringList employees;      // USER_NAME of every record table, each once, no nulls
  QStringList machines;       // Machine_No, likewise
};
ReportLists GET_REPORT_TABLES(Station& st);

// The xdate of the first row of a product table; nothing for an empty name, a name with "-",
// a table that cannot be read or that has no row.
std::optional<QDate> GET_REPORT_START_DATE(Station& st, const QString& table);

// The part and the finish a product table is named after ("SASH_FRAME2~WHITE").
QString Product_Part(const QString& table);
QString Product_Finish(const QString& table);

// The operator's choice: "*" stands for ALL.
struct ReportFilter {
  QString part = QStringLiteral("*");
  QString machine = QStringLiteral("*");
  QString employee = QStringLiteral("*");
  QDate start;
  QDate end;
};

// The date-range buttons: RANGE starts at the first row of the first product (today when
// there is none, keeping the end), WEEKLY the last seven days, MONTHLY this month so far.
enum class DateRange { Range, Weekly, Monthly };
void Apply_Date_Range(Station& st, DateRange mode, const QString& firstProduct, QDate& start,
                      QDate& end);

// A report whose records cannot be read (the report database damaged or locked, a table
// missing) opens no window, since an empty report would read as a period without production:
// the operator is told which report could not be made and why, and the fault is logged.

// The stock usage of the records in the period ("Stock Usage Report By Line"); on build 25
// gathered from every record table into SUM_OPT first. Null (told) when that gathering
// fails or the records cannot be read.
ReportPtr Stock_Usage_Report(Station& st, const ReportFilter& f);
// One product table's rows of the period, the whole last day included ("Cutting List By
// Line"); null for an empty product, and (told) when its rows cannot be read.
ReportPtr Cutting_List_Report(Station& st, const QString& table, const QDate& start,
                              const QDate& end);
// The summaries: SUMMARY rebuilt for the filter, then the layout over it. Null (told) when
// SUMMARY could not be built or read.
ReportPtr Summary_Report(Station& st, const ReportFilter& f, bool byEmployee);
ReportPtr Cost_Savings_Report(Station& st, const ReportFilter& f, bool byEmployee);

// Writes a report into a PDF file of the program folder ("Export\Cutting Sequence.pdf"),
// replacing the old one; false when it could not be written.
bool Export_Report(Station& st, report::Report& r, const QString& file);

// Deletes every record of one product: its rows of OPTIMIZATION and its part table, in one
// transaction, so either both go or nothing does. False (logged) when nothing was deleted.
bool Delete_Product(Station& st, const QString& table);
