/*
 * Prints the tag of one cut piece in the layout that suits the station. PrintZebraTag stops when
 * labels are off, packs its arguments into PieceTagArgs and picks a layout by build code, then by
 * marker file, and falls back to the standard tag. The standard tag is composed here as EPL2 text
 * and sent to the printer; build 25 instead turns the piece into value lists for a designed label
 * and scales the number of labels by a factor from the material database. In both, the element
 * count of BinID decides how many separate labels are sent.
 */
#include <QVariant>
#include <limits>

#include "platform/db/station_db.h"
#include "records/epl2.h"
#include "records/label_designed.h"
#include "records/label_print.h"
#include "records/tags.h"
#include "records/tags_site.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

using namespace labels;

namespace {

const QString kCaret = QStringLiteral("^");

Epl2Text StandardHeader() {
  // N stands first because it clears the printer's image buffer; fields of the previous label
  // would otherwise print again.
  return Epl2Header({"N", "Q200,28", "q800", "D6", "ZT"});
}

// One standard tag; `use` and `line1` come from the remarks (or the element of the remarks)
// that belongs to the label.
QString StandardTag(Station& st, const PieceTagArgs& a, const QString& firstLine,
                    const QString& use, const QString& bin, int copies) {
  Epl2Text t = StandardHeader();
  t.field("A25,0,0,3,2,2,N,", firstLine)
      .field("A25,40,0,3,1,1,N,", "PC:" + a.Part + "     " + a.Finish)
      .field("A25,70,0,3,1,2,N,", "USE: " + First(use, 40))
      .field("A25,110,0,4,2,2,N,", LengthText(st, a.Length) + LengthUnit(st));
  // The bin's barcode depends on the list mode, while its plain text below is printed in either
  // case.
  if (st.shell.machineRecord.WND_LIST_MODE != 0) t.field("B420,40,0,3,2,5,60,Y,", B10(bin));
  t.field("A375,110,0,2,2,2,R,", " BIN:" + B10(bin))
      .field("A25,160,0,2,1,1,N,", TagStamp(st) + "    Pattern:" + a.Pattern)
      .print(copies);
  return t.text();
}

// An order that contains "#" is left out of the line. Order "1234" with the second remark "A7"
// gives "FR: 1234:A7"; order "12#4" gives just "A7".
QString StandardFirstLine(const QString& order, const QString& r2) {
  if (order.contains('#')) return First(r2, 20);
  return "FR: " + First(order, 20) + ":" + First(r2, 20);
}

// The arguments are taken by value because Remarks is extended here, and the caller's copy must
// stay as it is.
void PrintStandardTag(Station& st, PieceTagArgs a) {
  const int elements = BinCount(a.BinID);
  if (elements == 0) {
    // The added delimiters close fields 1 and 2 even in short remarks: "W5" becomes "W5^^", with
    // "W5" as the first field and an empty second one.
    a.Remarks += "^^";
    const QString r1 = Field(a.Remarks, 1, kCaret), r2 = Field(a.Remarks, 2, kCaret);
    WriteToPrntr(st, StandardTag(st, a, StandardFirstLine(a.Order, r2), r1, a.BinID, a.Qty),
                 "LABEL-" + QString::number(a.Qty), "LPT1");
    return;
  }
  // Order, Remarks and BinID are read at the same position, so their lists must run in parallel.
  // The job name carries the label's position here, not the number of copies.
  for (int i = 1; i <= elements; ++i) {
    a.Remarks += "^^";
    const QString o = Element(a.Order, i), e = Element(a.Remarks, i);
    const QString text = StandardTag(st, a, StandardFirstLine(o, Field(e, 2, kCaret)),
                                     Field(e, 1, kCaret), BinElement(a.BinID, i), 1);
    WriteToPrntr(st, text, "LABEL-" + QString::number(i), "LPT1");
  }
}

// The number of labels per piece of a part on build 25 (strTemp of its material row): 1
// when the part or its value is missing or the material database cannot be read.
double DesignedLabelFactor(Station& st, const QString& part) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("MATERIAL.MDB"))) {
    Write_Error_Log(st, "PrintZebraTag: MATERIAL.MDB: " + db.lastError().description);
    return 1;
  }
  // The material row is looked up by the part's first word: "AB12 WHITE" is searched as "AB12".
  const QString word = part.section(' ', 0, 0);
  const QVariant strTemp =
      db.scalar(QStringLiteral("SELECT strTemp FROM Extrusion WHERE Part_Name = ?"), {word});
  // A missing value means one label per piece, whereas a stored "0" is returned as 0 and makes
  // PrintDesignedTags print nothing.
  if (strTemp.isNull() || strTemp.toString().isEmpty()) return 1;
  return Val(strTemp.toString());
}

// The "|" fields of the remarks from the second on, as the FRAME and SASH labels list them.
QStringList DesignedRemarkFields(const QString& remarks) {
  // The number of bars serves as the number of the last field, so the text after the last bar is
  // not listed: "1|A|B|" gives A and B, "1|A|B" gives A. With fewer than two bars the second field
  // is taken alone.
  const int count = int(remarks.count('|'));
  if (count < 2) return {Field(remarks, 2, "|")};
  QStringList fields;
  for (int n = 2; n <= count; ++n) fields << Field(remarks, n, "|");
  return fields;
}

