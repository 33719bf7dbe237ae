/*
 * Builds the printable report layouts: each builder takes a common starting layout, adds labels,
 * columns and groups, and returns it for the caller to complete and show. What depends on the row
 * at hand is left to handlers, which the report calls later as it formats a section or a toolbar
 * button is clicked. Handlers find sections and controls by name, so a renamed one must be changed
 * there too. They hold the station by reference, so it must outlive the reports. Some builders
 * query their data while building; others leave the source to the caller.
 */
#include "records/report_layouts.h"

#include "records/report_layout_parts.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "shell/builds.h"

using report::Control;
using report::Report;
using report::Section;

namespace {

// Two decimals with thousands separators, negatives in parentheses: 1234.5 prints as 1,234.50 and
// -3 as (3.00).
const QString kLengths = QStringLiteral("#,##0.00;(#,##0.00)");

// The stock-usage page header's dates, which the opener fills.
void Add_Period(Report& r, bool bound) {
  Section& ph = r.pageHeader();
  ph.addLabel("lblStartDate", "REPORT START DATE:", {0, 0, 130, 14});
  ph.addField("txtStartDate", bound ? "stDATE" : "", {135, 0, 70, 14}, "mm/dd/yy");
  ph.addLabel("lblEndDate", "REPORT END DATE:", {240, 0, 120, 14});
  ph.addField("txtEndDate", bound ? "xdate" : "", {365, 0, 70, 14}, "mm/dd/yy");
}

// The outer group header's one text and the inner group header's part, with its picture.
void Add_Groups(Report& r, const QString& outer, const QString& inner) {
  // Groups are numbered in the order they are added, so the outer one must come first: the footers
  // below and openers that change group 0 count on it.
  Section& g0 = r.addGroup("ghMachine", outer);
  g0.height = 20;
  Add_Heading(g0, "txtMachine", outer, {0, 2, 300, 16});
  Section& g1 = r.addGroup("ghPart", inner);
  g1.height = 22;
  g1.addPicture("imgPart", {0, 1, 20, 20});
  Add_Heading(g1, "txtPart", inner, {24, 3, 300, 16});
  r.groupFooter(0).height = 6;
  r.groupFooter(1).height = 4;
}

}  // namespace

double Cost_Savings(double currentYield, double historicalYield, double totalLengthInches,
                    double weightPerFoot, double costPerPound) {
  // Yields are in percent, hence the division by 100, and inches become feet to match the weight.
  // Yields of 95 and 90 on 1200 inches, at 2 pounds per foot and 3 per pound, give 5 * 100 * 2 * 3
  // / 100 = 30. A yield below the historical one gives a negative saving.
  return (currentYield - historicalYield) * (totalLengthInches / 12.0) * weightPerFoot *
         costPerPound / 100.0;
}

// The records hold the drops in the station's display unit: millimetres on a metric station.
static QString Drop_Unit_Text(const Station& st) {
  return st.shell.params.METRIC != 0 ? QStringLiteral("mm") : QStringLiteral("in.");
}

// Sets the database but no record source; the caller's SQL must deliver the columns named below,
// plus Machine_No and NAME for the groups.
ReportPtr rptStock_Usage(Station& st) {
  auto r = New_Layout(st, "STOCK LENGTHS REQUIRED", "VRO - STOCK USAGE BY LINE");
  Add_Period(*r, false);
  Add_Columns(*r, {{"DATE", "xDATE", 0, 70, "mm/dd/yy"},
                   {"FINISH", "FINISH", 75, 110},
                   {"STOCK", "LENGTH", 190, 70, kLengths, Qt::AlignRight},
                   {"QTY", "QTY", 265, 45, "", Qt::AlignRight},
                   {"YIELD", "YIELD", 320, 70, "", Qt::AlignRight},
                   {"CUT OFF", "DROP", 400, 70, kLengths, Qt::AlignRight}});
  r->detail().addLabel("lblUnit", Drop_Unit_Text(st), {474, 0, 30, 14});
  Add_Groups(*r, "Machine_No", "NAME");
  r->databasePath = Station_File(st, "VRO_REPORT.mdb");
  r->onFormat = [&st](Report& rep, Section& s) {
    if (s.name == "ghMachine") {
      rep.at("txtMachine").value = "Line Number - " + rep.value("Machine_No").toString();
    } else if (s.name == "ghPart") {
      rep.at("txtPart").value = "Product Code - " + rep.value("NAME").toString();
      Load_Part_Picture(st, rep, "imgPart");
    }
  };
  return r;
}

