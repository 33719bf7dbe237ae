#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <set>

#include "cutlists/cutlist_go.h"
#include "optimizer/frm_material.h"
#include "optimizer/list_select.h"
#include "optimizer/part_selection.h"
#include "optimizer/plan_fixture.h"
#include "records/records_fixture.h"

namespace {

CUTLIST_RECORD row(const QString& name, double length, int qty, const QString& bin,
                   const QString& batch = "1", const QString& remarks = "R", int cut = 0) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.LENGTH = float(length);
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  r.BIN_INFO = bin;
  r.BATCH = batch;
  r.REMARKS = remarks;
  return r;
}

const QVariantMap kP1{{"STOCK_SIZE", 144}, {"SAW_kerf", 0.125}, {"MAX_MULTIPLES", 2},
                      {"QUANTITY", 9999},  {"Stock_Weight", 1}, {"GROUP", 0}};

// The list ORDERS after GO: entries P2/1 (4 pieces), P1/1 (5, one row partly cut), P1/2 (1).
struct SelectionStation : PlanStation {
  SelectionStation() {
    for (int a = 0; a < 4; ++a) st.shell.params.CUR_PART_NAME[a].clear();
    addPart(t, "P1", kP1);
  }
  void go(const std::vector<CUTLIST_RECORD>& rows) {
    makeList("ORDERS", rows);
    ASSERT_TRUE(NGO(st, "ORDERS"));
  }
  void standardList() {
    go({row("P1", 50, 3, "B1", "1", "R", 1), row("P1", 40, 3, "B2"), row("P1", 60, 1, "B3", "2"),
        row("P2", 30, 4, "B4")});
  }
  void choose(const QString& part, const QString& batch) {
    const PartSelectionFill& s = st.cutlists.partSelection;
    for (int i = 0; i < s.lstRUN_NAME.size(); ++i)
      if (s.lstRUN_NAME[i] == part && s.lstBATCH[i] == batch) st.cutlists.partSelection.index = i;
  }
  QStringList entries() {
    const PartSelectionFill& s = st.cutlists.partSelection;
    QStringList out;
    for (int i = 0; i < s.lstRUN_NAME.size(); ++i)
      out << s.lstRUN_NAME[i] + "/" + s.lstBATCH[i] + ":" + s.lstRUN_QTY[i];
    return out;
  }
  ~SelectionStation() {
    delete st.optimizer.materialScreen.data();
    delete st.optimizer.partSelectionScreen.data();
  }
};
struct Selection : ::testing::Test, SelectionStation {};

TEST_F(Selection, AKnownPartGoesToTheRailWithItsMaterialAndIsOptimizedOnce) {
  standardList();
  EXPECT_EQ(entries(), QStringList({"P2/1:4", "P1/1:5", "P1/2:1"}));
  choose("P1", "1");
  ASSERT_TRUE(SELECT_PART(st, {false, false}));
  const RailWork& w = st.run.rail[0];
  EXPECT_EQ(w.LST_OPT.items, QStringList({"50", "40"}));
  EXPECT_EQ(w.lst_Qty.items, QStringList({"2", "3"}));  // what is left to cut
  EXPECT_EQ(w.lst_Tag_ID.items, QStringList({"B1", "B2"}));
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "P1");
  EXPECT_EQ(st.optimizer.GROUP[0], 1);  // a material without a multiplier cuts one at a time
  EXPECT_EQ(st.cutlists.CUR_BATCH, "1");
  EXPECT_EQ(entries(), QStringList({"P2/1:4", "P1/2:1"}));
  EXPECT_EQ(st.cutlists.partSelection.index, 0);

  Optimize_Selected_Part(st);
  const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}, {{40, "B2"}, 3}};
  EXPECT_EQ(planPieces(), want);
  EXPECT_EQ(w.Text9, "1");
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// Rows of one part and batch cut to different degrees: only what is left goes to the rail.
// An over-cut row, or one whose quantity was taken to 0 with a piece booked, has nothing left.
TEST_F(Selection, OnlyThePiecesLeftToCutGoToTheRail) {
  go({row("P1", 50, 3, "B1", "1", "R", 1), row("P1", 40, 2, "B2", "1", "R", 3),
      row("P1", 30, 0, "B3", "1", "R", 1), row("P1", 20, 2, "B4", "1", "R", 2)});
  EXPECT_EQ(entries(), QStringList({"P1/1:2"}));
  struct Case {
    const char* what;
    qint16 optimize;
    QStringList lengths, left;
  };
  const Case cases[] = {
      {"optimized", -1, {"50", "40", "20"}, {"2", "0", "0"}},
      {"the list's own patterns", 0, {"50", "40", "30", "20"}, {"2", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.params.OPTIMIZE = c.optimize;
    ASSERT_TRUE(NGO(st, "ORDERS"));
    ASSERT_TRUE(SELECT_PART(st, {false, false}));
    EXPECT_EQ(st.run.rail[0].LST_OPT.items, c.lengths);
    EXPECT_EQ(st.run.rail[0].lst_Qty.items, c.left);
  }
  st.shell.params.OPTIMIZE = -1;
  ASSERT_TRUE(NGO(st, "ORDERS"));
  ASSERT_TRUE(SELECT_PART(st, {false, false}));
  Optimize_Selected_Part(st);
  const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}};
  EXPECT_EQ(planPieces(), want);
}

