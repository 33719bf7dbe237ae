#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class Station;

// The grid keypad's list: entry 0 the overall grid length, then up to 24 notches
// (distances from the start in absolute mode, else spacings), each the text of a value.
struct GridKeypadModel {
  static constexpr int kMaxEntries = 25;
  QString box;
  QStringList list;
  int selected = -1;  // -1: nothing selected
  QString prompt = "Enter Overall Grid Length.";
};

void Grid_Enter(Station& st, GridKeypadModel& m);
void Grid_Insert(Station& st, GridKeypadModel& m);
void Grid_Delete(Station& st, GridKeypadModel& m);
// DONE: checks the notches against the overall length and writes the grid to the
// single-position screen (requests 1 and 65) or to the pattern record (any other code).
// False when the check failed: the list is emptied and the keypad stays open.
bool Grid_Done(Station& st, GridKeypadModel& m);

// The grid keypad of notcher builds.
class frmKEYPAD2 : public QDialog {
  Q_OBJECT
 public:
  explicit frmKEYPAD2(Station& st, QWidget* parent = nullptr);

  QFrame* SSPanel1 = nullptr;
  QFrame* SSPanel2 = nullptr;
  QLineEdit* entry = nullptr;
  QListWidget* lstList1 = nullptr;
  QLineEdit* Text1 = nullptr;  // prompt line
  QPushButton* sscmdDONE = nullptr;

  GridKeypadModel& model() { return m_; }
  // True once DONE has closed the keypad.
  bool closedByDone() const { return closed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override {}  // DONE with an empty list is the way out

 private:
  bool handleKey(QKeyEvent* event);
  void append(QChar c);
  void done_();
  void sync();

  Station& st_;
  GridKeypadModel m_;
  bool syncing_ = false;
  bool closed_ = false;
};

// Shows the grid keypad for a request (kind "GRIDKEYPAD"). A scripted answer msgbox::Ok
// carries the entries one per line; each is entered, then DONE runs.
void Show_Grid_Keypad(Station& st, qint16 code);
