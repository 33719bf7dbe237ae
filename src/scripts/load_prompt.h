#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// The load prompt "LOAD MACHINE!" that a homing shows while the load inputs ask for
// material; the homing scrolls its message in `text1`. Its handlers record the
// operator's acknowledgement: a click on the window, the button (which also stops the
// current axis) or the Enter key.
class frmLOAD_MACHINE : public QDialog {
  Q_OBJECT
 public:
  explicit frmLOAD_MACHINE(Station& st, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // "LOAD"
  QLabel* Label2 = nullptr;  // "MACHINE!"
  QLineEdit* text1 = nullptr;
  QPushButton* SSCommand1 = nullptr;
  QFrame* SSPanel1 = nullptr;  // "  REQUIRED STICK LENGTH", hidden
  QLineEdit* Text2 = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override {}

 private:
  void keyPressed(int key);
  Station& st_;
};
