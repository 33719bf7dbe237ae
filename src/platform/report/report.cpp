#include "platform/report/report.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSqlRecord>
#include <stdexcept>

#include "platform/db/database.h"
#include "services/basic.h"

namespace report {

namespace {

bool Is_Date_Format(const QString& format) {
  static const QRegularExpression datePattern(QStringLiteral("^[mMdDyY/\\-. ]+$"));
  return !format.isEmpty() && datePattern.match(format).hasMatch();
}

// "mm/dd/yy", "M/d/YY" in the form Qt's date formatting reads.
QString Qt_Date_Format(const QString& format) {
  QString out;
  for (QChar c : format) {
    const QChar lower = c.toLower();
    if (lower == 'm')
      out += 'M';
    else if (lower == 'd' || lower == 'y')
      out += lower;
    else
      out += c;
  }
  return out;
}

QDateTime Date_Of(const QVariant& value) {
  if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
  const QString text = value.toString().trimmed();
  if (QDateTime dt = fromDbDateTime(text); dt.isValid()) return dt;
  for (const char* pattern : {"M/d/yyyy", "M/d/yy", "yyyy-MM-dd"}) {
    QDate d = QDate::fromString(text, QString::fromLatin1(pattern));
    if (d.isValid()) {
      if (d.year() < 1930) d = d.addYears(100);
      return QDateTime(d, QTime(0, 0));
    }
  }
  return {};
}

// The day of a value for a layout's date format, which shows no time of day. A stored
// date and time ("yyyy-MM-dd HH:mm:ss", or its day alone) is read straight from its digits:
// read as a local date and time it costs a time-zone lookup a row, and a report over a long
// period spent most of its layout there. Any other text is read as before.
QDate Day_Of(const QVariant& value) {
  if (value.typeId() == QMetaType::QDate) return value.toDate();
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
  const QString text = value.toString();
  const auto digits = [&](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
      const char16_t c = text[i].unicode();
      if (c < u'0' || c > u'9') return -1;
      n = n * 10 + (c - u'0');
    }
    return n;
  };
  const bool stored = (text.size() == 10 || (text.size() == 19 && text[10] == u' ' &&
                                             text[13] == u':' && text[16] == u':')) &&
                      text[4] == u'-' && text[7] == u'-';
  if (stored) {
    const int year = digits(0, 4), month = digits(5, 2), date = digits(8, 2);
    // A year of no digits would read as -1, a day before the common era that is valid.
    const QDate day = year > 0 ? QDate(year, month, date) : QDate();
    const bool time =
        text.size() == 10 || QTime::isValid(digits(11, 2), digits(14, 2), digits(17, 2));
    if (day.isValid() && time) return day;
  }
  return Date_Of(value).date();
}

// Two rows' values of a grouping column that keep the rows in one group. The record sources
// order texts without regard to case, so a part written SASH on some records and Sash on
// others comes interleaved: it is one group, not a new one at each change of spelling.
bool Same_Group_Value(const QVariant& a, const QVariant& b) {
  if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
  return a == b;
}

// A text measured in a box of one width (0: on one line) and font, as Measure_Once keeps it.
struct Measured {
  QString family;
  double size = 0;
  bool bold = false;
  double width = 0;
  QString text;
  bool operator==(const Measured& o) const {
    return size == o.size && bold == o.bold && width == o.width && text == o.text &&
           family == o.family;
  }
};
size_t qHash(const Measured& m, size_t seed = 0) {
  return qHashMulti(seed, m.text, m.size, m.width, m.bold);
}

// A device of 72 dots to the inch, where a point is one dot, to measure texts on.
const QImage& Point_Device() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(72 / 0.0254));
    image.setDotsPerMeterY(qRound(72 / 0.0254));
    return image;
  }();
  return device;
}

// The metrics of the report's font at `size` points, in points.
QFontMetricsF Point_Metrics(const QString& family, double size, bool bold) {
  QFont font(family);
  font.setPointSizeF(size);
  font.setBold(bold);
  return QFontMetricsF(font, &Point_Device());
}

// The value `measure` gives for `key`, measured once: a long report measures the same dates,
// lengths and names on every page. The store is emptied when it grows past a bound.
template <typename Measure>
double Measure_Once(QHash<Measured, double>& known, const Measured& key, Measure measure) {
  if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
  const double value = measure();
  if (known.size() > 100000) known.clear();
  known.insert(key, value);
  return value;
}

