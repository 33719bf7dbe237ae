#include <gtest/gtest.h>

#include "machine/hardware.h"
#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/motion_fixture.h"
#include "machine/moves.h"
#include "machine/serial_homing.h"
#include "services/vromsg.h"

namespace {

struct IsaHoming : ::testing::Test, MotionRig {
  void SetUp() override { isa(2); }
  qint32 count(qint16 a = 0) { return Read_ENCODER(st, a).value_or(0); }
};

struct SerialHoming : ::testing::Test, SerialRig {
  void SetUp() override {
    homedSerial(2);
    st.machine.MACHINE_HOMED = 0;
    // Both carriages stand away from home; the counters read 0 where they stand.
    net->machine().setRail(0, 142000, false, 50000);
    net->machine().setRail(1, 142000, false, 30000);
  }
};

}  // namespace

TEST_F(IsaHoming, DirectionsAndJogScaling) {
  EXPECT_EQ(Home_Direction(1), 0xC0);  // FORWARD homes toward negative counts
  EXPECT_EQ(Home_Direction(0), 0x3F);
  struct Jog {
    qint16 axisDirection, move;
    quint8 byte;
  } jogs[] = {{0, 1, 0xC0}, {0, 0, 0x3F}, {1, 1, 0x3F}, {1, 0, 0xC0}};
  for (const Jog& j : jogs) EXPECT_EQ(Jog_Direction(j.axisDirection, j.move), j.byte);
  EXPECT_EQ(Jog_Speed(300, 2000), 2000);
  EXPECT_EQ(Jog_Stop_Error(2000, 20), 32767);
  EXPECT_EQ(Jog_Stop_Error(100, 20), 2000);
}

TEST_F(IsaHoming, HomingStopsAtTheHomeStopAndZeroesTheCounter) {
  ASSERT_GT(isaSim().distanceFromHome(0), 0);
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_EQ(isaSim().distanceFromHome(0), 0);
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(OPTMSG_Loaded(st));
  EXPECT_LT(now(), 60000);

  // Homed, the moves count from the home stop.
  st.shell.params.SETTLE_LIMIT = 500;
  float target = 30.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_LT(std::abs(count() - 20000), 300);
}

TEST_F(IsaHoming, AxisThatStopsWithoutTheStopBitEndsTheWait) {
  // An obstacle holds the carriage while the stop-error limit is never reached.
  st.shell.params.ISA_HOME_STRENGTH_HI[0] = 255;
  st.shell.params.ISA_HOME_STRENGTH_LO[0] = 255;
  isaSim().jam(0, 60000);
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_EQ(isaSim().distanceFromHome(0), 60000);
  EXPECT_EQ(count(), 0);
}

TEST_F(IsaHoming, HomingThatNeverComesToRestIsNotSuccess) {
  // Creeping on past every bound of the wait: the axis is stopped and not homed.
  isaSim().setRail(0, 5000000, false, 4000000);
  st.shell.params.ISA_HOME_VEL_HI[0] = 0;
  st.shell.params.ISA_HOME_VEL_LO[0] = 0x40;
  st.machine.MACHINE_HOMED = -1;
  t.dialogs->expect("did not come to rest.", msgbox::Ok);
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_NE(count(), 0);
}

TEST_F(IsaHoming, OtherControllerTypesAndDualHoming) {
  st.shell.CONTROLLER_TYPE = kNoHomingController;
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_GT(isaSim().distanceFromHome(0), 0);

  st.shell.CONTROLLER_TYPE = 0;
  Home_DUAL_Axis(st);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  for (qint16 a = 0; a < 2; ++a) {
    EXPECT_EQ(isaSim().distanceFromHome(a), 0) << a;
    EXPECT_EQ(count(a), 0) << a;
  }
}

TEST_F(IsaHoming, MissingBoardFailsTheHoming) {
  // A board that is not there answers the floating bus: every status bit reads set,
  // the stop bit among them, and the position never changes.
  struct Case {
    bool dual;
    int board;
    const char* message;
  } cases[] = {{false, 0, "Error reading I/O on DRIVE1."},
               {true, 1, "Error reading I/O on DRIVE2."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dual ? "dual homing" : "one axis");
    isa(2);
    boards().setBoardPresent(c.board, false);
    st.machine.MACHINE_HOMED = -1;
    st.machine.AXIS_HALT = {};
    t.dialogs->expect(c.message, msgbox::Ok);
    if (c.dual)
      Home_DUAL_Axis(st);
    else
      Home_Axis(st, 0);
    EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
    EXPECT_EQ(st.machine.AXIS_HALT[size_t(c.board)], 1);
    ASSERT_FALSE(t.dialogs->seen().empty());
    EXPECT_EQ(t.dialogs->seen().back().text, c.message);
    EXPECT_FALSE(OPTMSG_Loaded(st));
  }
}

