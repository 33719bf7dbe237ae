#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "common/demo_station.h"
#include "common/press_button.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"

namespace {

// The production screen's button that leaves the run: MAIN MENU or STOP.
struct LeavingTheRun : DemoStationTest, ::testing::WithParamInterface<const char*> {};

// The production screen left in the middle of a run, at the moment a pattern's last cut has
// moved the rail on to its next pattern (the pause that shows the next stock to pull): the
// run stops there. The rail was put back on line and the run went on, on a machine behind
// the main menu.
TEST_P(LeavingTheRun, AsTheRailMovesToItsNextPatternStopsTheRun) {
  Station& st = *t;
  Main_menu* menu = StartTheProgram(t);
  ASSERT_TRUE(menu);
  QString list;
  ASSERT_NO_FATAL_FAILURE(ImportEveryOrderAndGo(menu, list));
  click(OpenWindow("LIST_SELECT"), "sscmdSELECT_PART");
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  click(screen->rail(0).panel, "sscmdDriveReady");

  // Pressed as soon as the rail shows its next pattern: in the pause after the pattern's end.
  const QString firstPattern = st.run.rail[0].Text9.text();
  bool pressed = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (pressed || st.run.rail[0].Text9.text() == firstPattern) return;
    pressed = true;
    pressThroughEvents(screen->findChild<QPushButton*>(GetParam()));
  });
  watch.start();
  for (int tick = 0; tick < 2000 && !pressed; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
  }
  watch.stop();
  ASSERT_TRUE(pressed) << "the run never reached its next pattern";
  EXPECT_FALSE(st.run.tmrProcessEngineOPT) << "the run goes on";
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_NE(st.machine.AXIS_HALT[0], 0);
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(MainMenuOrStop, LeavingTheRun,
                         ::testing::Values("Return_to_main", "SSCommand8"));

}  // namespace
