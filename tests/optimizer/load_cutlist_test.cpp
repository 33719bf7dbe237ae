#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "common/press_button.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/frm_load_cutlist.h"
#include "optimizer/rack_chooser.h"
#include "rack_fixture.h"
#include "services/dialogs.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

QStringList entries(const Load_Cutlist& w) {
  QStringList out;
  for (int i = 0; i < w.list()->count(); ++i) out << w.list()->item(i)->text();
  return out;
}

QPushButton* button(QWidget& w, const char* name) {
  return w.findChild<QPushButton*>(name);
}

// The chooser over the cut lists: two lists to cut and a finished one.
struct ListChooser : RackFixture {
  ListChooser() {
    makeList("JOB1", 2, 0);
    makeList("JOB2", 1, 0);
    makeList("DONE", 1, 1);
  }
  ~ListChooser() override { delete st.cutlists.cutlistScreen.data(); }

  void makeList(const QString& name, int qty, int cut) {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {name, false}));
    CUTLIST_RECORD r;
    r.NAME = "P1";
    r.QTY = qint16(qty);
    r.QTY_CUT = qint16(cut);
    r.LENGTH = 50;
    ASSERT_TRUE(appendCutlistRows(db, name, {r}));
  }
  // A build-25 schedule station, LINE1, whose orders come from `server`.
  void scheduleStation(const QTemporaryDir& server) {
    st.shell.machineRecord.Mfg_Number = Build::Site25;
    st.shell.STATION_NAME = "LINE1";
    st.settings.setDriveFolder('G', server.path());
    ASSERT_TRUE(QDir(server.path()).mkpath("LINE1"));
    st.shell.params.NETWORK_PATH = "G:\\ORDERS";
  }
  Load_Cutlist* open() {
    auto* w = new Load_Cutlist(st);
    w->Form_Load();
    return w;
  }
};

TEST_F(ListChooser, SelectShowsTheListOnTheCutlistScreen) {
  std::unique_ptr<Load_Cutlist> w(open());
  EXPECT_FALSE(w->rackMode());
  EXPECT_EQ(w->findChild<QLabel*>("SSPanel1")->text(), "SELECT CUTLIST");
  EXPECT_EQ(entries(*w), (QStringList{"DONE", "JOB1", "JOB2"}));
  EXPECT_EQ(button(*w, "sscmdMoveBatch")->text(), "PRINT");
  EXPECT_FALSE(button(*w, "sscmdMoveBatch")->isHidden());
  w->Down_Click();
  w->Select_Click();
  frmCUTLIST& screen = cutlistScreen(st);
  EXPECT_EQ(screen.caption(), "JOB1");
  EXPECT_EQ(st.cutlists.SELECTED_LIST, "JOB1");
  EXPECT_TRUE(screen.isVisible());
  EXPECT_FALSE(screen.grid()->isHidden());
  EXPECT_EQ(screen.model()->rowCount(), 1);
  EXPECT_TRUE(st.cutlists.CURRENT_LIST.isEmpty()) << "GO is the operator's";
}

TEST_F(ListChooser, Build25BelowLevel5OffersOpenListsAndStartsGoUnseen) {
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  st.shell.params.NETWORK_PATH = "A:\\";
  t.dialogs->always("", msgbox::Ok);  // the part selection's windows
  std::unique_ptr<Load_Cutlist> w(open());
  EXPECT_EQ(w->findChild<QLabel*>("SSPanel1")->text(), "SELECT SCHEDULE");
  EXPECT_EQ(entries(*w), (QStringList{"JOB1", "JOB2"}));
  EXPECT_TRUE(w->findChild<QFrame*>("pnlLeft")->isHidden());
  for (const char* hidden : {"cmdCopy", "cmdDelete", "cmdDeleteAll", "sscmdMoveBatch"})
    EXPECT_TRUE(button(*w, hidden)->isHidden()) << hidden;
  w->Select_Click();
  frmCUTLIST& screen = cutlistScreen(st);
  EXPECT_TRUE(screen.grid()->isHidden());
  EXPECT_EQ(st.cutlists.CURRENT_LIST, "JOB1") << "GO ran";
  EXPECT_EQ(st.cutlists.partSelection.lstRUN_NAME, (QStringList{"P1"}));
}

