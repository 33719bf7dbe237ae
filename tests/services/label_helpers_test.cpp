/*
 * Checks the station helpers that close windows, read the station number, watch the wake-up file,
 * format version text and manage the tray icon. Tests that touch files build their own
 * TestStation, so files, expected message boxes and the clock start fresh in each. A box must be
 * expected before the call that raises it. The path that ends the program is a callback here, so
 * it only sets a flag and the test goes on.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "common/test_station.h"
#include "services/label_helpers.h"

namespace {
// An ignored close event makes QWidget::close() fail and leaves the window visible.
class StubbornScreen : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};
}  // namespace

TEST(LabelHelpers, UnloadAllFormsClosesEveryScreenThatAgrees) {
  QWidget a, b;
  StubbornScreen menu;
  a.show();
  b.hide();
  menu.show();
  UnloadAllForms();
  EXPECT_FALSE(a.isVisible());
  EXPECT_TRUE(menu.isVisible());  // refused
}

TEST(LabelHelpers, StationIdIsANumberOrTheProgramEnds) {
  const struct {
    const char* line;
    const char* id;
  } cases[] = {{"  7  \r\nrest", "7"}, {"12", "12"}, {"ABC", ""}, {"0", ""}};
  for (const auto& c : cases) {
    TestStation t;
    t.write("StatID.txt", c.line);
    bool ended = false;
    // An empty expected id marks a rejected line, which needs both the box and the end callback.
    // "0" is a number but lies below the range, so it fares like "ABC".
    if (*c.id == 0) t.dialogs->expect("Valid Station ID's must be an integer from 1 to 32000.", 1);
    EXPECT_EQ(GetStationID(*t, [&] { ended = true; }), c.id) << c.line;
    EXPECT_EQ(ended, *c.id == 0) << c.line;
  }
  TestStation missing;
  missing.dialogs->expect("53\r\nFile not found", 1);
  missing.dialogs->expect(
      "The Station ID on this workstation has been configured incorrectly.  Valid Station", 1);
  bool ended = false;
  EXPECT_EQ(GetStationID(*missing, [&] { ended = true; }), "");
  EXPECT_TRUE(ended);
}

TEST(LabelHelpers, WakeUpFileAndTimerMessage) {
  TestStation t;
  t.write("WakeUp.txt", "Please Wake Up now\r\n");
  EXPECT_TRUE(CheckNetUpFile(*t, false));
  EXPECT_FALSE(CheckNetUpFile(*t, true));
  EXPECT_EQ(t.read("WakeUp.txt"), "\r\n");
  EXPECT_FALSE(CheckNetUpFile(*t, false));

  // A missing file is waited for, a second at a time.
  QFile::remove(t.path("WakeUp.txt"));
  // The zero timer fires only when events are processed, so the file appears while CheckNetUpFile
  // is already waiting. One step of 1000 ms on the test clock is then enough.
  QTimer::singleShot(0, [&] { t.write("WakeUp.txt", "Wake Up"); });
  EXPECT_TRUE(CheckNetUpFile(*t, false));
  EXPECT_EQ(t.clock->elapsedMs(), 1000);

  t.write("StatID.txt", "old");
  MessageToExeTimer(*t, "GO", "T1");
  EXPECT_EQ(t.read("StatID.txt"), "T1\r\nGO\r\n");  // the same file whatever its case
}

TEST(LabelHelpers, VersionTextAndNameTables) {
  // The second part is padded to two digits and the third to four.
  EXPECT_EQ(FormatVersionString(3, 5, 12), "3.05.0012");
  EXPECT_EQ(FormatVersionString(3, 12, 1234), "3.12.1234");
  const TableNames names = InitTableNameArray();
  EXPECT_EQ(names.Swipe[19], "Swipe19");
  EXPECT_EQ(names.Orders[0], "Orders0");
  EXPECT_EQ(InitCriteria()[6], 10);
}

TEST(LabelHelpers, TrayIconActions) {
  QWidget owner;
  SysTrayIco("NIM_ADD", &owner, QIcon(), QString(70, 'x'));
  auto* icon = owner.findChild<QSystemTrayIcon*>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip().size(), 63);
  SysTrayIco("NIM_MODIFY", &owner, QIcon(), "tip");
  EXPECT_EQ(icon->toolTip(), "tip");
  SysTrayIco("NIM_REMOVE", &owner, QIcon(), "");  // no such action
  EXPECT_NE(owner.findChild<QSystemTrayIcon*>(), nullptr);
  SysTrayIco("NIM_DELETE", &owner, QIcon(), "");
  // No events are processed in between, so the icon must be gone when the call returns.
  EXPECT_EQ(owner.findChild<QSystemTrayIcon*>(), nullptr);
}
