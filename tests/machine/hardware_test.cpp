#include <gtest/gtest.h>

#include "machine/isa_board.h"
#include "machine/machine_fixture.h"
#include "machine/machine_io.h"

namespace {
struct Hardware : ::testing::Test, MachineFixture {};
}  // namespace

TEST_F(Hardware, HexIniChoosesBoardZerosBaseInsideTheIsaWindowOnly) {
  struct Case {
    const char* hex;  // nullptr: no file
    qint32 base;      // 0: refused
  } cases[] = {{nullptr, 768}, {"512\r\n", 512}, {"768", 768}, {"770", 0},
               {"4096", 0},    {"0x300", 0},     {"", 0},      {"-8", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex ? c.hex : "no HEX.ini");
    MachineFixture f;
    f.logErrors();
    if (c.hex) f.t.write("HEX.ini", c.hex);
    if (c.base == 0) f.t.dialogs->expect("HEX.ini", msgbox::Ok);
    f.startIsa(4);
    const MachineState& m = f.st.machine;
    if (c.base == 0) {
      EXPECT_EQ(f.st.shell.DEMO, -1);
      EXPECT_TRUE(f.errorLog().contains("SET TO DEMO - Invalid HEX.ini"));
      EXPECT_EQ(f.boards().ppiControl(0), 0x9B) << "no port set-up in demonstration mode";
      continue;
    }
    EXPECT_EQ(f.st.shell.DEMO, 0);
    const qint32 bases[] = {c.base, 776, 784, 792};
    for (size_t b = 0; b < 4; ++b) {
      EXPECT_EQ(m.ISA_BASE_PORT[b], bases[b]);
      EXPECT_EQ(m.ISA_OUT_PORT[b], bases[b] + 1);
      EXPECT_EQ(m.ISA_IN_PORT[b], bases[b] + 2);
      EXPECT_EQ(m.ISA_CMD_PORT[b], bases[b] + 4);
      EXPECT_EQ(m.ISA_STATUS_PORT[b], bases[b] + 4);
      EXPECT_EQ(m.ISA_DATA_PORT[b], bases[b] + 5);
      EXPECT_EQ(f.boards().ppiControl(int(b)), 0x99);
    }
  }
}

TEST_F(Hardware, ByteImagesAreMadeAtStart) {
  st.shell.CONTROLLER_TYPE = 0;
  st.shell.params.GAIN_KP[1] = 300;
  st.shell.params.HOME_STRENGTH[1] = 70000;
  Start_Hardware(st);
  EXPECT_EQ(st.shell.params.ISA_KP_HI[1], 1);
  EXPECT_EQ(st.shell.params.ISA_KP_LO[1], 44);
  EXPECT_EQ(st.shell.params.ISA_HOME_STRENGTH_HI[1], 255) << "capped";
  EXPECT_EQ(st.shell.params.ISA_HOME_STRENGTH_LO[1], 70000 & 255);
}

// A station started in demonstration mode leaves the I/O chips alone; switched to normal
// mode afterwards (the DEMO key, the options screen), its relays still switch: each chip gets
// its control word before its first output, so that the outputs are outputs.
TEST_F(Hardware, DemoStartSendsNoControlWordsUntilTheRelaysAreUsed) {
  st.shell.DEMO = -1;
  startIsa(2);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(boards().ppiControl(b), 0x9B);

  st.shell.DEMO = 0;
  st.machine.IO_MAP.OUTPUT_COUNT = 8;
  for (auto& line : st.machine.IO_MAP.OUTPUT_LEVEL) line.fill(1);
  qint16 clamp = 0, saw = 1;
  Activate_Output(st, 0, clamp, 1);
  Activate_Output(st, 1, saw, 1);
  SimMachine& m = boards().machine();
  EXPECT_TRUE(m.output(0, 0)) << "board 0, relay 1";
  EXPECT_TRUE(m.output(1, 1)) << "board 1, relay 2";
  st.machine.CURRENT_AXIS = 1;
  Read_Outputs(st);
  EXPECT_EQ(st.machine.motion.OUTPUT_STATE[1], -1);
  EXPECT_EQ(st.machine.motion.OUTPUT_STATE[0], 0);

  // Once set, a chip keeps its outputs: a later relay does not reset the others.
  qint16 blowOff = 2;
  Activate_Output(st, 0, blowOff, 1);
  EXPECT_TRUE(m.output(0, 0));
  EXPECT_TRUE(m.output(0, 2));
}

TEST_F(Hardware, OtherControllerTypesTouchNothing) {
  st.shell.CONTROLLER_TYPE = 99;
  Start_Hardware(st);
  EXPECT_EQ(st.machine.ports, nullptr);
  EXPECT_EQ(st.machine.network, nullptr);
  EXPECT_EQ(Ports(st).readByte(772), 0xFF) << "the null backend answers";
}

TEST_F(Hardware, TheStationsDescriptionShapesTheSimulation) {
  logErrors();
  t.write("machine.sim",
          "axis 0 travel 50000 home high start 1200\n"
          "axis 1 travel fifty home low start 0\n");
  startIsa(2);
  ASSERT_NE(st.machine.simulation, nullptr);
  EXPECT_EQ(st.machine.simulation->distanceFromHome(0), 1200);
  EXPECT_EQ(st.machine.simulation->axis(0).lowStop(), -50000);
  EXPECT_TRUE(errorLog().contains("machine.sim line 2: axis 1 travel fifty"));
  // Without an axis line the rail comes from the parameter values: 10 to 150 inches at
  // 1000 counts per inch, with an inch to spare at either end.
  EXPECT_EQ(st.machine.simulation->axis(1).highStop(), 142000);
}