// The width of a text on one line in the report's font at `size` points.
double Line_Width(const QString& family, double size, bool bold, const QString& text) {
  static QHash<Measured, double> known;
  return Measure_Once(known, {family, size, bold, 0, text},
                      [&] { return Point_Metrics(family, size, bold).horizontalAdvance(text); });
}

// The height a text takes in a box `width` points wide, broken into lines at its words, in
// the report's font at `size` points.
double Wrapped_Height(const QString& family, double size, bool bold, double width,
                      const QString& text) {
  static QHash<Measured, double> known;
  return Measure_Once(known, {family, size, bold, width, text}, [&] {
    return Point_Metrics(family, size, bold)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text)
        .height();
  });
}

}  // namespace

QString Format_Value(const QVariant& value, const QString& outputFormat) {
  if (value.isNull() || !value.isValid()) return {};
  if (outputFormat.isEmpty()) {
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
      return PlainForm(value.toDouble());
    return value.toString();
  }
  if (Is_Date_Format(outputFormat)) {
    const QDate day = Day_Of(value);
    return day.isValid() ? day.toString(Qt_Date_Format(outputFormat)) : value.toString();
  }
  if (IsNumberVariant(value)) return Format(value.toDouble(), outputFormat);
  if (const auto number = StrictDouble(value.toString().trimmed())) {
    return Format(*number, outputFormat);
  }
  return value.toString();
}

QString Control::text() const {
  switch (kind) {
    case Kind::Label:
      return caption;
    case Kind::Field:
      return Format_Value(value, outputFormat);
    default:
      return {};
  }
}

Control& Section::addLabel(const QString& name, const QString& caption, const QRectF& rect) {
  Control& c = controls.emplace_back();
  c.kind = Control::Kind::Label;
  c.name = name;
  c.caption = caption;
  c.rect = rect;
  return c;
}

Control& Section::addField(const QString& name, const QString& dataField, const QRectF& rect,
                           const QString& outputFormat) {
  Control& c = controls.emplace_back();
  c.kind = Control::Kind::Field;
  c.name = name;
  c.dataField = dataField;
  c.rect = rect;
  c.outputFormat = outputFormat;
  return c;
}

Control& Section::addLine(const QString& name, const QRectF& rect) {
  Control& c = controls.emplace_back();
  c.kind = Control::Kind::Line;
  c.name = name;
  c.rect = rect;
  return c;
}

Control& Section::addPicture(const QString& name, const QRectF& rect) {
  Control& c = controls.emplace_back();
  c.kind = Control::Kind::Picture;
  c.name = name;
  c.rect = rect;
  return c;
}

