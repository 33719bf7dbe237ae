#pragma once

#include <QWidget>
#include <array>

#include "machine/servo_settings.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// The servo-settings screen "MOVE PARAMETERS": the gains, speed factor and homing and
// move settings of one axis at a time, typed on the keypad and checked against the
// limits of the controller kind. UPDATE stores them and saves the parameter files;
// Change Axis stores and saves the axis shown and steps to the next one. The screen
// sends nothing to the drives: the next move or homing loads the new values.
class Pidset : public QWidget {
  Q_OBJECT
 public:
  explicit Pidset(Station& st, QWidget* parent = nullptr);
  ~Pidset() override;

  void Form_Load();
  void SSCommand8_Click();  // UPDATE
  void SSCommand9_Click();  // Change Axis
  void SSCommand7_Click();  // Cancel
  // A value button: asks for the field's value on the keypad.
  void Field_Click(ServoField field);

  QLineEdit* box(ServoField field) const { return boxes_[size_t(field)]; }
  QPushButton* button(ServoField field) const { return buttons_[size_t(field)]; }

  QLabel* sspnlCAPTION = nullptr;
  QFrame* SSPanel1 = nullptr;
  QPushButton* SSCommand7 = nullptr;
  QPushButton* SSCommand9 = nullptr;
  QPushButton* SSCommand8 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void boxChanged(ServoField field);
  void fillAxisBoxes();
  void storeAxis(float velocityFactor);
  bool serial() const;

  Station& st_;
  std::array<QLineEdit*, 10> boxes_{};
  std::array<QPushButton*, 10> buttons_{};
};

// Loads the servo-settings screen and shows it.
Pidset* Show_Servo_Settings(Station& st, QWidget* opener = nullptr);
