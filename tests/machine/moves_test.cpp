#include <gtest/gtest.h>

#include <cmath>

#include "machine/isa_board.h"
#include "machine/motion_fixture.h"
#include "machine/moves.h"

namespace {

struct IsaMoves : ::testing::Test, MotionRig {
  void SetUp() override {
    isa(1);
    st.shell.params.SETTLE_LIMIT = 500;
    st.shell.params.JIG_TOOL_LENGTH = 4;
    st.shell.params.EXTENSION_JIG_LENGTH = 50;
    st.machine.MACHINE_HOMED = -1;
    // Homed: the carriage stands at the home stop and counts from there.
    isaSim().setRail(0, 142000, true, 0);
    RESET_COUNTER(st, 0);
  }
  qint32 counter(qint16 a = 0) { return Read_ENCODER(st, a).value_or(0); }
};

}  // namespace

TEST_F(IsaMoves, MoveSettlesAtTheTargetCount) {
  float target = 100.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_TRUE(t.dialogs->seen().empty());
  EXPECT_LT(std::abs(counter() - 90000), 300);  // within twice the tolerance of 0.15 in
  EXPECT_FLOAT_EQ(st.shell.params.MAT_TOLERANCE[0], 0.15f);
  runFor(2000);
  EXPECT_EQ(counter(), 90000);  // the motor holds and ends on the count
}

TEST_F(IsaMoves, AnObstacleJamsTheHead) {
  isaSim().jam(0, 50000);
  float target = 100.0f;
  t.dialogs->expect("Head Jammed!", msgbox::Ok);
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_LT(counter(), 50001);
  EXPECT_LT(now(), kWatchTimeoutMs + 1000);
}

// An autonotcher skips the emergency-stop test but not the jam: a head held short of its
// target stops the axis and the script, so no notch is punched where it stands.
TEST_F(IsaMoves, AutonotcherHeadJammedShortOfItsTarget) {
  st.shell.machineRecord.Fabricate = 1;
  const struct {
    const char* name;
    void (*move)(Station&, float&, qint16, qint16);
    const char* message;
  } moves[] = {
      {"MOVE_AXIS", [](Station& s, float& p, qint16 a, qint16 d) { MOVE_AXIS(s, p, a, d, 0); },
       "Head Jammed!"},
      {"VErify_Move", VErify_Move, "did not move to position!"}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    isaSim().jam(0, counter() + 20000);
    st.machine.AXIS_HALT[0] = 0;
    t.dialogs->expect(m.message, msgbox::Ok);
    float target = 100.0f;
    m.move(st, target, 0, 1);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_LT(counter(), 90000 - 1000) << "stopped short of the target";
    isaSim().axis(0).clearObstacles();
  }
}

// The chip that stopped a jammed head keeps its stop bit set; once the jam is cleared the
// next move, watched or verified, runs to its target instead of being jammed at once.
TEST_F(IsaMoves, AMoveAfterAClearedJamRuns) {
  st.shell.params.MAT_TOLERANCE[0] = 0.15f;
  const struct {
    const char* name;
    void (*move)(Station&, float&, qint16, qint16);
  } moves[] = {
      {"MOVE_AXIS", [](Station& s, float& p, qint16 a, qint16 d) { MOVE_AXIS(s, p, a, d, 0); }},
      {"VErify_Move", VErify_Move}};
  float target = 30.0f;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    isaSim().jam(0, counter() + 10000);
    float far = 140.0f;
    t.dialogs->expect("Head Jammed!", msgbox::Ok);
    MOVE_AXIS(st, far, 0, 1, 0);
    isaSim().axis(0).clearObstacles();
    st.machine.AXIS_HALT[0] = 0;
    target += 40;
    m.move(st, target, 0, 1);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
    EXPECT_LT(std::abs(counter() - (target - 10) * 1000), 300);
  }
}

