/*
 * Drives a simulated chain of servo and I/O modules with the controller calls NmcInit,
 * ServoLoadTraj and IoSetOutBit, and checks what the modules report back. Time passes only when a
 * test advances the station's clock, so moves lasting many seconds need no waiting and timing can
 * be checked to the millisecond. The fixture tests start with NmcInit, set up the machine behind
 * the network, give commands, advance the clock, and read a module's status before looking at its
 * values. The last two tests load machine descriptions straight into a SimMachine, with no
 * network.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/test_station.h"
#include "platform/servonet/simulated_network.h"

namespace {

struct SimNet : ::testing::Test {
  TestStation t;
  // Must stay declared after t, whose clock it is built with. The 2 yields four modules: servos at
  // addresses 1 and 3, I/O at 2 and 4. Axis 0 is therefore address 1 and axis 1 is address 3.
  SimulatedNetwork net{t->clock(), 2};
  void runFor(qint64 ms) { t.clock->advance(ms); }
  qint32 position(quint8 address) {
    // ServoGetPos only repeats what the last status read fetched, so the read has to come first.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(net.NmcReadStatus(address, 1));
    return net.ServoGetPos(address);
  }
  void enable(quint8 address) {
    for (quint8 s : {0, 1, 5}) net.ServoStopMotor(address, s);
  }
};

}  // namespace

TEST_F(SimNet, NumbersServoModulesOddAndIoModulesEven) {
  EXPECT_EQ(net.NmcInit("COM1:", 38400), 4);
  EXPECT_EQ(net.baud(), 38400);
  const quint8 expected[] = {module::Servo, module::Io, module::Servo, module::Io, module::None};
  // Address 5 lies one past the last module and must report None. The cast prints the address as a
  // number, not as a character.
  for (quint8 a = 1; a <= 5; ++a) EXPECT_EQ(net.NmcGetModType(a), expected[a - 1]) << int(a);
}

TEST_F(SimNet, MoveSettlesOnTheExactTargetAndPositionComesFromTheStatusRead) {
  net.NmcInit("COM1:", 9600);
  net.machine().setRail(0, 500000, true, 1000);
  enable(1);
  net.ServoSetGain(1, 100, 1000, 0, 0, 255, 0, 400, 1, 0);
  net.ServoLoadTraj(1, module::TrajectoryMode, 54321, 500000, 2500, 0);
  const qint32 before = position(1);
  runFor(100);
  EXPECT_EQ(net.ServoGetPos(1), before) << "no status read, no new position";
  const qint32 midway = position(1);
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 54321);
  runFor(20000);
  EXPECT_EQ(position(1), 54321);
  runFor(500);
  EXPECT_EQ(position(1), 54321);
}

TEST_F(SimNet, HomingIntoTheStopEndsOnTheFollowingErrorAndResetsToZero) {
  net.NmcInit("COM1:", 9600);
  net.machine().setRail(1, 300000, false, 2500);  // home on the high-count side
  enable(3);
  net.ServoSetGain(3, 100, 1000, 0, 0, 255, 0, 60, 1, 0);
  // The axis starts 2500 counts from home, so a target of 3000000 cannot be reached: the count
  // stops at 2500 and the servo switches off.
  net.ServoLoadTraj(3, module::TrajectoryMode, 3000000, 40000, 4000, 0);
  runFor(30000);
  EXPECT_EQ(position(3), 2500);
  EXPECT_FALSE(net.machine().axis(1).servoIsOn());
  net.ServoResetPos(3);
  EXPECT_EQ(position(3), 0);
  EXPECT_EQ(net.machine().distanceFromHome(1), 0);
}

TEST_F(SimNet, HoldingTrajectoryKeepsTheAxisStill) {
  net.NmcInit("COM1:", 9600);
  net.machine().setRail(0, 500000, true, 7000);
  enable(1);
  net.ServoLoadTraj(1, module::TrajectoryMode, 123456, 0, 0, 0);
  runFor(5000);
  // Counting starts at 0 wherever the carriage stands, here 7000 from home.
  EXPECT_EQ(position(1), 0);
}

TEST_F(SimNet, OutputsDriveOnlyOnceMadeOutputsAndReadBack) {
  net.NmcInit("COM1:", 9600);
  // The bit is set while still an input; the value is kept and drives output 0 once the direction
  // changes.
  net.IoSetOutBit(2, 8);
  EXPECT_FALSE(net.machine().output(0, 0)) << "bit 8 is still an input";
  net.IoBitDirOut(2, 8);
  EXPECT_TRUE(net.machine().output(0, 0));
  net.IoClrOutBit(2, 8);
  net.IoSetOutBit(2, 9);
  ASSERT_TRUE(net.NmcReadStatus(2, 1));
  EXPECT_FALSE(net.IoInBitVal(2, 8));
  EXPECT_TRUE(net.IoInBitVal(2, 9));
}

TEST_F(SimNet, InputsFollowOutputsAndPositionsThroughTheDescription) {
  net.NmcInit("COM1:", 9600);
  ASSERT_TRUE(net.machine()
                  .loadDescription("axis 0 travel 100000 home low start 0\n"
                                   "output 0.1 SAW\n"
                                   "input 0.4 SAW_DOWN\n"
                                   "input 0.5 SAW_UP\n"
                                   "follow SAW_DOWN SAW 400 on\n"
                                   "follow SAW_UP SAW 400 off\n"
                                   "eye 0.6 axis 0 from 2000 to 2500\n")
                  .isEmpty());
  auto bit = [&](int b) {
    EXPECT_TRUE(net.NmcReadStatus(2, 1));
    return net.IoInBitVal(2, b);
  };
  EXPECT_TRUE(bit(4));  // saw down: inactive
  EXPECT_FALSE(bit(5)) << "saw up is active while the saw is off";
  net.IoBitDirOut(2, 9);
  net.IoSetOutBit(2, 9);
  // Inputs read false when active. SAW_DOWN follows SAW after 400 ms, so it is still true at 399
  // and false one millisecond later.
  runFor(399);
  EXPECT_TRUE(bit(4));
  runFor(1);
  EXPECT_FALSE(bit(4));
  EXPECT_TRUE(bit(5));

  EXPECT_TRUE(bit(6));
  enable(1);
  // The axis starts at home, so count 2200 is also the rail position, inside the eye's 2000 to
  // 2500.
  net.ServoLoadTraj(1, module::TrajectoryMode, 2200, 200000, 2000, 0);
  runFor(5000);
  EXPECT_FALSE(bit(6)) << "the eye sees the carriage";
}

TEST_F(SimNet, FaultsEstopFailedReadsJamAndWrongTypes) {
  net.NmcInit("COM1:", 9600);
  ASSERT_TRUE(net.NmcReadStatus(2, 1));
  EXPECT_TRUE(net.IoInBitVal(2, 0)) << "e-stop circuit healthy";
  // The press time is absolute on the station's clock, hence the added elapsed time.
  net.machine().pressEstopAt(t.clock->elapsedMs() + 1000);
  runFor(999);
  ASSERT_TRUE(net.NmcReadStatus(2, 1));
  EXPECT_TRUE(net.IoInBitVal(2, 0));
  runFor(1);
  ASSERT_TRUE(net.NmcReadStatus(2, 1));
  EXPECT_FALSE(net.IoInBitVal(2, 0));

  // Only the next read of module 2 fails; the one after succeeds.
  net.failStatusReads(2, 1);
  EXPECT_FALSE(net.NmcReadStatus(2, 1));
  EXPECT_TRUE(net.NmcReadStatus(2, 1));

  net.machine().setRail(0, 500000, true, 0);
  net.machine().jam(0, 3000);
  enable(1);
  net.ServoSetGain(1, 100, 1000, 0, 0, 255, 0, 200, 1, 0);
  net.ServoLoadTraj(1, module::TrajectoryMode, 50000, 500000, 2500, 0);
  runFor(10000);
  EXPECT_EQ(position(1), 3000);
  EXPECT_FALSE(net.machine().axis(0).servoIsOn());

  net.setModuleTypes({module::Io, module::Io});
  EXPECT_EQ(net.NmcInit("COM1:", 9600), 2);
  EXPECT_EQ(net.NmcGetModType(1), module::Io);
  EXPECT_FALSE(net.NmcReadStatus(5, 1));
}

TEST(SimMachineDescription, ReportsBadLinesWithTheirNumbers) {
  SimMachine m;
  const QStringList problems = m.loadDescription(
      "# a comment\n"
      "axis 0 travel 1000 home low start 10\n"
      "axis 9 travel 1000 home low start 10\n"
      "follow NOWHERE 0.0 100\n"
      "eye 0.3 axis 0 from 1 to\n"
      "launch rockets\n");
  ASSERT_EQ(problems.size(), 4);
  EXPECT_TRUE(problems[0].startsWith("line 3:"));
  EXPECT_TRUE(problems[3].startsWith("line 6:"));
  EXPECT_EQ(m.axis(0).highStop(), 1000);
}

TEST(SimMachineDescription, TheDemoStationsDescriptionReadsCleanly) {
  QFile file(fixturePath("../../demo/machine.sim"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  SimMachine m;
  EXPECT_EQ(m.loadDescription(QString::fromLatin1(file.readAll())), QStringList());
  EXPECT_EQ(m.inputName(0, 3), "SAW_DOWN");
  EXPECT_FALSE(m.input(0, 2)) << "the saw rests up";
}
