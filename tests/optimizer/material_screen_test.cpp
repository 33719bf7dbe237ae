#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "optimizer/frm_material.h"
#include "optimizer/frm_material_select.h"
#include "optimizer/frm_params.h"
#include "optimizer/material.h"
#include "optimizer/material_fixture.h"
#include "optimizer/material_grid.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/vromsg_drawing.h"

namespace {

// A station with a material master of three parts (stored here out of name order).
struct MaterialScreenTest : ::testing::Test {
  TestStation t;
  Station& st = *t;
  QList<int> optimizedRails;

  void SetUp() override {
    makeMaterialDb(t);
    addPart(t, "SASH", {{"STOCK_SIZE", 192}, {"SAW_kerf", 0.25}, {"REMARKS", "S1"}});
    addPart(t, "FRAME", {{"STOCK_SIZE", 240}, {"SAW_kerf", 0.125}, {"TRIM", 0.5}});
    addPart(t, "JAMB", {{"STOCK_SIZE", 216}, {"OFFSET", 0.0625}, {"strTEMP", "4"}});
    // The production screen shows the plan of a rail the material screen optimized.
    st.screens.add(screen::kProduction,
                   [this](Station&, QWidget*) { optimizedRails << st.optimizer.MATERIAL_AXIS; });
  }
  // The screen is a top-level window: it goes with the station.
  void TearDown() override { delete st.optimizer.materialScreen.data(); }

  // Shows the screen for a part on an axis, as a caller does.
  frmMATERIAL& show(const QString& part, qint16 axis = 0) {
    st.optimizer.MATERIAL_AXIS = axis;
    st.shell.params.CUR_PART_NAME[axis] = part;
    return Show_Material_Screen(st);
  }

  QStringList visibleCaptions(frmMATERIAL& screen) {
    QStringList captions;
    for (int c = 0; c < screen.model()->columnCount(); ++c)
      captions << screen.model()->headerData(c, Qt::Horizontal).toString();
    return captions;
  }

  int columnOf(frmMATERIAL& screen, const QString& field) {
    const auto& columns = screen.model()->columns();
    for (int c = 0; c < columns.size(); ++c)
      if (columns[c].field == field) return c;
    return -1;
  }

  void click(frmMATERIAL& screen, const char* button) {
    screen.findChild<QPushButton*>(button)->click();
  }
};

}  // namespace

