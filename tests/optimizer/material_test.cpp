#include <gtest/gtest.h>

#include <QFile>

#include <QTimer>

#include "optimizer/frm_material.h"
#include "optimizer/material.h"
#include "optimizer/material_fixture.h"

TEST(MaterialRecord, LoadsARowInInchesWhateverTheDisplayUnit) {
  TestStation t;
  makeMaterialDb(t);
  Station& st = *t;
  st.shell.params.METRIC = -1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  addPart(t, "FRAME",
          {{"STOCK_SIZE", 6096},
           {"SAW_kerf", 3.175},
           {"TRIM", 12.7},
           {"OFFSET", -2.54},
           {"QUANTITY", 9999},
           {"MAX_MULTIPLES", 2},
           {"GROUP", 2},
           {"Stock_Weight", 7},
           {"REMARKS", "SASH"},
           {"OPTIMIZE", -1},
           {"strTEMP", "4.5"}});
  st.optimizer.MATERIAL_AXIS = 1;
  LOAD_PART_MATERIAL(st, "frame");  // names compare without regard to case
  const Parameters& p = st.shell.params;
  EXPECT_EQ(p.CUR_PART_NAME[1], "FRAME");
  EXPECT_EQ(p.MAT_PART_NAME[1], "FRAME");
  EXPECT_FLOAT_EQ(p.MAT_STOCK_SIZE[1], 240);
  EXPECT_FLOAT_EQ(p.MAT_SAW_KERF[1], 0.125f);
  EXPECT_FLOAT_EQ(p.MAT_TRIM[1], 0.5f);
  EXPECT_FLOAT_EQ(p.MAT_OFFSET[1], -0.1f);
  EXPECT_EQ(p.MAT_QUANTITY[1], 9999);
  EXPECT_EQ(p.MAT_MAX_MULTIPLES[1], 2);
  EXPECT_EQ(p.MAT_STOCK_WEIGHT[1], 7);
  EXPECT_EQ(p.MAT_REMARKS[1], "SASH");
  EXPECT_EQ(st.optimizer.GROUP[1], 2);
  EXPECT_EQ(st.optimizer.MAT_OPTIMIZE[1], -1);
  EXPECT_FLOAT_EQ(st.optimizer.MAT_STR_TEMP[1], 0);  // this loader leaves it
  EXPECT_EQ(p.CUR_PART_NAME[0], "");                 // other axes untouched

  // Written back, 240 inches is 6096 mm again.
  CHANGE_MATERIAL_PARAMETERS(st, "FRAME", QString::number(240 * 25.4), "3.175");
  EXPECT_NEAR(column(t, "FRAME", "STOCK_SIZE").toDouble(), 6096, 1e-3);
}

TEST(MaterialRecord, LoadersDifferInRemarksMultiplierAndSaws) {
  struct Case {
    MaterialLoader loader;
    QString remarksAfter;  // MAT_REMARKS starts as "OLD"
    qint16 group;          // GROUP starts as 5
    float saw2;            // MAT_SAW_KERF[1] starts as 9
  };
  const Case cases[] = {{MaterialLoader::LoadPart, "", 3, 9},
                        {MaterialLoader::Copy, " ", 5, 9},
                        {MaterialLoader::SelectPart, "OLD", 3, 0},
                        {MaterialLoader::Activate, "OLD", 5, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.loader));
    TestStation t;
    makeMaterialDb(t);
    addPart(t, "JAMB", {{"SAW_kerf", 0.25}, {"GROUP", 3}});  // no remarks, no second kerf
    Station& st = *t;
    st.shell.machineRecord.DUAL = 1;
    st.shell.params.MAT_REMARKS[0] = "OLD";
    st.shell.params.MAT_SAW_KERF[1] = 9;
    st.optimizer.GROUP[0] = 5;
    Database db;
    ASSERT_TRUE(openStationDatabase(db, st, "MATERIAL.MDB"));
    RecordSet rs;
    ASSERT_TRUE(rs.openTable(db, "EXTRUSION"));
    LoadMaterialRow(st, rs, c.loader);
    EXPECT_EQ(st.shell.params.MAT_REMARKS[0], c.remarksAfter);
    EXPECT_EQ(st.optimizer.GROUP[0], c.group);
    EXPECT_FLOAT_EQ(st.shell.params.MAT_SAW_KERF[0], 0.25f);
    EXPECT_FLOAT_EQ(st.shell.params.MAT_SAW_KERF[1], c.saw2);
  }
}

