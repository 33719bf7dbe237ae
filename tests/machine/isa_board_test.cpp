/*
 * Runs the routines that drive the ISA motion boards against fake port layers, and checks the
 * bytes they send, the status reads they spend and the counts the simulated carriage ends on.
 * Tests that need motion start with startIsa, send a move and then call runFor, which advances the
 * fixture's clock so the simulated axes travel. record() wraps the ports from that point on, so
 * earlier start-up traffic is not in its lists, and boards() still finds the simulation behind the
 * wrapper. The last test repeats a few of the checks over the serial network.
 */
#include <gtest/gtest.h>

#include "machine/isa_board.h"
#include "machine/machine_fixture.h"
#include "machine/serial_network.h"

namespace {

// A board that answers position reads with fixed bytes and is never busy.
class FixedBytes : public PortIo {
 public:
  explicit FixedBytes(std::deque<quint8> bytes) : bytes_(std::move(bytes)) {}
  // Counts reads and writes on any port, so zero proves that the hardware was left alone.
  int accesses = 0;
  quint8 readByte(quint32 port) override {
    ++accesses;
    // Port 773 carries the first board's data. Other ports, such as its status port 772, read 0
    // and use up none of the bytes; an empty queue gives 0 too.
    if (port != 773 || bytes_.empty()) return 0;
    const quint8 b = bytes_.front();
    bytes_.pop_front();
    return b;
  }
  void writeByte(quint32, quint8) override { ++accesses; }

 private:
  std::deque<quint8> bytes_;
};

struct IsaBoard : ::testing::Test, MachineFixture {};

}  // namespace

TEST_F(IsaBoard, PositionReadIsSignedThirtyTwoBits) {
  // The bytes arrive highest first: 0xFFFFFC18 is 4294966296 unsigned, and less 2^32 that is
  // -1000. The last case sets the sign bit alone, which gives the smallest 32-bit value.
  struct Case {
    std::deque<quint8> bytes;
    qint32 value;
  } cases[] = {{{0xFF, 0xFF, 0xFC, 0x18}, -1000},
               {{0x00, 0x00, 0x03, 0xE8}, 1000},
               {{0x80, 0x00, 0x00, 0x00}, std::numeric_limits<qint32>::min()}};
  startIsa();
  for (const Case& c : cases) {
    // This replaces the simulated boards. A new object per case means that no bytes are left over
    // from the case before.
    st.machine.ports = std::make_unique<FixedBytes>(c.bytes);
    EXPECT_EQ(Read_ENCODER(st, 0), c.value);
  }
}

TEST_F(IsaBoard, ReadEncoderGivesNothingInDemoOrForAMissingAxis) {
  // With one axis started, index 0 exists and index 1 is the missing one.
  startIsa(1);
  auto fixed = std::make_unique<FixedBytes>(std::deque<quint8>{0, 0, 3, 0xE8});
  // Taken before the move, because the station owns the object afterwards; it stays at the same
  // address, so its counter can still be read.
  FixedBytes& ports = *fixed;
  st.machine.ports = std::move(fixed);
  EXPECT_FALSE(Read_ENCODER(st, 1).has_value());
  st.shell.DEMO = -1;
  EXPECT_FALSE(Read_ENCODER(st, 0).has_value());
  EXPECT_EQ(ports.accesses, 0) << "neither touches the hardware";
}

TEST_F(IsaBoard, ChangeRoutinesSplitIntoByteImages) {
  startIsa();
  Parameters& p = st.shell.params;
  // Marker values: changing KP must leave the neighbouring IL bytes as they are.
  p.ISA_IL_HI[2] = 7;
  p.ISA_IL_LO[2] = 8;
  // 300 is 1 x 256 + 44, so the high byte is 1 and the low byte 44.
  Change_KP(st, 2, 300);
  EXPECT_EQ(p.ISA_KP_HI[2], 1);
  EXPECT_EQ(p.ISA_KP_LO[2], 44);
  EXPECT_EQ(p.ISA_IL_HI[2], 7);
  EXPECT_EQ(p.ISA_IL_LO[2], 8);
  // The largest value that two bytes can hold.
  Change_ACCEL(st, 2, 65535);
  EXPECT_EQ(p.ISA_ACCEL_HI[2], 255);
  EXPECT_EQ(p.ISA_ACCEL_LO[2], 255);
  st.shell.DEMO = -1;  // no demonstration test
  Change_IL(st, 2, 0x1234);
  EXPECT_EQ(p.ISA_IL_HI[2], 0x12);
  EXPECT_EQ(p.ISA_IL_LO[2], 0x34);
}