TEST_F(ListChooser, AScheduleStationMergesTheServerOrdersAsItOpens) {
  QTemporaryDir server;
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  st.shell.OPERATOR_LEVEL = "5";
  st.shell.STATION_NAME = "LINE1";
  st.settings.setDriveFolder('G', server.path());
  ASSERT_TRUE(QDir(server.path()).mkpath("LINE1"));
  QFile order(server.filePath("LINE1/NEW-1.dat"));
  ASSERT_TRUE(order.open(QIODevice::WriteOnly));
  order.write("P7,white,30,2,ORD7,1,B7,r,9\r\n");
  order.close();
  auto& p = st.shell.params;
  p.NETWORK_PATH = "G:\\ORDERS";
  p.MERGE_FIELD = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  p.MERGE_DELIMITER = ",";
  p.MERGE_MACHINE_NO = "0";

  std::unique_ptr<Load_Cutlist> w(open());
  EXPECT_EQ(entries(*w), (QStringList{"DONE", "JOB1", "JOB2", "NEW_1"}));
  EXPECT_FALSE(QFile::exists(server.filePath("LINE1/NEW-1.dat")));
  EXPECT_EQ(button(*w, "cmdDelete")->text(), "COMPLETE");
  EXPECT_EQ(button(*w, "cmdDeleteAll")->text(), "Complete Batch");
  for (const char* shown : {"sscmdMoveBatch", "cmdCopy", "cmdDeleteAll", "cmdSelect"})
    EXPECT_FALSE(button(*w, shown)->isHidden()) << shown;
  EXPECT_TRUE(w->findChild<QLabel*>("lblPanel")->text().isEmpty());
}

// The buttons wait while the schedules are prepared: a tap on DELETE ALL then, before it
// is hidden from an operator below level 5, must not complete a batch.
TEST_F(ListChooser, ButtonsTakeNoTapWhileTheSchedulesArePrepared) {
  QTemporaryDir server;
  ASSERT_NO_FATAL_FAILURE(scheduleStation(server));
  auto* w = new Load_Cutlist(st);
  std::unique_ptr<Load_Cutlist> owner(w);
  int tapped = 0;
  QTimer::singleShot(0, w, [&] {
    for (const char* name : {"cmdDeleteAll", "cmdDelete", "cmdCopy", "cmdPrintStock"}) {
      pressThroughEvents(button(*w, name));
      ++tapped;
    }
  });
  w->Form_Load();
  EXPECT_EQ(tapped, 4);
  EXPECT_TRUE(t.dialogs->seenTexts().isEmpty()) << t.dialogs->seenTexts().join(", ").toStdString();
  EXPECT_TRUE(button(*w, "cmdDeleteAll")->isHidden());
  EXPECT_TRUE(button(*w, "cmdSelect")->isEnabled());
}

// Esc pressed on a keyboard while the schedules are prepared leaves the chooser open: it was
// closed and deleted under the preparation, which went on in the deleted window.
void pressEsc(QWidget* w) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &esc);
}

TEST_F(ListChooser, EscWhileTheSchedulesArePreparedLeavesTheChooserOpen) {
  QTemporaryDir server;
  ASSERT_NO_FATAL_FAILURE(scheduleStation(server));
  QPointer<Load_Cutlist> w(new Load_Cutlist(st));
  w->setAttribute(Qt::WA_DeleteOnClose);  // as the list manager opens it
  bool pressed = false;
  QTimer::singleShot(0, w, [&] {
    pressEsc(w);
    pressed = true;
  });
  w->Form_Load();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(pressed);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(button(*w, "cmdSelect")->isEnabled());
  // Afterwards Esc closes it as before.
  pressEsc(w);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
  delete w.data();
}

