/*
 * Swaps a window's native frame for a title bar painted here, and puts the frame back on request.
 * GradientForm stores the window's flags and margins as properties on the window itself, makes it
 * frameless and adds a GradientTitleBar child; GradientReleaseForm undoes this from the same
 * properties. The bar follows its window's size, title and activation through an event filter.
 * Painting takes its strips from CaptionBands and one colour per strip from GradateColors.
 * Painting and the mouse handlers share buttons(), so what is drawn and what is clicked agree.
 */
#include "services/gradient.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "services/window_helpers.h"

namespace {

// The object name by which GradientTitleBarOf finds the bar again. A window counts as hooked
// exactly when it has a direct child of this type and name.
const char* const kTitleBarName = "GradientTitleBar";
// What the screen had before it was hooked, restored when it is released.
const char* const kOldFlagsProperty = "OldMeProc";
const char* const kOldMarginsProperty = "gradientOldMargins";

}  // namespace

// The upper half is dropped and bit 15 becomes the sign: 0x0001FFFF gives -1 and 0x00018000 gives
// -32768.
qint16 LoWord(qint32 value) {
  return static_cast<qint16>(static_cast<quint16>(value & 0xFFFF));
}

// The sums run in doubles and are rounded only for output, so rounding errors do not build up. As
// the first element is already one step along, the last one lies a step past `last` and needs the
// clamp: three elements from red 0 to 255 step by 127.5 and give 128, 255 and 382.5 cut to 255.
void GradateColors(std::vector<quint32>& colours, quint32 first, quint32 last) {
  if (colours.empty()) return;
  const QColor a = FromSystemColour(first);
  const QColor b = FromSystemColour(last);
  const int upper = int(colours.size()) - 1;
  // One element alone has no ramp to step along: it keeps the first colour.
  const double div = upper > 0 ? upper : 1;
  const double scale = upper > 0 ? 1 : 0;
  const double stepR = scale * (b.red() - a.red()) / div;
  const double stepG = scale * (b.green() - a.green()) / div;
  const double stepB = scale * (b.blue() - a.blue()) / div;
  double r = a.red(), g = a.green(), bl = a.blue();
  auto clamp = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  for (auto& colour : colours) {
    r += stepR;
    g += stepG;
    bl += stepB;
    colour = ToSystemColour(QColor(clamp(r), clamp(g), clamp(bl)));
  }
}

// 100 pixels give 12 bands of 8, the last starting at 88 and stretched to 12. 5 pixels are too few
// for a full band and give one band of 5; zero or less gives an empty list.
std::vector<CaptionBand> CaptionBands(int captionWidth) {
  std::vector<CaptionBand> bands;
  const int count = captionWidth / 8;
  if (count <= 0) {
    if (captionWidth > 0) bands.push_back({0, captionWidth});
    return bands;
  }
  const int width = captionWidth / count;
  for (int i = 0; i < count; ++i) bands.push_back({i * width, width});
  bands.back().width = captionWidth - bands.back().left;
  return bands;
}

CaptionColours GetColors(bool active) {
  const QPalette palette = QApplication::palette();
  const auto group = active ? QPalette::Active : QPalette::Inactive;
  return {Qt::black, palette.color(group, QPalette::Highlight),
          palette.color(group, QPalette::HighlightedText)};
}

GradientTitleBar::GradientTitleBar(QWidget* window) : QWidget(window), window_(window) {
  setObjectName(kTitleBarName);
  // Qt does not clear the background under this attribute, so paintEvent has to cover the whole
  // bar; the bands do that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  window->installEventFilter(this);
  placeOverWindow();
}

QSize GradientTitleBar::sizeHint() const {
  return {window_ ? window_->width() : 200, kCaptionHeight};
}

void GradientTitleBar::placeOverWindow() {
  if (!window_) return;
  setGeometry(0, 0, window_->width(), kCaptionHeight);
  raise();
}

