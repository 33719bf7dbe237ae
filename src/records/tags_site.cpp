/*
 * Composes and sends the piece tags of particular builds and marked stations. Each function picks
 * values out of the tag arguments, places them on a fresh EPL2 text that starts with one of four
 * headers, ends it with a copy count and hands it to the printer. Builds 12 and 20 print one label
 * text in Qty copies; the other layouts do so when BinID has no elements, and otherwise send one
 * label per element, reading Order, Remarks and BinID at the same position. Nothing is kept
 * between calls, so each label text is complete in itself.
 */
#include "records/tags_site.h"
#include "records/epl2.h"
#include "records/label_print.h"
#include "services/clock.h"
#include "services/station.h"
#include "services/text.h"

using namespace labels;

namespace {

const QString kCaret = QStringLiteral("^");

// The four headers differ in the form length and gap given by Q and in the label width given by q.
// Field positions are in printer dots and belong to the header they are used with, so a layout
// cannot change its header alone.
Epl2Text H1() {
  return Epl2Header({"N", "Q200,12+0", "q800", "D6", "ZT"});
}
Epl2Text H2() {
  // This header is given straight to an empty text instead of through Epl2Header, and it is the
  // narrowest of the four, 750 dots against 800.
  Epl2Text t;
  t.cmds({"N", "Q200,28", "q750", "D6", "ZT"});
  return t;
}
Epl2Text H3() {
  return Epl2Header({"N", "Q200,28", "q800", "D6", "ZT"});
}
Epl2Text H4() {
  return Epl2Header({"N", "Q190,12+0", "q800", "D6", "ZT"});
}

// The job name shows the piece's quantity. Builds 21 and 22 use it for list labels too, although
// each of those prints one copy.
QString QtyJob(const PieceTagArgs& a) {
  return "LABEL-" + QString::number(a.Qty);
}

// Runs on the station's clock after a label has been handed over. Build 22 also waits between the
// labels of a list; the lists of build 21 and of the two marker-file layouts are sent without a
// wait.
void Pause(Station& st) {
  Delay(st.clock(), 0.01);
}

// Field n of a text with one more delimiter appended, so that its last field counts.
QString Closed(const QString& text, int n, const QString& delimiter) {
  return Field(text + delimiter, n, delimiter);
}

}  // namespace

void PrintBuild12Tag(Station& st, const PieceTagArgs& a) {
  // Order and BinID are printed whole here, even when they hold lists. The remarks are divided by
  // commas in this layout, and the text before the first comma is printed.
  Epl2Text t = H1();
  t.field("A500,150,0,2,2,2,N,", a.Order)
      .field("B450,60,0,3,2,5,70,Y,", a.Order)
      .field("A575,10,0,2,2,2,R,", "BIN " + a.BinID)
      .field("A25,60,0,3,2,2,N,", a.Finish)
      .field("A25,5,0,4,2,2,N,", a.Part)
      .field("A325,5,0,3,2,2,N,", a.Length)
      .field("A25,110,0,2,2,2,N,", Field(a.Remarks, 1, ","))
      .field("A25,160,0,2,1,1,N,", TagStamp(st))
      .print(a.Qty);
  WriteToPrntr(st, t.text(), QtyJob(a), "LPT1");
  Pause(st);
}

void PrintBuild20Tag(Station& st, const PieceTagArgs& a) {
  // Two more delimiters close the last fields of short remarks: "A^B" becomes "A^B^^", which gives
  // B as field 2 and an empty field 3.
  const QString remarks = a.Remarks + "^^";
  const QString bin = B10(a.BinID);
  Epl2Text t = H1();
  // The bin is shown without its first section: a bin text of "7-12-3" prints as "12-3". The third
  // section usually ends the text, so it is read through Closed.
  t.field("A25,0,0,3,2,2,N,", "Ord:" + First(a.Order, 20))
      .field("A575,10,0,2,2,2,R,", Field(bin, 2, "-") + "-" + Closed(bin, 3, "-"))
      .field("A25,60,0,3,2,2,N,", a.Finish + "    " + Field(remarks, 1, kCaret))
      .field("A475,60,0,4,2,2,N,", Field(remarks, 2, kCaret))
      .field("A25,110,0,2,2,2,N,", First(Field(remarks, 3, kCaret), 25))
      .field("A25,160,0,2,1,1,N,", TagStamp(st) + "  " + LengthText(st, a.Length))
      .print(a.Qty);
  WriteToPrntr(st, t.text(), QtyJob(a), "LPT1");
  Pause(st);
}