TEST_F(IsaBoard, PositionedMoveSequenceAndBusyWaits) {
  startIsa();
  Parameters& p = st.shell.params;
  // Together 0x07D0, which is 2000. The values set here differ from one another, so a swapped pair
  // shows up in the expected writes.
  p.ISA_MOVE_STRENGTH_HI[0] = 0x07, p.ISA_MOVE_STRENGTH_LO[0] = 0xD0;
  p.ISA_KP_HI[0] = 0, p.ISA_KP_LO[0] = 0x20;
  p.ISA_KI_HI[0] = 0, p.ISA_KI_LO[0] = 1;
  p.ISA_KD_HI[0] = 1, p.ISA_KD_LO[0] = 0;
  p.ISA_IL_HI[0] = 0, p.ISA_IL_LO[0] = 0x40;
  p.ISA_ACCEL_HI[0] = 0, p.ISA_ACCEL_LO[0] = 200;
  p.ISA_VEL_HI[0] = 0, p.ISA_VEL_LO[0] = 5;
  isa_host::SetTarget(st, 0, -1000);
  // -1000 is 0xFFFFFC18; ISA_TARGET_3 holds the highest byte and ISA_TARGET_0 the lowest.
  EXPECT_EQ(st.machine.ISA_TARGET_3[0], 0xFF);
  EXPECT_EQ(st.machine.ISA_TARGET_0[0], 0x18);
  RecordingPorts& rec = record();
  isa_host::SendPositionedMove(st, 0);

  std::vector<RecordingPorts::Write> expected;
  // Commands go to port 772 and data words to 773, high byte first.
  auto cmd = [&](quint8 c) { expected.push_back({772, c}); };
  auto word = [&](quint8 h, quint8 l) {
    expected.push_back({773, h});
    expected.push_back({773, l});
  };
  cmd(0x1A), word(0x07, 0xD0);
  cmd(0x1E), word(0, 0x0F), word(0, 0x20), word(0, 1), word(1, 0), word(0, 0x40);
  cmd(0x04);
  // The target is the last two words, 0xFFFFFC18. The 0xFFFF before them belongs to the velocity,
  // as the low word below its 5.
  cmd(0x1F), word(0, 0x2A), word(0, 0), word(0, 200), word(0, 5), word(0xFF, 0xFF),
      word(0xFF, 0xFF), word(0xFC, 0x18);
  cmd(0x01);
  EXPECT_EQ(rec.writes, expected);
  // 5 commands and 13 words make 18 transfers, each after at least 250 status reads: 4500 in
  // total.
  EXPECT_GE(rec.readsOf(772), 18 * 250) << "a busy wait before every command and word";
}

TEST_F(IsaBoard, CheckBusyBitReadsAtLeast250AndAtMost3249Times) {
  startIsa();
  RecordingPorts& rec = record();
  Check_Busy_Bit(st);
  EXPECT_EQ(rec.readsOf(772), 250);
  // A busy bit that never clears must not hang the caller: the wait gives up after 3249 reads.
  boards().setStuckBusy(0, true);
  rec.reads.clear();
  Check_Busy_Bit(st);
  EXPECT_EQ(rec.readsOf(772), 3249);
  rec.reads.clear();
  // Type 3 is the serial controller, which has no ISA status port to poll.
  st.shell.CONTROLLER_TYPE = 3;
  Check_Busy_Bit(st);
  EXPECT_TRUE(rec.reads.empty());
}

TEST_F(IsaBoard, PositionedProfileEndsOnTheExactTargetCount) {
  startIsa();
  isa_host::SetTarget(st, 0, 15000);
  isa_host::SendPositionedMove(st, 0);
  runFor(200);
  // Read part of the way through: a count strictly between 0 and 15000 shows that the carriage
  // travels there instead of jumping. The dereference needs a reading to be present.
  const qint32 underway = *Read_ENCODER(st, 0);
  EXPECT_GT(underway, 0);
  EXPECT_LT(underway, 15000);
  runFor(20000);
  EXPECT_EQ(Read_ENCODER(st, 0), 15000);
  // Arriving at a target must not be mistaken for running into the home stop.
  EXPECT_FALSE(CHECK_home(st));
}

