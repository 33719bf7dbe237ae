/*
 * Checks adding and deleting rows of the pattern table, and the cleaning of text typed into its
 * grid. The database tests seed rows with Add_Pattern_Row, run the edit on the fixture's station
 * and read the table back to see what was stored. An expected message and its answer are queued on
 * t.dialogs before the call that raises it. The cell test needs no station and goes from column
 * list to cleaned value.
 */
#include <gtest/gtest.h>

#include "common/held_database.h"

#include "manual/pattern_edit.h"
#include "manual/pattern_fixture.h"

namespace {

using PatternEdit = PatternFixture;

TEST_F(PatternEdit, AddFollowsTheLastRow) {
  Add_Pattern_Row(t, "3", {10}, {{"PATTERN_NO", 3}});
  // Two rows with a gap show which one counts: the new number is 7 + 1 = 8, not 3 + 1 = 4.
  Add_Pattern_Row(t, "7", {10}, {{"PATTERN_NO", 7}});
  ASSERT_TRUE(Add_Pattern(st, false));
  const QVariantMap added = Pattern_Table(t).last();
  EXPECT_EQ(added["PATTERN_NO"].toInt(), 8);
  EXPECT_EQ(added["pattern_name"], "8");
}

TEST_F(PatternEdit, AddInTheProcessLayoutCountsOnFromTheLastNameWithTheMaterialOfAxisZero) {
  st.shell.params.CUR_PART_NAME[0] = "FRAME";
  st.shell.params.MAT_STOCK_SIZE[0] = 192;
  // Number and name differ on purpose, so the two counts can be told apart: 12 gives 13, while
  // 4500 gives 4501.
  Add_Pattern_Row(t, "4500", {10}, {{"PATTERN_NO", 12}, {"Stock_length", 0}});
  ASSERT_TRUE(Add_Pattern(st, true));
  const QVariantMap added = Pattern_Table(t).last();
  EXPECT_EQ(added["PATTERN_NO"].toInt(), 13);
  EXPECT_EQ(added["pattern_name"], "4501");
  EXPECT_EQ(added["Part_Desc"], "ADD");
  EXPECT_EQ(added["Order"], "ADD");
  EXPECT_EQ(added["Item"], "1");
  EXPECT_EQ(added["Weight"].toDouble(), 1);
  EXPECT_EQ(added["PART_NAME"], "FRAME") << "a null part takes the part of axis 0";
  EXPECT_EQ(added["Stock_length"].toDouble(), 192) << "a stock length of 0 takes axis 0's";
}

TEST_F(PatternEdit, AddAfterTheLastPatternWasDeletedStartsAgainAtPatternOne) {
  st.shell.params.CUR_PART_NAME[0] = "FRAME";
  st.shell.params.MAT_STOCK_SIZE[0] = 192;
  // Empties the table between the two layouts, which share one station. The lambda must return
  // void, because a failing ASSERT_TRUE returns without a value.
  const auto clear = [&] {
    Database db;
    ASSERT_TRUE(db.open(t.path(kPatternDatabase)));
    ASSERT_TRUE(db.exec("DELETE FROM PATTERN_LIST"));
  };
  for (const bool processLayout : {false, true}) {
    SCOPED_TRACE(processLayout ? "process layout" : "plain layout");
    Add_Pattern_Row(t, "5", {10}, {{"PATTERN_NO", 5}});
    ASSERT_TRUE(Delete_Pattern(st, 1, "5", true));
    ASSERT_TRUE(Pattern_Table(t).isEmpty());
    ASSERT_TRUE(Add_Pattern(st, processLayout));
    const QList<QVariantMap> rows = Pattern_Table(t);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["PATTERN_NO"].toInt(), 1);
    EXPECT_EQ(rows[0]["pattern_name"], "1");
    if (processLayout) {
      EXPECT_EQ(rows[0]["PART_NAME"], "FRAME");
      EXPECT_EQ(rows[0]["Stock_length"].toDouble(), 192);
    }
    // A second add proves that the restarted row can be counted on from: name 1 is followed by 2.
    ASSERT_TRUE(Add_Pattern(st, processLayout));
    EXPECT_EQ(Pattern_Table(t).last()["pattern_name"], "2");
    clear();
  }
}

