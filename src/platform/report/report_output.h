#pragma once

#include <QString>

class QPainter;
class QPagedPaintDevice;
class QPicture;

namespace report {

class Report;
struct Page;

// Paints one laid-out page with the painter's unit being one point.
void Paint_Page(QPainter& painter, const Report& report, const Page& page);

// Gives a paged device (a printer or a PDF writer) the report's page size and orientation,
// painted from the paper's corner without margins of the device's own.
void Set_Page(const Report& report, QPagedPaintDevice& device);

// Paints the pages of a report that has run onto a paged device (a printer or a PDF
// writer), one device page per report page, in the report's page size and orientation:
// every page, or those of the device's page ranges (the print dialog's "Pages") when it has
// any. False when the device cannot be painted on or none of its pages is in the report.
bool Paint_Pages(const Report& report, QPagedPaintDevice& device);

// One page as a picture in points (what the preview shows, without a printer).
QPicture Page_Picture(const Report& report, int page);

// Runs the report when it has no pages yet and writes it as a PDF file, replacing a file
// of that name. False, with nothing left at `path`, when the report cannot be read or the
// file cannot be written.
bool Export_Pdf(Report& report, const QString& path);

}  // namespace report
