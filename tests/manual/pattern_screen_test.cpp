#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include "common/held_database.h"
#include "common/press_button.h"
#include "manual/frm_add_pattern.h"
#include "manual/frm_pattern.h"
#include "manual/pattern_edit.h"
#include "manual/pattern_files.h"
#include "manual/pattern_fixture.h"
#include "manual/pattern_screen.h"
#include "scripts/script_rig.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

// Three patterns: "10" (10, an empty slot, 20; no description; repeat 3), "12" (40, "HEAD",
// repeat 2) and "13" (7.5).
class PatternScreenTest : public PatternFixture {
 protected:
  PatternScreenTest() {
    st.shell.DEMO = -1;  // the scripts do nothing; the run books its counters
    st.shell.machineRecord.MyKey = "517";
    Add_Pattern_Row(t, "10", {10, 0, 20}, {{"PATTERN_NO", 1}, {"Repeat", 3}});
    Add_Pattern_Row(t, "12", {40}, {{"PATTERN_NO", 2}, {"Repeat", 2}, {"Part_Desc", "HEAD"}});
    Add_Pattern_Row(t, "13", {7.5}, {{"PATTERN_NO", 3}, {"Repeat", 1}, {"Part_Desc", "SILL"}});
  }
  ~PatternScreenTest() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "PATTERN" || w->objectName() == "frmADD_PATTERN") delete w;
  }

  template <class T>
  T* find(QWidget* screen, const char* name) {
    T* w = screen->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QStringList lengths(PATTERN& s) {
    QStringList out;
    auto* list = find<QListWidget>(&s, "LST_PATTERN");
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  QString text(PATTERN& s, const char* name) { return find<QLineEdit>(&s, name)->text(); }
  void click(QWidget* s, const char* name) { find<QPushButton>(s, name)->click(); }
};

TEST_F(PatternScreenTest, OpensOnTheFirstPatternAndStepsWithinTheTable) {
  PATTERN& s = Open_Pattern_Screen(st);
  EXPECT_EQ(s.windowTitle(), "PATTERN MODE");
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 2);
  EXPECT_EQ(lengths(s), QStringList({"10", "20"}));
  EXPECT_EQ(text(s, "Text4"), " ") << "no description shows a blank";
  EXPECT_EQ(text(s, "Text7"), "3");
  EXPECT_EQ(find<QListWidget>(&s, "TDBList1")->count(), 3);

  click(&s, "SSCommand9");  // PREVIOUS on the first pattern stays on it
  EXPECT_EQ(text(s, "Text9"), "10");
  EXPECT_EQ(text(s, "pos"), "10.00");
  click(&s, "SSCommand10");
  click(&s, "SSCommand10");
  click(&s, "SSCommand10");  // NEXT on the last pattern stays on it
  EXPECT_EQ(text(s, "Text9"), "13");
  EXPECT_EQ(text(s, "Text4"), "SILL");
  EXPECT_EQ(lengths(s), QStringList({"7.5"}));
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);

  // The name list chooses the clicked pattern.
  auto* names = find<QListWidget>(&s, "TDBList1");
  emit names->itemClicked(names->item(1));
  EXPECT_EQ(text(s, "Text9"), "12");
  EXPECT_EQ(text(s, "Text7"), "2");
}

TEST_F(PatternScreenTest, ChangePatternFindsTheRoundedNumberOrSaysItDoesNotExist) {
  PATTERN& s = Open_Pattern_Screen(st);
  t.dialogs->expect("ENTER PATTERN NUMBER", msgbox::Ok, "12.6");
  click(&s, "cmdCHANGE");
  EXPECT_EQ(text(s, "Text9"), "13");
  EXPECT_EQ(lengths(s), QStringList({"7.5"}));

  // ENTER on the untouched keypad (its only way out) hands over a blank: the pattern shown
  // stays, and no pattern is looked for.
  t.dialogs->expect("ENTER PATTERN NUMBER", msgbox::Ok, "");
  click(&s, "cmdCHANGE");
  EXPECT_EQ(text(s, "Text9"), "13");
  EXPECT_EQ(lengths(s), QStringList({"7.5"}));

  t.dialogs->expect("ENTER PATTERN NUMBER", msgbox::Ok, "99")
      .expect("PATTERN NUMBER DOES NOT EXIST.", msgbox::Ok);
  click(&s, "cmdCHANGE");
  EXPECT_TRUE(lengths(s).isEmpty());
  EXPECT_EQ(t.dialogs->seen().back().title, "NO PATTERN!");
}