// The re-cut list is grouped by part and finish over its batches: the rail takes the
// group's rows of every batch, not only those of the batch the entry shows.
TEST_F(Selection, AReCutGroupGoesToTheRailWithTheRowsOfEveryBatch) {
  for (const qint16 optimize : {-1, 0}) {
    SCOPED_TRACE(optimize);
    SelectionStation f;
    Station& s = f.st;
    s.shell.params.OPTIMIZE = optimize;
    f.makeList("RECUTS", {row("P1", 50, 1, "B1", "7"), row("P1", 40, 2, "B2", "8"),
                          row("P1", 30, 1, "B3", "8", "R", 1)});
    ASSERT_TRUE(NGO(s, "RECUTS"));
    EXPECT_EQ(f.entries(), QStringList({"P1/8:3"}));  // GO puts bin B2 first
    ASSERT_TRUE(SELECT_PART(s, {false, false}));
    EXPECT_EQ(s.run.rail[0].LST_OPT.items, QStringList({"50", "40", "30"}));
    EXPECT_EQ(s.run.rail[0].lst_Qty.items, QStringList({"1", "2", "0"}));
    EXPECT_EQ(s.cutlists.LIST_COMPLETED, 1);
  }
}

// GO counts a row without a batch under batch 0; SELECT PART hands that row over. A group
// whose rows are gone by then ends the command before any material row is made for it.
TEST_F(Selection, ARowWithoutABatchGoesToTheRailUnderBatchZero) {
  for (const qint16 optimize : {-1, 0}) {
    SCOPED_TRACE(optimize);
    SelectionStation f;
    Station& s = f.st;
    s.shell.params.OPTIMIZE = optimize;
    f.go({row("P1", 50, 2, "B1", ""), row("P1", 40, 1, "B2", "0"), row("P1", 30, 1, "B3", "5")});
    EXPECT_EQ(f.entries(), QStringList({"P1/0:3", "P1/5:1"}));
    ASSERT_TRUE(SELECT_PART(s, {false, false}));
    EXPECT_EQ(s.run.rail[0].LST_OPT.items, QStringList({"50", "40"}));

    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(s)));
    ASSERT_TRUE(db.exec("DELETE FROM ORDERS WHERE BATCH = '5'"));
    db.close();
    f.choose("P1", "5");
    const int materials = rows(f.t);
    EXPECT_FALSE(SELECT_PART(s, {false, false}));
    EXPECT_EQ(rows(f.t), materials);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

