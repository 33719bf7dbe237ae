#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "machine/machine_io.h"
#include "scripts/axis_diagnostics.h"
#include "scripts/script_rig.h"
#include "services/dialogs.h"

namespace {

// One homed rail on the serial network, standing 50 inches out, with its move script.
struct AxisDiag : ::testing::Test, ScriptRig {
  void SetUp() override {
    setUpRig();
    st.shell.params.HOME_STRENGTH[0] = 300;
    net->machine().setRail(0, 142000, false, 50000);
    script("move0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  }
  // Holds a jog button for `ms` milliseconds of ticks and returns how far the count went.
  qint32 hold(AxisDiagnostics& d, qint16 mode, qint64 ms, const QString& speed = "5") {
    const qint32 before = count();
    d.Press(mode);
    for (qint64 t0 = now(); now() - t0 < ms;) {
      d.Tick(speed);
      runFor(20);
    }
    d.Release(mode <= 2);
    d.Tick(speed);
    runFor(200);
    return count() - before;
  }
};

}  // namespace

TEST_F(AxisDiag, HeldJogRunsUntilReleaseAndFlipJogSwapsTheDirections) {
  AxisDiagnostics d(st);
  const qint32 slowFirst = hold(d, 1, 500);
  const qint32 slowSecond = hold(d, 2, 500);
  ASSERT_NE(slowFirst, 0);
  EXPECT_LT(qint64(slowFirst) * slowSecond, 0) << "the two SLOW buttons run opposite ways";

  // Released, the axis stays where it stopped.
  const qint32 still = count();
  for (int i = 0; i < 10; ++i) {
    d.Tick("5");
    runFor(50);
  }
  EXPECT_EQ(count(), still);

  t.write("FLIP_JOG.txt", "");
  const qint32 flipped = hold(d, 1, 500);
  EXPECT_LT(qint64(flipped) * slowFirst, 0) << "FLIP_JOG.txt swaps the directions";

  // A FAST button jogs at twice the typed speed.
  const qint32 fast = hold(d, 3, 500);
  EXPECT_LT(qint64(fast) * slowFirst, 0);
  EXPECT_GT(std::abs(fast), std::abs(flipped) * 3 / 2);
}

TEST_F(AxisDiag, FastReleaseSwitchesOffOnTheNextTickSlowReleaseAtOnce) {
  AxisDiagnostics d(st);
  d.Press(3);
  d.Tick("5");
  runFor(300);
  d.Release(false);
  runFor(300);
  const qint32 beforeTick = count();
  runFor(100);
  EXPECT_NE(count(), beforeTick) << "still running until the next tick";
  d.Tick("5");
  runFor(300);
  const qint32 stopped = count();
  runFor(300);
  EXPECT_EQ(count(), stopped);

  d.Press(1);
  d.Tick("5");
  runFor(300);
  d.Release(true);
  runFor(300);
  const qint32 slowStopped = count();
  runFor(300);
  EXPECT_EQ(count(), slowStopped) << "SLOW switches the motor off without a tick";
}

// A stop that only sets the axis's flag (a STOP on another screen) leaves the FAST jog
// running; releasing the button must still switch the motor off on the next tick.
TEST_F(AxisDiag, FastReleaseSwitchesOffAlsoWhileTheAxisIsStopped) {
  AxisDiagnostics d(st);
  d.Press(3);
  d.Tick("5");
  runFor(300);
  Halt_All_Axes(st);
  d.Tick("5");
  d.Release(false);
  d.Tick("5");
  runFor(300);
  const qint32 stopped = count();
  runFor(300);
  EXPECT_EQ(count(), stopped);
}

TEST_F(AxisDiag, EmergencyStopEndsAHeldJogAndTheNextPressJogsAgain) {
  AxisDiagnostics d(st);
  d.Press(2);
  d.Tick("5");
  runFor(300);
  net->machine().setEstop(true);
  t.dialogs->expect("EMERGENCY STOP PRESSED -08", msgbox::Ok);
  d.Tick("5");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  runFor(300);
  const qint32 stopped = count();
  // The button is still held: nothing restarts the jog.
  for (int i = 0; i < 5; ++i) {
    d.Tick("5");
    runFor(100);
  }
  EXPECT_EQ(count(), stopped);
  d.Release(true);

  net->machine().setEstop(false);
  EXPECT_NE(hold(d, 2, 500), 0) << "a new press after the stop jogs";
}

TEST_F(AxisDiag, PositionAxisMovesToTheTypedDistanceHeldToTheTravel) {
  AxisDiagnostics d(st);
  st.shell.params.MAXDIM[0] = 70;
  struct Case {
    const char* typed;
    float target;
  } cases[] = {{"250", 70}, {"-5", 10}, {"40 1/2", 50.5f}};
  for (const Case& c : cases) {
    d.Position_Axis(c.typed);
    EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], c.target) << c.typed;
    EXPECT_NEAR(position(), c.target, 0.05) << c.typed << ": moved by move0.scr";
  }
  EXPECT_EQ(st.machine.motion.VERIFY_MOVE_FLAG, -1);

