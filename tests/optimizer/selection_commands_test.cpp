#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTextStream>

#include "cutlists/cutlist_go.h"
#include "optimizer/list_select.h"
#include "optimizer/plan_fixture.h"
#include "optimizer/selection_commands.h"
#include "platform/db/station_db.h"
#include "records/label_print.h"
#include "shell/log_tables.h"

namespace {

CUTLIST_RECORD row(const QString& name, const QString& order, int qty = 2, int cut = 1,
                   const QString& batch = "1") {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.ORDER = order;
  r.LENGTH = 40;
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  r.BIN_INFO = "B-" + order;
  r.BATCH = batch;
  r.REMARKS = "R";
  return r;
}

// The list in work JOB, an older list AAA (first in the database's table order), RECUTS from
// an earlier re-cut, the optimizer's work table CUTLIST and the list MERGE.
struct OrderLists : PlanStation {
  OrderLists() {
    makeList("JOB", {row("P1", "1234"), row("P2", "1234-A"), row("P3", "12345"), row("P4", "999"),
                     row("P5", "12%5"), row("P6", "1205"), row("P7", "12_5")});
    makeList("AAA", {row("A1", "1234"), row("A2", "555")});
    makeList("RECUTS", {row("R1", "4242")});
    // The optimizer's work table holds the last part optimized, MERGE the whole order.
    makeList("CUTLIST", {row("M1", "777")});
    makeList("MERGE", {row("M1", "777"), row("M2", "777")});
    st.cutlists.CURRENT_LIST = "JOB";
  }
  ~OrderLists() { delete st.optimizer.partSelectionScreen.data(); }

