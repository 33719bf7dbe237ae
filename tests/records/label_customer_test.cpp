/*
 * Checks the customer label layouts by feeding one delimited record to a print function and
 * comparing the captured printer job with the expected commands, line by line. Each test builds a
 * LabelRig, whose station keeps jobs instead of sending them; text, title and queue then read them
 * back by index in print order, and the index keeps growing over several prints on one rig. The
 * DNL layout also looks up the part in MATERIAL.MDB, so its tests call WriteMaterials before
 * printing. Expected dates rely on the rig's station standing at 12/14/26 09:05.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/db/database.h"
#include "records/label_customer.h"
#include "records/label_rig.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// MATERIAL.MDB with the label columns of some parts: {part, strTemp, info}.
void WriteMaterials(LabelRig& rig, std::initializer_list<std::array<QVariant, 3>> rows) {
  // An empty list still creates the database and its table, which gives a test a station where no
  // part is found. The ASSERT macros need a function returning void, and a failure here leaves
  // only this helper, so the calling test runs on.
  Database db;
  ASSERT_TRUE(db.create(rig.path("MATERIAL.MDB")));
  ASSERT_TRUE(
      db.createTable("EXTRUSION", {{"PART_NAME"}, {"strTemp", ColumnType::Text}, {"info"}}));
  for (const auto& r : rows)
    ASSERT_TRUE(db.exec("INSERT INTO EXTRUSION VALUES (?, ?, ?)", {r[0], r[1], r[2]}));
}

}  // namespace

// The record is split at "~" into part, quantity, remark, slot, bin, length and finish. A remark
// with DROP or REMOVE makes one job whose P line carries the quantity, here P2, instead of one job
// per piece. The title is slot and quantity, "3-2", and LPT2 leads to queue VRO2.
TEST(KXLabel, DropAndRemovalTags) {
  LabelRig rig;
  PrintKXLabel(*rig, "PVC-100~2~DROP - RACK1~3~12~36.5~WHITE", "LPT2");
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0), Job({"", "N", "Q200,28", "q800", "D6", "ZT",
                              "A200,0,0,3,2,2,N,\"DROP - RACK1\"", "A50,50,0,3,2,2,N,\"PVC-100\"",
                              "A500,100,0,4,2,2,R,\"36.5\"", "A50,100,0,3,2,2,N,\"BIN:12  SLOT:3\"",
                              "A50,155,0,3,1,1,N,\"ACME 12/14/26  09:05   WHITE  SAW1\"", "P2"}));
  EXPECT_EQ(rig.title(0), "3-2");
  EXPECT_EQ(rig.queue(0), "VRO2");

  // Slot and bin arrive here as one-entry lists, "3\" and "12\"; the closing mark must not reach
  // the label, which reads BIN:12 SLOT:3.
  PrintKXLabel(*rig, "PVC-100~1~REMOVE~3\\~12\\~36.5~WHITE", "LPT1");
  // A part holding "^" gets narrower text with blanks for the carets, plus a bar code made of its
  // first section and the length: "PVC^36.5".
  PrintKXLabel(*rig, "PVC^100^~1~DROP - R~3~12~36.5~WHITE", "LPT1");
  ASSERT_EQ(rig.count(), 3);
  // Six setup lines, counting the empty first one, come before the first field in this layout, so
  // index 6 is where the fields start.
  const QStringList removal = JobLines(rig.text(1));
  EXPECT_EQ(removal.mid(6, 3), QStringList({"A130,10,0,2,2,2,R,\"REMOVE\"", "X30,5,5,750,185",
                                            "A50,50,0,3,2,2,N,\"PVC-100\""}));
  EXPECT_EQ(removal[10], "A50,100,0,3,2,2,N,\"BIN:12  SLOT:3\"");
  EXPECT_EQ(rig.title(1), "3-1");
  EXPECT_EQ(JobLines(rig.text(2)).mid(6, 3),
            QStringList({"A50,0,0,3,1,2,N,\"DROP - R\"", "A50,50,0,3,1,2,N,\"PVC  100\"",
                         "B300,0,0,1,2,2,40,N,\"PVC^36.5\""}));
}

// Without DROP or REMOVE in the remark the quantity becomes the number of jobs, each ending in P1.
TEST(KXLabel, PieceLabelsOnePerPiece) {
  LabelRig rig;
  const QString remarks = "K1^A4V^H3^H4SCH^F5,CODE123,DESC,ZZA3TXT,f5,f6,f7,24X36,";
  // The remark is cut at commas, and its first part again at "^". The text after the last caret
  // runs on over the comma and is cut to six characters, "F5,COD". The fourth comma field is
  // divided: "ZZ" follows the order, and "A3TXT" goes to the bottom line.
  PrintKXLabel(*rig, "PART9~2~" + remarks + "~ORD5~TAG12W34H~30.25~WHT", "LPT1");
  ASSERT_EQ(rig.count(), 2);
  const QString expected =
      Job({"", "N", "Q190,12+0", "q780", "S4", "D6", "ZT", "A60,0,0,3,1,2,N,\"DESC\"",
           "A60,40,0,2,2,2,N,\"SCH:SCH\"", "A265,40,0,2,2,2,N,\"ORD5/ZZ-F5,COD\"",
           "A60,75,0,3,2,2,N,\"30.25\"", "A265,75,0,2,2,2,N,\"A4V H3  23\"",
           "A60,110,0,4,2,2,N,\"12  H\"", "B350,110,0,1,2,2,45,N,\"CODE123\"",
           "A625,130,0,3,1,2,N,\"123 of f5\"",
           "A60,160,0,2,1,1,N,\"A3TXT   24 X 36   WHT-K1   PART9\"", "P1"});
  EXPECT_EQ(rig.text(0), expected);
  EXPECT_EQ(rig.text(1), expected);  // one tag value serves every piece
  EXPECT_EQ(rig.title(0), "ORD5\\-2");

  // Per-piece orders and tags; a width without W or H prints as it is.
  PrintKXLabel(*rig, "PART9~2~" + remarks + "~O1\\O2\\~TAGA1\\TAGB2\\~30.25~WHT", "LPT1");
  // Two jobs from the first call and two from this one, so index 3 is the second piece of this
  // record and must show the second entry of each list, O2 and B2.
  ASSERT_EQ(rig.count(), 4);
  EXPECT_TRUE(rig.text(3).contains("A265,40,0,2,2,2,N,\"O2/ZZ-"));
  EXPECT_TRUE(rig.text(3).contains("A60,110,0,4,2,2,N,\"B2\""));
}

// This layout splits its record at "^", which leaves "~" free inside the remark, where it precedes
// the size: "x~24X36" prints SIZE:24X36. The drop tag is one job with P3 and the piece record
// gives two jobs, three in all.
TEST(SUBLabel, DropTagAndPieceLabels) {
  LabelRig rig;
  PrintSUBLabel(*rig, "PART^3^DROP - R2^S4^B7^48.0^GREY", "LPT1");
  PrintSUBLabel(*rig, "PART^2^x~24X36^O1\\O2\\^T1\\T2\\^48^GREY", "LPT1");
  ASSERT_EQ(rig.count(), 3);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q200,24+0", "q810", "S4", "D6", "ZT", "A150,0,0,3,2,2,N,\"DROP - R2\"",
                 "A70,50,0,4,2,2,N,\"48.0     PART\"", "A70,100,0,3,2,2,N,\"BIN:B7  SLOT:S4\"",
                 "A70,150,0,2,1,1,N,\"ACME 12/14/26  09:05   GREY\"", "P3"}));
  EXPECT_EQ(rig.title(0), "S4-3");
  EXPECT_EQ(rig.text(2),
            Job({"", "N", "Q200,24+0", "q800", "S4", "D6", "ZT", "A65,40,0,2,2,2,N,\"ORDER:O2\"",
                 "A60,75,0,3,2,2,N,\"SIZE:24X36\"", "A60,110,0,4,2,2,N,\"T2\"",
                 "A60,160,0,2,1,1,N,\"PART   GREY - 48\"", "P1"}));
  // The title takes the whole order list, not the piece's own order, and adds one more list mark
  // before the quantity.
  EXPECT_EQ(rig.title(2), "O1\\O2\\\\-2");

  // No piece label for a quantity of 0; a drop tag still goes, with P0.
  PrintSUBLabel(*rig, "PART^0^x^O1^T1^48^GREY", "LPT1");
  PrintSUBLabel(*rig, "PART^0^DROP - R2^S4^B7^48.0^GREY", "LPT1");
  // Three jobs from before, none for the piece record and one for the drop tag.
  ASSERT_EQ(rig.count(), 4);
  EXPECT_TRUE(rig.text(3).endsWith("P0\r\n"));
}

// A line of one order and one tag that stands for several pieces: every label shows that
// order and tag, as the first does (never the field with its list mark "\" left on).
TEST(CustomerLabels, OneOrderServesEveryPieceOfTheLine) {
  const struct {
    void (*print)(Station&, const QString&, const QString&);
    const char* record;
    int labels;
    const char* orderLine;
    const char* tagLine;
  } cases[] = {
      {PrintSUBLabel, "PART^3^x~24X36^ORD7^T9^48^GREY", 3, "A65,40,0,2,2,2,N,\"ORDER:ORD7\"",
       "A60,110,0,4,2,2,N,\"T9\""},
      // Build 2: the bins are listed, the order is one.
      {PrintKXLabel, "PART9~2~K1^A4V^H3^H4SCH^F5,C123,DESC,ZZA3,f5,f6~ORD5~TAGA1\\TAGB2\\~30~W", 2,
       "A265,40,0,2,2,2,N,\"ORD5/ZZ-F5,C12\"", "A60,110,0,4,2,2,N,\"B2\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    LabelRig rig;
    c.print(*rig, c.record, "LPT1");
    ASSERT_EQ(rig.count(), c.labels);
    // The last label is the one furthest past the end of a one-entry list, so a wrong fallback
    // shows there first.
    const QString last = rig.text(c.labels - 1);
    EXPECT_FALSE(last.contains("\\")) << last.toStdString();
    EXPECT_TRUE(last.contains(c.orderLine)) << last.toStdString();
    EXPECT_TRUE(last.contains(c.tagLine)) << last.toStdString();
  }
}

// The order field is cut at "." into lines, and its first line at "-": 12345 and 7 print apart,
// while the bar code joins them as 123457. The overlong third line is cut short, the blank in "T
// 1" is dropped, and 30.5 prints as the fraction 30 1/2.
TEST(DNLLabel, StandardPieceLabelsAreLetteredAB) {
  LabelRig rig;
  WriteMaterials(rig, {});
  PrintDNLLabel(*rig, "P10~2~CUT~12345-7.LINE2.LINE3XXXXXXXXXXXXX.44~T 1\\T2\\~30.5~WHITE", "LPT1");
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(rig.text(0), Job({"", "N", "Q200,5+0", "q800", "S4", "D6", "ZT",
                              "A535,130,0,2,2,2,N,\"12345\"", "A135,0,0,2,2,2,N,\"LINE2\"",
                              "A135,36,0,2,2,2,N,\"LINE3XXXXXXXXXX\"", "A510,36,0,2,2,2,N,\"A\"",
                              "A570,0,0,4,4,3,N,\"7\"", "B135,80,0,1,2,1,65,N,\"123457\"",
                              "A335,80,0,2,2,2,N,\" 30 1/2\"", "A335,130,0,2,2,2,R,\"44\"",
                              "A560,80,0,2,2,2,R,\"T1\"", "A355,0,0,2,2,2,N,\"P10-WHITE\"", "P1"}));
  EXPECT_EQ(rig.title(0), "12345-7-2");
  EXPECT_TRUE(rig.text(1).contains("A510,36,0,2,2,2,N,\"B\""));
}

// The number of labels is the material's strTemp times the quantity, divided by the stock
// multiple: 2 x 3 / 2 = 3. A factor of exactly 0 prints nothing, whereas a small factor that
// merely rounds to 0 still prints one label.
TEST(DNLLabel, CountFromMaterialFactorAndStockMultiple) {
  const struct {
    const char* part;
    const char* qty;
    qint16 group;
    int jobs;
  } cases[] = {
      {"P2", "3", 2, 3},    // strTemp 2 x 3 / 2
      {"P0", "3", 1, 0},    // strTemp 0: no label
      {"NEW", "2", 1, 2},   // not in the material table: factor 1
      {"P2", "1", 0, 2},    // a multiple of 0 counts as 1
      {"HALF", "1", 1, 1},  // 0.5 rounds to 0, which prints one
  };
  for (const auto& c : cases) {
    LabelRig rig;
    WriteMaterials(rig, {{"P2", "2", QVariant()}, {"P0", "0", ""}, {"HALF", "0.5", ""}});
    // The multiple is read from the station's optimizer state, not from the record, so it has to
    // be set before the print call.
    rig->optimizer.GROUP[0] = c.group;
    PrintDNLLabel(*rig, QString(c.part) + "~" + c.qty + "~CUT~1-2.A.B~T~30~W", "LPT1");
    ASSERT_EQ(rig.count(), c.jobs) << c.part;
    // The letters alternate from label to label, so the third is A again, not C.
    if (c.jobs == 3) {
      EXPECT_TRUE(rig.text(0).contains("N,\"A\"\r\n"));
      EXPECT_TRUE(rig.text(1).contains("N,\"B\"\r\n"));
      EXPECT_TRUE(rig.text(2).contains("N,\"A\"\r\n"));
    }
  }
}

// The material's info column picks the form: "1" gives the small label (Q104, q704) and "3" the
// dimension label. An empty strTemp still prints one label for a quantity of 1.
TEST(DNLLabel, SmallAndDimensionForms) {
  LabelRig rig;
  WriteMaterials(rig, {{"SM", "", "1"}, {"DIM", "", "3"}});
  PrintDNLLabel(*rig, "SM~1~CUT~ABC~T 1~30.5~WHITE", "LPT1");
  // The fourth "." section holds a dimension. Its fraction becomes a decimal, 12 3/4-X to 12.75-X,
  // and it replaces the order number in the bar code. The second "-" must not disturb the split of
  // 100-2.
  PrintDNLLabel(*rig, "DIM~1~CUT~100-2.L2.L3.12 3/4-X~T1~30.5~WHITE", "LPT1");
  ASSERT_EQ(rig.count(), 2);
  // No "-" in the order: blanks in its fields, the whole order as the bar code.
  EXPECT_EQ(rig.text(0), Job({"", "N", "Q104,24", "q704", "S4", "D6", "ZT", "A30,0,0,2,2,2,N,\" \"",
                              "A480,0,0,2,2,2,N,\"A\"", "B230,0,0,1,2,1,35,N,\"ABC\"",
                              "A30,50,0,2,2,2,N,\" \"", "A600,0,0,2,3,3,N,\" \"",
                              "A305,50,0,2,2,2,N,\" 30 1/2\"", "A530,50,0,2,2,2,R,\"T1\"", "P1"}));
  EXPECT_EQ(rig.title(0), "ABC-1");
  EXPECT_EQ(rig.text(1),
            Job({"", "N", "Q200,5+0", "q800", "S4", "D6", "ZT", "A535,130,0,2,2,2,N,\"100\"",
                 "A135,0,0,2,2,2,N,\"L2\"", "A135,36,0,2,2,2,N,\"L3\"", "A510,36,0,2,2,2,N,\"A\"",
                 "A590,0,0,4,4,3,N,\"2\"", "B135,80,0,1,2,1,45,N,\"12.75-X\"",
                 "A390,80,0,2,2,2,N,\" 30 1/2\"", "A410,130,0,2,1,2,R,\"12.75-X\"",
                 "A560,80,0,2,2,2,R,\"T1\"", "A345,0,0,2,2,2,N,\"DIM-WHITE\"", "P1"}));
}

// For a drop tag the two fields after the remark are slot and bin, shown as R:9 S:5, and the
// length is rounded to one decimal, 36.25 to 36.3. The caret in the finish is dropped.
TEST(DNLLabel, DropTags) {
  LabelRig rig;
  WriteMaterials(rig, {{"SM", "", "1"}});
  PrintDNLLabel(*rig, "P10~1~DROP - RACKNAME12~5~9~36.25~WH^X", "LPT1");
  // DROP is recognised inside the remark, not just at its start, and info "1" selects the small
  // form for drop tags too. The list marks after 5 and 9 are removed.
  PrintDNLLabel(*rig, "SM~2~A DROP - R4~5\\~9\\~36.25~WH", "LPT2");
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q200,5+0", "q810", "S4", "D6", "ZT", "A485,5,0,2,2,3,N,\"36.3\"",
                 "A235,5,0,2,2,3,R,\"R:9 S:5\"", "A135,70,0,2,2,2,N,\"P10-WHX\"",
                 "A460,80,0,2,1,1,N,\"12/14/26 9:05:00 AM\"", "P1"}));
  EXPECT_EQ(rig.title(0), "5-1");
  EXPECT_EQ(rig.text(1),
            Job({"", "N", "Q104,24", "q704", "S4", "D6", "ZT", "A30,0,0,2,2,2,N,\"R4\"",
                 "A580,5,0,2,2,2,N,\"36.3\"", "A230,5,0,2,2,2,R,\"R:9  S:5\"",
                 "A30,50,0,2,2,2,N,\"SM-WH\"", "A430,60,0,2,2,1,N,\"12/14/2026\"", "P2"}));
}

namespace {

// The closing "^" ends the last field as well, so every field in the list is terminated in the
// same way.
QString CorvinRemarks(const QStringList& fields) {
  return fields.join('^') + "^";
}

// Tests change fields by position, so the order matters: 0 is the mark, 7 and 8 are the width and
// height in thirty-seconds (800 / 32 = 25, 1152 / 32 = 36), 15 is the weld code and 16 the text at
// the top of the weld label.
const QStringList kCorvinFields = {"hMARK", "*/R2TXT", "R3",   "R4",    "R5",  "R6",
                                   "R7",    "800",     "1152", "PO77",  "UPS", "GROUND",
                                   "R13",   "ABC123",  "R15",  "WELD9", "CAP"};

}  // namespace

