/*
 * Checks the log writers: which file must exist before they write, where the line goes, how it is
 * stamped, and what happens when the file is large, cannot be opened or has no room. Writers with
 * the same shape share the kLogs table, so one test body covers them all. Stamps come from the
 * station's clock, which stands still unless a test moves it, so whole lines can be compared.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "common/file_size_limit.h"
#include "common/test_station.h"
#include "services/logs.h"

namespace {

using Writer = std::function<void(Station&, const QString&)>;

// A writer stays silent until switchFile exists, and then adds its line to target. The two are
// often the same file, but the error and button logs are switched on by the debug file and written
// elsewhere.
struct LogCase {
  const char* name;
  Writer write;
  const char* switchFile;
  const char* target;
  const char* separator;
};

const LogCase kLogs[] = {
    {"motion", Write_Motion_Log, "MOTION.LOG", "MOTION.LOG", "->"},
    {"status", Write_Status_Log, "STATUS.LOG", "STATUS.LOG", "->"},
    {"error", Write_Error_Log, "DEBUG.txt", "error.log", "->"},
    {"debug", DEBUG_MSG, "debug.txt", "debug.txt", "  "},
    {"button", RECORD_BUTTON, "debug.txt", "BUTTON.LOG", "  "},
};

// Moves the clock to a time on 12/13/2026. Tests that never call this see its starting value,
// 12/14/2026 9:00:00 AM.
void at(TestStation& t, int hour, int minute, int second) {
  t.clock->setNow(QDateTime(QDate(2026, 12, 13), QTime(hour, minute, second)));
}

TEST(Logs, WrittenOnlyWhileTheSwitchFileExists) {
  for (const auto& log : kLogs) {
    TestStation t;
    log.write(*t, "NOTHING");
    // A writer that is switched off must not create its switch file or its target.
    EXPECT_TRUE(QDir(t.dir.path()).isEmpty()) << log.name;

    t.write(log.switchFile, "");
    at(t, 17, 26, 0);
    log.write(*t, "VERIFY MOVE0");
    at(t, 9, 5, 3);
    log.write(*t, "P=4 STOP");
    // The stamp has no leading zero in the hour but two digits for minutes and seconds, so 9, 5, 3
    // gives 9:05:03 AM.
    const QByteArray expected = QByteArray("12/13/2026-5:26:00 PM") + log.separator +
                                "VERIFY MOVE0\r\n12/13/2026-9:05:03 AM" + log.separator +
                                "P=4 STOP\r\n";
    EXPECT_EQ(t.read(log.target), expected) << log.name;
  }
}

TEST(Logs, FileNamesIgnoreLetterCase) {
  TestStation t;
  t.write("motion.log", "old\r\n");
  t.write("DEBUG.TXT", "");
  Write_Motion_Log(*t, "A");
  DEBUG_MSG(*t, "B");
  const QStringList files = QDir(t.dir.path()).entryList(QDir::Files);
  // Lines go into the files as they are spelled on disk; a second file in the writer's own
  // spelling would show up here.
  EXPECT_EQ(files, QStringList({"DEBUG.TXT", "motion.log"}));
  EXPECT_TRUE(t.read("motion.log").startsWith("old\r\n12/14/2026-9:00:00 AM->A"));
  EXPECT_EQ(t.read("DEBUG.TXT"), "12/14/2026-9:00:00 AM  B\r\n");
}

TEST(Logs, CrushTextsGoToTheirOwnLog) {
  TestStation t;
  t.write("DEBUG.txt", "");
  Write_Error_Log(*t, "CRUSH MOVE - 12");
  // CRUSH in capitals anywhere in the text sends the line to CRUSH.log. This one qualifies by its
  // later word, while the all lower-case text below stays in error.log.
  Write_Error_Log(*t, "crush is not CRUSH-free");
  Write_Error_Log(*t, "SET TO DEMO - Unable to Validate");
  Write_Error_Log(*t, "crush lower case");
  EXPECT_EQ(t.read("CRUSH.log").count('\n'), 2);
  EXPECT_EQ(t.read("error.log"),
            "12/14/2026-9:00:00 AM->SET TO DEMO - Unable to Validate\r\n"
            "12/14/2026-9:00:00 AM->crush lower case\r\n");
}

TEST(Logs, ProgramLogHoldsOnlyTheLastLine) {
  TestStation t;
  Write_Program_Log(*t, "14");
  EXPECT_FALSE(QFile::exists(t.path("program.log")));
  t.write("program.log", "");
  // The log is its own switch, and each write replaces its whole content, so 14 is gone once 15 is
  // written.
  Write_Program_Log(*t, "14");
  at(t, 12, 0, 0);
  Write_Program_Log(*t, "15");
  EXPECT_EQ(t.read("program.log"), "12/13/2026-12:00:00 PM->15\r\n");
}

TEST(Logs, StartStopLogIsAlwaysWrittenAndRestartedWhenLarge) {
  TestStation t;
  Write_Start_Stop_Log(*t, "Start-12/13/2026 5:26:00 PM");
  EXPECT_EQ(t.read("START_STOP.log"), "Start-12/13/2026 5:26:00 PM\r\n");

  // Exactly 100000 bytes is still within the limit, so the line is added: EXIT-1 with its line end
  // is 8 bytes. One byte more and the old content is dropped before writing.
  t.write("START_STOP.log", QByteArray(100000, 'x'));
  Write_Start_Stop_Log(*t, "EXIT-1");
  EXPECT_EQ(t.read("START_STOP.log").size(), 100000 + 8);

  t.write("START_STOP.log", QByteArray(100001, 'x'));
  Write_Start_Stop_Log(*t, "Start-2");
  EXPECT_EQ(t.read("START_STOP.log"), "Start-2\r\n");
}

TEST(Logs, AnUnwritableLogNeverFailsTheCaller) {
  TestStation t;
  t.write("DEBUG.txt", "");
  // A folder bearing the log's name cannot be opened for writing, which forces the failure.
  ASSERT_TRUE(QDir(t.dir.path()).mkdir("error.log"));
  ASSERT_TRUE(QDir(t.dir.path()).mkdir("START_STOP.log"));
  ASSERT_TRUE(QDir(t.dir.path()).mkdir("MOTION.LOG"));  // switch on, target unopenable
  EXPECT_NO_THROW(Write_Error_Log(*t, "X"));
  EXPECT_NO_THROW(Write_Start_Stop_Log(*t, "X"));
  EXPECT_NO_THROW(Write_Motion_Log(*t, "X"));
  // The writer must not remove what stands in its way.
  EXPECT_TRUE(QFileInfo(t.path("error.log")).isDir());
}

// A line the disk has no room for is left out whole: its first part stayed in the log, and the
// next line ran on from it.
TEST(Logs, ALineWithoutRoomLeavesNoHalfLine) {
  std::vector<std::pair<const char*, Writer>> logs;
  for (const auto& log : kLogs) logs.emplace_back(log.target, log.write);
  logs.emplace_back("START_STOP.log", Write_Start_Stop_Log);
  for (const auto& [target, write] : logs) {
    SCOPED_TRACE(target);
    TestStation t;
    // This list carries only target and writer, so every switch file is created. The start and
    // stop log needs none.
    for (const auto& log : kLogs) t.write(log.switchFile, "");
    write(*t, "FIRST");
    const QByteArray before = t.read(target);
    ASSERT_TRUE(before.endsWith("FIRST\r\n"));
    // Ten bytes past the present size hold the beginning of the new line but not all of it, so a
    // plain write could leave a fragment.
    EXPECT_EQ(Run_With_File_Limit(rlim_t(before.size() + 10),
                                  [&] {
                                    write(*t, "A LINE LONGER THAN THE ROOM LEFT");
                                    return true;
                                  }),
              true);
    EXPECT_EQ(t.read(target).toStdString(), before.toStdString());
    write(*t, "NEXT");
    // The clock has not moved, so the second line equals the first with NEXT in place of FIRST,
    // stamp included.
    EXPECT_EQ(t.read(target).toStdString(),
              (before + QByteArray(before).replace("FIRST", "NEXT")).toStdString());
  }
}

// MERGE.log is always written, the stamp after the text; a line without room is left out whole.
TEST(Logs, MergeLogLinesGoInWhole) {
  TestStation t;
  Write_Merge_Log(*t, "MERGING C:\\ORDERS\\A.CSV");
  const QByteArray before = t.read("MERGE.log");
  // This stamp has two blanks between date and time, and the line ends in a bare line feed.
  EXPECT_EQ(before.toStdString(), "MERGING C:\\ORDERS\\A.CSV -- 12/14/2026  9:00:00 AM\n");
  EXPECT_TRUE(Run_With_File_Limit(rlim_t(before.size() + 10), [&] {
    Write_Merge_Log(*t, "UPDATING A LINE LONGER THAN THE ROOM LEFT");
    return true;
  }));
  EXPECT_EQ(t.read("MERGE.log").toStdString(), before.toStdString());
}

TEST(Logs, StampsUseTheUsRegionalFormat) {
  // On the 12-hour clock midnight is 12 AM and noon is 12 PM; hour 0 never appears.
  const std::pair<QTime, const char*> cases[] = {{QTime(0, 0, 0), "12:00:00 AM"},
                                                 {QTime(12, 0, 5), "12:00:05 PM"},
                                                 {QTime(23, 59, 59), "11:59:59 PM"},
                                                 {QTime(7, 4, 9), "7:04:09 AM"}};
  for (const auto& [time, expected] : cases) {
    EXPECT_EQ(LongTimeText(QDateTime(QDate(2026, 1, 2), time)), expected);
  }
  EXPECT_EQ(ShortDateText(QDateTime(QDate(2026, 1, 2), QTime())), "1/2/2026");
}

}  // namespace
