/*
 * Prints fixed EPL2 label layouts: each one sets up a form, places its values at positions written
 * into the code and closes with the number of copies. The commands gather in an Epl2Text whose
 * order matters: form setup first, fields next, print last. Header600 starts the layouts on the
 * 600-dot form, while PrintKXBARCODE sets up a 200-dot form of its own. The finished text goes to
 * WriteToPrntr with a job name taken from the label's main value, except in PrintTest, which sends
 * the job itself and reports a refusal. No layout keeps anything for the next call, and the
 * station supplies the queue as well as the time, date and company texts.
 */
#include "records/label_layouts_more.h"

#include "platform/printer/raw_print.h"
#include "records/epl2.h"
#include "records/label_print.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

using namespace labels;

namespace {

// The start every layout here shares: an empty line, "N", the 600-dot form with its 40-dot
// gap and the 810-dot width; then the layout's own setup lines.
Epl2Text Header600(std::initializer_list<const char*> setup) {
  Epl2Text t = Epl2Header({"N", "Q600,40+0", "q810"});
  t.cmds(setup);
  return t;
}

QString Now(Station& st) {
  return LabelTime(st);
}

// The date comes from the station's clock, not straight from the system, so whatever that clock is
// set to is what the label shows.
QString Today(Station& st) {
  return ShortDateText(st.clock().now());
}

// A number with at least four digits, leading zeros ("0000" form); a minus sign comes first.
QString FourDigits(int n) {
  // Widened to 64 bits before the sign is turned, since the lowest int has no positive
  // counterpart. 7 gives "0007", -5 gives "-0005", and 12345 keeps its five digits.
  const QString digits = QString::number(n < 0 ? -qint64(n) : qint64(n));
  return (n < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(4, QLatin1Char('0'));
}

}  // namespace

// Prints one label for each number from Start to Finish, both included, as separate jobs: 8 to 10
// gives "0008", "0009" and "0010". A Start above Finish prints nothing.
void PrntCartBarcodeLabel(Station& st, qint16 Start, qint16 Finish) {
  // The counter is an int, not a qint16, so that it can step past a Finish of 32767 and end the
  // loop.
  for (int n = Start; n <= Finish; ++n) PrntCMDLabel(st, FourDigits(n), QStringLiteral("LPT1"));
}

void PrntCMDLabel(Station& st, const QString& COMMAND, const QString& PrinterPort) {
  // Bar code type 3 is Code 39, which has capitals but no small letters. The job name uses the
  // same upper-case text.
  const QString command = COMMAND.toUpper();
  // The barcode starts near the left edge: a start past the 810-dot width would print
  // nothing of it.
  Epl2Text t = Header600({"S2", "D9", "ZT"});
  t.field("B50,200,0,3,2,5,100,B,", command).print(1);
  WriteToPrntr(st, t.text(), command, PrinterPort);
}

void PrntWoodBuckLabel(Station& st, const QString& PrinterPort) {
  Epl2Text t = Header600({"S2", "D6", "ZT"});
  t.field("A70,200,0,4,5,6,N,", "WOODBUCK").print(1);
  WriteToPrntr(st, t.text(), "WOODBUCK", PrinterPort);
}

void PrntCartLabel(Station& st, const QString& Barcode1, const QString& Desc1,
                   const QString& PrinterPort) {
  Epl2Text t = Header600({"S2", "D9", "ZT"});
  t.field("B50,0,0,3,2,5,50,N,", Barcode1).field("A400,0,0,1,1,4,N,", Desc1).print(1);
  WriteToPrntr(st, t.text(), Barcode1, PrinterPort);
}

// Four rows, each a bar code with its description beside it, 70 dots apart; with bars 50 dots high
// that leaves 20 dots between rows. Both fields of a row must move together. Empty values are not
// skipped, and the job is named after the first bar code alone.
void PrntBSLabel(Station& st, const QString& Barcode1, const QString& Desc1,
                 const QString& Barcode2, const QString& Desc2, const QString& Barcode3,
                 const QString& Desc3, const QString& Barcode4, const QString& Desc4,
                 const QString& PrinterPort) {
  Epl2Text t = Header600({"S2", "D9", "ZT"});
  t.field("B50,0,0,3,2,5,50,N,", Barcode1)
      .field("A400,0,0,1,1,4,N,", Desc1)
      .field("B50,70,0,3,2,5,50,N,", Barcode2)
      .field("A550,70,0,1,1,4,N,", Desc2)
      .field("B50,140,0,3,2,5,50,N,", Barcode3)
      .field("A500,140,0,1,1,4,N,", Desc3)
      .field("B50,210,0,3,2,5,50,N,", Barcode4)
      .field("A500,210,0,1,1,4,N,", Desc4)
      .print(1);
  WriteToPrntr(st, t.text(), Barcode1, PrinterPort);
}

void PrintTest(Station& st, const QString& Barcode1, const QString& Barcode2,
               const QString& Barcode3, const QString& Barcode4, const QString& PrinterPort) {
  Q_UNUSED(PrinterPort);
  Epl2Text t = Header600({"S2", "D9", "ZT"});
  // The rows are 120 dots apart with bars 100 dots high, so the last one ends at dot 460 of the
  // 600-dot form.
  t.field("B10,0,0,3,2,5,100,N,", Barcode1)
      .field("B10,120,0,3,2,5,100,N,", Barcode2)
      .field("B10,240,0,3,2,5,100,N,", Barcode3)
      .field("B10,360,0,3,2,5,100,N,", Barcode4)
      .print(1);
  // This job does not pass through WriteToPrntr, so the queue lookup and the conversion to code
  // page 1252 bytes are done here.
  const RawPrintJob job{labelQueue(st, QStringLiteral("LPT1")), Barcode1, toCp1252(t.text())};
  const QString refused = SendRawLabelJob(st, job);
  // An empty answer means the job was accepted; otherwise it holds the reason, which goes to the
  // log while the operator sees only the short message.
  if (refused.isEmpty()) return;
  Write_Error_Log(st, "PrintTest: " + job.queue + " " + Barcode1 + ": " + refused);
  MsgBox(st.dialogs(), QStringLiteral("Error on OpenPrinter"));
}

void PrntOrderLabel(Station& st, const QString& OrderNum, const QString& PrinterPort) {
  Epl2Text t = Header600({"S2", "D6", "ZT"});
  t.field("B250,400,0,3,2,5,100,N,", OrderNum)
      .field("A70,200,0,4,5,6,N,", OrderNum)
      .field("A275,100,0,3,3,3,N,", Now(st))
      .print(1);
  WriteToPrntr(st, t.text(), OrderNum, PrinterPort);
}

void PrntUPCLabel(Station& st, const QString& BARCODE, const QString& Barcode2,
                  const QString& Barcode3, const QString& PrinterPort) {
  Epl2Text t = Header600({"S2", "D9", "ZT"});
  t.field("B200,20,0,UA0,2,5,100,B,", BARCODE);
  // The second and third codes are left out when empty, but their places are fixed: without
  // Barcode2 the third still prints at dot 350. The first is printed regardless.
  if (!Barcode2.isEmpty()) t.field("B200,200,0,UA0,2,5,100,B,", Barcode2);
  if (!Barcode3.isEmpty()) t.field("B200,350,0,UA0,2,5,100,B,", Barcode3);
  t.print(1);
  WriteToPrntr(st, t.text(), BARCODE, PrinterPort);
}

void PrntStkOrderLabel(Station& st, const QString& OrderNum, const QString& Zone,
                       const QString& StoreNum, const QString& NumPallets,
                       const QString& PrinterPort) {
  Epl2Text t = Header600({"S2", "D1", "ZT"});
  t.field("A10,0,0,4,4,5,N,", "Z:" + Zone)
      .field("A450,0,0,3,3,4,N,", Today(st))
      .field("A60,150,0,4,3,3,N,", "Order # " + OrderNum)
      .field("A60,250,0,4,3,3,N,", "Store # " + StoreNum)
      .field("A60,350,0,4,3,3,N,", "Pallet # " + NumPallets)
      .print(1);
  WriteToPrntr(st, t.text(), OrderNum, PrinterPort);
}

void PrntPkgLabel(Station& st, const QString& PackageID, const QString& PrinterPort) {
  QString station, order, pallet;
  // The length decides how the ID is cut: station and pallet take two characters each, the order
  // takes six or seven. "1234567890" gives station 12, order 345678 and pallet 90. With another
  // length the three captions print without values, while the bar code still carries the whole ID.
  if (PackageID.size() == 10) {
    station = PackageID.mid(0, 2), order = PackageID.mid(2, 6), pallet = PackageID.mid(8, 2);
  } else if (PackageID.size() == 11) {
    station = PackageID.mid(0, 2), order = PackageID.mid(2, 7), pallet = PackageID.mid(9, 2);
  }
  Epl2Text t = Header600({"S2", "D6", "ZT"});
  t.field("B240,10,0,3,2,5,100,N,", PackageID)
      .field("A35,200,0,4,3,3,N,", "Station # " + station)
      .field("A35,300,0,4,3,3,N,", "Order # " + order)
      .field("A35,400,0,4,3,3,N,", "Pallet # " + pallet)
      .print(1);
  WriteToPrntr(st, t.text(), PackageID, PrinterPort);
}

void PrntHeaderLabel(Station& st, const QString& OrderNum, const QString& ProdLine,
                     const QString& Qty, const QString& PACKAGE_NO, const QString& PrinterPort) {
  // R moves the origin, so the positions below count from 90,50: the field at 105,75 lands at
  // 195,125.
  Epl2Text t = Header600({"S4", "D6", "R90,50", "ZT"});
  // Without a package number the label shows the last four characters of the order and the
  // quantity. With one, the bar code and the full order number take their place, and Qty is not
  // printed.
  if (PACKAGE_NO.isEmpty()) {
    t.field("A105,75,0,3,3,4,N,", ProdLine)
        .field("A110,200,0,5,3,3,N,", Last(OrderNum, 4))
        .field("A200,375,0,3,3,3,N,", "QTY: " + Qty);
  } else {
    t.field("A90,50,0,3,3,4,N,", ProdLine)
        .field("B90,130,0,3,2,5,100,B,", PACKAGE_NO)
        .field("A90,275,0,4,4,6,N,", OrderNum);
  }
  t.print(1);
  WriteToPrntr(st, t.text(), OrderNum, PrinterPort);
}

void PrntPalletLabel(Station& st, const QString& Zone, const QString& OrderNum,
                     const QString& PalletNum, const QString& Cust, const QString& CustNum,
                     const QString& PrinterPort) {
  // The bar code and the job name join order and pallet, so pallets of one order stay distinct:
  // order 1234, pallet 2 gives "1234-2".
  const QString orderPallet = OrderNum + "-" + PalletNum;
  Epl2Text t = Header600({"S4", "D6", "ZT"});
  t.field("A15,0,0,4,4,5,N,", "Z:" + Zone)
      .field("B305,0,0,3,2,5,100,N,", orderPallet)
      .field("A300,115,0,3,3,3,N,", OrderNum)
      .field("A15,200,0,4,3,2,N,", First(Cust, 16))
      .field("A15,300,0,4,3,2,N,", CustNum)
      .field("A115,400,0,4,4,5,N,", "PALLET " + PalletNum)
      .print(1);
  WriteToPrntr(st, t.text(), orderPallet, PrinterPort);
}

void PrntStockLabel(Station& st, const StockLabelFields& f, const QString& PrinterPort,
                    bool Reprint) {
  const QString item = f.OrderNum + "." + f.LineNum + "." + f.Count;
  Epl2Text t = Header600({"S2", "D6", "ZT"});
  t.field("A15,30,0,4,1,1,N,", f.OrderNum + "." + f.LineNum)
      .field("B300,30,0,3,2,5,100,N,", item)
      .field("A15,60,0,4,1,1,N,", f.ProdLine)
      .field("A100,60,0,4,1,1,N,", f.NumOfProdLine)
      .field("A15,90,0,2,1,1,N,", f.CustomerName)
      .field("B15,195,0,UA0,2,2,110,B,", f.UPCCode)
      .field("A130,340,0,2,1,1,N,", f.PickInternalDate + "    " + Now(st))
      .field("A15,400,0,4,5,6,N,", f.ShortCode);
  // The reprint mark is an extra field here; the Quarle and custom labels put the "R" in place of
  // their number field instead.
  if (Reprint) t.field("A400,245,0,4,3,3,N,", "R");
  t.print(1);
  WriteToPrntr(st, t.text(), item, PrinterPort);
}

void PrntQuarleLabel(Station& st, const QuarleLabelFields& f, const QString& PrinterPort,
                     bool Reprint) {
  const QString item = f.OrderNum + "." + f.LineNum + "." + f.Count;
  Epl2Text t = Header600({"R115,325", "S4", "D5", "ZB"});
  // The text is turned by 90 degrees (the 1 after each position), so the upright LO rules read as
  // horizontal lines. The two at 340 run from 230 to 590 and from 630 to 880, leaving a 40-dot gap
  // between the P.O. number and the store. Moving a rule means moving its caption and value too.
  // Unlike the other layouts, this one prints two copies.
  t.field("A566,240,1,4,3,3,N,", "SPECIAL ORDER")
      .cmds({"LO440,230,3,650", "LO340,230,3,360", "LO340,630,3,250"})
      .field("A430,460,1,2,1,1,N,", "CUSTOMER")
      .field("A335,350,1,2,1,1,N,", "P.O. NUMBER")
      .field("A335,725,1,2,1,1,N,", "STORE")
      .field("A480,275,1,2,2,2,N,", f.AltCustName)
      .field("A380,300,1,2,2,2,N,", f.CustPONum)
      .field("A400,675,1,3,3,3,N,", f.StoreNum)
      .field("A350,0,1,3,3,3,N,", "Z:" + f.Zone)
      .field("A320,205,1,4,1,1,N,", f.COLOR)
      .field("A275,0,1,3,3,3,N,", f.ProdLine)
      .field("B300,340,1,3,2,4,120,N,", item)
      .field("A170,385,1,2,2,2,N,", item)
      .field("A200,20,1,4,1,1,N,", f.PartNum)
      .field("A165,20,1,4,1,1,N,", f.ProdLineDesc)
      .field("A128,32,1,4,2,3,N,", f.Width + " X " + f.Height)
      .field("A70,35,1,3,2,1,N,", f.DayOfWeek + "    " + f.SchedDate + "    " + Now(st))
      .field("A260,205,1,3,2,2,N,", Reprint ? QStringLiteral("R") : f.NumOfProdLine)
      .print(2);
  WriteToPrntr(st, t.text(), f.OrderNum, PrinterPort);
}

void PrntCustomLabel(Station& st, const CustomLabelFields& f, const QString& PrinterPort,
                     bool Reprint) {
  const QString item = f.OrderID + "." + f.LineItem + "." + f.Count;
  Epl2Text t = Header600({"S4", "D6", "ZT"});
  // The bar code is set to print no readable text (its last N), so the item number follows as a
  // field of its own. Cust is cut to 16 characters, as on the pallet label.
  t.field("A15,0,0,3,3,3,N,", "Z:" + f.Zone)
      .field("A15,70,0,4,1,1,N,", f.COLOR)
      .field("B265,0,0,3,2,5,100,N,", item)
      .field("A265,115,0,3,2,2,N,", item)
      .field("A15,110,0,4,1,1,N,", f.NFRC)
      .field("A350,160,0,4,1,1,N,", f.WinType)
      .field("A15,170,0,4,2,2,N,", f.SERIES)
      .field("A15,230,0,4,1,1,N,", f.PartNum)
      .field("A400,195,0,4,3,3,N,", Reprint ? QStringLiteral("R") : f.NumOfSeries)
      .field("A15,270,0,4,3,2,N,", First(f.Cust, 16))
      .field("A15,355,0,4,2,2,N,", f.CustPONum)
      .field("A475,355,0,4,2,2,N,", f.AltCustName)
      .field("A15,425,0,4,3,3,N,", f.SIZE)
      .field("A10,500,0,2,1,1,N,", f.DayWeek)
      .field("A130,500,0,2,1,1,N,", f.SchedDate + "    " + Now(st))
      .print(1);
  WriteToPrntr(st, t.text(), item, PrinterPort);
}

void PrintKXBARCODE(Station& st, const QString& DATA, const QString& PrinterPort) {
  // DATA is nested: "~" parts the record, "," parts its third field, and "^" parts pieces within
  // that.
  const QString f3 = Field(DATA, 3, "~"), f4 = Field(DATA, 4, "~");
  const QString c1 = Field(f3, 1, ","), c4 = Field(f3, 4, ","), c7 = Field(f3, 7, ",");
  // The added X puts a separator after the last dimension too: "24X36" becomes "24X36X", which
  // gives W 24 and H 36.
  const QString size = c7 + "X";
  Epl2Text t = Epl2Header({"N", "Q200,24+0", "q810", "S4", "D6", "ZT"});
  // The bar code value is counted by commas from the start of DATA, so it is the second part of f3
  // only while no comma stands in the two fields before it. The fourth part is split over two
  // lines: "ABCDE" prints "AB" after f4 and "CDE" below.
  t.field("B180,0,0,1,2,2,75,N,", Field(DATA, 2, ","))
      .field("A20,80,0,3,2,2,N,", f4 + "  " + First(c4, 2))
      .field("A350,80,0,3,2,2,N,", Field(c1 + "^", 2, "^"))
      .field("A20,155,0,3,1,1,N,", CompanyName(st) + " " + LabelDate(st))
      .field("A20,120,0,2,2,2,N,", c4.mid(2))
      .field("A350,120,0,2,2,2,N,", Field(f3, 3, "^"))
      .field("A350,155,0,3,1,1,N,", "NET W " + Field(size, 1, "X") + "  H " + Field(size, 2, "X"))
      .print(1);
  WriteToPrntr(st, t.text(), f4 + "-0", PrinterPort);
}
