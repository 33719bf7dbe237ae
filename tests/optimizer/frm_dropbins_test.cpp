#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "common/held_database.h"
#include "cutlists/frm_cutlist.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/frm_load_cutlist.h"
#include "rack_fixture.h"
#include "services/dialogs.h"

namespace {

// The drop-bin screen on rack R1 (three slots of part P1, one of P3) and the STOCK rack.
struct DropBinScreen : RackFixture {
  frmDROP* screen = nullptr;

  DropBinScreen() {
    makeRack("R1",
             {{1, 1, "P1", "WHITE", 2, 60},
              {1, 2, "P1", "WHITE", 1, 36.5},
              {2, 1, "P3", "RED", 1, 48},
              {2, 2}},
             {"P1,", 2, 24, 144});
    makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK"});
    st.shell.CURRENT_SCREEN = 6;
    screen = &Open_DropBins(st);
    // The screen asks for its rack one second after it opens; the test asks now.
    screen->findChild<QTimer*>("Timer1")->stop();
    t.dialogs->expect("SELECT DROP BIN", msgbox::Ok, "R1");
    screen->ChangeRack_Click();
  }
  ~DropBinScreen() override { delete screen; }

  int column(const char* name) { return screen->model()->record().indexOf(name); }
  QString cell(int row, const char* name) {
    return screen->model()->index(row, column(name)).data().toString();
  }
  QStringList gridColumn(const char* name) {
    QStringList out;
    for (int r = 0; r < screen->model()->rowCount(); ++r) out << cell(r, name);
    return out;
  }
};

TEST_F(DropBinScreen, ShowsTheChosenRackWithItsSettings) {
  EXPECT_EQ(screen->windowTitle(), "DROP BINS");
  EXPECT_EQ(screen->rack(), "R1");
  EXPECT_EQ(st.shell.CURRENT_SCREEN, 6);
  EXPECT_EQ(screen->findChild<QLabel*>("TDBGrid1_Caption")->text(), "R1");
  EXPECT_EQ(gridColumn("NAME"), (QStringList{"P1", "P1", "P3", ""}));
  EXPECT_EQ(t.dialogs->seen()[0].defaultText, "R1\nSTOCK");
  QStringList shown;
  const QHeaderView* header = screen->grid()->horizontalHeader();
  for (int v = 0; v < header->count(); ++v)
    if (!header->isSectionHidden(header->logicalIndex(v)))
      shown << screen->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
  EXPECT_EQ(shown, (QStringList{"NAME", "BIN ", "SLOT", "LENGTH", "FINISH", "QTY"}));
  EXPECT_EQ(screen->settingBox(0)->text(), "P1,");
  EXPECT_EQ(screen->settingBox(1)->text(), "2");
  EXPECT_FALSE(screen->settingBox(1)->isHidden());
  EXPECT_TRUE(screen->settingBox(4)->isHidden());

  // A stock rack hides the settings.
  t.dialogs->expect("SELECT DROP BIN", msgbox::Ok, "STOCK");
  screen->ChangeRack_Click();
  EXPECT_TRUE(screen->settingBox(1)->isHidden());
  // Cancel keeps the rack shown.
  t.dialogs->expect("SELECT DROP BIN", msgbox::Cancel);
  screen->ChangeRack_Click();
  EXPECT_EQ(screen->rack(), "STOCK");
}

// On a 1024 x 768 screen every button of the drop-bin screen stands on it with its caption
// whole, the rack settings beside the grid shown.
TEST_F(DropBinScreen, EveryButtonFitsA1024By768Screen) {
  screen->setWindowState(Qt::WindowNoState);
  screen->resize(1024, 768);
  QCoreApplication::processEvents();
  ASSERT_EQ(screen->height(), 768);
  EXPECT_LE(screen->width(), 1024);
  for (QPushButton* b : screen->findChildren<QPushButton*>()) {
    if (!b->isVisible()) continue;
    SCOPED_TRACE(b->text().toStdString());
    const QRect at(b->mapTo(screen, QPoint(0, 0)), b->size());
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(at)) << at.x() << "," << at.y();
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8);
  }
}

