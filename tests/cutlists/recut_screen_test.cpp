#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "common/press_button.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/frm_recut.h"
#include "cutlists/recut_screen.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "shell/options_row.h"
#include "shell/schema.h"
#include "shell/schema_tables.h"

namespace {

CUTLIST_RECORD row(const QString& name, const QString& order, const QString& batch, int qty = 2) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.ORDER = order;
  r.BATCH = batch;
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(qty);  // cut already
  r.LENGTH = 20;
  r.BIN_INFO = "B" + order;
  return r;
}

// A scanner's keys into a widget: sent at once, or posted to arrive while a handler waits.
std::unique_ptr<QKeyEvent> scannerKey(QChar c) {
  const int key = c == u'\r' ? int(Qt::Key_Return) : c.toUpper().unicode();
  return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
}
void sendKeys(QWidget* to, const QString& keys) {
  for (QChar c : keys) QApplication::sendEvent(to, scannerKey(c).get());
}
void postKeys(QWidget* to, const QString& keys) {
  for (QChar c : keys) QCoreApplication::postEvent(to, scannerKey(c).release());
}

// Two lists whose pieces were cut, and a plan table that is never a source.
struct RecutScreen : ::testing::Test {
  TestStation t;
  Station& st = *t;

  void SetUp() override {
    makeList("JOB", {row("P1", "1234.5.6", "5"), row("P2", "1234.5.7", "5"),
                     row("P3", "1234.50", "6"), row("P4", "999", "7")});
    makeList("LATER", {row("P5", "77", "8", 3)});
    makeList("Final_List0", {row("P9", "1234.5.6", "5")});
  }
  ~RecutScreen() override { delete st.cutlists.cutlistScreen.data(); }

  void makeList(const QString& name, const std::vector<CUTLIST_RECORD>& rows) {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {name, false}));
    ASSERT_TRUE(appendCutlistRows(db, name, rows));
  }
  // RECUTS as "name order group reason cut/qty batch" texts.
  QStringList recuts() {
    QStringList out;
    for (const CUTLIST_RECORD& r : readCutlistRows(st, "RECUTS"))
      out << QString("%1 %2 %3 %4 %5/%6 %7")
                 .arg(r.NAME, r.ORDER)
                 .arg(r.PATTERN)
                 .arg(r.PATTERN_LENGTH)
                 .arg(r.QTY_CUT)
                 .arg(r.QTY)
                 .arg(r.BATCH);
    return out;
  }
  frmRECUT* open(const QString& order, const QString& reason) {
    st.services.DIALOG_RESULT = order;
    if (reason.isEmpty())
      t.dialogs->expect("ENTER REASON CODE", msgbox::Cancel);
    else
      t.dialogs->expect("ENTER REASON CODE", msgbox::Ok, reason);
    auto* screen = new frmRECUT(st);
    EXPECT_TRUE(screen->Form_Load());
    return screen;
  }
  void add(frmRECUT& screen, const QString& order, const QString& reason) {
    t.dialogs->expect("ENTER REASON CODE", msgbox::Ok, reason);
    QString o = order;
    screen.ADD_ORDER(o);
  }
  QStringList shownParts(frmRECUT& screen) {
    QStringList out;
    for (int r = 0; r < screen.model()->rowCount(); ++r)
      out << screen.model()->index(r, 1).data().toString();
    return out;
  }
};

TEST_F(RecutScreen, OrdersAreMatchedExactlyWithTwoDotsElseByTheirStart) {
  const QStringList lists = Recut_Source_Lists(st);
  EXPECT_EQ(lists, (QStringList{"JOB", "LATER"}));
  struct Case {
    QString order;
    std::optional<QString> source;
  } cases[] = {
      {"1234.5.6", "JOB"}, {"1234.5", "JOB"}, {"77", "LATER"}, {"1234.5.8", {}}, {"%", {}}};
  for (const Case& c : cases)
    EXPECT_EQ(Recut_Order_Source(st, lists, c.order), c.source) << c.order.toStdString();
  ASSERT_TRUE(Fill_First_Recut_Order(st, "JOB", "1234.5", 999));
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 999 2/2 5", "P2 1234.5.7 99 999 2/2 5",
                                   "P3 1234.50 99 999 2/2 6"}));
  ASSERT_TRUE(Fill_First_Recut_Order(st, "JOB", "1234.5.6", 4));
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 4 2/2 5"})) << "the first order empties RECUTS";
}

