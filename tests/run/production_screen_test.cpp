#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "cutlists/cutlist_go.h"
#include "cutlists/frm_cutlist.h"
#include "machine/machine_io.h"
#include "machine/moves.h"
#include "optimizer/list_select.h"
#include "optimizer/material_fixture.h"
#include "optimizer/plan_tables.h"
#include "run/frm_optimize.h"
#include "run/pattern_graph_view.h"
#include "run/production_screen.h"
#include "run/run_controls.h"
#include "run/run_fixture.h"
#include "run/unload_window.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

// The production screen of a station on the simulated serial machine, shown from the main
// menu (its list menu) with a plan of two patterns on rail 1.
struct ScreenRig : SerialRig {
  QWidget menu;
  frmOPTIMIZE* screen = nullptr;

  void open(int axes, qint16 dual, qint16 pusher) {
    homedSerial(axes);
    runMachine(st, axes, dual, pusher);
    menu.setObjectName("Main_menu");
    t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
    writePlan(st, "FINAL_LIST0", {{1, 40}, {1, 30}, {2, 50}});
    writePlan(st, "FINAL_LIST1", {{1, 40}, {1, 30}, {2, 50}});
    Open_Production(st, &menu);
    screen = &productionScreen(st);
  }
  ~ScreenRig() { delete st.run.productionScreen.data(); }