  // RECUTS as "name:order:cut" texts.
  QStringList recuts() {
    QStringList out;
    for (const CUTLIST_RECORD& r : readCutlistRows(st, "RECUTS"))
      out << QString("%1:%2:%3").arg(r.NAME, r.ORDER).arg(r.QTY_CUT);
    return out;
  }
};
struct Commands : ::testing::Test, OrderLists {};

TEST(OrderRecut, AnOrderIsCopiedIntoRecutsWithNothingCutAndOfferedForSelection) {
  struct Case {
    const char* what;
    qint16 build;
    QString order;
    QStringList want;  // empty: not found, RECUTS keeps its rows
  };
  const Case cases[] = {
      {"the list in work first, matched as a prefix",
       0,
       "1234",
       {"P1:1234:0", "P2:1234-A:0", "P3:12345:0"}},
      {"another list when the list in work lacks it", 0, "555", {"A2:555:0"}},
      {"a short order on build 10: every list in table order",
       Build::Site10,
       "1234",
       {"A1:1234:0"}},
      {"a short order on build 10: never from the optimizer's work table",
       Build::Site10,
       "777",
       {"M1:777:0", "M2:777:0"}},
      {"never from the optimizer's work table", 0, "777", {"M1:777:0", "M2:777:0"}},
      {"a % in the entry is a %", 0, "12%", {"P5:12%5:0"}},
      {"a _ in the entry is a _", 0, "12_", {"P7:12_5:0"}},
      {"an order only RECUTS holds", 0, "4242", {}},
      {"an entry that tries to change the statement", 0, "1' OR '1'='1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrderLists f;
    Station& st = f.st;
    TestStation& t = f.t;
    auto recuts = [&] { return f.recuts(); };
    st.shell.machineRecord.Mfg_Number = c.build;
    if (c.want.isEmpty()) t.dialogs->expect("Unable to locate order " + c.order, msgbox::Ok);
    EXPECT_EQ(Select_Order(st, c.order, true), !c.want.isEmpty());
    EXPECT_TRUE(t.dialogs->allAnswered());
    if (c.want.isEmpty()) {
      EXPECT_EQ(recuts(), QStringList({"R1:4242:1"}));
      continue;
    }
    EXPECT_EQ(recuts(), c.want);
    EXPECT_EQ(st.cutlists.CURRENT_LIST, "RECUTS");
    EXPECT_EQ(st.cutlists.partSelection.caption, "SELECT PART - RECUT");
    EXPECT_EQ(st.cutlists.partSelection.lstRUN_NAME.size(), c.want.size());
    EXPECT_EQ(readCutlistRows(st, "JOB").size(), 7u);  // the source keeps its rows
  }
}

TEST_F(Commands, ReCuttingAgainReplacesTheRecutsEvenFromTheRecutSelection) {
  ASSERT_TRUE(Select_Order(st, "999", true));
  ASSERT_TRUE(Select_Order(st, "555", true));  // RECUTS is now the list in work
  EXPECT_EQ(recuts(), QStringList({"A2:555:0"}));
  // The same order again while RECUTS is in work still finds its rows in AAA.
  ASSERT_TRUE(Select_Order(st, "555", true));
  EXPECT_EQ(recuts(), QStringList({"A2:555:0"}));
}

TEST_F(Commands, AnEmptyEntryChangesNothingOnEveryBuild) {
  for (const qint16 build : {qint16(0), qint16(Build::Site10)}) {
    st.shell.machineRecord.Mfg_Number = build;
    railPieces(0, {{40, 1}});
    EXPECT_FALSE(Select_Order(st, "", true));
    EXPECT_EQ(recuts(), QStringList({"R1:4242:1"}));
    EXPECT_EQ(st.run.rail[0].LST_OPT.items.size(), 1);
    EXPECT_EQ(st.cutlists.CURRENT_LIST, "JOB");
  }
}

TEST_F(Commands, SelectOrderTakesTheOrderFromTheKeypad) {
  st.cutlists.partSelection = {};
  LIST_SELECT& screen = Show_Part_Selection(st);
  t.dialogs->expect("ENTER ORDER NUMBER", msgbox::Ok, "999");
  screen.SELECT_ORDER_Click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(recuts(), QStringList({"P4:999:0"}));
  EXPECT_EQ(st.shell.params.CANNIBALIZE, -1);
  EXPECT_EQ(st.cutlists.partSelection.caption, "SELECT PART - RECUT");
}

// ENTER on the untouched keypad (its only way out) hands over the blank the keypad shows:
// no order was keyed in, so the rail keeps its pieces and nothing is looked for. The blank
// was taken as an order: the rail's lists were cleared and "Unable to locate order" shown.
TEST_F(Commands, SelectOrderLeftWithNothingTypedChangesNothing) {
  for (const qint16 build : {qint16(0), qint16(Build::Site10)}) {
    SCOPED_TRACE(build);
    st.shell.machineRecord.Mfg_Number = build;
    st.cutlists.partSelection = {};
    railPieces(0, {{40, 1}});
    LIST_SELECT& screen = Show_Part_Selection(st);
    const size_t asked = t.dialogs->seen().size();
    t.dialogs->expect("ENTER ORDER NUMBER", msgbox::Ok, "");
    screen.SELECT_ORDER_Click();
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.dialogs->seen().size(), asked + 1)
        << t.dialogs->seenTexts().join(" | ").toStdString();
    EXPECT_EQ(st.run.rail[0].LST_OPT.items.size(), 1);
    EXPECT_EQ(recuts(), QStringList({"R1:4242:1"}));
    EXPECT_EQ(st.cutlists.CURRENT_LIST, "JOB");
    delete st.optimizer.partSelectionScreen.data();
  }
}

// JOB after GO, with the part P1 selected: two open rows of P1 with one piece left each
// (one label each), a row of P1 fully cut and a row of P2.
struct Tags : ::testing::Test, PlanStation {
  void SetUp() override {
    makeList("JOB", {row("P1", "O1", 1, 0), row("P2", "O2", 1, 0), row("P1", "O3", 1, 0),
                     row("P1", "O4", 2, 2)});
    ASSERT_TRUE(NGO(st, "JOB"));
    PartSelectionFill& s = st.cutlists.partSelection;
    s.index = int(s.lstRUN_NAME.indexOf("P1"));
    ASSERT_GE(s.index, 0);
    st.shell.params.PRINT_LABELS = -1;
  }
  QStringList jobQueues() {
    QStringList out;
    for (const RawPrintJob& j : labels->jobs) out << j.queue;
    return out;
  }
};

TEST_F(Tags, EveryOpenRowOfTheSelectedPartPrintsItsTag) {
  const QString ask = "Do you want to print all of the tags for PART  P1 ?";
  t.dialogs->expect(ask, msgbox::Yes);
  st.optimizer.MATERIAL_AXIS = 1;  // the second rail's printer
  PRINT_TAGS(st);
  ASSERT_EQ(labels->jobs.size(), 2u);
  EXPECT_EQ(jobQueues(), QStringList({"VRO2", "VRO2"}));

  // No: nothing printed. Labels off: said so, nothing printed.
  labels->jobs.clear();
  t.dialogs->expect(ask, msgbox::No);
  PRINT_TAGS(st);
  st.shell.params.PRINT_LABELS = 0;
  t.dialogs->expect(ask, msgbox::Yes).expect("Print Labels Has Been Turned Off.", msgbox::Ok);
  PRINT_TAGS(st);
  EXPECT_TRUE(labels->jobs.empty());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// On a two-rail machine the other rail steps on while the selection, or its question, waits,
// and its steps move MATERIAL_AXIS to it: the tags still go to the printer of the rail the
// selection was opened for. (They came out at the other rail's printer.)
TEST_F(Tags, OnTwoRailsTheTagsGoToThePrinterOfTheRailTheSelectionWasOpenedFor) {
  struct Case {
    const char* what;
    bool beforeThePress, duringTheQuestion;
  };
  const Case cases[] = {{"before PRINT TAGS is pressed", true, false},
                        {"while the question waits", false, true}};
  st.shell.machineRecord.DUAL = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    labels->jobs.clear();
    st.optimizer.MATERIAL_AXIS = 0;
    LIST_SELECT& screen = Show_Part_Selection(st);
    if (c.beforeThePress) st.optimizer.MATERIAL_AXIS = 1;
    t.dialogs->expect("Do you want to print all of the tags for PART  P1 ?", msgbox::Yes);
    t.dialogs->onAsk = [&](const DialogRequest&) {
      if (c.duringTheQuestion) st.optimizer.MATERIAL_AXIS = 1;
    };
    screen.findChild<QPushButton*>("sscmdPRINT_TAGS")->click();
    EXPECT_EQ(jobQueues(), QStringList({"VRO1", "VRO1"}));
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
  t.dialogs->onAsk = nullptr;
  delete st.optimizer.partSelectionScreen.data();
}

TEST_F(Tags, ABuild4WindowTagIsNumberedFromTheRowsOrder) {
  makeList("W4", {row("P1", "12.7", 1, 0)});
  ASSERT_TRUE(NGO(st, "W4"));
  st.shell.machineRecord.Mfg_Number = Build::Site4;
  st.shell.machineRecord.WND_LIST_MODE = 1;
  t.dialogs->expect("Do you want", msgbox::Yes);
  PRINT_TAGS(st);
  ASSERT_FALSE(labels->jobs.empty());
  EXPECT_TRUE(labels->jobs[0].bytes.contains("\"12.7\""));
}

TEST_F(Tags, APrinterThatRefusesStopsTheTagsWithPrinterError) {
  labels->missingQueues << "VRO1";
  t.dialogs->expect("Do you want", msgbox::Yes)
      .expect("Cannot open printer VRO1", msgbox::Ok)
      .expect("PRINTER ERROR", msgbox::Ok);
  PRINT_TAGS(st);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(labels->jobs.empty());
  EXPECT_NE(st.records.labelSink.get(), nullptr);  // the station's sink is back in place
}

// Tags written as files: the tag run and the tags printed around it share one count of the
// printer folder, so no two files take one number. (The run counted the folder on its own,
// and the tag printed after it took a number the run had used.)
TEST_F(Tags, TagsWrittenAsFilesTakeOneNumberEachAroundATagRun) {
  st.records.labelSink.reset();  // the station's printer settings decide
  t->settings.setValue("printer/folder", "labels");
  ASSERT_TRUE(WriteToPrntr(st, "N\r\nP1\r\n", "BEFORE", "LPT1"));
  t.dialogs->expect("Do you want", msgbox::Yes);
  PRINT_TAGS(st);
  ASSERT_TRUE(WriteToPrntr(st, "N\r\nP1\r\n", "AFTER", "LPT1"));
  EXPECT_TRUE(t.dialogs->allAnswered());
  QStringList numbers;
  for (const QString& file : QDir(t.path("labels")).entryList(QDir::Files, QDir::Name))
    numbers << file.section(' ', 0, 0);
  EXPECT_EQ(numbers, QStringList({"VRO1-000001", "VRO1-000002", "VRO1-000003", "VRO1-000004"}));
}

TEST_F(Tags, OnThePullReportBuildsTheButtonPrintsNoTags) {
  for (const qint16 build : {Build::Site2, Build::Site10, Build::Site100}) {
    st.shell.machineRecord.Mfg_Number = build;
    PRINT_TAGS(st);  // no question either
  }
  EXPECT_TRUE(labels->jobs.empty());
}

// Batch 1 of JOB is cut to the end, batch 2 is not.
struct BatchLog : ::testing::Test, PlanStation {
  void SetUp() override {
    makeList("JOB",
             {row("P1", "O1", 2, 2, "1"), row("P2", "O2", 2, 2, "1"), row("P1", "O3", 2, 1, "2")});
    st.cutlists.CURRENT_LIST = "JOB";
    Database db;
    ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
    db.close();
    ASSERT_EQ(Create_BATCH_TABLE(st), "BATCH_LOG");
    t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
  }
  QStringList logged() {
    Database db;
    EXPECT_TRUE(openStationDatabase(db, st, "OPTIONS.MDB"));
    QStringList out;
    auto q = db.select("SELECT BATCH, xTIME FROM BATCH_LOG ORDER BY rowid");
    while (q && q->next()) out << q->value(0).toString() + "@" + q->value(1).toString();
    return out;
  }
  QString lastBatchFile() { return QString::fromLatin1(t.read("Last_batch.txt")).trimmed(); }
  void check(QString batch, QString selected) { Batch_Check(st, batch, selected); }
};

TEST_F(BatchLog, ABatchIsLoggedOnceWhenTheSelectionLeavesItFinished) {
  check("", "1");  // the first selection is only remembered
  EXPECT_EQ(lastBatchFile(), "1");
  EXPECT_TRUE(logged().isEmpty());
  check("", "1");  // the same batch again
  EXPECT_TRUE(logged().isEmpty());
  check("", "2");  // on to batch 2: batch 1 is finished
  EXPECT_EQ(logged(), QStringList({"1@0905"}));
  EXPECT_EQ(lastBatchFile(), "2");
  check("", "1");  // leaving batch 2, which still has pieces to cut
  EXPECT_EQ(logged(), QStringList({"1@0905"}));
  check("1", "2");  // named: already in the log
  check("RECUTS", "2");
  EXPECT_EQ(logged(), QStringList({"1@0905"}));
  EXPECT_EQ(lastBatchFile(), "2");
}

}  // namespace
