/*
 * Pins the exact EPL2 text of the further label layouts, along with the job title and the printer
 * queue. A test calls a print function on a LabelRig's station and reads the recorded jobs back by
 * index; Job builds the expected text from lines, and JobLines splits a text where a single line
 * matters. Time 09:05, the date 12/14/2026 and the name ACME are not among the arguments but come
 * from the rig's station. The remaining tests cover number ranges, identifiers of odd length,
 * reprints, missing fields or queues, and quotes in data.
 */
#include <gtest/gtest.h>

#include <functional>

#include "records/label_layouts_more.h"
#include "records/label_rig.h"
#include "services/station.h"

namespace {

struct LayoutCase {
  const char* name;
  // Takes the station alone; the lambda fixes the data and the port, so that one loop can run
  // layouts with different signatures.
  std::function<void(Station&)> print;
  QString text;
  const char* title;
  // The queue expected for the port in the lambda: LPT1 leads to VRO1 and LPT2 to VRO2.
  const char* queue;
};

}  // namespace

// Whole label texts of representative layouts: the shared start, the member's setup and
// fields in order, the copies line, the job name and the queue its port word selects.
TEST(FurtherLabels, LayoutsComposeTheirWholeText) {
  // The first, empty line in the expected texts is the line break a job starts with. Titles carry
  // the full identifier even where the label shortens it: the header without a package prints 2345
  // but is titled 12345.
  const LayoutCase cases[] = {
      {"wood buck", [](Station& st) { PrntWoodBuckLabel(st, "LPT2"); },
       Job({"", "N", "Q600,40+0", "q810", "S2", "D6", "ZT", "A70,200,0,4,5,6,N,\"WOODBUCK\"",
            "P1"}),
       "WOODBUCK", "VRO2"},
      {"stock order", [](Station& st) { PrntStkOrderLabel(st, "A123", "7", "55", "3", "LPT1"); },
       Job({"", "N", "Q600,40+0", "q810", "S2", "D1", "ZT", "A10,0,0,4,4,5,N,\"Z:7\"",
            "A450,0,0,3,3,4,N,\"12/14/2026\"", "A60,150,0,4,3,3,N,\"Order # A123\"",
            "A60,250,0,4,3,3,N,\"Store # 55\"", "A60,350,0,4,3,3,N,\"Pallet # 3\"", "P1"}),
       "A123", "VRO1"},
      {"pallet, customer cut to 16",
       [](Station& st) {
         // The customer has 20 letters and the label keeps the first 16, A to P. Order 9001 and
         // pallet 2 are joined to "9001-2" for both the bar code and the title.
         PrntPalletLabel(st, "4", "9001", "2", "ABCDEFGHIJKLMNOPQRST", "C77", "LPT1");
       },
       Job({"", "N", "Q600,40+0", "q810", "S4", "D6", "ZT", "A15,0,0,4,4,5,N,\"Z:4\"",
            "B305,0,0,3,2,5,100,N,\"9001-2\"", "A300,115,0,3,3,3,N,\"9001\"",
            "A15,200,0,4,3,2,N,\"ABCDEFGHIJKLMNOP\"", "A15,300,0,4,3,2,N,\"C77\"",
            "A115,400,0,4,4,5,N,\"PALLET 2\"", "P1"}),
       "9001-2", "VRO1"},
      {"order", [](Station& st) { PrntOrderLabel(st, "O55", "LPT1"); },
       Job({"", "N", "Q600,40+0", "q810", "S2", "D6", "ZT", "B250,400,0,3,2,5,100,N,\"O55\"",
            "A70,200,0,4,5,6,N,\"O55\"", "A275,100,0,3,3,3,N,\"09:05\"", "P1"}),
       "O55", "VRO1"},
      {"header without package, last four of the order",
       [](Station& st) { PrntHeaderLabel(st, "12345", "PL9", "6", "", "LPT1"); },
       Job({"", "N", "Q600,40+0", "q810", "S4", "D6", "R90,50", "ZT", "A105,75,0,3,3,4,N,\"PL9\"",
            "A110,200,0,5,3,3,N,\"2345\"", "A200,375,0,3,3,3,N,\"QTY: 6\"", "P1"}),
       "12345", "VRO1"},
      {"header with package",
       [](Station& st) { PrntHeaderLabel(st, "12345", "PL9", "6", "PK1", "LPT1"); },
       Job({"", "N", "Q600,40+0", "q810", "S4", "D6", "R90,50", "ZT", "A90,50,0,3,3,4,N,\"PL9\"",
            "B90,130,0,3,2,5,100,B,\"PK1\"", "A90,275,0,4,4,6,N,\"12345\"", "P1"}),
       "12345", "VRO1"},
      {"UPC, empty second barcode left out",
       [](Station& st) { PrntUPCLabel(st, "012345678905", "", "036000291452", "LPT2"); },
       Job({"", "N", "Q600,40+0", "q810", "S2", "D9", "ZT",
            "B200,20,0,UA0,2,5,100,B,\"012345678905\"", "B200,350,0,UA0,2,5,100,B,\"036000291452\"",
            "P1"}),
       "012345678905", "VRO2"},
      {"stock, reprint",
       [](Station& st) {
         PrntStockLabel(st, {"800", "2", "PL", "4", "1", "SMITH", "012345678905", "12/01", "SC"},
                        "LPT1", true);
       },
       Job({"", "N", "Q600,40+0", "q810", "S2", "D6", "ZT", "A15,30,0,4,1,1,N,\"800.2\"",
            "B300,30,0,3,2,5,100,N,\"800.2.1\"", "A15,60,0,4,1,1,N,\"PL\"",
            "A100,60,0,4,1,1,N,\"4\"", "A15,90,0,2,1,1,N,\"SMITH\"",
            "B15,195,0,UA0,2,2,110,B,\"012345678905\"", "A130,340,0,2,1,1,N,\"12/01    09:05\"",
            "A15,400,0,4,5,6,N,\"SC\"", "A400,245,0,4,3,3,N,\"R\"", "P1"}),
       "800.2.1", "VRO1"},
      {"KX barcode",
       [](Station& st) {
         // The bar code is the second comma item, "SER99~x~AB^CD", whole. ORD7 stands between the
         // last two tildes; WX123 is divided into WX, printed behind the order, and 123 on its own
         // line. Cutting at the carets yields E as the third piece, and 36X48 becomes width 36 and
         // height 48.
         PrintKXBARCODE(st, "K1,SER99~x~AB^CD,b,c^E^F,WX123,e,f,36X48,~ORD7~", "LPT2");
       },
       Job({"", "N", "Q200,24+0", "q810", "S4", "D6", "ZT", "B180,0,0,1,2,2,75,N,\"SER99~x~AB^CD\"",
            "A20,80,0,3,2,2,N,\"ORD7  WX\"", "A350,80,0,3,2,2,N,\"CD\"",
            "A20,155,0,3,1,1,N,\"ACME 12/14/26\"", "A20,120,0,2,2,2,N,\"123\"",
            "A350,120,0,2,2,2,N,\"E\"", "A350,155,0,3,1,1,N,\"NET W 36  H 48\"", "P1"}),
       "ORD7-0", "VRO2"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case keeps index 0 pointing at that case's own job.
    LabelRig rig;
    c.print(*rig);
    // Stops the test before the lines below ask for a job that was never recorded.
    ASSERT_EQ(rig.count(), 1);
    EXPECT_EQ(rig.text(0), c.text);
    EXPECT_EQ(rig.title(0), c.title);
    EXPECT_EQ(rig.queue(0), c.queue);
  }
}

// Both ends of the range are included, so 7 to 9 gives three jobs, and numbers are padded with
// zeros to four digits.
TEST(FurtherLabels, CartBarcodesOneCommandLabelPerNumber) {
  LabelRig rig;
  PrntCartBarcodeLabel(*rig, 7, 9);
  ASSERT_EQ(rig.count(), 3);
  const char* numbers[] = {"0007", "0008", "0009"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rig.queue(i), "VRO1");
    EXPECT_EQ(rig.title(i), numbers[i]);
    EXPECT_EQ(JobLines(rig.text(i))[7], QString("B50,200,0,3,2,5,100,B,\"%1\"").arg(numbers[i]));
  }
  PrntCartBarcodeLabel(*rig, 9, 7);
  // The largest 16-bit number as the end of the range: a 16-bit counter stepped past it would wrap
  // to a negative value and never finish. Its five digits are also printed without being cut to
  // four.
  PrntCartBarcodeLabel(*rig, 32767, 32767);
  ASSERT_EQ(rig.count(), 4);  // none for a range that runs backwards
  EXPECT_EQ(rig.title(3), "32767");
}

