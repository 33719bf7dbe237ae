#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "backup_fixture.h"
#include "common/held_database.h"
#include "services/codepage.h"
#include "services/text.h"
#include "shell/frm_options.h"
#include "shell/kelvane.h"
#include "shell/options_row.h"
#include "shell/parameter_files.h"
#include "shell/schema.h"
#include "shell_test_support.h"

namespace {

QVariant rowValue(TestStation& t, const QString& table, const QString& column) {
  Database db;
  if (!db.open(t.path("OPTIONS.mdb"))) return {};
  return db.scalar("SELECT " + quoteIdentifier(column) + " FROM " + quoteIdentifier(table));
}

QString vro2Field(TestStation& t, int field) {
  const auto text = readTextFile(t.path("vro2.ini"));
  return text ? EXTRACT(text->section("\r\n", 0, 0), field, ",") : QString();
}

struct OptionsScreen : ::testing::Test {
  TestStation t;
  QPointer<frmOPTIONS> screen;
  void SetUp() override {
    t->shell.machineRecord.Max_Axis = 1;
    t->shell.machineRecord.MyKey = "517";
    Check_Options_DB(*t);
  }
  void open() {
    screen = new frmOPTIONS(*t);
    screen->show();
  }
  void TearDown() override { delete screen.data(); }
  QCheckBox* box(int i) { return screen->chkOPTIONS[size_t(i)]; }
};

TEST_F(OptionsScreen, DoneStoresTheBoxesEverywhere) {
  ASSERT_TRUE(Make_Marked_Database(t.path("VRO_REPORT.MDB"), "r"));
  open();
  EXPECT_EQ(screen->windowTitle(), "VRO OPTIONS");
  EXPECT_FALSE(screen->txtSERVER->isVisible());
  EXPECT_FALSE(screen->fraDECEL->isVisible());
  screen->Text1->setText("ACME, WINDOWS, INC");
  screen->Text3->setText("36.25");
  screen->Text4->setText("87.5");
  box(0)->setChecked(true);  // DEMO
  box(3)->setChecked(true);  // reporting
  box(5)->setChecked(true);  // labels
  box(9)->setChecked(true);  // inventory
  screen->sscmdDONE->click();
  EXPECT_FALSE(screen->isVisible());

  const Parameters& p = t->shell.params;
  EXPECT_EQ(p.MFG_NAME[0], "ACME WINDOWS INC");
  EXPECT_FLOAT_EQ(p.MAX_DROP_LENGTH, 36.3f);
  EXPECT_FLOAT_EQ(p.MIN_YIELD, 0.875f);
  EXPECT_EQ(p.ENABLE_REPORTING, -1);
  EXPECT_EQ(p.PRINT_LABELS, 1);
  EXPECT_EQ(p.INVENTORY_CONTROL, -1);
  EXPECT_EQ(t->shell.DEMO, 1);
  // The company name reaches the row without its commas too: the next start takes it from
  // there into vro2.ini, whose fields a comma would shift.
  EXPECT_EQ(rowValue(t, "OPTIONS", "Mfg_Name").toString(), "ACME WINDOWS INC");
  EXPECT_EQ(rowValue(t, "OPTIONS", "ENABLE_REPORTING").toInt(), -1);
  EXPECT_EQ(vro2Field(t, 45), ".875");
  EXPECT_EQ(vro2Field(t, 50), "1");
  restart(t);
  ASSERT_TRUE(ReadKelvane(*t));
  EXPECT_EQ(t->shell.DEMO, 1);
  EXPECT_EQ(t->shell.machineRecord.MyKey, "517");
}

TEST_F(OptionsScreen, ReportingStaysOffWithoutTheReportDatabase) {
  open();
  EXPECT_FALSE(box(3)->isVisible());
  box(3)->setChecked(true);
  screen->sscmdDONE->click();
  EXPECT_EQ(t->shell.params.ENABLE_REPORTING, 0);
}

TEST_F(OptionsScreen, AYieldOfNothingKeepsTheScreenOpenAndChangesNothing) {
  for (const QString yield : {"0", "", "0.01"}) {
    SCOPED_TRACE(yield.toStdString());
    open();
    screen->Text1->setText("CHANGED");
    screen->Text4->setText(yield);
    t.dialogs->expect("MINIMUM ACCEPTABLE YIELD", msgbox::Ok);
    screen->sscmdDONE->click();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_NE(t->shell.params.MFG_NAME[0], "CHANGED");
    EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
    delete screen.data();
  }
}

// A number box holding text that is not wholly one number (a comma for the point, a word,
// nothing) or a number too large to keep: DONE names the box and its text and stops with
// nothing changed or written. Read by its leading digits, 36,25 was stored as 36 and 87,5 %
// as 87 %; a drop length of 1E40 was held as infinite and written as 0.
TEST_F(OptionsScreen, DoneRefusesANumberBoxThatHoldsNoNumber) {
  struct Case {
    QLineEdit* frmOPTIONS::*box;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {&frmOPTIONS::Text3, "36,25", "THE MAXIMUM DROP LENGTH \"36,25\" IS NOT A NUMBER."},
      {&frmOPTIONS::Text3, "ABC", "THE MAXIMUM DROP LENGTH \"ABC\" IS NOT A NUMBER."},
      {&frmOPTIONS::Text3, "", "THE MAXIMUM DROP LENGTH \"\" IS NOT A NUMBER."},
      {&frmOPTIONS::Text3, "1E40", "THE MAXIMUM DROP LENGTH \"1E40\" IS NOT A NUMBER."},
      {&frmOPTIONS::Text4, "87,5", "THE MINIMUM ACCEPTABLE YIELD \"87,5\" IS NOT A NUMBER."},
      {&frmOPTIONS::Text4, "90%", "THE MINIMUM ACCEPTABLE YIELD \"90%\" IS NOT A NUMBER."},
      {&frmOPTIONS::txtDecel_RATE, "60,5", "THE DECELERATION RATE \"60,5\" IS NOT A NUMBER."},
      {&frmOPTIONS::txtDecel_Dist, "2 1/2 IN",
       "THE DECELERATION MOVE DISTANCE \"2 1/2 IN\" IS NOT A NUMBER."},
      {&frmOPTIONS::txtUSE_DECEL_DIST, "",
       "THE MINIMUM DISTANCE TO DECELERATE \"\" IS NOT A NUMBER."},
  };
  t->shell.machineRecord.Pusher = 1;
  Parameters& p = t->shell.params;
  p.MAX_DROP_LENGTH = 48;
  p.MIN_YIELD = 0.9f;
  t->machine.motion.DECEL_RATE = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    open();
    screen->Text1->setText("CHANGED");
    (screen->*c.box)->setText(c.typed);
    t.dialogs->expect(c.message, msgbox::Ok);
    screen->sscmdDONE->click();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_NE(p.MFG_NAME[0], "CHANGED");
    EXPECT_FLOAT_EQ(p.MAX_DROP_LENGTH, 48);
    EXPECT_FLOAT_EQ(p.MIN_YIELD, 0.9f);
    EXPECT_FLOAT_EQ(t->machine.motion.DECEL_RATE, 50);
    EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
    delete screen.data();
  }
}