// The editor's MERGE replaced the table and the editor was closed without DONE: the screen
// still holds the names it read before. CHANGE PATTERN finds a merged pattern all the same
// (it said PATTERN NUMBER DOES NOT EXIST, or found the old name's row id holding another
// pattern).
TEST_F(PatternScreenTest, ChangePatternFindsAPatternMergedSinceTheScreenOpened) {
  PATTERN& s = Open_Pattern_Screen(st);
  t.write("PATTERN.CSV", "21,5\r\n22,6,7\r\n12,8\r\n");
  ASSERT_EQ(Merge_Pattern_Csv(st, t.path("PATTERN.CSV"), false), PatternMergeResult::Merged);
  const struct {
    const char* entry;
    QStringList lengths;
  } cases[] = {{"22", {"6", "7"}}, {"12", {"8"}}};
  for (const auto& c : cases) {
    t.dialogs->expect("ENTER PATTERN NUMBER", msgbox::Ok, c.entry);
    click(&s, "cmdCHANGE");
    EXPECT_EQ(text(s, "Text9"), c.entry);
    EXPECT_EQ(lengths(s), c.lengths) << c.entry;
  }
  EXPECT_EQ(find<QListWidget>(&s, "TDBList1")->count(), 3);
}

TEST_F(PatternScreenTest, TheRepeatFieldKeepsItsRangeAndStartRunsTheList) {
  PATTERN& s = Open_Pattern_Screen(st);
  auto* repeat = find<QLineEdit>(&s, "Text7");
  repeat->setText("0");
  EXPECT_EQ(repeat->text(), "1");
  repeat->setText("1000");
  EXPECT_EQ(repeat->text(), "999");
  t.dialogs->expect("ENTER REPEAT COUNT", msgbox::Ok, "2");
  click(&s, "cmdREPEAT");
  EXPECT_EQ(repeat->text(), "2");

  click(&s, "UGO");
  EXPECT_EQ(find<QLabel>(&s, "StatusBar1")->text(), "PATTERN COMPLETE");
  EXPECT_EQ(repeat->text(), "2");
  EXPECT_EQ(Rows("VRORPT.MDB", "CURRENT").value(0)["CUTS"].toInt(), 4);
  EXPECT_TRUE(s.findChild<QTimer*>("UStatus")->isActive()) << "the status timer runs again";
}

