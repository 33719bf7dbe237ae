#include <gtest/gtest.h>

#include "optimizer/drop_stock.h"
#include "optimizer/rack_edits.h"
#include "optimizer/stock_upload.h"
#include "rack_fixture.h"
#include "services/dialogs.h"

namespace {

using RackEdits = RackFixture;

TEST_F(RackEdits, EditedSlotValuesAreCheckedBeforeTheyAreSaved) {
  struct Case {
    const char* column;
    QString typed;
    bool metric;
    QVariant saved;  // null: refused
  };
  const std::vector<Case> cases{
      {"NAME", "p1", false, "P1"},
      {"FINISH", "white", false, "WHITE"},
      {"BIN_NUMBER", "3.0", false, 3},
      {"SLOT", "2abc", false, 2},
      {"LENGTH", "12.35", false, 12.3},
      {"LENGTH", "12.36", false, 12.4},
      {"LENGTH", "0", false, 0.0},
      {"LENGTH", "1000.9", true, 1000.0},
      {"LENGTH", "999.96", true, 1000.0},
      {"QTY", "2 3/4", false, 3},
      {"QTY", "0", false, 0},
      {"QTY", "-1", false, {}},
      {"QTY", "40000", false, {}},
      {"Preference", "7", false, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.typed.toStdString());
    st.shell.params.METRIC = c.metric ? -1 : 0;
    if (c.saved.isNull()) t.dialogs->expect("Invalid Quantity!", msgbox::Ok);
    const auto checked = Check_Slot_Value(st, c.column, c.typed);
    ASSERT_EQ(checked.has_value(), !c.saved.isNull());
    if (checked) EXPECT_EQ(checked->toString(), c.saved.toString());
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
  // A length written with a fraction is its decimal (its blank skipped, it read as 481).
  st.shell.params.METRIC = 0;
  EXPECT_EQ(Check_Slot_Value(st, "LENGTH", "48 1/2")->toString(), "48.5");
  EXPECT_EQ(Check_Slot_Value(st, "NAME", " p1 ")->toString(), "P1");
}

// A slot's tag whose part holds the tag record's separator "~": the slot, bin, length and
// finish print in their places (the part's second half printed as the quantity and every later
// field one along: the slot as the bin, the length as the slot, the finish as the length).
TEST_F(RackEdits, SlotTagOfAPartHoldingATildeKeepsItsFields) {
  makeRack("R1", {{2, 3, "P~1", "WHITE", 1, 36.54}});
  st.shell.params.PRINT_LABELS = -1;
  Print_Slot_Tag(st, "R1", 1);
  ASSERT_EQ(labels->jobs.size(), 1u);
  const QByteArray tag = labels->jobs[0].bytes;
  for (const char* field : {"\"DROP - R1\"", "\"P 1\"", "\"36.5\"", "\"BIN:2  SLOT:3\"", "WHITE  "})
    EXPECT_TRUE(tag.contains(field)) << field << "\n" << tag.toStdString();
  EXPECT_TRUE(tag.contains("\r\nP1\r\n")) << "one tag";
}

TEST_F(RackEdits, CreateRackMakesEveryBinAndSlotInOrderOrEndsOnCancel) {
  t.dialogs->expect("Enter the Bin Name", msgbox::Ok, "RACK_1 A-B")
      .expect("Enter the Number of Bins", msgbox::Ok, "10")
      .expect("Enter the number of Parts per Bin", msgbox::Ok, "2");
  EXPECT_EQ(CREATE_RACK(st), "RACK1AB");
  const QStringList rows = contents("RACK1AB");
  ASSERT_EQ(rows.size(), 20);
  EXPECT_EQ(rows.mid(0, 3), (QStringList{"1/1   0 0 0", "1/2   0 0 0", "2/1   0 0 0"}));
  EXPECT_EQ(rows[19], "10/2   0 0 0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM RACK1AB WHERE Acceptable_Products = 'ALL' AND "
                   "Preference = 1 AND Min_Size = 12 AND Max_Size = 144")
                .toInt(),
            20);
  EXPECT_EQ(t.dialogs->seen()[1].defaultText, "10");
  EXPECT_EQ(t.dialogs->seen()[2].defaultText, "2");

  // Cancel, or a count of 0, at any question ends the command with nothing made.
  t.dialogs->expect("Enter the Bin Name", msgbox::Cancel);
  EXPECT_EQ(CREATE_RACK(st), "");
  t.dialogs->expect("Enter the Bin Name", msgbox::Ok, "R2")
      .expect("Enter the Number of Bins", msgbox::Ok, "0");
  EXPECT_EQ(CREATE_RACK(st), "");
  t.dialogs->expect("Enter the Bin Name", msgbox::Ok, "R2")
      .expect("Enter the Number of Bins", msgbox::Ok, "3")
      .expect("Enter the number of Parts per Bin", msgbox::Cancel);
  EXPECT_EQ(CREATE_RACK(st), "");
  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  EXPECT_EQ(List_Racks(db), QStringList{"RACK1AB"});
}

// A rack made under the name STOCK holds mill stock: its slots accepted ALL, every drop was
// filed into it, and the screen refused to change its products for its name.
TEST_F(RackEdits, CreateRackNamedStockMakesAStockRack) {
  makeRack("DROPS", {{1, 1}});
  t.dialogs->expect("Enter the Bin Name", msgbox::Ok, "stock")
      .expect("Enter the Number of Bins", msgbox::Ok, "2")
      .expect("Enter the number of Parts per Bin", msgbox::Ok, "1");
  ASSERT_EQ(CREATE_RACK(st), "stock");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock WHERE Acceptable_Products = 'STOCK'").toInt(), 2);
  st.shell.params.CUR_PART_NAME[0] = "P1";
  Sort_DropBins(st, 0);
  EXPECT_EQ(st.optimizer.drops.rail[0].List2.items, QStringList{"DROPS"});
  EXPECT_EQ(GET_STOCK_BIN_TABLES(st), "stock,");
}

// The largest counts are taken whole (a bin counter of 16 bits never passed 32767 and ran
// on for ever); a size beyond the slots a rack holds is refused before anything is made.
TEST_F(RackEdits, CreateRackTakesTheLargestCountsAndRefusesMoreSlots) {
  const struct {
    const char* bins;
    const char* perBin;
    int rows;  // 0: refused
  } cases[] = {{"32767", "1", 32767},
               {"1", "32767", 32767},
               {"1000", "1000", 0},
               {"32767", "32767", 0},
               {"182", "181", 0}};
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bins) + " x " + c.perBin);
    const QString name = "R" + QString::number(++made);
    t.dialogs->expect("Enter the Bin Name", msgbox::Ok, name)
        .expect("Enter the Number of Bins", msgbox::Ok, c.bins)
        .expect("Enter the number of Parts per Bin", msgbox::Ok, c.perBin);
    if (c.rows == 0) t.dialogs->expect("A RACK HOLDS AT MOST 32767 SLOTS", msgbox::Ok);
    EXPECT_EQ(CREATE_RACK(st), c.rows ? name : QString());
    EXPECT_TRUE(t.dialogs->allAnswered());
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    EXPECT_EQ(List_Racks(db).contains(name), c.rows != 0);
    if (c.rows) {
      EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + name).toInt(), c.rows);
      EXPECT_EQ(db.scalar("SELECT MAX(BIN_NUMBER) * 100000 + MAX(SLOT) FROM " + name).toLongLong(),
                QString(c.bins).toLongLong() * 100000 + QString(c.perBin).toLongLong());
    }
  }
}

