/*
 * Switches windows between the normal and the topmost layer, paints gradient backgrounds, fills
 * two-column lists from comma-separated files and builds touch-screen widgets. The routines that
 * change the layer share setOnTop, which works on the top-level window of the widget it is given.
 * A gradient follows its widget through two things left on it: a property with the base colour and
 * a GradientKeeper child that calls Paint_Gradient again on a resize. Paint_Gradient looks that
 * child up before making one, so repainting does not pile up keepers.
 */
#include "services/window_helpers.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>
#include <cmath>

#include "services/station.h"

namespace {

// The factor of the original single-precision 0.3; it lies just above 0.3, so a
// product ending in .5 rounds up.
constexpr double kDarkFactor = static_cast<double>(0.3f);

int darken(int channel) {
  // 255 becomes 76.500003 and rounds to 77; 200 becomes 60.
  return static_cast<int>(std::lround(channel * kDarkFactor));
}

// The colour a background had before its first gradient; the palette afterwards
// holds the ramp, not the colour.
const char* const kBaseColourProperty = "gradientBaseColour";

bool setOnTop(Station& st, QWidget* window, bool onTop, bool show) {
  if (!window) {
    MsgBox(st.dialogs(), "SET WINDOW ERROR--Invalid window handle.");
    return false;
  }
  QWidget* top = window->window();
  const bool wasVisible = top->isVisible();
  const QRect geometry = top->geometry();
  // A window already in the wanted layer skips the flag change, which would hide it for a moment;
  // only `show` still counts.
  if (bool(top->windowFlags() & Qt::WindowStaysOnTopHint) == onTop) {
    if (show) top->show();
    return true;
  }
  top->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing the flags hides a shown window; give it back where it was.
  if (wasVisible || show) {
    // The geometry was read before the flag change. A window that was hidden stays hidden unless
    // `show` asks for it.
    top->setGeometry(geometry);
    top->show();
  }
  return true;
}

// Paints the ramp again when its widget changes size, so it never tiles.
class GradientKeeper : public QObject {
 public:
  GradientKeeper(QWidget* widget, const QString& direction)
      : QObject(widget), direction_(direction) {
    // The widget is the parent, so the keeper dies with it; Paint_Gradient finds it again by this
    // name.
    setObjectName("GradientKeeper");
    widget->installEventFilter(this);
  }
  void setDirection(const QString& direction) { direction_ = direction; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == parent())
      Paint_Gradient(static_cast<QWidget*>(watched), direction_);
    // False passes the event on, so the widget still handles its own resize.
    return false;
  }

 private:
  QString direction_;
};

}  // namespace

