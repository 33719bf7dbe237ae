#include "services/keypad.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "common/test_station.h"
#include "services/keypad_grid.h"

namespace {

// Records what ENTER writes into the fields registered for some codes.
struct Fields {
  std::map<int, QStringList> written;
  std::map<int, QString> current;

  void install(Station& st, std::initializer_list<int> codes) {
    for (int code : codes)
      st.services.KEYPAD_TARGETS[code] = {[this, code](const QString& text) {
                                            written[code] << text;
                                            current[code] = text;
                                          },
                                          [this, code] { return current[code]; }};
  }
};

// A keypad window driven directly, without a modal loop.
struct Pad {
  Pad(Station& st, KeypadRequest request)
      : window((Request_Keypad(st, request.code), st), request) {
    window.show();
  }
  ~Pad() { window.hide(); }

  void press(const QString& keys) {
    static const std::map<QChar, const char*> names = {
        {'0', "zero"},       {'1', "one"},        {'2', "two"},       {'3', "three"},
        {'4', "four"},       {'5', "five"},       {'6', "six"},       {'7', "seven"},
        {'8', "eight"},      {'9', "nine"},       {'.', "point"},     {'/', "SSCommand1"},
        {' ', "SSCommand2"}, {'-', "SSCommand3"}, {'_', "SSCommand4"}};
    for (QChar c : keys) window.findChild<QPushButton*>(names.at(c))->click();
  }
  void button(const char* name) { window.findChild<QPushButton*>(name)->click(); }
  // Keys of the physical keyboard; "\r" is Enter, "\b" Backspace, "\x7f" Delete (which
  // the keyboard hands over with that character).
  void type(const QString& keys) {
    for (QChar c : keys) {
      const int key = c == '\r'     ? Qt::Key_Return
                      : c == '\b'   ? Qt::Key_Backspace
                      : c == '\x7f' ? Qt::Key_Delete
                                    : Qt::Key_unknown;
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier,
                      key == Qt::Key_unknown || key == Qt::Key_Delete ? QString(c) : QString());
      QApplication::sendEvent(window.entry, &event);
    }
  }
  QString box() const { return window.entry->text(); }

  KEYPAD window;
};

}  // namespace

TEST(Keypad, EnterWritesEachCodeInItsFormat) {
  struct Case {
    int code;
    QString typed;
    QStringList expected;
    QString prefill = {};
    qint16 metric = 0;
  } cases[] = {
      {1, "12 3/4", {"12.75"}},
      {65, "12-3/4", {"12.75"}},
      {1, "", {"0.00"}},           // untouched: the blank converts to nothing, 0 is written
      {1, "", {"10.50"}, "10.5"},  // untouched pre-fill is written again, reformatted
      {1, "8", {"8.00"}, "10.5"},  // the first key replaces the pre-fill
      {5, "", {".000"}},
      {13, "", {""}},
      {22, "7", {"7"}},
      {12, "3", {"3"}},
      {36, "2.5", {"2.5"}},
      {77, "12 3/4", {"12.75"}},
      {777, "1000.5", {"1000.5"}},
      {28, "12 3/4", {"12 3/4"}},
      {72, "12 3/4", {"12 3/4"}},
      {72, "", {" "}},  // a text request writes the blank as it stands
      {61, "3.25", {"3.25"}},
      {64, "5", {"5.0 in."}},
      {67, "5", {"5.0 mm."}, {}, -1},
      {70, "96.5", {"0", "96.5"}},
      {71, "120", {"0", "120.0"}},
  };
  for (const Case& c : cases) {
    TestStation t;
    t->shell.params.METRIC = c.metric;
    Fields fields;
    fields.install(*t, {c.code});
    t.dialogs->expect("", msgbox::Ok, c.typed);
    EXPECT_TRUE(Show_Keypad(*t, {qint16(c.code), {}, wincolor::LightGrey, c.prefill}));
    EXPECT_EQ(fields.written[c.code], c.expected)
        << "code " << c.code << " '" << c.typed.toStdString() << "'";
    EXPECT_EQ(t->services.KEYPAD_REQUEST, c.code);  // kept after ENTER
  }
}

TEST(Keypad, CodesWithoutATargetOnlySetTheValue) {
  TestStation t;
  Fields fields;
  fields.install(*t, {1});
  t.dialogs->expect("", msgbox::Ok, "12 1/2");
  Show_Keypad(*t, {10});
  EXPECT_FLOAT_EQ(t->services.KEYPAD_VALUE, 12.5f);
  EXPECT_TRUE(fields.written.empty());
  // A code whose screen has not installed its field writes nothing either.
  t.dialogs->expect("", msgbox::Ok, "3");
  Show_Keypad(*t, {12});
  EXPECT_FLOAT_EQ(t->services.KEYPAD_VALUE, 3.0f);
  EXPECT_TRUE(fields.written.empty());
}

