#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <random>

#include "common/file_size_limit.h"
#include "common/test_station.h"
#include "common/unchangeable_file.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/merge_files.h"
#include "cutlists/merge_format.h"
#include "merge_fixtures.h"
#include "platform/db/database.h"
#include "services/screen_names.h"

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

void material(TestStation& t, const std::vector<std::pair<QString, int>>& groups) {
  Database db;
  ASSERT_TRUE(db.create(t.path("MATERIAL.MDB")));
  ASSERT_TRUE(db.createTable("EXTRUSION", {{"PART_NAME", ColumnType::Text, 50, {}},
                                           {"GROUP", ColumnType::Integer, 0, {}}}));
  for (const auto& [part, group] : groups)
    ASSERT_TRUE(
        db.exec("INSERT INTO EXTRUSION (PART_NAME, \"GROUP\") VALUES (?, ?)", {part, group}));
}

// A stored list of that name holding one row, KEPT, that an import must leave alone.
void listWithOneRow(TestStation& t, const QString& name) {
  QString made = name;
  ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, made), name);
  Database db;
  ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
  CUTLIST_RECORD kept;
  kept.NAME = "KEPT";
  ASSERT_TRUE(appendCutlistRows(db, name, {kept}));
}

// The import screens on show.
QList<Frm_FILELIST*> shownImportScreens() {
  QList<Frm_FILELIST*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<Frm_FILELIST*>(w); f && f->isVisible()) shown << f;
  return shown;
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

// An order file that cannot be deleted after its import (a share the station may only read)
// is told of: it would be offered again and its rows imported twice.
TEST(MergeFiles, AnOrderFileThatCannotBeDeletedIsToldOf) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  const MergeSelection sel = orders(t, {"basic.csv"});
  const UnchangeableFile held(t.path("orders/basic.csv"));
  if (!held.held()) GTEST_SKIP() << "no immutable flag on this file system";
  t.dialogs->expect("basic.csv COULD NOT BE DELETED.\nITS ROWS ARE IN THE LIST basic", msgbox::Ok);
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "basic");
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(readCutlistRows(*t, "basic").size(), 4u);
  EXPECT_TRUE(QFile::exists(t.path("orders/basic.csv")));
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

