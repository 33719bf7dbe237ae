/*
 * Follows label output from field data to a finished job. The first test covers the quoting and
 * the builder that assembles job lines; the others hand a text to WriteToPrntr and look at what
 * arrives. With a LabelRig the jobs stay in memory with their queue, title and bytes. The folder
 * tests take a plain TestStation instead, so the printer/folder setting decides and the files are
 * read back.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "records/epl2.h"
#include "records/label_print.h"
#include "records/label_rig.h"
#include "services/station.h"

// Quotes and backslashes gain a backslash in front, while each control character turns into one
// blank, so CR LF leaves two blanks and the field stays on its line.
TEST(Epl2, FieldDataCannotBreakOutOfItsQuotes) {
  const struct {
    const char* data;
    const char* quoted;
  } cases[] = {
      {"PLAIN 12", "\"PLAIN 12\""},     {"6\" SASH", "\"6\\\" SASH\""},
      {"A\\B\\", "\"A\\\\B\\\\\""},     {"A\r\nP999\r\n", "\"A  P999  \""},
      {"TAB\tBEL\x07", "\"TAB BEL \""}, {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Epl2Quoted(c.data), c.quoted) << c.data;

  // The builder puts an empty line before the header, quotes the data behind the given command
  // prefix, and ends with the copy count: print(2) becomes P2.
  Epl2Text t = Epl2Header({"N", "Q200,28"});
  t.field("A25,0,0,3,2,2,N,", "X\"\r\nY").print(2);
  EXPECT_EQ(t.text(), Job({"", "N", "Q200,28", "A25,0,0,3,2,2,N,\"X\\\"  Y\"", "P2"}));
}

TEST(WriteToPrntr, PortWordChoosesTheQueue) {
  const struct {
    const char* port;
    const char* queue;
  } cases[] = {{"LPT1", "VRO1"}, {"LPT2", "VRO2"}, {"lpt1", "VRO2"}, {"", "VRO2"}};
  // The port word is matched exactly: lower-case lpt1 and an empty word both land on the second
  // queue, like LPT2.
  LabelRig rig;
  for (const auto& c : cases) EXPECT_TRUE(WriteToPrntr(*rig, "N\r\n", "LABEL-1", c.port));
  ASSERT_EQ(rig.count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.queue(i), cases[i].queue) << cases[i].port;

  // The station's settings rename the queues.
  rig->settings.setValue("printer/queue1", "ZEBRA_A");
  rig->settings.setValue("printer/queue2", "ZEBRA_B");
  WriteToPrntr(*rig, "", "T", "LPT1");
  WriteToPrntr(*rig, "", "T", "LPT2");
  EXPECT_EQ(rig.queue(4), "ZEBRA_A");
  EXPECT_EQ(rig.queue(5), "ZEBRA_B");
  // An empty text is still one (empty) job, with its title.
  EXPECT_EQ(rig.jobs->jobs[4].bytes, QByteArray());
  EXPECT_EQ(rig.title(4), "T");
}

TEST(WriteToPrntr, MissingQueueIsToldAndNotReportedAsPrinted) {
  LabelRig rig;
  rig.write("DEBUG.txt", "");
  rig.jobs->missingQueues << "VRO2";
  rig.dialogs->expect("Cannot open printer VRO2", 1);
  EXPECT_FALSE(WriteToPrntr(*rig, "N\r\nP1\r\n", "LABEL-1", "LPT2"));
  EXPECT_EQ(rig.count(), 0);
  EXPECT_TRUE(rig.read("error.log").contains("VRO2")) << rig.read("error.log").toStdString();
  EXPECT_TRUE(WriteToPrntr(*rig, "N\r\n", "LABEL-1", "LPT1"));
}

TEST(WriteToPrntr, TextIsSentAsWindowsCodePageBytes) {
  LabelRig rig;
  WriteToPrntr(*rig, QString::fromUtf8("A\"1/2\u00bd\u00e9\r\n"), "J", "LPT1");
  // The half sign and the accented e must arrive as the single bytes BD and E9; UTF-8 would send
  // two bytes for each.
  EXPECT_EQ(rig.jobs->jobs.at(0).bytes, QByteArray("A\"1/2\xbd\xe9\r\n"));
}

TEST(WriteToPrntr, FolderSettingWritesOneFilePerJob) {
  TestStation t;  // no capturing sink: the settings decide
  t->settings.setValue("printer/folder", "labels");
  EXPECT_TRUE(WriteToPrntr(*t, "N\r\nP1\r\n", "LABEL-1", "LPT1"));
  EXPECT_TRUE(WriteToPrntr(*t, "N\r\nP2\r\n", "12/4\\A:B", "LPT2"));
  EXPECT_TRUE(WriteToPrntr(*t, "N\r\nP3\r\n", "LABEL-3", "LPT1"));
  const QStringList files = QDir(t.path("labels")).entryList(QDir::Files, QDir::Name);
  // Each queue counts its own files, so the third job is VRO1-000002. Slash, backslash and colon
  // in a title become underscores, which keeps the title within one file name.
  EXPECT_EQ(files, QStringList({"VRO1-000001 LABEL-1.prn", "VRO1-000002 LABEL-3.prn",
                                "VRO2-000001 12_4_A_B.prn"}));
  EXPECT_EQ(t.read("labels/VRO2-000001 12_4_A_B.prn"), "N\r\nP2\r\n");
}

// The folder's files are counted on from job to job; a file that another writer put in the
// folder under the next number is never replaced, the job takes the number after it.
TEST(WriteToPrntr, AFolderJobNeverReplacesAFileOfTheFolder) {
  TestStation t;
  t->settings.setValue("printer/folder", "labels");
  t.write("labels/VRO1-000007 OLD.prn", "old");
  // Numbering continues from the queue's highest number in the folder: after 7 comes 8, although 1
  // to 6 are free.
  EXPECT_TRUE(WriteToPrntr(*t, "N\r\nP1\r\n", "TAG", "LPT1"));
  t.write("labels/VRO1-000009 TAG.prn", "theirs");
  EXPECT_TRUE(WriteToPrntr(*t, "N\r\nP2\r\n", "TAG", "LPT1"));
  EXPECT_TRUE(WriteToPrntr(*t, "N\r\nP3\r\n", "TAG", "LPT1"));
  const QStringList files = QDir(t.path("labels")).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(files, QStringList({"VRO1-000007 OLD.prn", "VRO1-000008 TAG.prn", "VRO1-000009 TAG.prn",
                                "VRO1-000010 TAG.prn", "VRO1-000011 TAG.prn"}));
  EXPECT_EQ(t.read("labels/VRO1-000009 TAG.prn"), "theirs");
  EXPECT_EQ(t.read("labels/VRO1-000010 TAG.prn"), "N\r\nP2\r\n");
}
