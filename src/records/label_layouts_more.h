#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// Fixed EPL2 layouts for order, package, pallet, stock, cart and window labels. Each takes
// the texts to print and a port word ("LPT1" or "LPT2"), composes one label and sends it as
// one raw job through WriteToPrntr; PrintTest opens its own job on the first label printer.
// Nothing in the program prints them yet; they are kept for plants that ask for them.

// One Code 39 command label per number from `Start` to `Finish` ("0000" form), on "LPT1".
void PrntCartBarcodeLabel(Station& st, qint16 Start, qint16 Finish);
// `COMMAND` in upper case as a Code 39 barcode with its readable line.
void PrntCMDLabel(Station& st, const QString& COMMAND, const QString& PrinterPort);
void PrntWoodBuckLabel(Station& st, const QString& PrinterPort);
void PrntCartLabel(Station& st, const QString& Barcode1, const QString& Desc1,
                   const QString& PrinterPort);
void PrntBSLabel(Station& st, const QString& Barcode1, const QString& Desc1,
                 const QString& Barcode2, const QString& Desc2, const QString& Barcode3,
                 const QString& Desc3, const QString& Barcode4, const QString& Desc4,
                 const QString& PrinterPort);
// Four Code 39 barcodes, always on the first label printer whatever `PrinterPort` says; when
// that printer cannot be opened the operator sees "Error on OpenPrinter".
void PrintTest(Station& st, const QString& Barcode1, const QString& Barcode2,
               const QString& Barcode3, const QString& Barcode4, const QString& PrinterPort);
void PrntOrderLabel(Station& st, const QString& OrderNum, const QString& PrinterPort);
// UPC-A barcodes; the second and third only when given.
void PrntUPCLabel(Station& st, const QString& BARCODE, const QString& Barcode2,
                  const QString& Barcode3, const QString& PrinterPort);
void PrntStkOrderLabel(Station& st, const QString& OrderNum, const QString& Zone,
                       const QString& StoreNum, const QString& NumPallets,
                       const QString& PrinterPort);
// A package identifier of 10 or 11 characters is also printed cut into its station, order
// and pallet parts.
void PrntPkgLabel(Station& st, const QString& PackageID, const QString& PrinterPort);
void PrntHeaderLabel(Station& st, const QString& OrderNum, const QString& ProdLine,
                     const QString& Qty, const QString& PACKAGE_NO, const QString& PrinterPort);
void PrntPalletLabel(Station& st, const QString& Zone, const QString& OrderNum,
                     const QString& PalletNum, const QString& Cust, const QString& CustNum,
                     const QString& PrinterPort);

struct StockLabelFields {
  QString OrderNum, LineNum, ProdLine, NumOfProdLine, Count, CustomerName, UPCCode,
      PickInternalDate, ShortCode;
};
void PrntStockLabel(Station& st, const StockLabelFields& f, const QString& PrinterPort,
                    bool Reprint);

// A special-order label printed sideways, two copies. `Quantity` is not printed.
struct QuarleLabelFields {
  QString Zone, OrderNum, LineNum, Count, AltCustName, Quantity, CustPONum, StoreNum, ProdLine,
      PartNum, ProdLineDesc, Width, Height, SchedDate, DayOfWeek, NumOfProdLine, COLOR;
};
void PrntQuarleLabel(Station& st, const QuarleLabelFields& f, const QString& PrinterPort,
                     bool Reprint);

// A window label. `Qty` is not printed.
struct CustomLabelFields {
  QString Zone, OrderID, LineItem, NFRC, WinType, SERIES, PartNum, Count, NumOfSeries, Qty, Cust,
      CustPONum, SIZE, DayWeek, SchedDate, COLOR, AltCustName;
};
void PrntCustomLabel(Station& st, const CustomLabelFields& f, const QString& PrinterPort,
                     bool Reprint = false);

// A small barcode label read from one "~" record (its third field a "," list).
void PrintKXBARCODE(Station& st, const QString& DATA, const QString& PrinterPort);
