/*
 * Turns a piece or drop record into EPL2 label jobs for several machine builds, each with its own
 * layouts. A record is one text of seven fields; ReadRecord splits it, the remarks decide between
 * a drop label and piece labels, and the chosen routine builds the text and hands it to
 * WriteToPrntr. Drop labels go out as one job with a copy count, while piece labels are sent one
 * by one because their order, tag or letter can change from piece to piece. Print_Corvin stands
 * apart: it takes separate arguments and numbers its tags from a counter file.
 */
#include "records/label_customer.h"

#include <QStringList>

#include "platform/db/station_db.h"
#include "records/epl2.h"
#include "records/label_print.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

using namespace labels;

// The order of the fields here is the one ReadRecord expects, so the two have to change together.
// Only the given separator is blanked; other marks inside a field, such as the "^" and "," that
// the KX remarks are split at, pass through.
QString PieceLabelFields::record(QChar separator) const {
  QStringList fields{part, quantity, remarks, order, tagId, length, finish};
  // A separator inside a field (a remark "LEFT~SASH", a rack named "A~1") would open a field
  // of its own and push every later one along: the label printed the order as the tag, the tag
  // as the length, the bin as the finish. It becomes a blank.
  for (QString& field : fields) field.replace(separator, u' ');
  return fields.join(separator);
}