TEST(MergeFiles, AFileSavedAsUnicodeReadsLikeOneInTheCodePage) {
  const QByteArray mark("\xEF\xBB\xBF");
  const QByteArray header("*PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS\n");
  // The same line in the code page, in UTF-8 with and without the mark, and in UTF-16 (a
  // spreadsheet's "Unicode text", either byte order, with a Ctrl+Z after it).
  const QByteArray codePage("Fen\xEAtre,white,10,2,O1,1,B1,C\xF4t\xE9\n");
  const QByteArray utf8("Fen\xC3\xAAtre,white,10,2,O1,1,B1,C\xC3\xB4t\xC3\xA9\n");
  const QString unicode = QString::fromUtf8(header + utf8) + QChar(0x1a);
  QByteArray utf16le("\xFF\xFE"), utf16be("\xFE\xFF");
  for (const QChar c : unicode) {
    const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
    utf16le.append(low).append(high);
    utf16be.append(high).append(low);
  }
  for (const QByteArray& text :
       {mark + header + utf8, mark + utf8, header + utf8, utf8, codePage, utf16le, utf16be}) {
    SCOPED_TRACE(text.toStdString());
    TestStation t;
    delimitedSettings(*t);
    const MergeSelection sel = writtenOrder(t, "excel.csv", text);
    EXPECT_EQ(MERGE_FILES(*t, sel).listName, "excel");
    const auto rows = readCutlistRows(*t, "excel");
    EXPECT_EQ(names(rows), QStringList({QString::fromUtf8("FEN\u00CATRE/2")}));
    EXPECT_EQ(rows.at(0).REMARKS, QString::fromUtf8("C\u00F4t\u00E9"));
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
}

// An order file named like the optimizer's work table must not become that table: the next
// OPTIMIZE empties it.
TEST(MergeFiles, AnOrderFileNamedLikeAWorkTableBecomesAListOfItsOwn) {
  TestStation t;
  delimitedSettings(*t);
  const MergeSelection sel = writtenOrder(t, "cutlist.csv", "SASH,white,10,2,O1,1,B1,R\n");
  t.dialogs->expect("The name already exists", msgbox::No);
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "CUTLIST1");
  EXPECT_EQ(names(readCutlistRows(*t, "CUTLIST1")), QStringList({"SASH/2"}));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// Older order systems end a file with the DOS end-of-file mark (Ctrl+Z) after its last line:
// the file ends there, in both configurable formats.
TEST(MergeFiles, AFileEndsAtTheDosEndOfFileMark) {
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "delimited");
    TestStation t;
    delimitedSettings(*t);
    t->shell.params.MERGE_MACHINE_NO = "0";
    QByteArray text = "SASH,white,10,2,O1,1,B1,R\r\nJAMB,white,20,1,O1,1,B1,R\r\n\x1a";
    if (fixed) {
      t->shell.params.MERGE_TYPE = 0;
      t->shell.params.MERGE_FIELD = {1, 2, 3, 4, 0, 0, 0, 0, 0};
      t->shell.params.MERGE_SIZE = {8, 6, 7, 3, 0, 0, 0, 0, 0};
      text = "SASH    WHITE 10       2\r\nJAMB    WHITE 20       1\r\n\x1a";
    }
    const MergeSelection sel = writtenOrder(t, "dos.txt", text);
    EXPECT_EQ(MERGE_FILES(*t, sel).listName, "dos");
    EXPECT_EQ(names(readCutlistRows(*t, "dos")), QStringList({"SASH/2", "JAMB/1"}));
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
}

TEST(MergeFiles, DamagedFileLeavesEveryListAndFileAlone) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  // A list of the name the import would take, and a good file before the damaged one.
  ASSERT_NO_FATAL_FAILURE(listWithOneRow(t, "basicMULT"));
  t.dialogs->expect("bad_quantity.csv WAS NOT IMPORTED.\nLINE 2", msgbox::Ok);
  const auto outcome = MERGE_FILES(*t, orders(t, {"basic.csv", "bad_quantity.csv"}));
  EXPECT_TRUE(outcome.listName.isEmpty());
  EXPECT_EQ(names(readCutlistRows(*t, "basicMULT")), QStringList({"KEPT/1"}));
  EXPECT_TRUE(QFile::exists(t.path("orders/basic.csv")));
  EXPECT_TRUE(QFile::exists(t.path("orders/bad_quantity.csv")));
}

// A list to be replaced that its full disk will not let go: the operator is told the disk's
// refusal, and the list keeps its rows. The message gave the new table's "already exists", as if
// the replace had not been asked for.
TEST(MergeFiles, AListTheFullDiskKeepsIsToldWithTheDisksReason) {
  TestStation t;
  delimitedSettings(*t);
  ASSERT_NO_FATAL_FAILURE(listWithOneRow(t, "basic"));
  const MergeSelection sel = orders(t, {"basic.csv"});
  // The child's files cannot grow past one page: the list's journal is refused.
  EXPECT_EQ(Run_With_File_Limit(1024,
                                [&] {
                                  t.dialogs->expect("The name already exists", msgbox::No)
                                      .expect("THE LIST basic COULD NOT BE MADE", msgbox::Ok);
                                  const bool made = !MERGE_FILES(*t, sel).listName.isEmpty();
                                  const QString told = t.dialogs->seenTexts().join('|');
                                  return !made && t.dialogs->allAnswered() &&
                                         !told.contains("already exists.");
                                }),
            true);
  EXPECT_EQ(names(readCutlistRows(*t, "basic")), QStringList({"KEPT/1"}));
}