TEST_F(RecutScreen, EachOrderIsAGroupAndTheLastAddedIsShownFirst) {
  std::unique_ptr<frmRECUT> screen(open("1234.5.6", ""));
  add(*screen, "77", "12");
  add(*screen, "999", "0");
  EXPECT_EQ(recuts(),
            (QStringList{"P1 1234.5.6 99 999 2/2 5", "P5 77 98 12 3/3 8", "P4 999 97 999 2/2 7"}));
  EXPECT_EQ(screen->shownGroup(), 97);
  EXPECT_EQ(shownParts(*screen), (QStringList{"P4"}));

  // An order taken in already, or one that is nowhere, changes nothing.
  t.dialogs->expect("77 has already been added to the list.", msgbox::Ok);
  QString again = "77";
  screen->ADD_ORDER(again);
  for (QString missing : {QString("5^5"), QString("4242")}) {
    t.dialogs->expect("ORDER NOT FOUND", msgbox::Ok);
    screen->ADD_ORDER(missing);
  }
  EXPECT_EQ(recuts().size(), 3);

  screen->RemoveOrder_Click();
  EXPECT_EQ(screen->shownGroup(), 98);
  EXPECT_EQ(shownParts(*screen), (QStringList{"P5"}));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A plant that keeps its reasons in OPTIONS.MDB chooses one on the reason-code screen; the
// code is what stands before the first "." of the choice, 999 when none is chosen. Without the
// table, or with the table empty, the code is typed on the keypad.
TEST_F(RecutScreen, ReasonsKeptInTheOptionsDatabaseAreChosenNotTyped) {
  ASSERT_TRUE(Check_Options_DB(st));
  EXPECT_EQ(Recut_Reason_Choices(st), std::nullopt) << "no table: the keypad";
  const QString options = stationDatabasePath(st, "OPTIONS.MDB");
  ASSERT_EQ(Create_REASON_CODES_TABLE(options), "REASON_CODES");
  EXPECT_EQ(Recut_Reason_Choices(st), std::nullopt) << "no rows: the keypad";
  {
    Database db;
    ASSERT_TRUE(db.open(options));
    for (const auto& [id, reason] : {std::pair{12, "WRONG LENGTH"}, std::pair{3, "CHIPPED"}})
      ASSERT_TRUE(db.exec("INSERT INTO REASON_CODES (ID, REASON) VALUES (?, ?)", {id, reason}));
  }
  EXPECT_EQ(Recut_Reason_Choices(st), (QStringList{"3.CHIPPED", "12.WRONG LENGTH"}));

  st.services.DIALOG_RESULT = "1234.5.6";
  t.dialogs->expect("SELECT THE REASON CODE", msgbox::Ok, "12.WRONG LENGTH");
  std::unique_ptr<frmRECUT> screen(new frmRECUT(st));
  ASSERT_TRUE(screen->Form_Load());
  t.dialogs->expect("SELECT THE REASON CODE", msgbox::Cancel);
  QString order = "77";
  screen->ADD_ORDER(order);
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 12 2/2 5", "P5 77 98 999 3/3 8"}));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(RecutScreen, DoneHandsTheMarkedPiecesToGo) {
  {
    // Nothing marked: DONE only closes.
    std::unique_ptr<frmRECUT> idle(open("1234.5.6", "3"));
    const QStringList before = recuts();
    idle->Done_Click();
    EXPECT_EQ(recuts(), before);
    EXPECT_TRUE(st.cutlists.CURRENT_LIST.isEmpty());
  }
  std::unique_ptr<frmRECUT> screen(open("1234.5.6", "3"));
  add(*screen, "77", "12");
  screen->RedoOne_Click();            // P5 of order 77: one piece again
  t.dialogs->always("", msgbox::Ok);  // the part selection
  screen->Done_Click();
  // Rows of two batches: the ones to cut again take the batch RECUTS; rows cut in full lose
  // their reason.
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 0 2/2 5", "P5 77 98 12 2/3 RECUTS"}));
  EXPECT_EQ(st.cutlists.CURRENT_LIST, "RECUTS");
  EXPECT_EQ(st.cutlists.partSelection.lstRUN_NAME, (QStringList{"P5"}));
}

TEST_F(RecutScreen, SplitOffersThePartAndItsReplacementsByGroup) {
  Database material;
  ASSERT_TRUE(material.create(t.path("MATERIAL.MDB")));
  QList<ColumnDef> columns = ExtrusionBaseColumns();
  columns << ExtrusionUpgradeColumns();
  ASSERT_TRUE(material.createTable("EXTRUSION", columns));
  ASSERT_TRUE(
      material.exec("INSERT INTO EXTRUSION (PART_NAME, \"GROUP\", REMARKS) VALUES "
                    "('P1', 2, ' R1,R2 '), ('R1', 1, NULL)"));
  material.close();
  EXPECT_EQ(Split_Tiles(st, Split_Choices(st, "P1")), (QStringList{"P1", "P1", "R1", "R1", "R2"}));
  EXPECT_TRUE(Split_Choices(st, "P4").isEmpty());
  EXPECT_EQ(Recut_Drawing_Name("AB-12-3"), "AB-12");

  std::unique_ptr<frmRECUT> screen(open("1234.5.6", "3"));
  screen->Split_Click();
  EXPECT_FALSE(screen->choicePanel()->isHidden());
  screen->PartTile_Click(2);
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 3 1/0 5", "s-R1 1234.5.6 99 3 0/1 5"}));
}

TEST_F(RecutScreen, LengthsAreShownWhole) {
  CUTLIST_RECORD inches = row("P7", "555", "9"), millimetres = row("P8", "555", "9");
  inches.LENGTH = 144.5625f;  // 144 9/16
  millimetres.LENGTH = 1234.567f;
  makeList("MORE", {inches, millimetres});
  std::unique_ptr<frmRECUT> screen(open("555", "3"));
  QStringList shown;
  for (int r = 0; r < screen->model()->rowCount(); ++r) {
    const QModelIndex length = screen->model()->index(r, 3);
    auto* delegate =
        qobject_cast<QStyledItemDelegate*>(screen->grid()->itemDelegateForIndex(length));
    ASSERT_TRUE(delegate);
    shown << delegate->displayText(length.data(), QLocale(QLocale::English));
  }
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"1234.567", "144.5625"}));  // not 1,234.57 and 144.563
}