namespace {

// The seven fields of a PIECE_LABEL_RECORD.
struct PieceRecord {
  QString PART, QTY, REMARKS, ORDER, TAG_ID, LENGTH, FINISH;
  QString closed;  // the record with one separator appended
};

// Seven fields have six separators between them. The appended one closes FINISH, so that it can be
// read like the six before it.
PieceRecord ReadRecord(const QString& data, const QString& separator) {
  PieceRecord r;
  r.closed = data + separator;
  // The order of these pointers ties field numbers 1 to 7 to the members and has to match
  // PieceLabelFields::record.
  QString* fields[] = {&r.PART, &r.QTY, &r.REMARKS, &r.ORDER, &r.TAG_ID, &r.LENGTH, &r.FINISH};
  for (int n = 1; n <= 7; ++n) *fields[n - 1] = Field(r.closed, n, separator);
  return r;
}

// Field n exists when the text holds at least n delimiters.
bool HasField(const QString& text, int n, const QString& delimiter) {
  // By this rule "a^b" has a field 1 but no field 2 until a delimiter is appended, which is why
  // callers add some before asking.
  return text.count(delimiter) >= n;
}

// Element k of a list read with "\" appended, so that a single value is element 1. A list
// without an element k gives its element 1: a line of one order (or one tag) prints that value
// on every piece's label, not the whole field with its "\" left on.
QString ListElement(const QString& list, int k) {
  const QString closed = list + "\\";
  // For "A\B" element 2 is B, while element 3 falls back to A.
  return Element(closed, closed.count('\\') >= k ? k : 1);
}

// The tags of a line read as ListElement reads them; a plan line's bins are told apart at
// their joints, so a tag that holds a backslash itself stays one tag.
int TagCount(const QString& tags) {
  // Without a joint, "A\B" counts as 2 and a text with no backslash as 1, even an empty one, so
  // the count is at least 1 on that path.
  return tags.contains(kPlanBinJoint) ? BinCount(tags) : int((tags + "\\").count('\\'));
}
QString TagElement(const QString& tags, int k) {
  if (!tags.contains(kPlanBinJoint)) return ListElement(tags, k);
  // A number past the last bin falls back to bin 1, as ListElement does for plain lists.
  return BinElement(tags, k <= BinCount(tags) ? k : 1);
}

QString NoBackslash(const QString& text) {
  return Remove_BYTE(text, "\\");
}

QString CompanyStamp(Station& st) {
  return CompanyName(st) + " " + LabelDate(st) + "  " + LabelTime(st);
}

int Count(const QString& qty) {
  return RoundedCount(Val(qty));
}

// --- build 2 ---

void PrintKXDrop(Station& st, const PieceRecord& r, const QString& port) {
  const int count = Count(r.QTY);
  Epl2Text t = Epl2Header({"N", "Q200,28", "q800", "D6", "ZT"});
  // The upper part has three layouts: a reversed remark in a box for REMOVE, remark and part for a
  // plain part, and a barcode for a part that holds "^". Length, bin, slot and stamp below are
  // shared by all three.
  if (r.REMARKS.startsWith("REMOVE")) {
    t.field("A130,10,0,2,2,2,R,", r.REMARKS)
        .cmd("X30,5,5,750,185")
        .field("A50,50,0,3,2,2,N,", First(r.PART, 27));
  } else if (!r.PART.contains('^')) {
    t.field("A200,0,0,3,2,2,N,", r.REMARKS).field("A50,50,0,3,2,2,N,", First(r.PART, 27));
  } else {
    const QString p1 = Field(r.PART, 1, "^"), p2 = Field(r.PART, 2, "^");
    // The remark is cut to 20 characters here, where the other two layouts print it in full.
    t.field("A50,0,0,3,1,2,N,", First(r.REMARKS, 20))
        .field("A50,50,0,3,1,2,N,", First(p1 + "  " + p2, 50))
        .field("B300,0,0,1,2,2,40,N,", p1 + "^" + r.LENGTH);
  }
  // One job carries the copy count, since all labels of a drop are alike.
  t.field("A500,100,0,4,2,2,R,", r.LENGTH)
      .field("A50,100,0,3,2,2,N,",
             "BIN:" + NoBackslash(r.TAG_ID) + "  SLOT:" + NoBackslash(r.ORDER))
      .field("A50,155,0,3,1,1,N,",
             CompanyStamp(st) + "   " + r.FINISH + "  " + st.shell.STATION_NAME)
      .print(count);
  WriteToPrntr(st, t.text(), NoBackslash(r.ORDER) + "-" + QString::number(count), port);
}

// The width text of a KX piece label: the tag without its first three characters, cut
// before its "W" (or "H") and followed by two blanks and its last character.
QString KXWidthText(const QString& tag) {
  // The tag "ABC36W7L" becomes "36W7L", is cut to "36" and ends as "36  L".
  const QString e = tag.mid(3);
  // W is looked for first, wherever it stands: "12H4W" is cut at the W, not at the H. With neither
  // letter the text comes back uncut.
  qsizetype at = e.indexOf('W');
  if (at < 0) at = e.indexOf('H');
  if (at < 0) return e;
  return e.left(at) + "  " + e.right(1);
}

void PrintKXPieces(Station& st, const PieceRecord& r, const QString& port) {
  const int count = Count(r.QTY);
  // REMARKS is read in two ways at once: c(n) counts parts between commas, h(n) counts parts
  // between "^".
  auto c = [&](int n) { return Field(r.REMARKS, n, ","); };
  auto h = [&](int n) { return Field(r.REMARKS + "^", n, "^"); };
  // The fourth comma part is split in two, its first two characters into a6 and the rest into a3.
  const QString a3 = c(4).mid(2), a4 = Field(c(1) + "^", 2, "^"), a6 = First(c(4), 2);
  QString f5 = h(5);
  // Six blanks match the six characters that First lets through below, so the text keeps its
  // length when there is nothing to print.
  if (f5.contains("UNDEF") || f5.isEmpty()) f5 = "      ";
  // Commas are counted over the whole record here, not over REMARKS alone; a comma in PART or QTY
  // would shift this value.
  const QString n5 = Field(r.closed, 5, ",");
  QString size = c(8);
  // "24X36" is spread to "24 X 36"; only the first X is treated.
  if (const qsizetype x = size.indexOf('X'); x >= 0) size = size.left(x) + " X " + size.mid(x + 1);
  const int tags = TagCount(r.TAG_ID);
  for (int i = 1; i <= count; ++i) {
    // Label i takes tag i, or tag 1 once the tags run out: two tags and three pieces give tags 1,
    // 2, 1. The order uses the same k, which keeps order and tag in step.
    const int k = tags >= i ? i : 1;
    Epl2Text t = Epl2Header({"N", "Q190,12+0", "q780", "S4", "D6", "ZT"});
    // The running number comes from the last three characters of the second comma part: one ending
    // in "007" with n5 "12" prints "7 of 12".
    t.field("A60,0,0,3,1,2,N,", c(3))
        .field("A60,40,0,2,2,2,N,", "SCH:" + Last(h(4), 3))
        .field("A265,40,0,2,2,2,N,", ListElement(r.ORDER, k) + "/" + a6 + "-" + First(f5, 6))
        .field("A60,75,0,3,2,2,N,", First(r.LENGTH, 22))
        .field("A265,75,0,2,2,2,N,", a4 + " " + h(3) + "  " + Last(c(2), 2))
        .field("A60,110,0,4,2,2,N,", KXWidthText(TagElement(r.TAG_ID, k)))
        .field("B350,110,0,1,2,2,45,N,", c(2))
        .field("A625,130,0,3,1,2,N,", PlainForm(Val(Last(c(2), 3))) + " of " + n5)
        .field("A60,160,0,2,1,1,N,",
               a3 + "   " + size + "   " + r.FINISH + "-" + h(1) + "   " + r.PART)
        .print(1);
    WriteToPrntr(st, t.text(), r.ORDER + "\\-" + QString::number(count), port);
  }
}

// --- build 9 ---

void PrintSUBDrop(Station& st, const PieceRecord& r, const QString& port) {
  // Unlike the KX drop label there is one layout for all parts, and one job carries all the
  // copies.
  const int count = Count(r.QTY);
  Epl2Text t = Epl2Header({"N", "Q200,24+0", "q810", "S4", "D6", "ZT"});
  t.field("A150,0,0,3,2,2,N,", r.REMARKS)
      .field("A70,50,0,4,2,2,N,", r.LENGTH + "     " + r.PART)
      .field("A70,100,0,3,2,2,N,",
             "BIN:" + NoBackslash(r.TAG_ID) + "  SLOT:" + NoBackslash(r.ORDER))
      .field("A70,150,0,2,1,1,N,", CompanyStamp(st) + "   " + r.FINISH)
      .print(count);
  WriteToPrntr(st, t.text(), NoBackslash(r.ORDER) + "-" + QString::number(count), port);
}

void PrintSUBPieces(Station& st, const PieceRecord& r, const QString& port) {
  const int count = Count(r.QTY);
  // SUB records are split at "^", which leaves "~" free to divide the remarks. "DOOR~30" gives the
  // size "30"; the added "~" closes that second part.
  const QString size = Field(r.REMARKS + "~", 2, "~");
  for (int i = 1; i <= count; ++i) {
    Epl2Text t = Epl2Header({"N", "Q200,24+0", "q800", "S4", "D6", "ZT"});
    // The piece number goes straight in as the list index; ListElement and TagElement fall back to
    // the first entry for pieces beyond the list.
    t.field("A65,40,0,2,2,2,N,", "ORDER:" + ListElement(r.ORDER, i))
        .field("A60,75,0,3,2,2,N,", "SIZE:" + size)
        .field("A60,110,0,4,2,2,N,", TagElement(r.TAG_ID, i))
        .field("A60,160,0,2,1,1,N,", r.PART + "   " + r.FINISH + " - " + r.LENGTH)
        .print(1);
    WriteToPrntr(st, t.text(), r.ORDER + "\\-" + QString::number(count), port);
  }
}

// --- build 10 ---

// The label factor and form of a part from its material row: factor 1 and form "0" when
// the part (or the material database) is missing.
void DNLMaterial(Station& st, const QString& part, double& factor, QString& form) {
  // Set before anything can fail, so that each early return leaves usable values with the caller.
  factor = 1;
  form = "0";
  Database db;
  // A database that will not open is logged and the label still goes ahead with the defaults; a
  // part without a row takes the same defaults unlogged.
  if (!openStationDatabase(db, st, QStringLiteral("MATERIAL.MDB"))) {
    Write_Error_Log(st, "PrintDNLLabel: MATERIAL.MDB: " + db.lastError().description);
    return;
  }
  auto q =
      db.select(QStringLiteral("SELECT strTemp, info FROM EXTRUSION WHERE PART_NAME = ?"), {part});
  if (!q || !q->next()) return;
  const QString strTemp = q->value(0).toString();
  // An empty text keeps factor 1. A text that reads as 0 gives factor 0, on which PrintDNLLabel
  // prints nothing.
  if (!strTemp.isEmpty()) factor = Val(strTemp);
  if (!q->value(1).toString().isEmpty()) form = q->value(1).toString();
}

// Order parts of the DNL piece labels.
struct DNLOrder {
  // ORDER is cut at its dots into four parts. O1 and O2 pick piece i's entry from the first one
  // and split it at "-"; without a dash they give a blank for any piece, and the barcode carries
  // the whole order instead.
  QString order1, order2, order3, order4;
  bool hasOrder4 = false;
  bool dashed = false;  // ORDER.1 holds a "-"
  QString barcode;
  QString O1(int i) const {
    return dashed ? Field(Element(order1, i), 1, "-") : QStringLiteral(" ");
  }
  QString O2(int i) const {
    return dashed ? NoBackslash(Field(Element(order1, i) + "-", 2, "-")) : QStringLiteral(" ");
  }
};

DNLOrder ReadDNLOrder(const QString& order) {
  DNLOrder o;
  o.order1 = Field(order + ".", 1, ".");
  // Has to be set before the lines below: it decides whether they hold real parts or a blank, and
  // O1 and O2 read it too. For "100-2.AB.CD" the parts are "100-2", "AB" and "CD".
  o.dashed = o.order1.contains('-');
  o.order2 = o.dashed ? Field(order + ".", 2, ".") : " ";
  o.order3 = o.dashed ? Field(order + "..", 3, ".") : " ";
  // With three dots appended, one dot in the order is enough for field 4 to exist, though possibly
  // empty. DNLPieceLabel therefore tests for both.
  o.hasOrder4 = HasField(order + "...", 4, ".");
  o.order4 = Field(order + "...", 4, ".");
  // O1(1) and O2(1) depend on order1 and dashed, set above. The first entry is used whatever the
  // piece, so all labels of one line share a barcode.
  o.barcode = o.dashed ? o.O1(1) + o.O2(1) : order;
  return o;
}

QString DecimalText(const QString& size) {
  // The copy keeps the caller's text unchanged, whatever GET_DECIMAL does to its argument.
  QString copy = size;
  return GET_DECIMAL(copy);
}

QString DNLPieceLabel(Station& st, const PieceRecord& r, const DNLOrder& o, int i, int form,
                      const QString& letter) {
  const QString lengthText = FRAC(float(Val(r.LENGTH)), st.shell.machineRecord.Decimal_Flag != 0 ||
                                                            st.shell.params.METRIC != 0);
  // Every piece label shows the first bin with its blanks removed, whereas the KX and SUB labels
  // step through the tags piece by piece.
  const QString tag = Remove_BYTE(BinElement(r.TAG_ID, 1), " ");
  const bool order4 = o.hasOrder4 && !o.order4.isEmpty();
  // Form 1 has a smaller label of its own and returns early. Form 3 and all others share the
  // header and first four fields below, then differ in barcode and positions.
  if (form == 1) {
    Epl2Text t = Epl2Header({"N", "Q104,24", "q704", "S4", "D6", "ZT"});
    t.field("A30,0,0,2,2,2,N,", o.O1(i))
        .field("A480,0,0,2,2,2,N,", letter)
        .field("B230,0,0,1,2,1,35,N,", o.barcode)
        .field("A30,50,0,2,2,2,N,", o.order2)
        .field("A600,0,0,2,3,3,N,", o.O2(i))
        .field("A305,50,0,2,2,2,N,", lengthText)
        .field("A530,50,0,2,2,2,R,", tag)
        .print(1);
    return t.text();
  }
  Epl2Text t = Epl2Header({"N", "Q200,5+0", "q800", "S4", "D6", "ZT"});
  t.field("A535,130,0,2,2,2,N,", o.O1(i))
      .field("A135,0,0,2,2,2,N,", o.order2)
      .field("A135,36,0,2,2,2,N,", First(o.order3, 15))
      .field("A510,36,0,2,2,2,N,", letter);
  if (form == 3) {
    // For ORDER.4 "23-48" size1 is "23" and size2 "48". The appended "-" closes the second size.
    const QString size1 = Field(o.order4, 1, "-"), size2 = Field(o.order4 + "-", 2, "-");
    t.field("A590,0,0,4,4,3,N,", o.O2(i))
        .field("B135,80,0,1,2,1,45,N,", DecimalText(size1) + "-" + size2)
        .field("A390,80,0,2,2,2,N,", lengthText);
    if (order4) {
      // With a dash the first size is shown in decimals, at most three places, followed by the
      // second; without one ORDER.4 is printed as it stands.
      const QString sizes = o.order4.contains('-')
                                ? Format(Val(DecimalText(size1)), "##.###") + "-" + size2
                                : o.order4;
      t.field("A410,130,0,2,1,2,R,", sizes);
    }
    t.field("A560,80,0,2,2,2,R,", tag).field("A345,0,0,2,2,2,N,", r.PART + "-" + r.FINISH);
  } else {
    t.field("A570,0,0,4,4,3,N,", o.O2(i))
        .field("B135,80,0,1,2,1,65,N,", o.barcode)
        .field("A335,80,0,2,2,2,N,", lengthText);
    if (order4) t.field("A335,130,0,2,2,2,R,", o.order4);
    t.field("A560,80,0,2,2,2,R,", tag).field("A355,0,0,2,2,2,N,", r.PART + "-" + r.FINISH);
  }
  t.print(1);
  return t.text();
}

void PrintDNLDrop(Station& st, const PieceRecord& r, int count, int form, const QString& port) {
  const QString order = NoBackslash(r.ORDER), tag = NoBackslash(r.TAG_ID);
  // The rack is what follows the first "-" in the remarks, at most eight characters: "DROP-A12"
  // gives "A12".
  const QString rack = First(Field(r.REMARKS + "-", 2, "-"), 8);
  const QString length = Format(Val(r.LENGTH), "##.0");
  const QString partFinish = r.PART + "-" + Remove_BYTE(r.FINISH, "^");
  const QDateTime now = st.clock().now();
  Epl2Text t;
  // Any form but 0 takes the small label here, while DNLPieceLabel uses its small one for form 1
  // alone.
  if (form != 0) {
    t = Epl2Header({"N", "Q104,24", "q704", "S4", "D6", "ZT"});
    t.field("A30,0,0,2,2,2,N,", rack)
        .field("A580,5,0,2,2,2,N,", length)
        .field("A230,5,0,2,2,2,R,", "R:" + tag + "  S:" + order)
        .field("A30,50,0,2,2,2,N,", partFinish)
        .field("A430,60,0,2,2,1,N,", ShortDateText(now))
        .print(count);
  } else {
    t = Epl2Header({"N", "Q200,5+0", "q810", "S4", "D6", "ZT"});
    t.field("A485,5,0,2,2,3,N,", length)
        .field("A235,5,0,2,2,3,R,", "R:" + tag + " S:" + order)
        .field("A135,70,0,2,2,2,N,", partFinish)
        .field("A460,80,0,2,1,1,N,", LabelDate(st) + " " + LongTimeText(now))
        .print(count);
  }
  WriteToPrntr(st, t.text(), order + "-" + QString::number(count), port);
  if (form == 0) Delay(st.clock(), 0.01);
}

}  // namespace

