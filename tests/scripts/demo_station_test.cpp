/*
 * Plays the demo station's scripts against the simulated machine in the order an operator would:
 * start-up, homing, a move, then the cutting tools. SetUp copies the scripts and machine.sim into
 * the test's own folder before the I/O map is loaded. READ_SCRIPT's calls give no result here, so
 * success is read from flags, encoder, outputs and dialogs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "machine/io_map.h"
#include "machine/motion_fixture.h"
#include "scripts/runners.h"

namespace {

// The demo station's machine scripts, I/O map and simulated machine, on the serial
// network.
struct DemoStation : ::testing::Test, SerialRig {
  void SetUp() override {
    const QDir demo(fixturePath("../../demo"));
    for (const QString& folder : {QString("CUEPLAN"), QString("ERROR")}) {
      QDirIterator it(demo.filePath(folder), QDir::Files);
      while (it.hasNext()) {
        it.next();
        QFile file(it.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        t.write(folder + "/" + it.fileName(), file.readAll());
      }
    }
    QFile sim(demo.filePath("machine.sim"));
    ASSERT_TRUE(sim.open(QIODevice::ReadOnly));
    t.write("machine.sim", sim.readAll());
    homedSerial(1);
    // Cleared so that the -1 expected after home.scr has to come from the scripts.
    st.machine.MACHINE_HOMED = 0;
    Load_IO_Map(st);
    // A saw station keeps no range calibrations: it has the built-in values.
    st.shell.params.CALIBRATION_20_40 = Parameters{}.CALIBRATION_20_40;
    st.shell.params.CALIBRATION_40_72 = Parameters{}.CALIBRATION_40_72;
    // A script's del_var1 reads this entry, giving half a second.
    st.shell.params.TIMER_VALUE[0] = 0.5f;
  }
  bool output(int k) { return sim().output(0, k); }
};

}  // namespace

TEST_F(DemoStation, StartUpHomingAndACutRunOnTheSimulatedMachine) {
  EXPECT_EQ(st.machine.AXIS_NAME[0], "STOP");
  EXPECT_EQ(st.machine.IO_MAP.OUTPUT_NAME[1][0], "SAW");

  // Start-up runs with rail 0's stop flag cleared for the run, then homes.
  st.machine.AXIS_HALT[0] = 0;
  READ_SCRIPT(st, "STARTUP.SCR", 0);
  READ_SCRIPT(st, "home.scr", 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_EQ(sim().distanceFromHome(0), 0);
  EXPECT_EQ(st.machine.motion.HOMING_FLAG, 0);

  st.machine.AXIS_TARGET[0] = 40;
  READ_SCRIPT(st, "move0.scr", 0);
  // Home stands at 10 inches and the encoder counts 1000 per inch, so 40 inches is 30000 counts. A
  // failed read counts as 0, gives 10 and fails the check.
  EXPECT_NEAR(10 + std::abs(Read_ENCODER(st, 0).value_or(0)) / 1000.0, 40, 0.05);
  for (const char* name : {"saw.scr", "TRIM.scr", "notch.scr", "drill0.scr", "PUNCH.scr",
                           "eject.scr", "Continue.scr", "EXIT.scr"})
    READ_SCRIPT(st, name, 0);
  // A failed step asks the operator, so an unexpected dialog betrays it; its text is printed.
  EXPECT_TRUE(t.dialogs->seen().empty()) << t.dialogs->seenTexts().join('|').toStdString();
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_FALSE(output(0));
  EXPECT_FALSE(output(1));
}
