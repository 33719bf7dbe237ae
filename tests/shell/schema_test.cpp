/*
 * Tests the upgrade of older databases, the functions that make the log tables, and some schema
 * helpers. Older databases are built with MakeTable in the folder of a TestStation made for the
 * test; after the call under test, ColumnNames and Rows open the file afresh to compare layout and
 * values. What steers the upgrade, the build number and the marker file, must be in place before
 * the call. The helpers keep their connection only until they return, so none of them holds a file
 * while the upgrade runs.
 */
#include "shell/schema.h"

#include <gtest/gtest.h>

#include "common/test_station.h"
#include "platform/db/database.h"
#include "shell/log_tables.h"
#include "shell/schema_tables.h"

namespace {

// Size 0 gives no length. The last member of ColumnDef is left empty, here and in Col.
ColumnDef Text(const QString& name, int size = 0) {
  return {name, ColumnType::Text, size, {}};
}
ColumnDef Col(const QString& name, ColumnType type) {
  return {name, type, 0, {}};
}

// A small generator of databases of an older layout.
void MakeTable(const QString& path, const QString& table, const QList<ColumnDef>& columns,
               const QList<QVariantList>& rows) {
  // An existing file is opened and only a missing one is created, so repeated calls with one path
  // put several tables in the same database, as with CUTLIST and RECUTS.
  Database db;
  if (!db.open(path)) ASSERT_TRUE(db.create(path)) << path.toStdString();
  ASSERT_TRUE(db.createTable(table, columns)) << table.toStdString();
  for (const QVariantList& row : rows) {
    QStringList names, marks;
    // Values are matched to columns by position, so a row may be shorter than the column list but
    // not longer.
    for (int i = 0; i < row.size(); ++i) {
      names << quoteIdentifier(columns[i].name);
      marks << "?";
    }
    ASSERT_TRUE(db.exec("INSERT INTO " + quoteIdentifier(table) + " (" + names.join(",") +
                            ") VALUES (" + marks.join(",") + ")",
                        row));
  }
}

QStringList ColumnNames(const QString& path, const QString& table) {
  Database db;
  // A file that cannot be opened gives an empty list, which then fails the caller's comparison
  // with the expected names.
  if (!db.open(path)) return {};
  QStringList names;
  for (const ColumnDef& c : db.columns(table)) names << c.name;
  return names;
}

// Rows of a table as text, columns in the order asked, rows in table order.
QList<QStringList> Rows(const QString& path, const QString& table, const QStringList& columns) {
  Database db;
  QList<QStringList> out;
  if (!db.open(path)) return out;
  QStringList quoted;
  for (const QString& c : columns) quoted << quoteIdentifier(c);
  // The fixed order matters to callers that pick a row by its place, with [1] or last().
  auto q = db.select("SELECT " + quoted.join(",") + " FROM " + quoteIdentifier(table) +
                     " ORDER BY rowid");
  if (!q) return out;
  while (q->next()) {
    QStringList row;
    // A NULL becomes an empty string, so the SASH row made with an empty QVariant is expected as
    // "".
    for (int i = 0; i < columns.size(); ++i) row << q->value(i).toString();
    out << row;
  }
  return out;
}

// OPTIMIZE is already here although the upgrade also adds it, so the test covers a table that has
// one of the later columns and lacks the other eight.
const QList<ColumnDef> kOlderExtrusion{Text("PART_NAME", 50), Col("STOCK_SIZE", ColumnType::Single),
                                       Col("SAW_kerf", ColumnType::Single), Text("REMARKS", 255),
                                       Col("OPTIMIZE", ColumnType::YesNo)};

const QStringList kUpgradeNames{"OPTIMIZE",       "strTEMP",          "MIN_OPT_LENGTH",
                                "MAX_OPT_LENGTH", "COMMON_SIZE_LIST", "CUT_DROP",
                                "INFO",           "DROP_ADJUST",      "SWAP_NAME"};

// The smallest OPTIONS.MDB the tests need: the file must exist for the log tables to be made, and
// its one-column OPTIONS table shows which columns the upgrade adds.
void MakeOptions(TestStation& t) {
  MakeTable(t.path("OPTIONS.MDB"), "OPTIONS", {Text("MFG_NAME", 50)}, {{"ACME"}});
}

}  // namespace

