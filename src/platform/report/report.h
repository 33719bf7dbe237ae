#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <deque>
#include <functional>

// The banded report runtime: a report layout describes itself as sections (report header
// and footer, page header and footer, a header and a footer per group, the detail) that
// hold labels, data-bound fields, lines and pictures, and names its data: a database file
// with a record source (a table name or SELECT text with bound values), or a ready record
// set. Running the report walks the rows, breaks the groups, computes the group and grand
// totals, lets the layout's own event code re-caption and compute fields, and lays the
// sections out on pages. The pages are painted on screen (the preview window), on a
// printer, or into a PDF file.
//
// All positions and sizes are in points (1/72 inch), relative to the section's top left.

namespace report {

// What a field shows when it totals: nothing (the current row's value), the sum over the
// rows of the group its section belongs to, or the sum over every row of the report.
enum class Summary { None, Group, All };

struct Control {
  enum class Kind { Label, Field, Line, Picture };
  Kind kind = Kind::Label;
  QString name;
  QRectF rect;
  QString caption;       // a label's text
  QString dataField;     // a field's column; empty: its value is set by the layout's code
  QString outputFormat;  // a field's format ("mm/dd/yy", "#,##0.00;(#,##0.00)", "0.00%")
  Summary summary = Summary::None;
  bool visible = true;
  QVariant value;  // a field's value: the bound column's, the total, or what the code set
  QImage picture;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  double fontSize = 9;
  bool bold = false;
  bool wordWrap = false;  // a text too wide for its box goes on over more lines
  // A field whose text does not fit its box on one line grows downwards to show all of it,
  // over more lines, and its section grows with it (a long part name in a narrow column).
  bool canGrow = false;
  // A field whose one-line text is wider than its box is printed in a smaller font that fits
  // it (a large total in a narrow column), rather than running into the field beside it.
  bool shrinkToFit = false;

  // What the control prints: a label's caption, a field's value in its output format.
  QString text() const;
};

enum class SectionKind {
  ReportHeader,
  PageHeader,
  GroupHeader,
  Detail,
  GroupFooter,
  PageFooter,
  ReportFooter
};

struct Section {
  SectionKind kind = SectionKind::Detail;
  QString name;
  double height = 0;
  bool visible = true;  // may be switched by the layout's format code, row by row
  QString groupBy;      // group headers: the grouping column
  int level = -1;       // group sections: the group's index, 0 the outermost
  std::deque<Control> controls;

  Control& addLabel(const QString& name, const QString& caption, const QRectF& rect);
  Control& addField(const QString& name, const QString& dataField, const QRectF& rect,
                    const QString& outputFormat = {});
  Control& addLine(const QString& name, const QRectF& rect);
  Control& addPicture(const QString& name, const QRectF& rect);
  Control* find(const QString& name);
};

// One item laid out on a page, in points from the page's top left corner.
struct PageItem {
  enum class Kind { Text, Line, Picture };
  Kind kind = Kind::Text;
  QRectF rect;
  QString text;
  Qt::Alignment alignment;
  double fontSize = 9;
  bool bold = false;
  bool wordWrap = false;
  QImage picture;
};

struct Page {
  QList<PageItem> items;
  // The page's texts in the order they were laid out.
  QStringList texts() const;
};

class Report {
 public:
  explicit Report(QString caption);
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The preview window's caption.
  QString caption;
  QPageSize pageSize{QPageSize::Letter};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  double margin = 36;
  QString fontFamily = QStringLiteral("Arial");

  Section& reportHeader() { return sections_[0]; }
  Section& pageHeader() { return sections_[1]; }
  Section& detail() { return sections_[2]; }
  Section& pageFooter() { return sections_[3]; }
  Section& reportFooter() { return sections_[4]; }
  // Adds a group inside the ones before (the first is the outermost); returns its header.
  Section& addGroup(const QString& name, const QString& groupBy);
  int groupCount() const { return int(groupHeaders_.size()); }
  Section& groupHeader(int level) { return groupHeaders_[size_t(level)]; }
  Section& groupFooter(int level) { return groupFooters_[size_t(level)]; }

  // The control of that name in any section; null when there is none.
  Control* control(const QString& name);
  // The same for a control the layout made itself: a missing name is a fault of the layout.
  Control& at(const QString& name);

  // --- the data control ---
  // A database file and a record source: a table name, or SQL text with "?" for each of
  // `values`. Read by refresh() and by run() when not read yet.
  QString databasePath;
  QString recordSource;
  QVariantList values;
  // Hands over rows read elsewhere (a ready record set) in place of the database.
  void setRecordSet(const QStringList& columns, const QList<QVariantList>& rows);
  // Reads the record source anew and moves to the first row. False, with lastError(), when
  // the database or the source cannot be read; the rows are then none.
  bool refresh();
  const QString& lastError() const { return error_; }

  int rowCount() const { return int(rows_.size()); }
  QStringList columns() const { return columns_; }
  void moveFirst() { row_ = 0; }
  bool eof() const { return row_ < 0 || row_ >= int(rows_.size()); }
  // A column of the current row, found without regard to case; invalid when there is no
  // current row or no such column.
  QVariant value(const QString& column) const;
  bool hasColumn(const QString& column) const { return columnIndex(column) >= 0; }

  // --- the layout's event code ---
  // Before the first row is laid out.
  std::function<void(Report&)> onReportStart;
  // Each time a section is about to be laid out, after its fields took the current row's
  // values and their totals; the code may set values, captions and visibility.
  std::function<void(Report&, Section&)> onFormat;
  // A button of the preview window's toolbar was pressed ("Print", "Next Page", ...),
  // after the button did its own work.
  std::function<void(Report&, const QString& tool)> onToolbarClick;
  // The preview window closed.
  std::function<void(Report&)> onTerminate;
  // Event code asks for the preview window to close (the report unloads itself).
  void requestClose() { closeRequested_ = true; }
  bool closeRequested() const { return closeRequested_; }

  // --- running ---
  // Lays the report out on pages (reading the data when it is not read yet). False, and no
  // pages, when the data cannot be read; no rows give the headers and footers alone.
  bool run();
  const QList<Page>& pages() const { return pages_; }
  // Every text of every page, in order.
  QStringList texts() const;
  // The size of a page in points, with the orientation applied.
  QSizeF pagePoints() const;

 private:
  int columnIndex(const QString& column) const;
  void bindFields(Section& section, int first, int last);
  double sumOver(const QString& column, int first, int last) const;
  void emitSection(Section& section, int first, int last);
  void startPage(bool first = false);
  void endPage();
  double footerHeight();
  // The height the section takes with its fields grown to their texts.
  double grownHeight(const Section& section);
  void place(Section& section, double height);

  std::deque<Section> sections_;
  std::deque<Section> groupHeaders_;
  std::deque<Section> groupFooters_;
  QStringList columns_;
  QList<QVariantList> rows_;
  bool loaded_ = false;
  bool handedOver_ = false;
  int row_ = -1;
  QString error_;
  bool closeRequested_ = false;

  QList<Page> pages_;
  double y_ = 0;
  bool pageOpen_ = false;
};

// A value in a report output format: dates with "mm/dd/yy" style patterns (m, mm, d, dd,
// yy, yyyy in either letter case), numbers with the screens' number patterns (Format of the
// services). Text that is not a number stays as it is; a null value is empty.
QString Format_Value(const QVariant& value, const QString& outputFormat);

}  // namespace report
