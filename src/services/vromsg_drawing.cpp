/*
 * Finds a part's die drawing in the dies folder and puts it into a viewer; the viewer comes from
 * the station's factory when one is set, and a drawing that cannot be shown leaves it cleared.
 */
#include "services/vromsg_drawing.h"

#include <QFileInfo>

#include "services/station.h"

DrawingViewer::DrawingViewer(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
  setPalette(pal);
}

bool BlankDrawingViewer::loadDrawing(const QString& path) {
  // A path that is no regular file also drops the one held before.
  file_ = QFileInfo(path).isFile() ? path : QString();
  return !file_.isEmpty();
}

DrawingViewer* Make_Drawing_Viewer(Station& st, QWidget* parent) {
  if (st.services.makeDrawingViewer) {
    // The factory may return null; the blank viewer then takes over.
    if (DrawingViewer* viewer = st.services.makeDrawingViewer(parent)) return viewer;
  }
  return new BlankDrawingViewer(parent);
}

std::optional<QString> Die_Drawing_Path(Station& st, const QString& drawingName) {
  if (drawingName.trimmed().isEmpty()) return std::nullopt;
  return st.files.childPath("dies", drawingName + ".dxf");
}

bool Show_Die_Drawing(Station& st, DrawingViewer& viewer, const QString& drawingName) {
  const std::optional<QString> path = Die_Drawing_Path(st, drawingName);
  if (path && QFileInfo(*path).isFile() && viewer.loadDrawing(*path)) return true;
  viewer.clearDrawing();
  return false;
}
