#include "services/keypad_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/test_station.h"

namespace {

// What DONE writes on the single-position screen.
struct Screen {
  QString status, cutSize, statusBar;
  int axis = -1;
  QStringList pattern;

  void install(Station& st) {
    GridKeypadTargets& out = st.services.GRID_KEYPAD_TARGETS;
    out.status = [this](int a, const QString& s) { axis = a, status = s; };
    out.cutSize = [this](int, const QString& s) { cutSize = s; };
    out.statusBar = [this](const QString& s) { statusBar = s; };
    out.patternRecord = [this](const QStringList& l) { pattern = l; };
  }
};

struct Grid {
  explicit Grid(Station& st, qint16 code = 1) : window((st.services.KEYPAD_REQUEST = code, st)) {
    window.show();
  }
  ~Grid() { window.hide(); }

  void button(const char* name) { window.findChild<QPushButton*>(name)->click(); }
  // Entries typed on the on-screen keys, each followed by ENTER.
  void enter(const QStringList& values) {
    static const std::map<QChar, const char*> names = {
        {'0', "zero"},  {'1', "one"},        {'2', "two"},       {'3', "three"}, {'4', "four"},
        {'5', "five"},  {'6', "six"},        {'7', "seven"},     {'8', "eight"}, {'9', "nine"},
        {'.', "point"}, {' ', "SSCommand6"}, {'/', "SSCommand5"}};
    for (const QString& v : values) {
      for (QChar c : v) button(names.at(c));
      button("enter");
    }
  }
  void key(int key, const QString& text = {}, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(window.entry, &event);
  }
  QStringList list() { return window.model().list; }
  QString prompt() const { return window.Text1->text(); }

  frmKEYPAD2 window;
};

}  // namespace