TEST_F(RackEdits, AcceptedProductsAreWholeEntries) {
  EXPECT_EQ(Accepted_Products_Text({"P100", "ALL", "P200"}), "ALL");
  EXPECT_EQ(Accepted_Products_Text({"P100", "P200"}), "P100,P200,");
  EXPECT_EQ(Selected_Products("P100, P200"), (QStringList{"P100", "P200"}));
  EXPECT_EQ(Selected_Products("STOCK,"), QStringList{"STOCK"});

  makeRack("R1", {{1, 1, "P100", "", 1, 40},
                  {1, 2, "P300", "", 1, 40},
                  {2, 1, "XP100", "", 1, 40},
                  {2, 2, "_"},
                  {3, 1, " "},
                  {3, 2, "-"},
                  {4, 1, "P300", "", 1, 50}});
  t.dialogs->expect("This rack contains additional parts", msgbox::Yes);
  EXPECT_EQ(CHECK_FOR_DROPS_NOT_IN_LIST(st, "R1", "P100,P200,"), "P100,P200,P300,XP100,");
  t.dialogs->expect("This rack contains additional parts", msgbox::No);
  EXPECT_EQ(CHECK_FOR_DROPS_NOT_IN_LIST(st, "R1", "P100,P200,"), "P100,P200,");
  EXPECT_EQ(CHECK_FOR_DROPS_NOT_IN_LIST(st, "R1", "P100,P300,XP100,"), "P100,P300,XP100,");

  t.dialogs->expect("set to store STOCK parts only", msgbox::Ok);
  EXPECT_TRUE(Products_Locked(st, "MYSTOCK", "ALL"));
  t.dialogs->expect("set to store STOCK parts only", msgbox::Ok);
  EXPECT_TRUE(Products_Locked(st, "R1", "STOCK,"));
  EXPECT_FALSE(Products_Locked(st, "R1", "STOCKADE,"));
}