namespace {

// Build 21: the fields of one label, from the remarks (single form) or one element of them;
// the first line differs between the two forms.
QString Build21Label(Station& st, const PieceTagArgs& a, const QString& firstLine, const QString& e,
                     const QString& bin, int copies) {
  // Reads one numbered remarks field of this label. The layout reaches up to field 12, so the
  // order of the fields in the remarks is part of the layout.
  auto r = [&](int n) { return Field(e, n, kCaret); };
  Epl2Text t = H1();
  // Fields 2 and 11 are cut at their first comma, so "OAK,LEFT" in field 2 prints as "OAK".
  t.field("A25,0,0,3,1,2,N,", firstLine)
      .field("A575,0,0,3,1,2,N,", r(12) + "  " + r(5))
      .field("A25,40,0,2,1,2,N,", First(Field(r(2), 1, ","), 65))
      .field("A25,75,0,2,1,2,N,", r(3) + "   " + Field(r(11), 1, ","))
      .field("A25,110,0,3,1,2,N,", r(8))
      .field("A575,110,0,2,2,2,R,", B10(bin))
      .field("A25,160,0,2,1,1,N,",
             LabelDate(st) + "  " + LabelTime(st) + "    Length:" + LengthText(st, a.Length))
      .field("A625,160,0,2,1,1,N,", r(7))
      .print(copies);
  return t.text();
}

bool HasTop(const QString& remarks) {
  // Letter case is ignored, but the caret must follow directly: "Top^1" passes, while "TOP" at the
  // very end of a text does not.
  return remarks.toUpper().contains("TOP^");
}

}  // namespace

void PrintBuild21Tag(Station& st, const PieceTagArgs& a) {
  const int elements = BinCount(a.BinID);
  if (elements == 0) {
    // The carets are added before the test, so remarks that end in "TOP" pass it in the single
    // form. List elements are tested as they stand.
    const QString remarks = a.Remarks + "^^";
    if (!HasTop(remarks)) return;
    // The single form takes field 8 into the first line, the list form below field 10; the rest of
    // the label is the same for both.
    WriteToPrntr(st,
                 Build21Label(st, a, First(a.Order, 20) + "   " + Field(remarks, 8, kCaret) + "   ",
                              remarks, a.BinID, a.Qty),
                 QtyJob(a), "LPT1");
    Pause(st);
    return;
  }
  for (int i = 1; i <= elements; ++i) {
    const QString e = Element(a.Remarks, i);
    // An element without the mark is passed over by itself; the labels of later elements are still
    // printed.
    if (!HasTop(e)) continue;
    WriteToPrntr(st,
                 Build21Label(st, a, First(Element(a.Order, i), 20) + "   " + Field(e, 10, kCaret),
                              e, BinElement(a.BinID, i), 1),
                 QtyJob(a), "LPT1");
  }
}

void PrintBuild22Tag(Station& st, const PieceTagArgs& a) {
  // The mark may stand anywhere in the remarks. It is looked for once in the whole text, so one
  // marked element lets the labels of all elements print.
  if (!a.Remarks.contains('*')) return;
  // Rail 0 prints on the first port and any other rail number on the second.
  const QString port = a.Rail == 0 ? "LPT1" : "LPT2";
  const QString lengthText = LengthText(st, a.Length);
  const int elements = BinCount(a.BinID);
  if (elements == 0) {
    // The field needs a caret behind it to count: "*^W^A^B^C^D" has five carets and gives C, while
    // "*^W^A^B^C" has four and gives a blank.
    QString r5 = First(Field(a.Remarks, 5, kCaret), 20);
    // No fifth field (read as the whole remarks, with no blanks at its ends): a blank.
    if (a.Remarks.count('^') < 5 || r5 == First(a.Remarks, 20)) r5 = " ";
    Epl2Text t = H2();
    t.field("A475,150,0,2,2,2,N,", a.Order)
        .field("B375,102,0,3,2,5,40,Y,", a.Order)
        .field("A525,5,0,2,1,3,R,", a.BinID)
        .field("A25,60,0,3,1,2,N,",
               First(a.Finish, 3) + "-" + Last(Field(a.Remarks, 2, kCaret), 20))
        .field("A25,2,0,2,2,3,N,", First(Closed(a.Remarks, 3, kCaret), 16))
        .field("A375,60,0,3,1,2,N,", First(Closed(a.Remarks, 4, kCaret), 16))
        .field("A280,3,0,2,1,2,N,", r5)
        .field("A25,105,0,2,1,2,N,", First(Field(a.Remarks, 6, kCaret), 28))
        .field("A25,150,0,3,1,2,N,",
               First(a.Part, 10) + " " + lengthText + " " + LabelDate(st) + " " + LabelTime(st))
        .print(a.Qty);
    WriteToPrntr(st, t.text(), QtyJob(a), port);
    Pause(st);
    return;
  }
  for (int i = 1; i <= elements; ++i) {
    const QString o = Element(a.Order, i), e = Element(a.Remarks, i);
    // List labels show the order up to its first hyphen, as text and as barcode: "1234-5" prints
    // as "1234". The single form above prints the order whole.
    const QString orderPart = Field(o, 1, "-");
    QString e5 = First(Closed(e, 5, kCaret), 20);
    // An empty fifth field is printed as a blank, as in the single form.
    if (e5.isEmpty()) e5 = " ";
    Epl2Text t = H2();
    t.field("A475,150,0,2,2,2,N,", orderPart)
        .field("B375,102,0,3,2,5,40,Y,", orderPart)
        .field("A525,5,0,2,1,3,R,", BinElement(a.BinID, i))
        .field("A25,60,0,3,1,2,N,", First(a.Finish, 3) + "-" + Last(Field(e, 2, kCaret), 20))
        .field("A25,2,0,2,2,3,N,", First(Closed(e, 3, kCaret), 16))
        .field("A375,60,0,3,1,2,N,", First(Closed(e, 4, kCaret), 16))
        .field("A280,3,0,2,1,2,N,", e5)
        .field("A25,105,0,2,1,2,N,", First(Closed(e, 6, kCaret), 28))
        .field("A25,150,0,3,1,2,N,",
               First(a.Part, 10) + "  " + lengthText + "  " + LabelDate(st) + "  " + LabelTime(st))
        .print(1);
    WriteToPrntr(st, t.text(), QtyJob(a), port);
    Pause(st);
  }
}

