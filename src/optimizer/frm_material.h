#pragma once

#include <QWidget>

class DrawingViewer;
class MaterialGridModel;
class QLineEdit;
class QPushButton;
class QTableView;
class Station;

// The material screen "MATERIAL SELECTION": the material master in a grid where the
// operator adds, copies, deletes, searches and edits profiles, the die drawing of the
// current profile, and SELECT PART, which hands the current row to the material record
// of MATERIAL_AXIS. Loaded when a caller shows it, unloaded by SELECT PART; closed any
// other way it tells a waiting caller that the choice was cancelled.
class frmMATERIAL : public QWidget {
  Q_OBJECT
 public:
  explicit frmMATERIAL(Station& st, QWidget* parent = nullptr);
  ~frmMATERIAL() override;

  // Coming to the front: the caption names the axis, the rows are read again and the
  // axis' part becomes the current row (a new row when the part is unknown).
  void Form_Activate();

  void SELECT_Click();
  void ADD_Click();
  void COPY_Click();
  void DELETE_Click();
  void SEARCH_Click();
  void Up_Click();
  void Down_Click();
  void Global_Kerf_Click();  // Ctrl+Alt+K
  void UPDATE_DXF();

  QTableView* grid() const { return grid_; }
  MaterialGridModel* model() const { return model_; }
  DrawingViewer* drawing() const { return DXF1_; }
  QLineEdit* partNameBox() const { return txtPART_NAME_; }
  int currentRow() const;
  QString currentPartName() const;
  void setCurrentRow(int row);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void reload(qint64 rowIdToShow = -1);
  void currentChanged();

  Station& st_;
  MaterialGridModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* txtPART_NAME_ = nullptr;
  DrawingViewer* DXF1_ = nullptr;
  bool chosen_ = false;
  int axis_ = 0;  // the rail the screen was opened for
};

// Shows the material screen for MATERIAL_AXIS, loading it when it is not loaded, and
// brings it to the front. A caller that needs the choice then waits for it with
// OptimizerState::waitForMaterialChoice.
frmMATERIAL& Show_Material_Screen(Station& st);
