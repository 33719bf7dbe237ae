#include <gtest/gtest.h>

#include "machine/machine_io.h"
#include "machine/motion_fixture.h"

namespace {

struct MachineIo : ::testing::Test, MotionRig {
  MotionState& io = st.machine.motion;
};

}  // namespace

TEST_F(MachineIo, InputStatesApplyTheLevelAndBoardsAboveZeroKeepTheirOwnPlace) {
  serial(2);
  describe("input 0.2 IN_A idle 0\ninput 1.3 IN_B idle 0\n");
  st.machine.IO_MAP.INPUT_LEVEL[4][0] = 0;  // an INVERT input reading 1 is active

  Read_Inputs(st);
  EXPECT_EQ(io.INPUT_STATE[2], -1);  // NORMAL, bit 0
  EXPECT_EQ(io.INPUT_STATE[3], 0);   // NORMAL, bit 1
  EXPECT_EQ(io.INPUT_STATE[4], -1);  // INVERT, bit 1

  st.machine.CURRENT_AXIS = 1;
  Read_Inputs(st);
  EXPECT_EQ(io.INPUT_STATE[3], -1);
  EXPECT_EQ(io.INPUT_STATE[8 + 3], -1);
  EXPECT_EQ(io.INPUT_STATE[8 + 2], 0);
}

TEST_F(MachineIo, ReadInputsChangesNothingOnIsaOrDualMachines) {
  for (bool dual : {false, true}) {
    MotionRig rig;
    if (dual) {
      rig.serial(2);
      rig.st.shell.machineRecord.DUAL = 1;
    } else {
      rig.isa();
    }
    rig.st.machine.motion.INPUT_STATE[0] = 7;
    Read_Inputs(rig.st);
    EXPECT_EQ(rig.st.machine.motion.INPUT_STATE[0], 7) << dual;
  }
}