// One call prints a part label and a weld label that share one tag number. Its last section is the
// counter, 01 on a station without count.dat, and the section before it is MERGE_MACHINE_NO. The
// counter moves once per call, not once per label. The leading "h" of the mark is taken off and
// printed reversed as "H", and the bin is trimmed and cut to BIN12.
TEST(CorvinLabel, PartAndWeldLabelsWithTheTagCounter) {
  LabelRig rig;
  rig->shell.params.MERGE_MACHINE_NO = "8";
  Print_Corvin(*rig, "ORD", " BIN12345 ", CorvinRemarks(kCorvinFields), "23 3/4");
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(rig.text(0), Job({"",
                              "N",
                              "Q200,12+0",
                              "q800",
                              "D6",
                              "ZT",
                              "A25,0,0,3,2,2,N,\"ABC123\"",
                              "A300,2,0,3,2,2,R,\"H\"",
                              "A325,15,0,1,2,2,N,\"MARK/\"",
                              "A25,70,0,1,2,2,N,\"R15\"",
                              "A25,42,0,1,2,2,N,\"R6\"",
                              "A375,170,0,2,1,1,N,\"PO# PO77\"",
                              "A625,170,0,2,1,1,N,\"VIA:UPS/GROUND\"",
                              "A25,105,0,1,2,2,R,\"R2TXT  R7\"",
                              "A650,5,0,4,1,2,R,\"BIN12\"",
                              "A25,140,0,1,2,2,N,\"25 X 36\"",
                              "A350,140,0,1,2,2,N,\"R13\"",
                              "A625,145,0,1,2,2,N,\"23 3/4\"",
                              "B390,65,0,1,2,2,45,Y,\"R3.123.8.01\"",
                              "A435,115,0,1,2,2,N,\"R3.123.8.01\"",
                              "A25,170,0,2,1,1,N,\"NOTE: \"",
                              "P1"}));
  EXPECT_EQ(rig.title(0), "LABEL-1");
  EXPECT_EQ(rig.text(1),
            Job({"", "N", "Q200,12+0", "q800", "D6", "ZT", "A55,85,0,2,2,2,R,\"CAP\"",
                 "A40,15,0,1,3,2,N,\"hMARK\"", "A50,125,0,1,2,2,N,\"25 X 36\"",
                 "A495,145,0,1,2,2,N,\"R3.123.8.01\"", "B470,15,0,1,2,2,75,Y,\"WELD9\"",
                 "A470,95,0,1,2,2,N,\"WELD9\"", "A50,150,0,2,1,1,N,\"12:14:26    09:05 AM\"",
                 "X30,5,5,800,180", "P1"}));
  EXPECT_EQ(rig.title(1), "WELD-1");
  EXPECT_EQ(rig.read("count.dat"), "1\r\n");
}

