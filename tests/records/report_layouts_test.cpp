/*
 * Tests the reports made from the record databases: the builders that condense OPTIMIZATION rows
 * into SUMMARY, the layouts that print them, and the product lists, date ranges and deletes around
 * them. The tests write rows with Add() or AddSummary(), call a builder or layout function, then
 * compare SUMMARY as text or run the report and look through its page items. A layout function
 * hands back a report that has not run, so its texts and row count are read after run() or
 * Texts(). Build number and metric setting change some layouts and are set before the report is
 * made.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include "common/scripted_dialogs.h"
#include "platform/report/report_preview.h"
#include "records/adv_reports.h"
#include "records/report_fixture.h"
#include "records/report_layouts.h"
#include "shell/builds.h"

namespace {

void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{' << l.join(" | ").toStdString() << '}';
}

SummaryFilter Period(QDate start, QDate end) {
  SummaryFilter f;
  f.start = start;
  f.end = end;
  return f;
}

// Add() dates its rows 2026-12-14 10:00:00 unless told otherwise, so they fall inside a period of
// this one day.
const QDate kDay(2026, 12, 14);

using SummaryTables = ReportFixture;

TEST_F(SummaryTables, OneRowPerPartAndFinishWithLoadsDropsAndTheLengthWeightedYield) {
  Add({.length = 240});
  Add({.length = 240});
  Add({.length = 120, .order = "SHORTS", .yield = "60.00%"});
  Add({.name = "B", .length = 100});
  Add({.name = "B", .length = 100, .when = "2026-12-13 23:59:59"});  // before the period
  ASSERT_TRUE(SUMMARY_REPORT(st, Period(kDay, kDay)));
  // A: 480 inches of stock at 90% and 120 of shorts at 60% give (480 x 90 + 120 x 60) / 600 = 84%.
  // An order of SHORTS counts as a drop, the other rows as sticks.
  EXPECT_EQ(Summary(),
            QStringList({"A WHITE 3 1 2 600 120 480 84.00%", "B WHITE 1 0 1 100 0 100 90.00%"}));

  // Each row counts QTY loads; the operator's group and this station are stamped.
  SummaryFilter f = Period(kDay, kDay);
  f.name = "A";
  f.user = "USER";
  f.machine = "LINE1";
  Database db;
  ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
  // Doubling QTY doubles counts and lengths but leaves the weighted yield at 84%.
  ASSERT_TRUE(db.exec("UPDATE OPTIMIZATION SET QTY = 2"));
  ASSERT_TRUE(Individual_SUMMARY_REPORT(st, f, true));
  EXPECT_EQ(Summary(), QStringList({"A WHITE 6 2 4 1200 240 960 84.00%"}));
  // Machine_No is LINE9, the station name set by the fixture, although the records were filtered
  // by LINE1.
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), "SELECT USER_NAME, Machine_No FROM SUMMARY"),
            QStringList({"USER LINE9"}));
  // Without fresh the next call adds its rows.
  f.name = "B";
  ASSERT_TRUE(Individual_SUMMARY_REPORT(st, f, false));
  EXPECT_EQ(Summary().size(), 2);
}

TEST_F(SummaryTables, ThePeriodRunsFromTheFirstDaysStartToTheLastDaysEnd) {
  const struct {
    const char* when;
    bool in;
  } cases[] = {{"2026-12-09 23:59:59", false},
               {"2026-12-10 00:00:00", true},
               {"2026-12-14 23:59:59", true},
               {"2026-12-15 00:00:00", false}};
  // The time text doubles as the part name, so each record forms its own group and a summary row
  // tells which record got in.
  for (const auto& c : cases) Add({.name = c.when, .when = c.when});
  ASSERT_TRUE(SUMMARY_REPORT(st, Period(QDate(2026, 12, 10), kDay)));
  QStringList in;
  for (const auto& c : cases)
    if (c.in) in << QString(c.when) + " WHITE 1 0 1 240 0 240 90.00%";
  EXPECT_EQ(Summary(), in);

  // No row in the period: SUMMARY is there and empty.
  ASSERT_TRUE(SUMMARY_REPORT(st, Period(QDate(2025, 1, 1), QDate(2025, 1, 2))));
  EXPECT_TRUE(Summary().isEmpty());
}

// Order files may spell one part or finish in another letter case; the records then come
// sorted together, interleaved, and each stays one group with all its loads.
TEST_F(SummaryTables, APartOrFinishWrittenInAnotherLetterCaseIsOneGroup) {
  Add({.name = "SASH", .length = 240});
  Add({.name = "sash", .finish = "white", .length = 120, .order = "SHORTS", .yield = "60.00%"});
  Add({.name = "SASH", .length = 240});
  Add({.name = "Sash", .qty = 2});
  ASSERT_TRUE(SUMMARY_REPORT(st, Period(kDay, kDay)));
  // SUMMARY_REPORT counts the QTY 2 row once: 4 rows, 840 inches, (720 x 90 + 120 x 60) / 840 =
  // 85.71%. The group is shown in the spelling SASH WHITE.
  EXPECT_EQ(Summary(), QStringList({"SASH WHITE 4 1 3 840 120 720 85.71%"}));
  // The individual builder counts QTY loads of the same one group.
  ASSERT_TRUE(Individual_SUMMARY_REPORT(st, Period(kDay, kDay), true));
  // With QTY counted, that row brings 2 loads and 480 inches: (960 x 90 + 120 x 60) / 1080 =
  // 86.67%.
  EXPECT_EQ(Summary(), QStringList({"SASH WHITE 5 1 4 1080 120 960 86.67%"}));
}

TEST_F(SummaryTables, FiltersAreValuesNotSqlAndAPartTableFindsItsRecords) {
  Add({.name = "SASH-FRAME 2"});
  Add({.name = "SASHXFRAME2"});  // "_" of the table name is no wildcard
  Add({.name = "C", .user = "O'BRIEN"});
  SummaryFilter f = Period(kDay, kDay);
  // The filter is the part as read back from a table name, and it still has to match the record
  // spelled with a hyphen and a space.
  f.name = Product_Part(Part_Report_Table_Name("SASH-FRAME 2", "WHITE"));
  ASSERT_TRUE(Individual_SUMMARY_REPORT(st, f, true));
  EXPECT_EQ(Summary(), QStringList({"SASH-FRAME 2 WHITE 1 0 1 240 0 240 90.00%"}));

  // An asterisk stands for no filter on the part, which leaves the employee to decide.
  f.name = "*";
  f.user = "O'BRIEN";
  ASSERT_TRUE(Individual_SUMMARY_REPORT(st, f, true));
  EXPECT_EQ(Summary(), QStringList({"C WHITE 1 0 1 240 0 240 90.00%"}));
  // Taken as a plain value this matches no employee; spliced into the SQL text, its OR would let
  // other employees' records in.
  f.user = "x' OR '1'='1";
  ASSERT_TRUE(Individual_SUMMARY_REPORT(st, f, true));
  EXPECT_TRUE(Summary().isEmpty());
}

TEST(CostSavings, SavingOfARow) {
  // 3.5 points of yield on 1200 inches, or 100 feet, at 1 lb per foot and $2 per lb: 3.5 / 100 x
  // 100 x 1 x 2 = 7.00. A yield under the historical 92 gives a loss, here -4.00.
  EXPECT_NEAR(Cost_Savings(95.5, 92, 1200, 1, 2), 7.00, 1e-9);
  EXPECT_NEAR(Cost_Savings(90, 92, 1200, 1, 2), -4.00, 1e-9);
  EXPECT_DOUBLE_EQ(Yield_Percent("95.50%"), 95.5);
  EXPECT_DOUBLE_EQ(Yield_Percent(""), 0);
}

class ReportLayouts : public ReportFixture {
 protected:
  // A SUMMARY row as the builders write it.
  void AddSummary(const QString& name, const QString& finish, const QString& yield, double total,
                  const QString& user, const QString& machine = "LINE1", double drops = 0) {
    // Called before each insert, so it has to leave the rows of earlier calls in place; tests that
    // total several rows depend on that.
    ASSERT_FALSE(CREATE_SUMMARY_TABLE(st, "SUMMARY").isEmpty());
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    // The total is split into drops and the remaining stock length; LOADS, DROPS and STICKS are
    // fixed texts that do not follow from it.
    ASSERT_TRUE(db.exec(
        "INSERT INTO SUMMARY (NAME, FINISH, LOADS, Yield, DROPS, STICKS, TOTAL_LENGTH_USED, "
        "TOTAL_DROP_USED, TOTAL_STOCK_USED, xDATE, stDATE, USER_NAME, Machine_No) "
        "VALUES (?,?,'5',?,'1','4',?,?,?,'2026-12-14 09:00:00','2026-12-01 00:00:00',?,?)",
        {name, finish, yield, total, drops, total - drops, user, machine}));
  }
  QString Texts(report::Report& r) {
    EXPECT_TRUE(r.run()) << r.lastError().toStdString();
    // The bars let a test match a whole item: "|100.00|" does not match inside 1,100.00.
    return r.texts().join('|');
  }
};

TEST_F(ReportLayouts, CostSavingsTotalPerEmployeeAndOverAll) {
  AddSummary("P1", "WHITE", "97.00%", 1200, "ANN");
  AddSummary("P2", "WHITE", "97.00%", 1200, "BOB");
  AddSummary("P3", "WHITE", "90.00%", 1200, "BOB");
  ReportPtr r = rptCOSTSAVINGS(st);
  ASSERT_TRUE(r);
  const QString texts = Texts(*r);
  EXPECT_EQ(r->orientation, QPageLayout::Landscape);
  // [^$]* cannot step over a dollar sign, so the match is the first amount after the caption. ANN
  // saves 5% of 100 feet at $2, $10.00; BOB's second part loses $4.00, which leaves $6.00.
  EXPECT_TRUE(texts.contains(QRegularExpression(R"(ANN - Summary\|[^$]*\|\$10\.00\|)")))
      << texts.toStdString();
  EXPECT_TRUE(texts.contains(QRegularExpression(R"(BOB - Summary\|[^$]*\|\$6\.00\|)")))
      << texts.toStdString();
  EXPECT_TRUE(texts.contains(QRegularExpression(R"(GRAND TOTAL\|[^$]*\|\$16\.00)")))
      << texts.toStdString();
  EXPECT_TRUE(texts.contains("($4.00)"));   // below the historical yield
  EXPECT_TRUE(texts.contains("|100.00|"));  // 1200 inches shown in feet
  // The defaults of this layout went into COST for every part met.
  EXPECT_EQ(Query_Texts(
                t.path("VRO_REPORT.MDB"),
                "SELECT NAME, COST_PER_FT, HISTORICAL_YIELD, COST_PER_LB FROM COST ORDER BY NAME"),
            QStringList({"P1 1 92.00% 2", "P2 1 92.00% 2", "P3 1 92.00% 2"}));
}

// A busy period's totals run to six figures of feet and five of sticks: every total stays
// inside its column, so none runs into the one beside it ("15001300,020.00").
TEST_F(ReportLayouts, LargeCostSavingsTotalsStayInsideTheirColumns) {
  for (int i = 0; i < 3; ++i)
    AddSummary(QString("P%1").arg(i), "WHITE", "91.00%", 4800240.0, "ANN", "LINE1", 1200120.0);
  // At 72 dots per inch one pixel is one point, so the measured text widths can be compared with
  // the item rectangles.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(qRound(72 / 0.0254));
  device.setDotsPerMeterY(qRound(72 / 0.0254));
  for (const bool byEmployee : {true, false}) {
    SCOPED_TRACE(byEmployee);
    ReportPtr r = byEmployee ? rptCOSTSAVINGS(st) : rptCOSTSAVINGS2(st);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->run());
    // The footers' figures (right-aligned), each as far as its text reaches.
    QList<double> footers;
    for (const report::PageItem& item : r->pages().last().items)
      if (item.text.endsWith(" - Summary") ||
          item.text.compare("GRAND TOTAL", Qt::CaseInsensitive) == 0)
        footers << item.rect.top();
    ASSERT_EQ(footers.size(), 2);  // the outer group's footer and the grand total
    for (const double top : footers) {
      QList<QPair<double, double>> figures;
      for (const report::PageItem& item : r->pages().last().items) {
        // The footer's top edge picks out its row, and right alignment separates the figures from
        // the caption.
        if (item.rect.top() != top || !(item.alignment & Qt::AlignRight)) continue;
        QFont font(r->fontFamily);
        font.setPointSizeF(item.fontSize);
        font.setBold(item.bold);
        const double width = QFontMetricsF(font, &device).horizontalAdvance(item.text);
        // The left edge comes from the measured text, not the rectangle, because a figure too wide
        // for its column reaches out to the left.
        figures << qMakePair(item.rect.right() - width, item.rect.right());
      }
      std::sort(figures.begin(), figures.end());
      // A missing figure would widen the gaps and let the neighbour check below pass too easily.
      ASSERT_EQ(figures.size(), 7);
      for (int i = 1; i < figures.size(); ++i)
        EXPECT_LE(figures[i - 1].second, figures[i].first + 0.01) << i;
    }
    EXPECT_TRUE(r->texts().contains("1,200,060.00")) << r->texts().join('|').toStdString();
  }
}

// A metric station's records hold millimetres: its feet and savings are the inch station's.
TEST_F(ReportLayouts, CostSavingsOfAMetricStationCountTheFeetOfItsMillimetres) {
  // The factor turns 30480 mm back into 1200 inches; taken for inches they would print as 2540.00
  // feet.
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  AddSummary("P1", "WHITE", "97.00%", 1200 * 25.4, "ANN", "LINE1", 240 * 25.4);
  for (const bool byEmployee : {true, false}) {
    ReportPtr r = byEmployee ? rptCOSTSAVINGS(st) : rptCOSTSAVINGS2(st);
    ASSERT_TRUE(r);
    const QString texts = Texts(*r);
    // 1200 inches are 100 ft, 240 of them from drops; (97 - 92) x 100 ft x 1 lb/ft x $2/lb.
    EXPECT_TRUE(texts.contains("|100.00|")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("|20.00|")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("|$10.00|")) << texts.toStdString();
  }
}

// Costs are looked up by part and finish: a finish without its own row would drop out of
// the report and its totals.
TEST_F(ReportLayouts, EveryFinishOfAPartIsCostedAtThePartsCosts) {
  AddSummary("P1", "WHITE", "95.50%", 1200, "ANN");
  // This first report is made for its side effect: it writes the COST row of P1 WHITE, which the
  // update below then changes.
  ASSERT_TRUE(rptCOSTSAVINGS2(st));
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(db.exec("UPDATE COST SET COST_PER_LB = 4 WHERE NAME = 'P1'"));
  }
  AddSummary("P1", "TAN", "95.50%", 1200, "ANN");
  AddSummary("P2", "TAN", "95.50%", 1200, "ANN");

  ReportPtr r = rptCOSTSAVINGS2(st);
  ASSERT_TRUE(r);
  const QString texts = Texts(*r);
  // P1 TAN takes over the $4 already set for P1, while P2, new to COST, gets the default of this
  // layout, $3.
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"),
                        "SELECT NAME, FINISH, COST_PER_LB FROM COST ORDER BY NAME, FINISH"),
            QStringList({"P1 TAN 4", "P1 WHITE 4", "P2 TAN 3"}));
  EXPECT_TRUE(texts.contains("|WHITE|"));
  EXPECT_TRUE(texts.contains("|TAN|"));
  // (95.5 - 92) x 100 ft x 1 lb/ft x $/lb / 100, at $4, $4 and $3
  EXPECT_TRUE(texts.contains(QRegularExpression(R"(LINE1 - Summary\|[^$]*\|\$38\.50)")))
      << texts.toStdString();
}

TEST_F(ReportLayouts, CostSavingsWithoutItsTablesShowsNothing) {
  ReportPtr r = rptCOSTSAVINGS(st);  // no SUMMARY yet
  // Without SUMMARY the function returns a null report, and the fixture's capturing viewer
  // confirms that nothing was displayed.
  EXPECT_FALSE(r);
  EXPECT_TRUE(shown->shown.empty());
}

TEST_F(ReportLayouts, BatchSummaryRecaptionsAndOffersToCloseOnAnyToolbarButton) {
  AddSummary("P1", "WHITE", "95.50%", 1200, "ANN", "LINE1", 99999);
  // Of these cases only the by-line summary on Site0 asks before closing. By employee the first
  // button closes at once, and on Site100 it neither asks nor closes.
  const struct {
    bool byEmployee;
    qint16 build;
    bool asks;
  } cases[] = {
      {false, Build::Site0, true}, {false, Build::Site100, false}, {true, Build::Site0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byEmployee * 1000 + c.build);
    st.shell.machineRecord.Mfg_Number = c.build;
    ReportPtr r = c.byEmployee ? rptSUMMARY2(st) : rptSUMMARY(st);
    EXPECT_EQ(r->at("lblDROPS").caption, "BATCH");
    EXPECT_EQ(r->at("lblSTICKS").caption, "STOCK SIZE");
    EXPECT_EQ(r->at("lblTitle").caption,
              c.byEmployee ? "VRO - SUMMARY REPORT  BY EMPLOYEE" : "BATCH SUMMARY REPORT");
    if (c.asks) t.dialogs->expect("ARE YOU FINISHED WITH THIS REPORT", msgbox::No);
    // The preview takes the report over, so r is empty from here on and the report is reached
    // through preview.report().
    report::ReportPreview preview(std::move(r));
    preview.pressTool("Next Page");
    // In the asking case the answer was No, which leaves the report open; the Yes below then sets
    // the close request.
    EXPECT_EQ(preview.report().closeRequested(), c.byEmployee);
    if (c.asks) {
      t.dialogs->expect("ARE YOU FINISHED WITH THIS REPORT", msgbox::Yes);
      preview.pressTool("Zoom In");
      EXPECT_TRUE(preview.report().closeRequested());
    }
    EXPECT_TRUE(t.dialogs->allAnswered());
    const QString texts = preview.report().texts().join('|');
    EXPECT_EQ(texts.contains("LINE NO. - LINE1"), !c.byEmployee && c.build != Build::Site100);
  }
}

// Part codes that share their start are told apart only by their whole name: a name too long
// for the product column is shown over more lines, and the next row comes below it.
TEST_F(ReportLayouts, ALongPartNameIsShownWholeInItsColumn) {
  const QString longName = "CASEMENT-SASH-3-1/4-BRICKMOULD-EXTERIOR";
  AddSummary(longName, "WHITE", "95.50%", 1200, "ANN");
  AddSummary(longName, "BRONZE", "95.50%", 1200, "ANN");
  for (const bool costs : {false, true}) {
    SCOPED_TRACE(costs);
    ReportPtr r = costs ? rptCOSTSAVINGS(st) : rptSUMMARY(st);
    ASSERT_TRUE(r);
    const report::Control& column = r->at("txtNAME");
    ASSERT_TRUE(r->run());
    QList<QRectF> names;
    // The width check keeps only the product column's items, in case the name is printed elsewhere
    // on the page.
    for (const report::PageItem& item : r->pages()[0].items)
      if (item.text == longName && item.rect.width() == column.rect.width()) names << item.rect;
    ASSERT_FALSE(names.isEmpty());
    EXPECT_GT(names[0].height(), column.rect.height() + 5);  // a second line at least
    // The positions are compared only where the page shows the name twice; 0.01 absorbs rounding.
    if (names.size() > 1) EXPECT_GE(names[1].top(), names[0].bottom() - 0.01);
  }
}

// The stock usage and cutting-list reports name the part only in its group header, and the
// drop-bin inventory names the rack only there: a long name is shown whole there too.
TEST_F(ReportLayouts, ALongNameIsShownWholeInItsGroupHeader) {
  const QString longName = "CASEMENT-SASH-3-1/4-BRICKMOULD-EXTERIOR-NAILING-FIN-J-CHANNEL";
  const QString table = Part_Report_Table_Name(longName, "WHITE");
  // The stock usage report reads OPTIMIZATION and the cutting list the part table, so the long
  // name is put in both.
  Add({.name = longName});
  Add({.name = longName}, table);
  Add({.name = "B"});
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("DROPBINS.mdb")));
    ASSERT_TRUE(db.createTable("BIN_SUM", {{"BIN_NAME"}, {"BIN_NUMBER"}, {"NAME"}}));
    ASSERT_TRUE(db.exec("INSERT INTO BIN_SUM VALUES (?, '1', 'A'), ('B', '2', 'B')",
                        {longName + " RACK BEHIND THE SAW "}));
  }
  ReportFilter f;
  f.start = f.end = kDay;
  const struct {
    const char* layout;
    std::function<ReportPtr()> make;
    const char* field;
    QString text;
  } cases[] = {
      {"stock usage", [&] { return Stock_Usage_Report(st, f); }, "txtPart",
       "Product Code - " + longName},
      {"cutting list", [&] { return Cutting_List_Report(st, table, kDay, kDay); }, "txtPart",
       "Product Code - " + longName},
      {"drop bins", [&] { return rptDROP_BINS(st); }, "txtRack",
       longName + " RACK BEHIND THE SAW "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ReportPtr r = c.make();
    ASSERT_TRUE(r);
    // The design height of one line, read before run() lays out the pages.
    const double lineHeight = r->at(c.field).rect.height();
    ASSERT_TRUE(r->run());
    QList<QRectF> headers;
    QList<QRectF> rows;
    for (const report::PageItem& item : r->pages()[0].items) {
      if (item.text == c.text) headers << item.rect;
      // Items listed before the group header are left out, so rows[0] is the first item after it
      // in page order.
      if (!headers.isEmpty() && item.text != c.text) rows << item.rect;
    }
    ASSERT_EQ(headers.size(), 1);
    EXPECT_GT(headers[0].height(), lineHeight + 5);  // a second line at least
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_GE(rows[0].top(), headers[0].bottom() - 0.01);  // the rows come below it
  }
}

TEST_F(ReportLayouts, StockUsageTakesTheFiltersAsValuesAndTheWholeLastDay) {
  Add({.when = "2026-12-14 23:30:00"});
  Add({.name = "B", .when = "2026-12-14 08:00:00", .user = "ANN"});
  Add({.name = "B", .when = "2026-12-15 00:00:01"});
  Add({.name = "B", .machine = "LINE2"});
  ReportFilter f;
  f.start = f.end = kDay;
  f.machine = "LINE1";
  ReportPtr r = Stock_Usage_Report(st, f);
  ASSERT_TRUE(r);
  // A by USER and B by ANN remain on LINE1; the row past midnight and the one of LINE2 drop out.
  EXPECT_EQ(Texts(*r).count("Product Code - "), 2);
  EXPECT_TRUE(r->texts().contains("Line Number - LINE1"));
  f.employee = "ANN";
  f.part = "B";
  r = Stock_Usage_Report(st, f);
  Texts(*r);
  EXPECT_EQ(r->rowCount(), 1);
  // As a value this names no employee, so the report runs with no rows.
  f.employee = "' OR 1=1 --";
  r = Stock_Usage_Report(st, f);
  Texts(*r);
  EXPECT_EQ(r->rowCount(), 0);
}

// A metric station's records hold its drops in millimetres, and its reports say so.
TEST_F(ReportLayouts, TheStockUsageLayoutsNameTheUnitOfTheDrops) {
  // METRIC is set before each layout is made, since the caption is read without running the
  // report.
  for (const qint16 metric : {0, 1}) {
    st.shell.params.METRIC = metric;
    EXPECT_EQ(rptStock_Usage(st)->at("lblUnit").caption, metric ? "mm" : "in.");
    EXPECT_EQ(rptStock_Usage2(st)->at("lblUnit").caption, metric ? "mm" : "in.");
  }
}

TEST_F(ReportLayouts, OnBuild25StockUsageGathersEveryRecordTable) {
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  Add({.name = "A"});
  Add({.name = "B"}, "OPTIMIZATION_LINE2");
  ReportFilter f;
  f.start = f.end = kDay;
  for (int pass = 0; pass < 2; ++pass) {  // SUM_OPT is emptied before it is filled
    ReportPtr r = Stock_Usage_Report(st, f);
    ASSERT_TRUE(r);
    Texts(*r);
    // One row from each of the two tables; leftovers from the first pass would make it 4.
    EXPECT_EQ(r->rowCount(), 2);
  }
}

TEST_F(ReportLayouts, CuttingListShowsOneProductThroughTheEndOfTheLastDay) {
  const QString table = Part_Report_Table_Name("A", "WHITE");
  Add({.when = "2026-12-14 15:00:00"}, table);
  Add({.when = "2026-12-15 08:00:00"}, table);
  Add({.name = "B"});
  ReportPtr r = Cutting_List_Report(st, table, kDay, kDay);
  ASSERT_TRUE(r);
  Texts(*r);
  // The row of 15 December lies past the last day and B is in another table, which leaves one.
  EXPECT_EQ(r->rowCount(), 1);
  EXPECT_FALSE(Cutting_List_Report(st, "", kDay, kDay));
  // Exported while the screen is hidden: the old file is replaced.
  t.write("Export/Cutting Sequence.pdf", "old");
  ASSERT_TRUE(Export_Report(st, *r, "Export/Cutting Sequence.pdf"));
  EXPECT_TRUE(t.read("Export/Cutting Sequence.pdf").startsWith("%PDF"));
}

TEST_F(ReportLayouts, RecordsThatCannotBeReadOpenNoEmptyReport) {
  const QString table = Part_Report_Table_Name("A", "WHITE");
  // The product table is good at first, so the failures after the damage come from the file and
  // not from a missing product.
  Add({}, table);
  ReportFilter f;
  f.start = f.end = kDay;
  // A product whose table another station has deleted meanwhile: the operator is told.
  t.dialogs->expect("CUTLIST BY LINE\nTHE REPORT CANNOT BE MADE.\nno such table", msgbox::Ok);
  // A null report comes with the dialog expected above, which carries the engine's own reason.
  EXPECT_FALSE(Cutting_List_Report(st, "GONE~WHITE", kDay, kDay));
  // A damaged report database: an empty report would read as a period without production.
  t.write("VRO_REPORT.MDB", "not a database");
  t.dialogs->expect("STOCK LENGTHS REQUIRED\nTHE REPORT CANNOT BE MADE.", msgbox::Ok);
  EXPECT_FALSE(Stock_Usage_Report(st, f));
  t.dialogs->expect("CUTLIST BY LINE\nTHE REPORT CANNOT BE MADE.", msgbox::Ok);
  EXPECT_FALSE(Cutting_List_Report(st, table, kDay, kDay));
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(ErrorLog().contains("STOCK LENGTHS REQUIRED")) << ErrorLog().toStdString();
}

TEST_F(ReportLayouts, DeletingAProductRemovesItsTableAndOnlyItsRecords) {
  const QString table = Part_Report_Table_Name("SASH-FRAME 2", "BRONZE TONE");
  Add({.name = "SASH-FRAME 2", .finish = "BRONZE TONE"}, table);
  Add({.name = "SASH-FRAME 2", .finish = "BRONZE TONE"});
  // Same part in another finish, and below it another part in the same finish: a delete has to
  // match both to spare these.
  Add({.name = "SASH-FRAME 2", .finish = "WHITE"});
  Add({.name = "B", .finish = "BRONZE TONE"});
  ASSERT_TRUE(Delete_Product(st, table));
  Database db;
  ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
  EXPECT_FALSE(db.tableExists(table));
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), "SELECT NAME, FINISH FROM OPTIMIZATION"),
            QStringList({"SASH-FRAME 2 WHITE", "B BRONZE TONE"}));
  EXPECT_FALSE(Delete_Product(st, ""));
}

TEST_F(ReportLayouts, ListsHoldEveryProductAndEachMachineAndEmployeeOnce) {
  Add({.user = "ANN", .machine = "LINE1"}, Part_Report_Table_Name("A", "WHITE"));
  Add({.user = "ANN", .machine = "LINE1"});
  Add({.user = "BOB", .machine = "LINE2"}, "OPTIMIZATION_OLD");
  Add({.user = "ANN", .machine = "LINE2"}, "OPTIMIZATION_OLD");
  Database db;
  ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
  // Records without an employee must not add an empty entry to the list.
  ASSERT_TRUE(db.exec("UPDATE OPTIMIZATION SET USER_NAME = NULL"));
  // SUM_OPT here lacks the USER_NAME and Machine_No columns, so collecting the names must get past
  // it.
  ASSERT_TRUE(db.createTable("SUM_OPT", {{"NAME"}}));
  ReportLists lists = GET_REPORT_TABLES(st);
  EXPECT_TRUE(lists.databaseFound);
  EXPECT_EQ(lists.products, QStringList({"A~WHITE"}));
  // Sorted here because the order of these lists is not part of what is checked.
  lists.employees.sort();
  lists.machines.sort();
  EXPECT_EQ(lists.employees, QStringList({"ANN", "BOB"}));
  EXPECT_EQ(lists.machines, QStringList({"LINE1", "LINE2"}));
  EXPECT_EQ(GET_REPORT_START_DATE(st, "A~WHITE"), kDay);
  // The table name must match exactly: no table is called A-WHITE, so there is no date.
  EXPECT_EQ(GET_REPORT_START_DATE(st, "A-WHITE"), std::nullopt);
}

TEST_F(ReportLayouts, DateRangeModes) {
  t.clock->setNow(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
  // Weekly goes back seven days, over the month's start. Range starts today without a product, or
  // on the date of the product's record, even when that is later than the end; without a product
  // the end stays as passed in.
  const struct {
    DateRange mode;
    QString first;
    QDate start, end;
  } cases[] = {
      {DateRange::Monthly, "", QDate(2026, 12, 1), QDate(2026, 12, 1)},
      {DateRange::Weekly, "", QDate(2026, 11, 24), QDate(2026, 12, 1)},
      {DateRange::Range, "", QDate(2026, 12, 1), QDate(2020, 1, 1)},  // end kept
      {DateRange::Range, "A~WHITE", kDay, QDate(2026, 12, 1)},
  };
  Add({}, "A~WHITE");
  for (const auto& c : cases) {
    QDate start(2020, 1, 1), end(2020, 1, 1);
    Apply_Date_Range(st, c.mode, c.first, start, end);
    EXPECT_EQ(start, c.start) << int(c.mode);
    EXPECT_EQ(end, c.end) << int(c.mode);
  }
}

// The cutting instructions list each pattern's drop of the plan, by part.
TEST_F(ReportLayouts, DropListShowsTheDropsOfThePlan) {
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("cutlist.mdb")));
    ASSERT_TRUE(db.createTable(
        "FINAL_LIST", {{"PATTERN"}, {"DROP"}, {"NAME"}, {"FINISH"}, {"PROJECT_NAME"}, {"Qty"}}));
    ASSERT_TRUE(
        db.exec("INSERT INTO FINAL_LIST VALUES ('2', '12.5', 'B', 'TAN', 'JOB7', '1'), "
                "('1', '30.25', 'A', 'WHITE', 'JOB7', '2')"));
  }
  ReportPtr r = rptDROP_LIST(st);
  const QString texts = Texts(*r);
  // After part and finish come the drop, its quantity and the pattern: 30.25, 2, 1. B's text is
  // matched without a closing bar, as join() puts none after the last item.
  EXPECT_TRUE(texts.contains("|A|WHITE|30.25|2|1|")) << texts.toStdString();
  EXPECT_TRUE(texts.contains("|B|TAN|12.5|1|2")) << texts.toStdString();
  EXPECT_TRUE(texts.contains("PROJECT:|JOB7|"));
}

TEST_F(ReportLayouts, StockUsage2OnBuild100ShowsPatternsBinsAndOrders) {
  st.shell.machineRecord.Mfg_Number = Build::Site100;
  ReportPtr r = rptStock_Usage2(st);
  // The row is handed in directly, so this test needs no stock records; the values follow the
  // order of the column names.
  r->setRecordSet({"PATTERN", "NAME", "FINISH", "LENGTH", "QTY", "BIN_INFO", "ORDER"},
                  {{3, "A", "WHITE", 240.0, 1.0, "R1", "PO-7"}});
  const QString texts = Texts(*r);
  EXPECT_TRUE(texts.contains("Pattern - 3")) << texts.toStdString();
  EXPECT_TRUE(texts.contains("|BIN|") && texts.contains("|ORDER|"));
  EXPECT_TRUE(texts.contains("|R1|PO-7|"));
}

}  // namespace