// The busy simulated chips hold each data word until they are ready: a read gives the
// exact count only when it waits before both words, on the board it reads.
TEST_F(IsaBoard, PositionReadWaitsForTheChipBeforeEveryWord) {
  startIsa(2);
  for (int b : {0, 1}) {
    // Different targets, so a count taken from the wrong board cannot pass.
    isa_host::SetTarget(st, b, b == 0 ? 15000 : 4321);
    isa_host::SendPositionedMove(st, b);
  }
  runFor(30000);
  // The current axis is set to the board that is not being read, here and again below. Waiting on
  // the current board's status would therefore poll the wrong chip.
  st.machine.CURRENT_AXIS = 0;
  EXPECT_EQ(Read_ENCODER(st, 0), 15000);
  EXPECT_EQ(Read_ENCODER(st, 1), 4321);
  st.machine.CURRENT_AXIS = 1;
  EXPECT_EQ(Read_ENCODER(st, 0), 15000);
}

TEST_F(IsaBoard, HomingRunsIntoTheHomeStopAndTheCounterResetsToZero) {
  startIsa();
  const qint64 start = boards().machine().distanceFromHome(0);
  // A carriage already at the stop would make the homing run prove nothing.
  ASSERT_GT(start, 0);
  Reset_Interrupts(st);
  isa_host::SendHomingMove(st, 0, kTowardNegative);  // a forward axis homes downward
  runFor(1000);
  EXPECT_FALSE(CHECK_home(st));
  runFor(60000);
  EXPECT_TRUE(CHECK_home(st)) << "stopped on the stop-error limit";
  // Counting began at 0 where the carriage stood, so the stop lies at minus the starting distance.
  EXPECT_EQ(Read_ENCODER(st, 0), -start);
  // The reset zeroes the count and clears the stop condition without moving the carriage, which is
  // still at distance 0 from home.
  RESET_COUNTER(st, 0);
  EXPECT_EQ(Read_ENCODER(st, 0), 0);
  EXPECT_FALSE(CHECK_home(st));
  EXPECT_EQ(boards().machine().distanceFromHome(0), 0);
}

TEST_F(IsaBoard, AxisOffStopsTheCurrentBoardAndClearsTheEncoderTest) {
  startIsa(2);
  st.machine.CURRENT_AXIS = 1;
  st.machine.ENCODER_TEST_RUNNING = -1;
  isa_host::SetTarget(st, 1, 90000);
  isa_host::SendPositionedMove(st, 1);
  runFor(1000);
  RecordingPorts& rec = record();
  AXIS_OFF(st);
  // Board 1 sits at 780 and 781, eight ports above board 0. The final 0x01 is the same command
  // that starts a positioned move.
  const std::vector<RecordingPorts::Write> off = {
      {780, 0x1F}, {781, 0x01}, {781, 0x00}, {780, 0x01}};
  EXPECT_EQ(rec.writes, off);
  EXPECT_EQ(st.machine.ENCODER_TEST_RUNNING, 0);
  // Taken straight after the stop, so any coasting in the next second would change it.
  const qint32 there = *Read_ENCODER(st, 1);
  runFor(1000);
  EXPECT_EQ(Read_ENCODER(st, 1), there);
}