TEST_F(MaterialScreenTest, GridColumnsFollowTheBuild) {
  struct Case {
    qint16 build, dual, fabricate, type;
    QStringList captions;
  };
  const QStringList drops{"MAX WASTE", "Target Size", "Common Sizes", "Cut Drop"};
  const Case cases[] = {
      {0, 0, 0, 0,
       QStringList{"PART NAME", "STOCK SIZE", "KERF", "OFFSET", "TRIM", "MULTIPLES", "MULTIPLIER"} +
           drops + QStringList{"SP Label"}},
      {0, 1, 5, 0,
       QStringList{"PART NAME", "STOCK SIZE", "KERF - AXIS 1", "KERF - AXIS 2", "OFFSET", "TRIM",
                   "MULTIPLES", "Fabrication"} +
           drops + QStringList{"SP Label"}},
      {11, 0, 0, 0,
       QStringList{"PART NAME", "STOCK SIZE", "MULT.", "OFFSET", "TRIM", "MULTIPLES",
                   "MULTIPLIER"} +
           drops + QStringList{"SP Label"}},
      {25, 0, 0, 1,
       QStringList{"PART NAME", "KERF", "OFFSET", "TRIM", "MULTIPLES", "MULTIPLIER", "MATCH PART",
                   "LBL QTY"} +
           drops + QStringList{"SP Label"}},
      {12, 0, 0, 0,
       QStringList{"PART NAME", "STOCK SIZE", "KERF", "OFFSET", "TRIM", "MULTIPLES", "MULTIPLIER"} +
           drops + QStringList{"DRILL OFFSET", "SP Label"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    auto& m = st.shell.machineRecord;
    m.Mfg_Number = c.build;
    m.DUAL = c.dual;
    m.Fabricate = c.fabricate;
    m.Machine_TYPE = c.type;
    frmMATERIAL screen(st);
    EXPECT_EQ(visibleCaptions(screen), c.captions);
  }
}

TEST_F(MaterialScreenTest, TwoSawMachineFillsTheSecondKerfAndSelectSetsBothSaws) {
  st.shell.machineRecord.DUAL = 1;
  addPart(t, "MULLION", {{"SAW_kerf", 0.1875}, {"INFO", "0.25"}});
  frmMATERIAL& screen = show("SASH", 1);
  // Rows without a second kerf show the first one.
  const int info = columnOf(screen, "INFO");
  ASSERT_GE(info, 0);
  EXPECT_EQ(column(t, "SASH", "INFO").toDouble(), 0.25);
  EXPECT_EQ(column(t, "MULLION", "INFO").toString(), "0.25");

  screen.setCurrentRow(0);  // FRAME
  click(screen, "SELECT");
  EXPECT_FLOAT_EQ(st.shell.params.MAT_SAW_KERF[0], 0.125f);
  EXPECT_FLOAT_EQ(st.shell.params.MAT_SAW_KERF[1], 0.125f);
}

// Rows that come into the table while the screen is up cut saw 2 with a kerf as well: a
// part added elsewhere (the selection's unknown part) and a row added with ADD.
TEST_F(MaterialScreenTest, TwoSawRowsAddedDuringAVisitHaveTheSecondKerf) {
  st.shell.machineRecord.DUAL = 1;
  Parameters& p = st.shell.params;
  show("SASH");
  addPart(t, "MULLION", {{"SAW_kerf", 0.25}});
  frmMATERIAL& screen = show("MULLION");
  ASSERT_EQ(screen.currentPartName(), "MULLION");
  click(screen, "SELECT");
  EXPECT_FLOAT_EQ(p.MAT_SAW_KERF[0], 0.25f);
  EXPECT_FLOAT_EQ(p.MAT_SAW_KERF[1], 0.25f);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  frmMATERIAL& again = show("SASH", 1);
  p.MAT_SAW_KERF[0] = 0.1875f;  // ADD takes the kerf of axis 0
  click(again, "ADD");
  ASSERT_EQ(again.currentPartName(), "PART");
  const QModelIndex info = again.model()->index(again.currentRow(), columnOf(again, "INFO"));
  EXPECT_EQ(again.model()->data(info).toString(), "0.1875");  // shown at once
  click(again, "SELECT");
  EXPECT_FLOAT_EQ(p.MAT_SAW_KERF[1], 0.1875f);
}

TEST_F(MaterialScreenTest, ComingToTheFrontFindsThePartOfTheAxis) {
  Parameters& p = st.shell.params;
  st.machine.AXIS_NAME[1] = "RAIL2";
  p.MAT_STOCK_SIZE[1] = 1;

  // The first row in name order is made current as it is: the record stays.
  frmMATERIAL& screen = show(" FRAME ", 1);
  EXPECT_EQ(screen.windowTitle(), "Select Material for RAIL2");
  EXPECT_EQ(screen.currentPartName(), "FRAME");
  EXPECT_EQ(screen.partNameBox()->text(), "FRAME");
  EXPECT_FLOAT_EQ(p.MAT_STOCK_SIZE[1], 1);
  EXPECT_EQ(st.optimizer.MATERIAL_SELECT_PENDING, -1);

  // Another part is loaded into the record of the axis and saved with the parameters.
  show("sash", 1);
  EXPECT_EQ(screen.currentPartName(), "SASH");
  EXPECT_FLOAT_EQ(p.MAT_STOCK_SIZE[1], 192);
  EXPECT_FLOAT_EQ(p.MAT_SAW_KERF[1], 0.25f);
  EXPECT_TRUE(t.read("vro2.ini").contains("SASH"));
  screen.close();
}

TEST_F(MaterialScreenTest, UnknownPartGetsARowWithTheCurrentTrimAndKerf) {
  Parameters& p = st.shell.params;
  p.METRIC = -1;
  p.UNIT_FACTOR = 25.4f;
  st.machine.CURRENT_AXIS = 1;
  p.MAT_TRIM[1] = 0.5f;
  p.MAT_SAW_KERF[1] = 0.125f;
  t.dialogs->expect("PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.", msgbox::Ok);
  frmMATERIAL& screen = show("mullion");
  EXPECT_EQ(screen.currentPartName(), "MULLION");
  EXPECT_NEAR(column(t, "MULLION", "TRIM").toDouble(), 12.7, 1e-4);  // stored in millimetres
  EXPECT_NEAR(column(t, "MULLION", "SAW_kerf").toDouble(), 3.175, 1e-4);
  EXPECT_EQ(st.optimizer.MATERIAL_SELECT_PENDING, -1);  // waiting for SELECT PART

  // The operator completes the row and chooses it: the record holds inches.
  const int stock = columnOf(screen, "STOCK_SIZE");
  EXPECT_TRUE(screen.model()->setData(screen.model()->index(screen.currentRow(), stock), "6096"));
  click(screen, "SELECT");
  EXPECT_EQ(p.CUR_PART_NAME[0], "MULLION");
  EXPECT_FLOAT_EQ(p.MAT_STOCK_SIZE[0], 240);
  EXPECT_FLOAT_EQ(p.MAT_TRIM[0], 0.5f);
  EXPECT_EQ(st.optimizer.MATERIAL_SELECT_PENDING, 0);
  EXPECT_TRUE(optimizedRails.isEmpty());  // not asked for
}

// On the production screen the new row is named as the rail's piece lists name the part;
// an empty list leaves the axis' part name.
TEST_F(MaterialScreenTest, UnknownPartOnTheProductionScreenTakesTheRailsListedName) {
  st.shell.CURRENT_SCREEN = 3;
  struct Case {
    QStringList listed;
    QString added;
  };
  for (const Case& c : {Case{{" mullion-2", "OTHER"}, "MULLION-2"}, Case{{}, "MULLION"}}) {
    st.run.rail[1].lst_NAME.fill(c.listed);
    t.dialogs->expect("PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.", msgbox::Ok);
    frmMATERIAL& screen = show("MULLION", 1);
    EXPECT_EQ(screen.currentPartName(), c.added);
    screen.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "JAMB", "MULLION", "MULLION-2", "SASH"}));
}