TEST_F(DropBinScreen, GridEditsPassTheSlotChecks) {
  QAbstractItemModel* m = screen->model();
  EXPECT_TRUE(m->setData(m->index(0, column("LENGTH")), "12.36"));
  EXPECT_TRUE(m->setData(m->index(0, column("NAME")), "p2"));
  t.dialogs->expect("Invalid Quantity!", msgbox::Ok);
  EXPECT_FALSE(m->setData(m->index(0, column("QTY")), "-2"));
  EXPECT_TRUE(m->setData(m->index(1, column("QTY")), "2 3/4"));
  EXPECT_EQ(contents("R1").mid(0, 2),
            (QStringList{"1/1 P2 WHITE 2 12.4 0", "1/2 P1 WHITE 3 36.5 0"}));
}

// A slot edit that the database refuses (another program holds DROPBINS.mdb) is told, and
// the grid shows the slot as it is stored, not the change that was lost.
TEST_F(DropBinScreen, ARefusedEditIsToldAndTheGridShowsTheStoredSlot) {
  QSqlTableModel* m = screen->model();
  QSqlQuery(m->database()).exec("PRAGMA busy_timeout = 0");  // refused at once
  {
    HeldDatabase other(m->database().databaseName());
    ASSERT_TRUE(other.held());
    t.dialogs->expect("NOT SAVED", msgbox::Ok);
    EXPECT_FALSE(m->setData(m->index(0, column("QTY")), "5"));
    EXPECT_EQ(cell(0, "QTY"), "2");
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(contents("R1")[0], "1/1 P1 WHITE 2 60 0");
}

TEST_F(DropBinScreen, HeaderClicksSortUpThenDown) {
  screen->Header_Click(3);
  EXPECT_EQ(gridColumn("LENGTH"), (QStringList{"0", "36.5", "48", "60"}));
  screen->Header_Click(3);
  EXPECT_EQ(gridColumn("LENGTH"), (QStringList{"60", "48", "36.5", "0"}));
  screen->Header_Click(0);
  EXPECT_EQ(gridColumn("NAME"), (QStringList{"", "P1", "P1", "P3"}));
}

TEST_F(DropBinScreen, DelEmptiesTheSlotAndMovesOn) {
  screen->grid()->selectRow(1);
  screen->Del_Click();
  EXPECT_EQ(contents("R1")[1], "1/2   0 0 0");
  EXPECT_EQ(screen->grid()->currentIndex().row(), 2);
  // At the last row the last row stays current.
  screen->grid()->selectRow(3);
  screen->Del_Click();
  EXPECT_EQ(screen->grid()->currentIndex().row(), 3);
}

TEST_F(DropBinScreen, PrintTagPrintsTheSlotsDropTagWhenLabelsAreOn) {
  screen->grid()->selectRow(1);
  screen->PrintTag_Click();
  EXPECT_TRUE(labels->jobs.empty());
  st.shell.params.PRINT_LABELS = -1;
  screen->PrintTag_Click();
  ASSERT_EQ(labels->jobs.size(), 1u);
  EXPECT_EQ(labels->jobs[0].queue, "VRO1");
  for (const char* field : {"DROP - R1", "BIN:1  SLOT:2", "WHITE"})
    EXPECT_TRUE(labels->jobs[0].bytes.contains(field)) << field;
}

TEST_F(DropBinScreen, ChosenProductsGoIntoEverySlot) {
  Database db;
  ASSERT_TRUE(db.create(t.path("MATERIAL.MDB")));
  ASSERT_TRUE(db.createTable("EXTRUSION", {{"PART_NAME", ColumnType::Text, 50, {}}}));
  for (const char* part : {"P1", "P2", "P3"})
    ASSERT_TRUE(db.exec("INSERT INTO EXTRUSION (PART_NAME) VALUES (?)", {part}));
  db.close();

  screen->Products_Click();
  EXPECT_FALSE(screen->productPanel()->isHidden());
  auto items = [](QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  };
  EXPECT_EQ(items(screen->availableList()), (QStringList{"STOCK", "ALL", "P1", "P2", "P3"}));
  EXPECT_EQ(items(screen->selectedList()), QStringList{"P1"});
  screen->availableList()->setCurrentRow(3);
  screen->AddProduct_Click();
  EXPECT_EQ(screen->availableList()->currentRow(), 3);
  EXPECT_EQ(items(screen->selectedList()), (QStringList{"P1", "P2"}));
  // P3 lies in the rack: the screen asks to add it.
  t.dialogs->expect("This rack contains additional parts", msgbox::Yes);
  screen->ProductsDone_Click();
  EXPECT_TRUE(screen->productPanel()->isHidden());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM R1 WHERE Acceptable_Products = 'P1,P2,P3,'").toInt(), 4);

  // Nothing chosen is refused; a stock rack cannot change.
  screen->Products_Click();
  screen->selectedList()->clear();
  t.dialogs->expect("You must select ONE acceptable part.", msgbox::Ok);
  screen->ProductsDone_Click();
  EXPECT_FALSE(screen->productPanel()->isHidden());
  t.dialogs->expect("SELECT DROP BIN", msgbox::Ok, "STOCK");
  screen->ChangeRack_Click();
  t.dialogs->expect("set to store STOCK parts only", msgbox::Ok);
  screen->Products_Click();
}

TEST_F(DropBinScreen, SettingBoxesWriteTheWholeRack) {
  screen->settingBox(2)->setText("30");
  screen->writeSettings();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM R1 WHERE Min_Size = 30 AND Preference = 2 AND "
                   "Acceptable_Products = 'P1,'")
                .toInt(),
            4);
  // A cleared size box writes nothing and shows the stored size again.
  screen->settingBox(3)->clear();
  screen->writeSettings();
  EXPECT_EQ(screen->settingBox(3)->text(), "144");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM R1 WHERE Max_Size = 144").toInt(), 4);
}

