/*
 * Checks how a path, an argument text and a working folder become a running program, an opened
 * document or an error message. A recorder takes the place of the real program and writes its
 * working folder and then its arguments to a file, one per line. The program runs on its own after
 * Execute_Program returns, so the tests wait for those lines before they compare them.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "common/test_station.h"
#include "desktop_test_support.h"
#include "platform/desktop/program_start.h"

TEST(ExecuteProgram, ArgumentsReachTheProgramLiterallyWithoutAShell) {
  TestStation t;
  const QString out = t.path("args.txt");
  // The file is in lower case while the call below asks for it in capitals and with a backslash,
  // so the lookup has to bridge both.
  writeRecorder(t, "utils/lenfit16", out);
  QDir(t.dir.path()).mkpath("work");
  // Everything a shell would act on must arrive as plain text.
  ASSERT_TRUE(Execute_Program(*t, "UTILS\\LENFIT16",
                              "one \"two words\" ;touch${IFS}pwned $(id) `id` >x |y",
                              t.path("work")));
  const QStringList lines = waitForLines(out);
  // One line for the working folder and seven for the arguments: the quotes join "two words" into
  // one argument and are themselves dropped.
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], t.path("work"));
  EXPECT_EQ(lines.mid(1),
            (QStringList{"one", "two words", ";touch${IFS}pwned", "$(id)", "`id`", ">x", "|y"}));
  // A shell would have run touch, with ${IFS} as the blank, and would have created x for the
  // redirection, both in the working folder.
  EXPECT_FALSE(QFile::exists(t.path("work/pwned")));
  EXPECT_FALSE(QFile::exists(t.path("work/x")));
}

TEST(ExecuteProgram, FailuresShowTheirReasonAndReturnFalse) {
  TestStation t;
  t.write("notes.txt", "not a program");
  t->settings.setValue("desktop/opener", "xdg-open");  // not absolute: refused
  const struct {
    QString path;
    QString dir;
    QString message;
  } cases[] = {
      {"missing.exe", "", "File not found."},
      {"nofolder\\missing.exe", "", "Invalid path."},
      {"G:\\lenfit16.exe", "", "Invalid path."},  // server drive not set up
      {"notes.txt", "no-such-folder", "Invalid path."},
      {"notes.txt", "", "No program is set up to open this file."},
  };
  // The file notes.txt exists, so its two rows get past the file check and fail later, on the
  // folder and on the refused opener.
  for (const auto& c : cases) {
    t.dialogs->expect(c.message, msgbox::Ok);
    EXPECT_FALSE(Execute_Program(*t, c.path, "", c.dir)) << c.path.toStdString();
    EXPECT_EQ(t.dialogs->seen().back().title, "Error running " + c.path);
  }
}

TEST(ExecuteProgram, DocumentsGoToTheConfiguredOpener) {
  TestStation t;
  const QString out = t.path("opened.txt");
  writeRecorder(t, "bin/opener", out);
  t->settings.setValue("desktop/opener", t.path("bin/opener"));
  t.write("utils/EMERGENCY.bat", "copy");

  // The plan alone shows the choices made: the spelling found on disk, not the one asked for, and
  // the station's folder where no working folder is given.
  const StartPlan plan = PlanProgramStart(*t, "utils\\emergency.bat", "", "");
  EXPECT_EQ(plan.program, t.path("bin/opener"));
  EXPECT_EQ(plan.arguments, QStringList{t.path("utils/EMERGENCY.bat")});
  EXPECT_EQ(plan.workingDir, t.dir.path());

  ASSERT_TRUE(Execute_Program(*t, "utils\\emergency.bat", "", ""));
  EXPECT_EQ(waitForLines(out).value(1), t.path("utils/EMERGENCY.bat"));
}

TEST(ExecuteProgram, OnlyPathsWithEasonStartInANormalWindow) {
  EXPECT_TRUE(StartsInNormalWindow("C:\\VRO\\SEASON.exe"));
  EXPECT_FALSE(StartsInNormalWindow("C:\\VRO\\season.exe"));  // letter case counts
  EXPECT_FALSE(StartsInNormalWindow("lenfit16.exe"));
}
