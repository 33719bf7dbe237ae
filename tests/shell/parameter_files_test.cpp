#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

#include "common/file_size_limit.h"
#include "platform/db/database.h"
#include "services/codepage.h"
#include "services/text.h"
#include "shell/builds.h"
#include "shell/kelvane.h"
#include "shell/parameter_files.h"
#include "shell_test_support.h"

namespace {

const QByteArray kDefaultVro2Line =
    ",, 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 ,,, 0 , 0 , 0 , 0 , 0 , 0 ,0,0, 0 , 0 , 0 , 0 , 0 , 0 , 0 , "
    "0 , 0 ,, 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 ,,False,False, 100 , .9 ,False, 0 , 0 , 0 , 0 "
    ",False,False,False,\r\n";

TEST(ParameterFiles, FirstStartOnAnEmptyFolderCreatesTheDefaultFiles) {
  TestStation t;
  t.dialogs->expect("Unable to LOAD INITIIALIZE DATA", msgbox::Ok);
  Load_Kelvane(*t);

  // Without an ini folder, vro2.ini and timer.ini are made there, complete, and NOTCHER.ini
  // beside them.
  EXPECT_EQ(t.read("ini/vro2.ini"), kDefaultVro2Line.repeated(4));
  EXPECT_EQ(t.read("ini/timer.ini"), QByteArray(",0,0,0,").repeated(10).replace("0", " 0 "));
  for (const char* f : {"vro2.ini", "timer.ini", "NOTCHER.ini"})
    EXPECT_FALSE(QFile::exists(t.path(f))) << f;
  EXPECT_EQ(t.read("ini/NOTCHER.ini"), crlf("2.375,4.735,9.532,0.354,576.696,576.445,0.72,\n"
                                            "3,4,5, \n3,4,5, \n3,4,5, \n"));
  EXPECT_EQ(t.read("ini/merge.ini"), "2~*.wnd~2~3~4~5~1~0~0~6~;~8~2~8~6~0~0~6~5~ 0 ~ 0 ~\r\n");
  EXPECT_EQ(t.read("kelvane.fle").toHex(' '),
            "00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 01 00 01 00 00 00 00 00 "
            "05 02 00 00 00 00 00 00 cd cc 8c 3f 00 00 00 00");
  EXPECT_EQ(t.clock->elapsedMs(), 1000);  // the pause after writing NOTCHER.ini

  // Files that hold a passkey are for the owner only.
  for (const char* f : {"kelvane.fle", "ini/vro2.ini", "OPTIONS.mdb"}) {
    EXPECT_EQ(QFile::permissions(t.path(f)) & (QFile::ReadOther | QFile::ReadGroup), 0) << f;
  }

  Database db;
  ASSERT_TRUE(db.open(t.path("OPTIONS.mdb")));
  auto q = db.select("SELECT DROPS_FIRST, HIDDEN_MENU, ENABLE_REPORTING, DEMO FROM OPTIONS");
  ASSERT_TRUE(q && q->next());
  EXPECT_EQ(q->value(0).toInt(), -1);
  EXPECT_EQ(q->value(1).toInt(), -1);
  EXPECT_EQ(q->value(2).toInt(), 0);
  EXPECT_EQ(q->value(3).toInt(), 0);
  EXPECT_FALSE(q->next());

  // The next start reads what the first one wrote, without a message.
  restart(t);
  Load_Kelvane(*t);
  Load_Defaults(*t);
  EXPECT_EQ((*t).shell.machineRecord.Max_Axis, 1);
  EXPECT_EQ((*t).shell.machineRecord.MyKey, "517");
  EXPECT_EQ((*t).shell.params.MAX_DROP_LENGTH, 100.0f);
}

TEST(ParameterFiles, SaveThenLoadGivesTheSameValuesAndText) {
  TestStation t;
  t.dialogs->always("", msgbox::Ok);
  Load_Kelvane(*t);
  Station& st = *t;
  st.shell.machineRecord.Fabricate = 1;
  st.shell.machineRecord.Max_Axis = 4;
  ASSERT_TRUE(WriteKelvane(st));
  Parameters& p = st.shell.params;
  for (int i = 0; i < 4; ++i) {
    p.MAT_PART_NAME[i] = QString("PART %1").arg(i);
    p.STEPINCH[i] = 1000.5f + i;
    p.MINDIM[i] = 0.02f * (i + 1);
    p.GAIN_KP[i] = 300 + i;
    p.MAT_QUANTITY[i] = static_cast<qint16>(-i);
    p.EYE_TO_SAW[i] = 4.5f + i;
    p.SAW_TO_SAW[i] = 9.25f + i;
  }
  p.MFG_NAME[0] = "ACME WINDOWS";
  p.METRIC = -1;
  p.NETWORK_PATH = "C:\\MERGE";
  p.PRINT_LABELS = 1;
  p.DROP_TRACKING = -1;
  p.OPTIMIZE = -1;
  p.ABSOLUTE_FAB = -1;
  p.FISH_MOUTH = -1;
  p.USER_PASSKEY = 4321;
  p.MIN_YIELD = 0.85f;
  p.TIMER_NAME[3] = "CLAMP";
  p.TIMER_VALUE[3] = 1.25f;
  p.EYE_TO_SAW_2 = 4.5f;
  p.SAW1_TO_SAW2 = 9.25f;
  p.CALIBRATION_20_40 = 600.125f;
  p.MERGE_MASK = "*.CSV";
  p.MERGE_FIELD[8] = 7;
  p.MERGE_SIZE[8] = 3;
  st.shell.CONTROLLER_TYPE = 3;
  ASSERT_TRUE(Update_defaults(st));
  const QStringList files = {"ini/vro2.ini",  "ini/timer.ini",  "ini/NOTCHER.ini",
                             "ini/merge.ini", "ini/LIMITS.ini", "ini/FAB.ini"};
  QList<QByteArray> saved;
  for (const auto& f : files) saved << t.read(f);

  restart(t);
  Load_Kelvane(*t);
  Load_Defaults(*t);
  const Parameters& r = (*t).shell.params;
  EXPECT_EQ(r.MAT_PART_NAME[2], "PART 2");
  EXPECT_EQ(r.STEPINCH[3], 1003.5f);
  EXPECT_EQ(r.MINDIM[1], 0.04f);
  EXPECT_EQ(r.GAIN_KP[1], 301);
  EXPECT_EQ(r.MAT_QUANTITY[3], -3);
  EXPECT_EQ(r.MFG_NAME[0], "ACME WINDOWS");
  EXPECT_EQ(r.UNIT_FACTOR, 25.4f);
  EXPECT_EQ(r.UNIT_SUFFIX, " mm");
  EXPECT_EQ(r.NETWORK_PATH, "C:\\MERGE");
  EXPECT_EQ(r.PRINT_LABELS, -1);  // stored as True in the options row
  EXPECT_EQ(r.DROP_TRACKING, -1);
  EXPECT_EQ(r.ABSOLUTE_FAB, -1);
  EXPECT_EQ(r.USER_PASSKEY, 4321);
  EXPECT_EQ(r.MIN_YIELD, 0.85f);
  EXPECT_EQ(r.TIMER_NAME[3], "CLAMP");
  EXPECT_EQ(r.TIMER_VALUE[3], 1.25f);
  EXPECT_EQ(r.EYE_TO_SAW[2], 6.5f);
  EXPECT_EQ(r.MIN_CUT_LENGTH[2], 11.25f);
  EXPECT_EQ(r.CALIBRATION_20_40, 600.125f);
  EXPECT_EQ(r.MERGE_MASK, "*.CSV");
  EXPECT_EQ(r.MERGE_FIELD[8], 7);
  EXPECT_EQ((*t).shell.CONTROLLER_TYPE, 3);

  ASSERT_TRUE(Update_defaults(*t));
  for (int i = 0; i < files.size(); ++i)
    EXPECT_EQ(t.read(files[i]), saved[i]) << files[i].toStdString();
}

// A save on a disk that fills up is refused and told; the parameter files stay whole. vro2.ini
// was emptied while the save counted as done, and the next start lost every setting.
TEST(ParameterFiles, ASaveOnAFullDiskIsToldAndLeavesTheFilesWhole) {
  TestStation t;
  t.dialogs->always("", msgbox::Ok);
  Load_Kelvane(*t);
  ASSERT_TRUE(Update_defaults(*t));
  const QByteArray vro2 = t.read("ini/vro2.ini");
  ASSERT_FALSE(vro2.isEmpty());
  (*t).shell.params.MAT_PART_NAME[0] = "CHANGED";
  const auto refusedAndTold = [&] {
    return !Update_defaults(*t) && t.dialogs->seenTexts().contains("UNABLE TO SAVE vro2.ini");
  };
  EXPECT_EQ(Run_With_File_Limit(0, refusedAndTold), true);
  EXPECT_EQ(t.read("ini/vro2.ini"), vro2);
}

// One vro2.ini line with field `field` replaced.
QString lineWith(const QString& line, int field, const QString& value) {
  QString s = line;
  INSERT_STRING(value, s, field, ",");
  return s;
}

TEST(ParameterFiles, Vro2FieldsReadAsDecided) {
  const QString base = QString::fromLatin1(kDefaultVro2Line).trimmed();
  const struct {
    int field;
    const char* text;
    std::function<double(const Station&)> get;
    double expected;
  } cases[] = {
      {49, " 1 ", [](const Station& s) { return s.shell.params.ABSOLUTE_FAB; }, -1},
      {42, "true", [](const Station& s) { return s.shell.params.OPTIMIZE; }, -1},
      {52, "True", [](const Station& s) { return s.shell.params.FISH_MOUTH; }, -1},
      {44, " 0 ", [](const Station& s) { return s.shell.params.MAX_DROP_LENGTH; }, 100},
      {45, "0", [](const Station& s) { return s.shell.params.MIN_YIELD; }, 0.9f},
      {20, "-2", [](const Station& s) { return s.shell.params.EXTENSION_JIG_LENGTH; }, 0},
      {47, "2.5", [](const Station& s) { return s.shell.params.BIN_SLOTS; }, 2},
      {19, "1", [](const Station& s) { return s.shell.params.DROP_TRACKING; }, -1},
  };
  for (const auto& c : cases) {
    TestStation t;
    t.write("vro2.ini", (lineWith(base, c.field, c.text) + "\r\n").toLatin1().repeated(4));
    Load_Defaults(*t);
    // Fields the options row overrides are checked before it is read.
    if (c.field != 19 && c.field != 42) {
      EXPECT_DOUBLE_EQ(c.get(*t), c.expected) << "field " << c.field;
    }
  }
}

TEST(ParameterFiles, MachineWideValuesComeFromLineFourAndBadFieldsKeepTheirValue) {
  TestStation t;
  const QString base = QString::fromLatin1(kDefaultVro2Line).trimmed();
  QString text;
  for (int i = 0; i < 4; ++i) {
    QString line = lineWith(base, 38, QString::number(100 + i));  // USER_PASSKEY
    line = lineWith(line, 21, i == 1 ? "abc" : QString::number(10 * i));
    line = lineWith(line, 22, "77");
    text += line + "\r\n";
  }
  t.write("vro2.ini", text.toLatin1());
  (*t).shell.params.GAIN_KP[1] = 55;
  t.dialogs->expect("VRO DATA ERROR", msgbox::Ok);
  Load_Defaults(*t);
  const Parameters& p = (*t).shell.params;
  EXPECT_EQ(p.USER_PASSKEY, 103);
  EXPECT_EQ(p.GAIN_KP[1], 55);
  EXPECT_EQ(p.GAIN_KP[2], 20);
  EXPECT_EQ(p.GAIN_KI[1], 77);  // the fields after the bad one are still read
}

// A vro2.ini of an older build holds fewer fields on each line. The fields it lacks do not
// take the whole line: no part name or remarks made of it, no drop length taken from the
// company name, and no message for numbers it never held.
TEST(ParameterFiles, OlderLinesWithFewerFieldsLeaveTheLaterOnesAlone) {
  const QString base = QString::fromLatin1(kDefaultVro2Line).trimmed();
  QString line = lineWith(base, 1, "3M WINDOWS");
  line = lineWith(line, 5, "1600");  // STEPINCH
  line = lineWith(line, 30, "P1");   // CUR_PART_NAME
  const struct {
    int fields;
    const char* partName;
    float stockSize;  // field 31: read from the line, or kept when the line ends before it
  } cases[] = {{40, "P1", 0}, {29, "", 144}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    TestStation t;
    const QString older = line.section(',', 0, c.fields - 1) + ",";
    t.write("vro2.ini", (older + "\r\n").toLatin1().repeated(4));
    Parameters& p = (*t).shell.params;
    p.MAT_STOCK_SIZE[2] = 144;
    Load_Defaults(*t);  // any message fails the test
    EXPECT_EQ(p.STEPINCH[2], 1600.0f);
    EXPECT_EQ(p.CUR_PART_NAME[2], c.partName);
    EXPECT_EQ(p.MAT_REMARKS[2], "");
    EXPECT_EQ(p.MAX_DROP_LENGTH, 100.0f);
    EXPECT_EQ(p.MIN_YIELD, 0.9f);
    EXPECT_EQ(p.MAT_STOCK_SIZE[2], c.stockSize);
    // Saved whole, with the values held.
    ASSERT_TRUE(Update_defaults(*t));
    const QString saved = QString::fromLatin1(t.read("vro2.ini")).section("\r\n", 2, 2);
    EXPECT_EQ(saved.count(','), 53);
    EXPECT_EQ(Val(EXTRACT(saved, 31, ",")), c.stockSize);
  }
}

// A parameter file edited by hand may keep a blank line: after the lines of the axes
// (vro2.ini) or above the one line of timer.ini. A blank line holds no values: read as fields
// that were all empty, it turned every machine-wide option of vro2.ini off and named every
// timer after nothing, and the next save wrote them so.
TEST(ParameterFiles, BlankLinesLeftByAHandEditHoldNoValues) {
  QString line = QString::fromLatin1(kDefaultVro2Line).trimmed();
  line = lineWith(line, 20, "50");    // EXTENSION_JIG_LENGTH
  line = lineWith(line, 43, "True");  // ENABLE_REPORTING
  line = lineWith(line, 47, " 12 ");  // BIN_SLOTS
  line = lineWith(line, 52, "True");  // FISH_MOUTH
  TestStation t;
  t.write("ini/vro2.ini", (line + "\r\n" + line + "\r\n \r\n\r\n").toLatin1());
  t.write("ini/timer.ini", "\r\nCLAMP, 2 , 1 , 5 ,\r\n");
  Load_Defaults(*t);  // any message fails the test
  const Parameters& p = (*t).shell.params;
  EXPECT_EQ(p.EXTENSION_JIG_LENGTH, 50.0f);
  EXPECT_EQ(p.ENABLE_REPORTING, -1);
  EXPECT_EQ(p.BIN_SLOTS, 12);
  EXPECT_EQ(p.FISH_MOUTH, -1);
  EXPECT_EQ(p.TIMER_NAME[0], "CLAMP");
  EXPECT_EQ(p.TIMER_VALUE[0], 2.0f);
  ASSERT_TRUE(Update_defaults(*t));
  const QString saved = QString::fromLatin1(t.read("ini/vro2.ini")).section("\r\n", 3, 3);
  EXPECT_EQ(EXTRACT(saved, 43, ","), "True");
  EXPECT_TRUE(QString::fromLatin1(t.read("ini/timer.ini")).startsWith("CLAMP, 2 , 1 , 5 ,"));
}

TEST(ParameterFiles, BuildCode25AndUnsupportedController) {
  TestStation t;
  const QString base = QString::fromLatin1(kDefaultVro2Line).trimmed();
  QString line = lineWith(base, 1, "OTHER CO");
  line = lineWith(line, 4, " .01 ");
  line = lineWith(line, 17, " 90 ");
  t.write("vro2.ini", (line + "\r\n").toLatin1().repeated(4));
  (*t).shell.machineRecord.Mfg_Number = 25;
  t.dialogs->expect("CONTROLLER TYPE NOT SUPPORTED BY NOTCHER", msgbox::Ok);
  Load_Defaults(*t);
  const Station& st = *t;
  EXPECT_EQ(st.shell.params.MAT_TOLERANCE[2], 0.02f);
  EXPECT_EQ(st.shell.params.MFG_NAME[3], "QUENTHOLME");
  EXPECT_EQ(st.shell.CONTROLLER_TYPE, 3);
  ASSERT_EQ(t.dialogs->seen().size(), 1u);
  EXPECT_EQ(t.dialogs->seen()[0].title, "CONTROLLER TYPE 90");
}

TEST(ParameterFiles, WritersKeepFieldsInPlace) {
  TestStation t;
  t.dialogs->always("", msgbox::Ok);
  Load_Kelvane(*t);
  Parameters& p = (*t).shell.params;
  p.MFG_NAME[0] = "SMITH, JONES & CO";
  p.MAT_REMARKS[1] = "A,B";
  p.MERGE_MASK = "*.~x";
  p.PRINT_LABELS = -1;
  p.FAB_DELIM.clear();
  p.RECORD_DELIM.clear();
  ASSERT_TRUE(Update_defaults(*t));
  const QStringList lines = QString::fromLatin1(t.read("ini/vro2.ini")).split("\r\n");
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("SMITH JONES & CO,"));
  EXPECT_EQ(EXTRACT(lines[1], 41, ","), "AB");
  EXPECT_EQ(EXTRACT(lines[1], 18, ","), "1");  // any non-zero PRINT_LABELS is stored as 1
  EXPECT_EQ(lines[0].count(','), 53);
  EXPECT_TRUE(t.read("ini/merge.ini").startsWith(" 2 ~*.x~"));
  EXPECT_EQ(t.read("ini/FAB.ini"), crlf("0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=\\\nRECORD DELIM=,\n"));
  EXPECT_EQ(t.read("ini/LIMITS.ini"), "0,0,0,\r\n");
}