// A station's format setting that no parser reads: no list is made or replaced and no
// order file is deleted, whatever the name-clash answer would have been.
TEST(MergeFiles, AFormatWithoutAParserIsRefusedBeforeAnythingChanges) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.MERGE_TYPE = 6;  // the number no format has
  t->shell.params.DELETE_AFTER_MERGE = 1;
  ASSERT_NO_FATAL_FAILURE(listWithOneRow(t, "basic"));
  t.dialogs->expect("THE IMPORT FORMAT 6 CANNOT BE READ", msgbox::Ok);
  EXPECT_TRUE(MERGE_FILES(*t, orders(t, {"basic.csv"})).listName.isEmpty());
  EXPECT_EQ(names(readCutlistRows(*t, "basic")), QStringList({"KEPT/1"}));
  EXPECT_TRUE(QFile::exists(t.path("orders/basic.csv")));

  // Every other format has its parser: the list is replaced when the operator says so.
  t->shell.params.MERGE_TYPE = 9;
  const MergeSelection sel = writtenOrder(t, "basic.csv", "WH123SASH,O1,B2,36.5\n");
  t.dialogs->expect("The name already exists", msgbox::No);
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "basic");
  EXPECT_EQ(names(readCutlistRows(*t, "basic")), QStringList({"SASH/1"}));
}

// Lines that cannot be cut stop the import at their line, in both configurable formats.
TEST(MergeFiles, ImpossiblePiecesStopTheImportAtTheirLine) {
  struct Case {
    QString line;  // PART,FINISH,LENGTH,QTY
    QString want;
  };
  const std::vector<Case> cases{
      {"SASH,WHITE,0,2", "LINE 2: THE LENGTH 0 IS NOT"},
      {"SASH,WHITE,-12 1/2,2", "LINE 2: THE LENGTH -12.5 IS NOT"},
      {"SASH,WHITE,0.0001,2", "LINE 2: THE LENGTH 0 IS NOT"},
      {"SASH,WHITE,12,-1", "LINE 2: THE QUANTITY -1 IS BELOW 0"},
      {"SASH", "LINE 2: THE LENGTH 0 IS NOT"},
      {"SASH,WHITE,1e39,2", "LINE 2: THE LENGTH IS TOO LARGE."},  // beyond a single
  };
  for (const bool fixed : {false, true}) {
    for (const Case& c : cases) {
      TestStation t;
      delimitedSettings(*t);
      t->shell.params.MERGE_MACHINE_NO = "0";
      QString second = c.line;
      if (fixed) {
        t->shell.params.MERGE_TYPE = 0;
        t->shell.params.MERGE_FIELD = {1, 2, 3, 4, 0, 0, 0, 0, 0};
        t->shell.params.MERGE_SIZE = {8, 8, 14, 4, 0, 0, 0, 0, 0};
        const QStringList f = c.line.split(',');
        second = f.value(0).leftJustified(8) + f.value(1).leftJustified(8) +
                 f.value(2).leftJustified(14) + f.value(3);
      }
      const MergeSelection sel =
          writtenOrder(t, "o.csv",
                       (fixed ? "FRAME   WHITE   10            1\n" : "FRAME,WHITE,10,1\n") +
                           second.toUtf8() + "\n");
      t.dialogs->expect("o.csv WAS NOT IMPORTED.\n" + c.want, msgbox::Ok);
      EXPECT_TRUE(MERGE_FILES(*t, sel).listName.isEmpty()) << c.line.toStdString();
      EXPECT_TRUE(readCutlistRows(*t, "o").empty());
    }
  }
}

