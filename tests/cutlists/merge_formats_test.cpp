#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <array>

#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/merge_files.h"
#include "merge_fixtures.h"
#include "platform/db/database.h"
#include "remote_bytes.h"
#include "shell/parameter_files.h"

namespace {

struct FormatCase {
  const char* what;
  qint16 type;
  QString mask;
  QString file;      // a fixture under tests/fixtures/orders
  size_t rows;       // what it gives
  QString list;      // the list it makes
  QByteArray bad;    // a malformed file of the format
  QString badWhere;  // what the message names
  qint16 build = 0;
  QString companion;  // copied beside the file, not chosen
  QString notice;     // told after the import
};

std::vector<FormatCase> formatCases() {
  using namespace remote_bytes;
  const QByteArray patternZero =
      header("L", "", "P", 1) +
      record(pattern(0, 1, 4608), {piece(640, "B1  ", 'A', 1, pad("X", 60))});
  return {
      {"remote pattern file", 2, "*.wnd", "remote.wnd", 5, "JOB_42", patternZero,
       "RECORD 1: Remote File Error"},
      {"remote build-4 file", 2, "*.dat", "remote4.dat", 3, "Dec14_",
       header("L", "", "P", 1) + record(pattern(1, 1, 4608), {piece(640, "B1  ", 'A', 1, "X")}),
       "THE .PAR FILE", 4, "remote4.PAR"},
      {"remote line file", 2, "*.txt", "lines251.txt", 1, "lines251",
       QString("a|w|1|ten|b|o|1|x").replace('|', QChar(251)).toLatin1(), "LINE 1: THE LENGTH"},
      {"counted units", 3, "*.csv", "counted.csv", 4, "counted", "A1,SASH,x,2,30.5,4,L,4O,2,R",
       "LINE 1: THE LENGTH"},
      {"fixed columns", 4, "*.txt", "columns.txt", 1, "columns", QByteArray(41, ' ') + "3x650",
       "LINE 1: THE LENGTH"},
      {"glass report", 5, "*.spl", "glass.spl", 2, "glass", "Glass     no grid\r\n Qty\r\n",
       "LINE 1: THE GLASS LINE"},
      {"notch comma file", 7, "*.csv", "notch.csv", 4, "notch", "W,1,,,30,40,,,,p,Q,,,,,,O",
       "LINE 1: THE GRID CODE"},
      {"notch GKV file", 7, "*.gkv", "notch.gkv", 3, "notch", "GKV", "THE FILE IS TOO SHORT", 0, "",
       "CUSTOM\nRECORD 2"},
      {"P records", 8, "*.txt", "precords.txt", 2, "precords",
       "P          FRAME12\r\n" + QByteArray(36, ' ') + "x", "LINE 2: THE LENGTH"},
      {"prefix csv", 9, "*.csv", "prefix.csv", 2, "prefix", "WH1,O1,B2,3", "LINE 1"},
      {"tab lines", 10, "*.txt", "tab.txt", 1, "tab", "12\twhite", "LINE 1"},
  };
}

void formatSettings(TestStation& t, const FormatCase& c) {
  auto& p = t->shell.params;
  p.MERGE_TYPE = c.type;
  p.MERGE_MASK = c.mask;
  p.MERGE_MACHINE_NO = "1";
  p.MERGE_FIELD = {1, 1, 0, 0, 0, 0, 0, 0, 0};
  p.DELETE_AFTER_MERGE = 1;
  t->shell.machineRecord.Mfg_Number = c.build;
}

}  // namespace

// Each format's file becomes a list and is deleted after the merge; a malformed file of
// the format is named with its line or record, and nothing is made or deleted.
TEST(MergeFormats, EachFormatImportsAndAMalformedFileChangesNothing) {
  for (const FormatCase& c : formatCases()) {
    SCOPED_TRACE(c.what);
    TestStation t;
    formatSettings(t, c);
    if (!c.companion.isEmpty()) orders(t, {c.companion});
    if (!c.notice.isEmpty()) t.dialogs->expect(c.notice, msgbox::Ok);
    const MergeOutcome good = MERGE_FILES(*t, orders(t, {c.file}));
    EXPECT_EQ(good.listName, c.list);
    EXPECT_EQ(readCutlistRows(*t, c.list).size(), c.rows);
    EXPECT_FALSE(QFile::exists(t.path("orders/" + c.file)));

    const QString bad = "bad" + c.mask.mid(1);
    const MergeSelection sel = writtenOrder(t, bad, c.bad);
    t.dialogs->expect(bad + " WAS NOT IMPORTED.\n" + c.badWhere, msgbox::Ok);
    EXPECT_TRUE(MERGE_FILES(*t, sel).listName.isEmpty());
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
    EXPECT_FALSE(db.tableExists("bad"));
    EXPECT_TRUE(QFile::exists(t.path("orders/" + bad)));
  }
}

