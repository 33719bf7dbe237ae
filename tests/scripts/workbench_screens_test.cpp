/*
 * Runs the script workbench through its real windows: the start screen, the naming screens, the
 * editor, the file choosers and the printout. Workbench tests use a station with only a filled I/O
 * map, while the Bench tests add a simulated machine whose outputs and axis position show what a
 * script did. The windows share state through the station: the naming screens change the live map
 * and its copy, the editor takes its lines from the workbench state, and saving writes both into a
 * script. A test or cycle blocks its caller, so anything that interrupts it is posted as a timer
 * before the call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "common/test_station.h"
#include "scripts/command_dialogs.h"
#include "scripts/file_choosers.h"
#include "scripts/interpreter.h"
#include "scripts/script_bench.h"
#include "scripts/script_editor.h"
#include "scripts/script_rig.h"
#include "scripts/workbench.h"
#include "scripts/workbench_screens.h"
#include "services/screen_names.h"
#include "shell/parameter_files.h"

namespace {

// Reads the rows in display order, whatever is selected, so a whole list can be compared in one
// check.
QStringList ListLines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// A station whose I/O map has 8 inputs and 8 outputs per board, named by board.
struct Workbench : ::testing::Test {
  TestStation t;
  // Refers to the station currently held by t. After restart(t) it must not be used any more; go
  // through t instead.
  Station& st = *t;
  void SetUp() override {
    st.shell.machineRecord.Max_Axis = 2;
    IoMap& map = st.machine.IO_MAP;
    map.INPUT_COUNT = 8;
    map.OUTPUT_COUNT = 8;
    for (size_t b = 0; b < 4; ++b) {
      for (size_t k = 0; k < 8; ++k) {
        // The second index is the board, and the names count from 1: INPUT_NAME[2][1] is "IN 2.3".
        // A wrong board or signal therefore shows up in the text itself.
        map.INPUT_NAME[k][b] = QString("IN %1.%2").arg(b + 1).arg(k + 1);
        map.OUTPUT_NAME[k][b] = QString("OUT %1.%2").arg(b + 1).arg(k + 1);
        map.INPUT_LEVEL[k][b] = 1;
        map.OUTPUT_LEVEL[k][b] = 1;
      }
      st.machine.AXIS_NAME[b] = QString("AXIS%1").arg(b + 1);
      st.shell.params.AXIS_DIRECTION[b] = 1;
    }
  }
  // A screen left open would outlive its station and take the next test's window events.
  void TearDown() override {
    WorkbenchState& wb = t->scripts.workbench;  // st is gone after a restart
    // These are guarded pointers, which turn null when their window is destroyed. Deleting one
    // that is already gone does nothing, so a test may close any of its screens itself.
    for (QPointer<QWidget>* screen : {&wb.editor, &wb.ioSetup, &wb.axisSetup, &wb.startScreen})
      delete screen->data();
  }
  // Opens the start screen and returns it without handing over ownership. The pointer is dead once
  // the screen has been exited or closed.
  form_CP_STARTUP* start() {
    Open_Workbench(st, nullptr);
    return static_cast<form_CP_STARTUP*>(st.scripts.workbench.startScreen.data());
  }
  // Gives the editor opened from the start screen, or null if there is none. An editor that a test
  // builds as a local object is not the one meant here.
  form_CP_CUEPLAN* editor() {
    return static_cast<form_CP_CUEPLAN*>(st.scripts.workbench.editor.data());
  }
};

}  // namespace

TEST_F(Workbench, NamingScreensChangeTheLiveMapAndTheCopyTogether) {
  form_CP_STARTUP* s = start();
  // Button 2 opens the third board, so every change below is looked up at second index 2.
  s->cmd_BOARD_IO_SELECT[2]->click();
  auto* io = static_cast<form_CP_IO_SETUP*>(st.scripts.workbench.ioSetup.data());
  // Fatal, because the cast from the stored widget pointer gives null when no screen was opened
  // and the next lines use it.
  ASSERT_TRUE(io);
  EXPECT_EQ(io->SSPnl_INPUTS->title(), "BOARD 3 - INPUTS");
  EXPECT_TRUE(io->SSPnl_OUTPUTS->isHidden());
  EXPECT_EQ(io->cmd_INPUT_NAME[0]->text(), "IN 3.1");
  EXPECT_EQ(io->cmd_INPUT_NAME[8]->text(), "INPUT 9") << "beyond the count: the first caption";

  // The typed blanks are part of the check: the name is stored as "CLAMP DOWN" without them.
  t.dialogs->expect("Enter INPUT Signal Name", msgbox::Ok, "  CLAMP DOWN ");
  io->cmd_INPUT_NAME[0]->click();
  // A comma would cut the name and shift the level behind it in the saved header.
  t.dialogs->expect("Enter INPUT Signal Name", msgbox::Ok, "CLAMP,DOWN");
  t.dialogs->expect("COMMA", msgbox::Ok);
  io->cmd_INPUT_NAME[1]->click();
  // A cancelled question must leave the name as it was, which is checked below with "OUT 3.1".
  t.dialogs->expect("Enter OUTPUT Signal Name", msgbox::Cancel);
  io->cmd_OUTPUT_NAME[0]->click();
  // The level starts at 1 and one click turns it to 0. The map keeps it as a number and the copy
  // as a flag, so INVERT is 0 in one and false in the other.
  io->cmd_OUTPUT_LEVEL[1]->click();
  io->sscmd_IO_Toggle->click();
  EXPECT_FALSE(io->SSPnl_OUTPUTS->isHidden());
  EXPECT_EQ(io->sscmd_IO_Toggle->text(), "VIEW INPUTS");

  const IoMap& map = st.machine.IO_MAP;
  const CuePlanHeader& copy = st.scripts.workbench.copy;
  EXPECT_EQ(map.INPUT_NAME[0][2], "CLAMP DOWN");
  EXPECT_EQ(copy.inputName[0][2], "CLAMP DOWN");
  EXPECT_EQ(io->cmd_INPUT_NAME[0]->text(), "CLAMP DOWN");
  EXPECT_EQ(map.INPUT_NAME[1][2], "IN 3.2");
  EXPECT_EQ(map.OUTPUT_NAME[0][2], "OUT 3.1");
  EXPECT_EQ(map.OUTPUT_LEVEL[1][2], 0);
  EXPECT_FALSE(copy.outputNormal[1][2]);
  EXPECT_EQ(io->cmd_OUTPUT_LEVEL[1]->text(), "INVERT");
  EXPECT_EQ(map.OUTPUT_LEVEL[1][1], 1) << "other boards untouched";

  // A BOARD button while the naming screen is open brings it back with its own board.
  s->cmd_BOARD_IO_SELECT[0]->click();
  EXPECT_EQ(st.scripts.workbench.ioSetup.data(), io);
  EXPECT_EQ(io->board(), 2);
  io->cmd_MAIN_MENU->click();
  // The start screen is usable again only after the naming screen has returned to it.
  EXPECT_TRUE(s->isEnabled());
}

TEST_F(Workbench, AnAxisDirectionIsSavedAtOnce) {
  // The first writes settle what the files hold of the options row.
  ASSERT_TRUE(Update_defaults(st) && Update_defaults(st));
  const QString vro2 = st.files.iniPath("vro2.ini");
  const QByteArray before = t.read(QFileInfo(vro2).fileName());
  start()->cmd_AXIS_SETUP->click();
  auto* axes = static_cast<form_CP_AXIS_SETUP*>(st.scripts.workbench.axisSetup.data());
  ASSERT_TRUE(axes);
  EXPECT_EQ(axes->cmd_AXIS_NAME[1]->text(), "AXIS2");
  // The direction goes from 1 to 0 here and back to 1 below. The file must differ after the first
  // click and match its earlier bytes after the second, which shows that each click writes it and
  // that nothing else in it moves.
  axes->cmd_AXIS_DIRECTION[1]->click();
  EXPECT_EQ(st.shell.params.AXIS_DIRECTION[1], 0);
  EXPECT_EQ(axes->cmd_AXIS_DIRECTION[1]->text(), "REVERSE");
  EXPECT_NE(t.read(QFileInfo(vro2).fileName()), before);
  axes->cmd_AXIS_DIRECTION[1]->click();
  const QByteArray after = t.read(QFileInfo(vro2).fileName());
  EXPECT_EQ(after, before);

  t.dialogs->expect("Enter AXIS Name", msgbox::Ok, "PUSHER");
  axes->cmd_AXIS_NAME[1]->click();
  EXPECT_EQ(st.machine.AXIS_NAME[1], "PUSHER");
  EXPECT_EQ(st.scripts.workbench.copy.axisName[1], "PUSHER");
}

// What the naming screens change reaches the header of the saved script and of cp.scr,
// and the next start loads it back.
TEST_F(Workbench, SavedScriptCarriesTheMapAndBecomesTheMainFile) {
  form_CP_STARTUP* s = start();
  s->cmd_BOARD_IO_SELECT[0]->click();
  auto* io = static_cast<form_CP_IO_SETUP*>(st.scripts.workbench.ioSetup.data());
  // These two clicks set OUTPUT_LEVEL[2][0] and INPUT_LEVEL[0][0] to 0. The same two values are
  // looked for in the saved header and again after the restart.
  io->cmd_OUTPUT_LEVEL[2]->click();
  io->cmd_INPUT_LEVEL[0]->click();
  io->cmd_MAIN_MENU->click();

  s->cmd_CUEPLAN->click();
  EXPECT_EQ(st.machine.motion.CUEPLAN_MODE, 1);
  EXPECT_FALSE(s->isEnabled());
  form_CP_CUEPLAN* e = editor();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cmd_AXIS_SELECT->text(), "AXIS1");
  // The button steps on to the next axis, so the HOME that follows is written for AXIS2.
  e->cmd_AXIS_SELECT->click();
  e->cmd_HOME->click();
  e->cmd_MOTOR_OFF->click();
  // Steps the outputs from board 1 to board 2. Output button 3 then stands for OUT 2.4.
  e->cmd_BOARD_OUTPUT_SELECT->click();
  EXPECT_EQ(e->cmd_BOARD_OUTPUT_SELECT->text(), "BOARD 2");
  t.dialogs->expect("Output Control", msgbox::Ok, "cmd_OFF");
  e->cmd_OUTPUT_NAME[3]->click();
  const QStringList lines{"001: HOME AXIS2", "002: MOTOR OFF", "003: TURN OFF BOARD 2 OUT 2.4"};
  EXPECT_EQ(ListLines(e->list_CUEPLAN), lines);

  t.dialogs->expect("Save CuePlan", msgbox::Ok, "saw");
  e->cmd_SAVE->click();
  const QString saw = QString::fromLatin1(t.read("CUEPLAN/saw.scr"));
  // The last field of a header row is the level, 0 for the signals inverted above.
  EXPECT_TRUE(saw.contains("\r\nBOARD 1, OUTPUT 3, OUT 1.3, 0,\r\n"));
  EXPECT_TRUE(saw.contains("\r\nBOARD 1, INPUT 1, IN 1.1, 0,\r\n"));
  EXPECT_TRUE(
      saw.endsWith("--- Start CuePlan ---\r\n001: HOME AXIS2\r\n002: MOTOR OFF\r\n"
                   "003: TURN OFF BOARD 2 OUT 2.4\r\n"));
  QString main = QString::fromLatin1(t.read("CUEPLAN/cp.scr"));
  // Apart from its own Filename row the main file must equal the saved script byte for byte, so
  // that row is replaced before comparing.
  EXPECT_EQ(main.replace("Filename: cp.scr", "Filename: " + t.path("CUEPLAN/saw.scr")), saw);

  // Back on the start screen the copy is the live map again; the editor keeps its lines.
  e->cmd_MAIN_MENU->click();
  EXPECT_TRUE(s->isEnabled());
  EXPECT_EQ(st.scripts.workbench.CP_LINES, lines);
  // The lines come back from the workbench state and so does the selected axis, which is why AXIS2
  // is shown and not the first axis.
  s->cmd_CUEPLAN->click();
  EXPECT_EQ(ListLines(editor()->list_CUEPLAN), lines);
  EXPECT_EQ(editor()->cmd_AXIS_SELECT->text(), "AXIS2");
  // Exiting takes the start screen and the editor with it. s must not be used after this call.
  s->cmd_EXIT_Click();
  EXPECT_EQ(st.machine.motion.CUEPLAN_MODE, 0);
  EXPECT_FALSE(st.scripts.workbench.startScreen);
  EXPECT_FALSE(st.scripts.workbench.editor);

  // Replaces the station while keeping its folder, so what Load_IO_Map finds can only have come
  // from the files. From here on the station is reached through t, since st refers to the old one.
  restart(t);
  Load_IO_Map(*t);
  EXPECT_EQ(t->machine.IO_MAP.OUTPUT_LEVEL[2][0], 0);
  EXPECT_EQ(t->machine.IO_MAP.INPUT_LEVEL[0][0], 0);
  // An input that was never clicked keeps level 1, so the zeros above are not just an unloaded
  // map.
  EXPECT_EQ(t->machine.IO_MAP.INPUT_LEVEL[1][0], 1);
  EXPECT_EQ(t->machine.IO_MAP.OUTPUT_NAME[3][1], "OUT 2.4");
  EXPECT_EQ(t->machine.IO_MAP.INPUT_COUNT, 8);
}

TEST_F(Workbench, FileNamesStayInTheScriptFolder) {
  form_CP_CUEPLAN e(st);
  e.cmd_MOTOR_OFF->click();
  t.write("outside.scr", "untouched");
  // Four ways to miss the folder: a step up, a full path outside, a full path that enters the
  // folder and leaves it again, and a relative name with a folder in front. The last is refused
  // although CUEPLAN is the right folder.
  for (const QString& chosen : {QString("../outside.scr"), t.path("outside.scr"),
                                t.path("CUEPLAN/../outside.scr"), QString("CUEPLAN/x.scr")}) {
    SCOPED_TRACE(chosen.toStdString());
    // Both attempts ask for a name and then report the refusal, in this order. Save and load use
    // different messages.
    t.dialogs->expect("Save CuePlan", msgbox::Ok, chosen);
    t.dialogs->expect("CUEPLAN FOLDER ONLY", msgbox::Ok);
    e.cmd_SAVE_Click();
    t.dialogs->expect("Load CuePlan", msgbox::Ok, chosen);
    t.dialogs->expect("NO SCRIPT LOADED", msgbox::Ok);
    e.cmd_LOAD_Click();
  }
  EXPECT_EQ(t.read("outside.scr"), "untouched");
  // A refused save must not leave a main file in the station's top folder either.
  EXPECT_FALSE(QFileInfo::exists(t.path("cp.scr")));
  EXPECT_EQ(ListLines(e.list_CUEPLAN), QStringList({"001: MOTOR OFF"}));

  // A full path inside the folder is taken; a cancelled save still writes the parameters.
  t.dialogs->expect("Save CuePlan", msgbox::Ok, t.path("CUEPLAN/cut1.scr"));
  e.cmd_SAVE_Click();
  EXPECT_TRUE(QFileInfo::exists(t.path("CUEPLAN/cut1.scr")));
  // Removed first, so that finding it again proves the cancelled save wrote it.
  QFile::remove(st.files.iniPath("vro2.ini"));
  t.dialogs->expect("Save CuePlan", msgbox::Cancel);
  e.cmd_SAVE_Click();
  EXPECT_TRUE(QFileInfo::exists(st.files.iniPath("vro2.ini")));
}

// A WAIT or JOG line names its board as the loaded header numbers the boards, so that the
// interpreter reads back the board the engineer chose.
TEST_F(Workbench, InputLinesNameTheBoardAsTheMainScriptNumbersIt) {
  // With the flag at 0 the boards count from 1 and the second is BOARD 2. With -1 they count from
  // 0 and the same board is BOARD 1.
  for (const qint16 fromZero : {0, -1}) {
    SCOPED_TRACE(fromZero);
    st.machine.IO_MAP.BOARD0_FLAG = fromZero;
    // The editor's board choice lives in the station and outlasts the editor. Without this reset
    // the second round would start on the board the first one had stepped to.
    st.scripts.workbench.CP_INPUT_BOARD = 0;
    Copy_IO_Map_To_Workbench(st);
    const QString second = fromZero ? "BOARD 1" : "BOARD 2";
    form_CP_CUEPLAN e(st);
    e.cmd_BOARD_INPUT_SELECT->click();
    EXPECT_EQ(e.cmd_BOARD_INPUT_SELECT->text(), second);
    t.dialogs->expect("Wait Control", msgbox::Ok, "cmd_SECONDS")
        .expect("Enter Wait Time", msgbox::Ok, "5")
        .expect("Enter Error Code", msgbox::Ok, "7")
        .expect("Attach Error Picture?", msgbox::No);
    // Input button 2 on the second board is IN 2.3. The click runs the whole wait dialog, so its
    // four replies are queued first.
    e.cmd_INPUT_NAME[2]->click();
    EXPECT_TRUE(t.dialogs->allAnswered());
    ASSERT_EQ(e.list_CUEPLAN->count(), 1);
    const QString line = e.list_CUEPLAN->item(0)->text();
    EXPECT_EQ(line, "001: WAIT SEC1: 5 " + second + " IN 2.3 NOR ERR CODE: 7");
    // Set to 0 first, so that the 1 below shows the interpreter finding the second board from the
    // line's own text, whichever way the boards are numbered.
    st.machine.CURRENT_AXIS = 0;
    EXPECT_EQ(Script_Status(st, line, 0), "WAITING FOR IN 2.3");
    EXPECT_EQ(st.machine.CURRENT_AXIS, 1);

    form_CP_JOG_CONTROL jog(st);
    // Each board fills 8 inputs x 2 senses = 16 entries, which makes item 16 the first input of
    // the second board.
    EXPECT_EQ(jog.list_JOG_VAR->item(16)->text(), second + " IN 2.1 (NORMAL)");
  }
}

TEST_F(Workbench, LoadTakesTheLinesAfterTheMarker) {
  Copy_IO_Map_To_Workbench(st);
  form_CP_CUEPLAN e(st);
  t.write("CUEPLAN/cut1.scr",
          "CuePlan file created on: 07-Mar-2003 @ 02:15:07 PM\r\nFilename: x\r\n\r\n"
          "--- I/O Settings ---\r\nBOARD 1, INPUT 1, EYE, 1,\r\n\r\n\r\n--- Start CuePlan ---\r\n"
          "001: TURN ON BOARD 1 SAW\r\n002: DELAY SEC: 1\r\n");
  // Typed in capitals while the file on disk is in small letters: the chosen name is matched
  // without regard to case.
  t.dialogs->expect("Load CuePlan", msgbox::Ok, "CUT1.SCR");
  e.cmd_LOAD_Click();
  EXPECT_EQ(ListLines(e.list_CUEPLAN),
            QStringList({"001: TURN ON BOARD 1 SAW", "002: DELAY SEC: 1"}));
  EXPECT_EQ(st.scripts.workbench.copy.inputName[0][0], "IN 1.1") << "the header is not read";

  // A file without the marker line leaves the lines as they were.
  t.write("CUEPLAN/notes.scr", "just text\r\n");
  t.dialogs->expect("Load CuePlan", msgbox::Ok, "notes.scr");
  t.dialogs->expect("NO SCRIPT LOADED", msgbox::Ok);
  e.cmd_LOAD_Click();
  EXPECT_EQ(e.list_CUEPLAN->count(), 2);

  // The main file chosen by its bare name brings its header into the workbench's copy.
  CuePlanHeader h = st.scripts.workbench.copy;
  h.inputName[0][1] = "PART PRESENT";
  h.outputNormal[2][3] = false;
  h.axisName[3] = "LIFT";
  QDir().mkpath(t.path("CUEPLAN"));
  ASSERT_TRUE(Write_CuePlan_File(st, t.path("CUEPLAN/cp.scr"), h, {"001: HOME LIFT"}));
  // Puts the live map's names back into the copy, so the three changed values checked below can
  // only come from the header of cp.scr.
  Copy_IO_Map_To_Workbench(st);
  t.dialogs->expect("Load CuePlan", msgbox::Ok, "cp.scr");
  e.cmd_LOAD_Click();
  EXPECT_EQ(ListLines(e.list_CUEPLAN), QStringList({"001: HOME LIFT"}));
  EXPECT_EQ(st.scripts.workbench.copy.inputName[0][1], "PART PRESENT");
  EXPECT_FALSE(st.scripts.workbench.copy.outputNormal[2][3]);
  EXPECT_EQ(st.scripts.workbench.copy.axisName[3], "LIFT");
}

TEST_F(Workbench, PrintBreaksThePageAfterTheThirdBoard) {
  // One input and one output per board reduce each board to three rows: input, output and axis.
  // That keeps both pages short enough to compare.
  st.machine.IO_MAP.INPUT_COUNT = 1;
  st.machine.IO_MAP.OUTPUT_COUNT = 1;
  Copy_IO_Map_To_Workbench(st);
  const auto pages = CuePlan_Print_Pages(st.scripts.workbench.copy, {"001: MOTOR OFF"},
                                         QDateTime(QDate(2003, 3, 7), QTime(14, 15, 7)));
  ASSERT_EQ(pages.size(), 2);
  EXPECT_EQ(pages[0].mid(0, 4),
            QStringList({"CuePlan printed out on: 07-Mar-2003 @ 02:15:07 PM", "",
                         "--- I/O Settings ---", "BOARD 1, INPUT 1, IN 1.1, 1,"}));
  EXPECT_EQ(pages[0].last(), "");
  // The page ends with an empty row, so the last row of board 3 is the one before it.
  EXPECT_EQ(pages[0][pages[0].size() - 2], "BOARD 3, AXIS 3, AXIS3, 1,");
  EXPECT_EQ(pages[1], QStringList({"BOARD 4, INPUT 1, IN 4.1, 1,", "BOARD 4, OUTPUT 1, OUT 4.1, 1,",
                                   "BOARD 4, AXIS 4, AXIS4, 1,", "", "", "--- Start CuePlan ---",
                                   "001: MOTOR OFF"}));
}

namespace {

// The editor on the simulated machine of the script rig.
struct Bench : ::testing::Test, ScriptRig {
  void SetUp() override {
    // The rig has to name its signals before the copy is taken, or the editor would start with an
    // empty map.
    setUpRig();
    st.machine.motion.CUEPLAN_MODE = 1;
    Copy_IO_Map_To_Workbench(st);
  }
  // Numbers the commands and stores them in the workbench state before building the editor,
  // because the editor takes its lines from there when it is constructed. The caller owns the
  // editor.
  std::unique_ptr<form_CP_CUEPLAN> editorWith(const QStringList& commands) {
    QStringList lines;
    for (int i = 0; i < commands.size(); ++i) lines << Line_Prefix(i + 1) + commands[i];
    st.scripts.workbench.CP_LINES = lines;
    st.scripts.workbench.CP_LINE_COUNT = int(lines.size());
    return std::make_unique<form_CP_CUEPLAN>(st);
  }
  // Empty parts are dropped, so the line break at the end of the log does not count as an entry.
  QStringList logLines() {
    return QString::fromLatin1(t.read("SCRIPT.LOG")).split("\r\n", Qt::SkipEmptyParts);
  }
};

}  // namespace

TEST_F(Bench, CycleRunsTheScriptWithItsLoopsAndLogsEachLine) {
  // An empty log has to exist beforehand, since a cycle writes to the log only if the file is
  // there.
  t.write("SCRIPT.LOG", "");
  auto e = editorWith({"TURN ON BOARD 1 CLAMP", "WAIT SEC1: 2 BOARD 1 CLAMPED NOR ERR CODE: 5",
                       "TURN OFF BOARD 1 CLAMP", "LOOP TO LINE NUM: 1 LOOP CNT: 2",
                       "TURN ON BOARD 1 SAW"});
  e->cmd_CYCLE->click();
  EXPECT_EQ(e->txtSTATUS->text(), "CYCLE COMPLETE");
  // Output 1 is SAW, switched on by the last line, and output 0 is CLAMP, switched off in every
  // pass of the loop.
  EXPECT_TRUE(output(1));
  EXPECT_FALSE(output(0));
  const QStringList log = logLines();
  ASSERT_EQ(log.size(), 7);
  EXPECT_TRUE(log[0].endsWith(":00 AM-")) << log[0].toStdString();
  EXPECT_TRUE(log[4].endsWith("-004: LOOP TO LINE NUM: 1 LOOP CNT: 2"));
  EXPECT_TRUE(log[6].endsWith("M-")) << "the end line names no line after the last";

  // The third line's wait never ends: its error picture, and the log ends on that line.
  t.write("SCRIPT.LOG", "");
  auto failing = editorWith({"TURN OFF BOARD 1 SAW", "DELAY SEC: 0.1",
                             "WAIT SEC1: 1 BOARD 1 SAW DOWN NOR ERR CODE: SAW STUCK",
                             "TURN ON BOARD 1 CLAMP"});
  t.dialogs->expect("SAW STUCK", msgbox::Abort);
  failing->cmd_CYCLE->click();
  EXPECT_EQ(t.dialogs->seen().back().kind, "ERROR_MSGBOX");
  EXPECT_FALSE(output(0));
  EXPECT_TRUE(
      logLines().last().endsWith("-003: WAIT SEC1: 1 BOARD 1 SAW DOWN NOR ERR CODE: SAW STUCK"));
  // Row 2 is the third line: the failed line stays selected in the list.
  EXPECT_EQ(failing->list_CUEPLAN->currentRow(), 2);

  // Without the log file nothing is logged.
  QFile::remove(t.path("SCRIPT.LOG"));
  e->cmd_CYCLE->click();
  EXPECT_FALSE(QFileInfo::exists(t.path("SCRIPT.LOG")));
}

TEST_F(Bench, TouchingAnotherControlStopsTheCycle) {
  auto e = editorWith({"TURN ON BOARD 1 CLAMP", "DELAY SEC: 5", "TURN ON BOARD 1 SAW"});
  // Two seconds into the delay the operator touches the list.
  QTimer::singleShot(0, [&] {
    // Runs inside the cycle, when its delay lets events through. The clock is the station's own,
    // so the two seconds pass at once.
    t.clock->advance(2000);
    // Losing the focus on the CYCLE button is what stops the cycle, so the event is sent to that
    // button and not to the list.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(e->cmd_CYCLE, &out);
  });
  // Returns only when the cycle has ended, so the checks below see its final state.
  e->cmd_CYCLE_Click();
  EXPECT_TRUE(output(0));
  EXPECT_FALSE(output(1));
  EXPECT_NE(e->txtSTATUS->text(), "CYCLE COMPLETE");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

// The emergency stop ends a cycle as it ends a script's run: its delays, cut short, hurried
// the rest of the cycle on, and the saw was switched on under the stop.
TEST_F(Bench, TheEmergencyStopEndsTheCycle) {
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before);
    auto e = editorWith({"TURN ON BOARD 1 CLAMP", "DELAY SEC: 5", "TURN ON BOARD 1 SAW",
                         "DELAY SEC: 5", "TURN OFF BOARD 1 CLAMP"});
    sim().setEstop(before);
    if (!before)
      QTimer::singleShot(0, [&] {
        t.clock->advance(2000);
        sim().setEstop(true);
      });
    e->cmd_CYCLE_Click();
    // The stop is released before the results are read, and the saw must still be off: nothing may
    // resume once the stop is gone.
    sim().setEstop(false);
    EXPECT_EQ(output(0), !before);
    EXPECT_FALSE(output(1));
    EXPECT_NE(e->txtSTATUS->text(), "CYCLE COMPLETE");
    EXPECT_NE(st.machine.AXIS_HALT[0], 0);
    // Clears the halts and then switches the clamp off through the interpreter, so the next round
    // starts with the machine as the first one found it.
    st.machine.AXIS_HALT = {};
    Script_Decrypt(st, "001: TURN OFF BOARD 1 CLAMP", 0);
  }
}

TEST_F(Bench, TouchingAnotherControlStopsALoopThatNeverWaits) {
  // No line here waits, so the stop is seen only if the cycle lets events through between lines.
  // 30000 repeats are enough to tell an early end from a finished run.
  auto e = editorWith({"TURN ON BOARD 1 CLAMP", "TURN OFF BOARD 1 CLAMP",
                       "LOOP TO LINE NUM: 1 LOOP CNT: 30000", "TURN ON BOARD 1 SAW"});
  QTimer::singleShot(0, [&] {
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(e->cmd_CYCLE, &out);
  });
  const qint64 start = t.clock->elapsedMs();
  e->cmd_CYCLE_Click();
  // Measured on the station's clock: the stop must take effect within one second of it.
  EXPECT_LT(t.clock->elapsedMs() - start, 1000);
  EXPECT_FALSE(output(1));
  EXPECT_NE(e->txtSTATUS->text(), "CYCLE COMPLETE");
  EXPECT_EQ(st.machine.AXIS_HALT[0], 1);
}

// EXIT pressed while a test or a cycle runs stops it, and the editor closes once the run has
// returned (it stayed open, and EXIT had to be pressed again).
TEST_F(Bench, ExitDuringATestOrCycleStopsItAndLeavesTheEditor) {
  for (const bool cycle : {false, true}) {
    SCOPED_TRACE(cycle);
    auto e = editorWith(
        {"WAIT SEC1: 100 BOARD 1 CLAMPED NOR ERR CODE: NO CLAMP", "TURN ON BOARD 1 SAW"});
    e->show();
    // TEST runs the selected line, so one has to be selected. The same row is set for the cycle
    // round.
    e->list_CUEPLAN->setCurrentRow(0);
    QTimer::singleShot(0, [&] {
      t.clock->advance(2000);
      // EXIT is pressed while the run is still on the call stack, so the editor may close only
      // after that run has returned.
      e->cmd_MAIN_MENU->click();
    });
    const qint64 start = t.clock->elapsedMs();
    if (cycle)
      e->cmd_CYCLE_Click();
    else
      e->cmd_TEST_Click();
    // The two seconds advanced above are included. Less than 10 shows that the wait was cut short
    // and did not time out at 100.
    EXPECT_LT(t.clock->elapsedMs() - start, 10'000);
    EXPECT_FALSE(output(1));
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(st.scripts.workbench.CP_LINE_COUNT, 2);
    ASSERT_TRUE(st.scripts.workbench.startScreen) << "back on the workbench's start screen";
    // Bench has no clean-up of its own for windows, so the start screen that EXIT opened is
    // removed here before the next round.
    delete st.scripts.workbench.startScreen.data();
    st.machine.AXIS_HALT = {};
  }
}

// A move to a variable asks for its distance; cancelling the question runs no move, neither
// on TEST nor in a CYCLE (the axis went to whatever target an earlier move had left).
TEST_F(Bench, ACancelledDistanceRunsNoMove) {
  auto e = editorWith({"MOVE ABSOLUTE STOP TO VARIABLE: move_var1", "TURN ON BOARD 1 SAW"});
  struct Case {
    const char* what;
    QPushButton* button;
    int answer;
    const char* distance;
    // In inches. The homed axis stands at 10, and the last case ends at 31.25, which is 21250
    // counts at 1000 to the inch. It has to come last, because the others expect the axis not to
    // have left 10.
    double position;  // afterwards
  } cases[] = {
      {"TEST, cancelled", e->cmd_TEST, msgbox::Cancel, "", 10},
      {"CYCLE, cancelled", e->cmd_CYCLE, msgbox::Cancel, "", 10},
      {"TEST, not a number", e->cmd_TEST, msgbox::Ok, "far", 10},
      {"CYCLE, a distance", e->cmd_CYCLE, msgbox::Ok, "31.25", 31.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A target left over from an earlier move. If a refused question still ran the move, the axis
    // would go towards 80 and miss the expected 10.
    st.machine.AXIS_TARGET[0] = 80;
    e->list_CUEPLAN->setCurrentRow(0);
    t.dialogs->expect("Enter the distance to move", c.answer, c.distance);
    c.button->click();
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_NEAR(position(), c.position, 0.03);
  }
  EXPECT_TRUE(output(1)) << "the cycle with a distance ran to its end";
}

TEST_F(Bench, TestRunsTheSelectedLine) {
  auto e = editorWith(
      {"TURN ON BOARD 1 CLAMP", "LOOP TO LINE NUM: 1 LOOP CNT: 2", "TURN ON BOARD 1 NOZZLE"});
  e->cmd_TEST->click();  // no line selected: nothing
  e->list_CUEPLAN->setCurrentRow(1);
  e->cmd_TEST->click();  // a LOOP line: nothing
  EXPECT_EQ(e->txtSTATUS->text(), "");
  e->list_CUEPLAN->setCurrentRow(0);
  // A halt left from an earlier stop must not keep TEST from running the line.
  st.machine.AXIS_HALT[0] = 1;
  e->cmd_TEST->click();
  EXPECT_TRUE(output(0));
  EXPECT_EQ(e->txtSTATUS->text(), "DONE");
  EXPECT_EQ(e->list_CUEPLAN->currentRow(), 0);

  // The last line fails: Retry runs it again, Ignore goes on; then the first is selected.
  e->list_CUEPLAN->setCurrentRow(2);
  // Two replies for one line: Retry must raise the same error again, and Ignore ends it.
  t.dialogs->expect("NO OUTPUT NAMED NOZZLE", msgbox::Retry);
  t.dialogs->expect("NO OUTPUT NAMED NOZZLE", msgbox::Ignore);
  e->cmd_TEST->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  // There is no line after the last, so the selection goes back to the first.
  EXPECT_EQ(e->list_CUEPLAN->currentRow(), 0);

  auto empty = editorWith({});
  t.dialogs->expect("NO SCRIPT LOADED!!!", msgbox::Ok);
  empty->cmd_TEST->click();
  t.dialogs->expect("NO SCRIPT LOADED!!!", msgbox::Ok);
  empty->cmd_CYCLE->click();
}

TEST_F(Workbench, FileChoosersBrowseAndTheSaveChooserKeepsItsChoice) {
  t.write("CUEPLAN/saw.scr", "x");
  t.write("CUEPLAN/sub/cut1.scr", "x");
  {
    form_CP_SAVE chooser(st);
    EXPECT_EQ(chooser.label_PATH->text(), QDir::cleanPath(t.path("CUEPLAN")));
    // Only saw.scr counts here. The script in the subfolder must not be listed yet.
    ASSERT_EQ(chooser.list_FILE->count(), 1);
    chooser.list_DIR->setCurrentRow(1);  // below ".."
    // Sends the signal of a double click directly, so the chooser need not be visible for this
    // step.
    emit chooser.list_DIR->itemDoubleClicked(chooser.list_DIR->item(1));
    EXPECT_EQ(chooser.label_PATH->text(), QDir::cleanPath(t.path("CUEPLAN/sub")));
    chooser.list_FILE->setCurrentRow(0);
    chooser.list_FILE_Click();
    EXPECT_EQ(chooser.text_FILENAME->text(), "cut1.scr");
    chooser.show();
    chooser.cmd_OK->click();
    EXPECT_TRUE(chooser.isVisible()) << "OK has no action";
    chooser.cmd_CANCEL->click();
    EXPECT_FALSE(chooser.isVisible());
  }
  // The first chooser is gone by now, so the folder and the name come from the station and not
  // from the window. They are kept even though that chooser was left with CANCEL.
  form_CP_SAVE again(st);
  EXPECT_EQ(again.label_PATH->text(), QDir::cleanPath(t.path("CUEPLAN/sub")));
  EXPECT_EQ(again.text_FILENAME->text(), "cut1.scr");

  form_CP_LOAD load(st);
  // The load chooser does not share that choice: it starts in the station's top folder.
  EXPECT_EQ(load.label_PATH->text(), QDir::cleanPath(t.dir.path()));
  EXPECT_EQ(load.list_DRIVE->currentText(), QDir::rootPath());
}

TEST_F(Workbench, ExitReturnsToTheSetupMenuAndTheProgramsEndOpensNothing) {
  int setupOpened = 0;
  // Stands in for the setup menu and only counts how often it is opened.
  st.screens.add(screen::kMachineSetup, [&](Station&, QWidget*) { ++setupOpened; });
  // The EXIT round runs first and raises the counter to 1. Closing the window in the second round
  // must leave it there, so the same expected count serves both rounds.
  for (const bool exit : {true, false}) {
    SCOPED_TRACE(exit);
    form_CP_STARTUP* s = start();
    s->cmd_CUEPLAN->click();
    ASSERT_TRUE(editor());
    editor()->cmd_MAIN_MENU->click();
    s->cmd_TIMERS->click();  // nothing registered: its placeholder
    // Going back from the editor to the start screen does not leave the mode; it drops to 0 only
    // when the start screen itself goes.
    EXPECT_EQ(st.machine.motion.CUEPLAN_MODE, 1);
    // Left open on purpose, to show that leaving the start screen also removes the naming screen.
    s->cmd_AXIS_SETUP->click();
    if (exit)
      s->cmd_EXIT->click();
    else
      s->close();
    EXPECT_EQ(st.machine.motion.CUEPLAN_MODE, 0);
    EXPECT_FALSE(st.scripts.workbench.axisSetup);
    EXPECT_FALSE(st.scripts.workbench.startScreen);
    EXPECT_EQ(setupOpened, 1);
  }
}

// The script rig on two rails: an input EYE on the second board.
struct TwoRailBench : Bench {
  void SetUp() override {
    // Replaces the setup of Bench instead of extending it, because two rails have to be homed here
    // and the clamp is not needed.
    homedSerial(2);
    IoMap& map = st.machine.IO_MAP;
    map.INPUT_COUNT = 4;
    // Input 0 at board index 1, which a script calls BOARD 2 EYE. The description below names the
    // same input 1.0.
    map.INPUT_NAME[0][1] = "EYE";
    map.OUTPUT_NAME[1][0] = "SAW";
    st.machine.AXIS_NAME[0] = "STOP";
    describe("input 1.0 EYE\noutput 0.1 SAW\n");
    st.machine.motion.CUEPLAN_MODE = 1;
    Copy_IO_Map_To_Workbench(st);
  }
};

// A jog that waits on another board's input runs its wait with that board as the current
// axis: touching another control, or EXIT, stops the jog there, and the cycle must end with
// it, not go on with its next line.
TEST_F(TwoRailBench, AStopDuringAJogUntilAnotherBoardsInputEndsTheCycle) {
  for (const bool exit : {false, true}) {
    SCOPED_TRACE(exit);
    // Nothing in the simulation drives EYE, so the jog does not end by itself and only the stop
    // can finish the cycle.
    auto e = editorWith({"JOG STOP FORWARD 5 UNTIL BOARD 2 EYE (NORMAL)", "TURN ON BOARD 1 SAW"});
    e->show();
    QTimer::singleShot(0, [&] {
      t.clock->advance(2000);
      if (exit) {
        e->cmd_MAIN_MENU->click();
      } else {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(e->cmd_CYCLE, &out);
      }
    });
    const qint64 start = t.clock->elapsedMs();
    e->cmd_CYCLE_Click();
    EXPECT_LT(t.clock->elapsedMs() - start, 10'000);
    EXPECT_FALSE(output(1)) << "the saw stays off";
    EXPECT_NE(e->txtSTATUS->text(), "CYCLE COMPLETE");
    // Only EXIT closes the editor. Losing the focus stops the cycle and leaves the window open.
    EXPECT_EQ(e->isVisible(), !exit);
    // Null in the round without EXIT, where no start screen was opened, and deleting null does
    // nothing.
    delete st.scripts.workbench.startScreen.data();
    st.machine.AXIS_HALT = {};
    // The wait may leave the second board as the current axis, so the next round is given the
    // first one again.
    st.machine.CURRENT_AXIS = 0;
  }
}