TEST_F(IsaMoves, NotHomedMoveHomesFirst) {
  st.machine.MACHINE_HOMED = 0;
  int homings = 0;
  st.machine.motion.homeMachine = [&](Station& s) {
    ++homings;
    s.machine.CURRENT_AXIS = 0;
    s.machine.MACHINE_HOMED = -1;
  };
  t.dialogs->expect("MACHINE NEEDS TO BE HOMED!", msgbox::Ok);
  float target = 40.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(homings, 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_LT(std::abs(counter() - 30000), 300);

  // A homing that never succeeds stops the axis after a bounded number of tries.
  st.machine.MACHINE_HOMED = 0;
  st.machine.motion.homeMachine = [&](Station&) { ++homings; };
  t.dialogs->always("MACHINE NEEDS TO BE HOMED!", msgbox::Ok);
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(homings, 4);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(IsaMoves, TargetLimitsAndJigs) {
  struct Case {
    const char* name;
    qint16 fabricate, build;
    float target;
    QString message;
    float corrected;
    qint16 halt, online;
  } cases[] = {
      {"at the maximum", 0, 0, 150.0f, "", 150.0f, 0, -1},
      {"extension jig", 0, 0, 151.0f, "INSERT EXTENSION JIG", 101.0f, 0, -1},
      {"beyond the extension jig", 0, 0, 201.0f, "LENGTH TOO LARGE!", 201.0f, 1, 0},
      {"jig tool", 0, 0, 8.0f, "INSERT JIG TOOL!", 12.0f, 0, -1},
      {"below the jig tool", 0, 0, 5.0f, "Length is too small! -__- 5", 5.0f, 1, -1},
      {"below the jig tool, build 25", 0, 25, 5.0f, "LENGTH TOO SMALL!", 5.0f, 1, -1},
      {"notcher below the eye", 1, 0, 3.0f, "Length is too small! -- 3", 3.0f, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.shell.machineRecord.Fabricate = c.fabricate;
    st.shell.machineRecord.Mfg_Number = c.build;
    st.shell.params.EYE_TO_SAW[0] = 5;
    st.machine.AXIS_HALT[0] = 0;
    st.run.RAIL_ONLINE[0] = -1;
    if (!c.message.isEmpty()) t.dialogs->expect(c.message, msgbox::Ok);
    float target = c.target;
    MOVE_AXIS(st, target, 0, 1, 0);
    EXPECT_FLOAT_EQ(target, c.corrected);
    EXPECT_EQ(st.machine.AXIS_HALT[0], c.halt);
    EXPECT_EQ(st.run.RAIL_ONLINE[0], c.online);
    if (c.halt == 0) EXPECT_LT(std::abs(counter() - qint32((c.corrected - 10) * 1000)), 300);
  }
}

TEST_F(IsaMoves, AccelerationBands) {
  // A saw build's waiting move: half the distance off, never below 35.
  EXPECT_EQ(Move_Accel(100, 50, 37), 94);  // toward smaller positions
  EXPECT_EQ(Move_Accel(100, 37, 50), 93);  // Int(-6.5) is -7
  EXPECT_EQ(Move_Accel(40, 50, 37), 35);
  EXPECT_EQ(Move_Accel(100, 50, 45), 100);  // up to 10 inches unchanged

  struct Band {
    qint32 accel;
    double from, to;
    qint32 sent;
  } bands[] = {
      {300, 50, 42, 300},   // up to 10 inches
      {300, 50, 20, 285},   // under 45: 30 / 2
      {300, 20, 80, 260},   // under 100: Int(-60 / 1.5) = -40
      {300, 20, 140, 239},  // under 150: Int(-120 / 1.25) = -96, + 35
      {300, 10, 190, 40},   // under 200: 90 - 55 x 180 / 200 = 40.5, to even
      {300, 10, 300, 42},   // 200 and more
      {50, 20, 140, 35},    // 50 - 96 + 35 is below the floor
  };
  for (const Band& b : bands)
    EXPECT_EQ(Fast_Move_Accel(b.accel, b.from, b.to), b.sent) << b.from << " to " << b.to;

  // The saw build sends the changed value and restores the image afterwards.
  st.shell.SAW_BUILD = -1;
  st.shell.params.MOVE_ACCEL[0] = 100;
  makeImages();
  RecordingPorts& rec = record();
  float target = 23.0f;  // from 10 (at home) to 23: 13 inches toward larger positions
  MOVE_AXIS(st, target, 0, 1, 0);
  int words = -1;
  QList<int> accel;
  for (const auto& w : rec.writes) {
    if (w.port == 772 && w.value == 0x1F)
      words = 0;
    else if (w.port == 773 && words >= 0 && ++words >= 5 && words <= 6)
      accel << w.value;
  }
  EXPECT_EQ(accel, QList<int>({0, 93}));
  EXPECT_EQ(st.shell.params.ISA_ACCEL_LO[0], 100);
}

TEST_F(IsaMoves, LoadPositionsAreClamped) {
  Parameters& p = st.shell.params;
  p.MIN_CUT_LENGTH[0] = 12;
  p.MAXDIM[0] = 200;
  struct Case {
    float load;
    qint16 build, type;
    float moved;
  } cases[] = {
      {5, 0, 0, 27}, {500, 0, 0, 199.5f}, {500, 10, 0, 200}, {500, 0, 1, 200}, {80, 0, 0, 80}};
  for (const Case& c : cases) {
    st.shell.machineRecord.Mfg_Number = c.build;
    st.shell.machineRecord.Machine_TYPE = c.type;
    EXPECT_FLOAT_EQ(Load_Position(st, c.load, 0), c.moved) << c.load;
  }

  // In demonstration mode only the target and the flags are set.
  st.shell.DEMO = -1;
  st.shell.machineRecord.Mfg_Number = 0;
  st.shell.machineRecord.Machine_TYPE = 0;
  st.machine.AXIS_HALT[0] = 1;
  st.run.RAIL_ONLINE[0] = -1;
  st.machine.motion.VERIFY_MOVE_FLAG = -1;
  Load_Machine(st, 500, 0);
  EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], 199.5f);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_EQ(st.machine.motion.VERIFY_MOVE_FLAG, 0);
  EXPECT_TRUE(QuickCheck(st, 0));
}

TEST_F(IsaMoves, LoadMachineMovesAndSwitchesTheMotorOff) {
  st.run.RAIL_ONLINE[0] = -1;
  st.machine.AXIS_HALT[0] = 1;  // cleared for a rail on line
  Load_Machine(st, 60, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_LT(std::abs(counter() - 50000), 300);
  EXPECT_FALSE(isaSim().axis(0).servoIsOn());
  EXPECT_TRUE(QuickCheck(st, 0));
}

TEST_F(IsaMoves, EmergencyStopBeforeTheMove) {
  // The ISA boards report the emergency stop through input 1 on dual machines.
  st.shell.machineRecord.DUAL = 1;
  st.machine.motion.INPUT_STATE[1] = 0;
  t.dialogs->expect("EMERGENCY STOP PRESSED -07", msgbox::Ok);
  float target = 50.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT, (std::array<qint16, 4>{1, 1, 1, 1}))
      << "the emergency stop halts every axis";
  EXPECT_EQ(counter(), 0);

  // A stop flag already set keeps a fast move from starting.
  t.dialogs->expect("E-STOP ACTIVATED ", msgbox::Ok);
  Fast_Move(st, target, 0, 1);
}

TEST_F(IsaMoves, FastMoveStartsAndReturns) {
  float target = 60.0f;
  Fast_Move(st, target, 0, 1);
  EXPECT_LT(now(), 100);
  runFor(20000);
  EXPECT_EQ(counter(), 50000);

  // Build code 4 has no jig tool for short moves.
  st.shell.machineRecord.Mfg_Number = 4;
  target = 8.0f;
  t.dialogs->expect("Length is too small! -- FM --8", msgbox::Ok);
  Fast_Move(st, target, 0, 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

TEST_F(IsaMoves, RefusedHoldMoveLeavesTheRaisedGains) {
  Parameters& p = st.shell.params;
  p.GAIN_KP[0] = 300, p.GAIN_KI[0] = 10, p.GAIN_IL[0] = 200;
  st.machine.AXIS_HALT[0] = 1;
  t.dialogs->expect("E-STOP ACTIVATED ", msgbox::Ok);
  float target = 50.0f;
  HOLD_Move(st, target, 0, 1);
  EXPECT_EQ(p.ISA_KP_HI[0] * 256 + p.ISA_KP_LO[0], 350);
  EXPECT_EQ(p.ISA_KI_LO[0], 11);
  EXPECT_EQ(p.ISA_IL_HI[0] * 256 + p.ISA_IL_LO[0], 300);
}

TEST_F(IsaMoves, VerifyMovePassesInPositionAndRefusesAnOvershoot) {
  st.machine.AXIS_NAME[0] = "STOP";
  st.shell.params.MAT_TOLERANCE[0] = 0.15f;
  float target = 50.0f;
  VErify_Move(st, target, 0, 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_LT(std::abs(counter() - 40000), 225);
  EXPECT_FALSE(isaSim().axis(0).servoIsOn());  // switched off once verified

  // The carriage stands 5 inches beyond the target and cannot come back past 2 inches.
  float beyond = 105.0f;
  Fast_Move(st, beyond, 0, 1);
  runFor(30000);
  ASSERT_EQ(counter(), 95000);
  isaSim().jam(0, 92000);
  target = 100.0f;
  t.dialogs->expect("STOP did not move to position!", msgbox::Ok);
  VErify_Move(st, target, 0, 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(counter(), 92000);
}