// MAIN MENU while a run waits (here at a dado notice) ends the run on whichever rail it runs
// (a part chosen for rail 2 makes that the run's rail) and closes the screen once the run
// has returned: the screen had been deleted under the waiting run, which then crashed.
TEST_F(PatternScreenTest, MainMenuDuringARunEndsItAndThenClosesTheScreen) {
  Add_Pattern_Row(t, "14", {912, 20}, {{"PATTERN_NO", 4}, {"Repeat", 3}});
  for (const qint16 rail : {0, 1}) {
    SCOPED_TRACE(rail);
    PATTERN& s = Open_Pattern_Screen(st);
    t.dialogs->expect("ENTER PATTERN NUMBER", msgbox::Ok, "14");
    click(&s, "cmdCHANGE");
    ASSERT_EQ(lengths(s), QStringList({"912", "20"}));
    st.optimizer.MATERIAL_AXIS = rail;
    st.machine.CURRENT_AXIS = 0;
    st.machine.AXIS_HALT = {1, 1, 1, 1};
    t.dialogs->onAsk = [&](const DialogRequest& r) {
      if (r.text.startsWith("STOP DADO")) click(&s, "Return_to_main");
    };
    t.dialogs->expect("STOP DADO -- 12", msgbox::Ok);
    click(&s, "UGO");
    t.dialogs->onAsk = nullptr;
    EXPECT_EQ(Rows("VRORPT.MDB", "CURRENT").value(0)["CUTS"].toInt(), 0) << "no cut after it";
    EXPECT_EQ(st.machine.AXIS_HALT[size_t(rail)], 1);
    EXPECT_EQ(Pattern_Screen(st), nullptr) << "the screen is closed";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A click on the name list while a run waits for the operator's cut chooses another
// pattern: the run ends there, as for the other ways of choosing (it went on with the other
// pattern's lengths, cutting pieces of neither).
TEST_F(PatternScreenTest, ANameChosenDuringARunEndsIt) {
  struct Machine : PatternMachine {
    using PatternMachine::PatternMachine;
    QStringList moves;
    std::function<void(const QString&)> during;
    void script(const QString& name, qint16) override {
      if (name == "MOVE.scr") moves << QString::number(st_.machine.AXIS_TARGET[0]);
      if (during) during(name);
    }
    void home(qint16) override {}
    void axisOff() override {}
    qint32 encoder(qint16) override { return 0; }
    void readInputs() override {}
    bool emergencyStop() override { return false; }
    void resetOverCurrent(qint16) override {}
  } machine(st);
  PatternScreenLogic screen(st, machine);
  ASSERT_TRUE(screen.Form_Load());
  ASSERT_EQ(screen.panel.lines, QStringList({"10", "20"}));
  st.machine.AXIS_HALT = {1, 1, 1, 1};
  machine.during = [&](const QString& name) {
    if (name == "Continue.scr" && screen.Text9 == "10") screen.TDBList1_Click(1);
  };
  Pattern_Start(st, screen.panel, machine);
  EXPECT_EQ(machine.moves, QStringList({"10"}));
  EXPECT_EQ(screen.Text9, "12");
  EXPECT_EQ(screen.panel.lines, QStringList({"40"}));
  EXPECT_NE(st.machine.AXIS_HALT[0], 0) << "START begins the next run";
}

// The editor's DONE while a run waits (the process layout opens the editor without stopping
// the run) makes its row the pattern shown: the run ends there, as for the other ways of
// choosing (it went on with the other pattern's lengths, cutting pieces of neither).
TEST_F(PatternScreenTest, TheEditorsDoneDuringARunEndsIt) {
  t.write(kProcessLayoutMarker, "");
  Add_Pattern_Row(t, "14", {912, 20, 30}, {{"PATTERN_NO", 0}, {"Repeat", 1}});
  PATTERN& s = Open_Pattern_Screen(st);
  ASSERT_EQ(lengths(s), QStringList({"912", "20", "30"}));
  st.machine.AXIS_HALT = {1, 1, 1, 1};
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (!r.text.startsWith("STOP DADO")) return;
    click(&s, "cmdEDIT");
    auto* e = qobject_cast<frmADD_PATTERN*>(Open_Station_Window(st, "frmADD_PATTERN"));
    ASSERT_NE(e, nullptr);
    e->setCurrentRow(0);  // pattern 10
    click(e, "cmdDONE");
  };
  t.dialogs->expect("STOP DADO -- 12", msgbox::Ok);
  click(&s, "UGO");
  t.dialogs->onAsk = nullptr;
  EXPECT_EQ(lengths(s), QStringList({"10", "20"}));
  EXPECT_EQ(Rows("VRORPT.MDB", "CURRENT").value(0)["CUTS"].toInt(), 0) << "no cut after it";
  EXPECT_NE(st.machine.AXIS_HALT[0], 0) << "START begins the next run";
}

TEST_F(PatternScreenTest, EditPatternsAsksForThePasskey) {
  PATTERN& s = Open_Pattern_Screen(st);
  t.dialogs->expect("PLEASE ENTER PASSKEY", msgbox::Ok).expect("ENTER PASSKEY", msgbox::Ok, "0");
  click(&s, "cmdEDIT");
  EXPECT_FALSE(PATTERN_Editor_Open(st)) << "passkey 0 does nothing";

  t.dialogs->expect("PLEASE ENTER PASSKEY", msgbox::Ok)
      .expect("ENTER PASSKEY", msgbox::Ok, "123")
      .expect("PATTERN MENU IS LOCKED!", msgbox::Ok);
  click(&s, "cmdEDIT");
  EXPECT_FALSE(PATTERN_Editor_Open(st));

  t.dialogs->expect("PLEASE ENTER PASSKEY", msgbox::Ok).expect("ENTER PASSKEY", msgbox::Ok, "517");
  click(&s, "cmdEDIT");
  EXPECT_TRUE(PATTERN_Editor_Open(st));
}

// Ctrl+Alt+R opens the servo settings, Ctrl+Alt+I the I/O diagnostics and Ctrl+Alt+S the
// system settings, each over the pattern screen.
TEST_F(PatternScreenTest, HotKeysOpenTheSetupScreens) {
  PATTERN& s = Open_Pattern_Screen(st);
  QStringList opened;
  for (const QString& name :
       {screen::kServoSettings, screen::kIoDiagnostics, screen::kSystemSettings})
    st.screens.add(name, [&opened, name](Station&, QWidget*) { opened << name; });
  for (const Qt::Key key : {Qt::Key_R, Qt::Key_I, Qt::Key_S})
    for (QShortcut* shortcut : s.findChildren<QShortcut*>())
      if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::ALT | key)) emit shortcut->activated();
  EXPECT_EQ(opened,
            QStringList({screen::kServoSettings, screen::kIoDiagnostics, screen::kSystemSettings}));
}