TEST(UpgradeDatabases, MaterialMasterGetsItsLaterColumnsAndKeepsEveryValue) {
  TestStation t;
  MakeTable(t.path("MATERIAL.MDB"), "EXTRUSION", kOlderExtrusion,
            {{"FRAME-1", 252.0, 0.125, "MATCH 7", -1}, {"SASH", 240.0, 0.25, QVariant(), 0}});

  UPGRADE_DATABASES(*t);

  // OPTIMIZE, the first of the upgrade names, was the fifth column before, so it must keep its
  // place and appear once: 4 + 9 names make 13 columns.
  const QStringList expected =
      QStringList{"PART_NAME", "STOCK_SIZE", "SAW_kerf", "REMARKS"} + kUpgradeNames;
  EXPECT_EQ(ColumnNames(t.path("MATERIAL.MDB"), "EXTRUSION"), expected);
  EXPECT_EQ(Rows(t.path("MATERIAL.MDB"), "EXTRUSION",
                 {"PART_NAME", "STOCK_SIZE", "SAW_kerf", "REMARKS", "OPTIMIZE"}),
            (QList<QStringList>{{"FRAME-1", "252", "0.125", "MATCH 7", "-1"},
                                {"SASH", "240", "0.25", "", "0"}}));

  // A new row takes the defaults of the added columns.
  {
    // The block ends this connection before the second upgrade opens the file. SASH gets 12
    // instead of the default 30, so a second pass that set the defaults again would be noticed.
    Database db;
    ASSERT_TRUE(db.open(t.path("MATERIAL.MDB")));
    ASSERT_TRUE(db.exec("INSERT INTO EXTRUSION (PART_NAME) VALUES (?)", {"MULLION"}));
    ASSERT_TRUE(db.exec("UPDATE EXTRUSION SET MIN_OPT_LENGTH = 12 WHERE PART_NAME = ?", {"SASH"}));
  }
  const QStringList defaults{"MIN_OPT_LENGTH", "MAX_OPT_LENGTH", "CUT_DROP"};
  // MULLION was inserted last, so it is the last row by rowid.
  EXPECT_EQ(Rows(t.path("MATERIAL.MDB"), "EXTRUSION", defaults).last(),
            (QStringList{"30", "50", "0"}));

  // A second start changes nothing, values set since included.
  UPGRADE_DATABASES(*t);
  EXPECT_EQ(ColumnNames(t.path("MATERIAL.MDB"), "EXTRUSION"), expected);
  EXPECT_EQ(Rows(t.path("MATERIAL.MDB"), "EXTRUSION", {"PART_NAME", "MIN_OPT_LENGTH"})[1],
            (QStringList{"SASH", "12"}));
}

TEST(UpgradeDatabases, CutListColumnsByBuildAndMarker) {
  struct Case {
    const char* name;
    qint16 build;
    bool manualRun;
    QStringList cutlistAdded;  // columns CUTLIST gains, in order
    QStringList recutsAdded;
  };
  // Build 25 adds BATCH and then ORDER to both tables, while build 10 or the marker file adds
  // ORDER to CUTLIST alone. The marker case keeps build 0, so only the file sets it apart from the
  // plain build.
  const Case cases[] = {
      {"plain build", 0, false, {}, {}},
      {"build 25", 25, false, {"BATCH", "ORDER"}, {"BATCH", "ORDER"}},
      {"manual_run.txt", 0, true, {"ORDER"}, {}},
      {"build 10", 10, false, {"ORDER"}, {}},
  };
  // Lists of an older layout: no ORDER and no BATCH.
  const QList<ColumnDef> older{Text("NAME", 50),
                               Text("FINISH", 25),
                               Col("QTY", ColumnType::Integer),
                               Col("LENGTH", ColumnType::Single),
                               Text("REMARKS", 255),
                               Col("QTY_CUT", ColumnType::Integer)};
  const QStringList olderNames{"NAME", "FINISH", "QTY", "LENGTH", "REMARKS", "QTY_CUT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStation t;
    // The REMARKS value is a single backslash, which must come through the upgrade unchanged.
    MakeTable(t.path("cutlist.mdb"), "CUTLIST", older, {{"JAMB", "WHITE", 4, 35.5, "\\", 1}});
    MakeTable(t.path("cutlist.mdb"), "RECUTS", older, {{"SILL", "TAN", 2, 20.25, "R", 0}});
    if (c.manualRun) t.write("manual_run.txt", "");
    t->shell.machineRecord.Mfg_Number = c.build;

    UPGRADE_DATABASES(*t);

    EXPECT_EQ(ColumnNames(t.path("cutlist.mdb"), "CUTLIST"), olderNames + c.cutlistAdded);
    EXPECT_EQ(ColumnNames(t.path("cutlist.mdb"), "RECUTS"), olderNames + c.recutsAdded);
    EXPECT_EQ(Rows(t.path("cutlist.mdb"), "CUTLIST", olderNames),
              (QList<QStringList>{{"JAMB", "WHITE", "4", "35.5", "\\", "1"}}));
    EXPECT_EQ(Rows(t.path("cutlist.mdb"), "RECUTS", olderNames),
              (QList<QStringList>{{"SILL", "TAN", "2", "20.25", "R", "0"}}));
    // Only build 25 adds BATCH. The row that was there before must have got NONE and 0 in the new
    // columns.
    if (c.cutlistAdded.contains("BATCH"))
      EXPECT_EQ(Rows(t.path("cutlist.mdb"), "CUTLIST", {"ORDER", "BATCH"}),
                (QList<QStringList>{{"NONE", "0"}}));
  }
}

