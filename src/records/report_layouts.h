#pragma once

#include <QString>
#include <memory>

#include "platform/report/report.h"

class Station;

// The report layouts of the production records, summaries, cost savings, drop racks and cut
// lists. Each function makes a new instance and runs its initialise code (data source,
// re-binding, captions, logo); the opener then sets what it hands over and shows it
// (Show_Report). Control names an opener may set:
//   lblTitle                    the title in the report header
//   txtStartDate, txtEndDate    the two page-header dates of the stock-usage, summary and
//                               cost-savings layouts (bound to stDATE and xdate in the
//                               summary and cost-savings layouts, set by the opener in the
//                               stock-usage layouts)
//   txtDate                     the date of rptDROP_BINS, rptDROP_LIST and rptCutlist
//   lblUnit                     the "in." beside the drop column of the stock-usage layouts
//   txtMachine, txtPart         the outer and inner group headers' texts
// The outer group of the two stock-usage layouts is group 0 (its groupBy may be changed
// before the report runs).

using ReportPtr = std::unique_ptr<report::Report>;

// Stock usage of the production records ("STOCK LENGTHS REQUIRED"); the opener sets the SQL.
ReportPtr rptStock_Usage(Station& st);
// One product table, or a cut plan ("CUTLIST BY LINE"); the opener sets the source.
ReportPtr rptStock_Usage2(Station& st);
// SUMMARY by line and by employee; in batch mode (a first row with TOTAL_DROP_USED 99999)
// the drop and stock captions read "BATCH" and "STOCK SIZE", and a toolbar click offers to
// close the report.
ReportPtr rptSUMMARY(Station& st);
ReportPtr rptSUMMARY2(Station& st);
// Cost savings of SUMMARY against COST, by employee and by line. Their initialise adds the
// missing COST rows; null when COST or SUMMARY cannot be read (logged).
ReportPtr rptCOSTSAVINGS(Station& st);
ReportPtr rptCOSTSAVINGS2(Station& st);
// The occupied slots of every rack (BIN_SUM of DROPBINS.mdb).
ReportPtr rptDROP_BINS(Station& st);
// The drops of the cut plan FINAL_LIST ("CUTTING INSTRUCTIONS").
ReportPtr rptDROP_LIST(Station& st);
// A cut list handed over as a record set ("Cut List Report").
ReportPtr rptCutlist(Station& st);

// The saving of one cost-savings row, in money: the yield gained over the historical yield
// (both in percent) on the length used (inches), by weight per foot and cost per pound.
double Cost_Savings(double currentYield, double historicalYield, double totalLengthInches,
                    double weightPerFoot, double costPerPound);

// A yield text of SUMMARY or COST ("95.50%") as a number of percent: its last character
// dropped; an empty text is 0.
double Yield_Percent(const QString& text);
