#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/frm_window.h"
#include "cutlists/muntin_grid.h"
#include "platform/db/database.h"

namespace {

// Inch mode, cut back 7/8, grid width 0.72, deduct 0.354; 36 by 48, 3 lites wide, 4 high.
MuntinWindow window36x48(int quantity = 2) {
  MuntinWindow w;
  w.order = "ORDER-1";
  w.part = "MUNTIN";
  w.finish = "WHITE";
  w.bin = " B1 ";
  w.quantity = quantity;
  w.width = 36;
  w.height = 48;
  w.litesWide = 3;
  w.litesHigh = 4;
  w.gridWidth = 0.72;
  w.gridDeduct = 0.354;
  w.cutback = 0.875;
  return w;
}

// LENGTH/QTY/REMARKS of each row.
QStringList bars(const std::vector<CUTLIST_RECORD>& rows) {
  QStringList out;
  for (const auto& r : rows)
    out << QString::number(double(r.LENGTH)) + "/" + QString::number(r.QTY) + "/" + r.REMARKS;
  return out;
}

const QString kInch = "###0.0##";

frmWINDOW* shownWindowScreen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<frmWINDOW*>(w); s && s->isVisible()) return s;
  return nullptr;
}

// A new list GRIDS shown on the cut-list screen, for the window screen to add to.
frmCUTLIST& gridsListShown(TestStation& t) {
  QString name = "GRIDS";
  EXPECT_EQ(CREATE_CUTLIST_TABLE(*t, name), "GRIDS");
  frmCUTLIST& list = cutlistScreen(*t);
  list.bindList("GRIDS");
  return list;
}

// An operator's tap into a box, then the keys typed there.
void tapAndType(QLineEdit* box, const QString& keys) {
  // The tap's press gives the focus before the box itself sees the press.
  box->setFocus(Qt::MouseFocusReason);
  const QPointF at = QRectF(box->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, box->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &event);
  }
  QCoreApplication::processEvents();
  for (const QChar c : keys) {
    QKeyEvent key(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &key);
  }
}

}  // namespace

TEST(MuntinGrid, NotchStyleBarsRunTheFullSize) {
  const auto rows = muntinRows(window36x48(), {}, kInch);
  const QString h = "35.125/2/\\11.588\\11.948\\";
  const QString v = "47.125/2/\\11.601\\11.961\\11.961\\";
  EXPECT_EQ(bars(rows), QStringList({h, h, h, v, v}));
  EXPECT_EQ(rows[0].BIN_INFO, "B1");
  EXPECT_EQ(rows[0].MACHINE, 1);

  MuntinWindow w = window36x48();
  w.litesWide = 2;
  w.litesHigh = 1;
  w.heightOffset = 1;
  EXPECT_EQ(bars(muntinRows(w, {}, kInch)), QStringList({"46.125/2/\\\\"}));
}

TEST(MuntinGrid, FishMouthCutsPiecesBetweenTheVerticalBars) {
  const MuntinStyle equalLength{true, true};
  const auto rows = muntinRows(window36x48(5), equalLength, kInch);
  QStringList want(9, "11.472/1/\\");
  want << "47.125/5/\\11.781\\11.781\\11.781\\"
       << "47.125/5/\\11.781\\11.781\\11.781\\";
  EXPECT_EQ(bars(rows), want);

  // Equal lites: the outer pieces reach half a crossing less into the bar.
  const MuntinStyle equalLite{true, false};
  const QString outer = "11.411/1/\\", inner = "11.594/1/\\";
  const QString vertical = "47.125/2/\\11.601\\11.961\\11.961\\";
  EXPECT_EQ(bars(muntinRows(window36x48(), equalLite, kInch)),
            QStringList({outer, outer, outer, inner, inner, inner, outer, outer, outer, vertical,
                         vertical}));
}