TEST_F(MaterialScreenTest, SelectPartLoadsTheRowAndEndsTheChoice) {
  Parameters& p = st.shell.params;
  st.shell.machineRecord.Program_Ver = 3;
  st.shell.machineRecord.Offset_Correction = 2;
  p.OPTIMIZE = -1;
  p.MAT_REMARKS[1] = "KEPT";
  Database db;
  ASSERT_TRUE(openStationDatabase(db, st, "MATERIAL.MDB"));
  ASSERT_TRUE(db.exec("UPDATE EXTRUSION SET OPTIMIZE = 0, \"GROUP\" = 2 WHERE PART_NAME = 'JAMB'"));

  QPointer<frmMATERIAL> screen = &show("JAMB", 1);
  st.optimizer.OPTIMIZE_AFTER_SELECT = -1;
  click(*screen, "SELECT");
  EXPECT_EQ(p.CUR_PART_NAME[1], "JAMB");
  EXPECT_FLOAT_EQ(p.MAT_OFFSET[1], 0.0625f);
  EXPECT_EQ(p.MAT_REMARKS[1], "KEPT");  // the row has no remarks
  EXPECT_EQ(st.optimizer.GROUP[1], 2);
  EXPECT_FLOAT_EQ(st.optimizer.MAT_STR_TEMP[1], 4);
  EXPECT_EQ(p.OPTIMIZE, 0);  // the row's switch
  EXPECT_EQ(rows(t), 3);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EXTRUSION WHERE QUANTITY = 9999").toInt(), 3);
  EXPECT_EQ(st.shell.machineRecord.Offset_Correction, 0);
  EXPECT_EQ(st.optimizer.OPTIMIZE_AFTER_SELECT, 0);
  EXPECT_EQ(optimizedRails, QList<int>{1});
  EXPECT_EQ(st.optimizer.MATERIAL_SELECT_PENDING, 0);
  EXPECT_EQ(st.optimizer.waitForMaterialChoice(st.clock()), MaterialChoice::Chosen);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(screen.isNull());  // unloaded
}

