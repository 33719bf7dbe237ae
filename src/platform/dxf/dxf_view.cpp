/*
 * Draws the die drawing fitted into the widget. A load or clear changes drawing and file name
 * together and asks for a repaint. Painting maps the stored points through the painter's
 * transform, so resizing needs no reload.
 */
#include "platform/dxf/dxf_view.h"

#include <QPainter>
#include <QPainterPath>

#include "services/station.h"

DxfView::DxfView(QWidget* parent) : DrawingViewer(parent) {}

bool DxfView::loadDrawing(const QString& path) {
  drawing_ = Read_Dxf(path);
  if (drawing_ && drawing_->isEmpty()) drawing_.reset();
  file_ = drawing_ ? path : QString();
  update();
  return drawing_.has_value();
}

void DxfView::clearDrawing() {
  drawing_.reset();
  file_.clear();
  update();
}

void DxfView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!drawing_) return;
  const QRectF box = drawing_->bounds();
  const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
  if (area.width() <= 0 || area.height() <= 0) return;
  // Fit the whole drawing, keeping its proportions; drawing y runs up.
  const double sx = box.width() > 0 ? area.width() / box.width() : 1e9;
  // A side without extent gets 1e9, leaving the choice to the other: a 200 x 0 drawing in an area
  // 400 wide gives min(2, 1e9) = 2.
  const double sy = box.height() > 0 ? area.height() / box.height() : 1e9;
  double scale = std::min(sx, sy);
  if (scale >= 1e9) scale = 1.0;  // a single point
  painter.setRenderHint(QPainter::Antialiasing);
  // The transforms reach the points in reverse order: box centre to the origin, scale with y
  // flipped, then out to the area's centre.
  painter.translate(area.center());
  painter.scale(scale, -scale);
  painter.translate(-box.center());
  QPen pen(Qt::black);
  pen.setCosmetic(true);
  pen.setWidthF(1.5);
  painter.setPen(pen);
  for (const DxfDrawing::Path& p : drawing_->paths) {
    if (p.closed)
      painter.drawPolygon(p.points);
    else
      painter.drawPolyline(p.points);
  }
}

void Install_Dxf_Viewer(Station& st) {
  st.services.makeDrawingViewer = [](QWidget* parent) -> DrawingViewer* {
    return new DxfView(parent);
  };
}