// A line of nothing but white space (tabs, a form feed of a printed export, blanks) is a blank
// line: the file gives the rows it gives without it, whatever machine the lines are for.
TEST(MergeFormats, WhiteSpaceLinesAreBlankLines) {
  struct Case {
    const char* what;
    qint16 type;
    QString file;
    std::array<qint16, 9> field, size;
  };
  const std::vector<Case> cases{
      {"fixed-length", 0, "fixed.dat", {1, 2, 3, 4, 0, 0, 0, 0, 0}, {8, 6, 7, 3, 0, 0, 0, 0, 0}},
      {"delimited", 1, "basic.csv", {1, 2, 3, 4, 5, 6, 7, 8, 0}, {}},
      {"delimited without a machine field", 1, "basic.csv", {1, 2, 3, 4, 5, 0, 7, 8, 0}, {}},
      {"remote line file", 2, "lines251.txt", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile fixture(fixturePath("orders/" + c.file));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray plain = fixture.readAll();
    QByteArray spaced = plain;
    spaced.replace("\n", "\n\t\r\n \t \n\f\n");
    spaced += "\t";
    std::vector<size_t> rows;
    for (const QByteArray& bytes : {plain, spaced}) {
      TestStation t;
      auto& p = t->shell.params;
      p.MERGE_TYPE = c.type;
      p.MERGE_MASK = "*.*";
      p.MERGE_FIELD = c.field;
      p.MERGE_SIZE = c.size;
      p.MERGE_DELIMITER = ",";
      p.MERGE_MACHINE_NO = "0";
      const QString list = MERGE_FILES(*t, writtenOrder(t, c.file, bytes)).listName;
      EXPECT_TRUE(t.dialogs->allAnswered());
      rows.push_back(readCutlistRows(*t, list).size());
    }
    EXPECT_GT(rows.front(), 0u);
    EXPECT_EQ(rows.back(), rows.front());
  }
}

TEST(MergeFormats, RemoteFilesForAnotherMachineStayWhereTheyAre) {
  TestStation t;
  formatSettings(t, formatCases().front());
  EXPECT_EQ(MERGE_FILES(*t, orders(t, {"remote.wnd", "remote_other.wnd"})).listName, "JOB_42");
  EXPECT_EQ(readCutlistRows(*t, "JOB_42").size(), 5u);
  EXPECT_FALSE(QFile::exists(t.path("orders/remote.wnd")));
  EXPECT_TRUE(QFile::exists(t.path("orders/remote_other.wnd")));
  // The last pattern's stock length goes to the first rail.
  EXPECT_EQ(t->shell.params.MAT_STOCK_SIZE[0], 192.0f);

  t.dialogs->expect("NO ORDER FILE CHOSEN IS FOR MACHINE 1.\nNO LIST WAS MADE.", msgbox::Ok);
  EXPECT_TRUE(MERGE_FILES(*t, orders(t, {"remote_other.wnd"})).listName.isEmpty());
  EXPECT_TRUE(QFile::exists(t.path("orders/remote_other.wnd")));
}

// A build-4 file's details are in the ".PAR" file of exactly its name: a name with characters
// that a file pattern reads as wildcards ("[2]") must not take another order's details.
TEST(MergeFormats, ABuild4FileTakesTheDetailsFileOfItsOwnName) {
  TestStation t;
  formatSettings(t, formatCases()[1]);
  QFile order(fixturePath("orders/remote4.dat"));
  QFile details(fixturePath("orders/remote4.PAR"));
  ASSERT_TRUE(order.open(QIODevice::ReadOnly));
  ASSERT_TRUE(details.open(QIODevice::ReadOnly));
  t.write("orders/job[2].par", details.readAll());
  t.write("orders/JOB2.PAR", "");  // another order's, which the pattern JOB[2].PAR matches
  EXPECT_EQ(MERGE_FILES(*t, writtenOrder(t, "JOB[2].dat", order.readAll())).listName, "Dec14_");
  EXPECT_EQ(readCutlistRows(*t, "Dec14_").size(), 3u);
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST(MergeFormats, NotchBinsRunOnOverTheFilesAndTheCutBackIsTheImportScreens) {
  TestStation t;
  FormatCase c = formatCases()[6];
  formatSettings(t, c);
  t->shell.params.BIN_ROWS = 10;
  t->shell.params.BIN_SLOTS = 3;
  t.write("orders/second.csv", "W,1,,,20,20,,,,m,2XX0C,,,,,,ORD005\r\n");
  MergeSelection sel = orders(t, {c.file});
  sel.listed << "second.csv";
  sel.selected << 1;
  sel.cutback = "1";
  EXPECT_EQ(MERGE_FILES(*t, sel).listName, "notchMULT");
  const auto rows = readCutlistRows(*t, "notchMULT");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].BIN_INFO, "1-A1-12");
  EXPECT_EQ(rows[2].BIN_INFO, "1-A2-9");
  EXPECT_EQ(rows[4].BIN_INFO, "1-A3-5");  // the second file's window takes the next bin
  EXPECT_EQ(rows[4].LENGTH, 19.0f);       // 20 less the cut back typed on the import screen
  EXPECT_EQ(t->shell.params.CUTBACK, 1.0f);
  EXPECT_EQ(t->shell.params.MERGE_MACHINE_NO, "1");  // not changed for good
  Station again(t.path("."), nullptr, std::make_unique<ScriptedDialogs>());
  Load_Defaults(again);  // the cut back was saved
  EXPECT_EQ(again.shell.params.CUTBACK, 1.0f);
}