TEST_F(IsaBoard, MoveEndDirectionAndPromptFollowTheAxisDirection) {
  // The high byte shows the sign of the far target: 0x3F is a positive count of over a billion,
  // 0xC0 a negative one. Both lie far beyond the rail, so the carriage runs into its end at 142000
  // counts from home.
  struct Case {
    bool forward;
    QString prompt;
    quint8 direction;
    qint64 endDistance;
  } cases[] = {{true, "MEASURING RAIL DISTANCE ON SAW RAIL", 0x3F, 142000},
               {false, "SAW RAIL Will Move To END POSITION.", 0xC0, 142000}};
  for (const Case& c : cases) {
    // Each case gets a station of its own, so the prompts, halt flags and carriage position of one
    // do not reach the next.
    MachineFixture f;
    f.startIsa();
    f.setAxis(0, c.forward);
    // setAxis changes just the plain parameters; the byte images that go to the board have to be
    // rebuilt from them.
    f.makeImages();
    Describe_Simulation(f.st, f.boards().machine());
    f.st.machine.AXIS_NAME[0] = "SAW RAIL";
    f.t.dialogs->expect(c.prompt, msgbox::Ok);
    RecordingPorts& rec = f.record();
    MOVE_END(f.st, 0);
    EXPECT_EQ(f.st.machine.AXIS_HALT[0], 0);
    EXPECT_EQ(f.boards().machine().distanceFromHome(0), c.endDistance);
    // The far target's direction byte went out as the high byte of the position.
    const auto it =
        std::find(rec.writes.begin(), rec.writes.end(), RecordingPorts::Write{773, c.direction});
    EXPECT_NE(it, rec.writes.end());
    ASSERT_TRUE(f.t.dialogs->allAnswered());
  }
}

TEST_F(IsaBoard, MoveEndGivesUpAfterItsBound) {
  startIsa();
  boards().machine().setRail(0, 1'000'000'000, true, 0);  // no end in reach
  st.machine.AXIS_NAME[0] = "PUSHER";
  t.dialogs->expect("MEASURING RAIL DISTANCE ON PUSHER", msgbox::Ok);
  t.dialogs->expect("PUSHER DID NOT STOP AT THE END POSITION.", msgbox::Ok);
  MOVE_END(st, 0);
  // Giving up sets the halt flag and also switches the motor off, so the carriage does not run on
  // toward the far target.
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_FALSE(boards().machine().axis(0).servoIsOn());
  EXPECT_LE(t.clock->elapsedMs(), kMoveEndWaitMs + 1000);
}

TEST_F(IsaBoard, DemoModeLeavesTheBoardsAlone) {
  startIsa();
  st.shell.DEMO = -1;
  // Recording begins after start-up, whose own port traffic would otherwise break the two checks
  // for emptiness.
  RecordingPorts& rec = record();
  RESET_COUNTER(st, 0);
  AXIS_OFF(st);
  Axis_Off(st, 1);
  Reset_Interrupts(st);
  MOVE_END(st, 0);
  Check_Busy_Bit(st);
  Idle_Poll_Tick(st);
  EXPECT_TRUE(rec.writes.empty());
  EXPECT_TRUE(rec.reads.empty());
}

TEST_F(IsaBoard, IdlePollReadsTheCurrentBoardOnce) {
  startIsa(2);
  isa_host::SetTarget(st, 1, 4321);
  isa_host::SendPositionedMove(st, 1);
  runFor(10000);
  st.machine.CURRENT_AXIS = 1;
  // A marker: the poll has to move the old reading into LAST_POSITION_COUNT before it stores the
  // new one.
  st.machine.TEMP_VALUE = 77;
  st.shell.MENU_BUSY = -1;
  Idle_Poll_Tick(st);
  EXPECT_EQ(st.shell.MENU_BUSY, 0);
  EXPECT_EQ(st.machine.LAST_POSITION_COUNT, 77);
  EXPECT_EQ(st.machine.TEMP_VALUE, 4321);
}

TEST_F(IsaBoard, SerialCounterpartsOnTheNetwork) {
  startSerial(2);
  // On a dual machine AXIS_OFF stops both modules, although the current axis is 0.
  st.shell.machineRecord.DUAL = 1;
  NMC_INIT_COMM_PORT(st);
  st.machine.CURRENT_AXIS = 0;
  AXIS_OFF(st);
  EXPECT_EQ(network().stopsSent(0).back(), module::StopMotorOff);
  EXPECT_EQ(network().stopsSent(1).back(), module::StopMotorOff);

  qint16 axis = 1;
  NMC_ENABLE_SERVO(st, axis);
  Send_Gains(st, 1, 100, 1000, 0, 0, 100);
  Send_Trajectory(st, 1, 24680, 300000, 3000);
  runFor(20000);
  EXPECT_EQ(Read_ENCODER(st, 1), 24680);
  RESET_COUNTER(st, 1);
  EXPECT_EQ(Read_ENCODER(st, 1), 0);
}