TEST(CorvinLabel, CounterOrderAndShortRecords) {
  LabelRig rig;
  // 99 is the last value of the two-digit counter; the next print wraps to 1, not to 100 or 0.
  rig.write("count.dat", "99\r\n");
  QStringList fields = kCorvinFields;
  fields[0] = "XMARK";
  // 760 / 32 = 23.75, so a width that is not whole prints as a decimal.
  fields[7] = "760";
  fields[15] = "";  // no weld code
  Print_Corvin(*rig, "ORD", "B", CorvinRemarks(fields), "10");
  ASSERT_EQ(rig.count(), 1);
  EXPECT_TRUE(rig.text(0).contains("A300,0,0,1,2,2,N,\"XMARK/\"\r\n"));
  EXPECT_TRUE(rig.text(0).contains("A25,140,0,1,2,2,N,\"23.75 X 36\"\r\n"));
  // With no machine number set its section stays empty but keeps its dot, so the tag number still
  // has four sections.
  EXPECT_TRUE(rig.text(0).contains("A435,115,0,1,2,2,N,\"R3.123..01\"\r\n"));
  EXPECT_EQ(rig.read("count.dat"), "1\r\n");

  // An order with a "." is the tag number; a short record shows "@" for its missing
  // top fields and has no weld label.
  Print_Corvin(*rig, "77.5", "B", "A^B", "10");
  ASSERT_EQ(rig.count(), 2);
  const QString text = rig.text(1);
  EXPECT_TRUE(text.contains("A25,0,0,3,2,2,N,\"@\"\r\n"));
  EXPECT_TRUE(text.contains("A25,70,0,1,2,2,N,\"@\"\r\n"));
  EXPECT_TRUE(text.contains("A350,140,0,1,2,2,N,\"@\"\r\n"));
  EXPECT_TRUE(text.contains("A435,115,0,1,2,2,N,\"77.5\"\r\n"));
  // The counter advances even though the order supplied the tag number.
  EXPECT_EQ(rig.read("count.dat"), "2\r\n");

  // With label printing switched off, neither a job is made nor the counter moved.
  rig->shell.params.PRINT_LABELS = 0;
  Print_Corvin(*rig, "77.5", "B", "A^B", "10");
  EXPECT_EQ(rig.count(), 2);
  EXPECT_EQ(rig.read("count.dat"), "2\r\n");
}

