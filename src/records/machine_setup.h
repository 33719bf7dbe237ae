#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class Station;
struct MACHINE_RECORD;

// The machine-setup menu: the engineer's door to the setup and diagnostic screens, the
// material and drop-bin screens, the drill table and the reports, with the workbench
// behind an access code. On build 25 its buttons follow the operator's level and SECURITY
// prints the operator's ID tag.

// Whether a button (by control name) is enabled once the menu has loaded.
bool Setup_Button_Enabled_At_Load(const MACHINE_RECORD& rec, const QString& button);

// What the operator's level (the text "1" to "5") makes of a button: enabled or
// disabled; nothing for MAIN MENU and for any other level text.
std::optional<bool> Setup_Button_At_Level(const QString& level, const QString& button);

// The password of the operator with the ID in table CUTTER of OPTIONS.MDB; empty when the
// ID is not a number, has no row or the row has no password.
QString GET_Password(Station& st, const QString& operatorId);

// The text fields and the bar code of the operator's ID tag.
QString Setup_Id_Tag_Text(Station& st);
QString Setup_Id_Tag_Barcode(Station& st);

// Whether an answer opens the script workbench: the station's workbench access code
// (setting "security/workbench_code", "BRIGHTWOLF" when unset), in any mix of cases. A
// station that sets an empty code keeps the workbench shut.
bool Workbench_Code_Accepted(Station& st, const QString& answer);

class Machine_setup : public QWidget {
  Q_OBJECT
 public:
  explicit Machine_setup(Station& st, QWidget* parent = nullptr);
  ~Machine_setup() override;

  void Form_Load();
  // Each time the menu comes to the front.
  void Form_Activate();
  void Machine_Setup_Menu_Setup();
  // A key released (Ctrl+Alt+S asks for the workbench's access code).
  void Form_KeyUp(int key, Qt::KeyboardModifiers modifiers);

  void SSCommand1_Click();   // MATERIAL PARAMETERS
  void SSCommand6_Click();   // INITIALIZE AXIS
  void SSCommand3_Click();   // I/O TESTING
  void SSCommand9_Click();   // SYSTEM SETINGS
  void SSCommand2_Click();   // CALIBRATE AXIS
  void SSCommand10_Click();  // AXIS TESTING
  void SSCommand4_Click();   // MOVE PARAMETERS
  void SSCommand5_Click();   // DROP BINS
  void SSCommand8_Click();   // SET TIMERS
  void SSCommand11_Click();  // SECURITY
  void sscmdFab_Click();     // FABRICATION
  void SSCommand12_Click();  // REPORTS
  void SSCommand7_Click();   // MAIN MENU

  QPushButton* button(const QString& name) const;

  QFrame* SSPanel2 = nullptr;
  QLineEdit* txtPKEY1 = nullptr;
  QLineEdit* txtPKEY2 = nullptr;

 protected:
  void changeEvent(QEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void txtPKEY1_Change();
  void txtPKEY2_Change();
  void openWorkbench();
  void printIdTag();

  Station& st_;
};

// Shows the machine-setup menu, enabled and in front, loading it when it is not loaded.
Machine_setup* Show_Machine_Setup(Station& st);