  QPushButton* button(const QString& name, int rail = -1) {
    QWidget* in = rail < 0 ? static_cast<QWidget*>(screen) : screen->rail(rail).panel;
    return in->findChild<QPushButton*>(name);
  }
  void click(const QString& name, int rail = -1) {
    QPushButton* b = button(name, rail);
    ASSERT_TRUE(b) << name.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

struct ProductionScreen : ::testing::Test, ScreenRig {};

TEST_F(ProductionScreen, LayoutFollowsTheAxesDualAndPusher) {
  const struct Case {
    int axes;
    qint16 dual, pusher;
    bool panel2, graph, runStart, railStart;
  } cases[] = {
      {1, 0, 0, false, true, true, false},   // one axis: rail 1 and its pattern graph
      {2, 0, 0, false, false, true, false},  // two axes without DUAL: still rail 1 alone
      {2, -1, 0, true, false, true, true},   // dual: both rails, each with its START
      {1, 0, -1, false, true, false, true},  // one-rail pusher: ON LINE is the start
  };
  for (const Case& c : cases) {
    ScreenRig r;
    r.open(c.axes, c.dual, c.pusher);
    r.click("sscmdCANCEL");  // from the list menu to the rail view
    frmOPTIMIZE& s = *r.screen;
    SCOPED_TRACE(c.axes * 100 + c.dual * 10 + c.pusher);
    EXPECT_TRUE(s.rail(0).panel->isVisible());
    EXPECT_EQ(s.rail(1).panel->isVisible(), c.panel2);
    EXPECT_EQ(s.rail(0).PicGRAPH->isVisible(), c.graph);
    EXPECT_EQ(r.button("sscmdStartEngine")->isVisible(), c.runStart);
    EXPECT_EQ(s.rail(0).sscmdDriveReady->isVisible(), c.railStart);
    EXPECT_GE(s.width(), 1024);
    EXPECT_GE(s.height(), 768);
    EXPECT_GE(r.button("SSCommand8")->height(), 60) << "touch-sized buttons";
  }
}

// At 1024 x 768 every panel of the rail view gets at least the room its controls need, on
// one-rail and two-rail screens: a panel squeezed below that lays its controls over each
// other (the part box over SELECT PART).
TEST_F(ProductionScreen, EveryPanelHasItsRoomAt1024By768) {
  const struct {
    int axes;
    qint16 dual, pusher;
  } cases[] = {{1, 0, -1}, {1, 0, 0}, {2, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axes * 100 + c.dual * 10 + c.pusher);
    ScreenRig r;
    r.st.shell.params.PRINT_LABELS = 1;  // PRINT TAG under the part panel
    r.open(c.axes, c.dual, c.pusher);
    r.click("sscmdCANCEL");
    frmOPTIMIZE& s = *r.screen;
    ASSERT_TRUE(s.rail(0).sscmdPrintTags->isVisible());
    s.setWindowState(Qt::WindowNoState);
    s.resize(1024, 768);
    QApplication::processEvents();
    ASSERT_EQ(s.size(), QSize(1024, 768));
    QList<QWidget*> panels = s.findChildren<QWidget*>();
    panels.prepend(&s);
    for (QWidget* w : panels) {
      if (!w->isVisible() || !w->layout()) continue;
      SCOPED_TRACE(w->objectName().toStdString());
      const QSize needed = w->layout()->minimumSize();
      EXPECT_GE(w->height(), needed.height());
      EXPECT_GE(w->width(), needed.width());
    }
  }
}

// The list menu stands in the middle of the screen, on a one-rail and on a two-rail screen.
TEST_F(ProductionScreen, TheListMenuIsCentredOnTheScreen) {
  for (const int axes : {1, 2}) {
    SCOPED_TRACE(axes);
    ScreenRig r;
    r.open(axes, axes == 2 ? -1 : 0, 0);
    frmOPTIMIZE& s = *r.screen;
    s.setWindowState(Qt::WindowNoState);
    s.resize(1024, 768);
    QApplication::processEvents();
    ASSERT_TRUE(s.listMenuPanel()->isVisible());
    const QPoint middle = s.listMenuPanel()->geometry().center();
    EXPECT_LE(qAbs(middle.x() - 512), 8);
    EXPECT_LE(qAbs(middle.y() - 384), 8);
  }
}

// Cancel on build 100 leaves for the main menu; the screen is back in its rail view when the
// main menu shows it again with no list on the rail.
TEST_F(ProductionScreen, CancelOnBuild100LeavesForTheMainMenuAndComesBackInTheRailView) {
  st.shell.machineRecord.Mfg_Number = Build::Site100;
  open(1, 0, 0);
  ASSERT_TRUE(screen->listMenuPanel()->isVisible());
  click("sscmdCANCEL");
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  st.run.CLEAR_LISTS();  // the list ended
  Open_Production(st, &menu);
  EXPECT_FALSE(screen->listMenuPanel()->isVisible());
  EXPECT_TRUE(screen->rail(0).panel->isVisible());
}

TEST_F(ProductionScreen, ListMenuStopsEveryAxisAndItsButtonsLeadOn) {
  open(2, -1, 0);
  EXPECT_TRUE(screen->listMenuPanel()->isVisible()) << "the main menu opens the list menu";
  EXPECT_FALSE(screen->rail(0).panel->isVisible());
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 3);

  click("sscmdCANCEL");
  EXPECT_FALSE(screen->listMenuPanel()->isVisible());
  EXPECT_TRUE(screen->commandPanel()->isVisible());
  for (int a = 0; a < 4; ++a) {
    st.machine.AXIS_HALT[a] = 0;
    st.run.RAIL_STEP[a] = STEP_CUT;
  }
  t.write("debug.txt", "");
  click("sscmdCUTLIST_MENU");
  EXPECT_TRUE(screen->listMenuPanel()->isVisible());
  EXPECT_TRUE(t.read("BUTTON.LOG")
                  .endsWith("  frmOPTIMIZE - sscommand11_click -- NEW SCHEDULE/LIST MENU\r\n"))
      << t.read("BUTTON.LOG").toStdString();
  for (int a = 0; a < 4; ++a) {
    EXPECT_EQ(st.machine.AXIS_HALT[a], 1) << a;
    EXPECT_EQ(st.run.RAIL_STEP[a], STEP_LOAD) << a;
  }

  // CREATE CUTLIST hands over to the cut-list screen's new list.
  t.dialogs->always("", msgbox::Cancel);
  click("sscmdCREATE_LIST");
  EXPECT_TRUE(cutlistScreen(st).isVisible());
  EXPECT_FALSE(screen->isVisible());
  delete st.cutlists.cutlistScreen.data();
}

TEST_F(ProductionScreen, FieldsFollowTheRunStateAndButtonsSendCommands) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  showPlan(st, 0, {"144", "144"});
  screen->refresh();
  RailPanel& r = screen->rail(0);
  ASSERT_EQ(r.LST_OPT->count(), 2);
  EXPECT_EQ(r.LST_OPT->currentRow(), 0);
  EXPECT_EQ(r.Text9->text(), "1");
  EXPECT_EQ(r.Text12->text(), "2");
  EXPECT_EQ(r.txtYIELD->text(), st.run.rail[0].txtYIELD);

  click("SSCommand6", 0);  // next piece
  EXPECT_EQ(r.LST_OPT->currentRow(), 1);
  click("SSCommand1", 0);  // next pattern
  EXPECT_EQ(r.Text9->text(), "2");
  EXPECT_EQ(r.LST_OPT->count(), 1);

  // STOP takes the rails off line; its text reaches the status bar.
  click("SSCommand8");
  EXPECT_EQ(screen->statusBar()->text(), "PATTERN STOPPED");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
  // So does the text of lower code's wait (the import's order database), at once.
  st.front().showStatusBar("GENERATING CUTLIST......Please Wait...");
  EXPECT_EQ(screen->statusBar()->text(), "GENERATING CUTLIST......Please Wait...");

