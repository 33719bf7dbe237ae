#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class Station;

// The small dialogs from which the script editor builds a command line. Each records
// the operator's choices in the workbench's results (WorkbenchState) and closes itself
// when its choice is complete; closed with its close box it leaves the results as its
// load set them. The handlers are public so that the editor's tests press them.

// Shows a command dialog modally. Through the dialog seam (kind: the dialog's object
// name, text: its caption); a reply that does not show the window names the controls to
// press in order, separated by ";": a button by its name, a list entry as
// "list=entry", which selects it.
void Show_Command_Dialog(Station& st, QDialog& dialog);
// Presses the controls a reply names (as above) on a dialog that is not shown; stops
// once the dialog has closed itself. False when a name is not found.
bool Press_Controls(QDialog& dialog, const QString& presses);

class form_CP_MOVE_CONTROL : public QDialog {
  Q_OBJECT
 public:
  explicit form_CP_MOVE_CONTROL(Station& st, QWidget* parent = nullptr);
  void cmd_POSITION_Click();
  void cmd_VARIABLE_Click();
  void cmd_NONE_Click();
  void cmd_CONDITION_Click(const QString& condition);  // UNTIL or WHILE

  QPushButton *cmd_POSITION, *cmd_VARIABLE, *cmd_NONE, *cmd_UNTIL, *cmd_WHILE;
  QRadioButton *option_ABSOLUTE, *option_RELATIVE;
  QListWidget *list_MOVE_VAR, *list_MOVE_INPUT_VAR;
  QWidget* conditionPart;  // cut off until the first choice

 private:
  Station& st_;
};

class form_CP_JOG_CONTROL : public QDialog {
  Q_OBJECT
 public:
  explicit form_CP_JOG_CONTROL(Station& st, QWidget* parent = nullptr);
  void cmd_DIRECTION_Click(const QString& direction);  // FORWARD or REVERSE
  void cmd_NONE_Click();                               // SECONDS
  void cmd_CONDITION_Click(const QString& condition);  // UNTIL or WHILE

  QPushButton *cmd_FORWARD, *cmd_REVERSE, *cmd_UNTIL, *cmd_NONE, *cmd_WHILE;
  QListWidget* list_JOG_VAR;
  QWidget* conditionPart;

 private:
  Station& st_;
};

class form_CP_WAIT_CONTROL : public QDialog {
  Q_OBJECT
 public:
  explicit form_CP_WAIT_CONTROL(Station& st, QWidget* parent = nullptr);
  void SSCommand1_Click();
  void cmd_SECONDS_Click();
  void cmd_VARIABLE_Click();

  QPushButton *cmd_SECONDS, *cmd_VARIABLE, *SSCommand1;
  QListWidget* list_WAIT_VAR;

 private:
  QString level() const;
  Station& st_;
};

class form_CP_LOOP_CONTROL : public QDialog {
  Q_OBJECT
 public:
  explicit form_CP_LOOP_CONTROL(Station& st, QWidget* parent = nullptr);
  void cmd_NONE_Click();
  void cmd_CONDITION_Click(const QString& condition);

  QPushButton *cmd_NONE, *cmd_UNTIL, *cmd_WHILE;
  QListWidget* list_LOOP_VAR;

 private:
  Station& st_;
};

class form_CP_DELAY_CONTROL : public QDialog {
  Q_OBJECT
 public:
  explicit form_CP_DELAY_CONTROL(Station& st, QWidget* parent = nullptr);
  void cmd_SECONDS_Click();
  void cmd_VARIABLE_Click();

  QPushButton *cmd_SECONDS, *cmd_VARIABLE;
  QListWidget* list_DELAY_VAR;

 private:
  Station& st_;
};

class form_CP_ON_OFF : public QDialog {
  Q_OBJECT
 public:
  explicit form_CP_ON_OFF(Station& st, QWidget* parent = nullptr);

  QPushButton *cmd_ON, *cmd_OFF;

 private:
  Station& st_;
};
