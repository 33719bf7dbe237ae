#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/database.h"
#include "records/booking_result.h"

class Station;

// The production records of VRO_REPORT.MDB: a row for every stock length started and every
// piece cut, in the part table of the part and finish, and for every stock length started
// or removed in OPTIMIZATION.

// What one call records. BATCH is the record kind: 0 a cut piece (part table only), 1 a
// stock length started (part table and OPTIMIZATION), 2 or more a stock length removed
// (OPTIMIZATION only; the runs pass 3).
struct ReportRecord {
  QString JOB_NAME;
  QString NAME;
  QString FINISH;
  qint16 QTY = 1;
  float LENGTH = 0;
  QString BIN_INFO;  // piece: its tag; stock: where it came from
  QString ORDER;     // piece: its order; stock: the drop rack or "STOCK SIZE"; removed: "DISCARD"
  qint16 PATTERN = 1;
  QString YIELD;  // "87.5%"; 100 or more is stored as "99.99%" (and written back here)
  QString DROP;
  qint16 BATCH = 0;
  float PATTERN_LENGTH = 0;  // PATTERN_LENGTH of the cut-list row last booked
};

// One row ready to be written: columns and values in the same order.
struct ReportRow {
  QString table;
  QStringList columns;
  QVariantList values;

  // The row as the error log shows it: "TABLE: COLUMN=value, ...".
  QString text() const;
};

// The rows as the error log shows them, one after the other.
QString Rows_Text(const QList<ReportRow>& rows);

// The rows one record makes, in writing order: the record kind's rows, and on build 25 the
// rows of every alias name in the remarks of rail 1's material. Applies the yield guard
// (to `record` too), stamps date, time, operator and station, and repairs a station name
// shorter than 3 characters on a networked station (StationName.Log). Texts are cut to
// their column's width.
QList<ReportRow> Report_Rows(Station& st, ReportRecord& record);

// Writes the rows into the report database reached under `schema` of a caller's connection
// (empty: the connection's own database), making the record's part table, OPTIMIZATION and
// any other missing table first. Opens no transaction: the caller's holds the rows together.
BookingResult Write_Report_Rows(Database& db, const QString& schema, const QString& partTable,
                                const QList<ReportRow>& rows, const QDate& today);

// Records one stock length or piece in VRO_REPORT.MDB of the program folder, all its rows
// in one transaction. A failure is logged and repaired where it can be (a damaged database
// is restored from the station's server copy, a report table is completed) and the record
// written once more; what still fails is logged with its row and returned. Never shows a
// message.
BookingResult ADD_REPORT_DATA(Station& st, ReportRecord& record);