TEST_F(IsaHoming, JogRunsUntilTheMotorIsSwitchedOff) {
  qint32 speed = 150;
  Jog_Axis(st, 0, 1, speed);
  EXPECT_EQ(speed, 0x4000);  // 150 / 300 of the homing velocity
  runFor(1000);
  const qint32 away = count();
  EXPECT_GT(away, 1000);  // toward larger counts on a FORWARD axis
  AXIS_OFF(st);
  runFor(1000);
  EXPECT_EQ(count(), away);
}

TEST_F(SerialHoming, HomingAndAMoveThatHomesFirst) {
  st.machine.motion.homeMachine = [](Station& s) { Home_Axis(s, 0); };
  t.dialogs->expect("MACHINE NEEDS TO BE HOMED!", msgbox::Ok);
  float target = 100.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_LE(std::abs(net->machine().distanceFromHome(0) - 90000), 25);
  EXPECT_LE(std::abs(count() + 90000), 25);
}

TEST_F(SerialHoming, EmergencyStopBeforeOrDuringHoming) {
  net->machine().setEstop(true);
  t.dialogs->expect("EMERGENCY STOP BUTTON PRESSED", msgbox::Cancel);
  t.dialogs->expect("Machine Must be Homed before Use.", msgbox::Ok);
  st.machine.MACHINE_HOMED = -1;
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_TRUE(recorder->trajectories.empty());

  net->machine().setEstop(false);
  net->machine().pressEstopAt(now() + 1000);
  t.dialogs->expect("Emergency Stop Activated.", msgbox::Ok);
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(t.dialogs->seen().back().title, " Home Failed");
  // The carriage stopped where the stop was pressed, its motor off.
  EXPECT_GT(net->machine().distanceFromHome(0), 1000);
  EXPECT_FALSE(net->machine().axis(0).servoIsOn());
}

TEST_F(SerialHoming, HomingThatNeverComesToRestIsNotSuccess) {
  // A carriage that creeps on and on (a slipping belt, a homing speed set far too low)
  // is stopped by the wait's bound: the machine must not count as homed there.
  net->machine().setRail(0, 5000000, false, 4000000);
  st.shell.params.HOME_VELOCITY[0] = 819;  // about one count per millisecond
  st.machine.MACHINE_HOMED = -1;           // homed before
  t.dialogs->expect("did not come to rest.", msgbox::Ok);
  Home_Axis(st, 0);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_GT(net->machine().distanceFromHome(0), 100000);
}

// A servo module that stops answering keeps its last position standing: the homing must
// not take that for an axis at rest at home. A single failed read is tried again.
TEST_F(SerialHoming, ServoModuleThatDoesNotAnswerFailsTheHoming) {
  const struct {
    int failedReads;
    bool homed;
  } cases[] = {{1, true}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failedReads);
    net->machine().setRail(0, 142000, false, 50000);
    st.machine.MACHINE_HOMED = -1;  // homed before
    st.machine.AXIS_HALT[0] = 0;
    net->failStatusReads(1, c.failedReads);
    if (!c.homed) t.dialogs->expect("Error reading I/O on DRIVE1.", msgbox::Ok);
    Home_Axis(st, 0);
    net->failStatusReads(1, 0);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.machine.MACHINE_HOMED, c.homed ? -1 : 0);
    EXPECT_EQ(st.machine.AXIS_HALT[0], c.homed ? 0 : 1);
    if (c.homed) {
      EXPECT_EQ(net->machine().distanceFromHome(0), 0);
    } else {
      EXPECT_FALSE(net->machine().axis(0).servoIsOn()) << "the motor is off";
      EXPECT_GT(net->machine().distanceFromHome(0), 1000) << "stopped on its way home";
    }
  }
}

TEST_F(SerialHoming, DualHomingZeroesEveryCounterEvenWhenItFails) {
  net->machine().pressEstopAt(now() + 500);
  t.dialogs->expect("Emergency Stop Activated.", msgbox::Ok);
  Home_DUAL_Axis(st);
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  for (qint16 a = 0; a < 2; ++a) EXPECT_EQ(count(a), 0) << a;

  net->machine().setEstop(false);
  Home_DUAL_Axis(st);
  EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
  for (qint16 a = 0; a < 2; ++a) EXPECT_EQ(net->machine().distanceFromHome(a), 0) << a;
}