// Left by the close box, a deceleration box that holds no number keeps what its column holds;
// it was written as 0, and the next DONE took a rate of 0 % (the pusher's slowest approach).
TEST_F(OptionsScreen, CloseBoxKeepsADecelerationColumnWhoseBoxHoldsNoNumber) {
  t->shell.machineRecord.Pusher = 1;
  open();
  screen->txtDecel_RATE->setText("60");
  screen->txtDecel_Dist->setText("2 1/2");
  screen->close();
  open();
  screen->txtDecel_RATE->setText("SIXTY");
  screen->txtDecel_Dist->setText("3");
  screen->close();
  EXPECT_FLOAT_EQ(rowValue(t, "DECEL", "Decel_RAte").toFloat(), 60);
  EXPECT_FLOAT_EQ(rowValue(t, "DECEL", "Decel_Dist").toFloat(), 3);
}

// Opened again from the menu while it is open, the screen comes to the front. A second screen
// loaded the rows as they were, and whichever closed last wrote its boxes over what the other's
// DONE had stored.
TEST_F(OptionsScreen, OpenedAgainItIsTheOneScreen) {
  QWidget menu;
  screen = Open_Options(*t, &menu);
  EXPECT_EQ(Open_Options(*t, &menu), screen.data());
  screen->Text1->setText("NEW");
  screen->sscmdDONE->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
  EXPECT_EQ(rowValue(t, "OPTIONS", "Mfg_Name").toString(), "NEW");
  screen = Open_Options(*t, &menu);
  EXPECT_EQ(screen->Text1->text(), "NEW");
}

