#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// A die drawing read from a DXF file, reduced to what the viewers draw: every line, arc,
// circle and polyline of the drawing's entities as a run of points in drawing units
// (y up). Arcs and bulged polyline segments are broken into short straight pieces.
struct DxfDrawing {
  struct Path {
    QPolygonF points;
    bool closed = false;
  };
  std::vector<Path> paths;
  int lines = 0, arcs = 0, circles = 0, polylines = 0;

  bool isEmpty() const { return paths.empty(); }
  QRectF bounds() const;
};

// Reads the entities of a DXF file (entities inside block definitions are not drawn).
// Nothing when the file cannot be read.
std::optional<DxfDrawing> Read_Dxf(const QString& path);

// The points of an arc from `startDeg` counter-clockwise to `endDeg`.
QPolygonF Dxf_Arc_Points(QPointF centre, double radius, double startDeg, double endDeg);
