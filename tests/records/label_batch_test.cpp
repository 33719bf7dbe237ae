/*
 * Checks the caption Get_Batch_Tag builds from a counter row in Corlath.mdb, and the labels it
 * prints when the batch is new. ini/SelectID.ini picks the row; ini/BATCH_TAG_QTY.ini holds the
 * label quantity and then the last batch printed, so it is both input and result. The last test
 * covers the text label by itself.
 */
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "records/label_batch.h"
#include "records/label_rig.h"
#include "services/station.h"

namespace {

// Corlath.mdb with one counter row, and the row's key in ini\SelectID.ini.
struct BatchRig : LabelRig {
  // `nextid` is one ahead of the current batch, so 42 gives Batch-41. A default QVariant stores
  // NULL instead.
  explicit BatchRig(const QVariant& nextid = 42) {
    Database db;
    EXPECT_TRUE(db.create(path("Corlath.mdb")));
    EXPECT_TRUE(db.createTable(
        "tblAutonum",
        {{"SelectID", ColumnType::Long}, {"nextid", ColumnType::Long}, {"Description"}}));
    EXPECT_TRUE(db.exec("INSERT INTO tblAutonum VALUES (17, ?, 'WINDOWS')", {nextid}));
    write("ini/SelectID.ini", "17\r\n");
  }
};

}  // namespace

TEST(BatchTag, CaptionOfTheCurrentBatch) {
  BatchRig rig;
  EXPECT_EQ(Get_Batch_Tag(*rig), "WINDOWS Batch-41");
  EXPECT_EQ(rig.count(), 0);  // no batch labels without BATCH_TAG_QTY.ini

  rig->shell.NETWORK_DOWN = -1;
  EXPECT_EQ(Get_Batch_Tag(*rig), "");
  // Left at -1, the flag would blank the captions below whatever the key was.
  rig->shell.NETWORK_DOWN = 0;

  rig.write("ini/SelectID.ini", "18\r\n");
  EXPECT_EQ(Get_Batch_Tag(*rig), "");  // no counter row
  rig.write("ini/SelectID.ini", "17 OR 1=1\r\n");
  EXPECT_EQ(Get_Batch_Tag(*rig), "");  // the key is a value, not SQL

  // A row without a number gives "N/A", while a missing row gives an empty caption.
  BatchRig noNumber{QVariant()};
  EXPECT_EQ(Get_Batch_Tag(*noNumber), "N/A");

  LabelRig bare;
  EXPECT_EQ(Get_Batch_Tag(*bare), "");  // a station without the batch counter
}

TEST(BatchTag, EachNewBatchPrintsItsLabelsOnce) {
  BatchRig rig;
  rig.write("ini/BATCH_TAG_QTY.ini", "2\r\n40\r\n");
  EXPECT_EQ(Get_Batch_Tag(*rig), "WINDOWS Batch-41");
  ASSERT_EQ(rig.count(), 1);
  // The quantity 2 travels in the closing P2, so two labels are still a single job.
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q200,12+0", "q800", "D6", "ZT", "A25,0,0,3,4,4,N,\"41\"", "P2"}));
  EXPECT_EQ(rig.title(0), "LABEL-2");
  EXPECT_EQ(rig.read("ini/BATCH_TAG_QTY.ini"), "2\r\n41\r\n");
  // The file now names batch 41, so the same caption comes back without another job.
  EXPECT_EQ(Get_Batch_Tag(*rig), "WINDOWS Batch-41");
  EXPECT_EQ(rig.count(), 1);

  // Only the quantity line: the first batch seen is printed.
  BatchRig first;
  first.write("ini/BATCH_TAG_QTY.ini", "1\r\n");
  Get_Batch_Tag(*first);
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(first.read("ini/BATCH_TAG_QTY.ini"), "1\r\n41\r\n");
}

TEST(BatchTag, BatchIsRecordedOnlyWhenItsLabelPrinted) {
  BatchRig off;
  off->shell.params.PRINT_LABELS = 0;
  off.write("ini/BATCH_TAG_QTY.ini", "2\r\n40\r\n");
  EXPECT_EQ(Get_Batch_Tag(*off), "WINDOWS Batch-41");
  EXPECT_EQ(off.count(), 0);
  EXPECT_EQ(off.read("ini/BATCH_TAG_QTY.ini"), "2\r\n40\r\n");

  BatchRig refused;
  refused.jobs->missingQueues << "VRO1";
  refused.write("ini/BATCH_TAG_QTY.ini", "2\r\n40\r\n");
  // The answer is set up before the call because the message appears during it.
  refused.dialogs->expect("Cannot open printer VRO1", 1);
  EXPECT_EQ(Get_Batch_Tag(*refused), "WINDOWS Batch-41");
  // With 40 still on record, batch 41 counts as new and can be printed later.
  EXPECT_EQ(refused.read("ini/BATCH_TAG_QTY.ini"), "2\r\n40\r\n");

  // A quantity line no label count can hold (it wrapped to 4464 labels): nothing printed.
  BatchRig damaged;
  // 70000 - 65536 = 4464 is what a 16-bit count would keep.
  damaged.write("ini/BATCH_TAG_QTY.ini", "70000\r\n40\r\n");
  EXPECT_EQ(Get_Batch_Tag(*damaged), "N/A");
  EXPECT_EQ(damaged.count(), 0);
  EXPECT_EQ(damaged.read("ini/BATCH_TAG_QTY.ini"), "70000\r\n40\r\n");
}

TEST(TextLabel, QuoteAndLineBreakStayInOneField) {
  LabelRig rig;
  EXPECT_TRUE(Print_Text_Label(*rig, "6\"F\r\nX", 1));
  // The quote gets a backslash, or it would end the field early; CR and LF become one space each,
  // hence the two spaces before X.
  EXPECT_EQ(JobLines(rig.text(0))[6], "A25,0,0,3,4,4,N,\"6\\\"F  X\"");
  rig->shell.params.PRINT_LABELS = 0;
  EXPECT_FALSE(Print_Text_Label(*rig, "X", 1));
  EXPECT_EQ(rig.count(), 1);
}
