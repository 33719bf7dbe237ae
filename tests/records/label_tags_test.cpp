/*
 * Pins the exact printer text of piece tags. A Tag supplies default piece data, each test changes
 * the fields it cares about, and print sends them through PrintZebraTag into the LabelRig, where
 * jobs are compared by text, title and queue. The layout depends on the build number in the
 * machine record and on marker files in the station's folder, so both must be set before printing.
 * Bins, orders and remarks that hold backslash-separated elements select a list form, which prints
 * a label per element.
 */
#include <gtest/gtest.h>

#include "records/label_rig.h"
#include "records/tags.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// Holds one piece in the single form. In Remarks the caret separates fields, whose meaning differs
// by layout; Qty gives the copies of a single tag, and Rail picks the queue, 0 for VRO1 and 1 for
// VRO2. Tests reuse one Tag for several prints, so a changed field stays changed until it is set
// again.
struct Tag {
  QString Part = "FR-100", Order = "ORD1", Length = "12.75", BinID = "BIN 12345678X",
          Remarks = "CUT^TOP", Finish = "WHITE", Pattern = "3";
  qint16 Qty = 2, Rail = 0;
  void print(Station& st) const {
    PrintZebraTag(st, Part, Order, Length, BinID, Remarks, Finish, Pattern, Qty, Rail);
  }
};

const char* const kStandardHeader[] = {"", "N", "Q200,28", "q800", "D6", "ZT"};

}  // namespace

// In the standard layout the second remarks field follows the order and the first becomes the USE
// line, so CUT^TOP gives ORD1:TOP and CUT. The bin loses its blanks and is then cut to ten
// characters: BIN 12345678X becomes BIN1234567.
TEST(StandardTag, SingleFormIsOneJobWithQtyCopies) {
  LabelRig rig;
  Tag().print(*rig);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q200,28", "q800", "D6", "ZT", "A25,0,0,3,2,2,N,\"FR: ORD1:TOP\"",
                 "A25,40,0,3,1,1,N,\"PC:FR-100     WHITE\"", "A25,70,0,3,1,2,N,\"USE: CUT\"",
                 "A25,110,0,4,2,2,N,\"12 3/4 in\"", "A375,110,0,2,2,2,R,\" BIN:BIN1234567\"",
                 "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05    Pattern:3\"", "P2"}));
  EXPECT_EQ(rig.title(0), "LABEL-2");
  EXPECT_EQ(rig.queue(0), "VRO1");

  // Window lists add the bin's Code 39 bar code; an order with "#" shows only the remarks.
  rig->shell.machineRecord.WND_LIST_MODE = -1;
  Tag hash;
  hash.Order = "12#5";
  hash.print(*rig);
  const QStringList lines = JobLines(rig.text(1));
  EXPECT_EQ(lines[6], "A25,0,0,3,2,2,N,\"TOP\"");
  EXPECT_EQ(lines[10], "B420,40,0,3,2,5,60,Y,\"BIN1234567\"");
  EXPECT_EQ(lines[11], "A375,110,0,2,2,2,R,\" BIN:BIN1234567\"");
}

// Bin, order and remarks are split in step, so the second label combines B, O2 and the fields U2
// and F2. Here the number in the title is the element's position, whereas a single tag carries its
// quantity there.
TEST(StandardTag, ListFormPrintsOneLabelPerElement) {
  LabelRig rig;
  Tag t;
  t.BinID = "A\\B\\";
  t.Order = "O1\\O2\\";
  t.Remarks = "U1^F1^\\U2^F2^\\";
  t.Qty = 1;
  t.print(*rig);
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(rig.title(0), "LABEL-1");
  EXPECT_EQ(rig.title(1), "LABEL-2");
  EXPECT_EQ(rig.text(1),
            Job({"", "N", "Q200,28", "q800", "D6", "ZT", "A25,0,0,3,2,2,N,\"FR: O2:F2\"",
                 "A25,40,0,3,1,1,N,\"PC:FR-100     WHITE\"", "A25,70,0,3,1,2,N,\"USE: U2\"",
                 "A25,110,0,4,2,2,N,\"12 3/4 in\"", "A375,110,0,2,2,2,R,\" BIN:B\"",
                 "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05    Pattern:3\"", "P1"}));

  // Text after the last "\" is no element.
  t.BinID = "A\\B";
  // Orders and remarks still hold two elements, but the bins now hold one, and a single further
  // job shows that the bins set the number of labels.
  t.print(*rig);
  ASSERT_EQ(rig.count(), 3);
  EXPECT_TRUE(rig.text(2).contains("\" BIN:A\"")) << rig.text(2).toStdString();
}