// Counts a 16-bit value cannot hold (a master written elsewhere) load as the largest it holds,
// not wrapped round: a MULTIPLIER of 40000 came in as -25536, and no cut of the part was booked.
TEST(MaterialRecord, CountsBeyondSixteenBitsLoadAsTheLargest) {
  TestStation t;
  makeMaterialDb(t);
  addPart(
      t, "JAMB",
      {{"GROUP", 40000}, {"MAX_MULTIPLES", 65537}, {"QUANTITY", 100000}, {"Stock_Weight", -40000}});
  Station& st = *t;
  LOAD_PART_MATERIAL(st, "JAMB");
  const Parameters& p = st.shell.params;
  EXPECT_EQ(st.optimizer.GROUP[0], 32767);
  EXPECT_EQ(p.MAT_MAX_MULTIPLES[0], 32767);
  EXPECT_EQ(p.MAT_QUANTITY[0], 32767);
  EXPECT_EQ(p.MAT_STOCK_WEIGHT[0], -32768);
}

TEST(MaterialRecord, MissingPartOrOldTableKeepsWhatItCan) {
  TestStation t;
  makeMaterialDb(t, false);  // a table without the upgrade's columns
  addPart(t, "SILL", {{"STOCK_SIZE", 192}});
  Station& st = *t;
  st.shell.params.CUR_PART_NAME[0] = "OLD";
  st.shell.params.MAT_STOCK_SIZE[0] = 144;
  LOAD_PART_MATERIAL(st, "NOPE");
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "");
  EXPECT_FLOAT_EQ(st.shell.params.MAT_STOCK_SIZE[0], 144);

  st.optimizer.MAT_OPTIMIZE[0] = -1;
  LOAD_PART_MATERIAL(st, "SILL");
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "SILL");
  EXPECT_FLOAT_EQ(st.shell.params.MAT_STOCK_SIZE[0], 192);
  EXPECT_EQ(st.optimizer.MAT_OPTIMIZE[0], -1);  // the column is missing: left as it was
}

TEST(MaterialRecord, MissingPartGetsARowAndTheMaterialScreen) {
  TestStation t;
  makeMaterialDb(t);
  Station& st = *t;
  st.shell.params.MERGE_MASK = "*.ord";
  st.shell.params.MAT_STOCK_SIZE[0] = 216;
  st.optimizer.MATERIAL_AXIS = 1;
  // The operator chooses the new row on the material screen while the call waits.
  qint16 optimizeAfterSelect = 0;
  QTimer::singleShot(0, [&st, &optimizeAfterSelect] {
    auto* screen = qobject_cast<frmMATERIAL*>(st.optimizer.materialScreen.data());
    if (!screen) {  // never shown: end the wait instead of hanging
      ADD_FAILURE() << "no material screen";
      st.optimizer.MATERIAL_SELECT_PENDING = 0;
      return;
    }
    optimizeAfterSelect = st.optimizer.OPTIMIZE_AFTER_SELECT;
    screen->SELECT_Click();
  });
  t.dialogs->expect("PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.", msgbox::Ok);
  LOAD_PART_MATERIAL2(st, "MULLION");
  EXPECT_EQ(optimizeAfterSelect, -1);
  EXPECT_EQ(st.optimizer.MATERIAL_SELECT_PENDING, 0);
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 0);
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "MULLION");
  EXPECT_DOUBLE_EQ(column(t, "MULLION", "STOCK_SIZE").toDouble(), 216);
  EXPECT_EQ(column(t, "MULLION", "OPTIMIZE").toInt(), 0);

  // Found now: loaded, with the window-list stock from the remarks list.
  st.shell.params.MERGE_MASK = "*.WND";
  st.run.rail[0].lst_REMARKS.items = {"A^B^96^C", "D^E^120^F"};
  LOAD_PART_MATERIAL2(st, "MULLION");
  EXPECT_EQ(st.optimizer.OPTIMIZE_AFTER_SELECT, 0);
  EXPECT_FLOAT_EQ(st.shell.params.MAT_STOCK_SIZE[0], 100);  // raised to 100
}