TEST(Keypad, MinimumPositionMovesTheMaximumInDisplayUnits) {
  struct Case {
    qint16 metric;
    float unitFactor;
    QString maximum, typed, minimum, newMaximum;
  } cases[] = {
      {-1, 25.4f, "1500.000", "300", "300.000", "1546.000"},  // 1500 - 10 * 25.4 + 300
      {0, 1.0f, "60.000", "12", "12.000", "62.000"},          // 60 - 10 + 12
  };
  for (const Case& c : cases) {
    TestStation t;
    t->machine.CURRENT_AXIS = 1;
    t->shell.params.METRIC = c.metric;
    t->shell.params.UNIT_FACTOR = c.unitFactor;
    t->shell.params.MINDIM[1] = 10;
    Fields fields;
    fields.install(*t, {5, 6});
    fields.current[6] = c.maximum;
    t.dialogs->expect("", msgbox::Ok, c.typed);
    Show_Keypad(*t, {5});
    EXPECT_EQ(fields.current[5], c.minimum);
    EXPECT_EQ(fields.current[6], c.newMaximum);
  }
}

TEST(Keypad, MaskedEntriesShowStarsAndArriveAsTheTypedNumber) {
  TestStation t;
  Fields fields;
  fields.install(*t, {45, 0});
  {
    Pad pad(*t, {45});
    pad.press("007");
    EXPECT_EQ(pad.box(), "***");
    pad.press("/ -_");  // ignored on the passkey codes
    EXPECT_EQ(pad.box(), "***");
    pad.type("\b");  // removes a star, not a collected digit
    EXPECT_EQ(pad.box(), "**");
    pad.button("enter");
  }
  EXPECT_EQ(fields.written[45], QStringList{"7"});
  {
    Pad pad(*t, {0});
    pad.press("12/3");  // code 0 shows the signs in clear
    EXPECT_EQ(pad.box(), "**/*");
    pad.button("CLEAR");
    pad.press("123456789");
    pad.button("enter");
  }
  // Long passkeys keep every digit instead of a rounded single-precision value.
  EXPECT_EQ(fields.written[0], QStringList{"123456789"});
  EXPECT_FLOAT_EQ(t->services.KEYPAD_VALUE, 123456789.0f);
}

TEST(Keypad, PhysicalKeysOfAMaskedEntryShowQuestionMarksAndAreNotRecorded) {
  TestStation t;
  Fields fields;
  fields.install(*t, {48});
  Pad pad(*t, {48});
  pad.type("517");
  EXPECT_EQ(pad.box(), "???");
  EXPECT_TRUE(t->services.KEYPAD_KEYSTROKES.isEmpty());
  pad.type("\r");
  EXPECT_EQ(fields.written[48], QStringList{"517"});
  EXPECT_FALSE(pad.window.isVisible());
}

TEST(Keypad, AKeypadClosedWithoutEnterLeavesNothingForTheNextEntry) {
  TestStation t;
  Fields fields;
  fields.install(*t, {49});
  {
    Pad pad(*t, {49});
    pad.press("12");
  }  // closed by other means
  t.dialogs->expect("", msgbox::Cancel);
  EXPECT_FALSE(Show_Keypad(*t, {49}));
  EXPECT_TRUE(fields.written.empty());
  t.dialogs->expect("", msgbox::Ok, "7");
  Show_Keypad(*t, {49});
  EXPECT_EQ(fields.written[49], QStringList{"7"});
}

TEST(Keypad, KeysReplaceTheSelectedEntryThenAppend) {
  TestStation t;
  Fields fields;
  fields.install(*t, {1});
  Pad pad(*t, {1, "ENTER CUT SIZE", wincolor::LightGrey, "10.5"});
  EXPECT_EQ(pad.window.SSPanel2->text(), "ENTER CUT SIZE");
  EXPECT_TRUE(pad.window.entry->hasSelectedText());
  pad.press("2");
  pad.type("4.5.");  // a second "." from the keyboard is dropped
  pad.press(".");    // the on-screen "." is not limited
  EXPECT_EQ(pad.box(), "24.5.");
  pad.button("CLEAR");
  pad.type("12 3/4");
  pad.button("enter");
  EXPECT_EQ(fields.written[1], QStringList{"12.75"});
}

TEST(Keypad, APointTakenBackWithBackspaceMayBeTypedAgain) {
  TestStation t;
  Fields fields;
  fields.install(*t, {1});
  Pad pad(*t, {1});
  pad.type("12.3\b\b.5");
  EXPECT_EQ(pad.box(), "12.5");
  pad.type("\b.");  // the point still in the box keeps a second one out
  EXPECT_EQ(pad.box(), "12.");
  pad.type("25\r");
  EXPECT_EQ(fields.written[1], QStringList{"12.25"});
}