  // Hot keys: Alt+M toggles AUTO and SEMI on the bottom line.
  st.shell.machineRecord.AUTOMATIC = 1;
  t.clock->advance(1000);
  QTest::keyRelease(screen, Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(st.shell.machineRecord.AUTOMATIC, 0);
  EXPECT_EQ(screen->findChild<QLineEdit*>("txtAUTO")->text(), "SEMI");

  // A rail panel's click shows its part and kerf.
  QTest::mouseClick(r.panel, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(r.txtSTATUS->text().startsWith(" PART = P1 -- SAW KERF = 0.125"))
      << r.txtSTATUS->text().toStdString();
}

// A hot key held down acts once, when it is let go: the repeats of a held key (a release each,
// well apart in time) toggle nothing.
TEST_F(ProductionScreen, AHeldHotKeyActsOnceWhenLetGo) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  st.shell.machineRecord.AUTOMATIC = 1;
  const auto release = [this](bool repeat) {
    t.clock->advance(1000);
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_M, Qt::AltModifier, QString(), repeat);
    QApplication::sendEvent(screen, &key);
  };
  for (int i = 0; i < 3; ++i) release(true);
  EXPECT_EQ(st.shell.machineRecord.AUTOMATIC, 1) << "held: no toggle yet";
  release(false);
  EXPECT_EQ(st.shell.machineRecord.AUTOMATIC, 0);
  EXPECT_EQ(screen->findChild<QLineEdit*>("txtAUTO")->text(), "SEMI");
}

// Only a tap on the rail panel itself shows the part and kerf in the status line: a tap on
// the POSITION frame, the SELECT PART panel or the figures' headings used to reach the panel
// too, and the stock-pull text went from the status line.
TEST_F(ProductionScreen, ATapInsideARailPanelsFramesKeepsThePullText) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  showPlan(st, 0, {"144", "144"});
  screen->refresh();
  RailPanel& r = screen->rail(0);
  const QString pull = r.txtSTATUS->text();
  ASSERT_TRUE(pull.startsWith("PULL ")) << pull.toStdString();
  QWidget* partPanel = r.SSCommand3->parentWidget();
  const std::pair<const char*, QWidget*> taps[] = {{"POSITION frame", r.positionFrame},
                                                   {"SELECT PART panel", partPanel},
                                                   {"YIELD heading", r.figureHeadings[2]}};
  for (const auto& [name, w] : taps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
    screen->refresh();
    EXPECT_EQ(r.txtSTATUS->text(), pull);
  }
}

TEST_F(ProductionScreen, MetricPositionFollowsTheEncoderOnlyWhileShown) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  Parameters& p = st.shell.params;
  p.UNIT_FACTOR = 25.4f;
  p.LENGTH_FORMAT = "###0.0";
  p.UNIT_SUFFIX = " mm";
  p.AXIS_DIRECTION[0] = 1;
  p.MAT_OFFSET[0] = 0;
  st.shell.machineRecord.Offset_Correction = 0;
  st.machine.CURRENT_AXIS = 0;
  // The encoder stands where |counts / STEPINCH + MINDIM| is 10 in.
  p.MINDIM[0] = float(10 - count() / double(p.STEPINCH[0]));
  screen->refreshPositions();
  EXPECT_EQ(screen->rail(0).Text8->text(), "254.0 mm");

  st.run.rail[0].Text8 = "unchanged";
  screen->hide();
  screen->refreshPositions();
  EXPECT_EQ(st.run.rail[0].Text8, "unchanged") << "no encoder read while hidden";
}

// The serial drives count a FORWARD rail's positions downward from its home and a REVERSE
// rail's upward: the live position is where the stop stands on either rail.
TEST_F(ProductionScreen, TheLivePositionOnTheSerialNetworkIsWhereTheStopStands) {
  for (const qint16 forward : {1, 0}) {
    SCOPED_TRACE(forward ? "FORWARD" : "REVERSE");
    ScreenRig r;
    r.open(1, 0, 0);
    r.st.shell.params.AXIS_DIRECTION[0] = forward;
    r.net->machine().setRail(0, 142000, forward == 0, 0);
    r.click("sscmdCANCEL");
    Parameters& p = r.st.shell.params;
    p.STEPINCH[0] = 1000;
    p.MINDIM[0] = 10;
    p.UNIT_FACTOR = 1;
    p.LENGTH_FORMAT = "###0.0";
    p.UNIT_SUFFIX = " in.";
    p.MAT_OFFSET[0] = 0;
    p.MAT_TOLERANCE[0] = 0.05f;
    r.st.shell.machineRecord.Offset_Correction = 0;
    r.st.machine.CURRENT_AXIS = 0;
    r.st.machine.AXIS_HALT[0] = 0;
    Load_Machine(r.st, 50, 0);
    r.st.run.rail[0].pos = "50";
    r.screen->refreshPositions();
    EXPECT_EQ(r.screen->rail(0).Text8->text(), "50.0 in.");
  }
}

