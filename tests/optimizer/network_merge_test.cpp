#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "cutlists/cutlist_store.h"
#include "material_fixture.h"
#include "optimizer/network_merge.h"

namespace {

// A build-25 station LINE1 whose order folder is G:\LINE1\ on the server drive, reading
// comma-separated files with the nine columns in order, for machine 2.
struct NetworkMerge : ::testing::Test {
  TestStation t;
  Station& st = *t;
  QTemporaryDir server;
  QString orders;

  void SetUp() override {
    st.shell.machineRecord.Mfg_Number = Build::Site25;
    st.shell.STATION_NAME = "LINE1";
    st.settings.setDriveFolder('G', server.path());
    ASSERT_TRUE(QDir(server.path()).mkpath("LINE1"));
    orders = server.filePath("LINE1");
    auto& p = st.shell.params;
    p.NETWORK_PATH = "G:\\ORDERS";
    p.MERGE_FIELD = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    p.MERGE_DELIMITER = ",";
    p.MERGE_MACHINE_NO = "2";
    makeMaterialDb(t);
    addPart(t, "P1", {{"GROUP", 2}});
    addPart(t, "MATCHER", {{"GROUP", 1}, {"REMARKS", "XAB"}});
  }

  void order(const QString& name, const QStringList& lines) {
    QFile f(QDir(orders).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((lines.join("\r\n") + "\r\n").toLatin1());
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
                         "P2,red,30,1,ORD2,3,B2,r,5", "AB,red,30,1,ORD3,2,B3,r,5", "*comment",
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

}  // namespace
