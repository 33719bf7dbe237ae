#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <set>

#include "run/auto_run_rig.h"
#include "run/frm_optimize.h"
#include "run/pattern_graph_view.h"

namespace {

// The production screen over a whole automatic run: a one-rail pusher machine with the plan of
// the automatic-run tests (pattern 1 cuts 40 and 30.125 in., pattern 2 50 and 25.625 in., from
// 144 in. stock), shown from the main menu.
struct ScreenRig : AutoRunRig {
  QWidget menu;
  frmOPTIMIZE* screen = nullptr;

  void open(int rails, qint16 dual, qint16 pusher) {
    setUpRun(rails, dual, pusher);
    for (int r = 0; r < rails; ++r)
      writePlan(st, QString("FINAL_LIST%1").arg(r),
                {{1, 40, 1, "B1"}, {1, 30.125f, 1, "B2"}, {2, 50, 1, "B3"}, {2, 25.625f, 1, "B4"}});
    writeList({{"P1", 40, "B1"}, {"P1", 30.125f, "B2"}, {"P1", 50, "B3"}, {"P1", 25.625f, "B4"}});
    dropRack(0, 4);
    menu.setObjectName("Main_menu");
    Open_Production(st, &menu);
    screen = &productionScreen(st);
    QTest::mouseClick(screen->findChild<QPushButton*>("sscmdCANCEL"), Qt::LeftButton);
    for (int r = 0; r < rails; ++r) showPlan(st, r, {"144", "144"});
    screen->refresh();
  }
  ~ScreenRig() { delete st.run.productionScreen.data(); }
};

struct ScreenRun : ::testing::Test, ScreenRig {
  void SetUp() override { open(1, 0, -1); }

  // Runs the engine's ticks until rail 1 goes off line; false when it never does.
  bool tickUntilOffLine() {
    for (int tick = 0; tick < 600; ++tick) {
      screen->engine().tmrProcessEngineOPT_Timer();
      t.clock->advance(200);
      if (st.run.RAIL_ONLINE[0] == 0) return true;
    }
    return false;
  }
  // How often stock has been loaded so far.
  qsizetype loads() { return runTrace().filter("LOAD MACHINE").size(); }
};

TEST_F(ScreenRun, OnLineRunsThePlanToTheEmptyMachineWithTheFieldsFollowing) {
  RailPanel& r = screen->rail(0);
  ASSERT_TRUE(r.sscmdDriveReady->isVisible()) << "ON LINE starts a one-rail pusher";
  EXPECT_FALSE(screen->findChild<QPushButton*>("sscmdStartEngine")->isVisible());
  EXPECT_EQ(r.Text9->text(), "1");
  EXPECT_EQ(r.Text12->text(), "2");
  EXPECT_EQ(r.LST_OPT->count(), 2);
  EXPECT_EQ(r.txtPartName->text(), "P1");
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);

  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  EXPECT_EQ(r.sscmdDriveReady->text(), "ON LINE");
  ASSERT_TRUE(st.run.tmrProcessEngineOPT);

  // The screen's refresh timer shows the state between the run's ticks; the clock moves on
  // without running window events, so no timer adds ticks of its own.
  std::set<QString> patterns;
  QStringList statuses, pieces, positions;  // each time it changes
  const auto changed = [](QStringList& seen, const QString& now) {
    if (seen.isEmpty() || seen.last() != now) seen << now;
  };
  bool done = false;
  for (int tick = 0; tick < 600 && !done; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
    screen->refresh();
    const RailWork& w = st.run.rail[0];
    SCOPED_TRACE(tick);
    ASSERT_EQ(r.Text9->text(), w.Text9.text());
    ASSERT_EQ(r.txtSTATUS->text(), w.txtSTATUS);
    ASSERT_EQ(r.pos->text(), w.pos);
    ASSERT_EQ(r.Text8->text(), w.Text8);
    ASSERT_EQ(r.txtDROP->text(), w.txtDROP);
    ASSERT_EQ(r.txtYIELD->text(), w.txtYIELD);
    ASSERT_EQ(r.LST_OPT->currentRow(), w.LST_OPT.index);
    ASSERT_EQ(screen->statusBar()->text(), st.run.StatusBar);
    patterns.insert(r.Text9->text());
    changed(statuses, r.txtSTATUS->text());
    changed(pieces, r.Text9->text() + ":" + r.LST_OPT->currentItem()->text());
    changed(positions, r.Text8->text());
    done = st.run.RAIL_ONLINE[0] == 0 && w.txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
  }
  ASSERT_TRUE(done) << "the run reaches the empty machine";
  EXPECT_TRUE(t.dialogs->allAnswered());