// An emergency stop opens the fault dialog with the status timer standing, and halts rail 1 when
// the dialog closes; while it stays active each tick opens the dialog again and halts rail 1
// again, also after a START cleared its flag.
TEST_F(ProductionScreen, AnEmergencyStopOpensTheFaultDialogEveryTickWhileItLasts) {
  open(1, 0, 0);
  int dialogs = 0;
  bool timerStood = true;
  st.services.showErrorPicture = [&](Station&) -> qint16 {
    ++dialogs;
    timerStood = timerStood && !st.run.OStatus;
    return 0;
  };
  ASSERT_TRUE(st.run.OStatus) << "the status timer runs on a serial machine";
  net->machine().setEstop(true);
  for (int tick = 1; tick <= 3; ++tick) {
    st.machine.AXIS_HALT[0] = 0;  // cleared meanwhile, as a START clears it
    screen->statusTick();
    EXPECT_EQ(dialogs, tick);
    EXPECT_EQ(st.machine.AXIS_HALT[0], 1) << tick;
  }
  EXPECT_TRUE(timerStood) << "the timer stands while the dialog is open";
  EXPECT_TRUE(st.run.OStatus) << "the timer runs again after the dialog";

  net->machine().setEstop(false);
  st.machine.AXIS_HALT[0] = 0;
  screen->statusTick();
  EXPECT_EQ(dialogs, 3) << "no fault, no dialog";
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
}

TEST_F(ProductionScreen, MaintenanceBoxShowsWhileMaintenanceIsDue) {
  open(1, 0, 0);
  QLineEdit* box = screen->findChild<QLineEdit*>("txtMAINT");
  screen->statusTick();
  EXPECT_FALSE(box->isVisible());
  st.run.MAINTENANCE_DUE = true;
  screen->statusTick();
  EXPECT_TRUE(box->isVisible());
}

TEST_F(ProductionScreen, MainMenuStopsTheRunAndPutsTheScreenBehind) {
  open(2, -1, 0);
  click("sscmdCANCEL");
  st.run.tmrProcessEngineOPT = true;
  st.run.RAIL_ONLINE[0] = -1;
  menu.hide();
  click("Return_to_main");
  EXPECT_FALSE(st.run.tmrProcessEngineOPT);
  EXPECT_FALSE(st.run.OStatus);
  EXPECT_EQ(st.run.RAIL_ONLINE[0], 0);
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
  EXPECT_TRUE(menu.isVisible());
  EXPECT_FALSE(screen->isVisible());

  // MANUAL MODE keeps rail 1's step and stop flag, and stops rail 2.
  Open_Production(st, &menu);
  click("sscmdCANCEL");
  st.machine.AXIS_HALT[0] = 0;
  st.machine.AXIS_HALT[1] = 0;
  st.run.RAIL_STEP[0] = STEP_CUT;
  st.run.RAIL_STEP[1] = STEP_CUT;
  click("sscmdMAnualJump");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0);
  EXPECT_EQ(st.run.RAIL_STEP[0], STEP_CUT);
  EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
  EXPECT_EQ(st.run.RAIL_STEP[1], STEP_LOAD);
  EXPECT_EQ(st.run.RETURN_PART_NAME, "P1");
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 1);
}

TEST_F(ProductionScreen, ReturnToCurrentTableTakesOnlyATableOfTheListDatabase) {
  open(1, 0, 0);
  writePlan(st, "JOB 7", {{1, 40}});
  t.dialogs->always("", msgbox::Cancel);
  EXPECT_FALSE(RETURN_TO_CURRENT_TABLE(st, "JOB 7]; DROP TABLE FINAL_LIST0; --"));
  EXPECT_TRUE(st.cutlists.SELECTED_LIST.isEmpty());
  EXPECT_TRUE(RETURN_TO_CURRENT_TABLE(st, "job 7"));
  EXPECT_EQ(st.cutlists.SELECTED_LIST, "JOB 7");
  EXPECT_EQ(cutlistScreen(st).caption(), "JOB 7");
  delete st.cutlists.cutlistScreen.data();
}

TEST_F(ProductionScreen, UnloadIniShowsTheUnloadingWindowAndItsClearButton) {
  t.write("ini/UNLOAD.ini", "1500,3000\r\nUNLOAD INPUT=3\r\n");
  open(1, 0, 0);
  ASSERT_TRUE(screen->unloadWindow());
  EXPECT_TRUE(screen->unloadWindow()->isVisible());
  EXPECT_EQ(st.run.UNLOAD_INPUT, 3);
  st.run.lstBIN.fill({"B1", "B2"});
  click("sscmdCLEAR_UNLOAD");
  EXPECT_TRUE(st.run.lstBIN.isEmpty());
  // Its timer reads the station: the window goes with the screen that opened it.
  const QPointer<frmUNLOAD_INFO> window(screen->unloadWindow());
  delete st.run.productionScreen.data();
  EXPECT_FALSE(window);
}