// The editor: ADD, a typed cell, DELETE and DONE, which hands its row back to the screen.
TEST_F(PatternScreenTest, TheEditorsRowsGoBackToThePatternScreen) {
  PATTERN& s = Open_Pattern_Screen(st);
  frmADD_PATTERN& e = Open_Pattern_Editor(st);
  EXPECT_EQ(e.model()->rowCount(), 3);
  click(&e, "cmdADD");
  ASSERT_EQ(e.model()->rowCount(), 4);
  EXPECT_EQ(e.currentRow(), 3);
  EXPECT_EQ(e.model()->name(3), "4");
  ASSERT_TRUE(e.model()->setData(e.model()->index(3, 3), "3/4"));  // L1
  ASSERT_TRUE(e.model()->setData(e.model()->index(3, 1), ""));     // description
  EXPECT_EQ(e.model()->data(e.model()->index(3, 3)).toString(), "0.75");
  EXPECT_EQ(Pattern_Table(t).last()["Part_Desc"], "None");

  // DELETE on the last row leaves the new last row current.
  t.dialogs->expect("DO YOU WANT TO DELETE 4 ?", msgbox::Yes);
  click(&e, "cmdDELETE");
  EXPECT_EQ(e.model()->rowCount(), 3);
  EXPECT_EQ(e.currentRow(), 2);

  t.dialogs->expect("ENTER PATTERN NAME", msgbox::Ok, "12");
  click(&e, "cmdJUMP");
  EXPECT_EQ(e.currentRow(), 1);
  // ENTER on the untouched keypad (its only way out) hands over a blank: no name given, so
  // the editor stays where it was (it said PATTERN NUMBER DOES NOT EXIST and went back to the
  // first row).
  t.dialogs->expect("ENTER PATTERN NAME", msgbox::Ok, "");
  click(&e, "cmdJUMP");
  EXPECT_EQ(e.currentRow(), 1);
  click(&e, "cmdDONE");
  EXPECT_FALSE(PATTERN_Editor_Open(st));
  EXPECT_EQ(text(s, "Text9"), "12");
  EXPECT_EQ(lengths(s), QStringList({"40"}));
}

// The editor left by DONE or by its window's close box: the pattern screen shows, and cuts,
// the lengths the operator has just typed (closed by the close box it kept the old ones).
TEST_F(PatternScreenTest, TheEditorLeftEitherWayHandsItsRowBack) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "DONE");
    PATTERN& s = Open_Pattern_Screen(st);
    ASSERT_EQ(text(s, "Text9"), "10");
    frmADD_PATTERN& e = Open_Pattern_Editor(st);
    const QString length = closeBox ? "15" : "12";
    ASSERT_TRUE(e.model()->setData(e.model()->index(0, 3), length));  // L1
    if (closeBox)
      e.close();
    else
      click(&e, "cmdDONE");
    EXPECT_FALSE(PATTERN_Editor_Open(st));
    EXPECT_EQ(text(s, "Text9"), "10");
    EXPECT_EQ(lengths(s), QStringList({length, "20"}));
  }
}