// A child process imports a large order file and is killed at a random moment while it
// writes: the list is then either whole or absent, so a second import is not refused.
TEST(MergeFiles, AKilledImportLeavesTheListWholeOrAbsent) {
  constexpr int kRows = 12000;
  QByteArray big;
  for (int i = 0; i < kRows; ++i)
    big += "PART" + QByteArray::number(i % 50) + ",WHITE," + QByteArray::number(10 + i % 90) +
           ",1,A" + QByteArray::number(i) + ",1,B,R\n";
  std::mt19937 random(15);
  int killedMidWrite = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    TestStation t;
    delimitedSettings(*t);
    t.write("orders/big.csv", big);
    {
      Database db;  // the station's list database is there before the import
      ASSERT_TRUE(db.create(cutlistDatabasePath(*t)));
    }
    const QString journal = cutlistDatabasePath(*t) + "-journal";
    MergeSelection sel;
    sel.folder = t.path("orders");
    sel.listed << "big.csv";
    sel.selected << 0;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      MERGE_FILES(*t, sel);
      _exit(0);
    }
    // Wait for the child's first write, then kill it a random moment later.
    bool writing = false;
    for (int i = 0; i < 200000 && !writing; ++i) {
      writing = QFileInfo::exists(journal);
      if (!writing) usleep(50);
    }
    usleep(std::uniform_int_distribution<int>(0, 40000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && writing) ++killedMidWrite;

    const auto rows = readCutlistRows(*t, "big");
    EXPECT_TRUE(rows.empty() || rows.size() == size_t(kRows)) << rows.size() << " rows";
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
    if (rows.empty()) {
      EXPECT_FALSE(db.tableExists("big")) << "an empty list was left behind";
      db.close();
      EXPECT_EQ(MERGE_FILES(*t, sel).listName, "big");
      EXPECT_EQ(readCutlistRows(*t, "big").size(), size_t(kRows));
    }
  }
  EXPECT_GT(killedMidWrite, 0);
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
  MergeSelection sel;
  sel.folder = t.path(".");
  sel.listed << "merge.txt";
  // Without the order database nothing is stored.
  t.dialogs->expect("\"UpdateBinLocation\" DID NOT RUN", msgbox::Ok);
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "");
  EXPECT_TRUE(readCutlistRows(*t, "MERGE").empty());

  const QString calls = orderDatabaseCommand(t);
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "MERGE");
  EXPECT_EQ(readCutlistRows(*t, "MERGE").size(), 3u);
  EXPECT_EQ(t.read(calls), t.path("Corlath.mdb").toUtf8() + " UpdateBinLocation\n");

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

// A list database that cannot be read is reported by the cut-list screen and the import,
// naming the file, and logged; the file is never replaced by a new one.
TEST(ImportScreen, ADamagedListDatabaseIsReportedAndKept) {
  for (const char* damage : {"truncated", "random bytes"}) {
    SCOPED_TRACE(damage);
    TestStation t;
    delimitedSettings(*t);
    t.write("DEBUG.txt", "");  // the error log on
    ASSERT_EQ(MERGE_FILES(*t, orders(t, {"basic.csv"})).listName, "basic");
    const QString path = cutlistDatabasePath(*t);
    QByteArray bytes = t.read("cutlist.mdb");
    if (QByteArray(damage) == "truncated") {
      bytes.truncate(bytes.size() / 3);
    } else {
      std::mt19937 random(7);
      for (auto& b : bytes) b = char(random());
    }
    t.write("cutlist.mdb", bytes);

    t.dialogs->expect("THE DATABASE " + path + " CANNOT BE READ", msgbox::Ok);
    auto* screen = new frmCUTLIST(*t);
    EXPECT_TRUE(t.dialogs->allAnswered());
    t.dialogs->expect("THE DATABASE " + path + " CANNOT BE READ", msgbox::Ok);
    EXPECT_TRUE(MERGE_FILES(*t, orders(t, {"basic.csv"})).listName.isEmpty());
    delete screen;
    EXPECT_EQ(t.read("cutlist.mdb"), bytes) << "the damaged file was changed";
    EXPECT_TRUE(t.read("error.log").contains(path.toLocal8Bit())) << t.read("error.log").data();
  }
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
  t->screens.add(screen::kPartSelection, [&](Station&, QWidget*) { ++shown; });
  screen.NGO_Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(t->cutlists.JOB_NAME, "basic");
  delete &screen;
}

