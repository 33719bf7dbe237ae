#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>
#include <vector>

// Window captions painted by the program itself: a title bar across the top of a
// screen with a colour ramp, the screen's icon, its title and the caption buttons.
// The window manager's own frame is switched off while a screen is hooked.

// The low 16 bits of a value as a signed number.
qint16 LoWord(qint32 value);

// Fills `colours` with a ramp from `first` to `last` (system colour layout, red in the
// low byte): every element is one step further than the one before, starting one step
// beyond `first`; each channel is kept within 0..255.
void GradateColors(std::vector<quint32>& colours, quint32 first, quint32 last);

// The horizontal bands of a caption `captionWidth` pixels wide: one band per 8 pixels,
// all of equal width except the last, which reaches the caption's right end.
struct CaptionBand {
  int left = 0;
  int width = 0;
};
std::vector<CaptionBand> CaptionBands(int captionWidth);

// The width of the caption of a window `windowWidth` wide inside a frame.
inline int CaptionWidth(int windowWidth, int frameWidth) {
  return windowWidth - frameWidth;
}

// Start and end colours of an active or inactive caption.
struct CaptionColours {
  QColor start;
  QColor end;
  QColor text;
};
CaptionColours GetColors(bool active);

// The title bar that stands in for the window manager's caption.
class GradientTitleBar : public QWidget {
  Q_OBJECT
 public:
  explicit GradientTitleBar(QWidget* window);

  static constexpr int kCaptionHeight = 24;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Button { None, Close, Maximize, Minimize };
  struct ButtonBox {
    Button button;
    QRect rect;
    bool enabled;
  };
  std::vector<ButtonBox> buttons() const;
  Button buttonAt(const QPoint& pos) const;
  void placeOverWindow();

  QPointer<QWidget> window_;
  QPoint dragOffset_;
  bool dragging_ = false;
};

// The caption's rectangle in a hooked screen; empty when the screen is not hooked.
QRect GetCaptionRect(QWidget* screen);

// Hooks a screen: its frame is replaced by a GradientTitleBar. Hooking twice changes
// nothing.
void GradientForm(QWidget* screen);
// Unhooks a screen: the title bar goes, the window manager's frame comes back.
void GradientReleaseForm(QWidget* screen);
// The title bar of a hooked screen; null when the screen is not hooked.
GradientTitleBar* GradientTitleBarOf(QWidget* screen);
