#include <gtest/gtest.h>

#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include "services/gradient.h"
#include "services/window_helpers.h"

TEST(GradientCaption, BandsOfEightPixelsWithTheLastReachingTheEnd) {
  const int width = CaptionWidth(396, 4);
  EXPECT_EQ(width, 392);
  auto bands = CaptionBands(width);
  ASSERT_EQ(bands.size(), 49u);
  EXPECT_EQ(bands.front().width, 8);
  EXPECT_EQ(bands.back().left + bands.back().width, 392);

  bands = CaptionBands(100);  // 12 bands of 8; the last one takes the 4 left over
  ASSERT_EQ(bands.size(), 12u);
  EXPECT_EQ(bands.back().left, 88);
  EXPECT_EQ(bands.back().width, 12);

  EXPECT_EQ(CaptionBands(5).size(), 1u);  // narrower than a band: one band
  EXPECT_TRUE(CaptionBands(0).empty());
}

TEST(GradientCaption, GradateColorsStepsBeyondTheFirstColour) {
  std::vector<quint32> ramp(5);
  GradateColors(ramp, 0, ToSystemColour(QColor(0, 0, 200)));
  for (size_t i = 0; i < ramp.size(); ++i)
    EXPECT_EQ(FromSystemColour(ramp[i]), QColor(0, 0, int(50 * (i + 1)))) << i;

  // Channels are kept within a byte.
  std::vector<quint32> bright(3);
  GradateColors(bright, ToSystemColour(QColor(200, 0, 0)), ToSystemColour(QColor(250, 0, 0)));
  EXPECT_EQ(FromSystemColour(bright.back()).red(), 255);

  std::vector<quint32> one(1);  // a single element must not divide by zero
  GradateColors(one, 0, ToSystemColour(Qt::white));
  EXPECT_EQ(one[0], 0u);
}

TEST(GradientCaption, LoWordIsSigned) {
  EXPECT_EQ(LoWord(131070), -2);
  EXPECT_EQ(LoWord(32767), 32767);
  EXPECT_EQ(LoWord(65536 + 5), 5);
}

TEST(GradientCaption, HookPaintsATitleBarAndReleaseRestoresTheFrame) {
  QWidget screen;
  screen.setWindowTitle("VRO OPTIONS");
  auto* layout = new QVBoxLayout(&screen);
  auto* content = new QWidget;
  layout->addWidget(content);
  screen.resize(396, 200);
  const Qt::WindowFlags before = screen.windowFlags();
  const QMargins margins = screen.contentsMargins();

  GradientForm(&screen);
  GradientForm(&screen);  // twice is once
  screen.show();
  GradientTitleBar* bar = GradientTitleBarOf(&screen);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(screen.findChildren<GradientTitleBar*>().size(), 1);
  EXPECT_TRUE(screen.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(bar->width(), 396);
  EXPECT_EQ(GetCaptionRect(&screen), QRect(0, 0, 396, GradientTitleBar::kCaptionHeight));
  EXPECT_GE(content->geometry().top(), GradientTitleBar::kCaptionHeight);  // content below it

  const QImage shot = bar->grab().toImage();
  // Black at the left end, the caption colour at the right (behind the buttons' gap).
  EXPECT_LT(shot.pixelColor(1, 1).lightness(), 20);

  screen.resize(500, 200);
  EXPECT_EQ(bar->width(), 500);

  GradientReleaseForm(&screen);
  EXPECT_EQ(GradientTitleBarOf(&screen), nullptr);
  EXPECT_TRUE(GetCaptionRect(&screen).isEmpty());
  EXPECT_EQ(screen.windowFlags(), before);
  EXPECT_EQ(screen.contentsMargins(), margins);
}