// The import screen's CUTBACK box takes a fraction as the inch plant writes it (7/8 was read
// as 7, and every bar cut 6 1/8 in. short).
TEST(MergeFormats, TheCutBackIsTypedAsADecimalOrAFraction) {
  for (const QString typed : {".875", "7/8", "0 7/8"}) {
    SCOPED_TRACE(typed.toStdString());
    TestStation t;
    formatSettings(t, formatCases()[6]);
    MergeSelection sel = writtenOrder(t, "w.csv", "W,1,,,20,20,,,,m,2XX0C,,,,,,ORD005\r\n");
    sel.cutback = typed;
    EXPECT_EQ(MERGE_FILES(*t, sel).listName, "w");
    const auto rows = readCutlistRows(*t, "w");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].LENGTH, 19.125f);
    EXPECT_EQ(t->shell.params.CUTBACK, 0.875f);
  }
}

// From the production screen's import: a batch folder of remote files becomes the list
// that the cut-list screen shows. The batch is named by its path less the drive.
TEST(MergeFormats, ImportScreenShowsTheRemoteList) {
  struct Case {
    QString networkPath;  // where the list opens
    QString batchFolder;
  };
  for (const Case& c : {Case{"", "B1"}, Case{"A:\\WEEK", "WEEK\\B1"}}) {
    SCOPED_TRACE(c.networkPath.toStdString());
    TestStation t;
    formatSettings(t, formatCases().front());
    t->shell.params.NETWORK_PATH = c.networkPath;
    QFile in(fixturePath("orders/remote.wnd"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString parent = c.networkPath.isEmpty() ? QString() : QStringLiteral("WEEK/");
    t.write("orders/" + parent + "B1/remote.wnd", in.readAll());
    t->settings.setDriveFolder(u'A', t.path("orders"));
    auto* files = new Frm_FILELIST(*t);
    auto* batches = files->findChild<QListWidget*>("Dir1");
    ASSERT_TRUE(batches);
    const auto found = batches->findItems("B1", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    batches->setCurrentItem(found.first());
    files->SelectAll_Click();
    frmCUTLIST& screen = cutlistScreen(*t);
    EXPECT_EQ(screen.caption(), "JOB_42");
    EXPECT_EQ(screen.model()->rowCount(), 5);
    EXPECT_EQ(t->cutlists.BATCH_FOLDER, c.batchFolder);
    delete &screen;
  }
}

// The import screen's notch panel keeps a changed row or column count at once.
TEST(MergeFormats, NotchPanelSavesItsCounts) {
  TestStation t;
  formatSettings(t, formatCases()[6]);
  t->shell.machineRecord.Fabricate = 1;
  auto* files = new Frm_FILELIST(*t);
  auto* rows = files->findChild<QLineEdit*>("Text3");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->text(), "10");  // none set: 10 rows
  rows->setText("5");
  emit rows->textEdited("5");
  EXPECT_EQ(t->shell.params.BIN_ROWS, 5);
  Station again(t.path("."), nullptr, std::make_unique<ScriptedDialogs>());
  Load_Defaults(again);
  EXPECT_EQ(again.shell.params.BIN_ROWS, 5);
  EXPECT_EQ(again.shell.params.BIN_SLOTS, 3);
  delete files;
}

// The import screen opens centred on the screen, with or without its notch panel, also
// where no window manager places new windows.
TEST(MergeFormats, ImportScreenOpensCentred) {
  const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
  for (const qint16 fabricate : {0, 1}) {
    SCOPED_TRACE(fabricate);
    TestStation t;
    formatSettings(t, formatCases()[6]);
    t->shell.machineRecord.Fabricate = fabricate;
    auto* files = new Frm_FILELIST(*t);
    files->show();
    QApplication::processEvents();
    EXPECT_LE((files->geometry().center() - middle).manhattanLength(), 4) << "a frame's width";
    delete files;
  }
}
