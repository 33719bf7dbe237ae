#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "records/frm_reports_browse.h"
#include "records/report_fixture.h"

namespace {

using RecordBrowsers = ReportFixture;

TEST_F(RecordBrowsers, SummaryGridShowsItsColumnsInTheirOrderAndSortsBothWays) {
  ASSERT_FALSE(CREATE_SUMMARY_TABLE(st, "SUMMARY").isEmpty());
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    for (const auto& [name, loads] : {std::pair{"B", "2"}, {"A", "10"}, {"C", "1"}})
      ASSERT_TRUE(db.exec("INSERT INTO SUMMARY (NAME, LOADS) VALUES (?, ?)", {name, loads}));
  }
  frmREPORTS screen(st);
  screen.Form_Load();
  EXPECT_EQ(screen.windowTitle(), "OPTIMIZATION SUMMARY");
  QHeaderView* header = screen.grid()->horizontalHeader();
  QStringList shown;
  for (int visual = 0; visual < 8; ++visual)
    shown << screen.grid()
                 ->model()
                 ->headerData(header->logicalIndex(visual), Qt::Horizontal)
                 .toString();
  EXPECT_EQ(shown,
            QStringList({"xTIME", "LOADS", "STICKS", "FINISH", "xDATE", "DROPS", "Yield", "NAME"}));
  const auto names = [&] {
    QStringList out;
    for (int r = 0; r < 3; ++r) out << screen.grid()->model()->index(r, 3).data().toString();
    return out.join("");
  };
  const int name = 3;
  screen.Header_DoubleClick(name);
  EXPECT_EQ(names(), "ABC");
  screen.Header_DoubleClick(name);
  EXPECT_EQ(names(), "CBA");
  screen.Header_DoubleClick(name);
  EXPECT_EQ(names(), "ABC");
  screen.Header_DoubleClick(2);  // another column starts ascending
  EXPECT_EQ(screen.sortKind(), 1);
}

TEST_F(RecordBrowsers, RecordEditorWritesItsEditsInOneBatchAndDeletesOneRecord) {
  Add({.name = "A"});
  Add({.name = "B"});
  frmREPORT2 screen(st);
  screen.Form_Load();
  auto* caption = screen.findChild<QLabel*>("datPrimaryRS");
  auto* name = screen.findChild<QLineEdit*>("txtFields_NAME");
  EXPECT_EQ(caption->text(), "Record: 1");
  EXPECT_EQ(name->text(), "A");
  name->setText("A2");
  screen.findChild<QPushButton*>("cmdAdd")->click();
  EXPECT_EQ(caption->text(), "Record: 3");
  name->setText("NEW");
  screen.findChild<QPushButton*>("cmdUpdate")->click();
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), "SELECT NAME FROM OPTIMIZATION ORDER BY rowid"),
            QStringList({"A2", "B", "NEW"}));

  // Deleting the last record leaves the new last one current, then none.
  for (const char* left : {"Record: 2", "Record: 1", "Record: "}) {
    screen.moveTo(99);
    screen.findChild<QPushButton*>("cmdDelete")->click();
    EXPECT_EQ(caption->text(), left);
  }
  EXPECT_TRUE(Query_Texts(t.path("VRO_REPORT.MDB"), "SELECT NAME FROM OPTIMIZATION").isEmpty());
  // Nothing to delete: the engine's own words.
  t.dialogs->expect("No current record", msgbox::Ok);
  screen.findChild<QPushButton*>("cmdDelete")->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
}

}  // namespace