TEST_F(OptionsScreen, CloseBoxWritesOnlyTheBoundRows) {
  t->shell.params.MFG_NAME[0] = "OLD";
  open();
  screen->Text1->setText("NEW");
  box(7)->setChecked(true);
  box(6)->setChecked(true);
  // Clearing drop tracking disables drops-first at once; its tick is still stored.
  box(7)->click();
  EXPECT_FALSE(box(6)->isEnabled());
  screen->close();
  EXPECT_EQ(t->shell.params.MFG_NAME[0], "OLD");
  EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
  EXPECT_EQ(rowValue(t, "OPTIONS", "Mfg_Name").toString(), "NEW");
  EXPECT_EQ(rowValue(t, "OPTIONS", "Drops_First").toInt(), -1);
  EXPECT_EQ(rowValue(t, "OPTIONS", "Drop_Tracking").toInt(), 0);
}

// Esc leaves as the close box does: what the bound boxes show is written into their rows.
TEST_F(OptionsScreen, EscapeWritesTheBoundRowsAsTheCloseBoxDoes) {
  open();
  QApplication::processEvents();
  screen->Text1->setText("NEW");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(screen->Text1, &esc);
  QApplication::processEvents();
  EXPECT_FALSE(screen && screen->isVisible());
  EXPECT_EQ(rowValue(t, "OPTIONS", "Mfg_Name").toString(), "NEW");
  EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
}

// An options row of an older layout holds only the first columns. What the screen stores
// there is kept: the company name and the menu's high security come back at the next start,
// the later options from the parameter files.
TEST_F(OptionsScreen, DoneOnAnOlderRowWithoutTheLaterColumnsKeepsWhatItStores) {
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.mdb")));
    ASSERT_TRUE(db.dropTable("OPTIONS"));
    ASSERT_TRUE(
        db.exec("CREATE TABLE OPTIONS (DROPS_FIRST BOOLEAN, HIDDEN_MENU BOOLEAN, "
                "MFG_NAME VARCHAR(50), DEMO BOOLEAN, ENABLE_REPORTING BOOLEAN)"));
    ASSERT_TRUE(db.exec("INSERT INTO OPTIONS VALUES (-1, -1, 'OLD', 0, 0)"));
  }
  open();
  screen->Text1->setText("ACME");
  box(1)->setChecked(false);  // high security
  box(5)->setChecked(true);   // labels
  screen->sscmdDONE->click();
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(rowValue(t, "OPTIONS", "MFG_NAME").toString(), "ACME");
  EXPECT_EQ(rowValue(t, "OPTIONS", "HIDDEN_MENU").toInt(), 0);

  restart(t);
  t->shell.machineRecord.Max_Axis = 1;
  Load_Defaults(*t);
  EXPECT_EQ(t->shell.params.MFG_NAME[0], "ACME");
  EXPECT_EQ(t->shell.options.HIDDEN_MENU, 0);
  EXPECT_EQ(t->shell.params.PRINT_LABELS, -1);
}

