#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

#include "common/kill_child.h"

#include "cutlists/cutlist_store.h"
#include "material_fixture.h"
#include "optimizer/network_merge.h"
#include "records/server_sync.h"
#include "services/codepage.h"
#include "services/front_screen.h"

namespace {

// A file or folder of a share that nothing may change or remove, for as long as it lives
// (the immutable flag, which holds for root too). `held` is false where the file system
// has no such flag.
class Unchangeable {
 public:
  explicit Unchangeable(const QString& path) : path_(path) { held = set(true); }
  ~Unchangeable() {
    if (held) set(false);
  }
  bool held = false;

 private:
  bool set(bool on) {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  QString path_;
};

// The list manager in front while the merge runs: what it is told can run the peer's
// next step.
struct PeerAtWork : FrontScreen {
  explicit PeerAtWork(Station& st) : st_(st) { st_.frontScreens.shown(*this); }
  ~PeerAtWork() override { st_.frontScreens.closed(*this); }
  void showPanelText(const QString& text) override {
    if (onPanelText) onPanelText(text);
  }
  void showProgress(int) override {
    if (onProgress) onProgress();
  }
  std::function<void(const QString&)> onPanelText;
  std::function<void()> onProgress;
  Station& st_;
};

// A build-25 station LINE1 whose order folder is G:\LINE1\ on the server drive (the drive is
// set in its settings), reading comma-separated files with the nine columns in order, for
// machine 2.
void setUpStation(Station& st) {
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  st.shell.STATION_NAME = "LINE1";
  auto& p = st.shell.params;
  p.NETWORK_PATH = "G:\\ORDERS";
  p.MERGE_FIELD = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  p.MERGE_DELIMITER = ",";
  p.MERGE_MACHINE_NO = "2";
}

struct NetworkMerge : ::testing::Test {
  TestStation t;
  Station& st = *t;
  QTemporaryDir server;
  QString orders;

  void SetUp() override {
    st.settings.setDriveFolder('G', server.path());
    ASSERT_TRUE(QDir(server.path()).mkpath("LINE1"));
    orders = server.filePath("LINE1");
    setUpStation(st);
    makeMaterialDb(t);
    addPart(t, "P1", {{"GROUP", 2}});
    addPart(t, "MATCHER", {{"GROUP", 1}, {"REMARKS", "XAB"}});
    addPart(t, "PAIRED", {{"GROUP", 1}, {"REMARKS", "M1, M2"}});
  }

