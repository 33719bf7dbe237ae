#pragma once

#include <QWidget>
#include <memory>

#include "platform/db/rowid_table_model.h"

class Database;
class QTableView;
class Station;

// INSERT of the drill table: a row after the last (by fabrication number) with the next number
// and the last row's percent, offsets and part texts; on an empty table number 1 with the
// other columns empty. False when the table cannot be written.
bool Drill_Insert(Database& db);

// The drill table's grid model: the rows of DRILL by fabrication number, as a number. The rows
// are told apart by their rowid, read as a last column that the screen keeps hidden.
class DrillTableModel : public RowidTableModel {
  Q_OBJECT
 public:
  DrillTableModel(Station& st, QObject* parent, const QSqlDatabase& db);
  // A cell the database refuses to save is told, and its row shows what is stored.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 protected:
  QString orderByClause() const override;

 private:
  Station& st_;
};

// The drill-table screen "Fabrication": table DRILL of Fabrication.mdb in an editable grid,
// with PREVIOUS, NEXT, INSERT, DELETE and DONE. A missing database leaves the grid empty.
class frmFabrication : public QWidget {
  Q_OBJECT
 public:
  explicit frmFabrication(Station& st, QWidget* parent = nullptr);
  ~frmFabrication() override;

  void PREVIOUS_Click();
  void NEXT_Click();
  void INSERT_Click();
  void DELETE_Click();

  QTableView* grid() const { return TDBGrid1_; }
  DrillTableModel* model() const { return model_.get(); }

 private:
  void reread();

  Station& st_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<DrillTableModel> model_;
  QTableView* TDBGrid1_ = nullptr;
};

// Opens the drill-table screen (modeless, deleted when closed).
void Open_Fabrication(Station& st, QWidget* opener);