TEST_F(MaterialScreenTest, AWaitingCallerGoesOnWhenTheScreenEnds) {
  struct Case {
    bool choose;
    MaterialChoice result;
  };
  for (const Case c :
       {Case{true, MaterialChoice::Chosen}, Case{false, MaterialChoice::Cancelled}}) {
    SCOPED_TRACE(c.choose);
    frmMATERIAL& screen = show("SASH");
    st.optimizer.OPTIMIZE_AFTER_SELECT = -1;
    // The operator's press comes while the caller waits.
    QTimer::singleShot(0, &screen, [&screen, c] {
      if (c.choose)
        screen.SELECT_Click();
      else
        screen.close();
    });
    EXPECT_EQ(st.optimizer.waitForMaterialChoice(st.clock()), c.result);
    EXPECT_EQ(st.optimizer.OPTIMIZE_AFTER_SELECT, 0);
    EXPECT_EQ(optimizedRails.size(), c.choose ? 1 : 0);  // a cancelled choice optimizes nothing
    optimizedRails.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(st.optimizer.materialScreen.isNull());
  }
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "SASH");
}

TEST_F(MaterialScreenTest, GridCellsAreCheckedBeforeTheyAreStored) {
  frmMATERIAL& screen = show("FRAME");
  MaterialGridModel& m = *screen.model();
  const int row = screen.currentRow();
  struct Case {
    const char* field;
    QString typed;
    QVariant stored;  // invalid: refused
  };
  const Case cases[] = {
      {"PART_NAME", "  frame-2 ", "FRAME-2"},
      {"MAX_MULTIPLES", "0", 1},
      {"GROUP", "-2", 1},
      {"STOCK_SIZE", "144.5 IN", 144.5},
      {"STOCK_SIZE", "144 1/2", 144.5},
      {"SAW_kerf", "1/8", 0.125},
      {"OFFSET", "-1/16", -0.0625},
      {"TOLERANCE", "1/32", 0.03125},
      {"TRIM", "x", 0},
      {"QUANTITY", "12", 12},
      {"QUANTITY", "lots", QVariant()},
      {"COMMON_SIZE_LIST", "36,48", "36,48"},
      {"COMMON_SIZE_LIST", "36 1/2, 48", "36.5,48"},
      {"strTEMP", "1 1/2", "1.5"},
      {"strTEMP", "4", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + (" " + c.typed).toStdString());
    const int col = columnOf(screen, c.field);
    const QString name = m.partName(row);
    if (col < 0) {  // QUANTITY is not in the grid: the check alone
      EXPECT_EQ(Material_Cell_Value(c.field, c.typed).value_or(QVariant()), c.stored);
      continue;
    }
    EXPECT_TRUE(m.setData(m.index(row, col), c.typed));
    EXPECT_EQ(column(t, m.partName(row), c.field).toString(), c.stored.toString());
  }
  // A part is not renamed to the name of another: lookups by name would find one of them.
  t.dialogs->expect("PART JAMB IS ALREADY IN THE MATERIAL LIST.", msgbox::Ok);
  EXPECT_FALSE(m.setData(m.index(row, 0), " jamb"));
  EXPECT_TRUE(m.setData(m.index(row, 0), "frame-2"));  // its own name stays its own
  EXPECT_EQ(partNames(t), (QStringList{"FRAME-2", "JAMB", "SASH"}));
  t.dialogs->expect("\"ABC\" IS NOT A NUMBER.", msgbox::Ok);
  const int waste = columnOf(screen, "MIN_OPT_LENGTH");
  EXPECT_FALSE(m.setData(m.index(row, waste), "abc"));
  EXPECT_EQ(column(t, "FRAME-2", "MIN_OPT_LENGTH").toDouble(), 30);
  // A negative kerf or trim is refused: the optimizer would plan more than the stick holds.
  for (const char* field : {"TRIM", "SAW_kerf"}) {
    SCOPED_TRACE(field);
    const QVariant before = column(t, "FRAME-2", field);
    t.dialogs->expect("\"-6\" CANNOT BE NEGATIVE.", msgbox::Ok);
    EXPECT_FALSE(m.setData(m.index(row, columnOf(screen, field)), "-6"));
    EXPECT_EQ(column(t, "FRAME-2", field), before);
  }

  // A count beyond the 16-bit columns is refused: it came back wrapped round when the part was
  // loaded (a MULTIPLIER of 40000 as -25536, whose cuts were then never booked; 65537 as 1).
  for (const char* field : {"MAX_MULTIPLES", "GROUP"}) {
    for (const char* typed : {"32768", "40000", "65537"}) {
      SCOPED_TRACE(std::string(field) + " " + typed);
      const QVariant before = column(t, "FRAME-2", field);
      t.dialogs->expect(QString("\"%1\" IS TOO LARGE.").arg(typed), msgbox::Ok);
      EXPECT_FALSE(m.setData(m.index(row, columnOf(screen, field)), typed));
      EXPECT_EQ(column(t, "FRAME-2", field), before);
    }
    EXPECT_TRUE(m.setData(m.index(row, columnOf(screen, field)), "32767"));
    EXPECT_EQ(column(t, "FRAME-2", field).toInt(), 32767);
  }

  const int cutDrop = columnOf(screen, "CUT_DROP");
  EXPECT_TRUE(m.setData(m.index(row, cutDrop), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(column(t, "FRAME-2", "CUT_DROP").toInt(), -1);
  const int optimize = columnOf(screen, "OPTIMIZE");
  EXPECT_EQ(m.data(m.index(row, optimize)).toString(), "Off");
  screen.close();
}

// A long text pasted into a number cell is quoted by its first 40 characters in the message
// that refuses it; quoted whole, the message box ran off the screen with its OK button.
TEST_F(MaterialScreenTest, TextInANumberCellIsQuotedShort) {
  frmMATERIAL& screen = show("FRAME");
  MaterialGridModel& m = *screen.model();
  const QString remark = QString("PANEL WITH GLAZING BEAD ").repeated(12);
  const QModelIndex waste = m.index(screen.currentRow(), columnOf(screen, "MIN_OPT_LENGTH"));
  t.dialogs->expect("IS NOT A NUMBER", msgbox::Ok);
  EXPECT_FALSE(m.setData(waste, remark));
  EXPECT_EQ(t.dialogs->seenTexts().value(0), "\"" + remark.left(40) + "...\" IS NOT A NUMBER.");
  EXPECT_EQ(column(t, "FRAME", "MIN_OPT_LENGTH").toDouble(), 30);
  screen.close();
}

// What the operator types into a cell goes through the grid's editor: shown in upper case
// while typed, checked and stored when the cell is left.
TEST_F(MaterialScreenTest, TypedCellsShowInUpperCaseAndAreStoredChecked) {
  frmMATERIAL& screen = show("FRAME");
  QTableView* grid = screen.grid();
  struct Case {
    const char* field;
    QString typed, shown, stored;
  };
  const Case cases[] = {
      {"PART_NAME", " frame-x ", " FRAME-X ", "FRAME-X"},
      {"MAX_MULTIPLES", "0", "0", "1"},
      {"COMMON_SIZE_LIST", "36,48", "36,48", "36,48"},
      {"STOCK_SIZE", "144.5", "144.5", "144.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const QModelIndex at = screen.model()->index(0, columnOf(screen, c.field));
    grid->setCurrentIndex(at);
    grid->edit(at);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    for (const QChar ch : c.typed) {
      QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(editor, &key);
    }
    EXPECT_EQ(editor->text(), c.shown);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();  // the grid commits the cell after the key
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(column(t, screen.currentPartName(), c.field).toString(), c.stored);
  }
  EXPECT_EQ(partNames(t), (QStringList{"FRAME-X", "JAMB", "SASH"}));
  screen.close();
}

TEST_F(MaterialScreenTest, AddCopyAndDelete) {
  Parameters& p = st.shell.params;
  frmMATERIAL& screen = show("JAMB");
  p.MAT_STOCK_SIZE[0] = 144;
  p.MAT_TRIM[0] = 0.25f;
  click(screen, "ADD");
  EXPECT_EQ(screen.currentPartName(), "PART");
  EXPECT_DOUBLE_EQ(column(t, "PART", "STOCK_SIZE").toDouble(), 144);
  EXPECT_DOUBLE_EQ(column(t, "PART", "TRIM").toDouble(), 0.25);

  // COPY: asks, proposes the name, stores the new name trimmed and upper case; a row
  // without remarks gives the copy one blank. The axis keeps its material.
  const QString before = p.CUR_PART_NAME[0];
  screen.setCurrentRow(1);
  ASSERT_EQ(screen.currentPartName(), "JAMB");
  t.dialogs->expect("Do you want to copy this record?", msgbox::No);
  click(screen, "COPY");
  t.dialogs->expect("Do you want to copy this record?", msgbox::Yes)
      .expect("Enter the New Part Name.", msgbox::Ok, " jamb-2 ");
  click(screen, "COPY");
  EXPECT_EQ(screen.currentPartName(), "JAMB-2");
  EXPECT_EQ(column(t, "JAMB-2", "REMARKS").toString(), " ");
  EXPECT_DOUBLE_EQ(column(t, "JAMB-2", "STOCK_SIZE").toDouble(), 216);
  EXPECT_FLOAT_EQ(column(t, "JAMB-2", "OFFSET").toFloat(), 0.0625f);
  EXPECT_EQ(p.CUR_PART_NAME[0], before);
  t.dialogs->expect("Do you want to copy this record?", msgbox::Yes)
      .expect("Enter the New Part Name.", msgbox::Cancel);
  click(screen, "COPY");
  t.dialogs->expect("Do you want to copy this record?", msgbox::Yes)
      .expect("Enter the New Part Name.", msgbox::Ok, "sash ")
      .expect("PART SASH IS ALREADY IN THE MATERIAL LIST.", msgbox::Ok);
  click(screen, "COPY");
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "JAMB", "JAMB-2", "PART", "SASH"}));

  // DELETE asks; the next row becomes current, the last one when the last was deleted.
  t.dialogs->expect("Do you want to delete this record?", msgbox::No);
  click(screen, "DELETE");
  EXPECT_EQ(rows(t), 5);
  t.dialogs->expect("Do you want to delete this record?", msgbox::Yes);
  click(screen, "DELETE");
  EXPECT_EQ(screen.currentPartName(), "PART");
  screen.setCurrentRow(4);
  t.dialogs->expect("Do you want to delete this record?", msgbox::Yes);
  click(screen, "DELETE");
  EXPECT_EQ(screen.currentPartName(), "PART");
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "JAMB", "PART"}));
  screen.close();
}