TEST_F(MachineIo, FailedStatusReads) {
  serial(1);
  logErrors();
  describe("input 0.1 IN_A idle 0\n");
  network().failStatusReads(2, 1);  // the second read succeeds: no box
  Read_Inputs(st);
  EXPECT_EQ(io.INPUT_STATE[1], -1);

  network().failStatusReads(2, 2);
  t.dialogs->expect("Error reading I/O on DRIVE1.", msgbox::Ok);
  Read_Inputs(st);
  EXPECT_EQ(io.INPUT_BITS, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
  EXPECT_TRUE(errorLog().contains("ERROR ON I/O REading."));

  // A failed read of the emergency-stop module counts as an emergency stop.
  Read_Inputs(st);  // the module reads again: its next fault is told again
  network().failStatusReads(2, 1);
  t.dialogs->expect("Error reading I/O on DRIVE1.", msgbox::Ok);
  EXPECT_TRUE(CHECK_FAULT(st));
}

// The screens' timers read the inputs several times a second and run on behind a box: a
// network that cannot be read is told once per module until that module reads again,
// while every failed read still stops the axes and counts as an emergency stop.
TEST_F(MachineIo, AnUnreadableModuleIsToldOnceUntilItReadsAgain) {
  serial(2);
  network().failStatusReads(4, 1000);  // board 1's module
  t.dialogs->expect("Error reading I/O on DRIVE2.", msgbox::Ok);
  for (int tick = 0; tick < 4; ++tick) {
    st.machine.AXIS_HALT = {};
    st.machine.CURRENT_AXIS = 1;
    Read_Inputs(st);
    EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
    EXPECT_FALSE(CHECK_FAULT(st)) << "module 2 reads well meanwhile";
  }
  EXPECT_TRUE(t.dialogs->allAnswered());

  network().failStatusReads(2, 1000);
  t.dialogs->expect("Error reading I/O on DRIVE2.", msgbox::Ok);
  for (int tick = 0; tick < 4; ++tick) EXPECT_TRUE(CHECK_FAULT(st));
  EXPECT_TRUE(t.dialogs->allAnswered());

  // Read again, then fail again: a new fault, told again.
  network().failStatusReads(2, 0);
  network().failStatusReads(4, 0);
  Read_Inputs(st);
  EXPECT_FALSE(CHECK_FAULT(st));
  network().failStatusReads(4, 2);
  t.dialogs->expect("Error reading I/O on DRIVE2.", msgbox::Ok);
  Read_Inputs(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(MachineIo, EmergencyStopIsSeenOnTheNetwork) {
  serial(1);
  EXPECT_FALSE(CHECK_FAULT(st));
  sim().setEstop(true);
  EXPECT_TRUE(CHECK_FAULT(st));
  EXPECT_TRUE(Estop_Confirmed(st));
  st.shell.DEMO = -1;
  EXPECT_FALSE(CHECK_FAULT(st));
}

TEST_F(MachineIo, SerialOutputsSwitchWithTheirLevel) {
  serial(1);
  IoMap& map = st.machine.IO_MAP;
  map.OUTPUT_LEVEL[1][0] = 0;
  struct Case {
    qint16 output, state;
    int bit;
    bool bitSet;
    qint16 shownOn;
  } cases[] = {
      {0, 1, 8, true, -1},   // NORMAL on: bit set
      {0, 0, 8, false, 0},   // NORMAL off
      {1, 1, 9, false, -1},  // INVERT on: bit clear
      {1, 0, 9, true, 0},    // INVERT off
      {13, 1, 21, true, 0},  // a general output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output * 10 + c.state);
    qint16 output = c.output;
    Activate_Output(st, 0, output, c.state);
    EXPECT_EQ(output, c.output + 1);
    network().NmcReadStatus(2, 1);
    EXPECT_EQ(network().IoInBitVal(2, c.bit), c.bitSet);
    Read_Outputs(st);
    if (c.output < 8) EXPECT_EQ(io.OUTPUT_STATE[size_t(c.output)], c.shownOn);
  }
}

TEST_F(MachineIo, IsaRelaysApplyTheLevelOnceAndNullOutputsSwitchesEveryBoard) {
  isa(2);
  IoMap& map = st.machine.IO_MAP;
  map.OUTPUT_LEVEL[2][1] = 0;  // output 2 of board 1 is INVERT
  SimMachine& m = isaSim();

  for (qint16 b = 0; b < 2; ++b) {
    for (qint16 k = 0; k < 4; ++k) {
      qint16 output = k;
      Activate_Output(st, b, output, 1);
    }
  }
  EXPECT_EQ(m.outputBits(0) & 0xFF, 0x0Fu);
  EXPECT_EQ(m.outputBits(1) & 0xFF, 0x0Bu);  // the INVERT output is on with its bit clear
  st.machine.CURRENT_AXIS = 1;
  Read_Outputs(st);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(io.OUTPUT_STATE[k], -1) << k;
  EXPECT_EQ(io.OUTPUT3_STATE, -1);
  EXPECT_EQ(io.OUTPUT5_STATE, 0);

  // Output 13 exists only on the network.
  qint16 general = 13;
  Activate_Output(st, 0, general, 1);
  EXPECT_EQ(m.outputBits(0) & 0xFF, 0x0Fu);

  st.machine.CURRENT_AXIS = 0;
  NULL_OUTPUTS(st);
  EXPECT_EQ(m.outputBits(0) & 0xFF, 0x00u);
  EXPECT_EQ(m.outputBits(1) & 0xFF, 0x04u);  // INVERT off: bit set
  st.machine.CURRENT_AXIS = 1;
  Read_Outputs(st);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(io.OUTPUT_STATE[k], 0) << k;

  // A relay switched directly: relay 8 NORMAL on is bit 7 set.
  CLOSE_R8(st);
  EXPECT_TRUE(m.outputBits(1) & 0x80u);
  OPEN_R8(st);
  EXPECT_FALSE(m.outputBits(1) & 0x80u);
}

TEST_F(MachineIo, WaitForInputTimesOutOrSeesTheInput) {
  serial(2);
  describe("input 1.2 CLAMPED\noutput 1.0 CLAMP\nfollow CLAMPED CLAMP 1500\n");

  // Nothing raises the input: the wait ends after its time in virtual seconds.
  qint16 input = 2;
  const qint64 start = now();
  EXPECT_EQ(Wait_For_Input(st, 1, input, 3, 0), 0);
  EXPECT_GE(now() - start, 3000);
  EXPECT_LT(now() - start, 3100);
  EXPECT_EQ(input, 10);

  // The clamp output raises the input 1.5 s later.
  qint16 output = 0;
  Activate_Output(st, 1, output, 1);
  input = 2;
  const qint64 raised = now();
  EXPECT_EQ(Wait_For_Input(st, 1, input, 5, 0), 1);
  EXPECT_GE(now() - raised, 1500);
  EXPECT_LT(now() - raised, 1600);

  // Waiting for the input to drop again (any level word but NOR).
  output = 0;
  Activate_Output(st, 1, output, 0);
  input = 2;
  EXPECT_EQ(Wait_For_Input(st, 1, input, 5, 1), 1);
}

TEST_F(MachineIo, WaitEndsOnTheStopFlagOrTheEmergencyStop) {
  serial(1);
  qint16 input = 3;
  st.machine.AXIS_HALT[0] = 1;
  EXPECT_EQ(Wait_For_Input(st, 0, input, 30, 0), 1);
  EXPECT_LT(now(), 100);

  st.machine.AXIS_HALT[0] = 0;
  sim().pressEstopAt(now() + 2000);
  const qint64 start = now();
  EXPECT_EQ(Wait_For_Input(st, 0, input, 30, 0), 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_LT(now() - start, 2100);

  st.shell.DEMO = -1;
  EXPECT_EQ(Wait_For_Input(st, 0, input, 30, 0), 0);
}

TEST_F(MachineIo, ResetPulsesAreCountedInDiags) {
  isa(1);
  SimMachine& m = isaSim();
  RESET_CURRENT_SWITCH(st, 0);
  EXPECT_EQ(t.read("DIAGS.DAT"), "1,\r\n");
  EXPECT_FALSE(m.outputBits(0) & 0x80u);  // the relay is open again
  EXPECT_GE(now(), 100);

  st.settings.setValue("machine/serviceTelephone", "555-0100");
  t.write("DIAGS.DAT", " 5000 ,\r\n");
  t.dialogs->expect("Controller Box Needs to be Serviced, Call QRT 555-0100", msgbox::Ok);
  RESET_CURRENT_SWITCH(st, 0);
  EXPECT_EQ(Reset_Pulse_Count(st), 200);
  EXPECT_EQ(t.dialogs->seen().back().title, "WARNING");

  st.shell.DEMO = -1;  // counted in demonstration mode too
  RESET_CURRENT_SWITCH(st, 0);
  EXPECT_EQ(Reset_Pulse_Count(st), 201);
}