TEST(MaterialRecord, OffsetCorrections) {
  TestStation t;
  makeMaterialDb(t);
  addPart(t, "FRAME", {{"OFFSET", 0.5}});
  Station& st = *t;
  st.shell.params.MAT_OFFSET[0] = 0.5f;

  t.dialogs->expect("ENTER OFFSET CORRECTION", msgbox::Ok, "1/4");
  EXPECT_TRUE(Adjust_Part_OFFSET(st, "FRAME", 0));
  EXPECT_FLOAT_EQ(st.shell.params.MAT_OFFSET[0], 0.75f);
  EXPECT_FLOAT_EQ(column(t, "FRAME", "OFFSET").toFloat(), 0.75f);

  t.dialogs->expect("ENTER OFFSET CORRECTION", msgbox::Ok, ".5");
  t.dialogs->expect("Unable to correct offset.", msgbox::Ok);
  EXPECT_FALSE(Adjust_Part_OFFSET(st, "GHOST", 0));
  EXPECT_FLOAT_EQ(st.shell.params.MAT_OFFSET[0], 0.75f);

  // Measured longer than expected: the offset moves, the racks are not touched.
  t.dialogs->expect("ENTER MEASURED LENGTH.", msgbox::Ok, "100.5");
  EXPECT_EQ(Adjust_OFFSET(st, "FRAME", "99.75", 0), 0);
  EXPECT_FLOAT_EQ(st.shell.params.MAT_OFFSET[0], 0.0f);
  EXPECT_FALSE(QFile::exists(t.path("dropbins.mdb")));

  // A metric station's correction is typed in millimetres.
  st.shell.params.METRIC = -1;
  st.shell.params.UNIT_FACTOR = 25.4f;
  t.dialogs->expect("ENTER OFFSET CORRECTION", msgbox::Ok, "2");
  EXPECT_TRUE(Adjust_Part_OFFSET(st, "FRAME", 0));
  EXPECT_NEAR(column(t, "FRAME", "OFFSET").toDouble(), 2, 1e-4);
  EXPECT_NEAR(st.shell.params.MAT_OFFSET[0], 2 / 25.4, 1e-6);
}

TEST(MaterialRecord, Lookups) {
  TestStation t;
  makeMaterialDb(t);
  Station& st = *t;
  addPart(t, "A", {});
  EXPECT_EQ(GET_Match_Parts(st), "");
  addPart(t, "B", {{"REMARKS", "SASH"}, {"DROP_ADJUST", "1.5"}});
  addPart(t, "C", {{"REMARKS", "RAIL"}});
  EXPECT_EQ(GET_Match_Parts(st), QString("SASH") + QChar(250) + "RAIL" + QChar(250));
  EXPECT_EQ(GET_Match_Name(st, "b"), "SASH");
  EXPECT_EQ(GET_Match_Name(st, "A"), "");
  EXPECT_FLOAT_EQ(GET_DROP_ADJUST(st, "B"), 1.5f);
  EXPECT_FLOAT_EQ(GET_DROP_ADJUST(st, "C"), 0);
  EXPECT_FLOAT_EQ(GET_DROP_ADJUST(st, "NONE"), 0);
}

