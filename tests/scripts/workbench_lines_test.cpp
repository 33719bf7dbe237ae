/*
 * Covers the two halves of composing a script: editing the numbered list of lines, and building
 * the text of one new line from the engineer's answers. The list tests work on a plain
 * ScriptLineList without a station. The builder tests fill an I/O map, copy it to the workbench
 * and put the variable files in place, then call the Build functions with a queue of dialog
 * replies. A builder gives back either a complete line without its number or nothing at all.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "common/test_station.h"
#include "machine/io_map.h"
#include "scripts/command_dialogs.h"
#include "scripts/script_lines.h"
#include "scripts/workbench.h"

namespace {

QStringList Numbered(const QStringList& commands) {
  QStringList lines;
  for (int i = 0; i < commands.size(); ++i) lines << Line_Prefix(i + 1) + commands[i];
  return lines;
}

}  // namespace

TEST(ScriptLineList, EditsKeepTheLinesNumberedInOrder) {
  const QStringList five = Numbered({"A", "B", "C", "D", "E"});
  struct Case {
    const char* what;
    int selected;
    std::function<void(ScriptLineList&)> edit;
    QStringList lines;
    int selectedAfter;
  } cases[] = {
      {"append", -1, [](ScriptLineList& l) { l.add("HOME STOP"); },
       Numbered({"A", "B", "C", "D", "E", "HOME STOP"}), -1},
      {"insert before line 2", 1, [](ScriptLineList& l) { l.add("HOME STOP"); },
       Numbered({"A", "HOME STOP", "B", "C", "D", "E"}), -1},
      {"delete line 3", 2, [](ScriptLineList& l) { l.deleteSelected(); },
       Numbered({"A", "B", "D", "E"}), -1},
      {"delete without selection", -1, [](ScriptLineList& l) { l.deleteSelected(); }, five, -1},
      {"scroll from none", -1, [](ScriptLineList& l) { l.scroll(); }, five, 0},
      {"scroll on", 1, [](ScriptLineList& l) { l.scroll(); }, five, 2},
      {"scroll off the last", 4, [](ScriptLineList& l) { l.scroll(); }, five, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy of the five lines, so no edit carries over into the next
    // case.
    ScriptLineList list{five, c.selected};
    c.edit(list);
    EXPECT_EQ(list.lines, c.lines);
    EXPECT_EQ(list.selected, c.selectedAfter);
  }

  // Deleting the only line must leave an empty list, with no blank numbered line in its place.
  ScriptLineList only{Numbered({"MOTOR OFF"}), 0};
  only.deleteSelected();
  EXPECT_TRUE(only.lines.isEmpty());

  // A command's own ": " is not a number prefix; from line 1000 on the number is too long
  // to be taken for one.
  ScriptLineList odd{{"DELAY SEC: 2", "1000: HOME STOP"}, -1};
  // Neither text counts as numbered, so both get a new prefix and keep their whole content, which
  // is why the second ends up as "002: 1000: HOME STOP".
  odd.renumber();
  EXPECT_EQ(odd.lines, QStringList({"001: DELAY SEC: 2", "002: 1000: HOME STOP"}));
}

namespace {

// One board of inputs CLAMP and PART and outputs SAW and BLOW, axis STOP, with the
// variable lists of the dialogs.
struct Builders : ::testing::Test {
  TestStation t;
  // Bound to the station inside t, so t has to be declared first.
  Station& st = *t;
  void SetUp() override {
    // Names are indexed by signal first and board second: INPUT_NAME[1][0] is the second input of
    // the first board.
    IoMap& map = st.machine.IO_MAP;
    map.INPUT_COUNT = 2;
    map.OUTPUT_COUNT = 2;
    map.INPUT_NAME[0][0] = "CLAMP";
    map.INPUT_NAME[1][0] = "PART";
    map.OUTPUT_NAME[0][0] = "SAW";
    st.machine.AXIS_NAME[0] = "STOP";
    // The dialogs read the workbench's copy of the map, so the copy is taken after the names are
    // set. A test that changes the map later has to copy again.
    Copy_IO_Map_To_Workbench(st);
    // The three variable lists differ in folder, in separator and in their line ending, and the
    // dialogs have to read each of them as it is.
    t.write("ini/MOVE_VAR.ini", "move_var1,move_var2\r\n");
    t.write("WAIT_VAR.ini", "wait_var1\r\nwait_var2\r\n");
    t.write("ini/DEL_VAR.INI", "del_var1,del_var3");
  }
};

}  // namespace

// Each case queues the replies for one builder call and compares the line that comes back. A line
// is written only when the answers are complete and readable. Numbers are normalised on the way,
// so "12 1/2" becomes 12.5 and the jog speed 2.5 becomes 2, because the words of a line are later
// read by position and a stray blank would shift them.
TEST_F(Builders, LinesFollowTheChoicesAndPromptsOrNothingIsWritten) {
  // One dialog or message box: text identifies it and code is the button that ends it. In answer,
  // parts are separated by semicolons and worked in order; a bare name presses that control, and
  // name=entry picks an entry in a list. For an input box, answer is the typed text.
  struct Reply {
    const char* text;
    int code;
    const char* answer;
  };
  // Selects the builder to call. WaitInverted uses the same builder as Wait; the two differ only
  // in the replies, where pressing SSCommand1 first turns NOR into INV and SEC1 into SEC0.
  enum Kind { Move, Jog, Wait, WaitInverted, Loop, Delay, Output };
  struct Case {
    const char* what;
    Kind kind;
    std::vector<Reply> replies;
    // Without a value the builder must write no line, which is different from writing an empty
    // one.
    std::optional<QString> line;
  } cases[] = {
      {"move to a position",
       Move,
       {{"Move Control", 1, "cmd_POSITION;cmd_NONE"}, {"Enter Position in Inches", 1, "12.5"}},
       "MOVE ABSOLUTE STOP TO POSITION: 12.5 INCHES"},
      {"relative move to a variable until an input",
       Move,
       {{"Move Control", 1,
         "option_RELATIVE;list_MOVE_VAR=move_var2;cmd_VARIABLE;"
         "list_MOVE_INPUT_VAR=BOARD 1 CLAMP (INVERT);cmd_UNTIL"}},
       "MOVE RELATIVE STOP TO VARIABLE: move_var2 UNTIL BOARD 1 CLAMP (INVERT)"},
      // A tape is read in fractions; the interpreter reads the position as one word.
      {"move to a position typed with a fraction",
       Move,
       {{"Move Control", 1, "cmd_POSITION;cmd_NONE"}, {"Enter Position in Inches", 1, "12 1/2"}},
       "MOVE ABSOLUTE STOP TO POSITION: 12.5 INCHES"},
      {"move to a position that is no number",
       Move,
       {{"Move Control", 1, "cmd_POSITION;cmd_NONE"}, {"Enter Position in Inches", 1, "12 in"}},
       std::nullopt},
      {"move dialog closed", Move, {{"Move Control", 1, ""}}, std::nullopt},
      {"move without a position",
       Move,
       {{"Move Control", 1, "cmd_POSITION;cmd_NONE"}, {"Enter Position", 2, ""}},
       std::nullopt},
      {"move: variable not selected",
       Move,
       {{"Move Control", 1, "cmd_VARIABLE"}, {"Please select a variable", 1, ""}},
       std::nullopt},
      {"move: no input for UNTIL",
       Move,
       {{"Move Control", 1, "cmd_POSITION;cmd_UNTIL"},
        {"Please select an Input", 1, ""},
        {"Enter Position", 2, ""}},
       std::nullopt},
      {"jog for seconds",
       Jog,
       {{"Jog Control", 1, "cmd_FORWARD;cmd_NONE"},
        {"SPEED", 1, "25"},
        {"DURATION IN SECONDS", 1, "3"}},
       "JOG STOP FORWARD 25 FOR 3 S"},
      // The interpreter reads the one word after FOR as the seconds.
      {"jog for seconds typed with a fraction and blanks",
       Jog,
       {{"Jog Control", 1, "cmd_FORWARD;cmd_NONE"},
        {"SPEED", 1, "25"},
        {"DURATION IN SECONDS", 1, " 1 1/2"}},
       "JOG STOP FORWARD 25 FOR 1.5 S"},
      {"jog for seconds left empty",
       Jog,
       {{"Jog Control", 1, "cmd_FORWARD;cmd_NONE"},
        {"SPEED", 1, "25"},
        {"DURATION IN SECONDS", 2, ""}},
       "JOG STOP FORWARD 25 FOR  S"},
      {"jog speed halves to even, until an input",
       Jog,
       {{"Jog Control", 1, "cmd_REVERSE;list_JOG_VAR=BOARD 1 PART (NORMAL);cmd_WHILE"},
        {"SPEED", 1, "2.5"}},
       "JOG STOP REVERSE 2 WHILE BOARD 1 PART (NORMAL)"},
      {"jog speed not a number",
       Jog,
       {{"Jog Control", 1, "cmd_FORWARD;cmd_NONE"}, {"SPEED", 1, "fast"}},
       std::nullopt},
      // The interpreter reads "FORWARD-25" as no direction at all.
      {"jog speed below zero",
       Jog,
       {{"Jog Control", 1, "cmd_FORWARD;cmd_NONE"}, {"SPEED", 1, "-25"}},
       std::nullopt},
      {"wait inverted for seconds",
       WaitInverted,
       {{"Wait Control", 1, "SSCommand1;cmd_SECONDS"},
        {"Enter Wait Time", 1, "5"},
        {"Enter Error Code", 1, "*12*"},
        {"Attach Error Picture?", 7, ""}},
       "WAIT SEC0: 5 BOARD 1 PART INV ERR CODE: *12*"},
      {"wait for a variable with a picture",
       Wait,
       {{"Wait Control", 1, "list_WAIT_VAR=wait_var2;cmd_VARIABLE"},
        {"Enter Error Code", 1, "7"},
        {"Attach Error Picture?", 6, ""},
        {"Enter Error Picture Name", 1, "clamp.jpg"}},
       "WAIT VAR1: wait_var2 BOARD 1 PART NOR ERR CODE: 7 :ERR PICT: clamp.jpg"},
      // The interpreter reads the seconds as one word and the board by its place after it.
      {"wait time typed with a fraction",
       Wait,
       {{"Wait Control", 1, "cmd_SECONDS"},
        {"Enter Wait Time", 1, "1 1/2"},
        {"Enter Error Code", 1, "7"},
        {"Attach Error Picture?", 7, ""}},
       "WAIT SEC1: 1.5 BOARD 1 PART NOR ERR CODE: 7"},
      {"wait time that is no number",
       Wait,
       {{"Wait Control", 1, "cmd_SECONDS"}, {"Enter Wait Time", 1, "5 s"}},
       std::nullopt},
      {"wait: error code cancelled",
       Wait,
       {{"Wait Control", 1, "cmd_SECONDS"},
        {"Enter Wait Time", 1, "5"},
        {"Enter Error Code", 2, ""}},
       std::nullopt},
      {"loop a number of times",
       Loop,
       {{"Enter Line Number", 1, "2"},
        {"Loop Control", 1, "cmd_NONE"},
        {"Number of Times", 1, "3"}},
       "LOOP TO LINE NUM: 2 LOOP CNT: 3"},
      {"loop until an input",
       Loop,
       {{"Enter Line Number", 1, "1"},
        {"Loop Control", 1, "list_LOOP_VAR=BOARD 1 CLAMP (NORMAL);cmd_UNTIL"}},
       "LOOP TO LINE NUM: 1 UNTIL BOARD 1 CLAMP (NORMAL)"},
      {"loop without a line", Loop, {{"Enter Line Number", 2, ""}}, std::nullopt},
      // The runners read the line number and the count by their places among the words,
      // and refuse the whole script over a loop line they cannot read.
      {"loop numbers typed with blanks",
       Loop,
       {{"Enter Line Number", 1, "2 "},
        {"Loop Control", 1, "cmd_NONE"},
        {"Number of Times", 1, " 3"}},
       "LOOP TO LINE NUM: 2 LOOP CNT: 3"},
      {"loop to a line that is no number", Loop, {{"Enter Line Number", 1, "two"}}, std::nullopt},
      {"loop count that is no number",
       Loop,
       {{"Enter Line Number", 1, "2"},
        {"Loop Control", 1, "cmd_NONE"},
        {"Number of Times", 1, "3x"}},
       std::nullopt},
      {"delay seconds",
       Delay,
       {{"Delay Control", 1, "cmd_SECONDS"}, {"Enter Delay in Seconds", 1, "0.5"}},
       "DELAY SEC: 0.5"},
      {"delay typed with a fraction",
       Delay,
       {{"Delay Control", 1, "cmd_SECONDS"}, {"Enter Delay in Seconds", 1, " 1-1/2 "}},
       "DELAY SEC: 1.5"},
      {"delay that is no number",
       Delay,
       {{"Delay Control", 1, "cmd_SECONDS"}, {"Enter Delay in Seconds", 1, "half"}},
       std::nullopt},
      {"delay variable",
       Delay,
       {{"Delay Control", 1, "list_DELAY_VAR=del_var3;cmd_VARIABLE"}},
       "DELAY VAR: del_var3"},
      {"output on", Output, {{"Output Control", 1, "cmd_ON"}}, "TURN ON BOARD 1 SAW"},
      {"output dialog closed", Output, {{"Output Control", 1, ""}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All replies are queued before the builder runs, because it opens its dialogs one after
    // another and returns only when the last is answered.
    for (const Reply& r : c.replies) t.dialogs->expect(r.text, r.code, r.answer);
    std::optional<QString> line;
    switch (c.kind) {
      case Move:
        line = Build_Move(st, "STOP", nullptr);
        break;
      case Jog:
        line = Build_Jog(st, "STOP", nullptr);
        break;
      case Wait:
      case WaitInverted:
        line = Build_Wait(st, "BOARD 1", "PART", nullptr);
        break;
      case Loop:
        line = Build_Loop(st, nullptr);
        break;
      case Delay:
        line = Build_Delay(st, nullptr);
        break;
      case Output:
        line = Build_Output(st, "BOARD 1", "SAW", nullptr);
        break;
    }
    EXPECT_EQ(line, c.line);
    // A reply left in the queue means that the builder stopped early or skipped a question, even
    // if the line itself is right. It would also be waiting when the next case starts.
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
}

TEST_F(Builders, DialogsOfferTheVariablesAndEveryInputBothWays) {
  st.machine.IO_MAP.INPUT_COUNT = 8;
  // SetUp copied a map with two inputs per board, so the raised count has to be copied again
  // before the dialog is built.
  Copy_IO_Map_To_Workbench(st);
  form_CP_MOVE_CONTROL move(st);
  EXPECT_EQ(st.scripts.workbench.CP_MOVE_VARS, QStringList({"move_var1", "move_var2"}));
  // 8 inputs on 4 boards, each offered as NORMAL and INVERT, make 64 entries. The check is fatal
  // because the lines below use the items without testing for null.
  ASSERT_EQ(move.list_MOVE_INPUT_VAR->count(), 64);
  EXPECT_EQ(move.list_MOVE_INPUT_VAR->item(0)->text(), "BOARD 1 CLAMP (NORMAL)");
  EXPECT_EQ(move.list_MOVE_INPUT_VAR->item(1)->text(), "BOARD 1 CLAMP (INVERT)");
  EXPECT_EQ(move.list_MOVE_INPUT_VAR->item(2)->text(), "BOARD 1 PART (NORMAL)");
  // One board takes 8 x 2 = 16 entries, so item 16 is the first input of board 2. That input has
  // no name, which leaves two blanks before the bracket.
  EXPECT_EQ(move.list_MOVE_INPUT_VAR->item(16)->text(), "BOARD 2  (NORMAL)");
  // The condition is offered only after a target has been chosen, so its part stays hidden until
  // cmd_POSITION is pressed.
  EXPECT_TRUE(move.conditionPart->isHidden());
  move.cmd_POSITION->click();
  EXPECT_FALSE(move.conditionPart->isHidden());

  // Without its variable file a dialog still starts from no choice.
  st.scripts.workbench.CP_DELAY_CHOICE = "del_var1";
  QFile::remove(t.path("ini/DEL_VAR.INI"));
  form_CP_DELAY_CONTROL delay(st);
  EXPECT_EQ(delay.list_DELAY_VAR->count(), 0);
  EXPECT_EQ(st.scripts.workbench.CP_DELAY_CHOICE, "null");
}