// Sets neither database nor record source. The columns are laid out for a line report and then
// partly rebound for Site100, where the controls keep their first names: txtYIELD then shows
// BIN_INFO and txtDROP shows ORDER.
ReportPtr rptStock_Usage2(Station& st) {
  auto r = New_Layout(st, "CUTLIST BY LINE", "VRO - CUTLIST BY LINE");
  Add_Period(*r, false);
  Add_Columns(*r, {{"FINISH", "FINISH", 0, 120},
                   {"STOCK", "LENGTH", 130, 80, kLengths, Qt::AlignRight},
                   {"QUANTITY", "QTY", 220, 70, kLengths, Qt::AlignRight},
                   {"YIELD", "YIELD", 300, 80, "", Qt::AlignRight},
                   {"DROP LENGTH ", "DROP", 390, 80, kLengths, Qt::AlignRight}});
  r->detail().addLabel("lblUnit", Drop_Unit_Text(st), {474, 0, 30, 14});
  Add_Groups(*r, "Machine_No", "NAME");
  const bool site100 = st.shell.machineRecord.Mfg_Number == Build::Site100;
  if (site100) {
    r->at("txtMachine").dataField = "PATTERN";
    r->at("txtYIELD").dataField = "BIN_INFO";
    r->at("lblYIELD").caption = "BIN";
    Control& drop = r->at("txtDROP");
    drop.dataField = "ORDER";
    // ORDER is no length, so the number format must not stay on its column.
    drop.outputFormat.clear();
    r->at("lblDROP").caption = "ORDER";
  }
  r->onFormat = [&st, site100](Report& rep, Section& s) {
    if (s.name == "ghMachine") {
      Control& machine = rep.at("txtMachine");
      // Reads whichever field the control is bound to now, so the value follows the PATTERN
      // rebinding above, while the prefix depends on the site alone.
      machine.value = QString(site100 ? "Pattern - " : "Line Number - ") +
                      rep.value(machine.dataField).toString();
    } else if (s.name == "ghPart") {
      rep.at("txtPart").value = "Product Code - " + rep.value("NAME").toString();
      Load_Part_Picture(st, rep, "imgPart");
    }
  };
  return r;
}

namespace {

// Builds both summary reports. The query runs at once because the captions depend on the first
// row, so SUMMARY must be filled before this is called.
ReportPtr Summary_Layout(Station& st, bool byEmployee) {
  auto r = New_Layout(
      st, byEmployee ? "SUMMARY REPORT BY EMPLOYEE" : "SUMMARY REPORT BY LINE",
      byEmployee ? "VRO - SUMMARY REPORT  BY EMPLOYEE" : "VRO - SUMMARY REPORT  BY LINE");
  Add_Period(*r, true);
  Add_Columns(*r, {{"PRODUCT CODE", "NAME", 0, 130},
                   {"FINISH", "FINISH", 135, 100},
                   {"YIELD", "Yield", 240, 70, "", Qt::AlignRight},
                   {"LOADS", "LOADS", 315, 60, "", Qt::AlignRight},
                   {"STOCK LOADS", "STICKS", 380, 75, "", Qt::AlignRight},
                   {"DROP LOADS", "DROPS", 460, 75, "", Qt::AlignRight}});
  Add_Groups(*r, byEmployee ? "USER_NAME" : "Machine_No", "NAME");
  r->databasePath = Station_File(st, "VRO_REPORT.mdb");
  r->recordSource = "SUMMARY";
  r->refresh();
  r->moveFirst();
  // A total of 99999 in the first row marks a batch run; that row alone decides for the whole
  // report.
  if (r->value("Total_DROP_USED").toDouble() == 99999) {
    r->at("lblDROPS").caption = "BATCH";
    r->at("lblSTICKS").caption = "STOCK SIZE";
    if (!byEmployee) r->at("lblTitle").caption = "BATCH SUMMARY REPORT";
  }
  const bool site100 = st.shell.machineRecord.Mfg_Number == Build::Site100;
  r->onFormat = [&st, byEmployee, site100](Report& rep, Section& s) {
    if (s.name == "ghMachine") {
      Control& outer = rep.at("txtMachine");
      if (byEmployee) {
        outer.value = "EMPLOYEE - " + rep.value("USER_NAME").toString();
      } else {
        outer.value = "LINE NO. - " + rep.value("Machine_No").toString();
        outer.visible = !site100;
      }
    } else if (s.name == "ghPart") {
      Load_Part_Picture(st, rep, "imgPart");
    }
  };
  r->onToolbarClick = [&st, byEmployee, site100](Report& rep, const QString&) {
    // The caption set above doubles as the batch flag, so rewording it there without changing this
    // test would stop the toolbar from closing the report. Whichever button was clicked, the
    // employee report closes without a question, while the line report asks first and on Site100
    // ignores the click.
    if (rep.at("lblDROPS").caption != "BATCH") return;
    if (byEmployee) {
      rep.requestClose();
    } else if (!site100 && MsgBox(st.dialogs(), "ARE YOU FINISHED WITH THIS REPORT",
                                  msgbox::YesNo) == msgbox::Yes) {
      rep.requestClose();
    }
  };
  return r;
}

}  // namespace

ReportPtr rptSUMMARY(Station& st) {
  return Summary_Layout(st, false);
}