quint32 ToSystemColour(const QColor& colour) {
  // Alpha is dropped: QColor(1, 2, 3) becomes 0x00030201.
  return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

QColor FromSystemColour(quint32 colour) {
  return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

quint32 Darken_Color(quint32 colour) {
  const QColor c = FromSystemColour(colour);
  // Pure red, 0x000000FF, becomes 0x0000004D, since 255 darkens to 77.
  return ToSystemColour(QColor(darken(c.red()), darken(c.green()), darken(c.blue())));
}

QImage GradientImage(const QSize& size, const QColor& start, const QString& direction) {
  QImage image(size, QImage::Format_RGB32);
  // A painter cannot work on an image without area.
  if (size.isEmpty()) return image;
  const QColor end = FromSystemColour(Darken_Color(ToSystemColour(start)));
  const bool vertical = direction == "V";
  const int span = vertical ? size.height() : size.width();
  QPainter painter(&image);
  // One line per pixel row (or column): the ramp is as fine as the screen.
  for (int i = 0; i < span; ++i) {
    auto step = [&](int from, int to) {
      return static_cast<int>(std::lround(from + double(i) * (to - from) / span));
    };
    painter.setPen(QColor(step(start.red(), end.red()), step(start.green(), end.green()),
                          step(start.blue(), end.blue())));
    if (vertical)
      painter.drawLine(0, i, size.width() - 1, i);
    else
      painter.drawLine(i, 0, i, size.height() - 1);
  }
  return image;
}

bool Paint_Gradient(QWidget* object, const QString& direction) {
  if (!object || object->width() <= 0 || object->height() <= 0) return false;
  QVariant base = object->property(kBaseColourProperty);
  if (!base.isValid()) {
    base = object->palette().color(object->backgroundRole());
    // Stored at the first paint only: a background colour set in the palette later is not picked
    // up by further calls.
    object->setProperty(kBaseColourProperty, base);
  }
  QPalette palette = object->palette();
  palette.setBrush(object->backgroundRole(),
                   QBrush(GradientImage(object->size(), base.value<QColor>(), direction)));
  object->setPalette(palette);
  object->setAutoFillBackground(true);
  // An existing keeper just takes the new direction; a second one would paint the widget twice on
  // a resize.
  auto* keeper = object->findChild<GradientKeeper*>("GradientKeeper", Qt::FindDirectChildrenOnly);
  if (keeper)
    keeper->setDirection(direction);
  else
    new GradientKeeper(object, direction);
  object->update();
  return true;
}

void SetFormOnTopHWND(Station& st, QWidget* window) {
  setOnTop(st, window, true, false);
}

void ClearFormOnTopHWND(Station& st, QWidget* window) {
  setOnTop(st, window, false, true);
}

void SetFormOnTopOnlyHWND(Station& st, QWidget* window) {
  if (!window) {
    MsgBox(st.dialogs(), "SET WINDOW ERROR--Invalid window handle.");
    return;
  }
  window->window()->raise();
}

void Make_Window_TopMost(Station& st, QWidget* window, bool vboolOn) {
  // Unlike ClearFormOnTopHWND, switching off here does not show a hidden window.
  setOnTop(st, window, vboolOn, false);
}

namespace {

// Values as a sequential comma-separated read gives them: separated by commas or line
// ends, blanks around them dropped, surrounding quotes removed.
QStringList readValues(const QByteArray& bytes) {
  // The text Name, "a, b" ,c gives three values, the quotes keeping the comma inside the second.
  // Two commas in a row give an empty value, and so does an empty line, which shifts the pairs
  // after it; a comma at the very end adds none.
  QStringList values;
  const QString text = QString::fromLatin1(bytes);
  int i = 0;
  const int n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    QString value;
    if (text[i] == '"') {
      // Without a closing quote the value runs to the end of the text. Whatever stands between a
      // closing quote and the next separator is dropped.
      const int close = text.indexOf('"', i + 1);
      value = text.mid(i + 1, (close < 0 ? n : close) - i - 1);
      i = close < 0 ? n : close + 1;
      while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') ++i;
    } else {
      const int startAt = i;
      while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') ++i;
      value = text.mid(startAt, i - startAt).trimmed();
    }
    values << value;
    // A carriage return with its line feed counts as one separator.
    if (i < n && text[i] == '\r') ++i;
    if (i < n && (text[i] == ',' || text[i] == '\n')) ++i;
  }
  return values;
}

}  // namespace

bool load_list_box_two(QTreeWidget* list, const QString& path) {
  if (!list) return false;
  // Cleared before the file is tried, so a failed read leaves no old rows behind.
  list->clear();
  list->setColumnCount(2);
  list->setRootIsDecorated(false);
  list->header()->setVisible(true);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList values = readValues(file.readAll());
  if (values.size() < 2) return false;
  list->setHeaderLabels({values[0], values[1]});
  // A value left over at the end gets a row with an empty second cell: seven values make the
  // headers, two full rows and one half row.
  for (int i = 2; i < values.size(); i += 2)
    list->addTopLevelItem(new QTreeWidgetItem(
        QStringList{values[i], i + 1 < values.size() ? values[i + 1] : QString()}));
  return true;
}

void Fill_Screen(QWidget* window) {
  if (!window) return;
  if (const QScreen* s = window->screen()) window->setGeometry(s->availableGeometry());
}

QPushButton* Touch_Button(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(48);
  // Pressed on the screen only: a dialog window hands an Enter (the wedge's after a scan) to
  // a button of its own, the one tapped last or else its first.
  b->setAutoDefault(false);
  QFont f = b->font();
  f.setBold(true);
  f.setPointSize(12);
  b->setFont(f);
  return b;
}

QGridLayout* Touch_Button_Rows(std::initializer_list<QPushButton*> buttons, int perRow) {
  // The layout has no parent yet, so the caller has to install it. perRow is a divisor and must
  // not be 0.
  auto* rows = new QGridLayout;
  int at = 0;
  for (QPushButton* b : buttons) {
    // With four per row the sixth button (at = 5) lands in row 1, column 1.
    rows->addWidget(b, at / perRow, at % perRow);
    rows->setColumnStretch(at % perRow, 1);
    ++at;
  }
  return rows;
}

QLabel* Grid_Caption(QWidget* parent, const QString& name) {
  auto* caption = new QLabel(parent);
  caption->setObjectName(name);
  caption->setAlignment(Qt::AlignCenter);
  QFont big = caption->font();
  big.setPointSize(14);
  big.setBold(true);
  caption->setFont(big);
  return caption;
}
