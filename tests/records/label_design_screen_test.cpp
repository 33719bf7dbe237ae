#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "records/frm_label_design.h"
#include "records/label_design_rig.h"

namespace {

struct DesignerScreen {
  explicit DesignerScreen(Station& st) : screen(st) { screen.Form_Load(); }
  QListWidget* names() { return screen.findChild<QListWidget*>("lstName"); }
  QTableView* grid(const char* name) { return screen.findChild<QTableView*>(name); }
  QStringList listed() {
    QStringList out;
    for (int i = 0; i < names()->count(); ++i) out << names()->item(i)->text();
    return out;
  }
  // Types into a cell: the cell becomes the current one and gets the text.
  void type(const char* gridName, int row, int column, const QString& text) {
    QTableView* g = grid(gridName);
    g->setCurrentIndex(g->model()->index(row, column));
    ASSERT_TRUE(g->model()->setData(g->model()->index(row, column), text));
  }
  void moveTo(const char* gridName, int row, int column) {
    QTableView* g = grid(gridName);
    g->setCurrentIndex(g->model()->index(row, column));
  }
  QString cell(const char* gridName, int row, int column) {
    return grid(gridName)->model()->index(row, column).data().toString();
  }
  frmLABEL_DESIGN screen;
};

TEST(LabelDesignScreen, OpensOnTheSecondNameAndAddsLabels) {
  LabelDesignRig rig;
  {
    // A single name: nothing selected, the grids empty.
    rig.label("FRAME");
    DesignerScreen d(*rig);
    EXPECT_EQ(d.names()->currentRow(), -1);
    EXPECT_EQ(d.grid("tdbgridPARAMS")->model()->rowCount(), 0);
    EXPECT_EQ(d.screen.windowTitle(), "LABEL DESIGN");

    // NEW LABEL answered with Cancel adds nothing; a name adds the label with its page.
    rig.dialogs->expect("ENTER NEW LABEL NAME", msgbox::Cancel);
    d.screen.findChild<QPushButton*>("sscmdNEWLABEL")->click();
    EXPECT_EQ(rig.rows("SELECT Name FROM label_names"), QStringList{"FRAME"});
    rig.dialogs->expect("ENTER NEW LABEL NAME", msgbox::Ok, "N1");
    d.screen.findChild<QPushButton*>("sscmdNEWLABEL")->click();
    EXPECT_EQ(rig.rows("SELECT Name, formwidth, formlength, SPEED, density, Direction "
                       "FROM labelparams WHERE Name = 'N1'"),
              QStringList{"N1|400|400|2|7|T"});
    EXPECT_EQ(d.listed(), QStringList{"FRAME"});  // listed when the screen opens again

    // Blanks alone are no name. The name of an existing label is refused with a message,
    // nothing added, also typed with blanks around it.
    rig.dialogs->expect("ENTER NEW LABEL NAME", msgbox::Ok, "   ");
    d.screen.findChild<QPushButton*>("sscmdNEWLABEL")->click();
    for (const char* typed : {"FRAME", " FRAME  "}) {
      rig.dialogs->expect("ENTER NEW LABEL NAME", msgbox::Ok, typed);
      rig.dialogs->expect("ALREADY EXISTS", msgbox::Ok);
      d.screen.findChild<QPushButton*>("sscmdNEWLABEL")->click();
      EXPECT_EQ(rig.dialogs->seen().back().text, QString(kLabelNameTaken).arg("FRAME"));
    }
    EXPECT_EQ(rig.rows("SELECT Name FROM label_names ORDER BY rowid"),
              QStringList({"FRAME", "N1"}));
    EXPECT_EQ(rig.rows("SELECT Name FROM labelparams ORDER BY rowid"),
              QStringList({"FRAME", "N1"}));

    // TEST PRINT with nothing selected prints nothing.
    d.screen.findChild<QPushButton*>("sscmdTEST_PRINT")->click();
    EXPECT_EQ(rig.count(), 0);
    EXPECT_EQ(rig.dialogs->seen().back().text, QString(kLabelNameTaken).arg("FRAME"));
  }
  rig.row("N1", "TEXT", {"25", "10", "0", "3", "1", "1", "N"}, "HELLO");
  DesignerScreen d(*rig);
  EXPECT_EQ(d.listed(), QStringList({"FRAME", "N1"}));
  EXPECT_EQ(d.names()->currentItem()->text(), "N1");
  EXPECT_EQ(d.cell("tdbgridPARAMS", 0, 0), "400");
  EXPECT_EQ(d.cell("tdbgridTEXT", 0, 7), "HELLO");
  EXPECT_EQ(d.grid("tdbgridTEXT")->model()->headerData(4, Qt::Horizontal).toString(), "H SIZE");
  d.names()->setCurrentRow(0);
  EXPECT_EQ(d.grid("tdbgridTEXT")->model()->rowCount(), 1);  // FRAME: only the new row
  d.screen.findChild<QPushButton*>("sscmdTEST_PRINT")->click();
  ASSERT_EQ(rig.count(), 1);  // FRAME has no rows: its page alone
  EXPECT_EQ(JobLines(rig.text(0)).mid(7), QStringList{"P1"});
  d.names()->setCurrentRow(1);
  d.screen.findChild<QPushButton*>("sscmdTEST_PRINT")->click();
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(JobLines(rig.text(1)).mid(7), QStringList({"A25,10,0,3,1,1,N,\"HELLO\"", "P1"}));
  EXPECT_TRUE(rig.dialogs->allAnswered());
}

TEST(LabelDesignScreen, CellsAreCheckedAndRowsWrittenWhenLeft) {
  LabelDesignRig rig;
  rig.label("FRAME", "800", "400");
  rig.label("SASH", "800", "400");
  rig.row("SASH", "TEXT", {"25", "10", "0", "3", "1", "1", "N"}, "A");
  rig.row("SASH", "BARCODE", {"300", "10", "0", "1", "2", "4", "50", "B"}, "B1");
  DesignerScreen d(*rig);
  ASSERT_EQ(d.names()->currentItem()->text(), "SASH");
  const QString texts =
      "SELECT p1, p5, p7, Data, TYPE, name FROM Eltron2642_DATA WHERE TYPE = 'TEXT' ORDER BY rowid";

  // Within the row the cell is checked but nothing is written yet.
  d.type("tdbgridTEXT", 0, 0, "900");
  d.moveTo("tdbgridTEXT", 0, 4);
  EXPECT_EQ(d.cell("tdbgridTEXT", 0, 0), "800");
  EXPECT_EQ(rig.rows(texts), QStringList{"25|1|N|A|TEXT|SASH"});
  d.type("tdbgridTEXT", 0, 4, "7");
  d.moveTo("tdbgridTEXT", 0, 6);
  rig.dialogs->expect("NORMAL IMAGE", msgbox::Ok);
  d.type("tdbgridTEXT", 0, 6, "q");
  // Leaving the row checks the cell and writes the row.
  d.moveTo("tdbgridTEXT", 1, 6);
  EXPECT_EQ(rig.rows(texts), QStringList{"800|6|N|A|TEXT|SASH"});

  // A row typed into the empty row at the end becomes a row of the selected label.
  d.type("tdbgridTEXT", 1, 7, "NEW");
  d.moveTo("tdbgridTEXT", 1, 0);
  d.type("tdbgridTEXT", 1, 0, "30");
  d.moveTo("tdbgridTEXT", 0, 0);
  EXPECT_EQ(rig.rows(texts), QStringList({"800|6|N|A|TEXT|SASH", "30|~|~|NEW|TEXT|SASH"}));

  // BARCODE cells; an edit left unfinished is checked and written when the screen closes.
  d.type("tdbgridBARCODE", 0, 6, "5");
  d.moveTo("tdbgridBARCODE", 0, 7);
  d.type("tdbgridBARCODE", 0, 7, "b");
  d.screen.close();
  EXPECT_EQ(rig.rows("SELECT p7, p8 FROM Eltron2642_DATA WHERE TYPE = 'BARCODE'"),
            QStringList{"10|B"});

  // A row selected whole goes with the Delete key; page settings never do.
  DesignerScreen again(*rig);
  QTableView* grid = again.grid("tdbgridTEXT");
  grid->selectRow(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(grid, &del);
  EXPECT_EQ(rig.rows(texts), QStringList{"30|~|~|NEW|TEXT|SASH"});
  QTableView* page = again.grid("tdbgridPARAMS");
  page->selectRow(0);
  QApplication::sendEvent(page, &del);
  EXPECT_EQ(rig.rows("SELECT Name FROM labelparams WHERE Name = 'SASH'"), QStringList{"SASH"});
  EXPECT_TRUE(rig.dialogs->allAnswered());
}

// Default texts as a plant stores them come back unchanged after the operator has opened
// their cells and moved on, however long or odd they are.
TEST(LabelDesignScreen, OpenedCellsKeepTheirTexts) {
  LabelDesignRig rig;
  rig.label("FRAME");
  rig.label("SASH");
  const QStringList texts{"O'NEIL \"12\", 3/4", QString("A") + QChar(250) + "B", "two\r\nlines",
                          QString(40000, 'x')};
  for (const QString& text : texts)
    rig.row("SASH", "TEXT", {"25", "10", "0", "3", "1", "1", "N"}, text);
  DesignerScreen d(*rig);
  d.screen.show();
  QTableView* grid = d.grid("tdbgridTEXT");
  for (int row = 0; row < texts.size(); ++row) {
    d.moveTo("tdbgridTEXT", row, 7);
    grid->edit(grid->currentIndex());
    d.moveTo("tdbgridTEXT", row + 1, 7);
  }
  const QStringList stored = rig.rows("SELECT Data FROM Eltron2642_DATA ORDER BY rowid");
  ASSERT_EQ(stored.size(), texts.size());
  for (int i = 0; i < texts.size(); ++i)
    EXPECT_TRUE(stored[i] == texts[i]) << i << ": " << stored[i].size() << " characters";
}

// Each grid with its caption stays clear of the record navigators along the bottom: none of
// them covers a grid's rows or scroll bar.
TEST(LabelDesignScreen, TheGridsStayClearOfTheRecordNavigators) {
  LabelDesignRig rig;
  DesignerScreen d(*rig);
  for (const char* gridName : {"tdbgridPARAMS", "tdbgridTEXT", "tdbgridBARCODE"}) {
    QWidget* frame = d.grid(gridName)->parentWidget();
    const QRect gridArea(frame->mapTo(&d.screen, QPoint(0, 0)), frame->size());
    for (const char* bar : {"datBARCODE", "datTEXT", "datPARAMS"}) {
      QWidget* navigator = d.screen.findChild<QWidget*>(bar);
      ASSERT_TRUE(navigator) << bar;
      EXPECT_FALSE(gridArea.intersects(navigator->geometry())) << gridName << " under " << bar;
    }
  }
}

}  // namespace
