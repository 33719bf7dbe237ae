/*
 * Checks the window helpers on real widgets and images: darkening a colour, painting a gradient
 * background, moving windows between the topmost and normal layers, and filling a two-column list
 * from a file. The gradient tests rest on the darkening rule, since a ramp runs from the start
 * colour towards its 30 percent shade. The layer tests need a station because a failure is
 * reported through its dialogs.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QWidget>

#include "common/test_station.h"
#include "services/window_helpers.h"

namespace {
quint32 rgb(int r, int g, int b) {
  return ToSystemColour(QColor(r, g, b));
}
}  // namespace

TEST(DarkenColor, ThirtyPercentWithHalvesRoundingUp) {
  const struct {
    quint32 in, out;
  } cases[] = {
      {rgb(255, 255, 255), rgb(77, 77, 77)},  // 76.5 rounds up
      {rgb(5, 5, 5), rgb(2, 2, 2)},           // 1.5 rounds up
      {rgb(128, 128, 128), rgb(38, 38, 38)},
      {rgb(200, 100, 0), rgb(60, 30, 0)},  // channels stay in their bytes
      {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Darken_Color(c.in), c.out) << Qt::hex << c.in;
}

TEST(PaintGradient, VerticalRampDarkensDownward) {
  const QImage image = GradientImage(QSize(10, 100), Qt::white, "V");
  EXPECT_EQ(image.pixelColor(5, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(0, 50), QColor(166, 166, 166));  // half way: 255 - 178/2
  // The step is taken over the full height, not height less one: 255 - 178 * 99 / 100 = 78.78,
  // which rounds to 79.
  EXPECT_EQ(image.pixelColor(9, 99).red(), 79);               // one row short of 77
  // Any other direction ramps across.
  const QImage across = GradientImage(QSize(100, 10), Qt::white, "H");
  EXPECT_EQ(across.pixelColor(0, 9), QColor(Qt::white));
  EXPECT_EQ(across.pixelColor(50, 0), QColor(166, 166, 166));
  // Black stays black.
  const QImage black = GradientImage(QSize(20, 20), Qt::black, "V");
  EXPECT_EQ(black.pixelColor(10, 19), QColor(Qt::black));
}

TEST(PaintGradient, RepaintStartsAgainFromTheOriginalColour) {
  QWidget w;
  w.resize(40, 40);
  QPalette p = w.palette();
  p.setColor(w.backgroundRole(), QColor(200, 100, 50));
  w.setPalette(p);
  ASSERT_TRUE(Paint_Gradient(&w, "V"));
  // By now the background brush holds a texture, yet the ramp must still begin at 200, 100, 50.
  ASSERT_TRUE(Paint_Gradient(&w, "V"));  // on every activation
  const QImage img = w.palette().brush(w.backgroundRole()).textureImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(200, 100, 50));
  // Qt holds back resize events for a hidden widget, so it is shown first; the new ramp must then
  // come without another Paint_Gradient call.
  w.show();
  w.resize(40, 400);  // a larger screen gets a new ramp, not a repeated one
  EXPECT_EQ(w.palette().brush(w.backgroundRole()).textureImage().height(), 400);
  EXPECT_FALSE(Paint_Gradient(nullptr, "V"));
  QWidget empty;
  empty.resize(0, 0);
  EXPECT_FALSE(Paint_Gradient(&empty, "V"));
}

TEST(TopmostWindows, LayerChangesKeepGeometryAndVisibility) {
  TestStation t;
  QWidget w;
  w.setGeometry(100, 120, 300, 200);
  w.show();
  // Changing window flags hides a widget in Qt, so visibility has to be restored by the helper.
  SetFormOnTopHWND(*t, &w);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(300, 200));

  QWidget hidden;
  SetFormOnTopHWND(*t, &hidden);  // not shown by being put on top
  EXPECT_FALSE(hidden.isVisible());
  ClearFormOnTopHWND(*t, &hidden);  // but shown when put back
  EXPECT_FALSE(hidden.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(hidden.isVisible());

  Make_Window_TopMost(*t, &w, false);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);

  // Queued before the call, because the null window raises this message during it.
  t.dialogs->expect("SET WINDOW ERROR--", msgbox::Ok);
  SetFormOnTopHWND(*t, nullptr);
}

TEST(LoadListBoxTwo, HeadersThenPairs) {
  TestStation t;
  t.write("list.txt", "\"Part\",\"Qty\"\r\nA-1, 3\r\n\"B,2\",7\r\n");
  QTreeWidget list;
  // A leftover row: the count of 2 below shows that loading replaces the old contents.
  list.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
  ASSERT_TRUE(load_list_box_two(&list, t.path("list.txt")));
  EXPECT_EQ(list.headerItem()->text(0), "Part");
  EXPECT_EQ(list.headerItem()->text(1), "Qty");
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->text(0), "A-1");
  EXPECT_EQ(list.topLevelItem(0)->text(1), "3");
  EXPECT_EQ(list.topLevelItem(1)->text(0), "B,2");  // quoted comma stays in the value

  // A failed load still empties the list, so the two earlier rows do not remain.
  EXPECT_FALSE(load_list_box_two(&list, t.path("missing.txt")));
  EXPECT_EQ(list.topLevelItemCount(), 0);
}