TEST(PatternGraph, SegmentsAndBarsByQuantityAndDirection) {
  // Drop 0.25 (yellow), kerf, the piece (blue): on a 3000-twip graph, from the left edge.
  PatternGraph g{true, ".25,65535,.05,255,.5,16711680,", -1, 1};
  auto s = Graph_Segments(g, 3000);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].barTop, 300);
  EXPECT_EQ(s[0].thickness, 150);
  EXPECT_EQ(s[0].left, 200);
  EXPECT_EQ(s[0].right, 950);
  EXPECT_EQ(s[0].colour, 65535u);
  EXPECT_EQ(s[2].left, 1100);
  EXPECT_EQ(s[2].right, 2600);
  EXPECT_EQ(s[2].colour, 16711680u);

  // Reverse axis: the same bar from the right edge.
  g.direction = 0;
  s = Graph_Segments(g, 3000);
  EXPECT_EQ(s[0].right, 2800);
  EXPECT_EQ(s[0].left, 2050);

  // Four pieces: four bars 38 twips thick; 7 draws none.
  g.quantity = 4;
  s = Graph_Segments(g, 3000);
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[0].thickness, 38);
  EXPECT_EQ(s[3].barTop, 350);
  g.quantity = 7;
  EXPECT_TRUE(Graph_Segments(g, 3000).empty());
  g.quantity = 1;
  g.drawn = false;
  EXPECT_TRUE(Graph_Segments(g, 3000).empty());
}

// The bottom line at the smallest screen: AUTO or SEMI, the last bin, the saw angles and the
// maintenance box each show their whole text beside the status bar, also while the status bar
// holds a long text.
TEST_F(ProductionScreen, TheBottomLineShowsEachFieldWhole) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  screen->setWindowState(Qt::WindowNoState);
  screen->resize(1024, 768);
  st.run.txtLastBin = "LAST BIN - 1234";
  st.run.txtSAW = "SAW 1: 45  SAW 2: 90";
  st.run.txtMAINT_Visible = true;
  st.run.StatusBar = "PART  144.5\" - FRAME-3-WHITE-EXTRA-LONG-NAME -- Rack STOCK RACK 12 - ";
  screen->refresh();
  QApplication::processEvents();
  ASSERT_EQ(screen->size(), QSize(1024, 768));
  for (const char* name : {"txtAUTO", "txtLastBin", "txtSAW", "txtMAINT"}) {
    SCOPED_TRACE(name);
    auto* box = screen->findChild<QLineEdit*>(name);
    ASSERT_TRUE(box->isVisible());
    ASSERT_FALSE(box->text().isEmpty());
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()));
    EXPECT_LE(box->geometry().right(), screen->width());
  }
}

// What the state says of a rail's quantities and of the run's debug trace reaches the screen:
// the quantity list turns yellow while the pattern's pieces come more than one at a time, and
// Alt+D shows the debug fields of both rails.
TEST_F(ProductionScreen, QuantityColourAndDebugFieldsReachTheScreen) {
  open(2, -1, 0);
  click("sscmdCANCEL");
  writePlan(st, "FINAL_LIST0", {{1, 40}, {2, 50, 2}});
  showPlan(st, 0, {"144", "144"});
  screen->refresh();
  QListWidget* qty = screen->rail(0).lst_Qty;
  const auto background = [qty] {
    const QImage image = qty->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() - 6);
  };
  EXPECT_EQ(background(), QColor(0xE0, 0xE0, 0xE0)) << "one at a time: grey";
  click("SSCommand1", 0);
  ASSERT_EQ(st.run.rail[0].lst_Qty.first(), "2");
  EXPECT_EQ(background(), QColor(Qt::yellow)) << "two at a time: yellow";

  for (int r = 0; r < 2; ++r) {
    st.run.rail[r].txtMDR = r == 0 ? "TRUE" : "FALSE";
    st.run.rail[r].txtDEBUG = "4-120.5";
  }
  screen->refresh();
  EXPECT_FALSE(screen->rail(0).txtMDR->isVisible());
  QTest::keyRelease(screen, Qt::Key_D, Qt::AltModifier);
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(screen->rail(r).txtMDR->isVisible());
    EXPECT_TRUE(screen->rail(r).txtDEBUG->isVisible());
    EXPECT_EQ(screen->rail(r).txtDEBUG->text(), "4-120.5");
  }
  EXPECT_EQ(screen->rail(0).txtMDR->text(), "TRUE");
}

