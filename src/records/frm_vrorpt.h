#pragma once

#include <QWidget>
#include <array>

class Station;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The production report screen "PRODUCTION REPORT": the counters since the last reset
// (CURRENT) beside the cumulative ones (TOTAL), each with its RESET, and the way to the
// advanced reports. Its machine-information and maintenance panels are hidden at load.
class frmVRORPT : public QWidget {
  Q_OBJECT
 public:
  explicit frmVRORPT(Station& st, QWidget* parent = nullptr);

  void Form_Load();
  // RESET of "CURRENT TOTALS" (0) or "CUMULATIVE TOTALS" (1).
  void SSCommand1_Click(int index);
  void sscmdAdvanced_Click();
  void SSCommand3_Click();  // "Set Maintenace Intervals"
  void SSCommand4_Click();  // "UPDATE"

 private:
  void showCounters();

  Station& st_;
  std::array<QFrame*, 2> SSPanel1_{};
  std::array<QLineEdit*, 2> txtPIECES_{}, txtCUTS_{}, txtPATTERNS_{}, txtFLIPS_{}, txtYIELD_{},
      txtDATE_{};
  std::array<QLabel*, 2> lblFLIPS_{}, lblYIELD_{};
  QFrame* sspnlEXIT = nullptr;
  QPushButton* sscmdAdvanced = nullptr;
  QFrame* SSPanel2 = nullptr;
  QLineEdit* txtHours = nullptr;
  QLineEdit* txtMinutes = nullptr;
  QFrame* sspnlMaintenance = nullptr;
  QLineEdit* txtiHOURS = nullptr;
  QLineEdit* txtlCUTS = nullptr;
  QLineEdit* txtlCYCLES = nullptr;
};

// Opens the screen beside the others (brings an open one to the front).
void Open_Production_Report(Station& st);
