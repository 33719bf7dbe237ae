#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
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
  const int loads = 2;  // another column starts ascending, its counts by their values
  screen.Header_DoubleClick(loads);
  EXPECT_EQ(screen.sortKind(), 1);
  EXPECT_EQ(names(), "CBA");
  screen.Header_DoubleClick(loads);
  EXPECT_EQ(names(), "ABC");
}

TEST_F(RecordBrowsers, SummaryGridWithoutItsTableStaysEmptyAndLogsTheError) {
  frmREPORTS screen(st);
  screen.Form_Load();
  EXPECT_EQ(screen.grid()->model()->rowCount(), 0);
  EXPECT_TRUE(ErrorLog().contains("frmREPORTS - Form_Load - ")) << ErrorLog().toStdString();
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

// What the record editor does with a typed value: the engine stores any text in any column,
// so a value its column cannot hold is refused as a data error and nothing is written.
TEST_F(RecordBrowsers, RecordEditorRefusesWhatAColumnCannotHoldAndStoresTheRestByType) {
  struct Case {
    const char* column;
    const char* typed;
    const char* refused;  // part of the data error, or empty: stored
    const char* stored;   // the column's text once written
  };
  const Case cases[] = {
      {"LENGTH", "abc", "LENGTH: \"abc\" IS NOT A NUMBER.", ""},
      {"LENGTH", "41.5", "", "41.5"},
      {"QTY", "2.5", "", "2"},  // a whole-number column rounds halves to even
      {"QTY", "40000", "QTY: \"40000\" IS NOT A WHOLE NUMBER", ""},
      {"PATTERN", "x1", "PATTERN: \"x1\" IS NOT A WHOLE NUMBER", ""},
      {"xDATE", "tomorrow", "xDATE: \"tomorrow\" IS NOT A DATE", ""},
      {"xDATE", "2026-12-15", "", "2026-12-15 00:00:00"},
      {"xTIME", "2:05:30 pm", "", "1899-12-30 14:05:30"},
      {"xTIME", "25:00", "xTIME: \"25:00\" IS NOT A DATE", ""},
      {"Yield", "12345678901", "Yield: \"12345678901\" IS LONGER THAN 10 CHARACTERS.", ""},
      {"Yield", "93.40%", "", "93.40%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.typed);
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    if (db.tableExists("OPTIMIZATION")) ASSERT_TRUE(db.exec("DELETE FROM OPTIMIZATION"));
    db.close();
    Add({.name = "A", .length = 240, .yield = "90.00%", .when = "2026-12-14 10:00:00"});
    const QString query = QStringLiteral("SELECT %1 FROM OPTIMIZATION").arg(c.column);
    const QStringList before = Query_Texts(t.path("VRO_REPORT.MDB"), query);
    frmREPORT2 screen(st);
    screen.Form_Load();
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("txtFields_") + c.column);
    ASSERT_TRUE(field);
    field->setText(c.typed);
    if (*c.refused) t.dialogs->expect(QString("Data error event hit err:") + c.refused, msgbox::Ok);
    screen.findChild<QPushButton*>("cmdUpdate")->click();
    EXPECT_TRUE(t.dialogs->allAnswered());
    if (*c.refused) {
      EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), query), before);
      EXPECT_EQ(field->text(), c.typed);  // left to be mended
      // Nor does a move or an added record pass it by.
      t.dialogs->expect("Data error event hit err:", msgbox::Ok);
      screen.findChild<QPushButton*>("cmdAdd")->click();
      EXPECT_TRUE(t.dialogs->allAnswered());
      EXPECT_EQ(screen.findChild<QLabel*>("datPrimaryRS")->text(), "Record: 1");
    } else {
      EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), query), QStringList{c.stored});
    }
  }
}

// A refresh or a delete that the database refuses leaves the records, and what was typed
// but not yet written, as they were.
TEST_F(RecordBrowsers, RecordEditorKeepsItsRecordsAndEditsWhenTheDatabaseRefuses) {
  Add({.name = "A"});
  Add({.name = "B"});
  frmREPORT2 screen(st);
  screen.Form_Load();
  auto* caption = screen.findChild<QLabel*>("datPrimaryRS");
  auto* name = screen.findChild<QLineEdit*>("txtFields_NAME");
  screen.moveTo(1);
  name->setText("B2");
  const QString file = t.path("VRO_REPORT.MDB");
  ASSERT_TRUE(QFile::rename(file, file + ".away"));
  t.dialogs->expect("Could not find file", msgbox::Ok);
  screen.findChild<QPushButton*>("cmdRefresh")->click();
  t.dialogs->expect("Could not find file", msgbox::Ok);
  screen.findChild<QPushButton*>("cmdDelete")->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(caption->text(), "Record: 2");
  EXPECT_EQ(name->text(), "B2");
  EXPECT_EQ(screen.browser().count(), 2);
  ASSERT_TRUE(QFile::rename(file + ".away", file));
  screen.findChild<QPushButton*>("cmdUpdate")->click();
  EXPECT_EQ(Query_Texts(file, "SELECT NAME FROM OPTIMIZATION ORDER BY rowid"),
            QStringList({"A", "B2"}));
}

// Esc closes the summary browser, whose Close is its cancel button; the record editor has
// none, and Esc there must not close it and drop the edits not yet updated.
TEST_F(RecordBrowsers, EscClosesOnlyTheScreenWhoseCloseIsItsCancelButton) {
  Add({.name = "A"});
  const auto escape = [](QWidget* w) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &key);
  };
  frmREPORTS summary(st);
  summary.Form_Load();
  summary.show();
  escape(summary.grid());
  EXPECT_FALSE(summary.isVisible());

  frmREPORT2 editor(st);
  editor.Form_Load();
  editor.show();
  auto* name = editor.findChild<QLineEdit*>("txtFields_NAME");
  name->setText("A2");
  escape(name);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(name->text(), "A2");
  editor.findChild<QPushButton*>("cmdUpdate")->click();
  EXPECT_EQ(Query_Texts(t.path("VRO_REPORT.MDB"), "SELECT NAME FROM OPTIMIZATION"),
            QStringList({"A2"}));
}

}  // namespace
