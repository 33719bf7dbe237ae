#include <gtest/gtest.h>

#include "common/kill_child.h"
#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/material.h"
#include "optimizer/material_fixture.h"
#include "optimizer/material_grid.h"
#include "services/dialogs.h"

namespace {

// A master of FRAME, XFRAME and SASH, and racks holding drops of them: R1 takes FRAME and
// XFRAME by name, R2 takes every part, STOCK holds mill lengths.
struct MaterialRename : ::testing::Test {
  TestStation t;
  Station& st = *t;

  void SetUp() override {
    makeMaterialDb(t);
    for (const char* part : {"FRAME", "XFRAME", "SASH"}) addPart(t, part, {});
    makeRack("R1", "FRAME,XFRAME,", {{"FRAME", 48.5}, {"XFRAME", 36}, {"", 0}});
    makeRack("R2", "ALL", {{"FRAME", 60}, {"SASH", 30}});
    makeRack("STOCK", "STOCK", {{"FRAME", 144}});
  }

  void makeRack(const QString& rack, const QString& products,
                const std::vector<std::pair<QString, double>>& slotRows) {
    ASSERT_EQ(Create_Bin_Table(st, rack), rack);
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    int slot = 0;
    for (const auto& [name, length] : slotRows) {
      const QVariantList values{++slot, name, name.isEmpty() ? 0 : 1, length, products};
      ASSERT_TRUE(db.exec("INSERT INTO " + quoteIdentifier(rack) +
                              " (BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, "
                              "Acceptable_Products) VALUES (1, ?, ?, 'WHITE', ?, ?, ?)",
                          values));
    }
  }

  // Every slot of every rack: "rack:name", and every rack's accepted products.
  QStringList racks() {
    Database db;
    openDropBinsDatabase(st, db);
    QStringList out;
    for (const QString& rack : List_Racks(db)) {
      auto q = db.select("SELECT NAME, Acceptable_Products FROM " + quoteIdentifier(rack) +
                         " ORDER BY rowid");
      QString products;
      while (q && q->next()) {
        out << rack + ":" + q->value(0).toString();
        products = q->value(1).toString();
      }
      out << rack + "=" + products;
    }
    return out;
  }

  // Renames a part as the operator does, in the material screen's grid.
  bool rename(MaterialGridModel& grid, const QString& part, const QString& typed) {
    for (int row = 0; row < grid.rowCount(); ++row)
      if (grid.partName(row) == part) return grid.setData(grid.index(row, 0), typed);
    ADD_FAILURE() << "no part " << part.toStdString();
    return false;
  }

  QString drops(const QString& part) {
    int rail = 0;
    return Get_Available_Drops(st, part, "WHITE", rail, dropmode::AllRacks);
  }
};

TEST_F(MaterialRename, ARenamedPartTakesItsDropsAndRackEntriesAlong) {
  const QString before = drops("FRAME");
  ASSERT_TRUE(before.startsWith("3\\"));
  MaterialGridModel grid(st);
  ASSERT_TRUE(rename(grid, "FRAME", " frame-2 "));
  EXPECT_EQ(partNames(t), (QStringList{"FRAME-2", "SASH", "XFRAME"}));
  EXPECT_EQ(racks(),
            (QStringList{"R1:FRAME-2", "R1:XFRAME", "R1:", "R1=FRAME-2,XFRAME,", "R2:FRAME-2",
                         "R2:SASH", "R2=ALL", "STOCK:FRAME-2", "STOCK=STOCK"}));
  // The optimizer is offered the same stock under the new name.
  EXPECT_EQ(drops("FRAME-2"), before);
  EXPECT_EQ(drops("FRAME"), "0\\");
}

// Another row of the old name keeps the drops: they are still that part's.
TEST_F(MaterialRename, DropsStayWhenAnotherRowKeepsTheOldName) {
  addPart(t, "FRAME", {});
  const QStringList before = racks();
  MaterialGridModel grid(st);
  ASSERT_TRUE(rename(grid, "FRAME", "FRAME-2"));
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "FRAME-2", "SASH", "XFRAME"}));
  EXPECT_EQ(racks(), before);
}

