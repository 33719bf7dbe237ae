#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "records/label_designed.h"
#include "records/label_rig.h"
#include "records/machine_setup.h"
#include "records/tags.h"
#include "services/station.h"

namespace {

const QString S = kLabelFieldSeparator;

// The label tables of OPTIONS.MDB.
struct LabelTables {
  explicit LabelTables(const QString& path) {
    EXPECT_TRUE(db.create(path));
    QList<ColumnDef> eltron{{"name"}, {"TYPE"}};
    for (int i = 1; i <= 8; ++i) eltron.append({QString("p%1").arg(i)});
    eltron.append({"Data"});
    EXPECT_TRUE(db.createTable("Eltron2642_DATA", eltron));
    EXPECT_TRUE(db.createTable(
        "labelparams",
        {{"Name"}, {"formlength"}, {"formwidth"}, {"SPEED"}, {"density"}, {"Direction"}}));
  }
  void page(const QString& name, const QString& length = "400", const QString& width = "800") {
    EXPECT_TRUE(
        db.exec("INSERT INTO labelparams VALUES (?, ?, ?, '2', '7', 'T')", {name, length, width}));
  }
  // p1..p8 (a null for "no value") and the default text.
  void row(const QString& name, const QString& type, const QVariantList& p, const QVariant& data) {
    QVariantList values{name, type};
    values << p;
    while (values.size() < 10) values << QVariant();
    values << data;
    EXPECT_TRUE(db.exec("INSERT INTO Eltron2642_DATA VALUES (?,?,?,?,?,?,?,?,?,?,?)", values));
  }
  void text(const QString& name, const QVariantList& p, const QVariant& data) {
    row(name, "TEXT", p, data);
  }
  void barcode(const QString& name, const QVariantList& p, const QVariant& data) {
    row(name, "BARCODE", p, data);
  }
  Database db;
};

struct DesignedRig : LabelRig {
  DesignedRig() : tables(path("OPTIONS.MDB")) {}
  void print(const QString& name, const QString& texts, const QString& codes, const QString& desc,
             qint16& qty) {
    Print_SL_ELTRON2642_LABEL(*station, path("options.mdb"), texts, codes, name, desc, qty, "LPT1");
  }
  LabelTables tables;
};

}  // namespace

TEST(LabelFieldList, ValuesAndTheirLimit) {
  const struct {
    QString list;
    QStringList values;
  } cases[] = {
      {"", {""}},
      {"  WHOLE TEXT ", {"WHOLE TEXT"}},
      {"A" + S + "B", {"A"}},
      {" A " + S + S + "C" + S, {"A", "", "C"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelFieldValues(c.list), c.values) << c.list.toStdString();
  EXPECT_TRUE(LabelFieldValues(QString("v" + S).repeated(25)));
  EXPECT_FALSE(LabelFieldValues(QString("v" + S).repeated(26)));
}

TEST(DesignedLabel, WorkedExample) {
  DesignedRig rig;
  rig.tables.page("FRAME");
  rig.tables.text("FRAME", {"25", "10", "0", "3", "1", "1", "N"}, "X");
  rig.tables.text("FRAME", {"25", "60", "0", "2", "1", "1", "N"}, "Y");
  rig.tables.barcode("FRAME", {"350", "100", "0", "1", "2", "4", "50", "B"}, "DEF");
  rig.tables.text("OTHER", {"1", "1", "0", "1", "1", "1", "N"}, "O");
  qint16 qty = 3;
  rig.print("FRAME", " W1 " + S + S, "", "JOB", qty);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q400,12+0", "q800", "S2", "D7", "ZT", "A25,10,0,3,1,1,N,\"W1\"",
                 "A25,60,0,2,1,1,N,\"Y\"", "B350,100,0,1,2,4,50,B,\"DEF\"", "P3"}));
  EXPECT_EQ(rig.title(0), "JOB");
  EXPECT_EQ(qty, 3);

  // Fewer values than rows print the first rows only; more values than rows are ignored.
  rig.print("FRAME", "ONLY", "A" + S + "B" + S, "JOB", qty);
  EXPECT_EQ(JobLines(rig.text(1)).mid(7),
            QStringList({"A25,10,0,3,1,1,N,\"ONLY\"", "B350,100,0,1,2,4,50,B,\"A\"", "P3"}));

  // A name without page settings prints nothing.
  rig.print("OTHER", "", "", "JOB", qty);
  EXPECT_EQ(rig.count(), 2);
}

