#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "machine/axis_init.h"
#include "machine/isa_board.h"
#include "machine/motion_fixture.h"
#include "services/dialogs.h"
#include "shell/parameter_files.h"

namespace {

// One ISA axis of 1000 counts an inch from MINDIM 10; the far stop 100,550 counts from
// home measures 10 + 100.5 - 0.5 = 110 inches.
struct AxisInit : ::testing::Test, MotionRig {
  void SetUp() override {
    isa(2);
    makeImages();
    st.machine.AXIS_NAME = {"STOP", "PUSHER", "", ""};
    isaSim().setRail(0, 100550, true, 30000);
  }
};

// The same on the serial network: one FORWARD axis that homes to the high end of a rail
// of 142,000 counts, its carriage 50,000 counts from home.
struct SerialAxisInit : ::testing::Test, SerialRig {
  void SetUp() override {
    homedSerial(1);
    st.machine.AXIS_NAME = {"STOP", "", "", ""};
    net->machine().setRail(0, 142000, false, 50000);
  }
};

}  // namespace

TEST(AxisInitMeasure, MeasuredTravelToOneDecimal) {
  EXPECT_FLOAT_EQ(*Measured_Maximum(6, 384.5f, 38450), 105.4f);
  EXPECT_FLOAT_EQ(*Measured_Maximum(10, 1000, 100550), 110);
  EXPECT_FLOAT_EQ(*Measured_Maximum(10, 1000, -100550), 110.1f);
  EXPECT_FALSE(Measured_Maximum(10, 0, 5000)) << "no counts per inch: nothing measured";
}

TEST_F(AxisInit, ConfirmedDirectionAndTravelBecomeTheNewMaximum) {
  t.dialogs->expect("DID AXIS HOME TO CORRECT END?", msgbox::Yes)
      .expect("MEASURING RAIL DISTANCE ON STOP", msgbox::Ok)
      .expect("NEW MAXIMUM DISTANCE= 110", msgbox::Ok);
  Initialize_Axis(st, 0);
  EXPECT_FLOAT_EQ(st.shell.params.MAXDIM[0], 110);
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[0], 1);
  EXPECT_EQ(isaSim().distanceFromHome(0), 0) << "homed again";
}

TEST_F(AxisInit, NoReversesTheDirectionAndSavesItBeforeTheEndMove) {
  st.shell.params.METRIC = 1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  // Homed at the wrong end: the rail's home stop is at the high end for this direction.
  t.dialogs->expect("DID AXIS HOME TO CORRECT END?", msgbox::No)
      .expect("Will Move To END POSITION.", msgbox::Ok)
      .expect("NEW MAXIMUM DISTANCE= 2796.54", msgbox::Cancel);
  isaSim().setRail(0, 100550, false, 30000);
  Initialize_Axis(st, 0);
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[0], 0);
  EXPECT_FLOAT_EQ(st.shell.params.MAXDIM[0], 150) << "Cancel keeps the old maximum";
  EXPECT_EQ(isaSim().distanceFromHome(0), 100550) << "Cancel does not home again";
  // The reversed direction was saved with the parameter files.
  st.shell.params.AXIS_DIRECTION[0] = 1;
  Load_Defaults(st);
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[0], 0);
}

TEST_F(AxisInit, ShortTravelIsRefusedAndTheScreenCyclesItsAxes) {
  isaSim().setRail(0, 12000, true, 3000);
  st.shell.params.MINDIM[0] = 0;
  t.dialogs->expect("DID AXIS HOME TO CORRECT END?", msgbox::Yes)
      .expect("MEASURING RAIL DISTANCE", msgbox::Ok)
      .expect("INITIALIZATION FAILED.", msgbox::Ok);
  st.machine.CURRENT_AXIS = 1;
  QWidget menu;
  menu.setEnabled(false);
  Open_Axis_Init(st, &menu);
  frmINIT* init = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<frmINIT*>(w)) init = f;
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(st.machine.CURRENT_AXIS, 0) << "the screen starts on axis 0";
  EXPECT_EQ(init->windowTitle(), "INITIALIZE STOP");
  EXPECT_TRUE(init->SSCommand6->isEnabled());
  init->SSCommand6->click();
  EXPECT_EQ(init->windowTitle(), "INITIALIZE PUSHER");
  init->SSCommand6->click();
  EXPECT_EQ(init->windowTitle(), "INITIALIZE STOP");

  init->SSCommand1->click();
  EXPECT_FLOAT_EQ(st.shell.params.MAXDIM[0], 150);
  EXPECT_EQ(isaSim().distanceFromHome(0), 0) << "homed again after the refusal";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(menu.isEnabled());

  // A second tap of INITIALIZE AXIS (a bounce of the touch screen) shows the screen open.
  Open_Axis_Init(st, &menu);
  Open_Axis_Init(st, &menu);
  QList<frmINIT*> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<frmINIT*>(w); f && f->isVisible()) open << f;
  EXPECT_EQ(open.size(), 1);
  for (frmINIT* f : open) f->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  st.shell.machineRecord.Max_Axis = 1;
  frmINIT one(st);
  EXPECT_FALSE(one.SSCommand6->isEnabled());
}

