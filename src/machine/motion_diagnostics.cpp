/*
 * Plots the logged positions of a move against its target and shows the live encoder count beside
 * the plot. Read_Position_Log loads the samples, MotionPlot turns them into line segments in
 * twips, and MotionPicture paints those segments. Each button handler first passes the picture
 * size to the plot, then rebuilds the segments from a fresh read of the log and asks for a
 * repaint. The zoom level is kept in the plot between clicks, while a 100 ms timer updates the
 * count independently of the curve.
 */
#include "machine/motion_diagnostics.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "machine/isa_board.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/station.h"
#include "services/window_helpers.h"

namespace {

// 1440 twips to the inch at 96 pixels to the inch. The plot's margins are in twips, so sizes are
// multiplied by this and the painter divides by it.
constexpr double kTwipsPerPixel = 15;

// The number of a line 1 field or of the first sample, as a strict number.
std::optional<double> Strict(const QStringList& lines, int line, int field) {
  // Field 0 is the whole line, higher fields are its comma parts: in "50,-12000" field 1 is 50 and
  // field 2 is -12000. A missing line gives nothing, and the callers then keep their 0.
  if (line >= lines.size()) return std::nullopt;
  // Line 1 holds "n,target" without a closing comma: the target is the text after it.
  const QString text = field == 0 ? lines[line] : lines[line].section(',', field - 1, field - 1);
  return StrictDouble(text);
}

}  // namespace

// --- the curve --------------------------------------------------------------------------

double MotionPlot::baseHeight() const {
  // The base line is drawn at this height plus 400, which leaves 300 twips below it.
  return RoundHalfEven(h_ - 700);
}

void MotionPlot::Full(const std::optional<QStringList>& log) {
  zoom_ = 0;
  segments_.clear();
  const double H = baseHeight();
  const double top = 400;
  double n = 0, T = 0, D = 0, X = 0, previous = 0;
  // Maps a position to a height: the first sample lands on the base line, the target at `top`.
  // With T 1000, D 1000 and H 4000, position 250 gives 4000 - 1000 + 400 = 3400. When D is 0 there
  // is no scale to divide by and no curve is drawn.
  auto y = [&](double v, double& out) {
    if (D == 0) return false;
    out = RoundHalfEven(H - (D - (T - v)) / D * H) + top;
    return true;
  };
  if (log) {
    const QStringList& lines = *log;
    if (const auto v = Strict(lines, 0, 1)) n = RoundHalfEven(*v);
    if (const auto v = Strict(lines, 0, 2)) T = RoundHalfEven(std::abs(*v));
    if (const auto s0 = Strict(lines, 1, 0)) {
      previous = std::abs(*s0);
      D = RoundHalfEven(T - previous);
    }
    // Width of one sample step: 10500 twips and 50 samples give 200. Without a sample count it
    // stays 0.
    if (n != 0) X = RoundHalfEven((w_ - 500) / n);
    for (int g = 1; g + 1 < lines.size(); ++g) {
      const double s = Val(lines[g + 1]);
      double from = 0, to = 0;
      if (y(previous, from) && y(s, to))
        segments_.push_back({X * g, from, X * (g + 1), to, kCurve});
      previous = s;
    }
  }
  // The axes and the target line are added even when there is no log.
  segments_.push_back({X, H + 400, X, 100, kAxes});
  segments_.push_back({X, H + 400, w_ - 700, H + 400, kAxes});
  segments_.push_back({X, 400, n * X, 400, kTarget});
}

