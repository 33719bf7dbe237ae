#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QPushButton;
class QWidget;
class Station;

// The touch picker "MATERIAL SELECT": the part names of the material master on pages of
// 75 large buttons; a press puts the part into DIALOG_RESULT and closes the picker.

inline constexpr int kMaterialButtonRows = 15;
inline constexpr int kMaterialButtonColumns = 5;
inline constexpr int kMaterialButtonsPerPage = kMaterialButtonRows * kMaterialButtonColumns;

// The part names of one page (from 0), in name order.
QStringList Material_Page_Names(Station& st, int page);

class frmMATERIAL_SELECT : public QDialog {
  Q_OBJECT
 public:
  explicit frmMATERIAL_SELECT(Station& st, QWidget* parent = nullptr);

  void Load_material_names();
  void Up_Click();
  void Down_Click();

  int page() const { return page_; }
  const QList<QPushButton*>& partButtons() const { return buttons_; }

 private:
  void placeOnScreen();
  void Build_Material_Buttons();

  Station& st_;
  QWidget* panel_ = nullptr;
  QWidget* arrows_ = nullptr;
  QList<QPushButton*> buttons_;
  int page_ = 0;
};