// The upper-case form goes into the job title as well as the bar code.
TEST(FurtherLabels, CommandLabelIsUpperCaseAndOnTheLabel) {
  LabelRig rig;
  PrntCMDLabel(*rig, "cut all", "LPT2");
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0), Job({"", "N", "Q600,40+0", "q810", "S2", "D9", "ZT",
                              "B50,200,0,3,2,5,100,B,\"CUT ALL\"", "P1"}));
  EXPECT_EQ(rig.title(0), "CUT ALL");
  EXPECT_EQ(rig.queue(0), "VRO2");
}

// The first two characters are the station and the last two the pallet, with the order between
// them. Ten characters leave six for the order and eleven leave seven. With twelve or none the
// three texts stay blank, yet the label is still printed.
TEST(FurtherLabels, PackageIdentifierIsCutByItsLength) {
  struct {
    const char* id;
    const char *station, *order, *pallet;
  } cases[] = {
      {"0112345607", "01", "123456", "07"},
      {"01123456708", "01", "1234567", "08"},
      {"011234567089", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    LabelRig rig;
    PrntPkgLabel(*rig, c.id, "LPT1");
    ASSERT_EQ(rig.count(), 1);
    // The bar code carries the identifier whole, even when it cannot be cut. The pointers from
    // qPrintable live only until the end of this statement, so they must not be moved into
    // variables before it.
    EXPECT_EQ(rig.text(0),
              Job({"", "N", "Q600,40+0", "q810", "S2", "D6", "ZT",
                   qPrintable(QString("B240,10,0,3,2,5,100,N,\"%1\"").arg(c.id)),
                   qPrintable(QString("A35,200,0,4,3,3,N,\"Station # %1\"").arg(c.station)),
                   qPrintable(QString("A35,300,0,4,3,3,N,\"Order # %1\"").arg(c.order)),
                   qPrintable(QString("A35,400,0,4,3,3,N,\"Pallet # %1\"").arg(c.pallet)), "P1"}));
    EXPECT_EQ(rig.title(0), c.id);
  }
}

TEST(FurtherLabels, ReprintFlagPrintsR) {
  auto customLine = [](LabelRig& rig) { return JobLines(rig.text(0))[15]; };
  // Filled by position, so reordering the members of CustomLabelFields would silently move the
  // values. "O1", "2" and the eighth value, "1", form "O1.2.1"; the customer name of 18 characters
  // is cut to 16 and ends in "LO".
  CustomLabelFields custom{
      "3",   "O1",    "2",   "NF",    "DH",    "S100", "P-9", "1", "7", "10", "CUSTOMER NAME LONG",
      "PO5", "36X48", "MON", "12/20", "WHITE", "ALT"};
  {
    LabelRig rig;
    PrntCustomLabel(*rig, custom, "LPT1");  // the flag left out
    ASSERT_EQ(rig.count(), 1);
    EXPECT_EQ(rig.text(0), Job({"",
                                "N",
                                "Q600,40+0",
                                "q810",
                                "S4",
                                "D6",
                                "ZT",
                                "A15,0,0,3,3,3,N,\"Z:3\"",
                                "A15,70,0,4,1,1,N,\"WHITE\"",
                                "B265,0,0,3,2,5,100,N,\"O1.2.1\"",
                                "A265,115,0,3,2,2,N,\"O1.2.1\"",
                                "A15,110,0,4,1,1,N,\"NF\"",
                                "A350,160,0,4,1,1,N,\"DH\"",
                                "A15,170,0,4,2,2,N,\"S100\"",
                                "A15,230,0,4,1,1,N,\"P-9\"",
                                "A400,195,0,4,3,3,N,\"7\"",
                                "A15,270,0,4,3,2,N,\"CUSTOMER NAME LO\"",
                                "A15,355,0,4,2,2,N,\"PO5\"",
                                "A475,355,0,4,2,2,N,\"ALT\"",
                                "A15,425,0,4,3,3,N,\"36X48\"",
                                "A10,500,0,2,1,1,N,\"MON\"",
                                "A130,500,0,2,1,1,N,\"12/20    09:05\"",
                                "P1"}));
    EXPECT_EQ(rig.title(0), "O1.2.1");
  }
  {
    // A second rig, so that text(0) is the reprint and not the job printed before.
    LabelRig rig;
    PrntCustomLabel(*rig, custom, "LPT1", true);
    // The R takes the place of the 7; it is not an additional line.
    EXPECT_EQ(customLine(rig), "A400,195,0,4,3,3,N,\"R\"");
  }
  {
    LabelRig rig;
    PrntStockLabel(*rig, {"800", "2", "PL", "4", "1", "SMITH", "0", "12/01", "SC"}, "LPT1", false);
    // Searched with its quotes, so that a letter R inside some other text would not count.
    EXPECT_FALSE(rig.text(0).contains("\"R\""));
  }
}

// The 1 after the coordinates of the text and bar code lines turns them by 90 degrees, and P2 asks
// the printer for two copies of a single job.
TEST(FurtherLabels, SpecialOrderPrintsSidewaysInTwoCopies) {
  // Also filled by position. "700", "3" and "2" become "700.3.2" on the label, but the job title
  // is the order number alone.
  QuarleLabelFields f{"5",     "700",         "3",    "2",     "ALTCO", "99",  "PO1", "S12", "PL4",
                      "P-100", "DOUBLE HUNG", "35.5", "47.25", "12/21", "TUE", "6",   "TAN"};
  // Holds the lines that are the same with and without the reprint flag; order counts, as the
  // whole text is compared.
  const QString common[] = {"",
                            "N",
                            "Q600,40+0",
                            "q810",
                            "R115,325",
                            "S4",
                            "D5",
                            "ZB",
                            "A566,240,1,4,3,3,N,\"SPECIAL ORDER\"",
                            "LO440,230,3,650",
                            "LO340,230,3,360",
                            "LO340,630,3,250",
                            "A430,460,1,2,1,1,N,\"CUSTOMER\"",
                            "A335,350,1,2,1,1,N,\"P.O. NUMBER\"",
                            "A335,725,1,2,1,1,N,\"STORE\"",
                            "A480,275,1,2,2,2,N,\"ALTCO\"",
                            "A380,300,1,2,2,2,N,\"PO1\"",
                            "A400,675,1,3,3,3,N,\"S12\"",
                            "A350,0,1,3,3,3,N,\"Z:5\"",
                            "A320,205,1,4,1,1,N,\"TAN\"",
                            "A275,0,1,3,3,3,N,\"PL4\"",
                            "B300,340,1,3,2,4,120,N,\"700.3.2\"",
                            "A170,385,1,2,2,2,N,\"700.3.2\"",
                            "A200,20,1,4,1,1,N,\"P-100\"",
                            "A165,20,1,4,1,1,N,\"DOUBLE HUNG\"",
                            "A128,32,1,4,2,3,N,\"35.5 X 47.25\"",
                            "A70,35,1,3,2,1,N,\"TUE    12/21    09:05\""};
  for (const bool reprint : {false, true}) {
    SCOPED_TRACE(reprint);
    LabelRig rig;
    PrntQuarleLabel(*rig, f, "LPT2", reprint);
    ASSERT_EQ(rig.count(), 1);
    QStringList expected(std::begin(common), std::end(common));
    // The line that depends on the flag is the last field, so it can be appended here just before
    // the print line. A reprint shows R where the sixteenth value, 6, would be.
    expected << (reprint ? "A260,205,1,3,2,2,N,\"R\"" : "A260,205,1,3,2,2,N,\"6\"") << "P2";
    // join puts breaks between the lines only, so the break that ends the print line is added by
    // hand.
    EXPECT_EQ(rig.text(0), expected.join("\r\n") + "\r\n");
    EXPECT_EQ(rig.title(0), "700");
    EXPECT_EQ(rig.queue(0), "VRO2");
  }
}

// Without commas or tildes the whole input serves as bar code and as order, and its first two
// letters stand in for the item type: "ONLY" prints as "ONLY  ON".
TEST(FurtherLabels, KXBarcodeWithFieldsMissingStillPrints) {
  LabelRig rig;
  PrintKXBARCODE(*rig, "ONLY", "LPT1");
  ASSERT_EQ(rig.count(), 1);
  const QStringList lines = JobLines(rig.text(0));
  EXPECT_EQ(lines[7], "B180,0,0,1,2,2,75,N,\"ONLY\"");
  EXPECT_EQ(lines[8], "A20,80,0,3,2,2,N,\"ONLY  ON\"");
  EXPECT_EQ(lines.last(), "P1");
  EXPECT_EQ(rig.title(0), "ONLY-0");
}

TEST(FurtherLabels, TestLabelGoesToTheFirstPrinterWhateverThePort) {
  LabelRig rig;
  // LPT2 would select VRO2 in the other layouts; here the port has no effect on the queue.
  PrintTest(*rig, "A1", "B2", "C3", "D4", "LPT2");
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.queue(0), "VRO1");
  EXPECT_EQ(rig.title(0), "A1");
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q600,40+0", "q810", "S2", "D9", "ZT", "B10,0,0,3,2,5,100,N,\"A1\"",
                 "B10,120,0,3,2,5,100,N,\"B2\"", "B10,240,0,3,2,5,100,N,\"C3\"",
                 "B10,360,0,3,2,5,100,N,\"D4\"", "P1"}));

  LabelRig missing;
  missing.jobs->missingQueues << "VRO1";
  // The expected dialog is registered before printing. Its text differs from the "Cannot open
  // printer" message that the cart label gives for the same failure.
  missing.dialogs->expect("Error on OpenPrinter", 1);
  PrintTest(*missing, "A1", "B2", "C3", "D4", "LPT1");
  EXPECT_EQ(missing.count(), 0);
}

