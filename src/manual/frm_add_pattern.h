#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include "manual/pattern_edit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Station;

// The rows of PATTERN_LIST in stored order as the editor's grid shows them. Every read and
// write opens pattern.mdb and closes it again; a typed cell is cleaned by its column's rule
// and stored at once.
class PatternGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  PatternGridModel(Station& st, bool processLayout, QObject* parent = nullptr);

  void reload();
  qint64 rowId(int row) const { return ids_.value(row); }
  QString name(int row) const;
  const QList<PatternGridColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  Station& st_;
  bool processLayout_;
  QList<PatternGridColumn> columns_;
  QList<qint64> ids_;
  QList<QVariantMap> rows_;  // by upper-case column name
};

// The pattern editor "ADD PATTERN": a grid over PATTERN_LIST with ADD, DELETE PATTERN, JUMP TO
// PATTERN, the arrows, MERGE (replaces the table by a pattern file) and DONE, which hands the
// row shown back to the pattern screen.
class frmADD_PATTERN : public QWidget {
  Q_OBJECT
 public:
  explicit frmADD_PATTERN(Station& st, QWidget* parent = nullptr);
  ~frmADD_PATTERN() override;

  void ADD_Click();
  void DELETE_Click();
  void JUMP_Click();
  void Previous_Click();
  void Next_Click();
  void DONE_Click();
  void sscmdMERGE_Click();
  // The grid keypad's refresh hook: the grid shows the table through its model.
  void show_current_pattern();

  QTableView* grid() const { return tdbgPATTERN_; }
  PatternGridModel* model() const { return model_; }
  int currentRow() const;
  void setCurrentRow(int row);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // DONE's hand-back of the current row to the pattern screen, once.
  void handBack();
  void txtAPATNO_Change(const QString& entry);
  void reload(int rowToShow);

  Station& st_;
  bool processLayout_;
  PatternGridModel* model_ = nullptr;
  QTableView* tdbgPATTERN_ = nullptr;
  QLabel* SSPanel1_ = nullptr;
  QPushButton* sscmdMERGE_ = nullptr;
  QLineEdit* txtAPATNO_ = nullptr;
};

// Opens the editor anew (closing an open one first).
frmADD_PATTERN& Open_Pattern_Editor(Station& st);
bool PATTERN_Editor_Open(Station& st);
// show_current_pattern of the open editor.
void Show_Current_Pattern(Station& st);
