#include "services/dialog_demo.h"
#include "services/keypad.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "common/test_station.h"

namespace {

QPushButton* buttonNamed(QWidget* w, const QString& caption) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

}  // namespace

TEST(DialogDemo, OpensDialogsAndRestoresTheFieldsItBorrowed) {
  TestStation t;
  QStringList written;
  t->services.KEYPAD_TARGETS[1] = {[&](const QString& s) { written << s; }, {}};
  QWidget* demo = Open_Dialog_Demo(*t);
  auto* log = demo->findChild<QPlainTextEdit*>("log");

  t.dialogs->expect("ENTER CUT SIZE", msgbox::Ok, "12 3/4");
  buttonNamed(demo, "KEYPAD: CUT SIZE")->click();
  EXPECT_TRUE(log->toPlainText().contains("code 1 wrote '12.75'"));
  t.dialogs->expect("CHECK WASTE BIN!", msgbox::Ok);
  buttonNamed(demo, "MESSAGE (WARNING)")->click();
  EXPECT_TRUE(log->toPlainText().contains("VROMSG returned 'CHECK WASTE BIN!'"));
  EXPECT_TRUE(written.isEmpty());

  delete demo;
  t.dialogs->expect("", msgbox::Ok, "8");
  Show_Keypad(*t, {1});
  EXPECT_EQ(written, QStringList{"8.00"});
}

// The demo's stand-in fields are there only while its keypad is up: a second demo window
// closed after the first, or a screen closed while the demo was open, leaves no field of a
// window that is gone.
TEST(DialogDemo, ClosedWindowsLeaveNoFieldBehind) {
  TestStation t;
  QWidget* first = Open_Dialog_Demo(*t);
  QWidget* second = Open_Dialog_Demo(*t);
  delete first;
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "517");
  buttonNamed(second, "KEYPAD: PASSKEY")->click();
  EXPECT_TRUE(second->findChild<QPlainTextEdit*>("log")->toPlainText().contains("wrote '517'"));
  delete second;
  EXPECT_EQ(t->services.KEYPAD_TARGETS.count(KP_MENU_PASSKEY), 0u);

  // A screen's field, gone with the screen while the demo was open, stays gone.
  t->services.KEYPAD_TARGETS[KP_CUT_SIZE_1] = {[](const QString&) {}, {}};
  t->services.GRID_KEYPAD_TARGETS.status = [](int, const QString&) {};
  QWidget* demo = Open_Dialog_Demo(*t);
  t->services.KEYPAD_TARGETS.erase(KP_CUT_SIZE_1);
  t->services.GRID_KEYPAD_TARGETS = {};
  delete demo;
  EXPECT_EQ(t->services.KEYPAD_TARGETS.count(KP_CUT_SIZE_1), 0u);
  EXPECT_FALSE(t->services.GRID_KEYPAD_TARGETS.status);
}