TEST_F(Selection, TheMaterialIsLoadedInInchesWithTheListsOwnStockLength) {
  struct Case {
    const char* what;
    QString remarks, mask;
    qint16 build = 0;
    bool metric = false;
    float stock, kerf;
    double storedStock;  // the material row afterwards
  };
  const Case cases[] = {
      {"a plain list", "R", "*.csv", 0, false, 144, 0.125f, 144},
      {"a metric station", "R", "*.csv", 0, true, 144, 0.125f, 3657.6},
      {"stock and kerf given in the remark", "X/*120/*0.25/*", "*.csv", 0, false, 120, 0.25f, 120},
      {"a window list's stock length", "A^B^96^", "*.WND", 0, false, 96, 0.125f, 144},
      {"a window list without one", "A^B^0^", "*.wnd", 0, false, 144, 0.125f, 144},
      {"build 4 keeps the material's", "A^B^96^", "*.wnd", 4, false, 144, 0.125f, 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanStation f;
    Station& s = f.st;
    s.shell.params.MERGE_MASK = c.mask;
    s.shell.machineRecord.Mfg_Number = c.build;
    QVariantMap material = kP1;
    if (c.metric) {
      s.shell.params.METRIC = -1;
      s.shell.params.UNIT_FACTOR = 25.4f;
      material["STOCK_SIZE"] = 3657.6;
      material["SAW_kerf"] = 3.175;
    }
    addPart(f.t, "P1", material);
    f.makeList("ORDERS", {row("P1", 50, 2, "B1", "1", c.remarks)});
    ASSERT_TRUE(NGO(s, "ORDERS"));
    ASSERT_TRUE(SELECT_PART(s, {false, false}));
    EXPECT_NEAR(s.shell.params.MAT_STOCK_SIZE[0], c.stock, 1e-4);
    EXPECT_NEAR(s.shell.params.MAT_SAW_KERF[0], c.kerf, 1e-5);
    EXPECT_NEAR(column(f.t, "P1", "STOCK_SIZE").toDouble(), c.storedStock, 1e-3);
  }
}

TEST_F(Selection, ABatchIsSelectedByItsOwnRowsWhateverTheColumnHolds) {
  standardList();
  choose("P1", "2");
  ASSERT_TRUE(SELECT_PART(st, {false, false}));
  EXPECT_EQ(st.run.rail[0].LST_OPT.items, QStringList({"60"}));

  // A list that keeps its batches as numbers.
  PlanStation f;
  addPart(f.t, "P1", kP1);
  Database db;
  ASSERT_TRUE(db.create(cutlistDatabasePath(f.st)));
  ASSERT_TRUE(db.createTable("NUMBERED", {{"NAME", ColumnType::Text, 50, "PART"},
                                          {"FINISH", ColumnType::Text, 25, "WHITE"},
                                          {"QTY", ColumnType::Integer, 0, 1},
                                          {"LENGTH", ColumnType::Single, 0, 0},
                                          {"BIN_INFO", ColumnType::Text, 255, "NONE"},
                                          {"ORDER", ColumnType::Text, 25, ""},
                                          {"MACHINE", ColumnType::Integer, 0, 1},
                                          {"REMARKS", ColumnType::Text, 255, ""},
                                          {"PATTERN", ColumnType::Integer, 0, 1},
                                          {"PATTERN_LENGTH", ColumnType::Single, 0, 0},
                                          {"QTY_CUT", ColumnType::Integer, 0, 0},
                                          {"BATCH", ColumnType::Integer, 0, 0}}));
  ASSERT_TRUE(
      db.exec("INSERT INTO NUMBERED (NAME, QTY, LENGTH, BATCH) VALUES ('P1', 2, 70, 7), "
              "('P1', 1, 80, 8)"));
  db.close();
  ASSERT_TRUE(NGO(f.st, "NUMBERED"));
  f.st.cutlists.partSelection.index = 1;  // batch 8
  ASSERT_TRUE(SELECT_PART(f.st, {false, false}));
  EXPECT_EQ(f.st.run.rail[0].LST_OPT.items, QStringList({"80"}));
}

TEST_F(Selection, AnUnknownPartWaitsForTheMaterialScreen) {
  for (const bool chooseIt : {true, false}) {
    SCOPED_TRACE(chooseIt ? "chosen" : "closed");
    SelectionStation f;
    Station& s = f.st;
    s.shell.params.MERGE_MASK = "*.wnd";
    f.go({row("P2", 30, 4, "B4", "1", "A^B^96^")});
    f.t.dialogs->expect("PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.", msgbox::Ok);
    ASSERT_TRUE(SELECT_PART(s, {false, false}));
    // A row for the part, with a window list's stock length of at least 144.
    EXPECT_EQ(column(f.t, "P2", "STOCK_SIZE").toDouble(), 144);
    EXPECT_NEAR(column(f.t, "P2", "TOLERANCE").toDouble(), 0.02, 1e-6);
    EXPECT_EQ(s.optimizer.OPTIMIZE_AFTER_SELECT, -1);
    auto* screen = qobject_cast<frmMATERIAL*>(s.optimizer.materialScreen.data());
    ASSERT_TRUE(screen && screen->isVisible());
    EXPECT_EQ(s.cutlists.LIST_COMPLETED, 1);  // that was the only entry

    Optimize_Selected_Part(s);
    EXPECT_TRUE(f.plan().empty());  // the material screen optimizes, once chosen
    if (chooseIt)
      screen->SELECT_Click();
    else
      screen->close();
    EXPECT_EQ(s.optimizer.OPTIMIZE_AFTER_SELECT, 0);
    EXPECT_EQ(f.plan().empty(), !chooseIt);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

// The same on a two-rail machine whose other rail steps on while the material screen waits:
// the material and the plan go to the rail the screen was opened for, not to the rail
// still cutting.
TEST_F(Selection, OnTwoRailsTheMaterialScreenServesTheRailItWasOpenedFor) {
  st.shell.machineRecord.DUAL = 1;
  st.optimizer.MATERIAL_AXIS = 0;
  st.shell.params.MERGE_MASK = "*.wnd";
  go({row("P2", 30, 4, "B4", "1", "A^B^96^")});
  t.dialogs->expect("PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.", msgbox::Ok);
  ASSERT_TRUE(SELECT_PART(st, {false, false}));
  auto* screen = qobject_cast<frmMATERIAL*>(st.optimizer.materialScreen.data());
  ASSERT_TRUE(screen && screen->isVisible());
  Optimize_Selected_Part(st);

  st.shell.params.CUR_PART_NAME[1] = "X1";
  st.run.rail[1].LST_OPT.fill({"99"});
  st.optimizer.MATERIAL_AXIS = 1;  // rail 2 steps to its next piece meanwhile
  screen->SELECT_Click();
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "P2");
  EXPECT_FALSE(plan().empty());
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[1], "X1") << "rail 2 cuts on undisturbed";
  EXPECT_EQ(st.run.rail[1].LST_OPT.items, QStringList{"99"});
}

TEST_F(Selection, ThePullReportsTwinEndsCancelledWhenTheMaterialScreenCloses) {
  go({row("P2", 30, 4, "B4")});
  t.dialogs->expect("PART NOT FOUND", msgbox::Ok);
  QTimer::singleShot(0, [this] {
    if (st.optimizer.materialScreen) st.optimizer.materialScreen->close();
  });
  EXPECT_EQ(LOAD_OPT_FIELDS(st, "WHITE"), MaterialChoice::Cancelled);
  EXPECT_EQ(st.run.rail[0].LST_OPT.items, QStringList({"30"}));
  EXPECT_EQ(column(t, "P2", "QUANTITY").toInt(), 9999);
}

TEST_F(Selection, TheScreenHandsOverTheSelectedEntry) {
  standardList();
  LIST_SELECT& screen = Show_Part_Selection(st);
  EXPECT_EQ(screen.list(0)->count(), 3);
  EXPECT_EQ(screen.windowTitle(), "SELECT BATCH");
  // A click on a part selects the same entry in the four lists.
  screen.list(0)->setCurrentRow(1);
  emit screen.list(0)->itemClicked(screen.list(0)->item(1));
  EXPECT_EQ(screen.list(3)->currentRow(), 1);
  // Keys go to the scanner's buffer, not to a control.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, "7");
  QCoreApplication::sendEvent(screen.list(0), &key);
  EXPECT_EQ(st.shell.BARCODE_BUFFER, "7");
  EXPECT_EQ(screen.list(0)->currentRow(), 1);

  screen.findChild<QCheckBox*>("UseDrops")->setChecked(false);  // no racks here
  screen.findChild<QPushButton*>("sscmdSELECT_PART")->click();
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(screen.list(0)->count(), 2);
  const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}, {{40, "B2"}, 3}};
  EXPECT_EQ(planPieces(), want);
}

