#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>

#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/merge_files.h"
#include "platform/db/database.h"

namespace {

void delimitedSettings(Station& st) {
  auto& p = st.shell.params;
  p.MERGE_TYPE = 1;
  p.MERGE_MASK = "*.csv";
  p.MERGE_FIELD = {1, 2, 3, 4, 5, 6, 7, 8, 0};
  p.MERGE_DELIMITER = ",";
  p.MERGE_MACHINE_NO = "1";
  p.BIN_SLOTS = 0;
}

// Copies order fixtures into the station's orders folder.
MergeSelection orders(TestStation& t, const QStringList& fixtures) {
  MergeSelection s;
  s.folder = t.path("orders");
  for (const QString& f : fixtures) {
    QFile in(fixturePath("orders/" + f));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    t.write("orders/" + f, in.readAll());
    s.selected << int(s.listed.size());
    s.listed << f;
  }
  return s;
}

void material(TestStation& t, const std::vector<std::pair<QString, int>>& groups) {
  Database db;
  ASSERT_TRUE(db.create(t.path("MATERIAL.MDB")));
  ASSERT_TRUE(db.createTable("EXTRUSION", {{"PART_NAME", ColumnType::Text, 50, {}},
                                           {"GROUP", ColumnType::Integer, 0, {}}}));
  for (const auto& [part, group] : groups)
    ASSERT_TRUE(
        db.exec("INSERT INTO EXTRUSION (PART_NAME, \"GROUP\") VALUES (?, ?)", {part, group}));
}

QStringList names(const std::vector<CUTLIST_RECORD>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.NAME + "/" + QString::number(r.QTY);
  return out;
}

}  // namespace

TEST(MergeFiles, ListNames) {
  struct Case {
    qint16 build, machineType;
    QString file;
    int count;
    QString want;
  };
  const std::vector<Case> cases{
      {0, 0, "B1234.dat", 1, "B1234"},  {0, 0, "B1234.dat", 2, "B1234MULT"},
      {2, 0, "B1234.dat", 2, "B1234"},  {0, 0, "ORD (2)-A.csv", 1, "ORD2A"},
      {10, 0, "merge.txt", 1, "MERGE"}, {10, 2, "merge.txt", 1, "NEWORDER"},
      {25, 0, "x.csv", 1, "OPTIMIZE"},
  };
  for (const auto& c : cases) {
    TestStation t;
    t->shell.machineRecord.Mfg_Number = c.build;
    t->shell.machineRecord.Machine_TYPE = c.machineType;
    EXPECT_EQ(mergeListName(*t, c.file, c.count, {}), c.want) << c.file.toStdString();
  }
}

TEST(MergeFiles, DelimitedFileBecomesANewList) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  material(t, {{"FRAME", 2}, {"JAMB", 0}, {"SILL", 2}});
  const auto outcome = MERGE_FILES(*t, orders(t, {"basic.csv"}));
  EXPECT_EQ(outcome.listName, "basic");
  const auto rows = readCutlistRows(*t, "basic");
  EXPECT_EQ(names(rows), QStringList({"SASH-15/4", "FRAME/1", "JAMB/1", "SILL/2"}));
  EXPECT_EQ(rows.at(2).REMARKS, "/*12/*7/*");
  EXPECT_FALSE(QFile::exists(t.path("orders/basic.csv")));
}

TEST(MergeFiles, SeveralFilesGoIntoOneList) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.MERGE_TYPE = 0;
  t->shell.params.MERGE_FIELD = {1, 2, 3, 4, 0, 0, 0, 0, 0};
  t->shell.params.MERGE_SIZE = {8, 6, 7, 3, 0, 0, 0, 0, 0};
  auto sel = orders(t, {"fixed.dat"});
  t.write("orders/more.dat", "TOP     WHITE 10       1\n");
  sel.listed << "more.dat";
  sel.selected << 1;
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "fixedMULT");
  EXPECT_EQ(names(readCutlistRows(*t, "fixedMULT")),
            QStringList({"SASH/4", "FRAME/2", "JAMB/10", "TOP/1"}));
}

