/*
 * Runs the unload timer's tick against a simulated input that follows the piece output, checking
 * that a tick with the input off moves the bin selection on by one and then waits a bounded time.
 */
#include <gtest/gtest.h>

#include "machine/motion_fixture.h"
#include "run/unload_window.h"

namespace {

// A serial machine whose unloader signal is input 3 of board 0 (raw bit 2): on while output
// bit 5 is on, as the unloader's sensor sees a piece.
struct UnloadWindow : ::testing::Test, SerialRig {
  void SetUp() override {
    homedSerial(1);
    describe("input 0.2 UNLOAD\noutput 0.5 PIECE\nfollow UNLOAD PIECE 0\n");
    st.run.UNLOAD_INPUT = 3;
    st.run.lstBIN.fill({"B1", "B2", "B3"});
    st.run.lstBIN.select(0);
  }
  void piece(bool there) { sim().setOutput(0, 5, there); }
};

TEST_F(UnloadWindow, EachSignalStepsOneBinAndTheWaitForTheNextIsBounded) {
  piece(true);
  Unload_Timer_Tick(st);
  EXPECT_EQ(st.run.lstBIN.index, 0) << "no signal while the input is on";

  piece(false);
  const qint64 before = now();
  Unload_Timer_Tick(st);
  EXPECT_EQ(st.run.lstBIN.index, 1);
  EXPECT_GE(now() - before, kUnloadWaitMs) << "waited for the input to come on again";
  EXPECT_LT(now() - before, kUnloadWaitMs + 1000) << "and no longer";

  // The input is still off, so both ticks see a signal: the first steps from 1 to 2, the second
  // stays on 2, the last of three bins.
  Unload_Timer_Tick(st);
  Unload_Timer_Tick(st);
  EXPECT_EQ(st.run.lstBIN.index, 2) << "never past the last bin";
}

TEST_F(UnloadWindow, NothingWithoutAValidInputOrWhereInputsCannotBeRead) {
  // With the input off a tick would otherwise step the bin, so only the values in each row can
  // hold it back.
  piece(false);
  // Each row differs from 3, 0, 3 in a single value, so a failure points to one condition.
  const struct {
    qint16 input, dual, controller;
  } cases[] = {{0, 0, 3}, {9, 0, 3}, {3, -1, 3}, {3, 0, 0}};
  for (const auto& c : cases) {
    st.run.UNLOAD_INPUT = c.input;
    st.shell.machineRecord.DUAL = c.dual;
    st.shell.CONTROLLER_TYPE = c.controller;
    const qint64 before = now();
    Unload_Timer_Tick(st);
    EXPECT_EQ(st.run.lstBIN.index, 0) << c.input << c.dual << c.controller;
    EXPECT_EQ(now(), before) << "no wait";
  }
}

}  // namespace
