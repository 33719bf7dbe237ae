/*
 * Drives simulated motor boards through their ports and checks motion, status flags, busy behavior
 * and digital inputs and outputs. Host turns commands and numbers into single port accesses, while
 * SimBoard supplies a clock that the tests advance by hand. A motion test sets up the rail, loads
 * and starts a move, lets time pass with runFor and then reads position and status. Boards 0, 1
 * and 2 answer at 768, 776 and 784.
 */
#include <gtest/gtest.h>

#include "common/test_station.h"
#include "platform/ports/simulated_isa.h"

namespace {

// Speaks the host protocol to one simulated board the way the driver does.
struct Host {
  SimulatedIsaBoards& io;
  quint32 base = 768;

  // The reads themselves do the waiting, since no time passes here. After ten of them it gives up,
  // so a board that stays busy cannot hang a test.
  void waitReady() {
    for (int i = 0; i < 10 && (io.readByte(base + isa::Status) & isa::StatusBusy); ++i) {
    }
  }
  void command(quint8 c) {
    waitReady();
    io.writeByte(base + isa::Command, c);
  }
  // The high byte goes first, and the chip is awaited once per word, not per byte.
  void word(quint16 w) {
    waitReady();
    io.writeByte(base + isa::Data, quint8(w >> 8));
    io.writeByte(base + isa::Data, quint8(w & 0xFF));
  }
  void dword(quint32 v) {
    word(quint16(v >> 16));
    word(quint16(v & 0xFFFF));
  }
  qint32 position() {
    command(isa::RDRP);
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
      // The position comes as two words, so the wait is due before bytes 0 and 2 only.
      if (i % 2 == 0) waitReady();
      v = (v << 8) | io.readByte(base + isa::Data);
    }
    // The cast restores the sign: 0xFFFFF448 becomes -3000.
    return qint32(v);
  }
  quint8 status() { return io.readByte(base + isa::Status); }
  // Loads the stop limit, the filter and the trajectory, and only then starts the move with STT.
  // Velocity and acceleration are in counts per sample with 16 fraction bits, so 0x00010000 is 1.
  void move(quint16 stopLimit, quint32 accel, quint32 velocity, qint32 target) {
    command(isa::LPES);
    word(stopLimit);
    command(isa::LFIL);
    // Selects all four filter values, so four words must follow.
    word(0x000F);
    for (quint16 g : {10, 0, 0, 0}) word(g);
    command(isa::UDF);
    command(isa::LTRJ);
    // Announces acceleration, velocity and target, sent below in this order.
    word(0x002A);
    dword(accel);
    dword(velocity);
    dword(quint32(target));
    command(isa::STT);
  }
};

// The order of the members matters: io needs the clock of t, and host keeps a reference to io.
struct SimBoard : ::testing::Test {
  TestStation t;
  SimulatedIsaBoards io{t->clock()};
  Host host{io};
  void runFor(qint64 ms) { t.clock->advance(ms); }
};

}  // namespace

TEST_F(SimBoard, PositionedProfileEndsOnTheExactTargetCount) {
  io.machine().setRail(0, 100000, true, 5000);
  host.move(2000, 0x00000200, 0x0005FFFF, 12345);  // accel 1/128, about 6 counts a sample
  // 10 ms are about 39 samples. At 1/128 count per sample squared the axis has moved only some 6
  // counts, which is just enough to be seen.
  runFor(10);
  const qint32 early = host.position();
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 12345);
  EXPECT_FALSE(host.status() & isa::StatusTrajectoryComplete);
  runFor(5000);
  EXPECT_EQ(host.position(), 12345);
  EXPECT_TRUE(host.status() & isa::StatusTrajectoryComplete);
  EXPECT_FALSE(host.status() & isa::StatusPositionError);
  runFor(1000);
  EXPECT_EQ(host.position(), 12345);  // and stays there
}

TEST_F(SimBoard, SlowVelocityAccumulatesFractions) {
  // The velocity 0x00008000 is half a count. If the fraction were dropped at each sample, the axis
  // would not move at all.
  io.machine().setRail(0, 100000, true, 0);
  // Half a count per sample, reached at once: 3906 samples a second give 1953 counts.
  host.move(2000, 0x00010000, 0x00008000, 50000);
  runFor(1000);
  EXPECT_NEAR(host.position(), 1953, 1);
}

