#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/report/report.h"

class Station;

// The parts every report layout is built from.

// A column: its caption in the page header ("lbl" + field) over its field in the detail
// ("txt" + field).
struct ReportColumn {
  ReportColumn(QString caption_, QString field_, double x_, double width_, QString format_ = {},
               Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter)
      : caption(std::move(caption_)),
        field(std::move(field_)),
        x(x_),
        width(width_),
        format(std::move(format_)),
        alignment(alignment_) {}
  QString caption;
  QString field;
  double x = 0;
  double width = 60;
  QString format;
  Qt::Alignment alignment;
};

// A new layout: the report header with its logo picture ("imgLogo", loaded from
// image\LOGO.bmp of the program folder when `loadLogo` and the file is there) and the title
// "lblTitle", a page header, a detail row. Without `withLogo` the header has no picture.
std::unique_ptr<report::Report> New_Layout(Station& st, const QString& caption,
                                           const QString& title, bool loadLogo = true,
                                           bool withLogo = true);

// Adds the columns: captions on the page header's caption row at `captionY` (over more
// lines when `captionHeight` leaves room), with a rule under them, fields on the detail row.
// A text column (left-aligned, no output format) grows over more lines for a long text.
void Add_Columns(report::Report& r, const std::vector<ReportColumn>& columns, double captionY = 24,
                 double captionHeight = 14);

// A group header's bold text: a long part, line, rack or employee name is shown whole over
// more lines, as in the columns (the stock usage and cutting-list reports name the part only
// there).
report::Control& Add_Heading(report::Section& s, const QString& name, const QString& dataField,
                             const QRectF& rect);

// A database or file of the program folder by its name, whatever its letter case.
QString Station_File(Station& st, const QString& name);

// Loads the picture control `name` from image\<NAME>.gif of the program folder, NAME the
// current row's part; empty when there is no such file.
void Load_Part_Picture(Station& st, report::Report& r, const QString& name);