TEST(DesignedLabel, CartPrintsTwoPassesLetteredAAndB) {
  DesignedRig rig;
  rig.tables.page("CART");
  for (int y : {10, 50, 90, 130})
    rig.tables.text("CART", {"25", QString::number(y), "0", "3", "1", "1", "N"}, "D");
  rig.tables.barcode("CART", {"350", "10", "0", "1", "2", "4", "50", "N"}, "BC");
  qint16 qty = 5;
  rig.print("CART", "P" + S + "O" + S + "L" + S + "X" + S, "", "TAG", qty);
  EXPECT_EQ(qty, 1);
  ASSERT_EQ(rig.count(), 2);
  for (int pass : {0, 1}) {
    const QStringList lines = JobLines(rig.text(pass));
    EXPECT_EQ(lines[10], pass == 0 ? "A25,130,0,3,1,1,N,\"A\"" : "A25,130,0,3,1,1,N,\"B\"");
    EXPECT_EQ(lines.last(), "P1");
    EXPECT_EQ(rig.title(pass), "TAG");
  }

  // The operator's ID tag: one pass, the first text large, the bar code 200 dots left.
  qty = 3;
  rig.print("CART", "NAME" + S, "77" + S, "ID", qty);
  ASSERT_EQ(rig.count(), 3);
  EXPECT_EQ(JobLines(rig.text(2)).mid(7),
            QStringList({"A25,10,0,4,1,1,N,\"NAME\"", "B150,10,0,1,2,4,50,N,\"77\"", "P1"}));
  EXPECT_EQ(rig.title(2), "ID");

  // A bar code designed less than 200 dots from the left starts at the edge on the ID tag.
  ASSERT_TRUE(rig.tables.db.exec("UPDATE Eltron2642_DATA SET p1 = '120' WHERE TYPE = 'BARCODE'"));
  rig.print("CART", "NAME" + S, "77" + S, "ID", qty);
  ASSERT_EQ(rig.count(), 4);
  EXPECT_EQ(JobLines(rig.text(3))[8], "B0,10,0,1,2,4,50,N,\"77\"");
}

TEST(DesignedLabel, RowsThatEndOrFailTheLabel) {
  DesignedRig rig;
  rig.write("DEBUG.txt", "");
  rig.tables.page("L");
  rig.tables.text("L", {"25", "10", "0", "3", "1", "1", "N"}, "A");
  rig.tables.text("L", {"25", "50", "0", "3", "1", "1", "N"}, "B");
  rig.tables.text("L", {QVariant(), "90", "0", "3", "1", "1", "N"}, "C");
  rig.tables.text("L", {"25", "130", "0", "3", "1", "1", "N"}, "D");
  rig.tables.barcode("L", {"300", "10", "0", "1", "2", "4", "50", "N"}, "BC");
  qint16 qty = 1;
  // A row without p1 ends the text rows; the bar codes still follow.
  rig.print("L", S + S + S + S, "", "J", qty);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(JobLines(rig.text(0)).mid(7),
            QStringList({"A25,10,0,3,1,1,N,\"A\"", "A25,50,0,3,1,1,N,\"B\"",
                         "B300,10,0,1,2,4,50,N,\"BC\"", "P1"}));

  // A printed row missing a parameter, or an empty value without a default, fails it: the
  // operator is told that the label was not printed, and which row of which kind lacks what,
  // named by the designer's heading of the cell to fill in.
  rig.dialogs->expect("Label BAD was not printed", msgbox::Ok)
      .expect("Label NODEFAULT was not printed", msgbox::Ok)
      .expect("Label NOFLAG was not printed", msgbox::Ok)
      .expect("Label L was not printed", msgbox::Ok)
      .expect("Label L was not printed", msgbox::Ok);
  rig.tables.page("BAD");
  rig.tables.text("BAD", {"25", "10", "0", QVariant(), "1", "1", "N"}, "A");
  rig.tables.page("NODEFAULT");
  rig.tables.text("NODEFAULT", {"25", "10", "0", "3", "1", "1", "N"}, QVariant());
  rig.tables.page("NOFLAG");
  rig.tables.text("NOFLAG", {"25", "10", "0", "3", "1", "1", "N"}, "A");
  rig.tables.barcode("NOFLAG", {"300", "10", "0", "1", "2", "4", "50", "B"}, "B1");
  rig.tables.barcode("NOFLAG", {"300", "90", "0", "1", "2", "4", "50", QVariant()}, "B2");
  rig.print("BAD", "x", "", "J", qty);
  rig.print("NODEFAULT", "", "", "J", qty);
  rig.print("NOFLAG", "", S + S, "J", qty);
  rig.print("L", QString("v" + S).repeated(26), "", "J", qty);
  EXPECT_EQ(rig.count(), 1);
  const auto& seen = rig.dialogs->seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].text.toStdString(), "Label BAD was not printed:\nTEXT row 1 has no FONT (p4)");
  EXPECT_EQ(seen[1].text.toStdString(),
            "Label NODEFAULT was not printed:\nTEXT row 1 has no DATA (Data): its value is empty "
            "and it has no default text");
  EXPECT_EQ(seen[2].text.toStdString(),
            "Label NOFLAG was not printed:\nBARCODE row 2 has no TEXT (p8)");
  const QString log = rig.read("error.log");
  EXPECT_TRUE(log.contains("Designed label BAD")) << log.toStdString();
  EXPECT_TRUE(log.contains("Designed label NODEFAULT"));

  // A missing database prints nothing and leaves a line.
  Print_SL_ELTRON2642_LABEL(*rig, rig.path("nothere.mdb"), "", "", "L", "J", qty, "LPT1");
  EXPECT_EQ(rig.count(), 1);
}