// Remarks that start with a star suppress a tag of quantity 1 but not one of 2. Build 21 goes by
// its TOP mark instead, so its starred piece prints at quantity 1. PRINT_LABELS counts as on for 1
// as well as for -1; 0 stops every layout tried here, also on build 25.
TEST(PieceTag, WhatGetsPrinted) {
  const struct {
    const char* name;
    qint16 build, labels, qty;
    const char* remarks;
    int jobs;
  } cases[] = {
      {"labels off", 0, 0, 2, "CUT^", 0},
      {"labels off on build 25", 25, 0, 2, "1|", 0},
      {"starred single piece", 0, -1, 1, "*CUT", 0},
      {"starred several copies", 0, 1, 2, "*CUT", 1},
      {"starred on build 21 is its own rule", 21, -1, 1, "*TOP^", 1},
  };
  for (const auto& c : cases) {
    LabelRig rig;
    rig->shell.params.PRINT_LABELS = c.labels;
    rig->shell.machineRecord.Mfg_Number = c.build;
    Tag t;
    t.Qty = c.qty;
    t.Remarks = c.remarks;
    t.print(*rig);
    EXPECT_EQ(rig.count(), c.jobs) << c.name;
  }
}

// The length line names the unit the station's lists hold their lengths in: millimetres on a
// metric station, inches otherwise (as fractions, or decimal with the decimal display).
TEST(PieceTag, LengthLineNamesTheStationsUnit) {
  const struct {
    bool metric, decimal, meldar;
    const char* length;
    const char* line;
  } cases[] = {
      {false, false, false, "12.75", "A25,110,0,4,2,2,N,\"12 3/4 in\""},
      {false, true, false, "12.75", "A25,110,0,4,2,2,N,\"12.75 in\""},
      {true, false, false, "600", "A25,110,0,4,2,2,N,\"600.0 mm\""},
      {true, false, true, "323.85", "A25,110,0,4,2,2,N,\"323.85 mm\""},
  };
  for (const auto& c : cases) {
    LabelRig rig;
    rig->shell.params.METRIC = c.metric ? 1 : 0;
    rig->shell.machineRecord.Decimal_Flag = c.decimal ? 1 : 0;
    if (c.meldar) rig.write("MELDAR.TXT", "");
    Tag t;
    t.Length = c.length;
    t.print(*rig);
    ASSERT_EQ(rig.count(), 1);
    // Index 9 is the length line in both the standard and the MELDAR layout, six header lines and
    // three fields before it. The value 600 shows that a metric length gets at least one decimal,
    // while 323.85 keeps both of its own.
    EXPECT_EQ(JobLines(rig.text(0))[9].toStdString(), c.line);
  }
}

TEST(PieceTag, MarkerFilesChooseTheSiteLayout) {
  LabelRig rig;
  rig.write("meldar.txt", "");
  Tag().print(*rig);
  // The second marker is added after a job has already been printed on this rig, and the next tag
  // must follow it: the choice of layout is made anew for each print.
  rig.write("Brindor.TXT", "");
  Tag().print(*rig);
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(JobLines(rig.text(0))[2], "Q200,28");    // MELDAR
  EXPECT_EQ(JobLines(rig.text(1))[2], "Q190,12+0");  // BRINDOR wins over MELDAR
}

// This layout leaves 12.75 as decimal text instead of turning it into 12 3/4, prints the order
// both as text and as a bar code, and takes the remarks up to the first comma, so NOTE,X shows
// NOTE.
TEST(SiteTags, Build12PrintsTheLengthAsPassed) {
  LabelRig rig;
  rig->shell.machineRecord.Mfg_Number = 12;
  Tag t;
  t.Part = "P12";
  t.Order = "ORD-7";
  t.BinID = "B1";
  t.Remarks = "NOTE,X";
  t.Finish = "WH";
  t.Qty = 3;
  t.print(*rig);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(
      rig.text(0),
      Job({"", "N", "Q200,12+0", "q800", "D6", "ZT", "A500,150,0,2,2,2,N,\"ORD-7\"",
           "B450,60,0,3,2,5,70,Y,\"ORD-7\"", "A575,10,0,2,2,2,R,\"BIN B1\"",
           "A25,60,0,3,2,2,N,\"WH\"", "A25,5,0,4,2,2,N,\"P12\"", "A325,5,0,3,2,2,N,\"12.75\"",
           "A25,110,0,2,2,2,N,\"NOTE\"", "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05\"", "P3"}));
  EXPECT_EQ(rig.title(0), "LABEL-3");
}

