#pragma once

#include <QDialog>
#include <QWidget>
#include <array>

#include "platform/db/database.h"
#include "records/record_browser.h"

class Station;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTreeWidget;

// The summary browser "OPTIMIZATION SUMMARY": the rows of SUMMARY, read once, in a grid whose
// columns sort on a double-click of their header (the same header again turns the order
// round) and can be dragged to another place.
class frmREPORTS : public QWidget {
  Q_OBJECT
 public:
  explicit frmREPORTS(Station& st, QWidget* parent = nullptr);

  void Form_Load();
  // A double-click on the header of a column (its index in the query); a data row does
  // nothing.
  void Header_DoubleClick(int column);
  int sortColumn() const { return sortColumn_; }
  // 1 ascending, 2 descending.
  int sortKind() const { return sortKind_; }
  QTableView* grid() const { return MSHFlexGrid1; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Esc closes the screen: Close is its cancel button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void DoColumnSort();

  Station& st_;
  QTableView* MSHFlexGrid1 = nullptr;
  QStandardItemModel* model_ = nullptr;
  int sortColumn_ = -1;
  int sortKind_ = 1;
};

// The record browser "OPTIMIZATION": one row of OPTIMIZATION at a time in fifteen fields,
// with add, update, delete, refresh and close.
class frmREPORT2 : public QDialog {
  Q_OBJECT
 public:
  explicit frmREPORT2(Station& st, QWidget* parent = nullptr);

  void Form_Load();
  void cmdAdd_Click();
  void cmdUpdate_Click();
  void cmdDelete_Click();
  void cmdRefresh_Click();
  // Moves to a record (what the data control's arrows do).
  void moveTo(int position);
  OptimizationBrowser& browser() { return browser_; }

 protected:
  // Esc does not close the screen: it has no cancel button, and closing drops the edits not
  // yet written with Update.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showRecord();
  // Takes the edited fields into the current record; false, after the data error is shown,
  // when a column cannot hold what was typed.
  bool takeFields();
  void fail(const QString& description);

  Station& st_;
  OptimizationBrowser browser_;
  std::array<QLineEdit*, 15> fields_{};
  QLabel* datPrimaryRS = nullptr;
};