TEST_F(ListChooser, DeleteAllAsksFirst) {
  std::unique_ptr<Load_Cutlist> w(open());
  t.dialogs->expect("ARE YOU SURE YOU WANT TO DELETE ALL LISTS?", msgbox::No);
  w->DeleteAll_Click();
  EXPECT_EQ(entries(*w).size(), 3);
  t.dialogs->expect("ARE YOU SURE YOU WANT TO DELETE ALL LISTS?", msgbox::Yes);
  w->DeleteAll_Click();
  EXPECT_TRUE(entries(*w).isEmpty());
  std::unique_ptr<Load_Cutlist> again(open());
  EXPECT_TRUE(entries(*again).isEmpty());
}

// On build 25 a scan's Enter ends the scan: the button press it would be is the one that does
// nothing, so the operator's next tap acts. The scan stayed in the window's buffer and the
// next tap (here SELECT) did nothing.
TEST_F(ListChooser, Build25AScanTypedOnAButtonCostsNoTap) {
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  st.shell.params.NETWORK_PATH = "A:\\";
  t.dialogs->always("", msgbox::Ok);  // the part selection's windows
  std::unique_ptr<Load_Cutlist> w(open());
  w->show();
  QPushButton* select = button(*w, "cmdSelect");
  for (const QChar c : QString("4711\r")) {
    const int key = c == '\r' ? int(Qt::Key_Return) : int(c.unicode());
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(select, &e);
  }
  select->click();
  EXPECT_EQ(st.cutlists.CURRENT_LIST.toStdString(), "JOB1") << "GO ran";
}

// CANCEL pressed twice in a row from the production screen: the second press, taken while
// the first waits, closes the window; the first then ends without touching it.
TEST_F(ListChooser, CancelPressedTwiceClosesTheWindowOnce) {
  st.shell.CURRENT_SCREEN = 3;
  QPointer<Load_Cutlist> w(open());
  w->show();
  int opened = 0;
  st.screens.add(screen::kProduction, [&](Station&, QWidget*) {
    if (++opened == 1)
      QTimer::singleShot(0, w, [&] { pressThroughEvents(button(*w, "cmdCancel")); });
  });
  QEventLoop running;  // the program's event loop, which deletes a closed window
  QTimer::singleShot(0, [&] {
    pressThroughEvents(button(*w, "cmdCancel"));
    running.quit();
  });
  running.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
  EXPECT_EQ(opened, 2);
}

// A scan (or any Enter) while the operator's list is picked leaves the pick alone: the
// window's first button, the up arrow, took the Enter as its press, so the list above was
// the one that SELECT opened or DELETE deleted.
TEST_F(ListChooser, AnEnterOnThePickedListPressesNoButton) {
  std::unique_ptr<Load_Cutlist> w(open());
  w->show();
  QApplication::processEvents();
  w->list()->setFocus();
  w->list()->setCurrentRow(2);
  for (const QChar c : QString("4711\r")) {
    const int key = c == '\r' ? int(Qt::Key_Return) : int(c.unicode());
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w->list(), &e);
    }
  }
  QApplication::processEvents();
  EXPECT_EQ(w->selected().toStdString(), "JOB2");
  EXPECT_TRUE(w->isVisible());
  // Nor does the button tapped last take it: DELETE, which asks nothing, deleted the list
  // picked after it.
  QPushButton* del = button(*w, "cmdDelete");
  del->setFocus();
  for (const int key : {int(Qt::Key_7), int(Qt::Key_Return)}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_7 ? "7" : "\r");
    QApplication::sendEvent(del, &e);
  }
  QApplication::processEvents();
  EXPECT_EQ(entries(*w), (QStringList{"DONE", "JOB1", "JOB2"}));
}

