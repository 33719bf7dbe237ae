#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageRanges>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/file_size_limit.h"
#include "platform/db/database.h"
#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"

using report::Control;
using report::Report;
using report::Section;
using report::Summary;

namespace {

void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{' << l.join(" | ").toStdString() << '}';
}

// A report database with a few production rows: two machines, two parts on the first.
class ReportRuntime : public ::testing::Test {
 protected:
  ReportRuntime() {
    path = dir.filePath("rows.mdb");
    Database db;
    EXPECT_TRUE(db.create(path));
    EXPECT_TRUE(db.createTable("OPT", {{"Machine_No"},
                                       {"NAME"},
                                       {"LENGTH", ColumnType::Single},
                                       {"QTY", ColumnType::Integer},
                                       {"xDATE", ColumnType::DateTime}}));
    const QList<QVariantList> rows{{"1", "SASH", 240.0, 2, "2026-12-14 08:00:00"},
                                   {"1", "SASH", 120.5, 1, "2026-12-14 09:00:00"},
                                   {"1", "FRAME", 1000.0, 3, "2026-01-05 10:00:00"},
                                   {"2", "SASH", 60.0, 1, "2026-12-15 11:00:00"}};
    for (const QVariantList& row : rows)
      EXPECT_TRUE(db.exec("INSERT INTO OPT VALUES (?,?,?,?,?)", row));
  }

