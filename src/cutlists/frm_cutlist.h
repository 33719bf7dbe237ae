#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "cutlists/cutlist_go.h"
#include "platform/db/rowid_table_model.h"

class Station;
class Database;
class QLabel;
class QTableView;
class QAbstractItemDelegate;
class QPushButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTimer;

// The grid's model: one list table (or its open rows), saved cell by cell through the
// row check, ordered by a full ORDER BY list.
class CutlistModel : public RowidTableModel {
  Q_OBJECT
 public:
  CutlistModel(Station& st, QObject* parent, const QSqlDatabase& db);
  void setOrderBy(const QString& orderBy) { orderBy_ = orderBy; }
  // The model column behind a grid column (0 NAME ... 7 REMARKS), -1 when absent.
  int modelColumn(int gridColumn) const;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 protected:
  QString orderByClause() const override;

 private:
  Station& st_;
  QString orderBy_;
};

// The cut-list screen: one list in an editable grid, NEW LIST, and GO ("START CUTTING"),
// which hands the open rows, grouped, to the part selection.
class frmCUTLIST : public QWidget {
  Q_OBJECT
 public:
  explicit frmCUTLIST(Station& st, QWidget* parent = nullptr);
  ~frmCUTLIST() override;

  // The list shown (the grid's caption).
  QString caption() const;
  // Shows a list: the caption and the record source become its table.
  void bindList(const QString& name);
  // Lets go of the list table (the record source becomes FINAL_LIST).
  void releaseList();

  void NGO_Click();
  void NewList_Click();
  void SET_GRID_WIDTHS();
  void copyLastRow();
  // Reads the list again and goes to the row of that rowid (a row just added), or to the
  // last row when the grid does not show it.
  void showRow(std::optional<qint64> rowid);
  // Reads every row of the bound list or query again.
  void reselect();
  // The in-screen prompt: the frame over the middle of the grid, captioned with the
  // prompt, waits (window events running) until OK or CANCEL hides it and gives the typed
  // text; empty after CANCEL, or when the screen is closed while it waits.
  QString RBInputBox(const QString& prompt);
  void resetCut();
  void zeroCutColumn();
  CutlistModel* model() const { return model_.get(); }
  QTableView* grid() const { return grid_; }
  // Shows or hides the rows (an operator below level 5 of build 25 does not see them).
  void setGridVisible(bool visible);
  // Presses GO one second from now (the list manager on build 10).
  void startGoTimer();
  // The merge's note on the panel ("MERGING DATA").
  void setPanelCaption(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool scanPending();  // build code 25: a button press that ends a scan only empties the buffer
  void rebind(const QString& table, const ListSource* source);
  void moveDown();

  Station& st_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<CutlistModel> model_;
  QLabel* gridCaption_ = nullptr;
  QLabel* panelCaption_ = nullptr;
  QTableView* grid_ = nullptr;
  QAbstractItemDelegate* partNames_ = nullptr;  // the NAME column's drop-down
  QCheckBox* check1_ = nullptr;
  QGroupBox* ssfrmINPUT_ = nullptr;
  QLineEdit* txtINPUT_ = nullptr;
  QTimer* tmrCUSTOMWINDOWS_ = nullptr;
  QString CUTLIST_KEY_BUFFER;
};

// The cut-list screen of the station (made on first use).
frmCUTLIST& cutlistScreen(Station& st);
// The cut-list screen, when made, lets go of the list it shows (before that list is
// replaced).
void releaseShownList(Station& st);
