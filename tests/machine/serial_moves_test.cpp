#include <gtest/gtest.h>

#include <cmath>

#include "machine/motion_fixture.h"
#include "machine/moves.h"
#include "machine/serial_moves.h"
#include "services/screen_names.h"
#include "services/text.h"
#include "shell/builds.h"

namespace {

struct SerialMoves : ::testing::Test, SerialRig {
  void SetUp() override {
    homedSerial(2);
    t.write("MOTION.LOG", "");
  }
  std::vector<RecordingNetwork::Traj> moves(quint8 address = 1) {
    std::vector<RecordingNetwork::Traj> out;
    for (const auto& tr : recorder->trajectories)
      if (tr.address == address && (tr.velocity != 0 || tr.acceleration != 0)) out.push_back(tr);
    return out;
  }
};

}  // namespace

TEST_F(SerialMoves, MoveLandsInItsWindowAndLogsItsSummary) {
  float target = 100.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_TRUE(t.dialogs->seen().empty());
  const qint32 landed = count();
  EXPECT_LE(std::abs(landed + 90000), 25);  // a FORWARD axis counts down from home
  const QString log = motionLog();
  EXPECT_TRUE(log.contains("->Pos = 100 , Target_Pos = -90000 , Act_pos = " +
                           QString::number(landed) + " , Dist Away = "))
      << log.toStdString();
  // Every move ends with a crush stage to the target at the crush speed.
  EXPECT_EQ(moves().back().position, -90000);
  EXPECT_EQ(moves().back().velocity, 50 * 1000);
  EXPECT_EQ(moves().front().velocity, 50 * 10000);
}

TEST_F(SerialMoves, CalibrationRangesAndAcceleration) {
  Parameters& p = st.shell.params;
  p.CALIBRATION_20_40 = 1010;
  p.CALIBRATION_40_72 = 1020;
  p.MAT_SAW_KERF[0] = 0.125f;
  struct Case {
    double inches;
    qint32 counts;     // on a notcher
    qint32 sawCounts;  // on any other machine
  } cases[] = {{10, 10000, 10000},   {20.1, 20100, 20100}, {20.2, 20402, 20200},
               {40.0, 40400, 40000}, {40.1, 40100, 40100}, {40.2, 41004, 40200}};
  for (const Case& c : cases) {
    st.shell.machineRecord.Fabricate = 1;
    EXPECT_EQ(Serial_Target_Count(st, 0, c.inches), c.counts) << c.inches;
    st.shell.machineRecord.Fabricate = 0;
    EXPECT_EQ(Serial_Target_Count(st, 0, c.inches), c.sawCounts) << c.inches;
  }
  // A range without its counts per inch keeps the axis' own instead of sending the axis to 0.
  st.shell.machineRecord.Fabricate = 1;
  p.CALIBRATION_20_40 = 0;
  p.CALIBRATION_40_72 = 0;
  for (const Case& c : cases)
    EXPECT_EQ(Serial_Target_Count(st, 0, c.inches), c.sawCounts) << c.inches;

  EXPECT_EQ(Serial_Move_Accel(200, 200, 80), 286);  // 200 - 64 + 150
  EXPECT_EQ(Serial_Move_Accel(200, 200, 500), 1);   // never 0 or below
}

TEST_F(SerialMoves, TwoLegApproachEndsBeyondTheTargetFirst) {
  MotionState& m = st.machine.motion;
  m.USE_Decel = -1;
  m.Decel_Dist = 3;
  m.Use_DECEL_DIST = 10;
  m.DECEL_RATE = 50;
  float target = 60.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  const auto sent = moves();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0].position, -53000);  // 3 inches further from home
  EXPECT_EQ(sent[1].position, -50000);
  EXPECT_EQ(sent[1].acceleration * 2, sent[0].acceleration);
  EXPECT_LE(std::abs(count() + 50000), 25);
}