// The wait watches every axis for its own rest: axis 0 standing still must not end the
// homing of an axis that still runs toward its stop.
TEST_F(SerialHoming, SecondAxisIsZeroedOnlyOnceItRestsAtItsStop) {
  const struct {
    const char* homing;
    bool dual;
  } cases[] = {{"axis 1 alone", false}, {"both axes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.homing);
    net->machine().setRail(0, 142000, false, c.dual ? 5000 : 0);
    net->machine().setRail(1, 142000, false, 90000);
    st.machine.MACHINE_HOMED = 0;
    if (c.dual)
      Home_DUAL_Axis(st);
    else
      Home_Axis(st, 1);
    EXPECT_EQ(st.machine.MACHINE_HOMED, -1);
    runFor(2000);
    EXPECT_EQ(count(1), 0) << "zeroed at the home stop, not on the way";
    EXPECT_EQ(net->machine().distanceFromHome(1), 0);
  }
}

TEST_F(SerialHoming, JogWithTheHomingStrengthAndThePusherDirection) {
  Parameters& p = st.shell.params;
  p.HOME_STRENGTH[0] = 300;
  p.MOVE_STRENGTH[0] = 2000;
  qint32 speed = 130;
  Jog_Axis(st, 0, 1, speed);
  EXPECT_EQ(speed, 30);
  EXPECT_EQ(net->gains(0).errorLimit, 100);  // a third of the homing strength
  EXPECT_EQ(p.MOVE_STRENGTH[0], 2000);
  ASSERT_FALSE(recorder->trajectories.empty());
  EXPECT_EQ(recorder->trajectories.back().velocity, 30 * 100000);

  EXPECT_EQ(Jog_Target(1, 0, false), -10000000);
  EXPECT_EQ(Jog_Target(1, 1, false), 10000000);
  EXPECT_EQ(Jog_Target(1, 1, true), -10000000);  // a pusher runs the other way
}

TEST_F(SerialHoming, EndOfTravelMoveRunsAwayFromHomeAndRests) {
  st.shell.params.HOME_VELOCITY[0] = 2000;
  st.shell.params.HOME_STRENGTH[0] = 300;
  NMC_MOVE_END(st, 0);
  EXPECT_EQ(net->machine().distanceFromHome(0), 142000);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
}

// A homing velocity of 0 never moves the axis, and an axis standing still reads as one at
// its stop: the homing fails at once, on either controller, instead of counting as done.
TEST(ZeroHomingVelocity, HomingFailsInsteadOfCountingAsDone) {
  for (const bool serial : {false, true}) {
    for (const bool dual : {false, true}) {
      SCOPED_TRACE(std::string(serial ? "serial network" : "ISA board") +
                   (dual ? ", every axis" : ", axis 1"));
      MotionRig rig;
      if (serial)
        rig.serial(2);
      else
        rig.isa(2);
      rig.makeImages();
      Station& st = rig.st;
      st.shell.params.HOME_VELOCITY[1] = 0;
      SimMachine& sim = serial ? rig.sim() : rig.isaSim();
      sim.setRail(1, 142000, false, 40000);
      st.machine.MACHINE_HOMED = -1;  // homed before
      rig.t.dialogs->expect("HOME VELOCITY is 0.", msgbox::Ok);
      if (dual)
        Home_DUAL_Axis(st);
      else
        Home_Axis(st, 1);
      EXPECT_TRUE(rig.t.dialogs->allAnswered());
      EXPECT_EQ(st.machine.MACHINE_HOMED, 0);
      EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
      EXPECT_EQ(sim.distanceFromHome(1), 40000);
    }
  }
}

TEST(SimulatedRails, ForwardAxisHomesOnBothControllers) {
  // Each controller homes a FORWARD axis its own way (the ISA board toward negative
  // counts, the network toward positive ones); the rails made from the parameters must
  // put the home stop where that homing goes.
  for (const bool serial : {false, true}) {
    SCOPED_TRACE(serial ? "serial network" : "ISA board");
    MotionRig rig;
    if (serial)
      rig.serial(1);
    else
      rig.isa(1);
    rig.makeImages();
    SimMachine& sim = serial ? rig.sim() : rig.isaSim();
    Describe_Simulation(rig.st, sim);
    ASSERT_GT(sim.distanceFromHome(0), 0);
    Home_Axis(rig.st, 0);
    EXPECT_EQ(rig.st.machine.MACHINE_HOMED, -1);
    EXPECT_EQ(sim.distanceFromHome(0), 0);
  }
}
