#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "manual/pattern_screen.h"
#include "services/front_screen.h"
#include "services/held_close.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class Station;

// The pattern screen "PATTERN MODE": the operator chooses a stored pattern of PATTERN_LIST,
// sets how often it runs, starts and stops the run and opens the pattern editor behind a
// passkey. On a station with the process layout (BELTROVA.TXT) it shows the fields of the
// pattern-file import and offers LOAD DATA and BACKUP. The handlers' work is
// PatternScreenLogic's; the screen shows its state.
class PATTERN : public QWidget, public FrontScreen {
  Q_OBJECT
 public:
  explicit PATTERN(Station& st, QWidget* parent = nullptr);
  ~PATTERN() override;

  PatternScreenLogic& logic() { return logic_; }

  void SSCommand9_Click();  // PREVIOUS
  void NEXT_Click();
  void UGO_Click();  // START
  void STOP_Click();
  void sscmdBACKUP_Click();
  void REPEAT_Click();
  void CHANGE_PATTERN_Click();
  void EDIT_PATTERNS_Click();
  void LOAD_DATA_Click();
  void Return_to_main_Click();
  void PARAMETERS_Click();
  void screen_UPDATE2();
  void LOAD_PATTERNS();
  // The editor's DONE: the record set read again, the row named `name` current.
  void Editor_Done(const QString& name);

  // FrontScreen: a scripted move refreshes the live display while the screen is in front.
  void refreshPositions() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void sync();
  QPushButton* button(const QString& name, const QString& caption);

  Station& st_;
  std::unique_ptr<PatternMachine> machine_;
  PatternScreenLogic logic_;
  bool syncing_ = false;
  // START's run or BACK UP's move is on the stack (it uses this screen); a close meanwhile
  // waits for its end.
  HeldClose runs_;

  QLabel* sspnlCAPTION_ = nullptr;
  QGroupBox* PARAMETERS_ = nullptr;
  QLabel* headerLabels_[4] = {};
  QLineEdit* Text3_ = nullptr;
  QLineEdit* Text4_ = nullptr;
  QLineEdit* Text5_ = nullptr;
  QLineEdit* txtRemarks_ = nullptr;
  QLabel* nameListLabel_ = nullptr;
  QListWidget* TDBList1_ = nullptr;
  QLabel* nameBoxLabel_ = nullptr;
  QLineEdit* Text9_ = nullptr;
  QLineEdit* Text1_ = nullptr;
  QListWidget* LST_PATTERN_ = nullptr;
  QLineEdit* Text7_ = nullptr;
  QPushButton* REPEAT_ = nullptr;
  QPushButton* CHANGE_ = nullptr;
  QPushButton* LOAD_DATA_ = nullptr;
  QPushButton* UGO_ = nullptr;
  QPushButton* sscmdBACKUP_ = nullptr;
  QLabel* StatusBar1_ = nullptr;
  QLabel* Text8_ = nullptr;
  QLabel* notice_ = nullptr;
  QLineEdit* PATNO_ = nullptr;
  QLineEdit* txtPASSWORD_ = nullptr;
  QLineEdit* Text10_ = nullptr;
  QLineEdit* pos_ = nullptr;
  QTimer* UStatus_ = nullptr;
};

// The pattern screen, opened when it is not open. A pattern file the import handed over
// (CutlistsState::PATTERN_FILE) is taken in first and the screen shows its first pattern.
PATTERN& Open_Pattern_Screen(Station& st);
// The open window of the station with that object name; null when none is open.
QWidget* Open_Station_Window(Station& st, const QString& name);
// The open pattern screen; null when it is closed.
PATTERN* Pattern_Screen(Station& st);