TEST(CustomerLabels, PartWithQuoteAndLineBreakStaysOneField) {
  // The plain part is what the other should look like on the label: CR and LF each become one
  // blank, and the apostrophe stands where the quote was, so both results can be compared as text.
  const QString nasty = "6\"F\r\nX", plain = "6'F  X";
  // A new rig for each run starts the counter and the captured jobs afresh, so two runs can differ
  // only through the part.
  auto run = [](const QString& part, auto print) {
    LabelRig rig;
    WriteMaterials(rig, {});
    print(*rig, part);
    QString all;
    for (int i = 0; i < rig.count(); ++i) all += rig.text(i);
    return all;
  };
  using Print = void (*)(Station&, const QString&);
  const struct {
    const char* layout;
    Print print;
  } cases[] = {
      {"KX piece",
       [](Station& st, const QString& p) {
         PrintKXLabel(st, p + "~1~a,b,c,d,e,f,g,h,~O~T~10~W", "LPT1");
       }},
      {"KX drop",
       [](Station& st, const QString& p) { PrintKXLabel(st, p + "~1~DROP - R~O~T~10~W", "LPT1"); }},
      {"SUB piece",
       [](Station& st, const QString& p) { PrintSUBLabel(st, p + "^1^x~y^O^T^10^W", "LPT1"); }},
      {"SUB drop", [](Station& st,
                      const QString& p) { PrintSUBLabel(st, p + "^1^DROP - R^O^T^10^W", "LPT1"); }},
      {"DNL piece",
       [](Station& st, const QString& p) {
         PrintDNLLabel(st, p + "~1~CUT~1-2.A.B~T~10~W", "LPT1");
       }},
      {"DNL drop", [](Station& st,
                      const QString& p) { PrintDNLLabel(st, p + "~1~DROP - R~O~T~10~W", "LPT1"); }},
      {"Corvin",
       [](Station& st, const QString& p) {
         // This layout takes no part of its own, so the text goes in as the sixth remark field,
         // which is printed on the part label.
         Print_Corvin(st, "O", "B", "A^B^C^D^E^" + p + "^", "10");
       }},
  };
  for (const auto& c : cases) {
    QString clean = run(plain, c.print), dirty = run(nasty, c.print);
    ASSERT_FALSE(clean.isEmpty()) << c.layout;
    // This check has to come first, because replace() below changes dirty in place and removes the
    // escaped quotes it looks for.
    EXPECT_TRUE(dirty.contains("6\\\"F  X")) << c.layout;
    EXPECT_EQ(dirty.replace("\\\"", "'"), clean) << c.layout;
  }
}