// A scan is read wherever the focus is (the grid would take its keys as a search), and one
// arriving while the last is still taken in is kept whole.
TEST_F(RecutScreen, ScansAreReadWhileTheGridHasTheFocusAndWhileAnOrderIsTakenIn) {
  std::unique_ptr<frmRECUT> screen(open("1234.5.6", "3"));
  t.dialogs->expect("ENTER REASON CODE", msgbox::Ok, "12");
  t.dialogs->expect("ENTER REASON CODE", msgbox::Ok, "13");
  postKeys(screen->grid(), "1234.5");
  sendKeys(screen->grid(), "77\r");
  sendKeys(screen->grid(), ".7\r");
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 3 2/2 5", "P5 77 98 12 3/3 8",
                                   "P2 1234.5.7 97 13 2/2 5"}));
  EXPECT_TRUE(t.dialogs->allAnswered());

  // An Enter with nothing scanned before it (a scanner's second end of line) takes no order:
  // it asked for one on the keypad.
  const qsizetype asked = t.dialogs->seen().size();
  sendKeys(screen->grid(), "\r");
  EXPECT_EQ(t.dialogs->seen().size(), asked);
  EXPECT_EQ(recuts().size(), 3);
}

// DONE tapped while REDO GROUP still waits: the screen goes when REDO GROUP has returned, and
// DONE hands on the pieces REDO GROUP marked.
TEST_F(RecutScreen, DoneTappedWhileRedoGroupWaitsHandsOnTheMarkedGroup) {
  QPointer<frmRECUT> screen = open("1234.5.6", "3");
  t.dialogs->always("", msgbox::Ok);  // the part selection
  const QPointF at = QRectF(screen->findChild<QPushButton*>("cmdDone")->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(
        screen->findChild<QPushButton*>("cmdDone"),
        new QMouseEvent(type, at, at, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier));
  pressThroughEvents(screen->findChild<QPushButton*>("cmdRedoGroup"));
  EXPECT_EQ(recuts(), (QStringList{"P1 1234.5.6 99 3 0/2 5"}));
  EXPECT_EQ(st.cutlists.CURRENT_LIST, "RECUTS");
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->isHidden());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
}

}  // namespace
