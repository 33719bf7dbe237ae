#pragma once

#include <QSqlQueryModel>
#include <QWidget>
#include <array>
#include <memory>

#include "services/held_close.h"

class Station;
class Database;
class DrawingViewer;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The re-cut screen "RECUTS": the order in DIALOG_RESULT and any orders added are copied into
// the re-cut list, one group each; the operator marks the pieces to cut again (and why), and
// DONE hands the re-cut list to GO.
class frmRECUT : public QWidget {
  Q_OBJECT
 public:
  explicit frmRECUT(Station& st, QWidget* parent = nullptr);
  ~frmRECUT() override;

  // Takes the first order; false when the screen closed at once (no database, no order).
  bool Form_Load();

  void ADD_ORDER(QString& order);
  // Shows the group with the lowest number (the order added last).
  void sspnlMAIN_Click();
  void RedoOne_Click();
  void RedoSame_Click();
  void RedoGroup_Click();
  void Split_Click();
  void RemoveOrder_Click();
  void Up_Click();
  void Down_Click();
  void Done_Click();
  void Cancel_Click();
  void PartTile_Click(int tile);
  void ChooseDone_Click();

  int shownGroup() const { return Shown_Group; }
  QTableView* grid() const { return tdbGrid1_; }
  QSqlQueryModel* model() const { return Data1_.get(); }
  QFrame* choicePanel() const { return sspnlCHOOSE_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The screen sees every key first: a scan typed while the grid or a button has the focus
  // is read as a scan, and no key reaches a control.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool load();
  bool FILL_FIRST_ORDER();
  // The reason code of an order: chosen on the reason-code screen (made topmost when
  // `onTop`) where the station keeps REASON_CODES, else typed on the keypad.
  QString askReason(bool onTop);
  bool scanPending();  // build 25: a press while the scanner's buffer holds text only hands it on
  void showRows(const QString& where);
  qint64 currentRowId() const;
  QVariant current(const QString& column) const;
  void refreshKeepingRow();
  void UPDATE_DXF();
  void unload();
  // Runs a handler of a tap or a key. Its waits let events run, and a tap meanwhile may close
  // the screen: the close is held until the handler has returned.
  void handle(const std::function<void()>& handler);

  Station& st_;
  HeldClose runs_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<QSqlQueryModel> Data1_;
  QStringList lstTABLES_;
  QString shownWhere_;  // the grid's rows: all, or " WHERE PATTERN = ?" for Shown_Group
  QString Order_Entry;
  int Next_Group = 99;
  int Shown_Group = 0;
  std::array<int, 5> Choice_Picks{};
  QTableView* tdbGrid1_ = nullptr;
  QLineEdit* txtORDER_ = nullptr;
  QLineEdit* txtPICK_SPLIT_ = nullptr;
  QPushButton* cancel_ = nullptr;
  DrawingViewer* DXF1_ = nullptr;
  QFrame* sspnlCHOOSE_ = nullptr;
  std::array<QPushButton*, 5> sscmdPART_{};
};

// Opens the re-cut screen for the order in DIALOG_RESULT.
void Open_Recuts(Station& st);