Control* Section::find(const QString& name) {
  for (Control& c : controls)
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

QStringList Page::texts() const {
  QStringList out;
  for (const PageItem& item : items)
    if (item.kind == PageItem::Kind::Text) out << item.text;
  return out;
}

Report::Report(QString caption_) : caption(std::move(caption_)) {
  const SectionKind kinds[] = {SectionKind::ReportHeader, SectionKind::PageHeader,
                               SectionKind::Detail, SectionKind::PageFooter,
                               SectionKind::ReportFooter};
  const char* names[] = {"ReportHeader", "PageHeader", "Detail", "PageFooter", "ReportFooter"};
  for (int i = 0; i < 5; ++i) {
    Section& s = sections_.emplace_back();
    s.kind = kinds[i];
    s.name = QString::fromLatin1(names[i]);
  }
}

Section& Report::addGroup(const QString& name, const QString& groupBy) {
  const int level = groupCount();
  Section& footer = groupFooters_.emplace_back();
  footer.kind = SectionKind::GroupFooter;
  footer.name = name + QStringLiteral("Footer");
  footer.level = level;
  Section& header = groupHeaders_.emplace_back();
  header.kind = SectionKind::GroupHeader;
  header.name = name;
  header.groupBy = groupBy;
  header.level = level;
  return header;
}

Control* Report::control(const QString& name) {
  for (auto* list : {&sections_, &groupHeaders_, &groupFooters_}) {
    for (Section& s : *list)
      if (Control* c = s.find(name)) return c;
  }
  return nullptr;
}

Control& Report::at(const QString& name) {
  if (Control* c = control(name)) return *c;
  throw std::logic_error("report layout has no control " + name.toStdString());
}

void Report::setRecordSet(const QStringList& columns, const QList<QVariantList>& rows) {
  columns_ = columns;
  rows_ = rows;
  loaded_ = true;
  handedOver_ = true;
  error_.clear();
  row_ = 0;
}

bool Report::refresh() {
  if (handedOver_) {
    row_ = 0;
    return true;
  }
  columns_.clear();
  rows_.clear();
  row_ = 0;
  loaded_ = true;
  error_.clear();
  Database db;
  if (!db.open(databasePath)) {
    error_ = db.lastError().description;
    return false;
  }
  static const QRegularExpression plainName(QStringLiteral("^\\s*\\[?([^\\s\\[\\]]+)\\]?\\s*$"));
  QString sql = recordSource;
  if (const auto m = plainName.match(recordSource); m.hasMatch())
    sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(m.captured(1));
  {
    auto q = db.select(sql, values);
    if (!q) {
      error_ = db.lastError().description;
      return false;
    }
    const QSqlRecord record = q->record();
    for (int i = 0; i < record.count(); ++i) columns_ << record.fieldName(i);
    while (q->next()) {
      QVariantList row;
      row.reserve(record.count());
      for (int i = 0; i < record.count(); ++i) row << q->value(i);
      rows_ << row;
    }
  }
  return true;
}

int Report::columnIndex(const QString& column) const {
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(column, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant Report::value(const QString& column) const {
  if (eof()) return {};
  const int i = columnIndex(column);
  return i < 0 ? QVariant() : rows_[row_][i];
}

QStringList Report::texts() const {
  QStringList out;
  for (const Page& p : pages_) out << p.texts();
  return out;
}

QSizeF Report::pagePoints() const {
  const QSizeF size = pageSize.size(QPageSize::Point);
  return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

double Report::sumOver(const QString& column, int first, int last) const {
  const int i = columnIndex(column);
  if (i < 0) return 0;
  double sum = 0;
  for (int r = first; r <= last && r < rows_.size(); ++r) {
    const QVariant& v = rows_[r][i];
    sum += IsNumberVariant(v) ? v.toDouble() : Val(v.toString());
  }
  return sum;
}

// The fields of a section take the current row's values and their totals: a group total
// over rows first..last, a grand total over every row.
void Report::bindFields(Section& section, int first, int last) {
  for (Control& c : section.controls) {
    if (c.kind != Control::Kind::Field || c.dataField.isEmpty()) continue;
    switch (c.summary) {
      case Summary::None:
        c.value = value(c.dataField);
        break;
      case Summary::Group:
        c.value = sumOver(c.dataField, first, last);
        break;
      case Summary::All:
        c.value = sumOver(c.dataField, 0, int(rows_.size()) - 1);
        break;
    }
  }
}

double Report::footerHeight() {
  return pageFooter().visible ? pageFooter().height : 0;
}

double Report::grownHeight(const Section& section) {
  double height = section.height;
  for (const Control& c : section.controls) {
    if (!c.visible || !c.canGrow || c.kind != Control::Kind::Field) continue;
    const QString text = c.text();
    if (text.isEmpty()) continue;
    const double needed = Wrapped_Height(fontFamily, c.fontSize, c.bold, c.rect.width(), text);
    if (needed > c.rect.height()) height = qMax(height, section.height + needed - c.rect.height());
  }
  return height;
}

void Report::place(Section& section, double height) {
  if (!section.visible) return;
  Page& page = pages_.back();
  const double growth = height - section.height;
  for (const Control& c : section.controls) {
    if (!c.visible) continue;
    PageItem item;
    item.rect = c.rect.translated(margin, y_);
    item.alignment = c.alignment;
    item.fontSize = c.fontSize;
    item.bold = c.bold;
    item.wordWrap = c.wordWrap;
    switch (c.kind) {
      case Control::Kind::Label:
      case Control::Kind::Field:
        item.kind = PageItem::Kind::Text;
        item.text = c.text();
        if (c.shrinkToFit && !item.text.isEmpty()) {
          const double width = Line_Width(fontFamily, c.fontSize, c.bold, item.text);
          // A little under the exact fit: the printer's and the preview's fonts round apart.
          if (width > c.rect.width())
            item.fontSize = qMax(4.0, c.fontSize * c.rect.width() / width * 0.97);
        }
        if (c.canGrow && growth > 0 && !item.text.isEmpty()) {
          const double needed =
              Wrapped_Height(fontFamily, c.fontSize, c.bold, c.rect.width(), item.text);
          if (needed > c.rect.height()) {
            item.rect.setHeight(needed);
            item.wordWrap = true;
            item.alignment = (item.alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
          }
        }
        break;
      case Control::Kind::Line:
        item.kind = PageItem::Kind::Line;
        break;
      case Control::Kind::Picture:
        if (c.picture.isNull()) continue;
        item.kind = PageItem::Kind::Picture;
        item.picture = c.picture;
        break;
    }
    page.items << std::move(item);
  }
  y_ += height;
}

void Report::startPage(bool first) {
  pages_ << Page{};
  pageOpen_ = true;
  y_ = margin;
  // The report header opens the first page, above its page header.
  if (first) {
    Section& top = reportHeader();
    bindFields(top, 0, rowCount() - 1);
    if (onFormat) onFormat(*this, top);
    place(top, top.height);
  }
  Section& header = pageHeader();
  bindFields(header, row_, row_);
  if (onFormat) onFormat(*this, header);
  place(header, header.height);
}

void Report::endPage() {
  if (!pageOpen_) return;
  Section& footer = pageFooter();
  y_ = pagePoints().height() - margin - footerHeight();
  bindFields(footer, row_, row_);
  if (onFormat) onFormat(*this, footer);
  place(footer, footer.height);
  pageOpen_ = false;
}

// Lays one section out with rows first..last as its group, on a new page when it does not
// fit on this one.
void Report::emitSection(Section& section, int first, int last) {
  bindFields(section, first, last);
  if (onFormat) onFormat(*this, section);
  if (!section.visible) return;
  const double bottom = pagePoints().height() - margin - footerHeight();
  if (!pageOpen_) startPage();
  const double height = grownHeight(section);
  if (y_ + height > bottom && y_ > margin + pageHeader().height) {
    endPage();
    startPage();
  }
  place(section, height);
}

bool Report::run() {
  pages_.clear();
  pageOpen_ = false;
  const bool ok = loaded_ ? error_.isEmpty() : refresh();
  row_ = 0;
  // The sections' visibility is the layout's design; format code may switch it per row.
  std::vector<bool> designVisible;
  std::vector<Section*> all;
  for (auto* list : {&sections_, &groupHeaders_, &groupFooters_})
    for (Section& s : *list) {
      all.push_back(&s);
      designVisible.push_back(s.visible);
    }
  const auto restore = [&] {
    for (size_t i = 0; i < all.size(); ++i) all[i]->visible = designVisible[i];
  };

  if (onReportStart) onReportStart(*this);
  const int n = int(rows_.size());
  const int levels = groupCount();
  std::vector<int> groupStart(size_t(levels), 0);
  // The last row of the group at each level that each row belongs to, found in one pass from
  // the bottom: walking to the group's end anew for every row took time that grew with the
  // square of the group's size, and a report over a long period froze the screen.
  std::vector<std::vector<int>> ends(size_t(levels), std::vector<int>(size_t(n), 0));
  {
    std::vector<int> columns;
    for (int l = 0; l < levels; ++l) {
      columns.push_back(columnIndex(groupHeaders_[size_t(l)].groupBy));
      int end = n - 1;
      for (int r = n - 1; r >= 0; --r) {
        bool same = r + 1 < n;
        for (int k = 0; k <= l && same; ++k) {
          const int i = columns[size_t(k)];
          if (i >= 0 && !Same_Group_Value(rows_[r + 1][i], rows_[r][i])) same = false;
        }
        if (!same) end = r;
        ends[size_t(l)][size_t(r)] = end;
      }
    }
  }
  const auto groupEnd = [&](int level, int r) { return ends[size_t(level)][size_t(r)]; };

  startPage(true);
  restore();
  for (int r = 0; r < n; ++r) {
    row_ = r;
    // Headers of every group that starts at this row.
    int firstChanged = levels;
    if (r == 0) {
      firstChanged = 0;
    } else {
      for (int l = 0; l < levels; ++l) {
        const int i = columnIndex(groupHeaders_[size_t(l)].groupBy);
        if (i >= 0 && !Same_Group_Value(rows_[r][i], rows_[r - 1][i])) {
          firstChanged = l;
          break;
        }
      }
    }
    for (int l = firstChanged; l < levels; ++l) {
      groupStart[size_t(l)] = r;
      emitSection(groupHeaders_[size_t(l)], r, groupEnd(l, r));
      restore();
    }
    emitSection(detail(), r, r);
    restore();
    // Footers of every group that ends at this row, innermost first.
    for (int l = levels - 1; l >= 0; --l) {
      if (groupEnd(l, r) != r) break;
      emitSection(groupFooters_[size_t(l)], groupStart[size_t(l)], r);
      restore();
    }
  }
  row_ = n > 0 ? n - 1 : 0;
  emitSection(reportFooter(), 0, n - 1);
  restore();
  endPage();
  restore();
  row_ = 0;
  // A report whose data cannot be read shows nothing rather than empty pages.
  if (!ok) pages_.clear();
  return ok;
}

}  // namespace report
