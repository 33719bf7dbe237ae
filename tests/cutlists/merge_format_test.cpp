#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_merge_format.h"
#include "merge_fixtures.h"
#include "platform/db/database.h"
#include "shell/builds.h"
#include "shell/parameter_files.h"

namespace {

template <typename T>
T* control(QWidget* screen, const QString& name) {
  T* c = screen->findChild<T*>(name);
  EXPECT_TRUE(c) << name.toStdString();
  return c;
}

QComboBox* combo(QWidget* s, const QString& name) {
  return control<QComboBox>(s, name);
}
QLineEdit* text(QWidget* s, const QString& name) {
  return control<QLineEdit>(s, name);
}

}  // namespace

TEST(MergeFormatScreen, FormatBoxShowsTheBoxesItsFormatUses) {
  TestStation t;
  t->shell.params.MERGE_TYPE = 7;
  t->shell.params.MERGE_MASK = "*.csv";
  auto* screen = new Frm_Merge_Format(*t);
  // A format of no list entry shows its number, the delimiter and no widths.
  EXPECT_EQ(combo(screen, "Combo2")->currentText(), "7");
  EXPECT_FALSE(combo(screen, "Combo1")->isHidden());
  EXPECT_TRUE(text(screen, "Text3(0)")->isHidden());

  combo(screen, "Combo2")->setCurrentText("Fixed Length Fields");
  EXPECT_FALSE(text(screen, "Text3(0)")->isHidden());
  EXPECT_TRUE(combo(screen, "Combo1")->isHidden());
  // Remote files, chosen or typed, take the mask "*.wnd" and need neither.
  for (const QString& remote : {QString("REMOTE FILES"), QString("remote files")}) {
    combo(screen, "Combo5")->setCurrentText("*.csv");
    combo(screen, "Combo2")->setCurrentText(remote);
    EXPECT_EQ(combo(screen, "Combo5")->currentText(), "*.wnd");
    EXPECT_TRUE(text(screen, "Text3(0)")->isHidden());
    EXPECT_TRUE(control<QLabel>(screen, "lblSize")->isHidden());
    EXPECT_TRUE(combo(screen, "Combo1")->isHidden());
  }
  combo(screen, "Combo2")->setCurrentText("7");
  ASSERT_TRUE(screen->NGO_Click());
  EXPECT_EQ(t->shell.params.MERGE_TYPE, 7);
  EXPECT_EQ(t->shell.params.MERGE_DELIMITER, "");  // another format clears the delimiter
}

// The screen opens on the stored file mask, also for remote files: DONE (say for another
// machine number) keeps it. The mask became "*.wnd", which then listed none of the
// station's order files and made its lists window lists.
TEST(MergeFormatScreen, RemoteFilesKeepTheirStoredMask) {
  TestStation t;
  t->shell.params.MERGE_TYPE = 2;
  t->shell.params.MERGE_MASK = "*.dat";
  auto* screen = new Frm_Merge_Format(*t);
  EXPECT_EQ(combo(screen, "Combo2")->currentText(), "REMOTE FILES");
  EXPECT_EQ(combo(screen, "Combo5")->currentText(), "*.dat");
  text(screen, "Text4")->setText("2");
  ASSERT_TRUE(screen->NGO_Click());
  EXPECT_EQ(t->shell.params.MERGE_MASK, "*.dat");
  EXPECT_EQ(t->shell.params.MERGE_MACHINE_NO, "2");
}

