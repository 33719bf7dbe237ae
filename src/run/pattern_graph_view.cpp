/*
 * Turns a rail's pattern graph, a comma-separated list of shares and colours, into shaded
 * horizontal bars. Graph_Segments works out the geometry in twips without a widget, repeating the
 * whole segment list on each top from Graph_Bar_Tops. PatternGraphView keeps the last graph set;
 * setGraph asks for a repaint only when it differs, and paintEvent lays it out afresh for the
 * widget's present width.
 */
#include "run/pattern_graph_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <cmath>

#include "services/basic.h"
#include "services/vromsg.h"

namespace {

constexpr int kGraphMargin = 200;
// The height of the graph's drawing, twips: the lowest bar (550) and its thickness.
constexpr int kGraphHeight = 750;

QColor darker(const QColor& c) {
  return QColor(qRound(c.red() * 0.8), qRound(c.green() * 0.8), qRound(c.blue() * 0.8));
}

}  // namespace

std::vector<int> Graph_Bar_Tops(int quantity) {
  switch (quantity) {
    case 1:
      return {300};
    case 2:
      return {450, 200};
    case 3:
      return {450, 300, 150};
    case 4:
      return {475, 350, 225, 100};
    case 5:
      return {550, 500, 450, 400, 350};
    case 6:
      return {550, 500, 450, 400, 350, 300};
    default:
      return {};
  }
}

std::vector<GraphSegment> Graph_Segments(const PatternGraph& graph, int graphWidth) {
  std::vector<GraphSegment> out;
  if (!graph.drawn) return out;
  const std::vector<int> tops = Graph_Bar_Tops(graph.quantity);
  if (tops.empty()) return out;
  // Quantity 2 gives 75 and quantity 4 gives 37.5, rounded to the even 38. Quantity 0 has no tops,
  // so it has returned before this division.
  const int thickness = RoundHalfEven(300.0 / (2 * graph.quantity));
  const QStringList fields = graph.segments.split(',');
  for (const int top : tops) {
    int x = 0;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
      if (fields[i].isEmpty()) break;
      const int end = RoundHalfEven(x + Val(fields[i]) * graphWidth);
      GraphSegment s;
      s.barTop = top;
      s.thickness = thickness;
      s.colour = quint32(Val(fields[i + 1]));
      int left = x + kGraphMargin, right = end + kGraphMargin;
      if (graph.direction == 0) {
        // The bar grows from the right edge.
        left = graphWidth - (end + kGraphMargin);
        // With graphWidth 3000, a first share of .25 ends at 750: left is 3000 - 950 = 2050 and
        // right is 3000 - 200 = 2800.
        right = graphWidth - (x + kGraphMargin);
      }
      s.left = left;
      s.right = right;
      out.push_back(s);
      // The next segment starts at this rounded end, so neighbours share an edge without a gap.
      x = end;
    }
  }
  return out;
}

PatternGraphView::PatternGraphView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PicGRAPH"));
  setMinimumHeight(90);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void PatternGraphView::setGraph(const PatternGraph& graph) {
  if (graph.drawn == graph_.drawn && graph.segments == graph_.segments &&
      graph.direction == graph_.direction && graph.quantity == graph_.quantity)
    return;
  graph_ = graph;
  update();
}

void PatternGraphView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Widths keep the fixed scale, while heights stretch so that kGraphHeight fills the widget.
  painter.scale(1.0 / kTwipsPerPixel, double(height()) / kGraphHeight);
  for (const GraphSegment& s : Graph_Segments(graph_, graphWidth())) {
    // A zero share, or a widget under 20 pixels wide (graphWidth is then negative), leaves nothing
    // to paint.
    if (s.right <= s.left) continue;
    const QColor colour = WinColor(s.colour);
    const QColor dark = darker(colour);
    // Three faces across the bar: two shaded from the colour to its dark, the last back.
    const double face = s.thickness / 3.0;
    const QColor from[3] = {colour, colour, dark};
    const QColor to[3] = {dark, dark, colour};
    for (int f = 0; f < 3; ++f) {
      const QRectF band(s.left, s.barTop + f * face, s.right - s.left, face);
      QLinearGradient ramp(band.topLeft(), band.topRight());
      ramp.setColorAt(0, from[f]);
      ramp.setColorAt(1, to[f]);
      painter.fillRect(band, ramp);
    }
    QPen outline(QColor(100, 100, 100));
    // A cosmetic pen keeps its width in pixels despite the unequal scaling.
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.drawRect(QRectF(s.left, s.barTop, s.right - s.left, s.thickness));
  }
}