TEST(MuntinGrid, ChecksInTheirOrder) {
  struct Case {
    std::function<void(MuntinWindow&)> set;
    MuntinStyle style;
    QString message, control;
  };
  const std::vector<Case> cases{
      {[](MuntinWindow& w) { w.width = 0; }, {}, "PLEASE ENTER WIDTH", "txtWidth"},
      {[](MuntinWindow& w) { w.height = -1; }, {}, "PLEASE ENTER HEIGHT", "txtHeight"},
      {[](MuntinWindow& w) { w.litesHigh = 0; },
       {},
       "PLEASE ENTER THE NUMBER OF VERTICAL LITES",
       "txtVertLites"},
      {[](MuntinWindow& w) { w.litesWide = 0; },
       {},
       "PLEASE ENTER THE NUMBER OF HORIZONTAL LITES",
       "txtHorzLites"},
      {[](MuntinWindow& w) { w.litesWide = w.litesHigh = 1; },
       {},
       "BOTH HORIZONTAL AND VERTICAL LITES CANNOT BE ONE",
       "txtHorzLites"},
      {[](MuntinWindow& w) { w.gridDeduct = 0; },
       {true, true},
       "PLEASE ENTER THE MUNTIN DEDUCTION",
       "txtBarDeduct"},
      {[](MuntinWindow& w) { w.gridWidth = 0; },
       {true, false},
       "PLEASE ENTER THE MUNTIN WIDTH",
       "txtGridWidth"},
  };
  for (const Case& c : cases) {
    MuntinWindow w = window36x48();
    c.set(w);
    const auto refusal = checkMuntinWindow(w, c.style);
    ASSERT_TRUE(refusal) << c.message.toStdString();
    EXPECT_EQ(refusal->message, c.message);
    EXPECT_EQ(refusal->control, c.control);
  }
  // The deduction and the width matter only where the style uses them.
  MuntinWindow w = window36x48();
  w.gridDeduct = 0;
  w.gridWidth = 0;
  EXPECT_FALSE(checkMuntinWindow(w, {}));
  EXPECT_FALSE(checkMuntinWindow(window36x48(), {true, true}));
}

// The screen adds a window's rows to the list that the cut-list screen shows.
TEST(MuntinGrid, WindowScreenAddsToTheShownList) {
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 7;
  t->shell.params.CUTBACK = 0.875f;
  frmCUTLIST& list = gridsListShown(t);

  Open_Window_Screen(*t);
  frmWINDOW* screen = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<frmWINDOW*>(w)) screen = s;
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->box("txtOrder")->text(), "REMAKE ORDER");  // build 7: a short list name
  screen->box("txtOrder")->setText("SHORT");
  // Every form of a fraction is read as its decimal when the box is left (a backslash for the
  // bar read as 351).
  for (const QString typed : {"35 1\\2", "35-1/2", "35 1/2\"", "35 1/2"}) {
    screen->box("txtWidth")->setText(typed);
    screen->leaveBox("txtWidth");
    EXPECT_EQ(screen->box("txtWidth")->text(), "35.5") << typed.toStdString();
  }
  ASSERT_TRUE(screen->AddToList_Click());
  const auto rows = readCutlistRows(*t, "GRIDS");
  ASSERT_EQ(rows.size(), 5u);  // three lites wide and four high by default
  EXPECT_EQ(rows[0].ORDER, "REMAKE ORDER");
  EXPECT_EQ(rows[0].FINISH, "REMAKE");
  EXPECT_EQ(rows[0].LENGTH, 34.625f);
  EXPECT_EQ(list.model()->rowCount(), 5);

  // A window too small for its cut back adds nothing.
  screen->box("txtWidth")->setText("0.5");
  t.dialogs->expect("THE WINDOW WAS NOT ADDED.\nTHE LENGTH", msgbox::Ok);
  EXPECT_FALSE(screen->AddToList_Click());
  EXPECT_EQ(readCutlistRows(*t, "GRIDS").size(), 5u);
  Unload_Window_Screen();
  delete &list;
}

// Unloading the screen (GO on a notcher) while a changed box still has the focus: the box
// loses the focus while the screen is taken down, and that must reach neither the half
// destroyed screen nor the settings.
TEST(MuntinGrid, WindowScreenUnloadedWhileABoxHasTheFocus) {
  TestStation t;
  t->shell.params.GRID_WIDTH = 0.75f;
  Open_Window_Screen(*t);
  frmWINDOW* screen = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<frmWINDOW*>(w)) screen = s;
  ASSERT_TRUE(screen);
  QApplication::setActiveWindow(screen);
  QLineEdit* grid = screen->box("txtGridWidth");
  grid->setFocus();
  grid->selectAll();
  grid->insert("1 1/2");
  ASSERT_EQ(QApplication::focusWidget(), grid);
  const QPointer<frmWINDOW> unloaded(screen);
  Unload_Window_Screen();
  EXPECT_FALSE(unloaded);
  EXPECT_EQ(t->shell.params.GRID_WIDTH, 0.75f);
}