TEST(DesignedLabel, OpenDatabaseFormHasTheLongerGap) {
  DesignedRig rig;
  rig.tables.page("CART");
  rig.tables.text("CART", {"25", "10", "0", "3", "1", "1", "N"}, "A");
  PrntELTRON2642_LABEL(*rig, rig.tables.db, "", "", "CART", "ID", 3, "LPT2");
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.text(0),
            Job({"", "N", "Q400,40+0", "q800", "S2", "D7", "ZT", "A25,10,0,3,1,1,N,\"A\"", "P3"}));
  EXPECT_EQ(rig.queue(0), "VRO2");
}

namespace {

// A build-25 station: the material table and the four designed tags, each with one
// text row per value it is handed.
struct Build25Rig : DesignedRig {
  Build25Rig() {
    station->shell.machineRecord.Mfg_Number = 25;
    tables.db.transaction();
    Database material;
    EXPECT_TRUE(material.create(path("MATERIAL.MDB")));
    EXPECT_TRUE(material.createTable("EXTRUSION", {{"PART_NAME"}, {"strTemp"}}));
    for (const auto& [part, factor] : {std::pair{"FR1", "2.5"}, {"NONE", "0"}, {"FR40", "40"}})
      EXPECT_TRUE(material.exec("INSERT INTO EXTRUSION VALUES (?, ?)", {part, factor}));
    for (const char* name : {"FRAME", "SASH", "CART", "TEMP"}) {
      tables.page(name);
      for (int k = 1; k <= 15; ++k)
        tables.text(name, {"0", QString::number(k), "0", "1", "1", "1", "N"}, "-");
      for (int k = 1; k <= 2; ++k)
        tables.barcode(name, {"0", QString::number(k), "0", "1", "1", "1", "1", "N"}, "-");
    }
    tables.db.commit();
  }
  void tag(const QString& part, const QString& order, const QString& bin, const QString& remarks,
           qint16 qty) {
    PrintZebraTag(*station, part, order, "12.5", bin, remarks, "WHITE", "1", qty, 0);
  }
  // The printed values of a job, text rows then bar-code rows.
  QStringList values(int job) const {
    QStringList out;
    for (const QString& line : JobLines(text(job)))
      if (line.startsWith('A') || line.startsWith('B')) out << line.section('"', 1, 1);
    return out;
  }
};

}  // namespace