ReportPtr rptSUMMARY2(Station& st) {
  return Summary_Layout(st, true);
}

ReportPtr rptDROP_BINS(Station& st) {
  auto r = New_Layout(st, "DROP BINS INVENTORY BY LINE", "VRO - DROP BIN INVENTORY");
  Section& ph = r->pageHeader();
  ph.addLabel("lblReportDate", "REPORT  DATE:", {0, 0, 100, 14});
  ph.addField("txtDate", "", {105, 0, 80, 14}, "mm/dd/yy");
  ph.addLabel("lblDropBins", "", {220, 0, 200, 14}).bold = true;
  Add_Columns(*r, {{"PRODUCT CODE", "NAME", 0, 130},
                   {"FINISH", "FINISH", 135, 100},
                   {"LENGTH", "LENGTH", 240, 70, "", Qt::AlignRight},
                   {"QUANTITY", "QTY", 315, 60, "", Qt::AlignRight},
                   {"BIN NUMBER", "BIN_NUMBER", 380, 75, "", Qt::AlignRight},
                   {"SLOT", "SLOT", 460, 60, "", Qt::AlignRight}});
  Section& rack = r->addGroup("ghRack", "BIN_NAME");
  rack.height = 22;
  rack.addPicture("imgPart", {0, 1, 20, 20});
  Add_Heading(rack, "txtRack", "BIN_NAME", {24, 3, 300, 16});
  r->groupFooter(0).height = 6;
  r->databasePath = Station_File(st, "DROPBINS.mdb");
  // BIN_NUMBER is cast so that bins sort by number: as text, 10 would come before 2. BIN_NAME
  // sorts first to keep a rack's rows together under its group header.
  r->recordSource =
      "SELECT * FROM [BIN_SUM] ORDER BY [BIN_NAME] asc, CAST([BIN_NUMBER] AS INTEGER) asc;";
  r->refresh();
  r->at("lblDropBins").caption = "DROP BINS";
  r->onFormat = [&st](Report& rep, Section& s) {
    if (s.name == "ghRack") Load_Part_Picture(st, rep, "imgPart");
  };
  return r;
}

ReportPtr rptDROP_LIST(Station& st) {
  auto r = New_Layout(st, "CUTTING INSTRUCTIONS", "VRO - DROP LIST", false);
  Section& ph = r->pageHeader();
  ph.addLabel("lblProject", "PROJECT:", {0, 0, 60, 14});
  ph.addField("txtProject", "PROJECT_NAME", {60, 0, 250, 14});
  // The date is fixed when the layout is built, whereas rptCutlist sets its date each time a page
  // header is formatted.
  ph.addLabel("lblDate", st.clock().now().date().toString("MM/dd/yy"), {400, 0, 100, 14});
  Add_Columns(*r, {{"PRODUCT CODE", "NAME", 0, 130},
                   {"FINISH", "FINISH", 135, 100},
                   {"LENGTH", "DROP", 240, 80, "", Qt::AlignRight},
                   {"QUANTITY", "Qty", 330, 70, "", Qt::AlignRight},
                   {"PATTERN", "PATTERN", 410, 70, "", Qt::AlignRight}});
  Section& part = r->addGroup("ghPart", "NAME");
  part.height = 20;
  Add_Heading(part, "txtPart", "NAME", {0, 2, 300, 16});
  r->databasePath = Station_File(st, "cutlist.mdb");
  // Rows alike in all six columns come out once; a different Qty or PATTERN keeps both. Sorting by
  // NAME gathers the rows of a part for the ghPart group, and DROP is bracketed because it is an
  // SQL keyword.
  r->recordSource =
      "SELECT DISTINCT PATTERN, [DROP], NAME, FINISH, PROJECT_NAME, Qty FROM FINAL_LIST ORDER BY "
      "NAME";
  return r;
}

// Sets no database or record source and adds no groups; the rows handed over need fields with the
// names listed below.
ReportPtr rptCutlist(Station& st) {
  auto r = New_Layout(st, "Cut List Report", "CUT LIST", false, false);
  r->pageHeader().addLabel("lblDate", "", {400, 0, 100, 14});
  Add_Columns(*r, {{"MATERIAL", "NAME", 0, 110},
                   {"FINISH", "FINISH", 115, 80},
                   {"LENGTH", "LENGTH", 200, 60, "", Qt::AlignRight},
                   {"QTY", "QTY", 265, 35, "", Qt::AlignRight},
                   {"CUT", "QTY_CUT", 305, 35, "", Qt::AlignRight},
                   {"BIN", "BIN_INFO", 350, 70},
                   {"ORDER", "ORDER", 425, 110}});
  r->onFormat = [&st](Report& rep, Section& s) {
    if (s.kind == report::SectionKind::PageHeader)
      rep.at("lblDate").caption = st.clock().now().date().toString("MM/dd/yy");
  };
  return r;
}
