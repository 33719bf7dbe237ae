/*
 * Reads a DXF file into flat point paths, with arcs, circles and polyline bulges broken into short
 * straight pieces. The dxflib parser calls the collector once per entity; lines, arcs and circles
 * become paths at once, while a polyline is gathered vertex by vertex and converted when something
 * ends it. Entities inside block definitions are left out, and inserts are not expanded. Because a
 * polyline may be the last entity, the reader has to finish a pending one after parsing.
 */
#include "platform/dxf/dxf_drawing.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#pragma GCC diagnostic pop

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kDegreesPerPiece = 5.0;

// Between (0,0) and (2,0), a bulge of 0.4142 gives a 90 degree sweep, radius 1.414 and a centre 1
// above the chord, at (1,1).
QPolygonF bulgePoints(QPointF a, QPointF b, double bulge) {
  // A bulge is tan(sweep / 4); positive sweeps run counter-clockwise from a to b.
  const double sweep = 4.0 * std::atan(bulge);
  const double chord = std::hypot(b.x() - a.x(), b.y() - a.y());
  // Equal end points would divide by zero below, and a bulge near zero would give a huge radius;
  // both become a straight piece.
  if (chord == 0.0 || std::abs(bulge) < 1e-9) return QPolygonF({a, b});
  const double radius = chord / (2.0 * std::sin(std::abs(sweep) / 2.0));
  const QPointF mid = (a + b) / 2.0;
  // Rounding can push the difference slightly below zero for a half circle, where radius and half
  // chord are equal; max keeps the root defined.
  const double toCentre = std::sqrt(std::max(0.0, radius * radius - chord * chord / 4.0));
  // Unit normal to the left of a->b; the centre lies left for a counter-clockwise arc
  // under half a turn.
  const QPointF left(-(b.y() - a.y()) / chord, (b.x() - a.x()) / chord);
  // Four cases: the centre is left of a->b for a short counter-clockwise or a long clockwise arc,
  // and right for the other two.
  const double side = ((std::abs(sweep) < std::numbers::pi) == (sweep > 0)) ? 1.0 : -1.0;
  const QPointF centre = mid + left * (side * toCentre);
  const double start = std::atan2(a.y() - centre.y(), a.x() - centre.x());
  const int pieces =
      std::max(2, int(std::ceil(std::abs(sweep) * 180.0 / std::numbers::pi / kDegreesPerPiece)));
  QPolygonF points;
  for (int i = 0; i <= pieces; ++i) {
    const double angle = start + sweep * i / pieces;
    points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  // The computed end can miss b by a rounding error; setting it exactly lets the next segment join
  // without a gap.
  points.last() = b;
  return points;
}

class Collector : public DL_CreationAdapter {
 public:
  DxfDrawing drawing;

  void addBlock(const DL_BlockData&) override { inBlock_ = true; }
  void endBlock() override { inBlock_ = false; }

  void addLine(const DL_LineData& d) override {
    finishPolyline();
    if (inBlock_) return;
    drawing.paths.push_back({QPolygonF({QPointF(d.x1, d.y1), QPointF(d.x2, d.y2)}), false});
    ++drawing.lines;
  }
  void addArc(const DL_ArcData& d) override {
    finishPolyline();
    if (inBlock_ || d.radius <= 0) return;
    drawing.paths.push_back(
        {Dxf_Arc_Points(QPointF(d.cx, d.cy), d.radius, d.angle1, d.angle2), false});
    ++drawing.arcs;
  }
  void addCircle(const DL_CircleData& d) override {
    finishPolyline();
    if (inBlock_ || d.radius <= 0) return;
    drawing.paths.push_back({Dxf_Arc_Points(QPointF(d.cx, d.cy), d.radius, 0, 360), true});
    ++drawing.circles;
  }
  void addPolyline(const DL_PolylineData& d) override {
    finishPolyline();
    polyline_ = std::make_unique<Pending>();
    polyline_->closed = (d.flags & 1) != 0;
  }
  void addVertex(const DL_VertexData& d) override {
    // A vertex without an open polyline is dropped. Points and bulges grow together, so index i
    // means the same vertex in both.
    if (!polyline_) return;
    polyline_->points << QPointF(d.x, d.y);
    polyline_->bulges.push_back(d.bulge);
  }
  void endSequence() override { finishPolyline(); }

  // Any other entity ends a pending polyline.
  void addPoint(const DL_PointData&) override { finishPolyline(); }
  void addText(const DL_TextData&) override { finishPolyline(); }
  void addMText(const DL_MTextData&) override { finishPolyline(); }
  void addInsert(const DL_InsertData&) override { finishPolyline(); }
  void addEllipse(const DL_EllipseData&) override { finishPolyline(); }
  void addSpline(const DL_SplineData&) override { finishPolyline(); }
  void addHatch(const DL_HatchData&) override { finishPolyline(); }

  void finishPolyline() {
    if (!polyline_) return;
    // Taking the polyline out of the member first means that a second call finds nothing and
    // cannot add it twice.
    std::unique_ptr<Pending> p = std::move(polyline_);
    if (inBlock_ || p->points.size() < 2) return;
    QPolygonF points;
    const int n = int(p->points.size());
    // A closed polyline has one more segment, from the last vertex back to the first, using the
    // last vertex's bulge. Four vertices give 4 segments, or 3 when open.
    const int segments = p->closed ? n : n - 1;
    points << p->points[0];
    for (int i = 0; i < segments; ++i) {
      const QPolygonF piece = bulgePoints(p->points[i], p->points[(i + 1) % n], p->bulges[i]);
      // Starts at 1 because the first point of a piece is the last point of the one before.
      for (int k = 1; k < piece.size(); ++k) points << piece[k];
    }
    drawing.paths.push_back({points, p->closed});
    ++drawing.polylines;
  }

 private:
  struct Pending {
    QPolygonF points;
    std::vector<double> bulges;
    bool closed = false;
  };
  std::unique_ptr<Pending> polyline_;
  bool inBlock_ = false;
};

}  // namespace

// A null rectangle means no box yet, or an empty drawing. A horizontal line has zero height but
// some width, so its box is not null and counts.
QRectF DxfDrawing::bounds() const {
  QRectF box;
  for (const Path& p : paths)
    box = box.isNull() ? p.points.boundingRect() : box.united(p.points.boundingRect());
  return box;
}

// Runs counter-clockwise, through 0 degrees where needed: 350 to 10 becomes a sweep of 20, in 4
// pieces at 350, 355, 360, 365 and 370. Equal angles give a full circle, whose last point falls on
// the first.
QPolygonF Dxf_Arc_Points(QPointF centre, double radius, double startDeg, double endDeg) {
  double sweep = endDeg - startDeg;
  while (sweep <= 0) sweep += 360.0;
  while (sweep > 360.0) sweep -= 360.0;
  const int pieces = std::max(2, int(std::ceil(sweep / kDegreesPerPiece)));
  QPolygonF points;
  for (int i = 0; i <= pieces; ++i) {
    const double angle = (startDeg + sweep * i / pieces) * std::numbers::pi / 180.0;
    points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  return points;
}

std::optional<DxfDrawing> Read_Dxf(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  Collector collector;
  DL_Dxf dxf;
  // An exception from the parser ends as "no drawing", and whatever was collected before it is
  // discarded.
  try {
    if (!dxf.in(QFile::encodeName(path).toStdString(), &collector)) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  collector.finishPolyline();
  return std::move(collector.drawing);
}