TEST_F(MaterialScreenTest, SearchFindsTheFirstPartStartingWithTheText) {
  addPart(t, "SA%H", {});
  addPart(t, "SAFE", {});
  frmMATERIAL& screen = show("FRAME");
  struct Case {
    QString typed, current;
  };
  const Case cases[] = {{"sa", "SA%H"},   {"SAS", "SASH"}, {"SA%", "SA%H"},
                        {"S_F", "FRAME"}, {"ZZ", "FRAME"}, {"'", "FRAME"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    screen.setCurrentRow(3);
    t.dialogs->expect("Please Enter the Part Name", msgbox::Ok, c.typed);
    click(screen, "SEARCH");
    EXPECT_EQ(screen.currentPartName(), c.current);
  }
  screen.close();
}

// A name with accented letters is one part whatever the case it is typed in: SEARCH finds it,
// and COPY does not make a second row of it (the database tells apart the case of letters
// other than A to Z).
TEST_F(MaterialScreenTest, AccentedNamesAreOnePartWhateverTheirCase) {
  addPart(t, "ÉCLAIR", {{"STOCK_SIZE", 120}});
  frmMATERIAL& screen = show("FRAME");
  for (const QString typed : {"é", "éc", "ÉCL"}) {
    SCOPED_TRACE(typed.toStdString());
    screen.setCurrentRow(0);
    t.dialogs->expect("Please Enter the Part Name", msgbox::Ok, typed);
    click(screen, "SEARCH");
    EXPECT_EQ(screen.currentPartName(), "ÉCLAIR");
  }
  screen.setCurrentRow(0);
  ASSERT_EQ(screen.currentPartName(), "FRAME");
  t.dialogs->expect("Do you want to copy this record?", msgbox::Yes)
      .expect("Enter the New Part Name.", msgbox::Ok, " éclair")
      .expect("PART ÉCLAIR IS ALREADY IN THE MATERIAL LIST.", msgbox::Ok);
  click(screen, "COPY");
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "JAMB", "SASH", "ÉCLAIR"}));
  screen.close();
}

