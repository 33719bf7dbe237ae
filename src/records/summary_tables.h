#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/database.h"

class Station;

// The working table SUMMARY of VRO_REPORT.MDB: the production records condensed to one row
// per part and finish (loads, drop loads, lengths used, length-weighted yield), rebuilt for
// each summary report and read by the report layouts right after.

inline const QString kSummaryTable = QStringLiteral("SUMMARY");

// The sixteen SUMMARY columns, in order.
QList<ColumnDef> SummaryColumns();

// Makes table New_Name with the SUMMARY columns in the program folder's VRO_REPORT.MDB.
// Returns New_Name, also when the table is there already (left untouched); empty text
// when the database does not open or the table cannot be made.
QString CREATE_SUMMARY_TABLE(Station& st, const QString& New_Name);

// The tables GET_ADO_DATABASE_TABLES lists for a database of the station, as a list.
QStringList Database_Table_List(Station& st, const QString& database);

// A filter of the report screens in the form the engine's LIKE takes with "ESCAPE '\'":
// "*" any text, "?" one character, everything else literal ("100%_A" matches itself only).
QString Like_Pattern(const QString& pattern);

// Part names are compared as the part tables name them (blanks removed, "-" made "_"), so
// the part of a product table finds its records: "NAME_MATCH LIKE ? ESCAPE '\'" with
// Name_Pattern(part).
inline const QString kNameMatch = QStringLiteral("REPLACE(REPLACE(NAME, ' ', ''), '-', '_')");
QString Name_Pattern(const QString& part);

// What a summary takes: the filter patterns ("*" for all) and the days of the period, the
// whole first day through the end of the last.
struct SummaryFilter {
  QString job = QStringLiteral("*");
  QString name = QStringLiteral("*");
  QString finish = QStringLiteral("*");
  QDate start;
  QDate end;
  QString user = QStringLiteral("*");     // Individual_SUMMARY_REPORT only
  QString machine = QStringLiteral("*");  // Individual_SUMMARY_REPORT only
};

// Rebuilds SUMMARY from the stock-length rows of every OPTIMIZATION table of the report
// database: one row per part and finish, every row one load. The old rows are replaced in
// one transaction, so a failing build leaves the last summary. False (logged) when the
// report database cannot be opened or SUMMARY cannot be written.
bool SUMMARY_REPORT(Station& st, const SummaryFilter& filter);

// The same filtered by operator and machine, every row counting QTY loads, stamped with the
// group's operator and this station's name. With `fresh` the table is emptied first,
// otherwise the rows are added to it.
bool Individual_SUMMARY_REPORT(Station& st, const SummaryFilter& filter, bool fresh);

// The yield by stock size of OPTIONS.MDB's YIELD_REPORT (SIZE in whole inches, YIELD as
// "85.5%", loads), written afresh to YIELD_REPORT_AVG.DAT: one line "size,mean
// yield,loads" for every whole size from the smallest to the largest, the mean weighted by
// the loads (0 for a size without loads). Nothing in the program fills that table or calls
// this. False, logged and the file left as it was, when the table cannot be read, is empty,
// or spans more than 500 sizes.
bool YIELD_REPORT_AVERAGE(Station& st);