// Only OPTIONS.MDB exists. The steps for the other two databases must neither create them nor stop
// the later steps, which still add the OPTIONS columns and the log tables.
TEST(UpgradeDatabases, MissingDatabasesSkipOnlyTheirOwnSteps) {
  TestStation t;
  MakeOptions(t);
  t->shell.machineRecord.Mfg_Number = 10;

  UPGRADE_DATABASES(*t);

  EXPECT_FALSE(t->files.exists("MATERIAL.MDB"));
  EXPECT_FALSE(t->files.exists("cutlist.mdb"));
  // Build 10 turns the flag on as -1; the plain build in the next test leaves it 0.
  EXPECT_EQ(t->shell.NETWORKED_STATION, -1);
  EXPECT_EQ(ColumnNames(t.path("OPTIONS.MDB"), "OPTIONS"),
            (QStringList{"MFG_NAME", "STATUS", "SYSTEM_INFO"}));
  Database db;
  ASSERT_TRUE(db.open(t.path("OPTIONS.MDB")));
  for (const char* table : {"USER_LOG", "BATCH_LOG", "Performance_LOG"})
    EXPECT_TRUE(db.tableExists(table)) << table;
  // These counts pin the layouts of the two logs, so a column added to either one needs its number
  // changed here.
  EXPECT_EQ(db.columnCount("Performance_LOG"), 25);
  EXPECT_EQ(db.columnCount("USER_LOG"), 8);
}

TEST(UpgradeDatabases, PlainBuildLeavesTheOptionsRowAlone) {
  TestStation t;
  MakeOptions(t);
  UPGRADE_DATABASES(*t);
  EXPECT_EQ(t->shell.NETWORKED_STATION, 0);
  EXPECT_EQ(ColumnNames(t.path("OPTIONS.MDB"), "OPTIONS"), QStringList{"MFG_NAME"});
}

TEST(LogTables, CreatorsPurgeOldRowsOrReplaceOlderLayouts) {
  TestStation t;
  // Row ages are counted from this moment. For ABANDON_DROP, 180 days back is 17 June 2026, so OLD
  // of 10 June (187 days) goes and NEW of 20 June (177 days) stays. The MAN_LOG row that stays is
  // 196 days old, which shows that this log keeps its rows longer.
  t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
  MakeOptions(t);
  const QString options = t.path("OPTIONS.MDB");
  auto stamp = [](int y, int m, int d) {
    return toDbDateTime(QDateTime(QDate(y, m, d), QTime(8, 0)));
  };
  // MAN_LOG of the current layout: the row of 400 days ago goes, the recent one stays.
  MakeTable(options, "MAN_LOG", ManLogLayout().columns,
            {{"1.0", 1, stamp(2025, 11, 9), "1", "1", "A"},
             {"2.0", 2, stamp(2026, 6, 1), "1", "1", "B"}});
  // ABANDON_DROP: 180 days.
  MakeTable(options, "ABANDON_DROP", AbandonDropLayout().columns,
            {{"OLD", "W", 1, stamp(2026, 6, 10)}, {"NEW", "W", 1, stamp(2026, 6, 20)}});
  // FULL_MAN_LOG of an older, 5-column layout: made again, empty.
  MakeTable(options, "FULL_MAN_LOG", FullManLogLayout().columns.mid(0, 5),
            {{"48.0", 1, stamp(2026, 12, 13), stamp(2026, 12, 13), "1"}});

  EXPECT_EQ(Create_MAN_LOG_TABLE(*t), "MAN_LOG");
  EXPECT_EQ(Create_ABANDON_DROP_TABLE(*t), "ABANDON_DROP");
  // The row in FULL_MAN_LOG is only a day old, so it goes because of the table's layout and not
  // because of its age.
  EXPECT_EQ(Create_FULL_MAN_LOG_TABLE(*t), "FULL_MAN_LOG");

  EXPECT_EQ(Rows(options, "MAN_LOG", {"Remarks"}), (QList<QStringList>{{"B"}}));
  EXPECT_EQ(Rows(options, "ABANDON_DROP", {"PART_NAME"}), (QList<QStringList>{{"NEW"}}));
  EXPECT_EQ(ColumnNames(options, "FULL_MAN_LOG").size(), 7);
  // Rows also returns an empty list when a table cannot be read; the seven columns counted above
  // show that the table is there.
  EXPECT_TRUE(Rows(options, "FULL_MAN_LOG", {"Linear_FT"}).isEmpty());
}