void PrintDesignedTags(Station& st, const PieceTagArgs& a) {
  const double factor = DesignedLabelFactor(st, a.Part);
  if (factor == 0) return;
  // A count beyond 16 bits (a damaged factor) would wrap to another number of labels.
  const qint32 copies = RoundedCount(factor * a.Qty);
  if (copies < std::numeric_limits<qint16>::min() || copies > std::numeric_limits<qint16>::max()) {
    Write_Error_Log(st, "PrintZebraTag: " + a.Part + ": " + QString::number(copies) + " labels");
    return;
  }
  qint16 qty = qint16(copies);
  // A small factor still yields a tag: 0.25 for one piece rounds to 0 and is raised to 1. A factor
  // of exactly 0 has already returned above.
  if (qty == 0) qty = 1;
  // The order folder on a drive of this computer: no tags.
  if (st.shell.params.ordersOnLocalDrive()) return;

  // The first remarks field selects the label design by number, so "2|..." prints SASH. Any number
  // without a case prints nothing.
  const int kind = RoundedCount(Val(Field(a.Remarks, 1, "|")));
  QString word;
  switch (kind) {
    case 1:
      word = "FRAME";
      break;
    case 2:
      word = "SASH";
      break;
    case 3:
      word = "CART";
      break;
    case 99:
      word = "TEMP";
      break;
    default:
      return;
  }
  const int elements = BinCount(a.BinID);
  const int pipes = int(a.Remarks.count('|'));
  // A BinID without elements still needs one pass, which then prints `qty` labels.
  for (int i = 1; i <= std::max(elements, 1); ++i) {
    QStringList data, barcode;
    if (kind == 1 || kind == 2) {
      data << a.Part << a.Order << a.Length << a.BinID << a.Finish
           << DesignedRemarkFields(a.Remarks);
    } else if (kind == 3) {
      data << a.Part << a.Order << a.Length << a.BinID << a.Finish;
      barcode << a.Part;
    } else {
      // The added separator turns a plain order into a list of one, so "1234" is found as element
      // 1. FRAME, SASH and CART take Order and BinID whole instead.
      const QString order = Element(a.Order + "\\", i);
      const QDateTime now = st.clock().now();
      // The single blanks hold places, so that later values keep their position in the list: the
      // order is the tenth value and the length the fourteenth.
      data << (elements > 0 ? BinElement(a.BinID, i) : a.BinID) << a.Part
           << ShortDateText(now) + "  " + LongTimeText(now) + "  " + st.shell.STATION_NAME << " "
           << a.Finish << Field(a.Remarks, 2, "|") << (pipes >= 3 ? Field(a.Remarks, 3, "|") : "")
           << " "
           << " " << order << " "
           << " "
           << " " << LengthText(st, a.Length);
      barcode << order;
      // Fixed widths let the three numbers be joined without separators: 12.5, 3 and 7 become
      // "012.500003.0000007".
      if (pipes >= 4)
        barcode << Format(Val(Field(a.Remarks, 4, "|")), "000.000") +
                       Format(Val(Field(a.Remarks, 5, "|")), "000.000") +
                       Format(Val(Field(a.Remarks, 6, "|")), "0000");
    }
    // With two or more elements each pass stands for one piece, so the quantity must not multiply
    // the labels again. A single element keeps the full quantity.
    if (elements >= 2) qty = 1;
    Print_SL_ELTRON2642_LABEL(st, st.files.path("Options.mdb"), LabelFieldList(data),
                              LabelFieldList(barcode), word, word, qty, "LPT1");
  }
}

}  // namespace

void PrintZebraTag(Station& st, const QString& Part, const QString& Order, const QString& Length,
                   const QString& BinID, const QString& Remarks, const QString& Finish,
                   const QString& Pattern, qint16 Qty, qint16 Rail) {
  if (!LabelsOn(st)) return;
  const PieceTagArgs a{Part, Order, Length, BinID, Remarks, Finish, Pattern, Qty, Rail};
  const qint16 build = st.shell.machineRecord.Mfg_Number;
  // Build 25 leaves before the test below, so remarks that start with "*" do not hold back its
  // labels.
  if (build == Build::Site25) return PrintDesignedTags(st, a);
  // For the other builds this suppresses the tag of a single piece whose remarks start with "*".
  // Builds 21 and 22 are exempt as they apply their own remarks tests, and build 22 even requires
  // a "*".
  if (build != Build::Site21 && build != Build::Site22 && Qty == 1 && Remarks.startsWith('*'))
    return;
  switch (build) {
    case Build::Site12:
      return PrintBuild12Tag(st, a);
    case Build::Site20:
      return PrintBuild20Tag(st, a);
    case Build::Site21:
      return PrintBuild21Tag(st, a);
    case Build::Site22:
      return PrintBuild22Tag(st, a);
    default:
      break;
  }
  // The marker files count only for builds without a case above. When both are present,
  // BRINDOR.TXT wins.
  if (st.files.exists("BRINDOR.TXT")) return PrintBrindorTag(st, a);
  if (st.files.exists("MELDAR.TXT")) return PrintMeldarTag(st, a);
  PrintStandardTag(st, a);
}