// A part name comes from order files and databases of other stations; a remote order file's
// header, cut at its record marks and not at lines, can carry a line break into it. Saved as
// it was, the break split the axis's line of vro2.ini: the next start read the rest of that
// line as the next axis, whose counts per inch became the saw kerf, and every later axis one
// line off. The same goes for every other text of the parameter files.
TEST(ParameterFiles, LineBreaksInTextsNeverSplitALineOfAParameterFile) {
  for (const char* brk : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(QByteArray(brk).toHex().toStdString());
    TestStation t;
    t.dialogs->always("", msgbox::Ok);
    Load_Kelvane(*t);
    Parameters& p = (*t).shell.params;
    for (int i = 0; i < 4; ++i) {
      p.STEPINCH[i] = 1000.5f + i;
      p.MAT_SAW_KERF[i] = 0.125f;
      p.GAIN_KP[i] = 300 + i;
    }
    p.CUR_PART_NAME[0] = QString("AB%1CD").arg(brk);
    p.MAT_REMARKS[1] = QString("X%1Y").arg(brk);
    p.MFG_NAME[2] = QString("ACME%1WINDOWS").arg(brk);
    p.TIMER_NAME[1] = QString("CL%1AMP").arg(brk);
    p.TIMER_VALUE[2] = 1.5f;
    p.MERGE_MASK = QString("*.%1CSV").arg(brk);
    p.MERGE_FIELD[0] = 4;
    p.USER_PASSKEY = 4321;
    ASSERT_TRUE(Update_defaults(*t));
    EXPECT_EQ(splitLines(QString::fromLatin1(t.read("ini/vro2.ini"))).size(), 4);
    EXPECT_EQ(splitLines(QString::fromLatin1(t.read("ini/timer.ini"))).size(), 1);
    EXPECT_EQ(splitLines(QString::fromLatin1(t.read("ini/merge.ini"))).size(), 1);

    restart(t);
    Load_Kelvane(*t);
    Load_Defaults(*t);
    const Parameters& r = (*t).shell.params;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.STEPINCH[i], 1000.5f + i) << i;
      EXPECT_EQ(r.GAIN_KP[i], 300 + i) << i;
    }
    EXPECT_EQ(r.CUR_PART_NAME[0], "ABCD");
    EXPECT_EQ(r.MAT_REMARKS[1], "XY");
    EXPECT_EQ(r.MFG_NAME[2], "ACMEWINDOWS");
    EXPECT_EQ(r.TIMER_NAME[1], "CLAMP");
    EXPECT_EQ(r.TIMER_VALUE[2], 1.5f);
    EXPECT_EQ(r.MERGE_MASK, "*.CSV");
    EXPECT_EQ(r.MERGE_FIELD[0], 4);
    EXPECT_EQ(r.USER_PASSKEY, 4321);
  }
}