// An Enter (the wedge's after a scan, or a keyboard's) moves nothing: the window handed it
// to INITIALIZE, its first button, which homed the axis and ran it to the far end.
TEST_F(AxisInit, AnEnterStartsNoInitialisation) {
  frmINIT screen(st);
  screen.show();
  QApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(focus ? focus : &screen, &enter);
  EXPECT_TRUE(t.dialogs->seen().empty()) << t.dialogs->seenTexts().join(" | ").toStdString();
  EXPECT_EQ(isaSim().distanceFromHome(0), 30000);
}

// An emergency stop during the homing or the end run stops the axis where it is; what the
// counter then reads is no travel, so nothing is offered and MAXDIM stays.
TEST_F(SerialAxisInit, EmergencyStopDuringTheHomingOrTheEndRunFailsTheInitialisation) {
  const struct {
    const char* pressedAt;  // the box after which the stop is pressed
    const char* stopMessage;
    bool homed;
  } cases[] = {{"", "Emergency Stop Activated.", false},
               {"MEASURING RAIL DISTANCE ON STOP", "EMERGENCY STOP PRESSED", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopMessage);
    net->machine().setEstop(false);
    net->machine().setRail(0, 142000, false, 50000);
    st.machine.MACHINE_HOMED = 0;
    st.machine.AXIS_HALT[0] = 0;
    const QString pressedAt = QString::fromLatin1(c.pressedAt);
    if (pressedAt.isEmpty()) net->machine().pressEstopAt(now() + 500);
    t.dialogs->onAsk = [&](const DialogRequest& r) {
      if (!pressedAt.isEmpty() && r.text.contains(pressedAt))
        net->machine().pressEstopAt(now() + 1000);
    };
    if (c.homed)
      t.dialogs->expect("DID AXIS HOME TO CORRECT END?", msgbox::Yes).expect(pressedAt, msgbox::Ok);
    t.dialogs->expect(c.stopMessage, msgbox::Ok).expect("INITIALIZATION FAILED.", msgbox::Ok);
    Initialize_Axis(st, 0);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_FLOAT_EQ(st.shell.params.MAXDIM[0], 150);
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
    EXPECT_FALSE(net->machine().axis(0).servoIsOn()) << "the motor is off";
    const qint64 fromHome = net->machine().distanceFromHome(0);
    EXPECT_GT(fromHome, 1000) << "stopped short of home";
    EXPECT_LT(fromHome, 140000) << "stopped short of the far end";
  }
}

// The window's close box pressed while INITIALIZE runs the axis to its far end: the
// initialisation goes on to its end and the screen closes then, enabling the menu; the
// screen was deleted under the running initialisation and the program crashed.
TEST_F(SerialAxisInit, ClosingTheScreenDuringTheEndRunClosesItAfterTheInitialisation) {
  QWidget menu;
  menu.setEnabled(false);
  Open_Axis_Init(st, &menu);
  QPointer<frmINIT> init;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<frmINIT*>(w)) init = f;
  ASSERT_TRUE(init);
  bool stillShown = false;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (r.text.contains("MEASURING RAIL")) QTimer::singleShot(0, init, [&] { init->close(); });
    if (r.text.contains("NEW MAXIMUM DISTANCE=")) stillShown = init && init->isVisible();
  };
  t.dialogs->expect("DID AXIS HOME TO CORRECT END?", msgbox::Yes)
      .expect("MEASURING RAIL DISTANCE ON STOP", msgbox::Ok)
      .expect("NEW MAXIMUM DISTANCE= ", msgbox::Ok);
  init->SSCommand1->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(stillShown) << "the close waited for the end run";
  EXPECT_NEAR(st.shell.params.MAXDIM[0], 151.5, 0.5) << "the measured travel was taken";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(init);
  EXPECT_TRUE(menu.isEnabled());
}
