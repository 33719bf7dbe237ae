#pragma once

#include <QPointer>
#include <QWidget>

#include "scripts/calibration.h"
#include "services/front_screen.h"

class QFrame;
class QLabel;
class QPushButton;
class Station;

// The calibration screen "NOTCHER CALIBRATION": CALIBRATE runs the calibration with test
// sticks, UPDATE sets the axis's travel and saves, CANCEL leaves. Both bring back the
// machine-setup menu that opened the screen. While it is in front the script waits write
// their notices into its message box (only while the sticks are cleared).
class Calibrate_Form : public QWidget, public FrontScreen, private CalibrationMessage {
  Q_OBJECT
 public:
  Calibrate_Form(Station& st, QWidget* opener = nullptr);
  ~Calibrate_Form() override;

  void Form_Load();
  void Calibrate_Click();
  void SSCommand4_Click();  // UPDATE
  void SSCommand2_Click();  // CANCEL

  bool calibrating() const { return calibrating_; }

  // The script waits' notices.
  void calibrationMessage(const QString& text) override;
  void calibrationWaitNotice() override;

  bool cal_msg_box = false;
  QFrame* SSPanel2 = nullptr;
  QFrame* sspnlMENU = nullptr;
  QPushButton* Calibrate = nullptr;
  QPushButton* SSCommand2 = nullptr;
  QPushButton* SSCommand4 = nullptr;
  QLabel* calmessage = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showMessage(bool visible) override;
  void setMessage(const QString& text) override;
  void backToMenu();

  Station& st_;
  QPointer<QWidget> menu_;
  bool calibrating_ = false;
};

// Loads the calibration screen and shows it; `opener` is the machine-setup menu.
Calibrate_Form* Show_Calibration(Station& st, QWidget* opener);
