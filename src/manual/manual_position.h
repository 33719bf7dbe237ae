#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "services/front_screen.h"
#include "services/held_close.h"

class ManualEngine;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Station;

// The controls of one head panel; each has its control's name as objectName, so tests find
// them inside the panel.
struct ManualHeadPanel {
  QFrame* SSPanel1 = nullptr;  // the head panel
  QFrame* SSPanel6 = nullptr;  // inner panel: a click shows the saw kerf
  QLineEdit* Text8 = nullptr;  // head position
  QPushButton* cmd1 = nullptr;
  QLineEdit* Pos = nullptr;
  QPushButton* sscmdChgPart = nullptr;
  QLineEdit* txtPartName = nullptr;
  QPushButton* SSCommand5 = nullptr;
  QLineEdit* Text7 = nullptr;
  QPushButton* sscmdFabChange = nullptr;
  QLineEdit* txtFabNo = nullptr;
  QPushButton* SSCommand12 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* sscmdDriveReady = nullptr;
  QLineEdit* txtSTATUS = nullptr;
  QPushButton* sscmdManTEST = nullptr;
  QFrame* SSPanel4 = nullptr;  // hidden: the head's own EJECT
  QPushButton* SSCommand2 = nullptr;
  QPushButton* SSCommand6 = nullptr;
};

// The single-position screen "MANUAL MODE": the operator cuts single sizes and grids without
// a cut list. It shows the station's ManualState (the heads' boxes, the status bar, the run
// buttons), follows it on a short refresh timer, and sends its buttons, keypad entries and
// hot keys to the manual cycles (manual_cycles.h, manual_actions.h, manual_screen.h). It owns
// the run engine and its 50 ms timer and the 2 s status timer.
class Manual_Position : public QWidget, public FrontScreen {
  Q_OBJECT
 public:
  explicit Manual_Position(Station& st, QWidget* opener = nullptr);
  ~Manual_Position() override;

  ManualHeadPanel& head(int h) { return heads_[size_t(h)]; }
  ManualEngine& engine() { return *engine_; }
  QLabel* statusBar() const { return StatusBar1_; }
  // Copies the state into the controls and switches the timers as the state says.
  void refresh();

  void refreshPositions() override;

  // The handlers (public so the hot keys and tests reach them).
  void cmd1_Click(int h);
  void SSCommand5_Click(int h);
  void SSCommand12_Click(int h);
  void sscmdFabChange_Click(int h);
  void sscmdChgPart_Click(int h);
  void Return_to_main_Click();
  // Unloads the screen for a fresh one that takes its place: its timers stop and it closes
  // (once a handler still running has returned); the keypad's targets and the run flags
  // belong to the fresh screen from now on.
  void Unload();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildHead(int h);
  void applyLayout(bool layout);
  void registerKeypadTargets();
  void entry(qint16 code, const QString& prompt);
  // Runs a handler that may wait (scripts, messages, the engine's tick), then shows the
  // state; the screen is not deleted while one runs.
  void act(const std::function<void()>& handler);
  void leave(int next);

  Station& st_;
  QPointer<QWidget> opener_;
  std::array<ManualHeadPanel, 2> heads_;
  QLabel* sspnlCAPTION_ = nullptr;
  QFrame* buttonPanel_ = nullptr;
  QPushButton* Return_to_main_ = nullptr;
  QPushButton* SSCommand7_ = nullptr;  // STOP
  QPushButton* sscmdManualStart_ = nullptr;
  QPushButton* EJECT_ = nullptr;
  QPushButton* sscmdMANUAL_CUT_ = nullptr;
  QLineEdit* txtAUTO_ = nullptr;
  QLineEdit* txtMAINT_ = nullptr;
  QLineEdit* txtBCODE_ = nullptr;
  QLineEdit* Text1_ = nullptr;
  QLabel* StatusBar1_ = nullptr;
  QTimer* refreshTimer_ = nullptr;
  QTimer* MStatus_ = nullptr;
  QTimer* tmrProcessEngine_ = nullptr;
  std::unique_ptr<ManualEngine> engine_;
  bool manualTestShown_ = false;
  bool leaving_ = false;
  bool superseded_ = false;  // a fresh screen took this one's place
  HeldClose handlers_;       // the handlers running (act); a close meanwhile waits for them
};

// Opens the single-position screen from `opener` (the main menu or the production screen): a
// new screen each time, so its load runs afresh; one still open is unloaded first.
void Open_Manual_Position(Station& st, QWidget* opener);
