#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class Station;

// A die-drawing viewer on an operator window. The DXF layer provides the real one
// through `ServicesState::makeDrawingViewer`; without it a blank viewer stands in.
class DrawingViewer : public QWidget {
  Q_OBJECT
 public:
  explicit DrawingViewer(QWidget* parent = nullptr);

  // Shows the drawing of the file; false (and an empty viewer) when it cannot be read.
  virtual bool loadDrawing(const QString& path) = 0;
  virtual void clearDrawing() = 0;
  // The file shown, empty when the viewer is clear.
  virtual QString drawingFile() const = 0;
};

// The viewer used when no drawing layer is installed: remembers the file, draws nothing.
class BlankDrawingViewer : public DrawingViewer {
  Q_OBJECT
 public:
  using DrawingViewer::DrawingViewer;
  bool loadDrawing(const QString& path) override;
  void clearDrawing() override { file_.clear(); }
  QString drawingFile() const override { return file_; }

 private:
  QString file_;
};

// A new viewer for a window, from the installed drawing layer.
DrawingViewer* Make_Drawing_Viewer(Station& st, QWidget* parent);

// The die drawing file of a part: dies/<name>.dxf in the program folder. A name that is
// not a plain file name (it comes from order files) has none.
std::optional<QString> Die_Drawing_Path(Station& st, const QString& drawingName);

// The die-drawing display: loads the part's drawing into the viewer when its file exists,
// otherwise clears the viewer. Never fails the caller; true when a drawing is shown.
bool Show_Die_Drawing(Station& st, DrawingViewer& viewer, const QString& drawingName);