TEST_F(ProductionScreen, OneRailScreenPaintsThePatternGraphOfTheCurrentPattern) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  showPlan(st, 0, {"144", "144"});
  screen->refresh();
  const PatternGraph& shown = screen->rail(0).PicGRAPH->graph();
  EXPECT_TRUE(shown.drawn);
  EXPECT_EQ(shown.segments, st.run.rail[0].graph.segments);
  EXPECT_FALSE(Graph_Segments(shown, screen->rail(0).PicGRAPH->graphWidth()).empty());
  QImage image(screen->rail(0).PicGRAPH->size(), QImage::Format_RGB32);
  screen->rail(0).PicGRAPH->render(&image);  // paints without fault
}

TEST_F(ProductionScreen, APlanBuildersPatternShowsItsFiguresAtOnce) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  RailWork& w = st.run.rail[0];
  planPullLists(st, 0, {"144", "144"});

  // The optimizer puts the plan's first pattern on the rail: 144 - 40 - 30 - 2 kerfs - trim.
  Show_First_Pattern(st, 0);
  RailPanel& r = screen->rail(0);
  EXPECT_EQ(r.Text9->text(), "1");
  EXPECT_EQ(r.txtDROP->text(), "72.8");
  EXPECT_FALSE(r.Text10->text().isEmpty());
  EXPECT_FALSE(r.txtYIELD->text().isEmpty());
  EXPECT_TRUE(r.txtSTATUS->text().startsWith("PULL  144\"")) << r.txtSTATUS->text().toStdString();
  const QString first[] = {w.txtDROP.text(), w.Text10, w.txtYIELD};
  SSCommand4_Click(st, 0);  // what PREV shows for the same pattern
  EXPECT_EQ(first[0], w.txtDROP);
  EXPECT_EQ(first[1], w.Text10);
  EXPECT_EQ(first[2], w.txtYIELD);

  // Passing over a pattern shows the next one's figures, not the last one's.
  ASSERT_TRUE(Show_Next_Pattern(st, 0));
  EXPECT_EQ(r.Text9->text(), "2");
  EXPECT_EQ(r.txtDROP->text(), "92.9");

  // Behind the main menu the screen is not told: the plan waits for its first step.
  click("Return_to_main");
  w.setTxtDROP("");
  Show_First_Pattern(st, 0);
  EXPECT_TRUE(w.txtDROP.isEmpty());
}

TEST_F(ProductionScreen, BuildsOneAndFourReadTheSawAnglesFromTheOutputs) {
  open(1, 0, 0);
  const struct Case {
    qint16 build, pusher;
    bool output2, output3;
    QString shown;
    float offset;  // Offset_Correction after, from 7
  } cases[] = {
      {1, 0, true, false, "SAW 1: 90  SAW 2: 45", -0.75f},  // saw 2 at 45: its allowance
      {1, 0, false, false, "SAW 1: 45  SAW 2: 45", -2.25f},
      {1, -1, false, false, "SAW 1: 45", -1.5f},  // a pusher machine has one saw
      {4, 0, false, false, "", 0},                // build 4 only starts the offset again
      {2, 0, false, false, "", 7},                // other builds read nothing
  };
  st.shell.params.JIG_TOOL_BY_AXIS[0] = 1.5f;
  st.shell.params.BACKUP_BY_AXIS[0] = 0.75f;
  st.machine.CURRENT_AXIS = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    MACHINE_RECORD& m = st.shell.machineRecord;
    m.Mfg_Number = c.build;
    m.Pusher = c.pusher;
    m.Offset_Correction = 7;
    st.run.txtSAW.clear();
    qint16 output = 1;
    Activate_Output(st, 0, output, c.output2 ? 1 : 0);
    output = 2;
    Activate_Output(st, 0, output, c.output3 ? 1 : 0);
    Read_Saw_Angles(st);
    EXPECT_EQ(st.run.txtSAW, c.shown);
    EXPECT_FLOAT_EQ(m.Offset_Correction, c.offset);
  }
  // The screen shows them at its bottom as it comes to the front.
  st.shell.machineRecord.Mfg_Number = 1;
  Open_Production(st, &menu);
  QLineEdit* saw = screen->findChild<QLineEdit*>("txtSAW");
  EXPECT_TRUE(saw->isVisible());
  EXPECT_EQ(saw->text(), st.run.txtSAW);
}

TEST_F(ProductionScreen, BuildEightShowsItsLastBinPictureUnderTheCommandPanel) {
  for (const qint16 build : {8, 0}) {
    ScreenRig r;
    r.st.shell.machineRecord.Mfg_Number = build;
    r.open(1, 0, 0);
    frmOPTIMIZE& s = *r.screen;
    EXPECT_EQ(r.button("sscmdMERGE")->isEnabled(), build != 8);
    EXPECT_EQ(r.button("sscmdCREATE_LIST")->isEnabled(), build != 8);
    EXPECT_FALSE(s.lastBinPicture()->isVisible()) << "not in the list menu";
    r.click("sscmdCANCEL");
    EXPECT_EQ(s.lastBinPicture()->isVisible(), build == 8);
    EXPECT_EQ(s.rail(0).lst_ORDER->isVisible(), build == 8) << "rail 1's order list";
    if (build == 8) {
      const QRect panel = s.commandPanel()->geometry(), picture = s.lastBinPicture()->geometry();
      EXPECT_GE(picture.top(), panel.bottom());
      EXPECT_NEAR(picture.center().x(), s.width() / 2, 10);
    }
  }
}