// The file list shows the files of the mask in any letter case; "*.*" shows every file, also
// an order file that its system writes without an extension.
TEST(ImportScreen, FileListTakesTheMaskAsTheOrderSystemsDo) {
  struct Case {
    QString mask;
    QStringList listed;
  };
  for (const Case& c :
       {Case{"*.*", {"a.csv", "B.TXT", "ORDERS 12", "Été.csv"}},
        Case{"*.csv", {"a.csv", "Été.csv"}}, Case{"*.txt; *.CSV", {"a.csv", "B.TXT", "Été.csv"}}}) {
    SCOPED_TRACE(c.mask.toStdString());
    TestStation t;
    delimitedSettings(*t);
    t->shell.params.MERGE_MASK = c.mask;
    for (const QString& name : {"a.csv", "B.TXT", "ORDERS 12", "Été.csv"})
      t.write("orders/" + name, "A,W,36,1,O,1,B,R\n");
    t->settings.setDriveFolder(u'A', t.path("orders"));
    auto* files = new Frm_FILELIST(*t);
    QStringList listed;
    for (int i = 0; i < files->fileList()->count(); ++i)
      listed << files->fileList()->item(i)->text();
    EXPECT_EQ(listed, c.listed);
    delete files;
  }
}

// Select All merges every listed file; build code 2 (also in demonstration mode) and a
// pattern-file station offer only the files picked.
TEST(ImportScreen, SelectAllOfferedByBuildAndMarker) {
  struct Case {
    qint16 build;
    qint16 demo;
    bool patternFiles;
    bool offered;
  };
  for (const Case c : {Case{0, 0, false, true}, Case{0, -1, false, true}, Case{2, 0, false, false},
                       Case{2, -1, false, false}, Case{0, 0, true, false}}) {
    SCOPED_TRACE(testing::Message()
                 << "build " << c.build << " demo " << c.demo << " pattern " << c.patternFiles);
    TestStation t;
    delimitedSettings(*t);
    t->shell.machineRecord.Mfg_Number = c.build;
    t->shell.DEMO = c.demo;
    if (c.patternFiles) t.write("BELTROVA.TXT", "");
    auto* files = new Frm_FILELIST(*t);
    files->show();
    auto* selectAll = files->findChild<QPushButton*>("cmdSelectAll");
    ASSERT_TRUE(selectAll);
    EXPECT_EQ(selectAll->isVisible(), c.offered);
    delete files;
  }
}

// MERGE CUTLIST left without a merge, by CANCEL or by the import window's close box: the
// cut-list screen shown, disabled, under the import goes and is usable again, and the
// production screen comes back.
TEST(ImportScreen, CancelOrTheCloseBoxPutsTheCutlistScreenAwayUsable) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "CANCEL");
    TestStation t;
    delimitedSettings(*t);
    int production = 0;
    t->screens.add(screen::kProduction, [&](Station&, QWidget*) { ++production; });
    MergeCutlist_Click(*t);
    frmCUTLIST& screen = cutlistScreen(*t);
    ASSERT_TRUE(screen.isVisible());
    ASSERT_FALSE(screen.isEnabled());
    const QList<Frm_FILELIST*> shown = shownImportScreens();
    ASSERT_EQ(shown.size(), 1);
    Frm_FILELIST* files = shown.front();
    if (closeBox)
      files->close();
    else
      files->findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(files->isVisible());
    EXPECT_FALSE(screen.isVisible());
    EXPECT_TRUE(screen.isEnabled());
    EXPECT_EQ(production, 1);
    delete files;
    delete &screen;
  }
}