// The three remarks fields go to three places: R1 behind the finish, R2 large on its own, and
// R3LONG below, which counts although no caret closes it. The bin X-12-34 prints as 12-34, and the
// length stands unconverted at the end of the footer.
TEST(SiteTags, Build20) {
  LabelRig rig;
  rig->shell.machineRecord.Mfg_Number = 20;
  Tag t;
  t.Order = "ORDER-20";
  t.BinID = "X-12-34";
  t.Remarks = "R1^R2^R3LONG";
  t.Finish = "WH";
  t.Length = "10";
  t.Qty = 1;
  t.print(*rig);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q200,12+0", "q800", "D6", "ZT", "A25,0,0,3,2,2,N,\"Ord:ORDER-20\"",
                 "A575,10,0,2,2,2,R,\"12-34\"", "A25,60,0,3,2,2,N,\"WH    R1\"",
                 "A475,60,0,4,2,2,N,\"R2\"", "A25,110,0,2,2,2,N,\"R3LONG\"",
                 "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05  10\"", "P1"}));
}

// Remarks fields are placed by position, counted from 1: field 8 follows the order, 12 and 5 share
// the top right, 2 stands alone, 3 and 11 share a line, and 7 ends the label. Fields 2 and 11 stop
// at a comma, so D2,x prints D2. The mark in field 13 is accepted in lower case.
TEST(SiteTags, Build21PrintsOnlyTopPieces) {
  LabelRig rig;
  rig->shell.machineRecord.Mfg_Number = 21;
  Tag t;
  t.Order = "ORD21";
  t.BinID = "BIN 21";
  t.Length = "24.5";
  t.Qty = 1;
  t.Remarks = "F1^D2,x^D3^F4^D5^F6^D7^D8^F9^D10^D11,y^D12^top^";
  t.print(*rig);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0), Job({"", "N", "Q200,12+0", "q800", "D6", "ZT",
                              "A25,0,0,3,1,2,N,\"ORD21   D8   \"", "A575,0,0,3,1,2,N,\"D12  D5\"",
                              "A25,40,0,2,1,2,N,\"D2\"", "A25,75,0,2,1,2,N,\"D3   D11\"",
                              "A25,110,0,3,1,2,N,\"D8\"", "A575,110,0,2,2,2,R,\"BIN21\"",
                              "A25,160,0,2,1,1,N,\"12/14/26  09:05    Length:24 1/2\"",
                              "A625,160,0,2,1,1,N,\"D7\"", "P1"}));

  // TIP in place of the mark prints nothing, so the count stays at 1 from the job before.
  t.Remarks = "F1^D2^TIP^";
  t.print(*rig);
  EXPECT_EQ(rig.count(), 1);

  // List form: only the elements marked TOP, each with its tenth field after the order (and
  // no blanks after it), one copy.
  t.BinID = "A\\B\\C\\";
  t.Order = "O1\\O2\\O3\\";
  t.Remarks = "x^\\F1^D2^D3^F4^D5^F6^D7^D8^F9^D10^D11^D12^TOP^\\z^\\";
  t.Qty = 3;
  t.print(*rig);
  // Of the three elements the second alone carries the mark, which adds one job to the first.
  // Field 10 follows the order here, where the single form has field 8.
  ASSERT_EQ(rig.count(), 2);
  EXPECT_EQ(rig.text(1), Job({"", "N", "Q200,12+0", "q800", "D6", "ZT",
                              "A25,0,0,3,1,2,N,\"O2   D10\"", "A575,0,0,3,1,2,N,\"D12  D5\"",
                              "A25,40,0,2,1,2,N,\"D2\"", "A25,75,0,2,1,2,N,\"D3   D11\"",
                              "A25,110,0,3,1,2,N,\"D8\"", "A575,110,0,2,2,2,R,\"B\"",
                              "A25,160,0,2,1,1,N,\"12/14/26  09:05    Length:24 1/2\"",
                              "A625,160,0,2,1,1,N,\"D7\"", "P1"}));
  EXPECT_EQ(rig.title(1), "LABEL-3");
}