bool MotionPlot::drawZoomed(const std::optional<QStringList>& log) {
  if (!log) return false;
  const QStringList& lines = *log;
  double n = 0;
  if (const auto v = Strict(lines, 0, 1)) n = RoundHalfEven(*v);
  // At least two samples must remain after the skipped ones. Returning before segments_ is cleared
  // leaves the former drawing in place.
  if (n < zoom_ + 2) return false;
  const double H = baseHeight();
  double T = 0, previous = 0;
  if (const auto v = Strict(lines, 0, 2)) T = RoundHalfEven(std::abs(*v));
  if (const auto v = Strict(lines, 1, 0)) previous = std::abs(*v);
  // The remaining samples share the full width: with 10500 twips, 50 samples and a zoom of 10, a
  // step grows from 200 to 250.
  const double X = RoundHalfEven((w_ - 500) / (n - zoom_));
  const double top = H / 5;
  segments_.clear();
  // 1 stands for a scale not computed yet.
  double D = 1;
  int e = 0;
  for (int count = 1; count + 1 < lines.size(); ++count) {
    const double s = Val(lines[count + 1]);
    if (count < zoom_) {
      // Skipped samples are still remembered, so the first segment drawn starts from the last one
      // skipped.
      previous = s;
      continue;
    }
    if (D == 1) D = RoundHalfEven(T - std::abs(s));
    // Counts only the samples drawn, which puts the start of the zoomed curve at the left axis.
    ++e;
    if (D != 0) {
      const double from = RoundHalfEven(H - (D - (T - previous)) / D * H) + top;
      const double to = RoundHalfEven(H - (D - (T - s)) / D * H) + top;
      segments_.push_back({X * e, from, X * (e + 1), to, kCurve});
    }
    previous = s;
  }
  segments_.push_back({X, H + 400, X, 100, kAxes});
  segments_.push_back({X, H + 400, w_ - 700, H + 400, kAxes});
  segments_.push_back({X, top, n * X, top, kTarget});
  return true;
}

void MotionPlot::Zoom_In(const std::optional<QStringList>& log) {
  // The level rises even when drawZoomed declines to draw, and Zoom_Out counts down from that
  // level.
  zoom_ += 10;
  drawZoomed(log);
}

void MotionPlot::Zoom_Out(const std::optional<QStringList>& log) {
  zoom_ -= 10;
  if (zoom_ <= 0)
    Full(log);
  else
    drawZoomed(log);
}