// A station whose import takes process files into the pattern store (BELTROVA.TXT) opens the
// import from the pattern screen: the cut-list screen plays no part, whether the import is
// left or a file taken.
TEST(ImportScreen, AProcessFileImportLeavesTheCutlistScreenAlone) {
  for (const char* way : {"CANCEL", "close box", "Select"}) {
    SCOPED_TRACE(way);
    TestStation t;
    delimitedSettings(*t);
    t.write("BELTROVA.TXT", "");
    t.write("orders/proc.csv", "P7,PROFILE,FRAME,A100-2,4,12,192,30,40\r\n");
    int patternScreen = 0;
    t->screens.add(screen::kPattern, [&](Station&, QWidget*) { ++patternScreen; });
    MergeCutlist_Click(*t);
    const QList<Frm_FILELIST*> shown = shownImportScreens();
    ASSERT_EQ(shown.size(), 1);
    Frm_FILELIST* files = shown.front();
    const QString want(way);
    if (want == "close box") {
      files->close();
    } else if (want == "CANCEL") {
      files->findChild<QPushButton*>("cmdCancel")->click();
    } else {
      files->setFolder(t.path("orders"));
      ASSERT_EQ(files->fileList()->count(), 1);
      files->fileList()->item(0)->setSelected(true);
      files->Select_Click();
      EXPECT_EQ(t->cutlists.PATTERN_FILE, t.path("orders/proc.csv"));
    }
    EXPECT_EQ(patternScreen, want == "Select" ? 1 : 0);
    EXPECT_FALSE(files->isVisible());
    if (t->cutlists.cutlistScreen) {
      EXPECT_FALSE(t->cutlists.cutlistScreen->isVisible());
      EXPECT_TRUE(t->cutlists.cutlistScreen->isEnabled());
      delete t->cutlists.cutlistScreen.data();
    }
    delete files;
  }
}

// MERGE CUTLIST tapped twice, the second tap during the pause before the import screen opens,
// opens one import screen (it opened two, one over the other).
TEST(ImportScreen, ADoubleTapOnMergeOpensOneImportScreen) {
  TestStation t;
  delimitedSettings(*t);
  t->settings.setDriveFolder(u'A', t.path("orders"));
  QTimer::singleShot(0, [&t] {
    QTimer::singleShot(0, [&t] { MergeCutlist_Click(*t); });
    MergeCutlist_Click(*t);
  });
  QCoreApplication::processEvents();
  const QList<Frm_FILELIST*> open = shownImportScreens();
  EXPECT_EQ(open.size(), 1);
  qDeleteAll(open);
  delete &cutlistScreen(*t);
}

// Buttons whose screens are still to come open their placeholders, one per screen; EDIT
// DROPS gets its screen back when the placeholder closes.
TEST(CutlistScreen, ButtonsOfScreensToComeOpenTheirPlaceholders) {
  TestStation t;
  delimitedSettings(*t);
  orders(t, {"basic.csv"});
  t->settings.setDriveFolder(u'A', t.path("orders"));
  (new Frm_FILELIST(*t))->Select_Click();
  frmCUTLIST& screen = cutlistScreen(*t);
  const auto open = [] {
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "placeholder" && w->isVisible()) titles << w->windowTitle();
    return titles;
  };
  const struct {
    const char* button;
    QString screen;
  } cases[] = {
      {"NGO", screen::kPartSelection},
      {"cmdLoadList", screen::kListManager},
      {"cmdEditDrops", screen::kDropBins},
      {"cmdCancel", screen::kProduction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    screen.show();
    for (int twice = 0; twice < 2; ++twice) screen.findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(open(), QStringList{Placeholder_Caption(c.screen)});
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "placeholder") w->close();
    EXPECT_TRUE(screen.isEnabled());
  }
  delete &screen;
}