// Back from the main menu, the screen goes to its list menu (stopping the rails) only while the
// material rail's list holds entries, and never on the build-10 machine of type 2, whose
// CUTLIST MENU is its NEW ORDER.
TEST_F(ProductionScreen, TheMainMenuPressesCutlistMenuOnlyWhileTheListHoldsEntries) {
  const struct Case {
    qint16 build, type;
    bool listDone, listMenu;
  } cases[] = {
      {0, 0, false, true},  // a plan on the rail
      {0, 0, true, false},  // the list cut to its end: its lists are empty
      {10, 2, false, false},
      {10, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build * 100 + c.type * 10 + c.listDone);
    ScreenRig r;
    r.st.shell.machineRecord.Mfg_Number = c.build;
    r.st.shell.machineRecord.Machine_TYPE = c.type;
    r.st.shell.DEMO = -1;  // build 10 type 2 imports at load only outside DEMO
    r.open(1, 0, 0);
    r.click("sscmdCANCEL");
    if (c.listDone) r.st.run.CLEAR_LISTS();
    r.st.run.RAIL_STEP[0] = STEP_CUT;
    r.st.machine.AXIS_HALT[0] = 0;
    r.st.run.OStatus = false;
    Open_Production(r.st, &r.menu);
    EXPECT_EQ(r.st.run.listMenuShown, c.listMenu);
    EXPECT_EQ(r.st.run.RAIL_STEP[0], c.listMenu ? STEP_LOAD : STEP_CUT);
    EXPECT_EQ(r.st.machine.AXIS_HALT[0], c.listMenu ? 1 : 0);
    EXPECT_TRUE(r.st.run.OStatus);
  }
}

TEST_F(ProductionScreen, BuildTenOnTypeTwoImportsAsSoonAsTheScreenLoads) {
  // The import opens through the screen registry: here its placeholder stands for it.
  auto imports = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == Placeholder_Caption(screen::kImport)) ++n;
    return n;
  };
  for (const qint16 demo : {0, -1}) {
    ScreenRig r;
    r.st.shell.machineRecord.Mfg_Number = 10;
    r.st.shell.machineRecord.Machine_TYPE = 2;
    r.st.shell.DEMO = demo;
    r.open(1, 0, 0);
    EXPECT_EQ(r.button("sscmdCUTLIST_MENU")->text(), demo == 0 ? "NEW ORDER" : "CUTLIST MENU");
    EXPECT_EQ(imports(), demo == 0 ? 1 : 0);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == Placeholder_Caption(screen::kImport)) w->close();
    // Only the load starts it.
    Open_Production(r.st, &r.menu);
    EXPECT_EQ(imports(), 0);
  }
}

TEST_F(ProductionScreen, OrderColumnTakesThePlaceOfTheNotches) {
  open(1, 0, 0);
  click("sscmdCANCEL");
  ASSERT_TRUE(screen->rail(0).sscmdSKIP->isHidden()) << "no Change Length on this machine";
  screen->SHOW_ORDER_COLUMN();
  for (int rail = 0; rail < 2; ++rail) {
    SCOPED_TRACE(rail);
    RailPanel& p = screen->rail(rail);
    p.panel->layout()->activate();
    EXPECT_FALSE(p.lst_ORDER->isHidden());
    EXPECT_TRUE(p.lst_REMARKS->isHidden());
    EXPECT_FALSE(p.sscmdSKIP->isHidden());
    EXPECT_EQ(p.notchesHeading->text(), "ORDER");
    EXPECT_EQ(p.lst_ORDER->font(), p.lst_REMARKS->font());
    int row = 0, column = 0, rows = 0, columns = 0;
    p.lists->getItemPosition(p.lists->indexOf(p.lst_ORDER), &row, &column, &rows, &columns);
    EXPECT_EQ(column, 3) << "in the notches column";
  }
  EXPECT_EQ(screen->rail(0).lst_ORDER->geometry(), screen->rail(0).lists->cellRect(1, 3));
}

