/*
 * Checks the servo settings screen at two levels. Table and round-trip tests call the free
 * functions that limit, show, store and step through axes, using plain values and no window. The
 * fixture tests then drive a real screen through its buttons, with keypad answers queued in
 * advance, and compare the saved parameters afterwards. A value passes from the stored parameter
 * to a box in display units, is replaced by a limited entry, and is scaled back when UPDATE or a
 * change of axis stores it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "common/test_station.h"
#include "machine/pidset.h"
#include "machine/servo_settings.h"
#include "saved_parameters.h"
#include "shell/kelvane.h"
#include "shell/parameter_files.h"

namespace {

using F = ServoField;

TEST(ServoSettings, EachBoxIsKeptWithinTheLimitsOfTheControllerKind) {
  const struct {
    F field;
    const char* text;
    // Picks the set of limits: a move strength of 3000 stands when this is false but is cut to
    // 1000 when it is true.
    bool serial;
    // Compared as text, so an entry within its limits must come back exactly as typed, "2.5" as
    // "2.5". An empty entry becomes a number too, 15 for the integral limit and 1 for the speed
    // factor.
    const char* kept;
  } cases[] = {
      {F::Proportional, "4000", true, "3200"},
      {F::Proportional, "600", false, "500"},
      {F::Proportional, "450", false, "450"},
      {F::Derivative, "0", true, "2"},
      {F::ILimit, "", false, "15"},
      {F::MoveStrength, "3000", false, "3000"},
      {F::MoveStrength, "3000", true, "1000"},
      {F::HomeVelocity, "12.5", false, "12.5"},
      {F::HomeVelocity, "90", false, "80"},
      {F::Acceleration, "1600", true, "1500"},
      {F::SpeedFactor, "0", false, "1"},
      {F::SpeedFactor, "", true, "1"},
      {F::SpeedFactor, "75", false, "60"},
      {F::SpeedFactor, "2.5", false, "2.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Servo_Checked(c.field, c.text, c.serial), c.kept)
        << Servo_Field_Info(c.field).caption << " " << c.text;
}

// What a box shows and what UPDATE stores from it round-trip to the stored value.
TEST(ServoSettings, ValuesShownInTheirUnitsAreStoredBackUnchanged) {
  TestStation t;
  Station& st = *t;
  Parameters& p = st.shell.params;
  p.VELOCITY_FACTOR = 10;
  p.MOVE_VELOCITY[1] = 2500;
  p.MOVE_ACCEL[1] = 125;
  p.HOME_VELOCITY[1] = 12500;
  p.HOME_STRENGTH[1] = 125;
  p.MOVE_STRENGTH[1] = 3000;
  // Move velocity and acceleration are divided by the speed factor, 2500 / 10 = 250, while home
  // velocity is divided by a fixed 1000, 12500 / 1000 = 12.5.
  EXPECT_EQ(Servo_Shown(st, F::MoveVelocity, 1), "250");
  EXPECT_EQ(Servo_Shown(st, F::Acceleration, 1), "12.5");
  EXPECT_EQ(Servo_Shown(st, F::HomeVelocity, 1), "12.5");
  EXPECT_EQ(Servo_Shown(st, F::HomeStrength, 1), "12.5");
  EXPECT_EQ(Servo_Shown(st, F::MoveStrength, 1), "300");  // tenths on the ISA boards
  // Storing must use the same speed factor as showing: 250 stored with a factor of 20 would give
  // 5000 instead of 2500.
  for (const F f :
       {F::MoveVelocity, F::Acceleration, F::HomeVelocity, F::HomeStrength, F::MoveStrength})
    Servo_Store(st, f, 1, Servo_Shown(st, f, 1), p.VELOCITY_FACTOR);
  EXPECT_EQ(p.MOVE_VELOCITY[1], 2500);
  EXPECT_EQ(p.MOVE_ACCEL[1], 125);
  EXPECT_EQ(p.HOME_VELOCITY[1], 12500);
  EXPECT_EQ(p.HOME_STRENGTH[1], 125);
  EXPECT_EQ(p.MOVE_STRENGTH[1], 3000);

  // Typed values: the strength in tens or hundreds, halves rounded to even.
  Servo_Store(st, F::MoveStrength, 1, "3000", 0);
  EXPECT_EQ(p.MOVE_STRENGTH[1], 30000);
  // This controller type changes the strength multiplier from 10 to 100, so 1000 is stored as
  // 100000, where the ISA boards would store 10000.
  st.shell.CONTROLLER_TYPE = 3;
  Servo_Store(st, F::MoveStrength, 1, "1000", 0);
  EXPECT_EQ(p.MOVE_STRENGTH[1], 100000);
  Servo_Store(st, F::Proportional, 1, "2.5", 0);
  EXPECT_EQ(p.GAIN_KP[1], 2);
  // Without a speed factor the velocity is stored as typed.
  Servo_Store(st, F::MoveVelocity, 1, "300", 0);
  EXPECT_EQ(p.MOVE_VELOCITY[1], 300);
}

TEST(ServoSettings, ChangeAxisWrapsAfterTheLastAxis) {
  // Axes count from 0 and the second argument is the number of axes, so with three axes 2 is the
  // last and leads back to 0.
  EXPECT_EQ(Servo_Next_Axis(0, 3), 1);
  EXPECT_EQ(Servo_Next_Axis(1, 3), 2);
  EXPECT_EQ(Servo_Next_Axis(2, 3), 0);
  EXPECT_EQ(Servo_Next_Axis(1, 2), 0);
}

// The screen on a three-axis dual machine on the ISA boards.
struct PidsetScreen : ::testing::Test {
  TestStation t;
  Station& st = *t;
  // Becomes null when the screen is destroyed, which lets the tests detect that it closed and lets
  // TearDown delete it whether or not it still exists.
  QPointer<Pidset> screen;

  void SetUp() override {
    Default_Kelvane(st);
    st.shell.machineRecord.DUAL = 1;
    st.shell.machineRecord.Max_Axis = 3;
    Parameters& p = st.shell.params;
    p.VELOCITY_FACTOR = 10;
    for (int a = 0; a < 3; ++a) {
      // The gain differs on each axis (100, 101, 102), so a box or saved value shows which axis it
      // came from.
      p.GAIN_KP[a] = 100 + a;
      p.GAIN_KI[a] = 10;
      p.GAIN_KD[a] = 200;
      p.GAIN_IL[a] = 100;
      p.MOVE_VELOCITY[a] = 2500;
      p.MOVE_ACCEL[a] = 1000;
      p.HOME_VELOCITY[a] = 12500;
      p.HOME_STRENGTH[a] = 100;
      p.MOVE_STRENGTH[a] = 1000;
      st.machine.AXIS_NAME[a] = QStringLiteral("RAIL%1").arg(a + 1);
    }
    // A failed save here is fatal and skips the test body, which would otherwise compare against a
    // file without these values.
    ASSERT_TRUE(Update_defaults(st));
  }
  void TearDown() override { delete screen.data(); }

  Pidset& open() {
    screen = Show_Servo_Settings(st);
    return *screen;
  }
  Parameters saved() { return Saved_Parameters(t); }
};

TEST_F(PidsetScreen, UpdateStoresTheKeypadEntriesAndSavesThem) {
  Pidset& s = open();
  EXPECT_EQ(s.windowTitle(), "RAIL1 SETTINGS");
  EXPECT_EQ(s.box(F::MoveVelocity)->text(), "250");
  EXPECT_EQ(s.box(F::HomeVelocity)->text(), "12.5");

  // The answer has to be queued before the click, because the click itself opens the keypad and
  // takes it.
  t.dialogs->expect("", msgbox::Ok, "600");  // above the ISA limit
  s.button(F::Proportional)->click();
  EXPECT_EQ(s.box(F::Proportional)->text(), "500");
  t.dialogs->expect("", msgbox::Ok, "20");
  s.button(F::SpeedFactor)->click();
  t.dialogs->expect("", msgbox::Ok, "300");
  s.button(F::MoveVelocity)->click();
  s.SSCommand8->click();
  // No event loop runs in the test, so the deferred deletion is delivered by hand. After this the
  // reference s is dangling, and results are read from the saved parameters.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(screen);                                                 // UPDATE closes the screen

  const Parameters p = saved();
  EXPECT_EQ(p.GAIN_KP[0], 500);
  EXPECT_EQ(p.VELOCITY_FACTOR, 20.0f);
  // The untouched acceleration is stored back with the new speed factor: 100 x 20.
  EXPECT_EQ(p.MOVE_VELOCITY[0], 6000);
  EXPECT_EQ(p.MOVE_ACCEL[0], 2000);
  // Home velocity does not depend on the speed factor, so changing that from 10 to 20 leaves it
  // alone.
  EXPECT_EQ(p.HOME_VELOCITY[0], 12500);
  // UPDATE stores the gains of the axis on screen only; axis 1 keeps its own.
  EXPECT_EQ(p.GAIN_KP[1], 101);
}

TEST_F(PidsetScreen, ChangeAxisSavesEachAxisAndCancelKeepsWhatWasSaved) {
  Pidset& s = open();
  t.dialogs->expect("", msgbox::Ok, "250");
  s.button(F::Proportional)->click();
  t.dialogs->expect("", msgbox::Ok, "40");
  s.button(F::SpeedFactor)->click();  // stored by UPDATE only
  s.SSCommand9->click();
  EXPECT_EQ(st.machine.CURRENT_AXIS, 1);
  EXPECT_EQ(s.windowTitle(), "RAIL2 SETTINGS");
  EXPECT_EQ(s.box(F::Proportional)->text(), "101");
  s.SSCommand9->click();
  EXPECT_EQ(st.machine.CURRENT_AXIS, 2);
  s.SSCommand9->click();
  EXPECT_EQ(st.machine.CURRENT_AXIS, 0);
  // Back on axis 0 after the full round, the box shows 250 because leaving the axis stored it.
  EXPECT_EQ(s.box(F::Proportional)->text(), "250");
  s.SSCommand7->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(screen);

  const Parameters p = saved();
  EXPECT_EQ(p.GAIN_KP[0], 250);
  EXPECT_EQ(p.VELOCITY_FACTOR, 10.0f);
  // Changing axis stored the velocity with the old factor, 250 x 10; the typed 40 would have made
  // it 10000.
  EXPECT_EQ(p.MOVE_VELOCITY[0], 2500);
}

TEST_F(PidsetScreen, ChangeAxisIsOffOnOneAxisMachinesAndBuild10AndASingleMachineShowsAxis0) {
  st.machine.CURRENT_AXIS = 2;
  EXPECT_TRUE(open().SSCommand9->isEnabled());
  // The next open() overwrites the pointer, so the old screen is deleted first.
  delete screen.data();

  st.shell.machineRecord.Mfg_Number = Build::Site10;
  EXPECT_FALSE(open().SSCommand9->isEnabled());
  delete screen.data();

  st.shell.machineRecord.Mfg_Number = Build::Site0;
  st.shell.machineRecord.Max_Axis = 1;
  st.shell.machineRecord.DUAL = 0;
  EXPECT_FALSE(open().SSCommand9->isEnabled());
  // The axis was set to 2 at the top, so the 0 comes from opening the screen on a single machine.
  EXPECT_EQ(st.machine.CURRENT_AXIS, 0);
}

}  // namespace