// Build 22 starts without the empty line and prints only remarks that begin with a star. The
// finish is cut to three characters and joined to field 2 by a hyphen, giving WHI-R2VALUE, and the
// part is cut to ten, giving PART22LONG.
TEST(SiteTags, Build22SingleAndListOnTheRailsPrinter) {
  LabelRig rig;
  rig->shell.machineRecord.Mfg_Number = 22;
  Tag t;
  t.Part = "PART22LONGNAME";
  t.Order = "O22";
  t.BinID = "B22";
  t.Finish = "WHITE";
  t.Length = "30";
  t.Remarks = "*^R2VALUE^THREE^FOUR^FIVE^SIX^";
  t.Rail = 1;
  t.print(*rig);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.queue(0), "VRO2");
  EXPECT_EQ(rig.title(0), "LABEL-2");
  EXPECT_EQ(rig.text(0), Job({"N", "Q200,28", "q750", "D6", "ZT", "A475,150,0,2,2,2,N,\"O22\"",
                              "B375,102,0,3,2,5,40,Y,\"O22\"", "A525,5,0,2,1,3,R,\"B22\"",
                              "A25,60,0,3,1,2,N,\"WHI-R2VALUE\"", "A25,2,0,2,2,3,N,\"THREE\"",
                              "A375,60,0,3,1,2,N,\"FOUR\"", "A280,3,0,2,1,2,N,\"FIVE\"",
                              "A25,105,0,2,1,2,N,\"SIX\"",
                              "A25,150,0,3,1,2,N,\"PART22LONG 30 12/14/26 09:05\"", "P2"}));

  // No fifth field: a blank, also when the remarks come with blanks at their ends (as from a
  // fixed-length order file).
  t.Rail = 0;
  // The last text starts with blanks before its star and must still print, so the star is looked
  // for after the blanks are removed.
  for (const char* remarks : {"*^A^B^", "*^A^B^     ", "  *^A^B^ "}) {
    SCOPED_TRACE(remarks);
    t.Remarks = remarks;
    t.print(*rig);
    EXPECT_EQ(rig.queue(rig.count() - 1), "VRO1");
    EXPECT_TRUE(rig.text(rig.count() - 1).contains("A280,3,0,2,1,2,N,\" \"\r\n"));
  }
  const int printed = rig.count();

  t.Remarks = "NO STAR^";
  t.print(*rig);
  EXPECT_EQ(rig.count(), printed);

  // In the list form an order ends at its hyphen, so O-1 prints as O, and each label is a single
  // copy although Qty is 2. The empty fifth field of the first element gives a blank, as a missing
  // one does. The footer separates its parts with two blanks, the single form with one.
  t.BinID = "B1\\B2\\";
  t.Order = "O-1\\O-2\\";
  t.Remarks = "*^E2^E3^E4^^E6\\*^F2^F3^F4^F5^F6\\";
  t.print(*rig);
  ASSERT_EQ(rig.count(), printed + 2);
  EXPECT_EQ(rig.text(printed),
            Job({"N", "Q200,28", "q750", "D6", "ZT", "A475,150,0,2,2,2,N,\"O\"",
                 "B375,102,0,3,2,5,40,Y,\"O\"", "A525,5,0,2,1,3,R,\"B1\"",
                 "A25,60,0,3,1,2,N,\"WHI-E2\"", "A25,2,0,2,2,3,N,\"E3\"",
                 "A375,60,0,3,1,2,N,\"E4\"", "A280,3,0,2,1,2,N,\" \"", "A25,105,0,2,1,2,N,\"E6\"",
                 "A25,150,0,3,1,2,N,\"PART22LONG  30  12/14/26  09:05\"", "P1"}));
  EXPECT_TRUE(rig.text(printed + 1).contains("A280,3,0,2,1,2,N,\"F5\""));
}