// A parameter file the station does not have yet is made beside vro2.ini; one the station
// has stays where it is, and a station whose vro2.ini lies in the program folder gets its
// new files there too.
TEST(ParameterFiles, NewParameterFilesAreMadeBesideVro2) {
  const struct {
    const char* vro2;    // where the station keeps vro2.ini
    const char* limits;  // where it keeps LIMITS.ini ("" none)
    const char* folder;  // where the new files go
    const char* limitsAfter;
  } cases[] = {
      {"ini/vro2.ini", "", "ini/", "ini/LIMITS.ini"},
      {"ini/vro2.ini", "LIMITS.ini", "ini/", "LIMITS.ini"},
      {"vro2.ini", "", "", "LIMITS.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.vro2) + " " + c.limits);
    TestStation t;
    t.dialogs->always("", msgbox::Ok);
    t.write(c.vro2, kDefaultVro2Line.repeated(4));
    if (*c.limits) t.write(c.limits, "5,6,7,\r\n");
    Load_Kelvane(*t);
    Load_Defaults(*t);
    ASSERT_TRUE(Update_defaults(*t));
    for (const char* f : {"NOTCHER.ini", "FAB.ini"}) {
      EXPECT_TRUE(QFile::exists(t.path(QString(c.folder) + f))) << f;
      EXPECT_FALSE(QFile::exists(t.path(QString(*c.folder ? "" : "ini/") + f))) << f;
    }
    EXPECT_TRUE(t.read(c.limitsAfter).startsWith(*c.limits ? "5,6,7," : "0,0,0,"));
  }
}

// The build that reads its fabrication delimiters from FAB.ini at the production screen
// has them from the start: saving a setting before that screen opens keeps the plant's
// pair. Other builds, and a file that names no delimiter, write the defaults.
TEST(ParameterFiles, SavingKeepsTheFabricationDelimitersOfTheBuildThatReadsThem) {
  const struct {
    qint16 build, type;
    const char* file;
    const char* saved;
  } cases[] = {
      {10, 0, "0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=;\nRECORD DELIM=\"|\"\n",
       "0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=;\nRECORD DELIM=|\n"},
      {10, 0, "0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=\n",
       "0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=\\\nRECORD DELIM=,\n"},
      {10, 3, "0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=;\nRECORD DELIM=|\n",
       "0,0,0,0,0,0,0,0,0,0,0,\nFAB DELIM=\\\nRECORD DELIM=,\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TestStation t;
    t.dialogs->always("", msgbox::Ok);
    t.write("ini/FAB.ini", crlf(c.file));
    (*t).shell.machineRecord.Mfg_Number = c.build;
    (*t).shell.machineRecord.Machine_TYPE = c.type;
    Load_Defaults(*t);
    ASSERT_TRUE(Update_defaults(*t));
    EXPECT_EQ(t.read("ini/FAB.ini"), crlf(c.saved));
  }
}

// Nothing uses the maintenance intervals, but every save writes LIMITS.ini: the plant's
// values are written back, not zeros. A value the file lacks or cannot give is 0.
TEST(ParameterFiles, SavingKeepsTheMaintenanceIntervals) {
  const struct {
    const char* file;
    const char* saved;
  } cases[] = {
      {"500, 20000 ,90000,\r\n", "500,20000,90000,\r\n"},
      {"500,x,\r\n", "500,0,0,\r\n"},
      {"700\r\n", "0,0,0,\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TestStation t;
    t.dialogs->always("", msgbox::Ok);
    t.write("LIMITS.ini", c.file);
    Load_Defaults(*t);
    ASSERT_TRUE(Update_defaults(*t));
    EXPECT_EQ(t.read("LIMITS.ini"), c.saved);
  }
}

TEST(ParameterFiles, MergeLineShortOrBad) {
  {
    TestStation t;
    t.dialogs->always("Unable to LOAD", msgbox::Ok);
    t.write("ini/merge.ini", "1~*.wnd~1~2~3~4~5~6~7~8~,~1~2~3~4~5~6~7~8~\r\n");
    (*t).shell.params.MERGE_FIELD[8] = 9;
    Load_Defaults(*t);
    const Station& st = *t;
    EXPECT_EQ(st.shell.params.MERGE_TYPE, 1);
    EXPECT_EQ(st.shell.params.MERGE_DELIMITER, ",");
    EXPECT_EQ(st.shell.params.MERGE_FIELD[7], 8);
    EXPECT_EQ(st.shell.params.MERGE_SIZE[7], 8);
    EXPECT_EQ(st.shell.params.MERGE_FIELD[8], 0);
    EXPECT_EQ(st.shell.machineRecord.WND_LIST_MODE, 1);
  }
  // An unreadable file, in the program folder or in the ini folder (which the default line
  // replaces): the operator is told, the plant's file is kept beside, the default is read.
  for (const char* place : {"merge.ini", "ini/merge.ini"}) {
    SCOPED_TRACE(place);
    TestStation t;
    t.dialogs->always("Unable to LOAD", msgbox::Ok);
    t.dialogs->expect("merge.ini COULD NOT BE READ", msgbox::Ok);
    (*t).shell.machineRecord.Mfg_Number = 10;
    const QByteArray plant = "X~*.ord~4~3~2~1~0~0~0~6~|~8~2~8~6~0~0~6~5~\r\n";
    t.write(place, plant);
    Load_Defaults(*t);
    const Station& st = *t;
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.read("ini/merge.ini"), "2~*.wnd~2~3~4~5~1~0~0~6~;~8~2~8~6~0~0~6~5~ 0 ~ 0 ~\r\n");
    EXPECT_EQ(t.read(QString(place) + ".bad"), plant);
    EXPECT_EQ(st.shell.params.MERGE_SIZE[6], 6);
    EXPECT_EQ(st.shell.machineRecord.WND_LIST_MODE, 0);  // not on build code 10
  }
}

TEST(ParameterFiles, UnreadableNotcherValueTakesItsDefaultOnly) {
  TestStation t;
  t.dialogs->always("Unable to LOAD", msgbox::Ok);
  (*t).shell.machineRecord.Fabricate = 1;
  (*t).shell.machineRecord.Max_Axis = 2;
  const QByteArray bad =
      crlf("2.5,4.8,9.6,0.4,600.5,601.5,0.75,\n2.5,oops,8.5,0.4,600.5,601.5,0.75,\n");
  t.write("NOTCHER.ini", bad);
  t.dialogs->expect("LINE 2 FIELD 2", msgbox::Ok);
  Load_Defaults(*t);
  const Parameters& p = (*t).shell.params;
  EXPECT_EQ(p.EYE_TO_SAW[0], 4.8f);
  EXPECT_EQ(p.SAW_TO_SAW[1], 8.5f);
  EXPECT_EQ(p.CALIBRATION_20_40, 600.5f);
  EXPECT_EQ(p.EYE_TO_SAW[1], 4.0f);  // line 2 of the default file holds 3,4,5
  EXPECT_EQ(p.EYE_TO_SAW_2, 4.8f);   // machine-wide values from line 1
  EXPECT_EQ(t.read("NOTCHER.ini.bad"), bad);
  EXPECT_TRUE(t.read("NOTCHER.ini").startsWith("2.5,"));
}

// A notcher build reading a line that ends early (the saw layout's three fields, or an
// older notcher line without the later calibration and the grid width): the fields it
// lacks take their defaults and are named to the operator, instead of every one of them
// taking the line's leading number (3 counts per inch). The file is saved whole.
TEST(ParameterFiles, ShortNotcherLineOnANotcherBuildTakesDefaultsForTheMissingFields) {
  const struct {
    const char* line;
    const char* reported;
    float gridDeduct, calibration2040;
  } cases[] = {{"3,4,5,", "LINE 1 FIELD 4, LINE 1 FIELD 5, LINE 1 FIELD 6, LINE 1 FIELD 7", 0.354f,
                576.696f},
               {"2.5,4.8,9.6,0.4,600.5,", "LINE 1 FIELD 6, LINE 1 FIELD 7", 0.4f, 600.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TestStation t;
    t.dialogs->always("Unable to LOAD", msgbox::Ok);
    (*t).shell.machineRecord.Fabricate = 1;
    (*t).shell.machineRecord.Max_Axis = 1;
    t.write("NOTCHER.ini", QByteArray(c.line) + "\r\n");
    t.dialogs->expect(c.reported, msgbox::Ok);
    Load_Defaults(*t);
    EXPECT_TRUE(t.dialogs->allAnswered());
    const Parameters& p = (*t).shell.params;
    EXPECT_EQ(p.GRID_DEDUCT, c.gridDeduct);
    EXPECT_EQ(p.CALIBRATION_20_40, c.calibration2040);
    EXPECT_EQ(p.CALIBRATION_40_72, 576.445f);
    EXPECT_EQ(p.GRID_WIDTH, 0.72f);
    EXPECT_EQ(t.read("NOTCHER.ini.bad"), QByteArray(c.line) + "\r\n");
    EXPECT_EQ(QString::fromLatin1(t.read("NOTCHER.ini")).section("\r\n", 0, 0).count(','), 7);
  }
}

// A timer.ini of an older build holds fewer timers: the later timers are not named after
// the whole line, and saving writes all ten groups in place.
TEST(ParameterFiles, OlderTimerLineWithFewerTimersLeavesTheLaterOnesEmpty) {
  TestStation t;
  t.dialogs->always("Unable to LOAD", msgbox::Ok);
  t.write("ini/timer.ini", "CLAMP, 2 , 1 , 5 ,SAW DOWN, 1.5 , 0 , 3 ,\r\n");
  Parameters& p = (*t).shell.params;
  p.TIMER_VALUE[2] = 4;
  Load_Defaults(*t);
  EXPECT_EQ(p.TIMER_NAME[1], "SAW DOWN");
  EXPECT_EQ(p.TIMER_VALUE[1], 1.5f);
  EXPECT_EQ(p.TIMER_NAME[2], "");
  EXPECT_EQ(p.TIMER_NAME[9], "");
  EXPECT_EQ(p.TIMER_VALUE[2], 4.0f);
  ASSERT_TRUE(Update_defaults(*t));
  const QString saved = QString::fromLatin1(t.read("ini/timer.ini"));
  EXPECT_EQ(saved.count(','), 40);
  EXPECT_TRUE(saved.startsWith("CLAMP, 2 , 1 , 5 ,SAW DOWN, 1.5 , 0 , 3 ,, 4 , 0 , 0 ,"));
}

TEST(ParameterFiles, NotcherReadsOnlyMaxAxisLines) {
  TestStation t;
  t.dialogs->always("Unable to LOAD", msgbox::Ok);
  (*t).shell.machineRecord.Max_Axis = 1;
  t.write("NOTCHER.ini", crlf("1,2,3,\n4,5,6,\n"));
  (*t).shell.params.SAW_TO_SAW[1] = 42;
  Load_Defaults(*t);
  const Parameters& p = (*t).shell.params;
  EXPECT_EQ(p.JIG_TOOL_BY_AXIS[0], 1);
  EXPECT_EQ(p.MIN_CUT_LENGTH[0], 3);
  EXPECT_EQ(p.SAW_TO_SAW[1], 42);

  // A save keeps axis 0's saw-to-saw value, the minimum cut length of the next start.
  ASSERT_TRUE(Update_defaults(*t));
  EXPECT_TRUE(t.read("NOTCHER.ini").startsWith("1,2,3,\r\n"));
  restart(t);
  t.dialogs->always("Unable to LOAD", msgbox::Ok);
  (*t).shell.machineRecord.Max_Axis = 1;
  Load_Defaults(*t);
  EXPECT_EQ((*t).shell.params.MIN_CUT_LENGTH[0], 3);
}

// Build 10 writes NOTCHER.ini in the notcher layout on a saw machine too, and reads it as the
// saw's: the values a save writes back are the ones the start read, so saves and starts
// leave the station's distances and calibrations as they are.
TEST(ParameterFiles, Build10SawMachineKeepsItsNotcherFileThroughSaves) {
  TestStation t;
  t.dialogs->always("Unable to LOAD", msgbox::Ok);
  const QByteArray lines = crlf("1.5,.25,6,.5,500,501,.75,\n1.5,.35,7,.5,500,501,.75,\n");
  t.write("NOTCHER.ini", lines);
  QByteArray saved;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    restart(t);
    t.dialogs->always("Unable to LOAD", msgbox::Ok);
    (*t).shell.machineRecord.Mfg_Number = Build::Site10;
    (*t).shell.machineRecord.Max_Axis = 2;
    Load_Defaults(*t);
    const Parameters& p = (*t).shell.params;
    EXPECT_EQ(p.JIG_TOOL_BY_AXIS, (AxisFloats{1.5f, 1.5f, 0, 0}));
    EXPECT_EQ(p.BACKUP_BY_AXIS, (AxisFloats{0.25f, 0.35f, 0, 0}));
    EXPECT_EQ(p.MIN_CUT_LENGTH[0], 6);
    EXPECT_EQ(p.MIN_CUT_LENGTH[1], 7);
    EXPECT_EQ(p.CALIBRATION_20_40, 500);
    EXPECT_EQ(p.CALIBRATION_40_72, 501);
    ASSERT_TRUE(Update_defaults(*t));
    EXPECT_TRUE(t.read("NOTCHER.ini")
                    .startsWith(crlf("1.5,0.25,6,0.5,500,501,0.75,\n"
                                     "1.5,0.35,7,0.5,500,501,0.75,\n")));
    if (start > 0) EXPECT_EQ(t.read("NOTCHER.ini"), saved);
    saved = t.read("NOTCHER.ini");
  }
}

// Parameter files edited by hand and saved as UTF-8 begin with a byte-order mark: they read
// as without it, with no message and no file set aside.
TEST(ParameterFiles, FilesSavedWithAByteOrderMarkReadAsWithout) {
  TestStation t;
  t.dialogs->always("Unable to LOAD", msgbox::Ok);
  (*t).shell.machineRecord.Max_Axis = 1;
  const QByteArray mark = "\xEF\xBB\xBF";
  t.write("NOTCHER.ini", mark + "1.5,2,3,\r\n");
  t.write("ini/merge.ini", mark + "1~*.ord~1~2~3~4~5~6~7~8~,~1~2~3~4~5~6~7~8~ 0 ~ 0 ~\r\n");
  t.write("ini/timer.ini", mark + "CLAMP, 2 , 1 , 5 ,");
  Load_Defaults(*t);
  const Parameters& p = (*t).shell.params;
  EXPECT_EQ(p.JIG_TOOL_BY_AXIS[0], 1.5f);
  EXPECT_EQ(p.MERGE_TYPE, 1);
  EXPECT_EQ(p.MERGE_MASK, "*.ord");
  EXPECT_EQ(p.TIMER_NAME[0], "CLAMP");
  EXPECT_FALSE(QFile::exists(t.path("NOTCHER.ini.bad")));
  EXPECT_FALSE(QFile::exists(t.path("ini/merge.ini.bad")));
}

TEST(ParameterFiles, IsaImagesSplitAndCap) {
  Parameters p;
  p.GAIN_KP[0] = 300;
  p.HOME_VELOCITY[0] = 70000;
  p.MOVE_VELOCITY[1] = 70000;
  computeIsaImages(p);
  EXPECT_EQ(p.ISA_KP_HI[0], 1);
  EXPECT_EQ(p.ISA_KP_LO[0], 44);
  EXPECT_EQ(p.ISA_HOME_VEL_HI[0], 255);
  EXPECT_EQ(p.ISA_HOME_VEL_LO[0], 112);
  EXPECT_EQ(p.ISA_VEL_HI[1], 273);
}

TEST(ParameterFiles, IniCopyIsUsedAndWrittenBack) {
  TestStation t;
  t.dialogs->always("", msgbox::Ok);
  t.write("ini/timer.ini", "T1, 2 , 1 , 5 ,");
  t.write("timer.ini", "OTHER, 9 , 9 , 9 ,");
  Load_Defaults(*t);
  EXPECT_EQ((*t).shell.params.TIMER_VALUE[0], 2.0f);
  (*t).shell.params.TIMER_VALUE[0] = 3;
  ASSERT_TRUE(Update_defaults(*t));
  EXPECT_TRUE(t.read("ini/timer.ini").startsWith("T1, 3 , 1 , 5 ,"));
  EXPECT_EQ(t.read("timer.ini"), "OTHER, 9 , 9 , 9 ,");
}

}  // namespace

namespace {

TEST(ParameterFiles, CsvCopyReadsFlagsAsTrueFlagsAndStopsAtABadField) {
  TestStation t;
  QString line = QString::fromLatin1(kDefaultVro2Line).trimmed();
  line = lineWith(line, 18, "True");
  line = lineWith(line, 5, "812.5");
  // Fields 18, 19 and 49 are TRUE flags there; field 50 stays a one flag.
  line = lineWith(line, 19, "true");
  line = lineWith(line, 49, "1");
  line = lineWith(line, 50, "1");
  t.write("VRO.csv", (line + "\r\n" + line + "\r\n").toLatin1());
  EXPECT_TRUE(Load_Defaults_CSV(*t));
  EXPECT_EQ((*t).shell.params.PRINT_LABELS, -1);
  EXPECT_EQ((*t).shell.params.DROP_TRACKING, -1);
  EXPECT_EQ((*t).shell.params.ABSOLUTE_FAB, 0);
  EXPECT_EQ((*t).shell.params.INVENTORY_CONTROL, -1);
  EXPECT_EQ((*t).shell.params.STEPINCH[1], 812.5f);

  t.write("VRO.csv", (lineWith(line, 21, "x") + "\r\n").toLatin1());
  EXPECT_FALSE(Load_Defaults_CSV(*t));
}

}  // namespace
