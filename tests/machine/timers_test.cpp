#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "common/test_station.h"
#include "machine/frm_timers.h"
#include "machine/machine_timers.h"
#include "saved_parameters.h"
#include "services/keypad_codes.h"
#include "shell/kelvane.h"
#include "shell/parameter_files.h"

namespace {

TEST(MachineTimers, AValueIsKeptWithinItsTimersRange) {
  Parameters p;
  p.TIMER_MIN[0] = 0.5f;
  p.TIMER_MAX[0] = 3;
  p.TIMER_MIN[1] = 2;  // a minimum above the maximum: the maximum wins, once
  p.TIMER_MAX[1] = 1;
  const struct {
    int timer;
    const char* text;
    const char* kept;
  } cases[] = {
      {0, "0.2", "0.5"}, {0, "", "0.5"}, {0, "4", "3"}, {0, "1.25", "1.25"},
      {0, ".5", ".5"},   {1, "0", "1"},  {1, "5", "1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Timer_Checked(p, c.timer, c.text), c.kept) << c.timer << " " << c.text;
  EXPECT_EQ(Timer_Value("1 1/2"), 1.5f);
  EXPECT_EQ(Timer_Value(".0"), 0.0f);
  // The timers' own keypad requests keep what they wrote.
  for (const qint16 code : {33, 42, 43}) EXPECT_TRUE(Timer_Entry_Kept(code)) << code;
  for (const qint16 code : {0, 32, 44, 48}) EXPECT_FALSE(Timer_Entry_Kept(code)) << code;
}

struct TimersScreen : ::testing::Test {
  TestStation t;
  Station& st = *t;
  QPointer<frmTIMERS> screen;

  void SetUp() override {
    Default_Kelvane(st);
    Parameters& p = st.shell.params;
    for (int i = 0; i < 10; ++i) {
      p.TIMER_NAME[size_t(i)] = QStringLiteral("TIMER %1").arg(i + 1);
      p.TIMER_VALUE[size_t(i)] = 1;
      p.TIMER_MIN[size_t(i)] = 0;
      p.TIMER_MAX[size_t(i)] = 10;
    }
    p.TIMER_MIN[0] = 0.5f;
    p.TIMER_VALUE[0] = 0.25f;  // below its minimum in the file
    p.TIMER_MAX[2] = 1;
    ASSERT_TRUE(Update_defaults(st));
  }
  void TearDown() override { delete screen.data(); }

  frmTIMERS& open() {
    screen = Show_Timers(st);
    return *screen;
  }
  Parameters saved() { return Saved_Parameters(t); }
};

// Opened from the machine-setup menu, its passkey request still pending: loaded values are
// checked, what the keypad writes for a timer is kept.
TEST_F(TimersScreen, LoadedValuesAreCheckedAndKeypadEntriesKeptAndUpdateSavesThem) {
  st.services.KEYPAD_REQUEST = KP_SETUP_PASSKEY;
  frmTIMERS& s = open();
  EXPECT_EQ(s.SSCmd1(3)->text(), "TIMER 4");
  EXPECT_EQ(s.Text1(0)->text(), "0.5");  // the loaded value corrected to its minimum

  t.dialogs->expect("", msgbox::Ok, "2.5");
  s.SSCmd1(2)->click();
  EXPECT_EQ(s.Text1(2)->text(), "2.5");  // above timer 3's maximum of 1, as entered
  t.dialogs->expect("", msgbox::Ok, "0");
  s.SSCmd1(4)->click();
  EXPECT_EQ(s.Text1(4)->text(), ".0");
  t.dialogs->expect("", msgbox::Ok, "2 1/4");
  s.SSCmd1(5)->click();
  EXPECT_EQ(s.Text1(5)->text(), "2.3");  // the keypad's pattern has one decimal
  s.SSCommand2->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(screen);

  const Parameters p = saved();
  EXPECT_EQ(p.TIMER_VALUE[0], 0.5f);
  EXPECT_EQ(p.TIMER_VALUE[2], 2.5f);
  EXPECT_EQ(p.TIMER_VALUE[4], 0.0f);
  EXPECT_EQ(p.TIMER_VALUE[5], 2.3f);
  EXPECT_EQ(p.TIMER_NAME[3], "TIMER 4");
  EXPECT_EQ(p.TIMER_MIN[0], 0.5f);
}

TEST_F(TimersScreen, AFractionTypedOnTheKeyboardIsReadWhenTheBoxIsLeft) {
  frmTIMERS& s = open();
  const auto type = [&](const QString& text) {
    s.Text1(1)->selectAll();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(s.Text1(1), &key);
  };
  type("1 1/2");
  EXPECT_EQ(s.Text1(1)->text(), "1 1/2");  // not read digit by digit
  s.Text1_LostFocus(1);
  EXPECT_EQ(s.Text1(1)->text(), "1.5");
  type("40");
  s.Text1_LostFocus(1);
  EXPECT_EQ(s.Text1(1)->text(), "10");
}

// Opened from the workbench, the buttons rename their timers and a click in a box sets the
// timer's range, which holds at once while names wait for UPDATE.
TEST_F(TimersScreen, TheWorkbenchRenamesTimersAndSetsTheirRanges) {
  st.machine.motion.CUEPLAN_MODE = 1;
  frmTIMERS& s = open();
  t.dialogs->expect("ENTER THE NEW TIMER NAME.", msgbox::Ok, "");
  s.SSCmd1(3)->click();
  EXPECT_EQ(s.SSCmd1(3)->text(), "TIMER 4");
  t.dialogs->expect("ENTER THE NEW TIMER NAME.", msgbox::Ok, "CLAMP");
  s.SSCmd1(3)->click();
  EXPECT_EQ(s.SSCmd1(3)->text(), "CLAMP");
  EXPECT_EQ(t.dialogs->seen().back().defaultText, "TIMER 4");

  t.dialogs->expect("ENTER THE MINIMUM TIMER VALUE.", msgbox::Ok, "2");
  t.dialogs->expect("ENTER THE MAXIMUM TIMER VALUE.", msgbox::Cancel, "");
  s.Text1_Click(3);
  EXPECT_EQ(st.shell.params.TIMER_MIN[3], 2.0f);
  EXPECT_EQ(st.shell.params.TIMER_MAX[3], 10.0f);
  s.SSCommand3->click();  // Cancel: the name goes, the minimum stays
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded
  EXPECT_FALSE(screen);
  EXPECT_EQ(st.shell.params.TIMER_NAME[3], "TIMER 4");

  ASSERT_TRUE(Update_defaults(st));  // the next save of any screen
  const Parameters p = saved();
  EXPECT_EQ(p.TIMER_MIN[3], 2.0f);
  EXPECT_EQ(p.TIMER_NAME[3], "TIMER 4");
}

TEST_F(TimersScreen, OutsideTheWorkbenchAClickInABoxAsksNothing) {
  frmTIMERS& s = open();
  s.Text1_Click(3);  // any dialog fails the test
  EXPECT_EQ(st.shell.params.TIMER_MIN[3], 0.0f);
}

}  // namespace
