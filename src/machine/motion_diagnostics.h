#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;
class Station;

// The approach curve of the last serial positioned move under motion testing, drawn from
// Position.Log: line 1 "n,target", then one sample (encoder counts, no sign) per line.
// Coordinates are twips of the picture; the screen scales them to its pixels.
struct MotionSegment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  quint32 colour = 0;  // system colour layout (red in the low byte)
  bool operator==(const MotionSegment&) const = default;
};

class MotionPlot {
 public:
  static constexpr quint32 kCurve = 255, kAxes = 0, kTarget = 0xFF0000;

  // The picture's size in twips.
  void setPicture(double widthTwips, double heightTwips) { w_ = widthTwips, h_ = heightTwips; }

  // FULL: every sample from the first. `log` is the file's lines, nothing when it cannot
  // be read. Whatever cannot be computed is left out; the axes are always drawn.
  void Full(const std::optional<QStringList>& log);
  // ZOOM IN / ZOOM OUT: ten leading samples more or fewer left out. A log too short for
  // the offset leaves the drawing as it was; ZOOM OUT down to 0 draws FULL.
  void Zoom_In(const std::optional<QStringList>& log);
  void Zoom_Out(const std::optional<QStringList>& log);

  int zoomOffset() const { return zoom_; }
  const std::vector<MotionSegment>& segments() const { return segments_; }

 private:
  bool drawZoomed(const std::optional<QStringList>& log);
  double baseHeight() const;

  double w_ = 0, h_ = 0;
  int zoom_ = 0;
  std::vector<MotionSegment> segments_;
};

// The lines of Position.Log in the program folder; nothing when it cannot be read.
std::optional<QStringList> Read_Position_Log(Station& st);

class MotionPicture;

// "MOTION DIAGNOSTICS" (frmMOTION_DIAGS): the curve of Position.Log with FULL, ZOOM IN and
// ZOOM OUT, the move's status line and the live count of the current axis.
class frmMOTION_DIAGS : public QDialog {
  Q_OBJECT
 public:
  explicit frmMOTION_DIAGS(Station& st, QWidget* parent = nullptr);

  MotionPicture* Pic1 = nullptr;
  QFrame* SSPanel1 = nullptr;
  QLineEdit* Text1 = nullptr;  // the move's status line
  QLineEdit* Text2 = nullptr;  // the count of the current axis
  QPushButton* sscmdTEST = nullptr;
  QPushButton* SSCommand2 = nullptr;
  QPushButton* SSCommand1 = nullptr;
  QPushButton* sscmdOK = nullptr;
  QTimer* Timer1 = nullptr;

  const MotionPlot& plot() const { return plot_; }

  void sscmdTEST_Click();
  void SSCommand1_Click();
  void SSCommand2_Click();
  void Timer1_Timer();

 private:
  void place();
  void preparePlot();

  Station& st_;
  MotionPlot plot_;
};

// Shows the screen modally with the status line of the move (the dialog seam's window
// "MOTION DIAGNOSTICS"); returns once DONE closed it.
void Show_Motion_Diagnostics(Station& st, QWidget* opener);