// An unattended station hands its first entry over as the selection comes up and presses
// START once the part is optimized; a part whose material is still to be entered has no plan
// to run, and a station with an operator waits for the operator's START.
TEST_F(Selection, AnUnattendedStationStartsThePartItHandsOverOnceItIsOptimized) {
  const struct {
    const char* what;
    int controller;
    const char* part;
    bool started;
  } cases[] = {{"unattended", 99, "P1", true},
               {"operator", 0, "P1", false},
               {"unknown part", 99, "P9", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectionStation f;
    Station& s = f.st;
    f.go({row(c.part, 50, 2, "B1")});
    f.t.dialogs->always("PART NOT FOUND", msgbox::Ok);
    QStringList planAtStart;
    int starts = 0;
    s.optimizer.pressStart = [&](Station& x) {
      ++starts;
      planAtStart = x.run.rail[0].LST_OPT.items;
    };
    // The screen loaded once before, its Use Drops cleared (there are no racks here).
    LIST_SELECT& screen = Show_Part_Selection(s);
    screen.findChild<QCheckBox*>("UseDrops")->setChecked(false);
    s.shell.CONTROLLER_TYPE = qint16(c.controller);
    screen.Form_Activate();
    if (c.controller != 99) screen.findChild<QPushButton*>("sscmdSELECT_PART")->click();
    EXPECT_EQ(s.cutlists.LIST_COMPLETED, 1) << "the entry was handed over";
    EXPECT_EQ(starts, c.started ? 1 : 0);
    if (c.started) EXPECT_EQ(planAtStart, QStringList({"50", "50"})) << "its first pattern";
  }
}

// On a two-rail machine the other rail cuts on while the selection waits, and its steps move
// MATERIAL_AXIS to it: SELECT PART still serves the rail the selection was opened for. (The
// part went into the running rail's lists, its pattern wiped mid-cut.)
TEST_F(Selection, OnTwoRailsThePartGoesToTheRailTheSelectionWasOpenedFor) {
  standardList();
  st.shell.machineRecord.DUAL = 1;
  st.optimizer.MATERIAL_AXIS = 0;
  LIST_SELECT& screen = Show_Part_Selection(st);
  EXPECT_TRUE(screen.findChild<QCheckBox*>("chkRAIL1")->isChecked());
  st.run.rail[1].LST_OPT.fill({"99"});
  st.optimizer.MATERIAL_AXIS = 1;  // rail 2 steps to its next piece meanwhile
  screen.list(0)->setCurrentRow(1);
  emit screen.list(0)->itemClicked(screen.list(0)->item(1));
  screen.findChild<QCheckBox*>("UseDrops")->setChecked(false);
  screen.findChild<QPushButton*>("sscmdSELECT_PART")->click();
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "P1");
  EXPECT_EQ(st.run.rail[0].LST_OPT.items, QStringList({"50", "50", "40"})) << "its first pattern";
  EXPECT_EQ(st.run.rail[1].LST_OPT.items, QStringList{"99"}) << "rail 2 cuts on undisturbed";
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 0);
}