// The grid is typed in the display unit; the minimum part size adds the material and axis
// values (inches) in that unit too.
TEST(GridKeypad, SpacingsWithinThePartAreHandedToTheSinglePositionScreen) {
  const struct {
    bool metric;
    QStringList grid;
    const char* status;
    const char* minimum;
  } cases[] = {
      {false, {"100", "30", "30", "30"}, "100 / 30/30/30/", "112.5"},
      {true, {"2540", "762", "762", "762"}, "2540 / 762/762/762/", "2857.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metric);
    TestStation t;
    t->machine.CURRENT_AXIS = 1;
    Parameters& p = t->shell.params;
    p.MAT_SAW_KERF[1] = 0.25f, p.MAT_OFFSET[1] = 1, p.MINDIM[1] = 10.5f, p.MAT_TRIM[1] = 0.5f;
    if (c.metric) p.METRIC = 1, p.UNIT_FACTOR = 25.4f;
    Screen screen;
    screen.install(*t);
    Grid grid(*t, 65);
    EXPECT_EQ(grid.prompt(), "Enter Overall Grid Length.");
    grid.enter(c.grid);
    EXPECT_EQ(grid.prompt(), "ENTER THE SPACING TO NOTCH 4");
    grid.button("sscmdDONE");
    EXPECT_TRUE(grid.window.closedByDone());
    EXPECT_EQ(screen.axis, 1);
    EXPECT_EQ(screen.status, c.status);
    EXPECT_EQ(screen.cutSize, c.grid.first());
    EXPECT_EQ(screen.statusBar, QString("PRESS START....Minimum Part Size = ") + c.minimum);
  }
}

TEST(GridKeypad, RefusesNotchesPastThePartAndStaysOpen) {
  TestStation t;
  Screen screen;
  screen.install(*t);
  Grid grid(*t);
  grid.enter({"100", "30", "30", "30", "30"});
  const QString prompt = grid.prompt();
  t.dialogs->expect("NOTCHES EXCEED PART LENGTH", msgbox::Ok);
  grid.button("sscmdDONE");
  EXPECT_FALSE(grid.window.closedByDone());
  EXPECT_TRUE(grid.list().isEmpty());
  EXPECT_EQ(grid.prompt(), prompt);
  EXPECT_EQ(t->services.MSG_ANSWER, msgbox::Ok);
  EXPECT_TRUE(screen.status.isEmpty());
}

TEST(GridKeypad, AbsoluteModeComparesOnlyTheLastDistance) {
  for (const QString& last : {QString("50"), QString("110")}) {
    TestStation t;
    t->shell.params.ABSOLUTE_FAB = -1;
    Screen screen;
    screen.install(*t);
    Grid grid(*t);
    grid.enter({"100", "20", "110", last});
    EXPECT_EQ(grid.prompt(), "ENTER THE DISTANCE TO NOTCH 4");
    if (last == "110") t.dialogs->expect("NOTCHES EXCEED PART LENGTH", msgbox::Ok);
    grid.button("sscmdDONE");
    EXPECT_EQ(grid.window.closedByDone(), last == "50");
    if (last == "50") EXPECT_EQ(screen.status, "100 / 20/110/50/");
  }
}

TEST(GridKeypad, ZeroEntriesCountButStayOutOfTheStatus) {
  TestStation t;
  Screen screen;
  screen.install(*t);
  Grid grid(*t);
  grid.enter({"120", "10", "0", "20"});
  EXPECT_EQ(grid.prompt(), "ENTER THE SPACING TO NOTCH 4");
  grid.enter({"12 3/4"});
  EXPECT_EQ(grid.list().last(), "12.75");
  grid.button("sscmdDONE");
  EXPECT_EQ(screen.status, "120 / 10/20/12.75/");
}

TEST(GridKeypad, HoldsAtMostTwentyFiveEntries) {
  TestStation t;
  Grid grid(*t);
  for (int i = 0; i < 26; ++i) grid.enter({"1"});
  EXPECT_EQ(grid.list().size(), 25);
  EXPECT_EQ(grid.prompt(), "ENTER THE SPACING TO NOTCH 25");
  grid.button("SSCommand4");  // INS on a full list drops the last entry
  EXPECT_EQ(grid.list().size(), 25);
  EXPECT_EQ(grid.list().first(), "0");
}

TEST(GridKeypad, InsertAndDeleteEditTheList) {
  TestStation t;
  Grid grid(*t);
  grid.enter({"100", "30"});
  grid.button("SSCommand4");  // nothing selected: "0" goes to the top
  EXPECT_EQ(grid.list(), (QStringList{"0", "100", "30"}));
  EXPECT_EQ(grid.prompt(), "ENTER THE SPACING TO NOTCH 3");
  grid.enter({"90"});  // replaces the inserted entry
  EXPECT_EQ(grid.list(), (QStringList{"90", "100", "30"}));
  grid.window.lstList1->setCurrentRow(1);
  grid.button("SSCommand3");
  EXPECT_EQ(grid.list(), (QStringList{"90", "30"}));
  EXPECT_EQ(grid.window.lstList1->currentRow(), 1);  // the last entry is selected
  grid.key(Qt::Key_Delete, {}, QEvent::KeyRelease);
  grid.key(Qt::Key_Delete, {}, QEvent::KeyRelease);
  EXPECT_TRUE(grid.list().isEmpty());
  EXPECT_EQ(grid.prompt(), "ENTER THE OVERALL GRID LENGTH. ");
}

TEST(GridKeypad, KeyboardEnterOnAnEmptyBoxRunsDone) {
  TestStation t;
  Screen screen;
  screen.install(*t);
  {
    Grid grid(*t);
    grid.key(Qt::Key_Return);
    EXPECT_TRUE(grid.window.closedByDone());
    EXPECT_TRUE(screen.cutSize.isEmpty());
  }
  Grid grid(*t);
  grid.button("enter");  // the on-screen ENTER adds a 0 instead
  EXPECT_EQ(grid.list(), QStringList{"0"});
  for (QString c : {"4", "8", "x"}) grid.key(Qt::Key_unknown, c);
  grid.key(Qt::Key_Backspace);
  grid.key(Qt::Key_Return);
  EXPECT_EQ(grid.list(), (QStringList{"0", "48"}));
}

// A length typed on a keyboard (or scanned) with a dash between the inches and the fraction
// is the length it says; the dash was dropped, and 35-7/16 was entered as 357/16, 22.3125.
// A dash before any digit makes no negative length.
TEST(GridKeypad, KeyboardFractionWithADash) {
  TestStation t;
  Grid grid(*t);
  for (const QString typed : {"35-7/16", "-5", "12 - 1/2"}) {
    for (QChar c : typed) {
      if (c == ' ')
        grid.key(Qt::Key_Space, " ");
      else
        grid.key(Qt::Key_unknown, QString(c));
    }
    grid.key(Qt::Key_Return);
  }
  EXPECT_EQ(grid.list(), (QStringList{"35.4375", "5", "12.5"}));
}

TEST(GridKeypad, PatternModeFillsThePatternRecord) {
  TestStation t;
  Screen screen;
  screen.install(*t);
  Grid grid(*t, 28);
  grid.enter({"10", "20"});
  grid.button("sscmdDONE");
  ASSERT_EQ(screen.pattern.size(), 25);
  EXPECT_EQ(screen.pattern.mid(0, 3), (QStringList{"10", "20", "0"}));
  EXPECT_TRUE(screen.status.isEmpty());
}

TEST(GridKeypad, ThroughTheSeam) {
  TestStation t;
  Screen screen;
  screen.install(*t);
  t.dialogs->expect("", msgbox::Ok, "100\n30\n30");
  Show_Grid_Keypad(*t, 1);
  EXPECT_EQ(screen.status, "100 / 30/30/");
  t.dialogs->expect("", msgbox::Ok, "10\n30");
  t.dialogs->expect("NOTCHES EXCEED PART LENGTH", msgbox::Ok);
  screen.status.clear();
  Show_Grid_Keypad(*t, 1);
  EXPECT_TRUE(screen.status.isEmpty());
}