  // Metric: the distance is typed in millimetres.
  st.shell.params.UNIT_FACTOR = 25.4f;
  d.Position_Axis("254");
  EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], 20);
}

// EXIT pressed while POSITION AXIS moves the axis: the move stops where it is, the motor
// goes off, and the screen closes once the move has returned (it was gone under it).
TEST_F(AxisDiag, ExitDuringAPositionMoveStopsItAndClosesTheScreen) {
  st.shell.params.MAXDIM[0] = 140;
  QWidget menu;
  menu.setEnabled(false);
  Open_Axis_Diagnostics(st, &menu);
  QPointer<frmAXISDIAG> screen;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<frmAXISDIAG*>(w)) screen = f;
  ASSERT_TRUE(screen);
  t.dialogs->expect("ENTER POSITION", msgbox::Ok, "100");
  QTimer::singleShot(0, screen, [&] { screen->SSCommand1->click(); });
  screen->ssdmManPOS->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
  EXPECT_TRUE(menu.isEnabled());
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  EXPECT_FALSE(sim().axis(0).servoIsOn());
  const qint32 stopped = count();
  runFor(500);
  EXPECT_EQ(count(), stopped);
  EXPECT_GT(std::abs(position() - 110), 1) << "stopped short of the target";
}

TEST_F(AxisDiag, PositionAxisLeftWithNothingTypedMovesNothing) {
  AxisDiagnostics d(st);
  st.shell.params.MAXDIM[0] = 70;
  d.Position_Axis("40");
  runFor(300);
  const qint32 standing = count();
  // ENTER on the untouched keypad hands over its blank; letters typed on a keyboard hold
  // no position either.
  for (const char* typed : {" ", "", "abc"}) {
    d.Position_Axis(typed);
    runFor(300);
    EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[0], 50) << '"' << typed << '"';
    EXPECT_EQ(count(), standing) << '"' << typed << '"';
  }
}

// A second axis whose move script was never written: POSITION AXIS says so and sets nothing
// (it ended quietly, and the engineer was left to guess why the axis stood still).
TEST_F(AxisDiag, PositionAxisWithoutTheAxisMoveScriptSaysSo) {
  st.shell.machineRecord.Max_Axis = 2;
  AxisDiagnostics d(st);
  d.Change_Axis();
  ASSERT_EQ(st.machine.CURRENT_AXIS, 1);
  st.machine.AXIS_TARGET[1] = 33;
  t.dialogs->expect("NO SCRIPT move1.scr", msgbox::Ok);
  d.Position_Axis("50");
  ASSERT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen().back().title, "move1.scr");
  EXPECT_FLOAT_EQ(st.machine.AXIS_TARGET[1], 33);
}

