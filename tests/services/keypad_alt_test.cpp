#include "services/keypad_alt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "common/test_station.h"

TEST(AlternativeKeypad, ReturnsTheConvertedEntry) {
  struct Case {
    qint16 code;
    QString typed;
    QString result;
    float value;
  } cases[] = {
      {1, "", "", 0},                  // untouched: the blank converts to nothing
      {1, "12 3/4", "12.75", 12.75},   // the value of the converted entry
      {73, "12 3/4", "12.75", 12.75},  // every code is converted
      {45, "123", "***", 123},         // masked: the digits reach only the value
  };
  for (const Case& c : cases) {
    TestStation t;
    t.dialogs->expect("", msgbox::Ok, c.typed);
    EXPECT_EQ(Show_New_Keypad(*t, {c.code}), c.result) << c.typed.toStdString();
    EXPECT_EQ(t->services.DIALOG_RESULT, c.result);
    EXPECT_FLOAT_EQ(t->services.KEYPAD_VALUE, c.value);
  }
}

TEST(AlternativeKeypad, WindowWritesNoFieldAndKeepsItsOwnKeystrokes) {
  TestStation t;
  QStringList written;
  t->services.KEYPAD_TARGETS[1] = {[&](const QString& s) { written << s; }, {}};
  t->services.KEYPAD_REQUEST = 1;
  frmNewKEYPAD pad(*t, {1});
  pad.show();
  pad.findChild<QPushButton*>("seven")->click();
  pad.findChild<QPushButton*>("point")->click();
  pad.findChild<QPushButton*>("five")->click();
  EXPECT_EQ(pad.entry->text(), "7.5");
  pad.findChild<QPushButton*>("enter")->click();
  EXPECT_EQ(t->services.DIALOG_RESULT, "7.5");
  EXPECT_FLOAT_EQ(t->services.KEYPAD_VALUE, 7.5f);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_TRUE(pad.entered());
}

TEST(AlternativeKeypad, ClosedWithoutEnterReturnsNothing) {
  TestStation t;
  t->services.DIALOG_RESULT = "earlier";
  t.dialogs->expect("", msgbox::Cancel);
  EXPECT_EQ(Show_New_Keypad(*t, {1}), "");
}