// ADD TO LIST waits for a refusal's message or in its pause after the rows, and taps are
// handled meanwhile: a GO (which unloads the screen) or a new ENTER WINDOW then must not
// delete the screen under the adding.
TEST(MuntinGrid, WindowScreenUnloadedWhileAddingWaits) {
  struct Case {
    const char* what;
    bool refused;  // the tap lands while the refusal's message waits, else in the pause
    bool reopen;   // ENTER WINDOW, else GO
  };
  for (const Case c :
       {Case{"GO in the pause", false, false}, Case{"ENTER WINDOW in the pause", false, true},
        Case{"GO at the message", true, false}}) {
    SCOPED_TRACE(c.what);
    TestStation t;
    frmCUTLIST& list = gridsListShown(t);
    Open_Window_Screen(*t);
    const QPointer<frmWINDOW> screen(shownWindowScreen());
    ASSERT_TRUE(screen);
    Station& st = *t;
    const auto tap = [&] { c.reopen ? Open_Window_Screen(st) : Unload_Window_Screen(); };
    if (c.refused) {
      screen->box("txtWidth")->setText("0");
      t.dialogs->expect("PLEASE ENTER WIDTH", msgbox::Ok);
      t.dialogs->onAsk = [&](const DialogRequest&) { tap(); };
    } else {
      QTimer::singleShot(0, tap);
    }
    screen->findChild<QPushButton*>("cmdAdd")->click();
    t.dialogs->onAsk = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen) << "the screen goes once the adding has returned";
    EXPECT_EQ(readCutlistRows(*t, "GRIDS").size(), c.refused ? 0u : 5u);
    EXPECT_EQ(shownWindowScreen() != nullptr, c.reopen);
    Unload_Window_Screen();
    delete &list;
  }
}

// A metric station shows the grid settings in millimetres and keeps them in inches: adding
// windows and opening the screen again leaves them as they were, and both styles cut back
// the millimetres the boxes show.
TEST(MuntinGrid, MetricStationKeepsTheGridSettingsInInches) {
  for (const bool fishMouth : {false, true}) {
    SCOPED_TRACE(fishMouth ? "fish mouth" : "notch");
    TestStation t;
    Parameters& p = t->shell.params;
    p.METRIC = 1;
    p.UNIT_FACTOR = 25.4f;
    p.LENGTH_FORMAT = "###0.0";
    p.FISH_MOUTH = fishMouth ? -1 : 0;
    p.EQUAL_LENGTH = -1;
    p.CUTBACK = 0.875f;
    p.GRID_WIDTH = 0.72f;
    p.GRID_DEDUCT = 0.354f;
    frmCUTLIST& list = gridsListShown(t);
    for (int opening = 0; opening < 2; ++opening) {
      Open_Window_Screen(*t);
      frmWINDOW* screen = shownWindowScreen();
      ASSERT_TRUE(screen);
      EXPECT_EQ(screen->box("txtCutback")->text(), "22.2");
      EXPECT_EQ(screen->box("txtGridWidth")->text(), "18.3");
      screen->box("txtWidth")->setText("900");
      screen->box("txtHeight")->setText("1200");
      ASSERT_TRUE(screen->AddToList_Click());
      EXPECT_FLOAT_EQ(p.CUTBACK, 0.875f);
      EXPECT_FLOAT_EQ(p.GRID_WIDTH, 0.72f);
      EXPECT_FLOAT_EQ(p.GRID_DEDUCT, 0.354f);
      const auto rows = readCutlistRows(*t, "GRIDS");
      ASSERT_FALSE(rows.empty());
      if (fishMouth)
        EXPECT_FLOAT_EQ(rows.back().LENGTH, 1177.8f) << "the vertical bar: 1200 less 22.225";
      else
        EXPECT_FLOAT_EQ(rows.front().LENGTH, 877.8f) << "a horizontal bar: 900 less 22.2";
      Unload_Window_Screen();
    }
    delete &list;
  }
}