TEST(MaterialMerge, AddsAndUpdatesProfiles) {
  TestStation t;
  makeMaterialDb(t);
  Station& st = *t;
  st.shell.params.MAT_TOLERANCE[0] = 0.02f;
  addPart(t, "OLD", {});
  t.write("parts.csv",
          "\"Part Name\",Match,Feet,Kerf,Trim,Multiples\r\n"
          "FRAME-1,SASH MATCH TEXT THAT IS TOO LONG,20,0.125,0.5,3\r\n"
          "\"JAMB'S\",,16,.25,0,1\r\n");
  const QString file = t.path("parts.csv");
  t.dialogs->expect("Merge file " + file + " has been added.", msgbox::Ok);
  MERGE_MATERIAL(st, file, msgbox::No);
  t.dialogs->expect("Merge file " + file + " has been added.", msgbox::Ok);
  MERGE_MATERIAL(st, file, msgbox::No);  // twice: still one row per part
  EXPECT_EQ(rows(t), 3);
  EXPECT_DOUBLE_EQ(column(t, "FRAME-1", "STOCK_SIZE").toDouble(), 240);
  EXPECT_DOUBLE_EQ(column(t, "FRAME-1", "SAW_kerf").toDouble(), 0.125);
  EXPECT_DOUBLE_EQ(column(t, "FRAME-1", "TRIM").toDouble(), 0.5);
  EXPECT_EQ(column(t, "FRAME-1", "MAX_MULTIPLES").toInt(), 3);
  EXPECT_EQ(column(t, "FRAME-1", "REMARKS").toString(), "SASH MATCH TEXT THAT IS T");
  EXPECT_EQ(column(t, "FRAME-1", "QUANTITY").toInt(), 9999);
  EXPECT_NEAR(column(t, "FRAME-1", "TOLERANCE").toDouble(), 0.02, 1e-6);
  EXPECT_DOUBLE_EQ(column(t, "JAMBS", "STOCK_SIZE").toDouble(), 192);

  // A missing file leaves the table as it is, even when emptying was asked for.
  t.dialogs->expect("Merge file " + t.path("none.csv") + " not found.", msgbox::Ok);
  MERGE_MATERIAL(st, t.path("none.csv"), msgbox::Yes);
  EXPECT_EQ(rows(t), 3);
  t.dialogs->expect("has been added.", msgbox::Ok);
  MERGE_MATERIAL(st, file, msgbox::Yes);
  EXPECT_EQ(rows(t), 2);
}

// A profile already in the master, or named twice in the file, is one row whatever the case of
// its letters A to Z; its last line gives the values. A letter outside A to Z in another case
// is another profile, as the master's name column tells them apart.
TEST(MaterialMerge, APartIsOneRowWhateverTheCaseOfItsName) {
  TestStation t;
  makeMaterialDb(t);
  addPart(t, "frame-1", {{"STOCK_SIZE", 144}});
  addPart(t, "FRAME-1", {{"STOCK_SIZE", 100}});  // a second row of the part stays as it is
  t.write("parts.csv",
          "FRAME-1,,20,0.125,0.5,1\r\nNew,,16,0.125,0.5,1\r\nNEW,,18,0.125,0.5,2\r\n"
          "fen\xEAtre,,10,0,0,1\r\nFEN\xCATRE,,12,0,0,1\r\n");
  t.dialogs->expect("has been added.", msgbox::Ok);
  MERGE_MATERIAL(*t, t.path("parts.csv"), msgbox::No);
  EXPECT_EQ(partNames(t),
            (QStringList{QString::fromLatin1("FEN\xCATRE"), QString::fromLatin1("fen\xEAtre"),
                         "frame-1", "FRAME-1", "New"}));
  Database db;
  ASSERT_TRUE(openStationDatabase(db, *t, "MATERIAL.MDB"));
  auto q = db.select("SELECT STOCK_SIZE, MAX_MULTIPLES FROM EXTRUSION ORDER BY rowid");
  QStringList values;
  while (q && q->next()) values << q->value(0).toString() + "/" + q->value(1).toString();
  EXPECT_EQ(values, (QStringList{"240/1", "100/0", "216/2", "120/1", "144/1"}));
}

