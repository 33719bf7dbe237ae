/*
 * Kills a process in the middle of a database upgrade and checks that each table is left either
 * old or fully upgraded. The parent test builds older databases in a fresh folder and starts the
 * upgrader test as a child on that folder, where it loops until it is killed. The parent then
 * reads both working files itself, runs the upgrade once more in its own process and checks the
 * result. Row values are derived from the row's number, so one SQL count can prove a whole table.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "platform/db/database.h"
#include "services/codepage.h"
#include "services/station.h"
#include "shell/builds.h"
#include "shell/schema.h"

namespace {

// The parent hands this name over with the folder and the child looks the folder up by it, so both
// sides must use the same constant.
const char* kFolderVariable = "CUTLINE_SCHEMA_UPGRADER";
// Rows in each older table. The checks compare their counts with it, so a row lost, doubled or
// altered shows.
constexpr int kRows = 1500;

const QStringList kOlderExtrusion{"PART_NAME", "STOCK_SIZE", "SAW_kerf", "REMARKS"};
const QStringList kUpgradedExtrusion =
    kOlderExtrusion + QStringList{"OPTIMIZE",       "strTEMP",          "MIN_OPT_LENGTH",
                                  "MAX_OPT_LENGTH", "COMMON_SIZE_LIST", "CUT_DROP",
                                  "INFO",           "DROP_ADJUST",      "SWAP_NAME"};
// Lists of an older layout keep their order numbers as numbers and have no batch; on build
// 25 ORDER becomes text (the table is copied) and BATCH is added.
const QStringList kOlderList{"NAME", "QTY", "LENGTH", "ORDER", "REMARKS"};

// The older databases the child puts in place before each upgrade, kept beside as *.old.
void MakeOlderDatabases(TestStation& t) {
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("MATERIAL.old")));
    ASSERT_TRUE(
        db.exec("CREATE TABLE EXTRUSION (PART_NAME VARCHAR(50), STOCK_SIZE FLOAT, "
                "SAW_kerf FLOAT, REMARKS VARCHAR(255))"));
    ASSERT_TRUE(db.transaction());
    // REMARKS can be worked out from PART_NAME: row 7 is P7 and R7. The parent's count relies on
    // this pairing.
    for (int i = 1; i <= kRows; ++i)
      ASSERT_TRUE(db.exec("INSERT INTO EXTRUSION VALUES (?, 252, 0.125, ?)",
                          {QString("P%1").arg(i), QString("R%1").arg(i)}));
    ASSERT_TRUE(db.commit());
  }
  Database db;
  ASSERT_TRUE(db.create(t.path("cutlist.old")));
  ASSERT_TRUE(db.transaction());
  for (const char* table : {"CUTLIST", "FINAL_LIST0", "RECUTS"}) {
    ASSERT_TRUE(db.exec(QString("CREATE TABLE %1 (NAME VARCHAR(50), QTY SMALLINT, LENGTH FLOAT, "
                                "\"ORDER\" INTEGER, REMARKS VARCHAR(255))")
                            .arg(quoteIdentifier(table))));
    // The table starts empty, so row i gets rowid i and ORDER is 1000 + rowid: the first row holds
    // 1001. Both later counts use this.
    for (int i = 1; i <= kRows; ++i)
      ASSERT_TRUE(db.exec(
          QString("INSERT INTO %1 VALUES ('JAMB', 1, 35.5, ?, 'R')").arg(quoteIdentifier(table)),
          {1000 + i}));
  }
  ASSERT_TRUE(db.commit());
}

QStringList ColumnNames(Database& db, const QString& table) {
  QStringList names;
  for (const ColumnDef& c : db.columns(table)) names << c.name;
  return names;
}

// The child's side of the test below: puts the older databases in place and upgrades them,
// again and again, until it is killed. Only runs as that child.
TEST(SchemaUpgrader, UpgradesUntilKilled) {
  const auto st = Test_Child_Station(kFolderVariable);
  // Without this skip an ordinary test run would enter the endless loop below.
  if (!st) GTEST_SKIP() << "runs only as the child of SchemaCrash";
  st->shell.machineRecord.Mfg_Number = Build::Site25;
  for (;;) {
    // Putting the older files back gives each pass a full upgrade to do. The kill can land during
    // a copy too, and the parent opens the file all the same, so a half-written copy would fail
    // the test.
    copyFileAtomic(st->files.path("MATERIAL.old"), st->files.path("MATERIAL.MDB"));
    copyFileAtomic(st->files.path("cutlist.old"), st->files.path("cutlist.mdb"));
    UPGRADE_DATABASES(*st);
  }
}

// An upgrade killed at any moment leaves each table as it was or wholly upgraded, every row
// with its values; the next start upgrades what is left.
TEST(SchemaCrash, AKilledUpgradeLeavesEachTableOldOrWhole) {
  // The fixed seed repeats the same random numbers in each run, though the moment a kill hits
  // still depends on the machine.
  QRandomGenerator random(11);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    ASSERT_NO_FATAL_FAILURE(MakeOlderDatabases(t));
    // The working files must exist even if the child dies before its first copy.
    ASSERT_TRUE(QFile::copy(t.path("MATERIAL.old"), t.path("MATERIAL.MDB")));
    ASSERT_TRUE(QFile::copy(t.path("cutlist.old"), t.path("cutlist.mdb")));

    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"SchemaUpgrader.UpgradesUntilKilled", kFolderVariable, t.dir.path()}, random, 300000));

    {
      Database db;
      ASSERT_TRUE(db.open(t.path("MATERIAL.MDB")));
      const QStringList names = ColumnNames(db, "EXTRUSION");
      EXPECT_TRUE(names == kOlderExtrusion || names == kUpgradedExtrusion)
          << names.join(",").toStdString();
      // For P7 the expression gives 'R' || '7', so a row counts only if its two values still
      // belong together.
      EXPECT_EQ(
          db.scalar("SELECT COUNT(*) FROM EXTRUSION WHERE REMARKS = 'R' || substr(PART_NAME, 2)")
              .toInt(),
          kRows);
    }
    Database db;
    ASSERT_TRUE(db.open(t.path("cutlist.mdb")));
    // The exact list also catches a helper table left behind when the copying of a table was cut
    // short.
    EXPECT_EQ(db.tables(), (QStringList{"CUTLIST", "FINAL_LIST0", "RECUTS"}));
    for (const char* table : {"CUTLIST", "FINAL_LIST0", "RECUTS"}) {
      SCOPED_TRACE(table);
      const QList<ColumnDef> columns = db.columns(table);
      QStringList names;
      for (const ColumnDef& c : columns) names << c.name;
      // Index 3 is ORDER. The names are compared first, so the index is known to exist when it is
      // used.
      const bool older = names == kOlderList && columns[3].type == ColumnType::Long;
      const bool whole =
          names == kOlderList + QStringList{"BATCH"} && columns[3].type == ColumnType::Text;
      EXPECT_TRUE(older || whole) << names.join(",").toStdString();
      // The cast makes one query fit both layouts, whether ORDER is still the number 1007 or
      // already the text '1007'.
      EXPECT_EQ(db.scalar(QString("SELECT COUNT(*) FROM %1 WHERE CAST(\"ORDER\" AS INTEGER) = "
                                  "1000 + rowid AND REMARKS = 'R'")
                              .arg(quoteIdentifier(table)))
                    .toInt(),
                kRows);
    }
    // Closed before the upgrade works on the same file; the object is opened again afterwards.
    db.close();

    t->shell.machineRecord.Mfg_Number = Build::Site25;
    UPGRADE_DATABASES(*t);
    ASSERT_TRUE(db.open(t.path("cutlist.mdb")));
    for (const char* table : {"CUTLIST", "FINAL_LIST0", "RECUTS"}) {
      SCOPED_TRACE(table);
      EXPECT_EQ(ColumnNames(db, table), kOlderList + QStringList{"BATCH"});
      // ORDER must now equal text, '1007' for row 7, and rows from before the upgrade must have
      // got '0' as their batch.
      EXPECT_EQ(db.scalar(QString("SELECT COUNT(*) FROM %1 WHERE \"ORDER\" = CAST(1000 + rowid AS "
                                  "TEXT) AND BATCH = '0'")
                              .arg(quoteIdentifier(table)))
                    .toInt(),
                kRows);
    }
    Database material;
    ASSERT_TRUE(material.open(t.path("MATERIAL.MDB")));
    EXPECT_EQ(ColumnNames(material, "EXTRUSION"), kUpgradedExtrusion);
  }
}

}  // namespace
