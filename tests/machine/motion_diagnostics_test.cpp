/*
 * Checks how a position log becomes line segments, and how the diagnostics screen shows them. A
 * log starts with a line holding the sample count and the target, followed by one count per line.
 * Approach builds such a log, Plot fixes the picture size so that coordinates can be worked out by
 * hand, and Curve picks the curve out of the axes and target line. The last test goes through the
 * log file, the screen's buttons and its timer.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "machine/homing.h"
#include "machine/motion_diagnostics.h"
#include "machine/motion_fixture.h"
#include "services/dialogs.h"

namespace {

// A log of `n` samples approaching `target` counts from 1000 below it in equal steps.
QStringList Approach(int n, int target) {
  QStringList lines{QString("%1,%2").arg(n).arg(target)};
  // Dividing by n - 1 puts the last sample exactly on the target, so n must be at least 2. With n
  // = 100 and target 50000 the samples run 49000, 49010, 49020 and so on up to 50000, in whole
  // counts.
  for (int k = 0; k < n; ++k) lines << QString::number(target - 1000 + 1000 * k / (n - 1));
  return lines;
}

MotionPlot Plot() {
  MotionPlot plot;
  plot.setPicture(9000, 5700);  // H = 5000
  return plot;
}

std::vector<MotionSegment> Curve(const MotionPlot& plot) {
  std::vector<MotionSegment> out;
  for (const MotionSegment& s : plot.segments())
    if (s.colour == MotionPlot::kCurve) out.push_back(s);
  return out;
}

}  // namespace

TEST(MotionPlotDrawing, FullCurveRunsFromTheBottomLineToTheTargetLine) {
  MotionPlot plot = Plot();
  plot.Full(Approach(100, 50000));
  const auto curve = Curve(plot);
  // 100 samples are joined by 99 lines.
  ASSERT_EQ(curve.size(), 99u);
  EXPECT_EQ(curve.front().x1, 85) << "X = (9000 - 500) / 100";
  EXPECT_EQ(curve.front().y1, 5400) << "the first sample on the bottom line (H + 400)";
  EXPECT_EQ(curve.back().y2, 400) << "the sample at the target on the top line";
  // The target line comes last, after the two axis lines, so the vertical axis is third from the
  // end.
  const MotionSegment& target = plot.segments().back();
  EXPECT_EQ(target, (MotionSegment{85, 400, 8500, 400, MotionPlot::kTarget}));
  EXPECT_EQ(plot.segments()[plot.segments().size() - 3],
            (MotionSegment{85, 5400, 85, 100, MotionPlot::kAxes}));
}

TEST(MotionPlotDrawing, ZoomLeavesOutLeadingSamplesAndKeepsTheDrawingWhenTooShort) {
  MotionPlot plot = Plot();
  const QStringList log = Approach(100, 50000);
  plot.Zoom_In(log);
  EXPECT_EQ(plot.zoomOffset(), 10);
  auto curve = Curve(plot);
  // Here there are as many lines as samples drawn, while Full makes one fewer.
  ASSERT_EQ(curve.size(), 90u) << "samples 10 to 99 drawn";
  EXPECT_EQ(curve.front().x1, 94) << "X = 8500 / 90";
  EXPECT_EQ(plot.segments().back().y1, 1000) << "target line at H / 5";

  // Eleven samples: ZOOM IN twice draws nothing new, ZOOM OUT to 0 draws FULL again.
  const QStringList shortLog = Approach(11, 50000);
  // Full also sets the zoom offset back to 0, which is why two steps of 10 give 20 below. Offset
  // 10 leaves one of the eleven samples and offset 20 none, so the old drawing stays while the
  // offset still moves.
  plot.Full(shortLog);
  const auto full = plot.segments();
  plot.Zoom_In(shortLog);
  plot.Zoom_In(shortLog);
  EXPECT_EQ(plot.zoomOffset(), 20);
  EXPECT_EQ(plot.segments(), full);
  plot.Zoom_Out(shortLog);
  EXPECT_EQ(plot.segments(), full);
  plot.Zoom_Out(shortLog);
  EXPECT_EQ(plot.zoomOffset(), 0);
  EXPECT_EQ(Curve(plot).size(), 10u);
}

TEST(MotionPlotDrawing, UnreadableLogsDrawWhatCanBeDrawn) {
  MotionPlot plot = Plot();
  // Without a log the sample spacing is 0: the axes stay at X = 0 and the target line shrinks to a
  // point.
  plot.Full(std::nullopt);
  EXPECT_EQ(plot.segments(), (std::vector<MotionSegment>{{0, 5400, 0, 100, MotionPlot::kAxes},
                                                         {0, 5400, 8300, 5400, MotionPlot::kAxes},
                                                         {0, 400, 0, 400, MotionPlot::kTarget}}));
  // A first sample at the target (no distance) and a line that is no number.
  plot.Full(QStringList{"3,500", "500", "x", "500"});
  // The distance from the first sample to the target sets the vertical scale; when it is 0 there
  // is nothing to scale by and no curve is drawn.
  EXPECT_TRUE(Curve(plot).empty());
}

TEST(MotionScreen, ShowsTheLogTheStatusAndTheLiveCount) {
  MotionRig rig;
  rig.isa(1);
  rig.isaSim().setRail(0, 100000, true, 4321);
  Station& st = rig.st;
  QString log = "100,50000\r\n";
  // mid(1) drops the header line from Approach, as it has already been written above.
  for (const QString& line : Approach(100, 50000).mid(1)) log += line + "\r\n";
  rig.t.write("Position.Log", log.toLatin1());
  st.machine.motion.MOTION_DIAGNOSTICS_STATUS = "Pos = 50 , Target BIT = 50000";

  // The answer is queued before the call that opens the box.
  rig.t.dialogs->expect("Target BIT = 50000", msgbox::Ok);
  Show_Motion_Diagnostics(st, nullptr);
  EXPECT_EQ(rig.t.dialogs->seen().back().kind, "MOTION DIAGNOSTICS");

  frmMOTION_DIAGS screen(st);
  EXPECT_EQ(Curve(screen.plot()).size(), 99u) << "FULL at load";
  screen.SSCommand1->click();
  EXPECT_EQ(screen.plot().zoomOffset(), 10);
  // This button returns to the full view and so clears the zoom offset.
  screen.sscmdTEST->click();
  EXPECT_EQ(screen.plot().zoomOffset(), 0);
  qint32 speed = 300;
  Jog_Axis(st, 0, 1, speed);
  rig.runFor(500);
  // The axis is stopped before the timer runs, so the displayed count and the one read for
  // comparison agree.
  AXIS_OFF(st);
  screen.Timer1_Timer();
  EXPECT_EQ(screen.Text2->text(), QString::number(std::abs(Read_ENCODER(st, 0).value_or(0))));
  EXPECT_NE(screen.Text2->text(), "0");
}