TEST_F(RackEdits, SettingsGoIntoEverySlotAndClearReservations) {
  makeRack("R1", {{1, 1, "P1", "", 1, 40, 2}, {1, 2}, {2, 1}});
  const RackSettingsEdit edit{"P1,", "3", "24.4", "120"};
  EXPECT_EQ(Write_Rack_Settings(st, "R1", edit), SettingsWrite::Written);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM R1 WHERE Acceptable_Products = 'P1,' AND Preference = 3 "
                   "AND Min_Size = 24 AND Max_Size = 120 AND Delta_Height = 0")
                .toInt(),
            3);
  exec("UPDATE R1 SET Delta_Height = 1 WHERE BIN_NUMBER = 2");
  EXPECT_EQ(Write_Rack_Settings(st, "R1", edit), SettingsWrite::Written);
  EXPECT_EQ(scalar("SELECT SUM(Delta_Height) FROM R1").toInt(), 0);
  EXPECT_EQ(Write_Rack_Settings(st, "R1", edit), SettingsWrite::Unchanged);
  // Drop sizes typed with a fraction are taken as their nearest whole inches.
  EXPECT_EQ(Write_Rack_Settings(st, "R1", {"P1,", "3", "24 3/4", "130 1/4"}),
            SettingsWrite::Written);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM R1 WHERE Min_Size = 25 AND Max_Size = 130").toInt(), 3);
  makeRack("EMPTY", {});
  EXPECT_EQ(Write_Rack_Settings(st, "EMPTY", edit), SettingsWrite::NoRows);

  // A drop size box left empty or holding no number writes nothing (a maximum of 0 would
  // turn every drop away), nor does a preference beyond the column (40000 came back below 0
  // and put the rack first) or one that is no number (read as 0 or as its leading digits).
  const QStringList before = contents("R1");
  for (const RackSettingsEdit& bad :
       {RackSettingsEdit{"P1,", "3", "24", ""}, RackSettingsEdit{"P1,", "3", " ", "120"},
        RackSettingsEdit{"P1,", "3", "24", "abc"}, RackSettingsEdit{"P1,", "40000", "24", "120"},
        RackSettingsEdit{"P1,", "LAST", "24", "120"},
        RackSettingsEdit{"P1,", "2,5", "24", "120"}}) {
    SCOPED_TRACE((bad.preference + "/" + bad.minSize + "/" + bad.maxSize).toStdString());
    EXPECT_EQ(Write_Rack_Settings(st, "R1", bad), SettingsWrite::Refused);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM R1 WHERE Min_Size = 25 AND Max_Size = 130").toInt(), 3);
  }
  EXPECT_EQ(contents("R1"), before);
}

TEST_F(RackEdits, StockInventoryExportThenImportLeavesTheRackAsItWas) {
  QString name = "STOCK";
  ASSERT_EQ(Create_DROPBIN(st, name), "STOCK");
  const QByteArray file = "1,P1,WHITE,144,30,\r\n2,P1,WHITE,143.25,5,\r\n3,P2,,192,1,";
  t.write("UPLOAD.CSV", file);
  ASSERT_TRUE(Import_Stock_Inventory(st));  // the last line counts without its CR LF
  // A length in hundredths is cut down to the tenth the racks hold: a stick of 143.25 was
  // planned but never found in its slot nor taken out of the rack.
  const QStringList imported = contents("STOCK");
  EXPECT_EQ(imported,
            (QStringList{"1/1 P1 WHITE 30 144 0", "2/1 P1 WHITE 5 143.2 0", "3/1 P2  1 192 0"}));

  t.dialogs->expect("EXPORT COMPLETE", msgbox::Ok);
  ASSERT_TRUE(Export_Stock_Inventory(st));
  EXPECT_EQ(t.read("UPLOAD.CSV"), "1,P1,WHITE,144,30,\r\n2,P1,WHITE,143.2,5,\r\n3,P2,,192,1,\r\n");
  RailWork& w = st.run.rail[0];
  st.shell.params.CUR_PART_NAME[0] = "P1";
  w.lst_BinName.fill({"STOCK"});
  w.lst_Qty.fill({"1"});
  w.lst_FINISH.fill({"WHITE"});
  for (RailList* l : {&w.lst_BinName, &w.lst_Qty, &w.lst_FINISH}) l->select(0);
  Remove_Drop(st, 0, 143.2f);
  EXPECT_EQ(contents("STOCK")[1], "2/1 P1 WHITE 4 143.2 0");
  t.write("UPLOAD.CSV", file);
  const QByteArray exported = "1,P1,WHITE,144,30,\r\n2,P1,WHITE,143.2,5,\r\n3,P2,,192,1,\r\n";
  ASSERT_TRUE(Import_Stock_Inventory(st));
  EXPECT_EQ(contents("STOCK"), imported);
  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM STOCK WHERE Acceptable_Products = 'STOCK' AND "
                      "Preference = 1 AND SLOT = 1")
                .toInt(),
            3);
  db.close();
  t.dialogs->expect("EXPORT COMPLETE", msgbox::Ok);
  ASSERT_TRUE(Export_Stock_Inventory(st));
  EXPECT_EQ(t.read("UPLOAD.CSV"), exported);

  // The file saved again by a spreadsheet as UTF-8: its byte-order mark is no part of bin 1.
  t.write("UPLOAD.CSV", "\xEF\xBB\xBF" + file);
  ASSERT_TRUE(Import_Stock_Inventory(st));
  EXPECT_EQ(contents("STOCK"), imported);
}

