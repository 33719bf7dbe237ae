#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include "common/kill_child.h"

#include "records/frm_label_design_data.h"
#include "records/label_design_rig.h"
#include "records/label_designed.h"

namespace {

const QString S = kLabelFieldSeparator;

TEST(LabelDesignCells, RangesAndLetters) {
  const LabelPageLimits page{800, 400};
  const auto T = LabelGridKind::Text;
  const auto B = LabelGridKind::Barcode;
  const struct {
    LabelGridKind kind;
    int column;
    QString typed, kept;
    bool message;
  } cases[] = {
      // Starts are held to the page; an in-range value stays exactly as typed.
      {T, 0, "900", "800", false},
      {T, 0, "-5", "0", false},
      {T, 0, "0250", "0250", false},
      {T, 1, "401", "400", false},
      {B, 1, "x", "x", false},  // no number reads as 0, which is in range
      {T, 2, "4", "3", false},
      {B, 2, "-1", "0", false},
      {T, 3, "7", "5", false},
      {B, 3, "99", "99", false},  // the bar-code selection has no rule
      {T, 4, "7", "6", false},
      {T, 4, "8", "8", false},
      {T, 4, "12", "8", false},
      {T, 4, "0", "1", false},
      {B, 4, "11", "10", false},
      {T, 5, "9", "8", false},
      {B, 5, "1", "2", false},
      {B, 5, "31", "30", false},
      {B, 6, "5", "10", false},
      {B, 6, "900", "500", false},
      {T, 6, "r", "R", false},
      {T, 6, "n", "N", false},
      {T, 6, "x", "N", true},
      {T, 6, "", "N", true},
      {B, 7, "", "", false},
      {B, 7, "b", "B", false},
      {B, 7, "n", "N", false},
      {B, 7, "x", "B", true},
      {T, 7, "any text", "any text", false},  // DATA
      {B, 8, "-5", "-5", false},              // DATA
  };
  for (const auto& c : cases) {
    const LabelCellCheck check = Check_Label_Cell(c.kind, c.column, c.typed, page);
    const std::string what = QString("%1 column %2 '%3'")
                                 .arg(c.kind == T ? "TEXT" : "BARCODE")
                                 .arg(c.column)
                                 .arg(c.typed)
                                 .toStdString();
    EXPECT_EQ(check.value, c.kept) << what;
    EXPECT_EQ(!check.message.isEmpty(), c.message) << what;
  }
  EXPECT_EQ(Check_Label_Cell(T, 6, "x", page).message,
            "Use 'N' for a NORMAL IMAGE and \nuse 'R' for REVERSE IMAGE!");
  EXPECT_EQ(Check_Label_Cell(B, 7, "x", page).message,
            "Use 'N' for NO READABLE CODE and \nuse 'B' for READABLE CODE!");
  // Without page settings only the lower limit holds the starts.
  EXPECT_EQ(Check_Label_Cell(T, 0, "5000", {}).value, "5000");
  EXPECT_EQ(Check_Label_Cell(T, 1, "-3", {}).value, "0");
  // A page stored with a size below 0 never holds a start below 0.
  const LabelPageLimits negative{-100, -50};
  for (const QString typed : {"50", "-5", "-300"}) {
    EXPECT_EQ(Check_Label_Cell(T, 0, typed, negative).value, "0") << typed.toStdString();
    EXPECT_EQ(Check_Label_Cell(B, 1, typed, negative).value, "0") << typed.toStdString();
  }
}

TEST(LabelDesignTables, NamesAndNewLabel) {
  LabelDesignRig rig;
  EXPECT_EQ(Label_Names(*rig), QStringList());
  rig.label("FRAME");
  rig.label("SASH");
  rig.exec("INSERT INTO label_names (Name) VALUES ('FRAME')");
  rig.exec("INSERT INTO label_names (Name) VALUES (NULL)");
  EXPECT_EQ(Label_Names(*rig), QStringList({"FRAME", "SASH"}));

  QString error;
  ASSERT_TRUE(Add_New_Label(*rig, "N1", error));
  EXPECT_EQ(rig.rows("SELECT Name FROM label_names WHERE Name = 'N1'"), QStringList{"N1"});
  EXPECT_EQ(rig.rows("SELECT Name, formwidth, formlength, SPEED, density, Direction "
                     "FROM labelparams WHERE Name = 'N1'"),
            QStringList{"N1|400|400|2|7|T"});

  // The name and its page settings go together or not at all.
  rig.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON labelparams WHEN NEW.Name = 'N2' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(Add_New_Label(*rig, "N2", error));
  EXPECT_TRUE(error.contains("refused"));
  EXPECT_TRUE(rig.rows("SELECT Name FROM label_names WHERE Name = 'N2'").isEmpty());

  // A name some label already carries is refused: its rows would join that label's.
  rig.row("ORPHAN", "TEXT", {"1", "1"}, "X");
  for (const QString taken : {"SASH", "N1", "ORPHAN"}) {
    SCOPED_TRACE(taken.toStdString());
    const QString before = rig.rows("SELECT Name, formwidth FROM labelparams").join(',');
    EXPECT_FALSE(Add_New_Label(*rig, taken, error));
    EXPECT_EQ(error, QString(kLabelNameTaken).arg(taken));
    EXPECT_EQ(rig.rows("SELECT Name, formwidth FROM labelparams").join(','), before);
    EXPECT_EQ(rig.rows("SELECT Name FROM label_names WHERE Name = '" + taken + "'").size(),
              taken == "ORPHAN" ? 0 : 1);
  }

  // Without the tables there is nothing to list.
  rig.exec("DROP TABLE label_names");
  EXPECT_FALSE(Label_Names(*rig));
}

TEST(LabelDesignTables, RowsOfOneLabelAreEditedAndSavedWhole) {
  LabelDesignRig rig;
  rig.label("FRAME");
  rig.label("SASH");
  rig.row("FRAME", "TEXT", {"25", "10"}, "X");
  rig.row("SASH", "TEXT", {"1", "1"}, "OTHER");
  rig.row("FRAME", "BARCODE", {"300"}, "BC");
  rig.row("FRAME", "TEXT", {"25", "60"}, "Y");

  LabelRowsSource text(LabelGridKind::Text);
  ASSERT_TRUE(text.bind(rig.path("OPTIONS.MDB"), "FRAME"));
  ASSERT_EQ(text.count(), 2);
  EXPECT_EQ(text.value(0, text.columnOf("DATA")), "X");
  EXPECT_EQ(text.value(1, text.columnOf("Vertical")), "60");

  // An edit and an added row are written together, in their place in the order.
  text.setValue(0, text.columnOf("DATA"), "X2");
  const int added = text.addRow();
  for (const auto& [heading, value] :
       {std::pair{"Horizontal", "30"}, {"DATA", "Z"}, {"TYPE", "TEXT"}, {"NAME", "FRAME"}})
    text.setValue(added, text.columnOf(heading), value);
  EXPECT_TRUE(text.hasPending());
  ASSERT_TRUE(text.save());
  EXPECT_FALSE(text.hasPending());
  const QString frameTexts =
      "SELECT p1, Data FROM Eltron2642_DATA WHERE name = 'FRAME' AND TYPE = 'TEXT' ORDER BY rowid";
  EXPECT_EQ(rig.rows(frameTexts), QStringList({"25|X2", "25|Y", "30|Z"}));

  // A refused write writes nothing of the edits and keeps them pending.
  rig.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON Eltron2642_DATA WHEN NEW.Data = 'BOOM' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  text.setValue(1, text.columnOf("DATA"), "Y2");
  text.setValue(text.addRow(), text.columnOf("DATA"), "BOOM");
  EXPECT_FALSE(text.save());
  EXPECT_TRUE(text.lastError().contains("refused"));
  EXPECT_TRUE(text.isPending(1));
  EXPECT_EQ(rig.rows(frameTexts), QStringList({"25|X2", "25|Y", "30|Z"}));
  ASSERT_TRUE(text.deleteRow(3));  // the added row, never stored
  ASSERT_TRUE(text.save());
  EXPECT_EQ(rig.rows(frameTexts), QStringList({"25|X2", "25|Y2", "30|Z"}));

  // An emptied cell has no value; a delete goes at once.
  text.setValue(2, text.columnOf("Horizontal"), "");
  ASSERT_TRUE(text.save());
  ASSERT_TRUE(text.deleteRow(0));
  EXPECT_EQ(rig.rows(frameTexts), QStringList({"25|Y2", "~|Z"}));
  EXPECT_EQ(rig.rows("SELECT Data FROM Eltron2642_DATA WHERE name = 'SASH'"), QStringList{"OTHER"});

  // Page settings added in their grid, which shows no name, belong to the bound label.
  LabelRowsSource params(LabelGridKind::Params);
  ASSERT_TRUE(params.bind(rig.path("OPTIONS.MDB"), "SASH"));
  ASSERT_EQ(params.count(), 1);
  EXPECT_EQ(Label_Page_Limits(params, 0).formWidth, 800);
  EXPECT_EQ(Label_Page_Limits(params, 0).formLength, 400);
  EXPECT_FALSE(Label_Page_Limits(params, 1).formWidth);
  params.setValue(params.addRow(), params.columnOf("FormWidth"), "600");
  ASSERT_TRUE(params.save());
  EXPECT_EQ(rig.rows("SELECT Name, formwidth FROM labelparams WHERE Name = 'SASH' ORDER BY rowid"),
            QStringList({"SASH|800", "SASH|600"}));
}

// A table of an older layout, without a column a grid shows: the rows are not shown with
// made-up cells, the read fails and names the column; grids that need no such column work.
TEST(LabelDesignTables, AColumnMissingFromTheTableFailsTheRead) {
  const struct {
    const char* table;
    const char* dropped;
    QList<LabelGridKind> failing;
  } cases[] = {
      {"Eltron2642_DATA", "p8", {LabelGridKind::Barcode}},
      {"Eltron2642_DATA", "p7", {LabelGridKind::Text, LabelGridKind::Barcode}},
      {"labelparams", "Direction", {LabelGridKind::Params}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped);
    LabelDesignRig rig;
    rig.label("FRAME");
    rig.row("FRAME", "TEXT", {"25", "10", "0", "3", "1", "1", "N"}, "X");
    rig.row("FRAME", "BARCODE", {"300", "10", "0", "1", "2", "4", "50", "B"}, "BC");
    ASSERT_TRUE(rig.exec(QString("ALTER TABLE %1 DROP COLUMN %2").arg(c.table, c.dropped)));
    for (LabelGridKind kind :
         {LabelGridKind::Params, LabelGridKind::Text, LabelGridKind::Barcode}) {
      LabelRowsSource rows(kind);
      const bool read = rows.bind(rig.path("OPTIONS.MDB"), "FRAME");
      EXPECT_EQ(read, !c.failing.contains(kind));
      if (c.failing.contains(kind)) {
        EXPECT_TRUE(rows.lastError().contains(c.dropped)) << rows.lastError().toStdString();
        EXPECT_EQ(rows.count(), 0);
      } else {
        ASSERT_EQ(rows.count(), 1);
        const QString last = rows.columns().last().heading;
        EXPECT_EQ(rows.value(0, rows.columnOf(last)),
                  kind == LabelGridKind::Params ? "T" : "FRAME");
      }
    }
  }
}

// A damaged page in the middle of a design table (a disk fault): every read that reaches it
// fails and says so, instead of ending quietly with the rows stored before it.
TEST(LabelDesignTables, ADamagedPageFailsTheReadInsteadOfCuttingItShort) {
  {
    LabelDesignRig rig;
    rig.label("FRAME");
    rig.label("SASH");
    rig.row("SASH", "BARCODE", {"300", "10", "0", "1", "2", "4", "50", "B"}, "BC");
    for (int k = 1; k <= 25; ++k)
      rig.row("SASH", "TEXT", {"25", QString::number(10 * k), "0", "3", "1", "1", "N"},
              QString("FIELD %1 ").arg(k).leftJustified(250, '.') + (k == 25 ? "LAST" : ""));
    DamagePageHolding(rig.path("OPTIONS.MDB"), "LAST");

    rig.dialogs->expect("Label SASH was not printed", msgbox::Ok);
    qint16 qty = 1;
    Print_SL_ELTRON2642_LABEL(*rig, rig.path("OPTIONS.MDB"), "", "", "SASH", "SASH", qty, "LPT1");
    EXPECT_EQ(rig.count(), 0);
    EXPECT_TRUE(rig.dialogs->allAnswered());

    LabelRowsSource text(LabelGridKind::Text);
    EXPECT_FALSE(text.bind(rig.path("OPTIONS.MDB"), "SASH"));
    EXPECT_EQ(text.count(), 0);
    EXPECT_TRUE(text.lastError().contains("malformed")) << text.lastError().toStdString();
  }
  LabelDesignRig rig;
  for (int k = 1; k <= 120; ++k)
    rig.exec("INSERT INTO label_names (Name) VALUES (?)",
             {QString("LABEL %1 ").arg(k).leftJustified(45, '.') + (k == 120 ? "LAST" : "")});
  DamagePageHolding(rig.path("OPTIONS.MDB"), "LAST");
  EXPECT_FALSE(Label_Names(*rig));
}

TEST(LabelDesignTestPrint, MarksFieldsWithoutADefault) {
  EXPECT_EQ(Test_Print_List({QVariant(), "D", ""}, "TEXT", 1), "TEXT1" + S + S + "TEXT3" + S);
  EXPECT_EQ(Test_Print_List({}, "TEXT", 1), "");

  LabelDesignRig rig;
  // A name with a quote in it stays a name in the stored selections.
  for (const QString name : {"FRAME", "O'NEIL"}) {
    rig.label(name);
    rig.row(name, "TEXT", {"25", "10", "0", "3", "1", "1", "N"}, QVariant());
    rig.row(name, "BARCODE", {"300", "10", "0", "1", "2", "4", "50", "B"}, QVariant());
    rig.row(name, "TEXT", {"25", "50", "0", "3", "1", "1", "N"}, "DEFAULT");
    rig.row(name, "BARCODE", {"300", "90", "0", "1", "2", "4", "50", "N"}, "");
    rig.row(name, "TEXT", {"25", "90", "0", "3", "1", "1", "N"}, "");
  }
  Test_Print_Label(*rig, "O'NEIL");
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.title(0), "TEST_LABEL9:05:00 AM");
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q400,12+0", "q800", "S2", "D7", "ZT", "A25,10,0,3,1,1,N,\"TEXT1\"",
                 "A25,50,0,3,1,1,N,\"DEFAULT\"", "A25,90,0,3,1,1,N,\"TEXT3\"",
                 "B300,10,0,1,2,4,50,B,\"BARCODE0\"", "B300,90,0,1,2,4,50,N,\"BARCODE1\"", "P1"}));

  // The selections stay stored and are made anew for the next label printed.
  rig.exec("DELETE FROM Eltron2642_DATA WHERE name = 'FRAME' AND p2 = '90'");
  Test_Print_Label(*rig, "FRAME");
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(JobLines(rig.text(1)).mid(7),
            QStringList({"A25,10,0,3,1,1,N,\"TEXT1\"", "A25,50,0,3,1,1,N,\"DEFAULT\"",
                         "B300,10,0,1,2,4,50,B,\"BARCODE0\"", "P1"}));
  EXPECT_EQ(rig.rows("SELECT count(*) FROM qryFilter"), QStringList{"1"});
  EXPECT_EQ(rig.rows("SELECT count(*) FROM qryFilter2"), QStringList{"2"});

  // Nothing named, nothing printed.
  Test_Print_Label(*rig, "");
  EXPECT_EQ(rig.count(), 2);
}

}  // namespace

namespace {

// A label is added whole: killed at any point, the writer leaves every name with its page
// settings and its five rows, or leaves no trace of it.
TEST(LabelDesignTables, AKilledWriterLeavesWholeLabels) {
  LabelDesignRig rig;
  QRandomGenerator random(20261216);
  int interrupted = 0;
  for (int kill = 0; kill < 25; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(LABEL_DESIGN_WRITER, {rig.dir.path()}, random, 20000));
    if (!QDir(rig.dir.path()).entryList({"*-journal", "*-wal"}).isEmpty()) ++interrupted;
    EXPECT_EQ(rig.rows("PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(rig.rows("SELECT Name FROM label_names ORDER BY Name"),
              rig.rows("SELECT Name FROM labelparams ORDER BY Name"));
    EXPECT_TRUE(
        rig.rows("SELECT name FROM Eltron2642_DATA GROUP BY name HAVING count(*) <> 5").isEmpty());
  }
  EXPECT_GT(interrupted, 0);
}

}  // namespace
