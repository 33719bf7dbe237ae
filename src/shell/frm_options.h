#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Station;

// What the options screen shows and edits: the OPTIONS row's columns bound to its boxes,
// a few parameter values, the server address and the DECEL row.
struct OptionsForm {
  QString companyName;     // Text1, column Mfg_Name
  QString networkAddress;  // Text2, column Network_Path
  QString server;          // txtSERVER, line 1 of ini\network.ini
  // chkOPTIONS 0 to 9: DEMO, Hidden_Menu, OPTIMIZE, ENABLE_REPORTING, TRIM_FLAG,
  // Print_Labels, Drops_First, Drop_Tracking (bound), ABSOLUTE_FAB, INVENTORY_CONTROL.
  std::array<bool, 10> boxes{};
  QString maxDropLength;  // Text3
  QString minYield;       // Text4, in percent
  // The DECEL row.
  bool useDecel = false;
  QString useDecelDist, decelDist, decelRate;

  // How the screen shows.
  bool serverShown = false;    // networked station or build 25
  bool reportingShown = true;  // VRO_REPORT.MDB is there
  bool decelShown = false;     // pusher or dual machine: the DECEL row is bound
};

// The load: the row, the values and the server address (an address file that cannot be
// read leaves the box empty). The DECEL row is made when a pusher or dual machine lacks it.
OptionsForm Options_Load(Station& st);

// The number typed into one of the screen's number boxes (a length may be written with a
// fraction: 48 1/2); nothing for an empty box, a text that is not wholly one number (36,25)
// or a number too large to keep.
std::optional<float> Options_Number(const QString& typed);

// MIN_YIELD from the box's percent ("87.5" gives 0.875); nothing when it is 0, empty, no
// number or too small to keep.
std::optional<float> Options_Yield(const QString& percent);

// DONE: everything into the running values, then the machine record, every parameter
// file, the OPTIONS row and (networked stations, build 25) ini\network.ini are written.
// Build 25 ticks the options it forces. When a number box holds no number, or the yield
// cannot be taken, nothing is changed or written and the message for the operator comes
// back; empty when DONE went through.
QString Options_Done(Station& st, OptionsForm& form);

// What the bound boxes write into the OPTIONS row (and, when bound, the DECEL row) as the
// screen closes, whether by DONE or by its close box. The company name is stored without
// commas either way (a comma would shift the fields of vro2.ini, which the next start
// fills from the row).
void Options_Write_Rows(Station& st, const OptionsForm& form);

// The immediate buttons.
void Options_Set_Fish_Mouth(Station& st, bool fishMouth);
void Options_Toggle_Dont_Optimize(Station& st);
// ENGLISH <-> METRIC; saves the parameter files at once. Returns the new caption.
QString Options_Toggle_Units(Station& st);

// Where the options screen stands on a display: centred across and 500 twips below the
// middle, moved up as far as it takes to keep its bottom (DONE) on the display, and never
// above the display's top.
QPoint Options_Position(const QRect& display, const QSize& window);

// "VRO OPTIONS": the operator options.
class frmOPTIONS : public QDialog {
  Q_OBJECT
 public:
  explicit frmOPTIONS(Station& st, QWidget* parent = nullptr);

  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLabel* lblSERVER = nullptr;
  QLineEdit* txtSERVER = nullptr;
  std::array<QCheckBox*, 10> chkOPTIONS{};
  QGroupBox* fraCANIBALIZE = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QGroupBox* fraFABRICATION = nullptr;
  QRadioButton* optNotch = nullptr;
  QRadioButton* optFish = nullptr;
  QPushButton* DONT_OPTIMIZE = nullptr;
  QCheckBox* chkDONT_OPTIMIZE = nullptr;  // the indicator beside it
  QGroupBox* fraUNITS = nullptr;
  QPushButton* cmdUNITS = nullptr;
  QGroupBox* fraDECEL = nullptr;
  QCheckBox* chkDECEL = nullptr;
  QLineEdit* txtUSE_DECEL_DIST = nullptr;
  QLineEdit* txtDecel_Dist = nullptr;
  QLineEdit* txtDecel_RATE = nullptr;
  QPushButton* sscmdDONE = nullptr;

  void sscmdDONE_Click();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fill(const OptionsForm& form);
  OptionsForm read() const;
  void writeRows();  // the bound boxes into their rows, once, however the screen closes

  Station& st_;
  OptionsForm shown_;  // what the load found: the visibility of the parts
  bool rowsWritten_ = false;
};

// Opens the screen; one of the station already open is brought to the front instead.
frmOPTIONS* Open_Options(Station& st, QWidget* opener);