void PrintKXLabel(Station& st, const QString& DATA, const QString& PrinterPort) {
  // Splitting at "~" leaves "^" and "," free inside the fields, where the KX layouts use them as
  // inner dividers.
  const PieceRecord r = ReadRecord(DATA, "~");
  if (r.REMARKS.startsWith("DROP") || r.REMARKS.startsWith("REMOVE"))
    PrintKXDrop(st, r, PrinterPort);
  else
    PrintKXPieces(st, r, PrinterPort);
}

void PrintSUBLabel(Station& st, const QString& DATA, const QString& PrinterPort) {
  // The separator is "^" for this build, so a record made for it has to be joined with that
  // character.
  const PieceRecord r = ReadRecord(DATA, "^");
  if (r.REMARKS.startsWith("DROP"))
    PrintSUBDrop(st, r, PrinterPort);
  else
    PrintSUBPieces(st, r, PrinterPort);
}

void PrintDNLLabel(Station& st, const QString& DATA, const QString& PrinterPort) {
  const PieceRecord r = ReadRecord(DATA, "~");
  double factor = 1;
  QString formText;
  DNLMaterial(st, r.PART, factor, formText);
  // A material factor of 0 means no label for this part, neither drop nor piece.
  if (factor == 0) return;
  const int form = RoundedCount(Val(formText));
  // At least 1, since the next line divides by it.
  const int group = std::max<int>(st.optimizer.GROUP[0], 1);
  // Factor 2, quantity 3 and group 2 give 3 labels. A result that rounds to 0 is raised to 1
  // below, so a small quantity still gets its label.
  int count = RoundedCount(factor * Val(r.QTY) / group);
  if (count == 0) count = 1;
  // DROP may stand anywhere in the remarks here; the KX and SUB routines want it at the start.
  if (r.REMARKS.contains("DROP")) return PrintDNLDrop(st, r, count, form, PrinterPort);
  const DNLOrder o = ReadDNLOrder(r.ORDER);
  // The piece number picks the order entry and the letter: three labels carry A, B, A.
  for (int i = 1; i <= count; ++i)
    WriteToPrntr(st, DNLPieceLabel(st, r, o, i, form, i % 2 == 1 ? "A" : "B"),
                 o.order1 + "-" + QString::number(count), PrinterPort);
}