void PrintMeldarTag(Station& st, const PieceTagArgs& a) {
  const QString lengthText = LengthText(st, a.Length);
  // Both forms share this layout, so a moved field changes them together. They differ in the first
  // line, the FAB text, the prefix before the bin, the bin itself and the copy count.
  auto label = [&](const QString& firstLine, const QString& fab, const QString& skid,
                   const QString& bin, int copies) {
    Epl2Text t = H3();
    t.field("A25,0,0,3,2,2,N,", firstLine)
        .field("A25,40,0,3,1,1,N,", "PartName:" + a.Part + "     " + a.Finish)
        .field("A25,70,0,3,1,2,N,", "FAB: " + First(fab, 40))
        .field("A25,110,0,4,2,2,N,", lengthText + LengthUnit(st))
        .field("A450,110,0,2,2,2,R,", skid + B10(bin))
        .field("B450,50,0,3,2,5,50,Y,", B10(bin))
        .field("A25,160,0,2,1,1,N,", TagStamp(st) + "    S/L:" + a.Pattern)
        .print(copies);
    return t.text();
  };
  const int elements = BinCount(a.BinID);
  QString remarks = a.Remarks;
  if (elements == 0) {
    // This makes sure that fields 1 and 2 exist, even when the remarks are empty.
    remarks += "^^";
    const QString first =
        "JOB: " + First(a.Order, 20) + "  FR:" + First(Field(remarks, 2, kCaret), 20);
    WriteToPrntr(st, label(first, Field(remarks, 1, kCaret), "SKID:", a.BinID, a.Qty), QtyJob(a),
                 "LPT1");
    Pause(st);
    return;
  }
  for (int i = 1; i <= elements; ++i) {
    remarks += "^^";
    const QString o = Element(a.Order, i), e = Element(remarks, i);
    // The element's second field can be its last, so it is read through Closed: "F2^J1" gives
    // "J1".
    const QString first = "JOB:" + First(o, 20) + " FR:" + First(Closed(e, 2, kCaret), 20);
    // Each element gets one copy, and its position in the list goes into the job name.
    WriteToPrntr(st, label(first, Field(e, 1, kCaret), " SKID:", BinElement(a.BinID, i), 1),
                 "LABEL-" + QString::number(i), "LPT1");
  }
}

void PrintBrindorTag(Station& st, const PieceTagArgs& a) {
  const QString lengthText = LengthText(st, a.Length);
  // Length and part are the same for all labels of the call, so this line is built once. The part
  // is cut to its first 8 characters.
  const QString dieLine = "O.L. " + lengthText + "  DIE# " + First(a.Part, 8);
  const int elements = BinCount(a.BinID);
  if (elements == 0) {
    Epl2Text t = H4();
    // The remarks are printed whole, carets included, over two lines of 50 characters: 70
    // characters fill the first line and leave 20 for the second, and what lies beyond 100 is not
    // printed.
    t.field("A15,0,0,3,2,2,N,", "PT# " + a.Order)
        .field("A350,0,0,3,1,2,N,", dieLine)
        .field("A25,50,0,2,1,2,N,", a.Remarks.mid(0, 50))
        .field("A25,100,0,2,1,2,N,", a.Remarks.mid(50, 50))
        .field("A25,160,0,2,1,1,N,", TagStamp(st))
        .print(a.Qty);
    WriteToPrntr(st, t.text(), QtyJob(a), "LPT1");
    Pause(st);
    return;
  }
  QString remarks = a.Remarks;
  for (int i = 1; i <= elements; ++i) {
    remarks += "^^";
    // List labels print the element's first caret field, divided over the same two lines. Unlike
    // the single form, they also show the pattern behind the time stamp.
    const QString e1 = Field(Element(remarks, i), 1, kCaret);
    Epl2Text t = H4();
    t.field("A15,0,0,3,2,2,N,", "PT# " + First(Element(a.Order, i), 20))
        .field("A350,0,0,3,1,2,N,", dieLine)
        .field("A25,50,0,2,1,2,N,", e1.mid(0, 50))
        .field("A25,100,0,2,1,2,N,", e1.mid(50, 50))
        .field("A25,160,0,2,1,1,N,", TagStamp(st) + "    S/L:" + a.Pattern)
        .print(1);
    WriteToPrntr(st, t.text(), "LABEL-" + QString::number(i), "LPT1");
  }
}