TEST_F(DropBinScreen, CreateRackShowsTheNewRack) {
  t.dialogs->expect("Enter the Bin Name", msgbox::Ok, "NEW")
      .expect("Enter the Number of Bins", msgbox::Ok, "2")
      .expect("Enter the number of Parts per Bin", msgbox::Ok, "1");
  screen->CreateRack_Click();
  EXPECT_EQ(screen->rack(), "NEW");
  EXPECT_EQ(gridColumn("BIN_NUMBER"), (QStringList{"1", "2"}));
}

// DONE or the close box, tapped during CREATE RACK's pause before the new rack is shown, does
// nothing, and the screen shows the new rack. Before, either deleted the screen under the
// pause, which then showed the rack on the deleted screen and crashed.
TEST_F(DropBinScreen, LeavingDuringCreateRacksPauseDoesNothing) {
  const QPointer<frmDROP> alive(screen);
  auto* create = screen->findChild<QPushButton*>("cmdCreateRack");
  auto* done = screen->findChild<QPushButton*>("NGO");
  const struct {
    const char* rack;
    std::function<void()> leave;
  } ways[] = {{"BYDONE", [done] { done->click(); }}, {"BYCLOSEBOX", [this] { screen->close(); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.rack);
    t.dialogs->expect("Enter the Bin Name", msgbox::Ok, way.rack)
        .expect("Enter the Number of Bins", msgbox::Ok, "2")
        .expect("Enter the number of Parts per Bin", msgbox::Ok, "1");
    // The tap is queued as CREATE RACK starts, so the pause's turn of the event loop takes it.
    QTimer::singleShot(0, create, [create, leave = way.leave] {
      QTimer::singleShot(0, leave);
      create->click();
    });
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(screen->isHidden());
    EXPECT_EQ(screen->rack(), way.rack);
  }
  // Tapped again once the pause is over, DONE closes the screen.
  done->click();
  EXPECT_TRUE(screen->isHidden());
}

// A rack of more slots than the grid reads in one go, shown on the screen, leaves the racks
// open to writing: a read left open kept the run from filing its drop (discarded after a wait
// of seconds) and the screen's own DEL and settings from being saved.
TEST_F(DropBinScreen, ALargeRackOnTheScreenLeavesTheRacksWritable) {
  ASSERT_EQ(Create_Bin_Table(st, "BIG"), "BIG");
  exec(
      "INSERT INTO BIG (BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, Acceptable_Products, "
      "Preference, Min_Size, Max_Size) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 600) SELECT i, 1, 'P1', 'WHITE', 1, 50, 'ALL', 1, 12, 144 FROM n");
  t.dialogs->expect("SELECT DROP BIN", msgbox::Ok, "BIG");
  screen->ChangeRack_Click();
  ASSERT_EQ(screen->rack(), "BIG");

  screen->grid()->selectRow(0);
  screen->Del_Click();
  EXPECT_EQ(contents("BIG")[0], "1/1   0 0 0");
  st.shell.params.DROP_TRACKING = -1;
  st.shell.params.PRINT_LABELS = 1;  // tags only, no placing message
  st.shell.params.CUR_PART_NAME[0] = "P1";
  rail(0).List2.fill({"BIG"});
  EXPECT_EQ(Store_DROP(st, "40", "1", "P1", "WHITE", 0, 0), -1);
  EXPECT_EQ(contents("BIG")[0], "1/1 P1 WHITE 1 40 0");
}

// DONE, and the window's close box as well: the cut-list screen that waits for the drop
// bins, disabled, is brought back, and the next list manager chooses lists again.
TEST_F(DropBinScreen, DoneOrTheCloseBoxReturnsToTheScreenThatOpenedIt) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "DONE");
    if (!screen) {
      screen = &Open_DropBins(st);
      screen->findChild<QTimer*>("Timer1")->stop();
    }
    st.shell.CURRENT_SCREEN = 5;
    frmCUTLIST& cutlist = cutlistScreen(st);
    cutlist.setEnabled(false);
    if (closeBox)
      screen->close();
    else
      screen->NGO_Click();
    EXPECT_TRUE(cutlist.isEnabled());
    EXPECT_TRUE(cutlist.isVisible());
    EXPECT_EQ(st.shell.CURRENT_SCREEN, 0);
    EXPECT_TRUE(screen->isHidden());
    delete &cutlist;
    delete screen;
    screen = nullptr;
  }
}

}  // namespace