// --- build 4 ---

namespace {

// Advances the tag counter in count.dat (1 to 99, then 1 again); nothing, after the
// operator was told, when the file cannot be read or written.
std::optional<int> NextCorvinCounter(Station& st) {
  const QString path = st.files.path("count.dat");
  // A missing file is started at 0, which makes the first tag number 1.
  if (!st.files.exists("count.dat") && !writeTextFileAtomic(path, "0\r\n")) {
    MsgBox(st.dialogs(), "75\r\nPath/File access error");
    return std::nullopt;
  }
  const auto text = readTextFile(path);
  if (!text) {
    MsgBox(st.dialogs(), "75\r\nPath/File access error");
    return std::nullopt;
  }
  const QStringList lines = splitLines(*text);
  // The file holds the number last given out: 98 leads to 99, and 99 to 100, which turns to 1.
  int counter = int(Val(lines.value(0))) + 1;
  if (counter > 99) counter = 1;
  // The new number is stored before it is returned, so no label is printed with a number that was
  // not recorded. A print that fails later still uses its number up.
  if (!writeTextFileAtomic(path, QString::number(counter) + "\r\n")) {
    MsgBox(st.dialogs(), "75\r\nPath/File access error");
    return std::nullopt;
  }
  return counter;
}

}  // namespace