// Order files that give no row (cut short to nothing, only a header) or a piece count that no
// plan can be made of in reasonable time: the operator is told, the list of the same name is
// kept on a build that would replace it without asking, and the order file stays.
TEST(MergeFiles, AFileWithoutRowsOrWithTooManyPiecesChangesNothing) {
  QByteArray tooMany;
  for (int i = 0; i < 4; ++i) tooMany += "SASH,WHITE,35,32767,A,1,B,R\n";  // 131068 pieces
  QByteArray justEnough;
  for (int i = 0; i < 4; ++i) justEnough += "SASH,WHITE,35,25000,A,1,B,R\n";
  struct Case {
    const char* label;
    QByteArray content;
    QString want;  // the message; empty: the list is made
  };
  const std::vector<Case> cases{
      {"zero bytes", "", "GIVE NO ROW FOR THIS MACHINE"},
      {"blank lines", "\n\n \n", "GIVE NO ROW FOR THIS MACHINE"},
      {"header only", "*PART,FINISH,LENGTH,QTY\n", "GIVE NO ROW FOR THIS MACHINE"},
      {"other machine only", "SASH,WHITE,35,2,A,2,B,R\n", "GIVE NO ROW FOR THIS MACHINE"},
      {"too many pieces", tooMany, "GIVE 131068 PIECES, MORE THAN THE 100000"},
      {"100000 pieces", justEnough, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestStation t;
    delimitedSettings(*t);
    t->shell.machineRecord.Mfg_Number = Build::Site25;  // replaces "OPTIMIZE" without asking
    t->shell.params.DELETE_AFTER_MERGE = 1;
    ASSERT_NO_FATAL_FAILURE(listWithOneRow(t, "OPTIMIZE"));
    const MergeSelection sel = writtenOrder(t, "o.csv", c.content);
    if (c.want.isEmpty()) {
      EXPECT_EQ(MERGE_FILES(*t, sel).listName, "OPTIMIZE");
      EXPECT_EQ(readCutlistRows(*t, "OPTIMIZE").size(), 4u);
      continue;
    }
    t.dialogs->expect(c.want, msgbox::Ok);
    EXPECT_TRUE(MERGE_FILES(*t, sel).listName.isEmpty());
    EXPECT_EQ(names(readCutlistRows(*t, "OPTIMIZE")), QStringList({"KEPT/1"}));
    EXPECT_TRUE(QFile::exists(t.path("orders/o.csv")));
  }
}

// A chosen file that fails while it is read (a share that drops away mid-file) is reported and
// nothing is stored or deleted: the list must not be made of the other files as if all were
// read.
TEST(MergeFiles, AFileThatFailsWhileItIsReadStopsTheImport) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  MergeSelection sel = writtenOrder(t, "a.csv", "SASH,WHITE,35,2,A,1,B,R\n");
  // Memory of this process at address 0: it opens, and every read of it fails.
  ASSERT_TRUE(QFile::link("/proc/self/mem", t.path("orders/b.csv")));
  sel.listed << "b.csv";
  sel.selected << 1;
  t.dialogs->expect("CANNOT BE READ", msgbox::Ok);
  EXPECT_TRUE(MERGE_FILES(*t, sel).listName.isEmpty());
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(readCutlistRows(*t, "aMULT").empty());
  EXPECT_TRUE(QFile::exists(t.path("orders/a.csv")));
}

// A file larger than any order file (a disk image chosen under the mask *.*) is refused before
// it is read: the screen is not kept busy for minutes nor the memory filled, and nothing changes.
TEST(MergeFiles, AFileLargerThanAnyOrderFileIsNotRead) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  MergeSelection sel = writtenOrder(t, "a.csv", "SASH,WHITE,35,2,A,1,B,R\n");
  t.write("orders/disk.img", "SASH,WHITE,35,2,A,1,B,R\n");
  QFile image(t.path("orders/disk.img"));
  ASSERT_TRUE(image.resize(kMaxOrderFileBytes + 1));  // sparse: nothing is written
  sel.listed << "disk.img";
  sel.selected << 1;
  t.dialogs->expect("disk.img WAS NOT IMPORTED.\nIT HOLDS 100 MB, MORE THAN AN ORDER FILE CAN",
                    msgbox::Ok);
  EXPECT_TRUE(MERGE_FILES(*t, sel).listName.isEmpty());
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(readCutlistRows(*t, "aMULT").empty());
  EXPECT_TRUE(QFile::exists(t.path("orders/a.csv")));

  const auto test = testMergeFile(*t, loadMergeFormat(t->shell.params), t.path("orders/disk.img"));
  ASSERT_TRUE(test);
  EXPECT_TRUE(test->error.contains("MORE THAN AN ORDER FILE CAN")) << test->error.toStdString();
}