TEST_F(ProductionScreen, BinAndNotchesColumnsTakeTheirBuildsWidths) {
  const struct Case {
    qint16 build, dual;
    int axes, mergeType;
    int bin0, notches0, bin1, notches1;  // twips, rails 1 and 2
  } cases[] = {
      {7, 0, 2, 0, 880, 5060, 880, 5060},
      {21, 0, 2, 0, 4500, 1200, 4500, 1200},
      {12, -1, 2, 0, 1200, 4500, 1200, 4500},
      {12, 0, 1, 0, 1200, 4500, 1200, 4500},  // the one-rail layout
      {12, 0, 2, 0, 1200, 1800, 1200, 1800},  // two rails without DUAL: the standard lists
      {0, 0, 2, 2, 1332, 4452, 1200, 1800},   // merge type 2 widens rail 1's bins
      {0, 0, 2, 0, 1200, 1800, 1200, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build * 10 + c.axes);
    MACHINE_RECORD& m = st.shell.machineRecord;
    m.Mfg_Number = c.build;
    m.DUAL = c.dual;
    m.Max_Axis = qint16(c.axes);
    st.shell.params.MERGE_TYPE = qint16(c.mergeType);
    const ProductionLayout l = Production_Layout(st);
    EXPECT_EQ(l.columns[0].bin, c.bin0);
    EXPECT_EQ(l.columns[0].notches, c.notches0);
    EXPECT_EQ(l.columns[1].bin, c.bin1);
    EXPECT_EQ(l.columns[1].notches, c.notches1);
  }
  // On the screen the widths share the rail panel.
  for (const qint16 build : {7, 21}) {
    ScreenRig r;
    r.st.shell.machineRecord.Mfg_Number = build;
    r.open(1, 0, 0);
    r.click("sscmdCANCEL");
    QApplication::processEvents();
    const int bin = r.screen->rail(0).lst_Tag_ID->width();
    const int notches = r.screen->rail(0).lst_REMARKS->width();
    if (build == 7) EXPECT_LT(bin * 3, notches);
    if (build == 21) EXPECT_GT(bin, notches * 2);
  }
}

TEST_F(ProductionScreen, SelectEditCutlistWaitsDisabledUntilTheListManagerCloses) {
  open(1, 0, 0);
  click("sscmdSELECT_LIST");
  EXPECT_FALSE(screen->listMenuPanel()->isVisible()) << "the rail view comes back";
  EXPECT_FALSE(screen->isEnabled());
  screen->refresh();
  EXPECT_FALSE(screen->isEnabled()) << "the refresh keeps it waiting";
  // The list manager opens through the screen registry: here its placeholder stands for it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == Placeholder_Caption(screen::kListManager)) w->close();
  screen->refresh();
  EXPECT_TRUE(screen->isEnabled());
}

// SELECT PART brings the production screen back as the list menu's Cancel leaves it: in its
// rail view, or on build 100 behind the main menu.
TEST(PartSelectionHandOver, LeavesTheListMenuAsItsCancelDoes) {
  for (const qint16 build : {0, 100}) {
    SCOPED_TRACE(build);
    ScreenRig r;
    Station& st = r.st;
    r.open(1, 0, 0);
    st.shell.machineRecord.Mfg_Number = build;
    st.screens.add(screen::kProduction,
                   [](Station& s, QWidget* opener) { Open_Production(s, opener); });
    makeMaterialDb(r.t);
    addPart(r.t, "P1", {{"STOCK_SIZE", 144}, {"SAW_kerf", 0.125}, {"QUANTITY", 9999}});
    CUTLIST_RECORD row;
    row.NAME = "P1";
    row.LENGTH = 40;
    row.QTY = 2;
    QString list = "ORDERS";
    ASSERT_EQ(CREATE_CUTLIST_TABLE(st, list), "ORDERS");
    {
      Database db;
      ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
      ASSERT_TRUE(appendCutlistRows(db, list, {row}));
    }
    ASSERT_TRUE(NGO(st, list));
    r.t.dialogs->always("", msgbox::Ok);
    r.menu.hide();
    ASSERT_TRUE(r.screen->listMenuPanel()->isVisible());

    LIST_SELECT& selection = Show_Part_Selection(st);
    selection.findChild<QPushButton*>("sscmdSELECT_PART")->click();
    EXPECT_FALSE(selection.isVisible());
    EXPECT_FALSE(r.screen->listMenuPanel()->isVisible());
    EXPECT_EQ(r.screen->isVisible(), build != 100);
    EXPECT_EQ(r.menu.isVisible(), build == 100);
    EXPECT_EQ(st.shell.CURRENT_SCREEN, build == 100 ? 0 : 3);
    // The order has no stock, so the drop racks came up; their timer holds this station and
    // must not outlive it.
    delete st.optimizer.drops.screen.data();
    delete st.optimizer.partSelectionScreen.data();
    delete st.optimizer.materialScreen.data();
    delete st.cutlists.cutlistScreen.data();
  }
}

}  // namespace