TEST(Keypad, TheDeleteKeyTypesNothing) {
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 25;
  Fields fields;
  fields.install(*t, {1, 48});
  {
    Pad pad(*t, {1});
    pad.type(
        "12\x7f"
        "5\r");
  }
  EXPECT_EQ(fields.written[1], QStringList{"125.00"});  // not 12, cut short at a hidden character
  {
    Pad pad(*t, {48});
    pad.type(
        "51\x7f"
        "7\r");
  }
  EXPECT_EQ(fields.written[48], QStringList{"517"});
  Pad pad(*t, {73});
  pad.type(
      "^A1\x7f"
      "2\r");
  EXPECT_EQ(t->services.DIALOG_RESULT, "^A12");
}

TEST(Keypad, BarCodeHandOverOnBuild25) {
  for (qint16 build : {qint16(25), qint16(0)}) {
    TestStation t;
    t->shell.machineRecord.Mfg_Number = build;
    t->services.KEYPAD_KEYSTROKES = "left over";
    Pad pad(*t, {73, "ENTER ORDER NUMBER"});
    EXPECT_TRUE(t->services.KEYPAD_KEYSTROKES.isEmpty());  // cleared at every show
    pad.type("^A12345\r");
    if (build == 25) {
      EXPECT_EQ(t->services.DIALOG_RESULT, "^A12345");
      EXPECT_TRUE(t->services.KEYPAD_KEYSTROKES.isEmpty());
    } else {
      EXPECT_EQ(t->services.DIALOG_RESULT, "^A12345");  // the typed entry
      EXPECT_EQ(t->services.KEYPAD_KEYSTROKES, "^A12345");
    }
  }
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 25;
  Pad pad(*t, {73});
  pad.press("55");  // the on-screen keys are no bar code
  pad.type("..");   // code 73 takes every "."
  pad.button("enter");
  EXPECT_EQ(t->services.DIALOG_RESULT, "55..");
}

TEST(Keypad, TargetIsWrittenAfterTheWindowIsHiddenSoItMayRequestAgain) {
  TestStation t;
  QStringList order;
  Pad* first = nullptr;
  t->services.KEYPAD_TARGETS[50] = {[&](const QString& text) {
                                      order << "50:" + text;
                                      EXPECT_FALSE(first->window.isVisible());
                                      t.dialogs->expect("", msgbox::Ok, "4321");
                                      Show_Keypad(*t, {51});
                                    },
                                    {}};
  t->services.KEYPAD_TARGETS[51] = {[&](const QString& text) { order << "51:" + text; }, {}};
  Pad pad(*t, {50});
  first = &pad;
  pad.press("4321");
  pad.button("enter");
  EXPECT_EQ(order, (QStringList{"50:4321", "51:4321"}));
}

TEST(Passkeys, MatchOnTheTypedDigitsAndNeverOnNothing) {
  struct Case {
    QString entry, key;
    bool matches;
  } cases[] = {
      {"517", "517", true},
      {"0517", "517", true},
      {"518", "517", false},
      {"123456789", "123456789", true},
      {"123456788", "123456789", false},
      {"", "517", false},
      {" ", "517", false},
      {"0", "0", false},
      {"", "", false},
      {"abc", "517", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Passkey_Matches(c.entry, c.key), c.matches)
        << c.entry.toStdString() << " / " << c.key.toStdString();
  EXPECT_FALSE(Passkey_Matches("0", qint64(0)));  // no operator passkey
  EXPECT_FALSE(Passkey_Matches("", qint64(0)));
  EXPECT_TRUE(Passkey_Matches("1234", qint64(1234)));
  EXPECT_EQ(Passkey_Text("007"), "7");
  EXPECT_EQ(Passkey_Text("12.50"), "12.5");
}

// Both keypads fill the screen by their own size, also where no window manager applies
// their full-screen state: the prompt strip spans the screen and the keys stand on it,
// not in a corner of a window of design size.
TEST(Keypad, BothKeypadsFillTheScreenWithoutAWindowManager) {
  TestStation t;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Pad pad(*t, {1, "ENTER LENGTH"});
  t->services.KEYPAD_REQUEST = 1;
  frmKEYPAD2 grid(*t);
  grid.show();
  QApplication::processEvents();
  const struct {
    QWidget* window;
    QWidget* keys;
  } cases[] = {{&pad.window, pad.window.SSPanel1}, {&grid, grid.SSPanel1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window->metaObject()->className());
    EXPECT_EQ(c.window->size(), screen.size());
    EXPECT_TRUE(c.window->rect().contains(c.keys->geometry()));
  }
  EXPECT_EQ(pad.window.SSPanel2->width(), screen.width());
  grid.hide();
}