TEST(MergeFiles, DamagedFileLeavesEveryListAndFileAlone) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  // A list of the name the import would take, and a good file before the damaged one.
  QString existing = "basicMULT";
  ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, existing), "basicMULT");
  {
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
    CUTLIST_RECORD kept;
    kept.NAME = "KEPT";
    ASSERT_TRUE(appendCutlistRows(db, "basicMULT", {kept}));
  }
  t.dialogs->expect("bad_quantity.csv WAS NOT IMPORTED.\nLINE 2", msgbox::Ok);
  const auto outcome = MERGE_FILES(*t, orders(t, {"basic.csv", "bad_quantity.csv"}));
  EXPECT_TRUE(outcome.listName.isEmpty());
  EXPECT_EQ(names(readCutlistRows(*t, "basicMULT")), QStringList({"KEPT/1"}));
  EXPECT_TRUE(QFile::exists(t.path("orders/basic.csv")));
  EXPECT_TRUE(QFile::exists(t.path("orders/bad_quantity.csv")));
}

TEST(MergeFiles, NothingSelected) {
  TestStation t;
  delimitedSettings(*t);
  MergeSelection sel = orders(t, {"basic.csv"});
  sel.selected.clear();
  t.dialogs->expect("Please Select a File.", msgbox::Ok);
  EXPECT_TRUE(MERGE_FILES(*t, sel).listName.isEmpty());
}

TEST(MergeFiles, BuildCode10RecordsBinsInTheOrderDatabase) {
  TestStation t;
  delimitedSettings(*t);
  auto& m = t->shell.machineRecord;
  m.Mfg_Number = 10;
  t->shell.params.MERGE_FIELD[6] = 0;
  t->shell.params.BIN_SLOTS = 3;
  t->shell.params.BIN_ROWS = 2;
  t.write("ini/assign_bin.ini", "");
  t.write("ini/BATCH_SIZE.ini", "60\n");
  QFile in(fixturePath("orders/assign_bin.csv"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  t.write("merge.txt", in.readAll());
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("Corlath.mdb")));
    ASSERT_TRUE(db.createTable("tblBinLocation", {{"Order", ColumnType::Text, 50, {}},
                                                  {"WINDOW", ColumnType::Text, 50, {}},
                                                  {"Bin", ColumnType::Text, 50, {}}}));
  }
  QStringList called;
  t->cutlists.callAccessFunction = [&](Station&, const QString& f, const QString&, const QString&) {
    called << f;
    return true;
  };
  MergeSelection sel;
  sel.folder = t.path(".");
  sel.listed << "merge.txt";
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "MERGE");
  EXPECT_EQ(readCutlistRows(*t, "MERGE").size(), 3u);
  EXPECT_EQ(called, QStringList({"UpdateBinLocation"}));

  ASSERT_TRUE(Update_Bin_Location(*t, "12345-7.2", "1 - A-1"));
  Database db;
  ASSERT_TRUE(db.open(t.path("Corlath.mdb")));
  auto q = db.select("SELECT \"Order\", WINDOW, Bin FROM tblBinLocation ORDER BY rowid");
  ASSERT_TRUE(q);
  QStringList got;
  while (q->next())
    got << q->value(0).toString() + "|" + q->value(1).toString() + "|" + q->value(2).toString();
  EXPECT_EQ(got, QStringList({"500.1||1 - A-1", "500.2||1 - A-1", "12345|7|1 - A-1"}));
}

TEST(ImportScreen, SelectShowsTheNewListOnTheCutlistScreen) {
  TestStation t;
  delimitedSettings(*t);
  orders(t, {"basic.csv"});
  t->settings.setDriveFolder(u'A', t.path("orders"));
  auto* files = new Frm_FILELIST(*t);
  ASSERT_EQ(files->fileList()->count(), 1);
  files->Select_Click();
  frmCUTLIST& screen = cutlistScreen(*t);
  EXPECT_EQ(screen.caption(), "basic");
  EXPECT_EQ(screen.model()->rowCount(), 4);

  int shown = 0;
  t->cutlists.showPartSelection = [&](Station&) { ++shown; };
  screen.NGO_Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(t->cutlists.JOB_NAME, "basic");
  delete &screen;
}
