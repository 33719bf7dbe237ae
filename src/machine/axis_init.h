#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>
#include <optional>

class QFrame;
class QPushButton;
class Station;

// The travel of an axis measured at the far end of its rail: MINDIM + |(count - 50) /
// STEPINCH| - 0.5 inches, to one decimal. Nothing when STEPINCH is 0.
std::optional<float> Measured_Maximum(float mindim, float stepinch, qint32 count);

// INITIALIZE of the axis-initialisation screen: homes the axis, asks whether it homed to
// the correct end (No reverses AXIS_DIRECTION and homes again), saves the parameter files,
// runs the axis to the far end and offers the measured travel as the new MAXDIM (OK
// takes it and homes again). A travel of 12 inches or less is refused, and so is every
// measurement after a homing or an end run that failed ("INITIALIZATION FAILED.").
void Initialize_Axis(Station& st, qint16 axis);

// "INITIALIZE AXIS" (frmINIT): INITIALIZE, CHANGE AXIS and Cancel for the axis in
// CURRENT_AXIS, which the screen sets to 0 when it loads.
class frmINIT : public QDialog {
  Q_OBJECT
 public:
  explicit frmINIT(Station& st, QWidget* parent = nullptr);

  QFrame* SSPanel1 = nullptr;
  QPushButton* SSCommand2 = nullptr;  // Cancel
  QPushButton* SSCommand1 = nullptr;  // INITIALIZE
  QPushButton* SSCommand6 = nullptr;  // CHANGE AXIS

  void SSCommand1_Click();
  void SSCommand6_Click();

  // A close asked for while INITIALIZE runs (the window's close box) waits for the run,
  // which closes the screen when it ends: the screen must outlive the handler that runs it.
  void reject() override;

 private:
  void caption();

  Station& st_;
  bool running_ = false;
};

// Shows the screen (deleted when closed), or brings the one already open to the front;
// closing it enables the opener again.
void Open_Axis_Init(Station& st, QWidget* opener);