// Naming the row that ADD made takes no drops, even where some lie under its name "PART"
// (the default name of a list row), and no part is renamed to nothing.
TEST_F(MaterialRename, NamingAnAddedRowOrBlankingANameTakesNoDrops) {
  addPart(t, "PART", {});
  makeRack("R3", "ALL", {{"PART", 40}});
  const QStringList before = racks();
  MaterialGridModel grid(st);
  ASSERT_TRUE(rename(grid, "PART", "MULLION"));
  EXPECT_FALSE(rename(grid, "FRAME", "  "));
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "MULLION", "SASH", "XFRAME"}));
  EXPECT_EQ(racks(), before);
}

// A rack that cannot be written leaves the master and every rack as they were.
TEST_F(MaterialRename, ARenameThatCannotReachEveryRackChangesNothing) {
  {
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    ASSERT_TRUE(
        db.exec("CREATE TRIGGER locked BEFORE UPDATE ON R2 BEGIN "
                "SELECT RAISE(ABORT, 'rack R2 is locked'); END"));
  }
  const QStringList before = racks();
  MaterialGridModel grid(st);
  t.dialogs->expect("rack R2 is locked", msgbox::Ok);
  EXPECT_FALSE(rename(grid, "FRAME", "FRAME-2"));
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "SASH", "XFRAME"}));
  EXPECT_EQ(grid.partName(0), "FRAME");
  EXPECT_EQ(racks(), before);
}

const char* kFolderVariable = "CUTLINE_MATERIAL_RENAMER";
constexpr int kRacks = 10, kDrops = 20;

// The child's side of the test below: renames the part back and forth until it is killed.
// Only runs as that child.
TEST(MaterialRenamer, RenamesUntilKilled) {
  const auto st = Test_Child_Station(kFolderVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of MaterialRenameCrash";
  for (bool toB = true;; toB = !toB) {
    QString error;
    Rename_Material_Part(*st, 1, toB ? "B" : "A", error);
  }
}

// A rename killed at any moment leaves the master and every rack on one name.
TEST(MaterialRenameCrash, AKilledRenameLeavesMasterAndRacksAgreeing) {
  QRandomGenerator random(11);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    makeMaterialDb(t);
    addPart(t, "A", {});
    {
      Database db;
      ASSERT_TRUE(openDropBinsDatabase(*t, db));
      ASSERT_TRUE(db.transaction());
      for (int r = 1; r <= kRacks; ++r) {
        const QString rack = QString("R%1").arg(r);
        ASSERT_TRUE(db.createTable(rack, DROPBIN_RECORD(*t)));
        for (int d = 1; d <= kDrops; ++d)
          ASSERT_TRUE(db.exec("INSERT INTO " + rack +
                                  " (BIN_NUMBER, SLOT, NAME, QTY, LENGTH, Acceptable_Products) "
                                  "VALUES (1, ?, 'A', 1, 30, 'A,')",
                              {d}));
      }
      ASSERT_TRUE(db.commit());
    }

    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"MaterialRenamer.RenamesUntilKilled", kFolderVariable, t.dir.path()}, random, 300000));

    const QStringList names = partNames(t);
    ASSERT_EQ(names.size(), 1);
    const QString part = names.first();
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(*t, db));
    for (int r = 1; r <= kRacks; ++r) {
      const QString rack = QString("R%1").arg(r);
      EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + rack +
                              " WHERE NAME = ? AND "
                              "Acceptable_Products = ?",
                          {part, part + ","})
                    .toInt(),
                kDrops)
          << rack.toStdString() << " against the master's " << part.toStdString();
    }
  }
}

}  // namespace