TEST(MergeFormatScreen, BinsAndDeletionAsTheBoxesSay) {
  TestStation t;
  auto& p = t->shell.params;
  p.DELETE_AFTER_MERGE = 2;
  p.BIN_SLOTS = 0;
  p.BIN_ROWS = 0;
  auto* screen = new Frm_Merge_Format(*t);
  auto* deleteFiles = control<QCheckBox>(screen, "Check1");
  auto* assign = control<QCheckBox>(screen, "chkBIN_NO");
  EXPECT_FALSE(deleteFiles->isChecked());
  EXPECT_FALSE(assign->isChecked());
  EXPECT_FALSE(text(screen, "txtROW")->isEnabled());

  assign->click();
  EXPECT_EQ(text(screen, "txtROW")->text(), "1");  // a count of 0 becomes 1
  EXPECT_TRUE(text(screen, "txtROW")->isEnabled());
  EXPECT_FALSE(combo(screen, "Combo6(6)")->isEnabled());  // the file's bins are not read
  text(screen, "txtBIN_QTY")->setText("4");
  text(screen, "Text3(2)")->setText("-3");
  text(screen, "Text3(2)")->textEdited("-3");
  EXPECT_EQ(text(screen, "Text3(2)")->text(), "0");
  ASSERT_TRUE(screen->NGO_Click());
  EXPECT_EQ(p.DELETE_AFTER_MERGE, 0);
  EXPECT_EQ(p.BIN_SLOTS, 4);
  EXPECT_EQ(p.BIN_ROWS, 1);
  EXPECT_EQ(p.MERGE_SIZE[2], 0);

  // Saved: a fresh start reads them back.
  Station again(t.path("."), nullptr, std::make_unique<ScriptedDialogs>());
  Load_Defaults(again);
  EXPECT_EQ(again.shell.params.BIN_SLOTS, 4);

  screen = new Frm_Merge_Format(*t);
  control<QCheckBox>(screen, "chkBIN_NO")->click();  // untick
  ASSERT_TRUE(screen->NGO_Click());
  EXPECT_EQ(p.BIN_SLOTS, 0);
  EXPECT_EQ(p.BIN_ROWS, 0);
}

// A box without a whole number stops DONE there and changes no setting.
TEST(MergeFormatScreen, DoneRefusesABoxWithoutAWholeNumber) {
  TestStation t;
  const auto before = t->shell.params.MERGE_FIELD;
  auto* screen = new Frm_Merge_Format(*t);
  text(screen, "Text4")->setText("5");
  combo(screen, "Combo6(3)")->setCurrentText("x");
  t.dialogs->expect("QUANTITY FIELD: \"x\" IS NOT A WHOLE NUMBER.", msgbox::Ok);
  EXPECT_FALSE(screen->NGO_Click());
  EXPECT_EQ(t->shell.params.MERGE_FIELD, before);
  EXPECT_NE(t->shell.params.MERGE_MACHINE_NO, "5");
  EXPECT_FALSE(QFile::exists(t.path("ini/merge.ini")));
  screen->Cancel_Click();
}

