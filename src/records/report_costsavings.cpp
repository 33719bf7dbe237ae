/*
 * Builds the two cost-savings reports, by employee and by line, from one shared layout routine. It
 * first fills gaps in COST, because the queries join COST with SUMMARY and would otherwise miss
 * parts, then lays out the columns, groups and footers and attaches the query. The figures come
 * later, through callbacks on the report: each detail row computes its saving and adds it to two
 * running totals, which the group and report footers then show. Lengths stay in the station's unit
 * until a section is formatted, where they are turned into feet.
 */
#include <QSqlRecord>

#include "platform/db/station_db.h"
#include "records/report_layout_parts.h"
#include "records/report_layouts.h"
#include "records/summary_tables.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

using report::Control;
using report::Report;
using report::Section;
using report::Summary;

namespace {

// The part after the semicolon is for negative values, which appear in parentheses: -1250 as
// (1,250.00).
const QString kLengths = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kMoney = QStringLiteral("$#,##0.00;($#,##0.00)");

// The COST defaults a part gets when a cost-savings layout first meets it.
struct CostDefaults {
  double costPerFt, costPerLb;
};

// Adds a COST row for every part and finish of SUMMARY that has none, in one transaction:
// a further finish of a part that has its costs takes them over, a new part gets the
// defaults. (Only rows whose part and finish have costs are listed, so a finish without
// its own row would drop out of the report and its totals.) False (logged) when COST or
// SUMMARY cannot be read.
bool Add_Default_Costs(Station& st, const CostDefaults& d) {
  Database db;
  // Ends every failing step the same way. The message is built before the rollback, since that is
  // a database call too and could replace the last error.
  const auto failed = [&](const QString& step) {
    Write_Error_Log(st, "COST SAVINGS - " + step + " - " + db.lastError().description);
    db.rollback();
    return false;
  };
  if (!openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB")))
    return failed(QStringLiteral("open"));
  if (!db.transaction()) return failed(QStringLiteral("begin"));
  // The parts are read into a list in a block of their own, so that the select is closed before
  // rows are added to COST.
  QList<QPair<QString, QString>> parts;
  {
    auto q = db.select(QStringLiteral("SELECT NAME, FINISH FROM SUMMARY ORDER BY rowid"));
    if (!q) return failed(QStringLiteral("SUMMARY"));
    while (q->next()) parts << qMakePair(NULL_CHECK(q->value(0)), NULL_CHECK(q->value(1)));
  }
  for (const auto& [name, finish] : parts) {
    // Asked again for each SUMMARY row, inside the same transaction, so when a part and finish
    // occur twice the second one finds the row just added and is skipped.
    const QVariant found = db.scalar(
        QStringLiteral("SELECT count(*) FROM COST WHERE NAME = ? AND FINISH = ?"), {name, finish});
    // A count yields a number even when nothing matches, so an invalid value means that the query
    // failed.
    if (!found.isValid()) return failed(QStringLiteral("COST"));
    if (found.toInt() > 0) continue;
    // The order of these five values must match both the select below, which overwrites them by
    // index, and the column list of the insert. The yield is kept as text with its percent sign.
    QVariantList costs{d.costPerFt, QStringLiteral("92.00%"), 12, 1, d.costPerLb};
    {
      // The part's oldest COST row is the model, whatever its finish. If it has 4.50 per foot, the
      // added finish gets 4.50 too; with no such row the defaults above stand.
      auto q = db.select(QStringLiteral("SELECT COST_PER_FT, HISTORICAL_YIELD, USABLE_DROP, "
                                        "WT_PER_FT, COST_PER_LB FROM COST WHERE NAME = ? "
                                        "ORDER BY rowid LIMIT 1"),
                         {name});
      if (!q) return failed(QStringLiteral("COST"));
      if (q->next())
        for (int i = 0; i < costs.size(); ++i) costs[i] = q->value(i);
    }
    if (!db.exec(QStringLiteral("INSERT INTO COST (NAME, FINISH, COST_PER_FT, HISTORICAL_YIELD, "
                                "USABLE_DROP, WT_PER_FT, COST_PER_LB) VALUES (?,?,?,?,?,?,?)"),
                 QVariantList{name, finish} + costs))
      return failed(QStringLiteral("add ") + name);
  }
  // Nothing is kept unless every part went in; a failure at any step leaves COST as it was.
  if (!db.commit()) return failed(QStringLiteral("commit"));
  return true;
}

// Grouping by every selected column folds fully identical rows into one. A COST row without a
// SUMMARY match has a null NAME, and Not Like on null is not true, so HAVING drops it despite the
// left join. USER_NAME leads the sort because the outer group breaks on it; sorted otherwise, one
// employee would be split over several groups.
const char* kByEmployeeSql =
    "SELECT SUMMARY.NAME, SUMMARY.FINISH, SUMMARY.USER_NAME, SUMMARY.MACHINE_NO, "
    "SUMMARY.USER_ID, COST.COST_PER_FT, COST.WT_PER_FT, COST.COST_PER_LB, "
    "COST.HISTORICAL_YIELD, SUMMARY.Yield, SUMMARY.TOTAL_LENGTH_USED, SUMMARY.DROPS, "
    "SUMMARY.STICKS, SUMMARY.LOADS, SUMMARY.TOTAL_DROP_USED, SUMMARY.TOTAL_STOCK_USED, "
    "SUMMARY.xDATE, SUMMARY.xTIME, SUMMARY.stDATE"
    " FROM COST LEFT JOIN SUMMARY ON (COST.FINISH = SUMMARY.FINISH) AND (COST.NAME = "
    "SUMMARY.NAME)"
    " GROUP BY SUMMARY.NAME, SUMMARY.FINISH, SUMMARY.USER_NAME, SUMMARY.MACHINE_NO, "
    "SUMMARY.USER_ID, COST.COST_PER_FT, COST.WT_PER_FT, COST.COST_PER_LB, "
    "COST.HISTORICAL_YIELD, SUMMARY.Yield, SUMMARY.TOTAL_LENGTH_USED, SUMMARY.DROPS, "
    "SUMMARY.STICKS, SUMMARY.LOADS, SUMMARY.TOTAL_DROP_USED, SUMMARY.TOTAL_STOCK_USED, "
    "SUMMARY.xDATE, SUMMARY.xTIME, SUMMARY.stDATE"
    " HAVING (((SUMMARY.NAME) Not Like 'PART NAME'))"
    " ORDER BY SUMMARY.USER_NAME, SUMMARY.NAME, SUMMARY.FINISH, SUMMARY.MACHINE_NO";

// The same join and filter as above, but sorted by Machine_No first, which is the outer group of
// this layout. COST_PER_FT is not selected here.
const char* kByLineSql =
    "SELECT SUMMARY.USER_ID, SUMMARY.USER_NAME, SUMMARY.Machine_No, SUMMARY.NAME, "
    "SUMMARY.xDATE, SUMMARY.xTIME, SUMMARY.stDATE, SUMMARY.FINISH, COST.COST_PER_LB, "
    "COST.HISTORICAL_YIELD, SUMMARY.Yield, SUMMARY.TOTAL_LENGTH_USED, SUMMARY.DROPS, "
    "SUMMARY.STICKS, SUMMARY.LOADS, SUMMARY.TOTAL_DROP_USED, SUMMARY.TOTAL_STOCK_USED, "
    "COST.WT_PER_FT"
    " FROM COST LEFT JOIN SUMMARY ON (COST.FINISH = SUMMARY.FINISH) AND (COST.NAME = "
    "SUMMARY.NAME)"
    " GROUP BY SUMMARY.USER_ID, SUMMARY.USER_NAME, SUMMARY.Machine_No, SUMMARY.NAME, "
    "SUMMARY.xDATE, SUMMARY.xTIME, SUMMARY.stDATE, SUMMARY.FINISH, COST.COST_PER_LB, "
    "COST.HISTORICAL_YIELD, SUMMARY.Yield, SUMMARY.TOTAL_LENGTH_USED, SUMMARY.DROPS, "
    "SUMMARY.STICKS, SUMMARY.LOADS, SUMMARY.TOTAL_DROP_USED, SUMMARY.TOTAL_STOCK_USED, "
    "COST.WT_PER_FT"
    " HAVING (((SUMMARY.NAME) Not Like 'PART NAME'))"
    " ORDER BY SUMMARY.Machine_No, SUMMARY.USER_ID, SUMMARY.USER_NAME, SUMMARY.NAME, "
    "SUMMARY.FINISH";

// The six totals of a footer under their columns: units and lengths of stock, drops and all
// loads. A large total (a busy month) is printed smaller to stay inside its column.
void Add_Totals(Section& s, const QString& prefix, Summary summary) {
  // These positions and widths repeat those of the matching columns in Cost_Layout; a column moved
  // there has to be moved here as well.
  const struct {
    const char* field;
    double x, width;
    bool length;
  } totals[] = {{"STICKS", 152, 36, false}, {"TOTAL_STOCK_USED", 190, 52, true},
                {"DROPS", 244, 36, false},  {"TOTAL_DROP_USED", 282, 52, true},
                {"LOADS", 336, 36, false},  {"TOTAL_LENGTH_USED", 374, 56, true}};
  for (const auto& t : totals) {
    // The prefix keeps the group footer's controls ("sumSTICKS") apart from the report footer's
    // ("allSTICKS"), and Lengths_In_Feet finds the lengths again by the same names.
    Control& c = s.addField(prefix + t.field, t.field, {t.x, 2, t.width, 14},
                            t.length ? kLengths : QStringLiteral("0"));
    c.summary = summary;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    c.bold = true;
    c.shrinkToFit = true;
  }
}

// Footer lengths are totals in the display unit (`unitFactor` to the inch: the records of a
// metric station hold millimetres), shown in feet (plus `extra`).
void Lengths_In_Feet(Report& r, const QString& prefix, double unitFactor, double extra = 0) {
  // With a factor of 25.4, 3048 becomes 120 inches and then 10 feet. The detail rows are converted
  // here as well, under the prefix "txt". The result replaces the control's value, so a second
  // call on the same values would divide them again.
  for (const char* field : {"TOTAL_STOCK_USED", "TOTAL_DROP_USED", "TOTAL_LENGTH_USED"}) {
    Control& c = r.at(prefix + field);
    c.value = c.value.toDouble() / unitFactor / 12.0 + extra;
  }
}

ReportPtr Cost_Layout(Station& st, bool byEmployee) {
  // The defaults differ between the layouts and are stored in COST, so the layout that first meets
  // a new part decides its costs for both.
  const CostDefaults defaults = byEmployee ? CostDefaults{1, 2} : CostDefaults{2, 3};
  // Has to come before the query is run, so that the added rows are part of it. Callers get a null
  // report when it fails.
  if (!Add_Default_Costs(st, defaults)) return nullptr;

  auto r = New_Layout(
      st, byEmployee ? "COST SAVINGS ANALYSIS" : "VRO - Cost Savings Summary By Line",
      byEmployee ? "VRO - COST SAVINGS SUMMARY BY EMPLOYEE" : "VRO - COST SAVINGS SUMMARY BY LINE");
  r->at("lblTitle").rect.setWidth(560);
  Section& ph = r->pageHeader();
  ph.addLabel("lblStartDate", "REPORT START DATE:", {0, 0, 130, 14});
  ph.addField("txtStartDate", "stDATE", {135, 0, 70, 14}, "mm/dd/yy");
  ph.addLabel("lblEndDate", "REPORT END DATE:", {240, 0, 120, 14});
  ph.addField("txtEndDate", "xdate", {365, 0, 70, 14}, "mm/dd/yy");
  ph.addLabel("lblSticksPulled", "STICKS PULLED", {152, 20, 278, 14}).alignment = Qt::AlignCenter;
  ph.addLabel("lblStock", "STOCK", {152, 34, 90, 14}).alignment = Qt::AlignCenter;
  ph.addLabel("lblDrops", "DROPS", {244, 34, 90, 14}).alignment = Qt::AlignCenter;
  ph.addLabel("lblTotalLoaded", "TOTAL LOADED", {336, 34, 94, 14}).alignment = Qt::AlignCenter;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  // Add_Columns names each field "txt" plus its data field; the formatting code below relies on
  // names such as txtSavings and txtHISTORICAL_YIELD.
  Add_Columns(*r,
              {{"PRODUCT CODE", "NAME", 0, 85},
               {"FINISH", "FINISH", 88, 62},
               {"UNITS", "STICKS", 152, 36, "", right},
               {"LENGTH", "TOTAL_STOCK_USED", 190, 52, kLengths, right},
               {"UNITS", "DROPS", 244, 36, "", right},
               {"LENGTH", "TOTAL_DROP_USED", 282, 52, kLengths, right},
               {"UNITS", "LOADS", 336, 36, "", right},
               {"LENGTH", "TOTAL_LENGTH_USED", 374, 56, kLengths, right},
               {"COST PER LB", "COST_PER_LB", 434, 56, kMoney, right},
               {"HISTORICAL YIELD", "HISTORICAL_YIELD", 494, 62, "", right},
               {"CURRENT YIELD", "Yield", 560, 56, "0.00%", right},
               {"COST SAVINGS", "Savings", 620, 70, kMoney, right}},
              48, 24);
  Section& d = r->detail();
  Control& savings = r->at("txtSavings");
  savings.dataField.clear();  // computed row by row
  // Hidden copies of the row's raw values. The visible length is turned into feet before the
  // saving is computed, so the calculation needs hidTotalLength, which is left unconverted.
  for (const auto& [name, field] :
       std::vector<std::pair<QString, QString>>{{"hidTotalLength", "TOTAL_LENGTH_USED"},
                                                {"hidYield", "Yield"},
                                                {"hidCostPerFt", "COST_PER_FT"},
                                                {"hidWtPerFt", "WT_PER_FT"}}) {
    d.addField(name, field, {0, 0, 10, 14}).visible = false;
  }

  const QString outerColumn =
      byEmployee ? QStringLiteral("User_Name") : QStringLiteral("Machine_No");
  Section& outer = r->addGroup("ghOuter", outerColumn);
  outer.height = 20;
  if (byEmployee) outer.addLabel("lblEmployee", "EMPLOYEE NAME:", {0, 2, 120, 16}).bold = true;
  Add_Heading(outer, "txtOuter", outerColumn, {byEmployee ? 125.0 : 0.0, 2, 250, 16});
  r->addGroup("ghName", "Name");
  r->addGroup("ghFinish", "Finish");
  // Index 0 is the group added first, ghOuter. The name and finish groups get no content of their
  // own.
  Section& outerFooter = r->groupFooter(0);
  outerFooter.height = 22;
  outerFooter.addLabel("lblOuterSummary", "", {0, 2, 150, 14}).bold = true;
  Add_Totals(outerFooter, "sum", Summary::Group);
  // Bound to no column: the value is the running total, set when the footer is formatted.
  Control& outerSavings = outerFooter.addField("txtOuterSavings", "", {620, 2, 70, 14}, kMoney);
  outerSavings.alignment = right;
  outerSavings.shrinkToFit = true;
  Section& rf = r->reportFooter();
  rf.height = 22;
  rf.addLabel("lblGrandTotal", byEmployee ? "GRAND TOTAL" : "Grand Total", {0, 2, 150, 14}).bold =
      true;
  Add_Totals(rf, "all", Summary::All);
  Control& grandSavings = rf.addField("txtGrandSavings", "", {620, 2, 70, 14}, kMoney);
  grandSavings.alignment = right;
  grandSavings.shrinkToFit = true;

  r->databasePath = Station_File(st, "VRO_REPORT.mdb");
  r->recordSource = QString::fromLatin1(byEmployee ? kByEmployeeSql : kByLineSql);
  r->refresh();

  // The running totals of the instance.
  auto outerTotal = std::make_shared<double>(0);
  // Both totals are shared pointers because the callbacks outlive this function and must work on
  // the same two numbers.
  auto grandTotal = std::make_shared<double>(0);
  // Clears both totals, so that running the same report again does not add to the sums of the run
  // before.
  r->onReportStart = [outerTotal, grandTotal](Report& rep) {
    *outerTotal = 0;
    *grandTotal = 0;
    rep.orientation = QPageLayout::Landscape;
  };
  // Read once, when the layout is built; a later change of the station's unit does not reach this
  // report.
  const double uf = st.shell.params.unitFactor();
  // The work depends on the order of sections: the group header clears the outer total, the detail
  // rows add to it, and the group footer shows it. The grand total runs through all groups.
  r->onFormat = [outerTotal, grandTotal, byEmployee, uf](Report& rep, Section& s) {
    if (s.name == "ghOuter") {
      *outerTotal = 0;
    } else if (s.kind == report::SectionKind::Detail) {
      Lengths_In_Feet(rep, "txt", uf);
      const double current = Yield_Percent(NULL_CHECK(rep.at("hidYield").value));
      Control& historical = rep.at("txtHISTORICAL_YIELD");
      const double past = Yield_Percent(NULL_CHECK(historical.value));
      // The length goes in as inches, hence the division by the unit factor alone. The other
      // inputs are the two yields, the weight per foot and the cost per pound; the cost per foot
      // is not used.
      const double saving =
          Cost_Savings(current, past, rep.at("hidTotalLength").value.toDouble() / uf,
                       rep.at("hidWtPerFt").value.toDouble(), rep.value("COST_PER_LB").toDouble());
      rep.at("txtSavings").value = saving;
      *outerTotal += saving;
      *grandTotal += saving;
      // Any percent sign is taken off and one put back, so "92.00" and "92.00%" both show as
      // "92.00%". This comes after the number was read from the same control.
      QString shown = NULL_CHECK(historical.value).trimmed();
      if (shown.endsWith('%')) shown.chop(1);
      historical.value = shown + '%';
    } else if (s.name == "ghOuterFooter") {
      rep.at("lblOuterSummary").caption =
          rep.value(byEmployee ? "USER_NAME" : "Machine_No").toString() + " - Summary";
      rep.at("txtOuterSavings").value = *outerTotal;
      Lengths_In_Feet(rep, "sum", uf);
    } else if (s.kind == report::SectionKind::ReportFooter) {
      // The savings appear as summed; the extra 0.005 of the by-line layout goes onto the three
      // lengths in feet.
      rep.at("txtGrandSavings").value = *grandTotal;
      // The by-line grand total has always been shown rounded up by half a cent.
      Lengths_In_Feet(rep, "all", uf, byEmployee ? 0.0 : 0.005);
    }
  };
  return r;
}

}  // namespace

// Accepts the text with or without a percent sign: "92.00%" and "92" both give 92, and an empty
// text gives 0.
double Yield_Percent(const QString& text) {
  QString t = text.trimmed();
  if (t.endsWith('%')) t.chop(1);
  return Val(t);
}

ReportPtr rptCOSTSAVINGS(Station& st) {
  return Cost_Layout(st, true);
}

ReportPtr rptCOSTSAVINGS2(Station& st) {
  return Cost_Layout(st, false);
}