void Print_Corvin(Station& st, const QString& Order, const QString& Bin, const QString& Remarks,
                  const QString& Length) {
  // Checked ahead of the counter, so switched-off labels do not use up tag numbers.
  if (!LabelsOn(st)) return;
  const auto counter = NextCorvinCounter(st);
  if (!counter) return;
  auto r = [&](int n) { return Field(Remarks, n, "^"); };
  // "@" marks a field that the remarks are too short to close; a field that is there but empty
  // stays empty.
  auto orAt = [&](int n) { return HasField(Remarks, n, "^") ? r(n) : QStringLiteral("@"); };
  const QString r14 = orAt(14);
  QString tagNumber = r(3) + "." + PlainForm(Val(Remove_BYTE(Last(r14, 3), " "))) + "." +
                      st.shell.params.MERGE_MACHINE_NO + "." +
                      QString("%1").arg(*counter, 2, 10, QChar('0'));
  // An order that holds a dot serves as the tag number itself; the counter has moved on all the
  // same.
  if (Order.contains('.')) tagNumber = Order;
  // Both values are divided by 32: 1152 and 784 print as "36 X 24.5".
  const QString sizes = PlainForm(Val(r(8)) / 32) + " X " + PlainForm(Val(r(9)) / 32);
  const auto header = [] { return Epl2Header({"N", "Q200,12+0", "q800", "D6", "ZT"}); };

  QString r2 = r(2);
  if (r2.startsWith('*')) r2.remove(0, 1);
  if (r2.startsWith('/')) r2.remove(0, 1);
  const QString r1 = r(1);
  Epl2Text part = header();
  part.field("A25,0,0,3,2,2,N,", r14);
  // A first letter H or V, in either case, is printed reversed and in capitals ahead of the rest;
  // any other text is printed whole.
  const QString mark = r1.left(1).toUpper();
  if (mark == "H" || mark == "V")
    part.field("A300,2,0,3,2,2,R,", mark).field("A325,15,0,1,2,2,N,", r1.mid(1) + "/");
  else
    part.field("A300,0,0,1,2,2,N,", r1 + "/");
  part.field("A25,70,0,1,2,2,N,", orAt(15).trimmed())
      .field("A25,42,0,1,2,2,N,", r(6))
      .field("A375,170,0,2,1,1,N,", First("PO# " + r(10), 28))
      .field("A625,170,0,2,1,1,N,", "VIA:" + r(11) + "/" + r(12))
      .field("A25,105,0,1,2,2,R,",
             First(First(" " + r2 + "  " + r(7) + " ", 28).trimmed(), 18).trimmed())
      .field("A650,5,0,4,1,2,R,", First(Bin.trimmed(), 5).trimmed())
      .field("A25,140,0,1,2,2,N,", sizes)
      .field("A350,140,0,1,2,2,N,", orAt(13))
      .field("A625,145,0,1,2,2,N,", Length)
      .field("B390,65,0,1,2,2,45,Y,", tagNumber)
      .field("A435,115,0,1,2,2,N,", tagNumber)
      .field("A25,170,0,2,1,1,N,", "NOTE: ")
      .print(1);
  WriteToPrntr(st, part.text(), "LABEL-1", "LPT1");

  // A record too short to hold a 16th field has no weld code.
  const QString welded = Remarks + "^^^";
  // The three added "^" let remarks with 13 of their own through with an empty field 16, so the
  // code is tested for being empty as well.
  if (!HasField(welded, 16, "^")) return;
  const QString weldCode = Field(welded, 16, "^");
  if (weldCode.isEmpty()) return;
  // Read once, so that the date and the time on the weld label belong to the same moment.
  const QDateTime now = st.clock().now();
  Epl2Text weld = header();
  // The second label repeats the sizes and tag number of the first, which lets the two be matched.
  weld.field("A55,85,0,2,2,2,R,", Field(welded, 17, "^"))
      .field("A40,15,0,1,3,2,N,", First(Remove_BYTE(r1.trimmed(), "*"), 14))
      .field("A50,125,0,1,2,2,N,", sizes)
      .field("A495,145,0,1,2,2,N,", tagNumber)
      .field("B470,15,0,1,2,2,75,Y,", weldCode)
      .field("A470,95,0,1,2,2,N,", weldCode)
      .field("A50,150,0,2,1,1,N,", now.toString("MM:dd:yy") + "    " + now.toString("hh:mm AP"))
      .cmd("X30,5,5,800,180")
      .print(1);
  WriteToPrntr(st, weld.text(), "WELD-1", "LPT1");
}
