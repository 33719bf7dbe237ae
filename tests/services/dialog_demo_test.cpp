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