  const QString pull = "PULL  144\" - P1 -- Rack PULL FROM - STOCK";
  // Each move clears the status line before it names its target.
  EXPECT_EQ(statuses.join(" | ").toStdString(),
            QStringList({pull, "Trim Part at 143.25", "", " Moving to 103.125 in.", "",
                         " Moving to 72.875 in.", pull, "Trim Part at 143.25", "",
                         " Moving to 93.125 in.", "", " Moving to 67.375 in.",
                         "EMPTY MACHINE --PATTERN Complete"})
                .join(" | ")
                .toStdString());
  EXPECT_EQ(pieces.join(" ").toStdString(), "1:40 1:30.125 2:50 2:25.625");
  EXPECT_EQ(patterns, (std::set<QString>{"1", "2"}));
  // The position box shows every cut position as the rail reaches it.
  qsizetype at = -1;
  for (const char* cut : {"103.125 in.", "72.875 in.", "93.125 in.", "67.375 in."}) {
    const qsizetype next = positions.indexOf(cut, at + 1);
    EXPECT_GT(next, at) << cut << " in " << positions.join(", ").toStdString();
    at = std::max(at, next);
  }

  // The end: the rail off line with its START, the status on the rail and on the bar; every
  // piece booked and tagged.
  EXPECT_EQ(screen->statusBar()->text(), "PATTERN Complete -- EMPTY MACHINE ");
  EXPECT_EQ(r.sscmdDriveReady->text(), "START");
  EXPECT_EQ(texts("cutlist.mdb", "SELECT count(*), sum(QTY_CUT) FROM JOB1"), QStringList{"4 4"});
  EXPECT_EQ(labelCount(), 6) << "a tag for each piece and each drop";
}

// Once the plan is cut to its end, ON LINE loads no stock for it again: the rail goes
// back off line and says the list is complete. A new plan runs as before.
TEST_F(ScreenRun, AFinishedPlanIsNotCutAgain) {
  RailPanel& r = screen->rail(0);
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  ASSERT_TRUE(tickUntilOffLine());
  ASSERT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  ASSERT_EQ(loads(), 2);

  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  ASSERT_TRUE(tickUntilOffLine());
  screen->refresh();
  EXPECT_EQ(loads(), 2) << "no stock loaded for the finished plan";
  EXPECT_EQ(labelCount(), 6);
  EXPECT_EQ(r.txtSTATUS->text(), "LIST COMPLETE");
  EXPECT_EQ(r.sscmdDriveReady->text(), "START");

  // A new plan (here the same pieces) is cut to its end again.
  showPlan(st, 0, {"144", "144"});
  st.machine.AXIS_HALT[0] = 0;
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  ASSERT_TRUE(tickUntilOffLine());
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(loads(), 4);
}

// An operator who steps back with PREV after the list ended re-cuts that pattern on purpose:
// ON LINE loads its stock again (only the patterns from there on).
TEST_F(ScreenRun, APatternSteppedBackToAfterTheListEndedIsCutAgain) {
  RailPanel& r = screen->rail(0);
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  ASSERT_TRUE(tickUntilOffLine());
  ASSERT_EQ(loads(), 2);
  ASSERT_EQ(st.run.rail[0].Text9.text(), "2");

  QTest::mouseClick(r.SSCommand4, Qt::LeftButton);
  EXPECT_EQ(r.Text9->text(), "1");
  st.machine.AXIS_HALT[0] = 0;
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  ASSERT_TRUE(tickUntilOffLine());
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(loads(), 4) << "patterns 1 and 2 loaded again";
  EXPECT_EQ(labelCount(), 12);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// STOP in the middle of a pattern, then ON LINE again: the run goes on with the pieces not yet
// cut, and every piece of the list is cut and booked once.
TEST_F(ScreenRun, StopMidPatternAndOnLineAgainCutsEachPieceOnce) {
  RailPanel& r = screen->rail(0);
  const auto cut = [&] {
    return texts("cutlist.mdb", "SELECT sum(QTY_CUT) FROM JOB1").value(0).toInt();
  };
  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  int tick = 0;
  for (; tick < 600 && cut() < 1; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
  }
  ASSERT_EQ(cut(), 1) << "the first piece is cut";
  QTest::mouseClick(screen->findChild<QPushButton*>("SSCommand8"), Qt::LeftButton);
  screen->refresh();
  EXPECT_EQ(r.sscmdDriveReady->text(), "START");
  EXPECT_EQ(screen->statusBar()->text(), "PATTERN STOPPED");
  for (int i = 0; i < 20; ++i) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
  }
  EXPECT_EQ(cut(), 1) << "nothing is cut while stopped";

  st.machine.AXIS_HALT[0] = 0;
  t.dialogs->expect("LIST COMPLETED", msgbox::Ok);
  QTest::mouseClick(r.sscmdDriveReady, Qt::LeftButton);
  bool done = false;
  for (tick = 0; tick < 600 && !done; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
    done = st.run.RAIL_ONLINE[0] == 0;
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(st.run.rail[0].txtSTATUS, "EMPTY MACHINE --PATTERN Complete");
  EXPECT_EQ(texts("cutlist.mdb", "SELECT count(*), sum(QTY_CUT) FROM JOB1"), QStringList{"4 4"});
}

}  // namespace