// DONE saves only what the next start reads back as typed: a comma in the machine number
// (vro2.ini), a "~" in the delimiter or mask (merge.ini), a blank delimiter or a character
// outside the files' code page is refused, where the file kept another value (a delimiter
// "~" none at all, machine "1,2" machine 12). Blanks around the machine number and the mask
// mean nothing and are dropped.
TEST(MergeFormatScreen, DoneSavesOnlyWhatTheNextStartReadsBack) {
  struct Case {
    const char* box;
    QString typed;
    QString refusal;  // empty: saved
    QString kept;
  };
  const QString ue = QString(QChar(0xFA));  // the code page's character 250
  const std::vector<Case> cases{
      {"Text4",
       "1,2",
       "MACHINE NUMBER: \"1,2\" CANNOT BE SAVED; THE SETTINGS FILE WOULD KEEP \"12\".",
       {}},
      {"Combo1", "~", "DELIMITER: \"~\" CANNOT BE SAVED; THE SETTINGS FILE WOULD KEEP \"\".", {}},
      {"Combo1", " ", "DELIMITER: \" \" CANNOT BE SAVED; THE SETTINGS FILE WOULD KEEP \"\".", {}},
      {"Combo1",
       QString(QChar(0x2192)),
       QString("DELIMITER: \"%1\" CANNOT BE SAVED; THE SETTINGS FILE WOULD KEEP \"?\".")
           .arg(QChar(0x2192)),
       {}},
      {"Combo5",
       "*.t~t",
       "FILE EXTENSION: \"*.t~t\" CANNOT BE SAVED; THE SETTINGS FILE WOULD KEEP \"*.tt\".",
       {}},
      {"Text4", " 3 ", {}, "3"},
      {"Combo5", " *.txt ", {}, "*.txt"},
      {"Combo1", ue, {}, ue},
      {"Combo1", "|", {}, "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
    TestStation t;
    auto& p = t->shell.params;
    p.MERGE_TYPE = 1;
    p.MERGE_DELIMITER = ",";
    p.MERGE_MACHINE_NO = "1";
    p.MERGE_MASK = "*.csv";
    auto* screen = new Frm_Merge_Format(*t);
    if (auto* box = screen->findChild<QLineEdit*>(c.box)) box->setText(c.typed);
    if (auto* box = screen->findChild<QComboBox*>(c.box)) box->setCurrentText(c.typed);
    const auto stored = [](const Parameters& q) {
      return QStringList{q.MERGE_MACHINE_NO, q.MERGE_DELIMITER, q.MERGE_MASK}
          .join('\n')
          .toStdString();
    };
    if (!c.refusal.isEmpty()) {
      t.dialogs->expect(c.refusal, msgbox::Ok);
      EXPECT_FALSE(screen->NGO_Click());
      EXPECT_EQ(stored(p), "1\n,\n*.csv");
      EXPECT_FALSE(QFile::exists(t.path("ini/merge.ini")));
      screen->Cancel_Click();
      continue;
    }
    ASSERT_TRUE(screen->NGO_Click());
    const int k = QString(c.box) == "Text4" ? 0 : QString(c.box) == "Combo1" ? 1 : 2;
    EXPECT_EQ(QString::fromStdString(stored(p)).split('\n').at(k), c.kept);
    Station again(t.path("."), nullptr, std::make_unique<ScriptedDialogs>());
    Load_Defaults(again);
    EXPECT_EQ(stored(again.shell.params), stored(p));
  }
}

// Two whole import formats, one per station kind.
MergeFormatForm savedFormat(bool second) {
  MergeFormatForm f;
  f.format = second ? "Fixed Length Fields" : "Delimited Fields";
  f.delimiter = second ? "" : "251";
  for (int c = 0; c < 9; ++c) {
    f.field[c] = QString::number(second ? 9 - c : c + 1);
    f.size[c] = QString::number(second ? 10 + c : 0);
  }
  f.mask = second ? "*.saw" : "*.csv";
  f.machineNo = second ? "7" : "2";
  f.deleteAfterMerge = second;
  f.assignBins = second;
  f.rowCount = "4";
  f.slotCount = "6";
  return f;
}

const char* const kFormatVariable = "CUTLINE_MERGE_FORMAT_SAVER";

// The child of the test below: DONE with one format, then the other, until it is killed.
TEST(MergeFormatSaver, SavesUntilKilled) {
  const auto st = Test_Child_Station(kFormatVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledDoneLeavesEachFileWhole";
  for (bool second = false;; second = !second) {
    if (applyMergeFormat(savedFormat(second), st->shell.params)) return;
    if (!Update_defaults(*st)) return;
  }
}

// DONE killed part way leaves every settings file whole, holding one DONE's values: the next
// start reads the format of one of them without a complaint, never some fields of each.
TEST(MergeFormatScreen, AKilledDoneLeavesEachFileWhole) {
  TestStation t;
  Parameters formats[2];
  for (int k = 0; k < 2; ++k) {
    formats[k] = t->shell.params;
    ASSERT_FALSE(applyMergeFormat(savedFormat(k == 1), formats[k]));
  }
  ASSERT_TRUE(Update_defaults(*t));
  QRandomGenerator random(1217);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"MergeFormatSaver.SavesUntilKilled", kFormatVariable, t.dir.path()}, random, 200000));
    Station again(t.path("."), nullptr, std::make_unique<ScriptedDialogs>());
    Load_Defaults(again);
    const Parameters& p = again.shell.params;
    const auto mergeIni = [](const Parameters& q) {
      return std::tuple(q.MERGE_TYPE, q.MERGE_MASK, q.MERGE_DELIMITER, q.MERGE_FIELD, q.MERGE_SIZE);
    };
    const auto vro2 = [](const Parameters& q) {
      return std::tuple(q.MERGE_MACHINE_NO, q.DELETE_AFTER_MERGE, q.BIN_SLOTS, q.BIN_ROWS);
    };
    EXPECT_TRUE(mergeIni(p) == mergeIni(formats[0]) || mergeIni(p) == mergeIni(formats[1]));
    EXPECT_TRUE(vro2(p) == vro2(formats[0]) || vro2(p) == vro2(formats[1]));
  }
}