// The chooser over the racks, from the drop-bin screen.
struct RackChooser : RackFixture {
  RackChooser() {
    makeRack("R1", {{1, 1, "P1", "WHITE", 2, 60}, {1, 2, "P1", "WHITE", 1, 36.5}}, {"P1,", 2});
    makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK,"});
    makeRack("MILL", {{1, 1, "P1", "WHITE", 5, 144}}, {"STOCK,"});
    st.shell.CURRENT_SCREEN = 6;
  }
  QStringList preferences(const QString& rack) {
    Database db;
    openDropBinsDatabase(st, db);
    QStringList out;
    auto q = db.select("SELECT Preference FROM " + quoteIdentifier(rack) + " ORDER BY rowid");
    while (q && q->next()) out << q->value(0).toString();
    return out;
  }
};

TEST_F(RackChooser, CopiesAndDeletesRacksButNeverStock) {
  Load_Cutlist w(st);
  w.Form_Load();
  EXPECT_TRUE(w.rackMode());
  EXPECT_EQ(w.findChild<QLabel*>("SSPanel1")->text(), "SELECT DROP BIN");
  EXPECT_TRUE(button(w, "cmdCancel")->isHidden());
  EXPECT_EQ(entries(w), (QStringList{"MILL", "R1", "STOCK"}));

  w.list()->setCurrentRow(1);
  t.dialogs->expect("Enter the new list name", msgbox::Ok, "r1")
      .expect("Cannot copy R1 onto itself.", msgbox::Ok);
  w.Copy_Click();
  w.list()->setCurrentRow(1);  // the reload selects the first rack
  t.dialogs->expect("Enter the new list name", msgbox::Ok, "r2");
  w.Copy_Click();
  EXPECT_EQ(entries(w), (QStringList{"MILL", "R1", "R2", "STOCK"}));
  EXPECT_EQ(contents("R2"), contents("R1"));
  EXPECT_EQ(preferences("R2"), (QStringList{"3", "3"}));

  for (const char* stock : {"STOCK", "MILL"}) {
    w.list()->setCurrentRow(int(entries(w).indexOf(stock)));
    t.dialogs->expect("Cannot Delete Stock Drop Bin.", msgbox::Ok);
    w.Delete_Click();
  }
  w.list()->setCurrentRow(1);
  w.Delete_Click();
  EXPECT_EQ(entries(w), (QStringList{"MILL", "R2", "STOCK"}));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// The drop-bin screen waits for the chosen rack; COPY and DELETE meanwhile leave it waiting, so
// the rack then chosen is the one the screen gets.
TEST_F(RackChooser, CopyAndDeleteKeepTheChooserWaitingForItsRack) {
  Load_Cutlist w(st);
  w.Form_Load();
  t.dialogs->expect("Enter the new list name", msgbox::Ok, "r2");
  bool waiting = false;
  QTimer::singleShot(0, &w, [&] {
    w.list()->setCurrentRow(1);
    w.Copy_Click();
    w.list()->setCurrentRow(1);
    w.Delete_Click();
    QTimer::singleShot(0, &w, [&] {
      waiting = w.isVisible();
      w.list()->setCurrentRow(int(entries(w).indexOf("R2")));
      w.Select_Click();
    });
  });
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_TRUE(waiting);
  EXPECT_EQ(w.chosenRack(), "R2");
  EXPECT_EQ(entries(w), (QStringList{"MILL", "R2", "STOCK"}));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(RackChooser, Build25HidesTheStockRackAndItsEditsBelowLevel5) {
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  EXPECT_EQ(Offered_Racks(st), (QStringList{"MILL", "R1"}));
  EXPECT_FALSE(Rack_Binds(st, "STOCK"));
  Load_Cutlist w(st);
  w.Form_Load();
  for (const char* hidden : {"cmdCopy", "cmdDelete", "cmdDeleteAll"})
    EXPECT_TRUE(button(w, hidden)->isHidden()) << hidden;
  st.shell.OPERATOR_LEVEL = "5";
  EXPECT_EQ(Offered_Racks(st), (QStringList{"MILL", "R1", "STOCK"}));
  EXPECT_TRUE(Rack_Binds(st, "STOCK"));
}

}  // namespace
