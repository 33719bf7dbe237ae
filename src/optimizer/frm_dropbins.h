#pragma once

#include <QDialog>
#include <QPointer>
#include <QSqlTableModel>
#include <QWidget>
#include <array>
#include <memory>

class Station;
class Database;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStyledItemDelegate;
class QTableView;
class QTimer;

// The grid's model: one rack, in stored order or sorted by a column; every edited value
// passes the slot check before it is saved.
class DropRackModel : public QSqlTableModel {
  Q_OBJECT
 public:
  DropRackModel(Station& st, QObject* parent, const QSqlDatabase& db);
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Reads every slot of the rack at once: a read left open over a large rack kept the run and
  // the screen's own commands from writing to the racks while the rack was shown.
  bool select() override;
  void setOrder(const QString& orderBy) { orderBy_ = orderBy; }

 protected:
  QString orderByClause() const override;

 private:
  Station& st_;
  QString orderBy_;
};

// The drop-bin screen "DROP BINS": one rack at a time in a grid, its settings, the products it
// accepts, and the stock rack's inventory file. One second after it opens it asks which rack
// to show.
class frmDROP : public QWidget {
  Q_OBJECT
 public:
  explicit frmDROP(Station& st, QWidget* parent = nullptr);
  ~frmDROP() override;

  // The grid's columns: NAME, BIN_NUMBER, SLOT, LENGTH, FINISH, QTY.
  static const std::array<const char*, 6> kGridColumns;

  QString rack() const { return rack_; }
  // Shows a rack (what choosing it in the rack list does).
  void bindRack(const QString& rack);
  // Shows no rack, so that the rack can be dropped.
  void releaseRack();

  void ChangeRack_Click();
  void CreateRack_Click();
  void Del_Click();
  void PrintTag_Click();
  void Products_Click();
  void AddProduct_Click();
  void RemoveProduct_Click();
  void ProductsDone_Click();
  void Export_Click();
  void Import_Click();
  void NGO_Click();
  // A click on the header of grid column `gridColumn` (0 NAME ... 5 QTY).
  void Header_Click(int gridColumn);
  // The setting boxes lost the focus: the rack's settings are written to all its slots.
  void writeSettings();

  QTableView* grid() const { return grid_; }
  DropRackModel* model() const { return model_.get(); }
  QLineEdit* settingBox(int index) const { return Text1_[size_t(index)]; }
  QListWidget* availableList() const { return List1_; }
  QListWidget* selectedList() const { return List2_; }
  QFrame* productPanel() const { return productPanel_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What DONE and the window's close box do on the way out, once.
  void leave();
  void showCurrentRow();
  void showSettings(bool visible);
  void moveRow(int delta);
  qint64 currentRowKey() const;
  void refresh(int keepRow);
  static void moveItem(QListWidget* from, QListWidget* to);
  // A short pause that lets the screen paint; DONE and the close box do nothing while it runs,
  // since closing the screen then would delete it under the step that paused.
  void pause(double seconds);

  Station& st_;
  QString rack_;
  QString rememberedProducts_;
  std::array<bool, 6> descending_{};
  std::array<bool, 6> sorted_{};
  std::unique_ptr<Database> db_;
  std::unique_ptr<DropRackModel> model_;
  QLabel* gridCaption_ = nullptr;
  QTableView* grid_ = nullptr;
  QStyledItemDelegate* partDropDown_ = nullptr;  // the NAME column's part list
  int nameColumn_ = -1;
  std::array<QLineEdit*, 5> Text1_{};
  std::array<QLabel*, 5> labels_{};
  QFrame* productPanel_ = nullptr;
  QListWidget* List1_ = nullptr;
  QListWidget* List2_ = nullptr;
  QLabel* updating_ = nullptr;
  QTimer* Timer1_ = nullptr;
  bool left_ = false;
  QPointer<QDialog> rackChooser_;  // the rack chooser while it is up
  bool pausing_ = false;
};

// Opens the drop-bin screen (or brings it to the front).
frmDROP& Open_DropBins(Station& st);