// An unknown part on a two-rail machine: rail 2 steps on while PART NOT FOUND waits for its
// OK, and the material screen that follows is still for rail 1, whose part it is, whether
// SELECT PART or the pull report's group asked. (It came up for rail 2, so the operator's
// material went into the rail still cutting.)
TEST(TwoRailMaterialScreen, AfterPartNotFoundItIsForTheRailThatAsked) {
  struct Case {
    const char* what;
    std::function<void(Station&)> ask;
  };
  const Case cases[] = {
      {"SELECT PART",
       [](Station& s) {
         ASSERT_TRUE(SELECT_PART(s, {false, false}));
       }},
      {"the pull report's group",
       [](Station& s) { EXPECT_EQ(LOAD_OPT_FIELDS(s, "WHITE"), MaterialChoice::Cancelled); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectionStation f;
    Station& st = f.st;
    st.shell.machineRecord.DUAL = 1;
    st.machine.AXIS_NAME[0] = "RAIL 1";
    st.machine.AXIS_NAME[1] = "RAIL 2";
    st.optimizer.MATERIAL_AXIS = 0;
    f.go({row("P2", 30, 4, "B4")});
    f.t.dialogs->expect("PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.", msgbox::Ok);
    f.t.dialogs->onAsk = [&](const DialogRequest&) { st.optimizer.MATERIAL_AXIS = 1; };
    // The pull report waits for the screen: it is looked at, then closed.
    QString caption;
    QTimer::singleShot(0, [&] {
      if (!st.optimizer.materialScreen) return;
      caption = st.optimizer.materialScreen->windowTitle();
      st.optimizer.materialScreen->close();
    });
    c.ask(st);
    QCoreApplication::processEvents();
    EXPECT_EQ(caption.toStdString(), "Select Material for RAIL 1");
    EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "P2");
    EXPECT_TRUE(st.shell.params.CUR_PART_NAME[1].isEmpty());
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

// A finger slid from one entry onto another in PART, FINISH or QTY picks the entry it ends
// on, in all four lists and for SELECT PART: the list showed that entry picked while the
// others, and the hand-over, stayed on the first.
TEST_F(Selection, AnEntryPickedBySlidingOntoItIsTheOneHandedOver) {
  for (int column : {0, 1, 2}) {
    SCOPED_TRACE(column);
    SelectionStation f;
    f.standardList();
    LIST_SELECT& screen = Show_Part_Selection(f.st);
    QListWidget* l = screen.list(column);
    QCoreApplication::processEvents();
    auto mouse = [&](QEvent::Type type, int item, Qt::MouseButtons buttons) {
      const QPointF at = QRectF(l->visualItemRect(l->item(item))).center();
      QMouseEvent e(type, at, l->viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                    Qt::NoModifier);
      QCoreApplication::sendEvent(l->viewport(), &e);
    };
    mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    mouse(QEvent::MouseMove, 2, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 2, Qt::NoButton);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(screen.list(c)->currentRow(), 2);
    ASSERT_TRUE(SELECT_PART(f.st, screen.choices()));
    EXPECT_EQ(f.st.cutlists.CUR_BATCH, "2");
    EXPECT_EQ(f.st.run.rail[0].LST_OPT.items, QStringList({"60"}));
  }
  // A tap on the batch list picks nothing: it stays on the entry of the other three.
  SelectionStation f;
  f.standardList();
  LIST_SELECT& screen = Show_Part_Selection(f.st);
  QListWidget* batches = screen.list(3);
  QCoreApplication::processEvents();
  const QPointF at = QRectF(batches->visualItemRect(batches->item(1))).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, batches->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(batches->viewport(), &e);
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(screen.list(c)->currentRow(), 0);
  EXPECT_EQ(f.st.cutlists.partSelection.index, 0);
}

// A week's window order: frames, sashes and mullions of several windows, each window's
// pieces in its own bin, cut with the drops in the racks.
TEST(SelectionCoverage, APlanCoversTheSelectedRowsExactly) {
  for (const qint16 multiples : {1, 2}) {
    SCOPED_TRACE(multiples);
    SelectionStation f;
    Station& st = f.st;
    QVariantMap material = kP1;
    material["MAX_MULTIPLES"] = multiples;
    material["TRIM"] = 0.25;
    addPart(f.t, "FRAME-200", material);
    f.makeRack("DROPS", {{1, 1, "FRAME-200", "WHITE", 1, 50},
                         {1, 2, "FRAME-200", "WHITE", 2, 62.5},
                         {1, 3, "FRAME-200", "WHITE", 1, 75},
                         {2, 1, "FRAME-200", "WHITE", 1, 40},
                         {2, 2, "SASH-100", "WHITE", 3, 80}});
    f.makeRack("STOCK",
               {{1, 1, "FRAME-200", "WHITE", 30, 144}, {1, 2, "FRAME-200", "WHITE", 30, 192}},
               {"STOCK", 1, 12, 288});
    std::vector<CUTLIST_RECORD> rows;
    const double heads[] = {35.5, 48.75, 36.25, 60, 22.125, 71.5};
    int window = 0;
    for (double head : heads) {
      const QString bin = QString("CRT 1 - A-%1").arg(++window);
      rows.push_back(row("FRAME-200", head, 2, bin, "1", "HEAD^W" + QString::number(window)));
      rows.push_back(row("FRAME-200", head - 2.5, 2, bin, "1", "JAMB^W" + QString::number(window)));
      rows.push_back(row("SASH-100", head - 4, 2, bin, "1", "SASH"));
    }
    rows.push_back(row("FRAME-200", 35.5, 3, "CRT 1 - B-1", "1", "HEAD^W7", 1));  // one already cut
    f.makeList("WEEK", rows);
    ASSERT_TRUE(NGO(st, "WEEK"));
    f.choose("FRAME-200", "1");
    ASSERT_TRUE(SELECT_PART(st, {true, false}));
    Optimize_Selected_Part(st);

    std::map<std::pair<double, QString>, int> want;
    for (const CUTLIST_RECORD& r : rows)
      if (r.NAME == "FRAME-200") want[{r.LENGTH, r.BIN_INFO}] += r.QTY - r.QTY_CUT;
    EXPECT_EQ(f.planPieces(), want);
    // Patterns numbered from 1 without a gap, one pull item each.
    const RailWork& w = st.run.rail[0];
    std::set<int> patterns;
    for (const CUTLIST_RECORD& r : f.plan()) patterns.insert(r.PATTERN);
    EXPECT_EQ(*patterns.begin(), 1);
    EXPECT_EQ(*patterns.rbegin(), int(patterns.size()));
    EXPECT_EQ(w.Text12, QString::number(patterns.size()));
    EXPECT_EQ(w.lstStartSize.count(), int(patterns.size()));
    EXPECT_TRUE(f.t.dialogs->allAnswered());
  }
}

}  // namespace

namespace {

// A study station studies every entry in turn, the second remaining one next (A, C, B),
// asks its questions once and ends with "RUN COMPLETE".
TEST_F(Selection, AStudyStationStudiesEveryEntryAndAsksItsQuestionsOnce) {
  Make_Record_Databases(t);
  st.shell.CONTROLLER_TYPE = 1000;
  addPart(t, "P2", kP1);
  standardList();  // P2/1, P1/1, P1/2
  t.dialogs
      ->expect("MINIMUM Length", msgbox::Ok, "90")  // raised to 100
      .expect("MAXIMUM Length", msgbox::Ok, "100")
      .expect("DUAL Extrusions", msgbox::No)
      .expect("RESET DATABASE", msgbox::Yes)
      .expect("RUN COMPLETE", msgbox::Ok);
  QStringList order;
  bool again = true;
  while (again) {
    ASSERT_TRUE(SELECT_PART(st, {false, false}));
    order << st.shell.params.CUR_PART_NAME[0] + "/" + st.cutlists.CUR_BATCH;
    again = Optimize_Selected_Part(st);
  }
  EXPECT_EQ(order, QStringList({"P2/1", "P1/2", "P1/1"}));
  EXPECT_FLOAT_EQ(st.cutlists.DUAL_MIN_LENGTH, 100);
  EXPECT_TRUE(st.cutlists.SKIP_DUAL_EXTRUSIONS);
  // One study each.
  EXPECT_EQ(QString::fromLatin1(t.read("YIELD_REPORT_SUM.DAT")).count("SINGLE "), 3);
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

}  // namespace

namespace {

// SELECT PART while the optimizer plans the part chosen before (the production screen, in
// front then, opens the selection again) is refused as OPTIMIZER BUSY: the rail keeps the part
// whose plan comes and the other part stays in the selection. The rail took the second part's
// material and name, the first part's plan was then cut as the second part, and the second
// part's entry left the selection with no plan made for it.
TEST_F(Selection, APartSelectedWhileTheOptimizerRunsIsRefused) {
  addPart(t, "P2", kP1);
  standardList();
  choose("P1", "1");
  ASSERT_TRUE(SELECT_PART(st, {false, false}));
  bool selected = false, tried = false;
  QTimer during;
  during.setInterval(0);
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (!st.optimizer.EXCHANGE_FILES_BUSY || tried) return;
    tried = true;
    choose("P2", "1");
    selected = SELECT_PART(st, {false, false});
  });
  during.start();
  t.dialogs->expect("THE OPTIMIZER IS BUSY", msgbox::Ok);
  Optimize_Selected_Part(st);
  ASSERT_TRUE(tried);
  EXPECT_FALSE(selected);
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "P1");
  EXPECT_EQ(entries(), QStringList({"P2/1:4", "P1/2:1"}));
  const std::map<std::pair<double, QString>, int> want{{{50, "B1"}, 2}, {{40, "B2"}, 3}};
  EXPECT_EQ(planPieces(), want);
  EXPECT_EQ(st.run.rail[0].LST_OPT.items, QStringList({"50", "50", "40"}));
}

}  // namespace