// A merge file written in UTF-8 without the byte-order mark names its parts as one written in
// the code page (each accented letter came in as two).
TEST(MaterialMerge, AFileInUtf8WithoutItsMarkReadsAsWritten) {
  for (const QByteArray& file :
       {QByteArray("FEN\xC3\x8ATRE,,20,1/8,,1\r\n"), QByteArray("FEN\xCATRE,,20,1/8,,1\r\n")}) {
    TestStation t;
    makeMaterialDb(t);
    t.write("parts.csv", file);
    t.dialogs->expect("has been added.", msgbox::Ok);
    MERGE_MATERIAL(*t, t.path("parts.csv"), msgbox::No);
    EXPECT_EQ(partNames(t), QStringList{QString::fromUtf8("FEN\u00CATRE")}) << file.data();
  }
}

// A line that would store something other than what it says stops the merge before the
// master is touched, also when emptying was asked for, and the message names the line.
TEST(MaterialMerge, ADamagedLineMergesNothing) {
  TestStation t;
  makeMaterialDb(t);
  Station& st = *t;
  addPart(t, "OLD", {{"STOCK_SIZE", 144}, {"SAW_kerf", 0.125}});
  const QString good = "NEW,,20,0.125,0.5,3\r\n";
  const char* damaged[] = {
      "2X4 FRAME,,20,0.125\r\n",        // fields missing: would read 2 for trim and multiples
      "FRAME,,20 FT,0.125,0.5,3\r\n",   // not a number
      "FRAME,,-20,0.125,0.5,3\r\n",     // a negative length
      "FRAME,,20,0.125,0.5,2.5\r\n",    // multiples not whole
      "FRAME,,20,0.125,0.5,40000\r\n",  // multiples beyond the column
      " ,,20,0.125,0.5,3\r\n",          // no part name
  };
  for (const char* line : damaged) {
    SCOPED_TRACE(line);
    t.write("parts.csv",
            QByteArray("PART NAME,MATCH,FEET,KERF,TRIM,MULT\r\n") + good.toLatin1() + line);
    const QString file = t.path("parts.csv");
    t.dialogs->expect("LINE 3 OF " + file + " CANNOT BE READ:", msgbox::Ok);
    MERGE_MATERIAL(st, file, msgbox::Yes);
    EXPECT_EQ(partNames(t), QStringList{"OLD"});
    EXPECT_DOUBLE_EQ(column(t, "OLD", "STOCK_SIZE").toDouble(), 144);
  }

  // A kerf written as a fraction is its decimal, empty numbers are 0, a part name with
  // blanks around it is the part without them, and a spreadsheet's UTF-8 byte-order mark
  // is no part of the first name.
  // A spreadsheet's empty rows (bare commas) are passed over like blank lines.
  t.write("parts.csv",
          "\xEF\xBB\xBF OLD ,,12,1/8,,1\r\n,,,,,\r\nFRAME,,20,3/16,0.5,3\r\n\"\",,,,,\r\n");
  t.dialogs->expect("has been added.", msgbox::Ok);
  MERGE_MATERIAL(st, t.path("parts.csv"), msgbox::No);
  EXPECT_EQ(partNames(t), (QStringList{"FRAME", "OLD"}));
  EXPECT_DOUBLE_EQ(column(t, "OLD", "SAW_kerf").toDouble(), 0.125);
  EXPECT_DOUBLE_EQ(column(t, "OLD", "TRIM").toDouble(), 0);
  EXPECT_DOUBLE_EQ(column(t, "FRAME", "SAW_kerf").toDouble(), 0.1875);
}

// A master without the table (an emptied file) refuses a new row naming the table, not with
// a statement the engine cannot parse.
TEST(MaterialRecord, NewRowInAMasterWithoutTheTableNamesTheTable) {
  TestStation t;
  t.write("MATERIAL.MDB", "");
  Database db;
  ASSERT_TRUE(db.open(t->files.path("MATERIAL.MDB")));
  EXPECT_FALSE(Insert_Material_Row(*t, db, {{"PART_NAME", "SILL"}}));
  EXPECT_TRUE(db.lastError().description.contains("EXTRUSION"))
      << db.lastError().description.toStdString();
}