// Windows whose bars cannot be listed as computed stay out of the list: no window (a quantity
// box left empty; the fish mouth's pieces were listed to be cut all the same), a quantity that
// would wrap round in the list's 16-bit column, more lites than a bar's remarks can list (a typing
// slip of thousands of lites would otherwise build millions of rows), or lites so many for the size
// that crossings fall off their bar.
TEST(MuntinGrid, WindowScreenRefusesBarsThatDoNotFit) {
  struct Case {
    const char* what;
    bool fishMouth;
    QString width, wide, high, message;
    QString quantity = "1";
  };
  const std::vector<Case> cases{
      {"200 lites across", false, "36", "200", "4", "A WINDOW HAS AT MOST 128 LITES"},
      {"fish mouth, 100000 lites across", true, "99999", "100000", "2",
       "A WINDOW HAS AT MOST 128 LITES"},
      {"three lites in one inch", false, "1", "3", "4",
       "THE BARS DO NOT FIT: A CROSSING FALLS OFF A BAR OF 0.125"},
      {"100 lites in 40 inches", false, "40", "100", "2", "THE NOTCHES OF A BAR DO NOT FIT"},
      {"70000 windows", false, "36", "3", "4", "THE QUANTITY 70000 IS TOO LARGE", "70000"},
      {"-40000 windows", false, "36", "3", "4", "THE QUANTITY -40000 IS BELOW 0", "-40000"},
      {"no window, fish mouth", true, "36", "3", "4", "THE QUANTITY IS 0", ""},
      {"0 windows", false, "36", "3", "4", "THE QUANTITY IS 0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    t->shell.params.CUTBACK = 0.875f;
    t->shell.params.GRID_WIDTH = 0.72f;
    t->shell.params.GRID_DEDUCT = 0.354f;
    t->shell.params.FISH_MOUTH = c.fishMouth ? -1 : 0;
    frmCUTLIST& list = gridsListShown(t);
    Open_Window_Screen(*t);
    frmWINDOW* screen = shownWindowScreen();
    ASSERT_TRUE(screen);
    screen->box("txtWidth")->setText(c.width);
    screen->box("txtHorzLites")->setText(c.wide);
    screen->box("txtVertLites")->setText(c.high);
    screen->box("txtQty")->setText(c.quantity);
    t.dialogs->expect("THE WINDOW WAS NOT ADDED.\n" + c.message, msgbox::Ok);
    EXPECT_FALSE(screen->AddToList_Click());
    EXPECT_TRUE(readCutlistRows(*t, "GRIDS").empty());
    Unload_Window_Screen();
    delete &list;
  }
}

// A window that cannot go into the list says why, and writes nothing: with no list shown (a new
// list's name cancelled) a list is asked for, as GO does there; with the list shown deleted
// meanwhile (the list manager's DELETE) the engine's reason follows. The one said "the list ."
// and no reason, the other no reason (the rollback had cleared it).
TEST(MuntinGrid, WindowScreenThatCannotAddSaysWhy) {
  const struct {
    const char* what;
    bool shown, dropped;
    QString message;
  } cases[] = {
      {"no list shown", false, false, "THE WINDOW WAS NOT ADDED.\nPLEASE ENTER OR LOAD A LIST"},
      {"the list shown deleted", true, true, "THE WINDOW COULD NOT BE ADDED TO THE LIST JOB.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    QString name = "JOB";
    ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, name), "JOB");
    frmCUTLIST& list = cutlistScreen(*t);
    if (c.shown) list.bindList("JOB");
    if (c.dropped) {
      Database db;
      ASSERT_TRUE(openCutlistDatabase(*t, db));
      ASSERT_TRUE(db.dropTable("JOB"));
    }
    Open_Window_Screen(*t);
    frmWINDOW* screen = shownWindowScreen();
    ASSERT_TRUE(screen);
    t.dialogs->expect(c.message, msgbox::Ok);
    EXPECT_FALSE(screen->AddToList_Click());
    ASSERT_TRUE(t.dialogs->allAnswered());
    const QString said = t.dialogs->seenTexts().last();
    EXPECT_FALSE(said.section('\n', 1).trimmed().isEmpty()) << said.toStdString();
    EXPECT_TRUE(readCutlistRows(*t, "JOB").empty());
    Unload_Window_Screen();
    delete &list;
  }
}