TEST_F(SimBoard, HomingStopsOnTheEndStopWithPositionErrorUntilReset) {
  // A forward axis, 3000 counts from its home stop; the homing target lies far beyond.
  io.machine().setRail(0, 200000, true, 3000);
  host.command(isa::RSTI);
  host.word(0);
  // As a signed number the target is -1057030144, far behind the stop. Once the axis is held
  // there, the commanded position runs ahead until the error exceeds the limit of 50 counts.
  host.move(50, 0x00010000, 0x00080000, qint32(0xC0FF0000));  // 8 counts a sample
  runFor(3000);
  EXPECT_TRUE(host.status() & isa::StatusPositionError);
  EXPECT_TRUE(host.status() & isa::StatusMotorOff);
  EXPECT_EQ(host.position(), -3000);  // held at the stop: the counter started at 0
  runFor(1000);
  EXPECT_TRUE(host.status() & isa::StatusPositionError) << "the flag stays until RSTI";

  // RESET makes the place where the axis stands the new zero, which here is the home stop.
  host.command(isa::RESET);
  host.command(isa::RSTI);
  host.word(0);
  EXPECT_EQ(host.position(), 0);
  EXPECT_FALSE(host.status() & isa::StatusPositionError);
  EXPECT_EQ(io.machine().distanceFromHome(0), 0);
}

TEST_F(SimBoard, JamStopsTheMoveOnTheStopLimit) {
  io.machine().setRail(0, 200000, true, 0);
  io.machine().jam(0, 4000);
  host.move(300, 0x00004000, 0x0003FFFF, 20000);
  runFor(5000);
  // Interrupts reset before any status read: the stop is not reported afterwards.
  io.writeByte(768 + isa::Command, isa::RSTI);
  // Written straight to the port, because Host reads the status while it waits and that would
  // spoil the case.
  io.writeByte(768 + isa::Data, 0);
  io.writeByte(768 + isa::Data, 0);
  EXPECT_FALSE(host.status() & isa::StatusPositionError);
  // The axis already stands at the jam, so this move only builds up the error; this time the
  // status is read before any reset.
  host.move(300, 0x00004000, 0x0003FFFF, 20000);
  runFor(5000);
  EXPECT_TRUE(host.status() & isa::StatusPositionError);
  EXPECT_EQ(host.position(), 4000);
}

TEST_F(SimBoard, MotorOffLeavesTheAxisWhereItIs) {
  io.machine().setRail(0, 200000, true, 0);
  host.move(2000, 0x00004000, 0x0003FFFF, 100000);
  // At about 4 counts a sample the axis has covered roughly 3100 of 100000 counts, so it is still
  // in full motion when the motor goes off.
  runFor(200);
  host.command(isa::LTRJ);
  // This word selects motor off and loads no values, so STT follows directly.
  host.word(0x0100);
  host.command(isa::STT);
  const qint32 there = host.position();
  runFor(2000);
  EXPECT_EQ(host.position(), there);
  EXPECT_TRUE(host.status() & isa::StatusMotorOff);
}

TEST_F(SimBoard, SurplusDataWordsAreIgnored) {
  host.command(isa::LFIL);
  host.word(0x000A);  // KP and KD selected, four words follow as the jog sends them
  for (quint16 g : {6, 1, 1, 1}) host.word(g);
  // 0x000A has bits 3 and 1 set, so the words 6 and 1 are taken for KP and KD. If the other two
  // were used as well, KI or the I-limit would be 1.
  const auto f = io.filter(0);
  EXPECT_EQ(f[0], 6);  // KP
  EXPECT_EQ(f[2], 1);  // KD
  EXPECT_EQ(f[1], 0);  // KI untouched
  EXPECT_EQ(f[3], 0);  // I-limit untouched

  host.command(isa::LPES);
  host.word(0x1234);
  host.word(0x5678);  // surplus
  EXPECT_EQ(io.stopLimit(0), 0x1234);
}