TEST_F(PatternEdit, DeleteAsksOutsideTheProcessLayoutOnly) {
  Add_Pattern_Row(t, "1", {10});
  Add_Pattern_Row(t, "2", {10});
  // Turns a row index into the id to delete, so id(1) is 2 while two rows exist. This holds
  // because the rows went into a new table in order and only the last is removed; a missing row
  // gives 0.
  const auto id = [&](int row) { return Pattern_Table(t).size() > row ? qint64(row + 1) : 0; };
  t.dialogs->expect("DO YOU WANT TO DELETE 2 ?", msgbox::No);
  EXPECT_FALSE(Delete_Pattern(st, id(1), "2", false));
  EXPECT_EQ(st.services.MSG_ANSWER, msgbox::No);
  EXPECT_EQ(Pattern_Names(t), QStringList({"1", "2"}));
  t.dialogs->expect("DO YOU WANT TO DELETE 2 ?", msgbox::Yes);
  EXPECT_TRUE(Delete_Pattern(st, id(1), "2", false));
  EXPECT_EQ(Pattern_Names(t), QStringList({"1"}));
  EXPECT_TRUE(Delete_Pattern(st, id(0), "1", true)) << "no question in the process layout";
  EXPECT_TRUE(Pattern_Names(t).isEmpty());
}

// ADD and DELETE PATTERN that the store refuses (another program holds pattern.mdb for
// writing) are told, as a refused grid cell is; ADD did nothing without a word, and DELETE left
// the pattern the operator had agreed to delete.
TEST_F(PatternEdit, AnAddOrDeleteTheStoreRefusesIsTold) {
  Add_Pattern_Row(t, "1", {10}, {{"PATTERN_NO", 1}});
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "ADD" : "DELETE PATTERN");
    {
      // The hold must begin before the edit, and it goes out of scope before the names are read
      // back.
      HeldDatabase other(t.path(kPatternDatabase));
      ASSERT_TRUE(other.held());
      // Only the delete asks first, so its question is queued ahead of the refusal.
      if (!add) t.dialogs->expect("DO YOU WANT TO DELETE 1 ?", msgbox::Yes);
      t.dialogs->expect("THE CHANGE WAS NOT SAVED.", msgbox::Ok);
      if (add)
        EXPECT_FALSE(Add_Pattern(st, false));
      else
        EXPECT_FALSE(Delete_Pattern(st, 1, "1", false));
    }
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(Pattern_Names(t), QStringList({"1"}));
  }
}

TEST(PatternCells, TypedCellsAreCleanedByColumn) {
  const QList<PatternGridColumn> plain = Pattern_Grid_Columns(false);
  const QList<PatternGridColumn> process = Pattern_Grid_Columns(true);
  ASSERT_EQ(plain.size(), 28);
  // L1 is column 3 here but column 7 in the process layout, where L18 follows at 18 + 6 = 24.
  EXPECT_EQ(plain[3].field, "L1");
  EXPECT_EQ(process[3].caption, "LENGTH");
  EXPECT_EQ(process[6].field, "PART_NAME");
  EXPECT_EQ(process[7].field, "L1");
  EXPECT_EQ(process[24].field, "L18");
  EXPECT_EQ(process[25].field, "L23");

  // The same text can be stored differently by layout: column 1 turns head into HEAD only in the
  // plain one. Column 2 rounds 3.6 to 4, and lengths accept fractions, 12 3/4 being 12 + 0.75, and
  // keep three decimals.
  const struct {
    bool processLayout;
    int column;
    const char* typed;
    QVariant stored;
  } cases[] = {
      {false, 0, "ab12", "AB12"},     {false, 0, "", "None"},    {false, 1, "head", "HEAD"},
      {true, 1, "head", "head"},      {false, 2, "3.6", 4},      {false, 3, "3/4", 0.75},
      {false, 4, "12 3/4", 12.75},    {false, 5, "0", 0},        {false, 5, "abc", 0},
      {false, 5, "10.12345", 10.123}, {true, 4, "A-12", "A-12"}, {true, 7, "1/2", 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
    const auto& columns = c.processLayout ? process : plain;
    const QVariant v = Pattern_Cell_Value(columns[c.column], c.column, c.typed, c.processLayout);
    // The type of the expected value picks the comparison, so whole numbers such as 4 are compared
    // as doubles too.
    if (c.stored.typeId() == QMetaType::QString)
      EXPECT_EQ(v.toString(), c.stored.toString());
    else
      EXPECT_DOUBLE_EQ(v.toDouble(), c.stored.toDouble());
  }
}

}  // namespace