// TEST MERGE shows what the screen's settings read from a sample file, without importing.
TEST(MergeFormatScreen, TestMergeReadsASampleFile) {
  TestStation t;
  t->shell.params.DELETE_AFTER_MERGE = 1;
  auto* screen = new Frm_Merge_Format(*t);
  combo(screen, "Combo2")->setCurrentText("Delimited Fields");
  combo(screen, "Combo1")->setCurrentText("251");
  const QStringList fields{"1", "2", "3", "4", "5", "6", "7", "8", "0"};
  for (int c = 0; c < 9; ++c)
    combo(screen, QString("Combo6(%1)").arg(c))->setCurrentText(fields[c]);
  text(screen, "Text4")->setText("1");
  t.write(
      "orders/sample.txt",
      QString("sash|white|36 1/2|4|A100|1|B3|LEFT").replace('|', QChar(251)).toLatin1() + "\r\n");
  t.dialogs->expect("TEST MERGE", msgbox::Ok, t.path("orders/sample.txt"));
  screen->TestMerge_Click();
  QStringList shown;
  for (int c = 0; c < 9; ++c) shown << text(screen, QString("Text1(%1)").arg(c))->text();
  EXPECT_EQ(shown, QStringList({"SASH", "WHITE", "36.50", "4", "A100", "1", "B3", "LEFT", "0"}));
  EXPECT_TRUE(text(screen, "Text2")->text().startsWith("sash"));
  EXPECT_TRUE(QFile::exists(t.path("orders/sample.txt")));
  EXPECT_EQ(t->shell.params.MERGE_TYPE, 2);  // nothing saved

  // A remote file under the screen's other settings; a line it cannot read is named.
  combo(screen, "Combo2")->setCurrentText("REMOTE FILES");
  orders(t, {"remote.wnd"});
  t.dialogs->expect("TEST MERGE", msgbox::Ok, t.path("orders/remote.wnd"));
  screen->TestMerge_Click();
  EXPECT_EQ(text(screen, "Text1(0)")->text(), "SASH-3");
  EXPECT_EQ(text(screen, "Text1(2)")->text(), "36.50");

  combo(screen, "Combo2")->setCurrentText("Delimited Fields");
  t.write("orders/bad.txt", "sash,white,ten,4,A1,1\r\n");
  combo(screen, "Combo1")->setCurrentText(",");
  t.dialogs->expect("TEST MERGE", msgbox::Ok, t.path("orders/bad.txt"))
      .expect("LINE 1: THE LENGTH \"ten\" IS NOT A NUMBER.", msgbox::Ok);
  screen->TestMerge_Click();

  t.dialogs->expect("TEST MERGE", msgbox::Cancel, "").expect("Please Select a File.", msgbox::Ok);
  screen->TestMerge_Click();
  EXPECT_EQ(t.dialogs->seen().back().title, "No File Seleted!");
  EXPECT_TRUE(readCutlistRows(*t, "sample").empty());  // nothing was imported
  screen->Cancel_Click();
}

// TEST MERGE reads a sample file as the import reads it: its first row is the row the import
// makes first (a spreadsheet's byte-order mark before a "*" header, a list name line on build
// code 13).
TEST(MergeFormatScreen, TestMergeShowsTheRowTheImportMakesFirst) {
  struct Case {
    const char* what;
    qint16 build;
    qint16 type;
    QByteArray text;
    QString name;  // the first row's part name
  };
  const std::vector<Case> cases{
      {"UTF-8 with its mark and a header", Build::Site0, 1,
       "\xEF\xBB\xBF*PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS\r\n"
       "Fen\xC3\xAAtre,white,10,2,O1,1,B1,R\r\n",
       QString::fromUtf8("FEN\u00CATRE")},
      {"build 13 list name line", Build::Site13, 0, "JOB 12\r\nSASH    W1    10     2  \r\n",
       "SASH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    auto& p = t->shell.params;
    t->shell.machineRecord.Mfg_Number = c.build;
    p.MERGE_TYPE = c.type;
    p.MERGE_MASK = "*.txt";
    p.MERGE_DELIMITER = ",";
    p.MERGE_MACHINE_NO = "1";
    p.MERGE_FIELD = c.type == 1 ? std::array<qint16, 9>{1, 2, 3, 4, 5, 6, 7, 8, 0}
                                : std::array<qint16, 9>{1, 2, 3, 4, 0, 0, 0, 0, 0};
    p.MERGE_SIZE = {8, 6, 7, 3, 0, 0, 0, 0, 0};
    const MergeSelection sel = writtenOrder(t, "sample.txt", c.text);
    const auto test = testMergeFile(*t, loadMergeFormat(p), t.path("orders/sample.txt"));
    ASSERT_TRUE(test);
    EXPECT_EQ(test->columns[0], c.name) << test->error.toStdString();
    const QString list = MERGE_FILES(*t, sel).listName;
    const auto rows = readCutlistRows(*t, list);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().NAME, test->columns[0]);
    EXPECT_EQ(QString::number(rows.front().QTY), test->columns[3]);
  }
}
