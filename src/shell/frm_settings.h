#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// The positioning geometry of one axis as the system settings screen shows it: the
// minimum and maximum positions in display units, the three calibrations in counts per
// inch and the three machine dimensions in display units.
struct SettingsTexts {
  QString Text1;                   // CALIBRATION 0-20 (STEPINCH of the axis)
  QString Text2;                   // MINIMUM POSITION
  QString Text3;                   // MAXIMUM POSITION
  QString Text4;                   // CALIBRATION 20-40
  QString Text5;                   // CALIBRATION 40-72
  QString Label1, Label2, Label3;  // photo eye to notch 1, photo eye to saw 2, saw 1 to saw 2
};

// What the screen shows when it opens on an axis.
SettingsTexts Settings_Load_Texts(Station& st, int axis);
// The maximum position shown for a minimum: the stored one, in display units.
QString Settings_Maximum_Text(Station& st, int axis);
// A calibration 0-20 typed or shown: STEPINCH of the axis takes it at once, limited to 100
// .. 7000, unless it is 0 or the build is 90.
void Settings_Take_Stepinch(Station& st, int axis, const QString& text);
// UPDATE: every value of the screen into the parameters of the axis and the machine.
// The caller then writes the parameter files. When the minimum position or the calibration
// 0-20 holds no number, nothing is stored and the message for the operator comes back;
// empty when stored.
QString Settings_Update(Station& st, int axis, const SettingsTexts& texts);
// CHANGE AXIS, steps that store the axis shown (not the 20-40 and 40-72 calibrations); the
// same refusal as UPDATE.
QString Settings_Store_Axis(Station& st, int axis, const SettingsTexts& texts);
// The axis after `axis`, back to 0 after the last of Max_Axis.
int Settings_Next_Axis(Station& st, int axis);
// The dimension labels CHANGE AXIS shows for the new axis; on a saw machine it also sets
// the axis' minimum cut length, jig tool length and back-up distance from them.
std::array<QString, 3> Settings_Axis_Dimensions(Station& st, int axis);
// The 0-20 lock opens for the master passkey or the operator passkey; the 20-40 and 40-72
// locks open while the two passkeys are the same number.
bool Settings_Lock_0_20_Open(Station& st, const QString& entry);
bool Settings_Lock_Upper_Open(Station& st);
// Ctrl+Alt+M's answer: a number in display units becomes the axis' maximum. False (nothing
// stored) for an empty answer or one that is not a number.
bool Settings_Set_Maximum(Station& st, int axis, const QString& answer);

// "System Settings": the minimum and maximum positions, calibrations and machine
// dimensions of one axis at a time.
class settings : public QWidget {
  Q_OBJECT
 public:
  settings(Station& st, QWidget* opener);
  ~settings() override;

  QFrame* SSPanel1 = nullptr;
  QLabel* SSPanel1Caption = nullptr;
  QFrame* SSPanel2 = nullptr;
  QFrame* SSPanel3 = nullptr;
  QPushButton* SSCommand3 = nullptr;   // MINIMUM POSITION
  QPushButton* SSCommand4 = nullptr;   // MAXIMUM POSITION
  QPushButton* SSCommand5 = nullptr;   // CALIBRATION 0-20
  QPushButton* SSCommand7 = nullptr;   // CALIBRATION 20-40
  QPushButton* SSCommand11 = nullptr;  // CALIBRATION 40-72
  QPushButton* SSCommand10 = nullptr;  // Photo Eye to Notch 1
  QPushButton* SSCommand9 = nullptr;   // Photo Eye to Saw 2
  QPushButton* SSCommand8 = nullptr;   // Saw 1 to Saw 2
  QPushButton* SSCommand1 = nullptr;   // UPDATE
  QPushButton* SSCommand2 = nullptr;   // Cancel
  QPushButton* SSCommand6 = nullptr;   // CHANGE AXIS
  QPushButton* units1 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  std::array<QLabel*, 5> lblunits{};
  QLineEdit* txtPKEY7 = nullptr;
  QLineEdit* txtPKEY77 = nullptr;
  QLineEdit* txtPKEY777 = nullptr;

  void SSCommand1_Click();  // UPDATE
  void SSCommand2_Click();  // Cancel
  void SSCommand6_Click();  // CHANGE AXIS
  void units1_Click();
  // Ctrl+Alt+M.
  void Set_Maximum_Key();

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  SettingsTexts texts() const;
  void showTexts(const SettingsTexts& t);
  void showUnits();
  void showCaption();
  void lockCheck(QLineEdit* lockBox, qint16 code, QLineEdit* valueBox, bool open);
  void request(qint16 code, const QString& prefill);
  // Shows a refusal of UPDATE or CHANGE AXIS; true when there is none.
  bool refuse(const QString& refused);

  Station& st_;
  QPointer<QWidget> opener_;
};

// Opens the screen (maximised); Cancel enables `opener` again. A screen of the station already
// open is brought to the front instead.
void Open_System_Settings(Station& st, QWidget* opener);