namespace {

// A dialog seam that shows the real window, as the running program does.
struct WindowDialogs : DialogSeam {
  DialogReply ask(const DialogRequest&, const std::function<DialogReply()>& showWindow) override {
    return showWindow ? showWindow() : DialogReply{msgbox::Cancel, {}};
  }
};

}  // namespace

// DONE while the rack chooser is up (a station without racks: nothing to SELECT, and over
// the racks the chooser has no CANCEL) takes the chooser away with the screen; it stayed in
// front of the machine-setup menu with nothing that closed it.
TEST(DropBinScreenLeaving, DoneTakesAnOpenRackChooserAlong) {
  TestStation t;
  Station st(t.path("."), std::make_unique<ManualClock>(), std::make_unique<WindowDialogs>());
  st.shell.CURRENT_SCREEN = 6;
  QPointer<frmDROP> screen = &Open_DropBins(st);
  screen->findChild<QTimer*>("Timer1")->stop();
  QPointer<Load_Cutlist> chooser;
  bool chooserClosed = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<Load_Cutlist*>(w)) chooser = c;
    ASSERT_TRUE(chooser && chooser->isVisible());
    screen->findChild<QPushButton*>("NGO")->click();
    chooserClosed = !chooser || !chooser->isVisible();
  });
  // Whatever happens above, the chooser is let go of in the end, so the test cannot hang. The
  // guard dies with the test, so its time-out never fires into a later test's wait.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (chooser) chooser->done(QDialog::Rejected);
  });
  guard.start(2000);
  screen->ChangeRack_Click();
  EXPECT_TRUE(chooserClosed);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
}
