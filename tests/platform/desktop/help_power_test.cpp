/*
 * Starts the help viewer and the power commands as real processes, with small recording scripts in
 * place of the real programs. Each script is entered in the settings, the call under test launches
 * it, and waitForLines reads back the arguments it received. The help tests also follow the
 * application-wide KioskGuard, which must be given back at the end because it outlives the test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "common/test_station.h"
#include "desktop_test_support.h"
#include "platform/desktop/help.h"
#include "platform/desktop/kiosk.h"
#include "platform/desktop/power.h"

TEST(Help, OpensTheHelpFileAtItsTopicAndClosesIt) {
  TestStation t;
  t.write("VRO3.chm", "help");
  const QString out = t.path("viewer.txt");
  // Staying 30 seconds keeps the viewer process alive long enough to be found as a child of the
  // application and then closed.
  writeRecorder(t, "bin/viewer", out, 30);
  t->settings.setValue("help/viewer", t.path("bin/viewer"));

  ASSERT_TRUE(Show_Help(*t, 0));  // 0 stands for the first topic
  const QStringList lines = waitForLines(out);
  // The first recorded line is the working folder, so mid(1) leaves just the arguments.
  EXPECT_EQ(lines.mid(1), (QStringList{"--contextid=1001", t.path("VRO3.chm")}));
  EXPECT_EQ(HelpArguments(*t, 2040, "f")[0], "--contextid=2040");
  EXPECT_EQ(qApp->findChildren<QProcess*>("HelpViewer").size(), 1);

  Close_Help();
  EXPECT_TRUE(qApp->findChildren<QProcess*>("HelpViewer").isEmpty());

  // In high security the viewer keeps the focus that it takes.
  ShowTaskBar(false);
  EXPECT_FALSE(KioskGuard::instance().outsideProgramAdmitted());
  ASSERT_TRUE(Show_Help(*t, 1001));
  EXPECT_TRUE(KioskGuard::instance().outsideProgramAdmitted());
  KioskGuard::instance().otherProgramTookFocus();  // the viewer's window: once only
  EXPECT_FALSE(KioskGuard::instance().outsideProgramAdmitted());
  Close_Help();
  ShowTaskBar(true);
}

TEST(Help, MissingFileOrViewerIsReported) {
  TestStation t;
  t->settings.setValue("help/viewer", "/no/such/viewer");
  // The answer is queued before the call that opens the dialog.
  t.dialogs->expect("File not found.", msgbox::Ok);
  EXPECT_FALSE(Show_Help(*t, 1001));
  EXPECT_TRUE(t.dialogs->seen().back().title.endsWith("VRO3.chm"));
  t.write("VRO3.chm", "help");
  // The help file exists now, so the same message is about the viewer, as the title shows.
  t.dialogs->expect("File not found.", msgbox::Ok);
  EXPECT_FALSE(Show_Help(*t, 1001));
  EXPECT_EQ(t.dialogs->seen().back().title, "Error running /no/such/viewer");
}

TEST(Power, ShutdownRunsTheConfiguredCommandAndEndsTheProgram) {
  TestStation t;
  const QString out = t.path("power.txt");
  writeRecorder(t, "bin/power", out);
  // Never the real command in a test.
  t->settings.setValue("power/shutdown", t.path("bin/power") + " --poweroff \"now please\"");
  t->settings.setValue("power/reboot", t.path("bin/power") + " --reboot");
  t->settings.setValue("power/logoff", t.path("bin/power") + " --logoff");

  // Element 0 is the program and element 1 its first argument. Force does not change which command
  // is chosen.
  EXPECT_EQ(PowerCommand(*t, exit_flags::Reboot | exit_flags::Force).value(1), "--reboot");
  EXPECT_EQ(PowerCommand(*t, exit_flags::LogOff).value(1), "--logoff");
  EXPECT_EQ(PowerCommand(*t, exit_flags::PowerOff).value(1), "--poweroff");

  // An ASSERT, so the test stops before ShutdownWindows could run anything but the recorder.
  ASSERT_EQ(PowerCommand(*t, exit_flags::ShutDown).value(0), t.path("bin/power"));
  bool ended = false;
  ShutdownWindows(*t, exit_flags::ShutDown, [&] { ended = true; });
  EXPECT_TRUE(ended);
  // The quoted part of the setting arrives as one argument, without its quotes.
  EXPECT_EQ(waitForLines(out).mid(1), (QStringList{"--poweroff", "now please"}));
}

TEST(Power, ACommandWithoutAnAbsolutePathIsNotRun) {
  TestStation t;
  t->settings.setValue("power/shutdown", "systemctl poweroff");
  EXPECT_TRUE(PowerCommand(*t, exit_flags::ShutDown).isEmpty());
  bool ended = false;
  ShutdownWindows(*t, exit_flags::ShutDown, [&] { ended = true; });
  EXPECT_TRUE(ended);  // the program still ends
}