  // Machine and part groups, the rows, totals per part, per machine and over all rows.
  std::unique_ptr<Report> Layout() {
    auto r = std::make_unique<Report>("ROWS");
    r->databasePath = path;
    r->recordSource = "SELECT * FROM OPT WHERE QTY > ? ORDER BY Machine_No, NAME DESC, xDATE";
    r->values = {0};
    r->reportHeader().height = 30;
    r->reportHeader().addLabel("lblBanner", "BANNER", {0, 0, 300, 30});
    r->pageHeader().height = 20;
    r->pageHeader().addLabel("lblTitle", "TITLE", {0, 0, 300, 20});
    Section& machine = r->addGroup("ghMachine", "Machine_No");
    machine.height = 16;
    machine.addField("txtMachine", "Machine_No", {0, 0, 200, 16});
    Section& part = r->addGroup("ghPart", "NAME");
    part.height = 16;
    part.addField("txtPart", "NAME", {0, 0, 200, 16});
    Section& d = r->detail();
    d.height = 14;
    d.addField("txtDate", "xDATE", {0, 0, 80, 14}, "mm/dd/yy");
    d.addField("txtLength", "LENGTH", {80, 0, 80, 14}, "#,##0.00;(#,##0.00)");
    Control& partSum = r->groupFooter(1).addField("sumPart", "LENGTH", {80, 0, 80, 14}, "0.00");
    partSum.summary = Summary::Group;
    r->groupFooter(1).height = 14;
    Control& machineSum = r->groupFooter(0).addField("sumMachine", "QTY", {80, 0, 80, 14}, "0");
    machineSum.summary = Summary::Group;
    r->groupFooter(0).height = 14;
    r->reportFooter().height = 14;
    r->reportFooter().addField("sumAll", "LENGTH", {80, 0, 80, 14}, "#,##0.00").summary =
        Summary::All;
    r->onFormat = [](Report& rep, Section& s) {
      if (s.name == "ghMachine")
        rep.at("txtMachine").value = "Line Number - " + rep.value("Machine_No").toString();
    };
    return r;
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(ReportRuntime, GroupsBreakOnTheirColumnsAndTotalTheirOwnRows) {
  auto r = Layout();
  ASSERT_TRUE(r->run());
  EXPECT_EQ(r->texts(),
            QStringList({"BANNER",   "TITLE",  "Line Number - 1", "SASH",  "12/14/26", "240.00",
                         "12/14/26", "120.50", "360.50",          "FRAME", "01/05/26", "1,000.00",
                         "1000.00",  "6",      "Line Number - 2", "SASH",  "12/15/26", "60.00",
                         "60.00",    "1",      "1,420.50"}));
}

TEST_F(ReportRuntime, LongReportsBreakIntoPagesEachWithItsPageHeader) {
  {
    Database db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.transaction());
    for (int i = 0; i < 150; ++i)
      ASSERT_TRUE(db.exec("INSERT INTO OPT VALUES ('3','MULL',?,1,'2026-12-16 07:00:00')", {i}));
    ASSERT_TRUE(db.commit());
  }
  auto r = Layout();
  r->pageFooter().height = 20;
  r->pageFooter().addLabel("lblFoot", "FOOT", {0, 0, 100, 20});
  ASSERT_TRUE(r->run());
  ASSERT_GT(r->pages().size(), 1);
  const double bottom = r->pagePoints().height() - r->margin;
  int details = 0;
  for (const report::Page& page : r->pages()) {
    const QStringList texts = page.texts();
    EXPECT_EQ(texts.first(), &page == &r->pages().first() ? "BANNER" : "TITLE");
    EXPECT_TRUE(texts.contains("TITLE"));
    EXPECT_EQ(texts.last(), "FOOT");
    details += int(texts.filter(QRegularExpression("^\\d\\d/\\d\\d/\\d\\d$")).size());
    for (const report::PageItem& item : page.items) EXPECT_LE(item.rect.bottom(), bottom + 0.01);
  }
  EXPECT_EQ(details, 154);
}

// The records sort texts without regard to case: a part spelled SASH and Sash comes
// interleaved and is one group with one total.
TEST_F(ReportRuntime, AGroupValueInAnotherLetterCaseStaysInItsGroup) {
  auto r = std::make_unique<Report>("X");
  r->setRecordSet({"NAME", "QTY"}, {{"SASH", 1}, {"sash", 2}, {"SASH", 3}, {"FRAME", 4}});
  Section& part = r->addGroup("ghPart", "NAME");
  part.height = 10;
  part.addField("txtPart", "NAME", {0, 0, 50, 10});
  r->detail().height = 10;
  r->detail().addField("txtQty", "QTY", {0, 0, 50, 10});
  r->groupFooter(0).height = 10;
  r->groupFooter(0).addField("sumQty", "QTY", {0, 0, 50, 10}, "0").summary = Summary::Group;
  ASSERT_TRUE(r->run());
  EXPECT_EQ(r->texts(), QStringList({"SASH", "1", "2", "3", "6", "FRAME", "4", "4"}));
}

// A part name too long for its column is shown whole over more lines: the row grows, the
// next row starts below it and the page still ends above its bottom margin. Clipped to one
// line, two parts of one prefix (…-3-1/4-… and …-3-1/2-…) read alike.
TEST_F(ReportRuntime, AGrowingFieldShowsALongTextWholeAndPushesTheNextRowDown) {
  auto r = std::make_unique<Report>("X");
  QList<QVariantList> rows;
  for (int i = 0; i < 60; ++i)
    rows << QVariantList{i % 2 ? "FRAME" : "CASEMENT-SASH-3-1/4-BRICKMOULD-EXTERIOR", i};
  r->setRecordSet({"NAME", "QTY"}, rows);
  r->detail().height = 14;
  r->detail().addField("txtName", "NAME", {0, 0, 60, 14}).canGrow = true;
  r->detail().addField("txtQty", "QTY", {70, 0, 30, 14});
  ASSERT_TRUE(r->run());
  ASSERT_GT(r->pages().size(), 1);
  const double bottom = r->pagePoints().height() - r->margin;
  int rowsSeen = 0;
  for (const report::Page& page : r->pages()) {
    double previousBottom = 0;
    for (const report::PageItem& item : page.items) {
      EXPECT_LE(item.rect.bottom(), bottom + 0.01);
      if (item.rect.left() != r->margin) continue;  // the name column
      EXPECT_GE(item.rect.top(), previousBottom - 0.01) << item.text.toStdString();
      const bool longName = item.text.startsWith("CASEMENT");
      // Three lines and more of 9 points for the long name; the short one keeps its row.
      if (longName) EXPECT_GT(item.rect.height(), 30) << item.rect.height();
      if (!longName) EXPECT_EQ(item.rect.height(), 14);
      previousBottom = item.rect.bottom();
      ++rowsSeen;
    }
  }
  EXPECT_EQ(rowsSeen, 60);
}

// A total too wide for its column is printed in a smaller font that fits the column; one
// that fits keeps its font.
TEST_F(ReportRuntime, AShrinkingFieldFitsAWideTextIntoItsBox) {
  auto r = std::make_unique<Report>("X");
  r->setRecordSet({"LENGTH"}, {{400020.0}, {12.5}});
  r->detail().height = 14;
  Control& length = r->detail().addField("txtLength", "LENGTH", {0, 0, 40, 14}, "#,##0.00");
  length.bold = true;
  length.shrinkToFit = true;
  ASSERT_TRUE(r->run());
  const QList<report::PageItem>& items = r->pages()[0].items;
  ASSERT_EQ(items.size(), 2);
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(qRound(72 / 0.0254));
  device.setDotsPerMeterY(qRound(72 / 0.0254));
  for (const report::PageItem& item : items) {
    QFont font(r->fontFamily);
    font.setPointSizeF(item.fontSize);
    font.setBold(true);
    EXPECT_LE(QFontMetricsF(font, &device).horizontalAdvance(item.text), 40)
        << item.text.toStdString();
  }
  EXPECT_EQ(items[0].text, "400,020.00");
  EXPECT_LT(items[0].fontSize, length.fontSize);
  EXPECT_EQ(items[1].fontSize, length.fontSize);
}

TEST_F(ReportRuntime, SectionsHiddenByFormatCodeComeBackForTheNextRow) {
  auto r = std::make_unique<Report>("X");
  r->setRecordSet({"NAME", "QTY"}, {{"A", 1}, {"B", 0}, {"C", 2}});
  r->detail().height = 10;
  r->detail().addField("txtName", "NAME", {0, 0, 50, 10});
  r->onFormat = [](Report& rep, Section& s) {
    if (s.kind == report::SectionKind::Detail) s.visible = rep.value("QTY").toInt() != 0;
  };
  ASSERT_TRUE(r->run());
  EXPECT_EQ(r->texts(), QStringList({"A", "C"}));
}

TEST_F(ReportRuntime, UnreadableSourceFailsAndExportsNothing) {
  for (const auto& [database, source] :
       std::vector<std::pair<QString, QString>>{{dir.filePath("none.mdb"), "OPT"},
                                                {path, "MISSING_TABLE"},
                                                {path, "SELECT NOPE FROM OPT"}}) {
    auto r = Layout();
    r->databasePath = database;
    r->recordSource = source;
    r->values.clear();
    EXPECT_FALSE(r->run()) << source.toStdString();
    EXPECT_FALSE(r->lastError().isEmpty());
    const QString pdf = dir.filePath("out.pdf");
    EXPECT_FALSE(report::Export_Pdf(*r, pdf));
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

TEST_F(ReportRuntime, PdfExportWritesOnePdfPagePerReportPageAndReplacesTheOldFile) {
  const QString pdf = dir.filePath("Export/rows.pdf");
  QDir().mkpath(dir.filePath("Export"));
  {
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  auto r = Layout();
  r->orientation = QPageLayout::Landscape;
  ASSERT_TRUE(report::Export_Pdf(*r, pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                bytes.count("/Type /Page/") + bytes.count("/Type /Page "),
            r->pages().size());
  // The same page painted as a picture, as the preview shows it, is not blank.
  QImage image(r->pagePoints().toSize(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawPicture(0, 0, report::Page_Picture(*r, 0));
  painter.end();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(dark, 50);
}

// An export on a disk that fills up fails and leaves the old file: a PDF cut short (empty, when
// it fitted the file's buffer) took its place and the export counted as done.
TEST_F(ReportRuntime, PdfExportOnAFullDiskFailsAndKeepsTheOldFile) {
  const QString pdf = dir.filePath("rows.pdf");
  {
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  auto r = Layout();
  for (const rlim_t room : {rlim_t(0), rlim_t(2000)}) {
    SCOPED_TRACE(room);
    EXPECT_EQ(Run_With_File_Limit(room, [&] { return report::Export_Pdf(*r, pdf); }), false);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
  }
}

// The pages typed into the print dialog are the ones printed: page 3 of a long report is one
// sheet, not the whole report.
TEST_F(ReportRuntime, PrintingPaintsOnlyThePagesChosen) {
  {
    Database db;
    ASSERT_TRUE(db.open(path));
    for (int i = 0; i < 150; ++i)
      ASSERT_TRUE(db.exec("INSERT INTO OPT VALUES ('3','MULL',?,1,'2026-12-16 07:00:00')", {i}));
  }
  auto r = Layout();
  ASSERT_TRUE(r->run());
  const int pages = int(r->pages().size());
  ASSERT_GE(pages, 4);
  const struct {
    const char* what;
    QList<std::pair<int, int>> ranges;  // from, to; none: all pages
    int sheets;
  } cases[] = {{"all", {}, pages},
               {"page 3", {{3, 3}}, 1},
               {"1 and 3-4", {{1, 1}, {3, 4}}, 3},
               {"beyond the last", {{pages, pages + 5}}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = dir.filePath(QString("print-%1.pdf").arg(&c - cases));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QPageRanges ranges;
    for (const auto& [from, to] : c.ranges) ranges.addRange(from, to);
    if (!ranges.isEmpty()) printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(ranges);
    ASSERT_TRUE(report::Paint_Pages(*r, printer));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page/") + bytes.count("/Type /Page "),
              c.sheets);
  }
}

// A printer or PDF page is painted in points scaled to the device's resolution, as
// Paint_Pages does: a text keeps its size in points at any resolution.
TEST(ReportPaint, TextKeepsItsPointSizeOnDevicesOfAnyResolution) {
  Report r("SIZE");
  r.reportHeader().height = 40;
  r.reportHeader().addLabel("lblBig", "HHHH", {0, 0, 200, 40}).fontSize = 20;
  r.setRecordSet({"A"}, {});
  ASSERT_TRUE(r.run());
  for (const int dpi : {72, 300, 1200}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 72.0;
    QImage image(QSize(300, 120) * scale, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(-r.margin, -r.margin);
    report::Paint_Page(painter, r, r.pages()[0]);
    painter.end();
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) top = qMin(top, y), bottom = qMax(bottom, y);
    // A capital of 20 points stands some 14 points high.
    const double points = (bottom - top + 1) / scale;
    EXPECT_GT(points, 10);
    EXPECT_LT(points, 20);
  }
}

// Texts of one page in different fonts, one after the other: each is painted in its own
// size and weight, also where the font changes back to one painted before.
TEST(ReportPaint, EachTextOfAPageIsPaintedInItsOwnFont) {
  struct Case {
    double size;
    bool bold;
  };
  const std::vector<Case> cases{{20, false}, {8, false}, {8, true}, {20, false},
                                {20, true},  {8, true},  {8, false}};
  Report r("FONTS");
  r.reportHeader().height = 40;
  for (size_t i = 0; i < cases.size(); ++i) {
    Control& c =
        r.reportHeader().addLabel(QString("lbl%1").arg(i), "HHHH", {double(i) * 80, 0, 80, 40});
    c.fontSize = cases[i].size;
    c.bold = cases[i].bold;
  }
  r.setRecordSet({"A"}, {});
  ASSERT_TRUE(r.run());
  QImage image(QSize(int(cases.size()) * 80, 60) * 4, QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(288 / 0.0254));
  image.setDotsPerMeterY(qRound(288 / 0.0254));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(4, 4);
  painter.translate(-r.margin, -r.margin);
  report::Paint_Page(painter, r, r.pages()[0]);
  painter.end();
  // The ink of each label: its height tells the size, its darkness the weight.
  const auto ink = [&](size_t i) {
    int top = image.height(), bottom = -1, dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = int(i) * 320; x < int(i + 1) * 320; ++x)
        if (qGray(image.pixel(x, y)) < 128) top = qMin(top, y), bottom = qMax(bottom, y), ++dark;
    return std::pair((bottom - top + 1) / 4.0, dark);
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto [height, dark] = ink(i);
    EXPECT_NEAR(height, cases[i].size * 0.7, cases[i].size * 0.2);
    // The same font draws the same ink; another weight draws another.
    for (size_t j = 0; j < i; ++j) {
      if (cases[j].size != cases[i].size) continue;
      if (cases[j].bold == cases[i].bold)
        EXPECT_EQ(ink(j).second, dark) << j;
      else
        EXPECT_NE(ink(j).second, dark) << j;
    }
  }
}

TEST(ReportFormat, ValuesTakeTheLayoutFormats) {
  const struct {
    QVariant value;
    const char* format;
    const char* shown;
  } cases[] = {
      {"2026-12-14 09:30:00", "mm/dd/yy", "12/14/26"},
      {"2026-12-14", "mm/dd/yy", "12/14/26"},
      {QDateTime(QDate(2026, 7, 4), QTime(23, 59)), "M/d/yyyy", "7/4/2026"},
      {"12/14/2026", "mm/dd/yy", "12/14/26"},
      // A stored text that names no day or no time of day is shown as it stands.
      {"2026-02-30 08:00:00", "mm/dd/yy", "2026-02-30 08:00:00"},
      {"2026-03-01 25:00:00", "mm/dd/yy", "2026-03-01 25:00:00"},
      {"+026-03-01 08:00:00", "mm/dd/yy", "+026-03-01 08:00:00"},
      {QDate(2026, 1, 5), "M/d/YY", "1/5/26"},
      {QDate(2026, 1, 5), "MM/d/YY", "01/5/26"},
      {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
      {-7.0, "$#,##0.00;($#,##0.00)", "($7.00)"},
      {"12.5", "$#,##0.00;($#,##0.00)", "$12.50"},
      {0.875, "0.00%", "87.50%"},
      {"95.50%", "0.00%", "95.50%"},  // text that is no number stays as it is
      {QVariant(), "0.00", ""},
      {"SASH", "", "SASH"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report::Format_Value(c.value, c.format), QString::fromLatin1(c.shown))
        << c.value.toString().toStdString() << " " << c.format;
  }
}

TEST_F(ReportRuntime, PreviewToolbarRaisesTheEventAndTheLayoutMayCloseIt) {
  auto r = Layout();
  QStringList seen;
  bool terminated = false;
  r->onToolbarClick = [&](Report& rep, const QString& tool) {
    seen << tool;
    if (tool == "Zoom Out") rep.requestClose();
  };
  r->onTerminate = [&](Report&) { terminated = true; };
  QPointer<report::ReportPreview> preview = report::Show_Preview(std::move(r), false);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->windowTitle(), "ROWS");
  EXPECT_FALSE(preview->report().pages().isEmpty());
  preview->pressTool("Next Page");
  EXPECT_FALSE(terminated);
  preview->pressTool("Zoom Out");
  EXPECT_EQ(seen, QStringList({"Next Page", "Zoom Out"}));
  EXPECT_TRUE(terminated);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(preview);
}

}  // namespace