TEST_F(OptionsScreen, Build25ForcesItsOptionsAndKeepsTheServerAddress) {
  t->shell.machineRecord.Mfg_Number = Build::Site25;
  t->shell.STATION_NAME = "LINE2";
  ASSERT_TRUE(Make_Marked_Database(t.path("VRO_REPORT.MDB"), "r"));
  // No address file yet: the box starts empty and DONE makes the file.
  open();
  EXPECT_EQ(screen->windowTitle(), "VRO OPTIONS - LINE2");
  EXPECT_TRUE(screen->txtSERVER->isVisible());
  EXPECT_EQ(screen->txtSERVER->text(), "");
  screen->Text1->setText("KEPT");
  screen->txtSERVER->setText("SERVER01");
  for (int i = 0; i < 10; ++i) box(i)->setChecked(false);
  screen->sscmdDONE->click();
  const Parameters& p = t->shell.params;
  for (const qint16 v : {p.OPTIMIZE, p.DROP_TRACKING, p.ENABLE_REPORTING, p.INVENTORY_CONTROL,
                         t->shell.options.DROPS_FIRST})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(p.MFG_NAME[0], "KEPT");
  EXPECT_EQ(t.read("ini/network.ini"), "SERVER01\r\n");
  EXPECT_EQ(rowValue(t, "OPTIONS", "Drops_First").toInt(), -1);
  open();
  EXPECT_EQ(screen->txtSERVER->text(), "SERVER01");
}

// A file DONE cannot write (here a folder stands in its place) is named to the operator: the
// screen closed as if saved, and the next start came up without the record or the address.
TEST_F(OptionsScreen, DoneNamesEachFileItCannotWrite) {
  t->shell.machineRecord.Mfg_Number = Build::Site25;
  ASSERT_TRUE(Make_Marked_Database(t.path("VRO_REPORT.MDB"), "r"));
  for (const char* file : {"kelvane.fle", "ini/network.ini"}) {
    SCOPED_TRACE(file);
    QFile::remove(t.path(file));
    ASSERT_TRUE(QDir(t.dir.path()).mkpath(file));
    open();
    box(0)->setChecked(true);
    t.dialogs->expect(QString("UNABLE TO SAVE ") + QFileInfo(file).fileName(), msgbox::Ok);
    screen->sscmdDONE->click();
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_FALSE(screen->isVisible());
    ASSERT_TRUE(QDir(t.path(file)).removeRecursively());
  }
}

