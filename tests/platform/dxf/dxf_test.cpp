/*
 * Reads DXF drawings into shapes and checks their counts, extent and arc points, then what a view
 * paints from them. Painting is judged by counting dark pixels in a grabbed image. The last test
 * takes the whole path: the viewer is installed, the message window is fetched with its two views,
 * and Prepare_VROMSG loads the drawings by die name from the station's folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>

#include "common/test_station.h"
#include "platform/dxf/dxf_view.h"
#include "services/vromsg.h"

namespace {

// Dark means a gray value below 100 of 255. The grab renders the widget without a visible window.
int darkPixels(QWidget& w) {
  const QImage image = w.grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  return dark;
}

}  // namespace

TEST(DxfDrawing, ReadsLinesArcsCirclesAndBothPolylineKinds) {
  const std::optional<DxfDrawing> d = Read_Dxf(fixturePath("dies/AB-12.dxf"));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->lines, 1);
  EXPECT_EQ(d->arcs, 1);
  EXPECT_EQ(d->circles, 1);
  EXPECT_EQ(d->polylines, 2);
  // The bulged edge of the outline rises to y 4; the block's line far away is not drawn.
  const QRectF box = d->bounds();
  EXPECT_NEAR(box.left(), 0, 1e-6);
  EXPECT_NEAR(box.right(), 4, 1e-6);
  // In the drawing y grows upward, while QRectF calls the smaller y its top, so top is the lowest
  // point here.
  EXPECT_NEAR(box.top(), -0.5, 1e-6);
  EXPECT_NEAR(box.bottom(), 4, 1e-6);
}

TEST(DxfDrawing, ArcsRunCounterClockwiseAcrossZero) {
  // The end angle is smaller than the start, so the arc must run 180 degrees through 0; the other
  // way round it would pass x = -1.
  const QPolygonF arc = Dxf_Arc_Points(QPointF(0, 0), 1, 270, 90);  // right half
  for (const QPointF& p : arc) EXPECT_GE(p.x(), -1e-9);
  EXPECT_NEAR(arc.first().y(), -1, 1e-9);
  EXPECT_NEAR(arc.last().y(), 1, 1e-9);
}

TEST(DxfDrawing, UnreadableFilesGiveNoDrawing) {
  TestStation t;
  EXPECT_FALSE(Read_Dxf(t.path("missing.dxf")).has_value());
  // This file can be opened but holds no drawing, unlike the missing one above.
  t.write("junk.dxf", "not a drawing at all\n");
  DxfView view;
  EXPECT_FALSE(view.loadDrawing(t.path("junk.dxf")));
  EXPECT_TRUE(view.drawingFile().isEmpty());
}

TEST(DxfView, DrawsTheDrawingAndClearsIt) {
  DxfView view;
  view.resize(200, 150);
  ASSERT_TRUE(view.loadDrawing(fixturePath("dies/AB-12.dxf")));
  EXPECT_GT(darkPixels(view), 100);
  view.clearDrawing();
  // Exactly 0 shows that the empty view paints nothing dark, so the pixels counted before came
  // from the drawing.
  EXPECT_EQ(darkPixels(view), 0);
  EXPECT_TRUE(view.drawingFile().isEmpty());
}

TEST(DxfView, MessageWindowShowsDieDrawingsOnceInstalled) {
  TestStation t;
  Install_Dxf_Viewer(*t);
  QDir().mkpath(t.path("dies"));
  QFile::copy(fixturePath("dies/AB-12.dxf"), t.path("dies/AB-12.dxf"));
  frmOPTMSG& w = OPTMSG(*t);
  auto* first = qobject_cast<DxfView*>(w.DXF1);
  auto* second = qobject_cast<DxfView*>(w.DXF2);
  ASSERT_TRUE(first && second);
  QString msg = "PUT DROP IN BIN 3";
  Prepare_VROMSG(*t, w, msg, wincolor::Yellow, "AB-12", "NO-SUCH-DIE");
  ASSERT_TRUE(first->drawing().has_value());
  EXPECT_EQ(first->drawing()->polylines, 2);
  // A die without a drawing file leaves its view empty, but its name is still shown.
  EXPECT_FALSE(second->drawing().has_value());
  EXPECT_EQ(w.txtPARTB->text(), "NO-SUCH-DIE");
  OPTMSG_Unload(*t);
}