// MELDAR labels the first remarks field FAB and the second FR, and shows Pattern as S/L. The bin
// loses its blank, SK 1 becoming SK1, and is printed as text and as a bar code without the window
// list mode.
TEST(SiteTags, Meldar) {
  LabelRig rig;
  rig.write("MELDAR.TXT", "");
  Tag t;
  t.Part = "M1";
  t.Order = "JOB9";
  t.Remarks = "FABX^FRAME2";
  t.Finish = "TAN";
  t.Length = "12.5";
  t.BinID = "SK 1";
  t.Pattern = "4";
  t.Qty = 1;
  t.print(*rig);
  t.BinID = "S1\\S2\\";
  t.Order = "J1\\J2\\";
  t.Remarks = "FA^FR1\\FB^FR2\\";
  t.print(*rig);
  ASSERT_EQ(rig.count(), 3);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q200,28", "q800", "D6", "ZT", "A25,0,0,3,2,2,N,\"JOB: JOB9  FR:FRAME2\"",
                 "A25,40,0,3,1,1,N,\"PartName:M1     TAN\"", "A25,70,0,3,1,2,N,\"FAB: FABX\"",
                 "A25,110,0,4,2,2,N,\"12 1/2 in\"", "A450,110,0,2,2,2,R,\"SKID:SK1\"",
                 "B450,50,0,3,2,5,50,Y,\"SK1\"",
                 "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05    S/L:4\"", "P1"}));
  // The wording is nearly that of the single form, but the blanks differ: JOB:J1 FR:FR1 against
  // JOB: JOB9  FR:FRAME2, and SKID has a blank before it. Code shared between the two forms must
  // keep these differences.
  EXPECT_EQ(rig.text(1),
            Job({"", "N", "Q200,28", "q800", "D6", "ZT", "A25,0,0,3,2,2,N,\"JOB:J1 FR:FR1\"",
                 "A25,40,0,3,1,1,N,\"PartName:M1     TAN\"", "A25,70,0,3,1,2,N,\"FAB: FA\"",
                 "A25,110,0,4,2,2,N,\"12 1/2 in\"", "A450,110,0,2,2,2,R,\" SKID:S1\"",
                 "B450,50,0,3,2,5,50,Y,\"S1\"",
                 "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05    S/L:4\"", "P1"}));
  EXPECT_EQ(rig.title(2), "LABEL-2");
}

TEST(SiteTags, Brindor) {
  LabelRig rig;
  rig.write("BRINDOR.TXT", "");
  Tag t;
  t.Order = "PT7";
  t.Length = "40";
  t.Part = "DIE12345678";
  // Sixty characters show where a single tag breaks its remarks: fifty on the first line, the
  // other ten on the second. No caret is involved, unlike in the list form.
  t.Remarks = QString(50, 'A') + QString(10, 'B');
  t.Pattern = "4";
  t.Qty = 1;
  t.print(*rig);
  t.BinID = "X\\Y\\";
  t.Order = "P1\\P2\\";
  t.Remarks = "E1TEXT^more\\F1^\\";
  t.print(*rig);
  ASSERT_EQ(rig.count(), 3);
  const QByteArray as = QByteArray(50, 'A');
  // The joined text behind constData is a temporary that lives to the end of this statement, long
  // enough for Job to copy it.
  EXPECT_EQ(
      rig.text(0),
      Job({"", "N", "Q190,12+0", "q800", "D6", "ZT", "A15,0,0,3,2,2,N,\"PT# PT7\"",
           "A350,0,0,3,1,2,N,\"O.L. 40  DIE# DIE12345\"",
           ("A25,50,0,2,1,2,N,\"" + as + "\"").constData(), "A25,100,0,2,1,2,N,\"BBBBBBBBBB\"",
           "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05\"", "P1"}));
  // A list element prints only its first remarks field, E1TEXT, but still sends the second line as
  // an empty field. The S/L value appears in this form and not in the single one.
  EXPECT_EQ(rig.text(1),
            Job({"", "N", "Q190,12+0", "q800", "D6", "ZT", "A15,0,0,3,2,2,N,\"PT# P1\"",
                 "A350,0,0,3,1,2,N,\"O.L. 40  DIE# DIE12345\"", "A25,50,0,2,1,2,N,\"E1TEXT\"",
                 "A25,100,0,2,1,2,N,\"\"", "A25,160,0,2,1,1,N,\"ACME  12/14/26  09:05    S/L:4\"",
                 "P1"}));
  EXPECT_EQ(rig.title(1), "LABEL-1");
}

