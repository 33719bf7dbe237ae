#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;
class Station;

// "SERIAL PARAMETERS": edits SERIAL.ini, the serial line of the servo-module network,
// and starts the network again with it. It edits the copy that the network start reads
// (the ini folder's when there is one), so a change always reaches the network.
class frmSERIAL : public QDialog {
  Q_OBJECT
 public:
  explicit frmSERIAL(Station& st, QWidget* parent = nullptr);

  QComboBox* cboCOMPORT = nullptr;
  QComboBox* cboBAUD = nullptr;
  QComboBox* cboPARITY = nullptr;
  QComboBox* cboDATA = nullptr;
  QComboBox* cboSTOP = nullptr;
  QPushButton* SSCommand1 = nullptr;  // CANCEL
  QPushButton* sscmdUPDATE = nullptr;

  // Fills the boxes from the file's first line (empty boxes without the file).
  void Form_Load();
  // Writes the file from the boxes and restarts the network; false when a box is empty
  // or the file could not be written (the screen then stays open).
  bool sscmdUPDATE_Click();

 private:
  Station& st_;
};

// The line SERIAL.ini holds for these settings: "2,NONE,19200,NONE,8,1,".
QString Serial_Settings_Line(const QString& port, const QString& baud, const QString& parity,
                             const QString& data, const QString& stop);