TEST_F(MaterialScreenTest, GlobalKerfChangesEveryRowOnlyForANumber) {
  st.shell.params.METRIC = -1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  st.shell.params.MAT_SAW_KERF[0] = 0.125f;
  frmMATERIAL& screen = show("FRAME");
  const struct {
    QString answer;
    QString refusal;
  } refused[] = {{"", ""},
                 {"abc", "IS NOT A NUMBER."},
                 {"3 mm", "IS NOT A NUMBER."},
                 {"-1/8", "CANNOT BE NEGATIVE."}};
  for (const auto& [answer, refusal] : refused) {
    t.dialogs->expect("ENTER THE KERF FOR ALL MATERIALS.", answer.isEmpty() ? msgbox::Cancel : 1,
                      answer);
    if (!answer.isEmpty()) t.dialogs->expect("\"" + answer + "\" " + refusal, msgbox::Ok);
    screen.Global_Kerf_Click();
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
  EXPECT_DOUBLE_EQ(column(t, "SASH", "SAW_kerf").toDouble(), 0.25);
  t.dialogs->expect("ENTER THE KERF FOR ALL MATERIALS.", msgbox::Ok, "3.2");
  screen.setCurrentRow(2);
  screen.Global_Kerf_Click();
  EXPECT_EQ(t.dialogs->seen().back().defaultText, "3.175");  // proposed in millimetres
  for (const QString& part : {"FRAME", "JAMB", "SASH"}) {
    EXPECT_DOUBLE_EQ(column(t, part, "SAW_kerf").toDouble(), 3.2);
    EXPECT_EQ(column(t, part, "INFO").toString(), "3.2");
  }
  // A kerf written as a fraction goes in as its decimal, in both saws' columns.
  t.dialogs->expect("ENTER THE KERF FOR ALL MATERIALS.", msgbox::Ok, "1/8");
  screen.Global_Kerf_Click();
  EXPECT_DOUBLE_EQ(column(t, "SASH", "SAW_kerf").toDouble(), 0.125);
  EXPECT_EQ(column(t, "SASH", "INFO").toString(), "0.125");
  EXPECT_EQ(screen.currentRow(), 0);
  screen.close();
}

TEST_F(MaterialScreenTest, DieDrawingOfTheCurrentPartFromTheDiesFolderOnly) {
  t.write("dies/SASH.dxf", "0\nEOF\n");
  t.write("secret.dxf", "0\nEOF\n");
  addPart(t, "../SECRET", {});
  addPart(t, "DIES/SASH", {});
  frmMATERIAL& screen = show("FRAME");
  const QStringList order = partNames(t);
  struct Case {
    QString part;
    bool drawn;
  };
  for (const Case& c : {Case{"SASH", true}, Case{"FRAME", false}, Case{"../SECRET", false},
                        Case{"DIES/SASH", false}}) {
    SCOPED_TRACE(c.part.toStdString());
    screen.setCurrentRow(order.indexOf(c.part));
    EXPECT_EQ(screen.drawing()->drawingFile().isEmpty(), !c.drawn);
  }
  // The arrows move one row and stop at either end.
  screen.setCurrentRow(0);
  click(screen, "cmdUP");
  EXPECT_EQ(screen.currentRow(), 0);
  for (int i = 0; i < 10; ++i) click(screen, "cmdDOWN");
  EXPECT_EQ(screen.currentRow(), order.size() - 1);
  EXPECT_EQ(screen.currentPartName(), "SASH");
  EXPECT_FALSE(screen.drawing()->drawingFile().isEmpty());
  screen.close();
}

TEST(MaterialPicker, PagesOf75PartsInNameOrder) {
  TestStation t;
  makeMaterialDb(t);
  for (int i = 160; i >= 1; --i) addPart(t, QString("P%1").arg(i, 3, 10, QChar('0')), {});
  Station& st = *t;
  st.services.DIALOG_RESULT = "OLD";
  frmMATERIAL_SELECT picker(st);
  EXPECT_EQ(st.services.DIALOG_RESULT, "");
  const auto shown = [&] {
    QStringList names;
    for (QPushButton* b : picker.partButtons())
      if (!b->isHidden()) names << b->text();
    return names;
  };
  struct Step {
    void (frmMATERIAL_SELECT::*press)();
    int page;
    QString first, last;
    int count;
  };
  const Step steps[] = {{&frmMATERIAL_SELECT::Up_Click, 0, "P001", "P075", 75},
                        {&frmMATERIAL_SELECT::Down_Click, 1, "P076", "P150", 75},
                        {&frmMATERIAL_SELECT::Down_Click, 2, "P151", "P160", 10},
                        {&frmMATERIAL_SELECT::Down_Click, 2, "P151", "P160", 10},
                        {&frmMATERIAL_SELECT::Up_Click, 1, "P076", "P150", 75}};
  for (const Step& s : steps) {
    (picker.*s.press)();
    EXPECT_EQ(picker.page(), s.page);
    const QStringList names = shown();
    ASSERT_EQ(names.size(), s.count);
    EXPECT_EQ(names.first(), s.first);
    EXPECT_EQ(names.last(), s.last);
  }
  picker.partButtons()[3]->click();
  EXPECT_EQ(st.services.DIALOG_RESULT, "P079");
  EXPECT_EQ(picker.result(), QDialog::Accepted);
}

TEST(ParameterView, ShowsTheValuesOfEachAxis) {
  TestStation t;
  Station& st = *t;
  st.shell.machineRecord.Max_Axis = 1;
  Parameters& p = st.shell.params;
  p.STEPINCH[0] = 1000;
  p.CUR_PART_NAME[0] = "SASH";
  p.MAT_SAW_KERF[0] = 0.125f;
  p.CUR_PART_NAME[1] = "NOT SHOWN";
  frmPARAMS view(st);
  view.Timer1_Timer();
  EXPECT_EQ(view.field(0, "Calibration")->text(), "1000");
  EXPECT_EQ(view.field(0, "Part Name")->text(), "SASH");
  EXPECT_EQ(view.field(0, "Saw Curf")->text(), "0.125");
  EXPECT_TRUE(view.axisPanel(1)->isHidden());
  EXPECT_EQ(view.field(1, "Part Name")->text(), "");
}
