#include <gtest/gtest.h>

#include "common/test_station.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/order_database.h"
#include "merge_fixtures.h"

TEST(OrderDatabase, WithoutACommandTheFunctionIsNotAvailable) {
  TestStation t;
  t.dialogs->expect("\"CreateBatchID\" DID NOT RUN.\nTHE ORDER DATABASE IS NOT AVAILABLE",
                    msgbox::Ok);
  EXPECT_FALSE(CALL_ACCESS_FUNCTION(*t, "CreateBatchID", {}, "7"));
}

TEST(OrderDatabase, RunsTheCommandWithItsArgumentsAndNoShell) {
  TestStation t;
  const QString calls = orderDatabaseCommand(t);
  EXPECT_TRUE(CALL_ACCESS_FUNCTION(*t, "CreateBatchID", {}, "7"));
  EXPECT_TRUE(CALL_ACCESS_FUNCTION(*t, "ORDER", t.path("MERGE.MDB"), "1234"));
  EXPECT_TRUE(CALL_ACCESS_FUNCTION(*t, "UpdateBinLocation", {}, {}));
  EXPECT_EQ(QString(t.read(calls)), t.path("Corlath.mdb") + " CreateBatchID 7\n" +
                                        t.path("MERGE.MDB") + " ORDER 1234\n" +
                                        t.path("Corlath.mdb") + " UpdateBinLocation\n");

  // An order number that is not a number is never handed on.
  t.dialogs->expect("\"12; rm x\" IS NOT A NUMBER", msgbox::Ok);
  EXPECT_FALSE(CALL_ACCESS_FUNCTION(*t, "ORDER", {}, "12; rm x"));
  EXPECT_EQ(t.read(calls).count('\n'), 3);

  orderDatabaseCommand(t, 3);
  t.dialogs->expect("ENDED WITH CODE 3", msgbox::Ok);
  EXPECT_FALSE(CALL_ACCESS_FUNCTION(*t, "ORDER", {}, "5"));
}

// Build code 10, machine type 2: the operator's order number goes to the order database.
TEST(OrderDatabase, ImportButtonLooksUpTheTypedOrder) {
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 10;
  t->shell.machineRecord.Machine_TYPE = 2;
  const QString calls = orderDatabaseCommand(t);
  t.dialogs->expect("ENTER ORDER NUMBER", msgbox::Ok, "4711");
  MergeCutlist_Click(*t);
  EXPECT_EQ(QString(t.read(calls)), t.path("MERGE.MDB") + " ORDER 4711\n");
  // It is asked on the on-screen keypad, which the touch screen and the wedge type into (a
  // plain input box took only a keyboard's keys).
  ASSERT_FALSE(t.dialogs->seen().empty());
  EXPECT_EQ(t.dialogs->seen().front().kind.toStdString(), "KEYPAD");
}