TEST(DesignedTags, KindAndLabelFactorChooseWhatPrints) {
  const struct {
    const char* name;
    const char* part;
    const char* remarks;
    const char* networkPath;
    qint16 qty;
    int jobs;
    const char* lastLine;
  } cases[] = {
      {"factor 2.5, one piece", "FR1 LONG", "1|", "", 1, 1, "P2"},
      {"factor 2.5, three pieces", "FR1", "2|", "", 3, 1, "P8"},
      {"part not in the material table", "OTHER", "1|", "", 2, 1, "P2"},
      {"factor 0", "NONE", "1|", "", 1, 0, ""},
      {"kind 0", "FR1", "0|", "", 1, 0, ""},
      {"unknown kind", "FR1", "7|", "", 1, 0, ""},
      {"orders from drive D:", "FR1", "1|", "D:\\ORDERS", 1, 0, ""},
      // A drive letter is one drive in either case (d: printed the tags that D: held back).
      {"orders from drive d:", "FR1", "1|", "d:\\orders", 1, 0, ""},
      {"orders from drive a:", "FR1", "1|", "a:\\", 1, 0, ""},
      {"orders from the server", "FR1", "1|", "g:\\orders", 1, 1, "P2"},
      {"cart", "FR1", "3|", "", 4, 2, "P1"},
      // 1000 pieces at factor 40 make no 16-bit count (they wrapped to P-25536).
      {"factor 40, 1000 pieces", "FR40", "1|", "", 1000, 0, ""},
  };
  for (const auto& c : cases) {
    Build25Rig rig;
    rig->shell.params.NETWORK_PATH = c.networkPath;
    rig.tag(c.part, "O1", "B1", c.remarks, c.qty);
    ASSERT_EQ(rig.count(), c.jobs) << c.name;
    if (c.jobs) EXPECT_EQ(JobLines(rig.text(0)).last(), c.lastLine) << c.name;
  }
}

TEST(DesignedTags, ValuesOfEachKind) {
  Build25Rig rig;
  rig->shell.machineRecord.Decimal_Flag = 0;
  rig.tag("FR1", "O1", "B1", "1|R2|R3|", 1);
  rig.tag("FR1", "O1", "B1", "3|", 1);
  rig.tag("FR1", "O1\\O2\\", "B1\\B2\\", "99|R2|R3|12.5|30|7|", 3);
  ASSERT_EQ(rig.count(), 5);
  EXPECT_EQ(rig.title(0), "FRAME");
  // FRAME: the piece, then the remarks' "|" fields from the second; no bar-code value.
  EXPECT_EQ(rig.values(0), QStringList({"FR1", "O1", "12.5", "B1", "WHITE", "R2", "R3", "-"}));
  // CART: the fourth value is the pass letter, the part its bar code.
  EXPECT_EQ(rig.title(1), "CART");
  EXPECT_EQ(rig.values(1), QStringList({"FR1", "O1", "12.5", "A", "WHITE", "FR1"}));
  EXPECT_EQ(rig.values(2), QStringList({"FR1", "O1", "12.5", "B", "WHITE", "FR1"}));
  // TEMP: one label per element, one copy each, with the order and sizes as bar codes.
  EXPECT_EQ(rig.title(4), "TEMP");
  EXPECT_EQ(rig.values(4),
            QStringList({"B2", "FR1", "12/14/2026  9:05:00 AM  SAW1", "-", "WHITE", "R2", "R3", "-",
                         "-", "O2", "-", "-", "-", "12 1/2", "O2", "012.500030.0000007"}));
  EXPECT_EQ(JobLines(rig.text(4)).last(), "P1");
}

// The list separator is the small u with acute of the code page: a name or an order holding
// one stays one field, every later value on its own row (the rest of the name, and every
// field after it, moved one row on).
TEST(DesignedTags, AValueHoldingTheSeparatorStaysOneField) {
  EXPECT_EQ(LabelFieldValues(LabelFieldList({"Ra" + S + "l", "", " X "})),
            QStringList({"Raul", "", "X"}));

  Build25Rig rig;
  rig->shell.machineRecord.Decimal_Flag = 0;
  rig.tag("FR1 N" + S + "NEZ", "O" + S + "1", "B1", "1|R2|", 1);
  ASSERT_EQ(rig.count(), 1);
  EXPECT_EQ(rig.values(0), QStringList({"FR1 NuNEZ", "Ou1", "12.5", "B1", "WHITE", "R2", "-"}));

  rig->records.CUTTER_NAME = "Ra" + S + "l";
  rig->records.CUTTER_NAME2 = "Jes" + S + "s";
  EXPECT_EQ(LabelFieldValues(Setup_Id_Tag_Text(*rig)), QStringList({"Raul", "Jesus.Raul"}));
}

TEST(DesignedTags, PartWithQuoteAndLineBreakStaysOneField) {
  QStringList texts;
  for (const char* part : {"6'F  X", "6\"F\r\nX"}) {
    Build25Rig rig;
    rig.tag(part, "O1", "B1", "1|R2|", 1);
    ASSERT_EQ(rig.count(), 1);
    texts << rig.text(0);
  }
  EXPECT_TRUE(texts[1].contains("6\\\"F  X"));
  EXPECT_EQ(texts[1].replace("\\\"", "'"), texts[0]);
}