// An order file that its writer adds to while it is imported is not deleted afterwards: what
// was added is not in the list, and the operator is told. (Here the order database, which
// the import calls between storing the list and deleting the file, writes the next line.)
TEST(MergeFiles, AFileWrittenToDuringTheImportIsNotDeleted) {
  TestStation t;
  delimitedSettings(*t);
  auto& m = t->shell.machineRecord;
  m.Mfg_Number = Build::Site10;
  t->shell.params.MERGE_FIELD[6] = 0;
  t->shell.params.BIN_SLOTS = 3;
  t->shell.params.BIN_ROWS = 2;
  t->shell.params.DELETE_AFTER_MERGE = 1;
  t.write("ini/assign_bin.ini", "");
  t.write("merge.txt", "A,white,10,1,500.1,1,,\n");
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("Corlath.mdb")));
  }
  orderDatabaseCommand(t);
  t.write("orderdb.sh", QStringLiteral("#!/bin/sh\necho 'B,white,20,2,500.2,1,,' >> '%1'\n")
                            .arg(t.path("merge.txt"))
                            .toUtf8());
  MergeSelection sel;
  sel.folder = t.path(".");
  sel.listed << "merge.txt";
  t.dialogs->expect("WAS WRITTEN TO WHILE IT WAS IMPORTED", msgbox::Ok);
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "MERGE");
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(names(readCutlistRows(*t, "MERGE")), QStringList({"A/1"}));
  EXPECT_EQ(t.read("merge.txt"), "A,white,10,1,500.1,1,,\nB,white,20,2,500.2,1,,\n");
}

// An order file that its writer is still adding to while it is read (an export not yet done)
// gives no list at all: the operator is told to import it again when it is complete.
TEST(MergeFiles, AFileStillBeingWrittenGivesNoList) {
  TestStation t;
  delimitedSettings(*t);
  t->shell.params.DELETE_AFTER_MERGE = 1;
  const QString path = t.path("orders/export.csv");
  QByteArray first;
  for (int i = 0; i < 20000; ++i) first += "A,white,10,1,O" + QByteArray::number(i) + ",1,B1,R\n";
  MergeSelection sel = writtenOrder(t, "export.csv", first);
  QProcess writer;
  writer.start("/bin/sh", {"-c", QStringLiteral("i=0; while [ $i -lt 50000 ]; do "
                                                "echo \"B,white,20,1,O$i,1,B2,R\" >> '%1'; "
                                                "i=$((i+1)); done")
                                     .arg(path)});
  ASSERT_TRUE(writer.waitForStarted());
  for (int wait = 0; wait < 2000 && QFileInfo(path).size() == first.size(); ++wait)
    QThread::msleep(5);
  t.dialogs->expect("export.csv IS STILL BEING WRITTEN", msgbox::Ok);
  const MergeOutcome outcome = MERGE_FILES(*t, sel);
  const bool stillWriting = writer.state() == QProcess::Running;
  writer.kill();
  writer.waitForFinished();
  ASSERT_TRUE(stillWriting) << "the writer ended before the import";
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(outcome.listName.isEmpty());
  Database db;
  ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
  EXPECT_FALSE(db.tableExists("export"));
  EXPECT_TRUE(QFile::exists(path));
}