// Entering a box selects its text: a size tapped into and typed replaces the one shown, and
// after ADD TO LIST the next window's width is typed straight into WIDTH (the keys went in
// beside the old text: 36.0 and 40 typed read 36.040).
TEST(MuntinGrid, WindowScreenBoxesTakeWhatIsTypedInPlaceOfTheirText) {
  TestStation t;
  t->shell.params.CUTBACK = 0.875f;
  frmCUTLIST& list = gridsListShown(t);
  Open_Window_Screen(*t);
  frmWINDOW* screen = shownWindowScreen();
  ASSERT_TRUE(screen);
  QApplication::setActiveWindow(screen);
  tapAndType(screen->box("txtWidth"), "40");
  EXPECT_EQ(screen->box("txtWidth")->text(), "40");
  tapAndType(screen->box("txtHorzLites"), "2");
  EXPECT_EQ(screen->box("txtHorzLites")->text(), "2");
  ASSERT_TRUE(screen->AddToList_Click());
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), screen->box("txtWidth"));
  for (const QChar c : QString("30")) {
    QKeyEvent key(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(screen->box("txtWidth"), &key);
  }
  EXPECT_EQ(screen->box("txtWidth")->text(), "30");
  ASSERT_TRUE(screen->AddToList_Click());
  QStringList lengths;
  for (const CUTLIST_RECORD& r : readCutlistRows(*t, "GRIDS"))
    if (r.REMARKS.count(u'\\') == 2) lengths << QString::number(double(r.LENGTH));
  EXPECT_EQ(lengths, (QStringList{"39.125", "39.125", "39.125", "29.125", "29.125", "29.125"}))
      << "the horizontal bars of both windows, crossed once";
  Unload_Window_Screen();
  delete &list;
}

namespace {

const char* const kWindowAdderVariable = "CUTLINE_WINDOW_ADDER";
// Fish mouth, 128 lites across and 40 down: 128 x 39 pieces and 127 bars, each bar's 39
// crossings 10 in. apart.
constexpr int kRowsOfAWindow = 128 * 39 + 127;

}  // namespace

// The child of the test below: adds the same window to the list GRIDS again and again until
// it is killed.
TEST(WindowAdder, AddsUntilKilled) {
  const auto st = Test_Child_Station(kWindowAdderVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledAddLeavesEveryWindowWholeOrAbsent";
  Parameters& p = st->shell.params;
  p.FISH_MOUTH = -1;
  p.EQUAL_LENGTH = -1;
  p.CUTBACK = 0.875f;
  p.GRID_WIDTH = 0.72f;
  p.GRID_DEDUCT = 0.354f;
  cutlistScreen(*st).bindList("GRIDS");
  Open_Window_Screen(*st);
  frmWINDOW* screen = shownWindowScreen();
  if (!screen) return;
  screen->box("txtWidth")->setText("2000");
  screen->box("txtHeight")->setText("400.875");
  screen->box("txtHorzLites")->setText("128");
  screen->box("txtVertLites")->setText("40");
  for (;;) screen->AddToList_Click();
}

// ADD TO LIST killed part way leaves each window's rows in the list whole, or none of them:
// never a window short of pieces or bars.
TEST(MuntinGrid, AKilledAddLeavesEveryWindowWholeOrAbsent) {
  TestStation t;
  QString name = "GRIDS";
  ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, name), "GRIDS");
  QRandomGenerator random(2112);
  int added = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"WindowAdder.AddsUntilKilled", kWindowAdderVariable, t.dir.path()}, random, 1200000));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    ASSERT_TRUE(db.quickCheck());
    const int rows = db.scalar("SELECT count(*) FROM GRIDS").toInt();
    EXPECT_EQ(rows % kRowsOfAWindow, 0) << rows;
    added = rows / kRowsOfAWindow;
  }
  EXPECT_GT(added, 0) << "no window was added before a kill";
}