TEST(AxisDiagSpeed, SpeedBoxIsHeldToTheControllersRange) {
  struct Case {
    const char* typed;
    bool serial;
    const char* shown;
  } cases[] = {{"8", true, "9"}, {"8", false, "7"}, {"0", true, "1"},
               {"", false, "1"}, {"5", false, "5"}, {"9", true, "9"}};
  for (const Case& c : cases)
    EXPECT_EQ(Clamp_Jog_Speed(c.typed, c.serial), c.shown) << c.typed << " serial " << c.serial;
  EXPECT_TRUE(Encoder_Count_Ok(0));
  EXPECT_TRUE(Encoder_Count_Ok(-2));
  EXPECT_FALSE(Encoder_Count_Ok(3));
  EXPECT_FALSE(Encoder_Count_Ok(-3));
}

TEST_F(AxisDiag, ScreenChangesAxisAndKeepsTheMotorOffAfterExit) {
  st.shell.machineRecord.Max_Axis = 3;
  st.machine.AXIS_NAME = {"STOP", "PUSHER", "HEAD", ""};
  QWidget menu;
  menu.setEnabled(false);
  {
    frmAXISDIAG screen(st, &menu);
    EXPECT_EQ(screen.windowTitle(), "STOP DIAGNOSTICS");
    EXPECT_EQ(screen.txtAXIS->text(), "STOP AXIS - 0");
    EXPECT_TRUE(screen.SSCommand10->isHidden());
    EXPECT_FALSE(screen.sscmdChangeAxis->isHidden());
    QStringList lines;
    for (int i = 0; i < 3; ++i) {
      screen.sscmdChangeAxis->click();
      lines << screen.txtAXIS->text();
    }
    EXPECT_EQ(lines, QStringList({"PUSHER AXIS - 1", "HEAD AXIS - 2", "STOP AXIS - 0"}));

    // The speed keypad writes into the speed box, held to the range.
    t.dialogs->expect("", msgbox::Ok, "12");
    screen.SSCommand4->click();
    EXPECT_EQ(screen.Text3->text(), "9");

    // Jog with the screen's own buttons and timer, then EXIT.
    screen.sscmdJOGLEFT->pressed();
    screen.Timer1_Timer();
    runFor(300);
    screen.Timer1_Timer();
    EXPECT_NE(screen.Text1->text(), "50.000");
    screen.show();
    screen.SSCommand1->click();
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_TRUE(menu.isEnabled());
  }
  const qint32 stopped = count();
  runFor(500);
  EXPECT_EQ(count(), stopped) << "the jog ended with the screen";

  // One axis, or build 10: no CHANGE AXIS.
  for (const auto& [axes, build] : {std::pair{1, 0}, std::pair{2, 10}}) {
    st.shell.machineRecord.Max_Axis = qint16(axes);
    st.shell.machineRecord.Mfg_Number = qint16(build);
    frmAXISDIAG screen(st);
    EXPECT_TRUE(screen.sscmdChangeAxis->isHidden()) << axes << " axes, build " << build;
  }
}

TEST_F(AxisDiag, EncoderTestHomesMovesRunsToTheEndAndBackAndKeepsTheDirection) {
  AxisDiagnostics d(st);
  st.shell.params.MAXDIM[0] = 60;
  st.machine.MACHINE_HOMED = 0;
  script("home.scr", {"HOME STOP"});
  // The random targets reach up to MINDIM - 2 beyond MAXDIM: those go on the extension jig.
  t.dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
  t.dialogs->expect("Please clear the ENTIRE positioner path", msgbox::Ok)
      .expect("MEASURING RAIL DISTANCE ON STOP", msgbox::Ok)
      .expect("STOP Will Move To END POSITION.", msgbox::Ok)
      .expect("ENCODER IS FUNCTIONING PROPERLY!", msgbox::Ok);
  QStringList lines;
  d.Encoder_Test([&](const QString& line, const QString&) {
    if (!line.isEmpty()) lines << line;
  });
  EXPECT_EQ(lines.size(), 6);
  for (const QString& line : lines) {
    ASSERT_TRUE(line.startsWith("Moving to ")) << line.toStdString();
    const double target = line.mid(10).toDouble();
    EXPECT_GE(target, 18) << "MINDIM + 8";
    EXPECT_LE(target, 68);
  }
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[0], 1) << "reversed for the run home only";
  EXPECT_EQ(st.machine.ENCODER_TEST_RUNNING, 0);
}