TEST_F(SerialMoves, EmergencyStopOrCancelEndsTheMoveAsFailed) {
  // Pressed before the move: the trajectory is sent, seen at once, and nothing follows.
  net->machine().setEstop(true);
  float target = 60.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(moves().size(), 1u);
  EXPECT_FALSE(net->machine().axis(0).servoIsOn());

  // Pressed during the move: the operator cancels the dialogue.
  net->machine().setEstop(false);
  st.machine.AXIS_HALT[0] = 0;
  recorder->trajectories.clear();
  net->machine().pressEstopAt(now() + 2000);
  t.dialogs->expect("EMEGENCY STOP PRESSED", msgbox::Cancel);
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(moves().size(), 1u) << "no crush stage after the cancel";
  EXPECT_EQ(t.dialogs->seen().back().title, "E-STOP PRESSED");

  // Pressed early in a long move: the motor goes off there, not at the target.
  net->machine().setEstop(false);
  st.machine.AXIS_HALT[0] = 0;
  float far = 120.0f;
  net->machine().pressEstopAt(now() + 300);
  t.dialogs->expect("EMEGENCY STOP PRESSED", msgbox::Cancel);
  MOVE_AXIS(st, far, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_FALSE(net->machine().axis(0).servoIsOn());
  EXPECT_GT(std::abs(count() + 110000), 20000) << count();
}

TEST_F(SerialMoves, AxisThatCannotArriveGivesThePositionError) {
  net->machine().jam(0, 40000);
  float target = 100.0f;
  t.dialogs->expect("Unable to complete Move.\nDIST. AWAY -", msgbox::Retry);
  t.dialogs->expect("Unable to complete Move.\nDIST. AWAY -", msgbox::Cancel);
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(t.dialogs->seen().back().title, "POSITION ERROR");
  EXPECT_EQ(motionLog().count("Unable to Complete 1 - Dist = 50."), 2);

  // A load move is sent once more before the box comes.
  st.machine.AXIS_HALT[0] = 0;
  t.dialogs->expect("Unable to complete Move.", msgbox::Cancel);
  MOVE_AXIS(st, target, 0, 1, 2);
  EXPECT_TRUE(motionLog().contains("Load Machine Send Move - Dist = -90000.  ,False"));
  EXPECT_TRUE(motionLog().contains("Load Machine Send Move - Dist = -90000.  ,True"));
}

TEST_F(SerialMoves, EndCheckThatMissesByAnInchOrMoreIsAPositionError) {
  // On this build the watch takes any sample as done, so the end check alone sees the
  // carriage held 50 inches short of its target.
  st.shell.machineRecord.Machine_TYPE = 0;
  st.shell.machineRecord.Mfg_Number = Build::Site10;
  st.shell.params.MAT_TOLERANCE[0] = 0.25f;
  net->machine().jam(0, 40000);
  float target = 100.0f;
  t.dialogs->expect("Unable to Complete Move!\nDIST. AWAY  50", msgbox::Cancel);
  NMC_AXIS_MOVE(st, 0, target, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << "the caller must not cut at this position";
  ASSERT_FALSE(t.dialogs->seen().empty());
  EXPECT_EQ(t.dialogs->seen().back().title, "POSITION ERROR");
  EXPECT_TRUE(motionLog().contains("Unable to Complete 2 - Dist = 50."))
      << motionLog().toStdString();
  EXPECT_FALSE(motionLog().contains("Target_Pos")) << "no summary of a move that failed";
}

TEST_F(SerialMoves, LengthErrorsFlagTheMovedAxisAndMovesGateOnIt) {
  float shortTarget = 2.0f;
  t.dialogs->expect("Length is too small! ------ 2", msgbox::Ok);
  MOVE_AXIS(st, shortTarget, 1, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  // Axis 1 stays stopped; axis 0 moves once its own flag is clear.
  st.machine.AXIS_HALT[0] = 0;
  float target = 30.0f;
  MOVE_AXIS(st, target, 1, 1, 0);
  EXPECT_TRUE(moves(3).empty());
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_LE(std::abs(count(0) + 20000), 25);

  // Too large: the extension jig when it is enough, else the rail goes off line.
  float longTarget = 170.0f;
  t.dialogs->expect("INSERT EXTENSION JIG", msgbox::Ok);
  MOVE_AXIS(st, longTarget, 0, 1, 0);
  EXPECT_FLOAT_EQ(longTarget, 120.0f);
  longTarget = 250.0f;
  st.run.RAIL_ONLINE[0] = -1;
  t.dialogs->expect("Length is too large!", msgbox::Ok);
  MOVE_AXIS(st, longTarget, 0, 1, 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
}

TEST_F(SerialMoves, NoPositionMarkerSkipsTheMoveButRaisesTheTolerance) {
  t.write("No_Pos.txt", "");
  st.shell.params.MAT_TOLERANCE[0] = 0.001f;
  float target = 60.0f;
  NMC_AXIS_MOVE(st, 0, target, 0);
  EXPECT_TRUE(moves().empty());
  EXPECT_FLOAT_EQ(st.shell.params.MAT_TOLERANCE[0], 0.015f);
  EXPECT_TRUE(QuickCheck(st, 0));
}

TEST_F(SerialMoves, FastMoveSendsOneTrajectory) {
  float target = 8.0f;
  t.dialogs->expect("INSERT JIG TOOL", msgbox::Ok);
  Fast_Move(st, target, 0, 1);
  EXPECT_FLOAT_EQ(target, 12.0f);
  ASSERT_EQ(moves().size(), 1u);
  EXPECT_EQ(moves()[0].position, -2000);
  EXPECT_EQ(moves()[0].velocity, 50 * 10000);
}

// Beyond MAXDIM (150) the fast move asks for the extension jig (50 inches) as the board's
// does, and refuses what the jig cannot reach; nothing is sent past the end of travel.
TEST_F(SerialMoves, FastMoveKeepsWithinTheTravel) {
  const struct {
    float target;
    const char* box;
    float sent;  // inches from MINDIM 10; 0 when nothing is sent
  } cases[] = {
      {150, nullptr, 140}, {170, "INSERT EXTENSION JIG", 110}, {250, "Length is too large!", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    recorder->trajectories.clear();
    st.machine.AXIS_HALT[0] = 0;
    float target = c.target;
    if (c.box) t.dialogs->expect(c.box, msgbox::Ok);
    Fast_Move(st, target, 0, 1);
    EXPECT_TRUE(t.dialogs->allAnswered());
    if (c.sent == 0) {
      EXPECT_TRUE(moves().empty());
      EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
      continue;
    }
    ASSERT_EQ(moves().size(), 1u);
    EXPECT_EQ(moves()[0].position, -qint32(c.sent * 1000));
    EXPECT_FLOAT_EQ(target, c.sent + 10) << "the caller's position is corrected";
    EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  }
}

// With the emergency stop pressed nothing is sent: the module would run the trajectory on,
// or catch up with it when the stop is released.
TEST_F(SerialMoves, FastMoveSendsNothingWhileTheEmergencyStopIsPressed) {
  net->machine().setEstop(true);
  float target = 60.0f;
  t.dialogs->expect("EMERGENCY STOP PRESSED -07", msgbox::Ok);
  Fast_Move(st, target, 0, 1);
  EXPECT_TRUE(moves().empty());
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_FALSE(net->machine().axis(0).servoIsOn());
}

TEST_F(SerialMoves, LowResolutionAxisCapsItsGainsAndSavesThem) {
  Parameters& p = st.shell.params;
  p.STEPINCH[0] = 500;
  p.GAIN_KP[0] = 250;
  p.GAIN_KD[0] = 1000;
  float target = 30.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  EXPECT_EQ(p.GAIN_KP[0], 200);
  EXPECT_EQ(p.GAIN_KD[0], 1000);
  EXPECT_EQ(net->gains(0).kp, 200 * 10) << "the crush stage sends ten times the capped gain";
  const QString saved = QString::fromLatin1(t.read("vro2.ini"));
  EXPECT_EQ(EXTRACT(saved.section('\n', 0, 0), 21, ","), "200");
}

TEST_F(SerialMoves, MotionTestingWritesTheApproachAndShowsIt) {
  st.machine.motion.MOTION_TESTING = -1;
  QString shown;
  st.screens.add(screen::kMotionDiagnostics,
                 [&](Station& s, QWidget*) { shown = s.machine.motion.MOTION_DIAGNOSTICS_STATUS; });
  float target = 40.0f;
  MOVE_AXIS(st, target, 0, 1, 0);
  const QStringList lines =
      QString::fromLatin1(t.read("Position.Log")).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_GT(lines.size(), 3);
  EXPECT_EQ(lines[0].section(',', 1), "30000");
  EXPECT_EQ(lines[0].section(',', 0, 0).toInt(), lines.size() - 1);
  EXPECT_LE(std::abs(lines.last().toInt() - 30000), 2);
  EXPECT_TRUE(shown.startsWith("Pos = 40 , Target BIT = 30000 , Actual Bit = "))
      << shown.toStdString();
  EXPECT_FALSE(motionLog().contains("Pos = 40"));
}
