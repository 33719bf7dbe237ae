#pragma once

#include <QWidget>
#include <vector>

#include "run/rail_work.h"

// One drawn segment of the pattern graph, in twips of the graph (15 to a pixel): its bar's top
// and thickness, its left and right edge, and its Windows colour.
struct GraphSegment {
  int barTop = 0;
  int thickness = 0;
  int left = 0;
  int right = 0;
  quint32 colour = 0;
};

// The twips a graph pixel stands for.
inline constexpr int kTwipsPerPixel = 15;

// The tops of the bars for a quantity of 1 to 6 (none otherwise).
std::vector<int> Graph_Bar_Tops(int quantity);

// Lays the graph's segment list out as bars, one per piece of the quantity, each segment its
// share of `graphWidth` (GRAPH_WIDTH, twips) from the bar's start edge, 200 twips in. With
// the direction clear the bars grow from the right edge. Nothing for an empty graph.
std::vector<GraphSegment> Graph_Segments(const PatternGraph& graph, int graphWidth);

// PicGRAPH: paints a rail's pattern graph as shaded bars (each segment in its colour, shaded
// towards 80 % of it, with a grey outline).
class PatternGraphView : public QWidget {
  Q_OBJECT
 public:
  explicit PatternGraphView(QWidget* parent = nullptr);
  void setGraph(const PatternGraph& graph);
  const PatternGraph& graph() const { return graph_; }
  // GRAPH_WIDTH: the graph's width less 300 twips.
  int graphWidth() const { return width() * kTwipsPerPixel - 300; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PatternGraph graph_;
};