std::optional<QStringList> Read_Position_Log(Station& st) {
  const QString name = QStringLiteral("Position.Log");
  if (!st.files.exists(name)) return std::nullopt;
  const auto text = readTextFile(st.files.path(name));
  if (!text) return std::nullopt;
  QStringList lines = text->split('\n');
  // The final line break yields an empty last element, which would otherwise be plotted as one
  // more sample.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (QString& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

// --- the screen -------------------------------------------------------------------------

class MotionPicture : public QWidget {
 public:
  explicit MotionPicture(const MotionPlot& plot, QWidget* parent) : QWidget(parent), plot_(plot) {
    setObjectName(QStringLiteral("Pic1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    for (const MotionSegment& s : plot_.segments()) {
      QPen pen(FromSystemColour(s.colour));
      // A cosmetic pen ignores the painter's scale; otherwise the lines would shrink to a
      // fifteenth of a pixel.
      pen.setCosmetic(true);
      p.setPen(pen);
      p.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
    }
  }

 private:
  // Refers to the dialog's own plot, so update() alone is enough to show rebuilt segments.
  const MotionPlot& plot_;
};

frmMOTION_DIAGS::frmMOTION_DIAGS(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName(QStringLiteral("frmMOTION_DIAGS"));
  setWindowTitle(QStringLiteral("MOTION DIAGNOSTICS"));
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(9.75);
  f.setBold(true);
  setFont(f);

  Pic1 = new MotionPicture(plot_, this);
  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
  SSPanel1->setFrameShape(QFrame::Panel);
  Text1 = new QLineEdit(SSPanel1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setAlignment(Qt::AlignCenter);
  Text1->setReadOnly(true);
  Text2 = new QLineEdit(SSPanel1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setAlignment(Qt::AlignCenter);
  Text2->setReadOnly(true);
  Text2->setStyleSheet(QStringLiteral("background-color: #c0c0c0"));
  sscmdTEST = Touch_Button(SSPanel1, QStringLiteral("sscmdTEST"), QStringLiteral("FULL"));
  SSCommand2 = Touch_Button(SSPanel1, QStringLiteral("SSCommand2"), QStringLiteral("ZOOM OUT"));
  SSCommand1 = Touch_Button(SSPanel1, QStringLiteral("SSCommand1"), QStringLiteral("ZOOM IN"));
  sscmdOK = Touch_Button(SSPanel1, QStringLiteral("sscmdOK"), QStringLiteral("DONE"));

  auto* texts = new QHBoxLayout;
  texts->addWidget(Text1, 3);
  texts->addWidget(Text2, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {sscmdTEST, SSCommand2, SSCommand1, sscmdOK}) buttons->addWidget(b);
  auto* panel = new QVBoxLayout(SSPanel1);
  panel->addLayout(texts);
  panel->addLayout(buttons);

  connect(sscmdTEST, &QPushButton::clicked, this, [this] { sscmdTEST_Click(); });
  connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
  connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
  connect(sscmdOK, &QPushButton::clicked, this, [this] {
    Timer1->stop();
    accept();
  });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

  // The geometry must be set before the first drawing, because preparePlot takes its size from
  // Pic1.
  place();
  sscmdTEST_Click();
  Timer1->start();
}

void frmMOTION_DIAGS::place() {
  // Used when no screen is reported: the window becomes 768 by 576, the picture 691 by 345 at 10
  // pixels from the top, and the panel starts at 361.
  QRect screen(0, 0, 1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
  const int w = int(screen.width() * 0.75), h = int(screen.height() * 0.75);
  setFixedSize(w, h);
  move(screen.center() - QPoint(w / 2, h / 2));
  const int picW = int(w * 0.9), picH = int(h * 0.6);
  const int top = int(150 / kTwipsPerPixel);
  Pic1->setGeometry((w - picW) / 2, top, picW, picH);
  const int panelTop = top + picH + int(100 / kTwipsPerPixel);
  const int panelW = std::min(w - 20, 720);
  SSPanel1->setGeometry((w - panelW) / 2, panelTop, panelW, std::max(h - panelTop - 10, 90));
}

void frmMOTION_DIAGS::preparePlot() {
  plot_.setPicture(Pic1->width() * kTwipsPerPixel, Pic1->height() * kTwipsPerPixel);
}

void frmMOTION_DIAGS::sscmdTEST_Click() {
  preparePlot();
  plot_.Full(Read_Position_Log(st_));
  Pic1->update();
}

void frmMOTION_DIAGS::SSCommand1_Click() {
  preparePlot();
  plot_.Zoom_In(Read_Position_Log(st_));
  Pic1->update();
}

void frmMOTION_DIAGS::SSCommand2_Click() {
  preparePlot();
  plot_.Zoom_Out(Read_Position_Log(st_));
  Pic1->update();
}

void frmMOTION_DIAGS::Timer1_Timer() {
  const qint32 count = Read_ENCODER(st_, st_.machine.CURRENT_AXIS).value_or(0);
  // Widened before abs, since the magnitude of the lowest 32-bit value does not fit in 32 bits.
  Text2->setText(QString::number(std::abs(qint64(count))));
}

void Show_Motion_Diagnostics(Station& st, QWidget* opener) {
  const QString status = st.machine.motion.MOTION_DIAGNOSTICS_STATUS;
  DialogRequest request;
  request.kind = QStringLiteral("MOTION DIAGNOSTICS");
  request.text = status;
  // The screen lives only while this callback runs; exec blocks until it closes, and the reply is
  // Ok however it was closed.
  st.dialogs().ask(request, [&] {
    frmMOTION_DIAGS screen(st, opener);
    screen.Text1->setText(status);
    screen.exec();
    return DialogReply{msgbox::Ok, {}};
  });
}
