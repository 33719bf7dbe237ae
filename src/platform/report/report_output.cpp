#include "platform/report/report_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/report/report.h"

namespace report {

void Paint_Page(QPainter& painter, const Report& report, const Page& page) {
  // The font is set again only where it changes: a preview records every font set into its
  // page pictures, and a page of rows in one font would keep as many copies of it.
  std::optional<std::pair<double, bool>> fontSet;
  for (const PageItem& item : page.items) {
    switch (item.kind) {
      case PageItem::Kind::Text: {
        if (fontSet != std::pair(item.fontSize, item.bold)) {
          // The painter's unit is one point on every device: a printer or PDF of any
          // resolution takes the font in that unit, not in its own points again.
          QFont font(report.fontFamily);
          const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
          font.setPointSizeF(item.fontSize * 72.0 / (dpi > 0 ? dpi : 72));
          font.setBold(item.bold);
          painter.setFont(font);
          fontSet = std::pair(item.fontSize, item.bold);
        }
        painter.setPen(Qt::black);
        painter.drawText(
            item.rect,
            int(item.alignment) | (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine),
            item.text);
        break;
      }
      case PageItem::Kind::Line:
        painter.setPen(QPen(Qt::black, 0.75));
        painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
        break;
      case PageItem::Kind::Picture:
        painter.drawImage(item.rect, item.picture);
        break;
    }
  }
}

void Set_Page(const Report& report, QPagedPaintDevice& device) {
  // A printer that cannot print to the paper's edge refuses a layout without margins as a
  // whole, and then kept its own paper and orientation: a landscape report came out squeezed
  // onto a portrait page with its right side and its footers cut off. Painting from the
  // paper's corner, with each setting given on its own, the report keeps its own page.
  if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
  device.setPageSize(report.pageSize);
  device.setPageOrientation(report.orientation);
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
}

bool Paint_Pages(const Report& report, QPagedPaintDevice& device) {
  // The pages the operator chose in the print dialog ("2", "1,3-4"): all when none were.
  const QList<Page>& pages = report.pages();
  const QPageRanges chosen = device.pageRanges();
  QList<int> printed;
  for (int i = 0; i < pages.size(); ++i)
    if (chosen.isEmpty() || chosen.contains(i + 1)) printed << i;
  if (printed.isEmpty()) return false;
  Set_Page(report, device);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // Points to device pixels, over the whole page (the layout has no margins of its own); on
  // paper of another size the page keeps its proportions.
  const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
  const QSizeF points = report.pagePoints();
  const double scale = std::min(full.width() / points.width(), full.height() / points.height());
  painter.scale(scale, scale);
  for (int i = 0; i < printed.size(); ++i) {
    if (i > 0 && !device.newPage()) return false;
    Paint_Page(painter, report, pages[printed[i]]);
  }
  return painter.end();
}

QPicture Page_Picture(const Report& report, int page) {
  QPicture picture;
  if (page < 0 || page >= report.pages().size()) return picture;
  QPainter painter(&picture);
  Paint_Page(painter, report, report.pages()[page]);
  painter.end();
  return picture;
}

bool Export_Pdf(Report& report, const QString& path) {
  if (report.pages().isEmpty() && !report.run()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Written beside the target and put in its place only when complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  {
    QPdfWriter pdf(&file);
    pdf.setTitle(report.caption);
    pdf.setResolution(300);
    if (!Paint_Pages(report, pdf)) {
      file.cancelWriting();
      return false;
    }
  }
  // A commit puts the file in place even when the flush of its buffer found the disk full.
  if (!file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace report