// The piece labels of a plan line for two pieces whose first bin holds a backslash: one label
// per piece, each with its own bin (split at every backslash, the second label showed "3").
TEST(SUBLabel, PlanLineBinHoldingABackslashIsOnePiecesBin) {
  LabelRig rig;
  // The bins are joined with kPlanBinJoint, so a backslash that belongs to a bin can be told from
  // the mark between two bins.
  const QString bins = ("12\\3" + kPlanBinJoint + "B" + kPlanBinJoint).trimmed();
  PrintSUBLabel(*rig, "PART^2^x~24X36^O1\\O2\\^" + bins + "^48^GREY", "LPT1");
  ASSERT_EQ(rig.count(), 2);
  // Index 9 is the bin line, after seven setup lines, the order and the size. The printed field
  // holds the backslash doubled, as the printer language needs inside quotes.
  EXPECT_EQ(JobLines(rig.text(0))[9], "A60,110,0,4,2,2,N,\"12\\\\3\"");
  EXPECT_EQ(JobLines(rig.text(1))[7], "A65,40,0,2,2,2,N,\"ORDER:O2\"");
  EXPECT_EQ(JobLines(rig.text(1))[9], "A60,110,0,4,2,2,N,\"B\"");
}

// A remark, order or rack name holding the record's own separator keeps every later field in
// its place: the label prints as with a blank there (the fields after it moved up by one, so
// the order printed as the tag, the length as the finish).
TEST(CustomerLabels, SeparatorInsideAFieldShiftsNoField) {
  using Print = void (*)(Station&, const QString&, const QString&);
  const struct {
    const char* layout;
    Print print;
    QChar separator;
    // Both sets of fields go through record() with the layout's separator; clean has a blank
    // wherever dirty has that separator. The "~" in the SUB remark stays in both, since that
    // layout separates with "^".
    PieceLabelFields dirty, clean;
  } cases[] = {
      {"KX piece",
       PrintKXLabel,
       u'~',
       {"P~9", "1", "a,b,c~x,d,e,f,g,24X36,", "O~1", "TAG~12W3", "30~25", "W~T"},
       {"P 9", "1", "a,b,c x,d,e,f,g,24X36,", "O 1", "TAG 12W3", "30 25", "W T"}},
      {"KX drop",
       PrintKXLabel,
       u'~',
       {"P", "2", "DROP - R~1", "3", "12", "36.5", "WHITE"},
       {"P", "2", "DROP - R 1", "3", "12", "36.5", "WHITE"}},
      {"SUB piece",
       PrintSUBLabel,
       u'^',
       {"P^1", "2", "x~24X36^y", "O1\\O2\\", "T1\\T2\\", "48", "GREY"},
       {"P 1", "2", "x~24X36 y", "O1\\O2\\", "T1\\T2\\", "48", "GREY"}},
      {"DNL piece",
       PrintDNLLabel,
       u'~',
       {"P", "1", "CUT~LEFT", "1-2.A~B.C", "T~1", "10", "W"},
       {"P", "1", "CUT LEFT", "1-2.A B.C", "T 1", "10", "W"}},
      {"DNL drop",
       PrintDNLLabel,
       u'~',
       {"P", "1", "DROP - R~2", "4", "7", "36.5", "WHITE"},
       {"P", "1", "DROP - R 2", "4", "7", "36.5", "WHITE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    auto run = [&](const QString& record) {
      LabelRig rig;
      WriteMaterials(rig, {});
      c.print(*rig, record, "LPT1");
      QStringList jobs;
      // The title is compared along with the text, because it is built from record fields too and
      // a shifted field would show there.
      for (int i = 0; i < rig.count(); ++i) jobs << rig.title(i) + "|" + rig.text(i);
      return jobs;
    };
    const QStringList printed = run(c.dirty.record(c.separator));
    // Without this, two empty lists would compare equal and the case would pass with nothing
    // printed.
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed, run(c.clean.record(c.separator)));
  }
}
