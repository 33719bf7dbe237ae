#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "run/unload_window.h"
#include "services/front_screen.h"

class DrawingViewer;
class PatternGraphView;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class RunEngine;

class Station;

// The controls of one rail panel (rail 0 is "rail 1" to the operator). Each has the name of its
// control as objectName, so tests find them inside the panel.
struct RailPanel {
  QFrame* panel = nullptr;  // sspnlLeftVRO or sspnlRightVRO
  QListWidget* LST_OPT = nullptr;
  QListWidget* lst_Qty = nullptr;
  QListWidget* lst_Tag_ID = nullptr;
  QListWidget* lst_REMARKS = nullptr;
  QListWidget* lst_ORDER = nullptr;
  QListWidget* lst_FINISH = nullptr;
  QGridLayout* lists = nullptr;       // the piece lists with their headings
  QLabel* notchesHeading = nullptr;   // "NOTCHES" (or "ORDER")
  QPushButton* SSCommand4 = nullptr;  // PREV pattern
  QPushButton* SSCommand5 = nullptr;  // previous piece
  QPushButton* SSCommand6 = nullptr;  // next piece
  QPushButton* SSCommand1 = nullptr;  // NEXT pattern
  QPushButton* sscmdPrintTags = nullptr;
  QPushButton* sscmdDriveReady = nullptr;
  QPushButton* SSCommand3 = nullptr;  // SELECT PART
  QPushButton* sscmdSKIP = nullptr;   // Change Length
  QHBoxLayout* statusRow = nullptr;   // the status line, with "Change Length" on a wide panel
  QVBoxLayout* side = nullptr;        // START, POSITION, SELECT PART and PRINT TAG
  QFrame* positionFrame = nullptr;
  QLineEdit* pos = nullptr;
  QLineEdit* Text8 = nullptr;
  QLineEdit* txtPartName = nullptr;
  QLineEdit* txtSTATUS = nullptr;
  QLineEdit* Text10 = nullptr;
  QLineEdit* txtDROP = nullptr;
  QLineEdit* txtYIELD = nullptr;
  QLineEdit* Text9 = nullptr;
  QLineEdit* Text12 = nullptr;
  // The run's debug fields beside the status line: whether the rail is on line, and its step
  // and target. Hidden until Alt+D.
  QLineEdit* txtMDR = nullptr;
  QLineEdit* txtDEBUG = nullptr;
  // The figures MIN LENGTH, DROP, YIELD, PATTERN and OF (Text10 to Text12 above) with their
  // headings, in their grid under the status line.
  QGridLayout* figures = nullptr;
  std::array<QLineEdit*, 5> figureBoxes{};
  std::array<QLabel*, 5> figureHeadings{};
  DrawingViewer* DXF1 = nullptr;         // rail 0 only
  PatternGraphView* PicGRAPH = nullptr;  // rail 0 only
};

// The production screen "OPTIMIZATION": the plan of each rail, the pattern graph, the
// positions, the run buttons and the list menu. It is a view of the run's state (RunState):
// its fields follow the state on a short refresh timer, and its buttons and hot keys call the
// run's procedures. It owns the automatic run's engine and the status timer.
//
// It is made once, when first shown, and stays: the main menu brings it back, MAIN MENU puts
// it behind.
class frmOPTIMIZE : public QWidget, public FrontScreen {
  Q_OBJECT
 public:
  explicit frmOPTIMIZE(Station& st, QWidget* parent = nullptr);
  ~frmOPTIMIZE() override;

  // The load: the run's start state and the layout for the machine record.
  void Form_Load();
  // The screen comes to the front (shown from the main menu or another screen).
  void Form_Activate();
  // Copies the run's state into the fields (the refresh timer does it every 100 ms).
  void refresh();
  // One tick of the status timer (every second while it is switched on).
  void statusTick();

  RailPanel& rail(int r) { return rails_[size_t(r)]; }
  QFrame* listMenuPanel() const { return listMenu_; }
  QFrame* commandPanel() const { return commandPanel_; }
  QFrame* runControlPanel() const { return runPanel_; }
  QLabel* statusBar() const { return StatusBar1_; }
  RunEngine& engine() { return *engine_; }
  // The unloading window, while "ini\UNLOAD.ini" asked for it at the load.
  frmUNLOAD_INFO* unloadWindow() const { return unloadWindow_; }
  QLabel* lastBinPicture() const { return picLAST_BIN_; }

  // Every rail shows its orders in place of its notches (the order list over the notches
  // list, headed "ORDER"), with its "Change Length".
  void SHOW_ORDER_COLUMN();
  // The import that a machine starts as the screen loads (build 10 type 2 outside DEMO),
  // once; the opener calls it when the screen stands in front.
  void startImportAtLoad();

  // The screen in front: positions after a move.
  void refreshPositions() override;
  void showRailPosition(int rail, const QString& text) override;
  void enableAfterLoad() override;
  void patternShown(int rail) override;
  void showStatusBar(const QString& text) override;

  // The opener to show again on MAIN MENU.
  void setMainMenu(QWidget* menu) { mainMenu_ = menu; }

  // The list menu's Cancel: the rail view, after leaving the screen for the main menu on
  // build 100.
  void Cancel_Click();
  // MAIN MENU: the rails stop and the main menu comes back.
  void Return_to_main_Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildRail(int r);
  void applyLayout();
  void showRailView();
  void commandPressed();
  void sscmdMAnualJump_Click();
  void CutlistMenu_Click();
  void SelectEditCutlist_Click();
  void CreateCutlist_Click();

  Station& st_;
  std::array<RailPanel, 2> rails_;
  QLabel* sspnlCAPTION_ = nullptr;
  QFrame* commandPanel_ = nullptr;
  QFrame* runPanel_ = nullptr;
  QFrame* listMenu_ = nullptr;
  QBoxLayout* outer_ = nullptr;
  QBoxLayout* railsRow_ = nullptr;
  QPushButton* cutlistMenu_ = nullptr;
  QPushButton* mergeCutlist_ = nullptr;
  QPushButton* createCutlist_ = nullptr;
  QPushButton* sscmdStartEngine_ = nullptr;
  QPushButton* SSCommand8_ = nullptr;
  QLabel* StatusBar1_ = nullptr;
  QLineEdit* txtAUTO_ = nullptr;
  QLineEdit* txtLastBin_ = nullptr;
  QLineEdit* txtMAINT_ = nullptr;
  QLineEdit* txtTIME_ = nullptr;
  QLineEdit* txtSAW_ = nullptr;
  QLabel* picLAST_BIN_ = nullptr;  // build 8's last-bin picture
  bool importAtLoad_ = false;
  QTimer* refreshTimer_ = nullptr;
  QTimer* OStatus_ = nullptr;
  QTimer* Timer1_ = nullptr;  // the clock, off unless switched on
  QPushButton* sscmdCLEAR_UNLOAD_ = nullptr;
  QPointer<frmUNLOAD_INFO> unloadWindow_;
  std::unique_ptr<RunEngine> engine_;
  QPointer<QWidget> mainMenu_;
  bool loaded_ = false;
  bool runEnabled_ = true;  // RunState::screenEnabled as last applied
};

// The station's production screen (made and loaded on first use).
frmOPTIMIZE& productionScreen(Station& st);
// Shows the production screen from `opener` (the main menu, the part selection, the cut-list
// screen, the import): loaded once, activated every time; it comes up in its list menu from
// the main menu, and leaves it as the list menu's Cancel does from the part selection.
void Open_Production(Station& st, QWidget* opener);