TEST_F(SimBoard, BusyAfterEachWriteAndWhenStuck) {
  io.writeByte(768 + isa::Command, isa::UDF);
  EXPECT_TRUE(host.status() & isa::StatusBusy);
  host.waitReady();
  EXPECT_FALSE(host.status() & isa::StatusBusy);
  // The hundred reads below go far beyond the ten after which waitReady gives up.
  io.setStuckBusy(0, true);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(host.status() & isa::StatusBusy);
}

// The chip puts each data word on the port only when it is no longer busy: read early,
// the port floats and the word stays for the read after the wait.
TEST_F(SimBoard, DataWordsAreThereOnlyWhenTheChipIsReady) {
  io.machine().setRail(0, 100000, true, 5000);
  // The target 0x12345 arrives as the bytes 00, 01, 23 and 45, all different, so each read shows
  // which byte was delivered.
  host.move(2000, 0x00000200, 0x0005FFFF, 0x12345);
  runFor(20000);
  host.command(isa::RDRP);
  EXPECT_EQ(io.readByte(768 + isa::Data), 0xFF) << "busy after the command";
  host.waitReady();
  EXPECT_EQ(io.readByte(768 + isa::Data), 0x00);
  EXPECT_EQ(io.readByte(768 + isa::Data), 0x01);
  EXPECT_TRUE(host.status() & isa::StatusBusy) << "busy after a word";
  EXPECT_EQ(io.readByte(768 + isa::Data), 0xFF);
  host.waitReady();
  EXPECT_EQ(io.readByte(768 + isa::Data), 0x23);
  EXPECT_EQ(io.readByte(768 + isa::Data), 0x45);
  EXPECT_EQ(host.position(), 0x12345);
}

TEST_F(SimBoard, IoChipLatchesOutputsOnlyAfterItsControlWord) {
  const quint32 b1 = 776;
  io.writeByte(b1 + isa::PortB, 0x05);
  EXPECT_FALSE(io.machine().output(1, 0)) << "port B is an input after power-up";
  // The control word turns port B into an output; the value is written again afterwards because
  // the first write had no effect.
  io.writeByte(b1 + isa::PpiControl, isa::PpiMode);
  io.writeByte(b1 + isa::PortB, 0x05);
  // 0x05 has bits 0 and 2 set, hence outputs 0 and 2 on and output 1 off.
  EXPECT_EQ(io.readByte(b1 + isa::PortB), 0x05);
  EXPECT_TRUE(io.machine().output(1, 0));
  EXPECT_FALSE(io.machine().output(1, 1));
  EXPECT_TRUE(io.machine().output(1, 2));
}

TEST_F(SimBoard, InputsFollowOutputsThroughTheDescription) {
  // Output 0.0 is bit 0 of port B on board 0, and input 0.3 is bit 3 of its port C, read with the
  // mask 0x08. The input follows the output after 300 ms.
  EXPECT_TRUE(io.machine()
                  .loadDescription("output 0.0 CLAMP\n"
                                   "input 0.3 CLAMPED\n"
                                   "follow CLAMPED CLAMP 300\n")
                  .isEmpty());
  io.writeByte(768 + isa::PpiControl, isa::PpiMode);
  EXPECT_EQ(io.readByte(768 + isa::PortC) & 0x08, 0x08);  // inactive: reads 1
  io.writeByte(768 + isa::PortB, 0x01);
  // One millisecond short of the delay, so the input must not have changed yet.
  runFor(299);
  EXPECT_EQ(io.readByte(768 + isa::PortC) & 0x08, 0x08);
  runFor(1);
  EXPECT_EQ(io.readByte(768 + isa::PortC) & 0x08, 0);
  io.writeByte(768 + isa::PortB, 0x00);
  // Switching off takes the same delay as switching on.
  runFor(300);
  EXPECT_EQ(io.readByte(768 + isa::PortC) & 0x08, 0x08);
}

TEST_F(SimBoard, PortsOutsideTheBoardsFloatAndMissingBoardsToo) {
  EXPECT_EQ(io.readByte(0x3F8), 0xFF);
  io.writeByte(0x3F8, 0);  // no effect, no crash
  io.setBoardPresent(2, false);
  // 0xFF includes the busy bit, so a missing board looks like one that does not become ready.
  EXPECT_EQ(io.readByte(784 + isa::Status), 0xFF);
}
