#pragma once

#include <optional>

#include "platform/dxf/dxf_drawing.h"
#include "services/vromsg_drawing.h"

class Station;

// The die-drawing viewer: draws a DXF file's lines, arcs, circles and polylines, the
// whole drawing fitted into the viewer on its light grey background.
class DxfView : public DrawingViewer {
  Q_OBJECT
 public:
  explicit DxfView(QWidget* parent = nullptr);

  bool loadDrawing(const QString& path) override;
  void clearDrawing() override;
  QString drawingFile() const override { return file_; }
  const std::optional<DxfDrawing>& drawing() const { return drawing_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString file_;
  std::optional<DxfDrawing> drawing_;
};

// Makes every operator window of the station draw its die drawings with DxfView.
void Install_Dxf_Viewer(Station& st);