// The failure concerns one queue: after the cart label for VRO2 is dropped, the same rig still
// prints to VRO1, and that label becomes job 0.
TEST(FurtherLabels, MissingQueueIsReportedAndNothingSent) {
  LabelRig rig;
  rig.jobs->missingQueues << "VRO2";
  rig.dialogs->expect("Cannot open printer VRO2", 1);
  PrntCartLabel(*rig, "C1", "CART ONE", "LPT2");
  EXPECT_EQ(rig.count(), 0);
  PrntBSLabel(*rig, "1", "a", "2", "b", "3", "c", "4", "d", "LPT1");
  ASSERT_EQ(rig.count(), 1);
  // Four pairs of bar code and text, 70 dots apart. The texts start at 400, 550, 500 and 500.
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q600,40+0", "q810", "S2", "D9", "ZT", "B50,0,0,3,2,5,50,N,\"1\"",
                 "A400,0,0,1,1,4,N,\"a\"", "B50,70,0,3,2,5,50,N,\"2\"", "A550,70,0,1,1,4,N,\"b\"",
                 "B50,140,0,3,2,5,50,N,\"3\"", "A500,140,0,1,1,4,N,\"c\"",
                 "B50,210,0,3,2,5,50,N,\"4\"", "A500,210,0,1,1,4,N,\"d\"", "P1"}));
  EXPECT_EQ(rig.title(0), "1");
}

TEST(FurtherLabels, QuoteInDataStaysInsideItsField) {
  LabelRig rig;
  PrntCartLabel(*rig, "C1", "36\" WIDE\r\nP9", "LPT1");
  // The quote is sent with a backslash before it, and the CR and the LF each become a space, hence
  // the two spaces before P9. Sent as they are, they would put P9 on a line of its own, which the
  // printer would take as an order for nine copies.
  EXPECT_EQ(JobLines(rig.text(0))[8], "A400,0,0,1,1,4,N,\"36\\\" WIDE  P9\"");
}
