#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPushButton>

#include "machine/io_diagnostics.h"
#include "machine/machine_io.h"
#include "machine/motion_fixture.h"

namespace {

// Two boards with named lines; board 1's input 2 follows its output 2 (relay 3).
struct IoDiag : ::testing::Test, MotionRig {
  void name() {
    IoMap& map = st.machine.IO_MAP;
    map.OUTPUT_NAME[0][0] = "CLAMP";
    map.OUTPUT_NAME[2][1] = "SAW";
    map.OUTPUT_LEVEL[2][1] = 0;
    map.INPUT_NAME[2][1] = "SAW DOWN";
    st.machine.AXIS_NAME = {"STOP", "PUSHER", "", ""};
  }
};

}  // namespace

TEST_F(IoDiag, SerialOutputButtonSwitchesItsModuleBitAndTheLampFollows) {
  serial(1);
  DIAGS screen(st);
  screen.Form_Load();
  EXPECT_TRUE(screen.RESETWELD->isHidden()) << "one board: no CHANGE BOARD";
  EXPECT_EQ(screen.windowTitle(), "DIAGNOSTICS -- CONTROLLER 0");

  screen.sscmdOUTPUT[3]->click();
  EXPECT_TRUE(sim().output(0, 3)) << "module bit 11";
  screen.Timer1_Timer();
  EXPECT_EQ(DIAGS::backColour(screen.sspnlIN[3]), io_colour::OutputOn);
  EXPECT_EQ(DIAGS::backColour(screen.sspnlIN[2]), io_colour::OutputOff);

  screen.sscmdOUTPUT[3]->click();
  EXPECT_FALSE(sim().output(0, 3));
  screen.Timer1_Timer();
  EXPECT_EQ(DIAGS::backColour(screen.sspnlIN[3]), io_colour::OutputOff);
}

TEST_F(IoDiag, IsaSwitchesRelaysOneToEightOnly) {
  isa(1);
  DIAGS screen(st);
  screen.Form_Load();
  screen.sscmdOUTPUT[12]->click();
  EXPECT_EQ(isaSim().outputBits(0), 0u) << "button 13 has no relay";
  screen.sscmdOUTPUT[1]->click();
  EXPECT_TRUE(isaSim().output(0, 1));
  EXPECT_EQ(st.machine.motion.OUTPUT_STATE[1], -1) << "read back after the switch";
  screen.sscmdOUTPUT[1]->click();
  EXPECT_FALSE(isaSim().output(0, 1));
}

TEST_F(IoDiag, ChangeBoardRelabelsAndEachBoardsLampsFollowItsOwnInputs) {
  serial(3);
  name();
  describe(
      "input 1.2 SAWDOWN\noutput 1.2 SAW\nfollow SAWDOWN SAW 100\n"
      "input 2.2 CLAMPED\noutput 2.2 CLAMP2\nfollow CLAMPED CLAMP2 100\n");
  DIAGS screen(st);
  screen.Form_Load();
  EXPECT_FALSE(screen.RESETWELD->isHidden());
  EXPECT_EQ(screen.sscmdOUTPUT[0]->text(), "CLAMP");

  screen.RESETWELD->click();
  EXPECT_EQ(st.machine.CURRENT_AXIS, 1);
  EXPECT_EQ(screen.windowTitle(), "DIAGNOSTICS -- CONTROLLER PUSHER AXIS=1");
  EXPECT_EQ(screen.sscmdOUTPUT[2]->text(), "SAW");
  EXPECT_EQ(DIAGS::foreColour(screen.sscmdOUTPUT[2]), io_colour::Invert);
  EXPECT_EQ(DIAGS::foreColour(screen.sscmdOUTPUT[1]), io_colour::Normal);
  EXPECT_EQ(screen.sscmdINPUT[2]->text(), "SAW DOWN");

  // Board 1's input states are kept from entry 8 on; the lamp of input 2 looks there.
  screen.Timer1_Timer();
  EXPECT_EQ(DIAGS::backColour(screen.sscmdINPUT[2]), io_colour::InputOn);
  CLOSE_R(st, 3);
  runFor(200);
  screen.Timer1_Timer();
  EXPECT_EQ(st.machine.motion.INPUT_STATE[10], -1);
  EXPECT_EQ(DIAGS::backColour(screen.sscmdINPUT[2]), io_colour::InputGrey);
  EXPECT_EQ(DIAGS::backColour(screen.sscmdINPUT[3]), io_colour::InputOn);

  // Board 2's lamps look at its own states (from entry 16), not at board 1's.
  screen.RESETWELD->click();
  EXPECT_EQ(st.machine.CURRENT_AXIS, 2);
  screen.Timer1_Timer();
  EXPECT_EQ(DIAGS::backColour(screen.sscmdINPUT[2]), io_colour::InputOn);
  EXPECT_EQ(st.machine.motion.INPUT_STATE[10], -1) << "board 1's input 2 as last read";
  CLOSE_R(st, 3);
  runFor(200);
  screen.Timer1_Timer();
  EXPECT_EQ(st.machine.motion.INPUT_STATE[18], -1);
  EXPECT_EQ(DIAGS::backColour(screen.sscmdINPUT[2]), io_colour::InputGrey);
  OPEN_R(st, 3);
  runFor(200);
  screen.Timer1_Timer();
  EXPECT_EQ(DIAGS::backColour(screen.sscmdINPUT[2]), io_colour::InputOn);

  screen.RESETWELD->click();
  EXPECT_EQ(st.machine.CURRENT_AXIS, 0) << "back to board 0 after the last";
  EXPECT_EQ(screen.sscmdOUTPUT[2]->text(), "");
}

// An INVERT output is on while its module bit is clear: its button must switch that output
// off and on again like any other (it cleared the bit already clear, and the output stayed on).
TEST_F(IoDiag, SerialInvertOutputButtonSwitchesTheOutputOffAndOn) {
  serial(1);
  st.machine.IO_MAP.OUTPUT_LEVEL[2][0] = 0;
  DIAGS screen(st);
  screen.Form_Load();
  screen.Timer1_Timer();
  ASSERT_EQ(DIAGS::backColour(screen.sspnlIN[2]), io_colour::OutputOn) << "bit clear: on";
  for (const bool on : {false, true, false}) {
    screen.sscmdOUTPUT[2]->click();
    screen.Timer1_Timer();
    EXPECT_EQ(sim().output(0, 2), !on) << "module bit 10";
    EXPECT_EQ(DIAGS::backColour(screen.sspnlIN[2]),
              on ? io_colour::OutputOn : io_colour::OutputOff);
  }
}

// I/O TESTING tapped twice (a bounce of the touch screen), or its key on another screen while
// the screen is open, shows the one screen; each opened a screen of its own, and CHANGE BOARD
// on one left the other naming the lines of another board.
TEST_F(IoDiag, OpenedAgainShowsTheScreenAlreadyOpen) {
  serial(2);
  QWidget menu, manual;
  Open_Io_Diagnostics(st, &menu);
  Open_Io_Diagnostics(st, &manual);
  QList<DIAGS*> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<DIAGS*>(w); d && d->isVisible()) open << d;
  ASSERT_EQ(open.size(), 1);
  menu.setEnabled(false);
  manual.setEnabled(false);
  open[0]->cmd3->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(menu.isEnabled());
  EXPECT_TRUE(manual.isEnabled());
}