// A part name holding a quote and a line break stays one field on one line in every
// layout: with the quote escaped and the break blanked, the job reads exactly like the
// job of a harmless name of the same length. Layouts that print no part name get the
// same value as their order.
TEST(PieceTag, PartWithQuoteAndLineBreakStaysOneField) {
  const struct {
    const char* layout;
    qint16 build;
    const char* marker;
    const char* remarks;
    const char* bin;
    bool inOrder;
  } cases[] = {
      {"standard", 0, "", "U^F^", "B1", false},
      {"standard list", 0, "", "U^F^\\V^G^\\", "B1\\B2\\", false},
      {"build 12", 12, "", "N,", "B1", false},
      {"build 20", 20, "", "A^B^C^", "X-1-2", true},
      {"build 21", 21, "", "1^2^3^4^5^6^7^8^9^10^11^12^TOP^", "B1", true},
      {"build 22", 22, "", "*^2^3^4^5^6^", "B1", false},
      {"build 22 list", 22, "", "*^2^\\*^3^\\", "B1\\B2\\", false},
      {"MELDAR", 0, "MELDAR.TXT", "F^R^", "B1", false},
      {"BRINDOR", 0, "BRINDOR.TXT", "REMARK", "B1", false},
  };
  for (const auto& c : cases) {
    QStringList texts;
    // Both names have six characters, the quote standing where the apostrophe does and CR LF where
    // the two blanks do, so a layout that cuts or pads a name treats them alike.
    for (const char* part : {"6'F  X", "6\"F\r\nX"}) {
      LabelRig rig;
      rig->shell.machineRecord.Mfg_Number = c.build;
      if (*c.marker) rig.write(c.marker, "");
      Tag t;
      (c.inOrder ? t.Order : t.Part) = part;
      t.Remarks = c.remarks;
      t.BinID = c.bin;
      t.print(*rig);
      ASSERT_GT(rig.count(), 0) << c.layout;
      QString all;
      for (int i = 0; i < rig.count(); ++i) all += rig.text(i);
      texts << all;
    }
    // This check has to come before the next one, because replace changes texts[1] itself and
    // removes the escaped quote looked for here.
    EXPECT_TRUE(texts[1].contains("6\\\"F  X")) << c.layout;
    EXPECT_EQ(texts[1].replace("\\\"", "'"), texts[0]) << c.layout;
  }
}

// A plan line for two pieces joins their bins at the plan's joints; a bin holding a backslash
// itself is still one piece's bin. Each layout prints one label per piece, the first with the
// whole first bin and the first order, the second with the second bin and order (split at
// every backslash, the line gave three labels, the second with bin "3").
TEST(PieceTag, PlanLineBinHoldingABackslashIsOnePiecesBin) {
  // Trimming takes away any blanks at the end of the last joint, and B must still be recognized as
  // a finished piece.
  const QString bins = ("12\\3" + kPlanBinJoint + "B" + kPlanBinJoint).trimmed();
  const struct {
    const char* layout;
    qint16 build;
    const char* marker;
    const char* remarks;
    const char* firstBin;  // as the first label shows it, escaped; "" where no bin is printed
    const char* secondBin;
  } cases[] = {
      {"standard", 0, "", "U^F^\\V^G^\\", " BIN:12\\\\3\"", " BIN:B\""},
      {"build 21", 21, "", "1^2^3^4^5^6^7^TOP^\\1^2^3^4^5^6^7^TOP^\\", "\"12\\\\3\"", "\"B\""},
      {"build 22", 22, "", "*^2^\\*^3^\\", "\"12\\\\3\"", "\"B\""},
      {"MELDAR", 0, "MELDAR.TXT", "F^R^\\G^S^\\", " SKID:12\\\\3\"", " SKID:B\""},
      {"BRINDOR", 0, "BRINDOR.TXT", "E1^\\E2^\\", "", ""},
  };
  for (const auto& c : cases) {
    LabelRig rig;
    rig->shell.machineRecord.Mfg_Number = c.build;
    if (*c.marker) rig.write(c.marker, "");
    Tag t;
    t.BinID = bins;
    // Orders and remarks keep the plain backslash as their separator, so only the bins are split
    // at the joints. The remarks for build 21 carry TOP in both elements, since an element without
    // it would print no label.
    t.Order = "O1\\O2\\";
    t.Remarks = c.remarks;
    t.Qty = 2;
    t.print(*rig);
    ASSERT_EQ(rig.count(), 2) << c.layout;
    EXPECT_TRUE(rig.text(0).contains("O1")) << c.layout;
    EXPECT_TRUE(rig.text(1).contains("O2")) << c.layout;
    EXPECT_TRUE(rig.text(0).contains(c.firstBin)) << c.layout << "\n" << rig.text(0).toStdString();
    EXPECT_TRUE(rig.text(1).contains(c.secondBin)) << c.layout << "\n" << rig.text(1).toStdString();
  }
}