namespace {

// At the smallest screen the layout serves, every control of a rail panel is whole: none is
// squeezed below the height its text needs, no button narrower than its caption, and none cut
// off by its panel. One rail with its pattern graph, and the two rail panels of a DUAL machine
// side by side.
TEST(ScreenLayout, EveryRailControlIsWholeAt1024By768) {
  const struct {
    int rails;
    qint16 dual, pusher;
  } machines[] = {{1, 0, -1}, {2, -1, 0}};
  for (const auto& m : machines) {
    SCOPED_TRACE(m.rails);
    ScreenRig rig;
    rig.open(m.rails, m.dual, m.pusher);
    frmOPTIMIZE* screen = rig.screen;
    screen->showNormal();
    screen->resize(1024, 768);
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->size(), QSize(1024, 768));
    for (int rail = 0; rail < m.rails; ++rail) {
      RailPanel& r = screen->rail(rail);
      std::vector<std::pair<const char*, QWidget*>> controls = {
          {"START", r.sscmdDriveReady},    {"piece", r.pos},        {"position", r.Text8},
          {"SELECT PART", r.SSCommand3},   {"part", r.txtPartName}, {"finish", r.lst_FINISH},
          {"PRINT TAG", r.sscmdPrintTags}, {"status", r.txtSTATUS}, {"yield", r.txtYIELD},
          {"PREV", r.SSCommand4},          {"NEXT", r.SSCommand1}};
      if (r.PicGRAPH && m.rails == 1) controls.push_back({"graph", r.PicGRAPH});
      for (const auto& [name, w] : controls) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(w->isVisible()) << rail;
        if (auto* list = qobject_cast<QListWidget*>(w))  // a list shows at least its first row
          EXPECT_GE(list->viewport()->height(), list->sizeHintForRow(0)) << rail;
        else
          EXPECT_GE(w->height(), w->minimumSizeHint().height()) << rail;
        if (auto* button = qobject_cast<QPushButton*>(w))  // its caption whole
          EXPECT_GE(button->width(), button->sizeHint().width()) << rail;
        EXPECT_EQ(w->visibleRegion().boundingRect().size(), w->size()) << rail;
      }
    }
  }
}

// On the two rail panels of a DUAL machine at the smallest screen, each piece's length,
// quantity and bin read whole in their columns, the status line shows the stock to pull from
// its start and has room for the stop message, and "Change Length" is whole.
TEST(ScreenLayout, PiecesAndTheStockToPullReadWholeOnTwoRailsAt1024By768) {
  ScreenRig rig;
  rig.open(2, -1, 0);
  rig.t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
  for (int r = 0; r < 2; ++r) {
    writePlan(rig.st, QString("FINAL_LIST%1").arg(r),
              {{1, 143.875f, 12, "1234"}, {1, 30.125f, 1, "B2"}});
    showPlan(rig.st, r, {"144.5"});
  }
  frmOPTIMIZE* screen = rig.screen;
  screen->showNormal();
  screen->resize(1024, 768);
  screen->refresh();
  QCoreApplication::processEvents();
  ASSERT_EQ(screen->size(), QSize(1024, 768));
  for (int rail = 0; rail < 2; ++rail) {
    SCOPED_TRACE(rail);
    RailPanel& r = screen->rail(rail);
    for (QListWidget* list : {r.LST_OPT, r.lst_Qty, r.lst_Tag_ID}) {
      ASSERT_EQ(list->count(), 2) << list->objectName().toStdString();
      for (int i = 0; i < list->count(); ++i)
        EXPECT_GE(list->viewport()->width(),
                  list->fontMetrics().horizontalAdvance(list->item(i)->text()))
            << list->item(i)->text().toStdString();
    }
    EXPECT_TRUE(r.txtSTATUS->text().startsWith("PULL  144.5\" - P1"))
        << r.txtSTATUS->text().toStdString();
    EXPECT_EQ(r.txtSTATUS->cursorPosition(), 0) << "a long text shows from its start";
    EXPECT_GE(r.txtSTATUS->width(),
              r.txtSTATUS->fontMetrics().horizontalAdvance("PATTERN STOPPED"));
    ASSERT_TRUE(r.sscmdSKIP->isVisible());
    EXPECT_GE(r.sscmdSKIP->width(), r.sscmdSKIP->sizeHint().width());
    EXPECT_EQ(r.sscmdSKIP->visibleRegion().boundingRect().size(), r.sscmdSKIP->size());
  }
}

}  // namespace