// The editor's MERGE: while the file is asked for its caption reads MERGING FILES and the panel
// is empty (it read REMOVING PATTERNS, though nothing is removed before the file is found);
// ADDING PATTERNS while a PATTERN.CSV file's lines are added; then the grid with the merged
// patterns under the caption ADD PATTERN.
TEST_F(PatternScreenTest, TheEditorsMergeShowsEachStage) {
  frmADD_PATTERN& e = Open_Pattern_Editor(st);
  auto* panel = find<QLabel>(&e, "SSPanel1");
  QStringList shown;
  t.dialogs->onAsk = [&](const DialogRequest& r) {
    if (r.text.startsWith("ENTER MERGE FILE NAME."))
      shown << e.windowTitle() + " / " + panel->text() + " / grid " +
                   (find<QTableView>(&e, "tdbgPATTERN")->isVisible() ? "shown" : "hidden");
  };
  QObject::connect(e.model(), &QAbstractItemModel::modelReset, [&] { shown << panel->text(); });
  t.write("PATTERN.CSV", "21,5\r\n");
  t.dialogs->expect("ERASE", msgbox::Yes)
      .expect("ENTER MERGE FILE NAME.", msgbox::Ok, "PATTERN.CSV");
  click(&e, "sscmdMERGE");
  EXPECT_EQ(shown, QStringList({"MERGING FILES /  / grid hidden", ""}));
  EXPECT_EQ(e.windowTitle(), "ADD PATTERN");
  EXPECT_EQ(e.model()->rowCount(), 1);

  const struct {
    const char* file;
    QList<PatternMergeStage> stages;
  } cases[] = {
      {"PATTERN.CSV",
       {PatternMergeStage::Removing, PatternMergeStage::Merging, PatternMergeStage::Adding,
        PatternMergeStage::Done}},
      {"NOPE.CSV",
       {PatternMergeStage::Removing, PatternMergeStage::Merging, PatternMergeStage::Done}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    QList<PatternMergeStage> stages;
    t.dialogs->expect("ERASE", msgbox::Yes).expect("ENTER MERGE FILE NAME.", msgbox::Ok, c.file);
    if (QLatin1String(c.file) == QLatin1String("NOPE.CSV"))
      t.dialogs->expect("DATA FILES NOT FOUND", msgbox::Ok);
    Merge_Patterns(st, [&](PatternMergeStage s) { stages << s; });
    EXPECT_EQ(stages, c.stages);
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A cell the pattern store refuses (another program holds pattern.mdb) is told and shows what is
// stored: the editor went back to the old length without a word.
TEST_F(PatternScreenTest, AnEditorCellTheStoreRefusesIsTold) {
  frmADD_PATTERN& e = Open_Pattern_Editor(st);
  {
    HeldDatabase other(t.path("pattern.mdb"));
    ASSERT_TRUE(other.held());
    t.dialogs->expect("THE CHANGE WAS NOT SAVED.", msgbox::Ok);
    EXPECT_FALSE(e.model()->setData(e.model()->index(0, 3), "15"));  // L1
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(e.model()->data(e.model()->index(0, 3)).toString(), "10");
  EXPECT_EQ(Pattern_Table(t).first()["L1"].toDouble(), 10);
}

// In the process layout the name box shows the order and the item box the item of the
// pattern DONE hands back (the item box kept the item of the pattern shown before).
TEST_F(PatternScreenTest, TheEditorsRowComesBackWithItsOrderAndItem) {
  t.write(kProcessLayoutMarker, "");
  t.write("orders/proc.csv",
          "P1,PROFILE,FRAME,A1-1,1,1,100,10\r\nP2,PROFILE,SASH,B2-7,1,1,100,20\r\n");
  st.cutlists.PATTERN_FILE = t.path("orders/proc.csv");
  PATTERN& s = Open_Pattern_Screen(st);
  ASSERT_EQ(text(s, "Text1"), "1");
  frmADD_PATTERN& e = Open_Pattern_Editor(st);
  e.setCurrentRow(1);
  click(&e, "cmdDONE");
  EXPECT_EQ(text(s, "Text9"), "B2");
  EXPECT_EQ(text(s, "Text1"), "7");
  EXPECT_EQ(lengths(s), QStringList({"20"}));
}

// A pattern table of an older layout, without the pattern numbers: the process layout, which
// orders the patterns by number, shows them in stored order (it showed none).
TEST_F(PatternScreenTest, AnOlderTableWithoutPatternNumbersShowsItsPatterns) {
  {
    Database db;
    ASSERT_TRUE(db.open(t.path(kPatternDatabase)));
    QString columns = "pattern_name TEXT, Part_Desc TEXT, Repeat SMALLINT";
    for (int i = 1; i <= kPatternSlots; ++i) columns += QString(", L%1 FLOAT DEFAULT 0").arg(i);
    ASSERT_TRUE(db.exec("DROP TABLE PATTERN_LIST"));
    ASSERT_TRUE(db.exec("CREATE TABLE PATTERN_LIST (" + columns + ")"));
    ASSERT_TRUE(
        db.exec("INSERT INTO PATTERN_LIST (pattern_name, L1, L2) VALUES "
                "('A5-1', 10, 20), ('A5-2', 30, 0)"));
  }
  t.write(kProcessLayoutMarker, "");
  PATTERN& s = Open_Pattern_Screen(st);
  EXPECT_EQ(find<QListWidget>(&s, "TDBList1")->count(), 2);
  EXPECT_EQ(lengths(s), QStringList({"10", "20"}));
  click(&s, "SSCommand10");
  EXPECT_EQ(lengths(s), QStringList({"30"}));
}

TEST_F(PatternScreenTest, AMissingStoreIsNamedPlainly) {
  QFile::remove(t.path(kPatternDatabase));
  t.dialogs->expect("pattern.mdb IS NOT IN THE PROGRAM FOLDER", msgbox::Ok);
  PATTERN& s = Open_Pattern_Screen(st);
  EXPECT_TRUE(find<QLabel>(&s, "StatusBar1")->text().contains("pattern.mdb"));
  EXPECT_EQ(find<QListWidget>(&s, "TDBList1")->count(), 0);

  Database db;
  ASSERT_TRUE(db.create(t.path(kPatternDatabase)));
  db.close();
  t.dialogs->expect("HAS NO TABLE PATTERN_LIST", msgbox::Ok);
  click(&s, "SSCommand9");
}

// A station with the process layout: the import hands the screen a process file, which
// replaces the table; the screen shows the import's fields.
TEST_F(PatternScreenTest, TheProcessLayoutTakesInTheImportedFile) {
  t.write(kProcessLayoutMarker, "");
  t.write("orders/proc.csv",
          "P7,PROFILE,FRAME,A100-2,4,12,192,30,40\r\nP8,PROFILE,SASH,A100-3,1,9,144,50\r\n");
  st.cutlists.PATTERN_FILE = t.path("orders/proc.csv");
  PATTERN& s = Open_Pattern_Screen(st);
  EXPECT_TRUE(st.cutlists.PATTERN_FILE.isEmpty());
  EXPECT_EQ(Pattern_Names(t), QStringList({"A100-2", "A100-3"}));
  EXPECT_EQ(text(s, "Text9"), "A100") << "the name box shows the order";
  EXPECT_EQ(text(s, "Text1"), "2");
  EXPECT_EQ(text(s, "Text3"), "PROFILE");
  EXPECT_EQ(text(s, "Text5"), "12");
  EXPECT_EQ(text(s, "txtRemarks"), "192");
  EXPECT_EQ(lengths(s), QStringList({"30", "40"}));
  EXPECT_EQ(find<QPushButton>(&s, "cmdREPEAT")->text(), "QTY");
  EXPECT_TRUE(find<QPushButton>(&s, "cmdCHANGE")->isHidden());
  EXPECT_FALSE(find<QPushButton>(&s, "sscmdBACKUP")->isHidden());
  EXPECT_FALSE(find<QPushButton>(&s, "cmdLOAD")->isHidden());

  // A second import while the screen is open shows the new table's first pattern.
  t.write("orders/next.csv", "P9,PROFILE,JAMB,B5-1,1,1,100,25\r\n");
  st.cutlists.PATTERN_FILE = t.path("orders/next.csv");
  Open_Pattern_Screen(st);
  EXPECT_EQ(text(s, "Text9"), "B5");
  EXPECT_EQ(lengths(s), QStringList({"25"}));

  click(&s, "cmdEDIT");  // no passkey in the process layout
  EXPECT_TRUE(PATTERN_Editor_Open(st));
}

// An import of more patterns than the table had, while the screen stands on a later one: the
// screen shows the new table whole. Its rows are numbered from 1 anew, so the row ids the
// screen held carried other patterns, or the same first ones with more after them: the name
// list kept the old names, NEXT stopped at the old count and a clicked name showed another
// pattern.
TEST_F(PatternScreenTest, AnImportOverAnOpenScreenShowsTheNewTableWhole) {
  t.write(kProcessLayoutMarker, "");
  const struct {
    const char* what;
    QString order;
  } cases[] = {{"other patterns", "B7"}, {"one more pattern", "A1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.write("orders/one.csv",
            "P1,PROFILE,FRAME,A1-1,1,1,100,10\r\nP2,PROFILE,SASH,A1-2,1,1,100,20\r\n");
    st.cutlists.PATTERN_FILE = t.path("orders/one.csv");
    PATTERN& s = Open_Pattern_Screen(st);
    click(&s, "SSCommand10");
    ASSERT_EQ(text(s, "Text1"), "2");

    QString file;
    for (int item = 1; item <= 3; ++item)
      file += QString("P%1,PROFILE,JAMB,%2-%1,1,1,100,3%1\r\n").arg(item).arg(c.order);
    t.write("orders/two.csv", file.toLatin1());
    st.cutlists.PATTERN_FILE = t.path("orders/two.csv");
    Open_Pattern_Screen(st);
    auto* names = find<QListWidget>(&s, "TDBList1");
    QStringList listed;
    for (int i = 0; i < names->count(); ++i) listed << names->item(i)->text();
    EXPECT_EQ(listed, QStringList({c.order + "-1", c.order + "-2", c.order + "-3"}));
    EXPECT_EQ(text(s, "Text9"), c.order);
    EXPECT_EQ(lengths(s), QStringList({"31"}));

    click(&s, "SSCommand10");
    click(&s, "SSCommand10");
    EXPECT_EQ(text(s, "Text1"), "3") << "NEXT reaches the new last pattern";
    EXPECT_EQ(lengths(s), QStringList({"33"}));
    emit names->itemClicked(names->item(1));
    EXPECT_EQ(text(s, "Text1"), "2");
    EXPECT_EQ(lengths(s), QStringList({"32"}));
  }
}

}  // namespace

namespace {

// The pattern screen on the simulated serial machine, its stop homed, with pattern "10".
struct PatternScreenOnTheMachine : ::testing::Test, ScriptRig {
  void SetUp() override {
    setUpRig();
    Make_Pattern_Db(t);
    Add_Pattern_Row(t, "10", {10, 20}, {{"PATTERN_NO", 1}, {"Repeat", 1}});
    script("MOVE.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "PATTERN") delete w;
  }
};

// MAIN MENU pressed while BACK UP moves the stop stops the move and closes the screen once
// BACK UP has returned; the screen was deleted under it, which went on to show the screen.
TEST_F(PatternScreenOnTheMachine, MainMenuWhileBackUpMovesClosesTheScreenAfterIt) {
  PATTERN& s = Open_Pattern_Screen(st);
  const QPointer<PATTERN> alive(&s);
  bool backingUp = true, goneWhileBackingUp = false;
  QObject::connect(&s, &QObject::destroyed, [&] { goneWhileBackingUp = backingUp; });
  QTimer::singleShot(0, &s,
                     [&] { pressThroughEvents(s.findChild<QPushButton*>("Return_to_main")); });
  const double from = position();
  s.findChild<QPushButton*>("sscmdBACKUP")->click();
  backingUp = false;
  EXPECT_FALSE(goneWhileBackingUp);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive) << "MAIN MENU closed the screen";
  EXPECT_LT(position() - from, 9.9) << "the stop did not back up the whole 10 in.";
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

}  // namespace