// The inventory file saved by a spreadsheet in UTF-8 without the byte-order mark: its names
// read as written (each accented letter came in as two, so the slot held a part no list
// names).
TEST_F(RackEdits, StockInventoryInUtf8WithoutItsMarkReadsAsWritten) {
  QString name = "STOCK";
  ASSERT_EQ(Create_DROPBIN(st, name), "STOCK");
  for (const QByteArray& file : {QByteArray("1,FEN\xC3\x8ATRE,BLANC,144,30,\r\n"),
                                 QByteArray("1,FEN\xCATRE,BLANC,144,30,\r\n")}) {
    t.write("UPLOAD.CSV", file);
    ASSERT_TRUE(Import_Stock_Inventory(st));
    EXPECT_EQ(contents("STOCK").value(0), QString::fromUtf8("1/1 FEN\u00CATRE BLANC 30 144 0"))
        << file.data();
  }
}

// The stock rack as made has two slots per bin: the file names no slot, and the slots come
// back in the order they went out.
TEST_F(RackEdits, StockInventoryRoundTripKeepsEverySlot) {
  QString name = "STOCK";
  ASSERT_EQ(Create_DROPBIN(st, name), "STOCK");
  exec(
      "UPDATE STOCK SET NAME = 'P1', FINISH = 'WHITE', QTY = 30, LENGTH = 144 "
      "WHERE BIN_NUMBER = 1 AND SLOT = 2");
  exec(
      "UPDATE STOCK SET NAME = 'P2', FINISH = 'WHITE', QTY = 4, LENGTH = 192 "
      "WHERE BIN_NUMBER = 2 AND SLOT = 1");
  const QStringList before = contents("STOCK");
  ASSERT_EQ(before.size(), 40);
  t.dialogs->expect("EXPORT COMPLETE", msgbox::Ok);
  ASSERT_TRUE(Export_Stock_Inventory(st));
  ASSERT_TRUE(Import_Stock_Inventory(st));
  EXPECT_EQ(contents("STOCK"), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT DISTINCT BIN_NUMBER, SLOT FROM STOCK)").toInt(),
            40);

  // Lines of one bin apart in a hand-made file still take its next slots.
  t.write("UPLOAD.CSV", "1,P1,WHITE,144,3,\r\n2,P1,WHITE,144,1,\r\n1,P2,WHITE,192,2,\r\n");
  ASSERT_TRUE(Import_Stock_Inventory(st));
  EXPECT_EQ(contents("STOCK"),
            (QStringList{"1/1 P1 WHITE 3 144 0", "2/1 P1 WHITE 1 144 0", "1/2 P2 WHITE 2 192 0"}));
}

TEST_F(RackEdits, ABadLineStopsTheImportAndChangesNothing) {
  makeRack("STOCK", {{1, 1, "P1", "WHITE", 30, 144}}, {"STOCK"});
  const QStringList before = contents("STOCK");
  const std::vector<std::pair<QByteArray, QString>> files{
      {"1,P1,WHITE,144,3,\r\n2,P1,WHITE,12x,1,\r\n", "LINE 2 OF UPLOAD.CSV"},
      {"1,P1,WHITE,144,3\r\n\r\n2,A,B,WHITE,12,1,\r\n", "LINE 3 OF UPLOAD.CSV"},
      {"1,P1,WHITE,144,-3,\r\n", "LINE 1 OF UPLOAD.CSV"},
      {"1.5,P1,WHITE,144,3,\r\n", "LINE 1 OF UPLOAD.CSV"}};
  for (const auto& [file, message] : files) {
    SCOPED_TRACE(message.toStdString());
    t.write("UPLOAD.CSV", file);
    t.dialogs->expect(message, msgbox::Ok);
    EXPECT_FALSE(Import_Stock_Inventory(st));
    EXPECT_EQ(contents("STOCK"), before);
  }
  QFile::remove(t.path("UPLOAD.CSV"));
  t.dialogs->expect("UPLOAD.CSV WAS NOT FOUND", msgbox::Ok);
  EXPECT_FALSE(Import_Stock_Inventory(st));
  EXPECT_EQ(contents("STOCK"), before);
}

}  // namespace
