#pragma once

#include <QDialog>
#include <QPointer>

#include "services/front_screen.h"

class Station;
class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// The list manager "SELECT CUTLIST": a chooser through which lists are opened, printed,
// copied, deleted and completed; with CURRENT_SCREEN 5, 6 or 51 (the drop-bin screen) the
// same window chooses a rack of dropbins.mdb. On a build-25 schedule station it also merges
// the server's order files when it opens and moves or completes batches.
class Load_Cutlist : public QDialog, public FrontScreen {
  Q_OBJECT
 public:
  // `opener` is enabled again when the chooser closes.
  Load_Cutlist(Station& st, QWidget* opener = nullptr);
  ~Load_Cutlist() override;

  // Fills the list and sets the buttons for the mode, station and operator level (the
  // schedule station's merge first).
  void Form_Load();

  bool rackMode() const { return rackMode_; }
  QListWidget* list() const { return List1_; }
  QString selected() const;
  // The rack SELECT chose (drop-bin mode); empty when none.
  const QString& chosenRack() const { return chosenRack_; }

  void Up_Click();
  void Down_Click();
  void Select_Click();
  void PrintStock_Click();
  void Cancel_Click();
  void MoveBatch_Click();
  void Copy_Click();
  void Delete_Click();
  void DeleteAll_Click();

  // FrontScreen: the schedule station's merge shows its steps and progress here.
  void showPanelText(const QString& text) override;
  void showProgress(int percent) override;
  void endProgress() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Neither Esc nor a close takes the window away while the schedules are prepared: the
  // preparation goes on in it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool scanPending();  // build 25: a press that ends a scan only empties the buffer
  void fill(const QStringList& entries);
  void choose(bool printStock);
  bool unload();  // false when the window went meanwhile
  // Out of the way of a question of COPY or DELETE, and back after it.
  void stepAside();
  void comeBack();

  Station& st_;
  QPointer<QWidget> opener_;
  bool rackMode_ = false;
  bool preparing_ = false;  // the schedule station's merge runs (events run meanwhile)
  QString keyBuffer_;
  QString chosenRack_;
  QLabel* caption_ = nullptr;
  QLabel* panelText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QListWidget* List1_ = nullptr;
  QFrame* leftPanel_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* select_ = nullptr;
  QPushButton* printStock_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* moveBatch_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* deleteAll_ = nullptr;
  QTimer* tmrCUSTOM2_ = nullptr;
};

// Opens the list manager over the cut lists (the registry's "SELECT LIST"); from the
// drop-bin screen (CURRENT_SCREEN 5, 6 or 51) it asks that screen to change its rack.
void Open_List_Manager(Station& st, QWidget* opener);