// An options row that cannot be written (another program holds OPTIONS.MDB) is named too: the
// screen closed as if saved, and the next start took the old options from the row back over
// what vro2.ini held.
TEST_F(OptionsScreen, DoneNamesTheOptionsRowItCannotWrite) {
  open();
  box(2)->setChecked(!box(2)->isChecked());  // optimize
  {
    HeldDatabase other(t.path("OPTIONS.mdb"));
    ASSERT_TRUE(other.held());
    t.dialogs->expect("UNABLE TO SAVE OPTIONS.MDB", msgbox::Ok);
    screen->sscmdDONE->click();
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_FALSE(screen->isVisible());
}

TEST_F(OptionsScreen, DecelerationRowOnPusherMachinesOnly) {
  MotionState& m = t->machine.motion;
  m.Decel_Dist = 7;
  open();  // neither pusher nor dual: the values stay as they are
  screen->sscmdDONE->click();
  EXPECT_FLOAT_EQ(m.Decel_Dist, 7);

  // A pusher whose options database lacks the row gets it, and DONE takes its values.
  t->shell.machineRecord.Pusher = 1;
  open();
  EXPECT_TRUE(screen->fraDECEL->isVisible());
  EXPECT_EQ(screen->txtDecel_Dist->text(), "3");
  EXPECT_EQ(screen->txtUSE_DECEL_DIST->text(), "80");
  screen->chkDECEL->setChecked(true);
  screen->txtDecel_Dist->setText("2.5");
  screen->txtDecel_RATE->setText("60");
  screen->sscmdDONE->click();
  EXPECT_EQ(m.USE_Decel, -1);
  EXPECT_FLOAT_EQ(m.Decel_Dist, 2.5f);
  EXPECT_FLOAT_EQ(m.Use_DECEL_DIST, 80);
  EXPECT_FLOAT_EQ(m.DECEL_RATE, 60);
  EXPECT_FLOAT_EQ(rowValue(t, "DECEL", "Decel_Dist").toFloat(), 2.5f);
}

// Lengths are typed as a tape reads them: a fraction is its decimal (48 1/2, not 481).
TEST_F(OptionsScreen, LengthsTypedWithAFractionKeepTheirValue) {
  t->shell.machineRecord.Pusher = 1;
  open();
  screen->Text3->setText("48 1/2");
  screen->txtDecel_Dist->setText("2 1/2");
  screen->txtUSE_DECEL_DIST->setText("80-1/4");
  screen->sscmdDONE->click();
  const MotionState& m = t->machine.motion;
  EXPECT_FLOAT_EQ(t->shell.params.MAX_DROP_LENGTH, 48.5f);
  EXPECT_FLOAT_EQ(m.Decel_Dist, 2.5f);
  EXPECT_FLOAT_EQ(m.Use_DECEL_DIST, 80.25f);
  EXPECT_FLOAT_EQ(rowValue(t, "DECEL", "Decel_Dist").toFloat(), 2.5f);
  EXPECT_FLOAT_EQ(rowValue(t, "DECEL", "Use_DECEL_DIST").toFloat(), 80.25f);
}

TEST_F(OptionsScreen, ImmediateButtonsChangeTheirValuesAtOnce) {
  open();
  EXPECT_TRUE(screen->optNotch->isChecked());
  screen->optFish->click();
  EXPECT_EQ(t->shell.params.FISH_MOUTH, -1);
  screen->DONT_OPTIMIZE->click();
  EXPECT_EQ(t->shell.params.DONT_OPTIMIZE, -1);
  EXPECT_TRUE(screen->chkDONT_OPTIMIZE->isChecked());
  screen->DONT_OPTIMIZE->click();
  EXPECT_EQ(t->shell.params.DONT_OPTIMIZE, 0);
  // The units button saves at once.
  screen->cmdUNITS->click();
  EXPECT_EQ(screen->cmdUNITS->text(), "METRIC");
  EXPECT_FLOAT_EQ(t->shell.params.UNIT_FACTOR, 25.4f);
  EXPECT_EQ(vro2Field(t, 9), "-1");
}

// Enter typed into a box (a keyboard's, or the wedge's after a scan) presses no button:
// the window handed it to DO NOT OPTIMIZE, its first button, which switched optimizing off
// for every list cut from then on.
TEST_F(OptionsScreen, AnEnterInABoxPressesNoButton) {
  open();
  QApplication::processEvents();
  screen->Text1->setFocus();
  for (const int key : {int(Qt::Key_A), int(Qt::Key_Return)}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? "A" : "\r");
    QApplication::sendEvent(screen->Text1, &e);
  }
  QApplication::processEvents();
  EXPECT_EQ(t->shell.params.DONT_OPTIMIZE, 0);
  EXPECT_FALSE(screen->chkDONT_OPTIMIZE->isChecked());
  EXPECT_TRUE(screen->isVisible());
}

}  // namespace

// On a 1024 x 768 display the screen stands where it is laid out while it fits there, and
// is moved up when its full height (server address and deceleration rows shown) would
// put DONE below the display's edge.
TEST_F(OptionsScreen, StaysWholeOnTheSmallestDisplay) {
  const QRect display(0, 0, 1024, 768);
  EXPECT_EQ(Options_Position(display, QSize(480, 500)), QPoint(271, 166)) << "500 twips low";
  t->shell.machineRecord.Pusher = 1;
  t->shell.NETWORKED_STATION = -1;
  ASSERT_TRUE(Make_Marked_Database(t.path("VRO_REPORT.MDB"), "r"));
  open();
  ASSERT_TRUE(screen->fraDECEL->isVisible());
  ASSERT_TRUE(screen->txtSERVER->isVisible());
  const QRect placed(Options_Position(display, screen->size()), screen->size());
  EXPECT_TRUE(display.contains(placed)) << placed.y() << " " << placed.height();
  const QRect done(screen->sscmdDONE->mapTo(screen, QPoint(0, 0)), screen->sscmdDONE->size());
  EXPECT_TRUE(display.contains(done.translated(placed.topLeft())));
}
