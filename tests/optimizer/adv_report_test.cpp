/*
 * Drives the advanced reports screen the way an operator would: records and racks go into the
 * station's databases, the screen is opened, buttons are pressed, and the resulting dialogs and
 * reports are compared with what is expected. Records are added before Open(), which loads the
 * form and fills its lists. A dialog is announced to t.dialogs before the action that raises it,
 * and allAnswered() afterwards shows that it came. Opened reports collect in shown, so its size
 * tells whether a press opened one. The last test leaves the screen out and calls
 * Show_Cut_List_Report directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "optimizer/cut_list_report.h"
#include "optimizer/drop_racks.h"
#include "optimizer/frm_adv_report.h"
#include "records/report_fixture.h"
#include "shell/builds.h"

namespace {

class AdvancedReports : public ReportFixture {
 protected:
  // Builds a new form from the current station state, so a test can change st and open again; the
  // assignment destroys the previous form. A failed Form_Load is recorded but does not stop the
  // test.
  frmAdvReport& Open() {
    screen = std::make_unique<frmAdvReport>(st);
    EXPECT_TRUE(screen->Form_Load());
    screen->show();
    return *screen;
  }
  template <typename T>
  T* Child(const QString& name) {
    // findChild matches the object name and the widget type together, so a renamed control or one
    // of another class fails here with the name that was asked for.
    T* w = screen->findChild<T*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }
  // click() runs directly connected slots before it returns, so dialogs and reports can be checked
  // on the next line. A disabled button ignores it.
  void Click(const QString& button) { Child<QPushButton>(button)->click(); }
  // Values follow the column order of the INSERT: {2, 1, "A", "WHITE", 1, 30.5} is bin 2, slot 1,
  // one A in WHITE, 30.5 long. A failed ASSERT leaves this helper only; the calling test goes on.
  void AddRack(const QString& rack, const QList<QVariantList>& rows) {
    ASSERT_EQ(Create_Bin_Table(st, rack), rack);
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    for (const QVariantList& s : rows)
      ASSERT_TRUE(db.exec("INSERT INTO " + quoteIdentifier(rack) +
                              " (BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH) VALUES (?,?,?,?,?,?)",
                          s));
  }

  std::unique_ptr<frmAdvReport> screen;
};

TEST_F(AdvancedReports, WithoutTheReportDatabaseTheOperatorIsToldAndNothingOpens) {
  QFile::remove(t.path("VRO_REPORT.MDB"));
  t.dialogs->expect("UNABLE TO LOCATE REPORT DATABASE.", msgbox::Ok);
  Open_Advanced_Reports(st);
  // The call gives the test no form to look at, so the application's top-level windows are
  // searched. A form that exists but stays hidden passes.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<frmAdvReport*>(w) && w->isVisible());
}

TEST_F(AdvancedReports, OpensOnTodayWithItsListsAndTheButtonsOfTheBuild) {
  t.clock->setNow(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
  // BOB is recorded twice and ahead of ANN, yet the employee list must hold two names with ANN
  // first: names are listed once and sorted.
  Add({.user = "BOB", .machine = "LINE2"}, Part_Report_Table_Name("A", "WHITE"));
  Add({.user = "BOB", .machine = "LINE2"});
  Add({.user = "ANN", .machine = "LINE2"});
  for (qint16 build : {Build::Site0, Build::Site25}) {
    // The build decides which buttons are visible, so it is set before a fresh form is opened for
    // it.
    st.shell.machineRecord.Mfg_Number = build;
    Open();
    EXPECT_EQ(screen->windowTitle(), "ADVANCED REPORTS");
    EXPECT_EQ(Child<QDateEdit>("DTPickerStartDate")->date(), QDate(2026, 12, 20));
    EXPECT_EQ(Child<QDateEdit>("DTPickerEndDate")->date(), QDate(2026, 12, 20));
    EXPECT_EQ(Child<QListWidget>("lstEmployees")->item(0)->text(), "ANN");
    EXPECT_EQ(Child<QListWidget>("lstEmployees")->count(), 2);
    EXPECT_FALSE(Child<QListWidget>("lstEmployees")->isEnabled());
    EXPECT_EQ(screen->highlightedProduct(), "A~WHITE");
    EXPECT_EQ(Child<QPushButton>("sscmdUserSavings")->isVisible(), build == Build::Site25);
    EXPECT_TRUE(Child<QPushButton>("sscmdUserSummary")->isVisible());
    // RANGE runs from the first product's first record.
    Child<QRadioButton>("optDateRange_1")->click();
    // The other option is clicked first because a radio button that is already checked does not
    // toggle when clicked again.
    Child<QRadioButton>("optDateRange_0")->click();
    EXPECT_EQ(Child<QDateEdit>("DTPickerStartDate")->date(), QDate(2026, 12, 14));
  }
}

// A report database that cannot be read is named when the screen opens, and each report
// then says it cannot be made; none opens empty, as a period without production would.
TEST_F(AdvancedReports, ADamagedReportDatabaseIsToldAndOpensNoEmptyReport) {
  Add({}, Part_Report_Table_Name("A", "WHITE"));
  // This build shows the savings by employee button, which the last case below presses.
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  // The explicit length 16 keeps the zero byte that ends SQLite's header string. The file
  // therefore starts like a database and turns out unreadable only in the 4000 bytes after it.
  t.write("VRO_REPORT.MDB", QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f'));
  t.dialogs->expect("VRO_REPORT.MDB CANNOT BE READ", msgbox::Ok);
  Open();
  EXPECT_TRUE(t.dialogs->allAnswered());
  const struct {
    const char* button;
    const char* report;
  } cases[] = {{"sscmdOptimization", "STOCK LENGTHS REQUIRED"},
               {"sscmdUserSummary", "SUMMARY REPORT BY LINE"},
               {"sscmdSummaryByEmp", "SUMMARY REPORT BY EMPLOYEE"},
               {"sscmdSummaryByLine", "COST SAVINGS SUMMARY BY LINE"},
               {"sscmdUserSavings", "COST SAVINGS SUMMARY BY EMPLOYEE"}};
  for (const auto& c : cases) {
    t.dialogs->expect(QString(c.report) + "\nTHE REPORT CANNOT BE MADE.\n", msgbox::Ok);
    Click(c.button);
    EXPECT_TRUE(t.dialogs->allAnswered()) << c.button;
  }
  EXPECT_TRUE(shown->shown.empty());
  // The drop bins are kept in their own database and still open.
  Click("SSCommand1");
  EXPECT_EQ(shown->shown.size(), 1);
  // A damaged rack database is named rather than shown as an inventory without drops.
  t.write("dropbins.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f'));
  t.dialogs->expect("dropbins.mdb CANNOT BE READ.\nfile is not a database", msgbox::Ok);
  Click("SSCommand1");
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(shown->shown.size(), 1);
  EXPECT_TRUE(t.read("dropbins.mdb").endsWith(QByteArray(4000, '\x7f')));  // left as it is
}

TEST_F(AdvancedReports, EmptyProductListOpensNoCuttingListAndDeletesNothing) {
  // No record was added, so there is no product to act on. The cutting list button then opens
  // nothing, while the delete button answers with a message.
  Open();
  Click("sscmdCutListByLine");
  EXPECT_TRUE(shown->shown.empty());
  t.dialogs->expect("Unable to Delete Data.", msgbox::Ok);
  Click("sscmdDeleteTable");
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(AdvancedReports, OneEmployeesSummaryFromTheChosenFilters) {
  Add({.user = "ANN"});
  Add({.name = "B", .user = "BOB"});
  Open();
  // The employee list is disabled while all employees are reported; clearing this box is what
  // makes a single choice possible.
  Child<QCheckBox>("chkAllEmployee")->setChecked(false);
  auto* employees = Child<QListWidget>("lstEmployees");
  EXPECT_TRUE(employees->isEnabled());
  employees->setCurrentRow(1);  // BOB
  Click("sscmdSummaryByEmp");
  ASSERT_EQ(shown->shown.size(), 1);
  // This report is modeless, unlike the drop bin report, which is expected to be modal.
  EXPECT_FALSE(shown->shown[0].modal);
  const QStringList texts = shown->last()->texts();
  EXPECT_TRUE(texts.contains("EMPLOYEE - BOB"));
  EXPECT_FALSE(texts.contains("EMPLOYEE - ANN"));
  EXPECT_TRUE(screen->isVisible());  // the screen stays beside its reports
}

TEST_F(AdvancedReports, DropBinsShowTheOccupiedSlotsOfEveryRackAndLeaveNoWorkingTable) {
  // The second SHORTS row is an empty slot, without name or quantity, and must not be printed.
  // That leaves two rows here and one in LONGS, the 3 rows expected below.
  AddRack("SHORTS",
          {{2, 1, "A", "WHITE", 1, 30.5}, {1, 1, "", "", 0, 0}, {10, 2, "B", "TAN", 2, 20}});
  AddRack("LONGS", {{1, 1, "C", "WHITE", 1, 90}});
  Open();
  // The second press runs on whatever the first left in the database, so it must give the same
  // report again.
  for (int press = 0; press < 2; ++press) {
    Click("SSCommand1");
    ASSERT_EQ(shown->shown.size(), size_t(press + 1));
    EXPECT_TRUE(shown->last()->pages().size() > 0);
    EXPECT_TRUE(shown->shown.back().modal);
    EXPECT_EQ(shown->last()->rowCount(), 3);
    // Racks come by name, LONGS before SHORTS although it was added later, with the rack name
    // printed once per group. Each row reads name, finish, length, quantity, bin, slot. Bin 2
    // stands before bin 10, which sorting the numbers as text would reverse.
    const QString texts = shown->last()->texts().join('|');
    EXPECT_TRUE(
        texts.contains("LONGS |C|WHITE|90|1|1|1|SHORTS |A|WHITE|30.5|1|2|1|B|TAN|20|2|10|2"))
        << texts.toStdString();
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    EXPECT_FALSE(db.tableExists("BIN_SUM"));
  }
}

}  // namespace

namespace {

TEST_F(AdvancedReports, ListReportShowsTheSelectedListByPartAndFinishUnderItsName) {
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("cutlist.mdb")));
    // The apostrophe in the list name and the column called ORDER, an SQL keyword, both need
    // correct quoting in the report's query.
    ASSERT_TRUE(db.createTable("JOB'7", {{"NAME"},
                                         {"FINISH"},
                                         {"LENGTH", ColumnType::Single},
                                         {"QTY", ColumnType::Integer},
                                         {"QTY_CUT", ColumnType::Integer},
                                         {"BIN_INFO"},
                                         {"ORDER"}}));
    // The rows go in out of order: the report must sort by name and then finish, giving FRAME
    // BROWN, FRAME TAN, SASH WHITE.
    for (const QVariantList& row : QList<QVariantList>{{"SASH", "WHITE", 30.5, 2, 1, "B2", "PO1"},
                                                       {"FRAME", "TAN", 40, 1, 0, "B1", "PO2"},
                                                       {"FRAME", "BROWN", 41, 1, 0, "B3", "PO3"}})
      ASSERT_TRUE(db.exec("INSERT INTO \"JOB'7\" VALUES (?,?,?,?,?,?,?)", row));
  }
  st.cutlists.SELECTED_LIST = "JOB'7";
  Show_Cut_List_Report(st);
  ASSERT_EQ(shown->shown.size(), 1);
  const QString texts = shown->last()->texts().join('|');
  EXPECT_TRUE(texts.startsWith("JOB'7|12/14/26|MATERIAL|")) << texts.toStdString();
  EXPECT_TRUE(texts.endsWith(
      "FRAME|BROWN|41|1|0|B3|PO3|FRAME|TAN|40|1|0|B1|PO2|SASH|WHITE|30.5|2|1|B2|PO1"))
      << texts.toStdString();
  // No table has this name, so no report may be added to the one already shown.
  st.cutlists.SELECTED_LIST = "MISSING";
  Show_Cut_List_Report(st);
  EXPECT_EQ(shown->shown.size(), 1);
}

}  // namespace