// Each creator called here must return an empty name when OPTIONS.MDB is missing, and must not
// create the file itself.
TEST(LogTables, WithoutTheOptionsDatabaseNothingIsCreated) {
  TestStation t;
  EXPECT_EQ(Create_USER_TABLE(*t), "");
  EXPECT_EQ(Create_BATCH_TABLE(*t), "");
  EXPECT_EQ(Create_Performance_TABLE(*t), "");
  EXPECT_EQ(Create_MAN_LOG_TABLE(*t), "");
  EXPECT_EQ(Create_ABANDON_DROP_TABLE(*t), "");
  EXPECT_FALSE(t->files.exists("OPTIONS.MDB"));
}

TEST(SchemaHelpers, DecelTableHasItsOneRowOnce) {
  TestStation t;
  Create_DECEL_TABLE(*t);  // no OPTIONS.MDB: nothing
  EXPECT_FALSE(t->files.exists("OPTIONS.MDB"));
  MakeOptions(t);
  Create_DECEL_TABLE(*t);
  // The second call finds the table already there and must not add a second row.
  Create_DECEL_TABLE(*t);
  EXPECT_EQ(Rows(t.path("OPTIONS.MDB"), "DECEL",
                 {"Use_Decel", "Decel_Dist", "Use_Decel_Dist", "Decel_Rate"}),
            (QList<QStringList>{{"0", "3", "80", "100"}}));
}

TEST(SchemaHelpers, AppendFieldAndTableListing) {
  TestStation t;
  const QString db = t.path("lists.mdb");
  for (const char* table :
       {"ORDER1", "final_list0", "Final_List1", "CUTLIST", "xMSysJunk", "Sortlist"})
    MakeTable(db, table, {Text("NAME", 50)}, {});
  const QString listed = Get_Database_Tables(db, 3);
  // The list has a backslash at both ends, so the split skips the empty parts there.
  EXPECT_TRUE(listed.startsWith('\\') && listed.endsWith('\\'));
  QStringList names = listed.split('\\', Qt::SkipEmptyParts);
  // Sorting makes the check independent of the listing order. Capitals sort before small letters,
  // so ORDER1 comes first.
  names.sort();
  EXPECT_EQ(names, (QStringList{"ORDER1", "final_list0"}));
  EXPECT_EQ(Get_Database_Tables(t.path("none.mdb")), "");

  EXPECT_TRUE(Append_Field(db, "ORDER1", "NOTE", 10, 80));
  // A name already present is refused even with another type and size. The column check at the end
  // shows that the refused calls left ORDER1 alone.
  EXPECT_FALSE(Append_Field(db, "ORDER1", "NOTE", 12, 0));  // present
  EXPECT_FALSE(Append_Field(db, "MISSING", "NOTE", 10, 80));
  EXPECT_FALSE(Append_Field(t.path("none.mdb"), "ORDER1", "X", 4, 0));
  EXPECT_EQ(ColumnNames(db, "ORDER1"), (QStringList{"NAME", "NOTE"}));
}

TEST(SchemaHelpers, MachineNumber) {
  struct Case {
    const char* file;  // nullptr: no MACH_NO.ini
    qint16 expected;
  };
  // Only the first line counts, so the 9 is ignored. A half goes to the even number: 2.5 gives 2
  // and 3.5 gives 4. Text that does not start with a number gives 0, and a UTF-8 byte order mark
  // is skipped. Its literal is split in two because the 3 would otherwise be read as part of the
  // \xBF escape.
  for (const Case& c :
       {Case{"3\r\n", 3}, Case{"2.5\r\n9\r\n", 2}, Case{"3.5", 4}, Case{"MACHINE 4\r\n", 0},
        Case{"\xEF\xBB\xBF"
             "3\r\n",
             3},
        Case{nullptr, 7}}) {
    SCOPED_TRACE(c.file ? c.file : "missing");
    TestStation t;
    // None of the files yields 7, so this result can only come from the machine record, which is
    // used when the file is missing.
    t->shell.machineRecord.Machine_TYPE = 7;
    if (c.file) t.write("ini/MACH_NO.ini", c.file);
    EXPECT_EQ(Get_Machine_No(*t), c.expected);
  }
}