// The boxes are laid from right to left: on a bar 200 wide, Close starts at x 178, Maximize at 156
// and Minimize at 134, each 20 square. The last entry is therefore the leftmost one, and
// paintEvent relies on this to end the title.
std::vector<GradientTitleBar::ButtonBox> GradientTitleBar::buttons() const {
  std::vector<ButtonBox> boxes;
  if (!window_) return boxes;
  const Qt::WindowFlags flags = window_->windowFlags();
  // Without customised hints a window has every caption button.
  const bool custom = flags & Qt::CustomizeWindowHint;
  const bool systemMenu =
      !custom || (flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
  if (!systemMenu) return boxes;
  const int size = kCaptionHeight - 4;
  int right = width() - 2;
  auto add = [&](Button button, bool enabled) {
    boxes.push_back({button, QRect(right - size, 2, size, size), enabled});
    right -= size + 2;
  };
  add(Button::Close, true);
  const bool max = !custom || (flags & Qt::WindowMaximizeButtonHint);
  const bool min = !custom || (flags & Qt::WindowMinimizeButtonHint);
  // Either hint brings both boxes; the one the window did not ask for is drawn disabled.
  if (max || min) {
    add(Button::Maximize, max);
    add(Button::Minimize, min);
  }
  return boxes;
}

// A disabled box counts as None, so a press on it drags the window like the rest of the caption.
GradientTitleBar::Button GradientTitleBar::buttonAt(const QPoint& pos) const {
  for (const auto& box : buttons())
    if (box.enabled && box.rect.contains(pos)) return box.button;
  return Button::None;
}

void GradientTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool active = window_ && window_->isActiveWindow();
  const CaptionColours colours = GetColors(active);
  const auto bands = CaptionBands(width());
  std::vector<quint32> ramp(bands.size());
  GradateColors(ramp, ToSystemColour(colours.start), ToSystemColour(colours.end));
  for (size_t i = 0; i < bands.size(); ++i)
    painter.fillRect(bands[i].left, 0, bands[i].width, height(), FromSystemColour(ramp[i]));

  int textLeft = 0;
  const int iconSize = kCaptionHeight - 2;
  if (window_ && !window_->windowIcon().isNull()) {
    window_->windowIcon().paint(&painter, QRect(1, 1, iconSize - 2, iconSize - 2));
    textLeft = iconSize + 2;
  }
  const auto boxes = buttons();
  // The title ends 10 pixels before the leftmost button, or before the right edge when there are
  // none. On a very narrow window this falls left of the text's start, hence the floor of 0 on the
  // width below.
  const int textRight = (boxes.empty() ? width() : boxes.back().rect.left()) - 10;
  // The desktop's caption font.
  painter.setFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  painter.setPen(colours.text);
  const QRect textRect(textLeft + 2, 0, std::max(0, textRight - textLeft - 2), height());
  const QString title = window_ ? window_->windowTitle() : QString();
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));

  for (const auto& box : boxes) {
    painter.fillRect(box.rect, palette().color(QPalette::Button));
    painter.setPen(box.enabled ? palette().color(QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    const QRect r = box.rect.adjusted(5, 5, -5, -5);
    switch (box.button) {
      case Button::Close:
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        break;
      case Button::Maximize:
        if (window_ && window_->isMaximized())
          painter.drawRect(r.adjusted(2, 0, 0, -2)), painter.drawRect(r.adjusted(0, 2, -2, 0));
        else
          painter.drawRect(r);
        break;
      case Button::Minimize:
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        break;
      case Button::None:
        break;
    }
  }
}

void GradientTitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !window_) return;
  if (buttonAt(event->position().toPoint()) != Button::None) return;
  if (window_->isMaximized()) return;
  // The window manager moves the window where it can; otherwise follow the mouse.
  if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove()) return;
  dragging_ = true;
  // Measured from the frame's corner because move() places that corner too: a window at (500, 300)
  // grabbed at (510, 310) keeps the offset (10, 10) for the whole drag.
  dragOffset_ = event->globalPosition().toPoint() - window_->frameGeometry().topLeft();
}

void GradientTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && window_) window_->move(event->globalPosition().toPoint() - dragOffset_);
}

void GradientTitleBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !window_) return;
  // The release that ends a drag must not also work a button that happens to lie under the
  // pointer.
  if (dragging_) {
    dragging_ = false;
    return;
  }
  switch (buttonAt(event->position().toPoint())) {
    case Button::Close:
      window_->close();
      break;
    case Button::Maximize:
      window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
      break;
    case Button::Minimize:
      window_->showMinimized();
      break;
    case Button::None:
      break;
  }
}

void GradientTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !window_) return;
  if (buttonAt(event->position().toPoint()) != Button::None) return;
  const auto boxes = buttons();
  // Follows the same hint as the button: without an enabled Maximize box a double click does
  // nothing.
  if (std::any_of(boxes.begin(), boxes.end(),
                  [](const ButtonBox& b) { return b.button == Button::Maximize && b.enabled; }))
    window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
}

// Only looks on: the event goes on to the window, as the base class's result is returned.
bool GradientTitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Resize:
        placeOverWindow();
        break;
      case QEvent::WindowTitleChange:
      case QEvent::WindowIconChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::WindowStateChange:
        update();
        break;
      // A new child is stacked above its siblings and would otherwise cover the caption.
      case QEvent::ChildAdded:
        raise();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

GradientTitleBar* GradientTitleBarOf(QWidget* screen) {
  if (!screen) return nullptr;
  // Only direct children count, so a hooked screen nested deeper inside this one is not mistaken
  // for it.
  return screen->findChild<GradientTitleBar*>(kTitleBarName, Qt::FindDirectChildrenOnly);
}

QRect GetCaptionRect(QWidget* screen) {
  const GradientTitleBar* bar = GradientTitleBarOf(screen);
  return bar ? bar->geometry() : QRect();
}

void GradientForm(QWidget* screen) {
  if (!screen || GradientTitleBarOf(screen)) return;
  // Saved before the frameless hint is set; saved later, the release would restore a frameless
  // window.
  screen->setProperty(kOldFlagsProperty, QVariant::fromValue(int(screen->windowFlags())));
  const QMargins margins = screen->contentsMargins();
  screen->setProperty(kOldMarginsProperty, QVariant::fromValue(margins));
  // Qt hides a window when its flags change, so its visibility is noted first and it is shown
  // again at the end. The release does the same.
  const bool visible = screen->isVisible();
  screen->setWindowFlag(Qt::FramelessWindowHint, true);
  // Keep the buttons the screen asked for, so the title bar can draw them.
  screen->setContentsMargins(margins.left(), margins.top() + GradientTitleBar::kCaptionHeight,
                             margins.right(), margins.bottom());
  auto* bar = new GradientTitleBar(screen);
  bar->show();
  if (visible) screen->show();
}

void GradientReleaseForm(QWidget* screen) {
  GradientTitleBar* bar = GradientTitleBarOf(screen);
  if (!bar) return;
  const QVariant flags = screen->property(kOldFlagsProperty);
  const QVariant margins = screen->property(kOldMarginsProperty);
  screen->removeEventFilter(bar);
  delete bar;
  const bool visible = screen->isVisible();
  if (flags.isValid()) screen->setWindowFlags(Qt::WindowFlags(flags.toInt()));
  if (margins.isValid()) screen->setContentsMargins(margins.value<QMargins>());
  // An invalid QVariant removes a dynamic property, so a later hooking starts with no old values.
  screen->setProperty(kOldFlagsProperty, {});
  screen->setProperty(kOldMarginsProperty, {});
  if (visible) screen->show();
}