  void order(const QString& name, const QStringList& lines,
             QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile f(QDir(orders).filePath(name));
    ASSERT_TRUE(f.open(mode));
    f.write((lines.join("\r\n") + "\r\n").toLatin1());
  }
  void cut(const QString& list, int qtyCut) {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(db.exec("UPDATE " + list + " SET QTY_CUT = ?", {qtyCut}));
  }
  QStringList list(const QString& name) {
    QStringList out;
    for (const CUTLIST_RECORD& r : readCutlistRows(st, name))
      out << QString("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                 .arg(r.NAME, r.FINISH)
                 .arg(r.LENGTH)
                 .arg(QString("%1/%2").arg(r.QTY_CUT).arg(r.QTY), r.ORDER)
                 .arg(r.MACHINE)
                 .arg(r.BIN_INFO, r.BATCH, r.REMARKS);
    return out;
  }
  QStringList waiting() { return QDir(orders).entryList(QDir::Files); }
};

TEST_F(NetworkMerge, OrderFilesBecomeListsNamedAfterThemAndAreKeptInTheBackups) {
  order("ORD-12 A.dat", {"**,x,NOTE,7", "P1,white,12 3/4,5,ORDER-1,2,B1,rem,A B/20231/7,0",
                         "P2,red,30,1,ORD2,3,B2,r,5", "XAB,red,30,1,ORD3,2,B3,r,5", "*comment",
                         "P1,blue,10,3,ORD4,2,,note,6.1,2,e1,e2,e3", ",blue,10,3,ORD5,2,,x,6"});
  MERGE_ORDER_FILES(st);
  EXPECT_EQ(list("ORD_12A"),
            (QStringList{"P1|WHITE|12.75|0/2|ORDER-1|2|B1|A-B/2023/7|99|A-B/2023/7|rem/*NOTE/*7/*|",
                         "P1_2|BLUE|10|0/3|ORD4|2| |61|99|61|note/*NOTE/*7/*|e1|e2|e3|"}));
  EXPECT_TRUE(waiting().isEmpty());
  EXPECT_TRUE(QFile::exists(QDir(orders).filePath("MergeBak/ORD-12 A.dat")));
  EXPECT_TRUE(t.station->files.exists("MergeBak/ORD-12 A.dat"));
  EXPECT_TRUE(t.read("MERGE.log").startsWith("MERGING "));

  // A later file of the same list name replaces the list; machine 0 takes every machine.
  st.shell.params.MERGE_MACHINE_NO = "0";
  order("ORD_12A.dat", {"P2,red,30,1,ORD2,3,B2,r,5"});
  MERGE_ORDER_FILES(st);
  EXPECT_EQ(list("ORD_12A"), (QStringList{"P2|RED|30|0/1|ORD2|3|B2|5|99|5|r|"}));
}

// A match part is a whole name of a material's match-part remark; a part whose name only ends
// like one was skipped, and its order lines were never cut.
TEST_F(NetworkMerge, OnlyWholeMatchPartNamesAreSkipped) {
  order("ORD9.dat",
        {"AB,red,30,1,ORD1,2,B1,r,5", "XAB,red,30,1,ORD2,2,B2,r,5", "M1,red,30,1,ORD3,2,B3,r,5",
         "M2,red,30,1,ORD4,2,B4,r,5", "M12,red,30,1,ORD5,2,B5,r,5"});
  MERGE_ORDER_FILES(st);
  QStringList parts;
  for (const CUTLIST_RECORD& r : readCutlistRows(st, "ORD9")) parts << r.NAME;
  EXPECT_EQ(parts, (QStringList{"AB", "M12"}));
}

// Files are read as the import reads them: one saved as UTF-8 with its byte-order mark in
// UTF-8, and up to the DOS end-of-file mark (Ctrl+Z) after its last line.
TEST_F(NetworkMerge, AFileSavedAsUtf8AndEndedByCtrlZReadsAsTheImportReadsIt) {
  QFile f(QDir(orders).filePath("JOB.dat"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xEF\xBB\xBFP\xC3\x89,white,10,1,O1,2,B1,r,5\r\n\x1a");
  f.close();
  MERGE_ORDER_FILES(st);
  EXPECT_EQ(list("JOB"),
            (QStringList{QString::fromUtf8("P\u00C9|WHITE|10|0/1|O1|2|B1|5|99|5|r|")}));
  EXPECT_TRUE(waiting().isEmpty());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(NetworkMerge, AFileThatCannotBeReadStaysAndMakesNoList) {
  struct Case {
    const char* what;
    QString machineNo;
    QString line;
    QString message;
  } cases[] = {
      {"the station's machine number is not a number", "", "P2,red,30,1,ORD2,2,B2,r,5",
       "13--Type mismatch"},
      {"a quantity that is not a number", "2", "P2,red,30,many,ORD2,2,B2,r,5", "13--Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.params.MERGE_MACHINE_NO = c.machineNo;
    order("JOB.dat", {c.line});
    t.dialogs->expect("DISK OR FILE ERROR!!\n" + c.message, msgbox::Ok);
    MERGE_ORDER_FILES(st);
    EXPECT_EQ(waiting(), (QStringList{"JOB.dat"}));
    EXPECT_TRUE(list("JOB").isEmpty());
  }
}

TEST_F(NetworkMerge, UpdateFilesChangeTheirRowsOrAddNewOnes) {
  order("JOB.dat", {"P1,white,12.75,6,ORD1,2,B1,rem,5", "P2,red,30,1,ORD2,2,B2,r,5"});
  MERGE_ORDER_FILES(st);
  {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(db.exec("UPDATE JOB SET QTY_CUT = 2"));
  }
  order("JOB.upd", {"P1,white,12 3/4,4,ORD1,2,B1,,X.77.Y", "P9,white,40,1,ORD9,2,B9,n9,X.77.Y",
                    "P2,red,30,1,ORD2,3,B2,r,5"});
  UPDATE_ORDER_FILES(st);
  EXPECT_EQ(list("JOB"),
            (QStringList{"P1|WHITE|12.75|0/2|ORD1|2|B1|5|99|X.77.Y|",
                         "P2|RED|30|2/1|ORD2|2|B2|5|99|5|r|", "P9|WHITE|40|0/1|ORD9|2|B9|77|n9"}));
  EXPECT_TRUE(waiting().isEmpty());

  // An update for a list that is not there changes nothing and stays.
  order("OTHER.upd", {"P1,white,12,1,ORD1,2,B1,,X.7"});
  t.dialogs->expect("Merge Data Error!!", msgbox::Ok);
  UPDATE_ORDER_FILES(st);
  EXPECT_EQ(waiting(), (QStringList{"OTHER.upd"}));
  // A station whose orders come from A: or D: applies none.
  st.shell.params.NETWORK_PATH = "A:\\";
  UPDATE_ORDER_FILES(st);
}

// Rows without an order or a bin were stored with a single blank there: an update line for
// them changes them, and does not add a second row that would be cut as well.
TEST_F(NetworkMerge, AnUpdateLineWithoutOrderOrBinChangesItsRow) {
  order("JOB.dat", {"P2,red,30,1,,2,B1,r,5", "P3,red,40,2,ORD3,2,,r,5"});
  MERGE_ORDER_FILES(st);
  cut("JOB", 1);
  order("JOB.upd", {"P2,red,30,5,,2,B1,r,5", "P3,red,40,6,ORD3,2,,r,5"});
  UPDATE_ORDER_FILES(st);
  EXPECT_EQ(list("JOB"), (QStringList{"P2|RED|30|0/5| |2|B1|5|r", "P3|RED|40|0/6|ORD3|2| |5|r"}));
  EXPECT_TRUE(waiting().isEmpty());
}

// The station's lists mirrored on the server leave it by age when the list manager opens, as
// they leave the station itself: the mirror does not grow by every list ever cut, and a list
// made again from a later order file stays there as it stays here.
TEST_F(NetworkMerge, OldListsLeaveTheServerMirrorAsTheyLeaveTheStation) {
  {
    Database flag, mirror;
    ASSERT_TRUE(flag.create(server.filePath("CUTTER.mdb")));
    ASSERT_TRUE(flag.createTable("CompactionFlag", {{"flag", ColumnType::YesNo, 0, {}}}));
    ASSERT_TRUE(flag.exec("INSERT INTO CompactionFlag (flag) VALUES (0)"));
    ASSERT_TRUE(QDir(orders).mkpath("database"));
    ASSERT_TRUE(mirror.create(QDir(orders).filePath("database/Cutlist.MDB")));
  }
  auto mirrored = [&] {
    Database mirror;
    EXPECT_TRUE(mirror.open(QDir(orders).filePath("database/Cutlist.MDB")));
    return mirror.tables().filter(QRegularExpression("^JOB"));
  };
  const QStringList lines{"P2,red,30,1,ORD1,2,B1,r,5"};
  for (const char* job : {"JOB1", "JOB2"}) {
    order(QString(job) + ".dat", lines);
    MERGE_ORDER_FILES(st);
    UPDATE_NETWORK_DATABASE(st, job);
  }
  t.clock->advance(qint64(29) * 24 * 3600 * 1000);
  order("JOB2.dat", lines);
  MERGE_ORDER_FILES(st);
  UPDATE_NETWORK_DATABASE(st, "JOB2");
  ASSERT_EQ(mirrored(), (QStringList{"JOB1", "JOB2"}));

  Prepare_Schedules(st);
  Database here;
  ASSERT_TRUE(openCutlistDatabase(st, here));
  EXPECT_EQ(here.tables().filter(QRegularExpression("^JOB")), (QStringList{"JOB2"}));
  EXPECT_EQ(mirrored(), (QStringList{"JOB2"}));
}

// An update file finds the list that the order file of the same name made, whatever
// characters the name holds that a list name cannot.
TEST_F(NetworkMerge, AnUpdateFindsTheListItsOrderFileMade) {
  for (const QString& name : {QString("JOB(A)"), QString("O'BRIEN & SON"), QString("K\u00D6LN")}) {
    SCOPED_TRACE(name.toStdString());
    order(name + ".dat", {"P2,red,30,1,ORD1,2,B1,r,5"});
    MERGE_ORDER_FILES(st);
    order(name + ".upd", {"P2,red,30,4,ORD1,2,B1,r,5"});
    UPDATE_ORDER_FILES(st);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(list(cleanListName(Order_File_List_Name(name))),
              (QStringList{"P2|RED|30|0/4|ORD1|2|B1|5|r"}));
  }
}

// An order file named like a table the system keeps beside the lists (a rail's plan, the
// re-cut list, the list dates) becomes a list of its own, as at the import: the table it is
// named after stays as it is.
TEST_F(NetworkMerge, AnOrderFileNamedLikeAWorkTableLeavesThatTableAlone) {
  {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {"FINAL_LIST0", false}));
    CUTLIST_RECORD planned;
    planned.NAME = "PLANNED";
    ASSERT_TRUE(appendCutlistRows(db, "FINAL_LIST0", {planned}));
  }
  order("ALPHA.dat", {"P2,red,40,1,ORD9,2,B9,r,5"});
  for (const QString& name : {QString("Final_List0"), QString("MSysListDates")}) {
    SCOPED_TRACE(name.toStdString());
    order(name + ".dat", {"P2,red,30,1,ORD1,2,B1,r,5"});
    MERGE_ORDER_FILES(st);
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(readCutlistRows(st, "FINAL_LIST0").size(), 1u);
    EXPECT_EQ(readCutlistRows(st, "FINAL_LIST0").front().NAME, "PLANNED");
    EXPECT_EQ(list("CUTLIST1").size(), 1);
  }
  // An update file of that name changes the list its order file made, not the plan.
  order("FINAL_LIST0.upd", {"P2,red,30,4,ORD1,2,B1,r,5"});
  UPDATE_ORDER_FILES(st);
  EXPECT_EQ(readCutlistRows(st, "FINAL_LIST0").size(), 1u);
  EXPECT_EQ(list("CUTLIST1"), (QStringList{"P2|RED|30|0/4|ORD1|2|B1|5|r"}));
  // The lists' dates are still kept: the lists are offered and old ones removed by them.
  Database db;
  ASSERT_TRUE(openCutlistDatabase(st, db));
  EXPECT_EQ(db.scalar("SELECT count(*) FROM MSysListDates WHERE NAME = 'ALPHA'").toInt(), 1);
}

// A peer that is still writing its file when the merge looks at it: the file is left for a
// later run, whole, and the files after it are merged.
TEST_F(NetworkMerge, AFileThePeerIsStillWritingIsLeftForALaterRun) {
  struct Case {
    const char* list;
    const char* panelText;  // the peer writes on when the list manager shows this
    bool duringRead;        // or while the lines are read
  } cases[] = {
      {"LISTED", "Merging Cutlist.", false},  // after the file was listed
      {"READ", nullptr, true},                // after its bytes were read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const QString file = QString(c.list) + ".dat";
    order(file, {"P2,red,30,1,ORD1,2,B1,r,5"});
    order("ZLATER.dat", {"P2,red,40,1,ORD9,2,B9,r,5"});
    PeerAtWork peer(st);
    bool written = false;
    auto writeOn = [&] {
      if (written) return;
      written = true;
      order(file, {"P2,red,31,1,ORD2,2,B2,r,5"}, QIODevice::Append);
    };
    peer.onPanelText = [&](const QString& text) {
      if (c.panelText && text == c.panelText) writeOn();
    };
    peer.onProgress = [&] {
      if (c.duringRead) writeOn();
    };
    MERGE_ORDER_FILES(st);
    EXPECT_TRUE(written);
    EXPECT_EQ(waiting(), (QStringList{file}));
    EXPECT_TRUE(list(c.list).isEmpty());
    EXPECT_EQ(list("ZLATER").size(), 1);

    // The next run finds the file finished and takes all of it.
    MERGE_ORDER_FILES(st);
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(list(c.list).size(), 2);
  }
}

// A file the peer takes away again before it is copied is no fault: the run goes on with the
// files after it.
TEST_F(NetworkMerge, AFileTakenAwayBeforeTheCopyIsPassedOver) {
  order("GONE.dat", {"P2,red,30,1,ORD1,2,B1,r,5"});
  order("LATER.dat", {"P2,red,40,1,ORD9,2,B9,r,5"});
  PeerAtWork peer(st);
  peer.onPanelText = [&](const QString& text) {
    if (text == "Copying Merge") QFile::remove(QDir(orders).filePath("GONE.dat"));
  };
  MERGE_ORDER_FILES(st);
  EXPECT_TRUE(list("GONE").isEmpty());
  EXPECT_EQ(list("LATER").size(), 1);
  EXPECT_TRUE(waiting().isEmpty());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A file of no bytes is one the peer has only just made: it neither replaces the list of its
// name nor goes, and does not hold up the files after it.
TEST_F(NetworkMerge, AnEmptyFileIsLeftAndTheFilesAfterItAreMerged) {
  order("JOB.dat", {"P2,red,30,1,ORD1,2,B1,r,5"});
  MERGE_ORDER_FILES(st);
  QFile(QDir(orders).filePath("JOB.dat")).open(QIODevice::WriteOnly);
  order("LATER.dat", {"P2,red,40,1,ORD9,2,B9,r,5"});
  MERGE_ORDER_FILES(st);
  EXPECT_EQ(list("JOB").size(), 1);
  EXPECT_EQ(list("LATER").size(), 1);
  EXPECT_EQ(waiting(), (QStringList{"JOB.dat"}));
}

// An order or update file that cannot be removed from the share would be taken again at
// every opening of the list manager, each time starting its rows over (cut pieces counted
// as uncut). It is not taken, and the operator is told.
TEST_F(NetworkMerge, AFileThatCannotBeRemovedIsNotTakenAndTheOperatorIsTold) {
  order("JOB.dat", {"P2,red,30,3,ORD1,2,B1,r,5"});
  MERGE_ORDER_FILES(st);
  cut("JOB", 2);
  ASSERT_TRUE(QDir(orders).exists("MergeBak"));
  struct Case {
    const char* name;
    bool backupFolder;  // the share's MergeBak is there (and can be written)
  } cases[] = {{"JOB.dat", true}, {"JOB.upd", true}, {"JOB.dat", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.backupFolder);
    order(c.name, {"P2,red,30,3,ORD1,2,B1,r,5"});
    if (!c.backupFolder) ASSERT_TRUE(QDir(orders + "/MergeBak").removeRecursively());
    Unchangeable share(orders);
    if (!share.held) GTEST_SKIP() << "no immutable flag on this file system";
    if (QString(c.name).endsWith(".dat")) {
      t.dialogs->expect("DISK OR FILE ERROR!!\n75--Path/File access error", msgbox::Ok);
      MERGE_ORDER_FILES(st);
    } else {
      t.dialogs->expect("Merge Data Error!!\n75--Path/File access error", msgbox::Ok);
      UPDATE_ORDER_FILES(st);
    }
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(list("JOB"), (QStringList{"P2|RED|30|2/3|ORD1|2|B1|5|99|5|r|"}));
  }
}

// The order folder is the peer's: a link there, in place of an order or update file or of
// the folder MergeBak, is not followed. Followed, it took any file this station can read as
// an order and copied it into the share, or wrote the backup copy over a file elsewhere.
TEST_F(NetworkMerge, LinksInThePeersFolderAreNotFollowed) {
  QTemporaryDir elsewhere;
  const QString secret = elsewhere.filePath("SECRET.dat");
  {
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("P2,red,30,1,ORD1,2,B1,r,5\r\n");
  }
  const auto unchanged = [&] {
    QFile f(secret);
    return f.open(QIODevice::ReadOnly) && f.readAll() == "P2,red,30,1,ORD1,2,B1,r,5\r\n";
  };
  order("JOB.dat", {"P2,red,30,3,ORD1,2,B1,r,5"});
  MERGE_ORDER_FILES(st);
  for (const char* link : {"LINKED.dat", "LINKED.upd"}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(QFile::link(secret, QDir(orders).filePath(link)));
    order("NEXT.dat", {"P2,red,40,1,ORD9,2,B9,r,5"});
    MERGE_ORDER_FILES(st);
    UPDATE_ORDER_FILES(st);
    EXPECT_TRUE(readCutlistRows(st, "LINKED").empty());
    EXPECT_EQ(list("NEXT").size(), 1);  // the run goes on past the link
    EXPECT_FALSE(QFile::exists(QDir(orders).filePath(QString("MergeBak/") + link)));
    EXPECT_TRUE(QFileInfo(QDir(orders).filePath(link)).isSymLink());
    EXPECT_TRUE(unchanged());
    ASSERT_TRUE(QFile::remove(QDir(orders).filePath(link)));
  }

  // MergeBak a link to a folder holding a file of the order file's name.
  ASSERT_TRUE(QDir(orders + "/MergeBak").removeRecursively());
  ASSERT_TRUE(QFile::link(elsewhere.path(), orders + "/MergeBak"));
  order("SECRET.dat", {"P2,red,50,1,ORD5,2,B5,r,5"});
  t.dialogs->expect("DISK OR FILE ERROR!!\n75--Path/File access error", msgbox::Ok);
  MERGE_ORDER_FILES(st);
  EXPECT_TRUE(unchanged());
  EXPECT_TRUE(readCutlistRows(st, "SECRET").empty());
  EXPECT_EQ(waiting(), (QStringList{"SECRET.dat"}));
}

// A network path that names no folder (blank, "NONE" or relative) gives no order folder:
// it must not stand for the root of the file system or the program's working folder.
TEST_F(NetworkMerge, ANetworkPathThatNamesNoFolderGivesNoOrderFolder) {
  QTemporaryDir work;
  ASSERT_TRUE(QDir(work.path()).mkpath("ORDERS"));
  const QString before = QDir::currentPath();
  QDir::setCurrent(work.path());
  st.shell.NETWORK_DOWN = -1;
  for (const QString& path : {QString(), QString("NONE"), QString("ORDERS"), QString(" ")}) {
    SCOPED_TRACE(path.toStdString());
    st.shell.params.NETWORK_PATH = path;
    EXPECT_EQ(Order_Folder(st), QString());
  }
  QDir::setCurrent(before);
  st.shell.params.NETWORK_PATH = "A:\\ORDERS";
  st.settings.setDriveFolder('A', work.path());
  EXPECT_EQ(Order_Folder(st), QDir(work.path()).filePath("ORDERS"));
}

const char* const kMergeVariable = "CUTLINE_NETWORK_MERGER";
constexpr int kMergeRows = 3000;

// The round of an order file of the test below (its pieces' order "R" + round); 0 for none.
int fileRound(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readLine().split(',').value(4).mid(1).toInt();
}

// The order file of a round of the test below: kMergeRows pieces ordered "R" + the round.
QByteArray mergeRound(int round) {
  QByteArray text;
  for (int i = 0; i < kMergeRows; ++i)
    text +=
        "P1,white,30,2,R" + QByteArray::number(round) + ",2,B" + QByteArray::number(i) + ",r,5\r\n";
  return text;
}

// The child of the test below: the server puts JOB.dat into the order folder, its pieces
// ordered "R" + the round's number, and the station merges it, round after round until it is
// killed.
TEST(NetworkMerger, MergesUntilKilled) {
  const auto st = Test_Child_Station(kMergeVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledMergeTakesEachFileWholeAndOnce";
  setUpStation(*st);
  const QString job = QDir(*st->settings.driveFolder('G')).filePath("LINE1/JOB.dat");
  int round = 0;
  {
    Database db;
    if (openCutlistDatabase(*st, db) && db.tableExists("JOB"))
      round = db.scalar("SELECT SUBSTR(MIN(\"ORDER\"), 2) FROM JOB").toInt();
  }
  round = std::max(round, fileRound(job));
  for (;;) {
    if (!QFile::exists(job)) writeFileAtomic(job, mergeRound(++round));
    MERGE_ORDER_FILES(*st);
  }
}

// The merge killed part way takes each order file whole and once: the list holds every piece
// of one file, and a file still waiting is the one merged last (its removal was cut short) or
// the next one; never a list short of pieces, nor a file gone before its list was made.
TEST_F(NetworkMerge, AKilledMergeTakesEachFileWholeAndOnce) {
  QRandomGenerator random(1217);
  const QString job = QDir(orders).filePath("JOB.dat");
  // The first file is there before the first child starts: a child killed before it wrote
  // one would otherwise leave neither a file nor a list.
  ASSERT_TRUE(writeFileAtomic(job, mergeRound(1)));
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"NetworkMerger.MergesUntilKilled", kMergeVariable, t.dir.path()}, random, 300000));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(db.quickCheck());
    int merged = 0;
    if (db.tableExists("JOB")) {
      EXPECT_EQ(db.scalar("SELECT count(*) FROM JOB").toInt(), kMergeRows);
      EXPECT_EQ(db.scalar("SELECT count(DISTINCT \"ORDER\") FROM JOB").toInt(), 1);
      merged = db.scalar("SELECT SUBSTR(MIN(\"ORDER\"), 2) FROM JOB").toInt();
    }
    if (QFile::exists(job)) {
      const int waiting = fileRound(job);
      EXPECT_TRUE(waiting == merged || waiting == merged + 1)
          << "file " << waiting << ", list " << merged;
    } else {
      EXPECT_GT(merged, 0) << "the file went without its list";
    }
  }
}

const char* const kUpdateVariable = "CUTLINE_NETWORK_UPDATER";
constexpr int kUpdateRows = 500;

// The lines of JOB.dat and JOB.upd below: one piece each, without an order or a bin, all of
// quantity `quantity`.
QByteArray updateLines(int quantity) {
  QByteArray text;
  for (int i = 0; i < kUpdateRows; ++i)
    text +=
        "Q" + QByteArray::number(i) + ",red,30," + QByteArray::number(quantity) + ",,2,,r,5\r\n";
  return text;
}

// The quantity an update file sets; 0 for none.
int updateRound(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readLine().split(',').value(3).toInt();
}

// The child of the test below: the server puts JOB.upd into the order folder, setting every
// piece of the list JOB to the round's number, and the station applies it, round after round
// until it is killed.
TEST(NetworkUpdater, UpdatesUntilKilled) {
  const auto st = Test_Child_Station(kUpdateVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledUpdateAppliesEachFileWholeAndOnce";
  setUpStation(*st);
  const QString job = QDir(*st->settings.driveFolder('G')).filePath("LINE1/JOB.upd");
  int round = 0;
  {
    Database db;
    if (openCutlistDatabase(*st, db)) round = db.scalar("SELECT MAX(QTY) FROM JOB").toInt();
  }
  round = std::max(round, updateRound(job));
  for (;;) {
    if (!QFile::exists(job)) writeFileAtomic(job, updateLines(++round));
    UPDATE_ORDER_FILES(*st);
  }
}

// The update killed part way changes every row of its file or none, and applies a file again
// (its removal cut short) without adding its rows a second time.
TEST_F(NetworkMerge, AKilledUpdateAppliesEachFileWholeAndOnce) {
  QFile dat(QDir(orders).filePath("JOB.dat"));
  ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
  dat.write(updateLines(1));
  dat.close();
  MERGE_ORDER_FILES(st);
  QRandomGenerator random(1218);
  const QString upd = QDir(orders).filePath("JOB.upd");
  int applied = 1;
  // Eight kills, and more while none has come after an update was applied (a loaded machine
  // can kill a child before its first update is through).
  for (int kill = 0; kill < 8 || (applied == 1 && kill < 40); ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"NetworkUpdater.UpdatesUntilKilled", kUpdateVariable, t.dir.path()}, random, 300000));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(db.quickCheck());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM JOB").toInt(), kUpdateRows);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT QTY) FROM JOB").toInt(), 1);
    applied = db.scalar("SELECT MAX(QTY) FROM JOB").toInt();
    if (QFile::exists(upd)) {
      const int waiting = updateRound(upd);
      EXPECT_TRUE(waiting == applied || waiting == applied + 1)
          << "file " << waiting << ", list " << applied;
    }
  }
  EXPECT_GT(applied, 1) << "no update file was applied";
}

}  // namespace
