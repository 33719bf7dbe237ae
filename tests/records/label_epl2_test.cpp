/*
 * Crosses a table of order data with a table of label kinds, prints each pair on a LabelRig and
 * requires that Epl2Faults finds nothing in the raw jobs the rig has recorded. A kind is a
 * function that prepares the rig's settings, files or records and then calls the print code, in
 * that order. Per-piece kinds skip very large quantities, and one fault is tolerated for accented
 * data. The second test feeds the checker hand-written faulty jobs, so that an empty fault list
 * means something, and the third pins the exact bytes of accented letters.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "common/epl2_checker.h"
#include "platform/db/database.h"
#include "records/frm_label_design_data.h"
#include "records/label_batch.h"
#include "records/label_customer.h"
#include "records/label_designed.h"
#include "records/label_layouts_more.h"
#include "records/label_rig.h"
#include "records/machine_setup.h"
#include "records/tags.h"
#include "services/codepage.h"
#include "services/station.h"

// Every label kind the program prints, composed from plain and from hostile but plausible
// order data, read back as an EPL2 printer reads it.

namespace {

// The data of one piece as an order file or an operator may give it.
struct PieceData {
  // Shown in failure traces, but also compared: the main test recognises "accented letters" by
  // this exact text, so renaming that row would turn its tolerated bar code faults into failures.
  const char* name;
  QString part, order, finish, remarks, bin, length;
  // Above 100 it makes the main test skip the per-piece kinds for this data set.
  qint16 qty = 2;
  bool metric = false;
};

// Eighty characters, ten repeated eight times, without a quote, comma or caret, so that this data
// set stresses length alone.
const QString kLong = QString("LONG-NAME-").repeated(8);

// Values follow the member order of PieceData: part, order, finish, remarks, bin, length. Rows
// that stop there keep a quantity of 2 and inch lengths. Most remarks hold a caret, so they test
// code that splits on it; 32767 is the largest value a qint16 can hold.
std::vector<PieceData> DataSets() {
  return {
      {"plain", "FR-100", "ORD1", "WHITE", "CUT^TOP", "BIN 12", "36.5"},
      {"quotes backslashes commas", "PVC \"DELUXE\" 3\\4", "PO \"7\",A", "WHITE, \"GREY\"",
       "USE \"A\",B^FR \"X\"", "B\"1,2\\", "12.34375"},
      {"accented letters", "FENÊTRE-É", "MÜLLER-STRAßE", "BLANC ÉCRU", "GRÜN^FÜR", "Ü12", "20.5"},
      {"long names", kLong, kLong, kLong, kLong + "^" + kLong, kLong, "250.03125"},
      {"empty fields", "", "", "", "", "", "", 1},
      {"metric lengths", "FR-100", "ORD1", "WHITE", "CUT^TOP", "BIN 12", "1234.5", 2, true},
      {"largest quantity", "FR-100", "ORD1", "WHITE", "CUT^TOP", "BIN 12", "36.5", 32767},
  };
}

// One label kind: how it is printed from a piece's data. `perPiece` kinds send one job per
// piece, so the largest quantity is left to the kinds that print it as a copy count.
struct LabelKind {
  const char* name;
  std::function<void(LabelRig&, const PieceData&)> print;
  // Set it for a kind whose job count grows with the quantity; otherwise the 32767 row would make
  // it send that many jobs.
  bool perPiece = false;
};

// Stores the build number in the machine record first, because PrintZebraTag gets no such
// argument. The remarks come separately from the piece so that a kind can dress them up: for the
// plain data, build 21 passes "CUT^TOP^TOP^" and build 22 "*CUT^TOP". Mind the argument order,
// which differs from PieceData: length comes before bin, and remarks before finish.
void Tag(LabelRig& rig, const PieceData& d, qint16 build, const QString& remarks) {
  rig->shell.machineRecord.Mfg_Number = build;
  PrintZebraTag(*rig, d.part, d.order, d.length, d.bin, remarks, d.finish, "3", d.qty, 0);
}

// Puts the piece into the field order of PieceLabelFields, with the quantity as text and the
// caller's remarks in place of the piece's own. The SUB kinds pass a caret as separator, which
// remarks such as "CUT^TOP" contain themselves.
QString Record(const PieceData& d, const QString& remarks, QChar separator = u'~') {
  return PieceLabelFields{d.part,  QString::number(d.qty), remarks, d.order, d.bin, d.length,
                          d.finish}
      .record(separator);
}

// The demo station's designed labels (FRAME and CART), every field given a default text as
// a plant's tag designs have, so that an empty value prints the default.
void WithDemoLabels(LabelRig& rig) {
  // QFile::copy refuses to overwrite, so an OPTIONS.MDB already in the rig's folder has to go
  // first.
  QFile::remove(rig.path("OPTIONS.MDB"));
  // A failed ASSERT returns from this helper alone. The calling lambda still goes on to print, but
  // the test is already marked as failed.
  ASSERT_TRUE(QFile::copy(fixturePath("../../demo/OPTIONS.mak"), rig.path("OPTIONS.MDB")));
  // The copy takes over the permissions of its source; from a read-only source tree the UPDATE
  // below would fail without this.
  QFile(rig.path("OPTIONS.MDB")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  Database db;
  ASSERT_TRUE(db.open(rig.path("OPTIONS.MDB")));
  // Joining the rowid gives each filled row a text of its own: row 12 gets D12. Rows that already
  // have a text keep it.
  ASSERT_TRUE(db.exec("UPDATE Eltron2642_DATA SET Data = 'D' || rowid WHERE Data IS NULL"));
}

// The lambdas may change the rig freely, since the main test builds a new one for each run and
// nothing carries over to the next kind.
std::vector<LabelKind> Kinds() {
  return {
      {"standard tag", [](LabelRig& r, const PieceData& d) { Tag(r, d, 0, d.remarks); }},
      {"standard tag with bin barcode",
       [](LabelRig& r, const PieceData& d) {
         // Has to be set before Tag, which prints at once.
         r->shell.machineRecord.WND_LIST_MODE = -1;
         Tag(r, d, 0, d.remarks);
       }},
      {"build 12 tag", [](LabelRig& r, const PieceData& d) { Tag(r, d, 12, d.remarks); }},
      {"build 20 tag", [](LabelRig& r, const PieceData& d) { Tag(r, d, 20, d.remarks); }},
      {"build 21 tag", [](LabelRig& r, const PieceData& d) { Tag(r, d, 21, d.remarks + "^TOP^"); }},
      {"build 22 tag", [](LabelRig& r, const PieceData& d) { Tag(r, d, 22, "*" + d.remarks); }},
      {"meldar tag",
       [](LabelRig& r, const PieceData& d) {
         // The file must be in the rig's folder before the tag is printed; the call itself is the
         // same as for the standard tag.
         r.write("MELDAR.TXT", "");
         Tag(r, d, 0, d.remarks);
       }},
      {"brindor tag",
       [](LabelRig& r, const PieceData& d) {
         r.write("BRINDOR.TXT", "");
         Tag(r, d, 0, d.remarks);
       }},
      {"build 25 frame tag",
       [](LabelRig& r, const PieceData& d) {
         WithDemoLabels(r);
         // The leading number is what differs from the cart kind below, which sends 3. The plain
         // data gives "1|CUT^TOP|".
         Tag(r, d, 25, "1|" + d.remarks + "|");
       }},
      {"build 25 cart tag",
       [](LabelRig& r, const PieceData& d) {
         WithDemoLabels(r);
         Tag(r, d, 25, "3|" + d.remarks + "|");
       }},
      {"KX piece label",
       [](LabelRig& r, const PieceData& d) {
         // The remarks become one item of a comma list. Remarks with a comma of their own shift
         // what follows: with USE "A",B^FR "X" the item DESC moves from third to fourth place.
         PrintKXLabel(*r,
                      Record(d, "K1^A4V^H3^H4SCH^F5," + d.remarks + ",DESC,ZZA3,f5,f6,f7,24X36,"),
                      "LPT1");
       },
       true},
      {"KX drop tag",
       [](LabelRig& r, const PieceData& d) {
         PrintKXLabel(*r, Record(d, "DROP - " + d.finish), "LPT1");
       }},
      {"KX drop tag of a joined part",
       [](LabelRig& r, const PieceData& d) {
         PieceData j = d;
         // Gives a part such as "FR-100^WHITE". The change is made on a copy because the data set
         // is shared and const.
         j.part = d.part + "^" + d.finish;
         PrintKXLabel(*r, Record(j, "DROP - RACK1"), "LPT1");
       }},
      {"KX removal tag",
       [](LabelRig& r, const PieceData& d) {
         PrintKXLabel(*r, Record(d, "REMOVE " + d.remarks), "LPT1");
       }},
      {"SUB piece label",
       [](LabelRig& r, const PieceData& d) {
         // With the caret as separator, the caret in "CUT^TOP" adds one more split point to the
         // record.
         PrintSUBLabel(*r, Record(d, d.remarks, u'^'), "LPT1");
       },
       true},
      {"SUB drop tag",
       [](LabelRig& r, const PieceData& d) {
         PrintSUBLabel(*r, Record(d, "DROP - " + d.finish, u'^'), "LPT1");
       }},
      {"DNL piece label",
       [](LabelRig& r, const PieceData& d) {
         PrintDNLLabel(*r, Record(d, d.remarks), "LPT1");
         PieceData dashed = d;
         // Prints the piece a second time with a composite order number; the plain data gives
         // "12-ORD1.B.WHITE.3 1/2-FR-100".
         dashed.order = "12-" + d.order + ".B." + d.finish + ".3 1/2-" + d.part;
         PrintDNLLabel(*r, Record(dashed, d.remarks), "LPT1");
       },
       true},
      {"DNL drop tag",
       [](LabelRig& r, const PieceData& d) {
         PrintDNLLabel(*r, Record(d, "DROP - " + d.finish), "LPT1");
       }},
      {"build 4 part and weld labels",
       [](LabelRig& r, const PieceData& d) {
         // Builds a record of 17 caret-separated fields, filled with the finish except at
         // positions 0, 13 and 15. No part, order, bin or finish in the data sets contains a
         // caret, so the count stays at 17, even when the values are empty.
         QStringList fields(17, d.finish);
         fields[0] = "H" + d.part;
         fields[13] = d.order;
         fields[15] = d.bin;
         Print_Corvin(*r, d.order, d.bin, fields.join('^'), d.length);
       }},
      {"batch label",
       [](LabelRig& r, const PieceData& d) { Print_Text_Label(*r, d.order, d.qty); }},
      {"label design test print",
       [](LabelRig& r, const PieceData&) {
         // Nothing of the piece is used here: the two test prints get a label name and take their
         // content from the demo designs, which must be in place first.
         WithDemoLabels(r);
         Test_Print_Label(*r, "FRAME");
         Test_Print_Label(*r, "CART");
       }},
      {"operator ID tag",
       [](LabelRig& r, const PieceData& d) {
         WithDemoLabels(r);
         // The Setup_Id_Tag calls below are given the station and no names, so its records must be
         // filled before them.
         r->records.CUTTER_NAME = d.part;
         r->records.CUTTER_NAME2 = d.finish;
         r->records.CUTTER_ID = "7";
         qint16 qty = 1;
         Print_SL_ELTRON2642_LABEL(*r, r.path("OPTIONS.MDB"), Setup_Id_Tag_Text(*r),
                                   Setup_Id_Tag_Barcode(*r), "CART", "ID", qty, "LPT1");
       }},
      {"operator ID tag of a bar code designed near the left edge",
       [](LabelRig& r, const PieceData& d) {
         WithDemoLabels(r);
         Database db;
         ASSERT_TRUE(db.open(r.path("OPTIONS.MDB")));
         // Must follow WithDemoLabels, which copies the file afresh and would undo the change. A
         // start position that came out negative would be reported by the checker as no number.
         ASSERT_TRUE(db.exec("UPDATE Eltron2642_DATA SET p1 = '120' WHERE TYPE = 'BARCODE'"));
         r->records.CUTTER_NAME = d.part;
         r->records.CUTTER_ID = "7";
         qint16 qty = 1;
         Print_SL_ELTRON2642_LABEL(*r, r.path("OPTIONS.MDB"), Setup_Id_Tag_Text(*r),
                                   Setup_Id_Tag_Barcode(*r), "CART", "ID", qty, "LPT1");
       }},
      {"command and cart barcode labels",
       [](LabelRig& r, const PieceData& d) {
         PrntCMDLabel(*r, d.part, "LPT1");
         // The range begins below zero, so numbers at and under zero are covered too.
         PrntCartBarcodeLabel(*r, -1, 1);
         PrntWoodBuckLabel(*r, "LPT1");
       }},
      {"cart and BS labels",
       [](LabelRig& r, const PieceData& d) {
         PrntCartLabel(*r, d.order, d.part, "LPT1");
         PrntBSLabel(*r, d.order, d.part, d.bin, d.finish, d.order, d.remarks, d.bin, d.length,
                     "LPT2");
       }},
      {"barcode test label",
       [](LabelRig& r, const PieceData& d) {
         PrintTest(*r, d.order, d.bin, d.part, d.finish, "LPT1");
       }},
      {"order, stock order and package labels",
       [](LabelRig& r, const PieceData& d) {
         PrntOrderLabel(*r, d.order, "LPT1");
         PrntStkOrderLabel(*r, d.order, d.finish, d.bin, d.length, "LPT1");
         PrntPkgLabel(*r, d.order, "LPT1");
         // Package identifiers are cut into station, order and pallet at ten or eleven characters.
         // No order in the data sets has either length, so a fixed ten-character one covers that
         // path.
         PrntPkgLabel(*r, "0112345601", "LPT1");
       }},
      {"UPC label",
       [](LabelRig& r, const PieceData&) {
         // Fixed digits instead of order data, because UPC-A encodes digits only. The second bar
         // code is empty.
         PrntUPCLabel(*r, "01234567890", "", "98765432109", "LPT1");
       }},
      {"header and pallet labels",
       [](LabelRig& r, const PieceData& d) {
         PrntHeaderLabel(*r, d.order, d.part, QString::number(d.qty), "", "LPT1");
         // A non-empty package selects a different layout, hence the two calls. For the empty data
         // set the bin is empty as well and both calls are the same.
         PrntHeaderLabel(*r, d.order, d.part, QString::number(d.qty), d.bin, "LPT1");
         PrntPalletLabel(*r, d.finish, d.order, "3", d.part, d.bin, "LPT1");
       }},
      {"stock, special-order and window labels",
       [](LabelRig& r, const PieceData& d) {
         PrntStockLabel(
             *r, {d.order, "2", d.part, "4", "1", d.finish, "01234567890", "12/14/26", d.bin},
             "LPT1", true);
         QuarleLabelFields q;
         // One value is spread over many fields, so that a quote or backslash reaches several
         // places of the layout in one job.
         q.Zone = q.OrderNum = q.AltCustName = q.CustPONum = q.StoreNum = d.order;
         q.ProdLine = q.PartNum = q.ProdLineDesc = q.COLOR = d.part;
         q.LineNum = q.Count = "1";
         q.Width = q.Height = d.length;
         PrntQuarleLabel(*r, q, "LPT1", false);
         CustomLabelFields c;
         c.Zone = c.OrderID = c.Cust = c.CustPONum = c.AltCustName = d.order;
         c.COLOR = c.NFRC = c.WinType = c.SERIES = c.PartNum = c.SIZE = d.part;
         c.LineItem = c.Count = "1";
         PrntCustomLabel(*r, c, "LPT1", false);
       }},
      {"KX barcode label",
       [](LabelRig& r, const PieceData& d) {
         // The plain data gives "FR-100~WHITE~CUT^TOP,2,3,ABORD1,5,6,24X36~ORD1".
         PrintKXBARCODE(*r,
                        d.part + "~" + d.finish + "~" + d.remarks + ",2,3,AB" + d.order +
                            ",5,6,24X36~" + d.order,
                        "LPT1");
       }},
  };
}

// Decodes the job from the Windows code page, so that accented letters stay readable in the
// failure message.
QString Describe(const QStringList& faults, const QByteArray& job) {
  return faults.join("\n") + "\n--- job ---\n" + fromCp1252(job);
}

}  // namespace

// Letters beyond ASCII are no characters of Code 39 or Code 128: a bar code made of them is
// sent as the order gives it, and the printer makes of it what it can. That data set checks
// everything else of the jobs.
bool Unencodable(const QString& fault) {
  // Tied to the checker's wording: if that message changes, the accented data set starts to fail.
  return fault.contains("a character its symbology cannot encode");
}

// The kinds are independent of each other, and EXPECT is used throughout, so one run reports the
// faults of as many pairs as there are.
TEST(Epl2Jobs, EveryLabelKindIsValidForThePrinter) {
  for (const PieceData& d : DataSets()) {
    const bool accented = QString(d.name) == "accented letters";
    for (const LabelKind& kind : Kinds()) {
      if (kind.perPiece && d.qty > 100) continue;
      SCOPED_TRACE(std::string(kind.name) + " / " + d.name);
      LabelRig rig;
      // Set before printing, as the print functions take the length as bare text without a unit.
      rig->shell.params.METRIC = d.metric ? 1 : 0;
      kind.print(rig, d);
      // Without this a kind that printed nothing would pass, as the loop below would have no job
      // to check.
      EXPECT_GT(rig.count(), 0);
      for (const RawPrintJob& job : rig.jobs->jobs) {
        QStringList faults = Epl2Faults(job.bytes);
        if (accented) faults.removeIf(Unencodable);
        EXPECT_TRUE(faults.isEmpty()) << Describe(faults, job.bytes).toStdString();
      }
    }
  }
}

// The checker itself: jobs a printer would refuse or misprint, one fault each.
TEST(Epl2Jobs, CheckerFindsWhatThePrinterRefuses) {
  // A sound start without a print line, to which the cases add their commands. It sets a width of
  // 800, so the text starting at 800 in one case already lies past the last position, 799.
  const QByteArray head = "\r\nN\r\nQ200,28\r\nq800\r\nD6\r\nZT\r\n";
  const struct {
    const char* name;
    QByteArray job;
    const char* fault;  // part of the one fault expected; nullptr for a sound job
  } cases[] = {
      {"sound",
       head + "A25,0,0,3,2,2,N,\"A \\\"B\\\" C\\\\D\"\r\nB25,40,0,3,2,5,60,B,\"X1\"\r\nP2\r\n",
       nullptr},
      {"quote ends the data", head + "A25,0,0,3,2,2,N,\"A \"B\"\r\nP1\r\n", "double quote"},
      {"lone backslash", head + "A25,0,0,3,2,2,N,\"3\\4\"\r\nP1\r\n", "lone backslash"},
      {"no quotes", head + "A25,0,0,3,2,2,N,ABC\r\nP1\r\n", "not between double quotes"},
      {"too few parameters", head + "A25,0,0,3,2,N,\"A\"\r\nP1\r\n", "fewer than 7"},
      {"text past the width", head + "A800,0,0,3,1,1,N,\"A\"\r\nP1\r\n", "past the width"},
      {"negative barcode start", head + "B-50,0,0,1,2,4,50,B,\"A\"\r\nP1\r\n", "no number"},
      {"accented barcode",
       head + "B25,0,0,3,2,5,60,N,\"\xDC"
              "12\"\r\nP1\r\n",
       "cannot encode"},
      {"short UPC", head + "B25,0,0,UA0,2,5,60,B,\"12345\"\r\nP1\r\n", "UPC-A"},
      {"no copies", head + "A25,0,0,3,2,2,N,\"A\"\r\nP0\r\n", "copy count"},
      {"no print line", head + "A25,0,0,3,2,2,N,\"A\"\r\n", "no print line"},
      {"line after print", head + "P1\r\nA25,0,0,3,2,2,N,\"A\"\r\n", "after the print line"},
      {"bare LF", head + "A25,0,0,3,2,2,N,\"A\"\nP1\r\n", "LF alone"},
      {"unknown command", head + "GW0,0,1,1,\r\nP1\r\n", "not an EPL2 command"},
  };
  for (const auto& c : cases) {
    const QStringList faults = Epl2Faults(c.job);
    // Sound jobs are handled first, because a null fault text must not reach contains below.
    if (!c.fault) {
      EXPECT_TRUE(faults.isEmpty()) << c.name << ": " << faults.join("; ").toStdString();
      continue;
    }
    // Exactly one fault shows that a defect does not set off others, and it guards the access to
    // faults[0].
    ASSERT_EQ(faults.size(), 1) << c.name << ": " << faults.join("; ").toStdString();
    EXPECT_TRUE(faults[0].contains(c.fault)) << c.name << ": " << faults[0].toStdString();
  }
  // Relies on the sound job staying first in the table. The escapes are undone, text and bar code
  // data come in job order, and P2 does not list them twice.
  EXPECT_EQ(Epl2Printed(cases[0].job), QStringList({"A \"B\" C\\D", "X1"}));
}

// Accented letters of order data reach the printer as the single bytes of the Windows code
// page, each letter one byte, and print as given.
TEST(Epl2Jobs, AccentedLettersGoOutInTheCodePage) {
  LabelRig rig;
  PrintZebraTag(*rig, "FENÊTRE", "MÜLLER", "20.5", "B1", "GRÜN^FÜR", "ÉCRU ß", "3", 1, 0);
  ASSERT_EQ(rig.count(), 1);
  const QByteArray bytes = rig.jobs->jobs[0].bytes;
  // Five spaces pad the seven letters of FENÊTRE to twelve; padding counted in UTF-8 bytes would
  // give four. The literal is split after \xC9 because the C of CRU is a hex digit and would be
  // drawn into the escape.
  EXPECT_TRUE(
      bytes.contains("\"PC:FEN\xCATRE     \xC9"
                     "CRU \xDF\""))
      << bytes.toStdString();
  // The part of the remarks after the caret is printed behind the order number.
  EXPECT_TRUE(Epl2Printed(bytes).contains("FR: MÜLLER:FÜR"));
}
